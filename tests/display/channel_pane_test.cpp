/*
 * Feeds MPEG-4 and H.263 pictures from fixture streams to a CChannelPane and checks what it leaves
 * in its RGB ring, how often it asks its host to draw, and which sequence number it expects next.
 * The splitters cut a stream into pictures, and the Pane wrapper joins a pane to a counting host
 * and numbers the live frames. Tests that look at pixels place the pane first, because placing
 * paints the ring and restarts the sequence at 0. Expected pictures come either from a second pane
 * fed a simpler stream or from running the decoder, filter and scaler directly.
 */
#include "display/ChannelPane.h"
#include "ViewVocabulary.h"
#include "link/FrameHeader.h"
#include "recordings/RecordFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A missing fixture records a failure but still returns, with an empty vector, since an ASSERT
// cannot be used in a function that returns a value. Tests that index into the pictures therefore
// check their number first.
Bytes ReadFixture(const std::string& name, const std::string& dir = "tests/display/fixtures/")
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    const std::string path = std::string(src ? src : ".") + "/" + dir + name;
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// VOPs of an elementary stream, each from its start code to the next one.
std::vector<Bytes> SplitVops(const Bytes& es)
{
    std::vector<size_t> starts;
    // The bound is written as an addition because size() - 3 would wrap to a huge number for a
    // stream shorter than three bytes.
    for (size_t i = 0; i + 3 < es.size(); ++i)
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && es[i + 3] == 0xB6)
            starts.push_back(i);
    std::vector<Bytes> vops;
    // Bytes ahead of the first start code go into no VOP, and the last VOP runs to the end of the
    // stream. Without a start code the result is empty.
    for (size_t k = 0; k < starts.size(); ++k)
        vops.emplace_back(es.begin() + static_cast<long>(starts[k]),
                          es.begin() + static_cast<long>(k + 1 < starts.size() ? starts[k + 1] : es.size()));
    return vops;
}

// Stands in for the view: it answers with the layout a test has chosen and counts the draw
// requests instead of drawing.
struct Host : IPaneHost {
    int split = SPLIT_4;
    int draws = 0;
    int PaneSplit() const override { return split; }
    void DrawPanePicture(CChannelPane*) override { ++draws; }
};

FrameHeader LiveHeader(uint16_t seq, uint32_t length, bool wide = false)
{
    // Zeroing first keeps the fields not set below at 0, so two frames differ only in length,
    // sequence and the width flag 0x80.
    FrameHeader h = {};
    h.payloadLength = length;
    h.sequence = seq;
    h.marker = 1;
    h.flags = wide ? 0x80 : 0;
    return h;
}

struct Pane {
    // The pane is given this host's address, so the host is declared first: it is built before the
    // pane and destroyed after it.
    Host host;
    CChannelPane pane;
    explicit Pane(int kind, int split = SPLIT_4)
    {
        // The layout is set before the pane learns of its host, so a pane that asks at once
        // already gets the right split.
        host.split = split;
        pane.SetHost(&host);
        pane.SetDecoderKind(kind);
    }
    void Live(uint16_t seq, const Bytes& payload, bool wide = false)
    {
        const FrameHeader h = LiveHeader(seq, static_cast<uint32_t>(payload.size()), wide);
        pane.OnLiveFrame(&h, payload.data());
    }
    // Returns a copy, so a snapshot taken before a frame can still be compared after the pane has
    // overwritten its ring. A SPLIT_4 picture takes 320 * 240 * 3 = 230400 bytes.
    Bytes Ring(size_t n) const { return Bytes(pane.RgbRing(), pane.RgbRing() + n); }
};

// The reference for the ring's bottom-up rows: a top-down picture turned over.
void FlipTopDown(uint8_t* rows, size_t rowBytes, int height)
{
    // Swapping stops at the middle, or the second half would undo the first: for 240 rows, row 0
    // trades with 239 and the last swap is 119 with 120.
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(rows + i * rowBytes, rows + (i + 1) * rowBytes, rows + (height - 1 - i) * rowBytes);
}

TEST(ChannelPane, SequenceGate)
{
    const std::vector<Bytes> vops = SplitVops(ReadFixture("moving-320.vops"));
    ASSERT_GE(vops.size(), 7u);
    struct Step {
        uint16_t seq;
        bool drawn;
        uint16_t expectedAfter;
    };
    // In the first case frame 3 is missing: frame 4 is refused and the expected number falls back
    // to 0, so 5 is refused too, and only the next frame numbered 0 opens the gate again.
    const std::vector<std::vector<Step>> cases = {
        {{0, true, 1}, {1, true, 2}, {2, true, 3}, {4, false, 0}, {5, false, 0}, {0, true, 1}, {1, true, 2}},
        {{0x7FFF, false, 0}, {0, true, 1}},  // the first frame after a placement must be 0
        {{0, true, 1}, {1, true, 2}, {2, true, 3}},
    };
    for (const auto& steps : cases) {
        Pane p(DECODER_MPEG4);
        p.pane.Place(5, 5);
        int expectDraws = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            // The payload goes by step, not by sequence number. The longest case has seven steps,
            // hence the seven VOPs asked for at the start.
            p.Live(steps[i].seq, vops[i]);
            expectDraws += steps[i].drawn;
            EXPECT_EQ(p.host.draws, expectDraws) << "step " << i;
            EXPECT_EQ(p.pane.ExpectedSequence(), steps[i].expectedAfter) << "step " << i;
        }
    }
}

TEST(ChannelPane, SequenceGateWrapsAt16Bits)
{
    struct Case {
        uint16_t expected, seq;
        bool passes;
        uint16_t expectedAfter;
    };
    // A match passes and moves the number on, wrapping from 0xFFFF to 0. Sequence 0 passes
    // whatever was expected, as in {5, 0}, and leaves 1. Any other mismatch is refused and clears
    // the expected number, even when the frame is only one behind, as in the last row.
    const Case cases[] = {
        {0x7FFF, 0x7FFF, true, 0x8000},
        {0x8000, 0x8000, true, 0x8001},
        {0xFFFF, 0xFFFF, true, 0},
        {0, 0, true, 1},
        {5, 0, true, 1},
        {5, 6, false, 0},
        {0, 3, false, 0},
        {0x8000, 0x7FFF, false, 0},
    };
    for (const Case& c : cases) {
        uint16_t expected = c.expected;
        EXPECT_EQ(AdvanceSequence(c.seq, &expected), c.passes) << c.expected << " " << c.seq;
        EXPECT_EQ(expected, c.expectedAfter) << c.expected << " " << c.seq;
    }
}

TEST(ChannelPane, PlacePaintsBandsForTheLayout)
{
    struct Case {
        int split;
        size_t filled;
    };
    // The sizes are width * height * 3: 320 x 240 gives 230400 and 160 x 120 gives 57600, which
    // the slide layout fills four times. SPLIT_NONE and the unknown value 7 must leave the ring
    // alone.
    const Case cases[] = {{SPLIT_1, CChannelPane::kRingBytes},
                          {SPLIT_4, 230400},
                          {SPLIT_16, 57600},
                          {SPLIT_SLIDE, 4 * 57600},
                          {SPLIT_NONE, 0},
                          {7, 0}};
    for (const Case& c : cases) {
        Pane p(DECODER_NONE, c.split);
        // The value 3 marks bytes that were not painted. It lies below the darkest band checked
        // here, 8, so the loop further down can count painted bytes up to the first 3.
        std::memset(const_cast<uint8_t*>(p.pane.RgbRing()), 0x03, CChannelPane::kRingBytes);
        p.pane.m_nKeyFrameCount = 9;
        p.pane.Place(167, 250);
        EXPECT_EQ(p.pane.BoardX(), 167);
        // The full-screen row is the board row less 5, whatever the split, while BoardX returns
        // the column as it was given.
        EXPECT_EQ(p.pane.FullScreenY(), 245);
        EXPECT_EQ(p.pane.m_nKeyFrameCount, 0);
        const uint8_t* ring = p.pane.RgbRing();
        size_t painted = 0;
        while (painted < CChannelPane::kRingBytes && ring[painted] != 0x03)
            ++painted;
        EXPECT_EQ(painted, c.filled) << "split " << c.split;
        // A row is 640 * 3 = 1920 bytes and a band is two rows, so byte 3839 is still 8 and byte
        // 3840 is 9. The 480 rows make 240 bands, and the last has 8 + 239 = 247.
        if (c.split == SPLIT_1) {
            EXPECT_EQ(ring[0], 8);
            EXPECT_EQ(ring[2 * 640 * 3 - 1], 8);
            EXPECT_EQ(ring[2 * 640 * 3], 9);
            EXPECT_EQ(ring[CChannelPane::kRingBytes - 1], 247);
        }
        // A row is 160 * 3 = 480 bytes here, so this is the first byte of the last row. With only
        // 120 rows the bands climb two levels a row: 8 + 2 * 119 = 246.
        if (c.split == SPLIT_16) {
            EXPECT_EQ(ring[119 * 480], 246);
        }
        if (c.split == SPLIT_SLIDE) {
            for (int k = 1; k < 4; ++k)
                EXPECT_EQ(0, std::memcmp(ring, ring + k * 57600, 57600)) << k;
        }
    }
}

TEST(ChannelPane, SlideRingRotates)
{
    const std::vector<Bytes> vops = SplitVops(ReadFixture("moving-320.vops"));
    Pane p(DECODER_MPEG4, SPLIT_SLIDE);
    p.pane.Place(2, 185);
    const Bytes placeholder = p.Ring(4 * 57600);
    // RingSlot names the slot the next frame will go to, so it is already 1 after the first frame
    // and returns to 0 after the fourth.
    const int expectSlotAfter[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        const Bytes before = p.Ring(4 * 57600);
        p.Live(static_cast<uint16_t>(i), vops[i]);
        EXPECT_EQ(p.pane.RingSlot(), expectSlotAfter[i]);
        const Bytes after = p.Ring(4 * 57600);
        const int written = i % 4;
        for (int k = 0; k < 4; ++k) {
            // Exactly one slot may change per frame. This needs a moving fixture: when frame 4
            // comes round to slot 0, the same pixels as frame 0 would look like no write at all.
            const bool changed = std::memcmp(before.data() + k * 57600, after.data() + k * 57600, 57600) != 0;
            EXPECT_EQ(changed, k == written) << "frame " << i << " slot " << k;
        }
    }
}

TEST(ChannelPane, FileFrameWithoutDrawLeavesTheRing)
{
    const std::vector<Bytes> vops = SplitVops(ReadFixture("moving-320.vops"));
    Pane p(DECODER_MPEG4);
    p.pane.Place(5, 5);
    const Bytes before = p.Ring(230400);
    PlaybackFrameHeader h = {};
    h.length = static_cast<uint32_t>(vops[0].size());
    // With the last argument false neither the ring nor the draw count may change. The same VOP
    // with true then does both, which shows that the flag and not the data made the difference.
    p.pane.OnFileFrame(&h, vops[0].data(), false);
    EXPECT_EQ(p.Ring(230400), before);
    EXPECT_EQ(p.host.draws, 0);
    p.pane.OnFileFrame(&h, vops[0].data(), true);
    EXPECT_NE(p.Ring(230400), before);
    EXPECT_EQ(p.host.draws, 1);

    // Without a decoder neither the file path nor the live path may ask for a draw, even though
    // the live frame carries the right sequence number, 0.
    Pane none(DECODER_NONE);
    none.pane.Place(5, 5);
    none.pane.OnFileFrame(&h, vops[0].data(), true);
    none.Live(0, vops[0]);
    EXPECT_EQ(none.host.draws, 0);
}

TEST(ChannelPane, WideFrameReprimesTheMpeg4Decoder)
{
    const std::vector<Bytes> narrow = SplitVops(ReadFixture("moving-320.vops"));
    const std::vector<Bytes> wide = SplitVops(ReadFixture("moving-640.vops"));
    Pane p(DECODER_MPEG4, SPLIT_1);
    p.pane.Place(5, 5);
    // The narrow frame comes first so that the decoder is already running at 320 when the wide one
    // arrives and has to be set up again.
    p.Live(0, narrow[0]);
    EXPECT_FALSE(p.pane.IsHiRes());
    p.Live(1, wide[0], true);
    EXPECT_TRUE(p.pane.IsHiRes());
    EXPECT_EQ(p.pane.PictureStride(), 640);
    // The right half of a 640-wide picture is real picture, not the black of an unused stream area.
    const uint8_t* y = p.pane.DecodedPicture();
    // Columns 400 to 639 over 240 rows are 57600 luma samples, and more than a quarter, 14400,
    // must exceed 40. Black is 16, so an area without picture would count none.
    int bright = 0;
    for (int row = 0; row < 240; ++row)
        for (int x = 400; x < 640; ++x)
            bright += y[row * 640 + x] > 40;
    EXPECT_GT(bright, 240 * 240 / 4);
}

// Blue, green, red of the middle of a 320 x 240 pane picture (bottom-up rows).
void MiddlePixel(const CChannelPane& pane, uint8_t bgr[3])
{
    // Row 120, column 160 of rows 320 * 3 bytes long, so it fits only the SPLIT_4 layout. Counted
    // from the top this is row 119, which is just as central.
    const uint8_t* px = pane.RgbRing() + (120 * 320 + 160) * 3;
    std::memcpy(bgr, px, 3);
}

TEST(ChannelPane, PrimariesComeOutInTheirColours)
{
    struct Case {
        const char* file;
        int b, g, r;
    };
    // The ring stores blue first. The tolerance of 12 leaves room for lossy coding and colour
    // conversion, yet exchanged chroma planes would still fail, since they turn red into blue.
    const Case cases[] = {{"red-320.vops", 0, 0, 255}, {"green-320.vops", 0, 128, 0}, {"blue-320.vops", 255, 0, 0}};
    for (const Case& c : cases) {
        const Bytes vop = ReadFixture(c.file);
        Pane p(DECODER_MPEG4, SPLIT_4);
        p.pane.Place(5, 5);
        p.Live(0, vop);
        uint8_t bgr[3];
        MiddlePixel(p.pane, bgr);
        EXPECT_NEAR(bgr[0], c.b, 12) << c.file;
        EXPECT_NEAR(bgr[1], c.g, 12) << c.file;
        EXPECT_NEAR(bgr[2], c.r, 12) << c.file;
    }
}

TEST(ChannelPane, Mpeg4PictureStartsBlack)
{
    Pane p(DECODER_MPEG4);
    // No frame has been fed and the pane is not even placed: choosing the decoder kind alone must
    // provide the picture. Video black is luma 16 with chroma 128, and the chroma begins after 640
    // * 240 luma bytes. Planes left at zero would show green.
    const uint8_t* y = p.pane.DecodedPicture();
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y[0], 16);
    EXPECT_EQ(y[640 * 240 - 1], 16);
    EXPECT_EQ(y[640 * 240], 128);
}

// Frames handed over in pieces that end inside VOPs, from one caller buffer that is overwritten every time,
// give the same pictures as whole VOPs: the decoder's queued tails must not see the overwritten bytes.
TEST(ChannelPane, QueuedTailsSurviveTheCallersBufferBeingReused)
{
    const Bytes es = ReadFixture("moving-320.vops");
    const std::vector<Bytes> vops = SplitVops(es);
    Pane whole(DECODER_MPEG4, SPLIT_4);
    whole.pane.Place(5, 5);
    for (size_t i = 0; i < vops.size(); ++i)
        whole.Live(static_cast<uint16_t>(i), vops[i]);

    Pane pieces(DECODER_MPEG4, SPLIT_4);
    pieces.pane.Place(5, 5);
    Bytes buffer(4096);
    const size_t chunk = 1500;
    uint16_t seq = 0;
    for (size_t off = 0; off < es.size(); off += chunk) {
        const size_t n = std::min(chunk, es.size() - off);
        // Overwriting before and after each call means that a tail read late from this buffer
        // finds 0xFF or 0x00 instead of its VOP, and the final picture comes out different.
        std::fill(buffer.begin(), buffer.end(), 0xFF);
        std::memcpy(buffer.data(), es.data() + off, n);
        // Every piece counts as a live frame of its own and needs the next number, or the gate
        // would refuse it.
        const FrameHeader h = LiveHeader(seq++, static_cast<uint32_t>(n));
        pieces.pane.OnLiveFrame(&h, buffer.data());
        std::fill(buffer.begin(), buffer.end(), 0x00);
    }
    // A final empty frame lets the decoder finish the last VOP it holds.
    const Bytes end = {0x00, 0x00, 0x01, 0xB6};
    pieces.Live(seq, end);
    // Both panes get the same closing bytes, each with the number it expects next. Only the last
    // pictures are compared, because the pieces do not line up with single VOPs on the way.
    whole.Live(static_cast<uint16_t>(vops.size()), end);
    EXPECT_EQ(pieces.Ring(230400), whole.Ring(230400));
}

// H.263 pictures, each from its (byte-aligned) picture start code to the next.
std::vector<Bytes> SplitH263Pictures(const Bytes& es)
{
    std::vector<size_t> starts;
    // The start code is 22 bits long, so the two low bits of the third byte already belong to the
    // next field. The mask drops them, and 0x80 to 0x83 all match.
    for (size_t i = 0; i + 2 < es.size(); ++i)
        if (es[i] == 0 && es[i + 1] == 0 && (es[i + 2] & 0xFC) == 0x80)
            starts.push_back(i);
    std::vector<Bytes> pics;
    for (size_t k = 0; k < starts.size(); ++k)
        pics.emplace_back(es.begin() + static_cast<long>(starts[k]),
                          es.begin() + static_cast<long>(k + 1 < starts.size() ? starts[k + 1] : es.size()));
    return pics;
}

// Empty frames (a recorder's, or a recording's entries of size 0) hold no picture: the pane keeps showing the
// one it has, and more of them than the decoder has input slots must not stop the frames after them. A pane
// fed the same frames without the empty ones shows the same pictures.
TEST(ChannelPane, EmptyFramesAreSkippedWithoutHoldingTheDecoder)
{
    const std::vector<Bytes> mpeg4 = SplitVops(ReadFixture("moving-320.vops"));
    const std::vector<Bytes> h263 = SplitH263Pictures(ReadFixture("plain.h263", "tests/decoder/fixtures/"));
    ASSERT_GE(mpeg4.size(), 6u);
    ASSERT_GE(h263.size(), 6u);
    struct Case {
        const char* what;
        int kind;
        bool live;
    };
    const Case cases[] = {{"MPEG-4 live", DECODER_MPEG4, true},
                          {"MPEG-4 recorded", DECODER_MPEG4, false},
                          {"H.263 live", DECODER_H263, true},
                          {"H.263 recorded", DECODER_H263, false}};
    const uint8_t nothing[1] = {0xA5};  // a real address with no bytes behind the frame, as the receivers give
    for (const Case& c : cases) {
        const std::vector<Bytes>& frames = c.kind == DECODER_MPEG4 ? mpeg4 : h263;
        Pane with(c.kind), without(c.kind);
        with.pane.Place(5, 5);
        without.pane.Place(5, 5);
        // Only the pane with empty frames uses this counter. After picture 0 the empty frames take
        // 1 to 20, so picture 1 goes out as 21 there and as 1 in the other pane.
        uint16_t seq = 0;
        auto feed = [&](Pane& p, const uint8_t* data, uint32_t length, uint16_t s) {
            if (c.live) {
                const FrameHeader h = LiveHeader(s, length);
                p.pane.OnLiveFrame(&h, data);
            } else {
                PlaybackFrameHeader h = {};
                h.length = length;
                p.pane.OnFileFrame(&h, data, true);
            }
        };
        for (size_t i = 0; i < 6; ++i) {
            feed(with, frames[i].data(), static_cast<uint32_t>(frames[i].size()), seq++);
            feed(without, frames[i].data(), static_cast<uint32_t>(frames[i].size()), static_cast<uint16_t>(i));
            const Bytes shown = with.Ring(230400);
            if (i == 0 || i == 3) {
                for (int k = 0; k < 20; ++k) {
                    feed(with, nothing, 0, seq++);
                    ASSERT_EQ(with.Ring(230400), shown) << c.what << ": empty frame " << k << " after " << i;
                }
            }
            ASSERT_EQ(with.Ring(230400), without.Ring(230400)) << c.what << ": picture " << i;
        }
        if (c.live) {
            EXPECT_EQ(with.pane.ExpectedSequence(), seq) << c.what << ": empty frames count in the sequence";
        }
    }
}

// An intra VOP with quantiser 0 whose macroblocks predict their AC coefficients (a division by the quantiser)
// is a damaged frame: the pane goes on showing its picture, and the next frames decode as if it never came.
TEST(ChannelPane, AVopWithQuantiserZeroIsRefused)
{
    const std::vector<Bytes> vops = SplitVops(ReadFixture("moving-320.vops"));
    ASSERT_GE(vops.size(), 4u);
    Bytes quant0 = {0x00, 0x00, 0x01, 0xB6, 0x10, 0x60};
    quant0.insert(quant0.end(), 10, 0x1E);
    Pane with(DECODER_MPEG4), without(DECODER_MPEG4);
    with.pane.Place(5, 5);
    without.pane.Place(5, 5);
    with.Live(0, vops[0]);
    without.Live(0, vops[0]);
    const Bytes shown = with.Ring(230400);
    // The damaged frame uses up sequence 1, so from here on this pane's numbers run one ahead of
    // the other's: VOP 1 is sent as 2 here and as 1 there.
    with.Live(1, quant0);
    EXPECT_EQ(with.Ring(230400), shown);
    for (uint16_t i = 1; i < 4; ++i) {
        with.Live(static_cast<uint16_t>(i + 1), vops[i]);
        without.Live(i, vops[i]);
        ASSERT_EQ(with.Ring(230400), without.Ring(230400)) << "picture " << i;
    }
}

// The pane deblocks a copy: the decoder's own picture, its next reference, stays as decoded. A pane that
// filtered the reference would drift from this chain from the second picture on.
TEST(ChannelPane, H263DeblockingStaysOutOfThePredictionLoop)
{
    const std::vector<Bytes> pics = SplitH263Pictures(ReadFixture("plain.h263", "tests/decoder/fixtures/"));
    ASSERT_GE(pics.size(), 4u);

    Pane p(DECODER_H263, SPLIT_4);
    p.pane.Place(5, 5);

    h263dec_obj ref = {};
    ASSERT_EQ(h263dec_create(&ref, 1), 1);
    ref.scale = 1;
    CVideoPostProc pp;
    CVideoScaler scaler;
    // A 320 x 240 picture has 76800 luma bytes and two chroma planes of 19200 each, which start at
    // 76800 and 96000 and end at 115200.
    Bytes copy(115200), rgb(320 * 240 * 3);
    for (size_t i = 0; i < pics.size(); ++i) {
        p.Live(static_cast<uint16_t>(i), pics[i]);
        ASSERT_EQ(h263dec_decode_frame(&ref, pics[i].data(), static_cast<uint32_t>(pics[i].size())), 1);
        // The filter works in place, so it gets a copy. Run on ref.current it would alter the
        // picture the reference decoder predicts from next.
        std::memcpy(copy.data(), ref.current, copy.size());
        pp.SetFrame(copy.data(), copy.data() + 76800, copy.data() + 96000, 320, 240);
        pp.ProcessRect(0, 0, 320, 240, 0, 6);
        scaler.Configure(320, 240, kFormatYV12, 320, 240, kFormatBGR24);
        // The chroma planes go in the opposite order to SetFrame, the one at 96000 first. Swapping
        // them would exchange the two colour differences in the expected picture.
        scaler.Scale(copy.data(), copy.data() + 96000, copy.data() + 76800, 320, 240, rgb.data(), nullptr, nullptr,
                     320 * 3);
        FlipTopDown(rgb.data(), 320 * 3, 240);
        ASSERT_EQ(p.Ring(rgb.size()), rgb) << "picture " << i;
    }
    h263dec_destroy(&ref);
}

// Every layout from both picture widths: the ring holds the scaled picture bottom-up, last row first, and a slide
// slot leaves the other slots as they were.
TEST(ChannelPane, RingHoldsEveryLayoutBottomUp)
{
    struct Case {
        int split;
        uint32_t w, h;
        size_t at;
    };
    // The last field is the byte offset in the ring where the checked picture starts. The slide
    // case looks at slot 1, so it also proves that the second frame moved on.
    const Case layouts[] = {{SPLIT_1, 640, 480, 0},
                            {SPLIT_4, 320, 240, 0},
                            {SPLIT_16, 160, 120, 0},
                            {SPLIT_SLIDE, 160, 120, CChannelPane::kSlideSlotBytes}};
    for (const bool wide : {false, true}) {
        const std::vector<Bytes> vops = SplitVops(ReadFixture(wide ? "moving-640.vops" : "moving-320.vops"));
        ASSERT_GE(vops.size(), 2u);
        for (const Case& c : layouts) {
            Pane p(DECODER_MPEG4, c.split);
            p.pane.Place(5, 5);
            p.Live(0, vops[0], wide);
            // A slide pane writes slot 0 first, then slot 1.
            if (c.split == SPLIT_SLIDE)
                p.Live(1, vops[1], wide);
            const Bytes before = p.Ring(CChannelPane::kRingBytes);
            // The picture the pane deblocked is what it scaled.
            const int stride = p.pane.PictureStride(), sw = wide ? 640 : 320;
            const uint8_t* y = p.pane.DecodedPicture();
            CVideoScaler scaler;
            // The source is 240 rows high at both widths, so SPLIT_1 doubles the rows, and from a
            // 320-wide picture the columns as well.
            scaler.Configure(static_cast<uint32_t>(sw), 240, kFormatYV12, c.w, c.h, kFormatBGR24);
            Bytes rgb(static_cast<size_t>(c.w) * c.h * 3);
            // Chroma rows are half a stride long and there are 120 per plane, so a plane takes 60
            // strides: the first starts at 240 * stride, the second at 300 * stride.
            scaler.Scale(y, y + 300 * stride, y + 240 * stride, stride, 240, rgb.data(), nullptr, nullptr,
                         static_cast<int32_t>(c.w * 3));
            FlipTopDown(rgb.data(), c.w * 3, static_cast<int>(c.h));
            EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), before.begin() + static_cast<long>(c.at)))
                << "split " << c.split << (wide ? ", 640 wide" : ", 320 wide");
        }
    }
}

}  // namespace
