// The main view's side of the picture area, the full-screen window and the print-contents dialog: its state,
// panes and sites as they read them, and what they hand back (the selection, the print parameters).
// The session window's headers bring winsock2.h, which must come before windows.h.
#include "link/SessionWindow.h"

#include "app/OvrinView.h"

#include "display/FullScreenDlg.h"

BoardState COvrinView::State() const
{
    return BoardState{m_nMode,          m_nSplit,       m_nPtzMode,       m_bRunning != FALSE,
                      m_wDisplayedMask, m_wPresentMask, m_wAvailableMask, m_wSelectedChannel};
}

void COvrinView::SetSelectedChannel(uint16_t channel) { m_wSelectedChannel = channel; }

// A pane without a site (no session window, no login entry, no registered record) reads as idle, with no name.
PaneSiteInfo COvrinView::PaneSite(uint16_t channel) const
{
    PaneSiteInfo info{0, "", 0, 0, 0};
    if (!m_pSession || channel >= 16)
        return info;
    const uint16_t site = m_pSession->m_table.paneToSite[channel];
    if (site >= SITE_TABLE_SIZE || static_cast<int>(site) >= m_pSession->m_table.siteCount)
        return info;
    const SiteEntry& entry = m_pSession->m_table.sites[site];
    info.state = entry.state;
    if (entry.pSite)
        info.name = entry.pSite->name;
    info.dvrChannel = m_pSession->m_loginRecord.entries[channel].channel + 1;
    info.decoderKind = entry.decoderKind;
    info.loginParameter = entry.loginParameter;
    return info;
}

void COvrinView::SetSelectionButtons(const SelectionEnables* e)
{
    if (e)
        m_btnSiteConnect.Enable(e->siteConnect);
    m_btnSetup.Enable(e && e->setup);
    m_btnInformation.Enable(e && e->information);
    for (auto& m : m_btnPtzMode)
        m.Enable(e && e->ptz);
}

void COvrinView::ClickControl(unsigned id) { SendMessage(id, (WPARAM)-1, 0); }

HWND COvrinView::FullScreenWindow() const { return m_pFullScreenDlg ? m_pFullScreenDlg->m_hWnd : nullptr; }

PrintParameters COvrinView::PrintSettings() const
{
    PrintParameters p;
    p.title = m_strPrintTitle;
    p.subject = m_strPrintSubject;
    for (int i = 0; i < 5; ++i)
        p.memo[i] = m_strPrintMemo[i];
    p.currentChannels = m_bPrintCurrentChannels != FALSE;
    p.enlarge = m_bPrintEnlarge != FALSE;
    return p;
}

void COvrinView::SetPrintSettings(const PrintParameters& p)
{
    m_strPrintTitle = p.title;
    m_strPrintSubject = p.subject;
    for (int i = 0; i < 5; ++i)
        m_strPrintMemo[i] = p.memo[i];
    m_bPrintCurrentChannels = p.currentChannels ? TRUE : FALSE;
    m_bPrintEnlarge = p.enlarge ? TRUE : FALSE;
}

CString COvrinView::InfoLine(int line) const { return line >= 0 && line < 3 ? m_infoBoard.m_strLine[line] : CString(); }

void COvrinView::DrawChannelPicture(int channel) { m_videoBoard.DrawPanePicture(&m_panes[channel]); }

void COvrinView::SendSplitKey(unsigned id) { SendMessage(id, 0, 0); }
