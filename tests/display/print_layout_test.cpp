// The printed page's geometry and the print-contents dialog's choices, as tables of cases.
#include "display/PrintLayout.h"
#include "ViewVocabulary.h"

#include <gtest/gtest.h>

#include <ostream>

// Works out, as plain arithmetic without a window, where the parts of a page and its channel
// pictures land and which dialog choices are open. A resolution first becomes a whole-number scale
// for each axis, and the layouts multiply fixed page units by it, so most expected numbers are
// units times scale. Board fills the picture input from a split and a channel mask, and a test
// then sets the choice, enlargement or ring slot it needs. The stream operators stand outside the
// anonymous namespace so that gtest can find them by the printed type when a comparison fails.
std::ostream& operator<<(std::ostream& os, const PrintRect& r)
{
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
std::ostream& operator<<(std::ostream& os, const PrintPoint& p) { return os << "(" << p.x << "," << p.y << ")"; }
// The flags print as 0 or 1, enabled before checked: a ticked but disabled Enlarge reads "enl 01".
std::ostream& operator<<(std::ostream& os, const PrintChoiceState& s)
{
    return os << "sel " << s.selectedEnabled << s.selectedChecked << " cur " << s.currentEnabled << s.currentChecked
              << " enl " << s.enlargeEnabled << s.enlargeChecked;
}

namespace {

TEST(PrintLayout, ScaleIsHundredthsOfAnInchRoundedDownAndNeverZero)
{
    const struct {
        int dpiX, dpiY, sx, sy;
    } cases[] = {
        {300, 300, 3, 3}, {360, 360, 3, 3}, {600, 600, 6, 6}, {600, 300, 6, 3}, {199, 1200, 1, 12},
        {100, 100, 1, 1}, {96, 72, 1, 1},   {0, 0, 1, 1},     {-5, 50, 1, 1},
    };
    // The division drops the remainder, so 199 dpi gives 1 and 360 gives 3. Below 100 it would
    // give 0 and collapse the whole page to a point, hence the floor of 1, which also takes in
    // zero and negative resolutions.
    for (const auto& c : cases) {
        PrintScale s = PrintScaleForDpi(c.dpiX, c.dpiY);
        EXPECT_EQ(s.sx, c.sx) << c.dpiX;
        EXPECT_EQ(s.sy, c.sy) << c.dpiY;
    }
}

TEST(PrintLayout, PageElementsOnA600By300DpiPage)
{
    // Different scales across and down show which factor each coordinate takes.
    const PrintScale s = {6, 3};
    const PrintRect draw = {0, 0, 5100, 3300};
    const PrintPageLayout p = LayoutPrintPage(s, draw);
    EXPECT_EQ(p.title, (PrintRect{0, 150, 5100, 300}));
    // Bullets span 80 to 94 units across and 153 to 167 down: 80 x 6 = 480, 153 x 3 = 459. Each
    // next one is 40 units lower, so the third starts at 233 x 3 = 699.
    EXPECT_EQ(p.bullets[0], (PrintRect{480, 459, 564, 501}));
    EXPECT_EQ(p.bullets[2], (PrintRect{480, 699, 564, 741}));
    const PrintPoint labels[3] = {{624, 450}, {624, 570}, {624, 690}};
    const PrintPoint values[3] = {{1380, 450}, {1380, 570}, {1380, 690}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.labels[i], labels[i]) << i;
        EXPECT_EQ(p.values[i], values[i]) << i;
    }
    EXPECT_EQ(p.memoBox, (PrintRect{360, 2520, 4320, 3240}));
    EXPECT_EQ(p.memoCorner, (PrintPoint{120, 60}));
    EXPECT_EQ(p.memoLabel, (PrintPoint{480, 2490}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.memoLines[i], (PrintPoint{600, (880 + 40 * i) * 3})) << i;
    // The footer is measured up from the rectangle's bottom, not down from the top: the line is 20
    // units above it (3300 - 60 = 3240) and the text band 17 units above it (3300 - 51 = 3249).
    EXPECT_EQ(p.footerLineFrom, (PrintPoint{0, 3240}));
    EXPECT_EQ(p.footerLineTo, (PrintPoint{5100, 3240}));
    EXPECT_EQ(p.footer, (PrintRect{0, 3249, 4320, 3300}));
    // Font heights and pen widths take the across scale: 40 x 6 = 240 for the title, 20 x 6 = 120
    // for the text, 10 x 6 = 60 for the box pen.
    EXPECT_EQ(p.titleFontHeight, 240);
    EXPECT_EQ(p.textFontHeight, 120);
    EXPECT_EQ(p.footerFontHeight, 72);
    EXPECT_EQ(p.boxPenWidth, 60);
    EXPECT_EQ(p.memoPenWidth, 12);
}

TEST(PrintLayout, TitleAndFooterFollowTheDrawingRectangle)
{
    const PrintPageLayout p = LayoutPrintPage({3, 3}, {40, 20, 2500, 3250});
    EXPECT_EQ(p.title, (PrintRect{40, 150, 2500, 300}));  // the band's height is the page's, not the rectangle's
    EXPECT_EQ(p.footerLineFrom, (PrintPoint{40, 3190}));
    EXPECT_EQ(p.footerLineTo, (PrintPoint{2500, 3190}));
    // Left and bottom come from the rectangle, but the right edge stays at 720 units, 720 x 3 =
    // 2160, whatever the rectangle's width.
    EXPECT_EQ(p.footer, (PrintRect{40, 3199, 2160, 3250}));
}

// Builds the input for one split. Choice, enlargement and ring slots stay zero, so a caller that
// needs them sets them on the returned copy.
PrintPictureInput Board(int split, uint16_t displayed, uint16_t selected)
{
    PrintPictureInput in = {};
    in.split = split;
    in.displayedMask = displayed;
    in.selectedChannel = selected;
    switch (split) {
    case SPLIT_1:
        in.paneWidth = 640, in.paneHeight = 480;
        break;
    case SPLIT_4:
        in.paneWidth = 320, in.paneHeight = 240;
        break;
    default:
        in.paneWidth = 160, in.paneHeight = 120;
        break;
    }
    // The k-th displayed channel at layout position k, as the split handlers place them.
    int k = 0;
    for (int ch = 0; ch < 16; ++ch) {
        // Channels that are not displayed, and the one channel of the 1-split, keep this corner of
        // (5, 5).
        in.boardX[ch] = in.boardY[ch] = 5;
        if (!(displayed & (1u << ch)))
            continue;
        if (split == SPLIT_4)
            in.boardX[ch] = 4 + 322 * (k % 2), in.boardY[ch] = 4 + 242 * (k / 2);
        if (split == SPLIT_16)
            in.boardX[ch] = 2 + 162 * (k % 4), in.boardY[ch] = 2 + 122 * (k / 4);
        if (split == SPLIT_SLIDE)
            in.boardX[ch] = 2, in.boardY[ch] = 185;
        // Counts displayed channels only: with mask 0x00F0 channel 4 takes position 0 and channel
        // 5 position 1.
        ++k;
    }
    return in;
}

TEST(PrintLayout, PictureBoxForEachLayoutAndChoice)
{
    // At scale 1 the expected rectangles read directly in page units. A single picture is 320 x
    // 240 in a box 10 units larger on each side, or 640 x 480 when enlarged. Current channels sit
    // at their board corner plus (65, 285), so a 4-split's first picture starts at (69, 289).
    const PrintScale one = {1, 1};
    const struct {
        const char* name;
        PrintPictureInput in;
        bool current, enlarge;
        PrintRect box;
        int count;
        int firstChannel;
        PrintRect firstDest;
    } cases[] = {
        {"1-split", Board(SPLIT_1, 0x0004, 0xFFFF), false, false, {225, 395, 565, 655}, 1, 2, {235, 405, 555, 645}},
        {"1-split enlarged",
         Board(SPLIT_1, 0x0004, 0xFFFF),
         false,
         true,
         {60, 280, 720, 780},
         1,
         2,
         {70, 290, 710, 770}},
        {"4-split selected", Board(SPLIT_4, 0x000F, 3), false, false, {225, 395, 565, 655}, 1, 3, {235, 405, 555, 645}},
        {"4-split selected enlarged",
         Board(SPLIT_4, 0x000F, 1),
         false,
         true,
         {60, 280, 720, 780},
         1,
         1,
         {70, 290, 710, 770}},
        {"4-split current", Board(SPLIT_4, 0x00F0, 5), true, true, {60, 280, 720, 780}, 4, 4, {69, 289, 389, 529}},
        {"16-split current",
         Board(SPLIT_16, 0xFFFF, 0xFFFF),
         true,
         false,
         {60, 280, 720, 780},
         16,
         0,
         {67, 287, 227, 407}},
        {"current with nothing displayed", Board(SPLIT_4, 0, 0xFFFF), true, false, {60, 280, 720, 780}, 0, -1, {}},
        {"slide ignores enlarge",
         Board(SPLIT_SLIDE, 0x0100, 8),
         false,
         true,
         {60, 460, 720, 594},
         4,
         8,
         {67, 467, 227, 587}},
        {"no channel at all", Board(SPLIT_4, 0, 0xFFFF), false, false, {225, 395, 565, 655}, 0, -1, {}},
    };
    for (const auto& c : cases) {
        PrintPictureInput in = c.in;
        in.currentChannels = c.current;
        in.enlarge = c.enlarge;
        const PrintPictureLayout out = LayoutPrintPictures(in, one);
        EXPECT_EQ(out.box, c.box) << c.name;
        ASSERT_EQ(out.count, c.count) << c.name;
        // With no picture there is nothing at index 0 to compare, so the -1 and the empty
        // rectangle in those rows are only placeholders. The box is still expected.
        if (c.count) {
            EXPECT_EQ(out.pictures[0].channel, c.firstChannel) << c.name;
            EXPECT_EQ(out.pictures[0].dest, c.firstDest) << c.name;
        }
    }
}

TEST(PrintLayout, CurrentChannelsRepeatTheBoardLayoutInIncreasingOrder)
{
    // Bits 0, 5, 10 and 15 are set, so these four channels close up into the first row of the
    // 16-split instead of keeping the places of their numbers.
    PrintPictureInput in = Board(SPLIT_16, 0x8421, 0xFFFF);
    in.currentChannels = true;
    const PrintPictureLayout out = LayoutPrintPictures(in, {6, 6});
    // The 600 dpi box: 3,960 x 3,000 device points from (360, 1,680).
    EXPECT_EQ(out.box, (PrintRect{360, 1680, 4320, 4680}));
    ASSERT_EQ(out.count, 4);
    const int channels[4] = {0, 5, 10, 15};
    for (int k = 0; k < 4; ++k) {
        const PrintPicture& p = out.pictures[k];
        EXPECT_EQ(p.channel, channels[k]);
        // Pictures outside the slide strip carry slot -1, as they have no ring slot of their own.
        EXPECT_EQ(p.slot, -1);
        const int x = 2 + 162 * k, y = 2;  // positions 0-3 of the 16-split
        EXPECT_EQ(p.dest, (PrintRect{(x + 65) * 6, (y + 285) * 6, (x + 65 + 160) * 6, (y + 285 + 120) * 6})) << k;
    }
}

TEST(PrintLayout, SlideStripRunsFromTheOldestRingSlot)
{
    const struct {
        int ringSlot;
        int slots[4];
    } cases[] = {{0, {0, 1, 2, 3}}, {1, {1, 2, 3, 0}}, {3, {3, 0, 1, 2}}, {7, {3, 0, 1, 2}}};
    for (const auto& c : cases) {
        PrintPictureInput in = Board(SPLIT_SLIDE, 0x0002, 0xFFFF);
        // Picture k comes from slot (ring slot + k) modulo 4. A value of 7 wraps to 3 and gives 3,
        // 0, 1, 2, so an out-of-range slot never reaches past the four stored pictures.
        in.ringSlot[1] = c.ringSlot;
        const PrintPictureLayout out = LayoutPrintPictures(in, {3, 3});
        ASSERT_EQ(out.count, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(out.pictures[k].channel, 1);
            EXPECT_EQ(out.pictures[k].slot, c.slots[k]) << c.ringSlot << " " << k;
            EXPECT_EQ(out.pictures[k].dest, (PrintRect{(67 + 162 * k) * 3, 467 * 3, (227 + 162 * k) * 3, 587 * 3}));
        }
    }
}

TEST(PrintLayout, PrintedChannelIsTheSelectionElseTheLowestDisplayed)
{
    // A selection below 16 wins even when that channel is not displayed, as with channel 4 under
    // mask 0x0003. Both 0xFFFF and 16 count as no selection, and then the lowest set bit decides,
    // or -1 if there is none.
    const struct {
        uint16_t selected, displayed;
        int channel;
    } cases[] = {{4, 0x0003, 4}, {0xFFFF, 0x0030, 4}, {0xFFFF, 0x8000, 15}, {0xFFFF, 0, -1}, {16, 0x0100, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintedChannel(c.selected, c.displayed), c.channel) << c.selected << " " << c.displayed;
}

TEST(PrintChoices, OpeningStateByLayoutSelectionAndSavedChoice)
{
    using S = PrintChoiceState;
    // The saved choice, 1 for current channels, counts only in a multi-pane split with a
    // selection; without one, current channels is ticked even if 0 was saved. Enlarge keeps its
    // saved tick in every row and only its enabling changes.
    const struct {
        const char* name;
        int split;
        uint16_t selected;
        int printCh;
        bool enlarge;
        S state;
    } cases[] = {
        // selectedEnabled, selectedChecked, currentEnabled, currentChecked, enlargeEnabled, enlargeChecked
        {"1-split", SPLIT_1, 0, 1, true, S{false, false, false, false, true, true}},
        {"1-split no enlarge", SPLIT_1, 0xFFFF, 0, false, S{false, false, false, false, true, false}},
        {"slide", SPLIT_SLIDE, 2, 0, true, S{false, false, false, false, false, true}},
        {"4-split no selection", SPLIT_4, 0xFFFF, 0, true, S{false, false, true, true, false, true}},
        {"16-split no selection", SPLIT_16, 0xFFFF, 1, false, S{false, false, true, true, false, false}},
        {"4-split selection, current saved", SPLIT_4, 1, 1, false, S{true, false, true, true, false, false}},
        {"4-split selection, selected saved", SPLIT_4, 1, 0, true, S{true, true, true, false, true, true}},
        {"16-split selection, current saved", SPLIT_16, 9, 1, true, S{true, false, true, true, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialPrintChoices(c.split, c.selected, c.printCh, c.enlarge), c.state) << c.name;
}

TEST(PrintChoices, ClicksSwapTheRadiosAndEnlargeFollowsSelectedChannel)
{
    // Enlarge starts ticked but disabled here. The clicks change whether it is enabled and leave
    // the tick, so returning to the selected channel brings the earlier choice back.
    PrintChoiceState s = InitialPrintChoices(SPLIT_4, 1, 1, true);
    EXPECT_TRUE(PrintsCurrentChannels(s));
    s = ClickPrintChoice(s, false);
    EXPECT_EQ(s, (PrintChoiceState{true, true, true, false, true, true}));
    EXPECT_FALSE(PrintsCurrentChannels(s));
    s = ClickPrintChoice(s, true);
    EXPECT_EQ(s, (PrintChoiceState{true, false, true, true, false, true}));
    EXPECT_TRUE(PrintsCurrentChannels(s));
    // A checked but disabled Current Channels does not print every channel.
    s.currentEnabled = false;
    EXPECT_FALSE(PrintsCurrentChannels(s));
}

}  // namespace
