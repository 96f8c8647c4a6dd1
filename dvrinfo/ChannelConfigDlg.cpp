/*
 * Lets the operator change one channel's level and frame rate. OnInitDialog finds the connection
 * behind the selected pane and fills the controls from its configuration block and cache entry.
 * Reset only moves the selections; OnOK stores them in that block and cache entry and sends the
 * whole block over the connection. The dialog borrows m_pSocket, which must outlive it.
 */
#include "dvrinfo/ChannelConfigDlg.h"

#include <cstdio>

#include "config/ConfigRecords.h"
#include "config/LangString.h"
#include "link/ControlSocket.h"
#include "link/LinkView.h"
#include "link/SessionWindow.h"

BEGIN_MESSAGE_MAP(CChannelConfigDlg, CDialog)
    ON_BN_CLICKED(IDC_CONFIG_RESET, OnReset)
END_MESSAGE_MAP()

CChannelConfigDlg::CChannelConfigDlg(CWnd* pParent) : CDialog(IDD_CHANNEL_CONFIG, pParent) {}

// Goes from pane to site to control connection, checking the pane and site numbers before they
// index a table. The two outputs are written only on success, so a caller must not rely on them
// after FALSE.
BOOL CChannelConfigDlg::FindSelectedChannel(const CLinkView* pView, CControlSocket** ppSocket, uint16_t* pChannel)
{
    if (!pView || !pView->m_pSession || pView->m_wSelectedChannel > 15)
        return FALSE;
    const CSessionWindow& session = *pView->m_pSession;
    const uint16_t pane = pView->m_wSelectedChannel;
    const uint16_t site = session.m_table.paneToSite[pane];
    if (site >= SITE_TABLE_SIZE - 1 || int(site) >= session.m_table.siteCount)
        return FALSE;
    CControlSocket* pSocket = session.m_table.sites[site].pControl;
    if (!pSocket)
        return FALSE;
    *ppSocket = pSocket;
    *pChannel = session.m_loginRecord.entries[pane].channel;
    return TRUE;
}

void CChannelConfigDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIG_LEVEL, m_comboLevel);
    DDX_Control(pDX, IDC_CONFIG_RATE, m_comboRate);
    DDX_Text(pDX, IDC_CONFIG_TITLE, m_strTitle);
}

BOOL CChannelConfigDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the combo boxes, so it has to come before
    // items are added.
    CDialog::OnInitDialog();
    // The cache has one entry per recorder channel 0-15: a channel outside it has nothing to edit.
    if (!FindSelectedChannel(dynamic_cast<CLinkView*>(m_pParentWnd), &m_pSocket, &m_wChannel) || m_wChannel > 15) {
        // Leaves before anything below uses m_pSocket, which may still be null here.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetTexts();

    const CString level = LoadLangString(9031);
    // The item index equals the stored level: level 0 is shown as 1 and level 8 as 9.
    for (int n = 1; n <= CONFIG_LEVELS; ++n) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %1d", level.GetString(), n);
        m_comboLevel.AddString(text);
    }
    m_strTitle = ConfigTitle(m_pSocket->m_configBlock).c_str();

    const SiteRecord* pSite = m_pSocket->m_pSite ? m_pSocket->m_pSite->pSite : nullptr;
    m_choices =
        OpenChannelConfig(m_pSocket->m_configBlock, m_pSocket->m_configCache[m_wChannel], pSite ? pSite->videoMode : 0);
    m_comboLevel.SetCurSel(m_choices.nLevel);
    m_nCurrentRow = m_choices.nCurrentRow;
    m_comboRate.ResetContent();
    for (const RateChoice& rate : m_choices.rates) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %s", rate.count,
                      LoadLangString(FrameRateUnitString(rate.row)).GetString());
        const int item = m_comboRate.AddString(text);
        if (item >= 0)
            m_comboRate.SetItemData(item, rate.code);
    }
    // nRate counts entries of m_choices.rates, so the combo box must keep its items in the order
    // they were added.
    m_comboRate.SetCurSel(m_choices.nRate);
    // Copies m_strTitle, which was set after the base call, into its control.
    UpdateData(FALSE);
    return TRUE;
}

void CChannelConfigDlg::SetTexts()
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    SetWindowText(LoadLangString(7221));
    SetDlgItemText(IDC_CONFIG_CHANNEL_LABEL, LoadLangString(7218));
    SetDlgItemText(IDC_CONFIG_LEVEL_LABEL, LoadLangString(7219));
    SetDlgItemText(IDC_CONFIG_RATE_LABEL, LoadLangString(7220));
    SetDlgItemText(IDC_CONFIG_RESET, LoadLangString(9011));
    SetDlgItemText(IDOK, LoadLangString(9000));
    SetDlgItemText(IDCANCEL, LoadLangString(9001));
}

void CChannelConfigDlg::OnReset()
{
    m_comboLevel.SetCurSel(ResetLevel(m_pSocket->m_configBlock));
    m_comboRate.SetCurSel(ResetRate(m_choices));
    UpdateData(FALSE);
}

void CChannelConfigDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const int rate = m_comboRate.GetCurSel();
    // The code comes from the item data set in OnInitDialog; with no selection, the null pointer
    // passed below leaves the stored rate alone.
    const uint16_t code = rate >= 0 ? uint16_t(m_comboRate.GetItemData(rate)) : 0;
    ApplyChannelConfig(m_pSocket->m_configBlock, m_pSocket->m_configCache[m_wChannel], m_comboLevel.GetCurSel(),
                       rate >= 0 ? &code : nullptr);
    // The connection may have closed while the dialog was open; its object stays until the dialog returns.
    if (!m_pSocket->IsReleased())
        m_pSocket->Send(CMD_SET_CONFIG, m_wChannel, m_pSocket->m_configBlock, CHANNEL_CONFIG_BYTES);
    EndDialog(IDOK);
}
