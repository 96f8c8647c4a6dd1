// Under Wine: the Key Code dialog and the signature check behind the Digital-Signature button, and the Save
// Segment dialog saving from a local recording, over files written and checked by the independent fixture tool.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "recordings/KeyCodeDlg.h"
#include "recordings/RecordIndex.h"
#include "recordings/SaveSegmentDlg.h"
#include "recordings/SegmentRes.h"
#include "recordings/SignatureSettings.h"
#include "tests/recordings/SegmentTestUtil.h"

using namespace segtest;

namespace {

// Minutes of the frames: 0, 3, 11 | 22, 37 | 56; channels 1 and 2.
const char kLayout[] = "[[[16,0,300],[17,10,200],[0,30,700]],[[0,60,400],[1,100,500]],[[17,152,50]]]";

// Opens a recording and loads its index in the order the index needs: FindLastBlock gives the
// offset of the last index block and Load starts from there. An offset of 0 means that no block
// was found, so Load is skipped and ok stays false. The file stays open as long as the object
// lives, because the signature check is handed the same stream.
struct OpenRecording {
    CRecordIndex index;
    std::FILE* file = nullptr;
    bool ok = false;
    explicit OpenRecording(const std::string& leaf)
    {
        file = std::fopen(WinPath(leaf).c_str(), "rb");
        if (!file)
            return;
        const uint32_t last = index.FindLastBlock(file);
        ok = last && index.Load(file, last);
    }
    ~OpenRecording()
    {
        if (file)
            std::fclose(file);
    }
};

// Starts every test without a remembered key code. The profile outlives a single test, so a code
// saved by one would otherwise turn up in the next one's dialog.
class KeyCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        // A null value deletes the entry instead of storing an empty string.
        AfxGetApp()->WriteProfileString(LoadLangString(130), "CheckNIC", nullptr);
    }
    // Reads the raw profile text, not the key code recovered from it, so a test can tell whether
    // the entry was rewritten or holds the code in readable form. A missing entry gives an empty
    // string.
    static CString Stored() { return AfxGetApp()->GetProfileString(LoadLangString(130), "CheckNIC", ""); }
    CScriptedMessageBoxes boxes;
};

TEST_F(KeyCodeTest, TypedKeyCodeIsRememberedProtectedAndShownNextTime)
{
    CKeyCodeDlg dlg;
    std::string shown, caption, label;
    // 99 differs from the expected 0, so the test fails if the selection is never read.
    DWORD selStart = 99, selEnd = 99;
    // The step runs while the dialog is open and copies what it sees into locals, because the
    // window is gone once Run returns.
    ModalDriver driver(&dlg, {[&](HWND h) {
        shown = ItemText(h, IDC_KEY_CODE);
        char title[64] = {};
        ::GetWindowTextA(h, title, sizeof title);
        caption = title;
        label = ItemText(h, IDC_KEY_CODE_LABEL);
        // The selection is put on the last pair, 5 to 8, before the focus goes to OK and back.
        // Ending at 0 and 0 therefore shows that the dialog resets the selection when the field
        // gets the focus.
        HWND edit = ::GetDlgItem(h, IDC_KEY_CODE);
        ::SendMessageA(edit, EM_SETSEL, 5, 8);
        ::SetFocus(::GetDlgItem(h, IDOK));
        ::SetFocus(edit);
        ::SendMessageA(edit, EM_GETSEL, (WPARAM)&selStart, (LPARAM)&selEnd);
        // Six digits are typed in lower case and without hyphens; the dialog has to turn them into
        // upper-case pairs with hyphens between them.
        TypeChars(edit, "1a2b3c");
        Click(h, IDOK);
        return true;
    }});
    EXPECT_EQ(driver.Run(), IDOK);
    EXPECT_EQ(shown, recsig::DefaultKeyCode()) << "nothing stored yet: the default key code";
    EXPECT_EQ(caption, "Key Code");
    EXPECT_EQ(label, "Key Code :");
    EXPECT_EQ(selStart, 0u) << "typing starts over the first pair";
    EXPECT_EQ(selEnd, 0u);
    EXPECT_STREQ(dlg.m_strKeyCode, "1A-2B-3C");

    const CString stored = Stored();
    EXPECT_FALSE(stored.IsEmpty());
    EXPECT_EQ(std::string(stored).find("1A-2B-3C"), std::string::npos) << "never stored in the clear";
    EXPECT_STREQ(LoadRememberedKeyCode(), "1A-2B-3C");

    // A new dialog object holds nothing from the first one, so the code it shows must have come
    // from the profile.
    CKeyCodeDlg again;
    std::string shownAgain;
    ModalDriver second(&again, {[&](HWND h) {
        shownAgain = ItemText(h, IDC_KEY_CODE);
        Click(h, IDCANCEL);
        return true;
    }});
    EXPECT_EQ(second.Run(), IDCANCEL);
    EXPECT_EQ(shownAgain, "1A-2B-3C");
    EXPECT_STREQ(Stored(), stored) << "Cancel saves nothing";
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(KeyCodeTest, PlainOrUnreadableStoredValues)
{
    AfxGetApp()->WriteProfileString(LoadLangString(130), "CheckNIC", "0A-0B-0C");
    EXPECT_STREQ(LoadRememberedKeyCode(), "0A-0B-0C") << "a plain value is still read";
    // ZZ is not hexadecimal, while the next value is well-formed hexadecimal that still yields no
    // key code. Both kinds of failure must end in the default, not in an empty or partial code.
    AfxGetApp()->WriteProfileString(LoadLangString(130), "CheckNIC", "P1:ZZ");
    EXPECT_STREQ(LoadRememberedKeyCode(), recsig::DefaultKeyCode().c_str());
    AfxGetApp()->WriteProfileString(LoadLangString(130), "CheckNIC", "P1:00112233445566778899");
    EXPECT_STREQ(LoadRememberedKeyCode(), recsig::DefaultKeyCode().c_str());
}

// The built-in signature text and default key code give way to well-formed profile values, and only to those.
TEST_F(KeyCodeTest, SignatureSettingsComeFromTheProfileWhenWellFormed)
{
    // These are copies, because the cases below change the values for the whole process and the
    // end of the test has to put them back.
    const std::string builtInText = recsig::FixedText(), builtInCode = recsig::DefaultKeyCode();
    // The first row has no profile values at all. The second has a text of exactly 20 characters
    // and a code of three hyphenated hex pairs, and both are taken. The last two have texts of 9
    // and 21 characters, a code without hyphens and one with the non-hex digit G, so the built-in
    // values must stay.
    const struct {
        const char* text;
        const char* keyCode;
        std::string wantText, wantCode;
    } cases[] = {
        {nullptr, nullptr, builtInText, builtInCode},
        {"ABCDEFGHIJKLMNOPQRST", "0A-1B-2C", "ABCDEFGHIJKLMNOPQRST", "0A-1B-2C"},
        {"too short", "0A1B2C", builtInText, builtInCode},
        {"ABCDEFGHIJKLMNOPQRSTU", "0G-1B-2C", builtInText, builtInCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        // Without this reset the values accepted in the second row would still be in force in the
        // later rows, and a correct rejection would look like a failure.
        recsig::SetFixedText(builtInText);
        recsig::SetDefaultKeyCode(builtInCode);
        AfxGetApp()->WriteProfileString(LoadLangString(130), "SignatureText", c.text);
        AfxGetApp()->WriteProfileString(LoadLangString(130), "SignatureKeyCode", c.keyCode);
        LoadSignatureSettings();
        EXPECT_EQ(recsig::FixedText(), c.wantText);
        EXPECT_EQ(recsig::DefaultKeyCode(), c.wantCode);
        // SetUp removed the remembered key code, so this call has only the default to return.
        EXPECT_STREQ(LoadRememberedKeyCode(), c.wantCode.c_str()) << "the default the Key Code dialog offers";
    }
    // The checks in the loop are EXPECTs, which do not leave the test when they fail, so this
    // cleanup is still reached.
    AfxGetApp()->WriteProfileString(LoadLangString(130), "SignatureText", nullptr);
    AfxGetApp()->WriteProfileString(LoadLangString(130), "SignatureKeyCode", nullptr);
    recsig::SetFixedText(builtInText);
    recsig::SetDefaultKeyCode(builtInCode);
}

// The Digital-Signature check: original and changed files, right and wrong key codes, and Cancel.
TEST_F(KeyCodeTest, VerifyWithDialogOnFixtureFiles)
{
    ASSERT_TRUE(MakeRecording("sig-default.qv2", kLayout));
    ASSERT_TRUE(MakeRecording("sig-other.qv2", kLayout, "11-22-33"));
    ASSERT_TRUE(MakeRecording("sig-modified.qv2", kLayout));
    {
        // One byte inside the digested first 64 bytes of the second segment's first frame.
        std::FILE* f = std::fopen(WinPath("sig-modified.qv2").c_str(), "r+b");
        ASSERT_TRUE(f);
        // The first segment has 1200 bytes of frames (300 + 200 + 700) and an index block of 44
        // bytes (32 + 3 * 4), so the second segment starts at 1244.
        std::fseek(f, 1244 + 10, SEEK_SET);
        const int c = std::fgetc(f);
        // Reading moved the position on by one byte, and C also requires a seek between reading
        // and writing on an update stream. The XOR with 0x40 flips one bit, so the new byte is
        // sure to differ from the old.
        std::fseek(f, 1244 + 10, SEEK_SET);
        std::fputc(c ^ 0x40, f);
        std::fclose(f);
    }
    ASSERT_EQ(VerifyVerdict("sig-modified.qv2"), "signature=modified") << "the fixture tool sees the change too";

    // The result is 1 when the signatures match under the typed code, 0 when the check fails and
    // -1 on Cancel. The two intact files differ in the code they were signed with, so the same
    // typed code passes for one and fails for the other.
    const struct {
        const char* file;
        const char* typed;  // null: Cancel
        int result;
    } cases[] = {
        {"sig-default.qv2", "5a3c96", 1},  {"sig-default.qv2", "5a3c97", 0},  // one digit off
        {"sig-other.qv2", "112233", 1},    {"sig-other.qv2", "5a3c96", 0},
        {"sig-modified.qv2", "5a3c96", 0}, {"sig-default.qv2", nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.typed ? c.typed : "cancel"));
        OpenRecording rec(c.file);
        ASSERT_TRUE(rec.ok);
        // Taken anew for every case, since an OK in an earlier case has already changed the entry.
        // This lets the Cancel case show that an existing code survives, not just that an empty
        // entry stays empty.
        const CString before = Stored();
        std::vector<int> times;
        CCryption cryption;
        // The dialog is found by its caption and driven from a timer inside its loop.
        static const char* s_typed;
        // The timer callback has to be a plain function pointer, so its lambda cannot capture c;
        // the static variable carries the text to it.
        s_typed = c.typed;
        // VerifyWithDialog does not return until the dialog closes, so the input has to come from
        // a timer that the dialog's own message loop dispatches. Ticks before the window is
        // visible do nothing and wait for the next. The timer is killed before anything is typed
        // or clicked, so a later tick cannot act a second time.
        UINT_PTR timer = ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND h = ::FindWindowA(nullptr, "Key Code");
            if (!h || !::IsWindowVisible(h))
                return;
            ::KillTimer(nullptr, id);
            if (!s_typed) {
                ::SendMessageA(::GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
                return;
            }
            HWND edit = ::GetDlgItem(h, IDC_KEY_CODE);
            ::SetFocus(edit);
            ::SendMessageA(edit, EM_SETSEL, 0, 0);
            TypeChars(edit, s_typed);
            ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        });
        // The callback receives the time of each frame as it is checked, in the units of kLayout's
        // second column and not in minutes.
        const int result = VerifyWithDialog(cryption, rec.index, rec.file, [&](int t) { times.push_back(t); });
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(result, c.result);
        if (c.result == -1) {
            EXPECT_STREQ(Stored(), before) << "Cancel leaves the remembered key code";
            EXPECT_TRUE(times.empty());
        } else {
            EXPECT_FALSE(Stored().IsEmpty()) << "OK remembers the key code even when the check fails";
        }
        if (c.result == 1) {
            EXPECT_EQ(times, (std::vector<int>{0, 10, 30, 60, 100, 152})) << "the slider follows every frame";
        }
    }
    EXPECT_TRUE(boxes.calls.empty()) << "the check itself shows nothing";
}

// The dialog's view of a local recording.
struct LocalHost : ISaveSegmentHost {
    // Borrowed from the test, not owned. Null stands for an index that has gone, which
    // GetRecordIndex passes on as null; GetRecordFile needs it to be set.
    OpenRecording* rec = nullptr;
    // The dialog works on this pointer through its address, so a null value after a save shows
    // that the output was closed.
    std::FILE* output = nullptr;
    CString dir, name, ext = "qv2";
    bool local = true;
    // One bit for each channel, starting at bit 0: 0x0003 offers channels 1 and 2 and leaves the
    // third disabled.
    uint16_t available = 0x0003;
    int requests = 0;
    bool sends = false;  // whether a frame request goes out
    const CRecordIndex* GetRecordIndex() override { return rec ? &rec->index : nullptr; }
    std::FILE* GetRecordFile() override { return rec->file; }
    std::FILE** GetOutputFileSlot() override { return &output; }
    bool IsLocalPlayback() override { return local; }
    uint16_t GetAvailableMask() override { return available; }
    CString GetDirectory() override { return dir; }
    CString GetFileName() override { return name; }
    CString GetExtension() override { return ext; }
    // A request is counted even when the host reports that it did not go out, so the number tells
    // how often the dialog asked.
    bool SendFileDataRequest(const uint8_t*) override { return ++requests, sends; }
    void ClearBusy() override {}
};

class SaveSegmentLocalTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    // Makes the source recording and points the host at it. Numbered copies from an earlier run
    // are deleted first, because the dialog proposes the next free name and the tests expect exact
    // ones. An empty key code signs the recording with the default.
    void Prepare(const std::string& base, const std::string& keyCode = "")
    {
        for (const char* suffix : {".qv2", "(1).qv2", "(2).qv2"})
            ::DeleteFileA(WinPath(base + suffix).c_str());
        ASSERT_TRUE(MakeRecording(base + ".qv2", kLayout, keyCode));
        rec = std::make_unique<OpenRecording>(base + ".qv2");
        ASSERT_TRUE(rec->ok);
        host.rec = rec.get();
        host.dir = WinDir().c_str();
        host.name = base.c_str();
    }
    // Returns -1 for a missing file, which keeps it apart from an empty one. The low 32 bits of
    // the size are enough for recordings of a few thousand bytes.
    static long FileSize(const std::string& leaf)
    {
        WIN32_FILE_ATTRIBUTE_DATA a{};
        if (!::GetFileAttributesExA(WinPath(leaf).c_str(), GetFileExInfoStandard, &a))
            return -1;
        return long(a.nFileSizeLow);
    }
    // Declared before host, so it is destroyed after it and the host's borrowed pointer stays
    // valid for the host's whole life.
    std::unique_ptr<OpenRecording> rec;
    LocalHost host;
    CScriptedMessageBoxes boxes;
};

TEST_F(SaveSegmentLocalTest, ChoosingChannelsAndMinutes)
{
    Prepare("choose");
    CSaveSegmentDlg dlg(nullptr, &host);
    struct Seen {
        std::string total, start, end, size, key, file, caption;
        bool save, close, saveAll, minutes, keyCode;
    };
    // Each call of look adds one snapshot, so the numbers in the step comments below are indexes
    // into this list.
    std::vector<Seen> seen;
    auto look = [&](HWND h) {
        char title[64] = {};
        ::GetWindowTextA(h, title, sizeof title);
        seen.push_back({ItemText(h, IDC_SEG_TOTAL_TIME), ItemText(h, IDC_SEG_START_MINUTE),
                        ItemText(h, IDC_SEG_END_MINUTE), ItemText(h, IDC_SEG_SIZE), ItemText(h, IDC_SEG_KEY_CODE),
                        ItemText(h, IDC_SEG_FILE_NAME), title, Enabled(h, IDOK), Enabled(h, IDCANCEL),
                        Enabled(h, IDC_SEG_SAVE_ALL), Enabled(h, IDC_SEG_START_MINUTE), Enabled(h, IDC_SEG_KEY_CODE)});
    };
    bool channel3Enabled = true, channel1Enabled = false;
    ModalDriver driver(&dlg, {[&](HWND h) {
        look(h);  // 0: opened
        channel1Enabled = Enabled(h, IDC_SEG_CHANNEL_FIRST);
        channel3Enabled = Enabled(h, IDC_SEG_CHANNEL_FIRST + 2);
        Click(h, IDC_SEG_CHANNEL_FIRST);
        look(h);  // 1: channel 1 ticked
        Click(h, IDC_SEG_CHANNEL_FIRST + 1);
        look(h);  // 2: channels 1 and 2
        TypeAndLeave(h, IDC_SEG_START_MINUTE, "200");
        look(h);  // 3: start above the end: the end minute
        TypeAndLeave(h, IDC_SEG_START_MINUTE, "11");
        TypeAndLeave(h, IDC_SEG_END_MINUTE, "5");
        look(h);  // 4: end below the start: the start minute
        TypeAndLeave(h, IDC_SEG_END_MINUTE, "22");
        look(h);  // 5: minutes 11-22
        Click(h, IDC_SEG_CHANNEL_FIRST);
        Click(h, IDC_SEG_CHANNEL_FIRST + 1);
        look(h);  // 6: no channel again
        Click(h, IDCANCEL);
        return true;
    }});
    EXPECT_EQ(driver.Run(), IDCANCEL);
    // An ASSERT, because the checks below index the list and a step that stopped early would leave
    // it too short.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].caption, "Save Segment");
    EXPECT_EQ(seen[0].total, "0 ~ 56");
    EXPECT_EQ(seen[0].start, "0");
    EXPECT_EQ(seen[0].end, "56");
    EXPECT_EQ(seen[0].size, "0  Byte   ");
    EXPECT_EQ(seen[0].key, recsig::DefaultKeyCode());
    EXPECT_EQ(seen[0].file, WinPath("choose(1).qv2")) << "the recording's own name is taken";
    EXPECT_FALSE(seen[0].save);
    EXPECT_TRUE(seen[0].close);
    EXPECT_FALSE(seen[0].saveAll) << "no Save All in Local Playback";
    EXPECT_FALSE(seen[0].minutes);
    EXPECT_FALSE(seen[0].keyCode);
    EXPECT_TRUE(channel1Enabled);
    EXPECT_FALSE(channel3Enabled) << "only available channels";

    // Channel 1: 300 + 700 + 400 bytes in two blocks.
    EXPECT_EQ(seen[1].size, "1.448  KByte") << 1400 + 3 * 4 + 2 * 32;
    EXPECT_TRUE(seen[1].save);
    EXPECT_TRUE(seen[1].minutes);
    EXPECT_TRUE(seen[1].keyCode);
    EXPECT_FALSE(seen[1].saveAll);
    // The digits after the dot are not a decimal fraction. They match the bytes left over after
    // whole kilobytes, rounded down to a multiple of 32: 1476 is 1024 + 452 and shows 448, 2270 is
    // 2048 + 222 and shows 192, and 1376 is 1024 + 352 and shows 352.
    EXPECT_EQ(seen[2].size, "2.192  KByte") << 2150 + 6 * 4 + 3 * 32;
    EXPECT_EQ(seen[3].start, "56");
    EXPECT_EQ(seen[4].start, "11");
    EXPECT_EQ(seen[4].end, "11");
    EXPECT_EQ(seen[5].end, "22");
    EXPECT_EQ(seen[5].size, "1.352  KByte") << "entries 1-4: " << 1300 + 3 * 4 + 2 * 32;
    // Each index block has an entry of its own in the table, so indexes 0 to 2 are the first
    // segment's frames, 3 is its block and 4 is the frame at minute 22. The range starts at index
    // 1, the frame at minute 3, although minute 11 was typed. Its frames have 200 + 700 + 400 =
    // 1300 bytes.
    EXPECT_EQ(dlg.m_nStartIndex, 1);
    EXPECT_EQ(dlg.m_nEndIndex, 4);
    EXPECT_EQ(seen[6].size, "0  Byte   ");
    EXPECT_FALSE(seen[6].save);
    EXPECT_FALSE(seen[6].minutes);
    EXPECT_FALSE(seen[6].keyCode);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(SaveSegmentLocalTest, SaveWritesACheckedFileOfTheShownSize)
{
    Prepare("save");
    CSaveSegmentDlg dlg(nullptr, &host);
    std::string status, nextName, okText;
    uint32_t estimate = 0;
    int percent = -1;
    ModalDriver driver(&dlg, {[&](HWND h) {
        Click(h, IDC_SEG_CHANNEL_FIRST);
        Click(h, IDC_SEG_CHANNEL_FIRST + 1);
        // Read before Save is clicked, so it is the figure on show at that moment and can be
        // compared with the finished file.
        estimate = dlg.m_nSegmentSize;
        Click(h, IDOK);
        status = ItemText(h, IDC_SEG_STATUS);
        nextName = ItemText(h, IDC_SEG_FILE_NAME);
        okText = ItemText(h, IDOK);
        percent = dlg.m_progress.m_nPercent;
        Click(h, IDCANCEL);
        return true;
    }});
    EXPECT_EQ(driver.Run(), IDCANCEL);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(status, "Completed...");
    EXPECT_EQ(okText, "Save");
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(nextName, WinPath("save(2).qv2")) << "the next free name";
    EXPECT_EQ(host.output, nullptr) << "the output is closed";
    EXPECT_EQ(estimate, 2150u + 6 * 4 + 3 * 32);
    EXPECT_EQ(FileSize("save(1).qv2"), long(estimate)) << "the size shown is the size written";
    EXPECT_EQ(VerifyVerdict("save(1).qv2"), "signature=original");

    // The program's own summary tool agrees.
    const char* bin = std::getenv("OVRIN_BINARY_DIR");
    ASSERT_TRUE(bin);
    // Wine maps drive Z: to the root of the Unix file system, which makes the absolute build path
    // usable in a Windows command line.
    std::string recinfo = std::string("Z:") + bin + "/tools/recinfo/recinfo.exe";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = "\"" + recinfo + "\" \"" + WinPath("save(1).qv2") + "\"";
    std::vector<char> buf(line.begin(), line.end());
    // The copied range leaves out the string's terminator, and CreateProcessA takes a writable
    // buffer that has to end in a zero.
    buf.push_back(0);
    ASSERT_TRUE(::CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    // A value other than 0, so a failed query of the exit code cannot pass for success.
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u) << "recinfo: every signature matches";
}

TEST_F(SaveSegmentLocalTest, RefusalsKeepTheDialogReady)
{
    Prepare("refuse", "11-22-33");
    CSaveSegmentDlg dlg(nullptr, &host);
    bool saveAfterRefusal = false, keyFocused = false;
    std::string statusAfterNothing;
    std::FILE* note = std::fopen(WinPath("refuse-note.qv2").c_str(), "wb");
    ASSERT_TRUE(note);
    std::fputs("not a recording", note);
    std::fclose(note);
    // The answers are queued in the order the boxes will appear: OK for the wrong key code, OK for
    // the file already downloaded, and No to overwriting.
    boxes.Answer(IDOK);
    boxes.Answer(IDOK);
    boxes.Answer(IDNO);
    ModalDriver driver(&dlg, {[&](HWND h) {
        // Nothing ticked: Save does nothing at all.
        ::SendMessageA(h, WM_COMMAND, IDOK, 0);
        // The command was sent straight to the dialog because Save is disabled while no channel is
        // ticked and a click would not get through. An empty status shows that no save began.
        statusAfterNothing = ItemText(h, IDC_SEG_STATUS);
        // The source was signed with another key code than the dialog's default.
        Click(h, IDC_SEG_CHANNEL_FIRST);
        Click(h, IDOK);
        saveAfterRefusal = Enabled(h, IDOK) && Enabled(h, IDCANCEL);
        keyFocused = ::GetFocus() == ::GetDlgItem(h, IDC_SEG_KEY_CODE);
        // The right key code, but the output names the source itself: a complete copy already.
        ::SetDlgItemTextA(h, IDC_SEG_KEY_CODE, "11-22-33");
        ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, WinPath("refuse.qv2").c_str());
        Click(h, IDOK);
        // Another file that exists and is not to be overwritten.
        ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, WinPath("refuse-note.qv2").c_str());
        Click(h, IDOK);
        Click(h, IDCANCEL);
        return true;
    }});
    EXPECT_EQ(driver.Run(), IDCANCEL);
    EXPECT_EQ(statusAfterNothing, "");
    ASSERT_EQ(boxes.calls.size(), 3u);
    EXPECT_STREQ(boxes.calls[0].text, "Unable to save the File!\nConfirm the 'Key Code' value.");
    EXPECT_STREQ(boxes.calls[0].caption, "Warning");
    EXPECT_EQ(boxes.calls[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_TRUE(saveAfterRefusal) << "the controls come back";
    EXPECT_TRUE(keyFocused);
    // This is the name the dialog proposed for the first Save, the one refused for its key code.
    EXPECT_EQ(FileSize("refuse(1).qv2"), -1) << "nothing written";
    EXPECT_STREQ(boxes.calls[1].text, "This file was already downloaded!");
    EXPECT_STREQ(boxes.calls[1].caption, "User Information");
    EXPECT_STREQ(boxes.calls[2].text, "Do you want to overwrite the file?");
    EXPECT_STREQ(boxes.calls[2].caption, "Question");
    EXPECT_EQ(Slurp(UnixTmp() + "/refuse-note.qv2"), "not a recording");
    EXPECT_EQ(VerifyVerdict("refuse.qv2", "11-22-33"), "signature=original") << "the source stays as it was";
}

TEST_F(SaveSegmentLocalTest, NoSpaceOrNoFolderIsRefused)
{
    Prepare("space");
    CSaveSegmentDlg dlg(nullptr, &host);
    bool saveAfterwards = false;
    ModalDriver driver(&dlg, {[&](HWND h) {
        Click(h, IDC_SEG_CHANNEL_FIRST);
        // A drive that does not exist has no free space to offer.
        ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, "Q:\\nowhere\\space.qv2");
        Click(h, IDOK);
        // A folder that does not exist on a drive with room: the file cannot be made.
        ::SetDlgItemTextA(h, IDC_SEG_FILE_NAME, WinPath("no-such-folder\\space.qv2").c_str());
        Click(h, IDOK);
        saveAfterwards = Enabled(h, IDOK) && Enabled(h, IDCANCEL) && Enabled(h, IDC_SEG_FILE_NAME);
        Click(h, IDCANCEL);
        return true;
    }});
    EXPECT_EQ(driver.Run(), IDCANCEL);
    // Both targets would fail when the file is created, so the different texts show that free
    // space is checked first.
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_STREQ(boxes.calls[0].text, "Not available to the disk space!");
    EXPECT_STREQ(boxes.calls[0].caption, "Warning");
    EXPECT_STREQ(boxes.calls[1].text, "Fail to create the file!");
    EXPECT_STREQ(boxes.calls[1].caption, "Error");
    EXPECT_EQ(boxes.calls[1].type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_TRUE(saveAfterwards) << "the controls come back";
}

// In Remote Playback the recorder's index goes, or is replaced, when its connection ends while the dialog is
// open: a reply that comes afterwards ends the save instead of being read against another recording's entries.
TEST_F(SaveSegmentLocalTest, RemoteSaveEndsWhenItsIndexIsGone)
{
    Prepare("swap");
    // The layout is the same as the source's, so the reply would fit this recording's first entry
    // as well. The save can end only because the dialog notices that the index itself is another
    // one.
    ASSERT_TRUE(MakeRecording("swap-other.qv2", kLayout));
    OpenRecording other("swap-other.qv2");
    ASSERT_TRUE(other.ok);
    // The cast gives both elements the same type, without which the type of the braced list could
    // not be deduced.
    for (OpenRecording* after : {&other, static_cast<OpenRecording*>(nullptr)}) {
        SCOPED_TRACE(after ? "replaced" : "gone");
        ::DeleteFileA(WinPath("swap(1).qv2").c_str());
        // Set again in each pass, because the step below leaves the host pointing at the other
        // recording or at nothing.
        host.rec = rec.get();
        host.local = false;
        host.sends = true;
        host.requests = 0;
        CSaveSegmentDlg dlg(nullptr, &host);
        int requestsBefore = 0, requestsAfter = 0;
        std::string status, okText;
        ModalDriver driver(&dlg, {[&](HWND h) {
            Click(h, IDC_SEG_CHANNEL_FIRST);
            Click(h, IDOK);
            requestsBefore = host.requests;
            // The change falls between the request and its reply, while the save is still waiting.
            host.rec = after;
            // The reply to the first request: entry 0, 300 bytes.
            std::vector<uint8_t> reply(12 + 300);
            // Bytes 4 and 5 hold the data length, low byte first: 300 is 0x012C, so they become
            // 0x2C and 0x01. The rest of the 12-byte header stays zero.
            reply[4] = 300 & 0xFF;
            reply[5] = 300 >> 8;
            dlg.OnDownloadData(reply.data());
            requestsAfter = host.requests;
            status = ItemText(h, IDC_SEG_STATUS);
            okText = ItemText(h, IDOK);
            Click(h, IDCANCEL);
            return true;
        }});
        EXPECT_EQ(driver.Run(), IDCANCEL);
        EXPECT_EQ(requestsBefore, 1);
        // Channel 1 has three frames, so a save that carried on would have asked for the next one
        // and raised the count to 2.
        EXPECT_EQ(requestsAfter, 1) << "nothing more is asked";
        EXPECT_EQ(status, "Aborted...");
        EXPECT_EQ(okText, "Save");
        EXPECT_EQ(host.output, nullptr) << "the output is closed";
    }
    EXPECT_TRUE(boxes.calls.empty());
}

}  // namespace
