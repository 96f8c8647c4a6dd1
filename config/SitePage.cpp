/*
 * Lets the user browse, add, edit and delete the site records in the sheet's m_siteList, which
 * this page changes directly. A list row carries a pointer to its record as item data, and
 * m_nCurItem is the row that the fields, Edit and Delete work on. Selecting a row runs
 * OnItemChanged, which fills the fields. OnAdd and OnEdit set m_bEditing and switch to edit mode,
 * where the list is disabled so that the current row stays put until OnOK or OnCancel. OnOK makes
 * its checks before it touches the store.
 */
#include "config/SitePage.h"

#include "config/ConfigLookup.h"
#include "config/ConfigRes.h"
#include "config/ConfigurationSheet.h"
#include "config/LangString.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNCREATE(CSitePage, CPropertyPageEx)

BEGIN_MESSAGE_MAP(CSitePage, CPropertyPageEx)
    ON_WM_DESTROY()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_SITE_LIST, OnItemChanged)
    ON_BN_CLICKED(IDC_SITE_ADD, OnAdd)
    ON_BN_CLICKED(IDC_SITE_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_SITE_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_SITE_OK, OnOK)
    ON_BN_CLICKED(IDC_SITE_CANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

// Copies at most n - 1 bytes of text into a zeroed field, so its last byte stays 0.
void PutText(char* field, size_t n, const char* text) { std::memcpy(field, text, strnlen(text, n - 1)); }

// The length is bounded by the field size, so a field filled to its last byte needs no terminator.
CString FieldText(const char* field, size_t n) { return CString(field, static_cast<int>(strnlen(field, n))); }

}  // namespace

CSitePage::CSitePage(CConfigurationSheet* pSheet)
    : CPropertyPageEx(IDD_SITE_PAGE), m_pSiteList(pSheet ? &pSheet->m_siteList : nullptr), m_pConfig(pSheet)
{
}

CSitePage::~CSitePage() = default;

CConfigurationSheet* CSitePage::Store() const { return m_pConfig; }

void CSitePage::DoDataExchange(CDataExchange* pDX)
{
    // The first exchange, run by the base OnInitDialog, attaches the list and address controls;
    // they cannot be used before it.
    CPropertyPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SITE_LIST, m_listSites);
    DDX_Text(pDX, IDC_SITE_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 32);
    DDX_Control(pDX, IDC_SITE_ADDRESS, m_ipAddress);
    DDX_Text(pDX, IDC_SITE_USER_ID, m_strUserId);
    DDV_MaxChars(pDX, m_strUserId, 8);
    DDX_Text(pDX, IDC_SITE_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, 8);
    // A radio group is exchanged as the index of its ticked button, -1 for none, and that index is
    // the number stored in the record.
    DDX_Radio(pDX, IDC_SITE_UDP, m_nProtocol);
    DDX_Radio(pDX, IDC_SITE_NTSC, m_nVideoMode);
}

BOOL CSitePage::OnInitDialog()
{
    CPropertyPageEx::OnInitDialog();
    FillList();
    SetTexts();
    return TRUE;
}

void CSitePage::FillList()
{
    m_listSites.SetExtendedStyle(m_listSites.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // Removes the columns from the left until none remains, so that a second call does not add
    // them twice.
    while (m_listSites.DeleteColumn(0)) {
    }
    m_listSites.InsertColumn(0, "", LVCFMT_LEFT, 132);
    m_listSites.InsertColumn(1, "", LVCFMT_LEFT, 153);
    m_listSites.DeleteAllItems();
    if (m_pSiteList)
        for (POSITION pos = m_pSiteList->GetHeadPosition(); pos;)
            AddListItem(static_cast<CSiteRecord*>(m_pSiteList->GetNext(pos)));
    // Selecting the first row sends LVN_ITEMCHANGED, so OnItemChanged sets m_nCurItem and shows
    // the record. SetBrowseMode comes last because it reads the selection to enable Delete and
    // Edit.
    m_listSites.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateData(FALSE);
    SetBrowseMode(TRUE);
}

int CSitePage::AddListItem(CSiteRecord* record)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = m_listSites.GetItemCount();
    // One byte longer than the field, so the text is terminated even when the name fills the
    // field.
    char name[sizeof record->name + 1] = {};
    std::memcpy(name, record->name, sizeof record->name);
    item.pszText = name;
    // The row only borrows the record; deleting a row frees nothing in the store.
    item.lParam = reinterpret_cast<LPARAM>(record);
    const int index = m_listSites.InsertItem(&item);
    if (index < 0)
        return index;
    char address[24];
    const uint32_t a = record->address;
    // The highest byte comes first, each number padded to three places: 0x0A000105 shows as " 10.
    // 0.  1.  5", 15 characters.
    std::snprintf(address, sizeof address, "%3d.%3d.%3d.%3d", int(a >> 24 & 255), int(a >> 16 & 255), int(a >> 8 & 255),
                  int(a & 255));
    m_listSites.SetItemText(index, 1, address);
    return index;
}

void CSitePage::SetBrowseMode(BOOL browse)
{
    if (!GetSafeHwnd())
        return;
    const BOOL selected = m_listSites.GetSelectedCount() > 0;
    GetDlgItem(IDC_SITE_LIST)->EnableWindow(browse);
    GetDlgItem(IDC_SITE_ADD)->EnableWindow(browse);
    GetDlgItem(IDC_SITE_DELETE)->EnableWindow(browse && selected);
    GetDlgItem(IDC_SITE_EDIT)->EnableWindow(browse && selected);
    // Relies on the ids from IDC_SITE_NAME to IDC_SITE_CANCEL being consecutive and all present;
    // an id added between them is switched along with the rest.
    for (int id = IDC_SITE_NAME; id <= IDC_SITE_CANCEL; ++id)
        GetDlgItem(id)->EnableWindow(!browse);
    GotoDlgCtrl(GetDlgItem(browse ? IDC_SITE_LIST : IDC_SITE_NAME));
}

void CSitePage::ShowRecord(BOOL show)
{
    if (!GetSafeHwnd())
        return;
    // A row without a record gives a null pointer and clears the fields, just as show == FALSE
    // does.
    CSiteRecord* record = show ? reinterpret_cast<CSiteRecord*>(m_listSites.GetItemData(m_nCurItem)) : nullptr;
    if (!record) {
        m_strName.Empty();
        m_strUserId.Empty();
        m_strPassword.Empty();
        m_ipAddress.ClearAddress();
        m_nProtocol = PROTOCOL_UDP;
        m_nVideoMode = VIDEO_NTSC;
    } else {
        m_strName = FieldText(record->name, sizeof record->name);
        m_ipAddress.SetAddress(record->address);
        m_strUserId = FieldText(record->userId, sizeof record->userId);
        m_strPassword = FieldText(record->password, sizeof record->password);
        m_nProtocol = record->protocol;
        m_nVideoMode = record->videoMode;
    }
    UpdateData(FALSE);
}

void CSitePage::SetColumnTitles()
{
    LVCOLUMNA column{};
    // Only the text is marked valid, so the widths and alignment given in FillList stay.
    column.mask = LVCF_TEXT;
    CString name = LoadLangString(9007), address = LoadLangString(9008);
    column.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(name));
    m_listSites.SendMessage(LVM_SETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(address));
    m_listSites.SendMessage(LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
}

void CSitePage::SetTexts()
{
    if (!GetSafeHwnd())
        return;
    SetColumnTitles();
    SetDlgItemText(IDC_SITE_ADD, LoadLangString(9002));
    SetDlgItemText(IDC_SITE_DELETE, LoadLangString(9003));
    SetDlgItemText(IDC_SITE_EDIT, LoadLangString(9004));
    SetDlgItemText(IDC_SITE_OK, LoadLangString(9000));
    SetDlgItemText(IDC_SITE_CANCEL, LoadLangString(9001));
    for (int id = IDC_SITE_NAME_LABEL; id <= IDC_SITE_VIDEO_MODE_LABEL; ++id)
        SetDlgItemText(id, LoadLangString(static_cast<UINT>(id + 2000)));
}

void CSitePage::OnDestroy()
{
    CPropertyPageEx::OnDestroy();
    // The list is a child window and still exists while its parent handles WM_DESTROY; the records
    // themselves stay with the store.
    if (m_listSites.GetSafeHwnd())
        m_listSites.DeleteAllItems();
}

void CSitePage::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Only selection changes count; text and data changes of an item come through here too.
    if (!(change->uChanged & LVIF_STATE) || change->iItem < 0)
        return;
    // A row that loses its selection also becomes the current one and clears the fields; the
    // notification for a newly selected row then fills them again.
    m_nCurItem = change->iItem;
    const BOOL selected = (m_listSites.GetItemState(m_nCurItem, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    GetDlgItem(IDC_SITE_DELETE)->EnableWindow(selected);
    GetDlgItem(IDC_SITE_EDIT)->EnableWindow(selected);
    ShowRecord(selected);
}

void CSitePage::Warn(UINT textId, int focusId)
{
    AfxShowMessageBox(Store() ? Store()->MessageOwner() : nullptr, LoadLangString(textId), LoadLangString(9017),
                      MB_OK | MB_ICONEXCLAMATION);
    if (focusId)
        GotoDlgCtrl(GetDlgItem(focusId));
}

void CSitePage::OnAdd()
{
    // Tells OnOK to create a record instead of overwriting the current one. The selected row keeps
    // its selection, so OnCancel can return to it.
    m_bEditing = FALSE;
    if (m_listSites.GetItemCount() < MAX_SITES) {
        ShowRecord(FALSE);
        SetBrowseMode(FALSE);
    } else {
        Warn(8002, 0);
    }
}

void CSitePage::OnEdit()
{
    m_bEditing = TRUE;
    if (m_listSites.GetItemState(m_nCurItem, LVIS_SELECTED) & LVIS_SELECTED)
        SetBrowseMode(FALSE);
}

void CSitePage::OnDelete()
{
    CConfigurationSheet* store = Store();
    if (!store || !(m_listSites.GetItemState(m_nCurItem, LVIS_SELECTED) & LVIS_SELECTED))
        return;
    // Taken before DeleteItem, because the pointer is lost with the row.
    CSiteRecord* record = reinterpret_cast<CSiteRecord*>(m_listSites.GetItemData(m_nCurItem));
    if (AfxShowMessageBox(store->MessageOwner(), LoadLangString(8012), LoadLangString(9019),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_listSites.DeleteItem(m_nCurItem);
    if (!record)
        return;
    // Only the list node goes here; the record must outlive it, since its address is still needed
    // to clear the groups.
    if (POSITION pos = m_pSiteList->Find(record))
        m_pSiteList->RemoveAt(pos);
    store->RemoveSiteFromGroups(record->address);
    // A running session may still point to the record: it stays alive, out of the store, until the store goes.
    store->RetireSite(record);
}

void CSitePage::OnOK()
{
    CConfigurationSheet* store = Store();
    if (!store || !UpdateData(TRUE))
        return;
    DWORD address = 0;
    // GetAddress returns the number of filled parts; an entirely blank control therefore counts as
    // address 0, which is refused below.
    if (m_ipAddress.GetAddress(address) == 0)
        address = 0;
    // The record keeps 31 characters of a name: the checks compare what will be stored, so that a longer name
    // cannot slip past them as a duplicate.
    char name[32] = {};
    PutText(name, sizeof name, m_strName);

    if (!name[0] || address == 0)
        return Warn(8004, IDC_SITE_NAME);
    if (m_strUserId.IsEmpty() || m_strPassword.IsEmpty())
        return Warn(8005, IDC_SITE_USER_ID);
    // A site may not take the name of a group.
    if (store->FindGroup(0, name))
        return Warn(8008, IDC_SITE_NAME);

    // The row is still the one OnEdit started from, because the list is disabled in edit mode.
    CSiteRecord* editing = m_bEditing ? reinterpret_cast<CSiteRecord*>(m_listSites.GetItemData(m_nCurItem)) : nullptr;
    if (m_bEditing && !editing)
        return;
    // The edited record is left out, or saving it with its name or address unchanged would report
    // it as its own duplicate. Two names that differ only in character 32 count as equal, since 31
    // are kept.
    for (POSITION pos = m_pSiteList->GetHeadPosition(); pos;) {
        CSiteRecord* other = static_cast<CSiteRecord*>(m_pSiteList->GetNext(pos));
        if (other != editing && (SiteNameEquals(*other, name) || other->address == address))
            return Warn(8007, IDC_SITE_NAME);
    }

    // An edit reuses the same object, so pointers to the record held elsewhere stay valid.
    CSiteRecord* record = editing ? editing : new CSiteRecord;
    // Groups refer to a site by its address. This must run before the record is overwritten below,
    // while the old address can still be read.
    if (editing && editing->address != address)
        store->ReplaceSiteInGroups(editing->address, address);

    SiteRecord fields{};
    fields.kind = RECORD_KIND_SITE;
    std::memcpy(fields.name, name, sizeof fields.name);
    fields.address = address;
    PutText(fields.userId, sizeof fields.userId, m_strUserId);
    PutText(fields.password, sizeof fields.password, m_strPassword);
    // No ticked button (-1) is stored as 0; a plain cast would make it 65535.
    fields.protocol = static_cast<uint16_t>(m_nProtocol < 0 ? 0 : m_nProtocol);
    fields.videoMode = static_cast<uint16_t>(m_nVideoMode < 0 ? 0 : m_nVideoMode);
    // Assigns only the SiteRecord part and leaves whatever CSiteRecord adds to it alone.
    static_cast<SiteRecord&>(*record) = fields;

    // The row is removed and inserted again so that a changed name is sorted to its new place.
    if (editing)
        m_listSites.DeleteItem(m_nCurItem);  // the record stays in the store, at its place
    else
        m_pSiteList->AddTail(record);

    const int index = AddListItem(record);
    // The index may differ from the old one; the selection makes OnItemChanged take it over as
    // m_nCurItem and show the stored values.
    m_listSites.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listSites.EnsureVisible(index, FALSE);
    SetBrowseMode(TRUE);
}

void CSitePage::OnCancel()
{
    // Nothing was written before OK, so cancelling only needs to show the selected record again.
    if (m_listSites.GetSelectedCount() > 0)
        ShowRecord(TRUE);
    SetBrowseMode(TRUE);
}
