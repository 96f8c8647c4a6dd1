/*
 * Integer arithmetic between slider positions and pixels, and the choice of what to draw; no state
 * is kept between calls. Products are formed in 64 bits, so that a large range times a track
 * length does not overflow, and divisions truncate toward zero.
 */
#include "controls/SkinSliderLogic.h"

#include <cstdio>

namespace skin {

int SliderThumbLeft(int pos, int min, int max, int trackLength)
{
    const long long range = static_cast<long long>(max) - min;
    if (range == 0)
        return 0;
    return static_cast<int>(static_cast<long long>(pos) * trackLength / range);
}

int SliderPosFromX(int x, int min, int max, int trackLength)
{
    const long long range = static_cast<long long>(max) - min;
    if (range == 0 || trackLength == 0)
        return min;
    // With range 0 to 100 and a track of 200, x = 63 gives (63 - 13) * 100 / 200 = 25. The result
    // is not limited to the range: x = 0 gives -6.
    return static_cast<int>((static_cast<long long>(x) - kThumbHalf) * range / trackLength);
}

int SliderDragPos(int x, int grabOffset, int min, int max, int trackLength)
{
    // The grab offset decides only whether an end was passed; between the ends the thumb is
    // centred under the pointer.
    const int d = x - grabOffset;
    if (d < 0)
        return min;
    if (d > trackLength)
        return max;
    return SliderPosFromX(x, min, max, trackLength);
}

int SliderSelectionPx(int value, int max, int trackLength)
{
    if (max == 0)
        return kSelectionBias;
    return static_cast<int>(static_cast<long long>(trackLength) * value / max) + kSelectionBias;
}

int SliderClamp(int pos, bool clampToSelection, int lo, int hi)
{
    if (!clampToSelection)
        return pos;
    if (pos < lo)
        return lo;
    if (pos > hi)
        return hi;
    return pos;
}

int SliderThumbCell(bool enabled, bool dragging, bool hover)
{
    if (!enabled)
        return 0;
    if (dragging)
        return 3;
    if (hover)
        return 2;
    return 1;
}

std::vector<TrackCopy> SliderTrackCopies(int cx, int thumbLeft, int selStartPx, int selEndPx)
{
    // With cx 127, the thumb at 40 and the selection 24 to 94: plain 0 to 23 and 95 to 126, row 2
    // from 67 to 94, row 1 from 24 to 39.
    const int t = thumbLeft, a = selStartPx, b = selEndPx;
    const int thumbRight = t + kThumbWidth;
    std::vector<TrackCopy> copies;
    const int leftPlain = a < t ? a : t;
    if (leftPlain > 0)
        copies.push_back({0, 0, leftPlain});
    const int rightFrom = b > thumbRight ? b + 1 : thumbRight;
    if (cx - rightFrom > 0)
        copies.push_back({0, rightFrom, cx - rightFrom});
    if (b > thumbRight)
        copies.push_back({2, thumbRight, b - thumbRight + 1});
    if (a < t)
        copies.push_back({1, a, t - a});
    return copies;
}

std::string PercentText(int percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    return text;
}

int PercentSplit(int left, int right, int percent)
{
    return static_cast<int>(static_cast<long long>(right - left) * percent / 100);
}

}  // namespace skin
