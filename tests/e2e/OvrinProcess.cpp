/*
 * Drives the program from outside, as a separate process, and observes it through its windows, the
 * registry and the screen. A test can write a configuration, start the process, wait for its main
 * window and then log in through the dialog. Windows are found by process id, title and class
 * prefix, and waiting is done by polling against a deadline. Because the windows belong to another
 * process, list view items are exchanged through memory allocated over there. Input is posted
 * rather than sent, so a modal dialog in the program can't block the test.
 */
#include "OvrinProcess.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
const char kProfileKey[] = "Software\\Dorvalt\\Vardelmostrin\\Settings";

// Filters for CollectTop. A null or empty title or prefix matches any window.
struct FindContext {
    DWORD processId;
    const char* title;
    const char* classPrefix;
    std::vector<HWND>* found;
};

BOOL CALLBACK CollectTop(HWND wnd, LPARAM lParam)
{
    auto* c = reinterpret_cast<FindContext*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    // A rejected window still returns TRUE, since FALSE would end the whole enumeration.
    if (pid != c->processId)
        return TRUE;
    if (c->title && *c->title && WindowText(wnd) != c->title)
        return TRUE;
    char cls[260] = {};
    ::GetClassNameA(wnd, cls, sizeof cls);
    if (c->classPrefix && *c->classPrefix && std::strncmp(cls, c->classPrefix, std::strlen(c->classPrefix)) != 0)
        return TRUE;
    c->found->push_back(wnd);
    return TRUE;
}

BOOL CALLBACK CollectText(HWND wnd, LPARAM lParam)
{
    auto* out = reinterpret_cast<std::string*>(lParam);
    std::string t = WindowText(wnd);
    if (!t.empty())
        *out += t + "\n";
    return TRUE;
}
}  // namespace

OvrinProcess::~OvrinProcess()
{
    // Must come before the handles are closed, as it still uses the process handle.
    Kill();
    if (m_info.hProcess)
        ::CloseHandle(m_info.hProcess);
    if (m_info.hThread)
        ::CloseHandle(m_info.hThread);
}

std::string OvrinExePath()
{
    const char* bin = std::getenv("OVRIN_BINARY_DIR");
    // With OVRIN_BINARY_DIR set to /build the result is Z:\build\app\Ovrin.exe.
    std::string unixPath = std::string(bin ? bin : ".") + "/app/Ovrin.exe";
    // Wine maps the Unix root to drive Z:.
    std::string path = "Z:" + unixPath;
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

bool OvrinProcess::Start(const std::string& arguments)
{
    std::string exe = OvrinExePath();
    std::string line = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    // CreateProcess takes a writable command line, so it gets a terminated copy.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return ::CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_info) !=
           0;
}

HWND OvrinProcess::WaitForMainWindow(DWORD milliseconds)
{
    // MFC generates class names that begin with "Afx" and have a varying tail, so only the prefix
    // is compared.
    return WaitForTopWindow(m_info.dwProcessId, "Ovrin", "Afx", milliseconds);
}

HWND OvrinProcess::StartWithView(const std::string& arguments, DWORD milliseconds, HWND* main)
{
    HWND frame = Start(arguments) ? WaitForMainWindow(milliseconds) : nullptr;
    // Set even on failure, so a caller can tell a missing frame from a frame without a view.
    if (main)
        *main = frame;
    return frame ? ::GetDlgItem(frame, kAfxPaneFirst) : nullptr;
}

// Returns true at once if nothing was started, and leaves exitCode untouched then and on a
// timeout.
bool OvrinProcess::WaitForExit(DWORD milliseconds, DWORD* exitCode)
{
    if (!m_info.hProcess)
        return true;
    DWORD end = ::GetTickCount() + milliseconds;
    for (;;) {
        if (::WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0)
            break;
        // The signed difference survives the tick counter's wrap: with end 0x10 and now 0xFFFFFFF0
        // it is 32, still in the future. Waits must stay below 2^31 ms.
        if (static_cast<int>(end - ::GetTickCount()) <= 0)
            return false;
        PumpFor(50);
    }
    if (exitCode)
        ::GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

void OvrinProcess::Kill()
{
    // WAIT_TIMEOUT means the process is still running, so repeated calls do nothing. Termination
    // is asynchronous, hence the wait after it.
    if (m_info.hProcess && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_info.hProcess, 99);
        ::WaitForSingleObject(m_info.hProcess, 5000);
    }
}

std::vector<HWND> FindTopWindows(DWORD processId, const char* title, const char* classPrefix)
{
    std::vector<HWND> found;
    FindContext c = {processId, title, classPrefix, &found};
    ::EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&c));
    return found;
}

HWND WaitForTopWindow(DWORD processId, const char* title, const char* classPrefix, DWORD milliseconds)
{
    DWORD end = ::GetTickCount() + milliseconds;
    for (;;) {
        std::vector<HWND> w = FindTopWindows(processId, title, classPrefix);
        // FindTopWindows also returns hidden windows, which don't count as having appeared.
        for (HWND h : w)
            if (::IsWindowVisible(h))
                return h;
        if (static_cast<int>(end - ::GetTickCount()) <= 0)
            return nullptr;
        PumpFor(50);
    }
}

std::string WindowText(HWND wnd)
{
    // Stays empty if the window doesn't answer within 2 seconds. Longer texts are cut to 1023
    // characters.
    char text[1024] = {};
    // WM_GETTEXT reaches controls of another process too.
    ::SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                          nullptr);
    return text;
}

std::string ChildTexts(HWND wnd)
{
    std::string out;
    ::EnumChildWindows(wnd, CollectText, reinterpret_cast<LPARAM>(&out));
    return out;
}

ScreenShot::ScreenShot()
{
    HDC screen = ::GetDC(nullptr);
    m_width = ::GetSystemMetrics(SM_CXSCREEN);
    m_height = ::GetSystemMetrics(SM_CYSCREEN);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = m_width;
    // A negative height makes the rows run from the top down, so Pixel can index with y times
    // width plus x.
    bi.bmiHeader.biHeight = -m_height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    // The bits belong to the bitmap, so they are copied before it is deleted.
    m_pixels.assign(static_cast<const unsigned*>(bits), static_cast<const unsigned*>(bits) + m_width * m_height);
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
}

ScreenShot::~ScreenShot() = default;

unsigned ScreenShot::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xFFFFFFFFu;
    return m_pixels[static_cast<size_t>(y) * m_width + x] & 0xFFFFFF;  // BGRA in memory is 0x00RRGGBB
}

void WriteProfileInt(const char* name, DWORD value)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kProfileKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0)
        return;
    ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
}

bool ReadProfileInt(const char* name, DWORD* value)
{
    DWORD bytes = sizeof *value, type = 0;
    return ::RegGetValueA(HKEY_CURRENT_USER, kProfileKey, name, RRF_RT_REG_DWORD, &type, value, &bytes) == 0;
}

// Removes the parent of kProfileKey with everything under it, not just the settings.
void DeleteProfile() { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Dorvalt"); }

std::string ReadClassesValue(const char* key)
{
    char text[1024] = {};
    DWORD bytes = sizeof text;
    if (::RegGetValueA(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes) != 0)
        return "<none>";
    return text;
}

namespace {

struct DescendantSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchId(HWND wnd, LPARAM param)
{
    auto* s = reinterpret_cast<DescendantSearch*>(param);
    if (::GetDlgCtrlID(wnd) == s->id) {
        s->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// LVITEMA with its text buffer, laid out for the other process (both are 64-bit).
struct RemoteItem {
    LVITEMA item;
    char text[260];
};

}  // namespace

// Searches at every depth, where GetDlgItem sees direct children only. If an id occurs twice, the
// first one enumerated wins.
HWND FindDescendant(HWND root, int id)
{
    DescendantSearch s = {id, nullptr};
    ::EnumChildWindows(root, MatchId, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::string RemoteListText(HANDLE process, HWND list, int row, int column)
{
    auto* remote = static_cast<RemoteItem*>(
        ::VirtualAllocEx(process, nullptr, sizeof(RemoteItem), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote)
        return std::string();
    RemoteItem local = {};
    local.item.iSubItem = column;
    // This is an address in the other process. It is only computed here, never read through, and
    // the list view there writes the text to it.
    local.item.pszText = remote->text;
    local.item.cchTextMax = sizeof local.text;
    std::string out;
    if (::WriteProcessMemory(process, remote, &local, sizeof local, nullptr)) {
        ::SendMessageTimeoutA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000,
                              nullptr);
        if (::ReadProcessMemory(process, remote, &local, sizeof local, nullptr)) {
            local.text[sizeof local.text - 1] = 0;
            out = local.text;
        }
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    // Any failure gives an empty string, the same as an empty cell.
    return out;
}

bool RemoteListSelect(HANDLE process, HWND list, int row)
{
    auto* remote = static_cast<LVITEMA*>(
        ::VirtualAllocEx(process, nullptr, sizeof(LVITEMA), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote)
        return false;
    LVITEMA local = {};
    local.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    local.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Stays 0 if the write fails or the list doesn't answer, so both report false.
    DWORD_PTR ok = 0;
    if (::WriteProcessMemory(process, remote, &local, sizeof local, nullptr))
        ::SendMessageTimeoutA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000,
                              &ok);
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return ok != 0;
}

bool WriteConfiguration(const std::string& storeJson)
{
    // Gives each call in this run its own files: store1, store2 and so on.
    static int serial = 0;
    const std::string base = UnixTmp() + "/store" + std::to_string(++serial);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // Python tool reads it.
    std::ofstream(DosPath(base + ".json"), std::ios::binary) << storeJson;
    if (RunLinux("python3 '" + SourceDir() +
                 "/tools/cfgfile/cfgfile.py' write --key-text "
                 "12345-oem-0000001-54321 '" +
                 base + ".json' '" + base + ".cfg'") != 0)
        return false;
    char dir[MAX_PATH] = {};
    ::GetWindowsDirectoryA(dir, sizeof dir);
    return ::CopyFileA(DosPath(base + ".cfg").c_str(), (std::string(dir) + "\\Ovrin2.cfg").c_str(), FALSE) != 0;
}

// The settings argument is a bare list of JSON members, such as "a": 1, added after ui_language.
// Texts are inserted unescaped, so they must hold no quotes or backslashes.
std::string OneSiteStore(const std::string& address, int protocol, const std::string& password,
                         const std::string& settings)
{
    return "{\"settings\": {\"ui_language\": 1033" + (settings.empty() ? "" : ", " + settings) +
           "}, \"sites\": [{\"name\": \"Lab\", \"address\": \"" + address +
           "\", \"user_id\": \"admin\", \"password\": \"" + password + "\", \"protocol\": " + std::to_string(protocol) +
           "}]}";
}

HWND WaitForDialog(DWORD processId, const char* title, DWORD milliseconds)
{
    // "#32770" is the window class of standard Windows dialogs.
    return WaitForTopWindow(processId, title, "#32770", milliseconds);
}

void Click(HWND button)
{
    RECT r{};
    ::GetClientRect(button, &r);
    // The centre in client coordinates: a button of 200 by 30 is hit at (100, 15). The call
    // returns before the button has handled the click.
    const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(button, WM_LBUTTONUP, 0, at);
}

bool LoginThroughTheDialog(OvrinProcess& p, HWND view, UINT modeButton)
{
    ::PostMessageA(view, modeButton, kClick, 0);
    HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
    if (!login)
        return false;
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
    // Means only that OK was posted with the dialog's fields as they stood, not that the login
    // succeeded.
    return true;
}

HWND LoginToTheOnlySite(OvrinProcess& p, const Simulator& sim, const std::string& address)
{
    HWND main = p.WaitForMainWindow(kSlowStep);
    HWND view = main ? ::GetDlgItem(main, kAfxPaneFirst) : nullptr;
    if (!view || !LoginThroughTheDialog(p, view, ID_REMOTE_VIEW))
        return nullptr;
    // The login counts only once the simulator reports this command for the address. The process
    // must already have been started.
    if (!sim.WaitForLast("CMD_LIVE_CHANNELS", address, 0x0001, kSlowStep))
        return nullptr;
    return view;
}
