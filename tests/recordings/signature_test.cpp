/*
 * Exercises the signature of a recording from the digest up to whole files. The first tests drive
 * CCryption directly, reading its state words and bit counters, and check how the key text is put
 * together from a fixed text and a key code. The later ones build a raw recording, send it through
 * CRecordWriter to get signed blocks and let VerifyFile judge the result, whether intact, altered
 * or cut. The fixed text and the default key code are settings the tests share, so a test that
 * replaces them has to put them back.
 */
#include "recordings/Cryption.h"
#include "recordings/RecordIndex.h"
#include "recordings/RecordWriter.h"
#include "recordings/SignatureSettings.h"
#include "tests/recordings/RecordingBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

using rectest::Build;
using rectest::Frame;
using rectest::TempFile;

namespace {

std::string Hex(const uint8_t* p, size_t n)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += d[p[i] >> 4], s += d[p[i] & 15];
    return s;
}

TEST(Cryption, TransformIsTheMd5CompressionFunction)
{
    // One padded block each: MD5("") and MD5("abc").
    const struct {
        std::string msg, md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& c : cases) {
        uint8_t block[64] = {};
        std::memcpy(block, c.msg.data(), c.msg.size());
        // MD5 padding is a 0x80 byte after the message, zeros, then the length in bits from byte
        // 56, low byte first. For "abc" that is 3 * 8 = 24; one length byte is enough up to 31
        // message bytes.
        block[c.msg.size()] = 0x80;
        block[56] = uint8_t(c.msg.size() * 8);
        CCryption md;
        md.InitKey("00-00-00");
        md.MD5Transform(block);
        uint8_t out[16];
        // MD5 prints its state words low byte first, so a plain memory copy gives the right order
        // on a little-endian machine.
        std::memcpy(out, md.m_nState, 16);
        EXPECT_EQ(Hex(out, 16), c.md5) << c.msg;
    }
}

TEST(Cryption, SparseDigestReadsTheFirst64BytesOfEvery512)
{
    struct Range {
        uint32_t from, to;
    };
    // The bit count covers skipped units too: 600 / 64 gives 9 whole units, so 9 * 512 bits,
    // though only units 0 and 8 are digested. The 24 bytes left over are neither counted nor read.
    const struct {
        uint32_t size;
        uint32_t bits;
        std::vector<Range> digested;
    } cases[] = {
        {63, 0, {}},
        {64, 512, {{0, 64}}},
        {100, 512, {{0, 64}}},
        {511, 7 * 512, {{0, 64}}},
        {512, 8 * 512, {{0, 64}}},
        {576, 9 * 512, {{0, 64}, {512, 576}}},
        {600, 9 * 512, {{0, 64}, {512, 576}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> data(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            data[i] = uint8_t(i * 37 + 11);
        auto digest = [&](const std::vector<uint8_t>& d) {
            CCryption md;
            md.InitKey("12-34-56");
            // The second argument counts 64-byte units, not bytes.
            md.MD5Update(d.data(), uint32_t(d.size() / 64));
            EXPECT_EQ(md.m_nBitsLow, c.bits);
            EXPECT_EQ(md.m_nBitsHigh, 0u);
            return std::vector<uint32_t>(md.m_nState, md.m_nState + 4);
        };
        const auto base = digest(data);
        std::set<uint32_t> expected, seen;
        for (const Range& r : c.digested)
            for (uint32_t p = r.from; p < r.to; ++p)
                expected.insert(p);
        // Flipping one bit per position and comparing digests finds the bytes that are read
        // without looking inside MD5Update.
        for (uint32_t p = 0; p < c.size; ++p) {
            auto changed = data;
            changed[p] ^= 0x01;
            if (digest(changed) != base)
                seen.insert(p);
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST(Cryption, BitCountCarriesIntoTheHighWord)
{
    CCryption md;
    md.InitKey("12-34-56");
    // This is 0x200 short of wrapping. Two units add 1,024 bits, 0x400, so the low word ends at
    // 0x200 and one is carried.
    md.m_nBitsLow = 0xFFFFFE00;
    uint8_t block[64] = {};
    md.MD5Update(block, 2);
    EXPECT_EQ(md.m_nBitsLow, 0x200u);
    EXPECT_EQ(md.m_nBitsHigh, 1u);
}

TEST(Cryption, KeyTextTakesThePairsByPosition)
{
    const std::string fixed = recsig::FixedText();
    ASSERT_EQ(fixed.size(), 20u);
    // Characters are taken from positions 0-1, 3-4 and 6-7, whatever stands between them. A lone
    // character goes to the right of its pair and a missing pair becomes two spaces, so the tail
    // is six characters long.
    const struct {
        std::string code, tail;
    } cases[] = {
        {"5A-3C-96", "5A3C96"}, {"AB-C", "AB C  "},    {"", "      "},
        {"A", " A    "},        {"12-34-5", "1234 5"}, {"12x34y56", "123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCryption::KeyText(c.code), fixed + c.tail) << c.code;
}

TEST(SignatureSettings, BuiltInValuesAreDefaultsThatCanBeReplaced)
{
    EXPECT_EQ(recsig::DefaultKeyCode(), recsig::kBuiltInKeyCode);
    EXPECT_TRUE(recsig::IsKeyCode(recsig::kBuiltInKeyCode));
    EXPECT_FALSE(recsig::SetFixedText("too short"));
    EXPECT_FALSE(recsig::SetDefaultKeyCode("5A-3C-9G"));
    EXPECT_FALSE(recsig::SetDefaultKeyCode("5A:3C:96"));
    const std::string other = "Another fixed text!!";
    // The replacement has the required 20 characters. Both settings are put back below because
    // other tests sign and verify with them.
    ASSERT_TRUE(recsig::SetFixedText(other));
    EXPECT_EQ(CCryption::KeyText("01-02-03"), other + "010203");
    ASSERT_TRUE(recsig::SetFixedText(recsig::kBuiltInFixedText));
    ASSERT_TRUE(recsig::SetDefaultKeyCode("ab-cd-ef"));
    EXPECT_EQ(recsig::DefaultKeyCode(), "ab-cd-ef");
    ASSERT_TRUE(recsig::SetDefaultKeyCode(recsig::kBuiltInKeyCode));
}

// A signed recording: the source is built raw, then saved whole through the writer with the key code.
struct Signed {
    TempFile source{"sigsrc"}, out{"sigout"};
    std::vector<uint8_t> bytes;
};

// Returns the files along with the bytes, since the callers rewrite and verify the output file
// afterwards. The end index is inclusive, hence the entry count minus one.
std::unique_ptr<Signed> SignedCopy(const std::vector<std::vector<Frame>>& segs, const std::string& keyCode)
{
    auto s = std::make_unique<Signed>();
    s->source.Write(Build(segs).bytes);
    std::FILE* f = s->source.Open();
    CRecordIndex index;
    const uint32_t last = index.FindLastBlock(f);
    EXPECT_TRUE(last && index.Load(f, last));
    CRecordWriter w;
    w.SetSource(&index, f);
    w.m_params.wChannels = 0xFFFF;
    w.m_params.nEndIndex = uint32_t(index.m_nEntryCount - 1);
    w.m_params.strKeyCode = keyCode;
    w.m_params.strFileName = s->out.path();
    w.m_params.nTotal = 1;
    EXPECT_EQ(w.OpenOutputFile(), 0);
    w.m_params.bSaving = true;
    w.CopyLocalSegment();
    s->bytes = s->out.ReadAll();
    return s;
}

struct Verdict {
    bool ok;
    int failed;
    std::vector<int> times;
};

// Loads the index from the file as it now stands, then verifies. The callback gathers the times of
// the frames passed, and failed stays -1 unless VerifyFile sets it.
Verdict Verify(TempFile& file, const std::string& keyCode)
{
    std::FILE* f = file.Open();
    CRecordIndex index;
    const uint32_t last = index.FindLastBlock(f);
    EXPECT_TRUE(last && index.Load(f, last));
    Verdict v{false, -1, {}};
    CCryption check;
    v.ok = check.VerifyFile(
        index, f, keyCode, [&](int t) { v.times.push_back(t); }, &v.failed);
    file.Close();
    return v;
}

// The low four bits of the first number are the channel, the others flags; time and size follow.
// With a block end after each segment, the index has frames at 0-2, 4-5 and 7, and block ends at
// 3, 6 and 8.
const std::vector<std::vector<Frame>> kSegments = {
    {{0x10, 0, 600}, {0x00, 1, 100}, {0x01, 1, 63}},
    {{0x11, 2, 2000}, {0x00, 3, 512}},
    {{0x10, 4, 576}},
};

TEST(Cryption, SignedFileChecksAndTamperingFails)
{
    auto s = SignedCopy(kSegments, "3F-00-A7");
    const auto ok = Verify(s->out, "3F-00-A7");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.times, (std::vector<int>{0, 1, 1, 2, 3, 4}));

    // One digit off: the keystream differs from the first byte, so the first block already mismatches.
    const auto wrongKey = Verify(s->out, "3F-00-A6");
    EXPECT_FALSE(wrongKey.ok);
    EXPECT_EQ(wrongKey.failed, 3);

    // The signatures of the first two blocks swapped.
    CRecordIndex index;
    std::FILE* f = s->out.Open();
    ASSERT_TRUE(index.Load(f, index.FindLastBlock(f)));
    // Entries 3 and 6 are the first two block ends; the 16 signature bytes lie at the start of a
    // block.
    const uint32_t b0 = index.m_pEntries[3].offset, b1 = index.m_pEntries[6].offset;
    s->out.Close();
    auto swapped = s->bytes;
    std::swap_ranges(swapped.begin() + b0, swapped.begin() + b0 + 16, swapped.begin() + b1);
    s->out.Write(swapped);
    EXPECT_FALSE(Verify(s->out, "3F-00-A7").ok);

    // A digested byte of a frame changed; then a byte that the sparse digest skips.
    auto changed = s->bytes;
    // The first frame is 600 bytes from offset 0, so its digest reads bytes 0-63 and 512-575: byte
    // 10 counts, byte 100 does not.
    changed[10] ^= 0x40;
    s->out.Write(changed);
    EXPECT_FALSE(Verify(s->out, "3F-00-A7").ok);
    changed = s->bytes;
    changed[100] ^= 0x40;
    s->out.Write(changed);
    EXPECT_TRUE(Verify(s->out, "3F-00-A7").ok);
}

TEST(Cryption, DefaultKeyCodeOnBothSidesChecks)
{
    auto s = SignedCopy(kSegments, recsig::DefaultKeyCode());
    EXPECT_TRUE(Verify(s->out, recsig::kBuiltInKeyCode).ok);
}

TEST(Cryption, CutCopyChecksItsCompleteBlocksPastALongTail)
{
    auto s = SignedCopy(kSegments, "3F-00-A7");
    CRecordIndex index;
    std::FILE* f = s->out.Open();
    ASSERT_TRUE(index.Load(f, index.FindLastBlock(f)));
    s->out.Close();
    // Two blocks kept, then more than a read buffer of the partial segment and the tail word.
    const uint32_t cut = index.m_pEntries[7].offset;
    std::vector<uint8_t> copy(s->bytes.begin(), s->bytes.begin() + cut);
    copy.insert(copy.end(), 70000, 0x5A);
    // The tail word includes its own four bytes, so a reader steps back 70,004 from the end of the
    // file to reach the last whole block.
    rectest::Put32(copy, 70000 + 4);
    s->out.Write(copy);
    const auto v = Verify(s->out, "3F-00-A7");
    EXPECT_TRUE(v.ok);
    // The two blocks kept cover 3 + 2 frames.
    EXPECT_EQ(v.times.size(), 5u);
}

}  // namespace
