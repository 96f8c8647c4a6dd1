// Shared pieces of the segment dialogs' Wine tests: the test application and language, scratch paths, and the
// Linux-side fixture tool.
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
#include "tests/support/LinuxCommand.h"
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

// The Windows name of a scratch file.
inline std::string WinPath(const std::string& leaf) { return DosPath(UnixTmp() + "/" + leaf); }
inline std::string WinDir() { return WinPath(""); }

// tools/recfixture, the independent peer that writes and checks signed recordings.
inline int RecFixture(const std::string& args, std::string* output = nullptr)
{
    return RunLinux("python3 '" + SourceDir() + "/tools/recfixture/recfixture.py' " + args, output);
}

// Makes a signed recording from a layout (JSON segments of [channel_flags, time, size]).
inline bool MakeRecording(const std::string& leaf, const std::string& segments, const std::string& keyCode = "")
{
    std::string args = "make '" + UnixTmp() + "/" + leaf + "' --layout '{\"segments\": " + segments + ", \"seed\": 7}'";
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
    std::string args = "verify '" + UnixTmp() + "/" + leaf + "'";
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
