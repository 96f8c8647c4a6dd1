// What the main view's window-free sequences (ViewChannels.h, ViewModes.h, ViewCommandLine.h) run against: the
// view's own fields, held by reference, and the window side they act on. The view makes both once, with itself;
// the sequences' tests make them over fields and a surface of their own.
#pragma once
#include <cstdint>

#include "ViewVocabulary.h"

// The view's fields the sequences read and write (members of the view; the names are theirs without the m_).
struct ViewFields {
    int& nMode;                  // ViewMode
    int& nSplit;                 // SplitMode
    int& nPtzMode;               // PtzMode
    int& bRunning;               // live video streams (Remote View) or the playback steps run
    uint16_t& wDisplayedMask;    // bit c: channel c + 1 is shown in a pane
    uint16_t& wAvailableMask;    // bit c: channel c + 1 can be shown now
    uint16_t& wPresentMask;      // bit c: channel c + 1 exists in the login or the file
    uint16_t& wSelectedChannel;  // the selected pane's channel 0-15, 0xFFFF for none
    int& bStepPending;           // a playback step was issued and its frame has not arrived
    int& nPlayState;             // PlayState
    int& nResumeState;           // the play state a deferred exit or seek goes back to
    // The command-line options the modes read: the run limit (0xFFFF: unattended), the first channel mask and
    // automatic playback; each is used once.
    uint16_t& wTimeout;
    uint16_t& wChannelMask;
    int& bAutoPlay;
};

// What the print-contents dialog ended with.
enum PrintChoice { PRINT_CANCELLED = 0, PRINT_TO_PRINTER = 1, PRINT_PREVIEW = 2 };

// The window side of the sequences: the view's controls, its picture area and panes, the sessions, the
// configuration store and the dialogs. Every call happens inside the handler that runs the sequence; a call may
// re-enter the view (a sent message, a modal dialog), and the sequence reads the fields again afterwards.
class IViewSurface {
public:
    // A skinned button's state (0 normal, 1 lit, 2 alarm). An id without a button is ignored.
    virtual void SetButtonState(unsigned id, int state) = 0;
    // A control enabled or disabled; a button also goes back to state 0 either way. An unknown id is ignored.
    virtual void EnableControl(unsigned id, bool enable) = 0;

    // The picture area: the selection cleared (pane states, camera mode and the selection's buttons with it);
    // the picture size of a layout (SplitMode) for the panes to come; a repaint with erasing.
    virtual void ResetSelection() = 0;
    virtual void SetPaneSize(int split) = 0;
    virtual void InvalidateBoard() = 0;
    // Channel 0-15's pane moved to board position (x, y).
    virtual void PlacePane(int channel, int x, int y) = 0;

    // Live video of the displayed channels requested, or stopped, at every site; false when there are no
    // sessions to ask (nothing was sent then).
    virtual bool StartLive(uint16_t displayedMask) = 0;
    virtual bool StopLive() = 0;
    // A command without body to the recorder of the selected pane, its parameter that pane's recorder channel;
    // false when the pane has no site or the site no connection (nothing was sent).
    virtual bool SendToSelectedSite(uint16_t command) = 0;

    // A split control message (ID_SPLIT_1 to ID_SPLIT_16) sent to the view, with the channel mask as lParam; it
    // has been handled when the call returns.
    virtual void SendSplitMessage(unsigned message, uint16_t mask) = 0;
    // A control message (a control id) sent to the view with the click's wParam, handled when the call returns;
    // or posted, to be handled after the running handler.
    virtual void SendControlMessage(unsigned id) = 0;
    virtual void PostControlMessage(unsigned id) = 0;
    // WM_VIEW_CONNECT and WM_VIEW_RESET sent to the view.
    virtual void SendConnect() = 0;
    virtual void SendReset() = 0;

    // The Live View Panel shown and the Playback View Panel hidden (live), or the other way round.
    virtual void ShowLivePanel(bool live) = 0;
    // The open recording and output files closed (the recording index is left to the caller).
    virtual void CloseOpenFiles() = 0;
    // The information panel's three lines emptied.
    virtual void ClearInfoLines() = 0;
    // The time slider's thumb at a time position.
    virtual void SetTimeSliderPosition(int position) = 0;
    // The command line's run limit: the timer that ends the run after this many milliseconds, and its end.
    virtual void SetRunLimitTimer(unsigned milliseconds) = 0;
    virtual void KillRunLimitTimer() = 0;

    // The sessions: the login record's sessions opened (how many; 0 also when there is nothing to open them
    // with), every session logged out (false: the operator refused, and everything stays as it was), one site's
    // session closed (the site's index in the session table).
    virtual int ConnectSessions() = 0;
    virtual bool LogoutAll() = 0;
    virtual void CloseSession(uint32_t site) = 0;
    // The login dialog for the current mode; true when the operator chose OK and the login record is written.
    virtual bool RunLoginDialog() = 0;
    // The command line's site written into the login record; false when no registered site has that name.
    virtual bool LoginToNamedSite() = 0;
    // The command line's file becomes the recording that Local Playback opens without asking.
    virtual void TakeCommandLineFile() = 0;
    // The local recording opened (asking for one when none is given); false when none was opened, the
    // operator told why where there was a fault.
    virtual bool OpenLocalFile() = 0;

    // The program password: whether one is set, the prompt flags (PROMPT_* of the system settings), and the
    // password dialog (true when the right password was given).
    virtual bool ProgramPasswordSet() = 0;
    virtual uint32_t PromptFlags() = 0;
    virtual bool RunPasswordDialog() = 0;
    // The operator told that no session could be opened (box 8015 over the view).
    virtual void ShowNoConnection() = 0;
    // The main window asked to close, after the running handler.
    virtual void CloseMainWindow() = 0;

    // The picture area saved as a bitmap file where the operator chooses.
    virtual void SaveSnapshot() = 0;
    // The print-contents dialog run modally: PRINT_CANCELLED, PRINT_TO_PRINTER or PRINT_PREVIEW; the print or
    // its preview of the page it set up.
    virtual int RunPrintContents() = 0;
    virtual void StartPrint(bool preview) = 0;
    // The configuration sheet run modally.
    virtual void RunConfigurationSheet() = 0;
    // Whether full screen is on, and full screen entered over the picture area.
    virtual bool FullScreenOn() = 0;
    virtual void EnterFullScreen() = 0;
    // The selected pane's site connected again (its session opened).
    virtual void OpenSelectedSiteSession() = 0;

protected:
    ~IViewSurface() = default;
};
