// The real Ovrin.exe in Local Playback on a recording made by the independent fixture tool: the
// Digital-Signature button checks it with the typed key code, and the Download button saves a segment of it
// that the fixture tool checks in turn.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Ids of the dialogs' controls.
constexpr int kKeyCodeEdit = 5251, kFirstChannel = 5232, kStatus = 5255, kFileName = 5252;

// The skinned buttons sit on panels inside the view.
HWND DescendantById(HWND parent, int id)
{
    struct Find {
        int id;
        HWND found;
    } find{id, nullptr};
    ::EnumChildWindows(
        parent,
        [](HWND h, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            if (::GetDlgCtrlID(h) == f->id) {
                f->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

std::string ItemText(HWND dlg, int id)
{
    char buf[512] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

// Answers the Key Code dialog with `keyCode` (empty: as it opens) and returns the text of the result box.
std::string CheckSignature(const OvrinProcess& p, HWND view, const std::string& keyCode)
{
    ::PostMessageA(view, ID_DIGITAL_SIGNATURE, kClick, 0);
    HWND dlg = WaitForDialog(p.Id(), "Key Code", kSlowStep);
    if (!dlg)
        return "no Key Code dialog";
    if (!keyCode.empty())
        ::SendMessageA(::GetDlgItem(dlg, kKeyCodeEdit), WM_SETTEXT, 0, (LPARAM)keyCode.c_str());
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    HWND box = WaitForDialog(p.Id(), "Information", kSlowStep);
    if (!box)
        return "no result box";
    const std::string text = ChildTexts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    PumpUntil([&] { return !::IsWindow(box); }, 10000);
    return text;
}

TEST(SignatureE2E, LocalPlaybackChecksTheFileAndSavesASegmentThatChecks)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    ASSERT_TRUE(src);
    const std::string tool = "python3 '" + std::string(src) + "/tools/recfixture/recfixture.py'";
    const std::string file = UnixTmp() + "/Lab@seal.qv2";
    ASSERT_TRUE(RunLinux(tool + " make '" + file +
                         "' --layout '{\"segments\": [[[16,0,900],[17,20,700],[0,40,300]],"
                         "[[16,80,1200],[1,120,400]]], \"seed\": 5}'") == 0);

    OvrinProcess p;
    HWND view = p.StartWithView("-f \"" + DosPath(file) + "\"", kSlowStep);
    ASSERT_NE(view, nullptr);
    HWND signatureButton = DescendantById(view, ID_DIGITAL_SIGNATURE);
    ASSERT_NE(signatureButton, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(signatureButton) != FALSE; }, kSlowStep))
        << "the file opens in Local Playback";

    EXPECT_NE(CheckSignature(p, view, "").find("Original File!"), std::string::npos) << "the default key code";
    EXPECT_NE(CheckSignature(p, view, "5A-3C-97").find("Modified File!"), std::string::npos) << "one digit off";
    // The typed key code is remembered, but not in the clear.
    char stored[1024] = {};
    DWORD bytes = sizeof stored;
    ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Software\\Dorvalt\\Vardelmostrin\\Settings", "CheckNIC", RRF_RT_REG_SZ,
                             nullptr, stored, &bytes),
              0);
    EXPECT_EQ(std::string(stored).find("5A-3C-97"), std::string::npos);
    HWND again = nullptr;
    ::PostMessageA(view, ID_DIGITAL_SIGNATURE, kClick, 0);
    again = WaitForDialog(p.Id(), "Key Code", kSlowStep);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ItemText(again, kKeyCodeEdit), "5A-3C-97") << "shown again next time";
    ::PostMessageA(again, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(again); }, 10000));
    EXPECT_EQ(WaitForDialog(p.Id(), "Information", 1000), nullptr) << "Cancel shows no result";

    // Download: channel 1 of the whole recording into the first free name beside it.
    ::PostMessageA(view, ID_DOWNLOAD, kClick, 0);
    HWND save = WaitForDialog(p.Id(), "Save Segment", kSlowStep);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(ItemText(save, kFileName), DosPath(UnixTmp() + "/Lab@seal(1).qv2"));
    ::SendMessageA(::GetDlgItem(save, kFirstChannel), BM_CLICK, 0, 0);
    ::SendMessageA(::GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return ItemText(save, kStatus) == "Completed..."; }, kSlowStep));
    ::PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(save); }, 10000));
    EXPECT_TRUE(RunLinux(tool + " verify '" + UnixTmp() + "/Lab@seal(1).qv2' | grep -qx signature=original") == 0);

    p.Kill();
}

// A recorder of a site signs with another fixed text, or another default key code, than Ovrin's built-in ones:
// its recordings check "Modified" until the site sets the profile value to the recorder's own, and "Original" then.
TEST(SignatureE2E, RecordingsOfARecorderWithOtherSignatureValuesCheckWithTheProfileValues)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    ASSERT_TRUE(src);
    const std::string tool = "python3 '" + std::string(src) + "/tools/recfixture/recfixture.py'";
    const struct {
        const char* what;
        const char* leaf;
        const char* makeArgs;
        const char* value;
        const char* setting;
    } cases[] = {
        {"another fixed text", "Lab@text.qv2", " --fixed-text 'Kestrel-Vault-Seal-7'", "SignatureText",
         "Kestrel-Vault-Seal-7"},
        {"another default key code", "Lab@code.qv2", " --key-code 3C-7E-19", "SignatureKeyCode", "3C-7E-19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = UnixTmp() + "/" + c.leaf;
        ASSERT_TRUE(RunLinux(tool + " make '" + file +
                             "' --layout '{\"segments\": [[[16,0,900],[17,20,700]],[[16,80,1200]]], \"seed\": 9}'" +
                             c.makeArgs) == 0);
        HKEY settings = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Dorvalt\\Vardelmostrin\\Settings", 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, &settings, nullptr),
                  0);
        for (bool set : {false, true}) {
            ::RegDeleteValueA(settings, "CheckNIC");  // no key code remembered from an earlier check
            if (set) {
                ASSERT_EQ(::RegSetValueExA(settings, c.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.setting),
                                           DWORD(std::strlen(c.setting) + 1)),
                          0);
            }
            OvrinProcess p;
            HWND view = p.StartWithView("-f \"" + DosPath(file) + "\"", kSlowStep);
            ASSERT_NE(view, nullptr);
            HWND signatureButton = DescendantById(view, ID_DIGITAL_SIGNATURE);
            ASSERT_NE(signatureButton, nullptr);
            ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(signatureButton) != FALSE; }, kSlowStep));
            const std::string verdict = CheckSignature(p, view, "");
            EXPECT_NE(verdict.find(set ? "Original File!" : "Modified File!"), std::string::npos)
                << (set ? "with " : "without ") << c.value << ": " << verdict;
            p.Kill();
        }
        ::RegDeleteValueA(settings, c.value);
        ::RegDeleteValueA(settings, "CheckNIC");
        ::RegCloseKey(settings);
    }
}

}  // namespace
