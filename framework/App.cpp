/*
 * Starts the application, runs its message loop and shuts it down. The CWinApp constructor
 * registers the object in g_pApp, so one must exist before AfxWinMain, which initialises it, calls
 * InitApplication and InitInstance, then stays in Run until quitting and returns the exit code
 * from ExitInstance. Messages pass PreTranslateMessage before they are dispatched, in the main
 * loop, in AfxPumpMessage and, through a hook, in system dialogs. Posts that must not arrive
 * during a modal state wait in g_deferred until the depth is back at 0.
 */
#include "framework/framework.h"

#include <vector>

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;
int g_nModalDepth = 0;
struct DeferredPost {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<DeferredPost> g_deferred;
}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

// Before AfxWinInit has stored a handle, the module of the running program stands in.
HINSTANCE AfxGetInstanceHandle() { return g_hInstance ? g_hInstance : ::GetModuleHandleA(nullptr); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

void AfxInitCommonControls()
{
    static bool done = false;
    if (done)
        return;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_INTERNET_CLASSES |
                                                ICC_ANIMATE_CLASS | ICC_STANDARD_CLASSES};
    // Set only on success, so a failed initialisation is tried again at the next call.
    done = ::InitCommonControlsEx(&icc) != FALSE;
}

int AfxGetModalDepth() { return g_nModalDepth; }

void AfxEnterModal() { ++g_nModalDepth; }

void AfxLeaveModal()
{
    if (g_nModalDepth > 0)
        --g_nModalDepth;
    if (g_nModalDepth == 0 && !g_deferred.empty()) {
        // The queue is emptied before posting, and posts for windows destroyed in the meantime are
        // dropped.
        std::vector<DeferredPost> posts;
        posts.swap(g_deferred);
        for (const DeferredPost& d : posts)
            if (::IsWindow(d.hWnd))
                ::PostMessageA(d.hWnd, d.message, d.wParam, d.lParam);
    }
}

void AfxPostWhenNotModal(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_nModalDepth == 0) {
        ::PostMessageA(hWnd, message, wParam, lParam);
        return;
    }
    // Equal requests merge while they wait: three identical ones made during a dialog arrive as
    // one message. Outside a modal state each is posted at once.
    for (const DeferredPost& d : g_deferred)
        if (d.hWnd == hWnd && d.message == message && d.wParam == wParam && d.lParam == lParam)
            return;
    g_deferred.push_back({hWnd, message, wParam, lParam});
}

namespace {
HHOOK g_hMsgFilter = nullptr;
int g_nSystemModal = 0;

// A system dialog runs its own message loop, which bypasses PumpMessage. This hook gives
// PreTranslateMessage its turn there; returning TRUE tells that loop that the message is used up.
LRESULT CALLBACK FwMsgFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_DIALOGBOX && lParam) {
        MSG* pMsg = (MSG*)lParam;
        HWND hRoot = pMsg->hwnd ? ::GetAncestor(pMsg->hwnd, GA_ROOT) : nullptr;
        // A window of ours (or a thread message), not the system dialog itself.
        bool ours = !pMsg->hwnd || CWnd::FromHandlePermanent(hRoot) != nullptr;
        CWinApp* pApp = AfxGetApp();
        if (ours && pApp && pApp->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return ::CallNextHookEx(g_hMsgFilter, code, wParam, lParam);
}
}  // namespace

CSystemModalScope::CSystemModalScope()
{
    // Nested scopes share one hook: the count going from 0 to 1 installs it, and the return from 1
    // to 0 removes it. It covers the current thread only.
    if (g_nSystemModal++ == 0)
        g_hMsgFilter = ::SetWindowsHookExA(WH_MSGFILTER, FwMsgFilterHook, nullptr, ::GetCurrentThreadId());
}

CSystemModalScope::~CSystemModalScope()
{
    if (--g_nSystemModal == 0 && g_hMsgFilter) {
        ::UnhookWindowsHookEx(g_hMsgFilter);
        g_hMsgFilter = nullptr;
    }
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

// ---- CWinApp ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    delete m_pDocTemplate;
    // A later application object may have taken the place, and it must stay registered.
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    g_hInstance = hInstance;
    AfxInitCommonControls();
    CWinApp* pApp = AfxGetApp();
    // Without an application object, storing the instance and loading the common controls is
    // enough.
    if (!pApp)
        return TRUE;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(hInstance, path, MAX_PATH);
    CString exe = path;
    // "C:\Prog\View.exe" becomes "View". Without a backslash ReverseFind gives -1, and Mid(0)
    // keeps the whole name.
    int slash = exe.ReverseFind('\\');
    exe = exe.Mid(slash + 1);
    int dot = exe.ReverseFind('.');
    if (dot >= 0)
        exe = exe.Left(dot);
    pApp->m_strExeName = exe;
    pApp->m_pszExeName = pApp->m_strExeName;
    // A name given to the constructor wins, then the title from the resources, then the program's
    // file name.
    if (!pApp->m_pszAppName) {
        CString title;
        if (!title.LoadString(AFX_IDS_APP_TITLE))
            title = exe;
        pApp->m_strAppName = title;
        pApp->m_pszAppName = pApp->m_strAppName;
    }
    if (!pApp->m_pszProfileName) {
        pApp->m_strProfileName = pApp->m_strAppName;
        pApp->m_pszProfileName = pApp->m_strProfileName;
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    if (!pApp->InitApplication() || !pApp->InitInstance()) {
        // A failed start still goes through ExitInstance, after the main window, if one was made,
        // is destroyed.
        if (pApp->m_pMainWnd)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}

int CWinApp::ExitInstance()
{
    CloseAllDocuments(TRUE);
    return m_nExitCode;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // Temporary window wrappers are deleted at the first idle call after a message, so a pointer
    // to one must not be kept beyond its handler.
    if (lCount == 0)
        AfxDeleteTempMaps();
    return FALSE;
}

int CWinApp::Run()
{
    LONG idle = 0;
    MSG msg;
    while (!m_bQuitPending) {
        // While the queue is empty, OnIdle is called with a rising count until it returns FALSE.
        // PumpMessage then blocks until a message comes, and the count starts again at 0.
        while (!m_bQuitPending && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idle++))
                break;
        }
        if (!PumpMessage())
            break;
        idle = 0;
    }
    return ExitInstance();
}

BOOL CWinApp::PumpMessage()
{
    if (m_bQuitPending)
        return FALSE;
    MSG msg;
    BOOL r = ::GetMessageA(&msg, nullptr, 0, 0);
    // 0 means WM_QUIT and -1 an error. The flag outlives this call, so when a nested loop takes
    // the WM_QUIT through AfxPumpMessage, Run ends as well.
    if (r == 0 || r == -1) {
        m_bQuitPending = TRUE;
        m_nExitCode = r == 0 ? (int)msg.wParam : -1;
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

// Offers the message to the target window first, then to its parents up to and including hWndStop.
// Windows without a permanent CWnd are passed over; a null hWndStop lets the walk go to the top.
BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (p && p->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

static BOOL WalkToMainWindow(MSG* pMsg)
{
    CWnd* pMain = AfxGetMainWnd();
    HWND hMain = pMain ? pMain->m_hWnd : nullptr;
    if (AfxWalkPreTranslateTree(hMain, pMsg))
        return TRUE;
    // Messages of windows outside the main window (modeless popups) get the main window's turn too.
    if (hMain && pMsg->hwnd != hMain && !::IsChild(hMain, pMsg->hwnd)) {
        // GetParent gives the owner of a popup, which IsChild ignores. A popup owned by the main
        // window has therefore offered it the message already, and this check prevents a second
        // offer.
        bool onTheWay = false;
        for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
            if (h == hMain)
                onTheWay = true;
        if (!onTheWay && pMain->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg->hwnd) {
        // A thread message: the application's map handles it.
        LRESULT r;
        if (DispatchMapMessage(pMsg->message, pMsg->wParam, pMsg->lParam, &r))
            return TRUE;
        return FALSE;
    }
    return WalkToMainWindow(pMsg);
}

BOOL AfxPumpMessage()
{
    // Going through the application records a quit in m_bQuitPending, where Run sees it.
    if (CWinApp* pApp = AfxGetApp())
        return pApp->PumpMessage();
    MSG msg;
    BOOL r = ::GetMessageA(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) {
        ::PostQuitMessage(r == 0 ? (int)msg.wParam : -1);  // without an application, leave it for the caller
        return FALSE;
    }
    if (!WalkToMainWindow(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

void CWinApp::DoWaitCursor(int nCode)
{
    // Code 0 shows the hourglass again if a wait is in progress and leaves the count alone.
    if (nCode == 0) {
        if (m_nWaitCursorCount > 0)
            ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return;
    }
    m_nWaitCursorCount += nCode > 0 ? 1 : -1;
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    // Only the outermost pair touches the cursor: with calls of +1, +1, -1, -1 the first saves and
    // replaces it, and the last restores it.
    if (nCode > 0 && m_nWaitCursorCount == 1)
        m_hcurWaitCursorRestore = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    else if (nCode < 0 && m_nWaitCursorCount == 0)
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursor(nullptr, IDC_ARROW));
}

void CWinApp::OnAppExit()
{
    // Sent as WM_CLOSE, so leaving by command takes the same path as closing the main window.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}
