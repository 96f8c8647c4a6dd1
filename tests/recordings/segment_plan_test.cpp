// The Save Segment dialog's arithmetic: which entries a choice of minutes covers, what the save will write, and
// the size text.
#include "recordings/RecordIndex.h"
#include "recordings/SegmentPlan.h"
#include "tests/recordings/RecordingBuilder.h"

#include <gtest/gtest.h>

using rectest::Build;
using rectest::Frame;
using rectest::TempFile;

namespace {

// Minutes of the frames: 0, 3, 11 | 22, 37 | 56 (a time position p is minute p * 59 / 159).
const std::vector<std::vector<Frame>> kRecording = {
    {{0x10, 0, 100}, {0x11, 10, 200}, {0x00, 30, 300}},
    {{0x00, 60, 400}, {0x01, 100, 500}},
    {{0x11, 152, 50}},
};

TEST(SegmentPlan, RangeAndSizeOfAChoice)
{
    TempFile file("plan");
    file.Write(Build(kRecording).bytes);
    CRecordIndex index;
    std::FILE* f = file.Open();
    ASSERT_TRUE(f);
    const uint32_t last = index.FindLastBlock(f);
    ASSERT_TRUE(last && index.Load(f, last));
    ASSERT_EQ(index.m_nEntryCount, 9);

    const struct {
        uint16_t channels;
        int start, end;
        int32_t startIndex, endIndex;
        uint32_t frames, blocks, size;
    } cases[] = {
        // Whole recording, channel 1: two of the three segments hold its frames.
        {0x0001, 0, 56, 0, 7, 3, 2, 800 + 3 * 4 + 2 * 32},
        // Channel 2 is in every segment; the last block is closed by the save itself.
        {0x0002, 0, 56, 0, 7, 3, 3, 750 + 3 * 4 + 3 * 32},
        // Minutes 11-22 start at the entry before position 29 and end before position 61.
        {0x0003, 11, 22, 1, 4, 3, 2, 900 + 3 * 4 + 2 * 32},
        {0x0002, 11, 22, 1, 4, 1, 1, 200 + 4 + 32},
        // A single minute that ends on a block end entry.
        {0x0001, 37, 37, 4, 6, 1, 1, 400 + 4 + 32},
        // No frame of the ticked channel: nothing to save.
        {0x0004, 0, 56, 0, 7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channels " << c.channels << " minutes " << c.start << "-" << c.end);
        const segplan::SegmentChoice got = segplan::ComputeSegment(index, c.channels, c.start, c.end);
        EXPECT_EQ(got.nStartIndex, c.startIndex);
        EXPECT_EQ(got.nEndIndex, c.endIndex);
        EXPECT_EQ(got.nFrames, c.frames);
        EXPECT_EQ(got.nBlocks, c.blocks);
        EXPECT_EQ(got.nSize, c.size);
    }
    file.Close();
}

// Position 156 is minute 57, though minute 58 is said to start there: the frames at it still belong to the range.
TEST(SegmentPlan, LastMinuteKeepsItsLastPosition)
{
    TempFile file("plan-end");
    file.Write(Build({{{0x10, 0, 100}, {0x00, 155, 150}, {0x00, 156, 200}}}).bytes);
    CRecordIndex index;
    std::FILE* f = file.Open();
    ASSERT_TRUE(f);
    const uint32_t last = index.FindLastBlock(f);
    ASSERT_TRUE(last && index.Load(f, last));
    ASSERT_EQ(segplan::MinuteOfTime(156), 57);
    const segplan::SegmentChoice got = segplan::ComputeSegment(index, 0x0001, 0, 57);
    EXPECT_EQ(got.nFrames, 3u);
    EXPECT_EQ(got.nSize, 450u + 3 * 4 + 32);
    file.Close();
}

TEST(SegmentPlan, MinutesAndClamping)
{
    const struct {
        int time, minute;
    } times[] = {{0, 0}, {2, 0}, {3, 1}, {158, 58}, {159, 59}};
    for (const auto& t : times)
        EXPECT_EQ(segplan::MinuteOfTime(t.time), t.minute) << t.time;
    EXPECT_EQ(segplan::TimeOfMinute(1), 2);
    EXPECT_EQ(segplan::TimeOfMinute(59), 159);
    EXPECT_EQ(segplan::TimeOfMinute(58), 156);
    EXPECT_EQ(segplan::FirstTimeOfMinute(58), 157);
    EXPECT_EQ(segplan::FirstTimeOfMinute(59), 159);
    for (int m = 1; m <= 59; ++m) {
        EXPECT_EQ(segplan::MinuteOfTime(segplan::FirstTimeOfMinute(m)), m) << m;
        EXPECT_EQ(segplan::MinuteOfTime(segplan::FirstTimeOfMinute(m) - 1), m - 1) << m;
    }
    EXPECT_EQ(segplan::ClampMinute(-1, 3, 20), 3);
    EXPECT_EQ(segplan::ClampMinute(25, 3, 20), 20);
    EXPECT_EQ(segplan::ClampMinute(7, 3, 20), 7);
}

TEST(SegmentPlan, SizeText)
{
    const segplan::SizeUnits units{"Byte", "KByte", "MByte", "GByte"};
    const struct {
        uint32_t size;
        const char* text;
    } cases[] = {
        {0, "0  Byte   "},         {31, "0  Byte   "},         {32, "32  Byte   "},           {1000, "992  Byte   "},
        {1024, "1.000  KByte"},    {1536, "1.512  KByte"},     {1048575, "1023.992  KByte"},  {1048576, "1.000  MByte"},
        {1572864, "1.512  MByte"}, {1u << 30, "1.000  GByte"}, {0xE0000000u, "3.512  GByte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(segplan::SizeText(c.size, units), c.text) << c.size;
}

}  // namespace
