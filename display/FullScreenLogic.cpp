/*
 * Answers full screen's questions with plain arithmetic on its arguments, keeping no state between
 * calls. Key codes become a leave flag or a split control id, and masks and sizes become channel
 * lists and pixel positions.
 */
#include "display/FullScreenLogic.h"

#include "ViewVocabulary.h"

namespace {
// Virtual-key codes, so that this file needs no Windows header.
constexpr unsigned kVkControl = 0x11, kVkEscape = 0x1B, kVkLeftWin = 0x5B;
constexpr unsigned kVkF1 = 0x70, kVkF2 = 0x71, kVkF3 = 0x72, kVkF4 = 0x73;
// A 160-pixel frame and a gap of 2: a pane at x = 0 has its frames at 0, 162, 324 and 486.
constexpr int kSlideStep = 162;
}  // namespace

FullScreenKey FullScreenKeyAction(unsigned virtualKey)
{
    switch (virtualKey) {
    case kVkControl:
    case kVkEscape:
    case kVkLeftWin:
        return {true, 0};
    case kVkF1:
        return {false, ID_SPLIT_1};
    case kVkF2:
        return {false, ID_SPLIT_4};
    case kVkF3:
        return {false, ID_SPLIT_16};
    case kVkF4:
        return {false, ID_SLIDE};
    default:
        return {false, 0};
    }
}

int PicturePlaces(int split, int x, int y, PicturePoint out[4])
{
    // Outside Slide only out[0] is written.
    if (split != SPLIT_SLIDE) {
        out[0] = {x, y};
        return 1;
    }
    for (int k = 0; k < 4; ++k)
        out[k] = {x + kSlideStep * k, y};
    return 4;
}

int FullScreenChannels(bool idle, uint16_t displayedMask, uint8_t out[16])
{
    if (idle)
        return 0;
    int n = 0;
    for (int ch = 0; ch < 16; ++ch)
        if (displayedMask & (1u << ch))
            out[n++] = static_cast<uint8_t>(ch);
    return n;
}

PicturePoint FullScreenOrigin(int screenWidth, int screenHeight)
{
    // A 800 x 600 screen gives (80, 60); a smaller screen gives 0, never a negative origin.
    int x = screenWidth > kFullScreenWidth ? (screenWidth - kFullScreenWidth) / 2 : 0;
    int y = screenHeight > kFullScreenHeight ? (screenHeight - kFullScreenHeight) / 2 : 0;
    return {x, y};
}
