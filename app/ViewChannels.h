// Channel selection, split layouts and camera control of the main view, without windows: which channels a split
// shows and where each pane goes, what a channel button, Play/Pause, Setup and the camera buttons do, and which
// camera command a direction button sends. The view's handlers run these over its fields and surface.
#pragma once
#include <cstdint>

#include "ViewVocabulary.h"
#include "app/ViewControl.h"

// ---- Which channels a split shows, and where ----------------------------------------------------------------

// The mask shifted left one channel at a time, starting again at channel 1 when it falls off, until it shares a
// channel with available. 0 when available is 0.
uint16_t NextChannel(uint16_t displayed, uint16_t available);

// The 4-split walk 0x000F, 0x00F0, 0x0F00, 0xF000, 0x1111, 0x000F..., skipping groups with no available channel;
// from an arbitrary mask it shifts by four and falls back to 0x1111. 0 when available is 0.
uint16_t NextQuadGroup(uint16_t displayed, uint16_t available);
// The first of 0x000F, 0x00F0, 0x0F00, 0xF000 with an available channel; 0 when there is none.
uint16_t FirstQuadGroup(uint16_t available);

// The displayed mask a split handler chooses. lParamMask is the message's mask (Slide ignores it).
uint16_t ChooseDisplayedMask(SplitMode layout, int currentSplit, uint16_t lParamMask, uint16_t displayed,
                             uint16_t available);

// The split message that shows mask by its number of channels: ID_SPLIT_1, ID_SPLIT_4 or ID_SPLIT_16; 0 for an
// empty mask.
unsigned SplitMessageForMask(uint16_t mask);

struct PanePoint {
    int x;
    int y;
};
// Board position of the k-th displayed channel (in channel order from 0) in a layout.
PanePoint PanePosition(SplitMode layout, int k);

// ---- Camera commands ------------------------------------------------------------------------------------------

// The four direction buttons in control-id order (ID_PTZ_UP to ID_PTZ_RIGHT).
enum PtzDirection { PTZ_UP = 0, PTZ_DOWN = 1, PTZ_LEFT = 2, PTZ_RIGHT = 3 };

enum : uint16_t {
    PTZCMD_NONE = 0,
    PTZCMD_UP = 0x0401,
    PTZCMD_DOWN = 0x0402,
    PTZCMD_LEFT = 0x0403,
    PTZCMD_RIGHT = 0x0404,
    PTZCMD_ZOOM_UP = 0x0405,
    PTZCMD_ZOOM_DOWN = 0x0406,
    PTZCMD_FOCUS_LEFT = 0x0407,
    PTZCMD_FOCUS_RIGHT = 0x0408,
    PTZCMD_STOP = 0x0409,
};
// The Setup button's request: the selected channel's configuration block.
enum : uint16_t { CONFIG_REQUEST = 0x0801 };
// The command a direction button sends: on release always the stop, on a press the mode's command or none.
uint16_t PtzCommandFor(int ptzMode, PtzDirection direction, bool released);
// Bit d set = direction button d is enabled in the camera mode.
unsigned DirectionButtonsEnabled(int ptzMode);

// ---- The handlers ---------------------------------------------------------------------------------------------

// Split pad handlers (1-Split, 4-Split, Slide, 16-Split) with their lParam mask. 16-Split needs a present
// channel, the others an available one; without it only the button goes back.
void RunSplit(ViewFields& v, IViewSurface& s, SplitMode layout, uint16_t lParamMask);
// 1-Split on the lowest channel of mask; nothing for 0.
void ShowSingleChannel(ViewFields& v, IViewSurface& s, uint16_t mask);
// Channel button k (0-15).
void RunChannelButton(ViewFields& v, IViewSurface& s, int k);
// The split by number of channels; nothing for 0.
void SplitForMask(IViewSurface& s, uint16_t mask);
// The channel buttons: enabled for the available channels, lit for the displayed ones.
void UpdateChannelButtons(IViewSurface& s, uint16_t available, uint16_t displayed);
// Live Play/Pause; nothing without sessions.
void RunLivePlayPause(ViewFields& v, IViewSurface& s);
// The Setup button: the selected pane's recorder is asked for that channel's configuration, whose reply opens
// the channel dialog; the button goes back either way.
void RunSetupButton(ViewFields& v, IViewSurface& s);
// Pan/Tilt, Zoom, Focus buttons (PtzMode).
void RunCameraMode(ViewFields& v, IViewSurface& s, int mode);
// A direction button's message: pressed (wParam 0) or released (any other wParam).
void RunDirection(ViewFields& v, IViewSurface& s, PtzDirection direction, bool released);
