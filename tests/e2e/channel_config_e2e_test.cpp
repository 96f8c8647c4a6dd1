// The channel configuration dialog on the real program against the recorder simulator: the Setup button on a
// selected pane, the recorder's values shown, the block sent back, refusals boxed.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The simulator's block of a recorder channel: every byte the client does not interpret carries a pattern, the
// rate is code 2, the level the channel modulo 9 and the title "CAMnn".
std::vector<uint8_t> SimulatorBlock(int channel)
{
    std::vector<uint8_t> b(128);
    for (int i = 0; i < 128; ++i)
        b[size_t(i)] = uint8_t(((i * 29) ^ (channel * 53) ^ 0xA5) & 0xFF);
    b[4] = 2;
    b[5] = 0;
    b[6] = uint8_t(channel % 9);
    char title[8];
    std::snprintf(title, sizeof title, "CAM%02d", channel + 1);
    std::copy(title, title + 5, b.begin() + 83);
    return b;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char two[3];
    for (uint8_t v : bytes) {
        std::snprintf(two, sizeof two, "%02x", v);
        out += two;
    }
    return out;
}

LRESULT SendTo(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(wnd, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return LRESULT(result);
}

// Asked for in UTF-16: the list's own text, whatever code page the two processes have.
std::string ComboText(HWND combo, int item)
{
    wchar_t text[256] = {};
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(combo, CB_GETLBTEXT, WPARAM(item), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                          &result);
    char narrow[512] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

// Setup on channel 3's pane: the recorder's title, level and rates are shown; OK sends back the block with the
// two changed fields and every other byte as it came; the choice is shown again on the next opening; Cancel
// sends nothing; refusals of either request come back as the configuration failure box.
TEST(RemoteViewE2E, SetupChangesCompressionAndFrameRateOfTheSelectedChannel)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.51", 1)));
    Simulator sim("chanconf",
                  "--address 127.0.0.51 --channels 0x000F"
                  " --rule '{\"on\": \"CMD_SET_CONFIG\", \"action\": \"status\", \"skip\": 1, \"times\": 1}'"
                  " --rule '{\"on\": \"CMD_GET_CONFIG\", \"action\": \"status\", \"skip\": 3, \"times\": 1}'");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim);
    ASSERT_NE(view, nullptr);

    // No pane selected yet: Setup asks for nothing.
    ::PostMessageA(view, IDC_SETUP, kClick, 0);
    PumpFor(1000);
    EXPECT_TRUE(sim.Requests("CMD_GET_CONFIG").empty());

    ::PostMessageA(view, ID_CHANNEL_3, kClick, 0);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.51", 0x0004, 15000));
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    PumpFor(1500);
    ::PostMessageA(board, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 240));
    ::PostMessageA(board, WM_LBUTTONUP, 0, MAKELPARAM(320, 240));
    PumpFor(500);

    auto openSetup = [&](size_t requestsBefore) -> HWND {
        ::PostMessageA(view, IDC_SETUP, kClick, 0);
        if (!sim.WaitFor("CMD_GET_CONFIG", requestsBefore + 1, 15000))
            return nullptr;
        return WaitForDialog(p.Id(), "Channel Configuration", kSlowStep);
    };

    // First opening: the recorder's values of channel 3 (recorder channel 2).
    HWND dlg = openSetup(0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(sim.Requests("CMD_GET_CONFIG").back().parameter, 2);
    EXPECT_EQ(WindowText(::GetDlgItem(dlg, 4801)), "CAM03");
    HWND level = ::GetDlgItem(dlg, 4802), rate = ::GetDlgItem(dlg, 4803);
    ASSERT_EQ(SendTo(level, CB_GETCOUNT, 0), 9);
    EXPECT_EQ(ComboText(level, 0), "Level 1");
    EXPECT_EQ(ComboText(level, 8), "Level 9");
    EXPECT_EQ(SendTo(level, CB_GETCURSEL, 0), 2) << "the recorder's level index 2 is Level 3";
    ASSERT_EQ(SendTo(rate, CB_GETCOUNT, 0), 20) << "an NTSC site at 30 frames/sec is offered every rate";
    EXPECT_EQ(SendTo(rate, CB_GETCURSEL, 0), 0);
    EXPECT_EQ(ComboText(rate, 0), "30 frames/sec");
    EXPECT_EQ(ComboText(rate, 10), "1 frame/sec");
    EXPECT_EQ(ComboText(rate, 12), "3 sec/frame");

    // Level 5 and 3 sec/frame (code 180): exactly those bytes change.
    SendTo(level, CB_SETCURSEL, 4);
    SendTo(rate, CB_SETCURSEL, 12);
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_SET_CONFIG", 1, 15000));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(dlg); }, 10000));
    std::vector<uint8_t> expected = SimulatorBlock(2);
    expected[4] = 180;
    expected[6] = 4;
    auto sets = sim.Requests("CMD_SET_CONFIG");
    EXPECT_EQ(sets[0].parameter, 2);
    EXPECT_EQ(sets[0].body, Hex(expected));

    // Second opening: the recorder now runs at code 180, so 3 sec/frame and slower are offered, and the choice
    // is selected again; Reset returns the level to the recorder's; Cancel sends nothing.
    dlg = openSetup(1);
    ASSERT_NE(dlg, nullptr);
    level = ::GetDlgItem(dlg, 4802);
    rate = ::GetDlgItem(dlg, 4803);
    EXPECT_EQ(SendTo(level, CB_GETCURSEL, 0), 4);
    ASSERT_EQ(SendTo(rate, CB_GETCOUNT, 0), 8);
    EXPECT_EQ(ComboText(rate, 0), "3 sec/frame");
    EXPECT_EQ(SendTo(rate, CB_GETCURSEL, 0), 0);
    SendTo(level, CB_SETCURSEL, 7);
    SendTo(rate, CB_SETCURSEL, 5);
    SendTo(dlg, WM_COMMAND, 4804, reinterpret_cast<LPARAM>(::GetDlgItem(dlg, 4804)));
    EXPECT_EQ(SendTo(level, CB_GETCURSEL, 0), 4) << "the recorder holds level index 4 now";
    EXPECT_EQ(SendTo(rate, CB_GETCURSEL, 0), 0);
    ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(dlg); }, 10000));
    PumpFor(1000);
    EXPECT_EQ(sim.Requests("CMD_SET_CONFIG").size(), 1u) << "Cancel sends nothing";

    // Third opening, OK: the recorder refuses the block; its status comes as the configuration box.
    dlg = openSetup(2);
    ASSERT_NE(dlg, nullptr);
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_SET_CONFIG", 2, 15000));
    HWND box = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ChildTexts(box).find("Can't the configuration!"), std::string::npos);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));

    // A refused request opens no dialog, only the box.
    ::PostMessageA(view, IDC_SETUP, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_GET_CONFIG", 4, 15000));
    box = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ChildTexts(box).find("Can't the configuration!"), std::string::npos);
    EXPECT_TRUE(FindTopWindows(p.Id(), "Channel Configuration", "#32770").empty());
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    p.Kill();
}

// The selection moves to another pane while the recorder is still answering Setup: the late block belongs to
// the channel no longer selected, so no dialog opens on it (OK would have written it to the wrong channel).
// Setup on the pane now selected opens on that channel's own block, in the PAL site's rates.
TEST(RemoteViewE2E, SetupReplyForAPaneNoLongerSelectedOpensNothing)
{
    ASSERT_TRUE(WriteConfiguration(
        "{\"settings\": {\"ui_language\": 1033}, \"sites\": [{\"name\": \"Lab\", \"address\": \"127.0.0.52\", "
        "\"user_id\": \"admin\", \"password\": \"1234\", \"protocol\": 1, \"video_mode\": 1}]}"));
    Simulator sim("chanconf-moved",
                  "--address 127.0.0.52 --channels 0x000F"
                  " --rule '{\"on\": \"CMD_GET_CONFIG\", \"action\": \"stall\", \"seconds\": 3, \"times\": 1}'");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim);
    ASSERT_NE(view, nullptr);
    ::PostMessageA(view, ID_SPLIT_4, kClick, 0);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.52", 0x000F, 15000));
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    auto clickPane = [&](int x, int y) {
        ::PostMessageA(board, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::PostMessageA(board, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };

    // Channel 3's pane (lower left of the 4-Split), Setup, then channel 4's pane before the answer comes.
    clickPane(160, 360);
    PumpFor(300);
    ::PostMessageA(view, IDC_SETUP, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_GET_CONFIG", 1, 15000));
    EXPECT_EQ(sim.Requests("CMD_GET_CONFIG").back().parameter, 2);
    clickPane(480, 360);
    PumpFor(5000);
    EXPECT_TRUE(FindTopWindows(p.Id(), "Channel Configuration", "#32770").empty());

    ::PostMessageA(view, IDC_SETUP, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_GET_CONFIG", 2, 15000));
    EXPECT_EQ(sim.Requests("CMD_GET_CONFIG").back().parameter, 3);
    HWND dlg = WaitForDialog(p.Id(), "Channel Configuration", kSlowStep);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(WindowText(::GetDlgItem(dlg, 4801)), "CAM04");
    HWND rate = ::GetDlgItem(dlg, 4803);
    ASSERT_EQ(SendTo(rate, CB_GETCOUNT, 0), 20);
    EXPECT_EQ(ComboText(rate, 0), "25 frames/sec") << "a PAL site";
    EXPECT_EQ(ComboText(rate, 1), "12 frames/sec");
    ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(dlg); }, 10000));
    PumpFor(500);
    EXPECT_TRUE(sim.Requests("CMD_SET_CONFIG").empty());
    p.Kill();
}

}  // namespace
