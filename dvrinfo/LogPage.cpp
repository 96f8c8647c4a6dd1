/*
 * Drives the walk over the recorder's log as a small state machine: LogButtonStep turns a button
 * press, and LogResponseStep a reply, into a LogStep that the page carries out. A press sends one
 * page request and then waits; when the reply is reported to OnLogResponse, Apply writes the
 * records in the sheet's log buffer to the export, lists them or asks for another page. The state,
 * the page last requested and the count of saved pages carry the walk from one reply to the next,
 * so presses are ignored until it is idle again. A save repeats this cycle until a step closes the
 * file or a write fails.
 */
#include "dvrinfo/LogPage.h"

#include <io.h>

#include <string>

#include "config/LangString.h"
#include "dvrinfo/InformationSheet.h"
#include "link/Protocol.h"

BEGIN_MESSAGE_MAP(CLogPage, CPropertyPageEx)
    ON_BN_CLICKED(IDC_LOG_FIRST, OnFirst)
    ON_BN_CLICKED(IDC_LOG_PREV, OnPrevious)
    ON_BN_CLICKED(IDC_LOG_NEXT, OnNext)
    ON_BN_CLICKED(IDC_LOG_LAST, OnLast)
    ON_BN_CLICKED(IDC_LOG_SAVE, OnSave)
END_MESSAGE_MAP()

void CTextBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // The picture has to be there before the text: the pixel sampled below must show the button's
    // face.
    CBitmapButton::DrawItem(lpDIS);
    char text[64] = {};
    ::GetWindowTextA(lpDIS->hwndItem, text, sizeof text);
    RECT r = lpDIS->rcItem;
    // The text in light or dark, whichever stands out from the face the picture has in its middle.
    const COLORREF face = ::GetPixel(lpDIS->hDC, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The weights add up to 1000, so the result stays within 0 to 255. A pure blue face gives 114
    // * 255 / 1000 = 29 and gets light text; pure yellow gives 225 and gets dark text. A failed
    // GetPixel returns CLR_INVALID, which counts as white.
    const int luminance = (299 * GetRValue(face) + 587 * GetGValue(face) + 114 * GetBValue(face)) / 1000;
    const COLORREF oldColour = ::SetTextColor(lpDIS->hDC, luminance < 128 ? RGB(236, 244, 252) : RGB(16, 16, 16));
    if (lpDIS->itemState & ODS_SELECTED)
        ::OffsetRect(&r, 1, 1);
    const int oldMode = ::SetBkMode(lpDIS->hDC, TRANSPARENT);
    HGDIOBJ oldFont = ::SelectObject(lpDIS->hDC, (HGDIOBJ)::SendMessageA(lpDIS->hwndItem, WM_GETFONT, 0, 0));
    ::DrawTextA(lpDIS->hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(lpDIS->hDC, oldFont);
    ::SetBkMode(lpDIS->hDC, oldMode);
    ::SetTextColor(lpDIS->hDC, oldColour);
}

// Keeps only the address of the sheet's buffer, so the sheet must outlive the page. m_pSocket
// stays null until OnInitDialog, and RequestPage sends nothing before then.
CLogPage::CLogPage(CInformationSheet* pSheet)
    : CPropertyPageEx(IDD_LOG_PAGE), m_pLogBuffer(&pSheet->m_logBuffer), m_pSheet(pSheet)
{
}

// A save may still be running when the page goes away; the pages written so far stay in the file.
CLogPage::~CLogPage() { CloseSaveFile(); }

void CLogPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_LIST, m_list);
    DDX_Control(pDX, IDC_LOG_FIRST, m_btnFirst);
    DDX_Control(pDX, IDC_LOG_PREV, m_btnPrev);
    DDX_Control(pDX, IDC_LOG_NEXT, m_btnNext);
    DDX_Control(pDX, IDC_LOG_LAST, m_btnLast);
    DDX_Control(pDX, IDC_LOG_SAVE, m_btnSave);
}

BOOL CLogPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the controls that SetTexts then fills.
    CPropertyPageEx::OnInitDialog();
    SetTexts();
    m_pSocket = m_pSheet->m_pSocket;
    return TRUE;
}

void CLogPage::SetTexts()
{
    // Without this flag a second call would insert both columns again.
    if (!m_bListSetUp) {
        m_bListSetUp = TRUE;
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        m_imageList.Create(IDB_LOG_KINDS, 16, 0, RGB(255, 255, 255));
        m_list.SetImageList(&m_imageList, LVSIL_SMALL);
        m_list.InsertColumn(0, LoadLangString(7263), LVCFMT_LEFT, 150);
        m_list.InsertColumn(1, LoadLangString(7264), LVCFMT_LEFT, 500);
        m_btnFirst.LoadBitmaps(3300, 3301, 0, 3302);
        m_btnPrev.LoadBitmaps(3310, 3311, 0, 3312);
        m_btnNext.LoadBitmaps(3320, 3321, 0, 3322);
        m_btnLast.LoadBitmaps(3330, 3331, 0, 3332);
        m_btnSave.LoadBitmaps(3340, 3341);
    }
    SetWindowText(LoadLangString(7223));
    m_btnSave.SetWindowText(LoadLangString(9014));
}

BOOL CLogPage::OnSetActive()
{
    // Shown before the first reply has come, the page waits for it: taking the activation for an empty page
    // would leave the walk idle and the newest page, when it comes, unshown.
    if (m_list.GetSafeHwnd() && m_list.GetItemCount() == 0 && m_pSheet->m_bLogAnswered)
        OnLogResponse(0);
    return CPropertyPageEx::OnSetActive();
}

void CLogPage::RequestPage(int page)
{
    // Noted before sending, because LogResponseStep judges the reply by the page that was asked
    // for. The parameter is the page times eight, cut to 16 bits: page 5 goes out as 40.
    m_nRequested = page;
    if (m_pSocket)
        m_pSocket->Send(CMD_LOG_PAGE, uint16_t(uint32_t(page) * 8u), nullptr, 0);
}

void CLogPage::Press(LogButton button)
{
    // A press while a reply is still awaited is dropped, so two walks never share the state and
    // the buffer.
    if (m_nState != LOG_IDLE)
        return;
    LogStep step = LogButtonStep(button, m_nState, *m_pLogBuffer);
    m_nState = step.state;
    if (button == LOG_BUTTON_SAVE) {
        // On a cancelled dialog or a file that would not open, no request has gone out yet, so
        // returning to idle undoes the press completely.
        if (!PrepareSave()) {
            m_nState = LOG_IDLE;
            return;
        }
        m_pSheet->m_bBusy = TRUE;
        m_nSavedPages = 0;
    }
    RequestPage(step.requestPage);
}

void CLogPage::OnFirst() { Press(LOG_BUTTON_FIRST); }
void CLogPage::OnPrevious() { Press(LOG_BUTTON_PREV); }
void CLogPage::OnNext() { Press(LOG_BUTTON_NEXT); }
void CLogPage::OnLast() { Press(LOG_BUTTON_LAST); }
void CLogPage::OnSave() { Press(LOG_BUTTON_SAVE); }

void CLogPage::OnLogResponse(int nResult)
{
    // A reply that comes when no walk is under way changes nothing on the page.
    if (m_nState < LOG_FIRST || m_nState > LOG_SAVING)
        return;
    Apply(LogResponseStep(m_nState, nResult, m_nRequested, *m_pLogBuffer, m_nSavedPages));
}

// Carries out one step in a fixed order: the buffer is written or listed before the next page is
// requested, since that reply will reuse the same buffer.
void CLogPage::Apply(const LogStep& step)
{
    m_nState = step.state;
    if (step.writePage && !WritePage()) {
        // A log that cannot be written whole is no export: say so instead of walking on.
        CloseSaveFile();
        m_nState = LOG_IDLE;
        m_pSheet->m_bBusy = FALSE;
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8044), LoadLangString(9018), MB_ICONERROR);
        return;
    }
    // Counted only after a successful write; the next LogResponseStep receives the number.
    if (step.writePage)
        ++m_nSavedPages;
    if (step.closeFile)
        CloseSaveFile();
    // A negative value leaves a pair of buttons as it is, 0 disables it and 1 enables it.
    if (step.backButtons >= 0) {
        m_btnFirst.EnableWindow(step.backButtons);
        m_btnPrev.EnableWindow(step.backButtons);
    }
    if (step.forwardButtons >= 0) {
        m_btnNext.EnableWindow(step.forwardButtons);
        m_btnLast.EnableWindow(step.forwardButtons);
    }
    if (step.clearList)
        m_list.DeleteAllItems();
    if (step.list)
        ListPage();
    if (step.list || step.clearList)
        m_pSheet->m_bBusy = FALSE;
    if (step.requestPage >= 0)
        RequestPage(step.requestPage);
}

void CLogPage::ListPage()
{
    m_list.DeleteAllItems();
    int row = 0;
    for (int i = 0; i < LOG_PAGE_RECORDS; ++i) {
        LogRecord r = ParseLogRecord(m_pLogBuffer->records + i * LOG_RECORD_BYTES);
        // Empty records take no row: with records 0 and 2 filled and 1 empty, the list gets rows 0
        // and 1.
        if (IsEmptyLogRecord(r))
            continue;
        int item = m_list.InsertItem(row, FormatLogListTime(r).c_str(), LogRecordImage(r));
        if (item < 0)
            continue;
        m_list.SetItemText(item, 1, r.text.c_str());
        ++row;
    }
    // Listing ends the walk whatever state the step carried, and Press accepts buttons again.
    m_nState = LOG_IDLE;
    m_pSheet->m_bBusy = FALSE;
}

// Leaves m_pSaveFile open for WritePage and returns TRUE, or returns FALSE with no file open, both
// after a cancel and after a failed open.
BOOL CLogPage::PrepareSave()
{
    CloseSaveFile();
    const CString section = LoadLangString(130);
    CWinApp* app = AfxGetApp();
    const CString dir = app ? app->GetProfileString(section, "Download", "C:\\") : CString("C:\\");
    const CString site = m_pSocket ? m_pSocket->SiteName() : CString();
    const std::string name = DefaultEventExportPath(dir.GetString(), site.GetString());
    CFileDialog dlg(FALSE, "log", name.c_str(), OFN_HIDEREADONLY, "Quarvello Log Files|*.log|All Files|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const std::string path = EventExportFilePath(dlg.GetPathName().GetString());
    m_pSaveFile = std::fopen(path.c_str(), "wb");
    if (!m_pSaveFile) {
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8044), LoadLangString(9018), MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL CLogPage::WritePage()
{
    if (!m_pSaveFile)
        return FALSE;
    const std::string text = FormatLogExportPage(m_pLogBuffer->records);
    if (text.empty())
        return TRUE;
    // Writing past the stdio buffer makes a full disk show at once, as a short count or -1 on this
    // very page. The file is open in binary mode, so the count matches the text's size. A page
    // without text counts as written.
    return _write(_fileno(m_pSaveFile), text.data(), unsigned(text.size())) == int(text.size());
}

void CLogPage::CloseSaveFile()
{
    if (m_pSaveFile) {
        std::fclose(m_pSaveFile);
        m_pSaveFile = nullptr;
    }
}
