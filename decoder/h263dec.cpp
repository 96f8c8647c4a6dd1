// Baseline H.263 frame decoder. Parsing runs one macroblock ahead of reconstruction, so that an error in a
// macroblock drops it before any of its pixels are written.
#include "decoder/h263dec.h"

#include "decoder/recon.h"

#include <cstdlib>
#include <cstring>

namespace {

// ---- Code tables ---------------------------------------------------------------------------------------

struct Code {
    uint16_t bits;
    uint8_t len;
    uint16_t value;
};

struct Vlc {
    uint16_t value;
    uint8_t len;
};

// The code tables keep their hand layout (rows as the standard prints them).
// clang-format off
// MCBPC of INTRA pictures: (CBPC << 4) | type.
constexpr Code kMcbpcIntra[] = {
    {0b1, 1, 0x03},      {0b001, 3, 0x13},    {0b010, 3, 0x23},    {0b011, 3, 0x33},
    {0b0001, 4, 0x04},   {0b000001, 6, 0x14}, {0b000010, 6, 0x24}, {0b000011, 6, 0x34},
};

// MCBPC of INTER pictures.
constexpr Code kMcbpcInter[] = {
    {0b1, 1, 0x00},          {0b0011, 4, 0x10},      {0b0010, 4, 0x20},      {0b000101, 6, 0x30},
    {0b011, 3, 0x01},        {0b0000111, 7, 0x11},   {0b0000110, 7, 0x21},   {0b000000101, 9, 0x31},
    {0b010, 3, 0x02},        {0b0000101, 7, 0x12},   {0b0000100, 7, 0x22},   {0b00000101, 8, 0x32},
    {0b00011, 5, 0x03},      {0b00000100, 8, 0x13},  {0b00000011, 8, 0x23},  {0b0000011, 7, 0x33},
    {0b000100, 6, 0x04},     {0b000000100, 9, 0x14}, {0b000000011, 9, 0x24}, {0b000000010, 9, 0x34},
};

// CBPY by the INTRA pattern it codes; the table value is the INTER pattern (INTRA XOR 15).
constexpr uint16_t inter_cbpy(int intra) { return static_cast<uint16_t>(15 - intra); }
// Held as INTER patterns, so h263dec_decode_macroblocks flips them back with XOR 15 for INTRA. The
// code 11 holds 0: no luma block coded in an INTER macroblock, all four in an INTRA one.
constexpr Code kCbpy[] = {
    {0b0011, 4, inter_cbpy(0)},   {0b00101, 5, inter_cbpy(1)},  {0b00100, 5, inter_cbpy(2)},
    {0b1001, 4, inter_cbpy(3)},   {0b00011, 5, inter_cbpy(4)},  {0b0111, 4, inter_cbpy(5)},
    {0b000010, 6, inter_cbpy(6)}, {0b1011, 4, inter_cbpy(7)},   {0b00010, 5, inter_cbpy(8)},
    {0b000011, 6, inter_cbpy(9)}, {0b0101, 4, inter_cbpy(10)},  {0b1010, 4, inter_cbpy(11)},
    {0b0100, 4, inter_cbpy(12)},  {0b1000, 4, inter_cbpy(13)},  {0b0110, 4, inter_cbpy(14)},
    {0b11, 2, inter_cbpy(15)},
};

// MVD magnitude codes 1..32 (half samples); a sign bit follows each.
constexpr Code kMvdMagnitude[] = {
    {1, 2, 1},    {1, 3, 2},    {1, 4, 3},    {3, 6, 4},    {5, 7, 5},    {4, 7, 6},    {3, 7, 7},
    {11, 9, 8},   {10, 9, 9},   {9, 9, 10},   {17, 10, 11}, {16, 10, 12}, {15, 10, 13}, {14, 10, 14},
    {13, 10, 15}, {12, 10, 16}, {11, 10, 17}, {10, 10, 18}, {9, 10, 19},  {8, 10, 20},  {7, 10, 21},
    {6, 10, 22},  {5, 10, 23},  {4, 10, 24},  {7, 11, 25},  {6, 11, 26},  {5, 11, 27},  {4, 11, 28},
    {3, 11, 29},  {2, 11, 30},  {3, 12, 31},  {2, 12, 32},
};

// TCOEF: code, length, LAST, RUN, LEVEL (sign bit not included).
struct Tcoef {
    uint16_t bits;
    uint8_t len, last, run, level;
};
constexpr Tcoef kTcoef[] = {
    {0x2, 2, 0, 0, 1},    {0xf, 4, 0, 0, 2},    {0x15, 6, 0, 0, 3},   {0x17, 7, 0, 0, 4},
    {0x1f, 8, 0, 0, 5},   {0x25, 9, 0, 0, 6},   {0x24, 9, 0, 0, 7},   {0x21, 10, 0, 0, 8},
    {0x20, 10, 0, 0, 9},  {0x7, 11, 0, 0, 10},  {0x6, 11, 0, 0, 11},  {0x20, 11, 0, 0, 12},
    {0x6, 3, 0, 1, 1},    {0x14, 6, 0, 1, 2},   {0x1e, 8, 0, 1, 3},   {0xf, 10, 0, 1, 4},
    {0x21, 11, 0, 1, 5},  {0x50, 12, 0, 1, 6},  {0xe, 4, 0, 2, 1},    {0x1d, 8, 0, 2, 2},
    {0xe, 10, 0, 2, 3},   {0x51, 12, 0, 2, 4},  {0xd, 5, 0, 3, 1},    {0x23, 9, 0, 3, 2},
    {0xd, 10, 0, 3, 3},   {0xc, 5, 0, 4, 1},    {0x22, 9, 0, 4, 2},   {0x52, 12, 0, 4, 3},
    {0xb, 5, 0, 5, 1},    {0xc, 10, 0, 5, 2},   {0x53, 12, 0, 5, 3},  {0x13, 6, 0, 6, 1},
    {0xb, 10, 0, 6, 2},   {0x54, 12, 0, 6, 3},  {0x12, 6, 0, 7, 1},   {0xa, 10, 0, 7, 2},
    {0x11, 6, 0, 8, 1},   {0x9, 10, 0, 8, 2},   {0x10, 6, 0, 9, 1},   {0x8, 10, 0, 9, 2},
    {0x16, 7, 0, 10, 1},  {0x55, 12, 0, 10, 2}, {0x15, 7, 0, 11, 1},  {0x14, 7, 0, 12, 1},
    {0x1c, 8, 0, 13, 1},  {0x1b, 8, 0, 14, 1},  {0x21, 9, 0, 15, 1},  {0x20, 9, 0, 16, 1},
    {0x1f, 9, 0, 17, 1},  {0x1e, 9, 0, 18, 1},  {0x1d, 9, 0, 19, 1},  {0x1c, 9, 0, 20, 1},
    {0x1b, 9, 0, 21, 1},  {0x1a, 9, 0, 22, 1},  {0x22, 11, 0, 23, 1}, {0x23, 11, 0, 24, 1},
    {0x56, 12, 0, 25, 1}, {0x57, 12, 0, 26, 1},
    {0x7, 4, 1, 0, 1},    {0x19, 9, 1, 0, 2},   {0x5, 11, 1, 0, 3},   {0xf, 6, 1, 1, 1},
    {0x4, 11, 1, 1, 2},   {0xe, 6, 1, 2, 1},    {0xd, 6, 1, 3, 1},    {0xc, 6, 1, 4, 1},
    {0x13, 7, 1, 5, 1},   {0x12, 7, 1, 6, 1},   {0x11, 7, 1, 7, 1},   {0x10, 7, 1, 8, 1},
    {0x1a, 8, 1, 9, 1},   {0x19, 8, 1, 10, 1},  {0x18, 8, 1, 11, 1},  {0x17, 8, 1, 12, 1},
    {0x16, 8, 1, 13, 1},  {0x15, 8, 1, 14, 1},  {0x14, 8, 1, 15, 1},  {0x13, 8, 1, 16, 1},
    {0x18, 9, 1, 17, 1},  {0x17, 9, 1, 18, 1},  {0x16, 9, 1, 19, 1},  {0x15, 9, 1, 20, 1},
    {0x14, 9, 1, 21, 1},  {0x13, 9, 1, 22, 1},  {0x12, 9, 1, 23, 1},  {0x11, 9, 1, 24, 1},
    {0x7, 10, 1, 25, 1},  {0x6, 10, 1, 26, 1},  {0x5, 10, 1, 27, 1},  {0x4, 10, 1, 28, 1},
    {0x24, 11, 1, 29, 1}, {0x25, 11, 1, 30, 1}, {0x26, 11, 1, 31, 1}, {0x27, 11, 1, 32, 1},
    {0x58, 12, 1, 33, 1}, {0x59, 12, 1, 34, 1}, {0x5a, 12, 1, 35, 1}, {0x5b, 12, 1, 36, 1},
    {0x5c, 12, 1, 37, 1}, {0x5d, 12, 1, 38, 1}, {0x5e, 12, 1, 39, 1}, {0x5f, 12, 1, 40, 1},
};
// clang-format on
constexpr uint16_t kEscape = 7167;
// The value 7167 would unpack to run 191 and level 15, which no row of kTcoef has, so it cannot be
// mistaken for a coefficient.
constexpr Code kTcoefEscape = {0x3, 7, kEscape};

// A lookup table of `size` entries for a peek of `width` bits shifted right by `shift`: entry i holds the
// code whose bits prefix i << shift. Entries no code covers keep length 0. Built at compile time.
template <int Size>
struct Table {
    Vlc e[Size] = {};
    constexpr void put(uint32_t bits, int len, uint16_t value, int width, int shift, int base)
    {
        // With width 12 and shift 5 the index has 7 bits: the 4-bit code 1111 fills 120 to 127,
        // which base 16 turns into entries 104 to 111. Indices outside the table are dropped,
        // since another table or the reader itself handles them.
        const int idx_bits = width - shift;
        if (len > idx_bits)
            return;  // longer codes live in a finer table
        const uint32_t first = bits << (idx_bits - len), count = 1u << (idx_bits - len);
        for (uint32_t i = first; i < first + count; ++i)
            if (static_cast<int>(i) >= base && static_cast<int>(i) - base < Size && e[i - base].len == 0)
                e[i - base] = {value, static_cast<uint8_t>(len)};
    }
};

template <int Size, int N>
constexpr Table<Size> make_table(const Code (&codes)[N], int width, int shift, int base)
{
    Table<Size> t{};
    for (const Code& c : codes)
        t.put(c.bits, c.len, c.value, width, shift, base);
    return t;
}

constexpr Table<256> kMcbpcPTable = make_table<256>(kMcbpcInter, 9, 0, 0);
constexpr Table<32> kMcbpcITable = make_table<32>(kMcbpcIntra, 9, 3, 0);
constexpr Table<48> kCbpyTable = make_table<48>(kCbpy, 6, 0, 0);

// MVD after its leading 0 bit: magnitude code without that bit, then the sign; values modulo 64.
template <int Size>
constexpr Table<Size> make_mvd(int shift, int base)
{
    Table<Size> t{};
    for (const Code& c : kMvdMagnitude)
        for (int s = 0; s < 2; ++s) {
            const int len = c.len;  // (len - 1) magnitude bits after the leading 0, plus the sign
            // The leading 0 adds nothing to the number, so appending the sign yields a code of the
            // same length. Magnitude 1, coded 01, becomes 10 for +1 and 11 for -1; -1 is held as
            // 63.
            const uint32_t bits = (static_cast<uint32_t>(c.bits) << 1) | static_cast<uint32_t>(s);
            const int v = (s ? -c.value : c.value) & 63;
            // The H.263 code of +32 does not exist: 32 is coded as -32 only.
            if (c.value == 32 && s == 0)
                continue;
            t.put(bits, len, static_cast<uint16_t>(v), 12, shift, base);
        }
    return t;
}
// Together the three cover 12-bit peeks from 5 up: 512 to 4095 by the top 4 bits, 128 to 511 by
// the top 10, and 5 to 127 by all 12. A peek of 4 would be the missing +32.
constexpr Table<14> kMvd1 = make_mvd<14>(8, 2);
constexpr Table<96> kMvd2 = make_mvd<96>(2, 32);
constexpr Table<124> kMvd3 = make_mvd<124>(0, 5);

template <int Size>
constexpr Table<Size> make_tcoef(int shift, int base)
{
    Table<Size> t{};
    // Packs LAST from bit 12, RUN from bit 4 and LEVEL in the low 4 bits; the largest level in
    // kTcoef, 12, fits.
    for (const Tcoef& c : kTcoef)
        t.put(c.bits, c.len, static_cast<uint16_t>((c.last << 12) | (c.run << 4) | c.level), 12, shift, base);
    t.put(kTcoefEscape.bits, kTcoefEscape.len, kEscape, 12, shift, base);
    return t;
}
constexpr Table<112> kTcoef1 = make_tcoef<112>(5, 16);
constexpr Table<96> kTcoef2 = make_tcoef<96>(2, 32);
constexpr Table<120> kTcoef3 = make_tcoef<120>(0, 8);

// Every index the readers can reach holds a code.
// The three TCOEF tables merged into one indexed by all 12 peeked bits: the same entries, without the
// branches that choose between them. Length 0 marks the codes that do not exist (below 8).
struct TcoefEntry {
    uint8_t len, run, size, last;  // last 2 = ESCAPE
};
struct FlatTcoef {
    TcoefEntry e[4096] = {};
    constexpr FlatTcoef()
    {
        for (uint32_t v = 8; v < 4096; ++v) {
            const Vlc x = v >= 512 ? kTcoef1.e[(v >> 5) - 16] : v >= 128 ? kTcoef2.e[(v >> 2) - 32] : kTcoef3.e[v - 8];
            if (x.value == kEscape)
                e[v] = {x.len, 0, 0, 2};
            else
                e[v] = {x.len, static_cast<uint8_t>((x.value >> 4) & 255), static_cast<uint8_t>(x.value & 15),
                        static_cast<uint8_t>(x.value >> 12)};
        }
    }
};
constexpr FlatTcoef kTcoefFlat{};

template <int Size>
constexpr bool complete(const Table<Size>& t, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (t.e[i].len == 0)
            return false;
    return true;
}
// The MCBPC, CBPY and MVD readers use an entry without testing its length, and an entry of length
// 0 would consume no bits. The lower bounds match the peeks they handle first; entry 123 of kMvd3
// belongs to peek 128, which goes to kMvd2.
static_assert(complete(kMcbpcPTable, 2, 256) && complete(kMcbpcITable, 1, 32), "MCBPC tables");
static_assert(complete(kCbpyTable, 2, 48), "CBPY table");
static_assert(complete(kMvd1, 0, 14) && complete(kMvd2, 0, 96) && complete(kMvd3, 0, 123), "MVD tables");
static_assert(complete(kTcoef1, 0, 112) && complete(kTcoef2, 0, 96) && complete(kTcoef3, 0, 120), "TCOEF");

// Scan position to index in the 8 x 8 block, row by row: position 2 is entry 8, the first
// coefficient of the second row.
constexpr uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

constexpr int kDquant[4] = {-1, -2, 1, 2};

// The copy appended to every frame: the end-of-sequence code, then zeros. The zeros are the slack for the
// wide reads and for the codes a reader may take before it notices that it passed the end code (at most one
// block of coefficients: 64 codes of up to 22 bits).
constexpr uint32_t kEndCodeBytes = 3;
// 64 codes of 22 bits take 176 bytes, which leaves 80 for the eight-byte read at the last of them.
constexpr uint32_t kSlackBytes = 256;

// ---- Decoding -------------------------------------------------------------------------------------------

struct Decoder {
    // Not owned: the buffers, motion tables and quantiser live in the object and outlast the
    // Decoder, which is built anew for each frame.
    h263dec_obj* o;
    // Derived from the scale s, 1 or 2: luma is 320 s wide, chroma 160 s, a row has 20 s
    // macroblocks, and a row of the motion tables has two entries more for the border columns.
    int s, width, cwidth, mbw, tstride;
    uint8_t *cur, *prev;

    // Looks at the next n bits without consuming them. Dropping up to 7 of the 32 loaded bits
    // leaves 25, so n must lie in 1 to 25; n = 0 would shift by 32.
    uint32_t h263dec_peek_bits(int n) const
    {
        const uint8_t* p = o->data + (o->bit_pos >> 3);
        const uint32_t w = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                           (static_cast<uint32_t>(p[2]) << 8) | p[3];
        return (w << (o->bit_pos & 7)) >> (32 - n);
    }
    uint32_t h263dec_get_bits(int n)
    {
        const uint32_t v = h263dec_peek_bits(n);
        o->bit_pos += static_cast<uint32_t>(n);
        return v;
    }
    // Standing exactly on end_bits is not past the end: the appended end code is still to be read
    // there.
    bool past_end() const { return o->bit_pos > o->end_bits; }

    // Stops on, not after, 16 zero bits and a one, and stays put if it already stands there.
    // Without a match it stops at end_bits, where the appended end code satisfies the same test; a
    // position beyond is pulled back to it, so the next start code read is the end code.
    void h263dec_find_start_code()
    {
        while (o->bit_pos < o->end_bits && h263dec_peek_bits(17) != 1)
            ++o->bit_pos;
        if (o->bit_pos > o->end_bits)
            o->bit_pos = o->end_bits;
    }

    void read_picture_header()
    {
        // Only the last of these 17 bits is kept: 1 means an INTER picture. The picture size in
        // the header is passed over, since the layout follows the object's scale.
        o->picture_type = static_cast<uint8_t>(h263dec_get_bits(17) & 1);
        // PQUANT 0 is no quantiser: a stream error, so decoding resumes at the next GOB with its GQUANT.
        const uint8_t quant = static_cast<uint8_t>(h263dec_get_bits(9) & 31);
        if (quant)
            o->quant = quant;
        else
            o->error = 1;
        uint32_t last = h263dec_get_bits(2) & 1;
        while (last && !past_end())
            last = h263dec_get_bits(9) & 1;
    }

    // 0 end of sequence, 1 picture header read, GN + 1 for a GOB start code.
    int h263dec_read_start_code()
    {
        // Data without a start code ends up at the appended end code, so the result is 0 and
        // h263dec_decode_frame returns before it touches the pictures.
        h263dec_find_start_code();
        const int gn = static_cast<int>(h263dec_get_bits(22) & 31);
        if (gn == 31)
            return 0;
        if (gn == 0) {
            read_picture_header();
            return 1;
        }
        return gn + 1;
    }

    int h263dec_read_mcbpc_p()
    {
        // The value returned keeps the type in its low three bits and the two chroma pattern bits
        // from bit 4. 255 is stuffing, which the caller skips; a 0 returned with `error` set is no
        // type.
        const uint32_t v = h263dec_peek_bits(9);
        if (v == 1) {
            o->bit_pos += 9;
            return 255;
        }
        if (v == 0) {
            o->error = 1;
            return 0;
        }
        if (v < 256) {
            const Vlc e = kMcbpcPTable.e[v];
            o->bit_pos += e.len;
            return e.value;
        }
        o->bit_pos += 1;
        return 0;
    }

    int h263dec_read_mcbpc_i()
    {
        const uint32_t v = h263dec_peek_bits(9);
        if (v == 1) {
            o->bit_pos += 9;
            return 255;
        }
        if (v < 8) {
            o->error = 1;
            return 0;
        }
        if ((v >> 3) < 32) {
            const Vlc e = kMcbpcITable.e[v >> 3];
            o->bit_pos += e.len;
            return e.value;
        }
        o->bit_pos += 1;
        return 3;
    }

    int h263dec_read_cbpy()
    {
        const uint32_t v = h263dec_peek_bits(6);
        if (v < 2) {
            o->error = 1;
            return -1;
        }
        if (v < 48) {
            const Vlc e = kCbpyTable.e[v];
            o->bit_pos += e.len;
            return e.value;
        }
        o->bit_pos += 2;
        return 0;
    }

    int h263dec_read_mvd()
    {
        // A leading 1 is a difference of 0. Otherwise the result is the difference modulo 64, with
        // -1 as 63, and h263dec_predict_mv restores the sign.
        if (h263dec_get_bits(1))
            return 0;
        const uint32_t v = h263dec_peek_bits(12);
        Vlc e;
        if (v >= 512)
            e = kMvd1.e[(v >> 8) - 2];
        else if (v >= 128)
            e = kMvd2.e[(v >> 2) - 32];
        else if (v >= 5)
            e = kMvd3.e[v - 5];
        else {
            o->error = 1;
            return 0;
        }
        o->bit_pos += e.len;
        return e.value;
    }

    static int median(int a, int b, int c)
    {
        // Orders a and b, then limits c to the span between them: for 7, 2, 4 the span is 2 to 7
        // and the median is 4.
        if (a > b) {
            const int t = a;
            a = b;
            b = t;
        }
        return c < a ? a : (c > b ? b : c);
    }

    int h263dec_predict_mv(const int16_t* table, int idx, bool gob_header_seen, int mvd)
    {
        // Neighbours left, above and above right. After a GOB header, or in the top row, only the
        // left one counts: setting the other two to it makes the median equal to it.
        const int l = table[idx - 1];
        int a = table[idx - tstride], r = table[idx - tstride + 1];
        if (gob_header_seen || a == H263DEC_MV_OUTSIDE)
            a = r = l;
        if (mvd > 31)
            mvd -= 64;
        int v = median(l, a, r) + mvd;
        // Vectors wrap at 64 half samples: a prediction of 30 plus a difference of 10 gives 40,
        // stored as -24. Results lie in -32 to 31.
        if (v < -32)
            v += 64;
        else if (v > 31)
            v -= 64;
        return v;
    }

    // 64 bits from the byte of bit_pos on, aligned so that the next unread bit is the top one (at least 57
    // valid bits). The slack after the end code covers the eight-byte read.
    uint64_t window() const
    {
        const uint8_t* p = o->data + (o->bit_pos >> 3);
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i)
            w = (w << 8) | p[i];
        return w << (o->bit_pos & 7);
    }

    // Coefficients of one block from index `index`; false on error. One window serves each code with its
    // sign or escape fields (at most 22 bits); a block holds at most 64 codes, which the slack after the end
    // code covers, so the end is checked once per block.
    bool h263dec_decode_tcoef(int16_t* blk, int index)
    {
        // The caller must have cleared the block, since only coded coefficients are written. INTRA
        // blocks start at index 1, because the DC value is read separately.
        if (past_end()) {
            o->error = 1;
            return false;
        }
        const int q = o->quant;
        // Quantiser 5 and size 3 give 10 * 3 + 5 = 35; quantiser 4 gives 8 * 3 + 3 = 27.
        const int q2 = 2 * q, qa = q - ((q & 1) ? 0 : 1);  // |rec| = q (2 size + 1), minus 1 for even q
        // The position is kept in a local during the loop, so every exit has to store it back.
        uint32_t pos = o->bit_pos;
        const uint8_t* data = o->data;
        for (;;) {
            uint64_t w;
            std::memcpy(&w, data + (pos >> 3), 8);
            // The stream is big-endian; the swap puts its first byte on top on a little-endian
            // host. The shift then drops the bits already used, leaving at least 57.
            w = __builtin_bswap64(w) << (pos & 7);
            const TcoefEntry& e = kTcoefFlat.e[w >> 52];
            if (e.len == 0) {
                o->bit_pos = pos;
                o->error = 1;
                return false;
            }
            int last, run, size, negative;
            if (e.last == 2) {
                // ESCAPE: 7 code bits, then LAST in 1, RUN in 6 and LEVEL in 8 bits of two's
                // complement. A level byte of 253 is -3: negative with size 3.
                const uint32_t x = static_cast<uint32_t>(w >> (64 - 7 - 15)) & 0x7FFF;
                pos += 7 + 15;
                last = static_cast<int>(x >> 14);
                run = static_cast<int>((x >> 8) & 63);
                const int l = static_cast<int>(x & 255);
                negative = l >= 128;
                size = negative ? 256 - l : l;
            } else {
                last = e.last;
                run = e.run;
                size = e.size;
                negative = static_cast<int>((w >> (63 - e.len)) & 1);
                pos += e.len + 1u;
            }
            // The index counts scan positions and a block has 64, so a run that leads further must
            // stop here, before kZigzag is read beyond its end.
            if (index + run >= 64) {
                o->bit_pos = pos;
                o->error = 1;
                return false;
            }
            const int mag = q2 * size + qa;
            // The largest magnitude is 62 * 128 + 31 = 7967, which int16_t holds.
            blk[kZigzag[index + run]] = static_cast<int16_t>(negative ? -mag : mag);
            if (last) {
                o->bit_pos = pos;
                return true;
            }
            index += run + 1;
        }
    }

    // ---- Reconstruction ----

    static uint8_t clamp235(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 235 ? 235 : v)); }

    // One n x n prediction (n = 8 or 16) from the w x h plane src at (px + ix, py + iy) into dst at (px, py).
    // A half-sample neighbour outside the plane repeats the edge sample.
    static void predict(const uint8_t* src, uint8_t* dst, int stride, int w, int h, int px, int py, int ix, int iy,
                        int hx, int hy, int n)
    {
        const int sx = px + ix, sy = py + iy;
        const int slot = 4 + hx + 2 * hy;  // copy kernels, rounding type 0
        uint8_t* d = dst + py * stride + px;
        // A half-sample offset needs one more column or row, so a block flush with the right edge
        // and hx set takes the path below: at scale 1, 304 + 16 + 1 is over 320.
        if (sx >= 0 && sy >= 0 && sx + n + hx <= w && sy + n + hy <= h) {
            const uint8_t* sp = src + sy * stride + sx;
            // Rounding type 0: the 16 x 16 copy kernels are the four 8 x 8 ones.
            if (n == 16) {
                mp4dec_active_kernels.mc16_copy[hx + 2 * hy](sp, nullptr, d, 0, stride);
                return;
            }
            for (int by = 0; by < n; by += 8)
                for (int bx = 0; bx < n; bx += 8)
                    mp4dec_active_kernels.mc[slot](sp + by * stride + bx, nullptr, d + by * stride + bx, 0, stride,
                                                   stride);
            return;
        }
        // Room for 16 samples and one half-sample neighbour each way. Coordinates are clamped to
        // the plane as the patch is filled, and the kernels then read it with a stride of 17.
        uint8_t tmp[17 * 17];
        for (int y = 0; y <= n; ++y) {
            const int ry = sy + y < 0 ? 0 : (sy + y >= h ? h - 1 : sy + y);
            for (int x = 0; x <= n; ++x) {
                const int rx = sx + x < 0 ? 0 : (sx + x >= w ? w - 1 : sx + x);
                tmp[y * 17 + x] = src[ry * stride + rx];
            }
        }
        for (int by = 0; by < n; by += 8)
            for (int bx = 0; bx < n; bx += 8)
                mp4dec_active_kernels.mc[slot](tmp + by * 17 + bx, nullptr, d + by * stride + bx, 0, 17, stride);
    }

    // Chroma has half the resolution, so the luma vector is halved, and any remainder becomes a
    // half sample: 4 gives 2, a whole chroma sample, while 1, 2 and 3 all give 1.
    static int chroma_component(int v) { return (v & 3) == 0 ? v >> 1 : (v | 2) >> 1; }

    void h263dec_motion_compensate(int x, int y, int vx, int vy)
    {
        // Vectors are in half samples; the shift rounds down and the low bit is the half: -3 is -2
        // whole and one half.
        predict(prev, cur, width, width, 240, x, y, vx >> 1, vy >> 1, vx & 1, vy & 1, 16);
        const int cx = chroma_component(vx), cy = chroma_component(vy);
        for (int p = 0; p < 2; ++p) {
            const int off = (p == 0 ? 76800 : 96000) * s;
            predict(prev + off, cur + off, cwidth, cwidth, 120, x / 2, y / 2, cx >> 1, cy >> 1, cx & 1, cy & 1, 8);
        }
    }

    // Rebuilds macroblock n in the current picture from the coefficients in o->coef, so it must
    // run before the next macroblock's are parsed. Blocks 0 to 3 are luma, 4 and 5 the two chroma
    // planes, and bit 32 >> k of `cbp` marks block k.
    void write_macroblock(int n, int type, int cbp, int vx, int vy)
    {
        const int col = n % mbw, row = n / mbw;
        const int x = 16 * col, y = 16 * row;
        int16_t* coef = o->coef;
        uint8_t* dst[6] = {cur + y * width + x,
                           cur + y * width + x + 8,
                           cur + (y + 8) * width + x,
                           cur + (y + 8) * width + x + 8,
                           cur + 76800 * s + (y / 2) * cwidth + x / 2,
                           cur + 96000 * s + (y / 2) * cwidth + x / 2};
        if (type == H263DEC_MB_INTRA) {
            for (int k = 0; k < 6; ++k) {
                int16_t* b = coef + 64 * k;
                const int stride = k < 4 ? width : cwidth;
                if (cbp & (32 >> k)) {
                    idct_8x8(b, 1);
                    mp4dec_active_kernels.put_clamp235(b, dst[k], stride);
                } else {
                    // DC only: the transform gives (D + 4) >> 3 everywhere.
                    const uint8_t v = clamp235((b[0] + 4) >> 3);
                    for (int r = 0; r < 8; ++r)
                        std::memset(dst[k] + r * stride, v, 8);
                }
            }
            return;
        }
        // The prediction is written first and the residual added on top. With vector 0 and pattern
        // 0, as for a macroblock that is not coded, this copies the same place from the previous
        // picture.
        h263dec_motion_compensate(x, y, vx, vy);
        for (int k = 0; k < 6; ++k)
            if (cbp & (32 >> k)) {
                int16_t* b = coef + 64 * k;
                idct_8x8(b, 1);
                mp4dec_active_kernels.add_clamp235(b, dst[k], k < 4 ? width : cwidth);
            }
    }

    void init_tables()
    {
        // Row 0 stands above the picture, and its marker makes h263dec_predict_mv fall back to the
        // left neighbour. The border columns count as zero vectors, so the first and last
        // macroblock of a row need no special case.
        for (int r = 0; r < H263DEC_TABLE_ROWS; ++r) {
            int16_t *mx = o->mv_x + r * tstride, *my = o->mv_y + r * tstride;
            if (r == 0) {
                for (int c = 0; c < tstride; ++c)
                    mx[c] = my[c] = H263DEC_MV_OUTSIDE;
            } else {
                mx[0] = my[0] = mx[tstride - 1] = my[tstride - 1] = 0;
            }
        }
    }

    // Parses macroblocks in order while the last complete one waits in the p_ variables. That one
    // is written once the header of its successor has been read without error, or at a start code
    // or the end. On an error the loop jumps to the next start code, whose GOB number tells where
    // decoding goes on.
    void h263dec_decode_macroblocks()
    {
        init_tables();
        const int total = mbw * H263DEC_MB_ROWS;
        int n = 0;
        bool gob_header_seen = false;
        bool pending = false;
        int p_n = 0, p_type = 0, p_cbp = 0, p_vx = 0, p_vy = 0;
        for (;;) {
            if (o->error) {
                // The macroblock still waiting is dropped as well. The area of lost macroblocks
                // keeps what this buffer held: the picture before the previous one, or black at
                // the start.
                h263dec_find_start_code();
                o->error = 0;
                pending = false;
            }
            // Below 64 means 16 zero bits, which no macroblock begins with, so a start code
            // follows, perhaps after more zeros.
            if (h263dec_peek_bits(22) < 64) {
                // A start code ends the GOB: its last macroblock is complete, so write it now and an error
                // in the next GOB cannot take it along.
                if (pending) {
                    write_macroblock(p_n, p_type, p_cbp, p_vx, p_vy);
                    pending = false;
                }
                h263dec_find_start_code();
                const uint32_t sc = h263dec_peek_bits(22);
                // 0x3F is the end code, group number 31; 0x20 has group number 0 and starts
                // another picture, which is not decoded in this call.
                if (sc == 0x3F || sc == 0x20)
                    break;
                const int gn = static_cast<int>(h263dec_get_bits(22) & 31);
                if (gn > 15)
                    break;
                h263dec_get_bits(2);  // GFID
                const uint8_t quant = static_cast<uint8_t>(h263dec_get_bits(5));
                if (!quant) {
                    o->error = 1;
                    continue;
                }
                o->quant = quant;
                // The group number, not a running count, sets the position, so lost GOBs leave
                // those after them in place. One GOB is one row of macroblocks.
                n = mbw * gn;
                gob_header_seen = true;
            } else if (n % mbw == 0 && n != 0) {
                gob_header_seen = false;
            }
            if (n >= total)
                break;
            if (past_end()) {
                // The error branch then pulls the position back to the end code, which ends the
                // loop.
                o->error = 1;
                continue;
            }

            // Header of macroblock n.
            const int col = n % mbw, row = n / mbw;
            const int idx = (row + 1) * tstride + col + 1;
            bool coded = true;
            int type = 0, cbp = 0, vx = 0, vy = 0;
            // Repeats only for stuffing; in an INTER picture the not-coded bit comes before each
            // try and is read again.
            for (;;) {
                if (past_end()) {
                    o->error = 1;
                    break;
                }
                if (o->picture_type == 1 && h263dec_get_bits(1)) {
                    coded = false;
                    break;
                }
                const int v = o->picture_type == 1 ? h263dec_read_mcbpc_p() : h263dec_read_mcbpc_i();
                if (o->error)
                    break;
                if (v == 255)
                    continue;
                type = v & 7;
                if (type == 2) {
                    o->error = 1;
                    break;
                }  // advanced prediction is not supported
                const int cbpy = h263dec_read_cbpy();
                if (o->error)
                    break;
                const bool intra = type == 3 || type == 4;
                // Four luma bits above two chroma bits: an INTER luma pattern 1000 with chroma 01
                // gives 100001, blocks 0 and 5.
                cbp = ((intra ? cbpy ^ 15 : cbpy) << 2) | (v >> 4);
                if (type == 1 || type == 4) {
                    // The change stays in force for the macroblocks after this one.
                    const int q = o->quant + kDquant[h263dec_get_bits(2)];
                    o->quant = static_cast<uint8_t>(q < 1 ? 1 : (q > 31 ? 31 : q));
                }
                type = intra ? H263DEC_MB_INTRA : H263DEC_MB_INTER;
                if (type == H263DEC_MB_INTER) {
                    const int mx = h263dec_read_mvd();
                    if (o->error)
                        break;
                    const int my = h263dec_read_mvd();
                    if (o->error)
                        break;
                    vx = h263dec_predict_mv(o->mv_x, idx, gob_header_seen, mx);
                    vy = h263dec_predict_mv(o->mv_y, idx, gob_header_seen, my);
                    // The block must start inside the picture, at most 16 short of the far edges
                    // (224 = 240 - 16); only the half-sample neighbour may fall outside, which
                    // `predict` handles.
                    const int lx = (vx >> 1) + 16 * col, ly = 16 * row + (vy >> 1);
                    if (lx < 0 || lx > 16 * mbw - 16 || ly < 0 || ly > 224)
                        o->error = 1;
                }
                break;
            }
            o->mb_mode[idx] = static_cast<uint8_t>(type);
            // INTRA and not-coded macroblocks store zero vectors, which their neighbours then
            // predict from.
            o->mv_x[idx] = static_cast<int16_t>(vx);
            o->mv_y[idx] = static_cast<int16_t>(vy);
            if (o->error)
                continue;

            // Has to come before the coefficients of this macroblock overwrite those of the
            // waiting one in o->coef.
            if (pending)
                write_macroblock(p_n, p_type, p_cbp, p_vx, p_vy);

            if (coded) {
                if (type == H263DEC_MB_INTRA) {
                    std::memset(o->coef, 0, 6 * 64 * sizeof(int16_t));
                    for (int k = 0; k < 6 && !o->error; ++k) {
                        int16_t* b = o->coef + 64 * k;
                        if (past_end()) {
                            o->error = 1;
                            break;
                        }
                        int dc = static_cast<int>(h263dec_get_bits(8));
                        // The code 255 stands for 128. The factor 8 is undone by the >> 3 of the
                        // reconstruction: 128 gives 1024, and (1024 + 4) >> 3 is 128 again.
                        if (dc == 255)
                            dc = 128;
                        b[0] = static_cast<int16_t>(dc * 8);
                        if (cbp & (32 >> k))
                            h263dec_decode_tcoef(b, 1);
                    }
                } else {
                    for (int k = 0; k < 6 && !o->error; ++k)
                        if (cbp & (32 >> k)) {
                            int16_t* b = o->coef + 64 * k;
                            std::memset(b, 0, 64 * sizeof(int16_t));
                            h263dec_decode_tcoef(b, 0);
                        }
                }
                if (o->error)
                    continue;
            }
            pending = true;
            p_n = n;
            p_type = type;
            p_cbp = cbp;
            p_vx = vx;
            p_vy = vy;
            ++n;
        }
        // One is still waiting here when the last macroblock of the picture was parsed; the exits
        // at a start code have written theirs.
        if (pending)
            write_macroblock(p_n, p_type, p_cbp, p_vx, p_vy);
    }
};

void fill_black(uint8_t* frame, uint32_t scale)
{
    std::memset(frame, 16, 76800 * scale);
    // The 38400 * scale bytes after luma are both chroma planes; 16 and 128 are black in video
    // range.
    std::memset(frame + 76800 * scale, 128, 38400 * scale);
}

}  // namespace

extern "C" {

int h263dec_create(h263dec_obj* obj, uint32_t largest_scale)
{
    if (!obj)
        return 0;
    // Clears the object without freeing anything, so a live one must be destroyed first. A failure
    // after this leaves null pointers, which h263dec_destroy accepts.
    std::memset(obj, 0, sizeof *obj);
    if (largest_scale < 1 || largest_scale > 2)
        return 0;
    obj->largest_scale = largest_scale;
    for (int i = 0; i < 2; ++i) {
        obj->buffers[i] = static_cast<uint8_t*>(std::malloc(H263DEC_FRAME_BYTES * largest_scale));
        if (!obj->buffers[i]) {
            h263dec_destroy(obj);
            return 0;
        }
        fill_black(obj->buffers[i], largest_scale);
    }
    obj->black_scale = largest_scale;
    obj->current = obj->buffers[0];
    obj->previous = obj->buffers[1];
    obj->scale = static_cast<uint8_t>(largest_scale);
    obj->quant = 1;
    return 1;
}

// Frees the buffers but not the object. With the pointers cleared, a second call does nothing and
// h263dec_decode_frame returns 0.
void h263dec_destroy(h263dec_obj* obj)
{
    if (!obj)
        return;
    std::free(obj->buffers[0]);
    std::free(obj->buffers[1]);
    std::free(obj->copy);
    obj->buffers[0] = obj->buffers[1] = obj->copy = nullptr;
    obj->current = obj->previous = obj->data = nullptr;
    obj->copy_capacity = 0;
}

// Decodes one frame into obj->current. Returns 1 once a start code other than the end code was
// found, even if macroblocks were lost to errors; 0 means the pictures are unchanged.
int h263dec_decode_frame(h263dec_obj* obj, const uint8_t* data, uint32_t length)
{
    if (!obj || !obj->buffers[0] || (!data && length))
        return 0;
    if (obj->scale < 1 || obj->scale > obj->largest_scale)
        return 0;
    // Keeps length * 8 and the bit positions in the slack within 32 bits.
    if (length > UINT32_MAX / 8 - kEndCodeBytes - kSlackBytes)
        return 0;
    const uint32_t need = length + kEndCodeBytes + kSlackBytes;
    if (need > obj->copy_capacity) {
        uint8_t* grown = static_cast<uint8_t*>(std::malloc(need));
        if (!grown)
            return 0;
        // The old copy goes only after the new one is there, so a failed allocation leaves the
        // object as it was.
        std::free(obj->copy);
        obj->copy = grown;
        obj->copy_capacity = need;
    }
    if (length)
        std::memcpy(obj->copy, data, length);
    obj->copy[length] = 0x00;
    obj->copy[length + 1] = 0x00;
    // The three bytes read as 16 zeros, a one and group number 31, so a search running off the
    // data finds a proper end code.
    obj->copy[length + 2] = 0xFC;
    // Needed each time, as the buffer may hold the tail of a longer frame.
    std::memset(obj->copy + length + kEndCodeBytes, 0, kSlackBytes);
    obj->data = obj->copy;
    obj->bit_pos = 0;
    obj->end_bits = length * 8;
    obj->error = 0;

    Decoder d;
    d.o = obj;
    d.s = obj->scale;
    d.width = 320 * d.s;
    d.cwidth = 160 * d.s;
    d.mbw = 20 * d.s;
    d.tstride = d.mbw + 2;
    if (d.h263dec_read_start_code() == 0)
        return 0;
    // A black fill fits one scale only: at scale 1 chroma starts at byte 76800, which a scale 2
    // fill has set to 16.
    if (obj->black_scale && obj->black_scale != obj->scale) {
        // The first picture predicts from black in its own layout.
        fill_black(obj->buffers[0], obj->scale);
        fill_black(obj->buffers[1], obj->scale);
    }
    obj->black_scale = 0;
    // The last picture becomes the reference and the older one is overwritten. This comes after
    // the start code test, so rejected data does not swap them.
    uint8_t* t = obj->current;
    obj->current = obj->previous;
    obj->previous = t;
    d.cur = obj->current;
    d.prev = obj->previous;
    d.h263dec_decode_macroblocks();
    return 1;
}

}  // extern "C"
