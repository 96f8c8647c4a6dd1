/*
 * Turns the processor's CPUID answers into CPU_* bits and those into the flag word for the
 * libraries. ReadCpuid fills a plain report, CpuFeaturesFromReport decodes it without running the
 * instruction, and LibraryCpuFlags translates the result.
 */
#include "display/CpuFeatures.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

uint32_t CpuFeaturesFromReport(const CpuidReport& r)
{
    if (!r.hasCpuid || r.maxLeaf == 0)
        return 0;
    uint32_t f = 0;
    if (r.leaf1Edx & (1u << 4))
        f |= CPU_TSC;
    if (r.leaf1Edx & (1u << 23))
        f |= CPU_MMX;
    // SSE brings the MMX extensions with it, so this one bit sets both flags.
    if (r.leaf1Edx & (1u << 25))
        f |= CPU_MMX_EXT | CPU_SSE;
    if (r.leaf1Edx & (1u << 26))
        f |= CPU_SSE2;
    // Leaf 0x80000001 exists only when the reported maximum is above 0x80000000. Bit 22 as "MMX
    // extensions" is AMD's own definition, hence the vendor test.
    if (r.maxExtLeaf > 0x80000000u && std::strcmp(r.vendor, "AuthenticAMD") == 0) {
        if (r.ext1Edx & (1u << 31))
            f |= CPU_3DNOW;
        if (r.ext1Edx & (1u << 30))
            f |= CPU_3DNOW_EXT;
        if (r.ext1Edx & (1u << 22))
            f |= CPU_MMX_EXT;
    }
    return f;
}

CpuidReport ReadCpuid()
{
    // Zeroed, so that on other architectures the report decodes to no features.
    CpuidReport r = {};
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    // __get_cpuid_max does the ID-flag toggle test where it is needed and gives 0 without CPUID.
    r.maxLeaf = __get_cpuid_max(0, nullptr);
    r.hasCpuid = r.maxLeaf != 0;
    if (!r.hasCpuid)
        return r;
    __cpuid(0, a, b, c, d);
    // The vendor text runs EBX, EDX, ECX, so d is copied before c.
    std::memcpy(r.vendor + 0, &b, 4);
    std::memcpy(r.vendor + 4, &d, 4);
    std::memcpy(r.vendor + 8, &c, 4);
    r.vendor[12] = 0;
    if (r.maxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        r.leaf1Edx = d;
    }
    r.maxExtLeaf = __get_cpuid_max(0x80000000u, nullptr);
    if (r.maxExtLeaf > 0x80000000u) {
        __cpuid(0x80000001u, a, b, c, d);
        r.ext1Edx = d;
    }
#endif
    return r;
}

uint32_t DetectCpuFeatures() { return CpuFeaturesFromReport(ReadCpuid()); }

uint32_t LibraryCpuFlags(uint32_t features)
{
    uint32_t flags = 0;
    if (features & CPU_MMX)
        flags |= 0x80000000u;
    if (features & CPU_MMX_EXT)
        flags |= 0x20000000u;
    if (features & CPU_3DNOW)
        flags |= 0x40000000u;
    return flags;
}
