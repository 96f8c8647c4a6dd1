/*
 * Asks for the program password and closes with IDOK only when OnOK accepts the typed text; the
 * text is wiped when the dialog object goes.
 */
#include "config/PasswordDlg.h"

#include "config/ConfigRes.h"
#include "config/LangString.h"
#include "config/ProgramPassword.h"

CPasswordDlg::CPasswordDlg(CWnd* pParent, const SystemSettings* pSettings)
    : CDialog(IDD_PASSWORD, pParent), m_pSettings(pSettings)
{
}

CPasswordDlg::~CPasswordDlg()
{
    // Overwrites the characters before the string gives up its buffer; SecureZeroMemory is not
    // optimized away as a plain memset could be.
    if (!m_strPassword.IsEmpty()) {
        int n = m_strPassword.GetLength();
        SecureZeroMemory(m_strPassword.GetBuffer(n), static_cast<SIZE_T>(n));
        m_strPassword.ReleaseBuffer(0);
    }
}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_EDIT, m_strPassword);
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    return TRUE;
}

void CPasswordDlg::SetTexts()
{
    if (!GetSafeHwnd())
        return;
    SetWindowText(LoadLangString(7224));
    SetDlgItemText(IDC_PASSWORD_LABEL, LoadLangString(7225));
    SetDlgItemText(IDOK, LoadLangString(9000));
    SetDlgItemText(IDCANCEL, LoadLangString(9001));
}

void CPasswordDlg::OnOK()
{
    UpdateData(TRUE);
    const SystemSettings* settings = m_pSettings ? m_pSettings : GetLangStringSettings();
    // The order matters: a null pointer is caught before it is dereferenced, and with no password
    // set whatever was typed passes, where ProgramPasswordMatches alone would take only an empty
    // text.
    if (!settings || !ProgramPasswordIsSet(*settings) || ProgramPasswordMatches(*settings, m_strPassword)) {
        EndDialog(IDOK);
        return;
    }
    // No message and no limit on attempts: the prompt stays until the right password or Cancel.
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD_EDIT));
}
