// The channel, split and camera handlers of the main view and its mode control sets, written against the few
// things they do to the window side, so the view's handlers forward here and the sequences run without windows.
#pragma once
#include <cstdint>

#include "app/ViewLogic.h"

// The view's own fields these handlers read and write (members of the view, held by reference).
struct ViewFields {
    int& nMode;
    int& nSplit;
    int& nPtzMode;
    int& bRunning;
    uint16_t& wDisplayedMask;
    uint16_t& wAvailableMask;
    uint16_t& wPresentMask;
    uint16_t& wSelectedChannel;
};

// What the handlers do to the controls, the picture area, the panes and the sessions.
class IViewSurface {
public:
    // Skinned controls by id: CSkinButton::SetState, CSkinButton::Enable (which also clears the state).
    virtual void SetButtonState(unsigned id, int state) = 0;
    virtual void EnableControl(unsigned id, bool enable) = 0;
    // The picture area: CVideoBoard::ResetSelection, CVideoBoard::SetPaneSize, a repaint with erasing.
    virtual void ResetSelection() = 0;
    virtual void SetPaneSize(int split) = 0;
    virtual void InvalidateBoard() = 0;
    // CChannelPane::Place of channel 0-15's pane.
    virtual void PlacePane(int channel, int x, int y) = 0;
    // CSessionWindow::StartLive / StopLive; false when there is no session window.
    virtual bool StartLive(uint16_t displayedMask) = 0;
    virtual bool StopLive() = 0;
    // A split message sent to the view itself (3038-3041) with the mask as lParam.
    virtual void SendSplitMessage(unsigned message, uint16_t mask) = 0;
    // A command without body to the control connection of the site showing the selected pane, parameter = its
    // recorder channel; false when there is no such site or connection.
    virtual bool SendToSelectedSite(uint16_t command) = 0;

protected:
    ~IViewSurface() = default;
};

// Split pad handlers (1-Split, 4-Split, Slide, 16-Split) with their lParam mask.
void RunSplit(ViewFields& v, IViewSurface& s, SplitMode layout, uint16_t lParamMask);
// 1-Split on the lowest channel of mask; nothing for 0.
void ShowSingleChannel(ViewFields& v, IViewSurface& s, uint16_t mask);
// Channel button k (0-15).
void RunChannelButton(ViewFields& v, IViewSurface& s, int k);
// The split by number of channels; nothing for 0.
void SplitForMask(IViewSurface& s, uint16_t mask);
void UpdateChannelButtons(IViewSurface& s, uint16_t available, uint16_t displayed);
// Live Play/Pause; nothing without a session window.
void RunLivePlayPause(ViewFields& v, IViewSurface& s);
// Pan/Tilt, Zoom, Focus buttons (mode 0, 1, 2).
void RunCameraMode(ViewFields& v, IViewSurface& s, int mode);
// A direction button's message: pressed (wParam 0) or released (any other wParam).
void RunDirection(ViewFields& v, IViewSurface& s, PtzDirection direction, bool released);
// The controls of one mode's set (idle, live, remote or local playback) with its argument; the set's fields and
// what follows it are the caller's.
void ApplyControlSet(IViewSurface& s, ControlSet set, bool b);
