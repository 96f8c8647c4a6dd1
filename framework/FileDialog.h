// The common file dialogs. The filter is given in the "Text (*.txt)|*.txt|All (*.*)|*.*||" form.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "framework/Wnd.h"

class CFileDialog : public CObject {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // Callers may change m_ofn before DoModal (m_ofn.lpstrInitialDir, m_ofn.lpstrTitle, ...).
    OPENFILENAMEA m_ofn;
    // IDOK or IDCANCEL; runs as a modal loop of ours for the modal depth.
    virtual INT_PTR DoModal();
    CString GetPathName() const { return CString(m_szFileName); }
    CString GetFileName() const;   // with extension, without folder
    CString GetFileExt() const;    // without the dot
    CString GetFileTitle() const;  // without folder and extension

    // "a|b|c|d||" -> "a\0b\0c\0d\0\0", the form the dialog takes.
    static std::string ConvertFilter(LPCSTR lpszFilter);

protected:
    BOOL m_bOpenFileDialog;
    CWnd* m_pParentWnd;
    std::string m_strFilter;
    CString m_strDefExt;
    char m_szFileName[4096];
    char m_szFileTitle[MAX_PATH];
};
