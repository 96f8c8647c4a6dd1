/*
 * Turns one table of control ranges into the enabling and unchecking each mode needs, and drives
 * mode changes, logouts and the toolbar through the surface. A mode button first goes through
 * RunDisconnect, which can refuse, then moves nMode and the checks, and last opens a site or a
 * local file. View state lives in ViewFields, and messages sent through the surface may change it
 * before they return, so code after a send reads bRunning or nPlayState again.
 */
#include "app/ViewModes.h"

#include "app/ViewChannels.h"
#include "config/ConfigRecords.h"

namespace {

struct ControlRow {
    unsigned first, last;
    ControlAction action[4];  // idle, live, remote playback, local playback
};

constexpr ControlAction U = CTRL_UNTOUCHED, X = CTRL_UNCHECK, D = CTRL_DISABLE, B = CTRL_FOLLOW;

// The action columns follow the ControlSet values 0 to 3, since the set indexes them directly.
// With SET_LIVE, a split button has B and follows the argument, while the time slider has U and is
// left as it is.
const ControlRow kRows[] = {
    {ID_REMOTE_VIEW, ID_LOCAL_PLAYBACK, {X, U, U, U}},
    {ID_SPLIT_1, ID_SPLIT_16, {D, B, B, B}},
    {ID_IMAGE_SAVE, ID_IMAGE_PRINT, {D, U, U, U}},
    {ID_SITE_CONNECT, ID_SITE_CONNECT, {D, U, U, U}},
    {ID_LIVE_PLAY_PAUSE, ID_LIVE_PLAY_PAUSE, {D, B, U, U}},
    {IDC_SETUP, ID_PTZ_CENTER, {D, D, U, U}},
    {ID_TIME_SLIDER, ID_TIME_SLIDER, {D, U, B, B}},
    {ID_FAST_BACKWARD, ID_STOP, {D, U, B, B}},
    {ID_DOWNLOAD, ID_DOWNLOAD, {D, U, B, B}},
    {ID_DIGITAL_SIGNATURE, ID_DIGITAL_SIGNATURE, {D, U, D, D}},
    {IDC_FILE_LIST, IDC_FILE_LIST, {D, U, U, U}},
    {ID_CHANNEL_1, ID_CHANNEL_16, {D, U, U, U}},
};

}  // namespace

// The first row whose range holds the id decides, so a range that overlaps an earlier one loses
// there. An id in no row, or a set outside 0 to 3, gives CTRL_UNTOUCHED.
ControlAction ControlActionFor(ControlSet set, unsigned id)
{
    if (set < SET_IDLE || set > SET_LOCAL_PLAYBACK)
        return CTRL_UNTOUCHED;
    for (const ControlRow& row : kRows)
        if (id >= row.first && id <= row.last)
            return row.action[set];
    return CTRL_UNTOUCHED;
}

// The array is filled on the first call and handed out again on later ones; callers read it and do
// not free it. The widths of all rows together must fit in its 80 places, so widening a range in
// the table means checking this size.
const unsigned* ControlSetIds(int* pCount)
{
    static unsigned ids[80];
    static int count = 0;
    if (count == 0)
        for (const ControlRow& row : kRows)
            for (unsigned id = row.first; id <= row.last; ++id)
                ids[count++] = id;
    *pCount = count;
    return ids;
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

namespace {

// The first layout of a session: the command line's mask once, else 1-Split on the lowest available channel.
void StartFirstSplit(ViewFields& v, IViewSurface& s)
{
    if (v.wChannelMask != 0) {
        // The mask is taken and zeroed before the split, so the next first layout falls to
        // 1-Split.
        uint16_t mask = v.wChannelMask;
        v.wChannelMask = 0;
        SplitForMask(s, mask);
    } else {
        s.SendSplitMessage(ID_SPLIT_1, 0);
    }
}

}  // namespace

void EnableLiveControls(ViewFields& v, IViewSurface& s, bool b)
{
    ApplyControlSet(s, SET_LIVE, b);
    v.nPtzMode = PTZ_NONE;
    // With no channel available there is nothing to lay out or start, so the set alone is applied.
    // The split comes before the play message, so live starts with a layout in place.
    if (b && v.wAvailableMask != 0) {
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
    // Whatever the split and Stop messages did to the flag, no step is pending on return.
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
            // Zeroed before Play is posted, so automatic play happens once. The message is posted,
            // not sent, so it is handled after this function has cleared bStepPending.
            v.bAutoPlay = 0;
            s.SetButtonState(ID_PLAY, 1);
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
    // The click has already toggled the check; it is put back to what nMode says, so a refused
    // logout below leaves the buttons right. From Remote View, a click on Remote Playback gets 0
    // here and 1 after the logout.
    s.SetButtonState(button, v.nMode == buttonMode ? 1 : 0);
    if (buttonMode == MODE_LOCAL_PLAYBACK && v.nMode == MODE_LOCAL_PLAYBACK)
        return;
    if (!RunDisconnect(v, s, 0, 0))
        return;
    s.CloseOpenFiles();
    s.ClearInfoLines();
    // The button of the mode being left loses its check; idle had none, and Remote View's is cleared instead.
    const bool hadMode = v.nMode >= MODE_REMOTE_VIEW && v.nMode <= MODE_LOCAL_PLAYBACK;
    s.SetButtonState(ID_REMOTE_VIEW + (unsigned)(hadMode ? v.nMode : MODE_REMOTE_VIEW), 0);
    v.nMode = buttonMode;
    // Set after the old check is cleared, since both may be the same button.
    s.SetButtonState(button, 1);
    switch (buttonMode) {
    case MODE_REMOTE_VIEW:
        s.ShowLivePanel(true);
        RunSelectSite(s);
        break;
    case MODE_REMOTE_PLAYBACK:
        s.ShowLivePanel(false);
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

StoppedRun StopForDisconnect(ViewFields& v, IViewSurface& s)
{
    if (!v.bRunning)
        return STOPPED_NOTHING;
    if (v.nMode == MODE_REMOTE_VIEW) {
        RunLivePlayPause(v, s);
        // RunLivePlayPause toggles, so bRunning is read again: STOPPED_LIVE is reported when the
        // video really stopped.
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
    // The run may have been started again meanwhile; a second toggle would then stop it.
    if (stopped == STOPPED_LIVE && !v.bRunning)
        RunLivePlayPause(v, s);
    else if (stopped == STOPPED_PLAYBACK && v.nPlayState == PLAY_PAUSE)
        s.SendControlMessage(ID_PAUSE);  // Pause again goes on where it paused
}

}  // namespace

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
    if ((v.nMode == MODE_REMOTE_PLAYBACK || v.nMode == MODE_LOCAL_PLAYBACK) && v.bRunning) {
        // The step engine posts Exit again when it stops.
        v.nResumeState = v.nPlayState;
        // bRunning stays set, so the engine is given PLAY_EXIT at its next step. Live video is not
        // deferred; RunDisconnect below stops it.
        v.nPlayState = PLAY_EXIT;
        return;
    }
    if (!RunDisconnect(v, s, 0, 0))
        return;
    // Asked after the logout: a wrong password keeps the window open, with the sessions already
    // ended.
    if (!RunCheckPassword(s, PROMPT_EXIT))
        return;
    s.CloseMainWindow();
}

bool RunCheckPassword(IViewSurface& s, uint32_t flag)
{
    if (s.ProgramPasswordSet() && (s.PromptFlags() & flag) != 0)
        return s.RunPasswordDialog();
    return true;
}

namespace {

// Live video or playback stopped (and left stopped) before the pictures are taken.
void StopForImage(ViewFields& v, IViewSurface& s)
{
    // Both calls toggle, so a picture already standing is left alone; otherwise taking the image
    // would start it again.
    if (v.bRunning) {
        if (v.nMode == MODE_REMOTE_VIEW)
            RunLivePlayPause(v, s);
        else
            s.SendControlMessage(ID_PAUSE);
    }
}

}  // namespace

void RunImageSave(ViewFields& v, IViewSurface& s)
{
    StopForImage(v, s);
    s.SaveSnapshot();
    s.SetButtonState(ID_IMAGE_SAVE, 0);
}

void RunImagePrint(ViewFields& v, IViewSurface& s)
{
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
    s.SetButtonState(ID_FULL_SCREEN, 0);
    if (s.FullScreenOn() || v.nMode == MODE_IDLE)
        return;
    s.EnterFullScreen();
}

void RunSiteConnect(ViewFields& v, IViewSurface& s)
{
    if (v.wSelectedChannel <= 15)
        s.OpenSelectedSiteSession();
    s.EnableControl(ID_SITE_CONNECT, false);
}
