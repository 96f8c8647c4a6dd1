// The FFmpeg libraries link and behave as the panes expect, in the native and the mingw build alike.
extern "C" {
#include <libavutil/log.h>
#include <libpostproc/postprocess.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Checks two FFmpeg libraries on small synthetic pictures. The first test fills flat YUV 4:2:0
// planes with known colours, converts them with swscale and compares one pixel of the BGR result.
// The second builds a luma step on a block edge, runs the postprocessing filters over it and
// checks that pixels near the edge change while a far column does not. Each test creates and frees
// its own library context.
struct Yuv {
    uint8_t y, u, v;
};

// BT.601 limited-range values of three primaries, and the BGR they stand for.
struct ColourCase {
    Yuv yuv;
    uint8_t b, g, r;
};

TEST(FfmpegProbe, SwscaleConvertsYuv420ToBgr24)
{
    av_log_set_level(AV_LOG_QUIET);
    const int w = 32, h = 16;
    const ColourCase cases[] = {
        {{81, 90, 240}, 0, 0, 255},   // red
        {{145, 54, 34}, 0, 255, 0},   // green
        {{41, 240, 110}, 255, 0, 0},  // blue
        {{235, 128, 128}, 255, 255, 255}, {{16, 128, 128}, 0, 0, 0},
    };
    for (const ColourCase& c : cases) {
        // In 4:2:0 both chroma planes are halved in each direction, so 512 luma bytes go with 128
        // bytes each of U and V.
        std::vector<uint8_t> Y(w * h, c.yuv.y), U(w * h / 4, c.yuv.u), V(w * h / 4, c.yuv.v);
        SwsContext* ctx = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR24, SWS_FAST_BILINEAR, nullptr,
                                         nullptr, nullptr);
        ASSERT_NE(ctx, nullptr);
        const uint8_t* src[3] = {Y.data(), U.data(), V.data()};
        const int srcStride[3] = {w, w / 2, w / 2};
        // The picture takes 32*16*3=1536 bytes. The 64 spare bytes keep the 0xAA fill, and the
        // first of them is checked below to catch an overrun.
        std::vector<uint8_t> out(w * h * 3 + 64, 0xAA);
        uint8_t* dst[1] = {out.data()};
        const int dstStride[1] = {w * 3};
        EXPECT_EQ(sws_scale(ctx, src, srcStride, 0, h, dst, dstStride), h);
        sws_freeContext(ctx);
        // Byte offset of the centre pixel: 8*96+16*3=816. The input is one flat colour, so a
        // single pixel away from the borders stands for the picture.
        const int px = (h / 2) * w * 3 + (w / 2) * 3;
        // The tolerance of 6 absorbs rounding in the integer YUV values and in the fast
        // conversion.
        EXPECT_NEAR(out[px + 0], c.b, 6) << int(c.yuv.y);
        EXPECT_NEAR(out[px + 1], c.g, 6) << int(c.yuv.y);
        EXPECT_NEAR(out[px + 2], c.r, 6) << int(c.yuv.y);
        EXPECT_EQ(out[w * h * 3], 0xAA) << "wrote past the picture";
    }
}

TEST(FfmpegProbe, PostprocDeblocksABlockEdge)
{
    av_log_set_level(AV_LOG_QUIET);
    const int w = 64, h = 64;
    // A faint step at a block edge is what the deblocking filter smooths.
    std::vector<uint8_t> Y(w * h), U(w * h / 4, 128), V(w * h / 4, 128);
    // Columns 0 to 31 hold 100 and the rest 106, which puts the step at column 32, a multiple of
    // the 8-pixel block size.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Y[y * w + x] = x < 32 ? 100 : 106;
    std::vector<uint8_t> oY(w * h), oU(w * h / 4), oV(w * h / 4);
    pp_context* ctx = pp_get_context(w, h, PP_FORMAT_420);
    ASSERT_NE(ctx, nullptr);
    // The string asks for horizontal and vertical deblocking and deringing, and 6 is the library's
    // highest quality level.
    pp_mode* mode = pp_get_mode_by_name_and_quality("hb:a,vb:a,dr:a", 6);
    ASSERT_NE(mode, nullptr);
    // One quantiser value per 16x16 macroblock, with a spare column and row: 5*5=25 entries. The
    // quantiser stride passed to pp_postprocess must be the same w/16+1.
    std::vector<int8_t> qp((w / 16 + 1) * (h / 16 + 1), 10);
    const uint8_t* src[3] = {Y.data(), U.data(), V.data()};
    uint8_t* dst[3] = {oY.data(), oU.data(), oV.data()};
    const int stride[3] = {w, w / 2, w / 2};
    pp_postprocess(src, stride, dst, stride, w, h, qp.data(), w / 16 + 1, mode, ctx, 0);
    pp_free_mode(mode);
    pp_free_context(ctx);
    int changed = 0;
    // Looks at the four columns on either side of the step at 32.
    for (int y = 0; y < h; ++y)
        for (int x = 28; x < 36; ++x)
            changed += oY[y * w + x] != Y[y * w + x];
    EXPECT_GT(changed, 0) << "the block edge was not filtered";
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(oY[y * w + 2], 100) << "far from the edge nothing changes";
}

}  // namespace
