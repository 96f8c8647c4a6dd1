// The main view as the DVR link knows it: the view's fields that the link reads and writes (the main view's own
// members, gathered here so that the link names no header of the application), the operations it triggers on
// the view and, through ILinkHost, on what the view owns. The session window, the control connections and the
// video receivers are made with it and never outlive it. The link's tests derive a double of their own.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ViewVocabulary.h"
#include "framework/App.h"
#include "framework/DocView.h"
#include "link/LinkHost.h"
#include "recordings/RecordIndex.h"

class CSessionWindow;
class CConfigurationSheet;
class CInformationSheet;
class CSaveSegmentDlg;
class CSensorDlg;
struct PlaybackFrameHeader;

class CLinkView : public CView, public ILinkHost, public IRecordIndexHost {
public:
    // A recorder status box (text, caption, MB_* type) over the view; nothing is shown in an unattended run.
    virtual void ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) = 0;
    // The program password for an operation's prompt flag (PROMPT_*); TRUE = go on (also when none is asked).
    virtual BOOL CheckPassword(UINT nFlag) = 0;
    // The login's channels changed: the channel buttons enabled for the available ones, lit for the displayed.
    virtual void UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed) = 0;
    // The mode control sets, with what follows them: TRUE once the login's channels are known (the first split
    // and the live start in Remote View; Stop in Remote Playback), FALSE when the sessions end.
    virtual void EnableLiveControls(BOOL bEnable) = 0;
    virtual void EnableRemotePlaybackControls(BOOL bEnable) = 0;
    // A remote recording's frame arrived (its playback header and data, valid for the call only); the view
    // issues the next step and shows the frame. It comes outside the connection's receive, which may go on while
    // the view waits; a later frame comes only after this call has returned.
    virtual void OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData) = 0;
    // The command line started this run and no operator attends it: the link asks nothing (no logout question).
    virtual bool Unattended() = 0;
    // Every session was logged out: a command-line start is spent, its options with it (the run is attended
    // again, and a new login shows what the operator chooses).
    virtual void EndCommandLineRun() = 0;

    int m_nMode = MODE_IDLE;
    int m_nPlayState = PLAY_STOP;
    CRecordIndex* m_pRecordIndex = nullptr;
    BOOL m_bRunning = FALSE;
    CSaveSegmentDlg* m_pSaveSegmentDlg = nullptr;
    CSensorDlg* m_pSensorDlg = nullptr;
    uint16_t m_wDisplayedMask = 0;
    uint16_t m_wPresentMask = 0;
    uint16_t m_wAvailableMask = 0;
    uint16_t m_wSelectedChannel = 0xFFFF;
    CSessionWindow* m_pSession = nullptr;
    CConfigurationSheet* m_pConfigSheet = nullptr;
    CInformationSheet* m_pInfoSheet = nullptr;
};
