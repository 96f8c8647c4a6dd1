// The skinned controls as real windows under Wine: what they draw (screenshots probed against the manifest
// colours), how their regions clip, hover and leave, clicks and drags with real mouse input, and what reaches the
// view window.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Pump.h"
#include "tests/support/ScreenProbe.h"
#include "SkinManifest.inc"
#include "config/ConfigRecords.h"
#include "controls/ComboListCtrl.h"
#include "controls/HexPairEdit.h"
#include "controls/InfoBoard.h"
#include "controls/SkinButton.h"
#include "controls/SkinHost.h"
#include "controls/SkinSlider.h"

using screenprobe::Near;
using screenprobe::Shot;
using screenprobe::Take;

namespace {

// The colour the test window shows where no control paints: neither a skin colour nor the sentinel.
const COLORREF kBackground = RGB(0, 128, 0);
const uint32_t kBackgroundRgb = 0x008000;

std::vector<std::pair<UINT, WPARAM>> g_received;

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg >= 3000 && msg < 3300) {
        g_received.push_back({msg, wp});
        return 0;
    }
    // The view is a plain window here; the program's view reflects owner-draw requests through the framework.
    if (msg == WM_DRAWITEM) {
        LRESULT r = 0;
        if (CWnd::ReflectMessage(reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem, msg, wp, lp, &r))
            return r;
    }
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH brush = CreateSolidBrush(kBackground);
        FillRect(HDC(wp), &rc, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

uint32_t Probe(int id, int cell, int* x = nullptr, int* y = nullptr)
{
    for (const skinmanifest::Probe& p : skinmanifest::kProbes)
        if (p.id == id && p.cell == cell) {
            if (x)
                *x = p.x;
            if (y)
                *y = p.y;
            return p.rgb;
        }
    ADD_FAILURE() << "no probe for " << id << " cell " << cell;
    return 0;
}

// The cell a button shows: the one whose probe colour stands at its probe point.
int ShownCell(HWND view, const CSkinButton& button, int cells)
{
    const Shot shot = Take(view);
    for (int cell = 0; cell < cells; ++cell) {
        int x = 0, y = 0;
        const uint32_t rgb = Probe(button.m_nId, cell, &x, &y);
        if (Near(shot.at(button.m_pos.x + x, button.m_pos.y + y), rgb))
            return cell;
    }
    return -1;
}

void MouseTo(HWND hwnd, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(pt.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(pt.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
    PumpFor(80);
}

void Button(bool down)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof in);
    PumpFor(80);
}

// The host the main view would be: this window for every control message, and the tooltips, the sensor button,
// the pending alarms a test sets, and the run-limit ticks counted.
struct TestHost : skin::IHost {
    HWND view = nullptr;
    CToolTipCtrl* tips = nullptr;
    CSkinButton* sensor = nullptr;
    uint32_t alarms = 0;
    int unattended = 0;
    HWND MessageWindow() override { return view; }
    CToolTipCtrl* ToolTip() override { return tips; }
    CSkinButton* SensorButton() override { return sensor; }
    uint32_t PendingAlarmMask() override { return alarms; }
    void MarkUnattended() override { ++unattended; }
};

class ControlsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ViewProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "OvrinControlsTestView";
        RegisterClassA(&wc);
    }

    void SetUp() override
    {
        view_ = CreateWindowExA(WS_EX_TOPMOST, "OvrinControlsTestView", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20,
                                20, 640, 260, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(view_, nullptr);
        viewWnd_.Attach(view_);
        host_ = TestHost{};
        host_.view = view_;
        skin::SetHost(&host_);
        g_received.clear();
        PumpFor(60);
    }

    void TearDown() override
    {
        viewWnd_.Detach();
        DestroyWindow(view_);
        skin::SetHost(nullptr);
        PumpFor(20);
    }

    HWND view_ = nullptr;
    CWnd viewWnd_;
    TestHost host_;
};

TEST_F(ControlsWindowTest, ButtonDrawsTheCellOfItsStateClippedToItsRegion)
{
    CSkinButton help, channel;
    const SIZE s31{31, 31};
    const POINT p1{10, 10}, p2{60, 10};
    ASSERT_TRUE(help.Create(3005, &s31, &p1, &viewWnd_));
    ASSERT_TRUE(channel.Create(3021, &s31, &p2, &viewWnd_));
    MouseTo(view_, 600, 240);  // away from both
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, help, 7), 1);
    EXPECT_EQ(ShownCell(view_, channel, 10), 1);

    // Outside the ellipse the view shows through: no sentinel, no strip pixel.
    Shot shot = Take(view_);
    EXPECT_EQ(shot.at(10, 10), kBackgroundRgb);
    EXPECT_EQ(shot.at(40, 40), kBackgroundRgb);
    for (int y = 10; y < 41; ++y)
        for (int x = 10; x < 41; ++x)
            EXPECT_NE(shot.at(x, y), skinmanifest::kSentinel) << x << "," << y;

    channel.SetState(2);
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, channel, 10), 7);
    channel.SetState(1);
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, channel, 10), 4);
    channel.Enable(FALSE);
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, channel, 10), 0);
    channel.Enable(TRUE);
    PumpFor(60);
    EXPECT_EQ(channel.GetState(), 0);
    EXPECT_EQ(ShownCell(view_, channel, 10), 1);
}

TEST_F(ControlsWindowTest, HoverLeaveClickAndReleaseOutside)
{
    CSkinButton help;
    const SIZE s31{31, 31};
    const POINT p{10, 10};
    help.Create(3005, &s31, &p, &viewWnd_);
    MouseTo(view_, 600, 240);
    MouseTo(view_, 25, 25);
    PumpFor(100);
    EXPECT_EQ(ShownCell(view_, help, 7), 2) << "pointer over";
    MouseTo(view_, 300, 200);
    PumpFor(100);
    EXPECT_EQ(ShownCell(view_, help, 7), 1) << "after leaving";

    // A click inside: the view hears -1 once and the button is lit.
    MouseTo(view_, 25, 25);
    Button(true);
    EXPECT_EQ(ShownCell(view_, help, 7), 3) << "pushed";
    EXPECT_TRUE(g_received.empty());
    Button(false);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].first, 3005u);
    EXPECT_EQ(g_received[0].second, WPARAM(-1));
    EXPECT_EQ(help.GetState(), 1);

    // Pressed inside, released outside the shape but inside the rectangle (a corner): nothing.
    g_received.clear();
    MouseTo(view_, 25, 25);
    Button(true);
    MouseTo(view_, 11, 11);
    Button(false);
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(help.GetState(), 1);
}

TEST_F(ControlsWindowTest, DirectionButtonReportsPressAndEveryRelease)
{
    CSkinButton up;
    const SIZE size{44, 21};
    const POINT p{100, 100};
    up.Create(3107, &size, &p, &viewWnd_);
    MouseTo(view_, 122, 108);
    Button(true);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], std::make_pair(3107u, WPARAM(0)));
    MouseTo(view_, 300, 220);  // dragged off
    Button(false);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1], std::make_pair(3107u, WPARAM(-1)));
    EXPECT_EQ(up.GetState(), 1);

    // A press that loses the mouse to another window ends as a release.
    g_received.clear();
    Sleep(GetDoubleClickTime() + 50);  // a second press, not a double click
    MouseTo(view_, 122, 108);
    Button(true);
    ASSERT_EQ(g_received.size(), 1u);
    SetCapture(view_);
    PumpFor(60);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1], std::make_pair(3107u, WPARAM(-1)));
    ReleaseCapture();
    Button(false);
}

TEST_F(ControlsWindowTest, ButtonRegistersItsTooltipFromTheStringTable)
{
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&viewWnd_));
    host_.tips = &tips;
    CSkinButton help, centre;
    const SIZE s31{31, 31}, s28{28, 28};
    const POINT p{10, 10}, pc{60, 10};
    help.Create(3005, &s31, &p, &viewWnd_);
    centre.Create(3111, &s28, &pc, &viewWnd_);
    EXPECT_TRUE(tips.HasTool(&help));
    EXPECT_EQ(std::string(static_cast<const char*>(tips.GetText(&help))), "Help");
    EXPECT_TRUE(tips.HasTool(&centre));  // string 6111 does not exist: an empty tooltip
    EXPECT_EQ(std::string(static_cast<const char*>(tips.GetText(&centre))), "");
    host_.tips = nullptr;
}

TEST_F(ControlsWindowTest, HandCursorBelongsToTheSkinnedControlsOnly)
{
    CSkinButton help;
    CSkinSlider slider;
    const SIZE s31{31, 31}, sliderSize{127, 17};
    const POINT p{10, 10}, sp{10, 100};
    help.Create(3005, &s31, &p, &viewWnd_);
    slider.Create(3202, &sliderSize, &sp, &viewWnd_, SW_SHOW);
    HWND plain = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 300, 10, 60, 24, view_, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    const HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(5901));
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(HCURSOR(GetClassLongPtrA(plain, GCLP_HCURSOR)), hand);
    EXPECT_NE(HCURSOR(GetClassLongPtrA(help.GetSafeHwnd(), GCLP_HCURSOR)), hand);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessageA(help.GetSafeHwnd(), WM_SETCURSOR, WPARAM(help.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessageA(slider.GetSafeHwnd(), WM_SETCURSOR, WPARAM(slider.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
    DestroyWindow(plain);
}

TEST_F(ControlsWindowTest, FlashDrawsTheFlashCellAtOnceAndStops)
{
    CSkinButton sensor;
    const SIZE s31{31, 31};
    const POINT p{200, 10};
    sensor.Create(3016, &s31, &p, &viewWnd_);
    MouseTo(view_, 600, 240);
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, sensor, 8), 1);
    // Nothing is waiting to be painted, so what shows after the pump is what Flash drew itself.
    sensor.ValidateRect(nullptr);
    sensor.Flash(1);
    PumpFor(30);
    EXPECT_EQ(ShownCell(view_, sensor, 8), 7);
    sensor.Flash(0);
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, sensor, 8), 1);
    sensor.Flash(1);
    sensor.Flash(-1);
    PumpFor(60);
    EXPECT_EQ(ShownCell(view_, sensor, 8), 1);
    EXPECT_FALSE(sensor.m_bFlashing);
}

TEST_F(ControlsWindowTest, PanelPaintsItsPictureInsideItsRegion)
{
    CSkinPanel panel;
    const SIZE size{539, 88};
    const POINT p{10, 100};
    panel.Create(3002, &size, &p, &viewWnd_);
    EXPECT_FALSE(panel.IsWindowVisible());
    panel.ShowWindow(SW_SHOW);
    PumpFor(60);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(panel.GetSafeHwnd(), got), ERROR);
    RECT box;
    GetRgnBox(got, &box);
    EXPECT_EQ(box.right, 538);
    EXPECT_EQ(box.bottom, 87);
    DeleteObject(got);
    int x = 0, y = 0;
    const uint32_t plate = Probe(3002, 0, &x, &y);
    Shot shot = Take(view_);
    EXPECT_TRUE(Near(shot.at(10 + x, 100 + y), plate));
    EXPECT_EQ(shot.at(10 + 538, 100 + 40), kBackgroundRgb);  // one pixel short of the size the view gives
    EXPECT_EQ(shot.at(10 + 300, 100 + 87), kBackgroundRgb);
}

TEST_F(ControlsWindowTest, SliderDrawsItsThumbAndReportsADragOnce)
{
    CSkinSlider slider;
    const SIZE size{307, 17};
    const POINT p{10, 150};
    ASSERT_TRUE(slider.Create(3201, &size, &p, &viewWnd_, SW_SHOW));
    slider.SetRange(0, 159);
    slider.SetPos(80);
    MouseTo(view_, 600, 240);
    PumpFor(60);
    int tx = 0, ty = 0;
    const uint32_t thumb = Probe(3203, 1, &tx, &ty);
    Shot shot = Take(view_);
    EXPECT_TRUE(Near(shot.at(10 + 140 + tx, 150 + ty), thumb)) << "thumb at 140";
    int rx = 0, ry = 0;
    const uint32_t played = Probe(3201, 1, &rx, &ry);
    EXPECT_TRUE(Near(shot.at(10 + 70, 150 + ry), played)) << "band left of the thumb";

    // The thumb lights while the pointer is over the slider and goes back when it leaves.
    MouseTo(view_, 10 + 20, 158);
    PumpFor(100);
    EXPECT_TRUE(Near(Take(view_).at(10 + 140 + tx, 150 + ty), Probe(3203, 2))) << "pointer over";
    MouseTo(view_, 600, 240);
    PumpFor(100);
    EXPECT_TRUE(Near(Take(view_).at(10 + 140 + tx, 150 + ty), thumb)) << "after leaving";

    // A click on the thumb that does not move it sends nothing.
    MouseTo(view_, 10 + 150, 158);
    Button(true);
    Button(false);
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(slider.GetPos(), 80);

    // A drag past the right end: one report, the range maximum.
    MouseTo(view_, 10 + 150, 158);
    Button(true);
    MouseTo(view_, 10 + 200, 158);
    MouseTo(view_, 10 + 330, 158);
    EXPECT_EQ(slider.GetPos(), 159);
    EXPECT_TRUE(g_received.empty());
    Button(false);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], std::make_pair(3201u, WPARAM(0)));

    // A drag that loses the mouse (a message box) ends there and reports once.
    g_received.clear();
    MouseTo(view_, 10 + 100, 158);
    Button(true);  // a click beside the thumb moves it at once
    EXPECT_EQ(slider.GetPos(), (100 - 13) * 159 / 280);
    SetCapture(view_);
    PumpFor(60);
    EXPECT_FALSE(slider.m_bDragging);
    ASSERT_EQ(g_received.size(), 1u);
    ReleaseCapture();
    MouseTo(view_, 10 + 250, 158);
    Button(false);
    EXPECT_EQ(slider.GetPos(), (100 - 13) * 159 / 280);
    EXPECT_EQ(g_received.size(), 1u);
}

TEST_F(ControlsWindowTest, SliderWithAnEmptyRangeKeepsItsThumbAtTheStart)
{
    CSkinSlider slider;
    const SIZE size{127, 17};
    const POINT p{10, 150};
    slider.Create(3202, &size, &p, &viewWnd_, SW_SHOW);
    slider.SetRange(0, 0);
    slider.SetSelection(0, 0);
    PumpFor(60);
    int tx = 0, ty = 0;
    const uint32_t thumb = Probe(3203, 1, &tx, &ty);
    EXPECT_TRUE(Near(Take(view_).at(10 + tx, 150 + ty), thumb));
    MouseTo(view_, 10 + 100, 158);
    Button(true);
    Button(false);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_TRUE(g_received.empty());
}

TEST_F(ControlsWindowTest, SliderSelectionClampsPositions)
{
    CSkinSlider slider;
    const SIZE size{307, 17};
    const POINT p{10, 150};
    slider.Create(3201, &size, &p, &viewWnd_, SW_SHOW);
    slider.SetRange(0, 159);
    slider.SetPos(5);
    slider.SetSelection(100, 40);
    EXPECT_EQ(slider.SendMessage(TBM_GETSELSTART), 40);
    EXPECT_EQ(slider.SendMessage(TBM_GETSELEND), 100);
    EXPECT_EQ(slider.GetPos(), 40);
    EXPECT_EQ(slider.m_nSelStartPx, 280 * 40 / 159 + 14);
    slider.SetPos(150);
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SetPos(70);
    EXPECT_EQ(slider.GetPos(), 70);
}

TEST_F(ControlsWindowTest, PercentBarSplitsColoursAndText)
{
    CSkinProgress bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 200, 210, 220), &viewWnd_, 5256));
    PumpFor(60);
    EXPECT_TRUE(bar.m_strText.IsEmpty());
    bar.SetPercent(0);
    EXPECT_TRUE(bar.m_strText.IsEmpty());
    bar.SetActive(TRUE);
    bar.SetPercent(45);
    EXPECT_EQ(std::string(static_cast<const char*>(bar.m_strText)), "45%");
    PumpFor(60);
    Shot shot = Take(view_);
    EXPECT_EQ(shot.at(10 + 5, 218), 0x0000FFu);    // the bar, blue
    EXPECT_EQ(shot.at(10 + 195, 218), 0xFFFFFFu);  // the rest, white
    EXPECT_EQ(shot.at(10 + 89, 218), 0x0000FFu);
    EXPECT_EQ(shot.at(10 + 90, 218), 0xFFFFFFu);  // split at 200 * 45 / 100
}

TEST_F(ControlsWindowTest, InfoBoardTimersRateLineAndRunLimit)
{
    CInfoBoard board;
    const SIZE size{115, 127};
    const POINT p{400, 10};
    ASSERT_TRUE(board.Create(1026, &size, &p, &viewWnd_));
    PumpFor(60);
    Shot shot = Take(view_);
    EXPECT_EQ(shot.at(400 + 110, 10 + 33), 0x0F1870u);  // the boxes' dark blue (COLORREF 0x70180F)
    EXPECT_EQ(shot.at(400 + 110, 10 + 120), 0x0F1870u);

    // Line 2, the site name, in yellow (COLORREF 0x40FFFF); line 0 in light grey.
    board.SetLine("MMMMMM", 2);
    board.SetLine("MMMMMM", 0);
    PumpFor(60);
    shot = Take(view_);
    int yellow = 0, grey = 0;
    for (int y = 90; y < 110; ++y)
        for (int x = 0; x < 114; ++x)
            yellow += shot.at(400 + x, 10 + y) == 0xFFFF40u;
    for (int y = 40; y < 60; ++y)
        for (int x = 0; x < 114; ++x)
            grey += shot.at(400 + x, 10 + y) == 0xE0E0E0u;
    EXPECT_GT(yellow, 10);
    EXPECT_GT(grey, 10);

    board.m_nRxBytes = 1500000;
    SendMessageA(board.GetSafeHwnd(), WM_TIMER, TIMER_RX_RATE, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(board.m_strLine[0])), "Rx :  1600kbps");
    EXPECT_EQ(board.m_nRxBytes, 500000u);
    board.ClearLines();
    EXPECT_EQ(board.m_nRxBytes, 0u);
    EXPECT_TRUE(board.m_strLine[0].IsEmpty());

    // The run limit posts Exit once and marks the run unattended.
    host_.unattended = 0;
    board.SetTimer(TIMER_RUN_LIMIT, 50, nullptr);
    PumpFor(400);
    EXPECT_EQ(host_.unattended, 1);
    int exits = 0;
    for (const auto& m : g_received)
        exits += m.first == 3007 && m.second == 0;
    EXPECT_EQ(exits, 1);
}

void FullRepaint(CInfoBoard& board)
{
    board.Invalidate(TRUE);
    board.UpdateWindow();
    PumpFor(30);
}

// How many pixels of a rectangle of the board differ from what a repaint of the whole board draws there.
int DiffersFromFullRepaint(CInfoBoard& board, RECT rc)
{
    PumpFor(30);
    const Shot partial = Take(board.GetSafeHwnd());
    FullRepaint(board);
    const Shot full = Take(board.GetSafeHwnd());
    int differ = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            differ += partial.at(x, y) != full.at(x, y);
    return differ;
}

TEST_F(ControlsWindowTest, InfoBoardLinesAfterEachChangeLookAsAfterAFullRepaint)
{
    CInfoBoard board;
    const SIZE size{115, 127};
    const POINT p{400, 10};
    ASSERT_TRUE(board.Create(1026, &size, &p, &viewWnd_));
    // The clock ticks by hand here, at moments the test chooses.
    board.KillTimer(TIMER_CLOCK);
    board.m_strDateFormat = "%Y-%m-%d";
    board.m_strTimeFormat = "%I:%M:%S %p";
    board.m_rcSeconds = RECT{55, 16, 72, 31};  // what the system page writes for this pattern
    const RECT timeLine{0, 16, 114, 31}, line0{0, 40, 114, 60}, line2{0, 90, 114, 110}, lower{0, 36, 114, 127};

    // A tick within the minute: only the seconds changed, and the time line must show the new time whole.
    while (CTime::GetCurrentTime().GetSecond() == 0 || CTime::GetCurrentTime().GetSecond() > 55)
        Sleep(200);
    board.m_time = CTime(CTime::GetCurrentTime().GetTime() - 1);
    board.m_nBlink = TRUE;
    FullRepaint(board);
    SendMessageA(board.GetSafeHwnd(), WM_TIMER, TIMER_CLOCK, 0);
    EXPECT_NE(board.m_time.GetSecond(), 0);
    EXPECT_EQ(DiffersFromFullRepaint(board, timeLine), 0) << "clock tick";

    // Each change below follows a long text shown whole.
    // The receive rate: a long line, then a shorter one from the rate timer.
    board.SetLine("Rx :  1600kbps", 0);
    FullRepaint(board);
    board.m_nRxBytes = 65000;  // 69 kbps
    SendMessageA(board.GetSafeHwnd(), WM_TIMER, TIMER_RX_RATE, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(board.m_strLine[0])), "Rx :    69kbps");
    EXPECT_EQ(DiffersFromFullRepaint(board, line0), 0) << "rate tick";

    // A site name across the panel, then a short one.
    board.SetLine("WWWWWWWWWWWWWW", 2);
    FullRepaint(board);
    board.SetLine("Shop", 2);
    EXPECT_EQ(DiffersFromFullRepaint(board, line2), 0) << "site line";

    // The lines cleared (a logout, a mode change) after a long rate line.
    board.SetLine("Rx : 99999kbps", 0);
    FullRepaint(board);
    board.ClearLines();
    EXPECT_EQ(DiffersFromFullRepaint(board, lower), 0) << "cleared lines";
}

TEST_F(ControlsWindowTest, InfoBoardBlinksTheSensorButtonWhileAlarmsArePending)
{
    CSkinButton sensor;
    const SIZE s31{31, 31};
    const POINT p{200, 10};
    sensor.Create(3016, &s31, &p, &viewWnd_);
    CInfoBoard board;
    const SIZE size{115, 127};
    const POINT bp{400, 10};
    board.Create(1026, &size, &bp, &viewWnd_);
    MouseTo(view_, 600, 240);
    host_.sensor = &sensor;
    host_.alarms = 0;
    PumpFor(60);
    for (int tick = 0; tick < 2; ++tick) {
        SendMessageA(board.GetSafeHwnd(), WM_TIMER, TIMER_CLOCK, 0);
        PumpFor(30);
        EXPECT_EQ(ShownCell(view_, sensor, 8), 1) << "no alarm, tick " << tick;
    }
    host_.alarms = 0x10;
    std::vector<int> cells;
    for (int tick = 0; tick < 4; ++tick) {
        SendMessageA(board.GetSafeHwnd(), WM_TIMER, TIMER_CLOCK, 0);
        PumpFor(30);
        cells.push_back(ShownCell(view_, sensor, 8));
    }
    // Blink phases run 1, 0, 1, 0 from construction; the flash cell shows on phase 1.
    EXPECT_EQ(cells, (std::vector<int>{1, 7, 1, 7}));
}

TEST_F(ControlsWindowTest, HexPairEditTypesOverAndWritesItsDashes)
{
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_UPPERCASE, 10, 200, 100, 20, view_,
                                HMENU(5251), GetModuleHandleA(nullptr), nullptr);
    CHexPairEdit keyCode;
    ASSERT_TRUE(keyCode.SubclassWindow(edit));
    auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k)
            SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(*k)), 1);
    };
    auto text = [&] {
        char buf[32] = {};
        GetWindowTextA(edit, buf, sizeof buf);
        return std::string(buf);
    };
    auto caret = [&] {
        DWORD s = 0, e = 0;
        SendMessageA(edit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
        return int(s);
    };
    type("abc");
    EXPECT_EQ(text(), "AB-C");
    EXPECT_EQ(caret(), 4);
    type("G1x23");
    EXPECT_EQ(text(), "AB-C1-23");
    EXPECT_EQ(caret(), 8);
    type("9");
    EXPECT_EQ(text(), "AB-C1-23");
    type("\b");
    EXPECT_EQ(text(), "AB-C1-20");
    EXPECT_EQ(caret(), 7);
    SendMessageA(edit, EM_SETSEL, 6, 6);
    type("\b");
    EXPECT_EQ(text(), "AB-C0-20");
    EXPECT_EQ(caret(), 4);
    SendMessageA(edit, EM_SETSEL, 2, 2);
    type("5");
    EXPECT_EQ(text(), "AB-C0-20");
    EXPECT_EQ(caret(), 3);
    keyCode.UnsubclassWindow();
}

TEST_F(ControlsWindowTest, ComboOpensOverTheClickedCellAndWritesTheChoice)
{
    HWND listWnd = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10,
                                   400, 200, view_, HMENU(4220), GetModuleHandleA(nullptr), nullptr);
    CComboListCtrl list;
    ASSERT_TRUE(list.SubclassWindow(listWnd));
    list.InsertColumn(0, "No", LVCFMT_LEFT, 40);
    list.InsertColumn(1, "Site", LVCFMT_LEFT, 180);
    list.InsertColumn(2, "Channel", LVCFMT_LEFT, 100);
    for (int row = 0; row < 3; ++row) {
        char no[8];
        wsprintfA(no, "%d", row + 1);
        list.InsertItem(row, no);
        list.SetItemText(row, 1, row == 0 ? "Gate" : " ");
        list.SetItemText(row, 2, row == 0 ? " 3" : " ");
    }
    list.CreateCombos();
    SiteRecord sites[2] = {};
    std::strcpy(sites[0].name, "Gate2");
    std::strcpy(sites[1].name, "Gate");
    CObList siteList;
    siteList.AddTail(reinterpret_cast<CObject*>(&sites[0]));
    siteList.AddTail(reinterpret_cast<CObject*>(&sites[1]));
    list.FillSiteCombo(&siteList);
    EXPECT_EQ(list.m_pSiteCombo->GetCount(), 3);
    EXPECT_EQ(list.m_pChannelCombo->GetCount(), 17);
    PumpFor(60);

    // Column 1 of row 0: the site combo opens over that cell, on the first item that begins with "Gate".
    CRect cell;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    MouseTo(listWnd, cell.left + 20, cell.top + cell.Height() / 2);
    Button(true);
    Button(false);
    PumpFor(60);
    EXPECT_EQ(list.m_nEditRow, 0);
    EXPECT_EQ(list.m_nEditColumn, 1);
    HWND site = list.m_pSiteCombo->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(site));
    RECT rc;
    GetWindowRect(site, &rc);
    POINT topLeft{rc.left, rc.top};
    ScreenToClient(listWnd, &topLeft);
    EXPECT_EQ(topLeft.x, cell.left);
    EXPECT_EQ(topLeft.y, cell.top);
    EXPECT_EQ(SendMessageA(site, CB_GETCURSEL, 0, 0), 1);  // "Gate2", the first that begins with "Gate"

    // Choosing the blank item blanks the site and the channel and clears the row's data.
    list.SetItemData(0, DWORD_PTR(&sites[1]));
    SendMessageA(site, CB_SETCURSEL, 0, 0);
    SendMessageA(listWnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(site));
    PumpFor(60);
    EXPECT_EQ(std::string(static_cast<const char*>(list.GetItemText(0, 1))), " ");
    EXPECT_EQ(std::string(static_cast<const char*>(list.GetItemText(0, 2))), " ");
    EXPECT_EQ(list.GetItemData(0), 0u);
    SendMessageA(site, CB_SHOWDROPDOWN, FALSE, 0);
    ShowWindow(site, SW_HIDE);
    PumpFor(60);

    // Column 2 of a row without a site opens nothing.
    list.GetSubItemRect(1, 2, LVIR_BOUNDS, cell);
    MouseTo(listWnd, cell.left + 10, cell.top + cell.Height() / 2);
    Button(true);
    Button(false);
    PumpFor(60);
    EXPECT_EQ(list.m_nEditColumn, 2);
    HWND channel = list.m_pChannelCombo->GetSafeHwnd();
    EXPECT_FALSE(SendMessageA(channel, CB_GETDROPPEDSTATE, 0, 0));
    GetWindowRect(channel, &rc);
    EXPECT_EQ(rc.right - rc.left, 0) << "still where it was created, unopened";
    list.UnsubclassWindow();
}

}  // namespace
