// CWinApp: start-up, the message pump with its one pre-translation path, the registry profile, the
// document templates; plus the modal-depth counter that defers closing while a modal loop runs.
#pragma once

#include <windows.h>

#include "framework/Wnd.h"

class CDocTemplate;
class CDocument;

#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_APPLY_NOW 0x3021
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDW_PANE_FIRST 0xE900

class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FileNothing = -1 } m_nShellCommand = FileNew;
    CString m_strFileName;
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // nullptr: the name comes from string AFX_IDS_APP_TITLE (57344), else from the executable.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;      // module file name without path and extension
    LPCSTR m_pszRegistryKey = nullptr;  // SetRegistryKey
    LPCSTR m_pszProfileName = nullptr;  // the application name under the key
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    // The main loop: pumps until WM_QUIT, also when the quit was taken inside a modal loop or a wait.
    virtual int Run();
    virtual BOOL OnIdle(LONG lCount);
    // Takes one message (waiting for it) and dispatches it after pre-translation. FALSE once WM_QUIT has been
    // taken, here or by any other pump: the quit stays pending for Run.
    virtual BOOL PumpMessage();
    // The pre-translation walk: thread messages to this object's map; else the window, its parents up to
    // the main window, and the main window when it was not on the way. TRUE: the message is consumed.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    BOOL IsQuitPending() const { return m_bQuitPending; }
    int GetExitCode() const { return m_nExitCode; }

    CWnd* GetMainWnd() const { return m_pMainWnd; }

    // Profile: HKEY_CURRENT_USER\Software\<registry key>\<application name>\<section>.
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4) { (void)nMaxMRU; }  // no recent-file list is kept
    BOOL Enable3dControlsStatic() { return TRUE; }                    // controls look 3-D already
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    // *ppData is allocated with new[]; the caller deletes it.
    BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // Document templates and the shell commands.
    void AddDocTemplate(CDocTemplate* pTemplate);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();
    CDocTemplate* GetFirstDocTemplate() const { return m_pDocTemplate; }
    void CloseAllDocuments(BOOL bEndSession);

    HCURSOR LoadCursor(UINT nIDResource) const { return ::LoadCursorA(m_hInstance, MAKEINTRESOURCEA(nIDResource)); }
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
    HICON LoadIcon(UINT nIDResource) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(nIDResource)); }
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
    void DoWaitCursor(int nCode);

    // Set up by AfxWinInit (WinMain, or a test).
    BOOL m_bQuitPending = FALSE;
    int m_nExitCode = 0;

protected:
    HKEY OpenSectionKey(LPCSTR lpszSection, BOOL bCreate);
    CDocTemplate* m_pDocTemplate = nullptr;  // the program has one single-document template
    CString m_strAppName, m_strExeName, m_strRegistryKey, m_strProfileName;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Fills in the application object's instance, command line, names; registers the common controls.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The framework's start-up: AfxWinInit, InitApplication, InitInstance, Run (or ExitInstance on failure).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// One message through the application's pump (or, without an application object, through the same walk).
BOOL AfxPumpMessage();
// Pre-translation along the window and its parents only (the part CWinApp::PreTranslateMessage shares).
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
void AfxPostQuitMessage(int nExitCode);
void AfxInitCommonControls();

// Modal depth: how many modal dialogs, sheets and message boxes of ours are open. A close of the main
// frame, or anything registered with AfxPostWhenNotModal, that arrives meanwhile waits until all of them
// have returned, so no window is destroyed under a running modal loop.
int AfxGetModalDepth();
void AfxEnterModal();
void AfxLeaveModal();
// Posts the message now when no modal loop runs, else when the last one returns.
void AfxPostWhenNotModal(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

class CModalScope {
public:
    CModalScope() { AfxEnterModal(); }
    ~CModalScope() { AfxLeaveModal(); }
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;
};

// While a system modal loop runs (a real message box, the file and print dialogs), the messages it takes
// for our windows and thread messages still go through the application's pre-translation (a message-filter
// hook); the system dialog's own messages do not.
class CSystemModalScope {
public:
    CSystemModalScope();
    ~CSystemModalScope();
    CSystemModalScope(const CSystemModalScope&) = delete;
    CSystemModalScope& operator=(const CSystemModalScope&) = delete;
};

class CWaitCursor {
public:
    CWaitCursor()
    {
        if (CWinApp* a = AfxGetApp())
            a->DoWaitCursor(1);
        else
            ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    }
    ~CWaitCursor()
    {
        if (CWinApp* a = AfxGetApp())
            a->DoWaitCursor(-1);
        else
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    }
    void Restore()
    {
        if (CWinApp* a = AfxGetApp())
            a->DoWaitCursor(0);
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
