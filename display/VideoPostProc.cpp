/*
 * Filters rectangles of a planar 4:2:0 picture in place through libpostproc. SetFrame must come
 * first: it keeps the plane pointers without copying the pixels, so the planes have to stay valid
 * while ProcessRect works on them. Each slot gets its own context, mode and quantiser table on
 * first use and holds them until the destructor.
 */
#include "display/VideoPostProc.h"

#include "display/CpuFeatures.h"

extern "C" {
#include <libpostproc/postprocess.h>
}

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

const uint8_t kQualityTable[7] = {0x00, 0x02, 0x03, 0x23, 0x33, 0x37, 0x77};

}  // namespace

uint8_t CVideoPostProc::QualityMasks(int level)
{
    if (level < 0)
        level = 0;
    if (level > 6)
        level = 6;
    return kQualityTable[level];
}

CVideoPostProc::CVideoPostProc() : m_processorFlags(LibraryCpuFlags(DetectCpuFeatures())) {}

CVideoPostProc::~CVideoPostProc()
{
    for (int s = 0; s < kSlots; ++s) {
        if (m_modes[s])
            pp_free_mode(m_modes[s]);
        if (m_contexts[s])
            pp_free_context(m_contexts[s]);
        std::free(m_quant[s]);
    }
}

void CVideoPostProc::SetFrame(uint8_t* luma, uint8_t* cb, uint8_t* cr, int32_t width, int32_t height)
{
    m_planes[0] = luma;
    m_planes[1] = cb;
    m_planes[2] = cr;
    m_frameWidth = width;
    m_frameHeight = height;
}

void CVideoPostProc::ProcessRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, int32_t level)
{
    if (slot < 0 || slot >= kSlots || !m_planes[0])
        return;
    // Moving the left edge to 0 takes the same amount off the width: x = -8 with w = 32 becomes x
    // = 0 with w = 24.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (x + w > m_frameWidth)
        w = m_frameWidth - x;
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (y + h > m_frameHeight)
        h = m_frameHeight - y;
    // Leaving before the slot is set up means an empty rectangle allocates nothing.
    if (w <= 0 || h <= 0)
        return;

    if (!m_contexts[slot]) {
        // The library's own mode parser: with automatic quality its minimum levels give exactly the quality
        // table above (luma hb 1, vb 2; chroma hb 3, vb 4; deringing 5 and 6). The context must be told the
        // picture is 4:2:0, or it filters the quarter-size chroma planes as if they were full size.
        m_contexts[slot] = pp_get_context(w, h, static_cast<int>(m_processorFlags | PP_FORMAT_420));
        // The level is read only here, so later calls on this slot keep the mode of its first one.
        m_modes[slot] = pp_get_mode_by_name_and_quality("hb:a,vb:a,dr:a", level < 0 ? 0 : level > 6 ? 6 : level);
        m_quant[slot] = static_cast<int8_t*>(std::malloc(static_cast<size_t>(m_quantWidth) * m_quantHeight));
        if (m_quant[slot])
            std::memset(m_quant[slot], 10, static_cast<size_t>(m_quantWidth) * m_quantHeight);
    }
    if (!m_contexts[slot] || !m_modes[slot] || !m_quant[slot])
        return;

    // Chroma planes have half the width and height, so offsets halve too: in a 640-wide frame,
    // (32, 16) is luma byte 10272 but chroma byte 8 * 320 + 16 = 2576.
    const int32_t cw = m_frameWidth / 2;
    uint8_t* planes[3] = {
        m_planes[0] + static_cast<ptrdiff_t>(y) * m_frameWidth + x,
        m_planes[1] + static_cast<ptrdiff_t>(y / 2) * cw + x / 2,
        m_planes[2] + static_cast<ptrdiff_t>(y / 2) * cw + x / 2,
    };
    const int strides[3] = {m_frameWidth, cw, cw};
    const uint8_t* src[3] = {planes[0], planes[1], planes[2]};
    pp_postprocess(src, strides, planes, strides, w, h, m_quant[slot], m_quantWidth, m_modes[slot], m_contexts[slot],
                   0);
}
