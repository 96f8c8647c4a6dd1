/*
 * Builds small recordings in memory, some of them damaged on purpose, and checks how the index
 * reads, searches and cuts them. Most tests write the bytes to a temporary file, look for the last
 * block and load the table from there, while one feeds the blocks by hand as a recorder would send
 * them. Loading has to follow a successful search, because the offset found is its starting point.
 * The scan tests share a fake host whose displayed mask and key frame counters carry over from one
 * call to the next, so the order of calls within a test matters.
 */
#include "recordings/RecordIndex.h"
#include "tests/recordings/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <memory>

using rectest::Build;
using rectest::Frame;
using rectest::TempFile;

namespace {

constexpr uint8_t K = 0x10;  // key frame

// Stands in for the window around the index. The counters are plain fields so that a test can
// preset them and read what a scan left behind; -1 in the band and position means the index has
// not set them.
struct FakeHost : IRecordIndexHost {
    uint16_t mask = 0;
    int32_t counters[16] = {};
    int bandLow = -1, bandHigh = -1, pos = -1;
    std::FILE* recordFile = nullptr;
    std::FILE* outputFile = nullptr;
    uint16_t GetDisplayedMask() override { return mask; }
    int32_t* GetKeyFrameCounter(unsigned pane) override { return pane < 16 ? &counters[pane] : nullptr; }
    void SetTimeSelection(int a, int b) override { bandLow = a, bandHigh = b; }
    void SetTimePos(int p) override { pos = p; }
    std::FILE** RecordFileSlot() override { return &recordFile; }
    std::FILE** OutputFileSlot() override { return &outputFile; }
};

// Opens the bytes as a file and runs the two steps of opening a local recording.
struct Opened {
    // Members are destroyed in reverse order, so the index goes before the file it was loaded
    // from.
    TempFile file{"idx"};
    std::unique_ptr<CRecordIndex> index;
    uint32_t last = 0;
    bool loaded = false;
};

// A last of 0 means no block was found, and Load is then skipped. A host passed in must outlive
// the result, because deleting the index reaches the files through the host's slots.
std::unique_ptr<Opened> Open(const std::vector<uint8_t>& bytes, IRecordIndexHost* host = nullptr)
{
    auto o = std::make_unique<Opened>();
    o->file.Write(bytes);
    std::FILE* f = o->file.Open();
    o->index = std::make_unique<CRecordIndex>(host);
    o->last = o->index->FindLastBlock(f);
    o->loaded = o->last != 0 && o->index->Load(f, o->last);
    return o;
}

std::vector<uint8_t> Word(uint32_t x)
{
    std::vector<uint8_t> v;
    rectest::Put32(v, x);
    return v;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first segment is 350 bytes of frames and a block of 28 + 4 x 4 = 44, ending at 394. The
// second is 150 bytes and a block of 28 + 4 x 3 = 40, so its block starts at 544 and the file ends
// at 584.
const std::vector<std::vector<Frame>> kTwoSegments = {
    {{0x00 | K, 0, 100}, {0x00, 1, 200}, {0x80 | 0x20 | 0x00, 2, 50}},
    {{0x05 | K, 3, 70}, {0x05, 4, 80}},
};

TEST(RecordIndex, CompleteFileIsIndexedWithAbsoluteOffsets)
{
    const auto b = Build(kTwoSegments);
    FakeHost host;
    auto o = Open(b.bytes, &host);
    ASSERT_EQ(o->last, b.blocks[1]);
    ASSERT_TRUE(o->loaded);
    const CRecordIndex& x = *o->index;
    EXPECT_EQ(x.m_nFileLength, b.bytes.size());
    ASSERT_EQ(x.m_nEntryCount, 7);
    // Seven entries count, since each block's end entry takes a place in the table. The eighth
    // lies past the count and holds the file length, which gives the last entry something to
    // measure its span against.
    const IndexEntry expect[] = {
        {0, K, 0, 0},
        {0, 0, 1, 100},
        {0, 0xA0, 2, 300},
        {0xFF, 0xFF, 0xFFFF, b.blocks[0]},
        {5, K, 3, b.blockEnds[0]},
        {5, 0, 4, b.blockEnds[0] + 70},
        {0xFF, 0xFF, 0xFFFF, b.blocks[1]},
        {0xFF, 0xFF, 0xFFFF, uint32_t(b.bytes.size())},
    };
    for (int i = 0; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(x.m_pEntries[i].channel, expect[i].channel);
        EXPECT_EQ(x.m_pEntries[i].flags, expect[i].flags);
        EXPECT_EQ(x.m_pEntries[i].time, expect[i].time);
        EXPECT_EQ(x.m_pEntries[i].offset, expect[i].offset);
    }
    EXPECT_EQ(x.Span(1), 200u);
    // The span of a block end is the block itself: 28 bytes of header and four stored entries of 4
    // bytes.
    EXPECT_EQ(x.Span(3), 28u + 16u);
    EXPECT_EQ(x.GetChannelMask(), 0x0021);
    // The band spans first to last frame and the slider stands at the first.
    EXPECT_EQ(host.bandLow, 0);
    EXPECT_EQ(host.bandHigh, 4);
    EXPECT_EQ(host.pos, 0);
}

TEST(RecordIndex, TailFileIgnoresThePartialSegment)
{
    const auto b = Build(kTwoSegments);
    std::vector<uint8_t> partial(700, 0x3C);
    partial[698] = 0xFF;  // partial data may contain anything, even what looks like an end entry
    partial[699] = 0xFF;
    // The closing word counts the partial data and itself, 700 + 4 = 704. Going back 704 from the
    // end of the 1288 bytes lands on 584, where the last whole block ends.
    const auto bytes = Cat(Cat(b.bytes, partial), Word(uint32_t(partial.size() + 4)));
    auto o = Open(bytes);
    ASSERT_EQ(o->last, b.blocks[1]);
    ASSERT_TRUE(o->loaded);
    EXPECT_EQ(o->index->m_nEntryCount, 7);
    EXPECT_EQ(o->index->m_nFileLength, bytes.size());
    EXPECT_EQ(o->index->m_pEntries[7].offset, bytes.size());
}

TEST(RecordIndex, LargestBlockLoadsAndOneMoreEntryDoesNot)
{
    // The end entry keeps the block's size in 16 bits. 16375 frames and the end entry need 28 + 4
    // x 16376 = 65532, which fits; one more frame needs 65536, which does not.
    for (uint32_t frames : {16375u, 16376u}) {
        SCOPED_TRACE(frames);
        std::vector<Frame> seg(frames, Frame{0x01 | K, 7, 0});
        seg[0].size = 10;
        auto o = Open(Build({seg}).bytes);
        if (frames == 16375) {
            ASSERT_TRUE(o->loaded);
            EXPECT_EQ(o->index->m_nEntryCount, 16376);
        } else {
            EXPECT_EQ(o->last, 0u);
        }
    }
}

// Which step has to refuse the file: kFind when FindLastBlock returns 0, kLoad when it returns an
// offset that Load then turns down.
enum Stage { kFind, kLoad };

struct Bad {
    const char* what;
    Stage rejectedBy;
    std::vector<uint8_t> bytes;
};

std::vector<Bad> BadFiles()
{
    const auto b = Build(kTwoSegments);
    const uint32_t b0 = b.blocks[0], b1 = b.blocks[1];
    std::vector<Bad> v;
    // Every edit starts from a fresh copy of the good file, so a case fails for its own change and
    // not for an earlier one.
    auto edit = [&](const char* what, Stage s, auto fn) {
        auto bytes = b.bytes;
        fn(bytes);
        v.push_back({what, s, bytes});
    };
    v.push_back({"empty", kFind, {}});
    v.push_back({"3 bytes", kFind, {0xFF, 0xFF, 0x20}});
    v.push_back({"4 bytes, an end entry", kFind, {0xFF, 0xFF, 0x04, 0x00}});
    v.push_back({"block size beyond the file start", kFind, {0, 0, 0, 0, 0xFF, 0xFF, 0x40, 0x00}});
    {
        // 20 bytes: too short for any block even though the end entry's size fits.
        std::vector<uint8_t> s(16, 0);
        s.insert(s.end(), {0xFF, 0xFF, 20, 0});
        v.push_back({"under 28 bytes", kFind, s});
    }
    {
        // A block of count 0 whose cumulative count doubles as its own end entry.
        std::vector<uint8_t> s(4, 0x11);
        // The block starts at byte 4: 16 bytes, then previous offset 0, count 0 and the cumulative
        // count at 24, whose place the end entry takes. Its size of 28 agrees with 28 + 4 x 0, so
        // the count itself has to be refused.
        s.insert(s.end(), 16, 0);
        rectest::Put32(s, 0);
        rectest::Put32(s, 0);
        s.insert(s.end(), {0xFF, 0xFF, 28, 0});
        v.push_back({"count 0", kFind, s});
    }
    // Going back 14 from 588 gives 574, which lies inside the second block (544 to 584) and not at
    // its end.
    v.push_back({"tail word to no end entry", kFind, Cat(b.bytes, Word(4 + 10))});
    v.push_back({"tail word larger than the file", kFind, Cat(b.bytes, Word(0x7FFF0000))});
    v.push_back({"tail word below 4", kFind, Cat(b.bytes, Word(2))});
    edit("previous offset not below its block", kFind, [&](auto& s) { rectest::Set32(s, b1 + 16, b1); });
    edit("previous offset above its block", kFind, [&](auto& s) { rectest::Set32(s, b1 + 16, b1 + 8); });
    // The first block stores 4 entries, so a running total of 3 is impossible. Damage in the first
    // block is refused at the find stage, which shows that the search follows the previous offsets
    // down the chain.
    edit("count above cumulative", kFind, [&](auto& s) { rectest::Set32(s, b0 + 24, 3); });
    edit("end entry size not 28 + 4 x count", kFind, [&](auto& s) { s[b0 + 28 + 12 + 2] += 4; });
    edit("first block's previous offset in the middle of nowhere", kFind,
         [&](auto& s) { rectest::Set32(s, b0 + 16, 7); });
    edit("entry count above file length / 4", kLoad, [&](auto& s) { rectest::Set32(s, b1 + 24, 0x40000000); });
    // With a total of 8 the second block takes entries 5 to 7 while the first still ends at 3, so
    // entry 4 would never be filled.
    edit("cumulative counts that leave a gap", kLoad, [&](auto& s) { rectest::Set32(s, b1 + 24, 8); });
    // Raising both totals by one keeps the blocks adjacent but moves them to entries 1 to 4 and 5
    // to 7, leaving entry 0 empty.
    edit("first block not at table entry 0", kLoad, [&](auto& s) {
        rectest::Set32(s, b0 + 24, 5);
        rectest::Set32(s, b1 + 24, 8);
    });
    // The first frame's size becomes 0xFFF0. Counting back from the block at 350, the frame would
    // end at 100 and start 65520 bytes earlier, below 0.
    edit("frame sizes wrap below offset 0", kLoad, [&](auto& s) {
        s[b0 + 28 + 2] = 0xF0;
        s[b0 + 28 + 3] = 0xFF;
    });
    // The high size byte turns 70 into 326. Back from 544, less 80 and 326, the frame would start
    // at 138, inside what belongs to the first segment, which ends at 394.
    edit("frames overlapping the previous block", kLoad, [&](auto& s) { s[b1 + 28 + 3] = 0x01; });
    edit("end entry without 0xFF", kFind, [&](auto& s) { s[b1 + 28 + 8] = 0xFE; });
    return v;
}

TEST(RecordIndex, NotARecording)
{
    for (const Bad& c : BadFiles()) {
        SCOPED_TRACE(c.what);
        auto o = Open(c.bytes);
        EXPECT_FALSE(o->loaded);
        if (c.rejectedBy == kFind)
            EXPECT_EQ(o->last, 0u);
        else
            EXPECT_NE(o->last, 0u);
    }
}

TEST(RecordIndex, RemoteInformationAndBlocksAreBounded)
{
    const auto b = Build(kTwoSegments);
    const uint32_t len = uint32_t(b.bytes.size());
    CRecordIndex x;
    EXPECT_FALSE(x.Init(len, 0, b.blocks[1]));
    EXPECT_FALSE(x.Init(len, len / 4 + 1, b.blocks[1]));
    // The smallest block is 28 bytes and one end entry, 32 in all, so a last block 31 bytes before
    // the end cannot be whole.
    EXPECT_FALSE(x.Init(len, 7, len - 31));
    EXPECT_EQ(x.m_pEntries, nullptr);

    ASSERT_TRUE(x.Init(len, 7, b.blocks[1]));
    // FillBlock takes the stored entries without the 28-byte header; the header's values are
    // passed as arguments.
    const uint8_t* block1 = b.bytes.data() + b.blocks[1] + 28;
    const uint8_t* block0 = b.bytes.data() + b.blocks[0] + 28;
    // Blocks arrive last to first, and each must end where the one filled before it begins. The
    // refused calls must leave the table as it was, since the correct call for entries 4 to 6
    // still has to succeed after them.
    EXPECT_FALSE(x.FillBlock(b.blocks[0], 4, 3, block1, 11)) << "fewer bytes than the count";
    EXPECT_FALSE(x.FillBlock(b.blocks[0], 5, 3, block1, 12)) << "past the table";
    EXPECT_FALSE(x.FillBlock(0, 0, 4, block0, 16)) << "first block out of turn";
    ASSERT_TRUE(x.FillBlock(b.blocks[0], 4, 3, block1, 12));
    EXPECT_FALSE(x.FillBlock(b.blocks[0], 0, 4, block0, 16)) << "a previous offset that does not go back";
    ASSERT_TRUE(x.FillBlock(0, 0, 4, block0, 16));
    EXPECT_FALSE(x.FillBlock(0, 0, 4, block0, 16)) << "nothing left to fill";
    EXPECT_EQ(x.m_pEntries[4].offset, b.blockEnds[0]);
    EXPECT_EQ(x.m_pEntries[0].offset, 0u);
    EXPECT_EQ(x.GetChannelMask(), 0x0021);
}

TEST(RecordIndex, FindByTimeAtBothEndsAndAcrossConsecutiveBlockEnds)
{
    // entries: 10 20 30 E | E | 40 50 E
    auto o = Open(Build({{{1, 10, 5}, {1, 20, 5}, {1, 30, 5}}, {}, {{1, 40, 5}, {1, 50, 5}}}).bytes);
    ASSERT_TRUE(o->loaded);
    const CRecordIndex& x = *o->index;
    ASSERT_EQ(x.m_nEntryCount, 8);
    // The result is one entry before the first frame at or after the time, and never below 0. For
    // 31 that frame is entry 5, so the result is 4, a block end; block ends are not compared as
    // times. Past the last frame the result stays at 6.
    const struct {
        int t, expect;
    } cases[] = {
        {0, 0},  {10, 0}, {11, 0}, {20, 0}, {21, 1}, {30, 1},  {31, 4},
        {35, 4}, {40, 4}, {41, 5}, {50, 5}, {51, 6}, {159, 6},
    };
    for (auto c : cases)
        EXPECT_EQ(x.FindByTime(c.t), c.expect) << "t=" << c.t;
}

TEST(RecordIndex, ChannelMaskIgnoresHighChannelsAndBlockEnds)
{
    // Flag 0x40 adds 16 to the channel, so 0x43 is channel 19 and 0x4F is 31. Neither has a bit in
    // the 16-bit mask, which leaves channels 0 and 5.
    auto o = Open(Build({{{0x00, 0, 4}, {0x40 | 0x03, 0, 4}}, {{0x05, 0, 4}, {0x4F, 0, 4}}}).bytes);
    ASSERT_TRUE(o->loaded);
    EXPECT_EQ(o->index->GetChannelMask(), 0x0021);
    EXPECT_EQ(o->index->m_pEntries[1].channel, 19);
    EXPECT_EQ(o->index->m_pEntries[1].flags, 0x40);
}

// 0: ch1 K, 1: ch2 K, 2: ch16 K, then ch0 K and ch1 K alternating from 3 to 34, 35: ch0, 36: block end.
std::vector<Frame> ScanFrames()
{
    std::vector<Frame> f = {{0x01 | K, 0, 9}, {0x02 | K, 1, 9}, {0x40 | K, 2, 9}};
    // Odd entries are channel 0 and even ones channel 1, each with 16 key frames here, and the
    // time equals the entry number.
    for (int i = 3; i <= 34; ++i)
        f.push_back({uint8_t((i % 2 ? 0x00 : 0x01) | K), uint8_t(i), 9});
    f.push_back({0x00, 35, 9});
    return f;
}

TEST(RecordIndex, FastScansCountKeyFramesPerPane)
{
    FakeHost host;
    auto o = Open(Build({ScanFrames()}).bytes, &host);
    ASSERT_TRUE(o->loaded);
    CRecordIndex& x = *o->index;
    host.mask = 0x0003;  // channels 0 and 1
    x.m_nCurrent = 0;
    // Channel 0 has its key frames at 3, 5, ... 33, and the sixteenth stops the scan and clears
    // its counter. Channel 1 has by then passed 4 to 32, which is 15.
    EXPECT_EQ(x.FastForward(), 33);  // ch0's 16th key frame comes before ch1's
    EXPECT_EQ(host.counters[0], 0);
    EXPECT_EQ(host.counters[1], 15);
    x.m_nCurrent = 33;
    EXPECT_EQ(x.FastForward(), 34);  // ch1 goes on from where it stood
    EXPECT_EQ(host.counters[1], 0);
    // Entry 35 is no key frame and 36 is the block end, so nothing is left to count.
    x.m_nCurrent = 34;
    EXPECT_EQ(x.FastForward(), -1);
    EXPECT_EQ(x.m_nForwardScan, -1);

    // Backward from the end: ch1 has key frames at 34, 32, ... 4 (16 of them) and 0.
    std::fill(std::begin(host.counters), std::end(host.counters), 0);
    host.mask = 0x0002;
    x.m_nCurrent = 36;
    EXPECT_EQ(x.FastBackward(), 4);
    x.m_nCurrent = 4;
    EXPECT_EQ(x.FastBackward(), -1);
    EXPECT_EQ(host.counters[1], 1) << "a scan that ends at -1 clears no counter";
}

TEST(RecordIndex, StepScansTakeDisplayedChannelsOnly)
{
    FakeHost host;
    auto o = Open(Build({ScanFrames()}).bytes, &host);
    ASSERT_TRUE(o->loaded);
    CRecordIndex& x = *o->index;
    // NextFrame accepts any frame of a displayed channel, such as the plain frame 35, while the
    // other two want key frames. FirstKeyFrame searches from the start whatever the current entry
    // is. Mask 0x0001 gives 3 and not 2, because channel 16 must not fold onto channel 0.
    const struct {
        uint16_t mask;
        int current;
        int (CRecordIndex::*scan)();
        int expect;
    } cases[] = {
        {0x0002, 0, &CRecordIndex::NextFrame, 4},      {0x0001, 34, &CRecordIndex::NextFrame, 35},
        {0x0001, 35, &CRecordIndex::NextFrame, -1},    {0x0001, 36, &CRecordIndex::PrevKeyFrame, 33},
        {0x0002, 4, &CRecordIndex::PrevKeyFrame, 0},   {0x0002, 0, &CRecordIndex::PrevKeyFrame, -1},
        {0x0004, 36, &CRecordIndex::PrevKeyFrame, 1},  {0x0001, 30, &CRecordIndex::FirstKeyFrame, 3},
        {0x0002, 30, &CRecordIndex::FirstKeyFrame, 0}, {0x0000, 30, &CRecordIndex::FirstKeyFrame, -1},
        {0xFFF8, 0, &CRecordIndex::NextFrame, -1},     {0xFFF8, 36, &CRecordIndex::PrevKeyFrame, -1},
    };
    for (const auto& c : cases) {
        host.mask = c.mask;
        x.m_nCurrent = c.current;
        EXPECT_EQ((x.*c.scan)(), c.expect) << "mask " << c.mask << " from " << c.current;
    }
}

TEST(RecordIndex, SeekToTimeStepsBackThenForward)
{
    FakeHost host;
    auto o = Open(Build({ScanFrames()}).bytes, &host);
    ASSERT_TRUE(o->loaded);
    CRecordIndex& x = *o->index;
    host.mask = 0x0001;
    // With 15 already counted, the next key frame of channel 0 is the sixteenth and ends the scan
    // at once. A hit clears the counter, which is why it is set again before the second seek.
    host.counters[0] = 15;
    EXPECT_EQ(x.SeekToTime(20), 17);  // FindByTime(20) = 19; back from 18 the next ch0 key frame is the 16th
    EXPECT_EQ(x.m_nCurrent, 19);
    host.counters[0] = 15;
    EXPECT_EQ(x.SeekToTime(0), 3);  // nothing behind entry 0, so forward
}

TEST(RecordIndex, TailLengthRoundTripKeepsOnlyWholeBlocks)
{
    // Each segment is 600 bytes of frames and a block of 28 + 4 x 3 = 40, so the blocks end at
    // 640, 1280 and 1920.
    const auto b = Build({{{0, 0, 300}, {0, 1, 300}}, {{1, 2, 300}, {1, 3, 300}}, {{2, 4, 300}, {2, 5, 300}}});
    auto src = Open(b.bytes);
    ASSERT_TRUE(src->loaded);
    const struct {
        const char* where;
        uint32_t cut;
        int wholeBlocks;
    } cases[] = {
        {"in the first segment", 450, 0},
        {"in the first block", b.blocks[0] + 5, 0},
        {"at the first block's end", b.blockEnds[0], 1},
        {"in the second segment", b.blockEnds[0] + 400, 1},
        {"at the second block's start", b.blocks[1], 1},
        {"in the second block", b.blocks[1] + 20, 1},
        {"in the second block's end entry", b.blockEnds[1] - 2, 1},
        {"at the second block's end", b.blockEnds[1], 2},
        {"in the last block", b.blocks[2] + 30, 2},
    };
    const int counts[] = {3, 6, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const uint32_t t = src->index->TailLength(c.cut);
        if (c.wholeBlocks == 0) {
            EXPECT_EQ(t, c.cut);
        } else {
            // The length runs from the end of the last whole block and includes the word itself: a
            // cut at 1040 gives 1044 - 640 = 404, and a cut exactly at a block's end gives 4.
            EXPECT_EQ(t, c.cut + 4 - b.blockEnds[c.wholeBlocks - 1]);
        }
        std::vector<uint8_t> copy(b.bytes.begin(), b.bytes.begin() + c.cut);
        // Appending the word must make the cut copy readable again, with the entries of its whole
        // blocks and nothing of the rest. Without a whole block there is nothing to open.
        auto o = Open(Cat(copy, Word(t)));
        if (c.wholeBlocks == 0) {
            EXPECT_EQ(o->last, 0u);
            continue;
        }
        EXPECT_EQ(o->last, b.blocks[c.wholeBlocks - 1]);
        ASSERT_TRUE(o->loaded);
        EXPECT_EQ(o->index->m_nEntryCount, counts[c.wholeBlocks - 1]);
    }
}

TEST(RecordIndex, DeletingClosesExactlyTheRecordingAndOutputFiles)
{
    TempFile rec("rec"), out("out"), other("other");
    rec.Write({1, 2, 3});
    FakeHost host;
    host.recordFile = rec.Open("rb");
    // The index's destructor closes this handle through the host's slot, so the TempFile gives it
    // up first; closing one FILE twice is undefined.
    rec.Release();
    host.outputFile = out.Open("wb");
    out.Release();
    std::FILE* unrelated = other.Open("wb");
    ASSERT_TRUE(host.recordFile && host.outputFile && unrelated);
    delete new CRecordIndex(&host);
    EXPECT_EQ(host.recordFile, nullptr);
    EXPECT_EQ(host.outputFile, nullptr);
    EXPECT_GE(std::fputs("still open", unrelated), 0);
    // fputs may merely fill the buffer; the flush forces the write, so a closed descriptor would
    // show here.
    EXPECT_EQ(std::fflush(unrelated), 0);
    other.Close();
    EXPECT_EQ(other.ReadAll().size(), 10u);
}

}  // namespace
