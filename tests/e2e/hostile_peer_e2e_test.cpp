// The real Ovrin.exe for a minute against a hostile recorder (tools/hostile): bad live frames over TCP and UDP,
// datagrams of every size, replies nobody asked for of every code, answers of wrong sizes, recordings full of bad
// frames. Through all of it the program must stay alive and answer the operator, go on polling, and keep its
// memory flat.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSaveFirstChannel = 5232, kSaveStatus = 5255, kSaveFileName = 5252;
constexpr const char* kHostile = "tools/hostile/hostile.py";
// Memory the program may take on while it runs; what it must never do is grow with the input.
constexpr SIZE_T kMemorySlack = 48u << 20;

// The visible top-level windows of the process with their texts, to tell what stands in a test's way.
std::string VisibleWindows(DWORD processId)
{
    std::string out;
    for (HWND w : FindTopWindows(processId, "", ""))
        if (::IsWindowVisible(w)) {
            out += '[';
            out += WindowText(w);
            out += "] ";
            out += ChildTexts(w);
            out += '\n';
        }
    return out;
}

SIZE_T PrivateBytes(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX c{};
    c.cb = sizeof c;
    if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof c))
        return 0;
    return std::max<SIZE_T>(c.PrivateUsage, c.WorkingSetSize);
}

// A window of the program that answers a message within a few seconds: its thread is not stuck.
bool Answers(HWND wnd)
{
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutA(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

std::string ItemText(HWND dlg, int id)
{
    char buf[512] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

// The channels whose buttons the view enables: those it shows available.
unsigned AvailableChannels(HWND view)
{
    unsigned mask = 0;
    for (int k = 0; k < 16; ++k)
        if (::IsWindowEnabled(::GetDlgItem(view, ID_CHANNEL_1 + k)))
            mask |= 1u << k;
    return mask;
}

int SliderPos(HWND slider)
{
    DWORD_PTR pos = 0;
    ::SendMessageTimeoutA(slider, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &pos);
    return int(pos);
}

// The run's watch: every few seconds the program must still run and answer; its memory is sampled after a
// warm-up (the first pictures, the decoders and scalers made) and must not grow beyond the slack.
struct Watch {
    OvrinProcess& p;
    HWND main;
    SIZE_T first = 0, most = 0;
    void For(DWORD milliseconds, bool sample = true)
    {
        for (DWORD t = 0; t < milliseconds; t += 5000) {
            PumpFor(std::min<DWORD>(5000, milliseconds - t));
            ASSERT_FALSE(p.WaitForExit(0)) << "the program ended";
            ASSERT_TRUE(Answers(main)) << "the program does not answer";
            if (!sample)
                continue;
            const SIZE_T now = PrivateBytes(p.Handle());
            ASSERT_GT(now, 0u) << "no memory figure";
            if (!first)
                first = now;
            most = std::max(most, now);
        }
    }
    void ExpectFlat() const
    {
        std::printf("memory after the warm-up %u MB, at most %u MB\n", unsigned(first >> 20), unsigned(most >> 20));
        EXPECT_LT(most - first, kMemorySlack)
            << "memory grew from " << (first >> 20) << " MB to " << (most >> 20) << " MB";
    }
};

// Remote View of four channels, unattended from the command line, for a minute of bad frames and bad replies.
void LiveForAMinute(const char* tag, const char* address, int protocol, int seed)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore(address, protocol)));
    Simulator peer(tag,
                   std::string("--address ") + address +
                       " --channels 0x000F --fps 15 --frames --unasked 4 "
                       "--statuses --wrong-sizes --seed " +
                       std::to_string(seed),
                   {.tool = kHostile, .seconds = 150});
    ASSERT_TRUE(peer.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start("-s \"Lab\" -c 0x000F -t 120"));
    HWND main = p.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    HWND view = ::GetDlgItem(main, kAfxPaneFirst);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(peer.WaitForLast("CMD_LIVE_CHANNELS", address, 0x000F, kSlowStep)) << "live video of four channels";

    Watch watch{p, main};
    watch.For(10000, false);
    const size_t pollsAtStart = peer.Requests("CMD_POLL").size();
    watch.For(25000);
    if (::testing::Test::HasFatalFailure())
        return;
    const size_t pollsHalfway = peer.Requests("CMD_POLL").size();
    EXPECT_GT(pollsHalfway, pollsAtStart) << "polling in the first half";
    watch.For(25000);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_GT(peer.Requests("CMD_POLL").size(), pollsHalfway) << "polling in the second half";
    watch.ExpectFlat();

    // The operator is answered: one channel alone, then another. 1-Split shows the lowest channel available at
    // the press, and a poll answer cut after its first byte, completed by the unasked reply that follows it, reads
    // as another mask (a file-list chunk after it as channel 2 alone): so the press waits until the view shows the
    // recorder's own four channels again.
    EXPECT_TRUE(PumpUntil([&] { return AvailableChannels(view) == 0x000F; }, 30000))
        << "the recorder's channels are shown available again, not 0x" << std::hex << AvailableChannels(view);
    ::PostMessageA(view, ID_SPLIT_1, kClick, 0);
    EXPECT_TRUE(peer.WaitForLast("CMD_LIVE_CHANNELS", address, 0x0001, 15000)) << "1-Split shows channel 1";
    ::PostMessageA(view, ID_CHANNEL_1 + 1, kClick, 0);
    EXPECT_TRUE(peer.WaitForLast("CMD_LIVE_CHANNELS", address, 0x0002, 15000)) << "then channel 2";
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep)) << "Exit ends the unattended run";
    EXPECT_FALSE(peer.Requests("CMD_LOGOUT").empty());
    p.Kill();
}

TEST(HostileE2E, RemoteViewOverTcpForAMinute) { LiveForAMinute("hostile-tcp", "127.0.0.91", 1, 11); }

TEST(HostileE2E, RemoteViewOverUdpForAMinute) { LiveForAMinute("hostile-udp", "127.0.0.92", 0, 12); }

// Remote Playback of a recording full of bad frames, with replies nobody asked for all along (whole ones: a
// reply whose length lies takes the answer after it along, and the transfer waiting for it would only go on once
// given up, which the link tests show): the file list, the index, frames played, a download that completes and
// checks, then the paused program polling again.
TEST(HostileE2E, RemotePlaybackForAMinute)
{
    const char* const address = "127.0.0.93";
    ASSERT_TRUE(WriteConfiguration(OneSiteStore(address, 1)));
    Simulator peer("hostile-playback",
                   std::string("--address ") + address +
                       " --channels 0x000F --recordings 3 --unasked 3 --gentle --hostile-recordings --seed 13",
                   {.tool = kHostile, .seconds = 150});
    ASSERT_TRUE(peer.WaitReady());
    WriteProfileInt("Speed", 150);

    OvrinProcess p;
    HWND main = nullptr;
    HWND view = p.StartWithView("", kSlowStep, &main);
    ASSERT_NE(view, nullptr);
    HWND panel = ::GetDlgItem(view, ID_PLAYBACK_VIEW_PANEL);
    ASSERT_NE(panel, nullptr);
    Watch watch{p, main};
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_PLAYBACK));

    HWND list = WaitForDialog(p.Id(), "File Information", kSlowStep);
    ASSERT_NE(list, nullptr) << "the file list comes through";
    ::PostMessageA(list, WM_COMMAND, IDOK, 0);  // the last recording, preselected
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(panel, ID_PLAY)) != FALSE; }, kSlowStep))
        << "the index comes through\n"
        << VisibleWindows(p.Id());
    ASSERT_TRUE(peer.WaitFor("CMD_FILE_DATA", 1, kSlowStep));

    Click(::GetDlgItem(panel, ID_PLAY));
    ASSERT_TRUE(peer.WaitFor("CMD_FILE_DATA", 20, kSlowStep)) << "frames are played";
    watch.For(20000);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_GT(SliderPos(::GetDlgItem(panel, ID_TIME_SLIDER)), 0) << "the time slider follows the frames";
    Click(::GetDlgItem(panel, ID_PAUSE));
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(panel, ID_DOWNLOAD)) != FALSE; }, kSlowStep))
        << "paused: Download is offered";
    // At once, while the frame that was on its way when Pause came may still wait out its delay: the dialog
    // opened inside that wait gets the recorder's answers all the same.
    ::PostMessageA(view, ID_DOWNLOAD, kClick, 0);
    HWND save = WaitForDialog(p.Id(), "Save Segment", kSlowStep);
    ASSERT_NE(save, nullptr);
    const std::string segment = UnixTmp() + "/hostile-segment.qv2";
    ::SendMessageA(::GetDlgItem(save, kSaveFirstChannel), BM_CLICK, 0, 0);
    ::SendMessageA(::GetDlgItem(save, kSaveFileName), WM_SETTEXT, 0, (LPARAM)DosPath(segment).c_str());
    ::SendMessageA(::GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return ItemText(save, kSaveStatus) == "Completed..."; }, kSlowStep))
        << ItemText(save, kSaveStatus);
    ::PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(save); }, 10000));
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    EXPECT_TRUE(src && RunLinux("python3 '" + std::string(src) + "/tools/recfixture/recfixture.py' verify '" + segment +
                                "' | grep -qx signature=original") == 0)
        << "the download is a signed recording";

    // Paused, nothing is asked for: the keep-alive polls again.
    const size_t polls = peer.Requests("CMD_POLL").size();
    watch.For(30000);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_GE(peer.Requests("CMD_POLL").size(), polls + 2) << "polling while paused";
    watch.ExpectFlat();

    // The operator is answered: Stop goes back to the first key frame (the recording may have played to its
    // end), and Play plays it again. A frame answer the recorder's noise took along costs a given-up wait.
    const size_t frames = peer.Requests("CMD_FILE_DATA").size();
    Click(::GetDlgItem(panel, ID_STOP));
    EXPECT_TRUE(peer.WaitFor("CMD_FILE_DATA", frames + 1, kSlowStep)) << "Stop asks for the first key frame";
    EXPECT_TRUE(PumpUntil([&] { return SliderPos(::GetDlgItem(panel, ID_TIME_SLIDER)) == 0; }, kSlowStep));
    Click(::GetDlgItem(panel, ID_PLAY));
    EXPECT_TRUE(peer.WaitFor("CMD_FILE_DATA", frames + 4, kSlowStep)) << "Play plays again";
    ::PostMessageA(view, ID_EXIT, kClick, 0);
    if (HWND question = WaitForDialog(p.Id(), "Question", 15000))
        ::PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(p.WaitForExit(kSlowStep));
    p.Kill();
}

}  // namespace
