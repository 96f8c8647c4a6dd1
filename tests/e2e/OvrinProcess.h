// Starts Ovrin.exe with an exact command line (no shell, no Wine argument quoting in between) and finds,
// reads and drives its windows from another process; writes the configuration store it reads.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/LinuxCommand.h"
#include "tests/support/Pump.h"
#include "tests/support/RecorderSim.h"

#include "ViewVocabulary.h"

constexpr DWORD kSlowStep = 45000;
// The main view's id in the frame window (AFX_IDW_PANE_FIRST).
constexpr UINT kAfxPaneFirst = 0xE900;
// The wParam of a skinned control's message to the view for a click (its press and release report 0).
constexpr WPARAM kClick = static_cast<WPARAM>(-1);

class OvrinProcess {
public:
    OvrinProcess() = default;
    ~OvrinProcess();
    OvrinProcess(const OvrinProcess&) = delete;
    OvrinProcess& operator=(const OvrinProcess&) = delete;

    // The command line after the program's quoted path, passed as it stands.
    bool Start(const std::string& arguments);
    // Waits for the main window; null when it did not come within the time.
    HWND WaitForMainWindow(DWORD milliseconds = 20000);
    // Starts the program and waits for its main window: its main view, or null when either did not come.
    HWND StartWithView(const std::string& arguments, DWORD milliseconds, HWND* main = nullptr);
    // Waits for the process to end; false when it still runs.
    bool WaitForExit(DWORD milliseconds, DWORD* exitCode = nullptr);
    DWORD Id() const { return m_info.dwProcessId; }
    HANDLE Handle() const { return m_info.hProcess; }
    // Ends the process if it still runs (the test started it).
    void Kill();

private:
    PROCESS_INFORMATION m_info = {};
};

std::string OvrinExePath();
// Top-level windows of a process whose title and class match (either may be empty: any).
std::vector<HWND> FindTopWindows(DWORD processId, const char* title, const char* classPrefix);
HWND WaitForTopWindow(DWORD processId, const char* title, const char* classPrefix, DWORD milliseconds);
// The first visible dialog-class window of the process with that title (any title for "").
HWND WaitForDialog(DWORD processId, const char* title, DWORD milliseconds);
std::string WindowText(HWND wnd);
// Every text of a window's children, joined by line feeds.
std::string ChildTexts(HWND wnd);
// The screen's pixel at (x, y) as 0xRRGGBB, read from a copy of the whole screen.
class ScreenShot {
public:
    ScreenShot();
    ~ScreenShot();
    unsigned Pixel(int x, int y) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::vector<unsigned> m_pixels;
    int m_width = 0, m_height = 0;
};

// The application profile of the program, section "Settings".
void WriteProfileInt(const char* name, DWORD value);
bool ReadProfileInt(const char* name, DWORD* value);
void DeleteProfile();
std::string ReadClassesValue(const char* key);

// The store, written by the independent writer under the prefix's machine key into the Windows directory,
// where the program reads it.
bool WriteConfiguration(const std::string& storeJson);
// Each test's recorder has a loopback address of its own, so a port still held elsewhere on 127.0.0.1 cannot
// keep it from listening.
// settings: the members of the store's settings object beyond the language, e.g. "\"prompt_flags\": 2".
std::string OneSiteStore(const std::string& address, int protocol, const std::string& password = "1234",
                         const std::string& settings = "");

// The first descendant of a window with that control id (null when none).
HWND FindDescendant(HWND root, int id);
// A list view of another process: the text of a cell, and selecting one row alone. The item records travel
// through memory allocated in that process.
std::string RemoteListText(HANDLE process, HWND list, int row, int column);
bool RemoteListSelect(HANDLE process, HWND list, int row);

// A press and release in the middle of a skinned button, as the operator's click: the button toggles its own
// state before it tells the view.
void Click(HWND button);

// Presses a mode button of the view (ID_REMOTE_VIEW, ID_REMOTE_PLAYBACK) and OK in the login dialog it opens,
// which takes the dialog's first entry; false when the dialog did not come.
bool LoginThroughTheDialog(OvrinProcess& p, HWND view, UINT modeButton);
// Logs in to the store's only site in Remote View and waits until live video runs in 1-Split on channel 1 of
// that recorder (any when `address` is empty): the program's main view, or null when a step did not come
// within its time.
HWND LoginToTheOnlySite(OvrinProcess& p, const Simulator& sim, const std::string& address = "");
