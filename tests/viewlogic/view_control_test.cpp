// The view's channel, split and camera handlers against a recording surface: what they send, place and check.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/ViewControl.h"

namespace {

// Runs the view's handlers against a fake surface and checks two results: the view fields they
// change and the calls they make. A handler gets the fixture's fields through ViewFields and the
// fake through IViewSurface, so a test sets fields directly, calls a handler, then reads both. The
// fake stores button states, enabled flags and pane positions by id or channel, where the latest
// write wins, and appends requests, messages and commands to lists that keep their order. Clearing
// hasSession or hasSite makes the matching calls return false before anything is recorded.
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
        // Enabling or disabling also clears the check mark, so a check set before this call is
        // lost; a handler that does both must enable first and check afterwards.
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
};

// GoogleTest builds a new fixture for each test, so every test starts paused, with no split, no
// camera mode and an empty recording.
class ViewControl : public ::testing::Test {
protected:
    int mode = 0, split = SPLIT_NONE, ptz = PTZ_NONE, running = 0;
    // Bit k of a mask stands for channel k. In selected, 0xFFFF means that no pane is selected; it
    // is a channel number there, not a mask.
    uint16_t displayed = 0, available = 0xFFFF, present = 0xFFFF, selected = 0xFFFF;
    // Handlers write through v into the members above, which is why the tests can check split or
    // displayed directly after a call.
    ViewFields v{mode, split, ptz, running, displayed, available, present, selected};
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
    // Channel 3 sits in the second column and row: 4 + 322 = 326 across and 4 + 242 = 246 down.
    EXPECT_EQ(s.placed[3], std::make_pair(326, 246));
    EXPECT_EQ(s.state[ID_CHANNEL_FIRST + 2], 1);
    EXPECT_EQ(s.state[ID_CHANNEL_FIRST + 4], 0);
    EXPECT_TRUE(s.enabled[ID_IMAGE_SAVE]);
    EXPECT_TRUE(s.enabled[ID_IMAGE_PRINT]);
    EXPECT_TRUE(s.liveRequests.empty());  // paused: nothing goes to the recorders
    // Only resets and invalidations are logged here, so this proves that the selection is reset
    // before the board is first invalidated.
    EXPECT_EQ(s.events.front(), "reset");

    RunLivePlayPause(v, s);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(s.state[ID_LIVE_PLAY_PAUSE], 1);
    // Choosing the current split again keeps its button checked and moves on to the next group,
    // from channels 0-3 (0x000F) to 4-7 (0x00F0).
    RunSplit(v, s, SPLIT_4, 0);
    EXPECT_EQ(s.state[ID_SPLIT_4], 1);
    RunSplit(v, s, SPLIT_16, 0);
    EXPECT_EQ(s.state[ID_SPLIT_4], 0);
    EXPECT_EQ(s.placed[15], std::make_pair(488, 368));
    RunLivePlayPause(v, s);
    EXPECT_EQ(s.state[ID_LIVE_PLAY_PAUSE], 0);
    RunSplit(v, s, SPLIT_1, 0);
    // Play asks for the displayed 0x000F, the repeated 4-split for 0x00F0 and the 16-split for
    // 0xFFFF; pause adds the 0. The first 4-split and the final single split ran while paused and
    // add nothing.
    EXPECT_EQ(s.liveRequests, (std::vector<uint16_t>{0x000F, 0x00F0, 0xFFFF, 0}));

    // Live requests belong to Remote View only.
    mode = 2;
    // Set by hand so that the mode alone explains the missing request; a paused view would send
    // none anyway.
    running = 1;
    RunSplit(v, s, SPLIT_1, 0);
    EXPECT_EQ(s.liveRequests.size(), 4u);
}

TEST_F(ViewControl, NoChannelsLeaveEverythingButTheButtonAndSixteenSplitNeedsOnlyPresentOnes)
{
    available = 0;
    present = 0x00FF;
    s.SetButtonState(ID_SPLIT_1, 1);  // the click's own toggle
    RunSplit(v, s, SPLIT_1, 0);
    EXPECT_EQ(s.state[ID_SPLIT_1], 0);
    EXPECT_EQ(split, SPLIT_NONE);
    EXPECT_TRUE(s.placed.empty());
    RunSplit(v, s, SPLIT_16, 0);
    // With no channel available the 16-split still goes ahead because some are present, and it
    // shows all sixteen panes, not just the eight in 0x00FF.
    EXPECT_EQ(split, SPLIT_16);
    EXPECT_EQ(displayed, 0xFFFF);
    EXPECT_EQ(s.placed.size(), 16u);
    // Every channel button stays disabled: none is available.
    for (unsigned k = 0; k < 16; ++k)
        EXPECT_FALSE(s.enabled[ID_CHANNEL_FIRST + k]);
    present = 0;
    RunSplit(v, s, SPLIT_16, 0);
    // With no channel present either, the 16-split is refused and its button ends up unchecked.
    EXPECT_EQ(s.state[ID_SPLIT_16], 0);
}

TEST_F(ViewControl, ChannelButtonsAndSplitForMask)
{
    split = SPLIT_4;
    displayed = 0x000F;
    RunChannelButton(v, s, 6);
    EXPECT_EQ(split, SPLIT_1);
    // Channel 6 becomes the mask 1 << 6 = 0x0040, replacing the four channels shown before.
    EXPECT_EQ(displayed, 0x0040);
    EXPECT_EQ(s.state[ID_SPLIT_4], 0);
    EXPECT_EQ(s.state[ID_SPLIT_1], 1);
    EXPECT_EQ(s.state[ID_CHANNEL_FIRST + 6], 1);
    EXPECT_EQ(s.placed[6], std::make_pair(5, 5));
    // The argument is a mask, so 0 means no channel rather than channel 0, which would have made
    // displayed 0x0001.
    ShowSingleChannel(v, s, 0);  // nothing
    EXPECT_EQ(displayed, 0x0040);

    // Two channels fit a 4-split, five need the 16-split, and an empty mask sends no message,
    // hence two messages from three calls.
    SplitForMask(s, 0x0003);
    SplitForMask(s, 0x001F);
    SplitForMask(s, 0);
    // ASSERT rather than EXPECT: the test must stop here on a wrong size, before the elements
    // below are indexed.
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
    // Zoom uses only the up and down buttons, so left and right stay disabled until pan/tilt is
    // chosen.
    EXPECT_FALSE(s.enabled[ID_PTZ_LEFT]);
    EXPECT_FALSE(s.enabled[ID_PTZ_RIGHT]);
    RunDirection(v, s, PTZ_UP, false);
    RunDirection(v, s, PTZ_UP, true);
    RunDirection(v, s, PTZ_LEFT, false);  // no command in zoom mode
    RunDirection(v, s, PTZ_LEFT, true);
    // Up gives 0x0405 with false and 0x0409 with true. Left with false sends nothing in zoom mode,
    // but with true it still sends 0x0409, so that command does not depend on the direction.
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

TEST_F(ViewControl, PlayPauseWithoutASessionDoesNothing)
{
    s.hasSession = false;
    RunLivePlayPause(v, s);
    EXPECT_EQ(running, 0);
    // count shows that the button was never touched; reading state[] would insert a 0 and look the
    // same as an unchecked button.
    EXPECT_EQ(s.state.count(ID_LIVE_PLAY_PAUSE), 0u);
}

TEST_F(ViewControl, ControlSetsFollowTheirArgument)
{
    // One surface serves all the calls in this test, so later checks also see what earlier control
    // sets left behind.
    ApplyControlSet(s, SET_LIVE, true);
    EXPECT_TRUE(s.enabled[ID_SPLIT_1]);
    EXPECT_TRUE(s.enabled[ID_LIVE_PLAY_PAUSE]);
    EXPECT_FALSE(s.enabled[ID_SETUP_BUTTON]);
    EXPECT_FALSE(s.enabled[ID_PTZ_RIGHT]);
    EXPECT_EQ(s.enabled.count(ID_TIME_SLIDER), 0u);
    ApplyControlSet(s, SET_REMOTE_PLAYBACK, false);
    EXPECT_FALSE(s.enabled[ID_SPLIT_1]);
    EXPECT_FALSE(s.enabled[ID_STOP]);
    EXPECT_TRUE(s.enabled[ID_LIVE_PLAY_PAUSE]);  // untouched by playback
    ApplyControlSet(s, SET_LOCAL_PLAYBACK, true);
    EXPECT_TRUE(s.enabled[ID_PLAY]);
    EXPECT_FALSE(s.enabled[ID_DIGITAL_SIGNATURE]);
    // Checked beforehand so that the idle set has something to clear.
    s.state[ID_REMOTE_VIEW] = 1;
    ApplyControlSet(s, SET_IDLE, false);
    EXPECT_EQ(s.state[ID_REMOTE_VIEW], 0);
    // EnableControl would clear the check too, so the absent entry proves that the button was
    // unchecked through SetButtonState.
    EXPECT_EQ(s.enabled.count(ID_REMOTE_VIEW), 0u);  // unchecked, never disabled
    EXPECT_FALSE(s.enabled[ID_CHANNEL_LAST]);
    EXPECT_FALSE(s.enabled[ID_FILE_LIST_BUTTON]);
}

}  // namespace
