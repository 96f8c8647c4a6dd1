// The full-screen window: a borderless popup over the whole display that shows only the displayed channels'
// pictures. It exists only while full screen is on; its host, the view, creates and destroys it. The pictures
// themselves are drawn by the video board, which looks at g_pDD to know where they go.
#pragma once

#include "display/FullScreenLogic.h"
#include "display/FullScreenRes.h"
#include "display/VideoBoardHost.h"
#include "framework/framework.h"

struct IDirectDraw;
struct IDirectInputA;
struct IDirectInputDeviceA;

// Set while full screen is on, NULL otherwise.
extern IDirectDraw* g_pDD;
extern IDirectInputA* g_pDI;
extern IDirectInputDeviceA* g_pDIKeyboard;
// Message boxes open over the full-screen window.
extern int g_nMessageBoxDepth;
// Where the 640 x 480 layout's (0, 0) lies in the full-screen window.
extern PicturePoint g_ptFullScreenOrigin;

class CFullScreenDlg : public CDialog {
public:
    enum { IDD = IDD_FULLSCREEN };

    // The host outlives the window.
    CFullScreenDlg(CWnd* pParent, IFullScreenHost* pHost);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Only the leave keys end full screen. A close request (Alt+F4) would otherwise hide the window while the
    // mode stays on, and with it every picture and the way back.
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    IFullScreenHost* m_pHost;
};
