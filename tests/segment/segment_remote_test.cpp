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
#include "tests/link/DvrSim.h"
#include "tests/link/TestView.h"
#include "tests/segment/SegmentTestUtil.h"

namespace {

using segtest::Click;
using segtest::Enabled;
using segtest::ItemText;
using segtest::ModalDriver;

// The loopback address as a number, highest octet first; the simulator is started on the same one.
constexpr uint32_t kHost1 = 0x7F000001;

SiteRecord Site(const char* name, uint32_t address)
{
    SiteRecord r{};
    // The record starts zeroed and the last byte of the name is left alone, so a long name is cut
    // but still terminated.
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
    std::FILE* output = nullptr;
    CString name;
    const CRecordIndex* GetRecordIndex() override { return view->m_pRecordIndex; }
    // There is no local file to read in Remote Playback: frame data comes from SendFileDataRequest
    // and returns through OnDownloadData.
    std::FILE* GetRecordFile() override { return nullptr; }
    // The open output file is kept on the host's side, and the dialog reaches it through this
    // pointer.
    std::FILE** GetOutputFileSlot() override { return &output; }
    bool IsLocalPlayback() override { return false; }
    uint16_t GetAvailableMask() override { return view->m_wAvailableMask; }
    CString GetDirectory() override { return segtest::WinDir().c_str(); }
    CString GetFileName() override { return name; }
    CString GetExtension() override { return "qv2"; }
    bool SendFileDataRequest(const uint8_t body[12]) override
    {
        // Set before sending, so the connection already counts as busy when the reply can arrive.
        // ClearBusy undoes it, and the test checks at its end that the flag is down.
        control->m_bBusy = TRUE;
        return control->Send(CMD_FILE_DATA, 0, body, 12) >= 0;
    }
    void ClearBusy() override { control->m_bBusy = FALSE; }
};

// Writes the bytes in the order they travel, lowest first, to compare with the transcript: 8,192
// is 0x2000 and becomes "00200000".
std::string Hex32(uint32_t v)
{
    char s[9];
    std::snprintf(s, sizeof s, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return s;
}

// Gives -1 for a file that does not exist, so a missing output cannot pass for an empty one.
long FileSize(const std::string& leaf)
{
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!::GetFileAttributesExA(segtest::WinPath(leaf).c_str(), GetFileExInfoStandard, &a))
        return -1;
    return long(a.nFileSizeLow);
}

TEST(SaveSegmentRemote, FramesOfTickedChannelsAndSaveAll)
{
    segtest::App();
    CScriptedMessageBoxes boxes;
    CTestViewScope scope;
    CTestView* view = scope.view;
    CSessionWindow* session = view->m_pSession;
    CDvrSim sim("segment", "--address 127.0.0.1 --recordings 3");
    ASSERT_TRUE(sim.WaitReady(1));
    g_viewLog.sites = {Site("Vault", kHost1)};
    view->m_nMode = MODE_REMOTE_PLAYBACK;
    std::memset(&session->m_loginRecord, 0, sizeof session->m_loginRecord);
    // The 16 channels of the session are all mapped to the one simulated site, so there is a
    // single connection, sites[0].
    for (int i = 0; i < 16; ++i)
        session->m_loginRecord.entries[i] = {kHost1, uint16_t(i), {}};
    ASSERT_EQ(session->Connect(), 1);
    // The steps depend on one another: the file list has to arrive before a recording is asked
    // for, and m_pRecordIndex is used only after its playback controls have been reported.
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.fileLists > 0; }, 20000));
    CControlSocket* control = session->m_table.sites[0].pControl;
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->RequestFileInfo(0));
    ASSERT_TRUE(PumpUntil([] { return g_viewLog.remotePlaybackControls > 0; }, 20000));
    const CRecordIndex* index = view->m_pRecordIndex;
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(view->m_wAvailableMask & 1);

    // Leftovers of an earlier run would bring up questions or shift the numbering of the default
    // names.
    for (const char* leaf : {"Vault.qv2", "Vault(1).qv2", "Vault(2).qv2"})
        ::DeleteFileA(segtest::WinPath(leaf).c_str());
    RemoteHost host;
    host.view = view;
    host.control = control;
    host.name = "Vault";
    CSaveSegmentDlg dlg(nullptr, &host);
    // Dialog, play state and reply hook are in place before the modal loop starts, so that replies
    // from the recorder reach this dialog.
    view->m_pSaveSegmentDlg = &dlg;
    view->m_nPlayState = PLAY_DOWNLOADING;
    g_viewLog.onDownloadData = [&](const uint8_t* reply) { dlg.OnDownloadData(reply); };

    uint32_t estimate = 0;
    std::string savingText, firstStatus, saveAllSize, secondStatus;
    // Each flag starts at the opposite of what is expected, so a step that was not reached shows
    // up as a failure.
    bool saveAllEnabled = false, channelsWhileSaveAll = true, closeWhileSaving = true;
    auto finished = [](HWND h) {
        const std::string s = ItemText(h, IDC_SEG_STATUS);
        return s == "Completed..." || s == "Aborted...";
    };
    // The steps run in order inside the modal loop. One that returns false is tried again later,
    // which is how the second and third wait for the save before them to end.
    ModalDriver driver(&dlg, {
        [&](HWND h) {
            saveAllEnabled = Enabled(h, IDC_SEG_SAVE_ALL);
            Click(h, IDC_SEG_CHANNEL_FIRST);  // channel 1, the whole recording
            // Read before the save starts; later it is compared with the size of the file.
            estimate = dlg.m_nSegmentSize;
            Click(h, IDOK);
            // During a save the OK button serves as Abort, and its caption is read straight after
            // the click to catch that.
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
            // The status was emptied just before, or the next step would take the first save's
            // "Completed..." for the end of this one.
            Click(h, IDOK);
            return true;
        },
        [&](HWND h) {
            if (!finished(h))
                return false;
            secondStatus = ItemText(h, IDC_SEG_STATUS);
            // The same name again: already a complete copy.
            ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, segtest::WinPath("Vault(1).qv2").c_str());
            // The name belongs to a finished copy, so the dialog refuses with a message box and
            // starts nothing; Cancel can then close it at once.
            Click(h, IDOK);
            Click(h, IDCANCEL);
            return true;
        },
    });
    EXPECT_EQ(driver.Run(90000), IDCANCEL);
    // The hook refers to the local dialog, so it and the view's pointer are cleared before the
    // dialog is destroyed.
    g_viewLog.onDownloadData = nullptr;
    view->m_pSaveSegmentDlg = nullptr;
    view->m_nPlayState = PLAY_PAUSE;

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
    for (int i = 0; i < index->m_nEntryCount; ++i) {
        const IndexEntry& e = index->m_pEntries[i];
        if (!CRecordIndex::IsBlockEnd(e) && e.channel == 0) {
            // A request body is three 32-bit values: offset, length and index entry. Channel 1 in
            // the dialog is channel 0 in the index, and block ends are left out, as the save makes
            // its own.
            expected.push_back(Hex32(e.offset) + Hex32(index->Span(i)) + Hex32(uint32_t(i)));
            ++frames;
        }
    }
    ASSERT_GT(frames, 0u);
    std::vector<std::string> requests;
    for (const TranscriptEntry& t : sim.Requests("CMD_FILE_DATA"))
        requests.push_back(t.body);
    // Stops the test here if requests are missing, because the iterator arithmetic below would run
    // past the end.
    ASSERT_GE(requests.size(), expected.size());
    const std::vector<std::string> frameRequests(requests.begin(), requests.begin() + long(expected.size()));
    EXPECT_EQ(frameRequests, expected);
    EXPECT_EQ(FileSize("Vault.qv2"), long(estimate)) << "the size shown is the size written";
    EXPECT_EQ(segtest::VerifyVerdict("Vault.qv2"), "signature=original");

    // Save All: 8,192-byte pieces from offset 0, and a byte-for-byte copy of the recorder's file.
    const uint32_t length = index->m_nFileLength;
    // The last request asks for a full 8,192 bytes too, even when fewer remain: a 20,000-byte file
    // would take three, at 0, 8,192 and 16,384. The file length checked below shows that the copy
    // still stops at the true end.
    std::vector<std::string> pieces;
    for (uint32_t at = 0; at < length; at += 8192)
        pieces.push_back(Hex32(at) + Hex32(8192) + Hex32(0));
    // What follows the frame requests belongs to Save All, as the second save started only after
    // the first had finished.
    const std::vector<std::string> allRequests(requests.begin() + long(expected.size()), requests.end());
    EXPECT_EQ(allRequests, pieces);
    EXPECT_EQ(FileSize("Vault(1).qv2"), long(length));
    EXPECT_EQ(segtest::VerifyVerdict("Vault(1).qv2"), "signature=original");
    EXPECT_NE(saveAllSize, "0  Byte   ") << "the remote file's length";

    // A single box over three attempts: the two saves met no existing file, and the third met the
    // finished copy.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_STREQ(boxes.calls[0].text, "This file was already downloaded!");
    EXPECT_STREQ(boxes.calls[0].caption, "User Information");
    EXPECT_EQ(sim.Count("CMD_FILE_DATA"), requests.size()) << "nothing asked after the refusal";

    view->m_options.wTimeout = 0xFFFF;
    session->LogoutAll();
}

}  // namespace
