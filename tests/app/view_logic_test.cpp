/*
 * Checks the view's decision functions against tables of fixed inputs: which channels a split
 * shows next, where its panes go, which camera command a direction gives, and what each mode does
 * to a control. No window is opened; the functions get their state as arguments. Channel masks
 * hold channel 1 in bit 0 and channel 16 in bit 15. Walk feeds each chosen mask back in as the
 * displayed one, so whole cycles can be compared with a list.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/ViewChannels.h"
#include "app/ViewModes.h"

namespace {

// Presses one split handler n times, each from the state the last press left.
std::vector<uint16_t> Walk(SplitMode layout, int startSplit, uint16_t displayed, uint16_t available, int n)
{
    // The message mask passed below is 0, so the choice rests on the displayed and available
    // masks. The first press comes from startSplit, the later ones from the layout itself, as when
    // a user presses the same button again.
    std::vector<uint16_t> shown;
    int split = startSplit;
    for (int i = 0; i < n; ++i) {
        displayed = ChooseDisplayedMask(layout, split, 0, displayed, available);
        split = layout;
        shown.push_back(displayed);
    }
    return shown;
}

TEST(SplitWalk, SingleChannelAndSlideWalkTheAvailableChannelsAndWrap)
{
    // With 0x0005, channels 1 and 3 are available. The first press arrives from the quad split and
    // takes the lowest of them, 0x0001; the next gives 0x0004, and the one after wraps to 0x0001.
    // A single available channel, as in 0x8000, follows itself.
    struct Case {
        SplitMode layout;
        uint16_t available;
        std::vector<uint16_t> expected;
    } cases[] = {
        {SPLIT_1, 0x0005, {0x0001, 0x0004, 0x0001, 0x0004}},
        {SPLIT_SLIDE, 0x0005, {0x0001, 0x0004, 0x0001}},
        {SPLIT_1, 0x8000, {0x8000, 0x8000, 0x8000}},
        {SPLIT_1, 0x8001, {0x0001, 0x8000, 0x0001}},
        {SPLIT_1, 0xFFFF, {0x0001, 0x0002, 0x0004, 0x0008}},
        {SPLIT_SLIDE, 0x0F00, {0x0100, 0x0200, 0x0400, 0x0800, 0x0100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.layout, SPLIT_4, 0x000F, c.available, (int)c.expected.size()), c.expected)
            << "layout " << c.layout << " available " << std::hex << c.available;
}

TEST(SplitWalk, QuadWalkSkipsGroupsWithoutAnAvailableChannel)
{
    // Coming from a single channel, the walk starts at the first group, 0x000F. The fifth group,
    // 0x1111, takes one channel from each of the four others, and the cycle closes after it.
    EXPECT_EQ(Walk(SPLIT_4, SPLIT_1, 0x0001, 0xFFFF, 6),
              (std::vector<uint16_t>{0x000F, 0x00F0, 0x0F00, 0xF000, 0x1111, 0x000F}));
    // Channels 9 to 12 only: 0xF000 is skipped, then 0x000F and 0x00F0.
    EXPECT_EQ(Walk(SPLIT_4, SPLIT_16, 0xFFFF, 0x0F00, 3), (std::vector<uint16_t>{0x0F00, 0x1111, 0x0F00}));
    // Channel 2 alone: 0x1111 never holds it.
    EXPECT_EQ(Walk(SPLIT_4, SPLIT_1, 0x0002, 0x0002, 3), (std::vector<uint16_t>{0x000F, 0x000F, 0x000F}));
    // A mask given by SplitForMask walks on by four bits, then joins the cycle.
    EXPECT_EQ(NextQuadGroup(0x0003, 0xFFFF), 0x0030);
    EXPECT_EQ(NextQuadGroup(0x3000, 0x000F), 0x1111);  // falls off to 0x1111, which holds channel 1
    // The same fall to 0x1111, but that group holds channels 1, 5, 9 and 13. With channel 2 alone
    // available it is passed over for 0x000F.
    EXPECT_EQ(NextQuadGroup(0x3000, 0x0002), 0x000F);
}

TEST(SplitWalk, NothingAvailableChoosesNothingAndSixteenSplitShowsAll)
{
    // With no channel available the searches must end with 0 instead of going round without a hit.
    EXPECT_EQ(NextChannel(0x0001, 0), 0);
    EXPECT_EQ(NextQuadGroup(0x000F, 0), 0);
    EXPECT_EQ(FirstQuadGroup(0), 0);
    EXPECT_EQ(NextChannel(0, 0x0010), 0x0010);  // no displayed channel starts at channel 1

    // The sixteen split takes all panes even with nothing available, whichever split was shown
    // before.
    EXPECT_EQ(ChooseDisplayedMask(SPLIT_16, SPLIT_NONE, 0, 0, 0), 0xFFFF);
    EXPECT_EQ(ChooseDisplayedMask(SPLIT_16, SPLIT_16, 0, 0xFFFF, 0), 0xFFFF);
}

TEST(SplitWalk, AMessageMaskWinsExceptForSlide)
{
    EXPECT_EQ(ChooseDisplayedMask(SPLIT_1, SPLIT_1, 0x0020, 0x0001, 0xFFFF), 0x0020);
    // The mask from the message is taken as given: 0x00F0 is shown although channel 1 alone is
    // available.
    EXPECT_EQ(ChooseDisplayedMask(SPLIT_4, SPLIT_NONE, 0x00F0, 0, 0x0001), 0x00F0);
    EXPECT_EQ(ChooseDisplayedMask(SPLIT_16, SPLIT_4, 0x001F, 0x000F, 0xFFFF), 0x001F);
    // The slide drops the message's 0x0020 and starts at the lowest available channel: 0x0006
    // gives 0x0002.
    EXPECT_EQ(ChooseDisplayedMask(SPLIT_SLIDE, SPLIT_4, 0x0020, 0x000F, 0x0006), 0x0002);
}

TEST(SplitForMask, LayoutByNumberOfChannels)
{
    // The number of set bits decides, not their position: none gives no message, one the single
    // view, two to four the quad, five or more the sixteen split. So 0x1001, with channels from
    // two different groups, is still a quad.
    struct Case {
        uint16_t mask;
        unsigned message;
    } cases[] = {
        {0x0000, 0},          {0x0001, ID_SPLIT_1}, {0x8000, ID_SPLIT_1},  {0x0003, ID_SPLIT_4},
        {0x1001, ID_SPLIT_4}, {0x00F0, ID_SPLIT_4}, {0x001F, ID_SPLIT_16}, {0xFFFF, ID_SPLIT_16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitMessageForMask(c.mask), c.message) << std::hex << c.mask;
}

TEST(Placement, PositionsFitThePictureArea)
{
    // The pane index k counts along the rows. In the sixteen split a column is 162 wide and a row
    // 122 high, from an origin of 2: pane 10 is column 2 of row 2, so x is 2 + 2 * 162 = 326 and y
    // is 2 + 2 * 122 = 246. A single view ignores k.
    struct Case {
        SplitMode layout;
        int k, x, y;
    } cases[] = {
        {SPLIT_1, 0, 5, 5},    {SPLIT_1, 3, 5, 5},     {SPLIT_4, 0, 4, 4},       {SPLIT_4, 1, 326, 4},
        {SPLIT_4, 2, 4, 246},  {SPLIT_4, 3, 326, 246}, {SPLIT_SLIDE, 0, 2, 185}, {SPLIT_16, 0, 2, 2},
        {SPLIT_16, 3, 488, 2}, {SPLIT_16, 4, 2, 124},  {SPLIT_16, 10, 326, 246}, {SPLIT_16, 15, 488, 368},
    };
    for (const Case& c : cases) {
        PanePoint p = PanePosition(c.layout, c.k);
        EXPECT_EQ(p.x, c.x) << c.layout << "/" << c.k;
        EXPECT_EQ(p.y, c.y) << c.layout << "/" << c.k;
    }
    // 16-split with channels 1 to 5: the fifth opens the second row.
    EXPECT_EQ(PanePosition(SPLIT_16, 4).x, 2);
}

TEST(Camera, CommandPerModeAndDirection)
{
    const uint16_t N = PTZCMD_NONE;
    // The commands are indexed by PtzDirection. Zoom answers to the up and down pair and focus to
    // the left and right pair; the other two directions give no command.
    struct Case {
        int mode;
        uint16_t pressed[4];
    } cases[] = {
        {PTZ_PAN_TILT, {0x0401, 0x0402, 0x0403, 0x0404}},
        {PTZ_ZOOM, {0x0405, 0x0406, N, N}},
        {PTZ_FOCUS, {N, N, 0x0407, 0x0408}},
        {PTZ_NONE, {N, N, N, N}},
    };
    for (const Case& c : cases)
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(PtzCommandFor(c.mode, (PtzDirection)d, false), c.pressed[d]) << c.mode << "/" << d;
            // With true as the last argument the result is 0x0409 whatever the mode and direction,
            // even where false gives no command.
            EXPECT_EQ(PtzCommandFor(c.mode, (PtzDirection)d, true), 0x0409) << c.mode << "/" << d;
        }
}

TEST(Camera, DirectionButtonsPerMode)
{
    // Bit d of the result stands for direction d, so the pan and tilt mode sets all four bits.
    EXPECT_EQ(DirectionButtonsEnabled(PTZ_PAN_TILT), 0xFu);
    EXPECT_EQ(DirectionButtonsEnabled(PTZ_ZOOM), (1u << PTZ_UP) | (1u << PTZ_DOWN));
    EXPECT_EQ(DirectionButtonsEnabled(PTZ_FOCUS), (1u << PTZ_LEFT) | (1u << PTZ_RIGHT));
    EXPECT_EQ(DirectionButtonsEnabled(PTZ_NONE), 0u);
    // A button is enabled in a mode exactly when it has a command there.
    for (int mode = PTZ_PAN_TILT; mode <= PTZ_FOCUS; ++mode)
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ((DirectionButtonsEnabled(mode) >> d) & 1u,
                      PtzCommandFor(mode, (PtzDirection)d, false) != PTZCMD_NONE ? 1u : 0u);
}

TEST(ControlSets, EachModeTouchesItsControls)
{
    const ControlAction U = CTRL_UNTOUCHED, X = CTRL_UNCHECK, D = CTRL_DISABLE, B = CTRL_FOLLOW;
    // One row holds what each of the four sets does to one control, so a changed set shows up as a
    // single differing column.
    struct Case {
        unsigned id;
        ControlAction idle, live, remote, local;
    } cases[] = {
        {3008, X, U, U, U},
        {3010, X, U, U, U},
        {3038, D, B, B, B},
        {3041, D, B, B, B},
        {3012, D, U, U, U},
        {3013, D, U, U, U},
        {3017, D, U, U, U},
        {3101, D, B, U, U},
        {3102, D, D, U, U},
        {3103, D, D, U, U},
        {3104, D, D, U, U},
        {3106, D, D, U, U},
        {3107, D, D, U, U},
        {3110, D, D, U, U},
        {3111, D, D, U, U},
        {3201, D, U, B, B},
        {3204, D, U, B, B},
        {3208, D, U, B, B},
        {3211, D, U, B, B},
        {3212, D, U, B, B},
        {3213, D, U, D, D},
        {3214, D, U, U, U},
        {3021, D, U, U, U},
        {3036, D, U, U, U},
        // Controls no set speaks of.
        {3005, U, U, U, U},
        {3007, U, U, U, U},
        {3011, U, U, U, U},
        {3014, U, U, U, U},
        {3016, U, U, U, U},
        {3037, U, U, U, U},
        {3042, U, U, U, U},
        {3202, U, U, U, U},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlActionFor(SET_IDLE, c.id), c.idle) << c.id;
        EXPECT_EQ(ControlActionFor(SET_LIVE, c.id), c.live) << c.id;
        EXPECT_EQ(ControlActionFor(SET_REMOTE_PLAYBACK, c.id), c.remote) << c.id;
        EXPECT_EQ(ControlActionFor(SET_LOCAL_PLAYBACK, c.id), c.local) << c.id;
    }
}

TEST(ControlSets, TheIdListHoldsEveryControlOnceAndOnlyThoseTheSetsTouch)
{
    int count = 0;
    // Copying the list into a set drops duplicates, so equal sizes prove that no id is listed
    // twice.
    const unsigned* ids = ControlSetIds(&count);
    std::set<unsigned> seen(ids, ids + count);
    EXPECT_EQ((int)seen.size(), count);
    // Both directions are checked over ids 3000 to 3299: a listed id must be touched by at least
    // one set, and an unlisted one by none. The inner loop needs the set values to run on from
    // SET_IDLE to SET_LOCAL_PLAYBACK.
    for (unsigned id = 3000; id < 3300; ++id) {
        bool touched = false;
        for (int set = SET_IDLE; set <= SET_LOCAL_PLAYBACK; ++set)
            touched |= ControlActionFor((ControlSet)set, id) != CTRL_UNTOUCHED;
        EXPECT_EQ(touched, seen.count(id) == 1) << id;
    }
}

}  // namespace
