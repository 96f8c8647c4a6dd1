#include "display/CpuFeatures.h"
#include "display/VideoPostProc.h"
#include "display/VideoScaler.h"

extern "C" {
#include <libpostproc/postprocess.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A 4:2:0 picture in one buffer with guard bytes on both sides, filled with a blocky pattern that the
// deblocking filter has something to do with.
struct Picture {
    int w, h;
    std::vector<uint8_t> buf;
    static constexpr size_t kGuard = 64;
    Picture(int w_, int h_) : w(w_), h(h_), buf(kGuard + w_ * h_ * 3 / 2 + kGuard, 0xE7)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Y()[y * w + x] = static_cast<uint8_t>(60 + ((x / 8 + y / 8) % 3) * 4 + ((x * 7 + y * 3) % 5));
        for (int i = 0; i < w * h / 4; ++i) {
            U()[i] = static_cast<uint8_t>(120 + (i / 4) % 6);
            V()[i] = static_cast<uint8_t>(130 - (i / 4) % 5);
        }
    }
    uint8_t* Y() { return buf.data() + kGuard; }
    uint8_t* U() { return Y() + w * h; }
    uint8_t* V() { return U() + w * h / 4; }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (buf[i] != 0xE7 || buf[buf.size() - 1 - i] != 0xE7)
                return false;
        return true;
    }
};

// The library called directly, out of place, as a reference for the wrapper.
// Same processor flags as the wrapper: the library's SIMD and plain paths do not round alike.
std::vector<uint8_t> DirectPostprocess(Picture& in, int level)
{
    Picture out(in.w, in.h);
    CVideoPostProc flagsOf;
    pp_context* ctx = pp_get_context(in.w, in.h, static_cast<int>(flagsOf.ProcessorFlags() | PP_FORMAT_420));
    pp_mode* mode = pp_get_mode_by_name_and_quality("hb:a,vb:a,dr:a", level);
    std::vector<int8_t> qp(128 * 96, 10);
    const uint8_t* src[3] = {in.Y(), in.U(), in.V()};
    uint8_t* dst[3] = {out.Y(), out.U(), out.V()};
    const int stride[3] = {in.w, in.w / 2, in.w / 2};
    pp_postprocess(src, stride, dst, stride, in.w, in.h, qp.data(), 128, mode, ctx, 0);
    pp_free_mode(mode);
    pp_free_context(ctx);
    return {out.buf.begin() + Picture::kGuard, out.buf.end() - Picture::kGuard};
}

std::vector<uint8_t> Body(const Picture& p) { return {p.buf.begin() + Picture::kGuard, p.buf.end() - Picture::kGuard}; }

TEST(VideoPostProc, LevelSixInPlaceEqualsTheLibraryOutOfPlace)
{
    Picture pic(320, 240), ref(320, 240);
    const std::vector<uint8_t> expected = DirectPostprocess(ref, 6);
    ASSERT_NE(expected, Body(ref)) << "the fixture gives the filter nothing to do";
    CVideoPostProc pp;
    pp.SetFrame(pic.Y(), pic.U(), pic.V(), 320, 240);
    pp.ProcessRect(0, 0, 320, 240, 0, 6);
    EXPECT_EQ(Body(pic), expected);
    EXPECT_TRUE(pic.GuardsIntact());
}

TEST(VideoPostProc, LevelZeroLeavesThePictureAlone)
{
    Picture pic(320, 240);
    const std::vector<uint8_t> before = Body(pic);
    CVideoPostProc pp;
    pp.SetFrame(pic.Y(), pic.U(), pic.V(), 320, 240);
    pp.ProcessRect(0, 0, 320, 240, 0, 0);
    EXPECT_TRUE(pp.HasContext(0));
    EXPECT_EQ(Body(pic), before);
}

TEST(VideoPostProc, RectanglesAreClippedToTheFrame)
{
    // A rectangle hanging off the left edge processes exactly the frame.
    Picture pic(320, 240), ref(320, 240);
    const std::vector<uint8_t> expected = DirectPostprocess(ref, 6);
    CVideoPostProc pp;
    pp.SetFrame(pic.Y(), pic.U(), pic.V(), 320, 240);
    pp.ProcessRect(-8, 0, 328, 240, 0, 6);
    EXPECT_EQ(Body(pic), expected);
    EXPECT_TRUE(pic.GuardsIntact());

    struct Case {
        int x, y, w, h;
    };
    const Case outside[] = {{320, 0, 16, 16}, {-16, 0, 16, 240}, {0, 240, 320, 8}, {0, -40, 320, 40}, {10, 10, 0, 5}};
    for (const Case& c : outside) {
        Picture p(320, 240);
        const std::vector<uint8_t> before = Body(p);
        CVideoPostProc fresh;
        fresh.SetFrame(p.Y(), p.U(), p.V(), 320, 240);
        fresh.ProcessRect(c.x, c.y, c.w, c.h, 3, 6);
        EXPECT_FALSE(fresh.HasContext(3)) << c.x << "," << c.y;
        EXPECT_EQ(Body(p), before);
    }
}

// The slot's context is made for its first rectangle and never re-made: a pane that switches from 320-wide
// to 640-wide pictures must still get the whole wider picture filtered, as a context of that size would.
TEST(VideoPostProc, ContextOfANarrowFirstPictureServesAWiderOne)
{
    Picture narrow(320, 240), wide(640, 240), ref(640, 240);
    const std::vector<uint8_t> expected = DirectPostprocess(ref, 6);
    CVideoPostProc pp;
    pp.SetFrame(narrow.Y(), narrow.U(), narrow.V(), 320, 240);
    pp.ProcessRect(0, 0, 320, 240, 0, 6);
    pp.SetFrame(wide.Y(), wide.U(), wide.V(), 640, 240);
    pp.ProcessRect(0, 0, 640, 240, 0, 6);
    EXPECT_EQ(Body(wide), expected);
    EXPECT_TRUE(wide.GuardsIntact());
}

TEST(VideoPostProc, QualityTable)
{
    const uint8_t expected[7] = {0x00, 0x02, 0x03, 0x23, 0x33, 0x37, 0x77};
    for (int level = 0; level < 7; ++level)
        EXPECT_EQ(CVideoPostProc::QualityMasks(level), expected[level]) << level;
}

// Each level filters exactly its set: luma horizontal deblocking from 1, luma vertical from 2, chroma
// horizontal from 3, chroma vertical from 4, luma deringing from 5 and chroma deringing at 6. The reference
// names the filters and their planes outright, so it does not share the wrapper's quality-driven mode.
TEST(VideoPostProc, EachLevelFiltersItsOwnSet)
{
    const struct {
        int level;
        const char* filters;
    } cases[] = {
        {1, "hb:y"}, {2, "hb:y,vb:y"}, {3, "hb,vb:y"}, {4, "hb,vb"}, {5, "hb,vb,dr:y"}, {6, "hb,vb,dr"},
    };
    CVideoPostProc flagsOf;
    for (const auto& c : cases) {
        Picture in(320, 240), out(320, 240), pic(320, 240);
        pp_context* ctx = pp_get_context(320, 240, static_cast<int>(flagsOf.ProcessorFlags() | PP_FORMAT_420));
        pp_mode* mode = pp_get_mode_by_name_and_quality(c.filters, 6);
        ASSERT_NE(mode, nullptr) << c.filters;
        std::vector<int8_t> qp(128 * 96, 10);
        const uint8_t* src[3] = {in.Y(), in.U(), in.V()};
        uint8_t* dst[3] = {out.Y(), out.U(), out.V()};
        const int stride[3] = {320, 160, 160};
        pp_postprocess(src, stride, dst, stride, 320, 240, qp.data(), 128, mode, ctx, 0);
        pp_free_mode(mode);
        pp_free_context(ctx);
        ASSERT_NE(Body(out), Body(in)) << "the fixture gives level " << c.level << " nothing to do";

        CVideoPostProc pp;
        pp.SetFrame(pic.Y(), pic.U(), pic.V(), 320, 240);
        pp.ProcessRect(0, 0, 320, 240, 0, c.level);
        EXPECT_EQ(Body(pic), Body(out)) << "level " << c.level;
    }
}

TEST(VideoScaler, ContextIsRebuiltOnlyOnChange)
{
    CVideoScaler s;
    EXPECT_EQ(s.Context(), nullptr);
    s.Configure(320, 240, kFormatYV12, 320, 240, kFormatBGR24);
    const void* first = s.Context();
    ASSERT_NE(first, nullptr);
    s.Configure(320, 240, kFormatYV12, 320, 240, kFormatBGR24);
    EXPECT_EQ(s.Context(), first);
    s.Configure(320, 240, kFormatYV12, 320, 120, kFormatBGR24);
    EXPECT_NE(s.Context(), nullptr);
    // The old context is freed before the new one is made, so compare by configuration, not only address.
    s.Configure(320, 240, kFormatYV12, 320, 120, kFormatBGR24);
    const void* second = s.Context();
    s.Configure(320, 240, kFormatYV12, 320, 120, kFormatBGR24);
    EXPECT_EQ(s.Context(), second);
}

TEST(VideoScaler, PrimariesKeepTheirColoursInPaneOrder)
{
    struct Case {
        uint8_t y, cb, cr, b, g, r;
        const char* name;
    };
    const Case cases[] = {
        {81, 90, 240, 0, 0, 255, "red"}, {145, 54, 34, 0, 255, 0, "green"}, {41, 240, 110, 255, 0, 0, "blue"}};
    for (const Case& c : cases) {
        const int w = 320, h = 240;
        std::vector<uint8_t> Y(w * h, c.y), Cb(w * h / 4, c.cb), Cr(w * h / 4, c.cr);
        CVideoScaler s;
        s.Configure(w, h, kFormatYV12, 160, 120, kFormatBGR24);
        std::vector<uint8_t> out(160 * 120 * 3 + 16, 0x5A);
        // Panes hand over luma, Cr, Cb.
        s.Scale(Y.data(), Cr.data(), Cb.data(), w, h, out.data(), nullptr, nullptr, 160 * 3);
        const size_t px = (60 * 160 + 80) * 3;
        EXPECT_NEAR(out[px + 0], c.b, 6) << c.name;
        EXPECT_NEAR(out[px + 1], c.g, 6) << c.name;
        EXPECT_NEAR(out[px + 2], c.r, 6) << c.name;
        for (size_t i = 160 * 120 * 3; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0x5A) << c.name << ": wrote past the picture";
    }
}

TEST(CpuFeatures, DecodesCpuidReports)
{
    auto report = [](bool has, uint32_t maxLeaf, const char* vendor, uint32_t edx, uint32_t maxExt, uint32_t extEdx) {
        CpuidReport r = {};
        r.hasCpuid = has;
        r.maxLeaf = maxLeaf;
        std::memcpy(r.vendor, vendor, std::min<size_t>(12, std::strlen(vendor)));
        r.leaf1Edx = edx;
        r.maxExtLeaf = maxExt;
        r.ext1Edx = extEdx;
        return r;
    };
    const uint32_t all1 = (1u << 4) | (1u << 23) | (1u << 25) | (1u << 26);
    const uint32_t allExt = (1u << 31) | (1u << 30) | (1u << 22);
    struct Case {
        CpuidReport r;
        uint32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {report(false, 5, "GenuineIntel", all1, 0x80000008u, allExt), 0, "no CPUID"},
        {report(true, 0, "GenuineIntel", all1, 0x80000008u, allExt), 0, "no leaves beyond 0"},
        {report(true, 1, "GenuineIntel", 1u << 23, 0, 0), CPU_MMX, "MMX only"},
        {report(true, 1, "GenuineIntel", all1, 0x80000008u, allExt), 0x4F, "Intel ignores the AMD leaf"},
        {report(true, 1, "AuthenticAMD", 1u << 23, 0x80000001u, allExt), 0x33, "AMD extensions"},
        {report(true, 1, "AuthenticAMD", 1u << 23, 0x80000000u, allExt), CPU_MMX, "no extended leaf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuFeaturesFromReport(c.r), c.expected) << c.what;

    EXPECT_EQ(LibraryCpuFlags(0), 0u);
    EXPECT_EQ(LibraryCpuFlags(0x7F), 0xE0000000u);
    EXPECT_EQ(LibraryCpuFlags(CPU_SSE | CPU_SSE2 | CPU_TSC | CPU_3DNOW_EXT), 0u);
    // This machine is x86-64: MMX and SSE are architectural there.
#if defined(__x86_64__)
    EXPECT_EQ(DetectCpuFeatures() & (CPU_MMX | CPU_SSE | CPU_SSE2), CPU_MMX | CPU_SSE | CPU_SSE2);
#endif
}

}  // namespace
