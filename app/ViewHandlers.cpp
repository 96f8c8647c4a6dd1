// The main view's control and view messages: each forwards to its sequence, run against the view's surface.
#include "link/ControlSocket.h"
#include "link/SessionWindow.h"

#include "app/OvrinView.h"

#include "app/AboutDlg.h"
#include "app/ViewControl.h"
#include "app/ViewSurface.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "dvrinfo/ChannelConfigDlg.h"
#include "dvrinfo/SensorDlg.h"

namespace {
// One handler's run: the view's fields and surface for the length of the call.
template <class F>
LRESULT Run(COvrinView* view, F&& f)
{
    CViewSurface surface(view);
    ViewFields fields = CViewSurface::FieldsOf(*view);
    f(fields, surface);
    return 0;
}

// The sheet reaches the information panel and re-texts the windows outside it through the view.
class CViewConfigurationHost : public IConfigurationHost {
public:
    CInfoBoard* GetInfoBoard() override { return g_pView && g_pView->m_infoBoard.m_hWnd ? &g_pView->m_infoBoard : nullptr; }
    void SetWindowTexts() override
    {
        if (!g_pView)
            return;
        if (g_pView->m_pSensorDlg)
            g_pView->m_pSensorDlg->SetTexts();
        g_pView->AddToolTips();
    }
};
CViewConfigurationHost g_configurationHost;

}  // namespace

void COvrinView::InstallConfigurationHost(bool install)
{
    SetConfigurationHost(install ? &g_configurationHost : nullptr);
}

LRESULT COvrinView::OnRemoteView(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunModeButton(v, s, 0); }); }
LRESULT COvrinView::OnRemotePlayback(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunModeButton(v, s, 1); }); }
LRESULT COvrinView::OnLocalPlayback(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunModeButton(v, s, 2); }); }
LRESULT COvrinView::OnExit(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunExit(v, s); }); }
LRESULT COvrinView::OnConfiguration(WPARAM, LPARAM) { return Run(this, [](auto&, auto& s) { RunConfiguration(s); }); }
LRESULT COvrinView::OnImageSave(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunImageSave(v, s); }); }
LRESULT COvrinView::OnImagePrint(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunImagePrint(v, s); }); }
LRESULT COvrinView::OnFullScreen(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunFullScreen(v, s); }); }
LRESULT COvrinView::OnSiteConnect(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunSiteConnect(v, s); }); }
LRESULT COvrinView::OnConnect(WPARAM, LPARAM)
{
    // 0 when no session opened, 1 otherwise.
    CViewSurface surface(this);
    ViewFields fields = CViewSurface::FieldsOf(*this);
    return RunConnect(fields, surface);
}
LRESULT COvrinView::OnSelectSite(WPARAM, LPARAM)
{
    Run(this, [](auto&, auto& s) { RunSelectSite(s); });
    return 1;
}
LRESULT COvrinView::OnCommandLineStart(WPARAM, LPARAM)
{
    const int kind = m_options.nKind;
    return Run(this, [kind](auto& v, auto& s) { RunCommandLineStart(v, s, kind); });
}

BOOL COvrinView::OnDisconnect(WPARAM wParam, LPARAM lParam)
{
    CViewSurface surface(this);
    ViewFields fields = CViewSurface::FieldsOf(*this);
    return RunDisconnect(fields, surface, wParam, lParam) ? TRUE : FALSE;
}

#define OVRIN_CHANNEL_HANDLER(n) \
    LRESULT COvrinView::OnChannel##n(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunChannelButton(v, s, n - 1); }); }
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

LRESULT COvrinView::OnSplit1(WPARAM, LPARAM l) { return Run(this, [l](auto& v, auto& s) { RunSplit(v, s, SPLIT_1, (uint16_t)l); }); }
LRESULT COvrinView::OnSplit4(WPARAM, LPARAM l) { return Run(this, [l](auto& v, auto& s) { RunSplit(v, s, SPLIT_4, (uint16_t)l); }); }
LRESULT COvrinView::OnSlide(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunSplit(v, s, SPLIT_SLIDE, 0); }); }
LRESULT COvrinView::OnSplit16(WPARAM, LPARAM l) { return Run(this, [l](auto& v, auto& s) { RunSplit(v, s, SPLIT_16, (uint16_t)l); }); }
LRESULT COvrinView::OnLivePlayPause(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunLivePlayPause(v, s); }); }
LRESULT COvrinView::OnSetup(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0)
        return Run(this, [](auto& v, auto& s) { RunSetupButton(v, s); });
    // A configuration reply (lParam: its connection). The dialog edits the block of the selected pane's
    // connection and sends it back as that pane's channel, so a block of another site or channel (the selection
    // moved while the reply was on its way) is not opened: it would overwrite the wrong channel's settings.
    CControlSocket* pSocket = nullptr;
    uint16_t channel = 0;
    if (!CChannelConfigDlg::FindSelectedChannel(this, &pSocket, &channel) ||
        pSocket != reinterpret_cast<CControlSocket*>(lParam) || pSocket->m_wConfigParameter != channel)
        return 0;
    CChannelConfigDlg dlg(this);
    dlg.DoModal();
    return 0;
}
LRESULT COvrinView::OnPanTilt(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunCameraMode(v, s, PTZ_PAN_TILT); }); }
LRESULT COvrinView::OnZoom(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunCameraMode(v, s, PTZ_ZOOM); }); }
LRESULT COvrinView::OnFocus(WPARAM, LPARAM) { return Run(this, [](auto& v, auto& s) { RunCameraMode(v, s, PTZ_FOCUS); }); }
LRESULT COvrinView::OnPtzUp(WPARAM w, LPARAM) { return Run(this, [w](auto& v, auto& s) { RunDirection(v, s, PTZ_UP, w != 0); }); }
LRESULT COvrinView::OnPtzDown(WPARAM w, LPARAM) { return Run(this, [w](auto& v, auto& s) { RunDirection(v, s, PTZ_DOWN, w != 0); }); }
LRESULT COvrinView::OnPtzLeft(WPARAM w, LPARAM) { return Run(this, [w](auto& v, auto& s) { RunDirection(v, s, PTZ_LEFT, w != 0); }); }
LRESULT COvrinView::OnPtzRight(WPARAM w, LPARAM) { return Run(this, [w](auto& v, auto& s) { RunDirection(v, s, PTZ_RIGHT, w != 0); }); }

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
    m_bPin = m_btnPin.GetState() != 0;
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
        SetCapture();
    }
    Default();
}

void COvrinView::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
        if (CWnd* main = AfxGetMainWnd()) {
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
    m_pSensorDlg->ShowWindow(SW_SHOWNORMAL);
    m_pSensorDlg->UpdateWindow();
    m_btnSensor.SetState(1);
    return 0;
}
