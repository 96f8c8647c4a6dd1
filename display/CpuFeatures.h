// Processor features as the post-processing and scaling libraries are told them.
#pragma once
#include <cstdint>

enum : uint32_t {
    CPU_MMX = 0x01,
    CPU_MMX_EXT = 0x02,
    CPU_SSE = 0x04,
    CPU_SSE2 = 0x08,
    CPU_3DNOW = 0x10,
    CPU_3DNOW_EXT = 0x20,
    CPU_TSC = 0x40,
};

// What CPUID reported; kept apart from the instruction so the decoding can be tested for any processor.
struct CpuidReport {
    bool hasCpuid;     // the ID flag could be toggled
    uint32_t maxLeaf;  // leaf 0, EAX
    char vendor[13];   // leaf 0, EBX EDX ECX
    uint32_t leaf1Edx;
    uint32_t maxExtLeaf;  // leaf 0x80000000, EAX
    uint32_t ext1Edx;     // leaf 0x80000001, EDX
};

uint32_t CpuFeaturesFromReport(const CpuidReport& report);
CpuidReport ReadCpuid();
uint32_t DetectCpuFeatures();

// The capability bits both libraries take: MMX, MMX2 and 3DNow! only.
uint32_t LibraryCpuFlags(uint32_t features);
