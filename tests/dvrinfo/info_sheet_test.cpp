// Under Wine: the information sheet and its two pages from their templates, the string tables and the skin, with a
// recorder played by the test behind the sheet's socket and the message boxes scripted.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/LangString.h"
#include "dvrinfo/InformationSheet.h"
#include "dvrinfo/LogPage.h"
#include "dvrinfo/UserPage.h"
#include "tests/support/Pump.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/TestApp.h"

namespace {

CWinApp& App() { return *TestApp("OvrinInfoTest"); }

// The key has 28 characters, and FakeSocket reports that length separately, so both must change
// together.
const char kKey[] = "TestKey-0123456789abcdefghij";

// RC4 as published, the test's own: what the recorder does with a CMD_SET_USER body.
std::vector<uint8_t> Rc4(const std::string& key, std::vector<uint8_t> data)
{
    // The key schedule starts from the identity table and swaps entries by the key's bytes,
    // repeating the key as often as needed.
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + uint8_t(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // Both indexes and the table start afresh in each call, so every body is deciphered by itself.
    // The cipher is an XOR with a key stream, so the same function enciphers and deciphers.
    int i = 0, j = 0;
    for (uint8_t& b : data) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        b ^= s[(s[i] + s[j]) & 0xFF];
    }
    return data;
}

// One message as it went out. The body is the test's own copy and stays valid whatever the sender
// does with its buffer.
struct Sent {
    uint16_t command, parameter;
    std::vector<uint8_t> body;
};

// Stands in for the connection: it records what the pages send and answers nothing by itself.
// Replies come from the tests, which fill the sheet's data and then call the page.
class FakeSocket : public IInfoSocket {
public:
    BOOL Send(uint16_t command, uint16_t parameter, const void* body, uint32_t length) override
    {
        const auto* p = static_cast<const uint8_t*>(body);
        sent.push_back({command, parameter, std::vector<uint8_t>(p, p + length)});
        return TRUE;
    }
    // The colon is there on purpose: it cannot be part of a file name, and the save test checks
    // that it becomes an underscore.
    CString SiteName() override { return "North: Gate"; }
    void GetUserKey(const uint8_t** key, int* length) override
    {
        *key = reinterpret_cast<const uint8_t*>(kKey);
        *length = 28;
    }
    // Messages pile up for the whole test and are not cleared between steps, so the checks compare
    // totals or remember an earlier size.
    std::vector<Sent> sent;
};

// The plain user record a CMD_SET_USER carried.
std::vector<uint8_t> Plain(const Sent& s) { return Rc4(kKey, s.body); }
// Builds the expected plain record with the id at 0, the password at 8 and the priority at 16.
// Neither text may exceed eight characters: a longer id would run into the password.
std::vector<uint8_t> Wire(const std::string& id, const std::string& pw, uint8_t priority)
{
    std::vector<uint8_t> w(20, 0);
    std::memcpy(w.data(), id.data(), id.size());
    std::memcpy(w.data() + 8, pw.data(), pw.size());
    w[16] = priority;
    return w;
}

// The command goes straight to the page, so its handler runs even when the button is disabled.
// Tests rely on this to check that the handler itself refuses. SendMessage returns after the
// handler is done, so results can be read at once.
void Click(CWnd& page, int id)
{
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(page.GetSafeHwnd(), id));
}

// A missing control has no window and therefore counts as disabled.
bool Enabled(CWnd& page, int id) { return ::IsWindowEnabled(::GetDlgItem(page.GetSafeHwnd(), id)) != 0; }

std::string Text(HWND wnd)
{
    char text[128] = {};
    ::GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// Holds a sheet whose window does not exist yet; each test creates it when it needs it, which lets
// some of them look at the state before any data has arrived.
class InfoSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called for its effect of setting up the application object before the first window is
        // made.
        App();
        settings = {};
        // 1033 is US English, the language of the texts the tests expect. The settings stay
        // registered by address, so a test can change the language later and have the page load
        // its texts again.
        settings.uiLanguage = 1033;
        SetLangStringSettings(&settings);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        sheet = new CInformationSheet("Information : Lab", &owner, 0, &socket);
    }
    void TearDown() override
    {
        // A test that stopped before Create has no window to destroy. The sheet goes before its
        // owner window, and the settings are taken back last, before the fixture that holds them
        // is gone.
        if (sheet->GetSafeHwnd())
            sheet->DestroyWindow();
        delete sheet;
        owner.DestroyWindow();
        SetLangStringSettings(nullptr);
    }

    // As the control connection hands a user list over: every slot, then the announcement.
    void ArriveUsers(const std::vector<std::pair<int, std::vector<uint8_t>>>& users)
    {
        // All 16 slots are written, so a slot not named in the argument becomes an empty user and
        // nothing is left of an earlier list.
        for (int i = 0; i < 16; ++i) {
            std::vector<uint8_t> w(20, 0);
            for (auto& u : users)
                if (u.first == i)
                    w = u.second;
            UserRecord& r = sheet->m_userRecords[i];
            SetUserRecordFields(&r, reinterpret_cast<const char*>(w.data()),
                                reinterpret_cast<const char*>(w.data() + 8), w[16]);
            // The slot number is set apart, since filling the record's fields does not touch it.
            r.bySlot = uint8_t(i);
        }
        // Before the list has arrived the page keeps Add disabled, because a free slot cannot be
        // told from an unknown one.
        sheet->m_bUsersLoaded = TRUE;
        sheet->m_pUserPage->FillUserList();
    }
    void OpenUsers(const std::vector<std::pair<int, std::vector<uint8_t>>>& users)
    {
        // A failed ASSERT here leaves just this helper, not the test that called it.
        ASSERT_TRUE(sheet->Create(&owner));
        ASSERT_NE(sheet->m_pUserPage->GetSafeHwnd(), nullptr);
        ArriveUsers(users);
    }
    // Reads the list control in the order shown, which is sorted by id and differs from the slot
    // order.
    std::vector<std::string> Rows(int column)
    {
        std::vector<std::string> out;
        CListCtrl& list = sheet->m_pUserPage->m_list;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemText(i, column).GetString());
        return out;
    }
    int RowOf(const std::string& id)
    {
        auto rows = Rows(0);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == id)
                return int(i);
        return -1;
    }
    void Select(const std::string& id)
    {
        // The id must be in the list: RowOf gives -1 for an unknown one, and a list control
        // applies a state set on item -1 to all its rows. Setting the state notifies the page as a
        // user's selection would.
        sheet->m_pUserPage->m_list.SetItemState(RowOf(id), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    void Type(int id, const char* text) { sheet->m_pUserPage->SetDlgItemText(id, text); }
    // Reads back the CMD_SET_USER messages sent so far, oldest first, leaving out other commands;
    // it changes nothing.
    std::vector<Sent> SetUsers()
    {
        std::vector<Sent> out;
        for (auto& s : socket.sent)
            if (s.command == 0x0103)
                out.push_back(s);
        return out;
    }

    SystemSettings settings;
    CWnd owner;
    FakeSocket socket;
    CInformationSheet* sheet = nullptr;
};

// Slot 2 is left free below a used slot 3, and the ids sort differently from the slots, so a test
// can tell the lowest free slot from the next row or the end of the list.
const std::vector<std::pair<int, std::vector<uint8_t>>> kThreeUsers = {
    {0, Wire("admin", "1234", 1)}, {1, Wire("zed", "zz", 3)}, {3, Wire("amy", "aa", 2)}};

TEST_F(InfoSheetTest, SheetTextsAndOnlyTheCloseButton)
{
    ASSERT_TRUE(sheet->Create(&owner));
    // The title comes from the string table, not from the caption given to the constructor.
    EXPECT_EQ(Text(sheet->GetSafeHwnd()), "System Information");
    CTabCtrl* tabs = sheet->GetTabControl();
    ASSERT_NE(tabs, nullptr);
    const char* want[2] = {"User Information", "Log Event"};
    for (int i = 0; i < 2; ++i) {
        char text[64] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(tabs->SendMessage(TCM_GETITEMA, i, (LPARAM)&item));
        EXPECT_STREQ(text, want[i]);
    }
    // The property sheet's Apply button serves as Close.
    HWND close = ::GetDlgItem(sheet->GetSafeHwnd(), ID_APPLY_NOW);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(Text(close), "Close");
    EXPECT_TRUE(::IsWindowVisible(close) && ::IsWindowEnabled(close));
    // OK and Cancel may be missing or merely hidden; either is accepted.
    for (int id : {IDOK, IDCANCEL})
        if (HWND b = ::GetDlgItem(sheet->GetSafeHwnd(), id)) {
            EXPECT_FALSE(::IsWindowVisible(b)) << id;
        }
}

TEST_F(InfoSheetTest, UserListIsSortedWithPriorityTextsAndBrowsing)
{
    std::vector<std::pair<int, std::vector<uint8_t>>> users = kThreeUsers;
    // Priority 7 lies outside 1 to 3. The user must still be listed, just without a priority text.
    users.push_back({5, Wire("odd", "oo", 7)});
    OpenUsers(users);
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"admin", "amy", "odd", "zed"}));
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"Admin", "Power User", "", "User"}))
        << "an unknown priority has an empty column";
    CUserPage& page = *sheet->m_pUserPage;
    EXPECT_TRUE(Enabled(page, IDC_USER_ADD));
    EXPECT_FALSE(Enabled(page, IDC_USER_OK));
    EXPECT_FALSE(Enabled(page, IDC_USER_ID));
    EXPECT_FALSE(Enabled(page, IDC_USER_EDIT)) << "no row selected";
    Select("amy");
    // Amy is in row 1 but slot 3. The current user must point into the sheet's array by slot, not
    // by row.
    EXPECT_EQ(page.m_pCurrent, &sheet->m_userRecords[3]);
    EXPECT_TRUE(Enabled(page, IDC_USER_EDIT));
    EXPECT_TRUE(Enabled(page, IDC_USER_DELETE));
    EXPECT_EQ(Text(::GetDlgItem(page.GetSafeHwnd(), IDC_USER_ID)), "amy");
    // The box's entries start at Power User, so index 0 stands for priority 2 and index 1 for
    // priority 3.
    EXPECT_EQ(page.m_comboPriority.GetCurSel(), 0) << "Power User";
    Select("admin");
    // The administrator's priority is read from the control's text here, as the two entries
    // checked by index stand for the other priorities.
    EXPECT_EQ(Text(::GetDlgItem(page.GetSafeHwnd(), IDC_USER_PRIORITY)), "Admin");
    EXPECT_TRUE(SetUsers().empty());
}

TEST_F(InfoSheetTest, AddTakesTheLowestFreeSlotAndSendsTheEncipheredRecord)
{
    OpenUsers(kThreeUsers);
    CUserPage& page = *sheet->m_pUserPage;
    // A user is selected first so that the fields hold something that Add must clear.
    Select("zed");
    Click(page, IDC_USER_ADD);
    // No record is tied to the edit until OK accepts it, so a refused or cancelled new user takes
    // up no slot.
    EXPECT_EQ(page.m_pCurrent, nullptr);
    EXPECT_TRUE(Enabled(page, IDC_USER_OK));
    EXPECT_FALSE(Enabled(page, IDC_USER_ADD));
    EXPECT_EQ(Text(::GetDlgItem(page.GetSafeHwnd(), IDC_USER_ID)), "") << "the fields are emptied";
    Type(IDC_USER_ID, "bob");
    Type(IDC_USER_PASSWORD, "pass1234");
    Type(IDC_USER_CONFIRM, "pass1234");
    // Index 1 is User, sent as priority 3.
    page.m_comboPriority.SetCurSel(1);
    CScriptedMessageBoxes boxes;
    Click(page, IDC_USER_OK);
    EXPECT_TRUE(boxes.calls.empty());
    auto sent = SetUsers();
    ASSERT_EQ(sent.size(), 1u);
    // The message's parameter is the slot number.
    EXPECT_EQ(sent[0].parameter, 2) << "lowest free slot, not the list's order";
    EXPECT_EQ(Plain(sent[0]), Wire("bob", "pass1234", 3));
    // The sheet's own record and the list change as soon as the edit is sent, without a reply from
    // the recorder.
    EXPECT_STREQ(sheet->m_userRecords[2].szUserId, "bob");
    EXPECT_EQ(sheet->m_userRecords[2].byPriority, 3);
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"admin", "amy", "bob", "zed"}));
    EXPECT_EQ(page.m_list.GetNextItem(-1, LVNI_SELECTED), RowOf("bob")) << "the new row is selected";
    EXPECT_TRUE(Enabled(page, IDC_USER_ADD)) << "back to browsing";
}

TEST_F(InfoSheetTest, RefusedEditsShowTheirMessageAndSendNothing)
{
    // The focus is the control that must hold the input after the message, or 0 where the row does
    // not check it.
    struct Case {
        const char* what;
        const char* select;  // nullptr: a new user
        const char *id, *pw, *confirm;
        const char* message;
        int focus;
    };
    const Case cases[] = {
        {"empty id", nullptr, "", "pw", "pw", "Input the User ID or password!", 0},
        {"empty password", nullptr, "bob", "", "", "Input the User ID or password!", 0},
        {"confirmation differs by one", nullptr, "bob", "secret1", "secret2", "Confirm the User password!",
         IDC_USER_CONFIRM},
        {"an id that exists", nullptr, "amy", "pw", "pw", "This ID was already used in other user!", 0},
        {"renamed to another's id", "zed", "amy", "zz", "zz", "This ID was already used in other user!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet is opened once, by the first row, and the rest go on with the same window.
        // Each row therefore has to end in browsing.
        if (!sheet->GetSafeHwnd())
            OpenUsers(kThreeUsers);
        CUserPage& page = *sheet->m_pUserPage;
        if (c.select) {
            Select(c.select);
            Click(page, IDC_USER_EDIT);
        } else {
            Click(page, IDC_USER_ADD);
        }
        Type(IDC_USER_ID, c.id);
        Type(IDC_USER_PASSWORD, c.pw);
        Type(IDC_USER_CONFIRM, c.confirm);
        // A fresh recorder for each row, so that exactly one box is expected every time.
        CScriptedMessageBoxes boxes;
        Click(page, IDC_USER_OK);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_STREQ((LPCSTR)boxes.calls[0].text, c.message);
        EXPECT_STREQ((LPCSTR)boxes.calls[0].caption, "Warning");
        EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        if (c.focus) {
            EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), c.focus);
        }
        EXPECT_TRUE(Enabled(page, IDC_USER_OK)) << "still editing";
        // Nothing is cleared between rows, so this also covers the rows before.
        EXPECT_TRUE(SetUsers().empty());
        if (!c.select) {
            EXPECT_EQ(page.m_pCurrent, nullptr) << "no slot taken by a refused new user";
        }
        // Leaves the edit so that the next row can press Add or Edit again.
        Click(page, IDC_USER_CANCEL);
        EXPECT_TRUE(Enabled(page, IDC_USER_ADD));
    }
}

TEST_F(InfoSheetTest, SameIdAgainAndIdsDifferingInCaseAreAccepted)
{
    OpenUsers(kThreeUsers);
    CUserPage& page = *sheet->m_pUserPage;
    Select("amy");
    Click(page, IDC_USER_EDIT);
    // The id and priority are left as they were, so the user's own id must not count as already
    // taken.
    Type(IDC_USER_PASSWORD, "new");
    Type(IDC_USER_CONFIRM, "new");
    CScriptedMessageBoxes boxes;
    Click(page, IDC_USER_OK);
    Click(page, IDC_USER_ADD);
    // Ids are compared with letter case, so "Amy" is a new user and goes into the free slot 2
    // while "amy" stays in slot 3.
    Type(IDC_USER_ID, "Amy");
    Type(IDC_USER_PASSWORD, "x");
    Type(IDC_USER_CONFIRM, "x");
    page.m_comboPriority.SetCurSel(0);
    Click(page, IDC_USER_OK);
    EXPECT_TRUE(boxes.calls.empty());
    auto sent = SetUsers();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].parameter, 3);
    EXPECT_EQ(Plain(sent[0]), Wire("amy", "new", 2));
    EXPECT_EQ(sent[1].parameter, 2);
    EXPECT_EQ(Plain(sent[1]), Wire("Amy", "x", 2));
}

TEST_F(InfoSheetTest, TheAdministratorKeepsIdAndPriority)
{
    OpenUsers(kThreeUsers);
    CUserPage& page = *sheet->m_pUserPage;
    Select("admin");
    Click(page, IDC_USER_EDIT);
    // The id and priority of slot 0 are fixed, so the focus goes to the password, the first field
    // that can be changed.
    EXPECT_FALSE(Enabled(page, IDC_USER_ID));
    EXPECT_FALSE(Enabled(page, IDC_USER_PRIORITY));
    EXPECT_TRUE(Enabled(page, IDC_USER_PASSWORD));
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_USER_PASSWORD);
    Type(IDC_USER_PASSWORD, "9999");
    Type(IDC_USER_CONFIRM, "9999");
    Click(page, IDC_USER_OK);
    auto sent = SetUsers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter, 0);
    // The record still carries the id and priority 1, although neither could be edited: a message
    // holds the whole user, not just what changed.
    EXPECT_EQ(Plain(sent[0]), Wire("admin", "9999", 1));
}

TEST_F(InfoSheetTest, DeleteAsksAndSendsAZeroRecordButNeverForTheAdministrator)
{
    OpenUsers(kThreeUsers);
    CUserPage& page = *sheet->m_pUserPage;
    {
        // Each block has its own scripted boxes, so the calls are counted from zero and an answer
        // cannot reach a later block.
        CScriptedMessageBoxes boxes;
        Select("admin");
        Click(page, IDC_USER_DELETE);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_STREQ((LPCSTR)boxes.calls[0].text, "Unable to delete the 'admin'!");
    }
    {
        CScriptedMessageBoxes boxes;
        // The answer is set before the click because the box is asked for and answered while the
        // click is being handled.
        boxes.Answer(IDNO);
        Select("zed");
        Click(page, IDC_USER_DELETE);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_STREQ((LPCSTR)boxes.calls[0].text, "Are you sure you want to delete?");
        EXPECT_STREQ((LPCSTR)boxes.calls[0].caption, "Question");
        // The low four bits of the type hold the set of buttons.
        EXPECT_EQ(boxes.calls[0].type & 0xF, UINT(MB_YESNO));
    }
    // Neither the refusal for the administrator nor the answer No may send anything or remove a
    // row.
    EXPECT_TRUE(SetUsers().empty());
    EXPECT_EQ(Rows(0).size(), 3u);
    {
        CScriptedMessageBoxes boxes;
        boxes.Answer(IDYES);
        Select("zed");
        Click(page, IDC_USER_DELETE);
    }
    auto sent = SetUsers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter, 1);
    // Deleting has no command of its own here: it sends an all-zero user to the slot, and it goes
    // through the cipher like any other record.
    EXPECT_EQ(Plain(sent[0]), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"admin", "amy"}));
    // Priority 0 makes the slot free again, while its number stays so that a later user can be
    // stored there.
    EXPECT_EQ(sheet->m_userRecords[1].byPriority, 0);
    EXPECT_EQ(sheet->m_userRecords[1].bySlot, 1);
    EXPECT_EQ(page.m_pCurrent, nullptr);
    EXPECT_TRUE(Enabled(page, IDC_USER_ADD));
}

TEST_F(InfoSheetTest, SixteenUsersRefuseAnotherAndNoUsersBeforeTheListArrives)
{
    ASSERT_TRUE(sheet->Create(&owner));
    CUserPage& page = *sheet->m_pUserPage;
    EXPECT_FALSE(Enabled(page, IDC_USER_ADD)) << "slots unknown before the recorder's list";
    // The command reaches the handler although the button is disabled, so the handler has to
    // refuse by itself.
    Click(page, IDC_USER_ADD);
    EXPECT_FALSE(Enabled(page, IDC_USER_OK));
    std::vector<std::pair<int, std::vector<uint8_t>>> users;
    // Ids u0 to u15 fill all the slots, with the administrator in slot 0.
    for (int i = 0; i < 16; ++i)
        users.push_back({i, Wire("u" + std::to_string(i), "p", i == 0 ? 1 : 3)});
    ArriveUsers(users);
    CScriptedMessageBoxes boxes;
    Click(page, IDC_USER_ADD);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ((LPCSTR)boxes.calls[0].text, "Unable to register over 16 persons!");
    // The check for a free slot comes before editing begins, so the page stays in browsing and OK
    // stays off.
    EXPECT_TRUE(Enabled(page, IDC_USER_ADD)) << "still browsing";
    EXPECT_FALSE(Enabled(page, IDC_USER_OK));
}

TEST_F(InfoSheetTest, EditsStopAtEightCharacters)
{
    // Eight is the width of the id and password fields in the 20-byte record, so what is typed
    // always fits.
    OpenUsers(kThreeUsers);
    for (int id : {IDC_USER_ID, IDC_USER_PASSWORD, IDC_USER_CONFIRM})
        EXPECT_EQ(sheet->m_pUserPage->SendDlgItemMessage(id, EM_GETLIMITTEXT, 0, 0), 8) << id;
}

// ---- the log page against a recorder log the test holds ----------------------------------------------------

// A recorder's log of `count` records, answering each CMD_LOG_PAGE as the control connection passes it on.
struct LogRecorder {
    int count;
    // A page is empty when its first record lies past the end of the log or the page lies outside
    // the ring. With 20 records page 2 starts at 16 and holds some, and page 3 starts at 24 and is
    // empty.
    bool Empty(int page) const { return page * 8 >= count || page >= 2048; }
    std::vector<uint8_t> Page(int page) const
    {
        std::vector<uint8_t> out(512, 0);
        for (int i = 0; i < 8; ++i) {
            int k = page * 8 + i;
            // The last page may be partly filled; the rest of its records stay zero, which marks
            // them as empty.
            if (k >= count)
                break;
            uint8_t* r = out.data() + 64 * i;
            // The kind sits in the top four bits of the record's first word and cycles through 1
            // to 4. It is never 0, which would make the record empty.
            r[3] = uint8_t((k % 4 + 1) << 4);
            // Record k is stamped k seconds after midnight, so its time follows from its number:
            // 3661 gives 01:01:01.
            const uint16_t f[6] = {2026, 12, 18, uint16_t(k / 3600), uint16_t(k / 60 % 60), uint16_t(k % 60)};
            std::memcpy(r + 4, f, sizeof f);
            std::snprintf(reinterpret_cast<char*>(r + 18), 46, "event %d", k);
        }
        return out;
    }
    // The last page holding a record: 20 records give 19 >> 3 = 2, and 20000 give 2499, which is
    // outside the ring.
    uint32_t Newest() const { return uint32_t(count - 1) >> 3; }
};

class LogPageTest : public InfoSheetTest {
protected:
    // The newest page as it arrives after the user list, then the log page shown.
    void OpenLog(int count)
    {
        log.count = count;
        ASSERT_TRUE(sheet->Create(&owner));
        // Set apart from Deliver, which returns early when the newest page is outside the ring and
        // would then leave this number unset.
        sheet->m_logBuffer.nNewestPage = log.Newest();
        Deliver(int(log.Newest()));
        // Must be set before the page is shown: then it lists the buffer and is idle. Without it
        // the page would go on waiting for the newest page.
        sheet->m_bLogAnswered = TRUE;  // as the view marks it, whichever page is shown
        ASSERT_TRUE(sheet->SetActivePage(1));
        ASSERT_NE(sheet->m_pLogPage->GetSafeHwnd(), nullptr);
        // Requests made up to here count as answered, so Serve deals just with what the test
        // triggers.
        served = Requests().size();
    }
    void Deliver(int page)
    {
        // An empty reply leaves the buffer as it was. The page shown and its number stay valid,
        // and the next step is counted from them.
        if (log.Empty(page))
            return;
        sheet->m_logBuffer.nCurrentPage = uint32_t(page);
        sheet->m_logBuffer.nNewestPage = log.Newest();
        auto bytes = log.Page(page);
        std::memcpy(sheet->m_logBuffer.records, bytes.data(), 512);
    }
    // Answers every request the page makes until it makes none; the pages asked for, in order.
    std::vector<int> Serve()
    {
        std::vector<int> asked;
        // The longest walk in these tests takes 2049 requests, so the limit is reached only by one
        // that does not end.
        for (int guard = 0; guard < 4200; ++guard) {
            auto r = Requests();
            if (r.size() <= served)
                break;
            // Counted as answered before the reply is handed over, because the handler may send
            // the next request at once. The next round then finds it.
            int page = r[served++];
            asked.push_back(page);
            bool empty = log.Empty(page);
            Deliver(page);
            sheet->m_pLogPage->OnLogResponse(empty ? 0 : 1);
        }
        return asked;
    }
    std::vector<int> Requests()
    {
        std::vector<int> out;
        for (auto& s : socket.sent)
            if (s.command == 0x010B)
                out.push_back(s.parameter / 8);
        return out;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        CListCtrl& list = sheet->m_pLogPage->m_list;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemText(i, 1).GetString());
        return out;
    }
    // One digit for each button in the order first, previous, next, last: "1100" means back is on
    // and forward is off.
    std::string Buttons()
    {
        std::string s;
        for (int id : {IDC_LOG_FIRST, IDC_LOG_PREV, IDC_LOG_NEXT, IDC_LOG_LAST})
            s += Enabled(*sheet->m_pLogPage, id) ? '1' : '0';
        return s;
    }

    LogRecorder log{0};
    size_t served = 0;  // requests answered so far
};

TEST_F(LogPageTest, ShownFirstWithTheNewestPage)
{
    OpenLog(20);
    CLogPage& page = *sheet->m_pLogPage;
    EXPECT_EQ(page.m_nState, LOG_IDLE);
    // 20 records end on page 2, which holds records 16 to 19 and four empty ones.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"event 16", "event 17", "event 18", "event 19"}));
    EXPECT_EQ(page.m_list.GetItemText(0, 0), "2026/12/18  00:00:16") << "two spaces between date and time";
    EXPECT_EQ(Buttons(), "1100");
    EXPECT_EQ(page.m_list.GetColumnWidth(0), 150);
    EXPECT_EQ(page.m_list.GetColumnWidth(1), 500);
    EXPECT_EQ(Text(::GetDlgItem(page.GetSafeHwnd(), IDC_LOG_SAVE)), "Save");
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    // Row 1 is event 17, whose kind is 17 % 4 + 1 = 2; the image is one less, 1.
    item.iItem = 1;
    ASSERT_TRUE(page.m_list.SendMessage(LVM_GETITEMA, 0, (LPARAM)&item));
    EXPECT_EQ(item.iImage, 17 % 4) << "the event kind's icon";
}

// The Save button as the screen shows it: its text stands out from the face, is all that is drawn on it, and
// fits inside it, in each language.
TEST_F(LogPageTest, SaveButtonShowsItsTextLegiblyAndNothingElse)
{
    OpenLog(20);
    // The sheet is brought to the front of all windows because the check reads pixels from the
    // screen, where another window could cover the button.
    CLogPage& page = *sheet->m_pLogPage;
    ::SetWindowPos(sheet->m_hWnd, HWND_TOPMOST, 100, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    HWND save = ::GetDlgItem(page.GetSafeHwnd(), IDC_LOG_SAVE);
    ASSERT_NE(save, nullptr);
    // English, German, Italian and Polish: the text's width changes with the language while the
    // button must still hold it.
    for (unsigned language : {1033u, 1031u, 1040u, 1045u}) {
        SCOPED_TRACE(language);
        settings.uiLanguage = language;
        // Loads the texts again in the language just set; the open page would otherwise keep the
        // old ones.
        page.SetTexts();
        ::InvalidateRect(save, nullptr, TRUE);
        ::UpdateWindow(save);
        // Lets waiting messages run so that the new text is on the screen before the shot.
        PumpFor(100);
        const screenprobe::Shot shot = screenprobe::Take(save);
        // Brightness from 0 to 255, with weights for red, green and blue that add up to 1000.
        auto lum = [](uint32_t rgb) {
            return (299 * int(rgb >> 16) + 587 * int((rgb >> 8) & 0xFF) + 114 * int(rgb & 0xFF)) / 1000;
        };
        // The face: the colour of most of the button's inside.
        std::map<uint32_t, int> colours;
        // The outer four pixels are left out so that the border does not count as face.
        for (int y = 4; y < shot.h - 4; ++y)
            for (int x = 4; x < shot.w - 4; ++x)
                ++colours[shot.at(x, y)];
        uint32_t face = 0;
        int most = 0;
        for (auto& c : colours)
            if (c.second > most)
                most = c.second, face = c.first;
        // Ink: what stands out from the face by a clear margin.
        int ink = 0, left = shot.w, right = -1;
        // Searched one pixel further out than the face, so that text running up to the edge is
        // seen and fails the edge checks below.
        for (int y = 3; y < shot.h - 3; ++y)
            for (int x = 3; x < shot.w - 3; ++x)
                if (std::abs(lum(shot.at(x, y)) - lum(face)) > 90) {
                    ++ink;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Asserted before measuring: without ink the left and right limits keep their starting
        // values and mean nothing.
        ASSERT_GT(ink, 15) << "no legible text";
        // The ink is the text's own width: no picture beside or under it, and nothing cut at an edge.
        HDC dc = ::GetDC(save);
        // The text is measured in the button's own font, since the device context starts with
        // another one. The old font goes back before the context is released.
        HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)::SendMessageA(save, WM_GETFONT, 0, 0));
        const std::string text = Text(save);
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(save, dc);
        // Inside the box the centred text takes, and most of its width: no picture beside or under it.
        const int boxLeft = (shot.w - extent.cx) / 2;
        EXPECT_GE(left, boxLeft - 1) << text;
        EXPECT_LE(right, boxLeft + extent.cx + 1) << text;
        // At least three quarters of the measured width must be ink: a text 40 pixels wide needs
        // 30.
        EXPECT_GE(4 * (right - left + 1), 3 * extent.cx) << text;
        // Nothing cut at an edge.
        EXPECT_GT(left, 3) << text;
        EXPECT_LT(right, shot.w - 4) << text;
    }
}

TEST_F(LogPageTest, ShownBeforeTheFirstReplyTheNewestPageStillComes)
{
    // OpenLog is not used here because it delivers the newest page before the log page is shown,
    // and this test needs the reverse.
    log.count = 20;
    ASSERT_TRUE(sheet->Create(&owner));
    ASSERT_TRUE(sheet->SetActivePage(1));
    CLogPage& page = *sheet->m_pLogPage;
    EXPECT_EQ(page.m_nState, LOG_LAST) << "still waiting for the newest page";
    Deliver(int(log.Newest()));
    // Marked as answered before the page is told, in the same order as a reply arriving through
    // the view.
    sheet->m_bLogAnswered = TRUE;
    page.OnLogResponse(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"event 16", "event 17", "event 18", "event 19"}));
    EXPECT_EQ(Buttons(), "1100");
    // Shown again later with a list: nothing is asked or changed.
    ASSERT_TRUE(sheet->SetActivePage(0));
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(Texts().size(), 4u);
    // The log page has asked for nothing at all, not even when it was first shown: it waits for a
    // page that is already on its way.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(LogPageTest, WalkingToBothEndsOfAnUnwrappedLog)
{
    struct Step {
        int button;
        std::vector<int> asked;
        std::string first, buttons;
    };
    // The last page starts at event 24 and holds six records. The steps below depend on each
    // other, each one starting from the page the one before it left.
    OpenLog(30);  // pages 0-3
    const Step steps[] = {
        {IDC_LOG_FIRST, {4, 0}, "event 0", "0011"},
        {IDC_LOG_PREV, {2047}, "event 0", "0011"},  // an empty page: the list keeps page 0
        {IDC_LOG_NEXT, {1}, "event 8", "1111"},
        {IDC_LOG_PREV, {0}, "event 0", "1111"},
        {IDC_LOG_LAST, {3}, "event 24", "1100"},
        {IDC_LOG_NEXT, {4}, "event 24", "1100"},  // past the newest: empty, forward off
        {IDC_LOG_PREV, {2}, "event 16", "1111"},
        {IDC_LOG_NEXT, {3}, "event 24", "1100"},  // reaching the newest
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        Click(*sheet->m_pLogPage, s.button);
        // Clicking just sends the first request. The list and buttons are final once Serve has
        // answered all that follow, such as page 4 and then page 0 for First.
        EXPECT_EQ(Serve(), s.asked);
        ASSERT_FALSE(Texts().empty());
        EXPECT_EQ(Texts().front(), s.first);
        EXPECT_EQ(Buttons(), s.buttons);
        EXPECT_EQ(sheet->m_pLogPage->m_nState, LOG_IDLE);
    }
}

TEST_F(LogPageTest, ButtonsDoNothingWhileARequestIsOutstanding)
{
    OpenLog(30);
    // No reply is served, so the request for page 4 stays open and both later clicks must be
    // dropped. The clicks reach the handler whether the buttons are enabled or not.
    Click(*sheet->m_pLogPage, IDC_LOG_FIRST);
    Click(*sheet->m_pLogPage, IDC_LOG_NEXT);
    Click(*sheet->m_pLogPage, IDC_LOG_LAST);
    EXPECT_EQ(Requests(), (std::vector<int>{4}));
}

TEST_F(LogPageTest, ASinglePageAndAnEmptyLog)
{
    OpenLog(5);
    Click(*sheet->m_pLogPage, IDC_LOG_FIRST);
    // Page 1 is empty, which shows that the log has not wrapped, and page 0 then turns out to be
    // the newest as well, so both directions are switched off.
    EXPECT_EQ(Serve(), (std::vector<int>{1, 0}));
    EXPECT_EQ(Texts().size(), 5u);
    EXPECT_EQ(Buttons(), "0000") << "the page is the oldest and the newest";
}

// The list pages as they go: the records of a page in its order, empty ones left out.
TEST_F(LogPageTest, EmptyRecordsAreNotListed)
{
    // The page comes with three records and five zeroed ones; only the three may take up rows.
    OpenLog(3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"event 0", "event 1", "event 2"}));
}

std::string TempDir()
{
    char buf[MAX_PATH] = {};
    // The path ends in a backslash, so file names can be appended directly.
    GetTempPathA(MAX_PATH, buf);
    return buf;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the CR LF pairs as they were written, so the line ends are compared too.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Presses Save with the dialog answered by `chosen`.
void SaveAs(CLogPage& page, const std::string& chosen)
{
    // Armed before the click because the file dialog is modal: the click does not return until the
    // timer has answered it.
    const UINT_PTR timer = FileDialogDriver::Arm(chosen);
    Click(page, IDC_LOG_SAVE);
    KillTimer(nullptr, timer);
}

std::string ExpectedExport(const LogRecorder& log, int from, int to)
{
    std::string out;
    char line[96];
    // Records from `from` up to but not including `to`. Each time is worked out from the record's
    // number, as the recorder does it.
    for (int k = from; k < to; ++k) {
        std::snprintf(line, sizeof line, "2026/12/18 %02d:%02d:%02d  event %d\r\n", k / 3600, k / 60 % 60, k % 60, k);
        out += line;
    }
    (void)log;
    return out;
}

TEST_F(LogPageTest, SaveWritesTheWholeLogOldestFirstUnderTheLogExtension)
{
    OpenLog(30);
    const std::string dir = TempDir();
    ASSERT_TRUE(App().WriteProfileString("Settings", "Download", dir.c_str()));
    // A file left by an earlier run must not pass for this run's output.
    DeleteFileA((dir + "events.log").c_str());
    SaveAs(*sheet->m_pLogPage, dir + "events.txt");
    ASSERT_TRUE(FileDialogDriver::answered);
    EXPECT_EQ(FileDialogDriver::shownName, "North_ Gate@Event.log") << "the site's name made safe";
    EXPECT_EQ(FileDialogDriver::shownFilter, "Quarvello Log Files");
    // The click has sent just the first request, so the save is still running and the file is open
    // until Serve has brought all the pages.
    EXPECT_TRUE(sheet->m_bBusy) << "the wait cursor while the walk runs";
    EXPECT_EQ(Serve(), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_FALSE(sheet->m_bBusy);
    EXPECT_EQ(sheet->m_pLogPage->m_pSaveFile, nullptr) << "closed at the newest page";
    EXPECT_EQ(ReadFile(dir + "events.log"), ExpectedExport(log, 0, 30));
    // The chosen ending .txt is replaced, not added to, and no file is left under the chosen name.
    EXPECT_EQ(GetFileAttributesA((dir + "events.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Texts().front(), "event 24") << "the newest page shown at the end";
    EXPECT_EQ(Buttons(), "1100");
}

// A recorder that counts more records than its ring holds: the newest page it names is never reached, and the
// save still ends after one round of the ring, every record written once.
TEST_F(LogPageTest, SaveAgainstACountBeyondTheRingEndsAfterOneRound)
{
    // 20000 records put the newest page at 2499, outside the ring, so no page arrives before Save
    // and the buffer holds just the newest page's number.
    OpenLog(20000);
    const std::string dir = TempDir();
    DeleteFileA((dir + "ring.log").c_str());
    SaveAs(*sheet->m_pLogPage, dir + "ring.log");
    ASSERT_TRUE(FileDialogDriver::answered);
    const std::vector<int> asked = Serve();
    // One request for page 2500, which is empty, and then one for each of the 2048 ring pages.
    ASSERT_EQ(asked.size(), size_t(1 + LOG_RING_PAGES));
    EXPECT_EQ(asked.front(), 2500) << "the page after the newest, outside the ring";
    EXPECT_EQ(asked.back(), LOG_RING_PAGES - 1);
    EXPECT_EQ(sheet->m_pLogPage->m_pSaveFile, nullptr);
    EXPECT_EQ(sheet->m_pLogPage->m_nState, LOG_IDLE);
    EXPECT_FALSE(sheet->m_bBusy);
    // The file holds 2048 * 8 = 16384 records, not the 20000 the recorder counts.
    EXPECT_EQ(ReadFile(dir + "ring.log"), ExpectedExport(log, 0, LOG_RING_PAGES * 8));
    EXPECT_EQ(Texts().front(), "event 16376") << "the last page written is shown";
}

TEST_F(LogPageTest, SaveOfAFileThatCannotBeCreatedSaysSoAndSendsNothing)
{
    OpenLog(30);
    // Remembered before Save, so that the comparison afterwards shows whether the failed save sent
    // a request.
    const size_t before = Requests().size();
    CScriptedMessageBoxes boxes;
    // The folder does not exist, so opening the file fails after the dialog has already been
    // accepted.
    SaveAs(*sheet->m_pLogPage, TempDir() + "no-such-dir\\events.log");
    ASSERT_TRUE(FileDialogDriver::answered);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ((LPCSTR)boxes.calls[0].text, "Fail to open the file!");
    EXPECT_STREQ((LPCSTR)boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_EQ(Requests().size(), before);
    // The file is opened before the walk starts, so a failure leaves the page idle and ready for
    // the next button.
    EXPECT_EQ(sheet->m_pLogPage->m_nState, LOG_IDLE);
    EXPECT_FALSE(sheet->m_bBusy);
}

}  // namespace
