/*
 * Runs modal and modeless dialogs and moves values between their controls and the program's
 * variables. DoModal builds the window hidden from a resource template, disables the owner and
 * pumps messages until EndDialog raises a flag or WM_QUIT arrives, then gives activation back and
 * destroys the window. OnInitDialog loads the controls and OnOK saves them. The DDX and DDV
 * functions share one CDataExchange, which remembers the last control and whether a check failed,
 * so a DDV call must directly follow the DDX call whose value it tests.
 */
#include "framework/framework.h"

#include <vector>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// Messages our window procedure passes on reach the dialog manager, which asks this procedure; the
// framework has already handled what it wanted.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate)
{
}

// Keeps the pointer without copying the string, so a template name must stay valid until the
// dialog has been created.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

HWND AfxGetModalOwner(CWnd* pParent)
{
    HWND h = pParent ? pParent->GetSafeHwnd() : nullptr;
    if (!h) {
        CWnd* pMain = AfxGetMainWnd();
        h = pMain ? pMain->m_hWnd : nullptr;
    }
    // A child window cannot act as owner, and disabling the root blocks the whole frame instead of
    // one pane. The result is null when there is neither a parent nor a main window.
    if (h)
        h = ::GetAncestor(h, GA_ROOT);
    return h;
}

void AfxReturnToModalOwner(HWND hWnd, HWND hOwner, BOOL bEnableOwner)
{
    // Hide first, then re-enable the owner, so that activation goes back to it.
    if (hWnd)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // FALSE when the owner was already disabled before the loop, for instance by an outer modal
    // window; it must then stay disabled.
    if (bEnableOwner)
        ::EnableWindow(hOwner, TRUE);
    // If the user has meanwhile activated another window of this thread, the activation stays
    // there.
    if (hOwner && ::GetActiveWindow() == hWnd)
        ::SetActiveWindow(hOwner);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation leaves the dialog open so that the user can correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Does not destroy the window, so the handler that called it returns to a live dialog. In the
// modal case DoModal destroys it after the loop has ended.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bInModalLoop) {
        m_bEndModal = TRUE;
        // Wake the loop in case nothing else is queued.
        if (m_hWnd)
            ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd)
        return FALSE;
    // Only input goes to IsDialogMessageA, which handles Tab, arrows, Enter and Escape. When it
    // returns TRUE it has already dispatched the message, so the caller must not dispatch it
    // again.
    if ((pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
        (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST)) {
        if ((pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && ::IsDialogMessageA(m_hWnd, pMsg))
            return TRUE;
    }
    return FALSE;
}

// Unlike a plain SetFocus, this message lets the dialog manager move the default button border as
// well. The final 1 says that wParam is a window handle.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), 1); }

// Copies the template so that a modal dialog can be created hidden (it is shown once initialised and
// not ended already).
static std::vector<BYTE> LoadTemplate(LPCSTR lpszTemplateName, BOOL bHide)
{
    // An empty vector means failure: resource not found, not loadable or too short.
    std::vector<BYTE> out;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, (LPCSTR)RT_DIALOG);
    if (!hRes)
        return out;
    HGLOBAL hGlob = ::LoadResource(hInst, hRes);
    const BYTE* p = hGlob ? (const BYTE*)::LockResource(hGlob) : nullptr;
    DWORD size = ::SizeofResource(hInst, hRes);
    if (!p || size < sizeof(DLGTEMPLATE))
        return out;
    out.assign(p, p + size);
    if (bHide) {
        // An extended template starts with version 1 and signature 0xFFFF, in memory 01 00 FF FF.
        // Its style follows 2 + 2 + 4 + 4 = 12 bytes, while a plain template starts with the style
        // itself.
        bool ex = out.size() >= 4 && out[0] == 1 && out[1] == 0 && out[2] == 0xFF && out[3] == 0xFF;
        size_t off = ex ? 12 : 0;  // DLGTEMPLATEEX: dlgVer, signature, helpID, exStyle, then style
        if (out.size() < off + 4)
            return {};
        DWORD style;
        std::memcpy(&style, &out[off], 4);
        style &= ~(DWORD)WS_VISIBLE;
        std::memcpy(&out[off], &style, 4);
    }
    return out;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // One object holds one window at a time.
    if (m_hWnd)
        return FALSE;
    AfxInitCommonControls();
    HWND hParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    // WM_INITDIALOG is sent before CreateDialogIndirectParamA returns, too early to attach the
    // object by the returned handle. The hook therefore has to surround the call.
    AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpDialogTemplate, hParent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    // The handle may have been attached before creation failed; a stale one would make the next
    // attempt stop at the check above.
    if (!h && m_hWnd)
        Detach();
    return h != nullptr;
}

BOOL CDialog::CreateFromTemplate(LPCSTR lpszTemplateName, CWnd* pParentWnd, BOOL bForModal)
{
    std::vector<BYTE> tmpl = LoadTemplate(lpszTemplateName, bForModal);
    if (tmpl.empty())
        return FALSE;
    return CreateIndirect((LPCDLGTEMPLATE)tmpl.data(), pParentWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = (UINT)(UINT_PTR)lpszTemplateName;
    // A null parent keeps the one given to the constructor.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    // Makes EndDialog hide this window instead of raising the loop's flag.
    m_bInModalLoop = FALSE;
    return CreateFromTemplate(lpszTemplateName, m_pParentWnd, FALSE);
}

// The flag is tested before each pump, because waiting for a message could block after the dialog
// has already ended.
int CDialog::RunModalLoop()
{
    while (!m_bEndModal) {
        if (!AfxPumpMessage()) {
            // WM_QUIT: the loop ends, the quit stays pending for the main loop.
            if (m_nModalResult == -1)
                m_nModalResult = IDCANCEL;
            break;
        }
        // A handler may have destroyed the window without calling EndDialog. The result is then
        // still -1 unless one was set earlier.
        if (!::IsWindow(m_hWnd))
            break;
    }
    return m_nModalResult;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    HWND hOwner = AfxGetModalOwner(m_pParentWnd);
    CWnd* pOwner = CWnd::FromHandle(hOwner);
    CModalScope modal;
    // Reset before creation, since OnInitDialog runs inside it and may already call EndDialog. The
    // reset also lets one object run several times.
    m_nModalResult = -1;
    m_bEndModal = FALSE;
    m_bInModalLoop = TRUE;
    if (!CreateFromTemplate(m_lpszTemplateName, pOwner, TRUE)) {
        m_bInModalLoop = FALSE;
        return -1;
    }
    // Read before the owner is disabled, so that an owner found disabled is not enabled at the
    // end.
    BOOL bEnableOwner = hOwner && ::IsWindowEnabled(hOwner);
    // If OnInitDialog ended the dialog, it is never shown and no message is pumped.
    if (!m_bEndModal) {
        if (bEnableOwner)
            ::EnableWindow(hOwner, FALSE);
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        RunModalLoop();
    }
    // Must come before DestroyWindow: destroying the active window while its owner is disabled
    // would let Windows activate another application.
    AfxReturnToModalOwner(m_hWnd, hOwner, bEnableOwner);
    m_bInModalLoop = FALSE;
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

// ---- data exchange ---------------------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // A missing control gives null, which the DDX functions take as nothing to exchange.
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears it.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    // While loading, a failure only sets the flag and leaves the focus alone.
    if (!m_bSaveAndValidate || !m_hWndLastControl)
        return;
    ::SetFocus(m_hWndLastControl);
    // The range 0 to -1 selects the whole text, so typing replaces the rejected entry.
    if (m_bEditLastControl)
        ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextA(h, value);
}

// Reads an integer the way the operator typed it: optional blanks and sign, digits, optional blanks.
static bool ParseInteger(const CString& text, long long& out, bool bSigned)
{
    // Works on a trimmed copy and writes out only on success. " +12 " gives 12, while "1 2", "+"
    // and blanks alone are refused.
    CString s = text;
    s.Trim();
    if (s.IsEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        // Unsigned fields refuse any minus sign, even in "-0".
        if (s[0] == '-' && !bSigned)
            return false;
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.GetLength())
        return false;
    long long v = 0;
    for (; i < s.GetLength(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        // Checking after each digit keeps v far below the 64-bit limit however long the text is.
        // 4294967295 passes and 4294967296 is refused.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    out = neg ? -v : v;
    return true;
}

// bSigned must match the signedness of T, as it selects both the accepted range and the output
// format. On a refused entry value keeps its old content.
template <class T>
static void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, bool bSigned)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        CWnd::FromHandle(h)->GetWindowText(text);
        long long v;
        bool ok = ParseInteger(text, v, bSigned);
        // The parser accepts magnitudes up to 4294967295, so 3000000000 gets this far and is
        // refused here for signed types.
        if (ok && bSigned && (v < -2147483648LL || v > 2147483647LL))
            ok = false;
        if (!ok) {
            AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
            // Called after the message box has closed, so that the focus ends on the field.
            pDX->Fail();
            return;
        }
        value = (T)v;
    } else {
        CString text;
        if (bSigned)
            text.Format("%ld", (long)value);
        else
            text.Format("%lu", (unsigned long)value);
        ::SetWindowTextA(h, text);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeInteger(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeInteger(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeInteger(pDX, nIDC, value, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { ExchangeInteger(pDX, nIDC, value, false); }

// The states 0, 1 and 2 are unchecked, checked and indeterminate. Loading a value such as 5 clears
// the box but leaves the variable at 5.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(h, BM_SETCHECK, (WPARAM)(value < 0 || value > 2 ? 0 : value), 0);
}

static bool IsRadioButton(HWND h)
{
    char cls[16] = "";
    ::GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpiA(cls, "Button") != 0)
        return false;
    // The button type is a number in the low style bits, not a set of flags, so it must be masked
    // out and compared whole.
    DWORD type = (DWORD)::GetWindowLongPtrA(h, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hFirst = pDX->PrepareCtrl(nIDC);
    if (!hFirst)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    HWND h = hFirst;
    // The first button carries WS_GROUP itself, so the test for the next group comes after the
    // step to the next sibling. With radio, label, radio and the last one checked, the label is
    // not counted and value becomes 1.
    do {
        if (IsRadioButton(h)) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    value = index;
            } else {
                ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLongPtrA(h, GWL_STYLE) & WS_GROUP));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Once attached, later passes return here without touching the last control recorded in pDX.
    if (pDX->m_bFailed || rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bFailed)
        return;
    if (pDX->m_bSaveAndValidate) {
        // A text of exactly nChars passes. The variable already holds the longer text by now, and
        // Fail does not restore it.
        if (value.GetLength() > nChars) {
            CString msg;
            msg.Format("Please enter no more than %d characters.", nChars);
            AfxMessageBox(msg, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    // Both limits are allowed: with 1 and 10, the values 1 and 10 pass and 11 is refused. The
    // preceding DDX call has already stored the value.
    if (value < minVal || value > maxVal) {
        CString msg;
        msg.Format("Please enter an integer between %d and %d.", minVal, maxVal);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    // Unsigned comparison and %u let limits above 2147483647 work.
    if (value < minVal || value > maxVal) {
        CString msg;
        msg.Format("Please enter an integer between %u and %u.", minVal, maxVal);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
