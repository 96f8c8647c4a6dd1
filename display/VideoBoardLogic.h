// The picture area's decisions that need no window: pane sizes, which pane a click hits, pane states and
// captions, the selection frame's outline, the buttons a selection enables, and the snapshot file's header.
#pragma once

#include <cstdint>
#include <string>

enum PaneState : uint16_t {
    PANE_DISCONNECTED = 0,
    PANE_LOGIN = 1,
    PANE_CONNECTED = 2,
    PANE_NOT_RECORDING = 3,
    PANE_ABSENT = 4,
};

constexpr int kBoardWidth = 650;
constexpr int kBoardHeight = 490;
constexpr uint16_t kNoChannel = 0xFFFF;

// Pane picture size of a layout; false (size untouched) for a value that is not a layout.
bool PaneSizeForSplit(int split, int* width, int* height);

// Position index of the pane under board point (x, y) for a layout with w x h pictures; -1 when the layout
// value is none of the four.
int PanePositionIndex(int split, int x, int y, int w, int h);

// The channel with rank n among the set bits of mask (counting from bit 0), or -1 when there are fewer.
int ChannelAtRank(uint16_t mask, int n);

// State of a displayed channel's pane. siteState is the site entry's state (0-2); outside Remote View every
// pane counts as connected.
PaneState ComputePaneState(bool remoteView, bool present, bool available, int siteState);

// Caption text of a state ("" for none); dvrChannel is the recorder's channel number plus 1.
std::string PaneCaption(PaneState state, const char* siteName, int dvrChannel);

// Frame colour (0x00BBGGRR) of the selected pane's state; -1 for the device context's default pen.
int32_t SelectionFrameColour(uint16_t state);

struct BoardRect {
    int left, top, right, bottom;
};

// The 35-pixel caption band at the foot of the pane at (x, y) with w x h pictures.
BoardRect CaptionRect(int x, int y, int w, int h);

// The selection frame: five polyline points and, in Slide, three separators at separatorX[0..2] from top to
// bottom.
struct SelectionOutline {
    int pointX[5], pointY[5];
    int separators;
    int separatorX[3];
    int top, bottom;
};
SelectionOutline SelectionFrameOutline(int x, int y, int w, int h, bool slide);

// What the Remote View buttons become when a pane is selected.
struct SelectionEnables {
    bool siteConnect, setup, information, ptz;
};
SelectionEnables EnablesForSelection(uint16_t state, int decoderKind, int loginParameter, bool running);

// A click's effect on the selection.
enum SelectionAction { SELECT_NOTHING = 0, SELECT_DESELECT = 1, SELECT_CHANNEL = 2 };
struct SelectionChange {
    SelectionAction action;
    int channel;  // the channel deselected or selected
};
SelectionChange DecideSelection(int split, int x, int y, int w, int h, uint16_t displayedMask, uint16_t presentMask,
                                uint16_t selectedChannel);

// Snapshot file: the 14-byte file header before a packed DIB of dibBytes bytes.
constexpr uint32_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpInfoHeaderBytes = 40;
constexpr uint32_t SnapshotRowBytes(uint32_t width) { return (width * 3 + 3) & ~3u; }
constexpr uint32_t kSnapshotImageBytes = SnapshotRowBytes(kBoardWidth) * kBoardHeight;
constexpr uint32_t kSnapshotFileBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + kSnapshotImageBytes;
void BuildBmpFileHeader(uint32_t dibBytes, uint8_t out[kBmpFileHeaderBytes]);
// The 40-byte header of a 24-bit bottom-up BI_RGB picture; imageBytes 0 leaves biSizeImage for GDI to fill.
void BuildBmpInfoHeader(int32_t width, int32_t height, uint32_t imageBytes, uint8_t out[kBmpInfoHeaderBytes]);
