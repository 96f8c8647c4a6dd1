#include "display/FullScreenDlg.h"

#include "app/OvrinView.h"

IDirectDraw* g_pDD = nullptr;
IDirectInputA* g_pDI = nullptr;
IDirectInputDeviceA* g_pDIKeyboard = nullptr;
int g_nMessageBoxDepth = 0;
PicturePoint g_ptFullScreenOrigin = {0, 0};

BEGIN_MESSAGE_MAP(CFullScreenDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFullScreenDlg::CFullScreenDlg(CWnd* pParent) : CDialog(IDD_FULLSCREEN, pParent) {}

void CFullScreenDlg::DoDataExchange(CDataExchange*) {}

void CFullScreenDlg::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The whole window: where the display kept a larger mode, the layout sits centred in black.
    RECT all;
    ::GetClientRect(m_hWnd, &all);
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::EndPaint(m_hWnd, &ps);
    if (!g_pView)
        return;
    uint8_t channels[16];
    int n = FullScreenChannels(g_pView->m_nMode == MODE_IDLE, g_pView->m_wDisplayedMask, channels);
    for (int k = 0; k < n; ++k)
        g_pView->m_videoBoard.DrawPanePicture(&g_pView->m_panes[channels[k]]);
}

BOOL CFullScreenDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CDialog::PreTranslateMessage(pMsg);
    // Every key is taken here, so that none reaches the covered main window.
    FullScreenKey key = FullScreenKeyAction(static_cast<unsigned>(pMsg->wParam));
    if (!g_pView)
        return TRUE;
    if (key.leave) {
        // This window is gone afterwards: touch nothing of it.
        g_pView->ExitFullScreen();
        return TRUE;
    }
    if (key.splitControl) {
        g_pView->SendMessage(key.splitControl, 0, 0);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return TRUE;
}
