// Bit reader, code tables, prediction, motion vectors and headers, on hand-made bits and streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "decoder/mp4dec_codes.h"
#include "tests/decoder/harness.h"

using namespace mp4test;

namespace {

// A reader with the given bytes loaded from a one-node queue.
struct Loaded {
    explicit Loaded(std::vector<uint8_t> bytes) : data(std::move(bytes))
    {
        std::memset(words, 0xAB, sizeof words);
        mp4dec_reader_attach(&r, words);
        node = {nullptr, nullptr, data.data(), data.data(), (uint32_t)data.size()};
        q = {1, 1, 4, &node, &node, &node, nullptr};
        r.more_pending = 1;
        loaded = mp4dec_load(&r, &q);
    }
    std::vector<uint8_t> data;
    uint32_t words[512];
    mp4dec_packet_node node;
    mp4dec_packet_queue q;
    mp4dec_bitreader r;
    int loaded;
};

std::vector<uint8_t> bits(const char* s)
{
    BitWriter w;
    for (; *s; ++s)
        if (*s == '0' || *s == '1')
            w.put(*s == '1', 1);
    return w.data();
}

// ---- bit reader -------------------------------------------------------------------------------------------

TEST(BitReader, ReadsAcrossWords)
{
    Loaded a({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44});
    EXPECT_EQ(mp4dec_get_bits(&a.r, 32), 0x12345678u);
    EXPECT_EQ(a.r.bits_left, 32);
    mp4dec_get_bits(&a.r, 27);
    EXPECT_EQ(a.r.bits_left, 5);
    EXPECT_EQ(mp4dec_get_bits(&a.r, 32), (0x10u << 27) | (0x11223344u >> 5));
}

TEST(BitReader, StuffingAndMarkers)
{
    Loaded a({0x7F, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(mp4dec_is_resync_marker(&a.r, 0, 1), 1);  // 0x7F, then 17 bits 0...01
    EXPECT_EQ(mp4dec_is_resync_marker(&a.r, 1, 1), 1);  // 17 bits as well for fcode 1
    EXPECT_EQ(mp4dec_is_resync_marker(&a.r, 1, 3), 0);  // 19 bits
    EXPECT_EQ(a.r.bits_left, 32);                       // nothing consumed
    EXPECT_EQ(mp4dec_skip_stuffing(&a.r), 0u);
    EXPECT_EQ(a.r.bits_left, 24);
    Loaded b({0x7E, 0, 0, 0, 0});
    EXPECT_EQ(mp4dec_skip_stuffing(&b.r), 1u);
    Loaded c(bits("101 0111 1"));
    mp4dec_get_bits(&c.r, 3);
    EXPECT_EQ(mp4dec_skip_stuffing(&c.r), 0u);  // 01111 completes the byte
}

TEST(BitReader, MotionMarkerSearch)
{
    Loaded a(bits("101 1 1111 0000 0000 0001 0110"));
    EXPECT_EQ(mp4dec_skip_to_motion_marker(&a.r), 0);
    EXPECT_EQ(mp4dec_get_bits(&a.r, 4), 0x6u);
    Loaded b({0x12, 0x34});
    mp4dec_skip_to_motion_marker(&b.r);
    EXPECT_EQ(mp4dec_past_end(&b.r), 1);  // not found: the search stops at the end of the data
}

TEST(BitReader, StartCodeScanNeedsSixteenBytes)
{
    std::vector<uint8_t> d = {0x00, 0x00, 0x00, 0x01, 0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Loaded a(d);
    EXPECT_EQ(mp4dec_next_start_code(&a.r), 0x000001B6u);
    EXPECT_EQ(a.r.bits_left, 24);  // one 8-bit skip
    d.pop_back();
    Loaded b(d);
    EXPECT_EQ(mp4dec_next_start_code(&b.r), 0u);
}

TEST(BitReader, PastEndIsExact)
{
    Loaded a({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    mp4dec_get_bits(&a.r, 32);
    mp4dec_get_bits(&a.r, 8);
    EXPECT_EQ(mp4dec_past_end(&a.r), 0);
    mp4dec_get_bit(&a.r);
    EXPECT_EQ(mp4dec_past_end(&a.r), 1);
}

TEST(BitReader, NeverReadsBeyondTheWordBuffer)
{
    std::vector<uint8_t> d(2036, 0xFF);
    Loaded a(d);
    EXPECT_EQ(a.loaded, 2036);
    for (int i = 0; i < 2036 / 4; ++i)
        mp4dec_get_bits(&a.r, 32);
    // The two zero words after the load, then the buffer's end: zeros for ever, without touching memory.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(mp4dec_get_bits(&a.r, 32), 0u) << i;
    EXPECT_LE(a.r.next, a.words + 512);
    EXPECT_EQ(mp4dec_past_end(&a.r), 1);
}

TEST(BitReader, LoadsAndGivesBack)
{
    std::vector<uint8_t> d(3000);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = (uint8_t)i;
    Loaded a(d);
    EXPECT_EQ(a.loaded, 2036);
    EXPECT_EQ(a.r.more_pending, 1);
    EXPECT_EQ(a.node.remaining, 3000u - 2036);
    // Mark after 1,000 bytes: giving back returns the bytes after the mark's word.
    for (int i = 0; i < 250; ++i)
        mp4dec_get_bits(&a.r, 32);
    mp4dec_get_bits(&a.r, 12);
    mp4dec_mark(&a.r);
    EXPECT_EQ(mp4dec_give_back(&a.r, &a.q), 2036 - 1004);
    EXPECT_EQ(mp4dec_load(&a.r, &a.q), 3000 - 1004);
    EXPECT_EQ(a.r.more_pending, 0);
    // The rest of the mark's word (12 bits of it were read), then the bytes given back and loaded again.
    EXPECT_EQ(mp4dec_get_bits(&a.r, 20), (((1001u % 256) & 15) << 16) | ((1002u % 256) << 8) | (1003u % 256));
    EXPECT_EQ(mp4dec_get_bits(&a.r, 8), 1004u % 256);
    EXPECT_EQ(mp4dec_get_bits(&a.r, 8), 1005u % 256);
}

TEST(BitReader, ANodeThatExactlyFillsTheBufferLeavesMorePending)
{
    std::vector<uint8_t> a(2036, 1), b(100, 2);
    uint32_t words[512];
    mp4dec_bitreader r;
    mp4dec_reader_attach(&r, words);
    mp4dec_packet_node n2 = {nullptr, nullptr, b.data(), b.data(), 100};
    mp4dec_packet_node n1 = {&n2, nullptr, a.data(), a.data(), 2036};
    n2.prev = &n1;
    mp4dec_packet_queue q = {1, 2, 4, &n1, &n2, &n1, nullptr};
    r.more_pending = 1;
    EXPECT_EQ(mp4dec_load(&r, &q), 2036);
    EXPECT_EQ(r.more_pending, 1);
    for (int i = 0; i < 509; ++i)
        mp4dec_get_bits(&r, 32);
    mp4dec_mark(&r);
    mp4dec_give_back(&r, &q);
    EXPECT_EQ(mp4dec_load(&r, &q), 100);
    EXPECT_EQ(mp4dec_get_bits(&r, 8), 2u);
}

TEST(BitReader, LoadsEveryLengthAtEveryByteOfAWord)
{
    // A first node leaves the word 0-3 bytes full; the second one's bytes go through the whole-word paths and the
    // tail. Every byte reads back in order, and the bytes after the data read as zero.
    for (uint32_t first = 1; first <= 4; ++first)
        for (uint32_t n = 0; n <= 40; ++n) {
            std::vector<uint8_t> a(first), b(n);
            for (uint32_t i = 0; i < first; ++i)
                a[i] = (uint8_t)(0xA0 + i);
            for (uint32_t i = 0; i < n; ++i)
                b[i] = (uint8_t)(37 * i + 11);
            uint32_t words[512];
            std::memset(words, 0xCD, sizeof words);
            mp4dec_bitreader r;
            mp4dec_reader_attach(&r, words);
            mp4dec_packet_node n2 = {nullptr, nullptr, b.data(), b.data(), n};
            mp4dec_packet_node n1 = {&n2, nullptr, a.data(), a.data(), first};
            n2.prev = &n1;
            mp4dec_packet_queue q = {1, 2, 4, &n1, &n2, &n1, nullptr};
            r.more_pending = 1;
            ASSERT_EQ(mp4dec_load(&r, &q), (int)(first + n));
            for (uint32_t i = 0; i < first + n; ++i)
                ASSERT_EQ(mp4dec_get_bits(&r, 8), i < first ? a[i] : b[i - first]) << first << " " << n << " " << i;
            EXPECT_EQ(mp4dec_past_end(&r), 0);
            EXPECT_EQ(mp4dec_get_bits(&r, 32), 0u) << first << " " << n;
            EXPECT_EQ(mp4dec_past_end(&r), 1);
        }
}

TEST(BitReader, MarkInsideThePartialWordKeepsOnlyValidBits)
{
    std::vector<uint8_t> d = {0xAA, 0xBB, 0xCC, 0xDD, 0x12, 0x34};
    Loaded a(d);
    mp4dec_get_bits(&a.r, 32);
    mp4dec_get_bits(&a.r, 4);
    mp4dec_mark(&a.r);
    EXPECT_EQ(mp4dec_give_back(&a.r, &a.q), 0);
    EXPECT_EQ(a.r.mark_bits, 12);
    uint8_t more[] = {0x56, 0x78};
    mp4dec_packet_node n2 = {nullptr, &a.node, more, more, 2};
    a.node.next = &n2;
    a.q.tail = &n2;
    a.q.read_node = &n2;
    a.r.more_pending = 1;
    EXPECT_EQ(mp4dec_load(&a.r, &a.q), 2);
    EXPECT_EQ(mp4dec_get_bits(&a.r, 28), 0x2345678u);
}

// ---- code tables and coefficient blocks -------------------------------------------------------------------

TEST(Texture, IntraDcDifferentials)
{
    struct Case {
        const char* bits;
        int block;
        int value;
        int consumed;
    };
    const Case cases[] = {
        {"010 010", 0, -5, 6},                 // luma size 3 (010), bits 010
        {"010 110", 0, 6, 6},                  // bits 110
        {"011", 0, 0, 3},                      // size 0
        {"11", 4, 0, 2},                       // chroma size 0
        {"00000001 100000000 1", 0, 256, 18},  // size 9: nine bits and a marker
    };
    for (const auto& c : cases) {
        auto d = bits(c.bits);
        d.resize(8, 0);
        Loaded a(d);
        int16_t blk[64] = {};
        ASSERT_EQ(mp4dec_decode_intra_dc(&a.r, c.block, blk), 0) << c.bits;
        EXPECT_EQ(blk[0], c.value) << c.bits;
        EXPECT_EQ(32 - a.r.bits_left, c.consumed) << c.bits;
    }
}

int decode_one(const char* code, int q, int inter, int clamp, int start, int16_t* blk, int short_escape = 0)
{
    auto d = bits(code);
    d.resize(d.size() + 8, 0);
    Loaded a(d);
    return mp4dec_decode_block_vlc(blk, start, q, mp4dec_scan_tables[SCAN_ZIGZAG], &a.r, short_escape, inter, clamp);
}

TEST(Texture, InterDequantisationAndEscapes)
{
    struct Case {
        const char* bits;
        int q, inter, clamp, start, result, pos, value;
    };
    const Case cases[] = {
        {"0111 0", 10, 1, 1, 0, 0, 0, 29},  // last, run 0, level 1: 2*10*1 + 9
        {"0111 1", 10, 1, 1, 0, 0, 0, -29},
        {"0111 0", 7, 1, 1, 0, 0, 0, 21},                                   // 2*7 + 7
        {"0000011 11 1 000000 1 011111111111 1", 31, 1, 1, 0, 0, 0, 2047},  // mode 3, level 2047 clamped
        {"0000011 0 0111 0", 7, 1, 1, 0, 0, 0, 2 * 7 * 4 + 7},              // mode 1: level 1 + LMAX(last 1, run 0) = 4
        {"0000011 10 0111 0", 7, 1, 1, 0, 0, 41, 21},  // mode 2: run 0 + RMAX(last 1, level 1) + 1 = 41
        {"0000011 1 000000 10000000", 3, 1, 1, 0, 0, 0, -(2 * 3 * 128 + 3)},  // short-header escape, level 0x80
        {"0111 1", 5, 0, 1, 0, 0, 0, -1},  // intra table at position 0: the raw level
        // Clamp 2 (before AC prediction): the 16-bit value, 6231, clamped at either end.
        {"0000011 11 1 000000 1 000001100100 1", 31, 1, 2, 0, 0, 0, 2047},
        {"0000011 11 1 000000 1 111110011100 1", 31, 1, 2, 0, 0, 0, -2048},
        {"0000011 11 1 000001 1 000001100100 1", 31, 0, 2, 1, 0, 2, 2047},  // intra, past the DC
    };
    for (const auto& c : cases) {
        int16_t blk[64] = {};
        const bool short_escape = std::string(c.bits).find("0000011 1 ") == 0;
        EXPECT_EQ(decode_one(c.bits, c.q, c.inter, c.clamp, c.start, blk, short_escape), c.result) << c.bits;
        EXPECT_EQ(blk[mp4dec_scan_tables[SCAN_ZIGZAG][c.pos]], c.value) << c.bits;
    }
}

// The reversible escape (last, run, 11-bit level, sign) dequantised as the table blocks are, clamp 2 included.
TEST(Texture, ReversibleEscapeDequantisesAndClamps)
{
    struct Case {
        const char* level;
        int sign, clamp, value;
    };
    const Case cases[] = {
        {"00000000011", 0, 1, 2 * 31 * 3 + 31},
        {"00000000011", 1, 2, -(2 * 31 * 3 + 31)},
        {"00001100100", 0, 2, 2047},  // 6231
        {"00001100100", 1, 2, -2048},
        {"00001100100", 0, 1, 2047},
        {"00001100100", 1, 0, -6231},
    };
    for (const auto& c : cases) {
        const std::string code = std::string("0000 1 1 000000 1 ") + c.level + " 1 0000 " + (c.sign ? "1" : "0");
        auto d = bits(code.c_str());
        d.resize(d.size() + 8, 0);
        Loaded a(d);
        int16_t blk[64] = {};
        EXPECT_EQ(mp4dec_decode_block_rvlc(blk, 0, 31, mp4dec_scan_tables[SCAN_ZIGZAG], &a.r, 0, 1, c.clamp), 0);
        EXPECT_EQ(blk[0], c.value) << c.level << " " << c.sign << " clamp " << c.clamp;
    }
}

// The block decoder reads through a copy of the reader kept in registers: it must leave the reader exactly where
// plain reads of the same codes leave it, across word boundaries and across the end of the word buffer (whose
// last words it reads from memory, and zeros beyond).
TEST(Texture, BlockDecoderLeavesTheReaderWherePlainReadsWould)
{
    // Nine codes "10 s" (run 0, level 1) and "0111 s" (last), 32 bits; the last sign bit may be the zero that
    // follows the end of the buffer.
    const std::string block = "10010110010010110010010110001110";
    const int length = 32;
    for (int word = 505; word <= 511; ++word)
        for (int offset : {0, 1, 5, 17, 31}) {
            const int at = 32 * (word - 505) + offset;
            if (at + length > 7 * 32 + 1)
                continue;
            Loaded a(std::vector<uint8_t>(2036, 0x55));
            const std::string s = (std::string(at, '1') + block + std::string(7 * 32, '0')).substr(0, 7 * 32);
            for (int w = 0; w < 7; ++w)
                a.words[505 + w] = (uint32_t)std::stoul(s.substr(32 * w, 32), nullptr, 2);
            mp4dec_skip_bits(&a.r, 505 * 32 + at);
            mp4dec_bitreader plain = a.r;
            int16_t blk[64] = {};
            ASSERT_EQ(mp4dec_decode_block_vlc(blk, 0, 4, mp4dec_scan_tables[SCAN_ZIGZAG], &a.r, 0, 1, 1), 0);
            for (int i = 0; i < 10; ++i)
                ASSERT_EQ(blk[mp4dec_scan_tables[SCAN_ZIGZAG][i]], (i % 3 == 1) ? -11 : 11) << word << " " << offset;
            mp4dec_skip_bits(&plain, length);
            const uint32_t valid = ~0u << (32 - plain.bits_left);
            EXPECT_EQ(a.r.bits_left, plain.bits_left) << word << " " << offset;
            EXPECT_EQ(a.r.next, plain.next) << word << " " << offset;
            EXPECT_EQ(a.r.cur & valid, plain.cur & valid) << word << " " << offset;
            EXPECT_LE(a.r.next, a.words + 512);
        }
}

// Every TCOEF code of both tables, through the block decoder's own lookups, gives what the code lists say: its
// position after the run, 2Q x level + off(Q) with its sign for an odd and an even Q (the raw level at an intra
// block's position 0), the last flag, and the bits it takes, wherever in the words it lies.
TEST(Texture, EveryCoefficientCodeDecodesToItsMeaning)
{
    using namespace mp4dec_codes;
    for (int inter = 0; inter < 2; ++inter)
        for (int i = 0; i < 102; ++i) {
            const Meaning m = inter ? kTcoefMeaning.inter[i] : kTcoefMeaning.intra[i];
            for (int start : {0, 1})
                for (int q : {4, 7})
                    for (int sign = 0; sign < 2; ++sign)
                        for (int lead : {0, 13, 29}) {
                            BitWriter w;
                            w.put(0x5A5A5A5A, lead);  // its low `lead` bits
                            w.put(kInterCodes[i].code, kInterCodes[i].len);
                            w.put((uint32_t)sign, 1);
                            int taken = kInterCodes[i].len + 1;
                            if (!m.last) {
                                w.put(0x7, 4);  // 0111 0: the last code, run 0, level 1, in both tables
                                w.put(0, 1);
                                taken += 5;
                            }
                            w.put(0, 32);
                            Loaded a(w.data());
                            mp4dec_skip_bits(&a.r, lead);
                            int16_t blk[64] = {};
                            const uint8_t* scan = mp4dec_scan_tables[SCAN_ZIGZAG];
                            const std::string what = std::to_string(inter) + " " + std::to_string(i) + " q" +
                                                     std::to_string(q) + " s" + std::to_string(sign) + " at " +
                                                     std::to_string(start) + "+" + std::to_string(lead);
                            ASSERT_EQ(mp4dec_decode_block_vlc(blk, start, q, scan, &a.r, 0, inter, 1), 0) << what;
                            const int pos = start + m.run;
                            const int off = (q & 1) ? q : q - 1;
                            const int mag = (!inter && pos == 0) ? m.level : 2 * q * m.level + off;
                            EXPECT_EQ(blk[scan[pos]], sign ? -mag : mag) << what;
                            if (!m.last) {
                                EXPECT_EQ(blk[scan[pos + 1]], 2 * q + off) << what;
                            }
                            EXPECT_EQ(32 * (a.r.next - a.words - 1) + (32 - a.r.bits_left), lead + taken) << what;
                        }
        }
}

TEST(Texture, RunPastTheBlockEndsWithOverrun)
{
    // last 0, run 26 (inter code 0101 1010 0? use the escape): mode 3 run 63 then one more coefficient.
    int16_t blk[64] = {};
    EXPECT_EQ(decode_one("0000011 11 0 111111 1 000000000001 1 0000011 11 1 000000 1 000000000001 1", 5, 1, 1, 0, blk),
              2);
    EXPECT_NE(blk[63], 0);
    int16_t blk2[64] = {};
    EXPECT_EQ(decode_one("0000 0000 0", 5, 1, 1, 0, blk2), 1);  // more than 8 leading zeros
}

TEST(Texture, SmallCodes)
{
    struct Case {
        const char* bits;
        int which;  // 0 MCBPC I, 1 MCBPC P, 2 CBPY
        int value, cbpc;
    };
    const Case cases[] = {
        {"1", 0, 3, 0},
        {"0001", 0, 4, 0},
        {"001", 0, 3, 1},
        {"0000 0000 1", 0, 5, 0},
        {"0000 001", 0, 128, 0},
        {"1", 1, 0, 0},
        {"011", 1, 1, 0},
        {"010", 1, 2, 0},
        {"00011", 1, 3, 0},
        {"0000 0000 1", 1, 5, 0},
        // Every P-VOP type with cbpc 0 and 3 (inter+q, intra+q and inter4v also 1 or 2), and no code.
        {"0001 01", 1, 0, 3},
        {"0000 011", 1, 3, 3},
        {"0000 111", 1, 1, 1},
        {"0000 0010 1", 1, 1, 3},
        {"0001 00", 1, 4, 0},
        {"0000 0001 1", 1, 4, 2},
        {"0000 0001 0", 1, 4, 3},
        {"0000 101", 1, 2, 1},
        {"0000 0101", 1, 2, 3},
        {"0000 0000 0", 1, 128, 0},
        {"011", 0, 3, 3},
        {"0000 11", 0, 4, 3},
        {"0000 0000 0", 0, 128, 0},
        {"11", 2, 15, 0},
        {"0011", 2, 0, 0},
        {"000010", 2, 6, 0},
        {"0000 0", 2, 128, 0},
    };
    for (const auto& c : cases) {
        auto d = bits(c.bits);
        d.resize(8, 0);
        Loaded a(d);
        uint8_t cbpc = 99;
        int v = c.which == 0   ? mp4dec_lookup_mcbpc_i(&a.r, &cbpc)
                : c.which == 1 ? mp4dec_lookup_mcbpc_p(&a.r, &cbpc)
                               : mp4dec_lookup_cbpy(&a.r);
        EXPECT_EQ(v, c.value) << c.bits;
        // A code is consumed whole; no code leaves the reader where it was.
        const int length = (int)std::count_if(c.bits, c.bits + std::strlen(c.bits), [](char b) { return b != ' '; });
        EXPECT_EQ(32 - a.r.bits_left, v == 128 ? 0 : length) << c.bits;
        if (c.which < 2 && v != 128) {
            EXPECT_EQ(cbpc, c.cbpc) << c.bits;
        }
    }
}

// ---- prediction and quantiser -------------------------------------------------------------------------------

TEST(Prediction, DcDirectionAndScalers)
{
    mp4dec_pred_entry a = {}, b = {}, c = {};
    a.dc = 100;
    b.dc = 120;
    c.dc = 140;
    int dir = -1;
    EXPECT_EQ(mp4dec_dc_prediction(&a, &b, &c, &dir), 100);  // tie: from the left
    EXPECT_EQ(dir, 1);
    c.dc = 150;
    EXPECT_EQ(mp4dec_dc_prediction(&a, &b, &c, &dir), 150);
    EXPECT_EQ(dir, 0);
    const int luma[][2] = {{1, 8}, {4, 8}, {5, 10}, {8, 16}, {9, 17}, {24, 32}, {25, 34}, {31, 46}};
    for (const auto& l : luma)
        EXPECT_EQ(mp4dec_dc_scaler(l[0], 0), l[1]) << l[0];
    const int chroma[][2] = {{4, 8}, {5, 9}, {24, 18}, {25, 19}, {31, 25}};
    for (const auto& l : chroma)
        EXPECT_EQ(mp4dec_dc_scaler(l[0], 1), l[1]) << l[0];
    EXPECT_TRUE(mp4dec_use_intra_dc_vlc(31, 0));
    EXPECT_FALSE(mp4dec_use_intra_dc_vlc(1, 7));
    EXPECT_TRUE(mp4dec_use_intra_dc_vlc(14, 2));
    EXPECT_FALSE(mp4dec_use_intra_dc_vlc(15, 2));
}

TEST(Prediction, AcPredictionRescalesTheNeighbour)
{
    mp4dec_pred_entry c = {};
    c.qp = 4;
    c.row_ac[0] = 2 * 4 * 3 + 3;  // level 3 at quantiser 4
    c.row_ac[1] = -(2 * 4 * 1 + 3);
    mp4dec_pred_entry a = {};
    a.unavailable = 1;
    // Blocks in the transform's order.
    int16_t blk[64] = {};
    blk[MP4DEC_COEF_AT(0, 1)] = 2 * 6 * 1 + 5;  // level 1 at quantiser 6
    mp4dec_ac_prediction(blk, 0, &a, &c, 6);
    EXPECT_EQ(blk[MP4DEC_COEF_AT(0, 1)], 2 * 6 * (1 + 2) + 5);  // 3 * 4 / 6 = 2
    EXPECT_EQ(blk[MP4DEC_COEF_AT(0, 2)], -(2 * 6 * 1 + 5));     // -1 * 4 / 6 rounds to -1
    int16_t blk2[64] = {};
    blk2[MP4DEC_COEF_AT(1, 0)] = 7;
    mp4dec_ac_prediction(blk2, 1, &a, &c, 6);  // left neighbour unavailable: unchanged
    EXPECT_EQ(blk2[MP4DEC_COEF_AT(1, 0)], 7);

    // Sums past 2047 or -2048 end clamped: 1925 + 12 x (806 / 12) + 5 = 2729, and its negative.
    c.row_ac[2] = 2 * 4 * 100 + 3;
    c.row_ac[3] = -(2 * 4 * 100 + 3);
    int16_t blk3[64] = {};
    blk3[MP4DEC_COEF_AT(0, 3)] = 2 * 6 * 160 + 5;
    blk3[MP4DEC_COEF_AT(0, 4)] = -(2 * 6 * 160 + 5);
    blk3[MP4DEC_COEF_AT(0, 5)] = 2047;  // not predicted: left as it is
    mp4dec_ac_prediction(blk3, 0, &a, &c, 6);
    EXPECT_EQ(blk3[MP4DEC_COEF_AT(0, 3)], 2047);
    EXPECT_EQ(blk3[MP4DEC_COEF_AT(0, 4)], -2048);
    EXPECT_EQ(blk3[MP4DEC_COEF_AT(0, 5)], 2047);
}

TEST(Prediction, DquantClips)
{
    Decoder d(16, 16);
    mp4dec_stream_state* st = d.state();
    const int cases[][3] = {{2, 1, 1}, {30, 3, 31}, {10, 0, 9}, {10, 2, 11}};
    for (const auto& c : cases) {
        st->vop_quant = (uint16_t)c[0];
        std::vector<uint8_t> b = {(uint8_t)(c[1] << 6), 0, 0, 0, 0};
        Loaded a(b);
        mp4dec_apply_dquant(st, &a.r);
        EXPECT_EQ(st->vop_quant, c[2]);
    }
}

// ---- motion vectors ------------------------------------------------------------------------------------------

TEST(Motion, DifferencesAndFailures)
{
    // After `skip` bits; a difference read takes exactly its code, sign and residual: the byte after them follows.
    struct Case {
        const char* bits;
        int f, value, failed, skip;
    };
    const Case cases[] = {
        {"1", 1, 0, 0, 0},
        {"010", 1, 1, 0, 0},
        {"011", 1, -1, 0, 0},
        {"1", 4, 0, 0, 0},                    // a code of 0 has no sign or residual at any f_code
        {"0000001100 0 111", 4, 128, 0, 0},   // motion_code 16, sign 0, residual 7: 15 * 8 + 7 + 1
        {"0000001100 1 010", 4, -123, 0, 0},  // sign 1, residual 2
        // motion_code 32, sign 1, residual 63 at f_code 7, across a word: -(31 * 64 + 63 + 1)
        {"00000000000000000000 000000000010 1 111111", 7, -2048, 0, 20},
        {"0000 0000 0001", 1, 0, 1, 0},  // eleven leading zeros
    };
    for (const auto& c : cases) {
        std::string text = std::string(c.bits) + "10110011";
        auto d = bits(text.c_str());
        d.resize(12, 0);
        Loaded a(d);
        mp4dec_skip_bits(&a.r, c.skip);
        int failed = -1;
        const int v = mp4dec_decode_mvd(&a.r, c.f, &failed);
        EXPECT_EQ(failed, c.failed) << c.bits;
        if (!c.failed) {
            EXPECT_EQ(v, c.value) << c.bits;
            EXPECT_EQ(mp4dec_get_bits(&a.r, 8), 0xB3u) << c.bits;
        } else {
            EXPECT_EQ(a.r.bits_left, 32) << c.bits;
        }
    }
}

// One inter macroblock's vectors from hand-made differences, with the chroma derivation.
TEST(Motion, PredictionWrapAndChroma)
{
    Decoder d(64, 32);
    mp4dec_stream_state* st = d.state();
    st->width = 64;
    st->height = 32;
    mp4dec_reset_predictors(st);
    struct Case {
        int fcode, mbx;
        mp4dec_mv_entry left, up, right;
        const char* diff;  // x then y difference codes
        int x, y, cx;
    };
    const Case cases[] = {
        {1, 0, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, "010 1", 1, 0, 1},    // all invalid: (0, 0) + 1
        {1, 3, {31, 0, 0}, {0, 0, 1}, {0, 0, 1}, "0010 1", 1, 0, 1},  // left only: 31 + 2 wraps to -31
        {1, 1, {4, 0, 0}, {8, 0, 0}, {2, 0, 0}, "1 1", 4, 0, 2},      // median of 4, 8, 2
        {1, 3, {6, 0, 0}, {2, 0, 0}, {0, 0, 1}, "1 1", 2, 0, 1},      // last column: median with (0, 0)
    };
    for (const auto& c : cases) {
        st->vop_fcode_forward = (uint8_t)c.fcode;
        st->mb->mb_x = (uint16_t)c.mbx;
        st->mv_row[0] = c.left;
        st->mv_row[2 * c.mbx + 3] = c.up;
        st->mv_row[2 * c.mbx + 5] = c.right;
        if (c.mbx == 3)
            st->mv_row[2 * 3 + 5] = {0, 0, 1};
        auto b = bits(c.diff);
        b.resize(8, 0);
        Loaded a(b);
        ASSERT_EQ(mp4dec_decode_motion_vectors(&a.r, st, 0), 0) << c.diff;
        if (std::string(c.diff) == "0010 1") {
            EXPECT_EQ(st->mb->block_mv[0][0], -31);  // 31 + 2 wrapped into 6 bits
        } else {
            EXPECT_EQ(st->mb->block_mv[0][0], c.x) << c.diff;
            EXPECT_EQ(st->mb->block_mv[4][0], c.cx) << c.diff;
        }
        EXPECT_EQ(st->mv_row[0].invalid, 0);
    }
}

TEST(Motion, ChromaRounding)
{
    Decoder d(64, 32);
    mp4dec_stream_state* st = d.state();
    st->width = 64;
    st->height = 32;
    st->vop_fcode_forward = 1;
    // One vector: x = 3, 4, 6, -5 give 1, 2, 3, -3 (difference codes from a (0, 0) prediction).
    const char* one[] = {"0001 0 1", "000011 0 1", "0000100 0 1", "0000101 1 1"};
    const int one_x[] = {1, 2, 3, -3};
    for (int i = 0; i < 4; ++i) {
        mp4dec_reset_predictors(st);
        st->mb->mb_x = 0;
        auto b = bits(one[i]);
        b.resize(8, 0);
        Loaded a(b);
        ASSERT_EQ(mp4dec_decode_motion_vectors(&a.r, st, 0), 0);
        EXPECT_EQ(st->mb->block_mv[4][0], one_x[i]) << one[i];
        EXPECT_EQ(st->mb->block_mv[5][0], one_x[i]) << one[i];
    }
}

// ---- reconstruction of inter macroblocks --------------------------------------------------------------------

// A decoder's stream state holding a 48 x 32 reference picture with a recognisable pattern, padded as a P-VOP
// finds it, and the current picture that mp4dec_mc_inter_mb writes.
struct InterPictures {
    static constexpr int W = 48, H = 32, LS = W + 32, CS = LS / 2;
    Decoder d{W, H};
    mp4dec_stream_state* st = d.state();
    InterPictures()
    {
        st->width = W;
        st->height = H;
        std::memcpy(st->mc_kernels, mp4dec_active_kernels.mc, sizeof st->mc_kernels);
        st->vop_rounding_type = 0;
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                st->ref_planes[0].base[(r + 16) * LS + c + 16] = (uint8_t)(r * 7 + c * 3);
        for (int r = 0; r < H / 2; ++r)
            for (int c = 0; c < W / 2; ++c) {
                st->ref_planes[1].base[(r + 8) * CS + c + 8] = (uint8_t)(100 + r * 5 - c);
                st->ref_planes[2].base[(r + 8) * CS + c + 8] = (uint8_t)(30 + r + c * 9);
            }
        mp4dec_pad_reference(st);
        std::memset(st->cur_planes[0].base, 0, (size_t)LS * (H + 32));
        std::memset(st->cur_planes[1].base, 0, (size_t)CS * (H / 2 + 16));
        std::memset(st->cur_planes[2].base, 0, (size_t)CS * (H / 2 + 16));
        // Twice: the same pictures, with the block planes pointing at the reference.
        mp4dec_swap_pictures(st);
        mp4dec_swap_pictures(st);
    }
    void vectors(int mbx, int mby, const int16_t mv[6][2])
    {
        st->mb->mb_x = (uint16_t)mbx;
        st->mb->mb_y = (uint16_t)mby;
        std::memcpy(st->mb->block_mv, mv, sizeof st->mb->block_mv);
    }
    // The reference under unlimited edge extension.
    int ref(int plane, int r, int c) const
    {
        const int w = plane ? W / 2 : W, h = plane ? H / 2 : H, b = plane ? 8 : 16, s = plane ? CS : LS;
        r = std::min(h - 1, std::max(0, r));
        c = std::min(w - 1, std::max(0, c));
        return st->ref_planes[plane].base[(r + b) * s + c + b];
    }
    int cur(int plane, int r, int c) const
    {
        const int b = plane ? 8 : 16, s = plane ? CS : LS;
        return st->cur_planes[plane].base[(r + b) * s + c + b];
    }
};

// The half-sample prediction of one 8 x 8 block from its origin, rounding type 0.
int predicted(const InterPictures& p, int plane, int r0, int c0, int y, int x, int hx, int hy)
{
    const int a = p.ref(plane, r0 + y, c0 + x), b = p.ref(plane, r0 + y, c0 + x + 1),
              c = p.ref(plane, r0 + y + 1, c0 + x), d = p.ref(plane, r0 + y + 1, c0 + x + 1);
    return hx && hy ? (a + b + c + d + 2) >> 2 : hx ? (a + b + 1) >> 1 : hy ? (a + c + 1) >> 1 : a;
}

TEST(Reconstruction, FarVectorsReadTheEdgeAndUncodedBlocksArePurePredictions)
{
    struct Case {
        int mbx, mby, vx, vy, cx, cy;
    };
    // Vectors far beyond every edge read the replicated edge; chroma vectors with half samples reach the last
    // column and row of the border without reading past it.
    // Vectors that just keep every luma block unclamped ((0, -32) at the left and top edges, 16 + 1 half sample
    // at the right and bottom) take the 16 x 16 prediction, one step further the blocks clamped one by one.
    const Case cases[] = {{0, 0, -200, 0, -100, 0},   {0, 0, -32, 0, -16, 1},     {2, 1, 300, 10, 150, 5},
                          {1, 1, 0, -400, 1, -200},   {2, 1, 0, 500, 31, 251},    {1, 0, -1000, -1000, -499, -499},
                          {1, 1, 7, -3, 3, -1},       {2, 1, 47, 33, 63, 63},     {0, 0, -32, -32, -16, -16},
                          {0, 0, -33, -31, -17, -15}, {0, 0, -34, -34, -17, -17}, {2, 1, 17, 17, 9, 9},
                          {2, 1, 18, 16, 9, 8},       {2, 1, 19, 19, 10, 10}};
    const int W = InterPictures::W, H = InterPictures::H;
    for (const Case& c : cases) {
        for (int spread : {0, 3}) {  // one vector, or four (each luma block's moved 3 half samples more)
            InterPictures p;
            int16_t mv[6][2];
            for (int b = 0; b < 6; ++b) {
                mv[b][0] = (int16_t)(b < 4 ? c.vx + spread * b : c.cx);
                mv[b][1] = (int16_t)(b < 4 ? c.vy - spread * b : c.cy);
            }
            p.vectors(c.mbx, c.mby, mv);
            mp4dec_mc_inter_mb(p.st, 0);
            for (int b = 0; b < 6; ++b) {
                const int plane = b < 4 ? 0 : b - 3, n = b < 4 ? 16 : 8, lim = plane ? 8 : 16;
                const int bx = n * c.mbx + (b < 4 ? 8 * (b & 1) : 0), by = n * c.mby + (b < 4 ? 8 * (b >> 1) : 0);
                const int vx = mv[b][0], vy = mv[b][1];
                // Clamping the block's origin into the border keeps within-block offsets.
                const int w = plane ? W / 2 : W, h = plane ? H / 2 : H;
                const int c0 = std::min(w, std::max(-lim, bx + (vx >> 1)));
                const int r0 = std::min(h, std::max(-lim, by + (vy >> 1)));
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        ASSERT_EQ(predicted(p, plane, r0, c0, y, x, vx & 1, vy & 1), p.cur(plane, by + y, bx + x))
                            << "block " << b << " mv " << vx << "," << vy << " at " << x << "," << y;
            }
        }
    }
    // -200 and -32 half-samples (100 and 16 samples left of the picture) predict the same macroblock.
    InterPictures a, b;
    const int16_t mva[6][2] = {{-200, 0}, {-200, 0}, {-200, 0}, {-200, 0}, {-100, 0}, {-100, 0}};
    const int16_t mvb[6][2] = {{-32, 0}, {-32, 0}, {-32, 0}, {-32, 0}, {-16, 0}, {-16, 0}};
    a.vectors(0, 1, mva);
    b.vectors(0, 1, mvb);
    mp4dec_mc_inter_mb(a.st, 0);
    mp4dec_mc_inter_mb(b.st, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(a.ref(0, 16 + y, 0), a.cur(0, 16 + y, x));
            ASSERT_EQ(a.cur(0, 16 + y, x), b.cur(0, 16 + y, x));
        }
}

TEST(Reconstruction, PackedResidualsGoToCodedBlocksOnly)
{
    InterPictures p;
    const int16_t mv[6][2] = {};
    // Blocks 1 and 5 coded: their residuals are packed in coef[0] and coef[64]; 20 clamps at 255 where the
    // prediction is near it, -300 takes Cr to 0.
    for (int i = 0; i < 64; ++i) {
        p.st->mb->coef[i] = 20;
        p.st->mb->coef[64 + i] = -300;
    }
    p.vectors(1, 0, mv);
    mp4dec_mc_inter_mb(p.st, (1 << 1) | (1 << 5));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int pred = p.ref(0, y, 16 + x);
            ASSERT_EQ((x >= 8 && y < 8) ? std::min(255, pred + 20) : pred, p.cur(0, y, 16 + x));
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(p.ref(1, y, 8 + x), p.cur(1, y, 8 + x));
            ASSERT_EQ(0, p.cur(2, y, 8 + x));
        }
}

TEST(Reconstruction, ChromaInterpolationStaysInsideItsPlane)
{
    Decoder d(16, 16);
    mp4dec_stream_state* st = d.state();
    st->width = 16;
    st->height = 16;
    std::memcpy(st->mc_kernels, mp4dec_active_kernels.mc, sizeof st->mc_kernels);
    st->vop_rounding_type = 0;
    const int cs = 24 * 24;
    std::memset(st->ref_planes[1].base, 100, cs);
    std::memset(st->ref_planes[2].base, 0, cs);
    mp4dec_swap_pictures(st);
    mp4dec_swap_pictures(st);
    st->mb->mb_x = st->mb->mb_y = 0;
    for (int b = 0; b < 6; ++b)
        st->mb->block_mv[b][0] = st->mb->block_mv[b][1] = b < 4 ? 0 : 31;
    mp4dec_mc_inter_mb(st, 0);
    // Every sample of the Cb prediction is the replicated edge, none from the row or plane after it.
    const uint8_t* cb = st->cur_planes[1].base + 8 * 24 + 8;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(cb[r * 24 + c], 100) << r << "," << c;
}

// ---- headers and streams ----------------------------------------------------------------------------------

struct Vol {
    int width = 64, height = 32;
    int resolution = 30;
    int verid = 0;  // 0: no object layer identifier
    int interlaced = 0, obmc_disable = 1, quant_type = 0, qpel = 0, ce_disable = 1;
    int resync_disable = 1, data_partitioned = 0, rvlc = 0;
};

int bits_for(int resolution)
{
    int n = 1;
    while (n < 16 && ((resolution - 1) >> n))
        ++n;
    return n;
}

void put_vol(BitWriter& w, const Vol& v)
{
    w.put(0x120, 32);
    w.put(0, 1);
    w.put(1, 8);
    w.put(v.verid ? 1 : 0, 1);
    if (v.verid) {
        w.put(v.verid, 4);
        w.put(1, 3);
    }
    w.put(1, 4);
    w.put(0, 1);
    w.put(0, 2);
    w.put(1, 1);
    w.put(v.resolution, 16);
    w.put(1, 1);
    w.put(0, 1);
    w.put(1, 1);
    w.put(v.width, 13);
    w.put(1, 1);
    w.put(v.height, 13);
    w.put(1, 1);
    w.put(v.interlaced, 1);
    w.put(v.obmc_disable, 1);
    w.put(0, v.verid > 1 ? 2 : 1);
    w.put(0, 1);
    w.put(v.quant_type, 1);
    if (v.quant_type)
        w.put(0, 2);
    if (v.verid > 1)
        w.put(v.qpel, 1);
    w.put(v.ce_disable, 1);
    w.put(v.resync_disable, 1);
    w.put(v.data_partitioned, 1);
    if (v.data_partitioned)
        w.put(v.rvlc, 1);
    if (v.verid > 1)
        w.put(0, 2);
    w.put(0, 1);
    w.stuffing();
}

struct Vop {
    int type = 0, modulo = 0, increment = 1, coded = 1, thr = 0, quant = 4, fcode = 1;
};

void put_vop_header(BitWriter& w, const Vol& vol, const Vop& v)
{
    w.put(0x1B6, 32);
    w.put(v.type, 2);
    for (int i = 0; i < v.modulo; ++i)
        w.put(1, 1);
    w.put(0, 1);
    w.put(1, 1);
    w.put(v.increment, bits_for(vol.resolution));
    w.put(1, 1);
    w.put(v.coded, 1);
    if (!v.coded) {
        w.stuffing();
        return;
    }
    if (v.type == 1)
        w.put(0, 1);
    w.put(v.thr, 3);
    w.put(v.quant, 5);
    if (v.type)
        w.put(v.fcode, 3);
}

// An intra macroblock with no coded block and zero DC differentials (a flat grey picture).
void put_flat_intra_mb(BitWriter& w)
{
    w.put(1, 1);    // MCBPC: intra, cbpc 0
    w.put(0, 1);    // ac_pred_flag
    w.put(0x3, 4);  // CBPY 0
    for (int b = 0; b < 4; ++b)
        w.put(0x3, 3);  // luma DC size 0
    w.put(0x3, 2);
    w.put(0x3, 2);
}

std::vector<uint8_t> flat_stream(const Vol& vol, int vops = 1)
{
    BitWriter w;
    put_vol(w, vol);
    for (int k = 0; k < vops; ++k) {
        Vop v;
        v.increment = k + 1;
        put_vop_header(w, vol, v);
        for (int i = 0; i < vol.width * vol.height / 256; ++i)
            put_flat_intra_mb(w);
        w.stuffing();
    }
    return w.data();
}

TEST(Headers, VolSizesAndTimeBits)
{
    BitWriter w;
    Vol v;
    v.width = 321;
    v.height = 240;
    put_vol(w, v);
    auto d = w.data();
    d.resize(d.size() + 8, 0);
    Loaded a(d);
    Decoder dec(352, 240);
    mp4dec_stream_state st = *dec.state();
    uint8_t cr = 0, cb = 0;
    EXPECT_EQ(mp4dec_parse_vol(&st, &a.r, &cr, &cb), 1);
    EXPECT_EQ(st.width, 336);
    EXPECT_EQ(cr, 15);
    EXPECT_EQ(cb, 0);
    const int res[][2] = {{30, 5}, {1000, 10}, {32, 5}, {1, 1}, {30000, 15}};
    for (const auto& r : res) {
        BitWriter w2;
        Vol v2;
        v2.resolution = r[0];
        put_vol(w2, v2);
        auto d2 = w2.data();
        d2.resize(d2.size() + 8, 0);
        Loaded a2(d2);
        EXPECT_EQ(mp4dec_parse_vol(&st, &a2.r, &cr, &cb), 1);
        EXPECT_EQ(st.time_increment_bits, r[1]) << r[0];
    }
}

TEST(Headers, RefusedLayersLeaveTheStandingOne)
{
    struct Case {
        const char* what;
        Vol vol;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        Vol v;
        change(v);
        cases.push_back({what, v});
    };
    add("obmc", [](Vol& v) { v.obmc_disable = 0; });
    add("interlaced", [](Vol& v) { v.interlaced = 1; });
    add("MPEG quantisation", [](Vol& v) { v.quant_type = 1; });
    add("quarter sample", [](Vol& v) { v.verid = 2, v.qpel = 1; });
    add("complexity estimation", [](Vol& v) { v.ce_disable = 0; });
    add("time resolution 0", [](Vol& v) { v.resolution = 0; });
    add("larger than the buffers", [](Vol& v) { v.width = 96; });
    for (const auto& c : cases) {
        Decoder d(64, 32);
        d.open();
        // An accepted 64x32 layer and a picture; then the refused layer, then a VOP of the standing layer.
        auto good = flat_stream(Vol{}, 1);
        d.decode(good.data(), (uint32_t)good.size());
        ASSERT_EQ(d.last.picture_ready, 1) << c.what;
        BitWriter w;
        put_vol(w, c.vol);
        Vop v;
        v.increment = 2;
        put_vop_header(w, Vol{}, v);
        for (int i = 0; i < 8; ++i)
            put_flat_intra_mb(w);
        w.stuffing();
        auto bad = w.data();
        d.decode(bad.data(), (uint32_t)bad.size());
        EXPECT_EQ(d.last.error, 4u) << c.what;
        EXPECT_EQ(d.state()->width, 64) << c.what;
        EXPECT_EQ(d.state()->vop_time_increment_resolution, 30) << c.what;
        EXPECT_EQ(d.last.picture_ready, 1) << c.what;  // resynchronised onto the VOP of the standing layer
    }
    // Without an accepted layer, a VOP after a refused VOL is not decoded.
    Decoder d(64, 32);
    d.open();
    Vol bad;
    bad.obmc_disable = 0;
    BitWriter w;
    put_vol(w, bad);
    put_vop_header(w, bad, Vop{});
    for (int i = 0; i < 8; ++i)
        put_flat_intra_mb(w);
    w.stuffing();
    auto data = w.data();
    d.decode(data.data(), (uint32_t)data.size());
    EXPECT_EQ(d.last.picture_ready, 0);
    EXPECT_EQ(d.ctx()->parse_state[0], 0);
}

TEST(Headers, FlatIntraPictureAndTimeCommitsOnce)
{
    Decoder d(64, 32);
    d.open();
    BitWriter w;
    Vol vol;
    put_vol(w, vol);
    Vop v;
    v.modulo = 2;
    v.increment = 7;
    put_vop_header(w, vol, v);
    for (int i = 0; i < 8; ++i)
        put_flat_intra_mb(w);
    w.stuffing();
    auto data = w.data();
    // Fed a byte at a time, the header is parsed many times; the seconds count only once.
    std::vector<std::vector<uint8_t>> pics;
    for (size_t i = 0; i < data.size(); ++i) {
        d.decode(&data[i], 1);
        d.collect(&pics);
    }
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(d.state()->modulo_time_seconds, 2u);
    EXPECT_EQ(d.state()->vop_time_count, 2u * 30 + 7);
    EXPECT_EQ(d.state()->vop_time, (2u * 30 + 7) * 1000 / 30);
    for (size_t i = 0; i < 64 * 32; ++i)
        ASSERT_EQ(pics[0][i], 128) << i;
}

TEST(Headers, NotCodedVopKeepsTheReference)
{
    Decoder d(64, 32);
    d.open();
    auto first = flat_stream(Vol{}, 1);
    d.decode(first.data(), (uint32_t)first.size());
    ASSERT_EQ(d.last.picture_ready, 1);
    BitWriter w;
    Vop v;
    v.type = 1;
    v.coded = 0;
    v.increment = 2;
    put_vop_header(w, Vol{}, v);
    auto nc = w.data();
    uint8_t* before = d.state()->ref_planes[0].base;
    d.decode(nc.data(), (uint32_t)nc.size());
    EXPECT_EQ(d.last.picture_ready, 0);
    EXPECT_EQ(d.last.error, 0u);
    EXPECT_EQ(d.state()->ref_planes[0].base, before);
    EXPECT_EQ(d.ctx()->parse_state[0], 1);
}

TEST(Headers, GovAndShortHeaderRefusals)
{
    Decoder d(176, 144);
    mp4dec_stream_state st = *d.state();
    st.time_increment_bits = 5;
    st.vop_time_increment_resolution = 30;
    st.quant_precision = 5;
    BitWriter w;
    w.put(0x1B3, 32);
    w.put(24, 5);  // hours 24
    w.put(0, 6);
    w.put(1, 1);
    w.put(0, 6);
    w.put(0, 2);
    w.stuffing();
    put_vop_header(w, Vol{}, Vop{});
    auto g = w.data();
    g.resize(g.size() + 8, 0);
    Loaded a(g);
    EXPECT_EQ(mp4dec_parse_vop_header(&st, &a.r), 7);
    EXPECT_EQ(st.vop_quant, 4);  // read completely
    struct Case {
        int format, reserved, result;
    };
    const Case cases[] = {{2, 0, 1}, {1, 0, 1}, {4, 0, 7}, {2, 4, 7}, {3, 0, 7}};
    for (const auto& c : cases) {
        BitWriter s;
        s.put(0x20, 22);
        s.put(5, 8);
        s.put(2, 2);
        s.put(0, 3);
        s.put(c.format, 3);
        s.put(0, 1);
        s.put(c.reserved, 4);
        s.put(4, 5);
        s.put(0, 1);
        s.put(0, 1);
        auto b = s.data();
        b.resize(b.size() + 8, 0);
        Loaded l(b);
        mp4dec_stream_state t = *d.state();
        EXPECT_EQ(mp4dec_parse_short_header(&t, &l.r), c.result) << c.format << " " << c.reserved;
    }
    Decoder small(176, 144);
    mp4dec_stream_state t = *small.state();
    BitWriter s;
    s.put(0x20, 22);
    s.put(0, 8);
    s.put(2, 2);
    s.put(0, 3);
    s.put(3, 3);  // CIF into QCIF buffers
    s.put(0, 11);
    auto b = s.data();
    b.resize(b.size() + 8, 0);
    Loaded l(b);
    t.width = 176;
    EXPECT_EQ(mp4dec_parse_short_header(&t, &l.r), 7);
    EXPECT_EQ(t.width, 176);
}

TEST(Headers, StreamClock)
{
    Decoder d(16, 16);
    mp4dec_stream_state* st = d.state();
    st->vop_time_increment_resolution = 30000;
    st->time_base = 5000;
    st->vop_time = 5000;
    st->last_time_product = 0;
    st->vop_time_count = 30000 * 100;
    mp4dec_update_time(5000, 1000, st);
    EXPECT_EQ(st->vop_time, 5000u + 100000);
    // 143.2 s of stream time wrap the 32-bit product; the clock keeps the true difference.
    st->vop_time_count = 30000u * 143 + 6000;
    mp4dec_update_time(st->vop_time, 1000, st);
    const uint32_t expect = 5000 + 100000 + (uint32_t)(1000u * (30000u * 143 + 6000) - 1000u * 30000u * 100) / 30000;
    EXPECT_EQ(st->vop_time, expect);
    EXPECT_EQ(st->vop_time_count, 0u);
    EXPECT_EQ(st->time_base, expect);
    // A caller clock far away resets the stream clock to it.
    st->vop_time_count = 30;
    mp4dec_update_time(expect + 0x7000002u, 1000, st);
    EXPECT_EQ(st->vop_time, expect + 0x7000002u);
}

// A quantiser of 0 is no quantiser (AC prediction would divide by it): every header that sets one refuses it as a
// stream error, and the stream's quantiser never becomes 0.
TEST(Headers, QuantiserZeroIsAStreamError)
{
    // VOP header: the VOP is refused and the decoder resynchronises onto the next one.
    {
        Decoder d(64, 32);
        d.open();
        auto good = flat_stream(Vol{}, 1);
        d.decode(good.data(), (uint32_t)good.size());
        ASSERT_EQ(d.last.picture_ready, 1);
        BitWriter w;
        for (int q : {0, 6}) {
            Vop v;
            v.quant = q;
            v.increment = 2;
            put_vop_header(w, Vol{}, v);
            for (int i = 0; i < 8; ++i)
                put_flat_intra_mb(w);
            w.stuffing();
        }
        auto data = w.data();
        d.decode(data.data(), (uint32_t)data.size());
        EXPECT_EQ(d.last.error, 4u);
        EXPECT_EQ(d.last.picture_ready, 1);  // the VOP after the refused one
        EXPECT_EQ(d.state()->vop_quant, 6);
    }
    // Short video header and video packet header, parsed alone.
    {
        Decoder d(176, 144);
        for (int q : {0, 1}) {
            BitWriter s;
            s.put(0x20, 22);
            s.put(5, 8);
            s.put(2, 2);
            s.put(0, 3);
            s.put(2, 3);
            s.put(0, 5);
            s.put(q, 5);
            s.put(0, 2);
            auto b = s.data();
            b.resize(b.size() + 8, 0);
            Loaded l(b);
            mp4dec_stream_state t = *d.state();
            EXPECT_EQ(mp4dec_parse_short_header(&t, &l.r), q ? 1 : 7) << "short header, quant " << q;
        }
        for (int q : {0, 1}) {
            BitWriter p;
            p.put(1, 17);
            p.put(3, 4);
            p.put(q, 5);
            p.put(0, 1);
            auto b = p.data();
            b.resize(b.size() + 8, 0);
            Loaded l(b);
            mp4dec_stream_state t = *d.state();
            t.resync_marker_length = 17;
            t.mb_number_bits = 4;
            t.next_mb_number = 3;
            EXPECT_EQ(mp4dec_parse_video_packet_header(&t, &l.r), q ? 0 : 1) << "packet header, quant " << q;
        }
    }
    // GOB header of a short-header picture: GQUANT 0 refuses the picture; the same picture with GQUANT 3 decodes.
    for (int gquant : {3, 0}) {
        BitWriter w;
        w.put(0x20, 22);
        w.put(1, 8);
        w.put(2, 2);
        w.put(0, 3);
        w.put(2, 3);  // QCIF: 11 x 9 macroblocks
        w.put(0, 5);  // I picture, no optional mode
        w.put(4, 5);
        w.put(0, 2);
        for (int row = 0; row < 9; ++row) {
            if (row) {
                w.put(1, 17);
                w.put(row, 5);
                w.put(0, 2);
                w.put(row == 4 ? gquant : 4, 5);
            }
            for (int mb = 0; mb < 11; ++mb) {
                w.put(1, 1);    // MCBPC: intra, cbpc 0
                w.put(0x3, 4);  // CBPY 0
                for (int b = 0; b < 6; ++b)
                    w.put(100, 8);
            }
        }
        w.align_zero();
        w.put(0x3F, 22);
        w.align_zero();
        auto data = w.data();
        Decoder d(176, 144);
        d.open();
        d.decode(data.data(), (uint32_t)data.size());
        EXPECT_EQ(d.last.picture_ready, gquant ? 1 : 0) << "GQUANT " << gquant;
        EXPECT_EQ(d.last.error, gquant ? 0u : 4u) << "GQUANT " << gquant;
        EXPECT_EQ(d.state()->vop_quant, 4) << "GQUANT " << gquant;
    }
    // What the fuzzer found: a QCIF layer, then an intra VOP with quantiser 0 whose macroblocks predict their AC
    // coefficients from their neighbours (a division by 2 x the quantiser).
    {
        const std::vector<uint8_t> found = {0x00, 0x00, 0x01, 0x20, 0x00, 0xc4, 0x8d, 0x88, 0x00,
                                            0xcd, 0x05, 0x84, 0x12, 0x14, 0x63, 0x00, 0x00, 0x01,
                                            0xb6, 0x10, 0x60, 0x1e, 0x1e, 0x1e, 0x1e, 0x1e};
        Decoder d(352, 288);
        d.open();
        d.decode(found.data(), (uint32_t)found.size());
        EXPECT_EQ(d.last.error, 4u);
        EXPECT_EQ(d.last.picture_ready, 0);
    }
}

// ---- hand-made streams for what the encoder does not emit ---------------------------------------------------

TEST(Streams, StuffingMacroblocks)
{
    Vol vol;
    auto plain = flat_stream(vol, 1);
    // The same picture with a stuffing code before every macroblock.
    BitWriter w;
    put_vol(w, vol);
    put_vop_header(w, vol, Vop{});
    for (int i = 0; i < 8; ++i) {
        w.put(1, 9);
        put_flat_intra_mb(w);
    }
    w.stuffing();
    auto stuffed = w.data();
    Decoder a(64, 32), b(64, 32);
    a.open();
    b.open();
    auto pa = a.decode_all(plain);
    auto pb = b.decode_all(stuffed);
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_EQ(pa[0], pb[0]);
    EXPECT_EQ(b.errors, 0);
}

TEST(Streams, DcAsFirstCoefficientAboveTheThreshold)
{
    // A differential of +1 in every block, once through the DC size codes (intra_dc_vlc_thr 0) and once as the
    // first coefficient of the intra table (intra_dc_vlc_thr 7): the pictures must agree.
    Vol vol;
    BitWriter t0, t7;
    put_vol(t0, vol);
    put_vol(t7, vol);
    Vop v0, v7;
    v7.thr = 7;
    put_vop_header(t0, vol, v0);
    put_vop_header(t7, vol, v7);
    for (int i = 0; i < 8; ++i) {
        t0.put(1, 1);    // intra, cbpc 0
        t0.put(0, 1);    // ac_pred_flag
        t0.put(0x3, 4);  // CBPY 0
        for (int b = 0; b < 4; ++b)
            t0.put(0x7, 3);  // luma size 1 (11), bit 1
        t0.put(0x5, 3);      // chroma size 1 (10), bit 1
        t0.put(0x5, 3);
        t7.put(0x3, 3);  // intra, cbpc 3
        t7.put(0, 1);
        t7.put(0x3, 2);  // CBPY 15
        for (int b = 0; b < 6; ++b)
            t7.put(0xE, 5);  // last 1, run 0, level 1, sign 0 (0111 0)
    }
    t0.stuffing();
    t7.stuffing();
    Decoder a(64, 32), b(64, 32);
    a.open();
    b.open();
    auto p0 = a.decode_all(t0.data());
    auto p7 = b.decode_all(t7.data());
    ASSERT_EQ(p0.size(), 1u);
    ASSERT_EQ(p7.size(), 1u);
    EXPECT_EQ(p0[0], p7[0]);
    EXPECT_NE(p0[0][0], 128);  // the differentials did change the picture
    EXPECT_EQ(a.errors + b.errors, 0);
}

// A data-partitioned I-VOP of 64x32: DC differentials 0, and in every luma block the coefficients (0, 0, 1) and
// (1, 0, 1) written with the reversible or the ordinary table.
std::vector<uint8_t> partitioned_stream(Vol vol, bool coded)
{
    BitWriter w;
    put_vol(w, vol);
    put_vop_header(w, vol, Vop{});
    for (int i = 0; i < 8; ++i) {
        w.put(1, 1);  // MCBPC intra, cbpc 0
        for (int b = 0; b < 4; ++b)
            w.put(0x3, 3);
        w.put(0x3, 2);
        w.put(0x3, 2);
    }
    w.put(0x6B001, 19);  // dc_marker
    for (int i = 0; i < 8; ++i) {
        w.put(0, 1);  // ac_pred_flag
        if (coded)
            w.put(0x3, 2);  // CBPY 15
        else
            w.put(0x3, 4);  // CBPY 0
    }
    if (coded) {
        for (int i = 0; i < 8 * 4; ++i) {
            if (vol.rvlc) {
                w.put(0x6, 3), w.put(0, 1);  // 110 s: (0, 0, 1)
                w.put(0xB, 4), w.put(1, 1);  // 1011 s: (1, 0, 1), negative
            } else {
                w.put(0x2, 2), w.put(0, 1);  // 10 s
                w.put(0x7, 4), w.put(1, 1);  // 0111 s
            }
        }
    }
    w.stuffing();
    return w.data();
}

TEST(Streams, PartitionedWithoutResyncMarkersAndReversibleCodes)
{
    struct Case {
        const char* what;
        int resync_disable, rvlc;
    };
    const Case cases[] = {
        {"markers on", 0, 0}, {"markers off", 1, 0}, {"reversible", 0, 1}, {"reversible, markers off", 1, 1}};
    std::vector<uint8_t> first;
    for (const auto& c : cases) {
        Vol vol;
        vol.data_partitioned = 1;
        vol.resync_disable = c.resync_disable;
        vol.rvlc = c.rvlc;
        Decoder d(64, 32);
        d.open();
        auto pics = d.decode_all(partitioned_stream(vol, true));
        ASSERT_EQ(pics.size(), 1u) << c.what;
        EXPECT_EQ(d.errors, 0) << c.what;
        if (first.empty())
            first = pics[0];
        EXPECT_EQ(pics[0], first) << c.what;
    }
    // The coefficients reached the picture: it is not flat.
    EXPECT_NE(first, std::vector<uint8_t>(first.size(), 128));
}

TEST(Streams, HeaderExtensionInAVideoPacket)
{
    Vol vol;
    vol.resync_disable = 0;
    BitWriter w;
    put_vol(w, vol);
    put_vop_header(w, vol, Vop{});
    for (int i = 0; i < 8; ++i) {
        if (i == 4) {
            w.stuffing();
            w.put(1, 17);  // resync_marker
            w.put(4, 3);   // macroblock_number (3 bits for 8 macroblocks)
            w.put(6, 5);   // quant_scale
            w.put(1, 1);   // header_extension_code
            w.put(0, 1);   // modulo_time_base
            w.put(1, 1);
            w.put(3, 5);  // vop_time_increment
            w.put(1, 1);
            w.put(0, 2);  // I-VOP
            w.put(0, 3);  // intra_dc_vlc_thr
        }
        put_flat_intra_mb(w);
    }
    w.stuffing();
    Decoder d(64, 32);
    d.open();
    auto pics = d.decode_all(w.data());
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(d.errors, 0);
    EXPECT_EQ(d.state()->vop_time_increment, 3);
    EXPECT_EQ(d.state()->vop_quant, 6);
    for (size_t i = 0; i < 64 * 32; ++i)
        ASSERT_EQ(pics[0][i], 128) << i;
}

TEST(Streams, StretchLongerThanOneLoadEndsInAnError)
{
    // A GOV with 3,000 bytes of user data can never be parsed from one load; the call must end and the VOP after
    // it decode.
    BitWriter w;
    put_vol(w, Vol{});
    w.put(0x1B3, 32);
    w.put(1, 5);
    w.put(2, 6);
    w.put(1, 1);
    w.put(3, 6);
    w.put(0, 2);
    w.stuffing();
    w.put(0x1B2, 32);
    for (int i = 0; i < 3000; ++i)
        w.put(0xAA, 8);
    Vop v;
    put_vop_header(w, Vol{}, v);
    for (int i = 0; i < 8; ++i)
        put_flat_intra_mb(w);
    w.stuffing();
    auto data = w.data();
    Decoder d(64, 32);
    d.open();
    d.decode(data.data(), (uint32_t)data.size());
    EXPECT_EQ(d.last.error, 4u);
    std::vector<std::vector<uint8_t>> pics;
    d.collect(&pics);
    if (pics.empty()) {
        d.decode(nullptr, 0);
        d.collect(&pics);
    }
    EXPECT_EQ(pics.size(), 1u);
}

TEST(Streams, UserDataCutByTheLoadWaitsForMore)
{
    BitWriter w;
    put_vol(w, Vol{});
    // The encoder's own user data after the layer, as ffmpeg writes it.
    w.put(0x1B2, 32);
    for (char c : std::string("Ovrin test"))
        w.put((uint8_t)c, 8);
    put_vop_header(w, Vol{}, Vop{});
    for (int i = 0; i < 8; ++i)
        put_flat_intra_mb(w);
    w.stuffing();
    auto data = w.data();
    for (size_t chunk : {1, 3, 7}) {
        Decoder d(64, 32, 1, 128);
        d.open();
        auto pics = d.decode_all(data, chunk);
        EXPECT_EQ(pics.size(), 1u) << chunk;
        EXPECT_EQ(d.errors, 0) << chunk;
    }
}

TEST(Streams, DquantInsideAPartitionedPacket)
{
    // Every macroblock raises the quantiser by 2 (INTRA+Q); with a DC differential of +1 the DC scaler, and so
    // the picture, follow the running quantiser. Partitioned and plain layouts of the same data must agree.
    auto mb_head = [](BitWriter& w) {
        w.put(0x1, 4);  // MCBPC: intra+q, cbpc 0
    };
    auto dc_codes = [](BitWriter& w) {
        for (int b = 0; b < 4; ++b)
            w.put(0x7, 3);
        w.put(0x5, 3);
        w.put(0x5, 3);
    };
    Vol plain_vol, part_vol;
    part_vol.data_partitioned = 1;
    part_vol.resync_disable = 0;
    BitWriter a, b;
    put_vol(a, plain_vol);
    put_vop_header(a, plain_vol, Vop{});
    for (int i = 0; i < 8; ++i) {
        mb_head(a);
        a.put(0, 1);    // ac_pred_flag
        a.put(0x3, 4);  // CBPY 0
        a.put(3, 2);    // DQUANT +2
        dc_codes(a);
    }
    a.stuffing();
    put_vol(b, part_vol);
    put_vop_header(b, part_vol, Vop{});
    for (int i = 0; i < 8; ++i) {
        mb_head(b);
        b.put(3, 2);
        dc_codes(b);
    }
    b.put(0x6B001, 19);
    for (int i = 0; i < 8; ++i) {
        b.put(0, 1);
        b.put(0x3, 4);
    }
    b.stuffing();
    Decoder da(64, 32), db(64, 32);
    da.open();
    db.open();
    auto pa = da.decode_all(a.data());
    auto pb = db.decode_all(b.data());
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_EQ(pa[0], pb[0]);
    EXPECT_EQ(da.state()->vop_quant, 20);
    EXPECT_EQ(db.state()->vop_quant, 20);
    EXPECT_EQ(da.errors + db.errors, 0);
    EXPECT_NE(pa[0][0], pa[0][16]);  // the first two macroblocks differ through their quantisers
}

}  // namespace
