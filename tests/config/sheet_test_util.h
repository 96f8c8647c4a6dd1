// Shared pieces of the configuration sheet's window tests: a main-view stand-in that owns the message boxes and
// hosts the sheet, the store's records, driving the controls, and the independent reader of the written file.
#pragma once
#include "config/ConfigRes.h"
#include "config/ConfigurationSheet.h"
#include "config/GroupPage.h"
#include "config/LangString.h"
#include "config/SitePage.h"
#include "config/SystemPage.h"
#include "controls/InfoBoard.h"
#include "sheet_store_util.h"
#include "tests/support/LinuxCommand.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sheet_test {

inline uint32_t Ip(int a, int b, int c, int d) { return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d; }

inline SiteRecord Site(const char* name, uint32_t address, const char* user = "admin", const char* pass = "1234")
{
    SiteRecord s{};
    std::memcpy(s.name, name, strnlen(name, 31));
    s.address = address;
    std::memcpy(s.userId, user, strnlen(user, 8));
    std::memcpy(s.password, pass, strnlen(pass, 8));
    return s;
}

inline GroupRecord Group(const char* name, std::vector<std::pair<uint32_t, uint16_t>> entries = {})
{
    GroupRecord g{};
    g.kind = RECORD_KIND_GROUP;
    std::memcpy(g.name, name, strnlen(name, 31));
    for (auto& e : g.entries)
        e.channel = CHANNEL_NONE;
    for (size_t i = 0; i < entries.size(); ++i) {
        g.entries[i].siteAddress = entries[i].first;
        g.entries[i].channel = entries[i].second;
    }
    return g;
}

inline std::pair<uint32_t, int> Entry(const GroupRecord& g, int i)
{
    return {g.entries[i].siteAddress, g.entries[i].channel};
}

// Stands in for the main view: owns the pages' message boxes, holds the clock, counts the re-texts of the
// windows outside the sheet.
class FakeHost : public IConfigurationHost {
public:
    CInfoBoard* GetInfoBoard() override { return &board; }
    void SetWindowTexts() override
    {
        ++retexts;
        retextLanguage = CurrentLangStringLanguage();
    }
    CInfoBoard board;
    int retexts = 0;
    unsigned retextLanguage = 0;
};

inline CString Text(HWND dlg, int id)
{
    char buf[512] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return CString(buf);
}

inline bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }

inline int FocusId() { return ::GetDlgCtrlID(::GetFocus()); }

inline void Click(HWND dlg, int id) { ::SendMessageA(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

inline void Type(HWND dlg, int id, const char* text) { ::SetDlgItemTextA(dlg, id, text); }

inline void Check(HWND dlg, int id, bool on) { ::CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

inline void SetAddress(HWND dlg, uint32_t address)
{
    HWND ip = ::GetDlgItem(dlg, IDC_SITE_ADDRESS);
    if (address == 0)
        ::SendMessageA(ip, IPM_CLEARADDRESS, 0, 0);
    else
        ::SendMessageA(ip, IPM_SETADDRESS, 0, LPARAM(address));
}

inline void SelectItem(CListCtrl& list, int item)
{
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

inline int FindItem(CListCtrl& list, const char* text)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (std::strcmp(list.GetItemText(i, 0), text) == 0)
            return i;
    return -1;
}

// Runs `script` once the next modal loop is running, from a thread timer that the loop dispatches.
inline std::function<void()> g_script;
inline void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    g_script = nullptr;
    if (script)
        script();
}
inline void WhenModal(std::function<void()> script)
{
    g_script = std::move(script);
    ::SetTimer(nullptr, 0, 20, RunScript);
}

// The configuration file as the independent reader (tools/cfgfile) sees it, as compact JSON; empty when the
// reader could not be run. Runs the Linux reader from inside Wine.
inline std::string ReadWithCfgfile()
{
    static int serial = 0;
    const std::string unixCopy = UnixTmp() + "/written" + std::to_string(++serial) + ".cfg";
    const std::string unixOut = unixCopy + ".json";
    if (!::CopyFileA(ConfigPath().c_str(), DosPath(unixCopy).c_str(), FALSE))
        return "";
    if (RunLinux("python3 '" + SourceDir() +
                 "/tools/cfgfile/cfgfile.py' read --key-text 12345-oem-0000001-54321 "
                 "--fields '" +
                 unixCopy +
                 "' | python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin), "
                 "separators=(\",\",\":\")))' > '" +
                 unixOut + "'") != 0)
        return "";
    return Slurp(unixOut);
}

// The common set-up of the sheet's window tests: no configuration file, no language settings, the fake host for
// the sheets the tests make and an owner window standing in for the main view; the sheet, if a test opened one,
// goes first.
class SheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(ConfigPath().c_str());
        SetLangStringSettings(nullptr);
        ASSERT_TRUE(
            owner.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (sheet && sheet->GetSafeHwnd())
            sheet->DestroyWindow();
        sheet.reset();
        owner.DestroyWindow();
        DeleteFileA(ConfigPath().c_str());
    }

    FakeHost host;
    CWnd owner;
    std::unique_ptr<CConfigurationSheet> sheet;
};

}  // namespace sheet_test
