// The main view's side of the DVR link: the operations the control connections and the session window call.
#include "app/OvrinView.h"

#include "app/ViewChannels.h"
#include "app/ViewModes.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "display/FullScreenDlg.h"
#include "dvrinfo/SensorDlg.h"
#include "link/ControlSocket.h"
#include "link/FrameHeader.h"

#include <cstring>

// The leading :: picks the free function; without it the member would call itself without end.
CString COvrinView::LoadLangString(unsigned id) { return ::LoadLangString(id); }

const SiteRecord* COvrinView::FindSite(uint32_t address)
{
    return m_pConfigSheet ? m_pConfigSheet->FindSite(1, address) : nullptr;
}

void COvrinView::SetPaneDecoderKind(int pane, uint16_t kind)
{
    if (pane >= 0 && pane < 16)
        m_panes[pane].SetDecoderKind(kind);
}

void COvrinView::OnPaneLiveFrame(int pane, const uint8_t* header, const uint8_t* picture)
{
    if (pane < 0 || pane >= 16)
        return;
    FrameHeader h;
    // The header comes as plain bytes that may not be aligned, so it is copied into a FrameHeader
    // rather than cast. The caller must supply at least that many bytes.
    std::memcpy(&h, header, sizeof h);
    m_panes[pane].OnLiveFrame(&h, picture);
}

void COvrinView::RepaintPictureArea()
{
    // FALSE leaves the background unerased, so the old picture stays until the new one is drawn
    // over it.
    if (m_videoBoard.m_hWnd)
        m_videoBoard.InvalidateRect(nullptr, FALSE);
}

void COvrinView::DrawPaneCaption(int pane)
{
    if (pane >= 0 && pane < 16 && m_videoBoard.m_hWnd)
        m_videoBoard.DrawPaneCaption(static_cast<uint16_t>(pane));
}

void COvrinView::AddReceivedBytes(uint32_t count) { m_infoBoard.m_nRxBytes += count; }

void COvrinView::ClearInfoLines()
{
    if (m_infoBoard.m_hWnd)
        m_infoBoard.ClearLines();
}

void COvrinView::SetRxRateTimer(bool run)
{
    if (!m_infoBoard.m_hWnd)
        return;
    // The timer belongs to the information board, which gets a tick every 5 seconds. Starting it
    // again while it runs restarts the interval and does not add a second timer.
    if (run)
        m_infoBoard.SetTimer(TIMER_RX_RATE, 5000, nullptr);
    else
        m_infoBoard.KillTimer(TIMER_RX_RATE);
}

void COvrinView::EnableChannelButton(int pane, bool enable)
{
    if (pane >= 0 && pane < 16)
        m_btnChannel[pane].Enable(enable ? TRUE : FALSE);
}

void COvrinView::SetChannelToolTip(int pane, const char* text)
{
    if (pane >= 0 && pane < 16 && m_toolTip.m_hWnd && m_btnChannel[pane].m_hWnd)
        m_toolTip.AddTool(&m_btnChannel[pane], text ? text : "");
}

void COvrinView::OnSensorEvent(CControlSocket* pControl, const uint8_t* header)
{
    if (!m_pSensorDlg || !pControl || !pControl->m_pSite)
        return;
    FrameHeader h;
    std::memcpy(&h, header, sizeof h);
    m_pSensorDlg->OnSensorEvent(pControl->m_pSite, &h);
}

// The information sheet's records are handed over in ViewInformation.cpp.

void COvrinView::PumpOneMessage()
{
    MSG msg;
    // AfxPumpMessage waits when the queue is empty, so the queue is looked at first, leaving the
    // message in place for it to take.
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage();
}

void COvrinView::EndCommandLineRun()
{
    if (m_options.nKind != -1) {
        // A zeroed nKind would still count as a run, so -1 has to be put back after the clearing.
        std::memset(&m_options, 0, sizeof m_options);
        m_options.nKind = -1;
    }
}

void COvrinView::ShowMessage(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    if (Unattended())
        return;
    if (!m_pFullScreenDlg) {
        AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
        return;
    }
    // Over the full-screen window, which stays on; the keyboard device is set up again once the last box
    // is gone.
    ++g_nMessageBoxDepth;
    // The box runs its own message loop, so a second box can open over it. The depth then goes 1,
    // 2, 1, 0, and only the last step sets up the keyboard. m_pFullScreenDlg is tested again
    // because full screen may have been left in the meantime.
    AfxShowMessageBox(m_pFullScreenDlg->m_hWnd, lpszText, lpszCaption, nType);
    if (--g_nMessageBoxDepth == 0 && m_pFullScreenDlg)
        SetDirectInput(TRUE);
}

void COvrinView::UpdateChannelButtons(uint16_t wAvailable, uint16_t wDisplayed)
{
    ::UpdateChannelButtons(m_surface, wAvailable, wDisplayed);
}

BOOL COvrinView::CheckPassword(UINT nFlag) { return RunCheckPassword(m_surface, nFlag) ? TRUE : FALSE; }

void COvrinView::EnableLiveControls(BOOL bEnable) { ::EnableLiveControls(m_fields, m_surface, bEnable != FALSE); }

void COvrinView::EnableRemotePlaybackControls(BOOL bEnable)
{
    ::EnableRemotePlaybackControls(m_fields, m_surface, bEnable != FALSE);
}
