/*
 * Checks the full-screen rules as plain calculations, without opening a window: what a key does,
 * where each pane's pictures land, which channels are shown and where the picture area sits on a
 * larger display. The layout test follows the view's own path, from PanePosition through Place to
 * PicturePlaces, so an error in any of these steps shows up as a wrong coordinate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/ViewChannels.h"
#include "display/ChannelPane.h"
#include "display/FullScreenLogic.h"

namespace {

// Virtual-key codes as Windows numbers them.
constexpr unsigned kShift = 0x10, kControl = 0x11, kAlt = 0x12, kEscape = 0x1B, kSpace = 0x20, kLeft = 0x25;
constexpr unsigned kLeftWin = 0x5B, kRightWin = 0x5C, kF1 = 0x70, kF4 = 0x73, kF5 = 0x74;

TEST(FullScreenKeys, LeaveKeysSplitKeysAndEverythingElse)
{
    // A control of 0 means the key selects no split. The numbers do not simply follow the keys: F3
    // gives 3041 and F4 gives 3040. Only the left Windows key leaves full screen; the right one
    // does nothing.
    struct Case {
        unsigned key;
        bool leave;
        unsigned control;
    } cases[] = {
        {kControl, true, 0},    {kEscape, true, 0}, {kLeftWin, true, 0},   {kF1, false, 3038}, {kF1 + 1, false, 3039},
        {kF1 + 2, false, 3041}, {kF4, false, 3040}, {kRightWin, false, 0}, {kShift, false, 0}, {kAlt, false, 0},
        {kF5, false, 0},        {'A', false, 0},    {'Q', false, 0},       {kLeft, false, 0},  {kSpace, false, 0},
        {0x0D, false, 0},       {0, false, 0},
    };
    for (const Case& c : cases) {
        FullScreenKey k = FullScreenKeyAction(c.key);
        EXPECT_EQ(k.leave, c.leave) << std::hex << c.key;
        EXPECT_EQ(k.splitControl, c.control) << std::hex << c.key;
    }
}

// The pictures of every pane of a layout, placed as the view places them, at their full-screen positions.
std::vector<PicturePoint> FullScreenPictures(SplitMode layout, int panes)
{
    std::vector<PicturePoint> all;
    for (int k = 0; k < panes; ++k) {
        CChannelPane pane;
        PanePoint p = PanePosition(layout, k);
        pane.Place(p.x, p.y);
        // One slide pane yields four pictures, so the buffer has room for four, and n tells how
        // many were filled in.
        PicturePoint out[4];
        int n = PicturePlaces(layout, pane.FullScreenX(), pane.FullScreenY(), out);
        all.insert(all.end(), out, out + n);
    }
    return all;
}

TEST(FullScreenLayout, EachSplitCentresTheBoardLayoutOnTheScreen)
{
    struct Case {
        SplitMode layout;
        int panes;
        int width, height;
        std::vector<PicturePoint> expected;
    };
    // Pictures lie two pixels apart, and the overhang is shared by both sides. Two of 320 take 642
    // of the 640 columns, so they start at -1; four of 160 take 646 and start at -3. The single
    // slide row is centred at (480 - 120) / 2 = 180.
    std::vector<PicturePoint> four, sixteen, slide;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            four.push_back({-1 + 322 * c, -1 + 242 * r});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            sixteen.push_back({-3 + 162 * c, -3 + 122 * r});
    for (int k = 0; k < 4; ++k)
        slide.push_back({-3 + 162 * k, 180});
    const Case cases[] = {
        {SPLIT_1, 1, 640, 480, {{0, 0}}},
        {SPLIT_4, 4, 320, 240, four},
        {SPLIT_16, 16, 160, 120, sixteen},
        {SPLIT_SLIDE, 1, 160, 120, slide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<PicturePoint> got = FullScreenPictures(c.layout, c.panes);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same k.
        ASSERT_EQ(got.size(), c.expected.size());
        int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].x, c.expected[k].x) << k;
            EXPECT_EQ(got[k].y, c.expected[k].y) << k;
            minX = std::min(minX, got[k].x);
            minY = std::min(minY, got[k].y);
            maxX = std::max(maxX, got[k].x + c.width);
            maxY = std::max(maxY, got[k].y + c.height);
        }
        // Whatever the layout, equal margins left and right, above and below.
        EXPECT_EQ(minX, kFullScreenWidth - maxX);
        EXPECT_EQ(minY, kFullScreenHeight - maxY);
    }
}

TEST(FullScreenLayout, OnlyTheDisplayedChannelsInIncreasingOrderAndNoneWhileIdle)
{
    struct Case {
        bool idle;
        // Bit k stands for channel k: 0x8421 has bits 0, 5, 10 and 15 set. While idle, the mask
        // does not matter.
        uint16_t mask;
        std::vector<int> expected;
    } cases[] = {
        {false, 0x0001, {0}},
        {false, 0x8421, {0, 5, 10, 15}},
        {false, 0xFFFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {false, 0x0000, {}},
        {true, 0xFFFF, {}},
        {true, 0x0004, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[16] = {};
        int n = FullScreenChannels(c.idle, c.mask, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.expected) << std::hex << c.mask << " idle " << c.idle;
    }
}

TEST(FullScreenLayout, OriginCentresOnADisplayThatKeptALargerMode)
{
    // The origin is half of what the display has to spare: (1280 - 640) / 2 = 320 and (1024 - 480)
    // / 2 = 272. A display smaller than the picture area, 600 x 400, gives 0 and not a negative
    // origin.
    struct Case {
        int width, height, x, y;
    } cases[] = {
        {640, 480, 0, 0}, {1280, 1024, 320, 272}, {800, 600, 80, 60}, {1920, 480, 640, 0}, {600, 400, 0, 0},
    };
    for (const Case& c : cases) {
        PicturePoint o = FullScreenOrigin(c.width, c.height);
        EXPECT_EQ(o.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(o.y, c.y) << c.width << "x" << c.height;
    }
}

}  // namespace
