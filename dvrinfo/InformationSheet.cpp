/*
 * Hosts the user page and the log page in one property sheet and holds the socket, log buffer and
 * user table beside them. The constructor creates the pages and clears the tables; OnInitDialog
 * then labels the tabs and leaves Apply, renamed, as the one standard button showing.
 */
#include "dvrinfo/InformationSheet.h"

#include <cstring>

#include "config/LangString.h"
#include "dvrinfo/LogPage.h"
#include "dvrinfo/UserPage.h"

BEGIN_MESSAGE_MAP(CInformationSheet, CPropertySheetEx)
    ON_COMMAND(ID_APPLY_NOW, OnCloseButton)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CInformationSheet::CInformationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, IInfoSocket* pSocket)
    : CPropertySheetEx(pszCaption, pParentWnd, iSelectPage), m_pSocket(pSocket)
{
    // The sheet owns both pages and deletes them in its destructor. The order they are added in
    // must match the caption ids in OnInitDialog.
    m_pUserPage = new CUserPage(this);
    m_pLogPage = new CLogPage(this);
    AddPage(m_pUserPage);
    AddPage(m_pLogPage);
    std::memset(&m_logBuffer, 0, sizeof m_logBuffer);
    std::memset(m_userRecords, 0, sizeof m_userRecords);
    // A record's slot is its place in the table.
    for (int i = 0; i < USER_SLOTS; ++i)
        m_userRecords[i].bySlot = uint8_t(i);
}

CInformationSheet::~CInformationSheet()
{
    delete m_pUserPage;
    delete m_pLogPage;
    // The recorder's passwords stay in memory no longer than the sheet is open.
    ::SecureZeroMemory(m_userRecords, sizeof m_userRecords);
}

BOOL CInformationSheet::OnInitDialog()
{
    BOOL result = CPropertySheetEx::OnInitDialog();
    SetTitle(LoadLangString(7000));
    if (CTabCtrl* tabs = GetTabControl()) {
        const unsigned ids[2] = {9015, 7223};
        for (int i = 0; i < 2 && i < GetPageCount(); ++i) {
            // The tab item takes a writable pointer, so the caption is copied to a local buffer,
            // cut at 63 bytes if longer.
            char text[64] = {};
            lstrcpynA(text, LoadLangString(ids[i]), sizeof text);
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            tabs->SetItem(i, &item);
        }
    }
    if (CWnd* close = GetDlgItem(ID_APPLY_NOW)) {
        close->SetWindowText(LoadLangString(9005));
        close->ShowWindow(SW_SHOW);
        close->EnableWindow(TRUE);
    }
    for (int id : {IDOK, IDCANCEL, IDHELP})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    return result;
}

void CInformationSheet::OnCloseButton() { EndDialog(IDOK); }

BOOL CInformationSheet::OnSetCursor(CWnd*, UINT, UINT)
{
    // Returning TRUE ends the cursor handling here, so default processing can't replace the wait
    // cursor.
    if (m_bBusy) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    return (BOOL)Default();
}
