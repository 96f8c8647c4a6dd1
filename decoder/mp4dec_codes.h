// The variable-length codes the macroblock layer reads most (TCOEF blocks, CBPY, the intra DC size, motion vector
// differences) with their tables, read from either bit source: the reader record itself (Memory), or a copy of it
// held in registers for a whole macroblock (Window), written back when the macroblock is done. Internal to the
// MPEG-4 decoder; the standard's code tables, turned into lookups at compile time.
#pragma once

#include <bit>

#include "decoder/mp4dec_internal.h"

namespace mp4dec_codes {

struct Code {
    u16 code;
    u8 len;
};

// The code tables keep their hand layout (rows by run and last flag, as the standard prints them).
// clang-format off
// TCOEF codes in the order of the inter meanings (runs and levels below); the last code is ESCAPE.
inline constexpr Code kInterCodes[103] = {
    {0x2, 2},   {0xf, 4},   {0x15, 6},  {0x17, 7},  {0x1f, 8},  {0x25, 9},  {0x24, 9},  {0x21, 10}, {0x20, 10},
    {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x6, 3},   {0x14, 6},  {0x1e, 8},  {0xf, 10},  {0x21, 11}, {0x50, 12},
    {0xe, 4},   {0x1d, 8},  {0xe, 10},  {0x51, 12}, {0xd, 5},   {0x23, 9},  {0xd, 10},  {0xc, 5},   {0x22, 9},
    {0x52, 12}, {0xb, 5},   {0xc, 10},  {0x53, 12}, {0x13, 6},  {0xb, 10},  {0x54, 12}, {0x12, 6},  {0xa, 10},
    {0x11, 6},  {0x9, 10},  {0x10, 6},  {0x8, 10},  {0x16, 7},  {0x55, 12}, {0x15, 7},  {0x14, 7},  {0x1c, 8},
    {0x1b, 8},  {0x21, 9},  {0x20, 9},  {0x1f, 9},  {0x1e, 9},  {0x1d, 9},  {0x1c, 9},  {0x1b, 9},  {0x1a, 9},
    {0x22, 11}, {0x23, 11}, {0x56, 12}, {0x57, 12}, {0x7, 4},   {0x19, 9},  {0x5, 11},  {0xf, 6},   {0x4, 11},
    {0xe, 6},   {0xd, 6},   {0xc, 6},   {0x13, 7},  {0x12, 7},  {0x11, 7},  {0x10, 7},  {0x1a, 8},  {0x19, 8},
    {0x18, 8},  {0x17, 8},  {0x16, 8},  {0x15, 8},  {0x14, 8},  {0x13, 8},  {0x18, 9},  {0x17, 9},  {0x16, 9},
    {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x7, 10},  {0x6, 10},  {0x5, 10},  {0x4, 10},
    {0x24, 11}, {0x25, 11}, {0x26, 11}, {0x27, 11}, {0x58, 12}, {0x59, 12}, {0x5a, 12}, {0x5b, 12}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};
inline constexpr u8 kInterLevel[102] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3,
    1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 2, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
inline constexpr u8 kInterRun[102] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  4,
    4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 0,  0,  0,  1,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
};
inline constexpr int kInterLast0 = 58;

// The same code words in the order of the intra meanings.
inline constexpr Code kIntraCodes[103] = {
    {0x2, 2},   {0x6, 3},   {0xf, 4},   {0xd, 5},   {0xc, 5},   {0x15, 6},  {0x13, 6},  {0x12, 6},  {0x17, 7},
    {0x1f, 8},  {0x1e, 8},  {0x1d, 8},  {0x25, 9},  {0x24, 9},  {0x23, 9},  {0x21, 9},  {0x21, 10}, {0x20, 10},
    {0xf, 10},  {0xe, 10},  {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x21, 11}, {0x50, 12}, {0x51, 12}, {0x52, 12},
    {0xe, 4},   {0x14, 6},  {0x16, 7},  {0x1c, 8},  {0x20, 9},  {0x1f, 9},  {0xd, 10},  {0x22, 11}, {0x53, 12},
    {0x55, 12}, {0xb, 5},   {0x15, 7},  {0x1e, 9},  {0xc, 10},  {0x56, 12}, {0x11, 6},  {0x1b, 8},  {0x1d, 9},
    {0xb, 10},  {0x10, 6},  {0x22, 9},  {0xa, 10},  {0xd, 6},   {0x1c, 9},  {0x8, 10},  {0x12, 7},  {0x1b, 9},
    {0x54, 12}, {0x14, 7},  {0x1a, 9},  {0x57, 12}, {0x19, 8},  {0x9, 10},  {0x18, 8},  {0x23, 11}, {0x17, 8},
    {0x19, 9},  {0x18, 9},  {0x7, 10},  {0x58, 12}, {0x7, 4},   {0xc, 6},   {0x16, 8},  {0x17, 9},  {0x6, 10},
    {0x5, 11},  {0x4, 11},  {0x59, 12}, {0xf, 6},   {0x16, 9},  {0x5, 10},  {0xe, 6},   {0x4, 10},  {0x11, 7},
    {0x24, 11}, {0x10, 7},  {0x25, 11}, {0x13, 7},  {0x5a, 12}, {0x15, 8},  {0x5b, 12}, {0x14, 8},  {0x13, 8},
    {0x1a, 8},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x26, 11}, {0x27, 11}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};
inline constexpr u8 kIntraLevel[102] = {
    1, 2,  3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 1,  2,  3,  4,  5,  1,  2,  3,  4,  1,  2,  3,  1,  2,  3,
    1, 2,  3, 1, 2, 3, 1, 2, 1, 2,  1,  1,  1,  1,  1,  1,  2,  3,  4,  5,  6,  7,  8,  1,  2,  3,
    1, 2,  1, 2, 1, 2, 1, 2, 1, 2,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
};
inline constexpr u8 kIntraRun[102] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5,
    6,  6,  6,  7,  7,  7,  8,  8,  9,  9,  10, 11, 12, 13, 14, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
    2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
};
inline constexpr int kIntraLast0 = 67;

inline constexpr Code kCbpy[16] = {{3, 4}, {5, 5}, {4, 5}, {9, 4},  {3, 5}, {7, 4}, {2, 6}, {11, 4},
                            {2, 5}, {3, 6}, {5, 4}, {10, 4}, {4, 4}, {8, 4}, {6, 4}, {3, 2}};
inline constexpr Code kDcLum[13] = {{3, 3}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {1, 5},
                             {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}};
inline constexpr Code kDcChrom[13] = {{3, 2}, {2, 2}, {1, 2}, {1, 3}, {1, 4},  {1, 5}, {1, 6},
                               {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}};
inline constexpr Code kMvd[33] = {
    {1, 1},   {1, 2},   {1, 3},   {1, 4},   {3, 6},   {5, 7},   {4, 7},   {3, 7},   {11, 9},  {10, 9},  {9, 9},
    {17, 10}, {16, 10}, {15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}, {9, 10},  {8, 10},  {7, 10},
    {6, 10},  {5, 10},  {4, 10},  {7, 11},  {6, 11},  {5, 11},  {4, 11},  {3, 11},  {2, 11},  {3, 12},  {2, 12},
};
// MCBPC of I-VOPs by type (intra, intra+q) x cbpc, then stuffing.
inline constexpr Code kMcbpcI[9] = {{1, 1}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {1, 6}, {2, 6}, {3, 6}, {1, 9}};
// P-VOP MCBPC by type (inter, intra, inter+q, intra+q, inter4v) x cbpc, then stuffing.
inline constexpr Code kMcbpcP[21] = {
    {1, 1}, {3, 4}, {2, 4}, {5, 6}, {3, 5}, {4, 8}, {3, 8}, {3, 7}, {3, 3}, {7, 7}, {6, 7},
    {5, 9}, {4, 6}, {4, 9}, {3, 9}, {2, 9}, {2, 3}, {5, 7}, {4, 7}, {5, 8}, {1, 9},
};
// clang-format on

// A direct lookup: the entry for every `bits`-bit window holds (index + 1) and the code length; 0 = no code.
template <int Bits>
struct Lookup {
    u16 index[1 << Bits];
    u8 len[1 << Bits];
};

template <int Bits, int N>
constexpr Lookup<Bits> build(const Code (&codes)[N])
{
    Lookup<Bits> t{};
    for (int i = 0; i < N; ++i) {
        int shift = Bits - codes[i].len;
        int first = codes[i].code << shift;
        for (int k = 0; k < (1 << shift); ++k) {
            t.index[first + k] = (u16)(i + 1);
            t.len[first + k] = codes[i].len;
        }
    }
    return t;
}

inline constexpr Lookup<12> kTcoefLookup = build<12>(kInterCodes);
inline constexpr Lookup<6> kCbpyLookup = build<6>(kCbpy);
inline constexpr Lookup<12> kMvdLookup = build<12>(kMvd);

// MCBPC for every 9-bit window, decoded: the code's length in bits 0-3 (0 where no code begins), the macroblock type
// in bits 4-6 and cbpc in bits 8-9, so that one load gives all three.
struct McbpcTable {
    u16 entry[512];
};

inline constexpr u8 kMcbpcPType[5] = {0, 3, 1, 4, 2};

template <int N>
constexpr McbpcTable build_mcbpc(const Code (&codes)[N], bool p_vop)
{
    const Lookup<9> l = build<9>(codes);
    McbpcTable t{};
    for (int w = 0; w < 512; ++w) {
        if (!l.index[w])
            continue;
        const int idx = l.index[w] - 1;
        const bool stuffing = idx == N - 1;
        const int type = stuffing ? 5 : p_vop ? kMcbpcPType[idx >> 2] : idx < 4 ? 3 : 4;
        const int cbpc = stuffing ? 0 : idx & 3;
        t.entry[w] = (u16)(l.len[w] | type << 4 | cbpc << 8);
    }
    return t;
}

inline constexpr McbpcTable kMcbpcITable = build_mcbpc(kMcbpcI, false);
inline constexpr McbpcTable kMcbpcPTable = build_mcbpc(kMcbpcP, true);

struct Meaning {
    u8 last, run, level;
};

template <int N>
constexpr int find_code(const Code (&codes)[N], Code c)
{
    for (int i = 0; i < N; ++i)
        if (codes[i].code == c.code && codes[i].len == c.len)
            return i;
    return -1;
}

// Both meanings of every code word, indexed like the inter code list.
template <int N>
struct Meanings {
    Meaning inter[N];
    Meaning intra[N];
};

template <int N>
constexpr Meanings<N> build_meanings(const Code (&inter_codes)[N], const u8* inter_run, const u8* inter_level,
                                     int inter_last0, const Code (&intra_codes)[N], const u8* intra_run,
                                     const u8* intra_level, int intra_last0)
{
    Meanings<N> m{};
    for (int i = 0; i < N - 1; ++i) {
        m.inter[i] = {(u8)(i >= inter_last0), inter_run[i], inter_level[i]};
        int j = find_code(intra_codes, inter_codes[i]);
        m.intra[i] = {(u8)(j >= intra_last0), intra_run[j], intra_level[j]};
    }
    return m;
}

inline constexpr Meanings<103> kTcoefMeaning =
    build_meanings(kInterCodes, kInterRun, kInterLevel, kInterLast0, kIntraCodes, kIntraRun, kIntraLevel, kIntraLast0);

// LMAX (largest level per run) and RMAX (largest run per level), per table and last flag.
struct EscapeLimits {
    u8 lmax[2][2][64];  // [intra][last][run]
    u8 rmax[2][2][64];  // [intra][last][level]
};

constexpr EscapeLimits build_limits()
{
    EscapeLimits e{};
    for (int i = 0; i < 102; ++i) {
        const Meaning* m[2] = {&kTcoefMeaning.inter[i], &kTcoefMeaning.intra[i]};
        for (int t = 0; t < 2; ++t) {
            if (m[t]->level > e.lmax[t][m[t]->last][m[t]->run])
                e.lmax[t][m[t]->last][m[t]->run] = m[t]->level;
            if (m[t]->run > e.rmax[t][m[t]->last][m[t]->level])
                e.rmax[t][m[t]->last][m[t]->level] = m[t]->run;
        }
    }
    return e;
}

inline constexpr EscapeLimits kLimits = build_limits();

// The TCOEF tables, one per meaning (0 inter, 1 intra). For every 12-bit window `code` holds the bits the code takes
// with its sign bit (bits 0-5, so that a shift by the entry consumes them) and run + 64 x last (6-15); ESCAPE (7
// bits, no sign) and windows that begin no code (0 bits) carry 1023 there, so that one test on the position after
// the run sends the last code, a position past 63, ESCAPE and no code alike off the common path. For every 13-bit
// window, which holds the sign bit too, `level2` holds the signed 2 x level + 1 (0 where no code begins): the
// dequantised 2Q x level + off(Q) is then Q x (2 x level + 1), less 1 for an even Q, with the sign.
struct TcoefTables {
    u16 code[2][4096];
    int8_t level2[2][8192];
};

enum { TCOEF_SIZE_MASK = 63, TCOEF_RUN_SHIFT = 6, TCOEF_LAST = 64 << TCOEF_RUN_SHIFT, TCOEF_NOT_A_CODE = 1023 };

constexpr TcoefTables build_tcoef()
{
    TcoefTables t{};
    for (int w = 0; w < 4096; ++w) {
        const int idx = kTcoefLookup.index[w];
        const u16 len = kTcoefLookup.len[w];
        if (!idx || idx == 103) {
            t.code[0][w] = t.code[1][w] = (u16)(TCOEF_NOT_A_CODE << TCOEF_RUN_SHIFT | (idx ? len : 0));
            continue;
        }
        const Meaning* m[2] = {&kTcoefMeaning.inter[idx - 1], &kTcoefMeaning.intra[idx - 1]};
        for (int k = 0; k < 2; ++k) {
            t.code[k][w] = (u16)((len + 1) | (m[k]->run + 64 * m[k]->last) << TCOEF_RUN_SHIFT);
            for (int sign = 0; sign < 2; ++sign) {
                const int odd = 2 * m[k]->level + 1;
                // The 13-bit windows of this 12-bit one whose sign bit (the bit after the code) is `sign`.
                for (int x = 2 * w; x < 2 * w + 2; ++x)
                    if (((x >> (12 - len)) & 1) == sign)
                        t.level2[k][x] = (int8_t)(sign ? -odd : odd);
            }
        }
    }
    return t;
}

inline constexpr TcoefTables kTcoef = build_tcoef();

// The intra DC size codes (kDcLum, kDcChrom) are 1x, 01x and then runs of zeros closed by a 1, so the leading
// zeros of the next 16 bits find the code: (size, length), or size -1 for no code.
constexpr void dc_size(u32 w16, bool chroma, int* size, int* len)
{
    const int lz = std::countl_zero((u16)w16);
    *size = -1;
    *len = 0;
    if (!chroma) {
        if (lz == 0) {
            *size = (w16 & 0x4000) ? 1 : 2;  // 11, 10
            *len = 2;
        } else if (lz == 1) {
            *size = (w16 & 0x2000) ? 0 : 3;  // 011, 010
            *len = 3;
        } else if (lz <= 10) {
            *size = lz + 2;
            *len = lz + 1;
        }
    } else if (lz == 0) {
        *size = (w16 & 0x4000) ? 0 : 1;  // 11, 10
        *len = 2;
    } else if (lz <= 11) {
        *size = lz + 1;
        *len = lz + 1;
    }
}

// Every code of both tables, followed by zeros or by ones, decodes to its size; longer runs of zeros to none.
constexpr bool dc_size_matches(const Code (&table)[13], bool chroma)
{
    const u32 tails[2] = {0, 0xFFFF};
    for (int i = 0; i < 13; ++i)
        for (u32 tail : tails) {
            const int shift = 16 - table[i].len;
            const u32 w = (u32)table[i].code << shift | (tail >> table[i].len);
            int size = 0, len = 0;
            dc_size(w, chroma, &size, &len);
            if (size != i || len != table[i].len)
                return false;
        }
    int size = 0, len = 0;
    dc_size(chroma ? 0x0008u : 0x0010u, chroma, &size, &len);
    return size == -1;
}
static_assert(dc_size_matches(kDcLum, false) && dc_size_matches(kDcChrom, true));

// ---- bit sources -----------------------------------------------------------------------------------------

// The reader record itself.
struct Memory {
    mp4dec_bitreader* r;
    u32 peek(int n) const { return mp4dec_peek_bits(r, n); }
    u32 bit(int n) const { return mp4dec_peek_bits(r, n + 1) & 1; }
    void consume(int n) { mp4dec_consume(r, n); }
    u32 get(int n) { return mp4dec_get_bits(r, n); }
};

// The reader held in registers for a block or a whole macroblock: the unread bits of `cur` at the top of `w`, the
// word at `next` right after them. It fetches words exactly when the reader itself would (words at or beyond
// `limit` read as zero), so writing it back leaves the reader as the same reads through it would have.
struct Window {
    uint64_t w;
    int left;  // bits_left
    // The word at `next` is limit[k]; k >= 0 stands for `limit` itself, where every word reads as zero.
    std::ptrdiff_t k;
    const u32* limit;

    explicit Window(const mp4dec_bitreader* r) : left(r->bits_left), k(r->next - r->limit), limit(r->limit)
    {
        const u32 cur = r->cur & (~0u << (32 - left));
        w = ((uint64_t)cur << 32) | ((uint64_t)word() << (32 - left));
    }
    u32 word() const { return k < 0 ? limit[k] : 0; }
    // The next n bits (1..32), not consumed.
    u32 peek(int n) const { return (u32)(w >> (64 - n)); }
    // The bit after the next n.
    u32 bit(int n) const { return (u32)(w >> (63 - n)) & 1; }
    void consume(int n)
    {
        w <<= n;
        left -= n;
        if (left <= 0) {
            if (k < 0)
                ++k;
            left += 32;
            w |= (uint64_t)word() << (32 - left);
        }
    }
    u32 get(int n)
    {
        const u32 v = peek(n);
        consume(n);
        return v;
    }
    // consume(n) without a branch, for n <= 13, returning the window shifted but not yet refilled. Its top 20
    // bits are already the window's, so the next code can be looked up from it while the refill completes: the
    // word at `next` is ORed in at the place it takes after the shift, which is where it already stands unless
    // the current word ran out. Past `limit` k keeps counting; it reads the same zeros.
    uint64_t consume_short(int n)
    {
        static constexpr u32 kNoWord = 0;
        const uint64_t shifted = w << n;
        int m = left - 1 - n;
        k += (u32)m >> 31;
        m &= 31;
        left = m + 1;
        w = shifted | (uint64_t) * (k < 0 ? limit + k : &kNoWord) << (m ^ 31);
        return shifted;
    }
    void store(mp4dec_bitreader* r) const
    {
        r->cur = (u32)(w >> 32) & (~0u << (32 - left));
        r->bits_left = left;
        r->next = limit + (k < 0 ? k : 0);
    }
};

// ---- codes -------------------------------------------------------------------------------------------------

// MCBPC of an I-VOP (PVop false) or a P-VOP: the macroblock type (5 for stuffing) and *cbpc, or MP4DEC_VLC_FAIL with
// nothing consumed.
template <bool PVop, class B>
inline int read_mcbpc(B& b, u8* cbpc)
{
    const u32 e = (PVop ? kMcbpcPTable : kMcbpcITable).entry[b.peek(9)];
    if (!(e & 15))
        return MP4DEC_VLC_FAIL;
    b.consume((int)(e & 15));
    *cbpc = (u8)(e >> 8);
    return (int)(e >> 4) & 7;
}

// CBPY (intra form), or MP4DEC_VLC_FAIL with nothing consumed.
template <class B>
inline int read_cbpy(B& b)
{
    const u32 w = b.peek(6);
    const int idx = kCbpyLookup.index[w];
    if (idx == 0)
        return MP4DEC_VLC_FAIL;
    b.consume(kCbpyLookup.len[w]);
    return idx - 1;
}

// The intra DC differential into block[0]; 1 when the size code is in no table.
template <class B>
inline int read_intra_dc(B& b, int block_index, i16* block)
{
    int size, len;
    dc_size(b.peek(16), block_index >= 4, &size, &len);
    if (size < 0)
        return 1;
    b.consume(len);
    int diff = 0;
    if (size > 0) {
        const int v = (int)b.get(size);
        diff = (v >> (size - 1)) ? v : v - ((1 << size) - 1);
        if (size > 8)
            b.consume(1);  // marker
    }
    block[0] = (i16)diff;
    return 0;
}

// One motion vector difference in half samples; *failed for a code in no table (nothing consumed).
template <class B>
inline int read_mvd(B& b, int fcode, int* failed)
{
    *failed = 0;
    const u32 w = b.peek(12);
    const int idx = kMvdLookup.index[w];
    if (idx == 0) {
        *failed = 1;
        return 0;
    }
    // A code of 0 is the difference 0 and has no sign or residual; the others have the sign and fcode - 1 residual
    // bits after them. The code and what follows it are taken in one step, without a branch on the code.
    const int len = kMvdLookup.len[w];
    const int code = idx - 1;
    const int nonzero = code != 0;
    if (fcode <= 1) {
        // No residual, and none of the shifts by its width (f_code is the picture's, so this branch is predicted):
        // the sign is the last bit taken (for a code of 0, whose sign does not matter, the code's last bit).
        const int n = len + nonzero;
        const u32 bits = b.peek(n);
        b.consume(n);
        return bits & 1 ? -code : code;
    }
    const int rbits = fcode - 1;
    const int n = len + ((1 + rbits) & -nonzero);
    const u32 bits = b.peek(n);
    b.consume(n);
    const int residual = (int)(bits & ((1u << rbits) - 1));
    const int mag = nonzero ? ((code - 1) << rbits) + residual + 1 : 0;
    return (bits >> rbits) & 1 ? -mag : mag;
}

// DQUANT applied to the quantiser: -1, -2, +1, +2, clipped to 1 .. 31.
template <class B>
inline void read_dquant(B& b, u16* quant)
{
    static constexpr int kDelta[4] = {-1, -2, 1, 2};
    const int q = *quant + kDelta[b.get(2)];
    *quant = (u16)(q < 1 ? 1 : q > 31 ? 31 : q);
}

// The escapes: the code's (last, run, level, sign) from the bits after ESCAPE, or false for a code in no table.
template <bool Inter>
inline bool read_escape(Window& b, int short_escape, int* last, int* run, int* level, int* s)
{
    if (short_escape) {
        const u32 v = b.get(15);
        *last = (int)(v >> 14);
        *run = (int)((v >> 8) & 63);
        const int l = (int)(int8_t)(v & 0xFF);
        *s = l < 0;
        *level = l < 0 ? -l : l;
        return true;
    }
    const u32 two = b.peek(2);
    if (two == 3) {
        // last (1), run (6), marker, level (12, two's complement), marker
        const u32 v = b.get(23);
        *last = (int)((v >> 20) & 1);
        *run = (int)((v >> 14) & 63);
        const u32 raw = (v >> 1) & 0xFFF;
        const int l = (raw & 0x800) ? (int)raw - 4096 : (int)raw;
        *s = l < 0;
        *level = l < 0 ? -l : l;
        return true;
    }
    const int mode = two == 2 ? 2 : 1;
    b.consume(mode);
    const u32 e = kTcoef.code[Inter ? 0 : 1][b.peek(12)];
    const int size = (int)(e & TCOEF_SIZE_MASK);
    if ((e >> TCOEF_RUN_SHIFT) == TCOEF_NOT_A_CODE) {
        // No code, or ESCAPE again (read, and refused).
        if (size)
            b.consume(size);
        return false;
    }
    const int l2 = kTcoef.level2[Inter ? 0 : 1][b.peek(13)];
    *s = l2 < 0;
    *level = (l2 < 0 ? -l2 : l2) >> 1;
    b.consume(size);
    *last = (e & TCOEF_LAST) != 0;
    *run = (int)((e >> TCOEF_RUN_SHIFT) & 63);
    const int t = Inter ? 0 : 1;
    if (mode == 1)
        *level += kLimits.lmax[t][*last][*run];
    else
        *run += kLimits.rmax[t][*last][*level] + 1;
    return true;
}

// A block's coefficients, as decode_block reads them: 0 after the last one, 1 for a code in no table, 2 past
// position 63; the window stands after the last code read. clamp: 0 none, 1 each value to -2048 .. 2047, 2 each
// value's low 16 bits to -2048 .. 2047 but for an intra DC (what clamping the block after AC prediction gives).
template <bool Inter>
[[gnu::always_inline]] inline int read_block(i16* block, int start, int q, const u8* scan, Window& b, int short_escape,
                                             int clamp)
{
    const u16* codes = kTcoef.code[Inter ? 0 : 1];
    const int8_t* levels = kTcoef.level2[Inter ? 0 : 1];
    const int even = (q & 1) - 1;  // -1 for an even Q
    // The window the next code is looked up from: the bits of b.w before its refill completes.
    uint64_t ahead = b.w;
    int p = start;
    for (;;) {
        const u32 e = codes[ahead >> 52];
        int at = p + (int)(e >> TCOEF_RUN_SHIFT);
        // A table code before the last (in an intra block not at 0, where a DC coded as TCOEF is not dequantised):
        // its level is at most 27, so the value stays inside the clamp.
        if (Inter ? at <= 63 : (unsigned)(at - 1) <= 62u) {
            const int l2 = levels[ahead >> 51];
            block[scan[at]] = (i16)(q * l2 - (((l2 >> 31) | 1) & even));
            ahead = b.consume_short((int)(e & TCOEF_SIZE_MASK));
            p = at + 1;
            continue;
        }
        // The last code, the same way.
        at -= 64;
        if ((e & TCOEF_LAST) && (Inter ? (unsigned)at <= 63u : (unsigned)(at - 1) <= 62u)) {
            const int l2 = levels[ahead >> 51];
            block[scan[at]] = (i16)(q * l2 - (((l2 >> 31) | 1) & even));
            b.consume_short((int)(e & TCOEF_SIZE_MASK));
            return 0;
        }
        at += 64;
        int result = 0, last = 0, level = 0, s = 0;
        const int size = (int)(e & TCOEF_SIZE_MASK);
        if ((e >> TCOEF_RUN_SHIFT) != TCOEF_NOT_A_CODE) {
            // The last code, or a run past position 63 (read, and refused).
            const int l2 = levels[b.peek(13)];
            s = l2 < 0;
            level = (s ? -l2 : l2) >> 1;
            b.consume(size);
            last = (e & TCOEF_LAST) != 0;
            at -= 64 * last;
        } else if (!size) {
            result = 1;
        } else {
            b.consume(7);
            int run;
            if (read_escape<Inter>(b, short_escape, &last, &run, &level, &s))
                at = p + run;
            else
                result = 1;
        }
        if (!result && at > 63)
            result = 2;
        if (result)
            return result;
        const int q2 = 2 * q, off = (q & 1) ? q : q - 1;
        int v = (!Inter && at == 0) ? level : q2 * level + off;
        if (clamp == 1 && v > 2047 + s)
            v = 2047 + s;  // after the sign: -2048 .. 2047 (escapes only reach it)
        int out = (i16)((v ^ -s) + s);
        if (clamp == 2 && (Inter || at != 0))
            out = out < -2048 ? -2048 : out > 2047 ? 2047 : out;
        block[scan[at]] = (i16)out;
        if (last)
            return 0;
        p = at + 1;
        ahead = b.w;
    }
}

}  // namespace mp4dec_codes
