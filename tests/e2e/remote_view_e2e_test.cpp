// The real Ovrin.exe against the recorder simulator on loopback: a configured site, the unattended command-line
// start and its exit by itself, and a Remote View login through the dialog.
#include "OvrinProcess.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(RemoteViewE2E, UnattendedSiteStartShowsChannelsFiveToEightAndExitsByItself)
{
    struct Case {
        int protocol;
        bool videoConnection;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.protocol == 1 ? "TCP" : "UDP");
        const std::string address = c.protocol == 1 ? "127.0.0.41" : "127.0.0.42";
        ASSERT_TRUE(WriteConfiguration(OneSiteStore(address, c.protocol)));
        Simulator sim(c.protocol == 1 ? "unattended-tcp" : "unattended-udp",
                      "--address " + address + " --channels 0x00FF");
        ASSERT_TRUE(sim.WaitReady());

        OvrinProcess p;
        ASSERT_TRUE(p.Start("-s \"Lab\" -c 0x00F0 -t 8"));
        ASSERT_TRUE(sim.WaitFor("CMD_LOGIN", 1, kSlowStep)) << "the named site is logged in to";
        ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", 1, kSlowStep));
        EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").front().parameter, 0x00F0) << "the -c mask is what goes live";

        DWORD code = 0;
        ASSERT_TRUE(p.WaitForExit(kSlowStep, &code)) << "the run limit ends the program without a question";
        EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1, 10000)) << "the site is logged out at the exit";
        auto live = sim.Requests("CMD_LIVE_CHANNELS");
        EXPECT_EQ(live.back().parameter, 0) << "live video stopped before the logout";
        EXPECT_EQ(!sim.Requests("VIDEO_CONNECT").empty(), c.videoConnection);
    }
}

// An unattended station ends at its time-out whatever the recorder does: here it refuses the login, which ends
// the session without a word (no boxes in an unattended run) and leaves the view idle.
TEST(RemoteViewE2E, RunLimitEndsTheRunAfterTheRecorderRefusedTheLogin)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.50", 1, "9999")));
    Simulator sim("refused-unattended", "--address 127.0.0.50");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start("-s \"Lab\" -t 6"));
    ASSERT_TRUE(sim.WaitFor("CMD_LOGIN", 1, kSlowStep));
    DWORD code = 0;
    EXPECT_TRUE(p.WaitForExit(kSlowStep, &code)) << "the run limit did not end the run";
    EXPECT_TRUE(FindTopWindows(p.Id(), "Lab", "#32770").empty()) << "no box in an unattended run";
    p.Kill();
}

TEST(RemoteViewE2E, UnknownSiteNameExitsWithoutConnecting)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.43", 1)));
    Simulator sim("unknown", "--address 127.0.0.43");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start("-s \"Nowhere\" -t 30"));
    ASSERT_TRUE(p.WaitForExit(kSlowStep));
    EXPECT_TRUE(sim.Requests("CMD_LOGIN").empty());
}

// Another program selects a channel of the current login with the posted inter-program message: it is then
// shown alone, so its recorder is asked for that channel only; a channel outside 0-15 changes nothing.
TEST(RemoteViewE2E, InterProgramMessageShowsAChannelOfTheLogin)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.49", 1)));
    Simulator sim("receive", "--address 127.0.0.49 --channels 0x00FF");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start("-s \"Lab\" -c 0x000F -t 15"));
    HWND main = p.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.49", 0x000F, kSlowStep));

    const UINT receive = ::RegisterWindowMessageA("Ovrin ReceiveMessage");
    ::PostMessageA(main, receive, 1225, 16);
    ::PostMessageA(main, receive, 1224, 1);
    ::Sleep(1500);
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").back().parameter, 0x000F) << "an absent channel or a wrong tag acted";
    ::PostMessageA(main, receive, 1225, 2);
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.49", 0x0004, kSlowStep)) << "channel 3 shown alone";
    ASSERT_TRUE(p.WaitForExit(kSlowStep));
}

TEST(RemoteViewE2E, LoginThroughTheDialogThenSplitsAndTheLogoutQuestion)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.44", 1)));
    Simulator sim("dialog", "--address 127.0.0.44 --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());

    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);

    // Cancel in the login dialog returns to idle without a connection.
    ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
    HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(login, nullptr);
    ::PostMessageA(login, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(login); }, 10000));
    PumpFor(500);
    EXPECT_TRUE(sim.Requests("CMD_LOGIN").empty());

    // OK logs in to the only site; live video starts on the first channel.
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_VIEW));
    ASSERT_TRUE(sim.WaitFor("CMD_LOGIN", 1, kSlowStep));
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", 1, kSlowStep));
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").back().parameter, 0x0001) << "1-Split on the next channel";

    // The live control set: the recorder's four channels can be picked, the others not; the split pad is on.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(view, ID_CHANNEL_1 + k)) != FALSE, k < 4) << "channel " << k + 1;
    for (int id = ID_SPLIT_1; id <= ID_SPLIT_16; ++id)
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(view, id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(view, ID_IMAGE_SAVE))) << "Image Save";

    // The decoded pictures are on screen and moving: the 640 x 480 pane of the pinned window shows many
    // colours, and a second look a moment later differs.
    PumpFor(2000);
    auto sample = [] {
        ScreenShot shot;
        std::vector<unsigned> grid;
        for (int y = 60; y < 460; y += 16)
            for (int x = 60; x < 600; x += 16)
                grid.push_back(shot.Pixel(x, y));
        return grid;
    };
    std::vector<unsigned> first = sample();
    PumpFor(1000);
    std::vector<unsigned> second = sample();
    std::vector<unsigned> colours(first);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 16u) << "a picture, not a blank pane";
    size_t changed = 0;
    for (size_t k = 0; k < first.size(); ++k)
        changed += first[k] != second[k];
    EXPECT_GT(changed, 0u) << "the picture moves";

    // 16-Split shows every available channel, then channel 3 alone.
    size_t before = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(view, ID_SPLIT_16, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", before + 1, 15000));
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").back().parameter, 0x000F);
    before = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(view, ID_CHANNEL_3, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", before + 1, 15000));
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").back().parameter, 0x0004);

    // The camera: a click selects channel 3's pane once its pictures come; Pan/Tilt, then Up pressed and
    // released send the direction and the stop for recorder channel 3 (parameter 2).
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    PumpFor(1500);
    ::PostMessageA(board, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 240));
    ::PostMessageA(board, WM_LBUTTONUP, 0, MAKELPARAM(320, 240));
    PumpFor(500);
    ::PostMessageA(view, ID_PAN_TILT, kClick, 0);
    ::PostMessageA(view, ID_PTZ_UP, 0, 0);
    ::PostMessageA(view, ID_PTZ_UP, 1, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_PTZ_STOP", 1, 15000));
    auto up = sim.Requests("CMD_PTZ_UP");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].parameter, 2);
    EXPECT_EQ(sim.Requests("CMD_PTZ_STOP").back().parameter, 2);

    // Zoom: Up zooms in; Focus: Left focuses near; each release stops the camera.
    ::PostMessageA(view, ID_ZOOM, kClick, 0);
    ::PostMessageA(view, ID_PTZ_UP, 0, 0);
    ::PostMessageA(view, ID_PTZ_UP, kClick, 0);
    ::PostMessageA(view, ID_FOCUS, kClick, 0);
    ::PostMessageA(view, ID_PTZ_LEFT, 0, 0);
    ::PostMessageA(view, ID_PTZ_LEFT, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_PTZ_STOP", 3, 15000));
    auto zoom = sim.Requests("CMD_PTZ_ZOOM_UP");
    auto focus = sim.Requests("CMD_PTZ_FOCUS_LEFT");
    ASSERT_EQ(zoom.size(), 1u);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(zoom[0].parameter, 2);
    EXPECT_EQ(focus[0].parameter, 2);
    EXPECT_EQ(sim.Requests("CMD_PTZ_UP").size(), 1u) << "Up in Zoom mode must not pan";

    // Paused, a split change is not sent; Play/Pause sends the layout's channels again.
    ::PostMessageA(view, ID_LIVE_PLAY_PAUSE, kClick, 0);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "", 0, 15000)) << "Play/Pause stops live video";
    before = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(view, ID_SPLIT_16, kClick, 0);
    PumpFor(1500);
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").size(), before) << "no mask while not live";
    ::PostMessageA(view, ID_LIVE_PLAY_PAUSE, kClick, 0);
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "", 0x000F, 15000)) << "the 16-Split's channels go live";

    // Remote View again asks whether to log out; No keeps the session.
    ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
    HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(ChildTexts(question).find("Do you want to disconnect the connection?"), std::string::npos);
    ::PostMessageA(question, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(question); }, 10000));
    PumpFor(1000);
    EXPECT_TRUE(sim.Requests("CMD_LOGOUT").empty()) << "No keeps the session";

    // Exit asks again; Yes logs out and ends the program.
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1, kSlowStep));
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

TEST(RemoteViewE2E, GroupOfThreeRecordersLogsInToEachAndSplitsAcrossThem)
{
    ASSERT_TRUE(
        WriteConfiguration("{\"settings\": {\"ui_language\": 1033}, \"sites\": ["
                           "{\"name\": \"A\", \"address\": \"127.0.0.45\", \"user_id\": \"admin\", \"password\": "
                           "\"1234\", \"protocol\": 1},"
                           "{\"name\": \"B\", \"address\": \"127.0.0.46\", \"user_id\": \"admin\", \"password\": "
                           "\"1234\", \"protocol\": 1},"
                           "{\"name\": \"C\", \"address\": \"127.0.0.47\", \"user_id\": \"admin\", \"password\": "
                           "\"1234\", \"protocol\": 1}],"
                           " \"groups\": [{\"name\": \"Trio\", \"entries\": [[\"127.0.0.45\", 0], [\"127.0.0.46\", 0], "
                           "[\"127.0.0.47\", 1]]}]}"));
    Simulator sim("group", "--address 127.0.0.45 --count 3 --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());

    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);

    // Remote View lists the groups first: OK connects the group.
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_VIEW));
    ASSERT_TRUE(PumpUntil([&] { return sim.Requests("CMD_LOGIN").size() >= 3; }, kSlowStep));
    for (const char* address : {"127.0.0.45", "127.0.0.46", "127.0.0.47"})
        EXPECT_EQ(sim.Requests("CMD_LOGIN", address).size(), 1u) << address;
    // The first recorder whose channels arrive chooses the 1-Split; each later one is told what it shows.
    const char* const trio[] = {"127.0.0.45", "127.0.0.46", "127.0.0.47"};
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const char* address : trio)
                if (sim.Requests("CMD_LIVE_CHANNELS", address).empty())
                    return false;
            return true;
        },
        kSlowStep));
    int streaming = 0;
    for (const char* address : trio)
        streaming += sim.Requests("CMD_LIVE_CHANNELS", address).back().parameter != 0;
    EXPECT_EQ(streaming, 1) << "1-Split shows one pane";

    // 16-Split: each recorder streams the channels its panes show.
    ::PostMessageA(view, ID_SPLIT_16, kClick, 0);
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.47", 0x0002, 15000)) << "pane 3 is C's channel 2";
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.46", 0x0001, 15000)) << "pane 2 is B's channel 1";
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.45", 0x0001, 15000)) << "pane 1 is A's channel 1";

    ::PostMessageA(view, ID_EXIT, kClick, 0);
    HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(PumpUntil([&] { return sim.Requests("CMD_LOGOUT").size() >= 3; }, kSlowStep));
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

TEST(RemoteViewE2E, RefusedLoginShowsItsMessageClosesTheSessionAndReturnsToIdle)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.48", 1, "9999")));
    Simulator sim("refused", "--address 127.0.0.48");
    ASSERT_TRUE(sim.WaitReady());

    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_VIEW));
    ASSERT_TRUE(sim.WaitFor("CMD_LOGIN", 1, kSlowStep));

    // The recorder's status comes as a box captioned with the site's name.
    HWND box = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ChildTexts(box).find("Confirm the User ID or Password!"), std::string::npos);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    PumpFor(1000);
    EXPECT_TRUE(sim.Requests("CMD_LIVE_CHANNELS").empty());

    // Back to idle: Remote View opens the login at once, without a logout question.
    ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
    HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(login, nullptr);
    ::PostMessageA(login, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(login); }, 10000));

    // Exit without sessions asks nothing.
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// A site the machine has no route to (each test's network is loopback only; elsewhere the attempt runs into
// its time-out): the operator is told, and the view goes back to idle.
TEST(RemoteViewE2E, ASiteThatCannotBeReachedIsReported)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("10.255.255.1", 1)));
    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_VIEW));
    HWND box = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(box, nullptr) << "no word about the failed connection";
    EXPECT_NE(ChildTexts(box).find("Confirm the host name or IP address!"), std::string::npos);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));

    // Back to idle: Remote View opens the login at once, without a logout question.
    ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
    HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(login, nullptr);
    ::PostMessageA(login, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(login); }, 10000));
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// Program password "open" (tag 1, salt 01..0f, PBKDF2-HMAC-SHA256 with 100,000 rounds) guarding the exit.
constexpr const char* kOpenPasswordHex = "010102030405060708090a0b0c0d0e0f48bd2846184ea6c10ce9852b1e3c0a4e";

void TypePassword(HWND dialog, const char* text)
{
    HWND edit = ::GetDlgItem(dialog, 5212);
    ASSERT_NE(edit, nullptr);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &result);
}

// With the login flag set, the login dialog asks for the program password itself: a wrong one keeps the dialog
// open and logs in to nothing, the right one logs in.
TEST(RemoteViewE2E, ProgramPasswordGuardsTheLogin)
{
    ASSERT_TRUE(WriteConfiguration(
        OneSiteStore("127.0.0.50", 1, "1234",
                     std::string("\"prompt_flags\": 2, \"program_password_hex\": \"") + kOpenPasswordHex + "\"")));
    Simulator sim("login-password", "--address 127.0.0.50 --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);

    ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
    HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(login, 5212))) << "the password field is offered";
    TypePassword(login, "nope");
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
    PumpFor(1500);
    EXPECT_TRUE(::IsWindow(login)) << "a wrong password is not taken";
    EXPECT_TRUE(sim.Requests("CMD_LOGIN").empty());
    TypePassword(login, "open");
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(sim.WaitFor("CMD_LOGIN", 1, kSlowStep)) << "the right password logs in";
    p.Kill();
}

TEST(RemoteViewE2E, ProgramPasswordGuardsConfigurationAndTheExit)
{
    ASSERT_TRUE(WriteConfiguration(std::string("{\"settings\": {\"ui_language\": 1033, \"prompt_flags\": 17, "
                                               "\"program_password_hex\": \"") +
                                   kOpenPasswordHex + "\"}}"));
    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);

    // Configuration asks first; the right password opens the sheet, its close box closes it.
    ::PostMessageA(view, ID_CONFIGURATION, kClick, 0);
    HWND prompt = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(prompt, nullptr);
    TypePassword(prompt, "open");
    ::PostMessageA(prompt, WM_COMMAND, IDOK, 0);
    HWND sheet = WaitForDialog(p.Id(), "Configuration", kSlowStep);
    ASSERT_NE(sheet, nullptr);
    ::PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(sheet); }, 10000));

    // Cancel keeps the program running.
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    prompt = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(prompt, nullptr);
    ::PostMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(prompt); }, 10000));
    EXPECT_FALSE(p.WaitForExit(1500)) << "a refused password keeps the program";

    // A wrong password leaves the prompt open; the right one ends the program.
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    prompt = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(prompt, nullptr);
    TypePassword(prompt, "nope");
    ::PostMessageA(prompt, WM_COMMAND, IDOK, 0);
    PumpFor(1500);
    EXPECT_TRUE(::IsWindow(prompt)) << "a wrong password is not taken";
    TypePassword(prompt, "open");
    ::PostMessageA(prompt, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// The file dialog of the program: the first visible dialog with a file name box.
HWND WaitForFileDialog(DWORD processId, DWORD milliseconds)
{
    HWND found = nullptr;
    PumpUntil(
        [&] {
            for (HWND h : FindTopWindows(processId, nullptr, "#32770"))
                if (::IsWindowVisible(h) && (::GetDlgItem(h, 0x47C) || ::GetDlgItem(h, 0x480)))
                    found = h;
            return found != nullptr;
        },
        milliseconds);
    return found;
}

std::vector<std::string> ListColumn(const OvrinProcess& p, HWND list, int column)
{
    std::vector<std::string> out;
    const int n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        out.push_back(RemoteListText(p.Handle(), list, i, column));
    return out;
}

// The Information button on a logged-in site: the recorder's users read, one added (which the recorder keeps, as a
// second reading shows), a deletion the recorder refuses with its status, the event log walked and saved.
TEST(RemoteViewE2E, InformationSheetReadsAndChangesUsersAndWalksAndSavesTheLog)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.50", 1)));
    Simulator sim("info",
                  "--address 127.0.0.50 --channels 0x000F --log-records 20 "
                  "--rule '{\"on\": \"CMD_SET_USER\", \"action\": \"status\", \"skip\": 1, \"times\": 1}' "
                  "--rule '{\"on\": \"CMD_LOG_PAGE\", \"action\": \"status\", \"code\": \"ST_LOG_FAILED\", "
                  "\"skip\": 10, \"times\": 1}'");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim);
    ASSERT_NE(view, nullptr);
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    PumpFor(1500);
    ::PostMessageA(board, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 240));
    ::PostMessageA(board, WM_LBUTTONUP, 0, MAKELPARAM(320, 240));
    PumpFor(500);

    auto open = [&]() -> HWND {
        ::PostMessageA(view, ID_INFORMATION, kClick, 0);
        return WaitForDialog(p.Id(), "System Information", kSlowStep);
    };
    HWND sheet = open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sim.WaitForLast("CMD_LOG_PAGE", "127.0.0.50", 16, kSlowStep)) << "user list, count, newest page";
    EXPECT_EQ(sim.Requests("CMD_USER_LIST").size(), 1u);
    HWND users = FindDescendant(sheet, 4201);
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageA(users, LVM_GETITEMCOUNT, 0, 0) == 3; }, 15000));
    EXPECT_EQ(ListColumn(p, users, 0), (std::vector<std::string>{"admin", "guard", "viewer"}));
    EXPECT_EQ(ListColumn(p, users, 1), (std::vector<std::string>{"Admin", "Power User", "User"}));

    // Add: the lowest free slot, 3.
    HWND page = ::GetParent(users);
    ::SendMessageA(page, WM_COMMAND, 4202, (LPARAM)::GetDlgItem(page, 4202));
    ::SendMessageA(::GetDlgItem(page, 4205), WM_SETTEXT, 0, (LPARAM) "bob");
    ::SendMessageA(::GetDlgItem(page, 4206), WM_SETTEXT, 0, (LPARAM) "pw1");
    ::SendMessageA(::GetDlgItem(page, 4210), WM_SETTEXT, 0, (LPARAM) "pw1");
    ::SendMessageA(::GetDlgItem(page, 4207), CB_SETCURSEL, 0, 0);
    ::SendMessageA(page, WM_COMMAND, 4208, (LPARAM)::GetDlgItem(page, 4208));
    ASSERT_TRUE(sim.WaitFor("CMD_SET_USER", 1, 15000));
    EXPECT_EQ(sim.Requests("CMD_SET_USER").back().parameter, 3);
    EXPECT_EQ(ListColumn(p, users, 0), (std::vector<std::string>{"admin", "bob", "guard", "viewer"}));

    // Delete bob: asked first; the recorder refuses with its status, shown under the site's name.
    ASSERT_TRUE(RemoteListSelect(p.Handle(), users, 1));
    ::PostMessageA(page, WM_COMMAND, 4203, (LPARAM)::GetDlgItem(page, 4203));
    HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(ChildTexts(question).find("Are you sure you want to delete?"), std::string::npos);
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    HWND refused = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(ChildTexts(refused).find("Fail to register the user!"), std::string::npos);
    EXPECT_EQ(sim.Requests("CMD_SET_USER").back().parameter, 3);
    ::PostMessageA(refused, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(refused); }, 10000));
    ::PostMessageA(sheet, WM_COMMAND, 0x3021, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(sheet); }, 10000));

    // A second reading: the recorder deciphered and kept the new user; the refused deletion left it there.
    sheet = open();
    ASSERT_NE(sheet, nullptr);
    users = FindDescendant(sheet, 4201);
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageA(users, LVM_GETITEMCOUNT, 0, 0) == 4; }, 15000));
    EXPECT_EQ(ListColumn(p, users, 0), (std::vector<std::string>{"admin", "bob", "guard", "viewer"}));
    EXPECT_EQ(ListColumn(p, users, 1)[1], "Power User");

    // The log page shows the newest page (records 16-19 of 20), then walks.
    ASSERT_TRUE(sim.WaitFor("CMD_LOG_PAGE", 2, kSlowStep));
    ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND log = FindDescendant(sheet, 4502);
    ASSERT_NE(log, nullptr);
    HWND logPage = ::GetParent(log);
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageA(log, LVM_GETITEMCOUNT, 0, 0) == 4; }, 15000));
    EXPECT_EQ(RemoteListText(p.Handle(), log, 0, 0), "2026/12/18  06:36:32");
    EXPECT_EQ(RemoteListText(p.Handle(), log, 0, 1), "Power On");
    auto press = [&](int id) { ::PostMessageA(logPage, WM_COMMAND, id, (LPARAM)::GetDlgItem(logPage, id)); };
    auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(logPage, id)) != FALSE; };
    EXPECT_TRUE(enabled(4503) && enabled(4504) && !enabled(4505) && !enabled(4506));
    press(4503);
    ASSERT_TRUE(sim.WaitForLast("CMD_LOG_PAGE", "127.0.0.50", 0, 15000)) << "the page after the newest, then 0";
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageA(log, LVM_GETITEMCOUNT, 0, 0) == 8; }, 15000));
    PumpFor(300);
    EXPECT_EQ(RemoteListText(p.Handle(), log, 0, 0), "2026/12/18  06:00:00");
    EXPECT_TRUE(!enabled(4503) && !enabled(4504) && enabled(4505) && enabled(4506));
    press(4505);
    ASSERT_TRUE(sim.WaitForLast("CMD_LOG_PAGE", "127.0.0.50", 8, 15000));
    press(4506);
    ASSERT_TRUE(sim.WaitForLast("CMD_LOG_PAGE", "127.0.0.50", 16, 15000));
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageA(log, LVM_GETITEMCOUNT, 0, 0) == 4; }, 15000));

    // Save: every record, oldest first, under .log whatever extension was typed.
    const std::string target = UnixTmp() + "/info-events";
    press(4507);
    HWND fileDlg = WaitForFileDialog(p.Id(), kSlowStep);
    ASSERT_NE(fileDlg, nullptr);
    const int nameBox = ::GetDlgItem(fileDlg, 0x47C) ? 0x47C : 0x480;
    ::SendMessageA(::GetDlgItem(fileDlg, nameBox), WM_SETTEXT, 0, (LPARAM)DosPath(target + ".txt").c_str());
    ::PostMessageA(fileDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(fileDlg, IDOK));
    std::string text;
    ASSERT_TRUE(PumpUntil(
        [&] {
            text = Slurp(target + ".log");
            return std::count(text.begin(), text.end(), '\n') == 20;
        },
        kSlowStep))
        << text;
    EXPECT_EQ(text.substr(0, 31), "2026/12/18 06:00:00  Power On\r\n");
    EXPECT_EQ(text.substr(text.size() - 33), "2026/12/18 06:43:23  Motion CH4\r\n");
    EXPECT_TRUE(Slurp(target + ".txt").empty());

    // A log request the recorder fails: its message under the site's name; the request stays outstanding, so the
    // buttons send nothing more while the sheet is open.
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageA(log, LVM_GETITEMCOUNT, 0, 0) == 4; }, 15000));
    PumpFor(300);
    press(4504);
    HWND failed = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(ChildTexts(failed).find("Fail to get the log file!"), std::string::npos);
    ::PostMessageA(failed, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(failed); }, 10000));
    const size_t asked = sim.Requests("CMD_LOG_PAGE").size();
    press(4503);
    PumpFor(1000);
    EXPECT_EQ(sim.Requests("CMD_LOG_PAGE").size(), asked);

    ::PostMessageA(sheet, WM_COMMAND, 0x3021, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// Full screen: a visible dialog-class window of the process that covers the whole screen.
HWND FindFullScreenWindow(DWORD processId)
{
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    for (HWND h : FindTopWindows(processId, "", "#32770")) {
        RECT r{};
        if (::IsWindowVisible(h) && ::GetWindowRect(h, &r) && r.left == 0 && r.top == 0 && r.right == cx &&
            r.bottom == cy)
            return h;
    }
    return nullptr;
}

// Distinct colours on a 16-pixel grid of a screen rectangle.
size_t ColoursIn(const ScreenShot& shot, int left, int top, int right, int bottom)
{
    std::vector<unsigned> seen;
    for (int y = top; y < bottom; y += 16)
        for (int x = left; x < right; x += 16)
            seen.push_back(shot.Pixel(x, y));
    std::sort(seen.begin(), seen.end());
    return std::unique(seen.begin(), seen.end()) - seen.begin();
}

bool AllBlack(const ScreenShot& shot, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; y += 8)
        for (int x = left; x < right; x += 8)
            if (shot.Pixel(x, y) != 0)
                return false;
    return true;
}

// Grey everywhere (the panes' placeholder bands, captions) and not all black.
bool GreyNotBlack(const ScreenShot& shot, int left, int top, int right, int bottom)
{
    bool lit = false;
    for (int y = top; y < bottom; y += 16)
        for (int x = left; x < right; x += 16) {
            unsigned v = shot.Pixel(x, y);
            if ((v >> 16) != ((v >> 8) & 0xFF) || (v >> 16) != (v & 0xFF))
                return false;
            lit = lit || v != 0;
        }
    return lit;
}

// How many grid pixels of a rectangle differ between two looks a second apart.
size_t ChangedIn(int left, int top, int right, int bottom)
{
    auto grid = [&] {
        ScreenShot shot;
        std::vector<unsigned> g;
        for (int y = top; y < bottom; y += 16)
            for (int x = left; x < right; x += 16)
                g.push_back(shot.Pixel(x, y));
        return g;
    };
    std::vector<unsigned> first = grid();
    PumpFor(1000);
    std::vector<unsigned> second = grid();
    size_t changed = 0;
    for (size_t k = 0; k < first.size(); ++k)
        changed += first[k] != second[k];
    return changed;
}

// The display here keeps its own mode, so the 640 x 480 layout is centred on it in black; F1-F4 switch the
// layout, other keys do nothing, Esc and Ctrl leave, and the main window comes back with the layout chosen in
// full screen and live video going on.
TEST(RemoteViewE2E, FullScreenShowsTheLiveLayoutAndItsKeysLeaveIt)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.51", 1)));
    Simulator sim("fullscreen", "--address 127.0.0.51 --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    HWND main = nullptr;
    HWND view = p.StartWithView("", kSlowStep, &main);
    ASSERT_NE(view, nullptr);

    // Idle: the button does nothing.
    ::PostMessageA(view, ID_FULL_SCREEN, kClick, 0);
    PumpFor(1500);
    EXPECT_EQ(FindFullScreenWindow(p.Id()), nullptr) << "no full screen without a mode";

    ASSERT_EQ(LoginToTheOnlySite(p, sim), view);
    PumpFor(1500);
    ::PostMessageA(view, ID_FULL_SCREEN, kClick, 0);
    HWND full = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (full = FindFullScreenWindow(p.Id())) != nullptr; }, 15000));
    PumpFor(1500);
    const int ox = (::GetSystemMetrics(SM_CXSCREEN) - 640) / 2, oy = (::GetSystemMetrics(SM_CYSCREEN) - 480) / 2;
    {
        ScreenShot shot;
        EXPECT_GT(ColoursIn(shot, ox + 8, oy + 8, ox + 632, oy + 472), 16u) << "the picture fills 640 x 480";
        EXPECT_TRUE(AllBlack(shot, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), oy)) << "black above the layout";
        EXPECT_TRUE(AllBlack(shot, 0, oy, ox, oy + 480)) << "black beside it";
    }
    EXPECT_GT(ChangedIn(ox + 8, oy + 8, ox + 632, oy + 472), 0u) << "live frames go on in full screen";

    // A second press, letters and arrows: still the one window, the same layout.
    size_t before = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(view, ID_FULL_SCREEN, kClick, 0);
    for (WPARAM key : {WPARAM('A'), WPARAM(VK_LEFT), WPARAM(VK_SPACE), WPARAM(VK_F5)})
        ::PostMessageA(full, WM_KEYDOWN, key, 0);
    PumpFor(1500);
    EXPECT_TRUE(::IsWindow(full));
    EXPECT_EQ(FindFullScreenWindow(p.Id()), full);
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").size(), before) << "other keys change nothing";

    // F4: Slide, four pictures in a row at y = 180; the recorder starts the channel over for the placed pane.
    ::PostMessageA(full, WM_KEYDOWN, VK_F4, 0);
    PumpFor(2500);
    {
        ScreenShot shot;
        EXPECT_TRUE(AllBlack(shot, ox + 8, oy + 8, ox + 632, oy + 170)) << "nothing above the slide row";
        EXPECT_GT(ColoursIn(shot, ox + 8, oy + 186, ox + 632, oy + 296), 16u) << "the slide row";
        EXPECT_TRUE(AllBlack(shot, ox + 8, oy + 310, ox + 632, oy + 472)) << "nothing below it";
    }

    // F3: 16-Split streams the four available channels, whose pictures fill the top row; the other panes show
    // their placeholder bands.
    ::PostMessageA(full, WM_KEYDOWN, VK_F3, 0);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "", 0x000F, 15000));
    PumpFor(2500);
    {
        ScreenShot shot;
        for (int c = 0; c < 4; ++c)
            EXPECT_GT(ColoursIn(shot, ox + 162 * c + 8, oy + 8, ox + 162 * c + 150, oy + 110), 4u)
                << "channel " << c + 1;
        EXPECT_TRUE(GreyNotBlack(shot, ox + 8, oy + 130, ox + 632, oy + 472)) << "the other rows";
        EXPECT_TRUE(AllBlack(shot, ox + 8, oy + 490, ox + 632, oy + 520)) << "black below the layout";
    }

    // F1 pressed again and again steps 1-Split through the channels, as its button does.
    std::vector<long> singles;
    for (int k = 0; k < 2; ++k) {
        before = sim.Requests("CMD_LIVE_CHANNELS").size();
        ::PostMessageA(full, WM_KEYDOWN, VK_F1, 0);
        ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", before + 1, 15000));
        singles.push_back(sim.Requests("CMD_LIVE_CHANNELS").back().parameter);
    }
    ASSERT_EQ(singles.size(), 2u);
    EXPECT_EQ(singles[0] & (singles[0] - 1), 0) << "one channel";
    EXPECT_EQ(singles[1], singles[0] == 0x8 ? 0x1 : singles[0] << 1) << "the next channel";
    ::PostMessageA(full, WM_KEYDOWN, VK_F3, 0);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", "", 0x000F, 15000));
    PumpFor(1500);

    // Esc leaves; the main window shows the 16-Split with live pictures.
    before = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(full, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(full); }, 10000));
    EXPECT_TRUE(::IsWindowVisible(main));
    PumpFor(2000);
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").size(), before) << "leaving keeps the layout";
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    RECT b{};
    ::GetWindowRect(board, &b);
    EXPECT_GT(ChangedIn(b.left + 170, b.top + 8, b.left + 640, b.top + 120), 0u) << "live video goes on in the board";
    {
        ScreenShot shot;
        EXPECT_TRUE(GreyNotBlack(shot, b.left + 8, b.top + 130, b.left + 640, b.top + 480)) << "16-Split in the board";
    }

    // In again. Alt+F4 and a close request are not leave keys: the window stays on and covers the screen
    // (hidden, it would keep the pictures and the display to itself). Ctrl leaves.
    ::PostMessageA(view, ID_FULL_SCREEN, kClick, 0);
    ASSERT_TRUE(PumpUntil([&] { return (full = FindFullScreenWindow(p.Id())) != nullptr; }, 15000));
    ::PostMessageA(full, WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29);
    ::PostMessageA(full, WM_CLOSE, 0, 0);
    PumpFor(1500);
    EXPECT_EQ(FindFullScreenWindow(p.Id()), full) << "full screen stays on until a leave key";
    ::PostMessageA(full, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(full); }, 10000));
    p.Kill();
}

// Where DirectDraw is not to be had, the button says so and the main window goes on as before.
TEST(RemoteViewE2E, FullScreenWithoutDirectDrawReportsItAndKeepsTheView)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.52", 1)));
    Simulator sim("fullscreen-refused", "--address 127.0.0.52 --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());
    // Wine's own per-program switch turns the display library off for Ovrin.exe alone.
    const char* overrides = "Software\\Wine\\AppDefaults\\Ovrin.exe\\DllOverrides";
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, overrides, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, "ddraw", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    ::RegCloseKey(key);
    struct Restore {
        const char* path;
        ~Restore() { ::RegDeleteKeyA(HKEY_CURRENT_USER, path); }
    } restore{overrides};
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim);
    ASSERT_NE(view, nullptr);

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ::PostMessageA(view, ID_FULL_SCREEN, kClick, 0);
        HWND box = WaitForDialog(p.Id(), "Error", kSlowStep);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(ChildTexts(box).find("DirectDraw Fail!"), std::string::npos);
        EXPECT_EQ(FindFullScreenWindow(p.Id()), nullptr);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    }
    PumpFor(1000);
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    RECT b{};
    ::GetWindowRect(board, &b);
    EXPECT_GT(ChangedIn(b.left + 60, b.top + 60, b.left + 600, b.top + 440), 0u) << "live video goes on";
    p.Kill();
}

// The recorder's messages while full screen is on come over the full-screen window, which stays; a status that
// ends the session leaves it on too, black once it repaints, until a leave key.
TEST(RemoteViewE2E, RecorderMessagesInFullScreenComeOverItAndTheModeStays)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.53", 1)));
    Simulator sim("fullscreen-status",
                  "--address 127.0.0.53 --channels 0x000F"
                  " --rule '{\"on\": \"CMD_POLL\", \"action\": \"status\", \"code\": \"ST_NO_CHANNEL\", \"skip\": 1, "
                  "\"times\": 1}'"
                  " --rule '{\"on\": \"CMD_POLL\", \"action\": \"status\", \"code\": \"ST_DISCONNECTED\", \"skip\": 2, "
                  "\"times\": 1}'");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim);
    ASSERT_NE(view, nullptr);
    ::PostMessageA(view, ID_FULL_SCREEN, kClick, 0);
    HWND full = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (full = FindFullScreenWindow(p.Id())) != nullptr; }, 15000));

    HWND box = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ChildTexts(box).find("Can't find any channel information to display!"), std::string::npos);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), full) << "the box belongs to the full-screen window";
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    EXPECT_EQ(FindFullScreenWindow(p.Id()), full) << "the mode stays on";
    size_t before = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(full, WM_KEYDOWN, VK_F2, 0);
    EXPECT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", before + 1, 15000)) << "its keys still work";

    box = WaitForDialog(p.Id(), "Lab", kSlowStep);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ChildTexts(box).find("System is Disconnected!"), std::string::npos);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), full);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1, 15000)) << "the session is closed";
    PumpFor(1500);
    EXPECT_EQ(FindFullScreenWindow(p.Id()), full) << "a closed session leaves full screen on";
    {
        ScreenShot shot;
        EXPECT_TRUE(AllBlack(shot, 0, 0, shot.Width(), shot.Height())) << "no last picture left standing";
    }
    ::PostMessageA(full, WM_KEYDOWN, VK_F1, 0);
    PumpFor(1500);
    {
        ScreenShot shot;
        EXPECT_TRUE(AllBlack(shot, 0, 0, shot.Width(), shot.Height())) << "idle, the window paints black";
    }
    ::PostMessageA(full, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(full); }, 10000));
    p.Kill();
}

// The Sensor Information button's screen pixels, sampled on a grid.
std::vector<unsigned> SensorButtonLook(HWND view)
{
    POINT origin{668, 250};  // the button's place in the view, 31 x 31
    ::ClientToScreen(view, &origin);
    ScreenShot shot;
    std::vector<unsigned> look;
    for (int y = 2; y < 31; y += 4)
        for (int x = 2; x < 31; x += 4)
            look.push_back(shot.Pixel(origin.x + x, origin.y + y));
    return look;
}

// How many different looks the button shows over about three seconds of quarter-second samples.
size_t SensorButtonLooks(HWND view)
{
    std::vector<std::vector<unsigned>> looks;
    for (int k = 0; k < 12; ++k) {
        std::vector<unsigned> look = SensorButtonLook(view);
        if (std::find(looks.begin(), looks.end(), look) == looks.end())
            looks.push_back(look);
        PumpFor(250);
    }
    return looks.size();
}

// A sensor that comes on while live video runs leaves an alarm pending: the information panel's clock then blinks
// the Sensor Information button between its flash and normal cells; opening the sensor dialog stops it, and its
// Close puts the button back.
TEST(RemoteViewE2E, PendingSensorAlarmBlinksTheSensorButtonUntilTheDialogOpens)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.54", 1)));
    Simulator sim("sensor-blink", "--address 127.0.0.54 --channels 0x000F --sensors 0x0001");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim);
    ASSERT_NE(view, nullptr);
    PumpFor(1500);
    EXPECT_GE(SensorButtonLooks(view), 2u) << "the button blinks while the alarm is pending";

    ::PostMessageA(view, ID_SENSOR_INFORMATION, kClick, 0);
    HWND dialog = WaitForTopWindow(p.Id(), nullptr, "#32770", kSlowStep);
    ASSERT_NE(dialog, nullptr);
    PumpFor(1000);
    EXPECT_EQ(SensorButtonLooks(view), 1u) << "opening the dialog ends the blinking";

    // Close: the button that lit up for the open dialog shows its normal state again.
    const std::vector<unsigned> lit = SensorButtonLook(view);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    PumpFor(800);
    EXPECT_FALSE(::IsWindowVisible(dialog));
    EXPECT_NE(SensorButtonLook(view), lit) << "Close leaves the Sensor Information button lit";
    p.Kill();
}
}  // namespace

void TypeInto(HWND dialog, int id, const char* text)
{
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(::GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          5000, &result);
}

// Image Print during live video: live video stops and the print-contents dialog opens; Preview shows the page
// with the stored pictures over the main window, Close brings the view back, and Print keeps the title and
// reports that no printer is installed.
TEST(RemoteViewE2E, ImagePrintPreviewShowsThePageAndPrintFindsNoPrinter)
{
    const std::string address = "127.0.0.51";
    ASSERT_TRUE(WriteConfiguration(OneSiteStore(address, 1)));
    Simulator sim("print", "--address " + address + " --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    HWND main = nullptr;
    HWND view = p.StartWithView("-s \"Lab\" -c 0x000F -t 120", kSlowStep, &main);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", address, 0x000F, kSlowStep));
    PumpFor(2500);  // pictures on every pane
    ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(view, ID_IMAGE_PRINT)));

    ::PostMessageA(view, ID_IMAGE_PRINT, kClick, 0);
    HWND dialog = WaitForDialog(p.Id(), "Print Contents", kSlowStep);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", address, 0, 15000)) << "live video stops first";
    // 4-Split without a selection: only Current Channels.
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dialog, 4405), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 4404)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 4406)));
    TypeInto(dialog, 4401, "Lab report");
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(4407, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 4407)));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(dialog); }, 10000));

    HWND preview = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            preview = ::FindWindowExA(main, nullptr, nullptr, "Print Preview");
            return preview && ::IsWindowVisible(preview);
        },
        15000));
    // The preview shows itself before it hides the view: wait for the second step too.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(view); }, 5000)) << "the view gives the page its place";
    PumpFor(1500);

    // The page of the virtual 2550 x 3300-dot Letter sheet, fitted below the preview's 30-pixel button row
    // with a 10-pixel margin, as the preview lays it out.
    RECT client;
    ::GetClientRect(preview, &client);
    const int areaW = client.right - 20, areaH = client.bottom - 30 - 20;
    int pageW = areaW, pageH = ::MulDiv(areaW, 3300, 2550);
    if (pageH > areaH)
        pageH = areaH, pageW = ::MulDiv(areaH, 2550, 3300);
    POINT origin = {10 + (areaW - pageW) / 2, 40 + (areaH - pageH) / 2};
    ::ClientToScreen(preview, &origin);
    ScreenShot shot;
    // A point of the page in units (three dots each at 300 dpi).
    auto at = [&](int ux, int uy) {
        return shot.Pixel(origin.x + ::MulDiv(ux * 3, pageW, 2550), origin.y + ::MulDiv(uy * 3, pageH, 3300));
    };
    EXPECT_EQ(at(400, 1060), 0xFFFFFFu) << "inside the memo box";
    EXPECT_EQ(at(400, 820), 0xFFFFFFu) << "between the picture box and the memo box";
    EXPECT_EQ(at(60, 530), 0xC0C0C0u) << "the picture box's left edge";
    EXPECT_EQ(at(390, 780), 0xC0C0C0u) << "the picture box's bottom edge";
    // Channel 1's stored picture in its place: (4, 4) on the board, (69, 289) units on the page.
    std::vector<unsigned> colours;
    for (int uy = 300; uy < 520; uy += 12)
        for (int ux = 80; ux < 380; ux += 12)
            colours.push_back(at(ux, uy));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 8u) << "a picture, not an empty box";

    ::PostMessageA(preview, WM_COMMAND, MAKEWPARAM(0xE121, BN_CLICKED), 0);  // Close
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(preview); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(view) != FALSE; }, 5000));

    // Print: the title is offered again; without a printer the framework says so.
    ::PostMessageA(view, ID_IMAGE_PRINT, kClick, 0);
    dialog = WaitForDialog(p.Id(), "Print Contents", kSlowStep);
    ASSERT_NE(dialog, nullptr);
    char title[64] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutA(::GetDlgItem(dialog, 4401), WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title),
                          SMTO_ABORTIFHUNG, 5000, &copied);
    EXPECT_STREQ(title, "Lab report");
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
    HWND box = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (HWND w : FindTopWindows(p.Id(), nullptr, "#32770"))
                if (::IsWindowVisible(w) && ChildTexts(w).find("No printer is installed") != std::string::npos)
                    box = w;
            return box != nullptr;
        },
        kSlowStep));
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    PumpFor(1000);
    for (HWND w : FindTopWindows(p.Id(), nullptr, "#32770"))
        EXPECT_FALSE(::IsWindowVisible(w) && w != dialog) << "a second box: " << ChildTexts(w);
    p.Kill();
}
