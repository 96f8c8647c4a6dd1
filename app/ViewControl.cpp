/*
 * Runs the main view's sequences: layout changes, camera control, mode switches, connecting and
 * disconnecting, exit, and saving or printing pictures. They read and change ViewFields and act
 * through IViewSurface, whose sent messages are handled before the call returns, so fields are set
 * before a send that depends on them and read again after it. A mode switch first logs out, then
 * stores the new mode, and only then asks for a site or opens a file. Because Play/Pause and Pause
 * are toggles, bRunning and nPlayState decide whether they may be sent.
 */
#include "app/ViewControl.h"

#include "config/ConfigRecords.h"

namespace {

unsigned SplitButton(int split)
{
    return ID_SELECT + (unsigned)split;
}

// Steps 7 to 10 of every layout change.
void FinishLayoutChange(ViewFields& v, IViewSurface& s)
{
    UpdateChannelButtons(s, v.wAvailableMask, v.wDisplayedMask);
    s.InvalidateBoard();
    if (v.nMode == MODE_REMOTE_VIEW && v.bRunning)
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
    // Must come before nSplit and wDisplayedMask are overwritten: the old split tells whether the
    // layout is being repeated, and the old mask is where the walk continues.
    uint16_t mask = ChooseDisplayedMask(layout, v.nSplit, lParamMask, v.wDisplayedMask, v.wAvailableMask);
    v.nSplit = layout;
    s.SetButtonState(SplitButton(layout), 1);
    s.ResetSelection();
    // The size applies to panes placed later, so it has to precede the PlacePane calls.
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
    // Turns the single bit into a channel index, 0x0010 into 4. It ends because mask was found
    // nonzero above.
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
        s.EnableControl(ID_CHANNEL_1 + k, (available >> k) & 1u);
        // Set after EnableControl, which resets the button's state.
        s.SetButtonState(ID_CHANNEL_1 + k, (displayed >> k) & 1u ? 1 : 0);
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
    // A different mode replaces the old one; the same mode again turns camera control off.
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
    // A release yields the stop command in any mode. A press the mode has no command for sends
    // nothing, but the button still goes back.
    uint16_t command = PtzCommandFor(v.nPtzMode, direction, released);
    if (command != PTZCMD_NONE)
        s.SendToSelectedSite(command);
    s.SetButtonState(ID_PTZ_UP + (unsigned)direction, 0);
}

// b matters only for controls whose action is CTRL_FOLLOW; unchecking and disabling happen whether
// b is true or false.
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

namespace {

// The first layout of a session: the command line's mask once, else 1-Split on the lowest available channel.
void StartFirstSplit(ViewFields& v, IViewSurface& s)
{
    if (v.wChannelMask != 0) {
        uint16_t mask = v.wChannelMask;
        // Cleared before the split is sent, so the option serves one layout only, even if handling
        // the message leads back here.
        v.wChannelMask = 0;
        SplitForMask(s, mask);
    } else {
        // Mask 0 leaves the choice to ChooseDisplayedMask. With the displayed mask at 0, as
        // RunConnect leaves it, a first and a repeated 1-Split both arrive at the lowest available
        // channel.
        s.SendSplitMessage(ID_SPLIT_1, 0);
    }
}

}  // namespace

void EnableLiveControls(ViewFields& v, IViewSurface& s, bool b)
{
    ApplyControlSet(s, SET_LIVE, b);
    v.nPtzMode = PTZ_NONE;
    if (b && v.wAvailableMask != 0) {
        // The layout comes before Play because starting live video requests wDisplayedMask, which
        // the split fills in.
        StartFirstSplit(v, s);
        s.SendControlMessage(ID_LIVE_PLAY_PAUSE);
    }
}

void EnableRemotePlaybackControls(ViewFields& v, IViewSurface& s, bool b)
{
    ApplyControlSet(s, SET_REMOTE_PLAYBACK, b);
    s.SetTimeSliderPosition(0);
    v.nPtzMode = PTZ_NONE;
    v.bRunning = 0;
    v.bStepPending = 0;
    s.SendSplitMessage(ID_SPLIT_1, 0);
    if (b)
        s.SendControlMessage(ID_STOP);
    // The messages sent above have been handled by now; this drops a step they may have left
    // pending.
    v.bStepPending = 0;
}

void EnableLocalPlaybackControls(ViewFields& v, IViewSurface& s, bool b)
{
    ApplyControlSet(s, SET_LOCAL_PLAYBACK, b);
    s.SetTimeSliderPosition(0);
    v.nPtzMode = PTZ_NONE;
    v.bRunning = 0;
    v.bStepPending = 0;
    if (b) {
        StartFirstSplit(v, s);
        s.SendControlMessage(ID_STOP);
        if (v.bAutoPlay) {
            v.bAutoPlay = 0;
            s.SetButtonState(ID_PLAY, 1);
            // Posted, not sent, so that Play runs after this function has finished; otherwise the
            // reset of bStepPending below would wipe out a step that Play had issued.
            s.PostControlMessage(ID_PLAY);
        }
    }
    v.bStepPending = 0;
}

void RunModeButton(ViewFields& v, IViewSurface& s, int buttonMode)
{
    if (buttonMode < MODE_REMOTE_VIEW || buttonMode > MODE_LOCAL_PLAYBACK)
        return;
    const unsigned button = ID_REMOTE_VIEW + (unsigned)buttonMode;
    // The button first shows whether its mode is the current one, so it is right even if the
    // switch is not made or the logout is refused.
    s.SetButtonState(button, v.nMode == buttonMode ? 1 : 0);
    if (!ModeButtonSwitches(v.nMode, buttonMode))
        return;
    if (!RunDisconnect(v, s, 0, 0))
        return;
    s.CloseOpenFiles();
    s.ClearInfoLines();
    int previous = ModeButtonCheckedBeforeSwitch(v.nMode);
    // A negative result falls back to the first mode button. The new button is lit after this, so
    // it stays lit even when both are the same.
    s.SetButtonState(ID_REMOTE_VIEW + (unsigned)(previous < 0 ? 0 : previous), 0);
    // The mode must be stored before the login dialog opens, since the dialog serves the current
    // mode.
    v.nMode = buttonMode;
    s.SetButtonState(button, 1);
    switch (buttonMode) {
    case MODE_REMOTE_VIEW:
        s.ShowLivePanel(true);
        RunSelectSite(s);
        break;
    case MODE_REMOTE_PLAYBACK:
        s.ShowLivePanel(false);
        // Called with false, so the controls that follow b stay disabled while the operator
        // chooses a site.
        EnableRemotePlaybackControls(v, s, false);
        RunSelectSite(s);
        break;
    default:
        s.ShowLivePanel(false);
        if (s.OpenLocalFile())
            EnableLocalPlaybackControls(v, s, true);
        else
            s.SendReset();
        break;
    }
}

void RunSelectSite(IViewSurface& s)
{
    if (s.RunLoginDialog())
        s.SendConnect();
    else
        s.SendReset();
}

int RunConnect(ViewFields& v, IViewSurface& s)
{
    v.bRunning = 0;
    // The masks are emptied before the sessions open, so channels of an earlier login cannot
    // remain in them.
    v.wDisplayedMask = v.wAvailableMask = v.wPresentMask = 0;
    if (s.ConnectSessions() == 0) {
        s.SendReset();
        s.ShowNoConnection();
        return 0;
    }
    return 1;
}

namespace {

// Live video or playback stopped for a disconnect; what was stopped, so that it can go on again.
enum StoppedRun { STOPPED_NOTHING, STOPPED_LIVE, STOPPED_PLAYBACK };

// The return value says what really stopped, judged from the state after the attempt. If StopLive
// fails, RunLivePlayPause leaves bRunning set and the result is STOPPED_NOTHING, so nothing is
// resumed later.
StoppedRun StopForDisconnect(ViewFields& v, IViewSurface& s)
{
    if (!v.bRunning)
        return STOPPED_NOTHING;
    if (v.nMode == MODE_REMOTE_VIEW) {
        RunLivePlayPause(v, s);
        return v.bRunning ? STOPPED_NOTHING : STOPPED_LIVE;
    }
    s.SendControlMessage(ID_PAUSE);
    return v.nPlayState == PLAY_PAUSE ? STOPPED_PLAYBACK : STOPPED_NOTHING;
}

// Only while the mode it was stopped in still stands (closing the last session resets the view).
void ResumeAfterDisconnect(ViewFields& v, IViewSurface& s, StoppedRun stopped, int mode)
{
    if (stopped == STOPPED_NOTHING || v.nMode != mode)
        return;
    // The state is tested again because both calls are toggles: if the run had already gone on,
    // they would stop it.
    if (stopped == STOPPED_LIVE && !v.bRunning)
        RunLivePlayPause(v, s);
    else if (stopped == STOPPED_PLAYBACK && v.nPlayState == PLAY_PAUSE)
        s.SendControlMessage(ID_PAUSE);  // Pause again goes on where it paused
}

}  // namespace

// A nonzero wParam closes only the site whose index is in lParam; zero logs out everything. False
// means the logout was refused, and the callers then give up their mode change or exit. After a
// full logout nothing is resumed.
bool RunDisconnect(ViewFields& v, IViewSurface& s, uintptr_t wParam, intptr_t lParam)
{
    const int mode = v.nMode;
    const StoppedRun stopped = StopForDisconnect(v, s);
    if (wParam != 0) {
        // One site of the login ended: the others' pictures go on, and an unattended run keeps its time-out.
        s.CloseSession((uint32_t)lParam);
        ResumeAfterDisconnect(v, s, stopped, mode);
        return true;
    }
    if (!s.LogoutAll()) {
        // The operator refused: everything stays as it was.
        ResumeAfterDisconnect(v, s, stopped, mode);
        return false;
    }
    // A logout of everything is the operator's doing (a mode change, Exit): it ends the time-out too.
    if (v.wTimeout != 0)
        s.KillRunLimitTimer();
    return true;
}

void RunExit(ViewFields& v, IViewSurface& s)
{
    s.SetButtonState(ID_EXIT, 0);
    // While playback steps run, exit is only noted: the current state is saved in nResumeState
    // before PLAY_EXIT replaces it, and the sequence starts over when Exit arrives again.
    if ((v.nMode == MODE_REMOTE_PLAYBACK || v.nMode == MODE_LOCAL_PLAYBACK) && v.bRunning) {
        // The step engine posts Exit again when it stops.
        v.nResumeState = v.nPlayState;
        v.nPlayState = PLAY_EXIT;
        return;
    }
    if (!RunDisconnect(v, s, 0, 0))
        return;
    // Asked only once the logout has gone through; without the password the main window stays
    // open.
    if (!RunCheckPassword(s, PROMPT_EXIT))
        return;
    s.CloseMainWindow();
}

// True means the caller may go on, which includes the case where no prompt is needed.
bool RunCheckPassword(IViewSurface& s, uint32_t flag)
{
    if (PasswordPromptNeeded(s.ProgramPasswordSet(), s.PromptFlags(), flag))
        return s.RunPasswordDialog();
    return true;
}

void RunCommandLineStart(ViewFields& v, IViewSurface& s, int kind)
{
    if (kind == 0) {
        bool allowed = true;
        if (CommandLineStartChecksLogin(s.PromptFlags()))
            allowed = RunCheckPassword(s, PROMPT_LOGIN);
        if (allowed) {
            if (s.LoginToNamedSite()) {
                v.nMode = MODE_REMOTE_VIEW;
                s.SetButtonState(ID_REMOTE_VIEW, 1);
                s.ShowLivePanel(true);
                s.SendConnect();
            } else {
                s.PostControlMessage(ID_EXIT);
            }
        }
    } else if (kind == 2) {
        s.TakeCommandLineFile();
        s.SendControlMessage(ID_LOCAL_PLAYBACK);
        // The run limit does not apply to playback, so zero skips the timer below.
        v.wTimeout = 0;
    } else {
        s.PostControlMessage(ID_EXIT);
        // Returns early so that neither the timer nor the unattended mark is set.
        return;
    }
    // The limit is converted to milliseconds, 90 becoming 90000. The mark 0xFFFF stored afterwards
    // is nonzero, so RunDisconnect kills the timer at a full logout.
    if (v.wTimeout != 0)
        s.SetRunLimitTimer(v.wTimeout * 1000u);
    v.wTimeout = 0xFFFF;
}

// Live video or playback stopped (and left stopped) before the pictures are taken.
static void StopForImage(ViewFields& v, IViewSurface& s)
{
    if (v.bRunning) {
        if (v.nMode == MODE_REMOTE_VIEW)
            RunLivePlayPause(v, s);
        else
            s.SendControlMessage(ID_PAUSE);
    }
}

void RunImageSave(ViewFields& v, IViewSurface& s)
{
    StopForImage(v, s);
    s.SaveSnapshot();
    s.SetButtonState(ID_IMAGE_SAVE, 0);
}

void RunImagePrint(ViewFields& v, IViewSurface& s)
{
    // The picture is stopped before the dialog opens and stays stopped even if printing is
    // cancelled.
    StopForImage(v, s);
    const int choice = s.RunPrintContents();
    if (choice != PRINT_CANCELLED)
        s.StartPrint(choice == PRINT_PREVIEW);
    s.SetButtonState(ID_IMAGE_PRINT, 0);
}

void RunConfiguration(IViewSurface& s)
{
    if (RunCheckPassword(s, PROMPT_CONFIG))
        s.RunConfigurationSheet();
    s.SetButtonState(ID_CONFIGURATION, 0);
}

void RunFullScreen(ViewFields& v, IViewSurface& s)
{
    // Reset first, so the button goes back also when full screen is already on or the view is
    // idle.
    s.SetButtonState(ID_FULL_SCREEN, 0);
    if (s.FullScreenOn() || v.nMode == MODE_IDLE)
        return;
    s.EnterFullScreen();
}

void RunSiteConnect(ViewFields& v, IViewSurface& s)
{
    if (v.wSelectedChannel <= 15)
        s.OpenSelectedSiteSession();
    // Disabled whether or not a channel was selected, so a second click cannot ask for another
    // session until the control is enabled again.
    s.EnableControl(ID_SITE_CONNECT, false);
}
