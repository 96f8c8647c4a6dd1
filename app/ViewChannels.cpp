/*
 * Works out which channels a split shows, where their panes go and which camera command a
 * direction button sends, then applies the results to the view. The calculations work on 16-bit
 * masks with one bit for a channel; the Run functions feed them from ViewFields and pass the
 * outcome to IViewSurface. A layout change keeps a fixed order: old button off, new button lit,
 * selection reset, pane size set, panes placed, then the shared finish, which relies on the
 * displayed mask being stored by then.
 */
#include "app/ViewChannels.h"

namespace {

// The lowest channel of mask alone; 0 for 0.
uint16_t LowestChannel(uint16_t mask) { return (uint16_t)(mask & (uint16_t)(0u - mask)); }

int ChannelCount(uint16_t mask)
{
    int n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per channel: 0x0016 goes to
    // 0x0014, 0x0010 and 0, which gives 3.
    for (; mask; mask &= (uint16_t)(mask - 1))
        ++n;
    return n;
}

// The pad's buttons follow Select in SplitMode order.
unsigned SplitButton(int split) { return ID_SELECT + (unsigned)split; }

// What every layout change ends with: the channel buttons, a repaint, the live request, the image buttons.
void FinishLayoutChange(ViewFields& v, IViewSurface& s)
{
    UpdateChannelButtons(s, v.wAvailableMask, v.wDisplayedMask);
    s.InvalidateBoard();
    // Streaming sites must be asked again because the displayed channels have changed. While live
    // video is stopped, or in another mode, nothing is sent.
    if (v.nMode == MODE_REMOTE_VIEW && v.bRunning)
        s.StartLive(v.wDisplayedMask);
    s.EnableControl(ID_IMAGE_SAVE, true);
    s.EnableControl(ID_IMAGE_PRINT, true);
}

}  // namespace

uint16_t NextChannel(uint16_t displayed, uint16_t available)
{
    if (available == 0)
        return 0;
    uint16_t mask = displayed;
    // Seventeen steps reach every channel from any start, including an empty one.
    for (int i = 0; i < 17; ++i) {
        // The cast drops a bit shifted past channel 16, so 0x8000 becomes 0 and the walk restarts
        // at channel 1. A one-channel mask keeps one channel throughout: from 0x0002 with 0x0009
        // available it passes 0x0004 and returns 0x0008.
        mask = (uint16_t)(mask << 1);
        if (mask == 0)
            mask = 0x0001;
        if (mask & available)
            return mask;
    }
    return 0;
}

uint16_t NextQuadGroup(uint16_t displayed, uint16_t available)
{
    if (available == 0)
        return 0;
    uint16_t mask = displayed;
    // An arbitrary start falls into the cycle within four steps; the cycle of five groups covers every channel.
    for (int i = 0; i < 10; ++i) {
        // 0x1111 is tested before the shift, which would make it 0x1110 instead of closing the
        // cycle. From 0x00F0 with only 0x0001 available the walk passes 0x0F00 and 0xF000, shifts
        // to 0 and so returns 0x1111. The whole group is returned, including its unavailable
        // channels.
        if (mask == 0x1111)
            mask = 0x000F;
        else {
            mask = (uint16_t)(mask << 4);
            if (mask == 0)
                mask = 0x1111;
        }
        if (mask & available)
            return mask;
    }
    return 0;
}

uint16_t FirstQuadGroup(uint16_t available)
{
    // These four groups cover all 16 bits, so a nonzero mask is sure to match one.
    static const uint16_t kGroups[] = {0x000F, 0x00F0, 0x0F00, 0xF000};
    for (uint16_t group : kGroups)
        if (group & available)
            return group;
    return 0;
}

uint16_t ChooseDisplayedMask(SplitMode layout, int currentSplit, uint16_t lParamMask, uint16_t displayed,
                             uint16_t available)
{
    // Choosing the layout that is already on moves to the next channel or group; coming from
    // another layout starts at the lowest one. A message mask overrides both, except for Slide.
    bool again = currentSplit == layout;
    switch (layout) {
    case SPLIT_1:
        if (lParamMask)
            return lParamMask;
        return again ? NextChannel(displayed, available) : LowestChannel(available);
    case SPLIT_4:
        if (lParamMask)
            return lParamMask;
        return again ? NextQuadGroup(displayed, available) : FirstQuadGroup(available);
    case SPLIT_SLIDE:
        return again ? NextChannel(displayed, available) : LowestChannel(available);
    case SPLIT_16:
        return lParamMask ? lParamMask : (uint16_t)0xFFFF;
    default:
        return 0;
    }
}

unsigned SplitMessageForMask(uint16_t mask)
{
    int n = ChannelCount(mask);
    if (n == 0)
        return 0;
    if (n == 1)
        return ID_SPLIT_1;
    // Two to four channels take the 4-split, five or more the 16-split: 0x0103 has three channels
    // and gives ID_SPLIT_4.
    if (n <= 4)
        return ID_SPLIT_4;
    return ID_SPLIT_16;
}

// k counts displayed panes, not channel numbers, and fills rows from left to right. In the 4-split
// k = 3 gives (326, 246); in the 16-split k = 6 is column 2, row 1, at (326, 124).
PanePoint PanePosition(SplitMode layout, int k)
{
    switch (layout) {
    case SPLIT_4:
        return {4 + 322 * (k % 2), 4 + 242 * (k / 2)};
    case SPLIT_SLIDE:
        return {2, 185};
    case SPLIT_16:
        return {2 + 162 * (k % 4), 2 + 122 * (k / 4)};
    case SPLIT_1:
    default:
        return {5, 5};
    }
}

uint16_t PtzCommandFor(int ptzMode, PtzDirection direction, bool released)
{
    // Release is tested before the mode, so a moving camera gets its stop even if the mode has
    // changed since the press.
    if (released)
        return PTZCMD_STOP;
    static const uint16_t kPressed[3][4] = {
        {PTZCMD_UP, PTZCMD_DOWN, PTZCMD_LEFT, PTZCMD_RIGHT},
        {PTZCMD_ZOOM_UP, PTZCMD_ZOOM_DOWN, PTZCMD_NONE, PTZCMD_NONE},
        {PTZCMD_NONE, PTZCMD_NONE, PTZCMD_FOCUS_LEFT, PTZCMD_FOCUS_RIGHT},
    };
    if (ptzMode < 0 || ptzMode > 2 || direction < PTZ_UP || direction > PTZ_RIGHT)
        return PTZCMD_NONE;
    return kPressed[ptzMode][direction];
}

// The bits must match the filled columns of kPressed in PtzCommandFor: Zoom gives 0x3 (up, down)
// and Focus 0xC (left, right).
unsigned DirectionButtonsEnabled(int ptzMode)
{
    switch (ptzMode) {
    case PTZ_PAN_TILT:
        return 0xF;
    case PTZ_ZOOM:
        return (1u << PTZ_UP) | (1u << PTZ_DOWN);
    case PTZ_FOCUS:
        return (1u << PTZ_LEFT) | (1u << PTZ_RIGHT);
    default:
        return 0;
    }
}

void RunSplit(ViewFields& v, IViewSurface& s, SplitMode layout, uint16_t lParamMask)
{
    if (layout < SPLIT_1 || layout > SPLIT_16)
        return;
    // 16-Split shows every present channel, available or not; the others need one that can be shown now.
    if ((layout == SPLIT_16 ? v.wPresentMask : v.wAvailableMask) == 0) {
        s.SetButtonState(SplitButton(layout), 0);
        return;
    }
    // The old button goes out before the new one is lit; when the same layout is chosen again both
    // calls hit one button, and this order leaves it lit.
    if (v.nSplit >= SPLIT_1 && v.nSplit <= SPLIT_16)
        s.SetButtonState(SplitButton(v.nSplit), 0);
    // The choice needs the old split and the old displayed mask, so both are overwritten only
    // afterwards.
    uint16_t mask = ChooseDisplayedMask(layout, v.nSplit, lParamMask, v.wDisplayedMask, v.wAvailableMask);
    v.nSplit = layout;
    s.SetButtonState(SplitButton(layout), 1);
    s.ResetSelection();
    s.SetPaneSize(layout);
    v.wDisplayedMask = mask;
    int k = 0;
    for (int channel = 0; channel < 16; ++channel)
        if (mask & (1u << channel)) {
            // k advances only for displayed channels, so with 0x00F0 channel index 4 takes the top
            // left pane.
            PanePoint p = PanePosition(layout, k++);
            s.PlacePane(channel, p.x, p.y);
        }
    FinishLayoutChange(v, s);
}

void ShowSingleChannel(ViewFields& v, IViewSurface& s, uint16_t mask)
{
    if (mask == 0)
        return;
    if (v.nSplit >= SPLIT_1 && v.nSplit <= SPLIT_16)
        s.SetButtonState(SplitButton(v.nSplit), 0);
    v.nSplit = SPLIT_1;
    s.SetButtonState(ID_SPLIT_1, 1);
    s.ResetSelection();
    s.SetPaneSize(SPLIT_1);
    uint16_t channel = LowestChannel(mask);
    int index = 0;
    // The zero test above guarantees a set bit, which ends this loop: mask 0x0030 is reduced to
    // 0x0010 and gives index 4.
    while (!(channel & (1u << index)))
        ++index;
    PanePoint p = PanePosition(SPLIT_1, 0);
    s.PlacePane(index, p.x, p.y);
    v.wDisplayedMask = channel;
    FinishLayoutChange(v, s);
}

void RunChannelButton(ViewFields& v, IViewSurface& s, int k)
{
    if (k < 0 || k > 15)
        return;
    ShowSingleChannel(v, s, (uint16_t)(1u << k));
    s.SetButtonState(ID_CHANNEL_1 + (unsigned)k, 1);
}

void SplitForMask(IViewSurface& s, uint16_t mask)
{
    unsigned message = SplitMessageForMask(mask);
    if (message)
        s.SendSplitMessage(message, mask);
}

void UpdateChannelButtons(IViewSurface& s, uint16_t available, uint16_t displayed)
{
    for (unsigned k = 0; k < 16; ++k) {
        // Enabling comes first because EnableControl also returns a button to state 0, which would
        // put out a lit one.
        s.EnableControl(ID_CHANNEL_1 + k, (available >> k) & 1u);
        s.SetButtonState(ID_CHANNEL_1 + k, (displayed >> k) & 1u ? 1 : 0);
    }
}

void RunLivePlayPause(ViewFields& v, IViewSurface& s)
{
    if (v.bRunning) {
        // The flag and the button change only if the surface had sessions to ask.
        if (!s.StopLive())
            return;
        v.bRunning = 0;
    } else {
        if (!s.StartLive(v.wDisplayedMask))
            return;
        v.bRunning = 1;
    }
    s.SetButtonState(ID_LIVE_PLAY_PAUSE, v.bRunning ? 1 : 0);
}

void RunCameraMode(ViewFields& v, IViewSurface& s, int mode)
{
    if (mode < PTZ_PAN_TILT || mode > PTZ_FOCUS)
        return;
    unsigned button = ID_PAN_TILT + (unsigned)mode;
    if (v.wSelectedChannel > 15) {
        s.SetButtonState(button, 0);
        return;
    }
    if (v.nPtzMode >= PTZ_PAN_TILT && v.nPtzMode <= PTZ_FOCUS)
        s.SetButtonState(ID_PAN_TILT + (unsigned)v.nPtzMode, 0);
    // Choosing the active mode again switches camera control off and disables all four direction
    // buttons.
    if (v.nPtzMode != mode) {
        unsigned enabled = DirectionButtonsEnabled(mode);
        for (unsigned d = 0; d < 4; ++d)
            s.EnableControl(ID_PTZ_UP + d, (enabled >> d) & 1u);
        v.nPtzMode = mode;
        s.SetButtonState(button, 1);
    } else {
        for (unsigned d = 0; d < 4; ++d)
            s.EnableControl(ID_PTZ_UP + d, false);
        s.SetButtonState(button, 0);
        v.nPtzMode = PTZ_NONE;
    }
}

void RunSetupButton(ViewFields& v, IViewSurface& s)
{
    if (v.wSelectedChannel <= 15)
        s.SendToSelectedSite(CONFIG_REQUEST);
    s.SetButtonState(IDC_SETUP, 0);
}

void RunDirection(ViewFields& v, IViewSurface& s, PtzDirection direction, bool released)
{
    if (direction < PTZ_UP || direction > PTZ_RIGHT || v.wSelectedChannel > 15)
        return;
    uint16_t command = PtzCommandFor(v.nPtzMode, direction, released);
    if (command != PTZCMD_NONE)
        s.SendToSelectedSite(command);
    s.SetButtonState(ID_PTZ_UP + (unsigned)direction, 0);
}
