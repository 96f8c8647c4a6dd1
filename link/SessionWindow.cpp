/*
 * Runs one login across several recorders. Connect ends earlier sessions through LogoutAll, fills
 * the site table and opens a control connection per site, each bound to its own table entry.
 * StartLive and StopLive send connected sites their channel masks, and RoutePacket passes arriving
 * frames to panes. Sessions end singly through CloseSession or together through CloseAll, and
 * ClearLogin follows once none is left. The table may be reset only after the connections bound to
 * it have been released.
 */
#include "link/SessionWindow.h"

#include <cstring>
#include <new>

#include "config/ConfigRecords.h"
#include "framework/App.h"
#include "link/LinkView.h"
#include "link/ControlSocket.h"
#include "link/FrameHeader.h"
#include "link/LoginCipher.h"
#include "link/Protocol.h"
#include "link/SessionLogic.h"
#include "link/VideoSocket.h"

UINT CSessionWindow::s_nKeepAlivePeriod = 10000;

namespace {
constexpr UINT STRING_DISCONNECT_QUESTION = 8013;
constexpr UINT STRING_QUESTION_CAPTION = 9019;

// The context must be the CLinkView pointer that BuildSiteTable passes along with this callback.
const SiteRecord* FindSiteThroughView(void* context, uint32_t address)
{
    return static_cast<CLinkView*>(context)->FindSite(address);
}

// The login key is a setting: an application profile value replaces the recorders' factory key when present.
void LoadLoginKeySetting()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (app->GetProfileBinary("Settings", "LoginKey", &data, &bytes) && data != nullptr)
        CLoginKey::Set(data, int(bytes));
    // Cleanup does not depend on the read's result, so a buffer returned with a failure is freed
    // too. SecureZeroMemory is used because a plain memset before delete may be optimized away.
    if (data != nullptr) {
        ::SecureZeroMemory(data, bytes);
        delete[] data;
    }
}
}  // namespace

BEGIN_MESSAGE_MAP(CSessionWindow, CWnd)
    ON_WM_TIMER()
    ON_MESSAGE(WM_SOCKET_RELEASE, OnSocketRelease)
END_MESSAGE_MAP()

CSessionWindow::CSessionWindow(CLinkView* pView)
    : m_pView(pView), m_loginRecord{}, m_nSessionsOpen(0), m_table{}, m_pUdpSocket(nullptr), m_pFrameBuffers{}
{
    // The window is never shown; it exists to receive the keep-alive timer and the socket release
    // messages.
    CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 0, 0, pView ? pView->GetSafeHwnd() : HWND_MESSAGE, nullptr);
    CSocketWnd::SetReleaseWindow(m_hWnd);
    // A failed allocation leaves a null entry, which the destructor's delete[] accepts.
    for (auto& buffer : m_pFrameBuffers)
        buffer = new (std::nothrow) uint8_t[FRAME_BUFFER_ALLOC]();  // zeroed, spare bytes included
    LoadLoginKeySetting();
    Reset();
}

CSessionWindow::~CSessionWindow()
{
    // The program is ending: every recorder is asked for no more video and logged out without asking the
    // operator anything (no password, no question); the connections point into this window's site table and
    // go with it.
    if (m_table.siteCount != 0 || m_nSessionsOpen != 0)
        StopLive();
    CloseAll();
    for (auto& buffer : m_pFrameBuffers) {
        delete[] buffer;
        buffer = nullptr;
    }
    CSocketWnd::SetReleaseWindow(nullptr);
}

// The message hands over ownership of the socket in lParam, which must not be used afterwards.
LRESULT CSessionWindow::OnSocketRelease(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<CSocketWnd*>(lParam);
    return 0;
}

// Releases no connection itself, so callers must have let go of them first, as CloseAll does.
void CSessionWindow::Reset()
{
    ResetSiteTable(&m_table);
    m_nSessionsOpen = 0;
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        m_pView->EnableChannelButton(i, false);
}

int16_t CSessionWindow::BuildSiteTable()
{
    Reset();
    m_pView->m_wAvailableMask = 0;
    m_pView->m_wPresentMask = 0;
    int16_t count = ::BuildSiteTable(m_loginRecord, &m_table, FindSiteThroughView, m_pView);
    // Kept so that Connect can put the old login back when the operator refuses to end the open
    // sessions.
    m_tableLogin = m_loginRecord;
    m_pView->m_wPresentMask = m_table.presentMask;
    for (int pane = 0; pane < CHANNEL_COUNT; ++pane) {
        uint16_t site = m_table.paneToSite[pane];
        if (site != PANE_NONE && m_table.sites[site].pSite)
            m_pView->SetChannelToolTip(pane, m_table.sites[site].pSite->name);
        m_pView->DrawPaneCaption(pane);
    }
    return count;
}

// Returns the number of sites in the table. With no sites it stops before the timer starts and the
// live controls are enabled.
int16_t CSessionWindow::Connect()
{
    if (!LogoutAll()) {
        // The operator kept the open sessions: their connections work on this table, so it stays, and so does
        // the login it came from.
        m_loginRecord = m_tableLogin;
        return m_table.siteCount;
    }
    int16_t count = BuildSiteTable();
    if (count == 0)
        return 0;
    for (int16_t k = 0; k < count; ++k) {
        OpenSession(k);
        // One UDP socket serves all sites: the first pass creates it and later passes find it set.
        if (m_pUdpSocket == nullptr) {
            m_pUdpSocket = new CUdpVideoSocket(m_pView);
            m_pUdpSocket->Bind();
        }
    }
    SetTimer(TIMER_KEEPALIVE, s_nKeepAlivePeriod);
    m_pView->EnableLiveControls(TRUE);
    return count;
}

void CSessionWindow::OpenSession(int16_t nSite)
{
    if (nSite < 0 || nSite >= MAX_LOGIN_SITES)
        return;
    SiteEntry& site = m_table.sites[nSite];
    if (site.state != SITE_IDLE)
        return;
    if (site.pControl != nullptr) {
        // A connection left over from a session that ended: it goes before the new one starts.
        CSocketWnd::Release(site.pControl);
        site.pControl = nullptr;
        // Balances the increment below, so replacing a leftover connection leaves the count
        // unchanged, for example 3, 2, then 3 again.
        --m_nSessionsOpen;
        site.state = SITE_IDLE;
    }
    site.pControl = new CControlSocket(m_pView);
    site.pControl->Bind(&site);
    site.pControl->Connect();
    site.state = SITE_CONNECTING;
    ++m_nSessionsOpen;
    m_pView->RepaintPictureArea();
}

// The view is told last, and SendMessage waits for it, so its handler finds the login record and
// site table already cleared.
void CSessionWindow::ClearLogin()
{
    m_pView->ClearInfoLines();
    std::memset(&m_loginRecord, 0, sizeof m_loginRecord);
    Reset();
    m_pView->SendMessage(WM_VIEW_RESET, 0, 0);
}

void CSessionWindow::CloseSession(uint32_t nSite)
{
    if (nSite >= uint32_t(MAX_LOGIN_SITES))
        return;
    SiteEntry& site = m_table.sites[nSite];
    // Only a site whose connection ended is closed, and only once: a second disconnect finds no connection.
    if (site.state != SITE_IDLE || site.pControl == nullptr)
        return;
    CControlSocket* control = site.pControl;
    // Cleared before the release, so a nested call for the same site stops at the null test above.
    site.pControl = nullptr;
    CSocketWnd::Release(control);
    site.state = SITE_IDLE;
    --m_nSessionsOpen;
    // With two sites open, the first to end takes the count from 2 to 1 and the other keeps
    // running; the second reaches 0 and ends the whole login.
    if (m_nSessionsOpen <= 0) {
        m_pView->m_bRunning = FALSE;
        m_pView->m_wAvailableMask = 0;
        m_pView->m_wPresentMask = 0;
        m_pView->m_wDisplayedMask = 0;
        KillTimer(TIMER_KEEPALIVE);
        m_pView->SetRxRateTimer(false);
        if (m_pUdpSocket) {
            CSocketWnd::Release(m_pUdpSocket);
            m_pUdpSocket = nullptr;
        }
        ClearLogin();
    }
    m_pView->RepaintPictureArea();
}

// TRUE means no session is left, including when there was none to begin with; FALSE means the
// sessions stay open.
BOOL CSessionWindow::LogoutAll()
{
    if (m_table.siteCount == 0 && m_nSessionsOpen == 0)
        return TRUE;
    StopLive();
    if (!m_pView->Unattended()) {
        if (!m_pView->CheckPassword(PROMPT_LOGOUT))
            return FALSE;
        CString text = m_pView->LoadLangString(STRING_DISCONNECT_QUESTION);
        CString caption = m_pView->LoadLangString(STRING_QUESTION_CAPTION);
        if (m_pView->MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            // Video was stopped before the question, so answering no requests the displayed panes
            // again.
            if (m_pView->m_bRunning)
                StartLive(m_pView->m_wDisplayedMask);
            return FALSE;
        }
    } else {
        ::Sleep(1000);
    }
    m_pView->m_bRunning = FALSE;
    m_pView->m_wAvailableMask = 0;
    m_pView->m_wPresentMask = 0;
    m_pView->m_wDisplayedMask = 0;
    m_pView->m_wSelectedChannel = 0xFFFF;
    CloseAll();
    m_pView->EndCommandLineRun();
    return TRUE;
}

void CSessionWindow::CloseAll()
{
    KillTimer(TIMER_KEEPALIVE);
    if (m_pUdpSocket) {
        CSocketWnd::Release(m_pUdpSocket);
        m_pUdpSocket = nullptr;
    }
    for (int k = 0; k < MAX_LOGIN_SITES; ++k) {
        // The state is not tested, so connections still being set up are released as well.
        if (CControlSocket* control = m_table.sites[k].pControl) {
            m_table.sites[k].pControl = nullptr;
            CSocketWnd::Release(control);
        }
    }
    m_pView->SetRxRateTimer(false);
    // Must come after the loop, since it resets the table that holds the connection pointers, and
    // the session count with it.
    ClearLogin();
}

void CSessionWindow::StartLive(uint16_t wDisplayedMask)
{
    if (m_pView->m_nMode != MODE_REMOTE_VIEW)
        return;
    for (int k = 0; k < m_table.siteCount && k < MAX_LOGIN_SITES; ++k) {
        SiteEntry& site = m_table.sites[k];
        if (site.state != SITE_CONNECTED || site.pControl == nullptr)
            continue;
        // Stored as well as sent, because RouteFrame checks arriving frames against it. A site
        // with no displayed channel is sent 0.
        site.requestedMask = LiveRequestMask(site, wDisplayedMask);
        site.pControl->Send(CMD_LIVE_CHANNELS, site.requestedMask, nullptr, 0);
    }
    m_pView->SetRxRateTimer(true);
}

void CSessionWindow::StopLive()
{
    if (m_pView->m_nMode != MODE_REMOTE_VIEW)
        return;
    for (int k = 0; k < m_table.siteCount && k < MAX_LOGIN_SITES; ++k) {
        SiteEntry& site = m_table.sites[k];
        if (site.state != SITE_CONNECTED || site.pControl == nullptr)
            continue;
        // From here RouteFrame gives no pane to frames of this site that are still on their way.
        site.requestedMask = 0;
        site.pControl->Send(CMD_LIVE_CHANNELS, 0, nullptr, 0);
    }
    m_pView->SetRxRateTimer(false);
}

void CSessionWindow::OnTimer(UINT_PTR nIDEvent)
{
    // Sites still connecting are polled too, since only the connection pointer is tested.
    for (int k = 0; k < m_table.siteCount && k < MAX_LOGIN_SITES; ++k)
        if (CControlSocket* control = m_table.sites[k].pControl)
            control->Poll();
    CWnd::OnTimer(nIDEvent);
}

void CSessionWindow::RouteUdpPacket(uint32_t address, const uint8_t* header, const uint8_t* frame)
{
    // A datagram is matched to its site by sender address alone; one from an unknown address is
    // dropped.
    int k = FindSiteByAddress(m_table, address);
    if (k >= 0)
        RoutePacket(&m_table.sites[k], header, frame);
}

void CSessionWindow::RoutePacket(SiteEntry* pSite, const uint8_t* header, const uint8_t* frame)
{
    if (!m_pView->m_bRunning || pSite == nullptr)
        return;
    RouteDecision d = RouteFrame(*pSite, header);
    // Handled apart from the pane, so a frame that is not displayed still reports sensors. With
    // last bits 0x0001 and new bits 0x0003, the event runs while 0x0001 is still stored.
    if (d.sensorChanged) {
        // The sensor event finds the newly active sensors against the bits seen before this frame.
        m_pView->OnSensorEvent(pSite->pControl, header);
        pSite->lastSensorBits = d.sensorBits;
    }
    if (d.pane >= 0)
        m_pView->OnPaneLiveFrame(d.pane, header, frame + FRAME_HEADER_BYTES);
}
