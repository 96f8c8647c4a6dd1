// The main frame: a shaped pop-up window without caption, border or menu around the one view.
#pragma once

#include "framework/framework.h"

#include <cstdint>

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void SetWindowShape();
    // Waits that many milliseconds while dispatching every message.
    static void WaitPumpingMessages(uint32_t milliseconds);

    BOOL m_bPin = TRUE;
    int m_nSpeed = 190;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
