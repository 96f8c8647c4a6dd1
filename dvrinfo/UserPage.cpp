/*
 * Shows the user accounts in a list and edits one at a time in a form beside it. The page switches
 * between browsing and editing through EnableControls, while OnItemChanged keeps m_pCurrent,
 * m_nSelItem and the form in step with the selected row; a null m_pCurrent during editing means a
 * new user. OnOK and OnDelete send the change through SendUser, then update the sheet's record
 * array, which the page shares, and rebuild the list from it.
 */
#include "dvrinfo/UserPage.h"

#include <cstring>
#include <string>

#include "config/LangString.h"
#include "dvrinfo/InformationSheet.h"
#include "link/Protocol.h"

BEGIN_MESSAGE_MAP(CUserPage, CPropertyPageEx)
    ON_BN_CLICKED(IDC_USER_ADD, OnAdd)
    ON_BN_CLICKED(IDC_USER_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_USER_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_USER_OK, OnOK)
    ON_BN_CLICKED(IDC_USER_CANCEL, OnCancel)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_USER_LIST, OnItemChanged)
END_MESSAGE_MAP()

namespace {

const int kEditIds[] = {IDC_USER_ID, IDC_USER_PASSWORD, IDC_USER_CONFIRM};

}  // namespace

CUserPage::CUserPage(CInformationSheet* pSheet)
    : CPropertyPageEx(IDD_USER_PAGE), m_pUserRecords(pSheet->m_userRecords), m_pSheet(pSheet)
{
}

// Overwrites the password texts before the CString members release their buffers.
CUserPage::~CUserPage()
{
    for (CString* s : {&m_strPassword, &m_strConfirm})
        if (!s->IsEmpty())
            ::SecureZeroMemory(s->GetBuffer(0), size_t(s->GetLength()));
}

void CUserPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_USER_LIST, m_list);
    DDX_Control(pDX, IDC_USER_PRIORITY, m_comboPriority);
    DDX_Text(pDX, IDC_USER_ID, m_strUserId);
    DDX_Text(pDX, IDC_USER_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_USER_CONFIRM, m_strConfirm);
}

BOOL CUserPage::OnInitDialog()
{
    CPropertyPageEx::OnInitDialog();
    for (int id : kEditIds)
        SendDlgItemMessage(id, EM_LIMITTEXT, 8, 0);
    SetTexts();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_imageList.Create(IDB_USER_PRIORITIES, 16, 0, RGB(255, 0, 255));
    m_list.SetImageList(&m_imageList, LVSIL_SMALL);
    m_list.InsertColumn(0, LoadLangString(7265), LVCFMT_LEFT, 132);
    m_list.InsertColumn(1, LoadLangString(7266), LVCFMT_LEFT, 153);
    // The order matters: ShowPriority relies on entry 0 being Power User and entry 1 being User.
    m_comboPriority.AddString(LoadLangString(7268));
    m_comboPriority.AddString(LoadLangString(7269));
    m_pCurrent = nullptr;
    // Fetched when the dialog is created, not in the constructor; it may be null, which SendUser
    // checks.
    m_pSocket = m_pSheet->m_pSocket;
    EnableControls(TRUE);
    return TRUE;
}

void CUserPage::SetTexts()
{
    SetWindowText(LoadLangString(7254));
    const std::pair<int, unsigned> texts[] = {
        {IDC_USER_ID_LABEL, 7255},      {IDC_USER_PASSWORD_LABEL, 7256},
        {IDC_USER_CONFIRM_LABEL, 7257}, {IDC_USER_PRIORITY_LABEL, 7258},
        {IDC_USER_ADD, 9002},           {IDC_USER_DELETE, 9003},
        {IDC_USER_EDIT, 9004},          {IDC_USER_OK, 9000},
        {IDC_USER_CANCEL, 9001},
    };
    for (auto [id, text] : texts)
        SetDlgItemText(id, LoadLangString(text));
}

BOOL CUserPage::OnSetActive()
{
    // An already filled list is left alone, so coming back to the page keeps its rows and
    // selection.
    if (m_list.GetSafeHwnd() && m_list.GetItemCount() == 0)
        FillUserList();
    return CPropertyPageEx::OnSetActive();
}

void CUserPage::FillUserList()
{
    m_list.DeleteAllItems();
    for (int i = 0; i < USER_SLOTS; ++i) {
        UserRecord& r = m_pUserRecords[i];
        if (r.byPriority == PRIORITY_EMPTY)
            continue;
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = m_list.GetItemCount();
        item.pszText = r.szUserId;
        item.iImage = PriorityImage(r.byPriority);
        // Empty slots get no row and sorting moves rows, so a row number says nothing about the
        // slot. With slots 0 and 3 in use there are just rows 0 and 1; the record pointer stored
        // here leads back to the slot.
        item.lParam = reinterpret_cast<LPARAM>(&r);
        // The row returned can differ from the one asked for in a sorted list, so the second
        // column must use it.
        const int row = m_list.InsertItem(&item);
        if (row < 0)
            continue;
        const unsigned text = PriorityTextId(r.byPriority);
        m_list.SetItemText(row, 1, text ? LoadLangString(text) : CString());
    }
    // Selected once every row is in: the sorted list moves rows as later ones arrive.
    if (m_pCurrent) {
        // Selecting the row notifies OnItemChanged, which sets m_nSelItem to the row's new place
        // and loads the form from the record.
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            if (m_list.GetItemData(row) == reinterpret_cast<DWORD_PTR>(m_pCurrent))
                m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    UpdateData(FALSE);
    EnableControls(TRUE);
    m_pSheet->m_bBusy = FALSE;
}

// TRUE opens the list and closes the form, FALSE the reverse. Add also needs the users to be
// loaded, while Delete and Edit follow the selection in both modes. The focus moves last, because
// a disabled window cannot take it.
void CUserPage::EnableControls(BOOL bBrowse)
{
    m_list.EnableWindow(bBrowse);
    GetDlgItem(IDC_USER_ADD)->EnableWindow(bBrowse && m_pSheet->m_bUsersLoaded);
    for (int id : {IDC_USER_ID, IDC_USER_PASSWORD, IDC_USER_CONFIRM, IDC_USER_PRIORITY, IDC_USER_OK, IDC_USER_CANCEL})
        GetDlgItem(id)->EnableWindow(!bBrowse);
    const BOOL selected = m_nSelItem != -1;
    GetDlgItem(IDC_USER_DELETE)->EnableWindow(selected);
    GetDlgItem(IDC_USER_EDIT)->EnableWindow(selected);
    if (bBrowse)
        m_list.SetFocus();
    else
        GetDlgItem(IDC_USER_ID)->SetFocus();
}

// The drop-down offers Power User and User; the administrator's priority is shown as an extra entry that is there
// only while the administrator is shown (the drop-down is disabled then), so entry + 2 stays the priority.
void CUserPage::ShowPriority(uint8_t priority)
{
    // Removes the administrator's entry left by an earlier call, so repeated calls do not pile up
    // copies.
    while (m_comboPriority.GetCount() > 2)
        m_comboPriority.DeleteString(2);
    if (priority == PRIORITY_ADMIN) {
        m_comboPriority.SetCurSel(m_comboPriority.AddString(LoadLangString(7267)));
        return;
    }
    // Priority 2 becomes entry 0 and priority 3 entry 1; another value, such as that of an empty
    // slot, leaves nothing selected.
    m_comboPriority.SetCurSel(priority == PRIORITY_POWER_USER || priority == PRIORITY_USER ? priority - 2 : -1);
}

void CUserPage::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Only a change of selection: setting a row's data or text is no choice of the operator.
    if (!(nm->uChanged & LVIF_STATE) || !((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED))
        return;
    // Moving the selection from row 1 to row 4 brings two notices, one for the row that lost it
    // and one for the row that gained it. The gain sets the current user; a loss clears it only if
    // no row is selected any more, so the order of the two does not matter.
    if ((nm->uNewState & LVIS_SELECTED) && nm->iItem >= 0) {
        m_nSelItem = nm->iItem;
        m_pCurrent = reinterpret_cast<UserRecord*>(m_list.GetItemData(nm->iItem));
    } else if (m_list.GetNextItem(-1, LVNI_SELECTED) < 0) {
        m_nSelItem = -1;
        m_pCurrent = nullptr;
    } else {
        return;
    }
    if (m_pCurrent) {
        m_strUserId = m_pCurrent->szUserId;
        m_strPassword = m_pCurrent->szPassword;
        m_strConfirm = m_pCurrent->szPassword;
        ShowPriority(m_pCurrent->byPriority);
    } else {
        // Without a selection the form turns into a blank one for a new user, with User as the
        // preset priority.
        m_strUserId.Empty();
        m_strPassword.Empty();
        m_strConfirm.Empty();
        ShowPriority(PRIORITY_USER);
    }
    GetDlgItem(IDC_USER_DELETE)->EnableWindow(m_nSelItem != -1);
    GetDlgItem(IDC_USER_EDIT)->EnableWindow(m_nSelItem != -1);
    UpdateData(FALSE);
}

// Clears the selection by way of the list's own notices: once row 0 is deselected again,
// OnItemChanged finds no selected row in a single-selection list, sets m_pCurrent to null and
// blanks the form.
void CUserPage::SelectAndDeselectFirstRow()
{
    m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(0, 0, LVIS_SELECTED);
}

int CUserPage::Warn(unsigned textId, UINT type)
{
    const unsigned caption = (type & MB_ICONMASK) == MB_ICONQUESTION ? 9019 : 9017;
    return AfxShowMessageBox(GetSafeHwnd(), LoadLangString(textId), LoadLangString(caption), type);
}

void CUserPage::OnAdd()
{
    if (!m_pSheet->m_bUsersLoaded)
        return;
    if (m_list.GetItemCount() >= USER_SLOTS) {
        Warn(8022, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // EnableControls may still see the old selection and leave Delete and Edit enabled; the
    // deselection that follows disables them.
    EnableControls(FALSE);
    SelectAndDeselectFirstRow();
    UpdateData(FALSE);
}

void CUserPage::OnEdit()
{
    if (!m_pCurrent)
        return;
    EnableControls(FALSE);
    // Slot 0 keeps its ID and priority, just as OnDelete refuses to remove it. This has to follow
    // EnableControls, which has just enabled both controls and put the focus on the ID.
    if (m_pCurrent->bySlot == 0) {
        GetDlgItem(IDC_USER_ID)->EnableWindow(FALSE);
        m_comboPriority.EnableWindow(FALSE);
        GetDlgItem(IDC_USER_PASSWORD)->SetFocus();
    }
    UpdateData(FALSE);
}

// Enciphers a copy, so the caller's record stays readable, and wipes that copy afterwards. Without
// a socket or a key nothing is sent; a record never goes out in plain form.
void CUserPage::SendUser(int slot, const uint8_t plain[USER_WIRE_BYTES])
{
    uint8_t body[USER_WIRE_BYTES];
    std::memcpy(body, plain, sizeof body);
    const uint8_t* key = nullptr;
    int keyLength = 0;
    if (m_pSocket)
        m_pSocket->GetUserKey(&key, &keyLength);
    if (m_pSocket && key && keyLength > 0) {
        EncipherUserWireRecord(body, key, keyLength);
        m_pSocket->Send(CMD_SET_USER, uint16_t(slot), body, sizeof body);
    }
    ::SecureZeroMemory(body, sizeof body);
}

void CUserPage::OnDelete()
{
    if (!m_pCurrent)
        return;
    if (m_pCurrent->bySlot == 0) {
        Warn(8023, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (Warn(8012, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // A deletion is sent as a record of zero bytes for the slot, enciphered like any other.
        const uint8_t zero[USER_WIRE_BYTES] = {};
        SendUser(m_pCurrent->bySlot, zero);
        SetUserRecordFields(m_pCurrent, "", "", PRIORITY_EMPTY);
        // Comes after the last use of m_pCurrent, which the deselection sets to null; FillUserList
        // then has no row to select.
        SelectAndDeselectFirstRow();
        FillUserList();
    }
    EnableControls(TRUE);
}

void CUserPage::OnOK()
{
    // Enter in the page reaches here too: only the editing form has an OK.
    if (!GetDlgItem(IDC_USER_OK)->IsWindowEnabled())
        return;
    UpdateData(TRUE);
    const std::string id = m_strUserId.GetString(), password = m_strPassword.GetString();
    // The result doubles as the text number of the warning. After a refusal the form stays open
    // for correction.
    switch (CheckUserEdit(id, password, m_strConfirm.GetString())) {
    case 8024:
        Warn(8024, MB_OK | MB_ICONEXCLAMATION);
        return;
    case 8025:
        Warn(8025, MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(IDC_USER_CONFIRM)->SetFocus();
        return;
    default:
        break;
    }
    // A new user's slot is only taken once the checks pass: a refused OK leaves nothing chosen behind.
    UserRecord* target = m_pCurrent;
    // No current user means the form was opened by OnAdd.
    if (!target) {
        const int slot = FindFreeUserSlot(m_pUserRecords);
        if (slot < 0) {
            Warn(8022, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        target = &m_pUserRecords[slot];
    }
    if (IsUserIdTaken(m_pUserRecords, id, target->bySlot)) {
        Warn(8026, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Set before the list is rebuilt, so that FillUserList selects the user just saved, a new one
    // included.
    m_pCurrent = target;
    const uint8_t priority = PriorityToSend(m_pCurrent->bySlot, m_comboPriority.GetCurSel());
    uint8_t plain[USER_WIRE_BYTES];
    BuildUserWireRecord(id, password, priority, plain);
    SendUser(m_pCurrent->bySlot, plain);
    ::SecureZeroMemory(plain, sizeof plain);
    SetUserRecordFields(m_pCurrent, "", "", PRIORITY_EMPTY);
    SetUserRecordFields(m_pCurrent, id.c_str(), password.c_str(), priority);
    FillUserList();
    // Also serves as the way back to browsing after a successful save.
    OnCancel();
}

void CUserPage::OnCancel()
{
    EnableControls(TRUE);
    if (m_nSelItem != -1)
        m_list.SetItemState(m_nSelItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Refills the boxes from the member strings, which typed text reaches only through the
    // UpdateData(TRUE) in OnOK.
    UpdateData(FALSE);
}
