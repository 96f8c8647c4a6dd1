// The current login: its site table, one control connection per site, the UDP receiver, the frame buffers and
// the keep-alive timer; opens and closes sessions, starts and stops live video and routes live frames.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "config/ConfigRecords.h"
#include "framework/Wnd.h"
#include "link/SiteTable.h"

class CLinkView;
class CControlSocket;
class CUdpVideoSocket;

enum : UINT_PTR {
    TIMER_KEEPALIVE = 1,
};

class CSessionWindow : public CWnd {
public:
    explicit CSessionWindow(CLinkView* pView);
    ~CSessionWindow() override;

    void Reset();
    int16_t BuildSiteTable();
    int16_t Connect();
    void OpenSession(int16_t nSite);
    void CloseSession(uint32_t nSite);
    BOOL LogoutAll();
    void StartLive(uint16_t wDisplayedMask);
    void StopLive();
    void RouteUdpPacket(uint32_t address, const uint8_t* header, const uint8_t* frame);
    void RoutePacket(SiteEntry* pSite, const uint8_t* header, const uint8_t* frame);

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnSocketRelease(WPARAM wParam, LPARAM lParam);

    // The keep-alive period in milliseconds (10,000); tests shorten it.
    static void SetKeepAlivePeriod(UINT nMilliseconds) { s_nKeepAlivePeriod = nMilliseconds; }

    CLinkView* m_pView;
    LoginRecord m_loginRecord;
    int16_t m_nSessionsOpen;
    SiteTable m_table;  // site count, pane-to-site map and the 17 site entries
    CUdpVideoSocket* m_pUdpSocket;
    uint8_t* m_pFrameBuffers[SITE_TABLE_SIZE];

private:
    void ClearLogin();
    void CloseAll();
    LoginRecord m_tableLogin{};  // the login record the site table was built from
    static UINT s_nKeepAlivePeriod;

    DECLARE_MESSAGE_MAP()
};
