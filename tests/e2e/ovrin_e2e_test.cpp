// The real Ovrin.exe under Wine, driven from outside: start-up, window shape and skin, single instance, the help
// switch, the profile at exit, the file types, and a close that arrives while a modal box is open.
#include "OvrinProcess.h"

#include "SkinManifest.inc"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr UINT kAppAbout = 0xE140;

bool WaitForRect(HWND wnd, LONG left, LONG top)
{
    for (int k = 0; k < 100; ++k) {
        RECT r;
        ::GetWindowRect(wnd, &r);
        if (r.left == left && r.top == top)
            return true;
        PumpFor(50);
    }
    return false;
}

unsigned ProbeColour(int id)
{
    for (const auto& p : skinmanifest::kProbes)
        if (p.id == id)
            return p.rgb;
    return 0xFFFFFFFFu;
}

const skinmanifest::Probe* FindProbe(int id, int cell = 0)
{
    for (const auto& p : skinmanifest::kProbes)
        if (p.id == id && p.cell == cell)
            return &p;
    return nullptr;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

RECT ChildRect(HWND parent, HWND child)
{
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void CloseAndWait(OvrinProcess& p, HWND main)
{
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
}

TEST(OvrinStart, PinnedIdleWindowShapeSkinFileTypesAndProfile)
{
    DeleteProfile();
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND main = p.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    PumpFor(1500);  // let it paint

    RECT r;
    ::GetWindowRect(main, &r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right - r.left, 804);
    EXPECT_EQ(r.bottom - r.top, 604);
    const LONG style = ::GetWindowLongA(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_EQ(::GetMenu(main), nullptr);

    // The region: a rectangle with its lower right corner cut off, and the round knob there.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(main, rgn), ERROR);
    const struct {
        int x, y;
        bool in;
    } points[] = {{2, 2, true},      {1, 1, false},    {801, 2, true},   {802, 300, false},
                  {2, 601, true},    {2, 602, false},  {801, 533, true}, {790, 560, true},
                  {800, 600, false}, {700, 601, true}, {770, 598, false}};
    for (const auto& pt : points)
        EXPECT_EQ(::PtInRegion(rgn, pt.x, pt.y) != 0, pt.in) << pt.x << "," << pt.y;
    ::DeleteObject(rgn);

    // The view fills the frame inside its client edge; the picture area and the animation sit in it.
    HWND view = ::GetDlgItem(main, kAfxPaneFirst);
    ASSERT_NE(view, nullptr);
    RECT vc;
    ::GetClientRect(view, &vc);
    EXPECT_EQ(vc.right, 800);
    EXPECT_EQ(vc.bottom, 600);
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(::IsWindowVisible(board));
    RECT br = ChildRect(view, board);
    EXPECT_EQ(br.left, 9);
    EXPECT_EQ(br.top, 9);
    EXPECT_EQ(br.right - br.left, 650);
    EXPECT_EQ(br.bottom - br.top, 490);
    HWND anim = ::GetDlgItem(view, 5);
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(::IsWindowVisible(anim));
    RECT ar = ChildRect(view, anim);
    EXPECT_EQ(ar.left, 705);
    EXPECT_EQ(ar.top, 233);

    // Idle: no panel shown; only the toolbar, the mode buttons, Configuration, Pin, Sensor Information and the
    // speed slider enabled.
    const int enabled[] = {ID_HELP,          ID_EXIT,        ID_REMOTE_VIEW, ID_REMOTE_PLAYBACK,    ID_LOCAL_PLAYBACK,
                           ID_CONFIGURATION, ID_FULL_SCREEN, ID_MINIMIZE,    ID_SENSOR_INFORMATION, ID_PIN};
    const int disabled[] = {ID_LOCK,    ID_IMAGE_SAVE, ID_IMAGE_PRINT, ID_SITE_CONNECT, ID_SELECT,
                            ID_SPLIT_1, ID_SPLIT_4,    ID_SLIDE,       ID_SPLIT_16};
    for (int id : enabled) {
        HWND c = ::GetDlgItem(view, id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_TRUE(::IsWindowEnabled(c)) << id;
        EXPECT_TRUE(::IsWindowVisible(c)) << id;
    }
    for (int id : disabled) {
        HWND c = ::GetDlgItem(view, id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_FALSE(::IsWindowEnabled(c)) << id;
    }
    for (int id = ID_CHANNEL_1; id <= ID_CHANNEL_16; ++id)
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, id))) << id;
    HWND live = ::GetDlgItem(view, ID_LIVE_VIEW_PANEL), playback = ::GetDlgItem(view, ID_PLAYBACK_VIEW_PANEL);
    ASSERT_TRUE(live && playback);
    EXPECT_FALSE(::IsWindowVisible(live));
    EXPECT_FALSE(::IsWindowVisible(playback));
    for (int id = ID_LIVE_PLAY_PAUSE; id <= ID_PTZ_CENTER; ++id)
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(live, id))) << id;
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(playback, ID_TIME_SLIDER)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(playback, ID_SPEED_SLIDER)));
    EXPECT_EQ(::SendMessageA(::GetDlgItem(playback, ID_SPEED_SLIDER), TBM_GETPOS, 0, 0), 190);
    for (int id = ID_FAST_BACKWARD; id <= IDC_FILE_LIST; ++id)
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(playback, id))) << id;
    HWND info = ::GetDlgItem(view, IDC_INFO_BOARD);
    ASSERT_NE(info, nullptr);
    RECT ir = ChildRect(view, info);
    EXPECT_EQ(ir.left, 675);
    EXPECT_EQ(ir.top, 72);

    // The skin as the screen shows it: the view's client origin is the screen's (0, 0) when pinned.
    POINT origin = {0, 0};
    ::ClientToScreen(view, &origin);
    const auto* side = FindProbe(3001);
    const auto* back = FindProbe(3344);
    ASSERT_TRUE(side && back);
    struct Spot {
        const char* what;
        int x, y;
        unsigned rgb;
    };
    // Bitmap 3001's columns 9-149 are drawn at (659, 0), 3344 at (671, 215); the bottom strip of 3000 shows
    // its plate where the hidden panels would be; the idle picture area is black.
    std::vector<Spot> spots = {
        {"3001", 659 + side->x - 9, side->y, ProbeColour(3001)},
        {"3344", 671 + back->x, 215 + back->y, ProbeColour(3344)},
        {"3000", 400, 540, skinmanifest::kPlate},
        {"board", 300, 200, 0x000000u},
        {"left strip", 4, 300, skinmanifest::kPlate},
    };
    // Each button shows the cell of its state: 0 disabled, 1 normal, 4 checked (Pin, pinned).
    const struct {
        const char* what;
        int id, cell, x, y;
    } looks[] = {{"Help", ID_HELP, 1, 55, 521},       {"Exit", ID_EXIT, 1, 746, 14},
                 {"Lock", ID_LOCK, 0, 91, 521},       {"Save", ID_IMAGE_SAVE, 0, 107, 553},
                 {"Ch 1", ID_CHANNEL_1, 0, 667, 326}, {"Pin", ID_PIN, 4, 13, 508}};
    for (const auto& b : looks) {
        const auto* probe = FindProbe(b.id, b.cell);
        ASSERT_NE(probe, nullptr) << b.id;
        spots.push_back({b.what, b.x + probe->x, b.y + probe->y, probe->rgb});
    }
    // Other test programs may share the display for a moment: look again a few times before judging.
    std::string mismatches;
    for (int attempt = 0; attempt < 10; ++attempt) {
        ::SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PumpFor(attempt ? 500 : 100);
        ScreenShot shot;
        mismatches.clear();
        for (const Spot& sp : spots) {
            unsigned got = shot.Pixel(origin.x + sp.x, origin.y + sp.y);
            if (got != sp.rgb) {
                char line[96];
                std::snprintf(line, sizeof line, "%s: %06X, expected %06X; ", sp.what, got, sp.rgb);
                mismatches += line;
            }
        }
        if (mismatches.empty())
            break;
    }
    EXPECT_EQ(mismatches, "");

    // File types: the open command names this very program, quoted, with the document quoted.
    EXPECT_EQ(ReadClassesValue(".qv1"), "Vardelmostrin");
    EXPECT_EQ(ReadClassesValue(".qv2"), "Vardelmostrin");
    EXPECT_EQ(Lower(ReadClassesValue("Vardelmostrin\\shell\\open\\command")),
              Lower("\"" + OvrinExePath() + "\" \"%1\""));

    // The channel message from another program: nothing is present, so every form of it is ignored.
    const UINT receive = ::RegisterWindowMessageA("Ovrin ReceiveMessage");
    ::PostMessageA(main, receive, 1225, 3);
    ::PostMessageA(main, receive, 1225, 16);
    ::PostMessageA(main, receive, 1225, -1);
    ::PostThreadMessageA(::GetWindowThreadProcessId(main, nullptr), receive, 1225, 0);
    // Any program can post the view its own messages: the ids without a handler (Select, the centre of the
    // cross, numbers between the controls) and view messages with wild indexes leave an idle view idle.
    for (UINT id : {3000u, 3004u, 3018u, 3020u, 3037u, 3043u, 3100u, 3111u, 3112u, 3200u, 3203u, 3215u})
        ::PostMessageA(view, id, static_cast<WPARAM>(-1), 0x7FFFFFFF);
    ::PostMessageA(view, WM_VIEW_DISCONNECT, 1, 0x7FFFFFFF);  // disconnect a site that does not exist
    ::PostMessageA(view, WM_VIEW_LOCAL_STEP, 0xFFFFFFFF, 0);  // a playback step past any entry
    ::PostMessageA(view, WM_VIEW_RESET, 0, 0);
    PumpFor(1000);
    EXPECT_TRUE(::IsWindow(main));
    EXPECT_FALSE(p.WaitForExit(0));
    EXPECT_FALSE(::IsWindowVisible(live));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, ID_SPLIT_1)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(view, ID_CONFIGURATION)));

    CloseAndWait(p, main);
    DWORD v = 0;
    ASSERT_TRUE(ReadProfileInt("PositionX", &v));
    EXPECT_EQ(static_cast<int>(v), -2);
    ASSERT_TRUE(ReadProfileInt("PositionY", &v));
    EXPECT_EQ(static_cast<int>(v), -2);
    ASSERT_TRUE(ReadProfileInt("Pin", &v));
    EXPECT_EQ(v, 1u);
    ASSERT_TRUE(ReadProfileInt("Speed", &v));
    EXPECT_EQ(v, 190u);
}

TEST(OvrinStart, UnpinnedStartsAtSavedPositionAndSavesWhereItWas)
{
    DeleteProfile();
    WriteProfileInt("Pin", 0);
    WriteProfileInt("PositionX", 100);
    WriteProfileInt("PositionY", 50);
    WriteProfileInt("Speed", 77);
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND main = p.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    RECT r;
    ::GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 904);
    EXPECT_EQ(r.bottom, 654);
    HWND view = ::GetDlgItem(main, kAfxPaneFirst);
    ASSERT_NE(view, nullptr);
    HWND pin = ::GetDlgItem(view, ID_PIN);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(
        ::SendMessageA(::GetDlgItem(::GetDlgItem(view, ID_PLAYBACK_VIEW_PANEL), ID_SPEED_SLIDER), TBM_GETPOS, 0, 0),
        77);
    ::SetWindowPos(main, nullptr, 120, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitForRect(main, 120, 70));
    CloseAndWait(p, main);
    DWORD v = 0;
    ASSERT_TRUE(ReadProfileInt("PositionX", &v));
    EXPECT_EQ(v, 120u);
    ASSERT_TRUE(ReadProfileInt("PositionY", &v));
    EXPECT_EQ(v, 70u);
    ASSERT_TRUE(ReadProfileInt("Pin", &v));
    EXPECT_EQ(v, 0u);
    ASSERT_TRUE(ReadProfileInt("Speed", &v));
    EXPECT_EQ(v, 77u);
}

TEST(OvrinStart, SecondInstanceRestoresTheFirstAndEnds)
{
    DeleteProfile();
    OvrinProcess first;
    ASSERT_TRUE(first.Start(""));
    HWND main = first.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    ::ShowWindow(main, SW_MINIMIZE);
    PumpFor(500);
    ASSERT_TRUE(::IsIconic(main));

    OvrinProcess second;
    ASSERT_TRUE(second.Start("-x"));
    DWORD code = 0;
    ASSERT_TRUE(second.WaitForExit(kSlowStep, &code));
    EXPECT_TRUE(FindTopWindows(second.Id(), "Ovrin", "Afx").empty());
    PumpFor(500);
    EXPECT_FALSE(::IsIconic(main));
    EXPECT_TRUE(::IsWindowVisible(main));
    CloseAndWait(first, main);
}

TEST(OvrinStart, HelpSwitchShowsTheUsageAndNoWindow)
{
    OvrinProcess p;
    ASSERT_TRUE(p.Start("-s \"x\" /?"));
    HWND box = WaitForTopWindow(p.Id(), "", "#32770", kSlowStep);
    ASSERT_NE(box, nullptr);
    const std::string texts = ChildTexts(box);
    EXPECT_NE(texts.find("[Options]"), std::string::npos) << texts;
    EXPECT_NE(texts.find(">Ovrin25.exe -f \"c:\\dvr#1.qv2\" -c 0x00F0 -a"), std::string::npos) << texts;
    EXPECT_TRUE(FindTopWindows(p.Id(), "Ovrin", "Afx").empty());
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    EXPECT_TRUE(FindTopWindows(p.Id(), "Ovrin", "").empty());
}

TEST(OvrinStart, CloseWaitsForTheAboutBox)
{
    DeleteProfile();
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND main = p.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, kAppAbout, 0);
    HWND about = WaitForTopWindow(p.Id(), "Vardelmostrin 2.5(9F08)", "#32770", kSlowStep);
    ASSERT_NE(about, nullptr);
    const std::string texts = ChildTexts(about);
    EXPECT_NE(texts.find("Video CODEC :"), std::string::npos) << texts;
    EXPECT_NE(texts.find("NRT 2.x"), std::string::npos) << texts;
    EXPECT_NE(texts.find("OK"), std::string::npos) << texts;

    // A close while the box is open waits for it.
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    PumpFor(1500);
    EXPECT_TRUE(::IsWindow(main));
    EXPECT_TRUE(::IsWindow(about));
    EXPECT_FALSE(p.WaitForExit(0));

    ::PostMessageA(about, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
}

std::string WindowsFile(const char* name)
{
    char dir[MAX_PATH] = {};
    ::GetWindowsDirectoryA(dir, sizeof dir);
    return std::string(dir) + "\\" + name;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return f ? std::string(std::istreambuf_iterator<char>(f), {}) : std::string("(missing)");
}

// A configuration file the program cannot read (here one flipped byte of its header) is warned about and then
// kept aside as it was: the write at exit goes to a file of its own, and the sites can still be recovered.
TEST(OvrinStart, UnreadableConfigurationIsWarnedAboutAndKeptAside)
{
    DeleteProfile();
    const std::string cfg = WindowsFile("Ovrin2.cfg");
    ::DeleteFileA((cfg + ".bad").c_str());
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.71", 1)));
    std::string damaged = FileBytes(cfg);
    ASSERT_GT(damaged.size(), 144u);
    damaged[10] ^= 0x20;
    std::ofstream(cfg, std::ios::binary | std::ios::trunc) << damaged;

    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND box = WaitForTopWindow(p.Id(), "Warning", "#32770", kSlowStep);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ChildTexts(box).find("Incorrect the configuration file!"), std::string::npos) << ChildTexts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    HWND main = p.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    CloseAndWait(p, main);
    EXPECT_TRUE(FileBytes(cfg + ".bad") == damaged) << "the damaged file is kept as it was";
    EXPECT_EQ(FileBytes(cfg).size(), 144u) << "the empty store the program ran with";
}

// The store's last write time, as the file's bytes would come out the same from a rewrite.
ULONGLONG WrittenAt(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// A configuration file the program cannot write (no file can be made beside it, as for a standard user in the
// Windows directory): closing the sheet and the exit each say that the store was not saved, and the old file
// stays as it was. A run that its time-out ends has nobody to answer: it says nothing and still ends.
TEST(OvrinStart, ConfigurationThatCannotBeWrittenIsReportedAndKept)
{
    DeleteProfile();
    const std::string cfg = WindowsFile("Ovrin2.cfg");
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.72", 1)));
    const std::string stored = FileBytes(cfg);
    // The write goes through a file beside the store: a directory of that name stands in the way. (Under Wine a
    // read-only store would still be replaced, which Windows refuses.)
    ASSERT_TRUE(::CreateDirectoryA((cfg + ".new").c_str(), nullptr));
    struct Unblock {
        std::string path;
        ~Unblock() { ::RemoveDirectoryA(path.c_str()); }
    } unblock{cfg + ".new"};
    HANDLE file = ::CreateFileA(cfg.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME longAgo{0, 0x01D00000};
    ::SetFileTime(file, nullptr, nullptr, &longAgo);
    ::CloseHandle(file);
    const ULONGLONG writtenAt = WrittenAt(cfg);
    auto expectFailureBox = [&](OvrinProcess& p, const char* when) {
        HWND box = WaitForTopWindow(p.Id(), "Error", "#32770", kSlowStep);
        ASSERT_NE(box, nullptr) << when;
        EXPECT_NE(ChildTexts(box).find("Fail to create the file!"), std::string::npos) << when << ChildTexts(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    };
    {
        OvrinProcess p;
        HWND main = nullptr;
        HWND view = p.StartWithView("", kSlowStep, &main);
        ASSERT_NE(view, nullptr);
        ::PostMessageA(view, ID_CONFIGURATION, kClick, 0);
        HWND sheet = WaitForTopWindow(p.Id(), "Configuration", "#32770", kSlowStep);
        ASSERT_NE(sheet, nullptr);
        ::PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
        expectFailureBox(p, "the sheet closed");
        EXPECT_TRUE(FileBytes(cfg) == stored && WrittenAt(cfg) == writtenAt) << "the file is as it was";
        EXPECT_FALSE(p.WaitForExit(0)) << "the program goes on";
        ::PostMessageA(main, WM_CLOSE, 0, 0);
        expectFailureBox(p, "at exit");
        EXPECT_TRUE(p.WaitForExit(kSlowStep));
        p.Kill();
    }
    EXPECT_TRUE(FileBytes(cfg) == stored && WrittenAt(cfg) == writtenAt) << "the file is as it was";
    {
        // Logged in when the time-out comes: its logout ends the run's mark before the store goes.
        Simulator sim("unwritable", "--address 127.0.0.72 --channels 0x0001");
        ASSERT_TRUE(sim.WaitReady());
        OvrinProcess p;
        ASSERT_TRUE(p.Start("-s \"Lab\" -t 4"));
        ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", 1, kSlowStep));
        EXPECT_TRUE(p.WaitForExit(kSlowStep)) << "the time-out ends the run without a box";
        EXPECT_TRUE(FindTopWindows(p.Id(), "Error", "#32770").empty());
        p.Kill();
    }
    EXPECT_TRUE(FileBytes(cfg) == stored && WrittenAt(cfg) == writtenAt) << "the file is as it was";
}

}  // namespace
