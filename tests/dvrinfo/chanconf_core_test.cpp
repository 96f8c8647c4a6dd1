// The channel configuration block's fields and what the channel dialog offers, selects and writes back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "dvrinfo/ChannelConfig.h"

namespace {

using Block = std::array<uint8_t, CHANNEL_CONFIG_BYTES>;

// A block whose bytes all differ from their neighbours, with the given code, level and title bytes.
Block MakeBlock(uint16_t code, uint8_t level, const char* title = "CAM01")
{
    Block b;
    // The cast wraps modulo 256, giving 11, 48, 85 and so on, with 270 becoming 14 at index 7. A
    // field read or written one byte off therefore meets a different value.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 37 + 11);
    // The code is stored low byte first: 0x0258 puts 0x58 in byte 4 and 0x02 in byte 5.
    b[4] = uint8_t(code & 0xFF);
    b[5] = uint8_t(code >> 8);
    b[6] = level;
    // Exactly five bytes are copied, to 83 through 87, with no terminator added. A title argument
    // must have five readable bytes, and a NUL inside it does not end the copy.
    std::memcpy(b.data() + 83, title, 5);
    return b;
}

TEST(ChannelConfigBlock, FieldsAreLittleEndianAtTheirOffsets)
{
    Block b = MakeBlock(0x0258, 7);
    EXPECT_EQ(ConfigRateCode(b.data()), 600);
    EXPECT_EQ(ConfigLevel(b.data()), 7);
    const Block before = b;
    // The two halves of 0x1234 differ, so swapped bytes would fail the checks below.
    SetConfigRateCode(b.data(), 0x1234);
    SetConfigLevel(b.data(), 3);
    EXPECT_EQ(b[4], 0x34);
    EXPECT_EQ(b[5], 0x12);
    EXPECT_EQ(b[6], 3);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i < 4 || i > 6) {
            EXPECT_EQ(b[i], before[i]) << "byte " << i;
        }
    }
}

TEST(ChannelConfigBlock, TitleIsAtMostFiveCharacters)
{
    struct Case {
        // There is no room for a terminator, so these bytes must not be treated as a C string;
        // MakeBlock reads just the five.
        const char bytes[5];
        const char* shown;
    };
    const Case cases[] = {
        {{'C', 'A', 'M', '0', '1'}, "CAM01"},  // no terminating NUL in the block
        {{'G', 'a', 't', '\0', 'x'}, "Gat"},
        {{'\0', 'A', 'B', 'C', 'D'}, ""},
    };
    for (const Case& c : cases) {
        Block b = MakeBlock(2, 0, c.bytes);
        // With a full title such as CAM01, reading one byte too far would show CAM01Z.
        b[88] = 'Z';  // the byte after the title is not part of it
        EXPECT_EQ(ConfigTitle(b.data()), c.shown);
    }
}

// One opening of the dialog and the first rate it should offer. The count is read with its unit: 2
// with 9032 is two frames per second, while 10 with 9034 is ten seconds per frame.
struct OfferCase {
    const char* name;
    uint16_t videoMode;
    uint16_t blockCode;
    int firstRow;  // -1: nothing offered
    uint16_t firstCount;
    unsigned firstUnit;
};

TEST(ChannelConfigChoicesTest, OffersTheCurrentRateAndEverySlowerOne)
{
    const OfferCase cases[] = {
        {"NTSC 2 frames/sec", 0, 30, 9, 2, 9032},     {"NTSC 30 frames/sec", 0, 2, 0, 30, 9032},
        {"NTSC 1 frame/sec", 0, 60, 10, 1, 9033},     {"NTSC 10 sec/frame", 0, 600, 19, 10, 9034},
        {"PAL 25 frames/sec", 1, 2, 0, 25, 9032},     {"PAL 12 frames/sec", 1, 5, 1, 12, 9032},
        {"PAL by any mode but 0", 7, 5, 1, 12, 9032}, {"code 5 is no NTSC row", 0, 5, -1, 0, 0},
        {"code 3 is in no row", 1, 3, -1, 0, 0},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        Block b = MakeBlock(c.blockCode, 2);
        // Each case needs its own empty entry. A shared one would stay loaded after the first
        // case, and later cases would select that earlier rate instead of the block's.
        ChannelConfigCacheEntry cache{};
        ChannelConfigChoices choices = OpenChannelConfig(b.data(), cache, c.videoMode);
        EXPECT_EQ(choices.nCurrentRow, c.firstRow);
        if (c.firstRow < 0) {
            EXPECT_TRUE(choices.rates.empty());
            EXPECT_EQ(choices.nRate, -1);
            EXPECT_EQ(ResetRate(choices), -1);
            continue;
        }
        // The offer runs from the current row to the end of the table, so code 30 at row 9 leaves
        // eleven rates. This must be an ASSERT because the next lines index the list.
        ASSERT_EQ(choices.rates.size(), size_t(FRAME_RATE_ROWS - c.firstRow));
        EXPECT_EQ(choices.rates[0].row, c.firstRow);
        EXPECT_EQ(choices.rates[0].code, c.blockCode);
        EXPECT_EQ(choices.rates[0].count, c.firstCount);
        EXPECT_EQ(FrameRateUnitString(choices.rates[0].row), c.firstUnit);
        EXPECT_EQ(choices.rates.back().code, 600);
        EXPECT_EQ(choices.rates.back().count, 10);
        // nRate counts within the offered list and nCurrentRow within the whole table, so row 9 is
        // selected as index 0.
        EXPECT_EQ(choices.nRate, 0) << "a first opening selects the block's own rate";
        EXPECT_EQ(ResetRate(choices), 0);
    }
}

TEST(ChannelConfigChoicesTest, NtscTwoFramesOffersTheRowsInOrderWithTheirUnits)
{
    Block b = MakeBlock(30, 0);
    ChannelConfigCacheEntry cache{};
    ChannelConfigChoices choices = OpenChannelConfig(b.data(), cache, 0);
    std::vector<std::string> shown;
    for (const RateChoice& r : choices.rates)
        shown.push_back(std::to_string(r.count) + " " + std::to_string(FrameRateUnitString(r.row)));
    EXPECT_EQ(shown, (std::vector<std::string>{"2 9032", "1 9033", "2 9034", "3 9034", "4 9034", "5 9034", "6 9034",
                                               "7 9034", "8 9034", "9 9034", "10 9034"}));
}

TEST(ChannelConfigChoicesTest, TheCacheIsFilledOnceAndThenShownWhateverTheRecorderSays)
{
    Block b = MakeBlock(2, 4);
    ChannelConfigCacheEntry cache{};
    ChannelConfigChoices first = OpenChannelConfig(b.data(), cache, 0);
    EXPECT_TRUE(cache.bLoaded);
    EXPECT_EQ(cache.byLevel, 4);
    EXPECT_EQ(cache.wCode, 2);
    EXPECT_EQ(first.nLevel, 4);

    // OK with level 5 (index 4 + 1 shown) and row 12 (180): both go to the cache and the block.
    const uint16_t code = first.rates[12].code;
    ApplyChannelConfig(b.data(), cache, 5, &code);
    EXPECT_EQ(cache.byLevel, 5);
    EXPECT_EQ(cache.wCode, 180);
    EXPECT_EQ(ConfigLevel(b.data()), 5);
    EXPECT_EQ(ConfigRateCode(b.data()), 180);

    // The recorder later reports level 0 at 30 frames/sec: the operator's choice is what is selected, Reset
    // returns to what the recorder sent.
    Block again = MakeBlock(2, 0);
    ChannelConfigChoices next = OpenChannelConfig(again.data(), cache, 0);
    EXPECT_EQ(cache.byLevel, 5) << "a loaded entry is not refilled";
    EXPECT_EQ(next.nLevel, 5);
    // A value of -1 would become a huge index in the size_t conversion below, so the test stops
    // here first.
    ASSERT_GE(next.nRate, 0);
    EXPECT_EQ(next.rates[size_t(next.nRate)].row, 12);
    EXPECT_EQ(ResetLevel(again.data()), 0);
    EXPECT_EQ(ResetRate(next), 0);

    // The recorder now runs slower than the cached rate: that rate is not offered, so nothing is selected.
    Block slower = MakeBlock(240, 0);
    // Code 240 is row 13 and the cached 180 is row 12, just above the first offered row.
    ChannelConfigChoices late = OpenChannelConfig(slower.data(), cache, 0);
    EXPECT_EQ(late.nCurrentRow, 13);
    EXPECT_EQ(late.nRate, -1);
}

TEST(ChannelConfigChoicesTest, LevelsOutsideTheNineAreNotSelected)
{
    Block b = MakeBlock(2, 9);
    ChannelConfigCacheEntry cache{};
    EXPECT_EQ(OpenChannelConfig(b.data(), cache, 0).nLevel, -1);
    EXPECT_EQ(ResetLevel(b.data()), -1);
    // Byte 6 holds the level, and 8 is the last of the nine, which count from 0.
    b[6] = 8;
    EXPECT_EQ(ResetLevel(b.data()), 8);
}

TEST(ChannelConfigChoicesTest, NothingSelectedKeepsTheBlockAndTheCache)
{
    struct Case {
        int level;
        bool rate;
        uint8_t wantLevel;
        uint16_t wantCode;
    };
    // Level and rate are applied independently: -1 and 9 both leave the level at 3, yet the rate
    // still changes from 7 to 480 when one is given.
    const Case cases[] = {{-1, false, 3, 7}, {2, false, 2, 7}, {-1, true, 3, 480}, {9, true, 3, 480}};
    for (const Case& c : cases) {
        // The title has a NUL in the middle, so the byte comparison below also covers the
        // characters after it, which a rewrite of the title as a string could lose.
        Block b = MakeBlock(7, 3, "AB\0CD");
        const Block before = b;
        // The entry starts loaded and equal to the block, level 3 and code 7, so one expected
        // value serves for both.
        ChannelConfigCacheEntry cache{3, 7, 1};
        const uint16_t code = 480;
        // A null pointer stands for no rate selected.
        ApplyChannelConfig(b.data(), cache, c.level, c.rate ? &code : nullptr);
        EXPECT_EQ(ConfigLevel(b.data()), c.wantLevel);
        EXPECT_EQ(cache.byLevel, c.wantLevel);
        EXPECT_EQ(ConfigRateCode(b.data()), c.wantCode);
        EXPECT_EQ(cache.wCode, c.wantCode);
        for (size_t i = 0; i < b.size(); ++i) {
            if (i < 4 || i > 6) {
                EXPECT_EQ(b[i], before[i]) << "byte " << i << " must go back as it came";
            }
        }
    }
}

}  // namespace
