// Full screen's decisions that need no window: what a key does, where a pane's pictures go, which channels a
// repaint draws, and where the 640 x 480 layout sits on the screen the display mode left.
#pragma once

#include <cstdint>

constexpr int kFullScreenWidth = 640;
constexpr int kFullScreenHeight = 480;

// A key pressed in full screen: leave it, or send the view a split control message (0: none).
struct FullScreenKey {
    bool leave;
    unsigned splitControl;
};
FullScreenKey FullScreenKeyAction(unsigned virtualKey);

struct PicturePoint {
    int x, y;
};

// Top-left corners of the pictures of a pane placed at (x, y): one, or in Slide its four frames side by side,
// oldest first. Returns the count.
int PicturePlaces(int split, int x, int y, PicturePoint out[4]);

// The channels a full-screen repaint draws, in increasing order: none while the view is idle. Returns the count.
int FullScreenChannels(bool idle, uint16_t displayedMask, uint8_t out[16]);

// Where the 640 x 480 layout's (0, 0) lies on a screen of width x height: centred when the display kept a larger
// mode, at the corner otherwise.
PicturePoint FullScreenOrigin(int screenWidth, int screenHeight);
