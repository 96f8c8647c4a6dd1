// The main view: the hub every subsystem reaches through g_pView. Declared here as far as the DVR link uses it;
// the rest of its members and its handlers come with the view itself.
#pragma once
#include <windows.h>

#include <cstdint>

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

enum ViewMode {
    MODE_IDLE = -1,
    MODE_REMOTE_VIEW = 0,
    MODE_REMOTE_PLAYBACK = 1,
    MODE_LOCAL_PLAYBACK = 2,
};

enum PlayState {
    PLAY_FAST_BACKWARD = 0,
    PLAY_BACKWARD = 1,
    PLAY_BACKWARD_SHIFT = 2,
    PLAY_SHIFT = 3,
    PLAY_FORWARD = 4,
    PLAY_FAST_FORWARD = 5,
    PLAY_PAUSE = 6,
    PLAY_STOP = 7,
    PLAY_DOWNLOADING = 9,
    PLAY_SEEK = 10,
    PLAY_EXIT = 11,
};

// View messages.
#define WM_VIEW_CONNECT (WM_USER + 9)
#define WM_VIEW_DISCONNECT (WM_USER + 10)
#define WM_VIEW_RESET (WM_USER + 11)
#define WM_VIEW_SELECT_SITE (WM_USER + 100)
#define WM_VIEW_USER_LIST (WM_USER + 101)
#define WM_VIEW_LOG_PAGE (WM_USER + 102)
#define WM_VIEW_LOCAL_STEP (WM_USER + 104)
#define WM_VIEW_COMMAND_LINE (WM_USER + 400)

// Control messages the link sends to the view.
#define IDC_SETUP 3102
#define IDC_FILE_LIST 3214

// The command-line options; wTimeout 0xFFFF marks an unattended run.
struct CommandLineOptions {
    int32_t nKind;                // -1 no start target, 0 a site, 2 a file
    char szSite[32];
    char szFile[256];
    uint16_t wChannelMask;
    uint16_t wTimeout;
    BOOL bAutoPlay;
};

class COvrinView : public CView, public ILinkHost, public IRecordIndexHost {
public:
    COvrinView();
    ~COvrinView() override;
    void OnDraw(CDC* pDC) override;

    // Recorder status boxes; nothing is shown in an unattended run.
    void ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
    // The program password for an operation's prompt flag; TRUE = go on.
    BOOL CheckPassword(UINT nFlag);
    void UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed);
    void EnableLiveControls(BOOL bEnable);
    void EnableRemotePlaybackControls(BOOL bEnable);
    void OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData);

    // Handlers of the messages the link sends or posts to the view.
    LRESULT OnDisconnect(WPARAM wParam, LPARAM lParam);
    LRESULT ResetToIdle(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserListReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnLogPageReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetup(WPARAM wParam, LPARAM lParam);
    LRESULT OnFileList(WPARAM wParam, LPARAM lParam);

    // What the link reaches through the view (see ILinkHost).
    CString LoadLangString(unsigned id) override;
    const SiteRecord* FindSite(uint32_t address) override;
    void SetPaneDecoderKind(int pane, uint16_t kind) override;
    void OnPaneLiveFrame(int pane, const uint8_t* header, const uint8_t* picture) override;
    void RepaintPictureArea() override;
    void DrawPaneCaption(int pane) override;
    void AddReceivedBytes(uint32_t count) override;
    void ClearInfoLines() override;
    void SetRxRateTimer(bool run) override;
    void EnableChannelButton(int pane, bool enable) override;
    void SetChannelToolTip(int pane, const char* text) override;
    void OnSensorEvent(CControlSocket* pControl, const uint8_t* header) override;
    bool HasInfoSheet() override;
    void SetUserRecord(int slot, const char* userId8, const char* password8, uint8_t priority) override;
    void SetLogPages(uint32_t currentPage, uint32_t newestPage) override;
    void SetLogPage(const uint8_t* records512) override;
    void OnDownloadData(const uint8_t* chunk) override;
    void PumpOneMessage() override;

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
    CommandLineOptions m_options = {};

    DECLARE_MESSAGE_MAP()
};

extern COvrinView* g_pView;
