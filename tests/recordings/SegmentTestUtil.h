// Shared pieces of the segment dialogs' Wine tests: the test application and language, scratch paths, and the
// Linux-side fixture tools run through Wine's loader.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "config/ConfigRecords.h"
#include "config/LangString.h"
#include "framework/framework.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestApp.h"

namespace segtest {

inline void App()
{
    static const bool once = [] {
        TestApp("OvrinSegmentTest");
        static SystemSettings settings{};
        settings.uiLanguage = 1033;
        SetLangStringSettings(&settings);
        return true;
    }();
    (void)once;
}

inline std::string UnixDir()
{
    const char* tmp = std::getenv("OVRIN_TEST_TMP");
    return tmp ? tmp : "/tmp";
}

// The Windows name of a scratch file (Wine's Z: drive is the Linux root).
inline std::string WinPath(const std::string& leaf)
{
    std::string p = "Z:" + UnixDir() + "/" + leaf;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}
inline std::string WinDir() { return WinPath(""); }

inline std::string Slurp(const std::string& winPath)
{
    std::ifstream in(winPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a Linux command line to its end; returns its exit status (-1 when it did not finish) and its output.
inline int RunHost(const std::string& command, std::string* output)
{
    static int serial = 0;
    const std::string tag = "host" + std::to_string(++serial);
    const std::string out = UnixDir() + "/" + tag + ".out", rc = UnixDir() + "/" + tag + ".rc";
    std::string cmd = "/bin/sh -c \"" + command + " > '" + out + "' 2>&1; echo $? > '" + rc + ".tmp'; mv '" + rc +
                      ".tmp' '" + rc + "'\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    for (int i = 0; i < 600; ++i) {
        const std::string status = Slurp(WinPath(tag + ".rc"));
        if (!status.empty()) {
            if (output)
                *output = Slurp(WinPath(tag + ".out"));
            return std::atoi(status.c_str());
        }
        ::Sleep(50);
    }
    return -1;
}

inline std::string SourceDir()
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    return src ? src : ".";
}

// tools/recfixture, the independent peer that writes and checks signed recordings.
inline int RecFixture(const std::string& args, std::string* output = nullptr)
{
    return RunHost("python3 '" + SourceDir() + "/tools/recfixture/recfixture.py' " + args, output);
}

// Makes a signed recording from a layout (JSON segments of [channel_flags, time, size]).
inline bool MakeRecording(const std::string& leaf, const std::string& segments, const std::string& keyCode = "")
{
    std::string args = "make '" + UnixDir() + "/" + leaf + "' --layout '{\\\"segments\\\": " + segments +
                       ", \\\"seed\\\": 7}'";
    if (!keyCode.empty())
        args += " --key-code " + keyCode;
    std::string out;
    const int rc = RecFixture(args, &out);
    EXPECT_EQ(rc, 0) << out;
    return rc == 0;
}

// "signature=original" or "signature=modified" (or what else the verifier says) for a scratch file.
inline std::string VerifyVerdict(const std::string& leaf, const std::string& keyCode = "")
{
    std::string out;
    std::string args = "verify '" + UnixDir() + "/" + leaf + "'";
    if (!keyCode.empty())
        args += " --key-code " + keyCode;
    RecFixture(args, &out);
    std::istringstream lines(out);
    std::string l;
    while (std::getline(lines, l))
        if (l.rfind("signature=", 0) == 0)
            return l;
    return out;
}

inline std::string ItemText(HWND dlg, int id)
{
    char buf[512] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}
inline bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }
inline void Click(HWND dlg, int id) { ::SendMessageA(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
// Types a value into an edit and lets it lose the focus, as a Tab out of it would.
inline void TypeAndLeave(HWND dlg, int id, const std::string& text)
{
    HWND edit = ::GetDlgItem(dlg, id);
    ::SetWindowTextA(edit, text.c_str());
    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)edit);
}
inline void TypeChars(HWND edit, const char* keys)
{
    for (const char* k = keys; *k; ++k)
        ::SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(*k)), 1);
}

}  // namespace segtest
