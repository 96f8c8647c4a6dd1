// The decoder against libavcodec on the fixture corpus: pictures within calibrated bounds (the two inverse DCTs
// differ by rounding only), motion vectors identical. Built a second time with libavcodec's inverse DCT put in
// the kernel table (OVRIN_IDCT_SWAP), the pictures must be bit-identical.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "tests/decoder/harness.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/avdct.h>
#include <libavutil/motion_vector.h>
}

using namespace mp4test;

namespace {

// (block width, centre x, centre y) -> vector in half-pel units.
using VectorMap = std::map<std::tuple<int, int, int>, std::pair<int, int>>;

// One picture in output order. yuv holds the luma plane and then the two chroma planes with no
// padding between rows, so 176x144 takes 38016 bytes.
struct Picture {
    std::vector<uint8_t> yuv;
    VectorMap mvs;
};

// w and h must be the true picture size, because reference_decode copies exactly that many samples
// per row and plane. short_header picks the H.263 decoder and turns the vector comparison off.
struct Fixture {
    const char* name;
    int w, h;
    bool short_header;
};

const Fixture kCorpus[] = {
    {"plain.m4v", 176, 144, false},    {"packets.m4v", 176, 144, false},          {"partitioned.m4v", 176, 144, false},
    {"mv4.m4v", 176, 144, false},      {"partitioned_fast.m4v", 176, 144, false}, {"fast.m4v", 176, 144, false},
    {"dquant.m4v", 176, 144, false},   {"cropped.m4v", 168, 120, false},          {"recorder_320.m4v", 320, 240, false},
    {"sqcif_h263.m4v", 128, 96, true}, {"qcif_h263.m4v", 176, 144, true},         {"cif_h263.m4v", 352, 288, true},
};

// Returns an empty list when the codec does not open, which the test turns into a failure instead
// of comparing nothing with nothing.
std::vector<Picture> reference_decode(const Fixture& fx, const std::vector<uint8_t>& data)
{
    std::vector<Picture> out;
    const AVCodec* codec = avcodec_find_decoder(fx.short_header ? AV_CODEC_ID_H263 : AV_CODEC_ID_MPEG4);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // The same transform that the OVRIN_IDCT_SWAP build puts in the kernel table; bit-identical
    // pictures depend on both sides using it.
    c->idct_algo = FF_IDCT_SIMPLE;
    // Without this flag the frames carry no vector side data and the reference maps stay empty.
    c->flags2 |= AV_CODEC_FLAG2_EXPORT_MVS;
    if (avcodec_open2(c, codec, nullptr) < 0)
        return out;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame that is ready, since one packet may yield none or several. Rows are copied
    // one at a time because linesize may be larger than the visible width.
    auto drain = [&]() {
        while (avcodec_receive_frame(c, frame) == 0) {
            Picture p;
            for (int plane = 0; plane < 3; ++plane) {
                const int pw = plane ? fx.w / 2 : fx.w, ph = plane ? fx.h / 2 : fx.h;
                for (int y = 0; y < ph; ++y)
                    p.yuv.insert(p.yuv.end(), frame->data[plane] + y * frame->linesize[plane],
                                 frame->data[plane] + y * frame->linesize[plane] + pw);
            }
            if (AVFrameSideData* sd = av_frame_get_side_data(frame, AV_FRAME_DATA_MOTION_VECTORS)) {
                const auto* mv = (const AVMotionVector*)sd->data;
                // motion_x / motion_scale is in whole pixels, so doubling gives half-pels: 6 at
                // scale 4 becomes 6 * 2 / 4 = 3. The multiplication comes first so that the
                // integer division does not drop the half.
                for (size_t i = 0; i < sd->size / sizeof(AVMotionVector); ++i)
                    p.mvs[{mv[i].w, mv[i].dst_x, mv[i].dst_y}] = {mv[i].motion_x * 2 / mv[i].motion_scale,
                                                                  mv[i].motion_y * 2 / mv[i].motion_scale};
            }
            out.push_back(std::move(p));
        }
    };
    for (const auto& f : split_frames(data)) {
        // The copy gives the decoder a buffer with the zeroed padding it requires after the data,
        // which the split frame does not promise.
        av_new_packet(pkt, (int)f.size());
        std::memcpy(pkt->data, f.data(), f.size());
        avcodec_send_packet(c, pkt);
        av_packet_unref(pkt);
        drain();
    }
    // A null packet starts the flush; the last drain then collects pictures the decoder was still
    // holding back.
    avcodec_send_packet(c, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    return out;
}

// Called by the decoder for a macroblock; builds the same keys as the reference side. Macroblock
// (2, 1) starts at (32, 16), so its single vector is stored under (16, 40, 24).
void observe(void* ctx, const mp4dec_stream_state* st, const mp4dec_mb_context* mb, int not_coded)
{
    auto* m = static_cast<VectorMap*>(ctx);
    if (st->vop_coding_type == 0)
        return;
    const int cx = mb->mb_x * 16, cy = mb->mb_y * 16;
    // A skipped macroblock gets an explicit zero vector, because comparing the maps compares their
    // keys as well as their values.
    if (not_coded) {
        (*m)[{16, cx + 8, cy + 8}] = {0, 0};
        return;
    }
    // Types above 2 are intra and have no vector, so they leave no entry.
    if (mb->mb_type > 2)
        return;
    // Type 2 has one vector per 8x8 block. Bit 0 of b selects the column and bit 1 the row: block
    // 3 of the macroblock at (32, 16) has its centre at (44, 28).
    if (mb->mb_type == 2) {
        for (int b = 0; b < 4; ++b)
            (*m)[{8, cx + 4 + 8 * (b & 1), cy + 4 + 8 * (b >> 1)}] = {mb->block_mv[b][0], mb->block_mv[b][1]};
    } else {
        (*m)[{16, cx + 8, cy + 8}] = {mb->block_mv[0][0], mb->block_mv[0][1]};
    }
}

std::vector<Picture> our_decode(const Fixture& fx, const std::vector<uint8_t>& data)
{
    Decoder d((uint16_t)fx.w, (uint16_t)fx.h);
    EXPECT_NE(d.handle, nullptr);
    EXPECT_EQ(d.open(), 0);
    VectorMap current;
    d.state()->mb_observer = observe;
    // The decoder writes through this pointer into a local map, so all decoding that is observed
    // has to happen inside this function.
    d.state()->mb_observer_ctx = &current;
    std::vector<Picture> out;
    for (const auto& f : split_frames(data)) {
        d.decode(f.data(), (uint32_t)f.size());
        // One input can complete more than one picture. Empty decode calls fetch the rest, and
        // each picture is rendered before the next call.
        while (d.last.picture_ready) {
            mp4dec_render(d.handle, d.picture.data(), 0, nullptr);
            out.push_back({d.picture, current});
            // Intra macroblocks write no entry, so vectors left from the previous picture would
            // otherwise show up in the next one.
            current.clear();
            d.decode(nullptr, 0);
        }
    }
    return out;
}

// Both buffers must have the same size, as only a's is looked at. Equal buffers return 99 to avoid
// dividing by zero. If every sample is off by one the result is about 48 dB, already below the
// test's limit of 52.
[[maybe_unused]] double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i)
        se += (double)(a[i] - b[i]) * (a[i] - b[i]);
    return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * (double)a.size() / se);
}

// Largest difference of any sample (so also the largest within any macroblock).
[[maybe_unused]] int max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

class Reference : public ::testing::TestWithParam<Fixture> {};

TEST_P(Reference, MatchesLibavcodec)
{
    const Fixture fx = GetParam();
    const auto data = fixture(fx.name);
    ASSERT_FALSE(data.empty()) << fx.name;
    const auto ref = reference_decode(fx, data);
    const auto ours = our_decode(fx, data);
    // Two empty lists would pass every check below, so an unopened codec has to stop the test
    // here.
    ASSERT_FALSE(ref.empty());
    ASSERT_EQ(ours.size(), ref.size()) << fx.name;
    for (size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(ours[i].yuv.size(), ref[i].yuv.size());
#ifdef OVRIN_IDCT_SWAP
        EXPECT_EQ(ours[i].yuv, ref[i].yuv) << fx.name << " picture " << i;
#else
        // Calibrated on this corpus: the inverse DCTs differ by at most 1-3 levels per pixel and the pictures
        // stay near 60 dB; a decoding fault costs tens of levels in the blocks it touches.
        EXPECT_GT(psnr(ours[i].yuv, ref[i].yuv), 52.0) << fx.name << " picture " << i;
        // PSNR averages over the picture and can hide a local fault: one sample off by 50 in a
        // 176x144 picture still scores about 60 dB. The largest difference catches it.
        EXPECT_LE(max_difference(ours[i].yuv, ref[i].yuv), 4) << fx.name << " picture " << i;
#endif
        if (!fx.short_header) {
            EXPECT_EQ(ours[i].mvs, ref[i].mvs) << fx.name << " picture " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Reference, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // Test names may not contain a dot, so the extension is cut off:
                             // "mv4.m4v" becomes "mv4".
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace

#ifdef OVRIN_IDCT_SWAP
namespace {

// libavcodec's inverse DCT behind this decoder's interface: same clamp of the output to -256 .. 255, so that the
// block stores and kernels see what they would see from the decoder's own transform.
void swapped_idct_8x8(int16_t* blocks, int n)
{
    // Built once on the first call and kept for the whole run. The permutation table read below
    // belongs to the transform that the init call selected, so it can only be used afterwards.
    static AVDCT* dct = [] {
        AVDCT* d = avcodec_dct_alloc();
        d->idct_algo = FF_IDCT_SIMPLE;
        d->dct_algo = FF_DCT_AUTO;
        d->bits_per_sample = 8;
        avcodec_dct_init(d);
        return d;
    }();
    for (int b = 0; b < n; ++b) {
        int16_t* blk = blocks + 64 * b;
        int16_t tmp[64];
        for (int i = 0; i < 64; ++i)
            tmp[dct->idct_permutation[i]] = blk[i];
        dct->idct(tmp);
        for (int i = 0; i < 64; ++i)
            blk[i] = (int16_t)(tmp[i] < -256 ? -256 : tmp[i] > 255 ? 255 : tmp[i]);
    }
}

// The same on blocks held in the transform's order.
void swapped_idct_t(int16_t* blocks, int n)
{
    for (int b = 0; b < n; ++b) {
        int16_t* blk = blocks + 64 * b;
        // A separate buffer is needed because reordering in place would overwrite coefficients not
        // yet read. Index 10 is row 1, column 2.
        int16_t raster[64];
        for (int i = 0; i < 64; ++i)
            raster[i] = blk[MP4DEC_COEF_AT(i / 8, i % 8)];
        std::memcpy(blk, raster, sizeof raster);
    }
    swapped_idct_8x8(blocks, n);
}

// Transforms two adjacent blocks of 64 coefficients, then stores each at its own destination. The
// stores are passed stride - 8, the distance from the end of one eight-sample row to the start of
// the next.
void swapped_idct_put_pair(int16_t* blocks, uint8_t* dst0, uint8_t* dst1, int stride)
{
    swapped_idct_t(blocks, 2);
    mp4dec_put_intra_block(blocks, dst0, stride - 8);
    mp4dec_put_intra_block(blocks + 64, dst1, stride - 8);
}

// googletest runs SetUp before the first test, so the table is changed before a test creates a
// decoder. The three entries are replaced together so that no mix of transforms runs through them.
struct SwapIdct : ::testing::Environment {
    void SetUp() override
    {
        mp4dec_active_kernels.idct = swapped_idct_8x8;
        mp4dec_active_kernels.idct_t = swapped_idct_t;
        mp4dec_active_kernels.idct_put_pair = swapped_idct_put_pair;
    }
};
// Registration has to happen before the tests are run, hence the static initialiser. googletest
// takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] const auto* const kSwap = ::testing::AddGlobalTestEnvironment(new SwapIdct);

}  // namespace
#endif
