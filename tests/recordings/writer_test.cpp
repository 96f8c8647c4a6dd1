/*
 * Runs CRecordWriter against real temporary files and reads the results back through CRecordIndex
 * and CCryption. Two ways of saving are covered: copying chosen channels out of a local recording,
 * which makes new signed blocks, and Save All, which takes the source's bytes in pieces and leaves
 * a tail length word if stopped early. A save opens the output, sets bSaving, writes, and ends in
 * FinishSave, which CopyLocalSegment sees to by itself. Host plays the dialog, giving preset
 * answers and recording what the writer asked and reported.
 */
#include "recordings/Cryption.h"
#include "recordings/RecordIndex.h"
#include "recordings/RecordWriter.h"
#include "tests/recordings/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using rectest::Build;
using rectest::Frame;
using rectest::TempFile;

namespace {

struct Host : IRecordWriterHost {
    std::vector<SaveStatus> statuses;
    std::vector<int> percents;
    SaveAnswer continueAnswer = SaveAnswer::Cancel;
    bool overwrite = false;
    // locks goes up and down with LockStep and UnlockStep, so anything but 0 after a save means an
    // unbalanced pair.
    int asked8041 = 0, asked8042 = 0, asked8039 = 0, pumps = 0, locks = 0;
    std::function<void()> onPump;
    void ShowAlreadyDownloaded() override { ++asked8041; }
    // The comma expression counts the question first and then yields the preset answer.
    SaveAnswer AskContinueDownload() override { return ++asked8042, continueAnswer; }
    bool AskOverwrite() override { return ++asked8039, overwrite; }
    void SetPercent(int p) override { percents.push_back(p); }
    void SetStatus(SaveStatus s) override { statuses.push_back(s); }
    void PumpOneMessage() override
    {
        ++pumps;
        // Lets a test act in the middle of a copy, as a click handled by the message pump would.
        if (onPump)
            onPump();
    }
    void LockStep() override { ++locks; }
    void UnlockStep() override { --locks; }
};

struct Source {
    TempFile file{"wsrc"};
    rectest::Built built;
    CRecordIndex index;
    std::FILE* f = nullptr;
    // The file stays open after loading because CopyLocalSegment reads the frames through f.
    explicit Source(const std::vector<std::vector<Frame>>& segs)
    {
        built = Build(segs);
        file.Write(built.bytes);
        f = file.Open();
        const uint32_t last = index.FindLastBlock(f);
        EXPECT_TRUE(last && index.Load(f, last));
    }
};

struct Loaded {
    std::unique_ptr<CRecordIndex> index = std::make_unique<CRecordIndex>();
    bool ok = false;
    bool verified = false;
};

// Does what a reader does: finds the last block from the end of the file, loads the index back
// from it, then checks the signatures. An offset of 0 means no block was found. Verification is
// tried only on a loaded index, so verified stays false when ok is false.
Loaded LoadFile(TempFile& t, const std::string& keyCode)
{
    Loaded l;
    std::FILE* f = t.Open();
    if (!f)
        return l;
    const uint32_t last = l.index->FindLastBlock(f);
    l.ok = last && l.index->Load(f, last);
    if (l.ok) {
        CCryption c;
        l.verified = c.VerifyFile(*l.index, f, keyCode);
    }
    t.Close();
    return l;
}

// The dialog's estimate: frames of ticked channels, 4 bytes each more, 32 per block that gets a frame.
uint32_t Estimate(const CRecordIndex& x, uint16_t channels, int from, int to)
{
    // For channel 0 of kMixed the frames hold 300 + 64 + 1000 + 129 = 1,493 bytes; four frames add
    // 16 and two blocks 64, which makes 1,573. Both ends of the range are included.
    uint32_t bytes = 0, frames = 0, blocks = 0, inBlock = 0;
    for (int i = from; i <= to; ++i) {
        const IndexEntry& e = x.m_pEntries[i];
        if (CRecordIndex::IsBlockEnd(e)) {
            // A segment counts as a block only if a chosen frame was seen in it, so the middle
            // segment of kMixed adds nothing for channel 0.
            blocks += inBlock > 0;
            inBlock = 0;
        } else if (e.channel < 16 && (channels >> e.channel) & 1) {
            bytes += x.Span(i);
            ++frames;
            ++inBlock;
        }
    }
    // A range that stops inside a segment has met no block end for its last frames, yet the writer
    // closes a block for them.
    blocks += inBlock > 0;
    return frames ? bytes + 4 * frames + 32 * blocks : 0;
}

const std::vector<std::vector<Frame>> kMixed = {
    {{0x10, 0, 300}, {0x11, 1, 200}, {0x00, 2, 64}, {0x01, 3, 10}},
    {{0x01, 4, 500}, {0x11, 5, 70}},  // no frame of channel 0
    {{0x90, 6, 1000}, {0x01, 7, 30}, {0x20, 8, 129}},
};

TEST(RecordWriter, LocalCopyOfOneChannelMatchesTheEstimateAndChecks)
{
    Source src(kMixed);
    TempFile out("wout");
    Host host;
    CRecordWriter w(&host);
    w.SetSource(&src.index, src.f);
    w.m_params.wChannels = 0x0001;
    w.m_params.nStartIndex = 0;
    w.m_params.nEndIndex = uint32_t(src.index.m_nEntryCount - 1);
    w.m_params.nTotal = Estimate(src.index, 0x0001, 0, src.index.m_nEntryCount - 1);
    w.m_params.strKeyCode = "0A-0B-0C";
    w.m_params.strFileName = out.path();
    ASSERT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    w.CopyLocalSegment();

    EXPECT_EQ(host.statuses, (std::vector<SaveStatus>{SaveStatus::Saving, SaveStatus::Completed}));
    EXPECT_EQ(host.locks, 0);
    EXPECT_EQ(w.OutputFile(), nullptr);
    const auto bytes = out.ReadAll();
    // The estimate must match to the byte, as the total is set before anything is written.
    EXPECT_EQ(bytes.size(), w.m_params.nTotal);
    EXPECT_EQ(host.percents.back(), 100);
    auto l = LoadFile(out, "0A-0B-0C");
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.verified);
    // Two blocks: the middle segment had nothing of channel 0.
    ASSERT_EQ(l.index->m_nEntryCount, 2 + 1 + 2 + 1);
    // A block end shows as channel 0xFF, flags 0xFF and time 0xFFFF. Its span is 32 bytes plus 4
    // per frame, so 40 for two frames.
    const struct {
        uint8_t ch, fl;
        uint16_t t;
        uint32_t span;
    } expect[] = {
        {0, 0x10, 0, 300},  {0, 0x00, 2, 64},  {0xFF, 0xFF, 0xFFFF, 40},
        {0, 0x90, 6, 1000}, {0, 0x20, 8, 129}, {0xFF, 0xFF, 0xFFFF, 40},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.index->m_pEntries[i].channel, expect[i].ch);
        EXPECT_EQ(l.index->m_pEntries[i].flags, expect[i].fl);
        EXPECT_EQ(l.index->m_pEntries[i].time, expect[i].t);
        EXPECT_EQ(l.index->Span(i), expect[i].span);
    }
    // The frame bytes are the source's.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 300, src.built.bytes.begin()));
    // The next default name skips the file just written.
    const std::string dir = out.path().substr(0, out.path().rfind('/') + 1);
    // Takes off the directory and the four characters of the extension, leaving the name that
    // DefaultFileName has to number.
    const std::string base = out.path().substr(dir.size(), out.path().size() - dir.size() - 4);
    EXPECT_EQ(DefaultFileName(dir, base, "qv2"), dir + base + "(1).qv2");
}

TEST(RecordWriter, RangeWithinTheRecordingAndAbortKeepValidBlocks)
{
    Source src(kMixed);
    TempFile out("wabort");
    Host host;
    CRecordWriter w(&host);
    w.SetSource(&src.index, src.f);
    w.m_params.wChannels = 0x0003;
    w.m_params.nStartIndex = 1;  // from the second frame to the middle of the last segment
    // kMixed has frames at 0-3, 5-6 and 8-10 and block ends at 4, 7 and 11. Entries 1 to 9
    // therefore give three, two and two frames of channels 0 and 1, each group with a block of its
    // own.
    w.m_params.nEndIndex = 9;
    w.m_params.nTotal = Estimate(src.index, 0x0003, 1, 9);
    w.m_params.strKeyCode = "0A-0B-0C";
    w.m_params.strFileName = out.path();
    ASSERT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    w.CopyLocalSegment();
    EXPECT_EQ(out.ReadAll().size(), w.m_params.nTotal);
    auto l = LoadFile(out, "0A-0B-0C");
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.verified);
    EXPECT_EQ(l.index->m_nEntryCount, 4 + 3 + 3);

    // The dialog's Abort arrives while the fourth frame is written: the save closes what it has.
    Host host2;
    CRecordWriter w2(&host2);
    // FinishSave runs here inside CopyLocalSegment, which must then stop without finishing a
    // second time: a single Aborted status is expected. bSaving is cleared first, as that is what
    // marks the save as stopped.
    host2.onPump = [&] {
        if (host2.pumps == 4) {
            w2.m_params.bSaving = false;
            w2.FinishSave();
        }
    };
    w2.SetSource(&src.index, src.f);
    w2.m_params = w.m_params;
    w2.m_params.nStartIndex = 0;
    w2.m_params.nEndIndex = uint32_t(src.index.m_nEntryCount - 1);
    host2.overwrite = true;
    ASSERT_EQ(w2.OpenOutputFile(), 0);
    EXPECT_EQ(host2.asked8039, 1) << "an existing recording of another length is overwritten only on Yes";
    w2.m_params.bSaving = true;
    w2.CopyLocalSegment();
    EXPECT_EQ(host2.statuses, (std::vector<SaveStatus>{SaveStatus::Saving, SaveStatus::Aborted}));
    auto a = LoadFile(out, "0A-0B-0C");
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.verified);
    // The four frames written so far and the block that closes them.
    EXPECT_EQ(a.index->m_nEntryCount, 5);
}

// Channel 0 has only an empty frame before the second segment: a block written there would start at offset 0, which
// no reader takes (the next block's "previous" of 0 reads as "none"), and the saved file would not load.
TEST(RecordWriter, SegmentOfEmptyFramesFirstLeavesALoadableFile)
{
    // Entries 0 and 1 are the first segment's frames and 2 its block end; the second segment takes
    // 3 to 5.
    Source src({{{0x11, 0, 100}, {0x00, 1, 0}}, {{0x00, 2, 50}, {0x01, 3, 20}}});
    TempFile out("wempty");
    Host host;
    CRecordWriter w(&host);
    w.SetSource(&src.index, src.f);
    w.m_params.wChannels = 0x0001;
    w.m_params.nStartIndex = 0;
    w.m_params.nEndIndex = uint32_t(src.index.m_nEntryCount - 1);
    w.m_params.strKeyCode = "0A-0B-0C";
    w.m_params.strFileName = out.path();
    ASSERT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    w.CopyLocalSegment();
    auto l = LoadFile(out, "0A-0B-0C");
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.verified);
    // The empty frame joins the next segment's block.
    ASSERT_EQ(l.index->m_nEntryCount, 3);
    EXPECT_EQ(l.index->m_pEntries[0].time, 1);
    EXPECT_EQ(l.index->Span(0), 0u);
    EXPECT_EQ(l.index->m_pEntries[1].time, 2);
    EXPECT_EQ(l.index->Span(1), 50u);

    // A save of nothing but empty frames writes no block at offset 0, which no reader would take: the file stays
    // empty and the save does not call itself complete.
    TempFile only("wempty1");
    Host host1;
    CRecordWriter w1(&host1);
    w1.SetSource(&src.index, src.f);
    w1.m_params = w.m_params;
    w1.m_params.nEndIndex = 2;  // the first segment and its block end
    // The estimate still counts the empty frame, 0 + 4 + 32 = 36 bytes, while nothing gets
    // written.
    w1.m_params.nTotal = Estimate(src.index, 0x0001, 0, 2);
    w1.m_params.strFileName = only.path();
    ASSERT_EQ(w1.OpenOutputFile(), 0);
    w1.m_params.bSaving = true;
    w1.CopyLocalSegment();
    EXPECT_TRUE(only.ReadAll().empty());
    EXPECT_EQ(host1.statuses, (std::vector<SaveStatus>{SaveStatus::Saving, SaveStatus::Aborted}));
}

TEST(RecordWriter, FullBlockIsClosedBeforeItsSizeWraps)
{
    TempFile out("wbig");
    CRecordWriter w;
    w.m_params.strKeyCode = "11-22-33";
    w.m_params.strFileName = out.path();
    w.m_params.nTotal = 1;
    ASSERT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    const uint8_t byte = 0x42;
    for (int i = 0; i < 16400; ++i) {
        // The offset is left at 0 for each frame, so the writer has to fill in the place in the
        // output itself; otherwise the file would not load with the right spans.
        const IndexEntry e{uint8_t(i % 3), uint8_t(i % 3 == 0 ? 0x10 : 0), uint16_t(i / 200), 0};
        ASSERT_TRUE(w.WriteFrame(&e, &byte, 1));
    }
    w.FinishSave();
    auto l = LoadFile(out, "11-22-33");
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.verified);
    ASSERT_EQ(l.index->m_nEntryCount, 16400 + 2);
    // A block with 16,375 frames takes 28 + 4 * 16,376 = 65,532 bytes. One more frame would make
    // it 65,536, which no longer fits in 16 bits, so entry 16375 is already the block end and the
    // other 25 frames go into a second block.
    EXPECT_TRUE(CRecordIndex::IsBlockEnd(l.index->m_pEntries[16375]));
    EXPECT_EQ(l.index->Span(16375), 28u + 4 * 16376);
}

// Copies the source byte for byte in pieces of 8,192 as a Save All does, stopping after `pieces`.
void SaveAll(Host& host, Source& src, TempFile& out, int pieces, int64_t expectOffset)
{
    CRecordWriter w(&host);
    // No source file is given: the bytes are handed to WriteFrame, and the index alone serves for
    // the tail word.
    w.SetSource(&src.index, nullptr);
    w.m_params.bSaveAll = true;
    w.m_params.nTotal = src.index.m_nFileLength;
    w.m_params.strKeyCode = "00-00-00";
    w.m_params.strFileName = out.path();
    // The result is the offset to write from: 0 for a new file, the end of the copied bytes when
    // continuing, or -1 when no save starts.
    const int64_t at = w.OpenOutputFile();
    ASSERT_EQ(at, expectOffset);
    if (at < 0)
        return;
    w.m_params.bSaving = true;
    for (int i = 0; i < pieces && w.m_params.nWritten < w.m_params.nTotal; ++i) {
        // nWritten doubles as the read position in the source, so a continued copy picks up where
        // the earlier one stopped. The last piece is cut to what is left.
        const uint32_t n = std::min<uint32_t>(8192, w.m_params.nTotal - w.m_params.nWritten);
        ASSERT_TRUE(w.WriteFrame(nullptr, src.built.bytes.data() + w.m_params.nWritten, n));
    }
    // Cleared before FinishSave, in the same order as an abort from the dialog.
    w.m_params.bSaving = false;
    w.FinishSave();
}

TEST(RecordWriter, SaveAllStoppedEarlyLeavesATailAndContinues)
{
    // A segment takes 8 * 4,000 + 32 + 8 * 4 = 32,064 bytes, and five make 160,320. Twelve pieces
    // of 8,192 are 98,304 bytes, which is past the third block's end at 96,192 and short of the
    // fourth's at 128,256.
    std::vector<std::vector<Frame>> segs(5, std::vector<Frame>(8, Frame{0x10, 1, 4000}));
    Source src(segs);
    ASSERT_GT(src.built.bytes.size(), 98304u);
    ASSERT_LT(src.built.blockEnds[0], 98304u);
    TempFile out("wall");

    Host h1;
    SaveAll(h1, src, out, 12, 0);
    EXPECT_EQ(h1.statuses.back(), SaveStatus::Aborted);
    auto copy = out.ReadAll();
    // The 98,304 copied bytes and the four-byte tail word.
    ASSERT_EQ(copy.size(), 98308u);
    EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + 98304, src.built.bytes.begin()));
    auto l = LoadFile(out, "00-00-00");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.index->m_nEntryCount, 9 * 3);  // three whole segments lie in the first 98,304 bytes

    Host h2;
    h2.continueAnswer = SaveAnswer::Yes;
    // Writing resumes over the tail word, so it does not remain in the middle of the finished
    // copy. The 62,016 bytes left take eight pieces, far below the limit of 1000.
    SaveAll(h2, src, out, 1000, 98304);
    EXPECT_EQ(h2.asked8042, 1);
    EXPECT_EQ(h2.statuses.back(), SaveStatus::Completed);
    EXPECT_EQ(out.ReadAll(), src.built.bytes);

    Host h3;
    SaveAll(h3, src, out, 1000, -1);
    EXPECT_EQ(h3.asked8041, 1);

    // Stopped before the first block is whole: not a recording, so only the overwrite question comes.
    std::remove(out.path().c_str());
    Host h4;
    // Two pieces are 16,384 bytes, about half of the first segment, so there is no block to load.
    SaveAll(h4, src, out, 2, 0);
    EXPECT_EQ(LoadFile(out, "00-00-00").ok, false);
    Host h5;
    SaveAll(h5, src, out, 1, -1);
    EXPECT_EQ(h5.asked8039, 1);
    EXPECT_EQ(h5.asked8042, 0);
}

// A recorder's index goes with its connection, which can end while a Save All copy waits for its next piece:
// stopping the copy afterwards still leaves the tail length word, without reading that index again.
TEST(RecordWriter, SaveAllStoppedAfterItsSourceIsGoneKeepsItsTail)
{
    auto src =
        std::make_unique<Source>(std::vector<std::vector<Frame>>(5, std::vector<Frame>(8, Frame{0x10, 1, 4000})));
    const std::vector<uint8_t> bytes = src->built.bytes;
    // Worked out while the index still exists: 98,304 - 96,192 + 4 = 2,116.
    const uint32_t tail = src->index.TailLength(98304);
    ASSERT_NE(tail, 98304u) << "the cut lies past a complete segment";
    TempFile out("wgone");
    Host host;
    CRecordWriter w(&host);
    w.SetSource(&src->index, nullptr);
    w.m_params.bSaveAll = true;
    w.m_params.nTotal = src->index.m_nFileLength;
    w.m_params.strFileName = out.path();
    ASSERT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(w.WriteFrame(nullptr, bytes.data() + w.m_params.nWritten, 8192));
    // Frees the index that SetSource was given, so from here on the writer holds a pointer it must
    // not follow.
    src.reset();
    w.m_params.bSaving = false;
    w.FinishSave();
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back(), SaveStatus::Aborted);
    const auto copy = out.ReadAll();
    ASSERT_EQ(copy.size(), 98308u);
    EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + 98304, bytes.begin()));
    // The word is stored low byte first. The top byte is cast before shifting because a shift by
    // 24 could overflow a signed int.
    EXPECT_EQ(uint32_t(copy[98304] | copy[98305] << 8 | copy[98306] << 16 | uint32_t(copy[98307]) << 24), tail);
}

TEST(RecordWriter, TailWordNeverLooksLikeABlockEnd)
{
    // A cut 0xFFFB bytes after the first block would give a word ending in 0xFFFF.
    Source src({{{0x10, 0, 100}}, {{0x10, 1, 40000}, {0x10, 2, 40000}}});
    // The first block ends at 100 + 36 = 136. The word counts itself, so 0xFFFB + 4 gives 0xFFFF,
    // the value that marks a block end.
    const uint32_t cut = src.built.blockEnds[0] + 0xFFFB;
    ASSERT_EQ(src.index.TailLength(cut) & 0xFFFF, 0xFFFFu);
    TempFile out("wtail");
    Host h1;
    {
        CRecordWriter w(&h1);
        w.SetSource(&src.index, nullptr);
        w.m_params.bSaveAll = true;
        w.m_params.nTotal = src.index.m_nFileLength;
        w.m_params.strFileName = out.path();
        ASSERT_EQ(w.OpenOutputFile(), 0);
        w.m_params.bSaving = true;
        ASSERT_TRUE(w.WriteFrame(nullptr, src.built.bytes.data(), cut));
        w.m_params.bSaving = false;
        w.FinishSave();
    }
    const auto copy = out.ReadAll();
    // One copied byte is given up, which brings the word down to 0xFFFE; a continued save then
    // starts at cut - 1.
    ASSERT_EQ(copy.size(), cut - 1 + 4);
    EXPECT_EQ(copy[copy.size() - 4] | copy[copy.size() - 3] << 8, 0xFFFE);
    auto l = LoadFile(out, "");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.index->m_nEntryCount, 2);

    Host h2;
    h2.continueAnswer = SaveAnswer::Yes;
    SaveAll(h2, src, out, 1000, cut - 1);
    EXPECT_EQ(out.ReadAll(), src.built.bytes);
}

TEST(RecordWriter, ExistingFileIsKeptUnlessOverwriteIsConfirmed)
{
    TempFile out("wexist");
    out.Write({'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c'});
    Host h;
    CRecordWriter w(&h);
    w.m_params.strFileName = out.path();
    // The host's default answer is no, so the open is refused and the nine bytes stay as they
    // were.
    EXPECT_EQ(w.OpenOutputFile(), -1);
    EXPECT_EQ(out.ReadAll().size(), 9u);
    h.overwrite = true;
    EXPECT_EQ(w.OpenOutputFile(), 0);
    w.m_params.nTotal = 0;
    w.FinishSave();
    EXPECT_EQ(out.ReadAll().size(), 0u);
    EXPECT_EQ(h.asked8039, 2);

    CRecordWriter bad(&h);
    // The directory in this path does not exist, so the file cannot be created even though
    // overwriting is allowed.
    bad.m_params.strFileName = out.path() + ".missing-dir/x.qv2";
    EXPECT_EQ(bad.OpenOutputFile(), -1) << "a file that cannot be created starts no save";
}

#ifndef _WIN32
// A file-size limit makes the descriptor writes come back short, as on a full disk.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, since by default SIGXFSZ ends the process;
    // ignored, the write just comes back short or fails. Only the soft limit is lowered, because
    // an ordinary process could not raise the hard one again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the old handler returns, so no write can meet the low
        // limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_;
    void (*old_)(int);
};

TEST(RecordWriter, ShortWriteStopsTheSaveAndKeepsCompleteSegments)
{
    // Segments of two 1000-byte frames: 2040 bytes each with their block.
    Source src(
        {{{0x10, 0, 1000}, {0x10, 1, 1000}}, {{0x10, 2, 1000}, {0x10, 3, 1000}}, {{0x10, 4, 1000}, {0x10, 5, 1000}}});
    // Two whole segments end at 4,080. In the first case the third segment's first frame ends at
    // 5,080 and the second is cut at 5,580; the partial bytes are dropped and a 36-byte block fits
    // behind the first frame. In the second case that block would end at 5,116, past the limit of
    // 5,090, so the file goes back to 4,080.
    const struct {
        const char* what;
        rlim_t limit;
        uint32_t expectEntries;
        uint32_t expectSize;
    } cases[] = {
        {"a frame cut short", 4080 + 1500, 3 + 3 + 2, 4080 + 1000 + 36},
        {"the frame and then its closing block cut short", 4080 + 1010, 3 + 3, 4080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile out("wshort");
        Host h;
        CRecordWriter w(&h);
        w.SetSource(&src.index, src.f);
        w.m_params.wChannels = 1;
        w.m_params.nEndIndex = 8;
        w.m_params.nTotal = 3 * 2040;
        w.m_params.strKeyCode = "0A-0B-0C";
        w.m_params.strFileName = out.path();
        ASSERT_EQ(w.OpenOutputFile(), 0);
        w.m_params.bSaving = true;
        {
            // The limit holds for the whole process, so it covers just the copy and is lifted
            // before the file is read back.
            FileSizeLimit limit(c.limit);
            w.CopyLocalSegment();
        }
        EXPECT_EQ(h.statuses.back(), SaveStatus::Aborted);
        EXPECT_EQ(w.OutputFile(), nullptr);
        EXPECT_EQ(out.ReadAll().size(), c.expectSize);
        auto l = LoadFile(out, "0A-0B-0C");
        ASSERT_TRUE(l.ok);
        EXPECT_TRUE(l.verified);
        EXPECT_EQ(uint32_t(l.index->m_nEntryCount), c.expectEntries);
    }
}
#endif

}  // namespace
