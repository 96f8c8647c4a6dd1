/*
 * Creates the program's fixed-size, irregularly shaped window and keeps its position, pin state
 * and playback speed in the profile between runs. PreCreateWindow reads these values before the
 * window exists; the view picks up the pin and speed from the frame while it builds its controls,
 * and OnDestroy reads them back from those controls. The waiting helper at the end lets a caller
 * pause while the thread's messages go on being handled.
 */
#include "app/MainFrm.h"

#include "app/OvrinApp.h"
#include "app/OvrinView.h"
#include "app/PumpingWait.h"
#include "app/Resource.h"
#include "config/LangString.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    CWinApp* app = AfxGetApp();
    CString section = LoadLangString(IDS_PROFILE_SECTION);
    int x = static_cast<int>(app->GetProfileInt(section, "PositionX", -2));
    int y = static_cast<int>(app->GetProfileInt(section, "PositionY", -2));
    m_bPin = static_cast<int>(app->GetProfileInt(section, "Pin", 1));
    m_nSpeed = static_cast<int>(app->GetProfileInt(section, "Speed", 190));
    cs.style = WS_POPUP | WS_VISIBLE;  // also drops the document name from the title
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // The shape starts at (2, 2) inside the window, so a pinned window at -2 shows its visible
    // corner exactly at the screen's origin. A saved position is used only when unpinned.
    cs.x = m_bPin ? -2 : x;
    cs.y = m_bPin ? -2 : y;
    cs.cx = 804;
    cs.cy = 604;
    if (cs.hMenu) {
        // The template's menu is never shown.
        ::DestroyMenu(cs.hMenu);
        cs.hMenu = nullptr;
    }
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    SetWindowShape();
    return 0;
}

void CMainFrame::SetWindowShape()
{
    // The polygon cuts the lower right corner from (802, 534) to (734, 602); the ellipse added to
    // it fills that corner out to a round edge.
    const POINT corner[5] = {{2, 2}, {802, 2}, {802, 534}, {734, 602}, {2, 602}};
    HRGN shape = ::CreatePolygonRgn(corner, 5, ALTERNATE);
    HRGN knob = ::CreateEllipticRgn(660, 460, 803, 603);
    ::CombineRgn(shape, shape, knob, RGN_OR);
    ::DeleteObject(knob);
    SetWindowRgn(shape, TRUE);  // the window owns it from here
}

void CMainFrame::OnDestroy()
{
    CFrameWnd::OnDestroy();
    CWinApp* app = AfxGetApp();
    CString section = LoadLangString(IDS_PROFILE_SECTION);
    CRect r;
    GetWindowRect(&r);
    app->WriteProfileInt(section, "PositionX", r.left);
    app->WriteProfileInt(section, "PositionY", r.top);
    int pin = 1, speed = 190;
    // A parent receives WM_DESTROY before its children, so the view's controls can still be read
    // here. Without a slider window the speed loaded at start is written back.
    if (g_pView) {
        pin = g_pView->m_btnPin.GetState() ? 1 : 0;
        speed = g_pView->m_speedSlider.m_hWnd ? g_pView->m_speedSlider.GetPos() : m_nSpeed;
    }
    app->WriteProfileInt(section, "Pin", pin);
    app->WriteProfileInt(section, "Speed", speed);
    if (g_hSingleInstanceMutex) {
        ::CloseHandle(g_hSingleInstanceMutex);
        g_hSingleInstanceMutex = nullptr;
    }
}

namespace {
class CThreadQueuePort : public IWaitPort {
public:
    uint32_t TickCount() override { return ::GetTickCount(); }
    bool WaitForInput(uint32_t ms) override
    {
        // No handles are passed, so the wait ends on a message or on the timeout. Messages that an
        // earlier peek left in the queue do not wake it, which is why DispatchWaiting drains the
        // queue.
        return ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT) != WAIT_TIMEOUT;
    }
    void DispatchWaiting() override
    {
        MSG msg;
        CWinApp* app = AfxGetApp();
        // A quit taken here stays pending for the main loop, which ends after the wait returns.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!(app ? app->PumpMessage() : AfxPumpMessage()))
                break;
        }
    }
};
}  // namespace

// Handlers run during this wait, so a caller must expect the program's state to have changed when
// it returns.
void CMainFrame::WaitPumpingMessages(uint32_t milliseconds)
{
    CThreadQueuePort port;
    WaitPumping(milliseconds, port);
}
