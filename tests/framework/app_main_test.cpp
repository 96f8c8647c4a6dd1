// The program's real entry path: WinMain from the framework, InitInstance building the document, frame and
// view through File New, the main loop, a thread message through the application's map, the close, and
// ExitInstance's code as the process's exit status (0 = every check held).
#include <cstdio>

#include "framework/framework.h"

namespace {

// Windows assigns the number at run time, so the message map entry has to read this variable and
// cannot use a constant. Being defined above theApp in this file, it is initialised before the
// application object.
UINT g_uPing = ::RegisterWindowMessageA("Framework App Main Ping");
// CHECK counts into this and ExitInstance returns it, so the exit status is the number of checks
// that failed.
int g_failures = 0;
int g_pings = 0;
bool g_viewUpdated = false;

// A failed check is reported and counted but execution goes on, so one run can show several
// failures. The do/while wrapper makes the macro a single statement, usable after an unbraced if.
#define CHECK(cond)                                                                       \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++g_failures;                                                                 \
        }                                                                                 \
    } while (0)

class CMainDoc : public CDocument {
    DECLARE_DYNCREATE(CMainDoc)
};
IMPLEMENT_DYNCREATE(CMainDoc, CDocument)

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CFrameWnd::PreCreateWindow(cs))
            return FALSE;
        // Replaces the style the base class chose; the assignments have to follow the base call or
        // it could overwrite them.
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.cx = 200;
        cs.cy = 100;
        cs.hMenu = nullptr;
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

class CMainView : public CView {
    DECLARE_DYNCREATE(CMainView)
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        g_viewUpdated = true;
        CView::OnInitialUpdate();
    }
};
IMPLEMENT_DYNCREATE(CMainView, CView)

class CMainApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        CHECK(m_hInstance != nullptr);
        CHECK(std::strcmp(m_pszAppName, "AppMainTest") == 0);  // string 57344
        CHECK(std::strcmp(m_pszExeName, "framework_app_main_test") == 0);
        CHECK(std::strcmp(m_lpCmdLine, "") == 0);
        Enable3dControlsStatic();
        SetRegistryKey("OvrinTestKey");
        LoadStdProfileSettings(0);
        AddDocTemplate(
            new CSingleDocTemplate(128, RUNTIME_CLASS(CMainDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CMainView)));
        CCommandLineInfo info;
        // The info is left as constructed, with no command line parsed into it, and that default
        // stands for File New. The main window and the view's first update checked below both come
        // from this call.
        if (!ProcessShellCommand(info))
            return FALSE;
        CHECK(m_pMainWnd != nullptr && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMainFrame)));
        CHECK(g_viewUpdated);
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
        ::PostThreadMessageA(::GetCurrentThreadId(), g_uPing, 1225, 3);
        // Posted behind the ping in the same thread's queue, so the ping is dispatched before the
        // close ends the loop. With the order reversed, ExitInstance could find g_pings still 0.
        m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    }
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        // A ping whose parameters arrive altered is not counted, which makes the g_pings check in
        // ExitInstance fail.
        if (w == 1225 && l == 3)
            ++g_pings;
        return 1;
    }
    int ExitInstance() override
    {
        // The base class's own exit code is discarded in favour of the failure count.
        CWinApp::ExitInstance();
        CHECK(g_pings == 1);
        CHECK(m_pMainWnd == nullptr);
        return g_failures;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
    ON_REGISTERED_MESSAGE(g_uPing, OnPing)
END_MESSAGE_MAP()

CMainApp theApp;

}  // namespace
