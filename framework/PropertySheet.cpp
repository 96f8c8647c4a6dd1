/*
 * Wraps the comctl32 property sheet so that its window and pages are driven by framework objects.
 * Pages are collected by AddPage, and CreateSheet copies their records into one array for
 * PropertySheetA; each page object takes over its window in FwPageDlgProc when comctl32 creates
 * it. From then on comctl32's notifications reach the page's virtual methods through OnNotify. A
 * modal sheet is really a modeless one with a message loop in DoModal, which ends on EndDialog or
 * when comctl32 no longer has a current page. The sheet stores plain pointers to its pages and
 * does not delete them, so they must live as long as the sheet uses them.
 */
#include "framework/framework.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- pages -----------------------------------------------------------------------------------------------

// comctl32 creates a page's window when the page is first shown; the page object takes the window over
// on WM_INITDIALOG, whose lParam is the page record holding the object.
INT_PTR CALLBACK FwPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // FALSE leaves other messages to the default dialog handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* psp = (PROPSHEETPAGEA*)lParam;
    auto* pPage = (CPropertyPage*)psp->lParam;
    if (!pPage || pPage->m_hWnd)
        return TRUE;
    // The window must be attached before OnInitDialog, which works on the page's controls. The
    // flag is set again for each new window, so a page shown in a reopened sheet also skips its
    // first refresh.
    pPage->SubclassWindow(hWnd);
    pPage->m_bFirstSetActive = TRUE;
    return pPage->OnInitDialog();
}

// The record carries a pointer to this object for FwPageDlgProc, so the page must not move in
// memory. The title points into m_strCaption and depends on that string staying unchanged; without
// a caption resource, the title in the dialog template is used.
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate, nullptr)
{
    std::memset(&m_psp, 0, sizeof m_psp);
    m_psp.dwSize = sizeof m_psp;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = MAKEINTRESOURCEA(nIDTemplate);
    m_psp.pfnDlgProc = FwPageDlgProc;
    m_psp.lParam = (LPARAM)this;
    if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

// Leaves the sheet first, so that the sheet's list never keeps a pointer to a destroyed page.
CPropertyPage::~CPropertyPage()
{
    if (m_pSheet)
        m_pSheet->RemovePage(this);
}

BOOL CPropertyPage::OnSetActive()
{
    // The first activation follows OnInitDialog, which has already filled the controls.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// A failed validation returns FALSE, which OnNotify turns into a refusal to leave the page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

void CPropertyPage::SetModified(BOOL bChanged)
{
    HWND hSheet = ::GetParent(m_hWnd);
    if (hSheet)
        ::SendMessageA(hSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* p = (NMHDR*)lParam;
    HWND hSheet = ::GetParent(m_hWnd);
    // Notifications from the page's own controls have another sender and go to CDialog.
    if (p->hwndFrom == hSheet && hSheet) {
        LRESULT r;
        switch (p->code) {
        case PSN_SETACTIVE:
            // The answers differ in sense from the virtual methods: here 0 accepts and -1 makes
            // comctl32 try another page, while for PSN_KILLACTIVE and PSN_QUERYCANCEL TRUE means
            // refuse.
            r = OnSetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            r = OnKillActive() ? FALSE : TRUE;
            break;
        case PSN_APPLY:
            r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
            break;
        case PSN_RESET:
            OnReset();
            r = 0;
            break;
        case PSN_QUERYCANCEL:
            r = OnQueryCancel() ? FALSE : TRUE;
            break;
        default:
            return CDialog::OnNotify(wParam, lParam, pResult);
        }
        // Both ways of answering a dialog's notification.
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, r);
        *pResult = r;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---- the sheet -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage)
{
    std::memset(&m_psh, 0, sizeof m_psh);
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
    // Lets GetActiveIndex answer with the intended start page before any window exists.
    m_nLastActive = (int)iSelectPage;
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption = pszCaption;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption.LoadString(nIDCaption);
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    m_pages.push_back(pPage);
    pPage->m_pSheet = this;
    // With the window already open, comctl32 must be told at once; otherwise CreateSheet picks the
    // page up later.
    if (m_hWnd) {
        HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&pPage->m_psp);
        if (h)
            SendMessage(PSM_ADDPAGE, 0, (LPARAM)h);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    int i = GetPageIndex(pPage);
    if (i >= 0)
        RemovePage(i);
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    // Sent before the list changes, while nPage still means the same page on both sides.
    if (m_hWnd)
        SendMessage(PSM_REMOVEPAGE, (WPARAM)nPage);
    m_pages[(size_t)nPage]->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + nPage);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : (int)(it - m_pages.begin());
}

// Asks comctl32 for the current page first, then the tab control, and falls back on the remembered
// index if neither gives an answer.
int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return m_nLastActive;
    HWND hPage = (HWND)SendMessage(PSM_GETCURRENTPAGEHWND);
    if (hPage) {
        int i = (int)SendMessage(PSM_HWNDTOINDEX, (WPARAM)hPage);
        if (i >= 0)
            return i;
    }
    // The sheet has finished (no current page) but the tabs still show where it was.
    HWND hTab = (HWND)SendMessage(PSM_GETTABCONTROL);
    int sel = hTab ? (int)::SendMessageA(hTab, TCM_GETCURSEL, 0, 0) : -1;
    return sel >= 0 ? sel : m_nLastActive;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    int i = GetActiveIndex();
    return i >= 0 && i < GetPageCount() ? m_pages[(size_t)i] : nullptr;
}

// Before the window exists this merely chooses the page to open on. The overload taking a page
// passes -1 for one that is not in the sheet, which is rejected here.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = (UINT)nPage;
        m_nLastActive = nPage;
        return TRUE;
    }
    // The change can fail, for instance when the current page's OnKillActive refuses, and
    // m_nLastActive then keeps its value.
    BOOL ok = (BOOL)SendMessage(PSM_SETCURSEL, (WPARAM)nPage);
    if (ok)
        m_nLastActive = nPage;
    return ok;
}

CTabCtrl* CPropertySheet::GetTabControl() const
{
    return (CTabCtrl*)CWnd::FromHandle((HWND)SendMessage(PSM_GETTABCONTROL));
}

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    if (m_hWnd)
        SendMessage(PSM_SETTITLEA, nStyle, (LPARAM)lpszText);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
    LRESULT r = Default();  // comctl32 builds the tabs and the first page
    OnInitDialog();
    return r;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::CreateSheet(CWnd* pParentWnd, BOOL bModal)
{
    if (m_hWnd || m_pages.empty())
        return FALSE;
    AfxInitCommonControls();
    // Rebuilt on each creation, so changes made to a page's m_psp since the last run take effect.
    m_psps.clear();
    for (CPropertyPage* p : m_pages)
        m_psps.push_back(p->m_psp);
    // PSH_MODELESS applies to modal sheets too: PropertySheetA then returns a window handle at
    // once rather than running a loop of its own.
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS;
    m_psh.dwFlags &= ~(DWORD)PSH_USECALLBACK;
    m_psh.hwndParent = bModal ? AfxGetModalOwner(pParentWnd) : pParentWnd->GetSafeHwnd();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = (UINT)m_psps.size();
    m_psh.ppsp = m_psps.data();
    // A start page beyond the end, such as index 3 with three pages, falls back to the first.
    if (m_psh.nStartPage >= m_psh.nPages)
        m_psh.nStartPage = 0;
    // The object gets its window between these two calls; nothing else here sets m_hWnd, and the
    // final return tests it.
    AfxHookWindowCreate(this);
    INT_PTR h = ::PropertySheetA(&m_psh);
    AfxUnhookWindowCreate();
    if (h == 0 || h == -1) {
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return m_hWnd != nullptr;
}

// The style arguments are ignored. A null parent keeps the one given to the constructor.
BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD, DWORD)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_bInModalLoop = FALSE;
    return CreateSheet(m_pParentWnd, FALSE);
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd)
        return -1;
    CModalScope modal;
    // -1 means that no button has been chosen yet. The state is reset so that the same object can
    // be run again.
    m_nModalResult = -1;
    m_bEndModal = FALSE;
    m_bInModalLoop = TRUE;
    HWND hOwner = AfxGetModalOwner(m_pParentWnd);
    if (!CreateSheet(m_pParentWnd, TRUE)) {
        m_bInModalLoop = FALSE;
        return -1;
    }
    // Records whether the owner was enabled beforehand, so that one already disabled by something
    // else can be left that way.
    BOOL bEnableOwner = hOwner && ::IsWindowEnabled(hOwner);
    if (bEnableOwner)
        ::EnableWindow(hOwner, FALSE);
    while (!m_bEndModal) {
        // comctl32 drops its current page once its own OK or Cancel has gone through.
        if (!SendMessage(PSM_GETCURRENTPAGEHWND)) {
            // The sheet finished without a recorded button, which counts as a cancel.
            if (m_nModalResult == -1)
                m_nModalResult = IDCANCEL;
            break;
        }
        if (!AfxPumpMessage()) {
            if (m_nModalResult == -1)
                m_nModalResult = IDCANCEL;
            break;
        }
        // A handler run by the pump may have destroyed the window, and the loop must not go on
        // with a dead handle.
        if (!::IsWindow(m_hWnd))
            break;
    }
    // Read while the window is normally still there, so GetActivePage works after DoModal returns.
    m_nLastActive = GetActiveIndex();
    // Comes before DestroyWindow: if the owner were still disabled at that point, Windows would
    // activate some other window.
    AfxReturnToModalOwner(m_hWnd, hOwner, bEnableOwner);
    m_bInModalLoop = FALSE;
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

void CPropertySheet::EndDialog(int nEndID)
{
    m_nModalResult = nEndID;
    if (m_bInModalLoop) {
        m_bEndModal = TRUE;
        // The empty message wakes a pump waiting for input, so the loop sees m_bEndModal without
        // delay.
        if (m_hWnd)
            ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        m_nLastActive = GetActiveIndex();
        DestroyWindow();
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The map (e.g. a Close command on ID_APPLY_NOW) goes first; comctl32 sees what it leaves.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    UINT id = LOWORD(wParam);
    // Notes the button before comctl32 acts on it. If a page refuses the OK, the sheet stays open
    // and a later Cancel overwrites the value.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL))
        m_nModalResult = (int)id;
    return FALSE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd)
        return FALSE;
    // Messages for windows outside the sheet are left alone, so a modeless sheet does not take
    // keys from the rest of the application.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // The current page's own pre-translation first (it may be a CDialog that wants the keys).
    if ((pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
        (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST))
        return (BOOL)SendMessage(PSM_ISDIALOGMESSAGE, 0, (LPARAM)pMsg);
    return FALSE;
}
