// The configuration sheet as the main view runs it: Close, Esc and the close box all end it and rewrite the file
// (read back with the independent reader), it reopens on the page that showed last, and a language change
// re-texts the caption, tabs, Close, the pages shown and, through the host, the windows outside the sheet.
#include "dvrinfo/SensorDlg.h"
#include "dvrinfo/SensorDlgRes.h"

#include "sheet_test_util.h"
#include "tests/support/ScreenProbe.h"

using namespace sheet_test;

namespace {

class SheetDialogTest : public SheetFixture {
protected:
    static CString TabText(CConfigurationSheet& s, int i)
    {
        char text[64] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        s.GetTabControl()->GetItem(i, &item);
        return CString(text);
    }
    static CString WindowText(HWND h)
    {
        char text[128] = {};
        ::GetWindowTextA(h, text, sizeof text);
        return CString(text);
    }
    static CString In(unsigned id, unsigned short lang)
    {
        char text[257];
        LoadLangStringTo(id, lang, text);
        return CString(text);
    }

    CScriptedMessageBoxes boxes;
};

TEST_F(SheetDialogTest, EveryWayOfClosingWritesTheFileAndTheNextOpeningShowsTheLastPage)
{
    sheet = std::make_unique<CConfigurationSheet>("", &owner, 0, &host);
    struct Case {
        const char* how;
        int showPage;  // page brought to the front before closing
        int opensOn;   // page the opening shows
        INT_PTR result;
    } cases[] = {
        {"close", 2, 0, IDOK},
        {"escape", 1, 2, IDCANCEL},
        {"close box", 1, 1, IDCANCEL},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DeleteFileA(ConfigPath().c_str());
        ++n;
        int openedOn = -1;
        bool ownerDisabled = false, layout = false;
        WhenModal([&] {
            HWND h = sheet->m_hWnd;
            ASSERT_NE(h, nullptr);
            openedOn = sheet->GetActiveIndex();
            ownerDisabled = !owner.IsWindowEnabled();
            layout = !::IsWindowVisible(::GetDlgItem(h, IDOK)) && !::IsWindowVisible(::GetDlgItem(h, IDCANCEL)) &&
                     ::IsWindowVisible(::GetDlgItem(h, IDC_SHEET_APPLY_NOW)) &&
                     ::IsWindowEnabled(::GetDlgItem(h, IDC_SHEET_APPLY_NOW)) &&
                     WindowText(::GetDlgItem(h, IDC_SHEET_APPLY_NOW)) == "Close" && WindowText(h) == "Configuration" &&
                     TabText(*sheet, 0) == "System Information" && TabText(*sheet, 1) == "Site Registration" &&
                     TabText(*sheet, 2) == "Group Registration";
            sheet->SetActivePage(c.showPage);
            // A change made on a page reaches the store, and so the file.
            sheet->m_siteList.AddTail(
                new CSiteRecord(Site(("Site" + std::to_string(n)).c_str(), Ip(127, 0, 0, 1 + n))));
            if (c.result == IDOK) {
                Click(h, IDC_SHEET_APPLY_NOW);
            } else if (std::strcmp(c.how, "escape") == 0) {
                ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
                ::PostMessageA(::GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
            } else {
                ::PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        });
        EXPECT_EQ(sheet->DoModal(), c.result);
        EXPECT_EQ(openedOn, c.opensOn);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(layout);
        EXPECT_EQ(sheet->m_hWnd, nullptr);
        EXPECT_EQ(sheet->m_nActivePage, c.showPage);
        EXPECT_TRUE(owner.IsWindowEnabled());

        const std::string json = ReadWithCfgfile();
        ASSERT_FALSE(json.empty()) << "the independent reader gave nothing";
        for (int k = 1; k <= n; ++k)
            EXPECT_NE(json.find("\"name\":\"Site" + std::to_string(k) + "\",\"address\":\"127.0.0." +
                                std::to_string(1 + k) + "\""),
                      std::string::npos)
                << json;
    }
    EXPECT_TRUE(boxes.calls.empty());
}

// The host as the main view makes it: the sensor dialog is set again (the tooltips, the view's own, are counted).
class SensorHost : public FakeHost {
public:
    void SetWindowTexts() override
    {
        FakeHost::SetWindowTexts();
        if (sensor)
            sensor->SetTexts();
    }
    CSensorDlg* sensor = nullptr;
};

TEST_F(SheetDialogTest, ALanguageChangeRetextsEverythingOpenAtOnce)
{
    const unsigned short kGerman = 1031;
    ASSERT_STRNE(In(6011, kGerman), In(6011, 1033));
    ASSERT_STRNE(In(6016, kGerman), In(6016, 1033));
    SensorHost sensorHost;
    CSensorDlg sensor(&owner);
    ASSERT_TRUE(sensor.Create(IDD_SENSOR, &owner));
    sensorHost.sensor = &sensor;
    FakeHost& host = sensorHost;
    sheet = std::make_unique<CConfigurationSheet>("", &owner, 0, &sensorHost);
    ASSERT_TRUE(sheet->Create(&owner));
    DispatchWaiting();
    sheet->SetActivePage(1);  // the site page's window exists, the group page's not yet
    sheet->SetActivePage(0);
    DispatchWaiting();
    ASSERT_EQ(sheet->m_pGroupPage->m_hWnd, nullptr);
    HWND h = sheet->m_hWnd;
    HWND sys = sheet->m_pSystemPage->m_hWnd;
    HWND site = sheet->m_pSitePage->m_hWnd;
    EXPECT_STREQ(Text(site, IDC_SITE_ADD), "Add");
    const int openingRetexts = host.retexts;

    CComboBox& languages = sheet->m_pSystemPage->m_comboLanguage;
    languages.SetCurSel(languages.FindStringExact(-1, "Germany"));
    Click(sys, IDC_SYS_APPLY);
    ASSERT_TRUE(boxes.calls.empty());
    EXPECT_EQ(sheet->m_settings.uiLanguage, uint32_t(kGerman));

    EXPECT_STREQ(WindowText(h), In(6011, kGerman));
    EXPECT_STREQ(TabText(*sheet, 0), In(7000, kGerman));
    EXPECT_STREQ(TabText(*sheet, 2), In(7200, kGerman));
    EXPECT_STREQ(WindowText(::GetDlgItem(h, IDC_SHEET_APPLY_NOW)), In(9005, kGerman));
    EXPECT_STREQ(Text(sys, IDC_SYS_DATE_LABEL), In(7016, kGerman));
    EXPECT_STREQ(Text(sys, IDC_SYS_APPLY), In(7014, kGerman));
    EXPECT_STREQ(Text(site, IDC_SITE_ADD), In(9002, kGerman));
    EXPECT_STREQ(Text(site, IDC_SITE_NAME_LABEL), In(7115, kGerman));
    EXPECT_STREQ(Text(site, IDC_SITE_UDP), "UDP");  // the radios keep the template's texts
    // The sensor dialog and the view's tooltips, through the host, already in the new language.
    EXPECT_EQ(host.retexts, openingRetexts + 1);
    EXPECT_EQ(host.retextLanguage, kGerman);
    EXPECT_STREQ(WindowText(sensor.m_hWnd), In(6016, kGerman));
    // A page shown later comes up in the new language.
    sheet->SetActivePage(2);
    DispatchWaiting();
    ASSERT_NE(sheet->m_pGroupPage->m_hWnd, nullptr);
    EXPECT_STREQ(Text(sheet->m_pGroupPage->m_hWnd, IDC_GROUP_NAME_LABEL), In(7208, kGerman));
    sheet->DestroyWindow();
    sheet.reset();
    sensor.DestroyWindow();
}

TEST_F(SheetDialogTest, TheTabStripShowsOnlyTheNewTabsAfterALanguageChange)
{
    sheet = std::make_unique<CConfigurationSheet>("", &owner, 0, &host);
    ASSERT_TRUE(sheet->Create(&owner));
    ::SetWindowPos(sheet->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    HWND tabs = sheet->GetTabControl()->m_hWnd;
    PumpFor(100);
    // From the longest tab texts to shorter ones, and back.
    for (const char* language : {"Korean", "English"}) {
        CComboBox& languages = sheet->m_pSystemPage->m_comboLanguage;
        languages.SetCurSel(languages.FindStringExact(-1, language));
        Click(sheet->m_pSystemPage->m_hWnd, IDC_SYS_APPLY);
        ASSERT_TRUE(boxes.calls.empty());
        PumpFor(100);
        const screenprobe::Shot changed = screenprobe::Take(tabs);
        ::InvalidateRect(tabs, nullptr, TRUE);
        ::UpdateWindow(tabs);
        PumpFor(100);
        const screenprobe::Shot full = screenprobe::Take(tabs);
        ASSERT_EQ(changed.rgb.size(), full.rgb.size());
        int differ = 0;
        for (size_t i = 0; i < full.rgb.size(); ++i)
            differ += changed.rgb[i] != full.rgb[i];
        EXPECT_EQ(differ, 0) << language;
    }
}

}  // namespace
