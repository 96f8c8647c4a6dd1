// The H.263 decoder against libavcodec on encoder-made streams: the reference decodes the original
// version-2 stream (rounding type cleared), this decoder the same pictures with baseline headers.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/motion_vector.h>
}

#include "decoder/h263dec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Decodes fixture streams with h263dec and compares the result with libavcodec's pictures and
// motion vectors, then damages single GOBs and compares with an undamaged decode. Streams pass
// from read_file through split_pictures, which yields one buffer per picture; reference_decode
// turns the reference stream into RefPictures in advance, and compare measures each against the
// decoder's current picture. Inter pictures are predicted from earlier ones, so pictures must be
// fed in stream order to one decoder object. A missing fixture is reported here but still returns
// empty data, and the tests stop at their picture counts.
std::vector<uint8_t> read_file(const std::string& name)
{
    const char* root = std::getenv("OVRIN_SOURCE_DIR");
    const std::string path = std::string(root ? root : ".") + "/tests/decoder/fixtures/" + name;
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Pictures of a raw stream, split at byte-aligned picture start codes.
std::vector<std::vector<uint8_t>> split_pictures(const std::vector<uint8_t>& s)
{
    std::vector<size_t> starts;
    // The start code is 22 bits: sixteen zeros, then 100000. The mask drops the two low bits of
    // the third byte, which already belong to the next field, so 0x80 to 0x83 all match. Bytes
    // before the first code are dropped, and a stream without one gives an empty list.
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && (s[i + 2] & 0xFC) == 0x80)
            starts.push_back(i);
    std::vector<std::vector<uint8_t>> out;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        out.emplace_back(s.begin() + static_cast<long>(starts[k]), s.begin() + static_cast<long>(end));
    }
    return out;
}

struct RefPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> yuv;       // I420, tightly packed
    std::vector<int> mb_vx, mb_vy;  // per macroblock; INT32_MIN for intra (no vector exported)
};

std::vector<RefPicture> reference_decode(const std::vector<std::vector<uint8_t>>& pictures)
{
    std::vector<RefPicture> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H263);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    // Vectors are exported as frame side data only on request, and the flag has to be set before
    // the codec is opened.
    ctx->flags2 |= AV_CODEC_FLAG2_EXPORT_MVS;
    // On failure the list stays empty, and the caller's comparison of picture counts fails.
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        return out;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame the decoder has ready and stops at the first nonzero result, which means
    // that it wants more input or has reached the end.
    auto drain = [&]() {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            RefPicture p;
            p.width = frame->width;
            p.height = frame->height;
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane ? p.width / 2 : p.width, h = plane ? p.height / 2 : p.height;
                // Copied row by row because linesize may be larger than the visible width; the
                // padding must not get into the packed planes.
                for (int r = 0; r < h; ++r)
                    p.yuv.insert(p.yuv.end(), frame->data[plane] + r * frame->linesize[plane],
                                 frame->data[plane] + r * frame->linesize[plane] + w);
            }
            const int mbw = p.width / 16, mbh = p.height / 16;
            // Every macroblock starts as having no vector; only those with exported motion are
            // overwritten below.
            p.mb_vx.assign(mbw * mbh, INT32_MIN);
            p.mb_vy.assign(mbw * mbh, INT32_MIN);
            if (AVFrameSideData* sd = av_frame_get_side_data(frame, AV_FRAME_DATA_MOTION_VECTORS)) {
                const AVMotionVector* mv = reinterpret_cast<const AVMotionVector*>(sd->data);
                for (size_t i = 0; i < sd->size / sizeof *mv; ++i) {
                    // dst_x and dst_y give the centre of the block. For a 16 x 16 block in column
                    // 3 the centre is 56, and (56 - 8) / 16 = 3.
                    const int mx = (mv[i].dst_x - 8) / 16, my = (mv[i].dst_y - 8) / 16;
                    // A source of -1 is the preceding reference picture; vectors with another
                    // source are ignored, as are blocks outside the picture.
                    if (mx < 0 || my < 0 || mx >= mbw || my >= mbh || mv[i].source != -1)
                        continue;
                    // Exported in motion_scale units (2 for half samples), source minus destination.
                    p.mb_vx[my * mbw + mx] = mv[i].motion_x * 2 / mv[i].motion_scale;
                    // The result is in half samples: a motion of -6 at scale 4 gives -6 * 2 / 4 =
                    // -3.
                    p.mb_vy[my * mbw + mx] = mv[i].motion_y * 2 / mv[i].motion_scale;
                }
            }
            out.push_back(std::move(p));
        }
    };
    for (const auto& pic : pictures) {
        // av_new_packet adds the zeroed padding that libavcodec may read past the data, which the
        // picture's own vector does not have.
        av_new_packet(pkt, static_cast<int>(pic.size()));
        std::memcpy(pkt->data, pic.data(), pic.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        // Draining after each packet leaves the decoder ready to accept the next one.
        drain();
    }
    // A null packet starts the flush, which releases pictures the decoder still holds back.
    // Without it the list could come out short.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

// PSNR covers the luma plane only, while the macroblock figures take in chroma as well, so a fault
// in one small block is not averaged away.
struct Stats {
    double psnr;
    int max_mb_diff;     // largest per-macroblock maximum difference over all planes
    int mismatched_mbs;  // macroblocks whose maximum difference exceeds the IDCT bound
};

// Calibrated once on the fixtures: the two inverse DCTs differ by at most 2 levels; a decoding fault gives
// tens of levels.
constexpr int kIdctBound = 3;

Stats compare(const RefPicture& ref, const uint8_t* ours, int scale)
{
    // The scale widens the picture only: 320 or 640 by 240. At scale 1 the luma takes 76800 bytes
    // and each chroma plane 19200, which puts the third plane at 96000.
    const int w = 320 * scale, h = 240;
    const uint8_t* planes[3] = {ours, ours + 76800 * scale, ours + 96000 * scale};
    const uint8_t* rplanes[3] = {ref.yuv.data(), ref.yuv.data() + w * h, ref.yuv.data() + w * h + w * h / 4};
    double sse = 0;
    Stats st{0, 0, 0};
    const int mbw = w / 16;
    std::vector<int> mbmax(mbw * 15, 0);
    for (int p = 0; p < 3; ++p) {
        // Chroma blocks are 8 x 8, so dividing by mbs brings all three planes of a macroblock to
        // the same entry: chroma row 17, column 9 belongs to macroblock row 2, column 1.
        const int pw = p ? w / 2 : w, ph = p ? h / 2 : h, mbs = p ? 8 : 16;
        for (int r = 0; r < ph; ++r)
            for (int c = 0; c < pw; ++c) {
                // This decoder stores samples clamped to 0 .. 235; compare with the reference clamped alike.
                const int d = std::abs(planes[p][r * pw + c] - std::min<int>(235, rplanes[p][r * pw + c]));
                if (p == 0)
                    sse += d * d;
                int& m = mbmax[(r / mbs) * mbw + c / mbs];
                if (d > m)
                    m = d;
            }
    }
    for (int m : mbmax) {
        st.max_mb_diff = std::max(st.max_mb_diff, m);
        if (m > kIdctBound)
            ++st.mismatched_mbs;
    }
    // Identical pictures would divide by zero, so they get 99 dB. At scale 1, a limit of 60 dB
    // allows a squared error sum of about 4,994, or one level on roughly every fifteenth luma
    // sample.
    st.psnr = sse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * w * h / sse);
    return st;
}

// The name is both the stem of the .h263 and .ref files and the suffix of the test name, so it
// must suit both: letters, digits and underscores.
struct Fixture {
    const char* name;
    int scale;
    double min_psnr;  // calibrated once: IDCT noise only
};

class AgainstLibavcodec : public testing::TestWithParam<Fixture> {};

TEST_P(AgainstLibavcodec, PicturesAndVectorsMatch)
{
    const Fixture fx = GetParam();
    const auto ours_in = split_pictures(read_file(std::string(fx.name) + ".h263"));
    const auto ref_in = split_pictures(read_file(std::string(fx.name) + ".ref"));
    ASSERT_FALSE(ours_in.empty());
    // The two streams are paired by index, so they must split into the same number of pictures,
    // and the reference must return one frame for each.
    ASSERT_EQ(ours_in.size(), ref_in.size());
    const auto ref = reference_decode(ref_in);
    ASSERT_EQ(ref_in.size(), ref.size());

    h263dec_obj obj;
    // One object decodes the whole stream, since it keeps the picture that the next one is
    // predicted from. The scale is set anew before each picture.
    ASSERT_EQ(1, h263dec_create(&obj, 2));
    for (size_t i = 0; i < ours_in.size(); ++i) {
        SCOPED_TRACE(testing::Message() << fx.name << " picture " << i);
        ASSERT_EQ(320 * fx.scale, ref[i].width);
        obj.scale = static_cast<uint8_t>(fx.scale);
        // Return value 1 means a decoded picture. The test stops at the first failure, because
        // later pictures would build on a wrong one.
        ASSERT_EQ(1, h263dec_decode_frame(&obj, ours_in[i].data(), static_cast<uint32_t>(ours_in[i].size())));
        const Stats st = compare(ref[i], obj.current, fx.scale);
        EXPECT_GE(st.psnr, fx.min_psnr);
        EXPECT_EQ(0, st.mismatched_mbs) << "largest difference " << st.max_mb_diff;
        // Vectors exactly, for every inter macroblock.
        const int mbw = 20 * fx.scale, ts = mbw + 2;
        int compared = 0;
        for (int r = 0; r < 15; ++r)
            for (int c = 0; c < mbw; ++c) {
                // The decoder's macroblock arrays have a border: one extra column on each side and
                // a row above. At scale 1 a row is 22 entries, so macroblock (0, 0) is entry 23.
                const int idx = (r + 1) * ts + c + 1;
                // Vectors are compared only where this decoder has an inter macroblock and the
                // reference exported a vector.
                if (obj.mb_mode[idx] != H263DEC_MB_INTER || ref[i].mb_vx[r * mbw + c] == INT32_MIN)
                    continue;
                ++compared;
                // libavcodec exports source minus destination in pixels times the scale: the vector itself.
                ASSERT_EQ(ref[i].mb_vx[r * mbw + c], obj.mv_x[idx]) << "macroblock " << c << "," << r;
                ASSERT_EQ(ref[i].mb_vy[r * mbw + c], obj.mv_y[idx]) << "macroblock " << c << "," << r;
            }
        // Makes sure that a picture of type 1 was not passed with every macroblock skipped.
        if (obj.picture_type == 1) {
            EXPECT_GT(compared, 0);
        }
    }
    h263dec_destroy(&obj);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgainstLibavcodec,
                         testing::Values(Fixture{"plain", 1, 60.0}, Fixture{"gob", 1, 60.0}, Fixture{"aq", 1, 60.0},
                                         Fixture{"wide", 2, 60.0}),
                         [](const testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

// Bit positions of the GOB start codes (GN 1 .. 14) of one picture.
std::vector<size_t> gob_starts(const std::vector<uint8_t>& pic)
{
    std::vector<size_t> out;
    // Bits are numbered from the most significant bit of byte 0, in stream order.
    auto bit = [&](size_t i) { return (pic[i >> 3] >> (7 - (i & 7))) & 1; };
    const size_t n = pic.size() * 8;
    // Tries each bit position, because a GOB start code need not begin on a byte boundary.
    for (size_t i = 1; i + 22 <= n; ++i) {
        uint32_t v = 0;
        for (size_t k = 0; k < 22; ++k)
            v = (v << 1) | static_cast<uint32_t>(bit(i + k));
        // The upper 17 bits are sixteen zeros and a one, the lower five the group number: a value
        // of 35 gives 35 >> 5 = 1 and GOB 3. Number 0 is the picture start code and is left out.
        if ((v >> 5) == 1 && (v & 31) >= 1 && (v & 31) <= 14)
            out.push_back(i);
    }
    return out;
}

// Corrupted bytes inside one GOB lose that GOB (its macroblock row) and nothing else.
TEST(CorruptedStream, DamageStaysInItsGob)
{
    const auto pics = split_pictures(read_file("gob.h263"));
    ASSERT_GE(pics.size(), 3u);
    // Clean decodes of pictures 0..2 (an INTRA picture and two INTER pictures).
    std::vector<std::vector<uint8_t>> clean;
    {
        h263dec_obj o;
        ASSERT_EQ(1, h263dec_create(&o, 1));
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(1, h263dec_decode_frame(&o, pics[i].data(), static_cast<uint32_t>(pics[i].size())));
            // 115200 bytes are one full picture at scale 1: 76800 luma and twice 19200 chroma.
            // They are copied because the decoder object is destroyed before the comparison.
            clean.emplace_back(o.current, o.current + 115200);
        }
        h263dec_destroy(&o);
    }
    // gob must be 1 to 13: GOB 0 has no start code of its own, and the range to damage ends at the
    // start code of the next GOB.
    struct Case {
        int picture, gob;
        uint8_t bytes[3];
    };
    const Case cases[] = {{0, 3, {0xFF, 0x31, 0xC7}}, {0, 9, {0x5A, 0x5A, 0x5A}}, {1, 2, {0xFF, 0xFF, 0xFF}},
                          {2, 4, {0x12, 0x34, 0x56}}, {1, 1, {0x80, 0x01, 0x80}}, {2, 2, {0x00, 0x01, 0xFF}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << " GOB " << c.gob);
        h263dec_obj o;
        ASSERT_EQ(1, h263dec_create(&o, 1));
        // Each case has a new decoder and feeds it the undamaged pictures first, so the damaged
        // one is predicted from the same reference as in the clean run.
        for (int i = 0; i < c.picture; ++i)
            ASSERT_EQ(1, h263dec_decode_frame(&o, pics[i].data(), static_cast<uint32_t>(pics[i].size())));
        std::vector<uint8_t> bad = pics[c.picture];
        const auto starts = gob_starts(bad);
        // There are 15 macroblock rows, and the first follows the picture header directly. With
        // all 14 codes found, starts[g - 1] belongs to GOB g.
        ASSERT_EQ(14u, starts.size());
        // The middle of GOB gob: between its start code and the next one.
        const size_t from = starts[c.gob - 1] / 8 + 3, to = starts[c.gob] / 8;
        // Keeps the three bytes within the GOB. In the tightest case, from 100 and to 107, they
        // land on 103 to 105, ahead of the next start code.
        ASSERT_GT(to, from + 6);
        std::memcpy(bad.data() + (from + to) / 2, c.bytes, 3);
        // Damage inside a GOB does not fail the picture: the call still has to return 1.
        ASSERT_EQ(1, h263dec_decode_frame(&o, bad.data(), static_cast<uint32_t>(bad.size())));
        const uint8_t* ok = clean[c.picture].data();
        int damaged = 0;
        for (int row = 0; row < 15; ++row) {
            bool same = true;
            // A row is 16 luma lines of 320 bytes and 8 lines of 160 in each chroma plane; the
            // loops end at the first difference.
            for (int r = row * 16; r < row * 16 + 16 && same; ++r)
                same = std::memcmp(ok + r * 320, o.current + r * 320, 320) == 0;
            for (int p = 0; p < 2 && same; ++p)
                for (int r = row * 8; r < row * 8 + 8 && same; ++r) {
                    const int off = (p ? 96000 : 76800) + r * 160;
                    same = std::memcmp(ok + off, o.current + off, 160) == 0;
                }
            // GOB n covers macroblock row n, counted from 0, so this is the one row that has to
            // differ from the clean picture.
            if (row == c.gob)
                damaged = !same;
            else
                EXPECT_TRUE(same) << "row " << row << " changed";
        }
        EXPECT_TRUE(damaged) << "the corruption went unnoticed";
        h263dec_destroy(&o);
    }
}

}  // namespace
