// The application object shared by the window tests, and small helpers.
#pragma once

#include "framework/framework.h"

class CTestApp : public CWinApp {
public:
    int preTranslated = 0;   // WM_APP + 5 messages seen by the application's pre-translation
    int threadMessages = 0;  // thread messages that reached the application's map
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_APP + 5)
            ++preTranslated;
        return CWinApp::PreTranslateMessage(pMsg);
    }
    void OnThreadPing(WPARAM, LPARAM) { ++threadMessages; }
    void Reset()
    {
        preTranslated = threadMessages = 0;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        m_bQuitPending = FALSE;
        m_nExitCode = 0;
    }
    DECLARE_MESSAGE_MAP()
};

CTestApp& TestApp();
// Dispatches what is waiting, as the program's own waits do.
void PumpWaiting();
// A wait that keeps dispatching for about ms milliseconds through the application's pump.
void WaitPumping(DWORD ms);
