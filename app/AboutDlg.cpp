/*
 * Fills the caption, the OK button and seven controls with language strings; control and string
 * numbers advance together, so both runs must stay consecutive.
 */
#include "app/AboutDlg.h"

#include "app/Resource.h"
#include "config/LangString.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(LoadLangString(IDS_ABOUT_CAPTION));
    for (int k = 0; k < 7; ++k)
        SetDlgItemText(IDC_ABOUT_CODEC + k, LoadLangString(7210 + k));
    SetDlgItemText(IDOK, LoadLangString(IDS_OK));
    return TRUE;
}
