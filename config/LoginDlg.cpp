#include "config/LoginDlg.h"

#include <cstring>

#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "config/LoginDlgRes.h"
#include "config/ProgramPassword.h"

void LoginFromSite(const SiteRecord& site, LoginRecord* login)
{
    std::memcpy(login->name, site.name, sizeof login->name);
    for (uint16_t i = 0; i < 16; ++i) {
        login->entries[i].siteAddress = site.address;
        login->entries[i].channel = i;
    }
}

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
    ON_COMMAND(IDOK, OnOK)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* pParent, CConfigurationSheet* pStore, int nMode, LoginRecord* pLogin)
    : CDialog(IDD_LOGIN, pParent), m_pStore(pStore), m_nMode(nMode), m_pLogin(pLogin)
{
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGIN_TARGET, m_comboTarget);
    DDX_Text(pDX, IDC_LOGIN_TARGET_LABEL, m_strLabel);
    DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_strPassword);
}

void CLoginDlg::SetTexts()
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    SetWindowText(LoadLangString(7224));
    SetDlgItemText(IDC_LOGIN_PASSWORD_LABEL, LoadLangString(7225));
    SetDlgItemText(IDOK, LoadLangString(9016));
    SetDlgItemText(IDCANCEL, LoadLangString(9001));
}

BOOL CLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    if (FillCombo() == 0) {
        HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
        AfxShowMessageBox(owner, LoadLangString(8011), LoadLangString(9017), MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    UpdateData(FALSE);
    return TRUE;
}

bool CLoginDlg::PasswordAsked() const
{
    return ProgramPasswordIsSet(m_pStore->m_settings) && (m_pStore->m_settings.promptFlags & PROMPT_LOGIN) != 0;
}

void CLoginDlg::AddSorted(CObList& list, int nImage)
{
    // The platform's sorted list orders the names as the operator's system compares them.
    m_sorter.ResetContent();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CObject* pObject = list.GetNext(pos);
        // Both record classes put the file record, whose name follows the 4-byte kind, after the CObject part.
        const char* name =
            nImage == 1 ? static_cast<CGroupRecord*>(pObject)->name : static_cast<CSiteRecord*>(pObject)->name;
        char text[33] = {};
        std::memcpy(text, name, 32);
        int index = m_sorter.AddString(text);
        if (index >= 0)
            m_sorter.SetItemData(index, (DWORD_PTR)pObject);
    }
    for (int i = 0; i < m_sorter.GetCount(); ++i) {
        CObject* pObject = (CObject*)m_sorter.GetItemData(i);
        CString text;
        m_sorter.GetLBText(i, text);
        COMBOBOXEXITEMA item = {};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        item.iItem = -1;
        item.pszText = (LPSTR)(LPCSTR)text;
        item.iImage = nImage;
        item.iSelectedImage = nImage;
        // The item data is the file record itself, as the session window reads it.
        item.lParam = nImage == 1 ? (LPARAM) static_cast<GroupRecord*>(static_cast<CGroupRecord*>(pObject))
                                  : (LPARAM) static_cast<SiteRecord*>(static_cast<CSiteRecord*>(pObject));
        int index = m_comboTarget.InsertItem(&item);
        if (index >= 0)
            m_comboTarget.SetItemHeight(index, 16);
    }
}

int CLoginDlg::FillCombo()
{
    m_imageList.DeleteImageList();
    m_imageList.Create(IDB_LOGIN_ICONS, 16, 16, RGB(255, 255, 255));
    m_comboTarget.ResetContent();
    m_comboTarget.SetImageList(&m_imageList);

    if (!::IsWindow(m_sorter.GetSafeHwnd())) {
        RECT empty = {0, 0, 0, 0};
        m_sorter.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_CHILD, empty, this, 0);
    }

    if (m_nMode == 0) {
        m_strLabel = LoadLangString(7226);
        AddSorted(m_pStore->m_groupList, 1);
    } else {
        m_strLabel = LoadLangString(7227);
    }
    AddSorted(m_pStore->m_siteList, 0);
    m_comboTarget.SetCurSel(0);

    if (CWnd* pEdit = GetDlgItem(IDC_LOGIN_PASSWORD))
        pEdit->EnableWindow(PasswordAsked());
    return m_comboTarget.GetCount();
}

void CLoginDlg::OnOK()
{
    UpdateData(TRUE);
    int sel = m_comboTarget.GetCurSel();
    if (sel < 0) {
        GotoDlgCtrl(&m_comboTarget);
        return;
    }
    const void* record = (const void*)m_comboTarget.GetItemData(sel);
    if (record == nullptr) {
        GotoDlgCtrl(&m_comboTarget);
        return;
    }
    if (PasswordAsked() && !ProgramPasswordMatches(m_pStore->m_settings, m_strPassword)) {
        // No message and no limit: the typed text stays for correcting.
        GotoDlgCtrl(GetDlgItem(IDC_LOGIN_PASSWORD));
        return;
    }
    uint32_t kind;
    std::memcpy(&kind, record, sizeof kind);
    if (kind != RECORD_KIND_SITE)
        std::memcpy(m_pLogin, record, sizeof(LoginRecord));
    else
        LoginFromSite(*static_cast<const SiteRecord*>(record), m_pLogin);
    CDialog::OnOK();
}
