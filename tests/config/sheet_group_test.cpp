// The group page on real windows: its OK checks, the rows it turns into channel entries (chosen through the
// list's own cell combos), the group limit, and rows of a site deleted on the site page meanwhile.
#include "sheet_test_util.h"

using namespace sheet_test;

namespace {

class GroupPageTest : public SheetFixture {
protected:
    HWND Open(const std::vector<SiteRecord>& sites, const std::vector<GroupRecord>& groups)
    {
        sheet = std::make_unique<CConfigurationSheet>("", &owner, 2, &host);
        AddRecords(*sheet, sites, groups);
        EXPECT_TRUE(sheet->Create(&owner));
        DispatchWaiting();
        return sheet->m_pGroupPage->m_hWnd;
    }
    CGroupPage& Page() { return *sheet->m_pGroupPage; }
    // The operator picks item `item` of the cell combo over (row, column), as the open combo reports it.
    void Choose(int row, int column, const char* text)
    {
        CComboListCtrl& list = Page().m_listChannels;
        list.m_nEditRow = row;
        list.m_nEditColumn = column;
        CCellCombo* combo = column == 1 ? list.m_pSiteCombo : list.m_pChannelCombo;
        const int item = combo->FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text;
        combo->SetCurSel(item);
        list.SendMessage(WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
        DispatchWaiting();
    }
    CString Cell(int row, int column) { return Page().m_listChannels.GetItemText(row, column); }

    CScriptedMessageBoxes boxes;
};

const uint32_t kGate = Ip(10, 0, 0, 1), kYard = Ip(10, 0, 0, 2);

TEST_F(GroupPageTest, OkChecksRefuseWithFocusOnTheNameAndStoreNothing)
{
    const std::string k31(31, 'g');
    HWND page = Open({Site("Gate", kGate), Site(("s" + k31.substr(1)).c_str(), kYard)},
                     {Group("Lobby", {{kGate, 1}}), Group("Roof"), Group(k31.c_str())});
    struct Case {
        const char* what;
        bool edit;  // edit "Lobby" instead of adding
        std::string name;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"empty", false, "", "Input the group name!"},
        {"a site's name", false, "Gate", "This name or IP address was already used in the other site!"},
        {"another group", false, "Roof", "This name was already used in the other group!"},
        {"edit to another group", true, "Roof", "This name was already used in the other group!"},
        {"cut to a site's name", false, "s" + k31.substr(1) + "x",
         "This name or IP address was already used in the other site!"},
        {"cut to a group's name", false, k31 + "x", "This name was already used in the other group!"},
        {"its own name", true, "Lobby", nullptr},
    };
    const auto before = Groups(*sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CListCtrl& list = Page().m_listGroups;
        if (c.edit) {
            SelectItem(list, FindItem(list, "Lobby"));
            Click(page, IDC_GROUP_EDIT);
        } else {
            Click(page, IDC_GROUP_ADD);
        }
        EXPECT_FALSE(Enabled(page, IDC_GROUP_LIST));
        EXPECT_TRUE(Enabled(page, IDC_GROUP_CHANNELS));
        EXPECT_EQ(FocusId(), IDC_GROUP_NAME);
        Type(page, IDC_GROUP_NAME, c.name.c_str());
        boxes.calls.clear();
        Click(page, IDC_GROUP_OK);
        if (!c.message) {
            EXPECT_TRUE(boxes.calls.empty());
            EXPECT_TRUE(Enabled(page, IDC_GROUP_LIST));
            EXPECT_EQ(FocusId(), IDC_GROUP_LIST);
            continue;
        }
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_STREQ(boxes.calls[0].text, c.message);
        EXPECT_STREQ(boxes.calls[0].caption, "Warning");
        EXPECT_EQ(boxes.calls[0].hOwner, owner.m_hWnd);
        EXPECT_EQ(FocusId(), IDC_GROUP_NAME);
        EXPECT_FALSE(Enabled(page, IDC_GROUP_LIST));
        const auto after = Groups(*sheet);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(std::memcmp(&after[i], &before[i], 256), 0);
        Click(page, IDC_GROUP_CANCEL);
    }
    // Renaming to its own name rewrote it in place, entries kept.
    const auto after = Groups(*sheet);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_STREQ(after[0].name, "Lobby");
    EXPECT_EQ(Entry(after[0], 0), (std::pair<uint32_t, int>{kGate, 1}));
}

TEST_F(GroupPageTest, RowsBecomeEntriesWithBlankChannelsAndBlankSites)
{
    HWND page = Open({Site("Gate", kGate), Site("Yard", kYard)}, {});
    Click(page, IDC_GROUP_ADD);
    // Edit mode selects row 0 of the channel list.
    EXPECT_EQ(Page().m_listChannels.GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_STREQ(Cell(0, 0), " 1");
    EXPECT_STREQ(Cell(15, 0), "16");
    Choose(0, 1, "Gate");
    Choose(0, 2, " 5");
    Choose(1, 1, "Yard");  // a site but no channel
    Choose(2, 1, "Gate");
    Choose(2, 2, "16");
    Choose(2, 1, " ");  // the blank site blanks the channel too
    Choose(3, 1, "Yard");
    Choose(3, 2, " 1");
    Choose(3, 1, "Gate");  // another site keeps the channel
    EXPECT_STREQ(Cell(2, 1), " ");
    EXPECT_STREQ(Cell(2, 2), " ");
    Type(page, IDC_GROUP_NAME, "Doors");
    Click(page, IDC_GROUP_OK);
    ASSERT_TRUE(boxes.calls.empty());

    const auto groups = Groups(*sheet);
    ASSERT_EQ(groups.size(), 1u);
    const GroupRecord& g = groups[0];
    EXPECT_EQ(g.kind, uint32_t(RECORD_KIND_GROUP));
    EXPECT_STREQ(g.name, "Doors");
    EXPECT_EQ(Entry(g, 0), (std::pair<uint32_t, int>{kGate, 4}));
    EXPECT_EQ(Entry(g, 1), (std::pair<uint32_t, int>{kYard, 0xFFFF}));
    EXPECT_EQ(Entry(g, 2), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(g, 3), (std::pair<uint32_t, int>{kGate, 0}));
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(Entry(g, i), (std::pair<uint32_t, int>{0, 0xFFFF})) << i;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g);
    for (int k = 228; k < 256; ++k)
        EXPECT_EQ(bytes[k], 0) << k;

    // Browse mode shows it back: names, channels, blanks.
    EXPECT_EQ(FindItem(Page().m_listGroups, "Doors"), 0);
    EXPECT_STREQ(Cell(0, 1), "Gate");
    EXPECT_STREQ(Cell(0, 2), " 5");
    EXPECT_STREQ(Cell(1, 2), " ");
    EXPECT_FALSE(Enabled(page, IDC_GROUP_CHANNELS));
    EXPECT_EQ(Page().m_listChannels.GetSelectedCount(), 0u);
}

TEST_F(GroupPageTest, TheGroupLimitRefusesAdd)
{
    std::vector<GroupRecord> many;
    for (int i = 0; i < MAX_GROUPS - 1; ++i)
        many.push_back(Group(("G" + std::to_string(i)).c_str()));
    HWND page = Open({}, many);
    Click(page, IDC_GROUP_ADD);
    Type(page, IDC_GROUP_NAME, "Last");
    Click(page, IDC_GROUP_OK);  // a group without a channel is accepted
    ASSERT_TRUE(boxes.calls.empty());
    EXPECT_EQ(sheet->m_groupList.GetCount(), MAX_GROUPS);
    Click(page, IDC_GROUP_ADD);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "Unable to register over 256 groups!");
    EXPECT_TRUE(Enabled(page, IDC_GROUP_LIST));
}

TEST_F(GroupPageTest, ASiteDeletedOnTheSitePageLeavesNoRowPointingAtIt)
{
    const uint32_t kDock = Ip(10, 0, 0, 3);
    HWND page = Open({Site("Gate", kGate), Site("Dock", kDock)}, {});
    // A new group is being added (no group selected) with a row of Dock; Dock is deleted on the site page.
    Click(page, IDC_GROUP_ADD);
    Choose(0, 1, "Dock");
    Choose(0, 2, " 2");
    Choose(1, 1, "Gate");
    Choose(1, 2, " 3");
    sheet->SetActivePage(1);
    DispatchWaiting();
    HWND sites = sheet->m_pSitePage->m_hWnd;
    CListCtrl& siteList = sheet->m_pSitePage->m_listSites;
    SelectItem(siteList, FindItem(siteList, "Dock"));
    boxes.Answer(IDYES);
    Click(sites, IDC_SITE_DELETE);
    ASSERT_EQ(sheet->m_siteList.GetCount(), 1);
    sheet->SetActivePage(2);
    DispatchWaiting();
    // The combo no longer offers it; the row still shows it until OK, which takes it as empty.
    EXPECT_LT(Page().m_listChannels.m_pSiteCombo->FindStringExact(-1, "Dock"), 0);
    Type(page, IDC_GROUP_NAME, "Pair");
    Click(page, IDC_GROUP_OK);
    ASSERT_EQ(boxes.calls.size(), 1u);  // only the delete question
    auto groups = Groups(*sheet);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(Entry(groups[0], 0), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(groups[0], 1), (std::pair<uint32_t, int>{kGate, 2}));

    // A stored group whose site is deleted meanwhile shows the row blank on coming back.
    sheet->SetActivePage(1);
    DispatchWaiting();
    SelectItem(siteList, FindItem(siteList, "Gate"));
    boxes.Answer(IDYES);
    Click(sites, IDC_SITE_DELETE);
    sheet->SetActivePage(2);
    DispatchWaiting();
    EXPECT_STREQ(Cell(1, 1), " ");
    EXPECT_STREQ(Cell(1, 2), " ");
    EXPECT_EQ(Page().m_listChannels.GetItemData(1), 0u);
    groups = Groups(*sheet);
    EXPECT_EQ(Entry(groups[0], 1), (std::pair<uint32_t, int>{0, 0xFFFF}));
}

}  // namespace
