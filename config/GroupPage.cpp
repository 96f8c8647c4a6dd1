#include "config/GroupPage.h"

#include "config/ConfigLookup.h"
#include "config/ConfigRes.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CGroupPage, CPropertyPageEx)

BEGIN_MESSAGE_MAP(CGroupPage, CPropertyPageEx)
    ON_WM_DESTROY()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_GROUP_LIST, OnItemChanged)
    ON_BN_CLICKED(IDC_GROUP_ADD, OnAdd)
    ON_BN_CLICKED(IDC_GROUP_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_GROUP_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_GROUP_OK, OnOK)
    ON_BN_CLICKED(IDC_GROUP_CANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

void SetColumnTitle(CListCtrl& list, int column, UINT textId)
{
    CString text = LoadLangString(textId);
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
    list.SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
}

CString NameOf(const char* field, size_t n) { return CString(field, static_cast<int>(strnlen(field, n))); }

}  // namespace

CGroupPage::CGroupPage(CConfigurationSheet* pSheet)
    : CPropertyPageEx(IDD_GROUP_PAGE), m_pGroupList(pSheet ? &pSheet->m_groupList : nullptr),
      m_pSiteList(pSheet ? &pSheet->m_siteList : nullptr), m_pConfig(pSheet)
{
}

CGroupPage::~CGroupPage() = default;

void CGroupPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GROUP_LIST, m_listGroups);
    DDX_Text(pDX, IDC_GROUP_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 32);
    DDX_Control(pDX, IDC_GROUP_CHANNELS, m_listChannels);
}

BOOL CGroupPage::OnInitDialog()
{
    CPropertyPageEx::OnInitDialog();
    m_listChannels.CreateCombos();
    FillLists();
    SetTexts();
    return TRUE;
}

void CGroupPage::FillSiteCombo()
{
    // The combo reads each element as a plain site record, which is also what a row keeps as its item data.
    m_comboSites.RemoveAll();
    if (m_pSiteList)
        for (POSITION pos = m_pSiteList->GetHeadPosition(); pos;) {
            SiteRecord* site = static_cast<CSiteRecord*>(m_pSiteList->GetNext(pos));
            m_comboSites.AddTail(reinterpret_cast<CObject*>(site));
        }
    m_listChannels.FillSiteCombo(&m_comboSites);
}

BOOL CGroupPage::OnSetActive()
{
    // Sites may have been added, renamed or deleted on the site page meanwhile.
    FillSiteCombo();
    if (m_listGroups.GetSafeHwnd() && m_listGroups.GetSelectedCount() > 0)
        ShowGroup(reinterpret_cast<CGroupRecord*>(m_listGroups.GetItemData(m_nCurItem)));
    return CPropertyPageEx::OnSetActive();
}

void CGroupPage::FillLists()
{
    m_listGroups.SetExtendedStyle(m_listGroups.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_listChannels.SetExtendedStyle(m_listChannels.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    while (m_listGroups.DeleteColumn(0)) {
    }
    while (m_listChannels.DeleteColumn(0)) {
    }
    m_listGroups.InsertColumn(0, "", LVCFMT_LEFT, 119);
    m_listChannels.InsertColumn(0, "", LVCFMT_LEFT, 32);
    m_listChannels.InsertColumn(1, "", LVCFMT_LEFT, 120);
    m_listChannels.InsertColumn(2, "", LVCFMT_LEFT, 63);

    m_listChannels.DeleteAllItems();
    for (int i = 0; i < 16; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d", i + 1);
        int row = m_listChannels.InsertItem(i, number);
        m_listChannels.SetItemText(row, 1, " ");
        m_listChannels.SetItemText(row, 2, " ");
        m_listChannels.SetItemData(row, 0);
    }

    m_listGroups.DeleteAllItems();
    if (m_pGroupList)
        for (POSITION pos = m_pGroupList->GetHeadPosition(); pos;)
            AddGroupItem(static_cast<CGroupRecord*>(m_pGroupList->GetNext(pos)));
    m_listGroups.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    UpdateData(FALSE);
    SetBrowseMode(TRUE);
}

int CGroupPage::AddGroupItem(CGroupRecord* record)
{
    char name[sizeof record->name + 1] = {};
    std::memcpy(name, record->name, sizeof record->name);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = m_listGroups.GetItemCount();
    item.pszText = name;
    item.lParam = reinterpret_cast<LPARAM>(record);
    return m_listGroups.InsertItem(&item);
}

void CGroupPage::ShowGroup(CGroupRecord* record)
{
    if (!record || !m_listChannels.GetSafeHwnd() || !m_pConfig)
        return;
    for (int i = 0; i < 16; ++i) {
        GroupChannelEntry& entry = record->entries[i];
        SiteRecord* site = entry.siteAddress ? m_pConfig->FindSite(1, entry.siteAddress) : nullptr;
        if (!site) {
            if (entry.siteAddress) {
                // The site is gone: the stored entry becomes empty as well.
                entry.siteAddress = 0;
                entry.channel = CHANNEL_NONE;
            }
            m_listChannels.SetItemText(i, 1, " ");
            m_listChannels.SetItemText(i, 2, " ");
            m_listChannels.SetItemData(i, 0);
            continue;
        }
        m_listChannels.SetItemText(i, 1, NameOf(site->name, sizeof site->name));
        char channel[8] = " ";
        if (entry.channel != CHANNEL_NONE)
            std::snprintf(channel, sizeof channel, "%2d", entry.channel + 1);
        m_listChannels.SetItemText(i, 2, channel);
        m_listChannels.SetItemData(i, reinterpret_cast<DWORD_PTR>(site));
    }
}

void CGroupPage::ClearChannelRows()
{
    if (!m_listChannels.GetSafeHwnd())
        return;
    for (int i = 0; i < 16; ++i) {
        m_listChannels.SetItemText(i, 1, " ");
        m_listChannels.SetItemText(i, 2, " ");
        m_listChannels.SetItemData(i, 0);
    }
}

void CGroupPage::ShowSelection(BOOL show)
{
    CGroupRecord* record = show ? reinterpret_cast<CGroupRecord*>(m_listGroups.GetItemData(m_nCurItem)) : nullptr;
    if (!record) {
        m_strName.Empty();
        ClearChannelRows();
    } else {
        m_strName = NameOf(record->name, sizeof record->name);
        ShowGroup(record);
    }
    UpdateData(FALSE);
}

void CGroupPage::SetBrowseMode(BOOL browse)
{
    if (!GetSafeHwnd())
        return;
    const BOOL selected = m_listGroups.GetSelectedCount() > 0;
    GetDlgItem(IDC_GROUP_LIST)->EnableWindow(browse);
    GetDlgItem(IDC_GROUP_ADD)->EnableWindow(browse);
    GetDlgItem(IDC_GROUP_DELETE)->EnableWindow(browse && selected);
    GetDlgItem(IDC_GROUP_EDIT)->EnableWindow(browse && selected);
    m_listChannels.EnableWindow(!browse);
    m_listChannels.SetItemState(-1, 0, LVIS_SELECTED);
    if (!browse)
        m_listChannels.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (int id : {IDC_GROUP_NAME, IDC_GROUP_OK, IDC_GROUP_CANCEL})
        GetDlgItem(id)->EnableWindow(!browse);
    GotoDlgCtrl(GetDlgItem(browse ? IDC_GROUP_LIST : IDC_GROUP_NAME));
}

void CGroupPage::SetColumnTitles()
{
    SetColumnTitle(m_listGroups, 0, 9006);
    SetColumnTitle(m_listChannels, 0, 9009);
    SetColumnTitle(m_listChannels, 1, 9007);
    SetColumnTitle(m_listChannels, 2, 9010);
}

void CGroupPage::SetTexts()
{
    if (!GetSafeHwnd())
        return;
    SetColumnTitles();
    SetDlgItemText(IDC_GROUP_ADD, LoadLangString(9002));
    SetDlgItemText(IDC_GROUP_DELETE, LoadLangString(9003));
    SetDlgItemText(IDC_GROUP_EDIT, LoadLangString(9004));
    SetDlgItemText(IDC_GROUP_OK, LoadLangString(9000));
    SetDlgItemText(IDC_GROUP_CANCEL, LoadLangString(9001));
    SetDlgItemText(IDC_GROUP_NAME_LABEL, LoadLangString(7208));
}

void CGroupPage::OnDestroy()
{
    CPropertyPageEx::OnDestroy();
    if (m_listGroups.GetSafeHwnd())
        m_listGroups.DeleteAllItems();
    if (m_listChannels.GetSafeHwnd())
        m_listChannels.DeleteAllItems();
}

void CGroupPage::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Only selection changes count; text and data changes of an item come through here too.
    if (!(change->uChanged & LVIF_STATE) || change->iItem < 0)
        return;
    CWaitCursor wait;
    m_nCurItem = change->iItem;
    const BOOL selected = (m_listGroups.GetItemState(m_nCurItem, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    GetDlgItem(IDC_GROUP_DELETE)->EnableWindow(selected);
    GetDlgItem(IDC_GROUP_EDIT)->EnableWindow(selected);
    ShowSelection(selected);
}

void CGroupPage::Warn(UINT textId)
{
    AfxShowMessageBox(m_pConfig ? m_pConfig->MessageOwner() : nullptr, LoadLangString(textId), LoadLangString(9017),
                      MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_GROUP_NAME));
}

void CGroupPage::OnAdd()
{
    m_bEditing = FALSE;
    if (m_listGroups.GetItemCount() < MAX_GROUPS) {
        ShowSelection(FALSE);
        SetBrowseMode(FALSE);
    } else {
        AfxShowMessageBox(m_pConfig ? m_pConfig->MessageOwner() : nullptr, LoadLangString(8003), LoadLangString(9017),
                          MB_OK | MB_ICONEXCLAMATION);
    }
}

void CGroupPage::OnEdit()
{
    m_bEditing = TRUE;
    if (m_listGroups.GetItemState(m_nCurItem, LVIS_SELECTED) & LVIS_SELECTED)
        SetBrowseMode(FALSE);
}

void CGroupPage::OnDelete()
{
    if (!m_pConfig || !(m_listGroups.GetItemState(m_nCurItem, LVIS_SELECTED) & LVIS_SELECTED))
        return;
    if (AfxShowMessageBox(m_pConfig->MessageOwner(), LoadLangString(8012), LoadLangString(9019),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CGroupRecord* record = reinterpret_cast<CGroupRecord*>(m_listGroups.GetItemData(m_nCurItem));
    m_listGroups.DeleteItem(m_nCurItem);
    if (!record)
        return;
    if (POSITION pos = m_pGroupList->Find(record))
        m_pGroupList->RemoveAt(pos);
    delete record;
}

void CGroupPage::OnOK()
{
    if (!m_pConfig || !UpdateData(TRUE))
        return;
    // The record keeps 31 characters of a name: the checks compare what will be stored.
    char name[32] = {};
    std::memcpy(name, static_cast<LPCSTR>(m_strName), strnlen(m_strName, sizeof name - 1));

    if (!name[0])
        return Warn(8006);
    if (m_pConfig->FindSite(0, reinterpret_cast<uintptr_t>(name)))
        return Warn(8007);
    CGroupRecord* editing =
        m_bEditing ? reinterpret_cast<CGroupRecord*>(m_listGroups.GetItemData(m_nCurItem)) : nullptr;
    if (m_bEditing && !editing)
        return;
    for (POSITION pos = m_pGroupList->GetHeadPosition(); pos;) {
        CGroupRecord* other = static_cast<CGroupRecord*>(m_pGroupList->GetNext(pos));
        if (other != editing && GroupNameEquals(*other, name))
            return Warn(8008);
    }

    GroupRecord fields{};
    fields.kind = RECORD_KIND_GROUP;
    std::memcpy(fields.name, name, sizeof fields.name);
    for (int i = 0; i < 16; ++i) {
        const SiteRecord* site = reinterpret_cast<const SiteRecord*>(m_listChannels.GetItemData(i));
        // A row may still show a site deleted on the site page since the rows were filled: it is an empty row,
        // as deleting the site made every stored entry of it.
        if (site && m_pConfig->IsStoredSite(site)) {
            const int channel = std::atoi(m_listChannels.GetItemText(i, 2)) - 1;
            fields.entries[i].siteAddress = site->address;
            fields.entries[i].channel = static_cast<uint16_t>(channel);
        } else {
            fields.entries[i].siteAddress = 0;
            fields.entries[i].channel = CHANNEL_NONE;
        }
    }

    CGroupRecord* record = editing ? editing : new CGroupRecord;
    static_cast<GroupRecord&>(*record) = fields;
    if (editing)
        m_listGroups.DeleteItem(m_nCurItem);  // the record stays in the store, at its place
    else
        m_pGroupList->AddTail(record);

    const int index = AddGroupItem(record);
    m_listGroups.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listGroups.EnsureVisible(index, FALSE);
    SetBrowseMode(TRUE);
}

void CGroupPage::OnCancel()
{
    if (m_listGroups.GetSelectedCount() > 0)
        ShowSelection(TRUE);
    SetBrowseMode(TRUE);
}
