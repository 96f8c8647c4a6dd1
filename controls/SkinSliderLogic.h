// Pixel arithmetic of the skinned slider and the percent bar. The slider's range is taken to start at 0 (the
// view sets it so); an empty range (max == min) or a selection on a zero maximum keeps everything at the start.
#pragma once

#include <string>
#include <vector>

namespace skin {

constexpr int kThumbWidth = 27;
constexpr int kThumbHeight = 17;
constexpr int kThumbHalf = 13;      // where the pointer sits in the thumb while it is placed
constexpr int kSelectionBias = 14;  // half the thumb plus one: where a selection end is drawn

inline int SliderTrackLength(int cx) { return cx - kThumbWidth; }

// Left edge of the thumb for position `pos`.
int SliderThumbLeft(int pos, int min, int max, int trackLength);

// Position under a click at x, the thumb centred under the pointer. An empty range gives min.
int SliderPosFromX(int x, int min, int max, int trackLength);

// Position while dragging with the thumb grabbed `grabOffset` pixels from its left edge: past either end of the
// track gives exactly the range's end.
int SliderDragPos(int x, int grabOffset, int min, int max, int trackLength);

// Pixel of a selection end `value` on a range with maximum `max`.
int SliderSelectionPx(int value, int max, int trackLength);

// A press strictly inside the thumb grabs it; elsewhere it moves the thumb.
inline bool SliderHitsThumb(int x, int thumbLeft) { return thumbLeft < x && x < thumbLeft + kThumbWidth; }

// Clamp into [lo, hi] when the slider clamps to its selection.
int SliderClamp(int pos, bool clampToSelection, int lo, int hi);

// Thumb strip cell: 0 disabled, 3 dragged, 2 pointer over, 1 normal.
int SliderThumbCell(bool enabled, bool dragging, bool hover);

// One copy from the track picture: row r (0 plain, 1 band left of the thumb, 2 band right of it), from x, w wide,
// to the same x in the control.
struct TrackCopy {
    int row, x, width;
};
// The track copies of one paint, in drawing order (the thumb follows them).
std::vector<TrackCopy> SliderTrackCopies(int cx, int thumbLeft, int selStartPx, int selEndPx);

// Percent bar: the text ("45%") and where the bar ends in a client rectangle from left to right.
std::string PercentText(int percent);
int PercentSplit(int left, int right, int percent);

}  // namespace skin
