/*
 * Stands in for the main view by turning the link's calls and window messages into entries of the
 * global g_viewLog, which tests read afterwards. The same log steers the view: its flags and
 * callbacks decide what a password check answers, whether live video starts and whether a
 * disconnect closes the session. CTestViewScope ties the pieces together, resetting the log,
 * making the view and then its session window, and taking them down in reverse order.
 */
#include "tests/support/TestView.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "framework/MessageBox.h"
#include "link/ControlSocket.h"
#include "link/SessionWindow.h"
#include "recordings/RecordFormat.h"

TestViewLog g_viewLog;
CTestView* g_pView = nullptr;

// IDC_SETUP and IDC_FILE_LIST are handled as message numbers of their own, not as command ids
// inside WM_COMMAND, so their wParam and lParam are free to carry a sender.
BEGIN_MESSAGE_MAP(CTestView, CLinkView)
    ON_MESSAGE(WM_VIEW_DISCONNECT, OnDisconnect)
    ON_MESSAGE(WM_VIEW_RESET, ResetToIdle)
    ON_MESSAGE(WM_VIEW_USER_LIST, OnUserListReply)
    ON_MESSAGE(WM_VIEW_LOG_PAGE, OnLogPageReply)
    ON_MESSAGE(IDC_SETUP, OnSetup)
    ON_MESSAGE(IDC_FILE_LIST, OnFileList)
END_MESSAGE_MAP()

CTestView::CTestView() { CreateEx(0, nullptr, "test view", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr); }

CTestView::~CTestView() = default;

void CTestView::OnDraw(CDC*) {}

void CTestView::ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    // Logged before the unattended check, so a test can see the text even when no box is shown.
    g_viewLog.events.push_back(std::string("ShowMessage ") + lpszText);
    if (m_bUnattended)
        return;
    AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CTestView::EndCommandLineRun() { ++g_viewLog.commandLineRunsEnded; }

BOOL CTestView::CheckPassword(UINT) { return g_viewLog.passwordAnswer; }

void CTestView::UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed)
{
    char text[64];
    // Masks are logged as four hex digits: 0x00FF and 0x0003 give "UpdateChannelButtons 00FF
    // 0003".
    std::snprintf(text, sizeof text, "UpdateChannelButtons %04X %04X", wAvailable, wDisplayed);
    g_viewLog.events.push_back(text);
}

void CTestView::EnableLiveControls(BOOL bEnable)
{
    g_viewLog.events.push_back(bEnable ? "EnableLiveControls 1" : "EnableLiveControls 0");
    // The view picks a layout that shows the login's panes and turns Play on.
    if (bEnable && m_wAvailableMask != 0 && g_viewLog.startLiveOnChannels && m_pSession) {
        // The available mask only decides whether to start; the channels started are those of the
        // present mask. The displayed mask and running flag are set before StartLive, so code it
        // reaches finds the view already live.
        m_wDisplayedMask = m_wPresentMask;
        m_bRunning = TRUE;
        m_pSession->StartLive(m_wDisplayedMask);
    }
}

void CTestView::EnableRemotePlaybackControls(BOOL bEnable)
{
    if (bEnable)
        ++g_viewLog.remotePlaybackControls;
}

void CTestView::OnRemotePlaybackFrame(const PlaybackFrameHeader* pHeader, const uint8_t* pData)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pHeader);
    g_viewLog.playbackHeaders.emplace_back(p, p + sizeof *pHeader);
    // A null pData adds an empty entry, which keeps playbackData and playbackHeaders in step by
    // index. Bytes are copied so that the log does not depend on the caller's buffers.
    g_viewLog.playbackData.emplace_back(pData, pData + (pData ? pHeader->length : 0));
    if (g_viewLog.onPlaybackFrame)
        g_viewLog.onPlaybackFrame(pHeader, pData);
}

LRESULT CTestView::OnDisconnect(WPARAM wParam, LPARAM lParam)
{
    g_viewLog.events.push_back("WM_VIEW_DISCONNECT " + std::to_string(wParam) + " " + std::to_string(lParam));
    if (m_pSession && g_viewLog.closeOnDisconnect) {
        // A nonzero wParam closes the one session given by lParam, so 1 and 5 call
        // CloseSession(5); a zero wParam logs out everything.
        if (wParam)
            m_pSession->CloseSession(uint32_t(lParam));
        else
            m_pSession->LogoutAll();
    }
    return 0;
}

LRESULT CTestView::ResetToIdle(WPARAM, LPARAM)
{
    ++g_viewLog.resets;
    g_viewLog.events.push_back("WM_VIEW_RESET");
    return 0;
}

LRESULT CTestView::OnUserListReply(WPARAM, LPARAM)
{
    ++g_viewLog.userLists;
    return 0;
}

LRESULT CTestView::OnLogPageReply(WPARAM wParam, LPARAM)
{
    g_viewLog.logPageReplies.push_back(int(wParam));
    return 0;
}

LRESULT CTestView::OnSetup(WPARAM, LPARAM lParam)
{
    ++g_viewLog.setups;
    // The sender comes in lParam here, but in wParam for OnFileList.
    g_viewLog.lastSetupSender = reinterpret_cast<void*>(lParam);
    if (g_viewLog.onSetup)
        g_viewLog.onSetup();
    return 0;
}

LRESULT CTestView::OnFileList(WPARAM wParam, LPARAM)
{
    ++g_viewLog.fileLists;
    g_viewLog.lastFileListSender = reinterpret_cast<void*>(wParam);
    return 0;
}

// The text is the id itself, 123 giving "#123", so tests can recognise a message without string
// resources.
CString CTestView::LoadLangString(unsigned id) { return CString(("#" + std::to_string(id)).c_str()); }

// The result points into g_viewLog.sites, so adding sites or resetting the log can leave it
// dangling.
const SiteRecord* CTestView::FindSite(uint32_t address)
{
    for (const SiteRecord& s : g_viewLog.sites)
        if (s.address == address)
            return &s;
    return nullptr;
}

void CTestView::SetPaneDecoderKind(int pane, uint16_t kind) { g_viewLog.decoderKind[pane] = kind; }

void CTestView::OnPaneLiveFrame(int pane, const uint8_t* header, const uint8_t*)
{
    ++g_viewLog.frames[pane];
    // The header must have at least 16 readable bytes; just the latest one per pane is kept.
    g_viewLog.lastHeader[pane].assign(header, header + 16);
}

void CTestView::RepaintPictureArea() {}
void CTestView::DrawPaneCaption(int) {}
void CTestView::AddReceivedBytes(uint32_t count) { g_viewLog.rxBytes += count; }
void CTestView::ClearInfoLines() { g_viewLog.events.push_back("ClearLines"); }
void CTestView::SetRxRateTimer(bool run) { g_viewLog.events.push_back(run ? "RxRate on" : "RxRate off"); }
void CTestView::EnableChannelButton(int, bool) {}
void CTestView::SetChannelToolTip(int pane, const char* text)
{
    g_viewLog.events.push_back("ToolTip " + std::to_string(pane) + " " + text);
}
void CTestView::OnSensorEvent(CControlSocket* pControl, const uint8_t* header)
{
    ++g_viewLog.sensorEvents;
    // 0xFFFF marks an event without a control socket or site.
    uint16_t last = pControl && pControl->m_pSite ? pControl->m_pSite->lastSensorBits : 0xFFFF;
    uint16_t bits;
    // memcpy reads the 16 bits at offset 12 without requiring the header to be aligned.
    std::memcpy(&bits, header + 12, 2);
    g_viewLog.sensorBits.emplace_back(last, bits);
}
bool CTestView::HasInfoSheet() { return g_viewLog.infoSheetOpen; }

void CTestView::SetUserRecord(int slot, const char* userId8, const char* password8, uint8_t priority)
{
    // Slots run from 0 to 15. Sizing the list at once lets them be set in any order, with unset
    // ones left empty.
    if (g_viewLog.users.size() < 16)
        g_viewLog.users.resize(16);
    // The id and password are fixed 8-byte fields that may fill all 8 bytes without a terminator,
    // hence strnlen. An id "anna", password "12" and priority 3 are stored as "anna/12/3".
    g_viewLog.users[slot] = std::string(userId8, strnlen(userId8, 8)) + "/" +
                            std::string(password8, strnlen(password8, 8)) + "/" + std::to_string(priority);
}

void CTestView::SetLogPages(uint32_t currentPage, uint32_t newestPage)
{
    g_viewLog.logCurrentPage = currentPage;
    g_viewLog.logNewestPage = newestPage;
}

void CTestView::SetLogPage(const uint8_t* records512) { g_viewLog.logPage.assign(records512, records512 + 512); }
void CTestView::OnDownloadData(const uint8_t* chunk)
{
    g_viewLog.events.push_back("OnDownloadData");
    if (g_viewLog.onDownloadData)
        g_viewLog.onDownloadData(chunk);
}

void CTestView::PumpOneMessage()
{
    MSG msg;
    // Takes at most one message and returns at once when none waits, so a caller's loop regains
    // control between messages.
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

CTestViewScope::CTestViewScope()
{
    // Resetting first keeps whatever the new windows log, but it also discards earlier settings,
    // so tests must set flags, sites and callbacks after making the scope.
    g_viewLog = TestViewLog();
    view = new CTestView();
    g_pView = view;
    view->m_pSession = new CSessionWindow(view);
}

CTestViewScope::~CTestViewScope()
{
    view->m_bUnattended = true;  // no logout question while tearing down
    delete view->m_pSession;
    // Cleared before pumping, so that a disconnect message still queued finds no session and does
    // not use the deleted one. The view has to outlive this pump because its handlers may still
    // run.
    view->m_pSession = nullptr;
    PumpFor(50);
    view->DestroyWindow();  // a view deletes itself with its window
    g_pView = nullptr;
}
