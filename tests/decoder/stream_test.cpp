// The decoder object and its streams: memory records, stream operations, the packet queue, chunking, refusals and
// the compositor.
#include <gtest/gtest.h>

#include <map>

#include "tests/decoder/harness.h"

using namespace mp4test;

namespace {

// Every name here also needs a count in expected_pictures, and an entry in size_of if it is not
// 176x144.
const char* const kStreams[] = {"plain.m4v",        "packets.m4v",    "partitioned.m4v", "partitioned_fast.m4v",
                                "mv4.m4v",          "fast.m4v",       "dquant.m4v",      "cropped.m4v",
                                "recorder_320.m4v", "sqcif_h263.m4v", "qcif_h263.m4v",   "cif_h263.m4v"};

struct Size {
    uint16_t w, h;
};

Size size_of(const std::string& name)
{
    if (name == "cropped.m4v")
        return {168, 120};
    if (name == "recorder_320.m4v")
        return {320, 240};
    if (name == "sqcif_h263.m4v")
        return {128, 96};
    if (name == "cif_h263.m4v")
        return {352, 288};
    return {176, 144};
}

// at() throws for a name without a count, so a fixture added only to kStreams fails instead of
// passing unchecked.
size_t expected_pictures(const std::string& name)
{
    static const std::map<std::string, size_t> n = {
        {"plain.m4v", 8},        {"packets.m4v", 6},    {"partitioned.m4v", 6}, {"partitioned_fast.m4v", 6},
        {"mv4.m4v", 6},          {"fast.m4v", 6},       {"dquant.m4v", 8},      {"cropped.m4v", 4},
        {"recorder_320.m4v", 4}, {"sqcif_h263.m4v", 4}, {"qcif_h263.m4v", 4},   {"cif_h263.m4v", 3}};
    return n.at(name);
}

// The initialiser is positional and depends on the field order of mp4dec_params. Tests take this
// valid set and change single fields by name.
mp4dec_params pane_params() { return {sizeof(mp4dec_params), 240, 640, 1, 10, 1000, 240, 640, 0}; }

// ---- memory records and creation ----------------------------------------------------------------------------

TEST(Records, ChannelPaneSizes)
{
    // The query only describes the memory: it returns the number of records and leaves every base
    // null for the caller to fill in.
    mp4dec_params p = pane_params();
    IALG_MemRec recs[5];
    ASSERT_EQ(mp4dec_query_memory(&MP4DEC_FXNS, &p, recs), 5);
    EXPECT_EQ(recs[2].size, 7875u);
    EXPECT_EQ(recs[3].size, 2048u);
    EXPECT_EQ(recs[4].size, 548370u);
    EXPECT_EQ(recs[0].space, 17u);
    EXPECT_EQ(recs[2].attrs, 0u);
    EXPECT_EQ(recs[4].attrs, 1u);
    for (const auto& r : recs)
        EXPECT_EQ(r.base, nullptr);
    p.stream_count = 3;
    // Three streams need 11427 bytes in record 2, which is not three times the 7875 of one stream.
    // The records must be queried again whenever stream_count changes.
    mp4dec_query_memory(&MP4DEC_FXNS, &p, recs);
    EXPECT_EQ(recs[2].size, 3809u * 3);
}

// Each case spoils one thing in an otherwise valid setup, so the null handle and status 1 can be
// traced to that one cause.
TEST(Records, CreationRefusals)
{
    struct Case {
        const char* what;
        uint16_t streams;
        uint16_t max_w;
        bool null_base;
        uint32_t nodes;
    };
    // In the last case 4 streams times 0x40000000 nodes is 2^32 nodes, which wraps to 0 in 32 bits
    // even before the size of a node is counted. The size check must not be fooled by the wrapped
    // value.
    const Case cases[] = {
        {"a missing base", 1, 640, true, 10},
        {"no stream", 0, 640, false, 10},
        {"five streams", 5, 640, false, 10},
        {"a width above 2008", 1, 2009, false, 10},
        {"a node pool beyond 4 GB", 4, 640, false, 0x40000000},
    };
    for (const auto& c : cases) {
        mp4dec_params p = pane_params();
        p.stream_count = c.streams;
        p.max_width = c.max_w;
        p.nodes_per_stream = c.nodes;
        IALG_MemRec recs[5];
        mp4dec_query_memory(&MP4DEC_FXNS, &p, recs);
        std::vector<std::vector<uint8_t>> mem(5);
        for (int i = 0; i < 5; ++i) {
            // The extra byte gives even an empty record a non-null address, so that only the
            // missing-base case passes a null.
            mem[i].assign(recs[i].size + 1, 0);
            recs[i].base = (c.null_base && i == 2) ? nullptr : mem[i].data();
        }
        uint32_t status = 0;
        EXPECT_EQ(mp4dec_init_instance(&MP4DEC_FXNS, &p, recs, &status), nullptr) << c.what;
        EXPECT_EQ(status, 1u) << c.what;
    }
    // The counterpart to the refused width of 2009: a large width below the limit must still be
    // accepted.
    Decoder ok(2000, 64);
    EXPECT_NE(ok.handle, nullptr);
}

// The caller supplied the memory and has to get the same base addresses back to be able to free
// it. The two function tables also have to name each other through implementationId.
TEST(Records, ReleaseHandsBackTheRecords)
{
    Decoder d(176, 144);
    IALG_MemRec back[5];
    EXPECT_EQ(mp4dec_release_memory(d.handle, back), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back[i].base, d.recs[i].base);
    EXPECT_EQ(MP4DEC_IALG_FXNS.implementationId, &MP4DEC_FXNS);
    EXPECT_EQ(MP4DEC_FXNS.implementationId, &MP4DEC_IALG_FXNS);
    EXPECT_EQ(MP4DEC_FXNS.algNumAlloc(), 5);
}

// ---- stream operations ------------------------------------------------------------------------------------

TEST(Streams, IndexRefusals)
{
    Decoder d(176, 144, 1);
    mp4dec_stream_params sp = {sizeof sp, 4, 144, 176, 0, 0, 0, 0, mp4dec_noop};
    EXPECT_EQ(mp4dec_open_stream(d.handle, &sp), 2);
    EXPECT_EQ(mp4dec_configure_stream(d.handle, &sp, 0), 2);
    EXPECT_EQ(mp4dec_decode(d.handle, 4, nullptr, 0, 0, &d.last), 4);
    EXPECT_EQ(mp4dec_flush_stream(d.handle, 4), 4);
    EXPECT_EQ(mp4dec_close_stream(d.handle, 4), 4);
    sp.stream = 1;
    EXPECT_EQ(mp4dec_open_stream(d.handle, &sp), 2);
    EXPECT_EQ(mp4dec_configure_stream(d.handle, &sp, 0), 2);
    EXPECT_EQ(mp4dec_decode(d.handle, 1, nullptr, 0, 0, &d.last), 4);
    EXPECT_EQ(mp4dec_flush_stream(d.handle, 1), 4);
    EXPECT_EQ(mp4dec_close_stream(d.handle, 1), 4);
    EXPECT_EQ(mp4dec_decode(d.handle, 0, nullptr, 0, 0, &d.last), 4);  // not open yet
    EXPECT_EQ(d.open(), 0);
    // Opening a stream that is already open has its own code, 3, different from the 2 for a bad
    // index.
    EXPECT_EQ(d.open(), 3);
}

TEST(Streams, DestinationSizesOutsideTheScratchAreRefused)
{
    Decoder d(176, 144);
    // Pairs are width, height, but the stream parameters take the height first, hence b[1] before
    // b[0] below.
    const uint16_t bad[][2] = {{0, 144}, {176, 0}, {721, 144}};
    for (const auto& b : bad) {
        mp4dec_stream_params sp = {sizeof sp, 0, b[1], b[0], 0, 0, 0, 0, mp4dec_noop};
        EXPECT_EQ(mp4dec_open_stream(d.handle, &sp), 2) << b[0] << "x" << b[1];
    }
    ASSERT_EQ(d.open(), 0);
    for (const auto& b : bad) {
        mp4dec_stream_params sp = {sizeof sp, 0, b[1], b[0], 0, 0, 0, 0, mp4dec_noop};
        EXPECT_EQ(mp4dec_configure_stream(d.handle, &sp, 0), 2) << b[0] << "x" << b[1];
    }
    // A refused configure must leave the layout in force untouched; the width is still the one set
    // by open.
    EXPECT_EQ(d.ctx()->layout[0].dest_width, 176);
}

// Copies only the first z_count entries, which are the ones that belong to the current drawing
// order.
std::vector<int> z_of(const Decoder& d)
{
    std::vector<int> z;
    for (int i = 0; i < d.ctx()->z_count; ++i)
        z.push_back(d.ctx()->z_order[i]);
    return z;
}

TEST(Streams, DrawingOrder)
{
    Decoder d(176, 144, 3);
    for (uint32_t s = 0; s < 3; ++s)
        ASSERT_EQ(d.open(s), 0);
    auto configure = [&](uint32_t s, int op) {
        mp4dec_stream_params sp = {sizeof sp, s, 144, 176, 0, 0, 0, 0, mp4dec_noop};
        return mp4dec_configure_stream(d.handle, &sp, op);
    };
    struct Step {
        uint32_t stream;
        int op;
        std::vector<int> z;
    };
    // Each step starts from the list the step before left, beginning with 0, 1, 2. Op 1 moves a
    // stream to the start, 2 to the end, 3 one place towards the start, 4 one place towards the
    // end, and 0 leaves it. Moving past either end changes nothing, as in the second and fifth
    // steps.
    const Step steps[] = {
        {2, 1, {2, 0, 1}}, {2, 3, {2, 0, 1}}, {2, 4, {0, 2, 1}}, {0, 2, {2, 1, 0}},
        {0, 4, {2, 1, 0}}, {1, 3, {1, 2, 0}}, {1, 0, {1, 2, 0}},
    };
    for (const auto& st : steps) {
        EXPECT_EQ(configure(st.stream, st.op), 0);
        EXPECT_EQ(z_of(d), st.z) << "stream " << st.stream << " op " << st.op;
    }
    // Op 5 is the first value past the known ones and is refused with the same code as a bad
    // index.
    EXPECT_EQ(configure(1, 5), 2);
    mp4dec_close_stream(d.handle, 2);
    EXPECT_EQ(z_of(d), (std::vector<int>{1, 0}));
    EXPECT_EQ(configure(2, 0), 2);  // closed streams stay out of the drawing order
    // A second decoder whose order was never changed: closing the stream in the middle must close
    // the gap and lower the count.
    Decoder e(176, 144, 3);
    for (uint32_t s = 0; s < 3; ++s)
        e.open(s);
    mp4dec_close_stream(e.handle, 1);
    EXPECT_EQ(z_of(e), (std::vector<int>{0, 2}));
    EXPECT_EQ(e.ctx()->z_count, 2);
}

TEST(Streams, ReleaseCallbackAndFlush)
{
    // The callback is a plain function pointer and cannot capture, so it reports through a static.
    // Clearing it first keeps a repeated run in the same process from seeing old entries.
    static std::vector<const uint8_t*> released;
    released.clear();
    Decoder d(176, 144, 1, 4);
    mp4dec_stream_params sp = {
        sizeof sp, 0, 144, 176, 0, 0, 0, 0, [](const uint8_t* b, uint32_t) { released.push_back(b); }};
    ASSERT_EQ(mp4dec_open_stream(d.handle, &sp), 0);
    const auto data = fixture("plain.m4v");
    const auto frames = split_frames(data);
    // Half a VOP stays queued until the rest arrives.
    const auto& f = frames[0];
    d.decode(f.data(), (uint32_t)(f.size() / 2));
    EXPECT_EQ(d.last.picture_ready, 0);
    EXPECT_TRUE(released.empty());
    d.decode(f.data() + f.size() / 2, (uint32_t)(f.size() - f.size() / 2));
    EXPECT_EQ(d.last.picture_ready, 1);
    EXPECT_EQ(mp4dec_flush_stream(d.handle, 0), 0);
    // After the picture and the flush both halves have been handed back, the first one first. The
    // callback gets the caller's own pointer, so the buffer has to stay valid until then.
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0], f.data());
}

TEST(Streams, FullQueueLeavesTheInputUnqueued)
{
    // Static for the callback's sake and reset so that the test can be repeated.
    static int released = 0;
    released = 0;
    Decoder d(176, 144, 1, 1);
    mp4dec_stream_params sp = {sizeof sp, 0, 144, 176, 0, 0, 0, 0, [](const uint8_t*, uint32_t) { ++released; }};
    ASSERT_EQ(mp4dec_open_stream(d.handle, &sp), 0);
    const auto frames = split_frames(fixture("plain.m4v"));
    const auto& f = frames[0];
    // The first half of a VOP occupies the only node until the rest arrives; the rest finds the queue full.
    d.decode(f.data(), (uint32_t)(f.size() / 2));
    EXPECT_EQ(d.last.queue_full, 0);
    d.decode(f.data() + f.size() / 2, (uint32_t)(f.size() - f.size() / 2));
    EXPECT_EQ(d.last.queue_full, 1);
    EXPECT_EQ(d.last.picture_ready, 0);
    // Neither half has been released: the first is still queued, and the second was never taken,
    // so it stays with the caller, who has to offer it again.
    EXPECT_EQ(released, 0);
    EXPECT_EQ(d.ctx()->queue[0].count, 1u);
}

// ---- decoding whole streams -------------------------------------------------------------------------------

TEST(Decode, TwoVopsInOneBuffer)
{
    const auto frames = split_frames(fixture("plain.m4v"));
    // Joining two pictures in one buffer forces the decoder to stop after the first and keep its
    // place in the buffer for the next call.
    std::vector<uint8_t> both = frames[0];
    both.insert(both.end(), frames[1].begin(), frames[1].end());
    Decoder d(176, 144);
    d.open();
    d.decode(both.data(), (uint32_t)both.size());
    EXPECT_EQ(d.last.picture_ready, 1);
    // The third frame goes in, but the second picture comes out: output follows the order of the
    // queue and not the latest input.
    d.decode(frames[2].data(), (uint32_t)frames[2].size());
    EXPECT_EQ(d.last.picture_ready, 1);  // the second VOP of the first buffer
    Decoder ref(176, 144);
    ref.open();
    auto pictures = ref.decode_frames({frames[0], frames[1]});
    mp4dec_render(d.handle, d.picture.data(), 0, nullptr);
    // Comparing with picture 1 of a separate decoder shows which picture was delivered, which
    // picture_ready alone cannot tell.
    EXPECT_EQ(d.picture, pictures[1]);
}

TEST(Decode, HeadersBeforeTheLayerAreSteppedOver)
{
    // ffmpeg writes a visual object sequence and a visual object header before the VOL.
    auto data = fixture("plain.m4v");
    // Makes sure that the fixture still begins with a visual object sequence start code (00 00 01
    // B0); otherwise the test would no longer cover the headers in front of the layer.
    ASSERT_EQ(data[3], 0xB0);
    Decoder d(176, 144);
    d.open();
    const auto frames = split_frames(data);
    d.decode(frames[0].data(), (uint32_t)frames[0].size());
    EXPECT_EQ(d.last.picture_ready, 1);
    // The error and the picture are reported by the same call, so a nonzero error alone does not
    // mean that no picture came out.
    EXPECT_EQ(d.last.error, 4u);  // the first step met no layer start code
    EXPECT_EQ(d.state()->width, 176);
}

class Chunking : public ::testing::TestWithParam<const char*> {};

// Decodes the stream once frame by frame, then again in fixed-size pieces with a fresh decoder for
// each size, and requires the same pictures in the same order.
TEST_P(Chunking, PicturesDoNotDependOnHowTheStreamIsCut)
{
    const std::string name = GetParam();
    const auto data = fixture(name);
    ASSERT_FALSE(data.empty()) << name;
    const Size sz = size_of(name);
    Decoder whole(sz.w, sz.h);
    whole.open();
    const auto ref = whole.decode_frames(split_frames(data));
    // An absolute count is needed as well, because the comparison below would accept a decoder
    // that drops the same pictures both ways.
    EXPECT_EQ(ref.size(), expected_pictures(name));
    // Small pieces cut headers and macroblock data at arbitrary points and spread a picture over
    // many queue entries, while large ones can hold the end of one picture and the start of the
    // next.
    for (size_t chunk : {37, 500, 2036, 2037, 4096}) {
        Decoder d(sz.w, sz.h);
        d.open();
        const auto got = d.decode_all(data, chunk);
        ASSERT_EQ(got.size(), ref.size()) << name << " in chunks of " << chunk;
        for (size_t i = 0; i < ref.size(); ++i)
            EXPECT_TRUE(got[i] == ref[i]) << name << " picture " << i << " in chunks of " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Chunking, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(Decode, RefusedStreams)
{
    struct Case {
        const char* name;
        size_t pictures;  // only the I-VOPs of the B-VOP stream decode; the others are refused at the layer
    };
    // The pictures column is compared only for the streams refused at the layer; the B-VOP stream
    // takes the other branch and its 0 is not read.
    const Case cases[] = {
        {"refuse_bvop.m4v", 0}, {"refuse_qpel.m4v", 0}, {"refuse_interlace.m4v", 0}, {"refuse_mpegquant.m4v", 0}};
    for (const auto& c : cases) {
        Decoder d(176, 144);
        d.open();
        const auto data = fixture(c.name);
        ASSERT_FALSE(data.empty());
        const auto got = d.decode_frames(split_frames(data));
        EXPECT_GT(d.errors, 0) << c.name;
        if (std::string(c.name) == "refuse_bvop.m4v") {
            // I and P VOPs still decode; every B-VOP is refused.
            EXPECT_GT(got.size(), 0u);
            EXPECT_LT(got.size(), split_frames(data).size());
        } else {
            EXPECT_EQ(got.size(), c.pictures) << c.name;
            // A refused layer must leave the parser in state 0, besides producing no picture.
            EXPECT_EQ(d.ctx()->parse_state[0], 0) << c.name;
        }
    }
}

TEST(Decode, PartitionedPacketsLongerThanOneLoadEndInAnError)
{
    // ffmpeg puts 60 and more macroblocks into one packet here; such a packet cannot be decoded from one load.
    const auto data = fixture("partitioned_long.m4v");
    ASSERT_FALSE(data.empty());
    // Chunk 0 stands for input cut at the frame boundaries; the other sizes go through decode_all.
    for (size_t chunk : {0, 500, 4096}) {
        Decoder d(176, 144);
        d.open();
        const auto pics = chunk ? d.decode_all(data, chunk) : d.decode_frames(split_frames(data));
        // Both P-VOPs hold such packets: each ends in an error (never in reloading the same bytes again), and
        // only the I-VOP comes out.
        EXPECT_GE(d.errors, 2) << chunk;
        EXPECT_EQ(pics.size(), 1u) << chunk;
    }
}

TEST(Decode, ShortHeaderResynchronisesOnThePictureStartCode)
{
    auto frames = split_frames(fixture("qcif_h263.m4v"));
    // The test indexes the second picture and counts on two more after it. The bytes written there
    // are 0xFF, which cannot form a false start code, since those begin with a run of zero bits.
    ASSERT_EQ(frames.size(), 4u);
    // Damage the middle of the second picture; the third and fourth must still come out.
    for (size_t i = frames[1].size() / 3; i < frames[1].size() / 3 + 40; ++i)
        frames[1][i] = 0xFF;
    Decoder d(176, 144);
    d.open();
    const auto pics = d.decode_frames(frames);
    EXPECT_GT(d.errors, 0);
    // Three is the minimum because the damaged picture itself may or may not come out.
    EXPECT_GE(pics.size(), 3u);
    Decoder ref(176, 144);
    ref.open();
    const auto clean = ref.decode_frames(split_frames(fixture("qcif_h263.m4v")));
    // Only the first picture is compared with the clean decode, since later ones may be predicted
    // from the damaged one.
    EXPECT_EQ(pics[0], clean[0]);
}

// ---- probe ------------------------------------------------------------------------------------------------

TEST(Probe, Examples)
{
    Decoder d(176, 144);
    struct Case {
        std::vector<uint8_t> bytes;
        int result;
        uint32_t offset, hours, minutes, seconds;
    };
    // The first case carries a time code: 53 37 80 reads as 01010 (10 hours), 011001 (25 minutes),
    // a marker bit, then 011110 (30 seconds). The value 99 is expected wherever no time code was
    // found. A VOP counts as an entry point when the two bits after its start code are 00, so 00
    // gives 1 and 40 gives 2.
    const Case cases[] = {
        {{0x00, 0x00, 0x01, 0xB3, 0x53, 0x37, 0x80}, 0, 0, 10, 25, 30},
        {{0x00, 0x00, 0x00, 0x01, 0xB6, 0x00}, 2, 0, 99, 99, 99},
        {{0x12, 0x00, 0x00, 0x01, 0x20, 0x00}, 1, 1, 99, 99, 99},
        {{0x00, 0x00, 0x01, 0xB6, 0x00}, 1, 0, 99, 99, 99},
        {{0x00, 0x00, 0x01, 0xB6, 0x40}, 2, 0, 99, 99, 99},  // a P-VOP is no entry point
        {{}, 2, 0, 99, 99, 99},
    };
    for (const auto& c : cases) {
        mp4dec_probe_result r = {};
        // For the empty case data() may be null with a length of 0, and the probe must answer 2.
        EXPECT_EQ(mp4dec_probe(d.handle, c.bytes.data(), (uint32_t)c.bytes.size(), &r), c.result);
        EXPECT_EQ(r.first, 4u);
        // With result 2 nothing was found, so the offset is not part of what is checked.
        if (c.result != 2) {
            EXPECT_EQ(r.offset, c.offset);
        }
        EXPECT_EQ(r.hours, c.hours);
        EXPECT_EQ(r.minutes, c.minutes);
        EXPECT_EQ(r.seconds, c.seconds);
    }
}

// ---- compositor -------------------------------------------------------------------------------------------

// A decoder whose stream 0 holds the first picture of a fixture.
void decode_first(Decoder& d, const char* name, uint32_t stream = 0)
{
    const auto frames = split_frames(fixture(name));
    d.decode(frames[0].data(), (uint32_t)frames[0].size(), stream);
    // A fatal assertion in a helper returns from the helper only; the calling test carries on
    // after the failure is recorded.
    ASSERT_EQ(d.last.picture_ready, 1);
}

// Address of a sample in a reference plane that has a border on all sides. Row and column may go
// down to -border. With width 176 and a border of 16 the stride is 208, and sample (0, 0) lies at
// 16 * 208 + 16 = 3344. The stream must have decoded a picture first, so that its width and planes
// are set.
const uint8_t* pixel_of(const mp4dec_stream_state* st, int plane, int r, int c)
{
    const mp4dec_plane& p = st->ref_planes[plane];
    const int stride = (plane ? st->width / 2 : st->width) + 2 * p.border;
    return p.base + (r + p.border) * stride + c + p.border;
}

TEST(Compositor, OffsetsAndClipping)
{
    struct Case {
        int16_t x, y;
        int first_col, first_src, cols;  // luma: output columns from first_col get source columns from first_src
    };
    // At x = -16 the first 16 source columns are cut off, so output column 0 shows source column
    // 16 and 160 columns remain. At x = 300 only 352 - 300 = 52 columns fit. The last three cases
    // lie fully outside the output.
    const Case cases[] = {{0, 0, 0, 0, 176},  {-16, 0, 0, 16, 160}, {300, 0, 300, 0, 52},
                          {-400, 0, 0, 0, 0}, {0, -200, 0, 0, 0},   {352, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        Decoder d(176, 144, 1, 16, 352, 144);
        d.open(0, c.x, c.y, 176, 144);
        decode_first(d, "plain.m4v");
        std::vector<uint8_t> out(352 * 144 * 3 / 2, 7);
        // Outside the picture the expected luma is 7, the value given both to the buffer and to
        // bytes 4 to 6 here.
        const uint8_t bg[8] = {0, 0, 0, 0, 7, 7, 7, 0};
        mp4dec_render(d.handle, out.data(), 0, bg);
        const mp4dec_stream_state* st = d.state();
        int row = c.y < 0 ? 0 : c.y;
        for (int col = 0; col < 352; ++col) {
            const bool inside = col >= c.first_col && col < c.first_col + c.cols;
            // The source is read only for columns inside the picture. With y = -200 the source row
            // would be 200, beyond the 144 rows, but that case has no inside columns.
            const int expect = inside ? *pixel_of(st, 0, row - c.y, c.first_src + col - c.first_col) : 7;
            ASSERT_EQ(out[row * 352 + col], expect) << "x " << c.x << " column " << col;
        }
    }
}

TEST(Compositor, LaterStreamsDrawOver)
{
    Decoder d(176, 144, 2, 16, 176, 144);
    d.open(0);
    // Stream 1 starts at column 88 and overlaps stream 0 from there on, so output column 100 shows
    // its column 12 while column 10 still belongs to stream 0.
    d.open(1, 88, 0, 176, 144);
    decode_first(d, "plain.m4v", 0);
    decode_first(d, "mv4.m4v", 1);
    mp4dec_render(d.handle, d.picture.data(), 0, nullptr);
    EXPECT_EQ(d.picture[100], *pixel_of(d.state(1), 0, 0, 12));
    EXPECT_EQ(d.picture[10], *pixel_of(d.state(0), 0, 0, 10));
}

TEST(Compositor, DoubleSizeStartsHalfASampleIn)
{
    Decoder d(176, 144, 1, 16, 352, 288);
    d.open(0, 0, 0, 352, 288);
    decode_first(d, "plain.m4v");
    // 176 source samples over 352 output samples is a step of one half, stored as 16384, so a
    // whole sample is 32768.
    EXPECT_EQ(d.ctx()->layout[0].x_step, 16384u);
    EXPECT_EQ(d.ctx()->layout[0].y_step, 16384u);
    const mp4dec_stream_state* st = d.state();
    // Stale borders must not reach the scaler: the picture is padded before it is scaled.
    for (int r = -1; r < 2; ++r)
        *const_cast<uint8_t*>(pixel_of(st, 0, r, -1)) = 0;
    *const_cast<uint8_t*>(pixel_of(st, 0, -1, 0)) = 0;
    mp4dec_render(d.handle, d.picture.data(), 0, nullptr);
    const int b = *pixel_of(st, 0, 0, 0), c = *pixel_of(st, 0, 0, 1), e = *pixel_of(st, 0, 0, 2);
    const int a = b;  // the replicated edge
    // The four-tap midpoint between samples b and c, with weights -1, 9, 9, -1 that add up to 16.
    // With b = 100, c = 110 and e = 120, a is 100 too and the result is 1670 >> 4 = 104.
    const int half = (9 * (b + c) - a - e) >> 4;
    // The negative outer weights can push the result out of range, so it is clamped: b = c = 255
    // with e = 0 gives 270 before the clamp.
    EXPECT_EQ(d.picture[0], std::max(0, std::min(255, half)));
}

}  // namespace
