// The site page on real windows: the order of its OK checks with their messages and focus, the record it writes,
// browse and edit modes, the 1,024-site limit, and the groups following a deleted or moved site.
#include "sheet_test_util.h"

using namespace sheet_test;

namespace {

// Drives the site page through its real controls and compares the outcome in three places: the
// recorded message boxes, the state and focus of the controls, and the records in the sheet's
// lists. Open builds a new sheet over given records, Fill types into the fields, and Click sends
// its message synchronously, so a result can be read on the next line. Sites and Groups return
// copies of the lists, so they must be called again after each change. A new Open destroys the
// sheet before it, and with it the window handle and page reference a test took earlier.
class SitePageTest : public SheetFixture {
protected:
    HWND Open(const std::vector<SiteRecord>& sites, const std::vector<GroupRecord>& groups)
    {
        // Each opening starts from an empty store: the last sheet's file goes first.
        sheet.reset();
        DeleteFileA(ConfigPath().c_str());
        // The third argument picks the page the sheet opens on: 1 here, 0 in the system page's
        // tests. The records are added between the constructor and Create, so the page finds them
        // when it fills its list.
        sheet = std::make_unique<CConfigurationSheet>("", &owner, 1, &host);
        AddRecords(*sheet, sites, groups);
        EXPECT_TRUE(sheet->Create(&owner));
        DispatchWaiting();
        return sheet->m_pSitePage->m_hWnd;
    }
    CSitePage& Page() { return *sheet->m_pSitePage; }
    void Fill(HWND page, const char* name, uint32_t address, const char* user, const char* pass)
    {
        Type(page, IDC_SITE_NAME, name);
        SetAddress(page, address);
        Type(page, IDC_SITE_USER_ID, user);
        Type(page, IDC_SITE_PASSWORD, pass);
    }

    CScriptedMessageBoxes boxes;
};

const std::string k31(31, 'N');
// Differs from k31 in its 32nd character alone. The name field takes 32 characters but a record
// keeps 31, so both names are equal once stored.
const std::string k32 = k31 + 'X';

TEST_F(SitePageTest, OkChecksComeInTheirOrderWithMessageAndFocus)
{
    struct Case {
        const char* what;
        bool edit;  // edit "Gate" instead of adding
        std::string name;
        uint32_t address;
        const char* user;
        const char* pass;
        const char* message;  // nullptr: accepted
        // The control that must have the focus after OK: the field to mend after a refusal, or the
        // list once the page is back in browse mode.
        int focus;
    } cases[] = {
        {"empty name", false, "", Ip(10, 0, 0, 9), "u", "p", "Input the site name or IP address!", IDC_SITE_NAME},
        {"blank address", false, "New", 0, "u", "p", "Input the site name or IP address!", IDC_SITE_NAME},
        {"zero before user", false, "", 0, "", "", "Input the site name or IP address!", IDC_SITE_NAME},
        {"empty user", false, "New", Ip(10, 0, 0, 9), "", "p", "Input the site ID or Password!", IDC_SITE_USER_ID},
        {"empty password", false, "New", Ip(10, 0, 0, 9), "u", "", "Input the site ID or Password!", IDC_SITE_USER_ID},
        {"group name before site checks", false, "Lobby", Ip(10, 0, 0, 1), "u", "p",
         "This name was already used in the other group!", IDC_SITE_NAME},
        {"site name", false, "Gate", Ip(10, 0, 0, 9), "u", "p",
         "This name or IP address was already used in the other site!", IDC_SITE_NAME},
        {"site address", false, "New", Ip(10, 0, 0, 2), "u", "p",
         "This name or IP address was already used in the other site!", IDC_SITE_NAME},
        // A 32-character name is stored as its first 31: that is another site's name.
        {"cut name equals a site", false, k32, Ip(10, 0, 0, 9), "u", "p",
         "This name or IP address was already used in the other site!", IDC_SITE_NAME},
        {"cut name equals a group", false, "G" + k32.substr(1), Ip(10, 0, 0, 9), "u", "p",
         "This name was already used in the other group!", IDC_SITE_NAME},
        {"edit to another site's address", true, "Gate", Ip(10, 0, 0, 2), "u", "p",
         "This name or IP address was already used in the other site!", IDC_SITE_NAME},
        {"edit keeping name and address", true, "Gate", Ip(10, 0, 0, 1), "u2", "p2", nullptr, IDC_SITE_LIST},
    };
    // One opening for all cases: a refusal changes nothing, and Cancel leaves edit mode; the accepted case is last.
    HWND page = Open({Site("Gate", Ip(10, 0, 0, 1)), Site("Yard", Ip(10, 0, 0, 2)), Site(k31.c_str(), Ip(10, 0, 0, 3))},
                     {Group("Lobby"), Group(("G" + k31.substr(1)).c_str())});
    // A copy by value, so it keeps the old contents even if the page changes a record in place.
    const auto before = Sites(*sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.edit) {
            // Edit works on the selected row, so Gate must be selected before the click.
            SelectItem(Page().m_listSites, FindItem(Page().m_listSites, "Gate"));
            Click(page, IDC_SITE_EDIT);
        } else {
            Click(page, IDC_SITE_ADD);
        }
        // Both ways into edit mode must lock the list, or the selection could change under a
        // half-typed record.
        EXPECT_FALSE(Enabled(page, IDC_SITE_LIST));
        EXPECT_TRUE(Enabled(page, IDC_SITE_OK));
        EXPECT_EQ(FocusId(), IDC_SITE_NAME);
        Fill(page, c.name.c_str(), c.address, c.user, c.pass);
        boxes.calls.clear();
        Click(page, IDC_SITE_OK);
        // The simulated click gives the focus to the OK button first, so finding it elsewhere
        // shows that the handler moved it.
        EXPECT_EQ(FocusId(), c.focus);
        if (!c.message) {
            EXPECT_TRUE(boxes.calls.empty()) << (boxes.calls.empty() ? "" : (LPCSTR)boxes.calls[0].text);
            EXPECT_TRUE(Enabled(page, IDC_SITE_LIST));
            continue;
        }
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_STREQ(boxes.calls[0].text, c.message);
        EXPECT_STREQ(boxes.calls[0].caption, "Warning");
        EXPECT_EQ(boxes.calls[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(boxes.calls[0].hOwner, owner.m_hWnd);  // the main view owns them
        // Still in edit mode, the fields as typed, nothing stored.
        EXPECT_FALSE(Enabled(page, IDC_SITE_LIST));
        // For k32 the field must still show all 32 characters: the cut to 31 is made for the
        // checks and the store, not on screen.
        EXPECT_STREQ(Text(page, IDC_SITE_NAME), c.name.c_str());
        const auto after = Sites(*sheet);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(std::memcmp(&after[i], &before[i], 64), 0);
        // Without this the next case would begin in edit mode instead of from a free list.
        Click(page, IDC_SITE_CANCEL);
        EXPECT_TRUE(Enabled(page, IDC_SITE_LIST));
    }
    // The accepted edit kept the record in its place with the new user id and password.
    const auto after = Sites(*sheet);
    // Still three records: the edit changed Gate at index 0 and did not append a second one.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_STREQ(after[0].name, "Gate");
    EXPECT_STREQ(after[0].userId, "u2");
    EXPECT_STREQ(after[0].password, "p2");
}

TEST_F(SitePageTest, AcceptedSiteIsWrittenWholeSortedInAndSelected)
{
    HWND page = Open({Site("Mill", Ip(10, 0, 0, 1))}, {});
    Click(page, IDC_SITE_ADD);
    EXPECT_STREQ(Text(page, IDC_SITE_NAME), "");
    // One more than the 31 characters a record keeps, which is why a typed name can need cutting.
    EXPECT_EQ(::SendDlgItemMessageA(page, IDC_SITE_NAME, EM_GETLIMITTEXT, 0, 0), 32);
    EXPECT_EQ(::SendDlgItemMessageA(page, IDC_SITE_USER_ID, EM_GETLIMITTEXT, 0, 0), 8);
    Fill(page, k32.c_str(), Ip(192, 168, 1, 10), "operator", "pass1234");
    // CheckDlgButton changes just the button it is given, so both halves of each pair are set by
    // hand.
    Check(page, IDC_SITE_UDP, false);
    Check(page, IDC_SITE_TCP, true);
    Check(page, IDC_SITE_NTSC, false);
    Check(page, IDC_SITE_PAL, true);
    Click(page, IDC_SITE_OK);
    ASSERT_TRUE(boxes.calls.empty());

    const auto sites = Sites(*sheet);
    ASSERT_EQ(sites.size(), 2u);
    // Starts as zeros, so the whole comparison below also demands a zero after the 31 name
    // characters and in each byte the test does not set.
    SiteRecord expected{};
    std::memcpy(expected.name, k31.data(), 31);
    expected.address = Ip(192, 168, 1, 10);
    std::memcpy(expected.userId, "operator", 8);
    std::memcpy(expected.password, "pass1234", 8);
    expected.protocol = PROTOCOL_TCP;
    expected.videoMode = VIDEO_PAL;
    EXPECT_EQ(std::memcmp(&sites[1], &expected, 64), 0);

    // Sorted by name ("M" before "N..."), the new one selected, its address padded per octet.
    CListCtrl& list = Page().m_listSites;
    EXPECT_STREQ(list.GetItemText(0, 0), "Mill");
    EXPECT_STREQ(list.GetItemText(1, 0), k31.c_str());
    // Each octet is padded with spaces to three places: 1 becomes two spaces and "1", 10 one space
    // and "10".
    EXPECT_STREQ(list.GetItemText(1, 1), "192.168.  1. 10");
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_TRUE(Enabled(page, IDC_SITE_EDIT));
    // The fields are locked again although the new record is shown in them; Edit is the way back
    // in.
    EXPECT_FALSE(Enabled(page, IDC_SITE_NAME));

    // Renamed, it moves in the list and stays selected; Cancel of a later edit restores the display.
    Click(page, IDC_SITE_EDIT);
    Type(page, IDC_SITE_NAME, "Alpha");
    Click(page, IDC_SITE_OK);
    EXPECT_STREQ(list.GetItemText(0, 0), "Alpha");
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED));
    // The list row moved from 1 to 0, but renaming neither added nor removed a record.
    EXPECT_EQ(Sites(*sheet).size(), 2u);
    EXPECT_STREQ(Sites(*sheet)[1].name, "Alpha");  // edited in place, the store's order kept
    Click(page, IDC_SITE_EDIT);
    Type(page, IDC_SITE_NAME, "Changed");
    Click(page, IDC_SITE_CANCEL);
    EXPECT_STREQ(Text(page, IDC_SITE_NAME), "Alpha");
    EXPECT_STREQ(Sites(*sheet)[1].name, "Alpha");
    EXPECT_EQ(FocusId(), IDC_SITE_LIST);
}

TEST_F(SitePageTest, TheSiteLimitRefusesAddAndLeavesTheFields)
{
    std::vector<SiteRecord> many;
    // One short of the limit, so that the next Add reaches it exactly. Splitting i over two octets
    // keeps the addresses apart: i = 300 gives 10.1.1.44.
    for (int i = 0; i < MAX_SITES - 1; ++i)
        many.push_back(Site(("S" + std::to_string(i)).c_str(), Ip(10, 1, i / 256, i % 256)));
    HWND page = Open(many, {});
    Click(page, IDC_SITE_ADD);
    Fill(page, "Last", Ip(10, 9, 9, 9), "u", "p");
    Click(page, IDC_SITE_OK);
    ASSERT_TRUE(boxes.calls.empty());
    // The limit is inclusive: the site that makes the count equal to MAX_SITES is still accepted.
    EXPECT_EQ(sheet->m_siteList.GetCount(), MAX_SITES);

    const CString shown = Text(page, IDC_SITE_NAME);
    Click(page, IDC_SITE_ADD);
    // The refusal comes at the Add click itself, before edit mode begins, so the fields are
    // neither cleared nor unlocked.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "Unable to register over 1024 sites!");
    EXPECT_STREQ(Text(page, IDC_SITE_NAME), shown);
    EXPECT_TRUE(Enabled(page, IDC_SITE_LIST));
    EXPECT_FALSE(Enabled(page, IDC_SITE_NAME));
}

TEST_F(SitePageTest, GroupsFollowAMovedSiteAndLoseADeletedOneWhoseRecordStaysAlive)
{
    const uint32_t a = Ip(10, 0, 0, 1), b = Ip(10, 0, 0, 2), other = Ip(10, 0, 0, 7);
    // The entries cover the cases that matter: Gate's address with a channel, with none and with
    // channel 0, Gate twice in one group, another site between them, and an empty entry.
    HWND page = Open({Site("Gate", a), Site("Dock", other)}, {Group("One", {{a, 4}, {other, 1}, {a, CHANNEL_NONE}}),
                                                              Group("Two", {{0, CHANNEL_NONE}, {a, 0}})});
    CListCtrl& list = Page().m_listSites;

    SelectItem(list, FindItem(list, "Gate"));
    Click(page, IDC_SITE_EDIT);
    SetAddress(page, b);
    Click(page, IDC_SITE_OK);
    ASSERT_TRUE(boxes.calls.empty());
    auto groups = Groups(*sheet);
    // Moving the site replaces the address alone: {a, 4} becomes {b, 4}, and an entry without a
    // channel follows too.
    EXPECT_EQ(Entry(groups[0], 0), (std::pair<uint32_t, int>{b, 4}));
    EXPECT_EQ(Entry(groups[0], 2), (std::pair<uint32_t, int>{b, 0xFFFF}));
    EXPECT_EQ(Entry(groups[1], 1), (std::pair<uint32_t, int>{b, 0}));
    EXPECT_EQ(Entry(groups[0], 1), (std::pair<uint32_t, int>{other, 1}));

    // Deleting asks first; No keeps everything.
    CSiteRecord* gate = static_cast<CSiteRecord*>(sheet->FindSite(0, reinterpret_cast<uintptr_t>("Gate")));
    // Fetched before the delete, because the search no longer finds the record afterwards.
    // FindSite takes a name with 0 and an address with 1.
    ASSERT_NE(gate, nullptr);
    SelectItem(list, FindItem(list, "Gate"));
    boxes.Answer(IDNO);
    Click(page, IDC_SITE_DELETE);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "Are you sure you want to delete?");
    EXPECT_STREQ(boxes.calls[0].caption, "Question");
    EXPECT_EQ(boxes.calls[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(sheet->m_siteList.GetCount(), 2);

    boxes.Answer(IDYES);
    Click(page, IDC_SITE_DELETE);
    EXPECT_EQ(sheet->m_siteList.GetCount(), 1);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(sheet->FindSite(1, b), nullptr);
    groups = Groups(*sheet);
    ASSERT_EQ(groups.size(), 2u);  // the groups stay
    // A deleted site's entry is blanked in its slot, with address 0 and no channel; the entries
    // after it do not move up, so the other site stays at index 1.
    EXPECT_EQ(Entry(groups[0], 0), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(groups[0], 2), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(groups[1], 1), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(groups[0], 1), (std::pair<uint32_t, int>{other, 1}));
    // A session may still point to the deleted record: it is out of the store but not freed.
    EXPECT_FALSE(sheet->IsStoredSite(gate));
    // The retired list holds the very object that left the store, which is why gate can still be
    // read below. Its address is b, as the earlier edit left it.
    ASSERT_EQ(sheet->m_retiredSites.GetCount(), 1);
    EXPECT_EQ(sheet->m_retiredSites.GetHead(), static_cast<CObject*>(gate));
    EXPECT_STREQ(gate->name, "Gate");
    EXPECT_EQ(gate->address, b);
}

}  // namespace
