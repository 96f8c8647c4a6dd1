// How a live session ends on the real program: a fatal status of the recorder and the operator's logout both
// leave the view idle, with the recorder's message or the operator's answer first.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reset to idle hides the Live View Panel, which Remote View shows.
bool LivePanelShown(HWND view) { return ::IsWindowVisible(::GetDlgItem(view, ID_LIVE_VIEW_PANEL)) != FALSE; }

// The visible top-level windows of the process with their texts, to tell what stands in a test's way.
std::string VisibleWindows(DWORD processId)
{
    std::string out;
    for (HWND w : FindTopWindows(processId, "", ""))
        if (::IsWindowVisible(w))
            out += "[" + WindowText(w) + "] " + ChildTexts(w) + "\n";
    return out;
}

void CancelLogin(HWND login)
{
    ::PostMessageA(login, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(login); }, 10000));
}

// Idle: the channel buttons, Image Save and Play/Pause are off, and with no session left to log out of, Exit
// asks nothing.
void ExpectIdleThenExit(OvrinProcess& p, HWND view)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, ID_CHANNEL_1 + k))) << "channel " << k + 1;
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, ID_IMAGE_SAVE)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view, ID_LIVE_PLAY_PAUSE)));
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
}

// While live video runs, the recorder answers the split's new channel request with a fatal status or drops the
// control connection: its message comes in a box captioned with the site, and the session is closed.
TEST(SessionEndE2E, FatalStatusWhileLiveShowsItsMessageAndClosesTheSession)
{
    struct Case {
        const char* name;
        const char* address;
        const char* rule;
        const char* message;
        bool logoutSent;  // the client still has a connection to log out of
    };
    const Case cases[] = {
        {"busy", "127.0.0.71", R"({"on": "CMD_LIVE_CHANNELS", "action": "status", "code": 2, "skip": 1, "times": 1})",
         "System is busy!", true},
        {"rejected", "127.0.0.72",
         R"({"on": "CMD_LIVE_CHANNELS", "action": "status", "code": 3, "skip": 1, "times": 1})", "Connection rejected!",
         true},
        {"connection dropped", "127.0.0.73", R"({"on": "CMD_LIVE_CHANNELS", "action": "disconnect", "skip": 1})",
         "System is Disconnected!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteConfiguration(OneSiteStore(c.address, 1)));
        Simulator sim(std::string("fatal-") + c.address,
                      std::string("--address ") + c.address + " --channels 0x000F --rule '" + c.rule + "'");
        ASSERT_TRUE(sim.WaitReady());
        OvrinProcess p;
        ASSERT_TRUE(p.Start(""));
        HWND view = LoginToTheOnlySite(p, sim, c.address);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(LivePanelShown(view));

        ::PostMessageA(view, ID_SPLIT_16, kClick, 0);
        HWND box = WaitForDialog(p.Id(), "Lab", kSlowStep);
        ASSERT_NE(box, nullptr) << "the recorder's message";
        EXPECT_NE(ChildTexts(box).find(c.message), std::string::npos) << ChildTexts(box);
        EXPECT_TRUE(sim.Requests("CMD_LOGOUT").empty()) << "the session stays until the box is closed";
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
        if (c.logoutSent) {
            EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1, kSlowStep)) << "closing the session logs out";
        }
        ASSERT_TRUE(PumpUntil([&] { return !LivePanelShown(view); }, 10000)) << "the view is reset to idle";
        // Remote View logs in again at once, without a logout question.
        ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
        HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
        ASSERT_NE(login, nullptr) << VisibleWindows(p.Id());
        EXPECT_TRUE(FindTopWindows(p.Id(), "Question", "#32770").empty());
        CancelLogin(login);
        ExpectIdleThenExit(p, view);
        EXPECT_EQ(sim.Requests("CMD_LOGIN").size(), 1u);
        p.Kill();
    }
}

// Remote View pressed while logged in asks whether to log out; Yes stops live video, logs out and starts the login
// again, whose Cancel leaves the view idle.
TEST(SessionEndE2E, RemoteViewAgainAndYesLogsOut)
{
    const char* const address = "127.0.0.74";
    ASSERT_TRUE(WriteConfiguration(OneSiteStore(address, 1)));
    Simulator sim("logout-yes", std::string("--address ") + address + " --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim, address);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LivePanelShown(view));

    ::PostMessageA(view, ID_REMOTE_VIEW, kClick, 0);
    HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", address, 0, 10000)) << "live video stops before the question";
    EXPECT_TRUE(sim.Requests("CMD_LOGOUT").empty());
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_LOGOUT", 1, kSlowStep));
    HWND login = WaitForDialog(p.Id(), "Login", kSlowStep);
    ASSERT_NE(login, nullptr) << "the login starts again";
    CancelLogin(login);
    ExpectIdleThenExit(p, view);
    EXPECT_EQ(sim.Requests("CMD_LOGIN").size(), 1u);
    p.Kill();
}

// "No" to the logout question keeps everything as it was: live video stopped for the question goes on, after
// Remote View pressed again and after Exit alike.
TEST(SessionEndE2E, RefusedLogoutLeavesLiveVideoRunning)
{
    const char* const address = "127.0.0.75";
    ASSERT_TRUE(WriteConfiguration(OneSiteStore(address, 1)));
    Simulator sim("logout-no", std::string("--address ") + address + " --channels 0x000F");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND view = LoginToTheOnlySite(p, sim, address);
    ASSERT_NE(view, nullptr);
    for (int button : {ID_REMOTE_VIEW, ID_EXIT}) {
        SCOPED_TRACE(button == ID_EXIT ? "Exit" : "Remote View");
        ::PostMessageA(view, button, kClick, 0);
        HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", address, 0, 10000)) << "live video stops for the question";
        ::PostMessageA(question, WM_COMMAND, IDNO, 0);
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(question); }, 10000));
        EXPECT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", address, 0x0001, 10000)) << "live video goes on";
        EXPECT_TRUE(LivePanelShown(view));
    }
    EXPECT_TRUE(sim.Requests("CMD_LOGOUT").empty());
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// A group of two recorders, one of which drops its connection while live: after its message, the other's live
// video goes on. Which recorder the first layout shows depends on whose channel status arrives first, so the
// test shows both before the bad one drops, on a keep-alive poll well after the login.
TEST(SessionEndE2E, OneFailedSiteOfAGroupLeavesTheOthersLive)
{
    ASSERT_TRUE(WriteConfiguration(
        "{\"settings\": {\"ui_language\": 1033}, \"sites\": ["
        "{\"name\": \"Good\", \"address\": \"127.0.0.76\", \"user_id\": \"admin\", \"password\": \"1234\", "
        "\"protocol\": 1},"
        "{\"name\": \"Bad\", \"address\": \"127.0.0.77\", \"user_id\": \"admin\", \"password\": \"1234\", "
        "\"protocol\": 1}],"
        " \"groups\": [{\"name\": \"Pair\", \"entries\": [[\"127.0.0.76\", 0], [\"127.0.0.77\", 0]]}]}"));
    Simulator good("group-good", "--address 127.0.0.76 --channels 0x0001");
    Simulator bad("group-bad",
                  "--address 127.0.0.77 --channels 0x0001 --rule "
                  "'{\"on\": \"CMD_POLL\", \"action\": \"disconnect\", \"skip\": 2}'");
    ASSERT_TRUE(good.WaitReady());
    ASSERT_TRUE(bad.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    HWND main = p.WaitForMainWindow(kSlowStep);
    HWND view = main ? ::GetDlgItem(main, kAfxPaneFirst) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_VIEW));
    ASSERT_TRUE(PumpUntil(
        [&] { return !good.Requests("CMD_LIVE_CHANNELS").empty() && !bad.Requests("CMD_LIVE_CHANNELS").empty(); },
        kSlowStep))
        << "both recorders of the group are logged in";

    // 4-Split shows both recorders' channels.
    ::PostMessageA(view, ID_SPLIT_4, kClick, 0);
    ASSERT_TRUE(good.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.76", 0x0001, kSlowStep));
    ASSERT_TRUE(bad.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.77", 0x0001, kSlowStep));

    // The bad recorder drops its connection at its third poll, some 20 s after the login.
    HWND box = WaitForDialog(p.Id(), "Bad", kSlowStep);
    ASSERT_NE(box, nullptr) << VisibleWindows(p.Id());
    EXPECT_NE(ChildTexts(box).find("System is Disconnected!"), std::string::npos);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    EXPECT_TRUE(good.WaitForLast("CMD_LIVE_CHANNELS", "127.0.0.76", 0x0001, 10000))
        << "the good recorder's live video goes on";
    PumpFor(1500);
    auto live = good.Requests("CMD_LIVE_CHANNELS", "127.0.0.76");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back().parameter, 0x0001) << "and stays on";
    EXPECT_TRUE(LivePanelShown(view));
    EXPECT_TRUE(good.Requests("CMD_LOGOUT").empty());
    p.Kill();
}

}  // namespace
