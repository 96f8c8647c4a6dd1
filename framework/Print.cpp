/*
 * Prints a view page by page, or shows its first page in a child window laid over the frame. Both
 * routes start in OnPreparePrinting, which fills a CPrintInfo with the printer context and page
 * range, and then bracket the drawing between OnBeginPrinting and an end call. Printing runs its
 * page loop to the end within OnFilePrint, so its CPrintInfo lives on the stack. A preview
 * outlives the call that starts it: the heap CPrintInfo and the preview window stay until
 * ClosePreview, and g_pPreview marks that one is running. Drawing code sees the same page
 * dimensions either way, because CPreviewDC takes its metrics from the printer or from a virtual
 * page.
 */
#include "framework/framework.h"

#include <cderr.h>

namespace {
// Set once CreatePreview has a window and cleared by ClosePreview or the destructor; while it is
// set, OnFilePrintPreview refuses to start another preview.
CPreviewWnd* g_pPreview = nullptr;
constexpr int kToolbarHeight = 30;
}  // namespace

CPreviewWnd* AfxGetPrintPreview() { return g_pPreview; }

// Starts with the range 1 to 1, so a view that sets no page limits prints exactly one page.
CPrintInfo::CPrintInfo()
{
    std::memset(&m_pd, 0, sizeof m_pd);
    m_pd.lStructSize = sizeof m_pd;
    m_pd.nMinPage = m_pd.nMaxPage = 1;
    m_pd.nFromPage = m_pd.nToPage = 1;
    m_pd.nCopies = 1;
}

// Owns the printer context and both global handles. Code that attaches m_pd.hDC to a CDC must
// detach it before this runs, or the context could be deleted twice.
CPrintInfo::~CPrintInfo()
{
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
    if (m_pd.hDevMode)
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames)
        ::GlobalFree(m_pd.hDevNames);
}

int CPreviewDC::GetDeviceCaps(int nIndex) const
{
    if (!m_bVirtualPage)
        return CDC::GetDeviceCaps(nIndex);
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kVirtualDpi;
    case HORZRES:
    case PHYSICALWIDTH:
        return kVirtualWidth;
    case VERTRES:
    case PHYSICALHEIGHT:
        return kVirtualHeight;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    // Physical size in millimetres, from 25.4 mm per inch kept in integers: 2550 * 254 / 3000
    // gives 215, and 3300 * 254 / 3000 gives 279, both rounded down.
    case HORZSIZE:
        return kVirtualWidth * 254 / (kVirtualDpi * 10);
    case VERTSIZE:
        return kVirtualHeight * 254 / (kVirtualDpi * 10);
    case TECHNOLOGY:
        return DT_RASPRINTER;
    default:
        return CDC::GetDeviceCaps(nIndex);
    }
}

// ---- the view's printing ---------------------------------------------------------------------------------

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
// Forwards to OnEndPrinting, so a view that frees its OnBeginPrinting resources there needs no
// separate override for previews.
void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo) { OnEndPrinting(pDC, pInfo); }

// Takes the default printer silently for a preview or direct print, and otherwise shows the print
// dialog. TRUE does not promise a printer context: a preview without a printer also succeeds, with
// hDC left null.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CModalScope modal;
    CSystemModalScope filter;
    PRINTDLGA& pd = pInfo->m_pd;
    pd.hwndOwner = AfxGetModalOwner(this);
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        // Works on a copy so that the page range and flags in pd survive; the handles move over to
        // pd only on success, and CPrintInfo then owns them. PD_RETURNDEFAULT requires both
        // handles to be null on entry.
        PRINTDLGA def = pd;
        def.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
        def.hDevMode = def.hDevNames = nullptr;
        if (::PrintDlgA(&def)) {
            pd.hDC = def.hDC;
            pd.hDevMode = def.hDevMode;
            pd.hDevNames = def.hDevNames;
            return TRUE;
        }
        if (pInfo->m_bPreview) {
            // The null hDC is what later makes OnFilePrintPreview choose the virtual page.
            pInfo->m_bNoPrinter = TRUE;
            return TRUE;
        }
        AfxMessageBox("No printer is installed. Install a printer and try again.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Without a printer the system's print dialog only says so in a box of its own before it fails; ask for the
    // default printer first (no window) so that the operator gets one message.
    PRINTDLGA probe = {};
    probe.lStructSize = sizeof probe;
    probe.hwndOwner = pd.hwndOwner;
    probe.Flags = PD_RETURNDEFAULT;
    if (::PrintDlgA(&probe)) {
        // The probe allocates its own copies of these blocks, and no CPrintInfo owns them.
        if (probe.hDevMode)
            ::GlobalFree(probe.hDevMode);
        if (probe.hDevNames)
            ::GlobalFree(probe.hDevNames);
    } else if (::CommDlgExtendedError() == PDERR_NODEFAULTPRN) {
        AfxMessageBox("No printer is installed. Install a printer and try again.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Brings the initial range inside the view's limits. With limits 1 to 5, a request for 0 to 9
    // becomes 1 to 5.
    if (pd.nFromPage < pd.nMinPage)
        pd.nFromPage = pd.nMinPage;
    if (pd.nToPage > pd.nMaxPage || pd.nToPage < pd.nFromPage)
        pd.nToPage = pd.nMaxPage;
    // Copies and collation are left to the printer driver, which is why OnFilePrint goes through
    // the pages once and does not read nCopies.
    pd.Flags |= PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    if (pd.nMinPage == pd.nMaxPage)
        pd.Flags |= PD_NOPAGENUMS;
    if (::PrintDlgA(&pd)) {
        // Without PD_PAGENUMS the user did not ask for a range, so the whole document is printed
        // whatever the two fields held.
        if (!(pd.Flags & PD_PAGENUMS)) {
            pd.nFromPage = pd.nMinPage;
            pd.nToPage = pd.nMaxPage;
        }
        return pd.hDC != nullptr;
    }
    // A cancelled dialog also ends here, but its extended error is 0, so the user gets no message.
    if (::CommDlgExtendedError() == PDERR_NODEFAULTPRN)
        AfxMessageBox("No printer is installed. Install a printer and try again.", MB_ICONEXCLAMATION);
    return FALSE;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    // Early returns need no cleanup, since the destructor of info releases whatever was obtained.
    if (!OnPreparePrinting(&info) || !info.m_pd.hDC)
        return;
    CDC dc;
    dc.Attach(info.m_pd.hDC);
    dc.m_bPrinting = TRUE;
    OnBeginPrinting(&dc, &info);
    CString title;
    GetParentFrame() ? GetParentFrame()->GetWindowText(title) : GetWindowText(title);
    DOCINFOA di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = title;
    BOOL ok = dc.StartDoc(&di) > 0;
    // Both ends are inclusive: from 2 to 4 prints pages 2, 3 and 4. If StartDoc failed, ok is
    // already FALSE and no page is attempted.
    for (UINT page = info.GetFromPage(); ok && page <= info.GetToPage() && info.m_bContinuePrinting; ++page) {
        info.m_nCurPage = page;
        OnPrepareDC(&dc, &info);
        // OnPrepareDC may clear the flag to end the job. Testing it before StartPage avoids a
        // blank sheet, and since ok stays TRUE the pages already sent are completed by EndDoc.
        if (!info.m_bContinuePrinting)
            break;
        if (dc.StartPage() <= 0) {
            ok = FALSE;
            break;
        }
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0)
            ok = FALSE;
    }
    if (ok)
        dc.EndDoc();
    else
        dc.AbortDoc();
    // Runs after success and failure alike, to match OnBeginPrinting, and while dc still holds its
    // handle.
    OnEndPrinting(&dc, &info);
    dc.Detach();  // CPrintInfo deletes the printer context
    if (!ok)
        AfxMessageBox("The page could not be printed.", MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview()
{
    if (g_pPreview)
        return;
    // On the heap because the preview goes on after this method returns; ClosePreview deletes it.
    auto* pInfo = new CPrintInfo;
    pInfo->m_bPreview = TRUE;
    if (!OnPreparePrinting(pInfo)) {
        delete pInfo;
        return;
    }
    CWnd* pHost = GetParentFrame();
    if (!pHost)
        pHost = GetParent();
    auto* pPreview = new CPreviewWnd(this, pInfo);
    CPreviewDC& dc = pPreview->m_dc;
    dc.m_bPrinting = TRUE;
    // The two contexts have different owners. The printer's belongs to pInfo, while the memory
    // context made for the virtual page has to be deleted by hand, both here on failure and in
    // ClosePreview.
    if (pInfo->m_pd.hDC) {
        dc.m_hAttribDC = pInfo->m_pd.hDC;
    } else {
        dc.m_bVirtualPage = TRUE;
        dc.m_hAttribDC = ::CreateCompatibleDC(nullptr);
    }
    OnBeginPrinting(&dc, pInfo);
    if (!pPreview->CreatePreview(pHost)) {
        // OnBeginPrinting has already run, so the view must get its matching end call although
        // nothing was shown.
        OnEndPrintPreview(&dc, pInfo);
        if (dc.m_bVirtualPage)
            ::DeleteDC(dc.m_hAttribDC);
        dc.m_hAttribDC = nullptr;
        delete pPreview;
        delete pInfo;
    }
}

// ---- the preview window ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_KEYDOWN()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_PREVIEW_PRINT, OnPrintButton)
    ON_BN_CLICKED(IDC_PREVIEW_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CPreviewWnd::~CPreviewWnd()
{
    if (g_pPreview == this)
        g_pPreview = nullptr;
}

BOOL CPreviewWnd::CreatePreview(CWnd* pFrame)
{
    CRect r;
    pFrame->GetClientRect(&r);
    // The redraw styles repaint the whole window on a size change, as the page rectangle is
    // computed from the client size. WS_CLIPCHILDREN keeps the background fill off the buttons.
    if (!CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW)), "Print Preview",
                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, pFrame, 0))
        return FALSE;
    g_pPreview = this;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The view and its controls would paint over the page; they come back when the preview closes.
    m_bViewWasVisible = m_pView->IsWindowVisible();
    // A view nested deeper than the frame's direct children is not hidden; the preview merely lies
    // on top.
    if (m_bViewWasVisible && m_pView->GetParent() == pFrame)
        m_pView->ShowWindow(SW_HIDE);
    HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    HWND b1 = ::CreateWindowExA(0, "BUTTON", "Print", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 70, 22, m_hWnd,
                                (HMENU)IDC_PREVIEW_PRINT, AfxGetInstanceHandle(), nullptr);
    HWND b2 = ::CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 80, 4, 70, 22, m_hWnd,
                                (HMENU)IDC_PREVIEW_CLOSE, AfxGetInstanceHandle(), nullptr);
    ::SendMessageA(b1, WM_SETFONT, (WPARAM)font, 0);
    ::SendMessageA(b2, WM_SETFONT, (WPARAM)font, 0);
    if (!m_pInfo->m_pd.hDC)
        ::EnableWindow(b1, FALSE);  // nothing to print on
    // Escape reaches OnKeyDown only while this window has the focus.
    SetFocus();
    return TRUE;
}

// Fits the page into the area below the toolbar at its true proportions and centres it. A client
// area of 800 x 600 leaves 780 x 550; the virtual page at full width would be 1009 high, so the
// height becomes 550 and the width 425, giving the rectangle (187, 40, 612, 590).
CRect CPreviewWnd::PageRect() const
{
    CRect client;
    GetClientRect(&client);
    client.top += kToolbarHeight;
    client.DeflateRect(10, 10);
    int pw = m_dc.GetDeviceCaps(HORZRES), ph = m_dc.GetDeviceCaps(VERTRES);
    // Prevents a division by zero and negative sizes in a tiny window; OnPaint takes the empty
    // rectangle as a sign to draw the background alone.
    if (pw <= 0 || ph <= 0 || client.Width() <= 0 || client.Height() <= 0)
        return CRect();
    int w = client.Width(), h = MulDiv(w, ph, pw);
    if (h > client.Height()) {
        h = client.Height();
        w = MulDiv(h, pw, ph);
    }
    int x = client.left + (client.Width() - w) / 2, y = client.top + (client.Height() - h) / 2;
    return CRect(x, y, x + w, y + h);
}

void CPreviewWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    ::FillRect(hdc, &client, (HBRUSH)(COLOR_APPWORKSPACE + 1));
    CRect page = PageRect();
    if (!page.IsRectEmpty()) {
        ::FillRect(hdc, &page, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        // The clip region and mapping set below, and whatever the view changes, are undone by the
        // matching RestoreDC.
        int saved = ::SaveDC(hdc);
        ::IntersectClipRect(hdc, page.left, page.top, page.right, page.bottom);
        // Page dots onto the screen rectangle; the attribute context stays the printer's.
        ::SetMapMode(hdc, MM_ANISOTROPIC);
        ::SetWindowExtEx(hdc, m_dc.GetDeviceCaps(HORZRES), m_dc.GetDeviceCaps(VERTRES), nullptr);
        ::SetViewportExtEx(hdc, page.Width(), page.Height(), nullptr);
        ::SetViewportOrgEx(hdc, page.left, page.top, nullptr);
        // The paint context is lent to m_dc for this drawing only and is taken back before
        // EndPaint makes it invalid.
        m_dc.m_hDC = hdc;
        m_pInfo->m_nCurPage = 1;
        m_pInfo->m_rectDraw.SetRect(0, 0, m_dc.GetDeviceCaps(HORZRES), m_dc.GetDeviceCaps(VERTRES));
        // Called after the mapping is set up, so the view's own adjustments build on page dots
        // rather than being overwritten.
        m_pView->OnPrepareDC(&m_dc, m_pInfo);
        m_pView->OnPrint(&m_dc, m_pInfo);
        m_dc.m_hDC = nullptr;
        ::RestoreDC(hdc, saved);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CPreviewWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        ClosePreview(FALSE);
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Ends the preview and frees everything belonging to it. DestroyWindow deletes this object through
// PostNcDestroy, so whatever is needed afterwards is copied into locals first.
void CPreviewWnd::ClosePreview(BOOL bPrintAfter)
{
    CView* pView = m_pView;
    CPrintInfo* pInfo = m_pInfo;
    HDC hVirtual = m_dc.m_bVirtualPage ? m_dc.m_hAttribDC : nullptr;
    if (g_pPreview == this)
        g_pPreview = nullptr;
    // The view gets its end call while the attribute context and pInfo still exist; both are
    // released just after.
    pView->OnEndPrintPreview(&m_dc, pInfo);
    m_dc.m_hAttribDC = nullptr;
    if (hVirtual)
        ::DeleteDC(hVirtual);
    delete pInfo;
    HWND hView = pView->m_hWnd;
    BOOL bShowView = m_bViewWasVisible;
    DestroyWindow();  // deletes this
    if (bShowView && ::IsWindow(hView))
        ::ShowWindow(hView, SW_SHOW);
    // Posted rather than sent, so printing starts after the handler of the now destroyed Print
    // button has returned.
    if (bPrintAfter && ::IsWindow(hView))
        ::PostMessageA(hView, WM_COMMAND, ID_FILE_PRINT, 0);
}
