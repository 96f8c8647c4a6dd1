/*
 * Checks the signatures of a recording by walking its index in file order. InitKey sets up the RC4
 * keystream and the MD5 state; data entries then go through MD5Update, and at a block end entry
 * MD5Final produces the digest that must equal the first 16 bytes stored there. Digest state, bit
 * count and keystream all run on from one segment to the next, so a signature depends on
 * everything before it and no entry can be skipped or checked alone. VerifyFile therefore starts
 * with InitKey on each call.
 */
#include "recordings/Cryption.h"

#include "recordings/RecordFileIO.h"
#include "recordings/RecordIndex.h"
#include "recordings/SignatureSettings.h"

#include <cstring>
#include <vector>

namespace {

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

CCryption::CCryption() { InitKey(recsig::DefaultKeyCode()); }

std::string CCryption::KeyText(const std::string& keyCode)
{
    std::string text = recsig::FixedText();
    // The pairs start at 0, 3 and 6, so the characters at 2 and 5 are skipped as separators:
    // "12-34-56" adds "123456", and "12-3" adds "12", " 3" and two blanks.
    for (size_t start : {size_t(0), size_t(3), size_t(6)}) {
        const std::string pair = start < keyCode.size() ? keyCode.substr(start, 2) : std::string();
        text += std::string(2 - pair.size(), ' ') + pair;
    }
    return text;
}

void CCryption::InitKey(const std::string& keyCode)
{
    const std::string key = KeyText(keyCode);
    RC4KeySetup(&m_rc4, reinterpret_cast<const uint8_t*>(key.data()), static_cast<int>(key.size()));
    m_nState[0] = 0x67452301;
    m_nState[1] = 0xEFCDAB89;
    m_nState[2] = 0x98BADCFE;
    m_nState[3] = 0x10325476;
    m_nBitsLow = 0;
    m_nBitsHigh = 0;
}

void CCryption::MD5Transform(const uint8_t block[64])
{
    uint32_t x[16];
    std::memcpy(x, block, 64);  // little-endian words
    uint32_t a = m_nState[0], b = m_nState[1], c = m_nState[2], d = m_nState[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each round of 16 steps has its own mixing function and order of message words; step 17,
        // for example, takes word (5 * 17 + 1) % 16 = 6.
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const uint32_t t = d;
        d = c;
        c = b;
        // The sums rely on unsigned wrap-around, as MD5 adds modulo 2^32.
        b = b + Rotl(a + f + kSine[i] + x[g], kShift[i / 16][i % 4]);
        a = t;
    }
    m_nState[0] += a;
    m_nState[1] += b;
    m_nState[2] += c;
    m_nState[3] += d;
}

void CCryption::MD5Update(const uint8_t* data, uint32_t blocks)
{
    // The length counts all blocks, digested or not: 20 blocks add 10240 bits, yet only those at
    // bytes 0, 512 and 1024 are transformed. The sum is made in 64 bits so that the low half
    // carries into the high half.
    const uint64_t bits = (uint64_t(m_nBitsHigh) << 32 | m_nBitsLow) + 512 * uint64_t(blocks);
    m_nBitsLow = static_cast<uint32_t>(bits);
    m_nBitsHigh = static_cast<uint32_t>(bits >> 32);
    // Only the first 64 bytes of every 512 are read; the rest count in the length alone.
    for (uint64_t at = 0; at < 64 * uint64_t(blocks); at += 512)
        MD5Transform(data + at);
}

void CCryption::MD5Final(uint8_t out[16])
{
    uint8_t pad[64] = {0x80};
    // The length must be copied before MD5Update, which adds the padding block's own 512 bits to
    // the count. Data comes in whole blocks, so the padding is always exactly one block.
    std::memcpy(pad + 56, &m_nBitsLow, 4);
    std::memcpy(pad + 60, &m_nBitsHigh, 4);
    MD5Update(pad, 1);
    std::memcpy(out, m_nState, 16);
    // Takes the next 16 keystream bytes, so calls must match the file's signatures one for one.
    RC4Crypt(&m_rc4, out, 16);
}

bool CCryption::VerifyFile(const CRecordIndex& index, std::FILE* file, const std::string& keyCode,
                           const Progress& progress, int* failedEntry)
{
    InitKey(keyCode);
    const int fd = recio::FileNo(file);
    if (!index.m_pEntries || index.m_nEntryCount < 1 || recio::Seek(fd, 0) != 0)
        return false;
    std::vector<uint8_t> buffer(65536);
    for (int32_t i = 0; i < index.m_nEntryCount; ++i) {
        const IndexEntry& e = index.m_pEntries[i];
        // The last entry's end is read from the element after it, so the array must hold
        // m_nEntryCount + 1 entries. The offsets give only lengths; reading itself runs on from
        // the start of the file.
        const uint32_t from = e.offset, to = index.m_pEntries[i + 1].offset;
        if (to < from)
            return false;
        const uint32_t span = to - from;
        // A block followed by the partial segment of a cut copy can be longer than the buffer: only its first
        // bytes are needed, but the position still moves past all of it.
        const uint32_t want = span < buffer.size() ? span : uint32_t(buffer.size());
        uint32_t got = 0;
        while (got < want) {
            const int r = recio::Read(fd, buffer.data() + got, want - got);
            if (r <= 0)
                break;
            got += uint32_t(r);
        }
        // Clears what the previous entry left behind, so a file that ends early is checked against
        // zeros and not against old data.
        std::memset(buffer.data() + got, 0, want - got);
        if (span > want)
            recio::SeekBy(fd, int64_t(span - want));
        if (CRecordIndex::IsBlockEnd(e)) {
            uint8_t digest[16];
            MD5Final(digest);
            if (span < 16 || std::memcmp(digest, buffer.data(), 16) != 0) {
                // Set only for a missing or different signature; the other failures leave it
                // untouched.
                if (failedEntry)
                    *failedEntry = i;
                return false;
            }
        } else {
            if (span > buffer.size())
                return false;  // no frame is that large; the index does not describe this file
            // Bytes after the last whole block are neither digested nor counted: a span of 1000
            // gives 15 blocks, or 960 bytes.
            MD5Update(buffer.data(), span / 64);
            if (progress)
                progress(e.time);
        }
    }
    return true;
}
