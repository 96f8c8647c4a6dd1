// Under Wine: the sensor dialog itself, from its template and string tables, with the scripted message boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "config/LangString.h"
#include "dvrinfo/SensorDlg.h"
#include "dvrinfo/SensorFiles.h"
#include "tests/dvrinfo/sensor_test_util.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/TestApp.h"

namespace {

// The application object whose profile holds the "Settings" entries that the export tests read and
// write.
CWinApp& App() { return *TestApp("OvrinSensorTest"); }

// Gives each test an English user interface, an owner window and one site called "Front Gate". The
// dialog reads Sensor.log when it is created and writes it when destroyed, so the tests would see
// each other's rows if the file were not deleted first.
class SensorDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        settings = {};
        settings.uiLanguage = 1033;
        SetLangStringSettings(&settings);
        DeleteFileA(SensorLogPath().c_str());
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        // Zeroing the site also clears its remembered sensor bits, so every bit set in a test's
        // first frame counts as newly on unless the test sets them itself.
        std::memset(&site, 0, sizeof site);
        std::memset(&record, 0, sizeof record);
        std::strcpy(record.name, "Front Gate");
        site.pSite = &record;
    }
    void TearDown() override
    {
        // The language code keeps the pointer it was given, which is why changing
        // settings.uiLanguage later takes effect. It is reset here because settings dies with the
        // fixture.
        owner.DestroyWindow();
        SetLangStringSettings(nullptr);
    }

    // A live frame header with the recorder's time and the sensor bits.
    static FrameHeader Header(uint16_t bits, uint8_t h = 12, uint8_t m = 34, uint8_t s = 56)
    {
        FrameHeader hdr = {};
        hdr.marker = 1;
        hdr.hour = h;
        hdr.minute = m;
        hdr.second = s;
        hdr.sensorBits = bits;
        return hdr;
    }
    // As the routing does: report, then remember the bits.
    void Frame(CSensorDlg& dlg, uint16_t bits)
    {
        FrameHeader hdr = Header(bits);
        // The dialog finds new sensors by comparing the header with site.lastSensorBits, so the
        // old bits must stay in place until it has been called. Storing them first would hide
        // every change.
        if (bits != site.lastSensorBits)
            dlg.OnSensorEvent(&site, &hdr);
        site.lastSensorBits = bits;
    }
    static CString Cell(CSensorDlg& dlg, int row, int col) { return dlg.m_list.GetItemText(row, col); }
    static CString Item(CSensorDlg& dlg, int id)
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return s;
    }
    static void Click(CSensorDlg& dlg, int id)
    {
        // SendMessage returns after the handler has run, so results can be checked at once. A
        // handler that opens a modal box holds this call until the box is answered, so answers
        // must be prepared before the click.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg.GetSafeHwnd(), id));
    }

    SystemSettings settings;
    CWnd owner;
    SiteEntry site;
    // site.pSite points here, so a test renames the site for later frames by changing record.name.
    // Rows already listed keep their text.
    SiteRecord record;
};

TEST_F(SensorDlgTest, CreatedHiddenWithItsColumnsAndTexts)
{
    CSensorDlg dlg(&owner);
    EXPECT_TRUE(dlg.m_bCollecting);
    EXPECT_EQ(dlg.m_wPendingAlarmMask, 0);
    EXPECT_FALSE(dlg.m_bBeep);
    dlg.SetTexts();  // before the window exists: nothing, and no crash
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    EXPECT_FALSE(dlg.IsWindowVisible());

    char caption[64];
    dlg.GetWindowText(caption, sizeof caption);
    EXPECT_STREQ(caption, "Sensor Information");
    const int widths[4] = {150, 80, 224, 85};
    const char* titles[4] = {"Local Date / Time", "Site Time", "Site Name", "Sensor No."};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dlg.m_list.GetColumnWidth(i), widths[i]);
        char text[64] = {};
        // The control copies the title into the buffer supplied here, so both the pointer and its
        // size must be set before the message is sent.
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT | LVCF_FMT;
        col.pszText = text;
        col.cchTextMax = sizeof text;
        ASSERT_TRUE(dlg.m_list.SendMessage(LVM_GETCOLUMNA, i, (LPARAM)&col));
        EXPECT_STREQ(text, titles[i]);
        // A list view keeps its leftmost column left aligned whatever format is asked for, so
        // centring is checked from column 1 on.
        if (i > 0) {
            EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
        }
    }
    EXPECT_TRUE(dlg.m_list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    EXPECT_STREQ(Item(dlg, IDC_SENSOR_BEEP), "Beep");
    EXPECT_STREQ(Item(dlg, IDC_SENSOR_CLEAR), "Clear");
    EXPECT_STREQ(Item(dlg, IDC_SENSOR_SAVE), "Save");
    EXPECT_STREQ(Item(dlg, IDOK), "Close");

    // A language change sets them again.
    settings.uiLanguage = 1031;
    dlg.SetTexts();
    EXPECT_STREQ(Item(dlg, IDC_SENSOR_CLEAR), "Leeren");
    dlg.GetWindowText(caption, sizeof caption);
    EXPECT_STREQ(caption, "Sensorinformationen");
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, RisingSensorsAreListedAlarmedAndPublished)
{
    CSensorDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    // Sensor 1 is already on, so going to 0x0003 raises sensor 2 alone: one row and mask 0x0002.
    site.lastSensorBits = 0x0001;
    Frame(dlg, 0x0003);
    ASSERT_EQ(dlg.m_list.GetItemCount(), 1);
    EXPECT_EQ(dlg.m_wPendingAlarmMask, 0x0002);
    EXPECT_STREQ(Cell(dlg, 0, 1), "12:34:56");
    EXPECT_STREQ(Cell(dlg, 0, 2), "Front Gate");
    EXPECT_STREQ(Cell(dlg, 0, 3), " 2");
    const std::string local = Cell(dlg, 0, 0).GetString();
    // The local time comes from the real clock, so just its shape is checked: 10 characters of
    // date, two spaces and 8 of time.
    ASSERT_EQ(local.size(), 20u);  // "%Y-%m-%d  %H:%M:%S"
    EXPECT_EQ(local.substr(10, 2), "  ");
    EXPECT_EQ(dlg.m_list.GetItemState(0, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));

    Frame(dlg, 0x0001);  // sensor 2 off: nothing
    EXPECT_EQ(dlg.m_list.GetItemCount(), 1);
    // Sensor 1 stays on and is not listed again. Bit 15 joins the pending mask, 0x0002 | 0x8000 =
    // 0x8002, and the selection moves to the new row.
    Frame(dlg, 0x8001);  // sensor 16 on
    ASSERT_EQ(dlg.m_list.GetItemCount(), 2);
    EXPECT_STREQ(Cell(dlg, 1, 3), " 16");
    EXPECT_EQ(dlg.m_wPendingAlarmMask, 0x8002);
    EXPECT_EQ(dlg.m_list.GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(dlg.m_list.GetItemState(0, LVIS_SELECTED), 0u);

    // The records are in the named ring, slots 0 and 1.
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "Ovrin_Memory");
    ASSERT_NE(map, nullptr);
    auto* view = static_cast<const uint8_t*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 640));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(ReadSensorRecord(view, 0).siteName, "Front Gate");
    EXPECT_EQ(ReadSensorRecord(view, 0).sensorNumber, 2);
    EXPECT_EQ(ReadSensorRecord(view, 1).sensorNumber, 16);
    EXPECT_EQ(ReadSensorRecord(view, 1).hour, 12);
    UnmapViewOfFile(view);
    CloseHandle(map);
    EXPECT_EQ(dlg.m_ring.NextSlot(), 2);
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, AnotherProgramFollowsTheDialogsBroadcasts)
{
    CSensorDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    // The peer must be running before the first frame, because a broadcast reaches only windows
    // that exist when it is sent.
    SensorPeer peer = StartSensorPeer(3);
    ASSERT_NE(peer.process, nullptr);
    Frame(dlg, 0x8001);  // two rows: sensor 1, then sensor 16
    Frame(dlg, 0x8003);  // sensor 2
    // Its output is read after it has ended with code 0, so the file is complete. The records
    // appear in publishing order, with the lower sensor first when one frame raises two.
    ASSERT_EQ(WaitSensorPeer(peer), 0u);
    EXPECT_EQ(ReadFileText(peer.out),
              "0|Front Gate|1|12:34:56|0,0,0\n"
              "1|Front Gate|16|12:34:56|0,0,0\n"
              "2|Front Gate|2|12:34:56|0,0,0\n");
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, CloseClearsTheAlarmAndTakesTheBeepOptionEscapeOnlyHides)
{
    // The view's side: Close puts its Sensor Information button back.
    struct : ISensorHost {
        int closes = 0;
        void SensorDialogClosed() override { ++closes; }
    } host;
    CSensorDlg dlg(&owner, &host);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));

    // The view's button: stop collecting, show.
    dlg.m_bCollecting = FALSE;
    dlg.m_wPendingAlarmMask = 0;
    dlg.ShowWindow(SW_SHOWNA);
    Frame(dlg, 0x0004);
    EXPECT_EQ(dlg.m_wPendingAlarmMask, 0);  // the operator is looking at it
    EXPECT_EQ(dlg.m_list.GetItemCount(), 1);

    // Ticking the box does not change m_bBeep by itself. Escape hides the window without taking it
    // over, leaves collecting off and does not tell the host.
    dlg.CheckDlgButton(IDC_SENSOR_BEEP, BST_CHECKED);
    Click(dlg, IDCANCEL);  // Escape
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.m_bBeep);
    EXPECT_FALSE(dlg.m_bCollecting);
    EXPECT_EQ(host.closes, 0);

    dlg.ShowWindow(SW_SHOWNA);
    // A pending bit is planted so that its removal by Close can be seen. Close also takes over the
    // Beep box, turns collecting on again and notifies the host once.
    dlg.m_wPendingAlarmMask = 0x0100;
    Click(dlg, IDOK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.m_bBeep);
    EXPECT_TRUE(dlg.m_bCollecting);
    EXPECT_EQ(dlg.m_wPendingAlarmMask, 0);
    EXPECT_EQ(host.closes, 1);
    // Sensor 3 was already on from 0x0004, so 0x0006 raises sensor 2 alone, and its bit now
    // becomes pending again.
    Frame(dlg, 0x0006);
    EXPECT_EQ(dlg.m_wPendingAlarmMask, 0x0002);
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, ClearAsksFirst)
{
    CSensorDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    Frame(dlg, 0x0003);
    CScriptedMessageBoxes boxes;
    // The answers are used in order: the first click is refused and must change nothing, the
    // second clears. The list control and m_rows are both checked because they have to stay in
    // step.
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    Click(dlg, IDC_SENSOR_CLEAR);
    EXPECT_EQ(dlg.m_list.GetItemCount(), 2);
    EXPECT_EQ(dlg.m_rows.Count(), 2u);
    Click(dlg, IDC_SENSOR_CLEAR);
    EXPECT_EQ(dlg.m_list.GetItemCount(), 0);
    EXPECT_EQ(dlg.m_rows.Count(), 0u);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_STREQ(boxes.calls[0].text, "Are you sure you clear the list?");
    EXPECT_STREQ(boxes.calls[0].caption, "Question");
    EXPECT_EQ(boxes.calls[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, TheListKeepsTheLastThousandRows)
{
    CSensorDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    std::strcpy(record.name, "first");
    Frame(dlg, 0x0001);
    std::strcpy(record.name, "others");
    // A row needs a sensor to turn on, so each pass first sends an all-off frame. One row before
    // the loop and 999 in it fill the list exactly.
    for (int i = 1; i < 1000; ++i) {
        Frame(dlg, 0);
        Frame(dlg, 0x0001);
    }
    ASSERT_EQ(dlg.m_list.GetItemCount(), 1000);
    EXPECT_STREQ(Cell(dlg, 0, 2), "first");
    // The next event goes over the limit: the row "first" disappears from the control as well as
    // from m_rows, and the new one lands at index 999.
    std::strcpy(record.name, "newest");
    Frame(dlg, 0);
    Frame(dlg, 0x0001);
    ASSERT_EQ(dlg.m_list.GetItemCount(), 1000);
    EXPECT_STREQ(Cell(dlg, 0, 2), "others");
    EXPECT_STREQ(Cell(dlg, 999, 2), "newest");
    EXPECT_EQ(dlg.m_rows.Count(), 1000u);
    // 1,001 events went round the 16 slots: the next is 1001 mod 16.
    EXPECT_EQ(dlg.m_ring.NextSlot(), 1001 % 16);
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, SensorLogCarriesTheListAndBeepToTheNextRun)
{
    {
        // Allocated with new so that the test can choose the moment of destruction, here with the
        // window still open.
        auto* dlg = new CSensorDlg(&owner);
        ASSERT_TRUE(dlg->Create(CSensorDlg::IDD, &owner));
        std::strcpy(record.name, "A site name of twenty");  // kept whole in the list and the log
        Frame(*dlg, 0x8001);
        dlg->ShowWindow(SW_SHOWNA);
        dlg->CheckDlgButton(IDC_SENSOR_BEEP, BST_CHECKED);
        // Close is what moves the ticked box into m_bBeep; without this click the log would carry
        // the option as off.
        Click(*dlg, IDOK);
        delete dlg;  // with its window still there: the destruction writes Sensor.log
    }
    CSensorDlg next(&owner);
    ASSERT_TRUE(next.Create(CSensorDlg::IDD, &owner));
    EXPECT_TRUE(next.m_bBeep);
    EXPECT_EQ(next.IsDlgButtonChecked(IDC_SENSOR_BEEP), static_cast<UINT>(BST_CHECKED));
    ASSERT_EQ(next.m_list.GetItemCount(), 2);
    EXPECT_STREQ(Cell(next, 0, 2), "A site name of twenty");
    EXPECT_STREQ(Cell(next, 1, 3), " 16");
    next.DestroyWindow();

    // A damaged log: an empty list, the Beep option as it was.
    {
        // Written after the previous dialog's window is gone, because its destruction saves the
        // log and would replace these bytes.
        std::ofstream f(SensorLogPath(), std::ios::binary | std::ios::trunc);
        // Beep is 1 and five rows are promised, but the first text claims 0x40000000 bytes and
        // none follow. The Beep value was readable, yet it is dropped along with the rows.
        const unsigned char bad[] = {1, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40};
        f.write(reinterpret_cast<const char*>(bad), sizeof bad);
    }
    CSensorDlg damaged(&owner);
    ASSERT_TRUE(damaged.Create(CSensorDlg::IDD, &owner));
    EXPECT_EQ(damaged.m_list.GetItemCount(), 0);
    EXPECT_FALSE(damaged.m_bBeep);
    damaged.DestroyWindow();
}

TEST_F(SensorDlgTest, ExportWritesTheTextAndRemembersTheDirectory)
{
    CSensorDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    std::strcpy(record.name, "ABCDEFGHIJKLMNOPQRST");
    Frame(dlg, 0x0001);
    const std::string dir = SensorTestTempDir();
    // The chosen ".txt" is replaced, so the text is found in alarms.log. The temporary directory's
    // path already ends in a separator, which also lets it match the stored setting exactly.
    ASSERT_TRUE(dlg.ExportTo((dir + "alarms.txt").c_str()));
    const std::string text = ReadFileText(dir + "alarms.log");
    EXPECT_EQ(text, FormatSensorExport(dlg.m_rows.Rows()));
    EXPECT_NE(text.find("12:34:56     ABCDEFGHIJKLMNOP    1\r\n"), std::string::npos);
    EXPECT_STREQ(App().GetProfileString("Settings", "Download", "none"), dir.c_str());

    CScriptedMessageBoxes boxes;
    // The directory does not exist, so the file cannot be opened. One error box appears, and the
    // remembered directory is still that of the last export that worked.
    EXPECT_FALSE(dlg.ExportTo((dir + "missing\\x.log").c_str()));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "Fail to open the file!");
    EXPECT_STREQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_STREQ(App().GetProfileString("Settings", "Download", "none"), dir.c_str());
    dlg.DestroyWindow();
}

TEST_F(SensorDlgTest, SaveOffersTheLoginsNameMadeSafeAndExportsWhereTheOperatorChose)
{
    struct : ISensorHost {
        CString LoginName() override { return "North: Gate"; }
    } host;
    CSensorDlg dlg(&owner, &host);
    ASSERT_TRUE(dlg.Create(CSensorDlg::IDD, &owner));
    Frame(dlg, 0x0001);
    const std::string dir = SensorTestTempDir();
    // Stored here so that the dialog does not start from whatever directory an earlier export left
    // in the profile.
    ASSERT_TRUE(App().WriteProfileString("Settings", "Download", dir.c_str()));
    const std::string target = dir + "picked.txt";
    // Armed before the click, because the file dialog blocks the click until it is answered. Its
    // own message loop delivers the timer that fills in the target.
    const UINT_PTR timer = FileDialogDriver::Arm(target);
    Click(dlg, IDC_SENSOR_SAVE);
    KillTimer(nullptr, timer);
    // Stops the test if the driver never answered, since the captured name and filter below would
    // then mean nothing.
    ASSERT_TRUE(FileDialogDriver::answered);
    EXPECT_EQ(FileDialogDriver::shownName, "North_ Gate@Sensor.log");
    EXPECT_EQ(FileDialogDriver::shownFilter, "Quarvello Sensor Log Files");
    EXPECT_EQ(ReadFileText(dir + "picked.log"), FormatSensorExport(dlg.m_rows.Rows()));
    // The path as the operator typed it must not appear on disk: picked.log is the file written,
    // and picked.txt is never created.
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
    dlg.DestroyWindow();
}

}  // namespace
