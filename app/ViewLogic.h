// The main view's decisions that need no window: which channels a split shows, where each pane goes, which
// camera command a direction button sends, which controls each operating mode touches, and when the program
// password is asked. The view applies them to its controls and sessions.
#pragma once
#include <cstdint>

#include "ViewVocabulary.h"

// The four direction buttons in control-id order (ID_PTZ_UP to ID_PTZ_RIGHT).
enum PtzDirection { PTZ_UP = 0, PTZ_DOWN = 1, PTZ_LEFT = 2, PTZ_RIGHT = 3 };

// ---- Channels and splits -------------------------------------------------------------------------------------

// The lowest channel of mask alone; 0 for 0.
uint16_t LowestChannel(uint16_t mask);
int ChannelCount(uint16_t mask);

// The mask shifted left one channel at a time, starting again at channel 1 when it falls off, until it shares a
// channel with available. 0 when available is 0.
uint16_t NextChannel(uint16_t displayed, uint16_t available);

// The 4-split walk 0x000F, 0x00F0, 0x0F00, 0xF000, 0x1111, 0x000F..., skipping groups with no available channel;
// from an arbitrary mask it shifts by four and falls back to 0x1111. 0 when available is 0.
uint16_t NextQuadGroup(uint16_t displayed, uint16_t available);
// The first of 0x000F, 0x00F0, 0x0F00, 0xF000 with an available channel; 0 when there is none.
uint16_t FirstQuadGroup(uint16_t available);

// Whether a split handler does anything: 16-split needs a present channel, the others an available one.
bool SplitHasChannels(SplitMode layout, uint16_t available, uint16_t present);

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

// ---- Camera control ------------------------------------------------------------------------------------------

enum : uint16_t {
    PTZCMD_NONE = 0,
    PTZCMD_UP = 0x0401, PTZCMD_DOWN = 0x0402, PTZCMD_LEFT = 0x0403, PTZCMD_RIGHT = 0x0404,
    PTZCMD_ZOOM_UP = 0x0405, PTZCMD_ZOOM_DOWN = 0x0406,
    PTZCMD_FOCUS_LEFT = 0x0407, PTZCMD_FOCUS_RIGHT = 0x0408,
    PTZCMD_STOP = 0x0409,
};
// The Setup button's request: the selected channel's configuration block.
enum : uint16_t { CONFIG_REQUEST = 0x0801 };
// The command a direction button sends: on release always the stop, on a press the mode's command or none.
uint16_t PtzCommandFor(int ptzMode, PtzDirection direction, bool released);
// Bit d set = direction button d is enabled in the camera mode.
unsigned DirectionButtonsEnabled(int ptzMode);

// ---- Control sets of the operating modes ---------------------------------------------------------------------

enum ControlSet { SET_IDLE = 0, SET_LIVE = 1, SET_REMOTE_PLAYBACK = 2, SET_LOCAL_PLAYBACK = 3 };
enum ControlAction {
    CTRL_UNTOUCHED = 0,
    CTRL_UNCHECK,    // the mode buttons when idle
    CTRL_DISABLE,
    CTRL_FOLLOW,     // enabled exactly when the set's argument is TRUE
};
// What a set does to the control with this id.
ControlAction ControlActionFor(ControlSet set, unsigned id);
// The ids every set speaks of, in the order the sets apply them; count in *pCount.
const unsigned* ControlSetIds(int* pCount);

// ---- Operating modes ----------------------------------------------------------------------------------------

// Whether a mode button goes on to the logout and the new mode: Remote View and Remote Playback always do (the
// sessions end and the login starts again); Local Playback does nothing while it is current. Modes: 0, 1, 2.
bool ModeButtonSwitches(int currentMode, int buttonMode);
// The mode button whose check mark a click leaves: the button of the current mode, -1 for none.
int ModeButtonCheckedBeforeSwitch(int currentMode);

// ---- Program password ----------------------------------------------------------------------------------------

// Whether an operation with this prompt flag (PROMPT_CONFIG, PROMPT_LOGIN, ... of the system settings) asks the
// program password.
bool PasswordPromptNeeded(bool passwordSet, uint32_t promptFlags, uint32_t flag);
// The command-line start of a site asks the login password only when the start itself did not ask.
bool CommandLineStartChecksLogin(uint32_t promptFlags);
