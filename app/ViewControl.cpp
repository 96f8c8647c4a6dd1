#include "app/ViewControl.h"

namespace {

unsigned SplitButton(int split)
{
    return ID_SPLIT_PAD + (unsigned)split;
}

// Steps 7 to 10 of every layout change.
void FinishLayoutChange(ViewFields& v, IViewSurface& s)
{
    UpdateChannelButtons(s, v.wAvailableMask, v.wDisplayedMask);
    s.InvalidateBoard();
    if (v.nMode == 0 && v.bRunning)
        s.StartLive(v.wDisplayedMask);
    s.EnableControl(ID_IMAGE_SAVE, true);
    s.EnableControl(ID_IMAGE_PRINT, true);
}

}  // namespace

void RunSplit(ViewFields& v, IViewSurface& s, SplitMode layout, uint16_t lParamMask)
{
    if (layout < SPLIT_1 || layout > SPLIT_16)
        return;
    if (!SplitHasChannels(layout, v.wAvailableMask, v.wPresentMask)) {
        s.SetButtonState(SplitButton(layout), 0);
        return;
    }
    if (v.nSplit >= SPLIT_1 && v.nSplit <= SPLIT_16)
        s.SetButtonState(SplitButton(v.nSplit), 0);
    uint16_t mask = ChooseDisplayedMask(layout, v.nSplit, lParamMask, v.wDisplayedMask, v.wAvailableMask);
    v.nSplit = layout;
    s.SetButtonState(SplitButton(layout), 1);
    s.ResetSelection();
    s.SetPaneSize(layout);
    v.wDisplayedMask = mask;
    int k = 0;
    for (int channel = 0; channel < 16; ++channel)
        if (mask & (1u << channel)) {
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
    s.SetButtonState(ID_CHANNEL_FIRST + (unsigned)k, 1);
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
        s.EnableControl(ID_CHANNEL_FIRST + k, (available >> k) & 1u);
        s.SetButtonState(ID_CHANNEL_FIRST + k, (displayed >> k) & 1u ? 1 : 0);
    }
}

void RunLivePlayPause(ViewFields& v, IViewSurface& s)
{
    if (v.bRunning) {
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

void RunDirection(ViewFields& v, IViewSurface& s, PtzDirection direction, bool released)
{
    if (direction < PTZ_UP || direction > PTZ_RIGHT || v.wSelectedChannel > 15)
        return;
    uint16_t command = PtzCommandFor(v.nPtzMode, direction, released);
    if (command != PTZCMD_NONE)
        s.SendToSelectedSite(command);
    s.SetButtonState(ID_PTZ_UP + (unsigned)direction, 0);
}

void ApplyControlSet(IViewSurface& s, ControlSet set, bool b)
{
    int count = 0;
    const unsigned* ids = ControlSetIds(&count);
    for (int i = 0; i < count; ++i) {
        switch (ControlActionFor(set, ids[i])) {
        case CTRL_UNCHECK:
            s.SetButtonState(ids[i], 0);
            break;
        case CTRL_DISABLE:
            s.EnableControl(ids[i], false);
            break;
        case CTRL_FOLLOW:
            s.EnableControl(ids[i], b);
            break;
        case CTRL_UNTOUCHED:
            break;
        }
    }
}
