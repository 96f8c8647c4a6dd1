// The view's side of full screen: entering and leaving it, the exclusive display and the keyboard device.
#include "app/OvrinView.h"
#include "config/LangString.h"
#include "display/FullScreenDlg.h"

#define DIRECTINPUT_VERSION 0x0300
#include <ddraw.h>
#include <dinput.h>

namespace {
constexpr UINT kDirectDrawFail = 8049;
constexpr UINT kErrorCaption = 9018;

// DirectDraw is looked up when first wanted, so that the program still starts, and says why full screen is
// refused, where the display offers none.
using DirectDrawCreateFn = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);
DirectDrawCreateFn DirectDrawCreateEntry()
{
    static HMODULE module = ::LoadLibraryA("ddraw.dll");
    if (!module)
        return nullptr;
    return reinterpret_cast<DirectDrawCreateFn>(reinterpret_cast<void*>(::GetProcAddress(module, "DirectDrawCreate")));
}
}  // namespace

BOOL COvrinView::EnterFullScreen()
{
    ExitFullScreen();
    m_pFullScreenDlg = new CFullScreenDlg(nullptr, this);
    BOOL ok = m_pFullScreenDlg->Create(IDD_FULLSCREEN, this);
    if (ok) {
        SetDirectInput(TRUE);
        ok = InitDirectDraw(m_pFullScreenDlg->m_hWnd);
    }
    if (!ok) {
        ExitFullScreen();
        AfxShowMessageBox(m_hWnd, ::LoadLangString(kDirectDrawFail), ::LoadLangString(kErrorCaption),
                          MB_OK | MB_ICONHAND);
        return TRUE;
    }
    // The window covers the whole display, in whatever mode it now has, and takes the keys.
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    g_ptFullScreenOrigin = FullScreenOrigin(cx, cy);
    HWND hWnd = m_pFullScreenDlg->m_hWnd;
    ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, cx, cy, SWP_SHOWWINDOW);
    ::SetForegroundWindow(hWnd);
    ::SetFocus(hWnd);
    ::InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL COvrinView::ExitFullScreen()
{
    // Pictures look at g_pDD to choose their window: it goes before the window does.
    if (g_pDD) {
        g_pDD->Release();
        g_pDD = nullptr;
    }
    if (m_pFullScreenDlg) {
        m_pFullScreenDlg->DestroyWindow();
        delete m_pFullScreenDlg;
        m_pFullScreenDlg = nullptr;
    }
    SetDirectInput(FALSE);
    // The board drew only captions while it was covered, and not every display sends a repaint when it
    // is uncovered.
    if (m_videoBoard.m_hWnd)
        m_videoBoard.Invalidate(TRUE);
    return TRUE;
}

BOOL COvrinView::InitDirectDraw(HWND hWnd)
{
    DirectDrawCreateFn create = DirectDrawCreateEntry();
    IDirectDraw* dd = nullptr;
    if (!create || FAILED(create(nullptr, &dd, nullptr)) || !dd)
        return FALSE;
    g_pDD = dd;
    if (FAILED(g_pDD->SetCooperativeLevel(hWnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return FALSE;
    // A display that refuses 640 x 480 keeps its mode: the window then covers it and the layout is centred.
    g_pDD->SetDisplayMode(kFullScreenWidth, kFullScreenHeight, 16);
    g_nMessageBoxDepth = 0;
    return TRUE;
}

BOOL COvrinView::SetDirectInput(BOOL bOn)
{
    if (g_pDIKeyboard) {
        g_pDIKeyboard->Unacquire();
        g_pDIKeyboard->Release();
        g_pDIKeyboard = nullptr;
    }
    if (g_pDI) {
        g_pDI->Release();
        g_pDI = nullptr;
    }
    if (!bOn)
        return TRUE;
    // The device's data are never read; the full-screen keys come as window messages, which a shared
    // (non-exclusive) device leaves flowing.
    HWND hWnd = m_pFullScreenDlg ? m_pFullScreenDlg->m_hWnd : nullptr;
    if (FAILED(DirectInputCreateA(AfxGetInstanceHandle(), DIRECTINPUT_VERSION, &g_pDI, nullptr)) || !g_pDI)
        return FALSE;
    if (FAILED(g_pDI->CreateDevice(GUID_SysKeyboard, &g_pDIKeyboard, nullptr)) || !g_pDIKeyboard)
        return FALSE;
    if (FAILED(g_pDIKeyboard->SetDataFormat(&c_dfDIKeyboard)))
        return FALSE;
    if (!hWnd || FAILED(g_pDIKeyboard->SetCooperativeLevel(hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return FALSE;
    return SUCCEEDED(g_pDIKeyboard->Acquire());
}
