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
    int& bStepPending;
    int& nPlayState;
    int& nResumeState;
    // The command-line options the modes read: the run limit (0xFFFF: unattended), the first channel mask and
    // automatic playback; each is used once.
    uint16_t& wTimeout;
    uint16_t& wChannelMask;
    int& bAutoPlay;
};

// What the handlers do to the controls, the picture area, the panes and the sessions.
// What the print-contents dialog ended with.
enum PrintChoice { PRINT_CANCELLED = 0, PRINT_TO_PRINTER = 1, PRINT_PREVIEW = 2 };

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
    // A split message sent to the view itself (ID_SPLIT_1 to ID_SPLIT_16) with the mask as lParam.
    virtual void SendSplitMessage(unsigned message, uint16_t mask) = 0;
    // A command without body to the control connection of the site showing the selected pane, parameter = its
    // recorder channel; false when there is no such site or connection.
    virtual bool SendToSelectedSite(uint16_t command) = 0;

    // Control messages to the view itself (ID_EXIT, ID_LOCAL_PLAYBACK, ID_LIVE_PLAY_PAUSE, ID_PLAY, ID_PAUSE,
    // ID_STOP), sent or posted, and the view messages of a connect and a reset (sent).
    virtual void SendControlMessage(unsigned id) = 0;
    virtual void PostControlMessage(unsigned id) = 0;
    virtual void SendConnect() = 0;
    virtual void SendReset() = 0;
    // The Live View Panel shown and the Playback View Panel hidden, or the other way round.
    virtual void ShowLivePanel(bool live) = 0;
    // Every open run-time library stream closed, the information panel's lines cleared.
    virtual void CloseOpenFiles() = 0;
    virtual void ClearInfoLines() = 0;
    // The time slider's position.
    virtual void SetTimeSliderPosition(int position) = 0;
    // The information panel's run-limit timer.
    virtual void SetRunLimitTimer(unsigned milliseconds) = 0;
    virtual void KillRunLimitTimer() = 0;
    // The session window: opens the login record's sessions (their number; 0 also without a session window),
    // logs out every session (false: the operator refused), closes one.
    virtual int ConnectSessions() = 0;
    virtual bool LogoutAll() = 0;
    virtual void CloseSession(uint32_t site) = 0;
    // The login dialog for the mode (true: OK, the login record is written).
    virtual bool RunLoginDialog() = 0;
    // The named site's login written into the login record; false when no site has that name.
    virtual bool LoginToNamedSite() = 0;
    // The command line's file becomes the path Local Playback opens without a file dialog.
    virtual void TakeCommandLineFile() = 0;
    // Opens the local recording (Local Playback); false when none was opened.
    virtual bool OpenLocalFile() = 0;
    // The program password: whether one is set, the prompt flags, and the password dialog (true: OK).
    virtual bool ProgramPasswordSet() = 0;
    virtual uint32_t PromptFlags() = 0;
    virtual bool RunPasswordDialog() = 0;
    // Box 8015 "No connection ..." with caption "Information" over the view.
    virtual void ShowNoConnection() = 0;
    // WM_CLOSE posted to the main window.
    virtual void CloseMainWindow() = 0;
    // CVideoBoard::SaveSnapshot; the configuration sheet run modally; full screen (whether it is on, entering
    // it over the picture area); CSessionWindow::OpenSession for the selected pane's site.
    virtual void SaveSnapshot() = 0;
    // The print-contents dialog run modally (PRINT_CANCELLED, PRINT_TO_PRINTER, PRINT_PREVIEW); the framework's
    // print or print-preview command.
    virtual int RunPrintContents() = 0;
    virtual void StartPrint(bool preview) = 0;
    virtual void RunConfigurationSheet() = 0;
    virtual bool FullScreenOn() = 0;
    virtual void EnterFullScreen() = 0;
    virtual void OpenSelectedSiteSession() = 0;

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
// The Setup button: the selected pane's recorder is asked for that channel's configuration, whose reply opens
// the channel dialog; the button goes back either way.
void RunSetupButton(ViewFields& v, IViewSurface& s);
// Pan/Tilt, Zoom, Focus buttons (mode 0, 1, 2).
void RunCameraMode(ViewFields& v, IViewSurface& s, int mode);
// A direction button's message: pressed (wParam 0) or released (any other wParam).
void RunDirection(ViewFields& v, IViewSurface& s, PtzDirection direction, bool released);
// The controls of one mode's set (idle, live, remote or local playback) with its argument; the set's fields and
// what follows it are the caller's.
void ApplyControlSet(IViewSurface& s, ControlSet set, bool b);

// The three mode control sets with what follows them (the first split, live start, Stop, automatic play).
void EnableLiveControls(ViewFields& v, IViewSurface& s, bool b);
void EnableRemotePlaybackControls(ViewFields& v, IViewSurface& s, bool b);
void EnableLocalPlaybackControls(ViewFields& v, IViewSurface& s, bool b);

// A mode button (0 Remote View, 1 Remote Playback, 2 Local Playback) after its click toggled it.
void RunModeButton(ViewFields& v, IViewSurface& s, int buttonMode);
// The login dialog, then a connect (OK) or a reset (Cancel).
void RunSelectSite(IViewSurface& s);
// Opens the login's sessions; with none, a reset and box 8015. Returns 1 when sessions opened.
int RunConnect(ViewFields& v, IViewSurface& s);
// wParam not 0: one site closed (lParam); 0: every session logged out, false when the operator refused.
bool RunDisconnect(ViewFields& v, IViewSurface& s, uintptr_t wParam, intptr_t lParam);
// Exit: deferred while playback steps run; else logout, exit password, close.
void RunExit(ViewFields& v, IViewSurface& s);
// The program password for a prompt flag; true = go on.
bool RunCheckPassword(IViewSurface& s, uint32_t flag);
// Image Save: live video or playback stopped first (and left stopped), then the snapshot.
void RunImageSave(ViewFields& v, IViewSurface& s);
// Image Print: stopped as for Image Save, then the print-contents dialog and the print or its preview.
void RunImagePrint(ViewFields& v, IViewSurface& s);
// Configuration behind the program password of flag 1.
void RunConfiguration(IViewSurface& s);
// Full Screen: ignored while idle or already on.
void RunFullScreen(ViewFields& v, IViewSurface& s);
// Site Connect: the selected pane's site connected again; the button is disabled either way.
void RunSiteConnect(ViewFields& v, IViewSurface& s);
// The start from the command line by its kind (0 site, 2 file).
void RunCommandLineStart(ViewFields& v, IViewSurface& s, int kind);
