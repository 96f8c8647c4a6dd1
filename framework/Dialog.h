// CDialog: modal dialogs run by the framework's own loop (through the shared pre-translation), modeless
// dialogs, and dialog data exchange.
#pragma once

#include <windows.h>

#include "framework/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls to members
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    // After a failed validation the remaining exchanges of this pass do nothing.
    BOOL m_bFailed = FALSE;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Marks the exchange failed and puts the focus on the last control (selecting an edit's text).
    void Fail();
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of a group (WS_GROUP); value is the index of the checked radio button among the
// group's radio buttons (other controls in the group are skipped), -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Subclasses the control into rControl the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Loading sets the edit's limit; saving refuses a longer text.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modal: the owner (the parent's top-level window, else the main window) is disabled while the loop runs.
    // Returns the EndDialog value, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Ends the modal loop with nResult (also from inside OnInitDialog); a modeless dialog is hidden.
    void EndDialog(int nResult);
    BOOL IsModal() const { return m_bInModalLoop; }

    virtual BOOL OnInitDialog();  // exchanges data into the controls; TRUE: default focus
    virtual void OnOK();          // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
    virtual void OnCancel();      // EndDialog(IDCANCEL)
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    DWORD GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    // Runs messages until EndDialog (or until WM_QUIT, which stays pending for the main loop).
    int RunModalLoop();
    BOOL CreateFromTemplate(LPCSTR lpszTemplateName, CWnd* pParentWnd, BOOL bForModal);
    UINT m_nIDTemplate = 0;
    int m_nModalResult = -1;
    BOOL m_bInModalLoop = FALSE;
    BOOL m_bEndModal = FALSE;
    DECLARE_MESSAGE_MAP()
};

// The owner a modal window of ours gets: the top-level window of pParent, else the main window.
HWND AfxGetModalOwner(CWnd* pParent);
// The end of a modal window's loop: hides it, enables the owner again if the loop disabled it, and gives the
// owner back the activation the window held.
void AfxReturnToModalOwner(HWND hWnd, HWND hOwner, BOOL bEnableOwner);
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
