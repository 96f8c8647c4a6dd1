// The view's channel, split and camera handlers against a recording surface: what they send, place and check.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ViewVocabulary.h"
#include "app/ViewChannels.h"
#include "app/ViewCommandLine.h"
#include "app/ViewModes.h"
#include "config/ConfigRecords.h"

namespace {

struct FakeSurface : IViewSurface {
    std::map<unsigned, int> state;
    std::map<unsigned, bool> enabled;
    std::map<int, std::pair<int, int>> placed;
    std::vector<uint16_t> liveRequests;  // 0 = StopLive
    std::vector<std::pair<unsigned, uint16_t>> splitMessages;
    std::vector<uint16_t> commands;
    std::vector<std::string> events;
    bool hasSession = true;
    bool hasSite = true;
    int paneSize = 0;

    void SetButtonState(unsigned id, int s) override { state[id] = s; }
    void EnableControl(unsigned id, bool e) override
    {
        enabled[id] = e;
        state[id] = 0;
    }
    void ResetSelection() override { events.push_back("reset"); }
    void SetPaneSize(int split) override { paneSize = split; }
    void InvalidateBoard() override { events.push_back("invalidate"); }
    void PlacePane(int channel, int x, int y) override { placed[channel] = {x, y}; }
    bool StartLive(uint16_t mask) override
    {
        if (!hasSession)
            return false;
        liveRequests.push_back(mask);
        return true;
    }
    bool StopLive() override
    {
        if (!hasSession)
            return false;
        liveRequests.push_back(0);
        return true;
    }
    void SendSplitMessage(unsigned message, uint16_t mask) override { splitMessages.push_back({message, mask}); }
    bool SendToSelectedSite(uint16_t command) override
    {
        if (!hasSite)
            return false;
        commands.push_back(command);
        return true;
    }

    // The mode side: every call goes into events, answers come from the fields below.
    void SendControlMessage(unsigned id) override
    {
        events.push_back("send " + std::to_string(id));
        if (onSend)
            onSend(id);
    }
    std::function<void(unsigned)> onSend;  // what the view's handler of a sent message does, where a test needs it
    void PostControlMessage(unsigned id) override { events.push_back("post " + std::to_string(id)); }
    void SendConnect() override { events.push_back("connect"); }
    void SendReset() override { events.push_back("reset view"); }
    void ShowLivePanel(bool live) override { events.push_back(live ? "live panel" : "playback panel"); }
    void CloseOpenFiles() override { events.push_back("close files"); }
    void ClearInfoLines() override { events.push_back("clear lines"); }
    void SetTimeSliderPosition(int position) override { events.push_back("slider " + std::to_string(position)); }
    void SetRunLimitTimer(unsigned ms) override { events.push_back("timer " + std::to_string(ms)); }
    void KillRunLimitTimer() override { events.push_back("kill timer"); }
    int ConnectSessions() override
    {
        events.push_back("open sessions");
        return sessions;
    }
    bool LogoutAll() override
    {
        events.push_back("logout");
        return logoutAllowed;
    }
    void CloseSession(uint32_t site) override
    {
        events.push_back("close " + std::to_string(site));
        if (onClose)
            onClose();
    }
    std::function<void()> onClose;
    bool RunLoginDialog() override
    {
        events.push_back("login dialog");
        return loginOk;
    }
    bool LoginToNamedSite() override
    {
        events.push_back("find site");
        return siteFound;
    }
    void TakeCommandLineFile() override { events.push_back("take file"); }
    bool OpenLocalFile() override
    {
        events.push_back("open file");
        return fileOpens;
    }
    bool ProgramPasswordSet() override { return passwordSet; }
    uint32_t PromptFlags() override { return promptFlags; }
    bool RunPasswordDialog() override
    {
        events.push_back("password");
        return passwordOk;
    }
    void ShowNoConnection() override { events.push_back("box 8015"); }
    void CloseMainWindow() override { events.push_back("close window"); }
    void SaveSnapshot() override { events.push_back("snapshot"); }
    int RunPrintContents() override
    {
        events.push_back("print dialog");
        return printChoice;
    }
    void StartPrint(bool preview) override { events.push_back(preview ? "preview" : "print"); }
    int printChoice = PRINT_CANCELLED;
    void RunConfigurationSheet() override { events.push_back("configuration"); }
    bool FullScreenOn() override { return fullScreen; }
    void EnterFullScreen() override { events.push_back("full screen"); }
    void OpenSelectedSiteSession() override { events.push_back("open site"); }
    bool fullScreen = false;

    int sessions = 1;
    bool logoutAllowed = true, loginOk = true, siteFound = true, fileOpens = true;
    bool passwordSet = false, passwordOk = true;
    uint32_t promptFlags = 0;
};

using Events = std::vector<std::string>;

class ViewControl : public ::testing::Test {
protected:
    int mode = 0, split = SPLIT_NONE, ptz = PTZ_NONE, running = 0;
    uint16_t displayed = 0, available = 0xFFFF, present = 0xFFFF, selected = 0xFFFF;
    int stepPending = 0, playState = 7, resumeState = 7;
    uint16_t timeout = 0, channelMask = 0;
    int autoPlay = 0;
    ViewFields v{mode,     split,       ptz,       running,     displayed, available,   present,
                 selected, stepPending, playState, resumeState, timeout,   channelMask, autoPlay};
    FakeSurface s;
};

TEST_F(ViewControl, SplitChangesPlacePanesCheckTheirButtonAndAskForChannelsOnlyWhileLive)
{
    RunSplit(v, s, SPLIT_4, 0);
    EXPECT_EQ(split, SPLIT_4);
    EXPECT_EQ(displayed, 0x000F);
    EXPECT_EQ(s.paneSize, SPLIT_4);
    EXPECT_EQ(s.state[ID_SPLIT_4], 1);
    EXPECT_EQ(s.placed[0], std::make_pair(4, 4));
    EXPECT_EQ(s.placed[3], std::make_pair(326, 246));
    EXPECT_EQ(s.state[ID_CHANNEL_1 + 2], 1);
    EXPECT_EQ(s.state[ID_CHANNEL_1 + 4], 0);
    EXPECT_TRUE(s.enabled[ID_IMAGE_SAVE]);
    EXPECT_TRUE(s.enabled[ID_IMAGE_PRINT]);
    EXPECT_TRUE(s.liveRequests.empty());  // paused: nothing goes to the recorders
    EXPECT_EQ(s.events.front(), "reset");

    RunLivePlayPause(v, s);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(s.state[ID_LIVE_PLAY_PAUSE], 1);
    RunSplit(v, s, SPLIT_4, 0);
    EXPECT_EQ(s.state[ID_SPLIT_4], 1);
    RunSplit(v, s, SPLIT_16, 0);
    EXPECT_EQ(s.state[ID_SPLIT_4], 0);
    EXPECT_EQ(s.placed[15], std::make_pair(488, 368));
    RunLivePlayPause(v, s);
    EXPECT_EQ(s.state[ID_LIVE_PLAY_PAUSE], 0);
    RunSplit(v, s, SPLIT_1, 0);
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0x000F, 0x00F0, 0xFFFF, 0}));

    // Live requests belong to Remote View only.
    mode = 2;
    running = 1;
    RunSplit(v, s, SPLIT_1, 0);
    EXPECT_EQ(s.liveRequests.size(), 4u);
}

TEST_F(ViewControl, NoChannelsLeaveEverythingButTheButtonAndSixteenSplitNeedsOnlyPresentOnes)
{
    // 1-Split, 4-Split and Slide need a channel that can be shown now: present ones are not enough.
    available = 0;
    present = 0x00FF;
    for (SplitMode layout : {SPLIT_1, SPLIT_4, SPLIT_SLIDE}) {
        const unsigned button = ID_SELECT + unsigned(layout);
        s.SetButtonState(button, 1);  // the click's own toggle
        RunSplit(v, s, layout, 0);
        EXPECT_EQ(s.state[button], 0) << layout;
        EXPECT_EQ(split, SPLIT_NONE) << layout;
        EXPECT_TRUE(s.placed.empty()) << layout;
        EXPECT_TRUE(s.events.empty()) << layout;
    }
    RunSplit(v, s, SPLIT_16, 0);
    EXPECT_EQ(split, SPLIT_16);
    EXPECT_EQ(displayed, 0xFFFF);
    EXPECT_EQ(s.placed.size(), 16u);
    // Every channel button stays disabled: none is available.
    for (unsigned k = 0; k < 16; ++k)
        EXPECT_FALSE(s.enabled[ID_CHANNEL_1 + k]);
    // 16-Split needs a present channel: available ones without one are not enough.
    present = 0;
    available = 0x00FF;
    s.events.clear();
    RunSplit(v, s, SPLIT_16, 0);
    EXPECT_EQ(s.state[ID_SPLIT_16], 0);
    EXPECT_TRUE(s.events.empty());
}

TEST_F(ViewControl, ChannelButtonsAndSplitForMask)
{
    split = SPLIT_4;
    displayed = 0x000F;
    RunChannelButton(v, s, 6);
    EXPECT_EQ(split, SPLIT_1);
    EXPECT_EQ(displayed, 0x0040);
    EXPECT_EQ(s.state[ID_SPLIT_4], 0);
    EXPECT_EQ(s.state[ID_SPLIT_1], 1);
    EXPECT_EQ(s.state[ID_CHANNEL_1 + 6], 1);
    EXPECT_EQ(s.placed[6], std::make_pair(5, 5));
    ShowSingleChannel(v, s, 0);  // nothing
    EXPECT_EQ(displayed, 0x0040);

    SplitForMask(s, 0x0003);
    SplitForMask(s, 0x001F);
    SplitForMask(s, 0);
    ASSERT_EQ(s.splitMessages.size(), 2u);
    EXPECT_EQ(s.splitMessages[0], std::make_pair((unsigned)ID_SPLIT_4, (uint16_t)0x0003));
    EXPECT_EQ(s.splitMessages[1], std::make_pair((unsigned)ID_SPLIT_16, (uint16_t)0x001F));

    // 4-split of two channels: they take the top row.
    RunSplit(v, s, SPLIT_4, 0x0003);
    EXPECT_EQ(s.placed[0], std::make_pair(4, 4));
    EXPECT_EQ(s.placed[1], std::make_pair(326, 4));
    // 16-split of five: the fifth starts the second row.
    RunSplit(v, s, SPLIT_16, 0x001F);
    EXPECT_EQ(s.placed[4], std::make_pair(2, 124));
}

TEST_F(ViewControl, CameraModesAndDirectionButtons)
{
    // No pane selected: the button goes back and nothing changes.
    RunCameraMode(v, s, PTZ_ZOOM);
    EXPECT_EQ(ptz, PTZ_NONE);
    RunDirection(v, s, PTZ_UP, false);
    EXPECT_TRUE(s.commands.empty());

    selected = 2;
    RunCameraMode(v, s, PTZ_ZOOM);
    EXPECT_EQ(ptz, PTZ_ZOOM);
    EXPECT_EQ(s.state[ID_ZOOM], 1);
    EXPECT_TRUE(s.enabled[ID_PTZ_UP]);
    EXPECT_TRUE(s.enabled[ID_PTZ_DOWN]);
    EXPECT_FALSE(s.enabled[ID_PTZ_LEFT]);
    EXPECT_FALSE(s.enabled[ID_PTZ_RIGHT]);
    RunDirection(v, s, PTZ_UP, false);
    RunDirection(v, s, PTZ_UP, true);
    RunDirection(v, s, PTZ_LEFT, false);  // no command in zoom mode
    RunDirection(v, s, PTZ_LEFT, true);
    EXPECT_EQ(s.commands, (std::vector<uint16_t>{0x0405, 0x0409, 0x0409}));

    RunCameraMode(v, s, PTZ_PAN_TILT);
    EXPECT_EQ(s.state[ID_ZOOM], 0);
    EXPECT_EQ(s.state[ID_PAN_TILT], 1);
    for (unsigned d = 0; d < 4; ++d)
        EXPECT_TRUE(s.enabled[ID_PTZ_UP + d]);
    RunCameraMode(v, s, PTZ_PAN_TILT);  // pressed again: off
    EXPECT_EQ(ptz, PTZ_NONE);
    EXPECT_EQ(s.state[ID_PAN_TILT], 0);
    for (unsigned d = 0; d < 4; ++d)
        EXPECT_FALSE(s.enabled[ID_PTZ_UP + d]);

    // A site without a connection: nothing is sent, nothing fails.
    s.hasSite = false;
    RunDirection(v, s, PTZ_DOWN, true);
    EXPECT_EQ(s.commands.size(), 3u);
}

// Setup asks the selected pane's recorder for its channel's configuration; the button always goes back.
TEST_F(ViewControl, SetupAsksForTheSelectedChannelsConfiguration)
{
    struct Case {
        uint16_t selected;
        bool hasSite;
        size_t requests;
    };
    for (const Case c :
         {Case{0xFFFF, true, 0}, Case{16, true, 0}, Case{0, true, 1}, Case{15, true, 1}, Case{3, false, 0}}) {
        FakeSurface fresh;
        fresh.hasSite = c.hasSite;
        fresh.state[IDC_SETUP] = 1;
        selected = c.selected;
        RunSetupButton(v, fresh);
        EXPECT_EQ(fresh.commands.size(), c.requests) << "pane " << c.selected;
        if (!fresh.commands.empty()) {
            EXPECT_EQ(fresh.commands[0], 0x0801);
        }
        EXPECT_EQ(fresh.state[IDC_SETUP], 0) << "pane " << c.selected;
    }
}

TEST_F(ViewControl, PlayPauseWithoutASessionDoesNothing)
{
    s.hasSession = false;
    RunLivePlayPause(v, s);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(s.state.count(ID_LIVE_PLAY_PAUSE), 0u);
}

TEST_F(ViewControl, ControlSetsFollowTheirArgument)
{
    ApplyControlSet(s, SET_LIVE, true);
    EXPECT_TRUE(s.enabled[ID_SPLIT_1]);
    EXPECT_TRUE(s.enabled[ID_LIVE_PLAY_PAUSE]);
    EXPECT_FALSE(s.enabled[IDC_SETUP]);
    EXPECT_FALSE(s.enabled[ID_PTZ_RIGHT]);
    EXPECT_EQ(s.enabled.count(ID_TIME_SLIDER), 0u);
    ApplyControlSet(s, SET_REMOTE_PLAYBACK, false);
    EXPECT_FALSE(s.enabled[ID_SPLIT_1]);
    EXPECT_FALSE(s.enabled[ID_STOP]);
    EXPECT_TRUE(s.enabled[ID_LIVE_PLAY_PAUSE]);  // untouched by playback
    ApplyControlSet(s, SET_LOCAL_PLAYBACK, true);
    EXPECT_TRUE(s.enabled[ID_PLAY]);
    EXPECT_FALSE(s.enabled[ID_DIGITAL_SIGNATURE]);
    s.state[ID_REMOTE_VIEW] = 1;
    ApplyControlSet(s, SET_IDLE, false);
    EXPECT_EQ(s.state[ID_REMOTE_VIEW], 0);
    EXPECT_EQ(s.enabled.count(ID_REMOTE_VIEW), 0u);  // unchecked, never disabled
    EXPECT_FALSE(s.enabled[ID_CHANNEL_16]);
    EXPECT_FALSE(s.enabled[IDC_FILE_LIST]);
}

TEST_F(ViewControl, RemoteViewAgainAsksTheLogoutAndNoKeepsTheSessions)
{
    s.state[ID_REMOTE_VIEW] = 0;  // the click unchecked the current mode's button
    s.logoutAllowed = false;
    RunModeButton(v, s, 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(s.state[ID_REMOTE_VIEW], 1);
    EXPECT_EQ(s.events, (Events{"logout"}));

    // Yes: logged out, the login dialog again; Cancel there resets the view.
    s.events.clear();
    s.logoutAllowed = true;
    s.loginOk = false;
    RunModeButton(v, s, 0);
    EXPECT_EQ(s.events, (Events{"logout", "close files", "clear lines", "live panel", "login dialog", "reset view"}));
}

TEST_F(ViewControl, ModeButtonsFromIdleAndLocalPlaybackTwice)
{
    mode = -1;
    s.state[ID_REMOTE_PLAYBACK] = 1;  // toggled by the click, not yet current
    RunModeButton(v, s, 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(s.state[ID_REMOTE_PLAYBACK], 1);
    EXPECT_EQ(s.state[ID_REMOTE_VIEW], 0);
    EXPECT_FALSE(s.enabled[ID_PLAY]);
    EXPECT_EQ(s.splitMessages.back().first, (unsigned)ID_SPLIT_1);
    EXPECT_EQ(s.events.back(), "connect");

    s.events.clear();
    mode = 2;
    RunModeButton(v, s, 2);
    EXPECT_TRUE(s.events.empty());  // no logout, nothing
    EXPECT_EQ(s.state[ID_LOCAL_PLAYBACK], 1);

    // A local file that does not open: back to idle.
    mode = 0;
    s.fileOpens = false;
    RunModeButton(v, s, 2);
    EXPECT_EQ(s.events.back(), "reset view");
    EXPECT_EQ(s.state[ID_REMOTE_VIEW], 0);
}

// Every mode button from every mode: Local Playback alone does nothing while it is current; the others log out
// and start their mode again, and the button of the mode left loses its check.
TEST_F(ViewControl, ModeButtonsSwitchFromEveryModeButLocalPlaybackFromItself)
{
    for (int current = MODE_IDLE; current <= MODE_LOCAL_PLAYBACK; ++current)
        for (int button = MODE_REMOTE_VIEW; button <= MODE_LOCAL_PLAYBACK; ++button) {
            FakeSurface fresh;
            mode = current;
            if (current != MODE_IDLE)
                fresh.state[ID_REMOTE_VIEW + unsigned(current)] = 1;
            RunModeButton(v, fresh, button);
            const bool switches = !(button == MODE_LOCAL_PLAYBACK && current == MODE_LOCAL_PLAYBACK);
            ASSERT_EQ(!fresh.events.empty(), switches) << current << " " << button;
            EXPECT_EQ(mode, switches ? button : current) << current << " " << button;
            EXPECT_EQ(fresh.state[ID_REMOTE_VIEW + unsigned(button)], 1) << current << " " << button;
            if (!switches)
                continue;
            EXPECT_EQ(fresh.events.front(), "logout") << current << " " << button;
            for (int other = MODE_REMOTE_VIEW; other <= MODE_LOCAL_PLAYBACK; ++other)
                if (other != button)
                    EXPECT_EQ(fresh.state[ID_REMOTE_VIEW + unsigned(other)], 0) << current << " " << button;
        }
}

// The program password is asked only when one is set and the operation's prompt flag is on.
TEST_F(ViewControl, PasswordAsksOnlyWithAPasswordAndTheFlag)
{
    struct Case {
        bool set;
        uint32_t flags, flag;
        bool asks;
    } cases[] = {
        {true, PROMPT_LOGIN, PROMPT_LOGIN, true},   {true, PROMPT_CONFIG | PROMPT_EXIT, PROMPT_EXIT, true},
        {true, PROMPT_CONFIG, PROMPT_LOGIN, false}, {false, 0x1F, PROMPT_LOGIN, false},
        {false, 0x1F, PROMPT_EXIT, false},          {true, 0, PROMPT_START, false},
        {true, 0x1F, PROMPT_LOGOUT, true},
    };
    for (const Case& c : cases)
        for (bool answer : {true, false}) {
            FakeSurface fresh;
            fresh.passwordSet = c.set;
            fresh.promptFlags = c.flags;
            fresh.passwordOk = answer;
            EXPECT_EQ(RunCheckPassword(fresh, c.flag), c.asks ? answer : true) << c.flags << " " << c.flag;
            EXPECT_EQ(fresh.events, c.asks ? Events{"password"} : Events{}) << c.set << " " << c.flags << " " << c.flag;
        }
    // A site start asks at login only when the start prompt did not already ask.
    const std::pair<uint32_t, bool> starts[] = {
        {PROMPT_LOGIN, true}, {PROMPT_START | PROMPT_LOGIN, false}, {PROMPT_START, false}, {0, false}};
    for (const auto& [flags, asks] : starts) {
        FakeSurface fresh;
        fresh.passwordSet = true;
        fresh.promptFlags = flags;
        RunCommandLineStart(v, fresh, 0);
        ASSERT_FALSE(fresh.events.empty());
        EXPECT_EQ(fresh.events.front() == "password", asks) << flags;
    }
}

TEST_F(ViewControl, ConnectWithoutSitesResetsThenTellsAndTheFirstLiveSplitUsesTheMaskOnce)
{
    s.sessions = 0;
    EXPECT_EQ(RunConnect(v, s), 0);
    EXPECT_EQ(s.events, (Events{"open sessions", "reset view", "box 8015"}));

    s.sessions = 2;
    running = 1;
    displayed = 0x0F;
    EXPECT_EQ(RunConnect(v, s), 1);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(displayed, 0);

    channelMask = 0x00F0;
    available = 0xFFFF;
    s.events.clear();
    EnableLiveControls(v, s, true);
    EXPECT_EQ(s.splitMessages.back(), std::make_pair((unsigned)ID_SPLIT_4, (uint16_t)0x00F0));
    EXPECT_EQ(s.events.back(), "send 3101");
    EXPECT_EQ(channelMask, 0);
    EnableLiveControls(v, s, true);
    EXPECT_EQ(s.splitMessages.back(), std::make_pair((unsigned)ID_SPLIT_1, (uint16_t)0));

    // Nothing available, or the set switched off: no split and no live start.
    size_t before = s.splitMessages.size();
    available = 0;
    s.events.clear();
    EnableLiveControls(v, s, true);
    available = 0xFFFF;
    EnableLiveControls(v, s, false);
    EXPECT_EQ(s.splitMessages.size(), before);
    EXPECT_TRUE(s.events.empty());
    EXPECT_FALSE(s.enabled[ID_LIVE_PLAY_PAUSE]);
}

TEST_F(ViewControl, SiteStartFromTheCommandLine)
{
    // -s "site" -c 0x00F0 -t 30
    timeout = 30;
    RunCommandLineStart(v, s, 0);
    EXPECT_EQ(s.events, (Events{"find site", "live panel", "connect", "timer 30000"}));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(s.state[ID_REMOTE_VIEW], 1);
    EXPECT_EQ(timeout, 0xFFFF);

    // A recorder ending its session keeps the time-out, and so does a refused logout; a mode change (the
    // logout of everything) kills it.
    s.events.clear();
    EXPECT_TRUE(RunDisconnect(v, s, 1, 0));
    EXPECT_EQ(s.events, (Events{"close 0"}));
    s.events.clear();
    s.logoutAllowed = false;
    EXPECT_FALSE(RunDisconnect(v, s, 0, 0));
    EXPECT_EQ(s.events, (Events{"logout"}));
    s.events.clear();
    s.logoutAllowed = true;
    EXPECT_TRUE(RunDisconnect(v, s, 0, 0));
    EXPECT_EQ(s.events, (Events{"logout", "kill timer"}));

    // Unknown site: Exit is posted, the timer is set all the same.
    s.events.clear();
    timeout = 5;
    s.siteFound = false;
    RunCommandLineStart(v, s, 0);
    EXPECT_EQ(s.events, (Events{"find site", "post 3007", "timer 5000"}));

    // Login password refused: no connection, the time-out still ends the run.
    s.events.clear();
    s.siteFound = true;
    s.passwordSet = true;
    s.promptFlags = PROMPT_LOGIN;
    s.passwordOk = false;
    timeout = 5;
    RunCommandLineStart(v, s, 0);
    EXPECT_EQ(s.events, (Events{"password", "timer 5000"}));

    // The start prompt already asked: no second question.
    s.events.clear();
    s.promptFlags = PROMPT_LOGIN | 8;
    timeout = 0;
    RunCommandLineStart(v, s, 0);
    EXPECT_EQ(s.events, (Events{"find site", "live panel", "connect"}));
    EXPECT_EQ(timeout, 0xFFFF);

    // A file start ignores -t; any other kind only exits.
    s.events.clear();
    timeout = 30;
    RunCommandLineStart(v, s, 2);
    EXPECT_EQ(s.events, (Events{"take file", "send 3010"}));
    EXPECT_EQ(timeout, 0xFFFF);
    s.events.clear();
    timeout = 0;
    RunCommandLineStart(v, s, 1);
    EXPECT_EQ(s.events, (Events{"post 3007"}));
    EXPECT_EQ(timeout, 0);
}

TEST_F(ViewControl, ExitIsDeferredInPlaybackAndStopsAtEachRefusal)
{
    mode = 2;
    running = 1;
    playState = 4;
    RunExit(v, s);
    EXPECT_EQ(playState, PLAY_EXIT);
    EXPECT_EQ(resumeState, 4);
    EXPECT_TRUE(s.events.empty());

    running = 0;
    s.logoutAllowed = false;
    RunExit(v, s);
    EXPECT_EQ(s.events, (Events{"logout"}));

    s.events.clear();
    s.logoutAllowed = true;
    s.passwordSet = true;
    s.promptFlags = PROMPT_EXIT;
    s.passwordOk = false;
    RunExit(v, s);
    EXPECT_EQ(s.events, (Events{"logout", "password"}));

    s.events.clear();
    s.passwordOk = true;
    RunExit(v, s);
    EXPECT_EQ(s.events, (Events{"logout", "password", "close window"}));

    // Live video stops while one named site closes alone, then goes on for the others.
    s.events.clear();
    mode = 0;
    running = 1;
    displayed = 0x0003;
    EXPECT_TRUE(RunDisconnect(v, s, 1, 3));
    EXPECT_EQ(s.events, (Events{"close 3"}));
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0, 0x0003}));
    EXPECT_EQ(running, 1);
    EXPECT_EQ(s.state[ID_LIVE_PLAY_PAUSE], 1);
}

TEST_F(ViewControl, WhatADisconnectStoppedGoesOnWhenTheModeStays)
{
    // Live video: a refused logout resumes it; closing the last session (which resets the view) does not.
    mode = 0;
    running = 1;
    displayed = 0x000F;
    s.logoutAllowed = false;
    EXPECT_FALSE(RunDisconnect(v, s, 0, 0));
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0, 0x000F}));
    EXPECT_EQ(running, 1);
    s.liveRequests.clear();
    s.logoutAllowed = true;
    EXPECT_TRUE(RunDisconnect(v, s, 0, 0));
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0}));
    EXPECT_EQ(running, 0);
    // The last site closing resets the view to idle: nothing is started again.
    running = 1;
    s.liveRequests.clear();
    s.onClose = [&] { mode = -1; };
    EXPECT_TRUE(RunDisconnect(v, s, 1, 0));
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0}));
    EXPECT_EQ(running, 0);
    s.onClose = nullptr;
    s.events.clear();

    // Playback: Pause stops it, and Pause again goes on after a refusal.
    mode = 2;
    running = 1;
    playState = 4;
    s.onSend = [&](unsigned id) {
        if (id != ID_PAUSE)
            return;
        if (playState == PLAY_PAUSE) {
            playState = 4;
            running = 1;
        } else {
            playState = PLAY_PAUSE;
            running = 0;
        }
    };
    s.logoutAllowed = false;
    EXPECT_FALSE(RunDisconnect(v, s, 0, 0));
    EXPECT_EQ(s.events, (Events{"send 3210", "logout", "send 3210"}));
    EXPECT_EQ(playState, 4);
    EXPECT_EQ(running, 1);

    // A playback that was paused already is left paused.
    s.events.clear();
    playState = PLAY_PAUSE;
    running = 0;
    EXPECT_FALSE(RunDisconnect(v, s, 0, 0));
    EXPECT_EQ(s.events, (Events{"logout"}));
    EXPECT_EQ(playState, PLAY_PAUSE);
}

TEST_F(ViewControl, LocalPlaybackSetStopsThenPlaysOnceWhenAsked)
{
    autoPlay = 1;
    channelMask = 0x0003;
    stepPending = 1;
    EnableLocalPlaybackControls(v, s, true);
    EXPECT_EQ(s.splitMessages.back(), std::make_pair((unsigned)ID_SPLIT_4, (uint16_t)0x0003));
    EXPECT_EQ(s.events, (Events{"slider 0", "send 3211", "post 3208"}));
    EXPECT_EQ(s.state[ID_PLAY], 1);
    EXPECT_EQ(autoPlay, 0);
    EXPECT_EQ(stepPending, 0);
    EXPECT_TRUE(s.enabled[ID_DOWNLOAD]);

    s.events.clear();
    EnableRemotePlaybackControls(v, s, true);
    EXPECT_EQ(s.events, (Events{"slider 0", "send 3211"}));
    EXPECT_EQ(s.splitMessages.back(), std::make_pair((unsigned)ID_SPLIT_1, (uint16_t)0));
}

TEST_F(ViewControl, SingleButtonsStopGuardAndIgnoreAsTheyShould)
{
    // Image Save during live video: live stops and stays stopped after the snapshot.
    running = 1;
    RunImageSave(v, s);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0}));
    EXPECT_EQ(s.events, (Events{"snapshot"}));
    // In playback the stop is Pause.
    s.events.clear();
    mode = 1;
    running = 1;
    RunImageSave(v, s);
    EXPECT_EQ(s.events, (Events{"send 3210", "snapshot"}));

    // Image Print: the same stop first, then the dialog; what it ended with decides print, preview or nothing.
    const struct {
        int mode, running, choice;
        Events events;
    } prints[] = {
        {0, 1, PRINT_TO_PRINTER, {"print dialog", "print"}},
        {0, 0, PRINT_PREVIEW, {"print dialog", "preview"}},
        {1, 1, PRINT_PREVIEW, {"send 3210", "print dialog", "preview"}},
        {2, 0, PRINT_CANCELLED, {"print dialog"}},
    };
    for (const auto& c : prints) {
        s.events.clear();
        s.liveRequests.clear();
        mode = c.mode;
        running = c.running;
        s.printChoice = c.choice;
        s.state[ID_IMAGE_PRINT] = 1;
        RunImagePrint(v, s);
        EXPECT_EQ(s.events, c.events) << c.mode << " " << c.choice;
        EXPECT_EQ(s.state[ID_IMAGE_PRINT], 0);
        EXPECT_EQ(s.liveRequests, c.mode == 0 && c.running ? std::vector<uint16_t>{0} : std::vector<uint16_t>{});
    }

    // Configuration behind flag 1.
    s.events.clear();
    s.passwordSet = true;
    s.promptFlags = PROMPT_CONFIG;
    s.passwordOk = false;
    s.state[ID_CONFIGURATION] = 1;
    RunConfiguration(s);
    EXPECT_EQ(s.events, (Events{"password"}));
    EXPECT_EQ(s.state[ID_CONFIGURATION], 0);
    s.promptFlags = 0;
    RunConfiguration(s);
    EXPECT_EQ(s.events.back(), "configuration");

    // Full screen: not while idle, not twice.
    s.events.clear();
    mode = -1;
    RunFullScreen(v, s);
    mode = 0;
    s.fullScreen = true;
    RunFullScreen(v, s);
    EXPECT_TRUE(s.events.empty());
    s.fullScreen = false;
    RunFullScreen(v, s);
    EXPECT_EQ(s.events, (Events{"full screen"}));

    // Site Connect without a selected pane only disables its button.
    s.events.clear();
    s.enabled[ID_SITE_CONNECT] = true;
    RunSiteConnect(v, s);
    EXPECT_TRUE(s.events.empty());
    EXPECT_FALSE(s.enabled[ID_SITE_CONNECT]);
    selected = 4;
    RunSiteConnect(v, s);
    EXPECT_EQ(s.events, (Events{"open site"}));
}

}  // namespace
