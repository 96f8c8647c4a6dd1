// The playback step engine against a recording surface: button states, the run flag, what each step fetches,
// and the names a recording's path gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/PlaybackLogic.h"

namespace {

// The first eight ids follow the order of play states 0 to 7, so a state's button is 3204 plus the
// state: PLAY_FORWARD is 4 and its button 3208. The last three belong to no play state.
enum : unsigned {
    B_FAST_BACKWARD = 3204,
    B_BACKWARD = 3205,
    B_BACKWARD_SHIFT = 3206,
    B_SHIFT = 3207,
    B_PLAY = 3208,
    B_FAST_FORWARD = 3209,
    B_PAUSE = 3210,
    B_STOP = 3211,
    B_DOWNLOAD = 3212,
    B_SIGNATURE = 3213,
    B_FILE_LIST = 3214,
};

// Scans, seeks, fetches and posts go into events in call order, so a test can check their
// sequence. Button states and enabled flags are kept only in the maps, where a button never
// touched reads as 0 and disabled.
struct FakeSurface : IPlaybackSurface {
    std::map<unsigned, int> state;
    std::map<unsigned, bool> enabled;
    std::vector<std::string> events;
    // The entry each scan answers next (-1 when absent); the seek answers seekEntry.
    std::map<int, int> scanAnswer;
    int seekEntry = -1;

    int GetButtonState(unsigned id) override { return state[id]; }
    void SetButtonState(unsigned id, int s) override { state[id] = s; }
    void EnableButton(unsigned id, bool e) override
    {
        // Both directions put the button back to state 0, so a check mark set before this call is
        // lost.
        enabled[id] = e;
        state[id] = 0;
    }
    int Scan(IndexScan scan) override
    {
        // The scan value is the index here, so the order must match IndexScan; a mismatch would
        // give events the wrong names.
        static const char* const names[] = {"fast backward", "prev key", "next", "fast forward", "first key"};
        events.push_back(std::string("scan ") + names[scan]);
        auto it = scanAnswer.find(scan);
        return it == scanAnswer.end() ? -1 : it->second;
    }
    int SeekToSliderTime() override
    {
        events.push_back("seek");
        return seekEntry;
    }
    void PostLocalStep(int entry) override { events.push_back("local " + std::to_string(entry)); }
    void RequestRemoteFrame(int entry) override { events.push_back("remote " + std::to_string(entry)); }
    void ClearRemoteBusy() override { events.push_back("clear busy"); }
    void PostControlMessage(unsigned id) override { events.push_back("post " + std::to_string(id)); }
};

using Events = std::vector<std::string>;

// The fields in v refer to the fixture's variables, so a test sets and checks those directly while
// the engine changes the same ones. Mode 2 is local playback, whose steps are posted; mode 1 is
// remote, whose frames are requested. Each test starts stopped with no step under way.
class Playback : public ::testing::Test {
protected:
    int mode = 2, playState = PLAY_STOP, pausedState = PLAY_STOP, resumeState = PLAY_STOP;
    int running = 0, pending = 0, nextFrame = -1;
    PlaybackFields v{mode, playState, pausedState, resumeState, running, pending, nextFrame};
    FakeSurface s;

    // A click toggles the button before its message arrives.
    void Click(unsigned id) { s.state[id] = s.state[id] ? 0 : 1; }
    // The frame of the issued step has been handled: what the arrival paths do before the next step.
    void FrameArrived()
    {
        // Has to come before the step, because PlaybackStep issues nothing while pending is set.
        // With running at 0 the chain ends here.
        pending = 0;
        if (running)
            PlaybackStep(v, s, playState);
    }
    // Puts the engine in the middle of a run: the state's button is checked and one step is out
    // whose frame has not come yet. That step leaves no event.
    void Playing(int st)
    {
        playState = st;
        s.state[PlayStateButton(st)] = 1;
        running = 1;
        pending = 1;
    }
};

// The values fit (190 - position)^2 / 10 + 10 in whole numbers: position 95 gives 9025 / 10 = 902,
// plus 10 is 912, and position 1 gives 35721 / 10 = 3572, plus 10 is 3582. Positions outside 0 to
// 190 count as the nearer end, so -5 gives 3620 and 250 gives 10.
TEST(PlaybackLogic, FrameDelayOfTheSpeedSlider)
{
    struct Case {
        int position, delay;
    };
    for (const Case c : {Case{0, 3620}, Case{95, 912}, Case{190, 10}, Case{189, 10}, Case{180, 20}, Case{1, 3582},
                         Case{-5, 3620}, Case{250, 10}}) {
        EXPECT_EQ(FrameDelayForSpeed(c.position), c.delay) << c.position;
    }
}

TEST(PlaybackLogic, StateButtonsAndContinuousStates)
{
    // States above 7 have no button and give 0. The continuous ones are fast backward, backward,
    // play and fast forward; the two shift states, pause and stop do not run on by themselves.
    for (int st = 0; st <= 11; ++st) {
        EXPECT_EQ(PlayStateButton(st), st <= 7 ? 3204u + unsigned(st) : 0u) << st;
        EXPECT_EQ(IsContinuousState(st), st == 0 || st == 1 || st == 4 || st == 5) << st;
    }
}

// Channel 47 is 32 + 15, so it tests bit 15 and shows under 0x8000; 33 tests bit 1. Channels 16
// and 0xFF come out as 16 and 31, beyond the 16-bit mask, and stay hidden even when every mask bit
// is set.
TEST(PlaybackLogic, ChannelDisplayedUsesTheLowFiveBits)
{
    struct Case {
        uint16_t mask;
        uint8_t channel;
        bool shown;
    };
    for (const Case c : {Case{0x0001, 0, true}, Case{0x0001, 1, false}, Case{0x8000, 15, true}, Case{0x8000, 47, true},
                         Case{0xFFFF, 16, false}, Case{0xFFFF, 0xFF, false}, Case{0x0002, 33, true}}) {
        EXPECT_EQ(ChannelDisplayed(c.mask, c.channel), c.shown) << c.mask << " " << int(c.channel);
    }
}

// The button issues the first step and sets running and pending; from then on each arriving frame
// asks for the next. The scan keeps answering 7, so the second round repeats the same two events.
TEST_F(Playback, PlayStartsTheChainAndEachArrivalFetchesTheNext)
{
    s.scanAnswer[SCAN_NEXT_FRAME] = 7;
    Click(B_PLAY);
    RunContinuousButton(v, s, PLAY_FORWARD);
    EXPECT_EQ(playState, PLAY_FORWARD);
    EXPECT_TRUE(running);
    EXPECT_TRUE(pending);
    EXPECT_EQ(nextFrame, 7);
    EXPECT_EQ(s.state[B_STOP], 0) << "the state left is released";
    EXPECT_EQ(s.state[B_PLAY], 1);
    EXPECT_EQ(s.events, (Events{"scan next", "local 7"}));
    EXPECT_FALSE(s.enabled[B_DOWNLOAD]) << "no Download while running";
    EXPECT_FALSE(s.enabled[B_FILE_LIST]);
    EXPECT_FALSE(s.enabled[B_SIGNATURE]);

    // A second step while one is under way does nothing.
    s.events.clear();
    EXPECT_FALSE(PlaybackStep(v, s, PLAY_FORWARD));
    EXPECT_TRUE(s.events.empty());

    FrameArrived();
    EXPECT_EQ(s.events, (Events{"scan next", "local 7"}));
}

// The same chain over the connection. The busy flag is not cleared between steps, only once a scan
// finds no further entry and so no request follows.
TEST_F(Playback, RemotePlaybackRequestsTheFrameAndClearsTheBusyFlagAtTheEnd)
{
    mode = 1;
    s.scanAnswer[SCAN_FAST_FORWARD] = 3;
    Click(B_FAST_FORWARD);
    RunContinuousButton(v, s, PLAY_FAST_FORWARD);
    EXPECT_EQ(s.events, (Events{"scan fast forward", "remote 3"}));
    s.scanAnswer.clear();
    s.events.clear();
    // Preset to disabled, so the check below shows that the end of a remote run does not switch
    // this button on as it does Download.
    s.enabled[B_SIGNATURE] = false;
    FrameArrived();
    EXPECT_EQ(s.events, (Events{"scan fast forward", "clear busy"}));
    EXPECT_FALSE(s.enabled[B_SIGNATURE]) << "Digital-Signature is Local Playback's only";
    EXPECT_TRUE(s.enabled[B_DOWNLOAD]);
}

// No scan answer is set, so the step gets -1 and takes it as the end. The play state stays
// PLAY_FORWARD, so it is running, not the state, that tells whether a run goes on.
TEST_F(Playback, TheEndReleasesTheButtonStopsAndEnablesTheSavingButtons)
{
    Playing(PLAY_FORWARD);
    FrameArrived();  // no further entry
    EXPECT_EQ(playState, PLAY_FORWARD) << "the state itself stays";
    EXPECT_EQ(s.state[B_PLAY], 0);
    EXPECT_FALSE(running);
    EXPECT_FALSE(pending);
    for (unsigned id : {B_DOWNLOAD, B_FILE_LIST, B_SIGNATURE})
        EXPECT_TRUE(s.enabled[id]) << id;
}

// The click has already turned the checked button to 0, and that is how the engine tells a second
// press from a first. It only clears running; the frame under way still arrives. The scan has an
// answer ready, so a step issued by mistake would show up in events.
TEST_F(Playback, TheActiveContinuousButtonAgainEndsTheRunAfterTheFrameUnderWay)
{
    s.scanAnswer[SCAN_PREV_KEY_FRAME] = 4;
    Playing(PLAY_BACKWARD);
    Click(B_BACKWARD);  // shows 0 now
    RunContinuousButton(v, s, PLAY_BACKWARD);
    EXPECT_FALSE(running);
    EXPECT_EQ(playState, PLAY_BACKWARD);
    EXPECT_EQ(s.state[B_BACKWARD], 0);
    EXPECT_TRUE(s.enabled[B_DOWNLOAD]) << "no run goes on";
    FrameArrived();
    EXPECT_TRUE(s.events.empty()) << "no new step";
}

// Pausing keeps the interrupted state in pausedState and lets the outstanding frame finish without
// a successor. The second press toggles Pause back to 0, takes the state from pausedState and
// issues a step at once, since no frame is left to arrive and restart the chain.
TEST_F(Playback, PauseAndResume)
{
    s.scanAnswer[SCAN_FAST_FORWARD] = 9;
    Playing(PLAY_FAST_FORWARD);
    Click(B_PAUSE);
    RunPause(v, s);
    EXPECT_EQ(playState, PLAY_PAUSE);
    EXPECT_EQ(pausedState, PLAY_FAST_FORWARD);
    EXPECT_EQ(s.state[B_PAUSE], 1);
    EXPECT_EQ(s.state[B_FAST_FORWARD], 1) << "the interrupted button stays checked";
    EXPECT_FALSE(running);
    FrameArrived();
    EXPECT_TRUE(s.events.empty()) << "the chain ends";

    Click(B_PAUSE);
    RunPause(v, s);
    EXPECT_EQ(playState, PLAY_FAST_FORWARD);
    EXPECT_EQ(s.state[B_PAUSE], 0);
    EXPECT_TRUE(running);
    EXPECT_EQ(s.events, (Events{"scan fast forward", "local 9"}));
}

// None of these states has a run to interrupt, so the press is undone: the button the click had
// checked goes back to 0 and nothing else changes.
TEST_F(Playback, PauseWhileStoppedOrInAStepStateOnlyReleasesItsButton)
{
    for (int st : {PLAY_STOP, PLAY_SHIFT, PLAY_BACKWARD_SHIFT}) {
        SCOPED_TRACE(st);
        playState = st;
        running = 0;
        s.state[B_PAUSE] = 0;
        Click(B_PAUSE);
        RunPause(v, s);
        EXPECT_EQ(s.state[B_PAUSE], 0);
        EXPECT_EQ(playState, st);
        EXPECT_FALSE(running);
        EXPECT_TRUE(s.events.empty());
    }
}

// Were pending left set, PlaybackStep would refuse the first step and running would be 1 with no
// frame to come, so playback would hang.
TEST_F(Playback, PlayWhilePausedInFastForwardReleasesBothAndPlaysForward)
{
    s.scanAnswer[SCAN_NEXT_FRAME] = 2;
    playState = PLAY_PAUSE;
    pausedState = PLAY_FAST_FORWARD;
    s.state[B_FAST_FORWARD] = 1;
    s.state[B_PAUSE] = 1;
    pending = 1;  // left by the pause's last step
    Click(B_PLAY);
    RunContinuousButton(v, s, PLAY_FORWARD);
    EXPECT_EQ(s.state[B_FAST_FORWARD], 0);
    EXPECT_EQ(s.state[B_PAUSE], 0);
    EXPECT_EQ(s.state[B_PLAY], 1);
    EXPECT_EQ(playState, PLAY_FORWARD);
    EXPECT_TRUE(running);
    EXPECT_EQ(s.events, (Events{"scan next", "local 2"})) << "the pending flag is cleared first";
}

// The two buttons are not mirror images: Shift goes on by one frame, while Backward Shift goes
// back to the previous key frame.
TEST_F(Playback, StepButtons)
{
    struct Case {
        int state;
        unsigned button;
        int scan;
        const char* scanName;
    };
    for (const Case c : {Case{PLAY_SHIFT, B_SHIFT, SCAN_NEXT_FRAME, "scan next"},
                         Case{PLAY_BACKWARD_SHIFT, B_BACKWARD_SHIFT, SCAN_PREV_KEY_FRAME, "scan prev key"}}) {
        SCOPED_TRACE(c.state);
        // Stopped: one step at once, no run.
        s = FakeSurface{};
        s.scanAnswer[c.scan] = 5;
        playState = PLAY_STOP;
        s.state[B_STOP] = 1;
        // Both flags must be 0 for the step to go out at once; the second case would otherwise
        // inherit them from the first.
        running = pending = 0;
        Click(c.button);
        RunStepButton(v, s, c.state);
        EXPECT_EQ(s.state[B_STOP], 0);
        EXPECT_EQ(s.state[c.button], 1);
        EXPECT_EQ(s.events, (Events{c.scanName, "local 5"}));
        EXPECT_FALSE(running);
        FrameArrived();
        EXPECT_EQ(s.events.size(), 2u) << "one frame only";

        // Running: the pending step ends the run and nothing new is issued.
        s.events.clear();
        // Playing leaves pending at 1, which is what holds the new step back. The button still
        // takes over the state and clears running, so the arrival of that frame issues nothing
        // more.
        Playing(PLAY_FORWARD);
        Click(c.button);
        RunStepButton(v, s, c.state);
        EXPECT_FALSE(running);
        EXPECT_EQ(s.state[B_PLAY], 0);
        EXPECT_TRUE(s.events.empty());

        // Paused: both the paused and the Pause buttons are released.
        playState = PLAY_PAUSE;
        pausedState = PLAY_FAST_BACKWARD;
        s.state[B_FAST_BACKWARD] = s.state[B_PAUSE] = 1;
        pending = 0;
        RunStepButton(v, s, c.state);
        EXPECT_EQ(s.state[B_FAST_BACKWARD], 0);
        EXPECT_EQ(s.state[B_PAUSE], 0);
        EXPECT_EQ(playState, c.state);
    }
}

TEST_F(Playback, StopShowsTheFirstKeyFrameOrLetsTheRunningChainPickItUp)
{
    // Entry 0 is a real entry and must be fetched; only -1 means that nothing was found.
    s.scanAnswer[SCAN_FIRST_KEY_FRAME] = 0;
    playState = PLAY_PAUSE;
    pausedState = PLAY_BACKWARD;
    s.state[B_BACKWARD] = s.state[B_PAUSE] = 1;
    // With running at 0 no arrival will start a step, so RunStop must issue its own, even though
    // this flag is still set.
    pending = 1;
    RunStop(v, s);
    EXPECT_EQ(s.state[B_BACKWARD], 0);
    EXPECT_EQ(s.state[B_PAUSE], 0);
    EXPECT_EQ(s.state[B_STOP], 1);
    EXPECT_EQ(playState, PLAY_STOP);
    EXPECT_EQ(s.events, (Events{"scan first key", "local 0"}));
    for (unsigned id : {B_DOWNLOAD, B_FILE_LIST, B_SIGNATURE})
        EXPECT_TRUE(s.enabled[id]) << id;

    // Running: no step of its own; the chain's next step stops.
    s.events.clear();
    Playing(PLAY_FORWARD);
    RunStop(v, s);
    EXPECT_TRUE(s.events.empty());
    // Cleared so that the chain's next step is let through; running stays 1 until that step has
    // fetched the first key frame.
    EXPECT_FALSE(pending);
    PlaybackStep(v, s, playState);
    EXPECT_FALSE(running) << "the first key frame ends the run";
    EXPECT_EQ(s.events, (Events{"scan first key", "local 0"}));
}

// The slider only marks the run as seeking; the next arrival does the seek, restores PLAY_FORWARD
// and fetches entry 40, and the arrival after that scans on to 41.
TEST_F(Playback, SeekWhileRunningWaitsForTheNextStepThenContinues)
{
    s.seekEntry = 40;
    s.scanAnswer[SCAN_NEXT_FRAME] = 41;
    Playing(PLAY_FORWARD);
    RunTimeSlider(v, s);
    EXPECT_EQ(playState, PLAY_SEEK);
    EXPECT_TRUE(s.events.empty());
    // A second move before the step keeps the state to go back to.
    RunTimeSlider(v, s);
    // By the second move the play state is already PLAY_SEEK. Storing that would leave the seek
    // with no state to return to, so the first value has to survive.
    EXPECT_EQ(resumeState, PLAY_FORWARD);
    FrameArrived();
    EXPECT_EQ(playState, PLAY_FORWARD);
    EXPECT_EQ(nextFrame, 40);
    FrameArrived();
    EXPECT_EQ(s.events, (Events{"seek", "local 40", "scan next", "local 41"}));
}

// With no run to wait for, the seek step goes out at once. The state returns to PLAY_PAUSE and
// running stays 0, so the arrival brings no second fetch.
TEST_F(Playback, SeekWhilePausedShowsTheFrameAndStaysPaused)
{
    s.seekEntry = 12;
    playState = PLAY_PAUSE;
    pausedState = PLAY_FORWARD;
    RunTimeSlider(v, s);
    EXPECT_EQ(playState, PLAY_PAUSE);
    EXPECT_FALSE(running);
    EXPECT_EQ(s.events, (Events{"seek", "local 12"}));
    FrameArrived();
    EXPECT_EQ(s.events.size(), 2u);
}

// The exit step fetches nothing. It turns the run into a pause, so pausedState holds the
// interrupted state and Pause can resume it if the program stays open, and then posts the exit
// message again.
TEST_F(Playback, ExitDuringContinuousPlayPausesAtTheNextStepAndPostsExit)
{
    Playing(PLAY_FAST_BACKWARD);
    // What the Exit handler does while steps run.
    resumeState = playState;
    playState = PLAY_EXIT;
    FrameArrived();
    EXPECT_EQ(playState, PLAY_PAUSE);
    EXPECT_EQ(pausedState, PLAY_FAST_BACKWARD);
    EXPECT_FALSE(running);
    // FrameArrived had cleared this, so the exit step itself has set it again although no frame is
    // on its way.
    EXPECT_TRUE(pending) << "kept until a play button clears it";
    EXPECT_EQ(s.state[B_PAUSE], 1);
    EXPECT_EQ(s.events, (Events{"post 3007"}));
}

TEST_F(Playback, ExitWaitingBehindAStopOrASeekEndsTheRunSoTheRepostedExitGoesThrough)
{
    // What was pressed during the run before Exit came; the step that follows is the exit's.
    struct Case {
        const char* name;
        int mode;
        void (*press)(PlaybackFields&, IPlaybackSurface&);
        int stateAfter;
        Events events;
    };
    // What was pressed before Exit decides the state that remains: Stop leaves PLAY_STOP and the
    // slider PLAY_SEEK, while a plain run becomes PLAY_PAUSE. In mode 1 the busy flag is cleared
    // before the exit is posted.
    const Case cases[] = {
        {"stop, local", 2, RunStop, PLAY_STOP, {"post 3007"}},
        {"stop, remote", 1, RunStop, PLAY_STOP, {"clear busy", "post 3007"}},
        {"seek, local", 2, RunTimeSlider, PLAY_SEEK, {"post 3007"}},
        {"continuous, remote", 1, [](PlaybackFields&, IPlaybackSurface&) {}, PLAY_PAUSE, {"clear busy", "post 3007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode;
        Playing(PLAY_FORWARD);
        s.events.clear();
        c.press(v, s);
        ASSERT_TRUE(running) << "the chain picks the state up at its next step";
        // What the Exit handler does while steps run.
        resumeState = playState;
        // In the seek case resumeState held PLAY_FORWARD from the slider and now holds PLAY_SEEK,
        // the state that comes out of the step.
        playState = PLAY_EXIT;
        pending = 0;  // the frame under way has arrived
        s.events.clear();
        PlaybackStep(v, s, playState);
        EXPECT_EQ(playState, c.stateAfter);
        EXPECT_FALSE(running) << "a reposted Exit must not be deferred again with no step to come";
        EXPECT_TRUE(s.enabled[B_DOWNLOAD]);
        EXPECT_TRUE(s.enabled[B_FILE_LIST]);
        EXPECT_EQ(s.events, c.events);
        // Refused, the next Stop shows the first key frame again.
        s.events.clear();
        s.scanAnswer[SCAN_FIRST_KEY_FRAME] = 0;
        RunStop(v, s);
        EXPECT_EQ(s.events, (Events{"scan first key", mode == 2 ? "local 0" : "remote 0"}));
        // The case and Playing set the mode, the play state and both flags afresh, so only the
        // surface and the two remembered states need resetting between cases.
        s = FakeSurface{};
        pausedState = resumeState = PLAY_STOP;
    }
}

// The directory keeps its last backslash, the site is the text before the first @ and empty
// without one, and the extension is lower-cased. That is why plain.QV1 still finds decoder kind 1;
// an extension other than qv1 or qv2 gives 0.
TEST(PlaybackLogic, RecordingPathsTakenApart)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* site;
        const char* extension;
        int kind;
    };
    const Case cases[] = {
        {"C:\\rec\\Lab@2026.qv2", "C:\\rec\\", "Lab@2026", "Lab", "qv2", 2},
        {"C:\\rec\\plain.QV1", "C:\\rec\\", "plain", "", "qv1", 1},
        {"D:\\a\\b@c@d.qv1", "D:\\a\\", "b@c@d", "b", "qv1", 1},
        {"C:\\rec\\movie.avi", "C:\\rec\\", "movie", "", "avi", 0},
        {"noslash.qv2", "", "noslash", "", "qv2", 2},
        {"C:\\x\\.qv2", "C:\\x\\", "", "", "qv2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingPathParts p = SplitRecordingPath(c.path);
        EXPECT_EQ(p.directory, c.directory);
        EXPECT_EQ(p.fileName, c.fileName);
        EXPECT_EQ(p.siteName, c.site);
        EXPECT_EQ(p.extension, c.extension);
        EXPECT_EQ(DecoderKindForExtension(p.extension), c.kind);
    }
}

TEST(PlaybackLogic, RemoteRequestTextAndTheLocalNameItGives)
{
    // The disk index is written plus one and a short name is padded on the left to 15 characters,
    // so 13 characters get two spaces. A 16-character name is kept whole: 4 + 16 = 20 bytes. Index
    // 9 becomes /10:/, one byte longer.
    EXPECT_EQ(RemoteRequestText(0, "20260102_0800"), "/1:/  20260102_0800");
    EXPECT_EQ(RemoteRequestText(8, "ABCDEFGHIJKLMNOP"), "/9:/ABCDEFGHIJKLMNOP") << "all 16 name bytes";
    EXPECT_EQ(RemoteRequestText(9, "ABCDEFGHIJKLMNOP").size(), 21u) << "a tenth disk no longer fits the 20 bytes";

    struct Case {
        const char* site;
        const char* text;
        const char* name;
    };
    // The name comes from the remote side, so separators, wildcards and control characters become
    // underscores in it and in the site. Dots followed by more text stay, but a name that is just
    // two dots is replaced entirely. A text too short to hold a name leaves only the site and the
    // @.
    const Case cases[] = {
        {"Lab", "/1:/  20260102_0800", "Lab@  20260102_0800"},
        {"Lab", "/1:/..\\..\\evil:bin", "Lab@.._.._evil_bin"},
        {"A/B", "/2:/x*y?z<>|\"", "A_B@x_y_z____"},
        {"Lab", "/1:/..", "Lab@__"},
        {"", "/1:/\x01tab\there", "@_tab_here"},
        {"Lab", "/1", "Lab@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteRecordingFileName(c.site, c.text), c.name) << c.text;
}

}  // namespace
