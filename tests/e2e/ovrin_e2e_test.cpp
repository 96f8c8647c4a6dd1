// The real Ovrin.exe under Wine, driven from outside: start-up, window shape and skin, single instance, the help
// switch, the profile at exit, the file types, and a close that arrives while a modal box is open.
#include "OvrinProcess.h"

#include "SkinManifest.inc"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr UINT kAfxPaneFirst = 0xE900;
constexpr UINT kAppAbout = 0xE140;
// Wine starts and ends slowly on a loaded machine (the whole suite runs in parallel).
constexpr DWORD kSlowStep = 45000;

bool WaitForRect(HWND wnd, LONG left, LONG top) {
    for (int k = 0; k < 100; ++k) {
        RECT r;
        ::GetWindowRect(wnd, &r);
        if (r.left == left && r.top == top) return true;
        PumpFor(50);
    }
    return false;
}

unsigned ProbeColour(int id) {
    for (const auto& p : skinmanifest::kProbes)
        if (p.id == id) return p.rgb;
    return 0xFFFFFFFFu;
}

const skinmanifest::Probe* FindProbe(int id) {
    for (const auto& p : skinmanifest::kProbes)
        if (p.id == id) return &p;
    return nullptr;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void CloseAndWait(OvrinProcess& p, HWND main) {
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
}

TEST(OvrinStart, PinnedIdleWindowShapeSkinFileTypesAndProfile) {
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
    } points[] = {{2, 2, true},     {1, 1, false},     {801, 2, true},    {802, 300, false},
                  {2, 601, true},   {2, 602, false},   {801, 533, true},  {790, 560, true},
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
    HWND board = ::GetDlgItem(view, 1025);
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

    // The skin as the screen shows it: the view's client origin is the screen's (0, 0) when pinned.
    POINT origin = {0, 0};
    ::ClientToScreen(view, &origin);
    ScreenShot shot;
    const auto* top = FindProbe(3000);
    const auto* side = FindProbe(3001);
    const auto* back = FindProbe(3344);
    ASSERT_TRUE(top && side && back);
    // Bitmap 3000's rows 9-109 are drawn at (9, 499); 3001's columns 9-149 at (659, 0); 3344 at (671, 215).
    EXPECT_EQ(shot.Pixel(origin.x + 9 + top->x, origin.y + 499 + top->y - 9), ProbeColour(3000));
    EXPECT_EQ(shot.Pixel(origin.x + 659 + side->x - 9, origin.y + side->y), ProbeColour(3001));
    EXPECT_EQ(shot.Pixel(origin.x + 671 + back->x, origin.y + 215 + back->y), ProbeColour(3344));
    EXPECT_EQ(shot.Pixel(origin.x + 300, origin.y + 200), 0x000000u);  // the idle picture area is black
    EXPECT_EQ(shot.Pixel(origin.x + 4, origin.y + 300), skinmanifest::kPlate);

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
    PumpFor(500);
    EXPECT_TRUE(::IsWindow(main));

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

TEST(OvrinStart, UnpinnedStartsAtSavedPositionAndSavesWhereItWas) {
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

TEST(OvrinStart, SecondInstanceRestoresTheFirstAndEnds) {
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

TEST(OvrinStart, HelpSwitchShowsTheUsageAndNoWindow) {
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

TEST(OvrinStart, CloseWaitsForTheAboutBox) {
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

}  // namespace
