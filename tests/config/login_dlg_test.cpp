// Under Wine: the login dialog run modally over a store filled in memory, driven from a timer inside its loop.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigurationSheet.h"
#include "config/LangString.h"
#include "config/LoginDlg.h"
#include "config/LoginDlgRes.h"
#include "config/ProgramPassword.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestApp.h"

namespace {

// Each test fills a fresh store with site and group records, then has the login dialog run over it
// with a script. The script gets the dialog's window inside the modal loop, copies what the
// controls show into locals captured by reference, and presses OK or Cancel to end the loop. Only
// after that do the assertions look at those locals, at the dialog's result and at the login
// record it filled. The store, the login record and the recorded message boxes belong to the
// fixture, so they carry over between several runs within one test.
void App() { TestApp("OvrinLoginTest"); }

SiteRecord Site(const char* name, uint32_t address)
{
    SiteRecord r = {};
    r.kind = RECORD_KIND_SITE;
    // At most 31 characters are copied, and strncpy adds no terminator when the name is that long
    // or longer; the zeroed record supplies it.
    std::strncpy(r.name, name, 31);
    r.address = address;
    return r;
}

GroupRecord Group(const char* name)
{
    GroupRecord g = {};
    g.kind = RECORD_KIND_GROUP;
    std::strncpy(g.name, name, 31);
    // A zeroed entry would name channel 0, which is a real channel (a site login numbers them 0 to
    // 15), so blank entries need CHANNEL_NONE set explicitly.
    for (int i = 0; i < 16; ++i)
        g.entries[i] = {0, CHANNEL_NONE, {}};
    return g;
}

// One row of the target combo as read back from the control; image is 1 for a group and 0 for a
// site.
struct Item {
    std::string text;
    int image;
};

class LoginDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        DeleteFileA(ConfigPath().c_str());
        store = new CConfigurationSheet("", nullptr, 0);
        // The tests compare against English texts, so the language is fixed here before any dialog
        // loads its strings.
        store->m_settings.uiLanguage = 1033;
        SetLangStringSettings(&store->m_settings);
        std::memset(&login, 0, sizeof login);
    }
    void TearDown() override
    {
        delete store;
        // The registered pointer led into the store just deleted. Clearing it matters for the next
        // SetUp, which constructs its sheet before it registers new settings.
        SetLangStringSettings(nullptr);
        DeleteFileA(ConfigPath().c_str());
    }
    static std::string ConfigPath()
    {
        char dir[256] = {};
        GetWindowsDirectoryA(dir, sizeof dir);
        return std::string(dir) + "\\Ovrin2.cfg";
    }
    void AddSite(const SiteRecord& r) { store->m_siteList.AddTail(new CSiteRecord(r)); }
    void AddGroup(const GroupRecord& r) { store->m_groupList.AddTail(new CGroupRecord(r)); }

    // Mode 0 offers groups and sites, mode 1 sites only. The dialog lives for one run, but login
    // is the fixture's and keeps its bytes, so a test that runs twice must reset it where old
    // content would blur the result.
    INT_PTR Run(int mode, std::function<void(HWND)> script)
    {
        CLoginDlg dlg(nullptr, store, mode, &login);
        return RunModalScript(dlg, std::move(script));
    }
    static std::vector<Item> Items(HWND dlg)
    {
        HWND combo = ::GetDlgItem(dlg, IDC_LOGIN_TARGET);
        std::vector<Item> items;
        int n = (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            COMBOBOXEXITEMA item = {};
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessageA(combo, CBEM_GETITEMA, 0, (LPARAM)&item);
            // A row must keep its picture when selected, which is why Item needs only one image
            // index.
            EXPECT_EQ(item.iImage, item.iSelectedImage);
            items.push_back({text, item.iImage});
        }
        return items;
    }
    // An id of 0 reads the dialog's own caption instead of a control.
    static std::string Text(HWND dlg, int id)
    {
        char text[128] = {};
        if (id == 0)
            ::GetWindowTextA(dlg, text, sizeof text);
        else
            ::GetDlgItemTextA(dlg, id, text, sizeof text);
        return text;
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog has to read the current selection itself
    // when OK is pressed.
    static void Select(HWND dlg, int index) { ::SendDlgItemMessageA(dlg, IDC_LOGIN_TARGET, CB_SETCURSEL, index, 0); }
    static void Type(HWND dlg, const char* text) { ::SetDlgItemTextA(dlg, IDC_LOGIN_PASSWORD, text); }
    // The message is sent, not posted: the handler has finished when this returns, and a script
    // can check its effect on the next line.
    static void Press(HWND dlg, int id)
    {
        ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id));
    }
    static bool PasswordEnabled(HWND dlg) { return ::IsWindowEnabled(::GetDlgItem(dlg, IDC_LOGIN_PASSWORD)); }

    CConfigurationSheet* store = nullptr;
    LoginRecord login;
    CScriptedMessageBoxes boxes;
};

TEST_F(LoginDlgTest, RemoteViewOffersGroupsThenSitesEachSortedAndPlaybackOnlySites)
{
    AddSite(Site("b", 0x7F000002));
    AddSite(Site("A", 0x7F000003));
    AddSite(Site("c", 0x7F000004));
    AddGroup(Group("Z"));
    AddGroup(Group("x"));

    std::vector<Item> items;
    std::string label, caption, ok, cancel;
    // Start values differ from the expected ones, so a script that never ran cannot pass; -2 is
    // also distinct from CB_ERR (-1).
    int selected = -2;
    bool passwordEnabled = true;
    int pictures = 0;
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      items = Items(h);
                      HIMAGELIST list = (HIMAGELIST)::SendDlgItemMessageA(h, IDC_LOGIN_TARGET, CBEM_GETIMAGELIST, 0, 0);
                      pictures = list ? ImageList_GetImageCount(list) : 0;
                      label = Text(h, IDC_LOGIN_TARGET_LABEL);
                      caption = Text(h, 0);
                      ok = Text(h, IDOK);
                      cancel = Text(h, IDCANCEL);
                      selected = (int)::SendDlgItemMessageA(h, IDC_LOGIN_TARGET, CB_GETCURSEL, 0, 0);
                      passwordEnabled = PasswordEnabled(h);
                      Press(h, IDCANCEL);
                  }),
              IDCANCEL);
    ASSERT_EQ(items.size(), 5u);
    // The order ignores case: by byte value "Z" (0x5A) would come before "x" (0x78).
    const char* names[] = {"x", "Z", "A", "b", "c"};
    const int images[] = {1, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].text, names[i]);
        EXPECT_EQ(items[i].image, images[i]);
    }
    EXPECT_EQ(label, "Group/Site Name :");
    EXPECT_EQ(caption, "Login");
    EXPECT_EQ(ok, "Connect");
    EXPECT_EQ(cancel, "Cancel");
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(pictures, 2);  // the site and the group picture of the skin's 32 x 16 strip
    EXPECT_FALSE(passwordEnabled);
    EXPECT_TRUE(boxes.calls.empty());
    // Cancel writes nothing.
    LoginRecord zero = {};
    EXPECT_EQ(std::memcmp(&login, &zero, sizeof login), 0);

    items.clear();
    EXPECT_EQ(Run(1,
                  [&](HWND h) {
                      items = Items(h);
                      label = Text(h, IDC_LOGIN_TARGET_LABEL);
                      Press(h, IDCANCEL);
                  }),
              IDCANCEL);
    // The same store gave five rows in mode 0; without its two groups three sites remain.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "A");
    EXPECT_EQ(items[2].text, "c");
    EXPECT_EQ(items[0].image, 0);
    EXPECT_EQ(label, "Site Name :");
}

TEST_F(LoginDlgTest, ASiteGivesSixteenChannelsOfItsAddressAndAGroupIsCopiedWhole)
{
    AddSite(Site("Depot", 0x7F000005));
    GroupRecord g = Group("Hall");
    g.entries[0] = {0x7F000005, 3, {}};
    g.entries[5] = {0x7F000006, 15, {}};
    // A nonzero reserved byte proves that the copy covers these bytes too, since zeros could match
    // by chance.
    g.reserved[0] = 0x5A;
    AddGroup(g);

    // Bytes a site login leaves alone keep what was there.
    std::memset(&login, 0xAB, sizeof login);
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      // Groups come first, so "Hall" is row 0 and "Depot" row 1.
                      Select(h, 1);
                      Press(h, IDOK);
                  }),
              IDOK);
    EXPECT_STREQ(login.name, "Depot");
    EXPECT_EQ(login.kind, 0xABABABABu);
    // Entry i gets the site's address and the zero-based channel i, while its reserved bytes keep
    // the 0xAB fill.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(login.entries[i].siteAddress, 0x7F000005u);
        EXPECT_EQ(login.entries[i].channel, i);
        EXPECT_EQ(login.entries[i].reserved[5], 0xAB);
    }

    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      Select(h, 0);
                      Press(h, IDOK);
                  }),
              IDOK);
    // login still holds the site login and the 0xAB fill from the run before, so equality means
    // the group replaced every byte.
    EXPECT_EQ(std::memcmp(&login, &g, sizeof login), 0);
    EXPECT_EQ(login.entries[1].siteAddress, 0u);
    EXPECT_EQ(login.entries[1].channel, CHANNEL_NONE);
}

TEST_F(LoginDlgTest, ThePasswordGuardsConnectOnlyWithAPasswordAndTheLoginFlag)
{
    AddSite(Site("Depot", 0x7F000005));
    const std::string longPassword(32, 'k');
    ASSERT_TRUE(SetProgramPassword(&store->m_settings, longPassword.c_str()));
    store->m_settings.promptFlags = PROMPT_LOGIN;

    bool enabled = false, stayed = false, focusOnEdit = false;
    std::string kept;
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      enabled = PasswordEnabled(h);
                      Type(h, "wrong");
                      Press(h, IDOK);
                      // EndDialog hides the window at once but it is destroyed only after the
                      // modal loop ends, so IsWindow alone would still be true for an accepted
                      // login.
                      stayed = ::IsWindow(h) && ::IsWindowVisible(h);
                      focusOnEdit = ::GetFocus() == ::GetDlgItem(h, IDC_LOGIN_PASSWORD);
                      kept = Text(h, IDC_LOGIN_PASSWORD);
                      Type(h, longPassword.substr(0, 31).c_str());
                      Press(h, IDOK);
                      // Either outcome for the first 31 characters is allowed: if they closed the
                      // dialog nothing more is typed, otherwise all 32 are tried.
                      if (::IsWindow(h) && ::IsWindowVisible(h)) {
                          Type(h, longPassword.c_str());
                          Press(h, IDOK);
                      }
                  }),
              IDOK);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focusOnEdit);
    EXPECT_EQ(kept, "wrong");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_STREQ(login.name, "Depot");

    // A wrong password can never pass: Cancel is the way out.
    std::memset(&login, 0, sizeof login);
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      Type(h, "nope");
                      Press(h, IDOK);
                      Press(h, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(login.name[0], 0);

    // Password set, flag off: the field is disabled and nothing is compared.
    store->m_settings.promptFlags = PROMPT_CONFIG | PROMPT_EXIT;
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      // enabled is still true from the first run, so the false expected below must
                      // come from this one.
                      enabled = PasswordEnabled(h);
                      Press(h, IDOK);
                  }),
              IDOK);
    EXPECT_FALSE(enabled);

    // Flag on, no password: disabled too.
    ASSERT_TRUE(SetProgramPassword(&store->m_settings, ""));
    store->m_settings.promptFlags = PROMPT_LOGIN;
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      enabled = PasswordEnabled(h);
                      Press(h, IDOK);
                  }),
              IDOK);
    EXPECT_FALSE(enabled);
}

TEST_F(LoginDlgTest, NothingToOfferWarnsAndCancels)
{
    // The script's Cancel would return the same IDCANCEL as the dialog giving up by itself; this
    // flag tells the two apart.
    bool ran = false;
    EXPECT_EQ(Run(0,
                  [&](HWND h) {
                      ran = true;
                      Press(h, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_FALSE(ran);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "Enter the Group/Site registration!");
    EXPECT_STREQ(boxes.calls[0].caption, "Warning");
    EXPECT_EQ(boxes.calls[0].type, (UINT)MB_ICONEXCLAMATION);

    // Remote Playback offers no groups, so groups alone are nothing to offer there.
    AddGroup(Group("Hall"));
    EXPECT_EQ(Run(1,
                  [&](HWND h) {
                      ran = true;
                      Press(h, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_FALSE(ran);
    // The calls add up over both runs: one warning for the empty store, one for groups alone.
    EXPECT_EQ(boxes.calls.size(), 2u);
}

}  // namespace
