// Property sheets and pages. A modal sheet is a modeless comctl32 sheet run by the framework's own modal
// loop: comctl32's modal loop does not reliably end on EndDialog under Wine, and ours shares the
// pre-translation of every other loop. The sheet ends on EndDialog (e.g. from a Close command on
// ID_APPLY_NOW), or when comctl32 itself finishes (its OK, Cancel, close box, Esc).
#pragma once

#include <windows.h>
#include <prsht.h>

#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    // Sheet notifications. None of them calls OnOK or OnCancel: a page's own OK and Cancel buttons are
    // the page's business, not the sheet's apply or reset.
    virtual BOOL OnSetActive();   // each time the page comes to the front (after its first initialisation)
    virtual BOOL OnKillActive();  // leaving the page: UpdateData(TRUE); FALSE keeps the page
    virtual BOOL OnApply() { return TRUE; }
    virtual void OnReset() {}
    virtual BOOL OnQueryCancel() { return TRUE; }
    void OnOK() override {}
    void OnCancel() override {}
    void SetModified(BOOL bChanged = TRUE);
    CPropertySheet* GetSheet() const { return m_pSheet; }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Keys are the sheet's business (tabs, Ctrl+Tab, default button): the walk goes on to it.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }

    PROPSHEETPAGEA m_psp;
    CPropertySheet* m_pSheet = nullptr;

protected:
    CString m_strCaption;
    BOOL m_bFirstSetActive = TRUE;
    friend INT_PTR CALLBACK FwPageDlgProc(HWND, UINT, WPARAM, LPARAM);
};

class CPropertyPageEx : public CPropertyPage {
public:
    explicit CPropertyPageEx(UINT nIDTemplate, UINT nIDCaption = 0, UINT nIDHeaderTitle = 0, UINT nIDHeaderSubTitle = 0)
        : CPropertyPage(nIDTemplate, nIDCaption)
    {
        (void)nIDHeaderTitle;
        (void)nIDHeaderSubTitle;
    }
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCSTR pszCaption = nullptr, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return (int)m_pages.size(); }
    CPropertyPage* GetPage(int nPage) const { return m_pages[(size_t)nPage]; }
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    // The page showing; while the window is gone, the page it showed last (or will open on).
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    CTabCtrl* GetTabControl() const;
    void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
    BOOL PressButton(int nButton) { return (BOOL)SendMessage(PSM_PRESSBUTTON, (WPARAM)nButton); }

    // Modal; the result is EndDialog's value, or IDOK / IDCANCEL when comctl32 ended the sheet.
    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    void EndDialog(int nEndID);
    virtual BOOL OnInitDialog();  // after comctl32 has set the sheet up
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    PROPSHEETHEADERA m_psh;

protected:
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    BOOL CreateSheet(CWnd* pParentWnd, BOOL bModal);
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEA> m_psps;
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    BOOL m_bInModalLoop = FALSE;
    BOOL m_bEndModal = FALSE;
    int m_nLastActive = 0;
    DECLARE_MESSAGE_MAP()
};

class CPropertySheetEx : public CPropertySheet {
public:
    explicit CPropertySheetEx(LPCSTR pszCaption = nullptr, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0,
                              HBITMAP hbmWatermark = nullptr, HPALETTE hpalWatermark = nullptr,
                              HBITMAP hbmHeader = nullptr)
        : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
    {
        (void)hbmWatermark;
        (void)hpalWatermark;
        (void)hbmHeader;
    }
    explicit CPropertySheetEx(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
        : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
    {
    }
};
