// The test double of the main view for the link's Windows tests: records what the link asks of the view and its
// members, and plays the view's part where a test needs it (live start after the channels arrive, closing a
// session on a disconnect message).
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "link/LinkView.h"
#include "config/ConfigRecords.h"
#include "tests/support/Pump.h"

struct TestViewLog {
    std::vector<SiteRecord> sites;  // what FindSite knows
    std::map<int, int> frames;      // pane -> live frames received
    std::map<int, std::vector<uint8_t>> lastHeader;
    std::map<int, uint16_t> decoderKind;  // pane -> kind set
    std::vector<std::string> events;      // messages and calls, in order
    int resets = 0;
    int fileLists = 0;
    int userLists = 0;
    std::vector<int> logPageReplies;
    int setups = 0;
    void* lastSetupSender = nullptr;
    int sensorEvents = 0;
    std::vector<std::pair<uint16_t, uint16_t>> sensorBits;  // (site's last bits, header's bits) at each event
    uint64_t rxBytes = 0;
    int remotePlaybackControls = 0;
    std::vector<std::vector<uint8_t>> playbackHeaders;
    std::vector<std::vector<uint8_t>> playbackData;  // the frame bytes that came with each header
    std::vector<std::string> users;                  // "id/password/priority" by slot
    uint32_t logCurrentPage = 0, logNewestPage = 0;
    std::vector<uint8_t> logPage;
    bool infoSheetOpen = false;
    int commandLineRunsEnded = 0;  // logouts of everything, which end a command-line start's run
    bool startLiveOnChannels = true;
    bool closeOnDisconnect = true;  // the view closes the session a disconnect names
    BOOL passwordAnswer = TRUE;
    void* lastFileListSender = nullptr;
    std::function<void(const uint8_t*)> onDownloadData;
    // The view's pacing wait for a remote playback frame, when a test takes one.
    std::function<void(const PlaybackFrameHeader*, const uint8_t*)> onPlaybackFrame;
    std::function<void()> onSetup;  // the Channel Configuration dialog, when a test runs one
};

extern TestViewLog g_viewLog;

class CControlSocket;

class CTestView : public CLinkView {
public:
    CTestView();
    ~CTestView() override;
    void OnDraw(CDC* pDC) override;

    void ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) override;
    BOOL CheckPassword(UINT nFlag) override;
    void UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed) override;
    void EnableLiveControls(BOOL bEnable) override;
    void EnableRemotePlaybackControls(BOOL bEnable) override;
    void OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData) override;
    bool Unattended() override { return m_bUnattended; }
    void EndCommandLineRun() override;

    LRESULT OnDisconnect(WPARAM wParam, LPARAM lParam);
    LRESULT ResetToIdle(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserListReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnLogPageReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetup(WPARAM wParam, LPARAM lParam);
    LRESULT OnFileList(WPARAM wParam, LPARAM lParam);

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

    // A command-line start's run: nothing is asked, and status boxes are not shown.
    bool m_bUnattended = false;

    DECLARE_MESSAGE_MAP()
};

extern CTestView* g_pView;

// Makes the view window and its session window; deletes both on destruction.
class CTestViewScope {
public:
    CTestViewScope();
    ~CTestViewScope();
    CTestView* view;
};
