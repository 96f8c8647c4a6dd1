/*
 * Checks the picture area's arithmetic and decision rules through plain function calls, with no
 * window created. The click tests follow one chain: a split value gives a pane size, the size and
 * a point give a position, and the position is the rank of a channel among the displayed bits.
 * Later tests cover the pane state with its caption and frame colour, the controls a selection
 * enables, the drawing coordinates and the bitmap headers. The tests share no state, so their
 * order doesn't matter.
 */
#include "ViewVocabulary.h"
#include "display/VideoBoardLogic.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BoardLogic, PaneSizes)
{
    const struct {
        int split, w, h;
        bool known;
    } cases[] = {
        {SPLIT_1, 640, 480, true},  {SPLIT_4, 320, 240, true}, {SPLIT_SLIDE, 160, 120, true},
        {SPLIT_16, 160, 120, true}, {SPLIT_NONE, 7, 9, false}, {0, 7, 9, false},
        {5, 7, 9, false},
    };
    for (const auto& c : cases) {
        // 7 and 9 are sentinels: for an unknown split the function must return false and leave
        // both outputs untouched, so those rows expect 7 and 9 back.
        int w = 7, h = 9;
        EXPECT_EQ(PaneSizeForSplit(c.split, &w, &h), c.known) << c.split;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(BoardLogic, PositionIndexInvertsTheGeometry)
{
    // The points sit on the pane edges. In 4-Split the second column starts at 4 + 322 = 326, so x
    // 325, in the gap, still belongs to the left pane. Points outside the grid clamp to the
    // nearest pane (2000 gives 3, -50 gives 0), while an unknown split gives -1.
    const struct {
        int split, x, y, index;
    } cases[] = {
        {SPLIT_1, 600, 400, 0},   {SPLIT_SLIDE, 500, 300, 0}, {SPLIT_4, 0, 0, 0},
        {SPLIT_4, 3, 3, 0},       {SPLIT_4, 325, 3, 0},       {SPLIT_4, 326, 3, 1},
        {SPLIT_4, 649, 3, 1},     {SPLIT_4, 3, 246, 2},       {SPLIT_4, 649, 489, 3},
        {SPLIT_4, 2000, 2000, 3}, {SPLIT_16, 0, 0, 0},        {SPLIT_16, 164, 0, 1},
        {SPLIT_16, 649, 0, 3},    {SPLIT_16, 0, 124, 4},      {SPLIT_16, 649, 489, 15},
        {SPLIT_16, -50, -50, 0},  {SPLIT_NONE, 10, 10, -1},   {0, 10, 10, -1},
        {7, 10, 10, -1},
    };
    for (const auto& c : cases) {
        // Unknown splits leave the size at zero, so PanePositionIndex must answer -1 for them even
        // with an empty pane size.
        int w = 0, h = 0;
        PaneSizeForSplit(c.split, &w, &h);
        EXPECT_EQ(PanePositionIndex(c.split, c.x, c.y, w, h), c.index) << c.split << " " << c.x << "," << c.y;
    }
    // Every pane's own top-left corner maps back to its position.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(PanePositionIndex(SPLIT_4, 4 + 322 * (k % 2), 4 + 242 * (k / 2), 320, 240), k);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(PanePositionIndex(SPLIT_16, 2 + 162 * (k % 4), 2 + 122 * (k / 4), 160, 120), k);
}

TEST(BoardLogic, ChannelAtRank)
{
    // Rank counts the set bits from bit 0 upwards, starting at zero. 0x00F0 holds channels 4 to 7,
    // so rank 3 is channel 7 and rank 4 runs past the end.
    EXPECT_EQ(ChannelAtRank(0x00F0, 0), 4);
    EXPECT_EQ(ChannelAtRank(0x00F0, 3), 7);
    EXPECT_EQ(ChannelAtRank(0x00F0, 4), -1);
    EXPECT_EQ(ChannelAtRank(0x8001, 1), 15);
    EXPECT_EQ(ChannelAtRank(0, 0), -1);
    EXPECT_EQ(ChannelAtRank(0xFFFF, -1), -1);
}

TEST(BoardLogic, SelectionDecisions)
{
    // Bit n of a mask stands for channel n. The point (400, 100) in 4-Split is position 1, and
    // rank 1 in 0x0003 is channel 1; 0xFFFD clears bit 1, which makes channel 1 absent.
    const struct {
        int split, x, y;
        uint16_t displayed, present, selected;
        SelectionAction action;
        int channel;
    } cases[] = {
        // 1-Split and Slide: every click is the first displayed channel; again deselects it.
        {SPLIT_1, 600, 400, 0x0010, 0xFFFF, kNoChannel, SELECT_CHANNEL, 4},
        {SPLIT_1, 10, 10, 0x0010, 0xFFFF, 4, SELECT_DESELECT, 4},
        {SPLIT_SLIDE, 300, 200, 0x0100, 0xFFFF, kNoChannel, SELECT_CHANNEL, 8},
        // Two channels in 4-Split: the lower half has no pane and does nothing.
        {SPLIT_4, 400, 100, 0x0003, 0xFFFF, kNoChannel, SELECT_CHANNEL, 1},
        {SPLIT_4, 100, 400, 0x0003, 0xFFFF, 0, SELECT_NOTHING, -1},
        // An absent channel cannot be selected.
        {SPLIT_16, 170, 10, 0xFFFF, 0xFFFD, kNoChannel, SELECT_NOTHING, -1},
        {SPLIT_16, 170, 10, 0xFFFF, 0xFFFF, 0, SELECT_CHANNEL, 1},
        // No layout, or nothing displayed.
        {SPLIT_NONE, 10, 10, 0xFFFF, 0xFFFF, kNoChannel, SELECT_NOTHING, -1},
        {99, 10, 10, 0xFFFF, 0xFFFF, kNoChannel, SELECT_NOTHING, -1},
        {SPLIT_1, 10, 10, 0x0000, 0xFFFF, kNoChannel, SELECT_NOTHING, -1},
    };
    for (const auto& c : cases) {
        // A plausible size is preset so that the unknown splits are refused because of the split
        // itself, not because of a zero pane size.
        int w = 160, h = 120;
        PaneSizeForSplit(c.split, &w, &h);
        SelectionChange s = DecideSelection(c.split, c.x, c.y, w, h, c.displayed, c.present, c.selected);
        EXPECT_EQ(s.action, c.action) << c.split << " " << c.x << "," << c.y;
        // A deselection still reports the channel it releases; only SELECT_NOTHING carries -1.
        EXPECT_EQ(s.channel, c.channel) << c.split << " " << c.x << "," << c.y;
    }
}

TEST(BoardLogic, PaneStatesAndCaptions)
{
    // The order of precedence matters: outside remote mode nothing else counts, then absence
    // outranks the site value, and availability decides only when the site value is 2.
    const struct {
        bool remote, present, available;
        int site;
        PaneState state;
        const char* caption;
    } cases[] = {
        {true, true, true, 0, PANE_DISCONNECTED, "dvr#1\nDisconnect"},
        {true, true, false, 1, PANE_LOGIN, "dvr#1\nLogin"},
        {true, true, true, 2, PANE_CONNECTED, ""},
        {true, true, false, 2, PANE_NOT_RECORDING, "dvr#1[3]\nNot Record"},
        {true, false, true, 2, PANE_ABSENT, "\nN/A"},
        {true, false, false, 0, PANE_ABSENT, "\nN/A"},
        // Playback modes: every pane connected, no caption.
        {false, false, false, 0, PANE_CONNECTED, ""},
        {false, true, false, 1, PANE_CONNECTED, ""},
    };
    for (const auto& c : cases) {
        PaneState s = ComputePaneState(c.remote, c.present, c.available, c.site);
        EXPECT_EQ(s, c.state);
        EXPECT_EQ(PaneCaption(s, "dvr#1", 3), c.caption);
    }
    // A null name leaves the first caption line empty but keeps the line break.
    EXPECT_EQ(PaneCaption(PANE_DISCONNECTED, nullptr, 0), "\nDisconnect");
    // Colours are in COLORREF order, blue in the high byte: 0x0000FF is red, 0xFFFF00 cyan and
    // 0x00FFFF yellow. -1 means no frame.
    EXPECT_EQ(SelectionFrameColour(PANE_DISCONNECTED), 0x0000FF);
    EXPECT_EQ(SelectionFrameColour(PANE_LOGIN), 0xFFFF00);
    EXPECT_EQ(SelectionFrameColour(PANE_CONNECTED), 0xFFFF00);
    EXPECT_EQ(SelectionFrameColour(PANE_NOT_RECORDING), 0x00FFFF);
    EXPECT_EQ(SelectionFrameColour(PANE_ABSENT), -1);
}

TEST(BoardLogic, EnablesForSelection)
{
    // The second row is the baseline with everything but siteConnect enabled; every other row
    // changes exactly one input from it, so a failure points at one rule.
    const struct {
        uint16_t state;
        int kind, login;
        bool running;
        bool siteConnect, setup, information, ptz;
    } cases[] = {
        {PANE_DISCONNECTED, 2, 1, true, true, false, false, false},
        {PANE_CONNECTED, 2, 1, true, false, true, true, true},
        {PANE_CONNECTED, 1, 1, true, false, false, true, true},
        {PANE_CONNECTED, 2, 2, true, false, false, false, true},
        {PANE_CONNECTED, 2, 3, true, false, false, false, false},
        {PANE_CONNECTED, 2, 1, false, false, true, true, false},
        {PANE_NOT_RECORDING, 2, 1, true, false, false, true, false},
        {PANE_LOGIN, 2, 1, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SelectionEnables e = EnablesForSelection(c.state, c.kind, c.login, c.running);
        EXPECT_EQ(e.siteConnect, c.siteConnect);
        EXPECT_EQ(e.setup, c.setup);
        EXPECT_EQ(e.information, c.information);
        EXPECT_EQ(e.ptz, c.ptz);
    }
}

TEST(BoardLogic, CaptionBandAndSelectionFrame)
{
    // The band reaches one pixel beyond the picture: 4 - 1 = 3, 4 + 320 + 1 = 325, 244 + 240 + 1 =
    // 485. Its top is 35 pixels above that bottom.
    BoardRect r = CaptionRect(4, 244, 320, 240);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 325);
    EXPECT_EQ(r.bottom, 485);
    EXPECT_EQ(r.top, 450);

    SelectionOutline o = SelectionFrameOutline(5, 5, 640, 480, false);
    EXPECT_EQ(o.separators, 0);
    // The path starts at (3, 3), two pixels outside the picture, but ends at (4, 4), so the first
    // and last points differ on purpose.
    const int x1[5] = {3, 646, 646, 4, 4}, y1[5] = {3, 4, 486, 486, 4};
    EXPECT_EQ(0, std::memcmp(o.pointX, x1, sizeof x1));
    EXPECT_EQ(0, std::memcmp(o.pointY, y1, sizeof y1));

    SelectionOutline s = SelectionFrameOutline(2, 185, 160, 120, true);
    EXPECT_EQ(s.pointX[1], 2 + 4 * 160 + 7);  // encloses all four pictures
    ASSERT_EQ(s.separators, 3);
    EXPECT_EQ(s.separatorX[0], 1 + 162);
    EXPECT_EQ(s.separatorX[2], 1 + 3 * 162);
    EXPECT_EQ(s.top, 184);
    EXPECT_EQ(s.bottom, 306);
}

TEST(BoardLogic, SnapshotHeaders)
{
    // A row of 650 pixels takes 1,950 bytes, padded to 1,952 for four-byte alignment; 490 rows
    // make 956,480, and the two headers add 14 + 40.
    EXPECT_EQ(kSnapshotImageBytes, 956480u);
    EXPECT_EQ(kSnapshotFileBytes, 956534u);
    uint8_t file[14];
    // The size passed in leaves out the file header, which the function adds itself: 956,520 + 14
    // = 956,534, stored low byte first as 76 98 0E 00.
    BuildBmpFileHeader(kBmpInfoHeaderBytes + kSnapshotImageBytes, file);
    const uint8_t fileExpected[14] = {'B', 'M', 0x76, 0x98, 0x0E, 0x00, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(file, fileExpected, 14));
    uint8_t info[40];
    BuildBmpInfoHeader(650, 490, kSnapshotImageBytes, info);
    // The height is stored positive (0x01EA = 490), which marks the rows as bottom-up.
    const uint8_t infoExpected[40] = {40, 0, 0,  0, 0x8A, 0x02, 0, 0, 0xEA, 0x01, 0,    0,
                                      1,  0, 24, 0, 0,    0,    0, 0, 0x40, 0x98, 0x0E, 0x00};
    EXPECT_EQ(0, std::memcmp(info, infoExpected, 40));
}

}  // namespace
