// The program's reader, checker and writer against the independent Python fixture tool, both ways.
#include "recordings/Cryption.h"
#include "recordings/RecordIndex.h"
#include "recordings/RecordWriter.h"
#include "recordings/SignatureSettings.h"
#include "tests/recordings/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>

using rectest::TempFile;

namespace {

// The status is the exit code, or -1 when the tool could not be started or did not exit normally.
struct PyRun {
    int status;
    std::string out;
};

// The arguments go through the shell, so callers quote paths and JSON themselves. The script is
// found under OVRIN_SOURCE_DIR, or under the working directory when that is not set.
PyRun Python(const std::string& args)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    const std::string cmd = std::string("python3 '") + (src ? src : ".") + "/tools/recfixture/recfixture.py' " + args;
    PyRun r{-1, {}};
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // The pipe is read to its end before pclose, so a long output cannot leave the tool blocked on
    // a full pipe. Standard error is not captured.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Splits at the first '=' and skips lines without one; a repeated key keeps its last value.
std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            m[line.substr(0, eq)] = line.substr(eq + 1);
    return m;
}

// A frame as the index block stores it: the low four bits of cf are the channel, 0x40 adds 16 to
// it, and the high four bits are the flags.
struct Stored {
    uint8_t cf, time;
    uint16_t size;
};
using Segments = std::vector<std::vector<Stored>>;

// Wraps the JSON in single quotes for the shell, which works because the text itself contains
// none. A negative cut leaves the key out, so the tool makes a whole file.
std::string LayoutJson(const Segments& segs, int seed, long cut = -1)
{
    std::ostringstream s;
    s << "{\"seed\": " << seed << ", \"segments\": [";
    for (size_t i = 0; i < segs.size(); ++i) {
        s << (i ? ", " : "") << "[";
        // A uint8_t would be streamed as a character, hence the casts to int.
        for (size_t k = 0; k < segs[i].size(); ++k)
            s << (k ? ", " : "") << "[" << int(segs[i][k].cf) << ", " << int(segs[i][k].time) << ", " << segs[i][k].size
              << "]";
        s << "]";
    }
    s << "]";
    if (cut >= 0)
        s << ", \"cut\": " << cut;
    s << "}";
    return "'" + s.str() + "'";
}

const Segments kSegs = {
    {{0x10, 0, 700}, {0x01, 1, 64}, {0x91, 1, 1200}, {0x45, 2, 30}},
    {{0x12, 3, 5000}, {0x02, 4, 511}, {0x30, 5, 512}},
    {{0x10, 6, 576}, {0x11, 7, 600}},
};

struct Opened {
    std::unique_ptr<CRecordIndex> index = std::make_unique<CRecordIndex>();
    std::FILE* f = nullptr;
    bool ok = false;
};

Opened OpenRecording(TempFile& t)
{
    Opened o;
    o.f = t.Open();
    const uint32_t last = o.index->FindLastBlock(o.f);
    o.ok = last && o.index->Load(o.f, last);
    return o;
}

TEST(Interop, PythonRecordingLoadsAndChecksHere)
{
    TempFile file("py");
    const PyRun made = Python("make '" + file.path() + "' --key-code 7E-01-C4 --layout " + LayoutJson(kSegs, 3));
    ASSERT_EQ(made.status, 0) << made.out;
    auto o = OpenRecording(file);
    ASSERT_TRUE(o.ok);
    const CRecordIndex& x = *o.index;
    ASSERT_EQ(x.m_nEntryCount, 4 + 1 + 3 + 1 + 2 + 1);
    uint32_t offset = 0;
    int i = 0;
    for (const auto& seg : kSegs) {
        for (const Stored& s : seg) {
            SCOPED_TRACE(i);
            EXPECT_EQ(x.m_pEntries[i].offset, offset);
            EXPECT_EQ(x.m_pEntries[i].time, s.time);
            EXPECT_EQ(x.m_pEntries[i].flags, s.cf & 0xF0);
            EXPECT_EQ(x.m_pEntries[i].channel, (s.cf & 0x0F) + (s.cf & 0x40 ? 16 : 0));
            offset += s.size;
            ++i;
        }
        EXPECT_TRUE(CRecordIndex::IsBlockEnd(x.m_pEntries[i]));
        EXPECT_EQ(x.m_pEntries[i].offset, offset);
        // Skips the block: the header and one stored entry per frame plus the end entry. The first
        // segment has 1994 bytes of frames and a block of 28 + 4 x 5 = 48, so the next one starts
        // at 2042.
        offset += 28 + 4 * uint32_t(seg.size() + 1);
        ++i;
    }
    EXPECT_EQ(x.m_nFileLength, offset);
    EXPECT_EQ(x.GetChannelMask(), 0x0007);

    CCryption check;
    int failed = -1;
    EXPECT_TRUE(check.VerifyFile(x, o.f, "7E-01-C4"));
    EXPECT_FALSE(check.VerifyFile(x, o.f, "7E-01-C5", {}, &failed));
    // A failure is reported as the table entry of the block's end: the first block has frames 0 to
    // 3 and its end at 4.
    EXPECT_EQ(failed, 4);
}

TEST(Interop, PythonCutCopyShowsItsWholeBlocksOnly)
{
    // 100 bytes into the last segment, and one cut whose plain word would end in 0xFFFF.
    TempFile file("pycut");
    const Segments big = {{{0x10, 0, 100}}, {{0x10, 1, 40000}, {0x10, 2, 40000}}};
    const long afterFirst = 100 + 28 + 8;  // the first segment with its block
    // For the second cut the word would be 0xFFFB + 4 = 0xFFFF, stored as FF FF 00 00, which
    // begins like an end entry. A reader that trusted it would take the tail for a block.
    for (long cut : {afterFirst + 100, afterFirst + 0xFFFB}) {
        SCOPED_TRACE(cut);
        const PyRun made = Python("make '" + file.path() + "' --layout " + LayoutJson(big, 5, cut));
        ASSERT_EQ(made.status, 0) << made.out;
        auto o = OpenRecording(file);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.index->m_nEntryCount, 2);
        CCryption check;
        EXPECT_TRUE(check.VerifyFile(*o.index, o.f, recsig::DefaultKeyCode()));
    }
}

TEST(Interop, WrittenHereChecksInPython)
{
    TempFile src("pysrc"), out("cxxout");
    ASSERT_EQ(Python("make '" + src.path() + "' --key-code 00-11-22 --layout " + LayoutJson(kSegs, 9)).status, 0);
    auto o = OpenRecording(src);
    ASSERT_TRUE(o.ok);
    CRecordWriter w;
    w.SetSource(o.index.get(), o.f);
    // Bits 0 and 2 let through one frame of the first segment, three of the second and one of the
    // third, which gives the 5 frames in 3 blocks expected below.
    w.m_params.wChannels = 0x0005;  // channels 0 and 2
    w.m_params.nEndIndex = uint32_t(o.index->m_nEntryCount - 1);
    w.m_params.nTotal = 1;
    w.m_params.strKeyCode = "A0-B1-C2";
    w.m_params.strFileName = out.path();
    ASSERT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    w.CopyLocalSegment();

    const PyRun ok = Python("verify '" + out.path() + "' --key-code A0-B1-C2");
    EXPECT_EQ(ok.status, 0) << ok.out;
    auto kv = KeyValues(ok.out);
    EXPECT_EQ(kv["blocks"], "3");
    EXPECT_EQ(kv["frames"], "5");
    EXPECT_EQ(kv["channels"], "0:3/3 2:2/1");  // 0x45 is channel 21
    EXPECT_EQ(kv["signature"], "original");
    const PyRun bad = Python("verify '" + out.path() + "' --key-code A0-B1-C3");
    EXPECT_EQ(bad.status, 1) << bad.out;
    // One frame of the first segment was kept, so its block end is entry 1 of the new file.
    EXPECT_EQ(KeyValues(bad.out)["failed_entry"], "1");

    // A block closed at its frame limit, and the default key code on both sides.
    struct Overwrite : IRecordWriterHost {
        // The output still holds the first save, so the second writer needs a host that agrees to
        // replace it.
        bool AskOverwrite() override { return true; }
    } host;
    CRecordWriter m(&host);
    m.m_params.strKeyCode = recsig::DefaultKeyCode();
    m.m_params.strFileName = out.path();
    m.m_params.nTotal = 1;
    ASSERT_EQ(m.OpenOutputFile(), 0);
    m.m_params.bSaving = true;
    const uint8_t data[70] = {1, 2, 3};
    // A block holds at most 16375 frames, because its size has to fit 16 bits. With 16380 the
    // writer has to close a block by itself and start another.
    for (int i = 0; i < 16380; ++i) {
        // Dividing by 100 keeps the time at 163 or less, within the one byte an index entry stores
        // for it.
        const IndexEntry e{uint8_t(i & 1), 0x10, uint16_t(i / 100), 0};
        ASSERT_TRUE(m.WriteFrame(&e, data, i % 7 ? 10 : 70));
    }
    // The frames since the last closed block get their index block here; without it the file would
    // end in data that no block covers.
    m.FinishSave();
    const PyRun big = Python("verify '" + out.path() + "'");
    EXPECT_EQ(big.status, 0) << big.out;
    EXPECT_EQ(KeyValues(big.out)["blocks"], "2");
    EXPECT_EQ(KeyValues(big.out)["frames"], "16380");
}

TEST(Interop, SaveAllCutHereReadsInPython)
{
    TempFile src("pyall"), out("cxxall");
    const Segments big = {{{0x10, 0, 100}}, {{0x10, 1, 40000}, {0x10, 2, 40000}}};
    ASSERT_EQ(Python("make '" + src.path() + "' --layout " + LayoutJson(big, 2)).status, 0);
    auto o = OpenRecording(src);
    ASSERT_TRUE(o.ok);
    const auto bytes = src.ReadAll();
    // 136 is where the first segment's block ends, 100 + 28 + 8. The first cut is the one whose
    // plain word would read as 0xFFFF.
    for (uint32_t cut : {136u + 0xFFFBu, 136u + 5000u}) {
        SCOPED_TRACE(cut);
        // These writers have no host to agree to an overwrite, so the file of the previous round
        // has to go first.
        std::remove(out.path().c_str());
        CRecordWriter w;
        w.SetSource(o.index.get(), nullptr);
        w.m_params.bSaveAll = true;
        w.m_params.nTotal = o.index->m_nFileLength;
        w.m_params.strFileName = out.path();
        ASSERT_EQ(w.OpenOutputFile(), 0);
        w.m_params.bSaving = true;
        // A null entry marks raw bytes of a whole-file copy, which are not indexed as a frame.
        ASSERT_TRUE(w.WriteFrame(nullptr, bytes.data(), cut));
        w.m_params.bSaving = false;
        w.FinishSave();
        const PyRun r = Python("verify '" + out.path() + "'");
        EXPECT_EQ(r.status, 0) << r.out;
        auto kv = KeyValues(r.out);
        EXPECT_EQ(kv["blocks"], "1");
        EXPECT_EQ(kv["partial"], std::to_string(out.ReadAll().size() - 136));
        // Normally the 4-byte word follows the data. For the awkward cut the file is one byte
        // shorter, so the tail measures 0xFFFE and its word cannot pass for an end entry.
        EXPECT_EQ(out.ReadAll().size(), cut == 136u + 0xFFFBu ? cut + 3 : cut + 4);
    }
}

}  // namespace
