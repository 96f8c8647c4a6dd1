/*
 * Starts the program and connects it with the rest of the system. InitInstance first deals with
 * the help switch and a running instance, then sets up the profile, creates document, frame and
 * view, registers the file types and hands the start options to the view. After that a registered
 * message lets other programs select a channel, by way of the view's own channel handlers. The
 * free functions share the view through g_pView, which is null until the view has been
 * initialised.
 */
#include "app/OvrinApp.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/MainFrm.h"
#include "app/OvrinDoc.h"
#include "app/OvrinView.h"
#include "app/Resource.h"
#include "recordings/KeyCodeDlg.h"

#include <cstring>
#include <string>

// Programs that register the same text get the same number, which is how a sender and this program
// agree on the message.
UINT g_uReceiveMessage = ::RegisterWindowMessageA("Ovrin ReceiveMessage");
HANDLE g_hSingleInstanceMutex = nullptr;

COvrinApp theApp;

BEGIN_MESSAGE_MAP(COvrinApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
    ON_REGISTERED_MESSAGE(g_uReceiveMessage, OnReceiveMessage)
END_MESSAGE_MAP()

COvrinApp::COvrinApp() : CWinApp(nullptr) {}

COvrinApp::~COvrinApp() = default;

BOOL COvrinApp::InitInstance()
{
    if (HasHelpSwitch(::GetCommandLineA())) {
        AfxMessageBox(kUsageText, 0);
        return FALSE;
    }
    // Start-up stops only if the mutex reports another instance and that instance's window was
    // found. Otherwise the program carries on, possibly without holding a mutex.
    if (CreateSingleInstanceMutex("Ovrin is Running", TRUE) && ActivateRunningInstance())
        return FALSE;
    Enable3dControlsStatic();
    // The registry key must be set before profile values are read, and the frame already reads its
    // position while ProcessShellCommand creates it.
    SetRegistryKey("Dorvalt");
    LoadStdProfileSettings(0);
    LoadSignatureSettings();
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(COvrinDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(COvrinView)));
    // The command line is deliberately not parsed into cmdInfo, whose default is a new document.
    // This creates the frame and view that the following lines and ParseOptions need.
    CCommandLineInfo cmdInfo;
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    RegisterFileTypes();
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // The message is posted, so the view acts on the options from the message loop, after start-up
    // has returned.
    if (ParseOptions(CString(m_lpCmdLine ? m_lpCmdLine : "")) != 0 && g_pView)
        g_pView->PostMessage(WM_VIEW_COMMAND_LINE, 0, 0);
    return TRUE;
}

BOOL COvrinApp::PreTranslateMessage(MSG* pMsg)
{
    // Posted messages pass through here whichever of the thread's windows they are addressed to; a
    // sent message bypasses the message pump.
    if (pMsg->message == g_uReceiveMessage)
        HandleReceiveMessage(pMsg->wParam, pMsg->lParam);
    return CWinApp::PreTranslateMessage(pMsg);
}

void COvrinApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.DoModal();
}

LRESULT COvrinApp::OnReceiveMessage(WPARAM wParam, LPARAM lParam)
{
    HandleReceiveMessage(wParam, lParam);
    return 1;
}

void HandleReceiveMessage(WPARAM wParam, LPARAM lParam)
{
    // Any program can post this: act only on a channel of the current login or recording.
    if (!g_pView || !::IsWindow(g_pView->m_hWnd))
        return;
    int channel = ReceiveMessageChannel(wParam, lParam, g_pView->m_wPresentMask);
    // This takes the same path as a channel button, whose message number is its id, so the sixteen
    // channel ids must stay consecutive. While the view is idle its present mask is 0 and nothing
    // gets this far.
    if (channel >= 0)
        g_pView->SendMessage(ID_CHANNEL_1 + channel, static_cast<WPARAM>(-1), 0);
}

int ParseOptions(const CString& commandLine)
{
    if (!g_pView)
        return 0;
    return ParseOptions(std::string(static_cast<LPCSTR>(commandLine)), &g_pView->m_options);
}

// Returns FALSE when this process now holds the new mutex, and TRUE when the name exists or the
// mutex could not be created.
BOOL CreateSingleInstanceMutex(LPCSTR name, BOOL global)
{
    std::string full = name;
    // The Global prefix makes the name visible across sessions and is known from NT 5.0 on. The 9x
    // minimum of 9.0 lies above the 9x versions, so those use the plain name.
    if (global && IsWindowsVersionAtLeast(9, 0, 5, 0, 0))
        full = "Global\\" + full;
    g_hSingleInstanceMutex = ::CreateMutexA(nullptr, FALSE, full.c_str());
    if (!g_hSingleInstanceMutex)
        return TRUE;
    // The last error must be read directly after the creation, before another call replaces it.
    // Closing the handle leaves the name's lifetime to the instance that made it.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(g_hSingleInstanceMutex);
        g_hSingleInstanceMutex = nullptr;
        return TRUE;
    }
    return FALSE;
}

BOOL ActivateRunningInstance()
{
    if (!::FindWindowA(nullptr, "Ovrin"))
        return FALSE;
    HWND wnd = ::GetForegroundWindow();
    // Without a foreground window the walk starts at the top of the z-order.
    if (!wnd)
        wnd = ::GetTopWindow(nullptr);
    for (; wnd; wnd = ::GetWindow(wnd, GW_HWNDNEXT)) {
        char title[260] = {}, cls[260] = {};
        ::GetWindowTextA(wnd, title, sizeof title);
        ::GetClassNameA(wnd, cls, sizeof cls);
        // The title alone could belong to another program's window; MFC gives its own window
        // classes names that begin with Afx.
        if (std::strcmp(title, "Ovrin") == 0 && std::strncmp(cls, "Afx", 3) == 0)
            break;
    }
    if (!wnd)
        return FALSE;
    if (::IsIconic(wnd))
        ::ShowWindow(wnd, SW_RESTORE);
    ::SetForegroundWindow(wnd);
    return TRUE;
}

BOOL IsWindowsVersionAtLeast(DWORD min9xMajor, DWORD min9xMinor, DWORD minNtMajor, DWORD minNtMinor,
                             DWORD minServicePack)
{
    OSVERSIONINFOA info = {};
    // GetVersionEx fails unless the structure's size is filled in beforehand.
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExA(&info))
        return FALSE;
#pragma GCC diagnostic pop
    VersionPlatform platform = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? PLATFORM_WIN9X
                               : info.dwPlatformId == VER_PLATFORM_WIN32_NT    ? PLATFORM_NT
                                                                               : PLATFORM_OTHER;
    return VersionAtLeast(platform, info.dwMajorVersion, info.dwMinorVersion, info.szCSDVersion, min9xMajor, min9xMinor,
                          minNtMajor, minNtMinor, minServicePack);
}

namespace {
void SetKeyValue(HKEY parent, const std::string& subKey, const char* valueName, DWORD type, const void* data,
                 DWORD bytes)
{
    HKEY key = nullptr;
    // Writing under HKEY_CLASSES_ROOT may be refused to an ordinary user; the value is then
    // skipped and start-up goes on.
    if (::RegCreateKeyExA(parent, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), bytes);
    ::RegCloseKey(key);
}

void SetKeyText(const std::string& subKey, const std::string& text)
{
    // The size of a REG_SZ value includes the terminating zero, hence the + 1.
    SetKeyValue(HKEY_CLASSES_ROOT, subKey, nullptr, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool KeyExists(const char* name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}
}  // namespace

void RegisterFileTypes()
{
    // Once both extensions have a key nothing is written, whichever program those keys name. If
    // one is missing, the whole set is written again.
    if (KeyExists(".qv2") && KeyExists(".qv1"))
        return;
    const std::string app = theApp.m_pszAppName ? theApp.m_pszAppName : "";
    SetKeyText(".qv1", app);
    SetKeyText(".qv2", app);
    SetKeyText(app, app);
    const BYTE noFlags[4] = {0, 0, 0, 0};
    SetKeyValue(HKEY_CLASSES_ROOT, app, "EditFlags", REG_BINARY, noFlags, sizeof noFlags);
    SetKeyText(app + "\\shell", "");
    SetKeyText(app + "\\shell\\open", "");
    // The running module's own path, quoted, and the document quoted: a path with spaces reaches this
    // program, and the option parser takes a line that begins with a quote as a file.
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    SetKeyText(app + "\\shell\\open\\command", FileTypeOpenCommand(module));
}
