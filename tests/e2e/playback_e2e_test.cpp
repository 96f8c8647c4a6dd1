// The real Ovrin.exe playing recordings: a local file written by the independent fixture generator, and a
// recording of the recorder simulator chosen in the File Information dialog and fetched frame by frame.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int SliderPos(HWND slider)
{
    DWORD_PTR pos = 0;
    ::SendMessageTimeoutA(slider, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &pos);
    return int(pos);
}

bool Enabled(HWND control) { return ::IsWindowEnabled(control) != FALSE; }

// The playback controls of a running program.
struct PlaybackPanel {
    HWND view = nullptr;
    HWND panel = nullptr;
    HWND Item(int id) const { return ::GetDlgItem(panel, id); }
    int Time() const { return SliderPos(Item(ID_TIME_SLIDER)); }
    bool SavingButtonsEnabled(bool local) const
    {
        return Enabled(Item(ID_DOWNLOAD)) && Enabled(Item(IDC_FILE_LIST)) &&
               (!local || Enabled(Item(ID_DIGITAL_SIGNATURE)));
    }
};

bool FindPanel(OvrinProcess& p, PlaybackPanel* out)
{
    HWND main = p.WaitForMainWindow(kSlowStep);
    if (!main)
        return false;
    out->view = ::GetDlgItem(main, kAfxPaneFirst);
    out->panel = out->view ? ::GetDlgItem(out->view, ID_PLAYBACK_VIEW_PANEL) : nullptr;
    return out->panel != nullptr;
}

// One segment after another of channel 1's frames, time positions 4 apart from 0. The frames are the VOPs of a
// committed 320 x 240 stream, an I-VOP every tenth.
std::string FixtureLayout(int segments, int framesPerSegment)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    std::string json =
        "{\"vops\": \"" + std::string(src ? src : ".") + "/tools/dvrsim/media/mpeg4-320.m4v\", \"segments\": [";
    int k = 0;
    for (int s = 0; s < segments; ++s) {
        json += s ? ", [" : "[";
        for (int f = 0; f < framesPerSegment; ++f, ++k) {
            char entry[48];
            std::snprintf(entry, sizeof entry, "%s[0, %d, 0]", f ? ", " : "", 4 * k);
            json += entry;
        }
        json += "]";
    }
    return json + "]}";
}

// Distinct colours on a grid over the pinned window's 640 x 480 pane.
size_t ScreenColours()
{
    ScreenShot shot;
    std::vector<unsigned> colours;
    for (int y = 60; y < 460; y += 16)
        for (int x = 60; x < 600; x += 16)
            colours.push_back(shot.Pixel(x, y));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours.size();
}

bool MakeFixture(const std::string& unixPath, const std::string& layout)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    if (!src)
        return false;
    return RunLinux("python3 '" + std::string(src) + "/tools/recfixture/recfixture.py' make '" + unixPath +
                    "' --layout '" + layout + "' > /dev/null") == 0;
}

TEST(PlaybackE2E, LocalRecordingPlaysPausesStopsAndSteps)
{
    const std::string file = UnixTmp() + "/Lab@fixture.qv2";
    ASSERT_TRUE(MakeFixture(file, FixtureLayout(2, 20)));
    constexpr int kLastTime = 4 * 39;
    // 170 ms between frames: slow enough to watch the run, quick enough to reach the end soon.
    WriteProfileInt("Speed", 150);

    OvrinProcess p;
    ASSERT_TRUE(p.Start("-f \"" + DosPath(file) + "\""));
    PlaybackPanel ui;
    ASSERT_TRUE(FindPanel(p, &ui));
    ASSERT_TRUE(PumpUntil([&] { return Enabled(ui.Item(ID_PLAY)); }, kSlowStep)) << "the file opens for playback";
    ASSERT_TRUE(PumpUntil([&] { return ui.SavingButtonsEnabled(true); }, 10000)) << "stopped: saving is offered";
    EXPECT_EQ(ui.Time(), 0) << "Stop shows the first key frame";
    PumpFor(500);
    EXPECT_GT(ScreenColours(), 16u) << "the first picture is on the screen";

    Click(ui.Item(ID_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return !Enabled(ui.Item(ID_DOWNLOAD)); }, 10000)) << "no Download while playing";
    EXPECT_FALSE(Enabled(ui.Item(IDC_FILE_LIST)));
    EXPECT_FALSE(Enabled(ui.Item(ID_DIGITAL_SIGNATURE)));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() >= 12; }, 15000)) << "the time slider follows the frames";

    Click(ui.Item(ID_PAUSE));
    ASSERT_TRUE(PumpUntil([&] { return ui.SavingButtonsEnabled(true); }, 10000)) << "paused";
    PumpFor(300);
    const int paused = ui.Time();
    PumpFor(1200);
    EXPECT_EQ(ui.Time(), paused) << "no frame while paused";
    EXPECT_LT(paused, kLastTime);

    Click(ui.Item(ID_PAUSE));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() > paused; }, 10000)) << "Pause again resumes";
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() == kLastTime && ui.SavingButtonsEnabled(true); }, 30000))
        << "the end of the recording stops the run and offers saving again";
    PumpFor(800);
    EXPECT_EQ(ui.Time(), kLastTime);

    Click(ui.Item(ID_STOP));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() == 0; }, 10000)) << "Stop goes back to the first key frame";
    Click(ui.Item(ID_SHIFT));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() == 4; }, 10000)) << "Shift shows the next frame";
    Click(ui.Item(ID_SHIFT));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() == 8; }, 10000));
    PumpFor(800);
    EXPECT_EQ(ui.Time(), 8) << "one frame per Shift";
    Click(ui.Item(ID_BACKWARD_SHIFT));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() == 0; }, 10000)) << "Backward Shift goes to the key frame before";
    EXPECT_TRUE(ui.SavingButtonsEnabled(true));

    ::PostMessageA(ui.view, ID_EXIT, kClick, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
    DWORD speed = 0;
    EXPECT_TRUE(ReadProfileInt("Speed", &speed));
    EXPECT_EQ(speed, 150u) << "the speed slider's position is kept for the next run";
}

// -a plays the file from the command line at once, to its end.
TEST(PlaybackE2E, AutomaticPlaybackFromTheCommandLineRunsToTheEnd)
{
    const std::string file = UnixTmp() + "/Lab@auto.qv2";
    ASSERT_TRUE(MakeFixture(file, FixtureLayout(1, 12)));
    WriteProfileInt("Speed", 170);  // 50 ms between frames

    OvrinProcess p;
    ASSERT_TRUE(p.Start("-f \"" + DosPath(file) + "\" -a"));
    PlaybackPanel ui;
    ASSERT_TRUE(FindPanel(p, &ui));
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() == 4 * 11 && ui.SavingButtonsEnabled(true); }, kSlowStep))
        << "played without a click";
    ::PostMessageA(ui.view, ID_EXIT, kClick, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// Signed recordings with frames that hold no picture a decoder can show: empty entries (more of them in a row
// than the pane has decoder input slots) and an intra VOP with quantiser 0 whose macroblocks predict their AC
// coefficients. Either used to end the program; it must play them to the end and stay with the operator.
TEST(PlaybackE2E, DamagedFramesPlayToTheEnd)
{
    std::string quant0 = "000001b61060";
    for (int k = 0; k < 10; ++k)
        quant0 += "1e";
    struct Case {
        const char* name;
        std::vector<std::string> frames;
    };  // "" an empty frame, "vop" the next VOP
    std::vector<Case> cases(2);
    cases[0].name = "Lab@empty.qv2";
    cases[0].frames.push_back("vop");
    cases[0].frames.insert(cases[0].frames.end(), 14, "");
    cases[0].frames.insert(cases[0].frames.end(), 10, "vop");
    cases[1].name = "Lab@quant0.qv2";
    cases[1].frames.insert(cases[1].frames.end(), 5, "vop");
    cases[1].frames.push_back(quant0);
    cases[1].frames.insert(cases[1].frames.end(), 10, "vop");
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string layout =
            "{\"vops\": \"" + std::string(src ? src : ".") + "/tools/dvrsim/media/mpeg4-320.m4v\", \"segments\": [[";
        for (size_t k = 0; k < c.frames.size(); ++k) {
            layout += k ? ", " : "";
            layout += "[" + std::string(c.frames[k] == "vop" ? "0" : "16") + ", " + std::to_string(4 * k) + ", 0";
            layout += c.frames[k] == "vop" ? "]" : ", \"" + c.frames[k] + "\"]";
        }
        layout += "]]}";
        const std::string file = UnixTmp() + "/" + c.name;
        ASSERT_TRUE(MakeFixture(file, layout));
        WriteProfileInt("Speed", 170);  // 50 ms between frames
        const int last = 4 * int(c.frames.size() - 1);

        OvrinProcess p;
        ASSERT_TRUE(p.Start("-f \"" + DosPath(file) + "\" -a"));
        PlaybackPanel ui;
        ASSERT_TRUE(FindPanel(p, &ui));
        ASSERT_TRUE(PumpUntil([&] { return ui.Time() == last && ui.SavingButtonsEnabled(true); }, kSlowStep))
            << "played to the end; the program " << (p.WaitForExit(0) ? "has ended" : "still runs");
        Click(ui.Item(ID_STOP));
        ASSERT_TRUE(PumpUntil([&] { return ui.Time() == 0; }, 10000)) << "the operator's Stop is answered";
        ::PostMessageA(ui.view, ID_EXIT, kClick, 0);
        DWORD code = 1;
        EXPECT_TRUE(p.WaitForExit(kSlowStep, &code));
        EXPECT_EQ(code, 0u);
        p.Kill();
    }
}

// Files the program cannot play: a missing one and one that is no recording are refused with their message,
// another extension without one; the program stays without a recording.
TEST(PlaybackE2E, UnplayableFilesAreRefused)
{
    struct Case {
        const char* name;
        const char* content;  // nullptr: the file does not exist
        const char* message;  // nullptr: refused without a message
    };
    const Case cases[] = {
        {"missing.qv2", nullptr, "Fail to open the file!"},
        {"Lab@junk.qv1", "not a recording, only some text that fills a few hundred bytes of a file",
         "Unknown file format!"},
        {"movie.avi", "RIFF", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = UnixTmp() + "/" + c.name;
        if (c.content) {
            std::ofstream out(DosPath(file), std::ios::binary);
            for (int k = 0; k < 10; ++k)
                out << c.content;
        }
        OvrinProcess p;
        ASSERT_TRUE(p.Start("-f \"" + DosPath(file) + "\""));
        PlaybackPanel ui;
        ASSERT_TRUE(FindPanel(p, &ui));
        if (c.message) {
            HWND box = WaitForDialog(p.Id(), "Error", kSlowStep);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(ChildTexts(box).find(c.message), std::string::npos) << ChildTexts(box);
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
        } else {
            EXPECT_EQ(WaitForDialog(p.Id(), "", 3000), nullptr) << "no message for another extension";
        }
        PumpFor(500);
        EXPECT_FALSE(Enabled(ui.Item(ID_PLAY))) << "nothing to play";
        EXPECT_FALSE(::IsWindowVisible(ui.panel)) << "back to idle";
        ::PostMessageA(ui.view, ID_EXIT, kClick, 0);
        EXPECT_TRUE(p.WaitForExit(kSlowStep));
        p.Kill();
    }
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The entry number of a frame request: the body's third little-endian word.
long RequestedEntry(const Request& r)
{
    if (r.body.size() < 24)
        return -1;
    long n = 0;
    for (int k = 3; k >= 0; --k)
        n = n * 256 + std::strtol(r.body.substr(size_t(16 + 2 * k), 2).c_str(), nullptr, 16);
    return n;
}

TEST(PlaybackE2E, RemoteRecordingChosenInTheFileListAndFetchedOneFrameAtATime)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.61", 1)));
    // The sixth frame request goes unanswered: a client that waits for each frame asks for nothing more.
    Simulator sim("playback-remote",
                  "--address 127.0.0.61 --channels 0x000F --recordings 5 "
                  "--rule '{\"on\": \"CMD_FILE_DATA\", \"action\": \"ignore\", \"skip\": 5, \"times\": 1}'");
    ASSERT_TRUE(sim.WaitReady());
    WriteProfileInt("Speed", 150);

    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    PlaybackPanel ui;
    ASSERT_TRUE(FindPanel(p, &ui));
    ASSERT_TRUE(LoginThroughTheDialog(p, ui.view, ID_REMOTE_PLAYBACK));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_COUNT", 1, kSlowStep)) << "Remote Playback asks for the recordings";

    // Five recordings seven hours apart from 1 December 08:00: one year, two days, five leaves.
    HWND list = WaitForDialog(p.Id(), "File Information", kSlowStep);
    ASSERT_NE(list, nullptr);
    HWND tree = ::GetDlgItem(list, 4301);
    ASSERT_NE(tree, nullptr);
    auto treeMessage = [&](UINT message, WPARAM w, LPARAM l) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(tree, message, w, l, SMTO_ABORTIFHUNG, 5000, &result);
        return result;
    };
    EXPECT_EQ(treeMessage(TVM_GETCOUNT, 0, 0), 8u);

    // Update asks for a new list and closes; the complete new list opens the dialog again.
    ::PostMessageA(list, WM_COMMAND, MAKEWPARAM(4302, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(list); }, 10000));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_COUNT", 2, kSlowStep));
    list = WaitForDialog(p.Id(), "File Information", kSlowStep);
    ASSERT_NE(list, nullptr);
    tree = ::GetDlgItem(list, 4301);
    ASSERT_NE(tree, nullptr);

    // Select on the year does nothing.
    const LPARAM year = LPARAM(treeMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
    treeMessage(TVM_SELECTITEM, TVGN_CARET, year);
    ::PostMessageA(list, WM_COMMAND, IDOK, 0);
    PumpFor(1000);
    EXPECT_TRUE(::IsWindow(list)) << "a year is no recording";
    EXPECT_TRUE(sim.Requests("CMD_FILE_INFO").empty());

    // The first leaf of the second day: 2 December 05:00, recorded on the second disk.
    const LPARAM firstDay = LPARAM(treeMessage(TVM_GETNEXTITEM, TVGN_CHILD, year));
    const LPARAM secondDay = LPARAM(treeMessage(TVM_GETNEXTITEM, TVGN_NEXT, firstDay));
    const LPARAM leaf = LPARAM(treeMessage(TVM_GETNEXTITEM, TVGN_CHILD, secondDay));
    ASSERT_NE(leaf, 0);
    treeMessage(TVM_SELECTITEM, TVGN_CARET, leaf);
    ::PostMessageA(list, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_INFO", 1, kSlowStep));
    EXPECT_EQ(sim.Requests("CMD_FILE_INFO").back().body, Hex(std::string("/2:/ 20261202050000") + '\0'));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_INDEX", 1, kSlowStep));

    // The index complete, the controls come on and Stop fetches the first key frame.
    ASSERT_TRUE(PumpUntil([&] { return Enabled(ui.Item(ID_PLAY)); }, kSlowStep));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 1, kSlowStep));
    EXPECT_FALSE(Enabled(ui.Item(ID_DIGITAL_SIGNATURE))) << "Digital-Signature is for local files";

    Click(ui.Item(ID_PLAY));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 6, kSlowStep));
    PumpFor(2500);
    auto frames = sim.Requests("CMD_FILE_DATA");
    EXPECT_EQ(frames.size(), 6u) << "no request while a frame is outstanding";
    for (size_t k = 2; k < frames.size(); ++k)
        EXPECT_GT(RequestedEntry(frames[k]), RequestedEntry(frames[k - 1])) << "forward play asks for later entries";

    // Pause and Pause again start a new step in place of the lost one.
    Click(ui.Item(ID_PAUSE));
    PumpFor(300);
    Click(ui.Item(ID_PAUSE));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 9, kSlowStep)) << "playing again";

    // The recorder's pictures are on the screen: the pinned window's 640 x 480 pane shows many colours.
    PumpFor(1500);
    EXPECT_GT(ScreenColours(), 16u) << "a picture, not a blank pane";

    // Exit while frames run waits for the next step, which pauses the play and asks.
    ASSERT_FALSE(Enabled(ui.Item(ID_DOWNLOAD))) << "still playing";
    ::PostMessageA(ui.view, ID_EXIT, kClick, 0);
    HWND question = WaitForDialog(p.Id(), "Question", kSlowStep);
    ASSERT_NE(question, nullptr);
    const size_t asked = sim.Requests("CMD_FILE_DATA").size();
    PumpFor(1000);
    EXPECT_EQ(sim.Requests("CMD_FILE_DATA").size(), asked) << "the play is paused";
    ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(sim.WaitFor("CMD_LOGOUT", 1, kSlowStep));
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

// Pause pressed twice while a frame waits out its delay: the step Pause starts carries the play, and the frame
// that was waiting does not start a second chain. One chain stops at an unanswered frame; two would go on.
TEST(PlaybackE2E, PausePressedTwiceDuringAFrameDelayKeepsOneFrameOutstanding)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.62", 1)));
    // The sixth frame request goes unanswered.
    Simulator sim("playback-pause-twice",
                  "--address 127.0.0.62 --channels 0x000F --recordings 1 "
                  "--rule '{\"on\": \"CMD_FILE_DATA\", \"action\": \"ignore\", \"skip\": 5, \"times\": 1}'");
    ASSERT_TRUE(sim.WaitReady());
    WriteProfileInt("Speed", 100);  // 820 ms between frames

    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    PlaybackPanel ui;
    ASSERT_TRUE(FindPanel(p, &ui));
    ASSERT_TRUE(LoginThroughTheDialog(p, ui.view, ID_REMOTE_PLAYBACK));
    HWND list = WaitForDialog(p.Id(), "File Information", kSlowStep);
    ASSERT_NE(list, nullptr);
    ::PostMessageA(list, WM_COMMAND, IDOK, 0);  // the last recording, preselected
    ASSERT_TRUE(PumpUntil([&] { return Enabled(ui.Item(ID_PLAY)); }, kSlowStep));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 1, kSlowStep)) << "Stop's first key frame";

    Click(ui.Item(ID_PLAY));
    // The third request has just gone out; its frame waits out the delay while both presses arrive.
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 3, kSlowStep));
    ::PostMessageA(ui.view, ID_PAUSE, kClick, 0);
    ::PostMessageA(ui.view, ID_PAUSE, kClick, 0);
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 6, kSlowStep)) << "playing on after the second Pause";
    PumpFor(3000);
    EXPECT_EQ(sim.Requests("CMD_FILE_DATA").size(), 6u) << "a second chain would have gone on past the lost frame";
    p.Kill();
}

// A recording of a minute at the recorder's frame rate, as the demo's are: a click on the time slider seeks far
// into it (a seek steps 16 key frames of a channel back from the time, so a short recording does not seek).
TEST(PlaybackE2E, TheTimeSliderSeeksInARecordingOfMinutes)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.63", 1)));
    Simulator sim("playback-seek", "--address 127.0.0.63 --channels 0x000F --recordings 1 --recording-minutes 1");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start(""));
    PlaybackPanel ui;
    ASSERT_TRUE(FindPanel(p, &ui));
    ASSERT_TRUE(LoginThroughTheDialog(p, ui.view, ID_REMOTE_PLAYBACK));
    HWND list = WaitForDialog(p.Id(), "File Information", kSlowStep);
    ASSERT_NE(list, nullptr);
    ::PostMessageA(list, WM_COMMAND, IDOK, 0);  // the only recording, preselected
    ASSERT_TRUE(PumpUntil([&] { return Enabled(ui.Item(ID_PLAY)); }, kSlowStep));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 1, kSlowStep)) << "Stop's first key frame";
    PumpFor(500);

    // A click on the track moves the thumb; the seek shows the 16th key frame of the displayed channel before
    // the thumb's time. Four channels of 600 frames, a key frame every tenth, make entries 0 to 2401 over time
    // positions 0 to 159: the thumb's entry less 16 x 10 x 4.
    // The mouse itself, as a drag follows where it is.
    HWND slider = ui.Item(ID_TIME_SLIDER);
    RECT r{};
    ::GetClientRect(slider, &r);
    POINT middle{r.right / 2, r.bottom / 2};
    ::ClientToScreen(slider, &middle);
    ::SetCursorPos(middle.x, middle.y);
    PumpFor(200);
    for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flag;
        ::SendInput(1, &in, sizeof in);
        PumpFor(100);
    }
    ASSERT_TRUE(PumpUntil([&] { return ui.Time() > 10; }, 10000)) << "the thumb did not move";
    PumpFor(300);
    const long expected = ui.Time() * 2402L / 160 - 640;
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const Request& q : sim.Requests("CMD_FILE_DATA"))
                if (std::labs(RequestedEntry(q) - expected) < 60)
                    return true;
            return false;
        },
        15000))
        << "no frame fetched near entry " << expected;
    p.Kill();
}

}  // namespace
