// Conversion of planar 4:2:0 pictures to packed 24-bit BGR at a pane's size, with libswscale.
#pragma once
#include <cstdint>

// Picture formats as the panes name them.
constexpr uint32_t kFormatYV12 = 0x32315659;   // planar 4:2:0, planes given luma, Cr, Cb
constexpr uint32_t kFormatBGR24 = 0x42475218;  // blue, green, red bytes per pixel

class CVideoScaler {
public:
    CVideoScaler();
    virtual ~CVideoScaler();
    CVideoScaler(const CVideoScaler&) = delete;
    CVideoScaler& operator=(const CVideoScaler&) = delete;

    // Rebuilds the scaling context only when one of the six values changed.
    void Configure(uint32_t srcWidth, uint32_t srcHeight, uint32_t srcFormat, uint32_t dstWidth, uint32_t dstHeight,
                   uint32_t dstFormat);
    void Scale(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, int32_t srcStride, int32_t sliceHeight,
               uint8_t* d0, uint8_t* d1, uint8_t* d2, int32_t dstStride);

    const void* Context() const { return m_context; }
    uint32_t ProcessorFlags() const { return m_processorFlags; }

private:
    uint32_t m_srcWidth = 0, m_srcHeight = 0, m_srcFormat = 0;
    uint32_t m_dstWidth = 0, m_dstHeight = 0, m_dstFormat = 0;
    uint32_t m_processorFlags = 0;
    struct SwsContext* m_context = nullptr;
};
