#include "display/VideoScaler.h"

#include "display/CpuFeatures.h"

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

// libswscale names formats by its own identifiers; YV12 is its YUV420P with the chroma planes swapped, which
// Scale undoes by the order it hands the planes over.
AVPixelFormat LibraryFormat(uint32_t fourcc)
{
    switch (fourcc) {
    case kFormatYV12:
        return AV_PIX_FMT_YUV420P;
    case kFormatBGR24:
        return AV_PIX_FMT_BGR24;
    default:
        return AV_PIX_FMT_NONE;
    }
}

}  // namespace

CVideoScaler::CVideoScaler() : m_processorFlags(LibraryCpuFlags(DetectCpuFeatures()))
{
    // The libraries would otherwise print to the console on odd sizes.
    av_log_set_level(AV_LOG_QUIET);
}

CVideoScaler::~CVideoScaler()
{
    if (m_context)
        sws_freeContext(m_context);
}

void CVideoScaler::Configure(uint32_t srcWidth, uint32_t srcHeight, uint32_t srcFormat, uint32_t dstWidth,
                             uint32_t dstHeight, uint32_t dstFormat)
{
    if (m_context && srcWidth == m_srcWidth && srcHeight == m_srcHeight && srcFormat == m_srcFormat &&
        dstWidth == m_dstWidth && dstHeight == m_dstHeight && dstFormat == m_dstFormat)
        return;
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    m_srcFormat = srcFormat;
    m_dstWidth = dstWidth;
    m_dstHeight = dstHeight;
    m_dstFormat = dstFormat;
    if (m_context) {
        sws_freeContext(m_context);
        m_context = nullptr;
    }
    const AVPixelFormat src = LibraryFormat(srcFormat), dst = LibraryFormat(dstFormat);
    if (src == AV_PIX_FMT_NONE || dst == AV_PIX_FMT_NONE || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 ||
        dstHeight == 0)
        return;
    m_context = sws_getContext(static_cast<int>(srcWidth), static_cast<int>(srcHeight), src, static_cast<int>(dstWidth),
                               static_cast<int>(dstHeight), dst, static_cast<int>(m_processorFlags | SWS_FAST_BILINEAR),
                               nullptr, nullptr, nullptr);
}

void CVideoScaler::Scale(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, int32_t srcStride,
                         int32_t sliceHeight, uint8_t* d0, uint8_t* d1, uint8_t* d2, int32_t dstStride)
{
    if (!m_context)
        return;
    // For YV12 the caller passes luma, Cr, Cb; libswscale's 4:2:0 wants luma, Cb, Cr.
    const uint8_t* src[3] = {p0, p1, p2};
    if (m_srcFormat == kFormatYV12) {
        src[1] = p2;
        src[2] = p1;
    }
    const int srcStrides[3] = {srcStride, srcStride / 2, srcStride / 2};
    uint8_t* dst[3] = {d0, d1, d2};
    const int dstStrides[3] = {dstStride, dstStride / 2, dstStride / 2};
    sws_scale(m_context, src, srcStrides, 0, sliceHeight, dst, dstStrides);
}
