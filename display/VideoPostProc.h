// Deblocking and deringing of a decoded 4:2:0 picture in place, per slot, with libpostproc.
#pragma once
#include <cstdint>

class CVideoPostProc {
public:
    static constexpr int kSlots = 16;
    static constexpr int kQuantWidth = 128;
    static constexpr int kQuantHeight = 96;

    CVideoPostProc();
    virtual ~CVideoPostProc();
    CVideoPostProc(const CVideoPostProc&) = delete;
    CVideoPostProc& operator=(const CVideoPostProc&) = delete;

    void SetFrame(uint8_t* luma, uint8_t* cb, uint8_t* cr, int32_t width, int32_t height);
    // Filters the rectangle of the frame in place at quality level 0-6; clips to the frame first.
    void ProcessRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, int32_t level);

    bool HasContext(int slot) const { return slot >= 0 && slot < kSlots && m_contexts[slot] != nullptr; }
    uint32_t ProcessorFlags() const { return m_processorFlags; }

    // Luma mask in the low nibble, chroma mask in the high nibble (1 vertical, 2 horizontal, 4 deringing).
    static uint8_t QualityMasks(int level);

private:
    void* m_contexts[kSlots] = {};
    void* m_modes[kSlots] = {};
    int8_t* m_quant[kSlots] = {};
    int32_t m_quantWidth = kQuantWidth;
    int32_t m_quantHeight = kQuantHeight;
    uint32_t m_processorFlags = 0;
    uint8_t* m_planes[3] = {};
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
};
