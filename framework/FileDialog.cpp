/*
 * Wraps the Windows open and save dialogs around one OPENFILENAMEA. The constructor points that
 * structure at buffers and strings inside the same object, so they stay valid for as long as the
 * dialog can use them. DoModal lets the dialog write the chosen path into m_szFileName, and the
 * name getters cut that path up.
 */
#include "framework/framework.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd)
{
    std::memset(&m_ofn, 0, sizeof m_ofn);
    m_szFileName[0] = 0;
    m_szFileTitle[0] = 0;
    if (lpszFileName)
        lstrcpynA(m_szFileName, lpszFileName, sizeof m_szFileName);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_NOCHANGEDIR;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFilter) {
        // The converted list has NULs inside it, hence std::string, and it is a member because
        // m_ofn stores just a pointer.
        m_strFilter = ConvertFilter(lpszFilter);
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

std::string CFileDialog::ConvertFilter(LPCSTR lpszFilter)
{
    std::string s = lpszFilter ? lpszFilter : "";
    for (char& c : s)
        if (c == '|')
            c = '\0';
    // The list ends with two NULs whether or not the caller wrote "||".
    s.push_back('\0');
    s.push_back('\0');
    return s;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = AfxGetModalOwner(m_pParentWnd);
    CModalScope modal;
    CSystemModalScope filter;
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const
{
    CString p = m_szFileName;
    return p.Mid(p.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString n = GetFileName();
    // Searching the bare name ignores dots in folders: C:\v1.2\readme has no extension, while
    // a.tar.gz gives gz.
    int dot = n.ReverseFind('.');
    return dot < 0 ? CString() : n.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString n = GetFileName();
    int dot = n.ReverseFind('.');
    return dot < 0 ? n : n.Left(dot);
}
