// Printing: the print information, and the preview window of our own. Without a printer (as under Wine
// here) a preview still works: it lays the page out on a virtual Letter page of 300 dots per inch
// (2550 x 3300 dots), answered by CPreviewDC::GetDeviceCaps; printing itself then reports that no printer
// is installed.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "framework/DocView.h"
#include "framework/Gdi.h"

class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    PRINTDLGA m_pd;  // the print dialog's record; m_pd.hDC is the printer once prepared
    BOOL m_bPreview = FALSE;
    BOOL m_bDirect = FALSE;  // print without the dialog
    BOOL m_bContinuePrinting = TRUE;
    BOOL m_bNoPrinter = FALSE;  // a preview on the virtual page
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;  // the printable page in device points, set before each OnPrint
    CString m_strPageDesc;

    void SetMinPage(UINT nMinPage) { m_pd.nMinPage = (WORD)nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pd.nMaxPage = (WORD)nMaxPage; }
    UINT GetMinPage() const { return m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pd.nFromPage; }
    UINT GetToPage() const { return m_pd.nToPage; }
};

// The device context of a preview: output to the preview window, attributes from the printer (or the
// virtual page).
class CPreviewDC : public CDC {
public:
    BOOL m_bVirtualPage = FALSE;
    int GetDeviceCaps(int nIndex) const override;
    // The virtual page, in dots.
    static constexpr int kVirtualDpi = 300, kVirtualWidth = 2550, kVirtualHeight = 3300;
};

// Shown over the main frame's client area while a preview runs: the page, and Print and Close buttons.
class CPreviewWnd : public CWnd {
public:
    CPreviewWnd(CView* pView, CPrintInfo* pInfo) : m_pView(pView), m_pInfo(pInfo) {}
    ~CPreviewWnd() override;
    enum { IDC_PREVIEW_PRINT = 0xE120, IDC_PREVIEW_CLOSE = 0xE121 };
    BOOL CreatePreview(CWnd* pFrame);
    void ClosePreview(BOOL bPrintAfter);
    CRect PageRect() const;  // where the page is drawn, in client coordinates
    CPreviewDC m_dc;
    CView* m_pView;
    CPrintInfo* m_pInfo;

    afx_msg void OnPaint();
    afx_msg void OnPrintButton() { ClosePreview(TRUE); }
    afx_msg void OnCloseButton() { ClosePreview(FALSE); }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }

protected:
    void PostNcDestroy() override { delete this; }
    BOOL m_bViewWasVisible = FALSE;
    DECLARE_MESSAGE_MAP()
};

// The preview window a view runs now, or nullptr.
CPreviewWnd* AfxGetPrintPreview();
