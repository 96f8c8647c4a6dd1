// The real Ovrin.exe in Remote Playback against the recorder simulator: the Download button's Save Segment
// dialog saves channel 1 of the chosen recording frame by frame, then copies the whole file with Save All; the
// fixture tool checks both files.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kFirstChannel = 5232, kSaveAll = 5254, kStatus = 5255, kFileName = 5252, kSize = 5250;

std::string ItemText(HWND dlg, int id)
{
    char buf[512] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

uint32_t Word(const std::string& hex, size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v * 256 + uint32_t(std::strtoul(hex.substr(at + 2 * size_t(k), 2).c_str(), nullptr, 16));
    return v;
}

bool Verified(const std::string& unixPath)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    return src && RunLinux("python3 '" + std::string(src) + "/tools/recfixture/recfixture.py' verify '" + unixPath +
                           "' | grep -qx signature=original") == 0;
}

// Remote Playback of the recorder's first recording: the login, the file list's first leaf, the index; returns
// once the play buttons are offered and the first key frame was asked for.
void OpenFirstRecording(OvrinProcess& p, Simulator& sim, HWND view, HWND panel)
{
    ASSERT_TRUE(LoginThroughTheDialog(p, view, ID_REMOTE_PLAYBACK));

    HWND list = WaitForDialog(p.Id(), "File Information", kSlowStep);
    ASSERT_NE(list, nullptr);
    HWND tree = ::GetDlgItem(list, 4301);
    ASSERT_NE(tree, nullptr);
    auto treeMessage = [&](UINT message, WPARAM w, LPARAM l) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(tree, message, w, l, SMTO_ABORTIFHUNG, 5000, &result);
        return LPARAM(result);
    };
    const LPARAM year = treeMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0);
    const LPARAM day = treeMessage(TVM_GETNEXTITEM, TVGN_CHILD, year);
    const LPARAM leaf = treeMessage(TVM_GETNEXTITEM, TVGN_CHILD, day);
    ASSERT_NE(leaf, 0);
    treeMessage(TVM_SELECTITEM, TVGN_CARET, leaf);
    ::PostMessageA(list, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(panel, ID_PLAY)) != FALSE; }, kSlowStep));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", 1, kSlowStep));
}

TEST(DownloadE2E, RemoteSegmentFrameByFrameAndSaveAll)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.81", 1)));
    Simulator sim("download", "--address 127.0.0.81 --channels 0x000F --recordings 2");
    ASSERT_TRUE(sim.WaitReady());

    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);
    HWND panel = ::GetDlgItem(view, ID_PLAYBACK_VIEW_PANEL);
    ASSERT_NE(panel, nullptr);
    OpenFirstRecording(p, sim, view, panel);
    if (::testing::Test::HasFatalFailure())
        return;
    PumpFor(500);
    const size_t before = sim.Requests("CMD_FILE_DATA").size();

    ::PostMessageA(view, ID_DOWNLOAD, kClick, 0);
    HWND save = WaitForDialog(p.Id(), "Save Segment", kSlowStep);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(save, kSaveAll))) << "Save All belongs to Remote Playback";
    const std::string segment = UnixTmp() + "/segment.qv2", whole = UnixTmp() + "/whole.qv2";
    ::SendMessageA(::GetDlgItem(save, kFirstChannel), BM_CLICK, 0, 0);
    ::SendMessageA(::GetDlgItem(save, kFileName), WM_SETTEXT, 0, (LPARAM)DosPath(segment).c_str());
    ::SendMessageA(::GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return ItemText(save, kStatus) == "Completed..."; }, kSlowStep));
    const size_t afterSegment = sim.Requests("CMD_FILE_DATA").size();
    EXPECT_GT(afterSegment, before + 1) << "one request per frame";

    ::SendMessageA(::GetDlgItem(save, kFirstChannel), BM_CLICK, 0, 0);
    ::SendMessageA(::GetDlgItem(save, kSaveAll), BM_CLICK, 0, 0);
    EXPECT_NE(ItemText(save, kSize), "0  Byte   ");
    ::SendMessageA(::GetDlgItem(save, kFileName), WM_SETTEXT, 0, (LPARAM)DosPath(whole).c_str());
    ::SendMessageA(::GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return ItemText(save, kStatus) == "Completed..."; }, kSlowStep));
    ::PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(save); }, 10000));

    const auto requests = sim.Requests("CMD_FILE_DATA");
    ASSERT_GT(requests.size(), afterSegment);
    // Save All: 8,192-byte pieces, each where the copy stands, no entry number.
    uint32_t at = 0;
    for (size_t k = afterSegment; k < requests.size(); ++k, at += 8192) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Word(requests[k].body, 0), at);
        EXPECT_EQ(Word(requests[k].body, 8), 8192u);
        EXPECT_EQ(Word(requests[k].body, 16), 0u);
    }
    // Channel 1's frames: each request asks for a later entry than the one before.
    for (size_t k = before + 1; k < afterSegment; ++k)
        EXPECT_GT(Word(requests[k].body, 16), Word(requests[k - 1].body, 16)) << k;
    EXPECT_TRUE(Verified(segment));
    EXPECT_TRUE(Verified(whole));
    EXPECT_GE(Slurp(whole).size(), size_t(at) - 8192 + 1) << "the whole file";
    p.Kill();
}

// At the slowest speed a frame waits 3.62 s before the next is asked for, and the operator's Pause and Download
// come inside that wait: the Save Segment dialog opens there and must get every answer of its save at once, not
// only after it closes or when the transfer is given up.
TEST(DownloadE2E, DownloadPressedWhileAFrameWaitsGetsItsAnswers)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.82", 1)));
    Simulator sim("download-paced", "--address 127.0.0.82 --channels 0x000F --recordings 2");
    ASSERT_TRUE(sim.WaitReady());
    WriteProfileInt("Speed", 0);

    OvrinProcess p;
    HWND view = p.StartWithView("", kSlowStep);
    ASSERT_NE(view, nullptr);
    HWND panel = ::GetDlgItem(view, ID_PLAYBACK_VIEW_PANEL);
    ASSERT_NE(panel, nullptr);
    OpenFirstRecording(p, sim, view, panel);
    if (::testing::Test::HasFatalFailure())
        return;
    PumpFor(500);
    const size_t shown = sim.Requests("CMD_FILE_DATA").size();
    Click(::GetDlgItem(panel, ID_PLAY));
    ASSERT_TRUE(sim.WaitFor("CMD_FILE_DATA", shown + 1, kSlowStep)) << "Play asks for a frame";
    PumpFor(300);  // its answer is in: the wait before the next frame runs
    Click(::GetDlgItem(panel, ID_PAUSE));
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(panel, ID_DOWNLOAD)) != FALSE; }, 3000))
        << "Pause offers Download at once";
    Click(::GetDlgItem(panel, ID_DOWNLOAD));
    HWND save = WaitForDialog(p.Id(), "Save Segment", 10000);
    ASSERT_NE(save, nullptr);
    const size_t before = sim.Requests("CMD_FILE_DATA").size();
    EXPECT_EQ(before, shown + 1) << "paused in the wait: no further frame was asked for";

    const std::string segment = UnixTmp() + "/paced-segment.qv2";
    ::SendMessageA(::GetDlgItem(save, kFirstChannel), BM_CLICK, 0, 0);
    ::SendMessageA(::GetDlgItem(save, kFileName), WM_SETTEXT, 0, (LPARAM)DosPath(segment).c_str());
    ::SendMessageA(::GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return ItemText(save, kStatus) == "Completed..."; }, kSlowStep))
        << ItemText(save, kStatus);
    EXPECT_GT(sim.Requests("CMD_FILE_DATA").size(), before + 3) << "the save's answers came while it ran";
    ::PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(save); }, 10000));
    EXPECT_TRUE(Verified(segment));

    // The frame whose wait held the dialog is done with: Play plays on.
    const size_t frames = sim.Requests("CMD_FILE_DATA").size();
    Click(::GetDlgItem(panel, ID_PLAY));
    EXPECT_TRUE(sim.WaitFor("CMD_FILE_DATA", frames + 2, kSlowStep)) << "Play plays again";
    p.Kill();
}

}  // namespace
