// The main view's control and view messages: each runs its sequence over the view's fields and surface.
#include "link/ControlSocket.h"
#include "link/SessionWindow.h"

#include "app/OvrinView.h"

#include "app/AboutDlg.h"
#include "app/ViewChannels.h"
#include "app/ViewCommandLine.h"
#include "app/ViewModes.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "dvrinfo/ChannelConfigDlg.h"
#include "dvrinfo/SensorDlg.h"

LRESULT COvrinView::OnRemoteView(WPARAM, LPARAM)
{
    RunModeButton(m_fields, m_surface, MODE_REMOTE_VIEW);
    return 0;
}
LRESULT COvrinView::OnRemotePlayback(WPARAM, LPARAM)
{
    RunModeButton(m_fields, m_surface, MODE_REMOTE_PLAYBACK);
    return 0;
}
LRESULT COvrinView::OnLocalPlayback(WPARAM, LPARAM)
{
    RunModeButton(m_fields, m_surface, MODE_LOCAL_PLAYBACK);
    return 0;
}
LRESULT COvrinView::OnExit(WPARAM, LPARAM)
{
    RunExit(m_fields, m_surface);
    return 0;
}
LRESULT COvrinView::OnConfiguration(WPARAM, LPARAM)
{
    RunConfiguration(m_surface);
    return 0;
}
LRESULT COvrinView::OnImageSave(WPARAM, LPARAM)
{
    RunImageSave(m_fields, m_surface);
    return 0;
}
LRESULT COvrinView::OnImagePrint(WPARAM, LPARAM)
{
    RunImagePrint(m_fields, m_surface);
    return 0;
}
LRESULT COvrinView::OnFullScreen(WPARAM, LPARAM)
{
    RunFullScreen(m_fields, m_surface);
    return 0;
}
LRESULT COvrinView::OnSiteConnect(WPARAM, LPARAM)
{
    RunSiteConnect(m_fields, m_surface);
    return 0;
}
LRESULT COvrinView::OnConnect(WPARAM, LPARAM)
{
    // 0 when no session opened, 1 otherwise.
    return RunConnect(m_fields, m_surface);
}
LRESULT COvrinView::OnSelectSite(WPARAM, LPARAM)
{
    RunSelectSite(m_surface);
    return 1;
}
LRESULT COvrinView::OnCommandLineStart(WPARAM, LPARAM)
{
    RunCommandLineStart(m_fields, m_surface, m_options.nKind);
    return 0;
}

BOOL COvrinView::OnDisconnect(WPARAM wParam, LPARAM lParam)
{
    return RunDisconnect(m_fields, m_surface, wParam, lParam) ? TRUE : FALSE;
}

// The messages carry no button number, so each channel button needs a function of its own. n goes
// into the function's name and, less one, into the zero-based index: OnChannel1 passes 0 and
// OnChannel16 passes 15. It has to be a plain number, because it is pasted into the name.
#define OVRIN_CHANNEL_HANDLER(n)                      \
    LRESULT COvrinView::OnChannel##n(WPARAM, LPARAM)  \
    {                                                 \
        RunChannelButton(m_fields, m_surface, n - 1); \
        return 0;                                     \
    }
OVRIN_CHANNEL_HANDLER(1)
OVRIN_CHANNEL_HANDLER(2)
OVRIN_CHANNEL_HANDLER(3)
OVRIN_CHANNEL_HANDLER(4)
OVRIN_CHANNEL_HANDLER(5)
OVRIN_CHANNEL_HANDLER(6)
OVRIN_CHANNEL_HANDLER(7)
OVRIN_CHANNEL_HANDLER(8)
OVRIN_CHANNEL_HANDLER(9)
OVRIN_CHANNEL_HANDLER(10)
OVRIN_CHANNEL_HANDLER(11)
OVRIN_CHANNEL_HANDLER(12)
OVRIN_CHANNEL_HANDLER(13)
OVRIN_CHANNEL_HANDLER(14)
OVRIN_CHANNEL_HANDLER(15)
OVRIN_CHANNEL_HANDLER(16)
#undef OVRIN_CHANNEL_HANDLER

LRESULT COvrinView::OnSplit1(WPARAM, LPARAM l)
{
    // Only the low 16 bits of lParam count, one bit for each channel: 0x0004 asks for channel 3.
    // ChooseDisplayedMask takes zero to mean that no mask was asked for and picks one itself.
    RunSplit(m_fields, m_surface, SPLIT_1, (uint16_t)l);
    return 0;
}
LRESULT COvrinView::OnSplit4(WPARAM, LPARAM l)
{
    RunSplit(m_fields, m_surface, SPLIT_4, (uint16_t)l);
    return 0;
}
LRESULT COvrinView::OnSlide(WPARAM, LPARAM)
{
    RunSplit(m_fields, m_surface, SPLIT_SLIDE, 0);
    return 0;
}
LRESULT COvrinView::OnSplit16(WPARAM, LPARAM l)
{
    RunSplit(m_fields, m_surface, SPLIT_16, (uint16_t)l);
    return 0;
}
LRESULT COvrinView::OnLivePlayPause(WPARAM, LPARAM)
{
    RunLivePlayPause(m_fields, m_surface);
    return 0;
}
LRESULT COvrinView::OnSetup(WPARAM wParam, LPARAM lParam)
{
    // The same message has two uses, told apart by wParam: non-zero is the button, zero is the
    // reply handled below.
    if (wParam != 0) {
        RunSetupButton(m_fields, m_surface);
        return 0;
    }
    // A configuration reply (lParam: its connection). The dialog edits the block of the selected pane's
    // connection and sends it back as that pane's channel, so a block of another site or channel (the selection
    // moved while the reply was on its way) is not opened: it would overwrite the wrong channel's settings.
    CControlSocket* pSocket = nullptr;
    uint16_t channel = 0;
    // The order of the tests matters: pSocket is null until FindSelectedChannel succeeds, and it
    // is read only once it equals lParam. lParam itself is only compared, so a pointer to a
    // connection that has gone is not followed.
    if (!CChannelConfigDlg::FindSelectedChannel(this, &pSocket, &channel) ||
        pSocket != reinterpret_cast<CControlSocket*>(lParam) || pSocket->m_wConfigParameter != channel)
        return 0;
    CChannelConfigDlg dlg(this);
    dlg.DoModal();
    return 0;
}
LRESULT COvrinView::OnPanTilt(WPARAM, LPARAM)
{
    RunCameraMode(m_fields, m_surface, PTZ_PAN_TILT);
    return 0;
}
LRESULT COvrinView::OnZoom(WPARAM, LPARAM)
{
    RunCameraMode(m_fields, m_surface, PTZ_ZOOM);
    return 0;
}
LRESULT COvrinView::OnFocus(WPARAM, LPARAM)
{
    RunCameraMode(m_fields, m_surface, PTZ_FOCUS);
    return 0;
}
LRESULT COvrinView::OnPtzUp(WPARAM w, LPARAM)
{
    // What the button does depends on the camera mode. In PtzCommandFor's table, up is 0x0401 for
    // pan and tilt, 0x0405 for zoom and no command for focus.
    RunDirection(m_fields, m_surface, PTZ_UP, w != 0);
    return 0;
}
LRESULT COvrinView::OnPtzDown(WPARAM w, LPARAM)
{
    RunDirection(m_fields, m_surface, PTZ_DOWN, w != 0);
    return 0;
}
LRESULT COvrinView::OnPtzLeft(WPARAM w, LPARAM)
{
    RunDirection(m_fields, m_surface, PTZ_LEFT, w != 0);
    return 0;
}
LRESULT COvrinView::OnPtzRight(WPARAM w, LPARAM)
{
    RunDirection(m_fields, m_surface, PTZ_RIGHT, w != 0);
    return 0;
}

LRESULT COvrinView::OnHelp(WPARAM, LPARAM)
{
    m_btnHelp.SetState(1);
    CAboutDlg dlg;
    dlg.DoModal();
    m_btnHelp.SetState(0);
    return 0;
}

LRESULT COvrinView::OnLock(WPARAM, LPARAM) { return 0; }

LRESULT COvrinView::OnMinimize(WPARAM, LPARAM)
{
    m_btnMinimize.SetState(0);
    if (CWnd* main = AfxGetMainWnd())
        main->ShowWindow(SW_MINIMIZE);
    return 0;
}

LRESULT COvrinView::OnPin(WPARAM, LPARAM)
{
    // OnLButtonDown reads this flag and starts no drag while the window is pinned.
    m_bPin = m_btnPin.GetState() != 0;
    // Pinning places the window from -2, -2 to 802, 602, so it overlaps an 800 x 600 area by 2
    // pixels on each side. Unpinning leaves the window where it is.
    if (m_bPin)
        if (CWnd* main = AfxGetMainWnd())
            main->MoveWindow(-2, -2, 804, 604, TRUE);
    return 0;
}

void COvrinView::OnLButtonDown(UINT, CPoint point)
{
    if (!m_bPin && !m_bDragging) {
        m_bDragging = TRUE;
        m_ptDragStart = point;
        // With the mouse captured, the moves and the button's release still arrive when the
        // pointer leaves the view. OnLButtonUp gives the capture back.
        SetCapture();
    }
    Default();
}

void COvrinView::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
        if (CWnd* main = AfxGetMainWnd()) {
            // point is relative to the view, which moves along with the main window, so
            // m_ptDragStart stays fixed through the drag. Pressed at 100, 50 and moved to 110, 55,
            // the window shifts by 10, 5 and the pointer is at 100, 50 in the view again. Updating
            // the start too would make the window lag behind.
            RECT r;
            ::GetWindowRect(main->GetSafeHwnd(), &r);
            ::OffsetRect(&r, point.x - m_ptDragStart.x, point.y - m_ptDragStart.y);
            main->MoveWindow(&r, TRUE);
        }
    Default();
}

void COvrinView::OnLButtonUp(UINT, CPoint)
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        ::ReleaseCapture();
    }
    Default();
}

LRESULT COvrinView::OnSensorInformation(WPARAM, LPARAM)
{
    if (!m_pSensorDlg)
        return 0;
    m_pSensorDlg->m_bCollecting = false;
    m_pSensorDlg->m_wPendingAlarmMask = 0;
    m_btnSensor.Flash(-1);
    // The dialog already exists and is shown without a modal loop: the handler returns while it is
    // open, which is why the button is left pressed at the end.
    m_pSensorDlg->ShowWindow(SW_SHOWNORMAL);
    m_pSensorDlg->UpdateWindow();
    m_btnSensor.SetState(1);
    return 0;
}
