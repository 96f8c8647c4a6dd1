#include "display/FullScreenDlg.h"

#include "ViewVocabulary.h"

IDirectDraw* g_pDD = nullptr;
IDirectInputA* g_pDI = nullptr;
IDirectInputDeviceA* g_pDIKeyboard = nullptr;
int g_nMessageBoxDepth = 0;
PicturePoint g_ptFullScreenOrigin = {0, 0};

BEGIN_MESSAGE_MAP(CFullScreenDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFullScreenDlg::CFullScreenDlg(CWnd* pParent, IFullScreenHost* pHost) : CDialog(IDD_FULLSCREEN, pParent), m_pHost(pHost)
{
}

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
    const BoardState view = m_pHost->State();
    uint8_t channels[16];
    int n = FullScreenChannels(view.mode == MODE_IDLE, view.displayedMask, channels);
    for (int k = 0; k < n; ++k)
        m_pHost->DrawChannelPicture(channels[k]);
}

BOOL CFullScreenDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CDialog::PreTranslateMessage(pMsg);
    // Every key is taken here, so that none reaches the covered main window.
    FullScreenKey key = FullScreenKeyAction(static_cast<unsigned>(pMsg->wParam));
    if (key.leave) {
        // This window is gone afterwards: touch nothing of it.
        m_pHost->LeaveFullScreen();
        return TRUE;
    }
    if (key.splitControl) {
        m_pHost->SendSplitKey(key.splitControl);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return TRUE;
}
