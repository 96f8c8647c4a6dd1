// Under Wine: the Save Segment dialog in Remote Playback against the recorder simulator, through the real
// control connection: one frame request after another for the ticked channels, and Save All in 8,192-byte
// pieces; the results are checked by the independent fixture tool and the requests by the transcript.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/MessageBox.h"
#include "link/ControlSocket.h"
#include "link/Protocol.h"
#include "link/SessionWindow.h"
#include "recordings/RecordIndex.h"
#include "recordings/SaveSegmentDlg.h"
#include "recordings/SegmentRes.h"
#include "tests/support/RecorderSim.h"
#include "tests/support/TestView.h"
#include "tests/recordings/SegmentTestUtil.h"

namespace {

using segtest::Click;
using segtest::Enabled;
using segtest::ItemText;

constexpr uint32_t kHost1 = 0x7F000001;

SiteRecord Site(const char* name, uint32_t address)
{
    // The record starts zeroed, so copying at most one byte less than the name field leaves it
    // terminated. strncpy also fills the rest of its count with zeros.
    SiteRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.address = address;
    std::strncpy(r.userId, "admin", 8);
    std::strncpy(r.password, "1234", 8);
    r.protocol = PROTOCOL_TCP;
    return r;
}

// The dialog's view of the remote recording and its site's connection.
struct RemoteHost : ISaveSegmentHost {
    CLinkView* view = nullptr;
    CControlSocket* control = nullptr;
    // The dialog gets this slot by address through GetOutputFileSlot, so the host has to outlive
    // the dialog. Each test declares the host before the dialog, which makes it the later one to
    // be destroyed.
    std::FILE* output = nullptr;
    CString name;
    const CRecordIndex* GetRecordIndex() override { return view->m_pRecordIndex; }
    std::FILE* GetRecordFile() override { return nullptr; }
    std::FILE** GetOutputFileSlot() override { return &output; }
    bool IsLocalPlayback() override { return false; }
    uint16_t GetAvailableMask() override { return view->m_wAvailableMask; }
    CString GetDirectory() override { return segtest::WinDir().c_str(); }
    CString GetFileName() override { return name; }
    CString GetExtension() override { return "qv2"; }
    bool SendFileDataRequest(const uint8_t body[12]) override
    {
        // The flag goes up before the request is sent, and ClearBusy takes it down again. The
        // tests check it after the dialog closes to see that a save does not leave the connection
        // marked busy.
        control->m_bBusy = TRUE;
        return control->Send(CMD_FILE_DATA, 0, body, 12) >= 0;
    }
    void ClearBusy() override { control->m_bBusy = FALSE; }
};

// Writes a word the way it stands in a request body, lowest byte first, as eight lowercase hex
// digits. 8192 is 0x2000 and gives "00200000"; 98304 is 0x18000 and gives "00800100". Three of
// these in a row make the 12-byte body of a CMD_FILE_DATA request.
std::string Hex32(uint32_t v)
{
    // Eight digits and the terminating zero.
    char s[9];
    std::snprintf(s, sizeof s, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return s;
}

// Reads the size from the file's attributes without opening it. The result is -1 when they cannot
// be read, which is how a test sees that a file is gone. Only the low half of the size is used, so
// this suits files below 2 GB.
long FileSize(const std::string& leaf)
{
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!::GetFileAttributesExA(segtest::WinPath(leaf).c_str(), GetFileExInfoStandard, &a))
        return -1;
    return long(a.nFileSizeLow);
}

// A logged-in site in Remote Playback with its first recording's index loaded.
struct RemoteRig {
    // The scope has to stay the first member: members are initialised in order of declaration, and
    // the view and the session below are taken from it. It is also destroyed last, after the
    // destructor body has logged out.
    CTestViewScope scope;
    CTestView* view = scope.view;
    CSessionWindow* session = view->m_pSession;
    CControlSocket* control = nullptr;
    // Borrowed from the view, like the control connection from the session's site table. Both stay
    // null until Open has come far enough to fill them.
    const CRecordIndex* index = nullptr;
    // Brings the rig up in stages, each needing the one before: simulator ready, site and login
    // entries filled in, connection and file list, then the index of recording 0. Any stage that
    // fails or times out gives false, so callers assert on the result before touching control or
    // index.
    bool Open(Simulator& sim)
    {
        if (!sim.WaitReady(1))
            return false;
        g_viewLog.sites = {Site("Vault", kHost1)};
        view->m_nMode = MODE_REMOTE_PLAYBACK;
        // The record is cleared whole, then its 16 entries all name the one host with the numbers
        // 0 to 15, so there is a single site and it is found at sites[0].
        std::memset(&session->m_loginRecord, 0, sizeof session->m_loginRecord);
        for (int i = 0; i < 16; ++i)
            session->m_loginRecord.entries[i] = {kHost1, uint16_t(i), {}};
        // A result of 1 from Connect is not enough to go on. The file list arrives later through
        // the message loop, so messages are pumped until the view has logged one.
        if (session->Connect() != 1 || !PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000))
            return false;
        // Looked up only now, after the connection is made. RequestFileInfo(0) then asks for the
        // first recording, and the wait that follows ends when the view logs its playback
        // controls.
        control = session->m_table.sites[0].pControl;
        if (!control || !control->RequestFileInfo(0) ||
            !PumpUntil([] { return g_viewLog.remotePlaybackControls > 0; }, 20000))
            return false;
        index = view->m_pRecordIndex;
        return index != nullptr;
    }
    // The dialog is the open Save Segment dialog of the view while it runs.
    void Attach(CSaveSegmentDlg* dlg)
    {
        // The dialog pointer, the play state and the data callback change together. Passing null
        // undoes all three.
        view->m_pSaveSegmentDlg = dlg;
        view->m_nPlayState = dlg ? PLAY_DOWNLOADING : PLAY_PAUSE;
        // The callback holds the bare dialog pointer, so Attach(nullptr) must come before the
        // dialog is destroyed. The tests call it as soon as the modal run returns.
        g_viewLog.onDownloadData =
            dlg ? std::function<void(const uint8_t*)>([dlg](const uint8_t* r) { dlg->OnDownloadData(r); }) : nullptr;
    }
    // Also runs when an assertion leaves a test early. Detaching comes first, so nothing that
    // arrives during the logout is passed to a dialog. The simulator is declared before the rig in
    // each test and is therefore still there to be logged out from.
    ~RemoteRig()
    {
        Attach(nullptr);
        view->m_bUnattended = true;
        session->LogoutAll();
    }
};

// One dialog run makes three attempts: channel 1 frame by frame, the whole file by Save All, and
// the same whole file again, which is refused. The recorder's transcript is then cut at the number
// of expected frames to tell the first two apart.
TEST(SaveSegmentRemote, FramesOfTickedChannelsAndSaveAll)
{
    segtest::App();
    CScriptedMessageBoxes boxes;
    Simulator sim("segment", "--address 127.0.0.1 --recordings 3");
    RemoteRig rig;
    ASSERT_TRUE(rig.Open(sim));
    CTestView* view = rig.view;
    CControlSocket* control = rig.control;
    const CRecordIndex* index = rig.index;
    // Bit 0 stands for channel 1, the box ticked in the first step.
    ASSERT_TRUE(view->m_wAvailableMask & 1);

    // No step types a name for the first two saves, and the second is expected in Vault(1).qv2.
    // Copies left by an earlier run could change the names or be measured in place of the new
    // files.
    for (const char* leaf : {"Vault.qv2", "Vault(1).qv2", "Vault(2).qv2"})
        ::DeleteFileA(segtest::WinPath(leaf).c_str());
    RemoteHost host;
    host.view = view;
    host.control = control;
    host.name = "Vault";
    CSaveSegmentDlg dlg(nullptr, &host);
    rig.Attach(&dlg);

    uint32_t estimate = 0;
    std::string savingText, firstStatus, saveAllSize, secondStatus;
    // Each flag starts as the opposite of what is expected below, so a step that never ran shows
    // up as a failure.
    bool saveAllEnabled = false, channelsWhileSaveAll = true, closeWhileSaving = true;
    // Both endings count as finished, so a save that fails is reported by the status check instead
    // of by running out of time.
    auto finished = [](HWND h) {
        const std::string s = ItemText(h, IDC_SEG_STATUS);
        return s == "Completed..." || s == "Aborted...";
    };
    // The steps run in order. One that returns false is called again later, which is how a step
    // waits for a save to end.
    ModalDriver driver(&dlg, {
                                 [&](HWND h) {
                                     saveAllEnabled = Enabled(h, IDC_SEG_SAVE_ALL);
                                     Click(h, IDC_SEG_CHANNEL_FIRST);  // channel 1, the whole recording
                                     // Kept from before the save, to be compared with the size of
                                     // the file that comes out.
                                     estimate = dlg.m_nSegmentSize;
                                     Click(h, IDOK);
                                     // Read in the same step as the click, while the save is still
                                     // waiting for replies: the button now reads "Abort" and Close
                                     // is disabled.
                                     savingText = ItemText(h, IDOK);
                                     closeWhileSaving = Enabled(h, IDCANCEL);
                                     return true;
                                 },
                                 [&](HWND h) {
                                     if (!finished(h))
                                         return false;
                                     firstStatus = ItemText(h, IDC_SEG_STATUS);
                                     Click(h, IDC_SEG_CHANNEL_FIRST);  // untick, then copy the whole file
                                     Click(h, IDC_SEG_SAVE_ALL);
                                     saveAllSize = ItemText(h, IDC_SEG_SIZE);
                                     channelsWhileSaveAll = Enabled(h, IDC_SEG_CHANNEL_FIRST);
                                     ::SetDlgItemTextA(h, IDC_SEG_STATUS, "");
                                     // The status was blanked just before this click. Otherwise
                                     // the "Completed..." of the first save would satisfy the next
                                     // step before the second save had ended.
                                     Click(h, IDOK);
                                     return true;
                                 },
                                 [&](HWND h) {
                                     if (!finished(h))
                                         return false;
                                     secondStatus = ItemText(h, IDC_SEG_STATUS);
                                     // The same name again: already a complete copy.
                                     ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Vault(1).qv2").c_str());
                                     // This save is refused with a message box and starts nothing,
                                     // so Close can be pressed straight away without waiting for a
                                     // status.
                                     Click(h, IDOK);
                                     Click(h, IDCANCEL);
                                     return true;
                                 },
                             });
    EXPECT_EQ(driver.Run(90000), IDCANCEL);
    rig.Attach(nullptr);

    EXPECT_TRUE(saveAllEnabled) << "Save All belongs to Remote Playback";
    EXPECT_EQ(savingText, "Abort");
    EXPECT_FALSE(closeWhileSaving);
    EXPECT_EQ(firstStatus, "Completed...");
    EXPECT_EQ(secondStatus, "Completed...");
    EXPECT_FALSE(channelsWhileSaveAll);
    EXPECT_FALSE(control->m_bBusy);

    // One request per frame of channel 1 of the whole recording (its last frames too), in index order, each
    // naming its entry.
    std::vector<std::string> expected;
    uint32_t frames = 0;
    // Rebuilds the expected requests from the index itself. Block end entries are not frames and
    // are passed over, and channel 1 is stored as 0.
    for (int i = 0; i < index->m_nEntryCount; ++i) {
        const IndexEntry& e = index->m_pEntries[i];
        if (!CRecordIndex::IsBlockEnd(e) && e.channel == 0) {
            // The body is offset, length, entry number. A 100-byte frame at offset 256 in entry 5
            // would give "00010000", "64000000", "05000000".
            expected.push_back(Hex32(e.offset) + Hex32(index->Span(i)) + Hex32(uint32_t(i)));
            ++frames;
        }
    }
    // Without a single frame the comparison of the two lists would pass while proving nothing.
    ASSERT_GT(frames, 0u);
    std::vector<std::string> requests;
    for (const Request& t : sim.Requests("CMD_FILE_DATA"))
        requests.push_back(t.body);
    // The iterators below step expected.size() places into the transcript, so a shorter one has to
    // stop the test here.
    ASSERT_GE(requests.size(), expected.size());
    const std::vector<std::string> frameRequests(requests.begin(), requests.begin() + long(expected.size()));
    EXPECT_EQ(frameRequests, expected);
    EXPECT_EQ(FileSize("Vault.qv2"), long(estimate)) << "the size shown is the size written";
    EXPECT_EQ(segtest::VerifyVerdict("Vault.qv2"), "signature=original");

    // Save All: 8,192-byte pieces from offset 0, and a byte-for-byte copy of the recorder's file.
    const uint32_t length = index->m_nFileLength;
    std::vector<std::string> pieces;
    // The last piece asks for a full 8,192 bytes as well, even where less is left. A length of
    // 20,000 gives offsets 0, 8192 and 16384. The third word, an entry number in a frame request,
    // is 0 here.
    for (uint32_t at = 0; at < length; at += 8192)
        pieces.push_back(Hex32(at) + Hex32(8192) + Hex32(0));
    // Everything after the frame requests has to be Save All's pieces and nothing else, so a
    // request made by the refused third attempt would show here too.
    const std::vector<std::string> allRequests(requests.begin() + long(expected.size()), requests.end());
    EXPECT_EQ(allRequests, pieces);
    // A finished copy has exactly the recorder's length. The 4-byte length word at the tail
    // belongs only to a copy that was stopped.
    EXPECT_EQ(FileSize("Vault(1).qv2"), long(length));
    EXPECT_EQ(segtest::VerifyVerdict("Vault(1).qv2"), "signature=original");
    EXPECT_NE(saveAllSize, "0  Byte   ") << "the remote file's length";

    // The first two saves show no box, so the only one recorded comes from the third attempt.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "This file was already downloaded!");
    EXPECT_STREQ(boxes.calls[0].caption, "User Information");
    EXPECT_EQ(sim.Count("CMD_FILE_DATA"), requests.size()) << "nothing asked after the refusal";
}

// A recording with a 30,000-byte key frame, a 65,535-byte one and an index block of 2,052 entries (8,236 bytes),
// served by a recorder that sends each reply as one chunk and by one that sends chunks of at most 8,192 data bytes:
// the frames played and a download of every channel come out byte for byte as the source.
TEST(SaveSegmentRemote, LongRepliesInOneChunkOrInManyArriveWhole)
{
    segtest::App();
    // Each inner list is a segment of [type and channel, time, size] triples. The low four bits of
    // the first number are the channel and 16 marks a key frame, so this is a key frame of channel
    // 1 at time 0.
    std::string segments = "[[[16,0,30000]";
    // With the key frame before them and the block end entry after them, these 2,050 empty frames
    // of channel 2 bring the first block to 2,052 entries.
    for (int i = 0; i < 2050; ++i)
        segments += ",[1,9,0]";
    segments += "],[[16,100,65535],[0,101,500]]]";
    ASSERT_TRUE(segtest::MakeRecording("20261205100000.qv2", segments));
    const std::string source = Slurp(UnixTmp() + "/20261205100000.qv2");
    // The three frames with data come to 30,000 + 65,535 + 500 = 96,035 bytes, so a smaller file
    // would lack some of them.
    ASSERT_GT(source.size(), 96000u);
    const std::string file = UnixTmp() + "/20261205100000.qv2";

    // 0 sends each reply whole. With 8,192 the 30,000-byte frame needs 4 chunks and the
    // 65,535-byte one needs 8, and each must still arrive as one frame.
    for (int chunk : {0, 8192}) {
        SCOPED_TRACE(chunk);
        CScriptedMessageBoxes boxes;
        Simulator sim("segment-long-" + std::to_string(chunk), "--address 127.0.0.1 --reply-gap 0 --recording-file '" +
                                                                   file + "' --chunk-size " + std::to_string(chunk));
        RemoteRig rig;
        ASSERT_TRUE(rig.Open(sim));
        const CRecordIndex* index = rig.index;
        // 2,052 entries in the first block, then two frames and a block end in the second.
        ASSERT_EQ(index->m_nEntryCount, 2055);
        EXPECT_EQ(sim.Count("CMD_FILE_INDEX"), 2u) << "one request per block";

        // The two key frames: entry 0 opens the first block and entry 2052 the second.
        for (int entry : {0, 2052}) {
            // Emptied for each request, so that the wait below can only be ended by the frame just
            // asked for.
            g_viewLog.playbackData.clear();
            rig.control->m_bBusy = FALSE;
            rig.control->RequestFrame(uint32_t(entry));
            ASSERT_TRUE(PumpUntil([] { return !g_viewLog.playbackData.empty(); }, 10000)) << entry;
            // Time for further pieces to come in. If a chunked reply were passed on in parts, the
            // count below would be more than one.
            PumpFor(300);
            ASSERT_EQ(g_viewLog.playbackData.size(), 1u) << "one frame, not its pieces";
            const uint32_t at = index->m_pEntries[entry].offset;
            EXPECT_EQ(g_viewLog.playbackData[0].size(), index->Span(entry));
            EXPECT_TRUE(g_viewLog.playbackData[0] ==
                        std::vector<uint8_t>(source.begin() + at, source.begin() + at + index->Span(entry)))
                << "the frame's bytes, entry " << entry;
        }
        // The save that follows has to start on an idle connection, as each single frame request
        // above did.
        rig.control->m_bBusy = FALSE;

        ::DeleteFileA(segtest::WinPath("Long.qv2").c_str());
        RemoteHost host;
        host.view = rig.view;
        host.control = rig.control;
        host.name = "Long";
        CSaveSegmentDlg dlg(nullptr, &host);
        rig.Attach(&dlg);
        std::string status;
        ModalDriver driver(&dlg, {
                                     [&](HWND h) {
                                         // Channels 1 and 2 together hold every frame of this
                                         // recording, which is why the download can be compared
                                         // with the whole source.
                                         Click(h, IDC_SEG_CHANNEL_FIRST);
                                         Click(h, IDC_SEG_CHANNEL_FIRST + 1);
                                         ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Long.qv2").c_str());
                                         Click(h, IDOK);
                                         return true;
                                     },
                                     [&](HWND h) {
                                         status = ItemText(h, IDC_SEG_STATUS);
                                         if (status != "Completed..." && status != "Aborted...")
                                             return false;
                                         Click(h, IDCANCEL);
                                         return true;
                                     },
                                 });
        EXPECT_EQ(driver.Run(60000), IDCANCEL);
        rig.Attach(nullptr);
        EXPECT_EQ(status, "Completed...");
        EXPECT_TRUE(Slurp(UnixTmp() + "/Long.qv2") == source) << "the download is the source";
        // Two requests come from the frames played above and three from the download. The 2,050
        // empty entries cost none.
        EXPECT_EQ(sim.Count("CMD_FILE_DATA"), 2u + 3u) << "one request per frame with data";
        EXPECT_FALSE(rig.control->m_bBusy);
        EXPECT_TRUE(boxes.calls.empty());
    }
}

// A reply the download cannot follow (Save All's piece from another offset, a frame for another entry) or a
// recorder's failure status for the frame asked for: the save ends "Aborted...", keeping what it wrote, the busy
// flag goes and nothing more is asked.
TEST(SaveSegmentRemote, RepliesTheDownloadCannotFollowEndIt)
{
    segtest::App();
    const struct {
        const char* what;
        bool saveAll;
        // The simulator's script: "skip" is the number of requests answered properly before the
        // rule takes effect.
        const char* rule;
        // One more than the rule's skip, because the reply that is refused was asked for too. With
        // a skip of 2 that makes 3.
        size_t requests;
        // For Save All two good pieces are kept, 2 * 8192 = 16384 bytes, and the 4-byte length
        // word is added at the tail.
        long size;  // of the copy kept, -1: not checked
        const char* box;
    } cases[] = {
        {"Save All piece from another offset", true,
         R"([{"on": "CMD_FILE_DATA", "action": "echo", "offset": 0, "skip": 2}])", 3, 16384 + 4, nullptr},
        {"frame for another entry", false, R"([{"on": "CMD_FILE_DATA", "action": "echo", "entry": 99999, "skip": 1}])",
         2, -1, nullptr},
        {"frame that failed", false, R"([{"on": "CMD_FILE_DATA", "action": "status", "skip": 1}])", 2, -1,
         "#8021"},  // "Please try it again!"
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptedMessageBoxes boxes;
        // The running number gives each case a simulator name of its own.
        Simulator sim("segment-refused-" + std::to_string(n++), "--address 127.0.0.1 --recordings 3",
                      {.rules = c.rule});
        RemoteRig rig;
        ASSERT_TRUE(rig.Open(sim));
        ::DeleteFileA(segtest::WinPath("Refused.qv2").c_str());
        RemoteHost host;
        host.view = rig.view;
        host.control = rig.control;
        host.name = "Refused";
        CSaveSegmentDlg dlg(nullptr, &host);
        rig.Attach(&dlg);
        std::string status, okText;
        ModalDriver driver(&dlg, {
                                     [&](HWND h) {
                                         Click(h, c.saveAll ? IDC_SEG_SAVE_ALL : IDC_SEG_CHANNEL_FIRST);
                                         ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME,
                                                           segtest::WinPath("Refused.qv2").c_str());
                                         Click(h, IDOK);
                                         return true;
                                     },
                                     [&](HWND h) {
                                         status = ItemText(h, IDC_SEG_STATUS);
                                         // Waits for either ending, so a save that wrongly
                                         // completes is caught by the status check below rather
                                         // than by the time limit.
                                         if (status != "Completed..." && status != "Aborted...")
                                             return false;
                                         okText = ItemText(h, IDOK);
                                         Click(h, IDCANCEL);
                                         return true;
                                     },
                                 });
        EXPECT_EQ(driver.Run(30000), IDCANCEL) << "the dialog closes: nothing is left saving";
        rig.Attach(nullptr);
        EXPECT_EQ(status, "Aborted...");
        EXPECT_EQ(okText, "Save");
        EXPECT_FALSE(rig.control->m_bBusy);
        // Gives a request sent by mistake after the refusal time to reach the transcript before it
        // is counted.
        PumpFor(300);
        EXPECT_EQ(sim.Count("CMD_FILE_DATA"), c.requests) << "nothing asked after the refused reply";
        if (c.size >= 0) {
            EXPECT_EQ(FileSize("Refused.qv2"), c.size) << "the copy so far and its tail length word";
        }
        // Only the recorder's failure status brings up a message. The two replies that do not
        // match end the save without one.
        if (c.box) {
            ASSERT_EQ(boxes.calls.size(), 1u);
            EXPECT_STREQ(boxes.calls[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.calls.empty());
        }
    }
}

// Save All stopped with Abort after 12 pieces keeps what it copied and a tail length word; the same name again
// continues where it stopped. Esc during a save abandons it and removes its file.
TEST(SaveSegmentRemote, AbortKeepsACopyThatContinuesAndEscRemovesIt)
{
    segtest::App();
    CScriptedMessageBoxes boxes;
    // The 13th piece is answered only after a while, long enough to press Abort before it comes.
    Simulator sim("segment-abort", "--address 127.0.0.1 --recordings 3",
                  {.rules = R"([{"on": "CMD_FILE_DATA", "action": "stall", "skip": 12, "times": 1, "seconds": 2}])"});
    RemoteRig rig;
    ASSERT_TRUE(rig.Open(sim));
    const CRecordIndex* index = rig.index;
    // 98304 is 12 * 8192. The file has to go on beyond the 13th piece, so that the stalled piece
    // is not the last and the continuation has more to fetch.
    ASSERT_GT(index->m_nFileLength, 98304u + 8192u);
    ASSERT_LT(index->m_pEntries[index->m_nEntryCount - 1].offset, index->m_nFileLength);

    // A Cut.qv2 left from before could bring up the continue question at the first save and use up
    // the one answer scripted below.
    for (const char* leaf : {"Cut.qv2", "Gone.qv2"})
        ::DeleteFileA(segtest::WinPath(leaf).c_str());
    RemoteHost host;
    host.view = rig.view;
    host.control = rig.control;
    host.name = "Cut";
    CSaveSegmentDlg dlg(nullptr, &host);
    rig.Attach(&dlg);
    boxes.Answer(IDYES);  // 8042: continue

    long cutSize = -1, resumedSize = -1;
    std::string abortedStatus, okAfterAbort, goneStatus;
    DWORD abortedAt = 0;
    ModalDriver driver(&dlg, {
                                 [&](HWND h) {
                                     Click(h, IDC_SEG_SAVE_ALL);
                                     ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Cut.qv2").c_str());
                                     Click(h, IDOK);
                                     return true;
                                 },
                                 [&](HWND h) {
                                     // The 13th request is sent once 12 pieces have been answered,
                                     // and its own reply is held back for 2 seconds. Seeing it in
                                     // the transcript means the copy stands at exactly 12 pieces.
                                     if (sim.Count("CMD_FILE_DATA") < 13)
                                         return false;
                                     Click(h, IDOK);  // Abort
                                     // Start of the wait in the next step, which has to outlast
                                     // the 2-second stall.
                                     abortedAt = ::GetTickCount();
                                     abortedStatus = ItemText(h, IDC_SEG_STATUS);
                                     okAfterAbort = ItemText(h, IDOK);
                                     cutSize = FileSize("Cut.qv2");
                                     return true;
                                 },
                                 [&](HWND h) {
                                     // 2.5 seconds is longer than the stall, so the held reply has
                                     // come by then. The unsigned difference stays right even if
                                     // the tick count wraps in between.
                                     if (::GetTickCount() - abortedAt < 2500)
                                         return false;  // the late piece arrives and is dropped
                                     resumedSize = FileSize("Cut.qv2");
                                     Click(h, IDOK);  // the same name again
                                     return true;
                                 },
                                 [&](HWND h) {
                                     // Only "Completed..." will do here. An "Aborted..." could
                                     // still be the one left by the stop two steps earlier.
                                     if (ItemText(h, IDC_SEG_STATUS) != "Completed...")
                                         return false;
                                     ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Gone.qv2").c_str());
                                     // The save is started and abandoned within one step, so it is
                                     // still under way when the cancel command reaches the dialog.
                                     Click(h, IDOK);
                                     ::SendMessageA(h, WM_COMMAND, IDCANCEL, 0);  // Esc while it saves
                                     goneStatus = ItemText(h, IDC_SEG_STATUS);
                                     Click(h, IDCANCEL);
                                     return true;
                                 },
                             });
    EXPECT_EQ(driver.Run(90000), IDCANCEL);
    rig.Attach(nullptr);

    EXPECT_EQ(abortedStatus, "Aborted...");
    EXPECT_EQ(okAfterAbort, "Save");
    EXPECT_EQ(cutSize, 98304 + 4) << "12 pieces and the tail length word";
    EXPECT_EQ(resumedSize, cutSize) << "the late piece is not written";
    ASSERT_EQ(boxes.calls.size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests how the text begins.
    EXPECT_EQ(std::string(boxes.calls[0].text).rfind("'Yes' button for continue download", 0), 0u);
    EXPECT_STREQ(boxes.calls[0].caption, "Question");
    // The low four bits of a message box type select its buttons; the icon and other flags are
    // left out of the comparison.
    EXPECT_EQ(boxes.calls[0].type & 0xF, UINT(MB_YESNOCANCEL));

    const auto requests = sim.Requests("CMD_FILE_DATA");
    ASSERT_GE(requests.size(), 14u);
    // Index 12 is the 13th request, the piece that was stalled. The next one has the same body,
    // because that piece was never written and has to be fetched again.
    EXPECT_EQ(requests[12].body, Hex32(98304) + Hex32(8192) + Hex32(0));
    EXPECT_EQ(requests[13].body, Hex32(98304) + Hex32(8192) + Hex32(0)) << "the continuation starts where it stopped";
    // Exactly the recorder's length, so the tail length word of the stopped copy did not stay in
    // the file as 4 extra bytes.
    EXPECT_EQ(FileSize("Cut.qv2"), long(index->m_nFileLength));
    EXPECT_EQ(segtest::VerifyVerdict("Cut.qv2"), "signature=original");

    EXPECT_EQ(goneStatus, "Aborted...");
    EXPECT_EQ(FileSize("Gone.qv2"), -1) << "an abandoned save leaves no file";
}

// Abort and at once Save All again with the same name: the reply to the stopped copy's last request still comes
// after the continuation has asked for the same piece, and each piece goes into the file once, at its place.
TEST(SaveSegmentRemote, ALateReplyToAStoppedCopyIsNotWrittenTwice)
{
    segtest::App();
    CScriptedMessageBoxes boxes;
    Simulator sim("segment-late", "--address 127.0.0.1 --recordings 3",
                  {.rules = R"([{"on": "CMD_FILE_DATA", "action": "stall", "skip": 12, "times": 1, "seconds": 2}])"});
    RemoteRig rig;
    ASSERT_TRUE(rig.Open(sim));
    const CRecordIndex* index = rig.index;
    ASSERT_GT(index->m_nFileLength, 98304u + 8192u);

    ::DeleteFileA(segtest::WinPath("Late.qv2").c_str());
    RemoteHost host;
    host.view = rig.view;
    host.control = rig.control;
    host.name = "Late";
    CSaveSegmentDlg dlg(nullptr, &host);
    rig.Attach(&dlg);
    // The single scripted answer is used by the second press of Save, which finds the stopped copy
    // under the same name.
    boxes.Answer(IDYES);  // 8042: continue

    std::string restartedStatus;
    ModalDriver driver(&dlg, {
                                 [&](HWND h) {
                                     Click(h, IDC_SEG_SAVE_ALL);
                                     ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Late.qv2").c_str());
                                     Click(h, IDOK);
                                     return true;
                                 },
                                 [&](HWND h) {
                                     if (sim.Count("CMD_FILE_DATA") < 13)
                                         return false;
                                     Click(h, IDOK);  // Abort while the 13th piece is on its way
                                     // Both presses fall in one step, well inside the 2-second
                                     // stall, so the old reply is still to come when the
                                     // continuation sends its own request for offset 98304.
                                     Click(h, IDOK);  // and continue at once
                                     restartedStatus = ItemText(h, IDC_SEG_STATUS);
                                     return true;
                                 },
                                 [&](HWND h) {
                                     // The status already reads "Saving..." again, so there is no
                                     // older ending to mistake for this one. Should the late reply
                                     // break the copy, the step never succeeds and the run fails.
                                     if (ItemText(h, IDC_SEG_STATUS) != "Completed...")
                                         return false;
                                     Click(h, IDCANCEL);
                                     return true;
                                 },
                             });
    EXPECT_EQ(driver.Run(90000), IDCANCEL);
    rig.Attach(nullptr);

    EXPECT_EQ(restartedStatus, "Saving...");
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(std::string(boxes.calls[0].text).rfind("'Yes' button for continue download", 0), 0u);
    const auto requests = sim.Requests("CMD_FILE_DATA");
    ASSERT_GE(requests.size(), 14u);
    EXPECT_EQ(requests[13].body, Hex32(98304) + Hex32(8192) + Hex32(0)) << "the continuation starts where it stopped";
    // Had the piece at 98304 been written twice, the file would be too long or its later bytes out
    // of place. The length and the verdict of the fixture tool together rule out both.
    EXPECT_EQ(FileSize("Late.qv2"), long(index->m_nFileLength));
    EXPECT_EQ(segtest::VerifyVerdict("Late.qv2"), "signature=original");
}

// Entries of the recorder's index that hold no bytes: playing steps past them as frames without a picture,
// in turn and without asking the recorder for anything, and a download writes them as they are.
TEST(SaveSegmentRemote, EmptyEntriesAreSteppedPastAndSaved)
{
    segtest::App();
    // Four frames of channel 1 at times 0 to 3, the middle two without bytes. With the block end
    // entry the index holds five.
    ASSERT_TRUE(segtest::MakeRecording("20261206100000.qv2", "[[[16,0,3000],[0,1,0],[0,2,0],[0,3,400]]]"));
    const std::string file = UnixTmp() + "/20261206100000.qv2";
    CScriptedMessageBoxes boxes;
    Simulator sim("segment-empty", "--address 127.0.0.1 --reply-gap 0 --recording-file '" + file + "'");
    RemoteRig rig;
    ASSERT_TRUE(rig.Open(sim));
    ASSERT_EQ(rig.index->m_nEntryCount, 5);
    ASSERT_EQ(rig.index->Span(1), 0u);

    // Taken before the request, so that the later check counts only what playing the empty frame
    // adds.
    const size_t asked = sim.Count("CMD_FILE_DATA");
    // Both logs are emptied, so item 0 of each belongs to the frame requested next.
    g_viewLog.playbackHeaders.clear();
    g_viewLog.playbackData.clear();
    rig.control->RequestFrame(1);
    ASSERT_TRUE(PumpUntil([] { return !g_viewLog.playbackHeaders.empty(); }, 5000)) << "the empty frame comes in turn";
    PlaybackFrameHeader header;
    // The log keeps raw bytes, so the header is copied out instead of being read through a cast
    // pointer.
    std::memcpy(&header, g_viewLog.playbackHeaders[0].data(), sizeof header);
    EXPECT_EQ(header.length, 0u);
    // The time comes from the index entry, [0,1,0], as the recorder was not asked for anything.
    EXPECT_EQ(header.time, 1);
    EXPECT_TRUE(g_viewLog.playbackData[0].empty());
    PumpFor(300);
    EXPECT_EQ(sim.Count("CMD_FILE_DATA"), asked) << "nothing to ask the recorder for";

    ::DeleteFileA(segtest::WinPath("Empty.qv2").c_str());
    RemoteHost host;
    host.view = rig.view;
    host.control = rig.control;
    host.name = "Empty";
    CSaveSegmentDlg dlg(nullptr, &host);
    rig.Attach(&dlg);
    std::string status;
    ModalDriver driver(&dlg, {
                                 [&](HWND h) {
                                     // Channel 1 is the only channel in this recording, so ticking
                                     // it selects every entry and the saved file should be as long
                                     // as the source.
                                     Click(h, IDC_SEG_CHANNEL_FIRST);
                                     ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Empty.qv2").c_str());
                                     Click(h, IDOK);
                                     return true;
                                 },
                                 [&](HWND h) {
                                     status = ItemText(h, IDC_SEG_STATUS);
                                     if (status != "Completed..." && status != "Aborted...")
                                         return false;
                                     Click(h, IDCANCEL);
                                     return true;
                                 },
                             });
    EXPECT_EQ(driver.Run(30000), IDCANCEL);
    rig.Attach(nullptr);
    EXPECT_EQ(status, "Completed...");
    // The empty entries add no frame bytes but keep their places in the index, so leaving them out
    // would make the file shorter.
    EXPECT_EQ(FileSize("Empty.qv2"), long(rig.index->m_nFileLength));
    EXPECT_EQ(segtest::VerifyVerdict("Empty.qv2"), "signature=original");
}

}  // namespace
