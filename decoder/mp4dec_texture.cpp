// Texture coefficients and the small codes of the macroblock layer. The code tables are the standard's; the
// lookup tables are derived from them at compile time, so one peek and one table read find every code. The codes
// the macroblock layer reads most live in mp4dec_codes.h, where it can read them from registers.
#include <array>

#include "decoder/mp4dec_codes.h"

using namespace mp4dec_codes;

namespace {

// Reversible VLC codes (inter order; the intra table holds the same words in another order). The last is ESCAPE.
constexpr Code kRvlcInterCodes[170] = {
    {0x0006, 3},  {0x0001, 4},  {0x0004, 5},  {0x001C, 7},  {0x003C, 8},  {0x003D, 8},  {0x007C, 9},  {0x00FC, 10},
    {0x00FD, 10}, {0x01FC, 11}, {0x01FD, 11}, {0x03FC, 12}, {0x07FC, 13}, {0x07FD, 13}, {0x0BFC, 13}, {0x0BFD, 13},
    {0x0FFC, 14}, {0x0FFD, 14}, {0x1FFC, 15}, {0x0007, 3},  {0x000C, 6},  {0x005C, 8},  {0x007D, 9},  {0x017C, 10},
    {0x02FC, 11}, {0x03FD, 12}, {0x0DFC, 13}, {0x17FC, 14}, {0x17FD, 14}, {0x000A, 4},  {0x001D, 7},  {0x00BC, 9},
    {0x02FD, 11}, {0x05FC, 12}, {0x1BFC, 14}, {0x1BFD, 14}, {0x0005, 5},  {0x005D, 8},  {0x017D, 10}, {0x05FD, 12},
    {0x0DFD, 13}, {0x1DFC, 14}, {0x1FFD, 15}, {0x0008, 5},  {0x006C, 8},  {0x037C, 11}, {0x0EFC, 13}, {0x2FFC, 15},
    {0x0009, 5},  {0x00BD, 9},  {0x037D, 11}, {0x0EFD, 13}, {0x000D, 6},  {0x01BC, 10}, {0x06FC, 12}, {0x1DFD, 14},
    {0x0014, 6},  {0x01BD, 10}, {0x06FD, 12}, {0x2FFD, 15}, {0x0015, 6},  {0x01DC, 10}, {0x0F7C, 13}, {0x002C, 7},
    {0x01DD, 10}, {0x1EFC, 14}, {0x002D, 7},  {0x03BC, 11}, {0x0034, 7},  {0x077C, 12}, {0x006D, 8},  {0x0F7D, 13},
    {0x0074, 8},  {0x1EFD, 14}, {0x0075, 8},  {0x1F7C, 14}, {0x00DC, 9},  {0x1F7D, 14}, {0x00DD, 9},  {0x1FBC, 14},
    {0x00EC, 9},  {0x37FC, 15}, {0x01EC, 10}, {0x01ED, 10}, {0x01F4, 10}, {0x03BD, 11}, {0x03DC, 11}, {0x03DD, 11},
    {0x03EC, 11}, {0x03ED, 11}, {0x03F4, 11}, {0x077D, 12}, {0x07BC, 12}, {0x07BD, 12}, {0x0FBC, 13}, {0x0FBD, 13},
    {0x0FDC, 13}, {0x0FDD, 13}, {0x1FBD, 14}, {0x1FDC, 14}, {0x1FDD, 14}, {0x37FD, 15}, {0x3BFC, 15}, {0x000B, 4},
    {0x0078, 8},  {0x03F5, 11}, {0x0FEC, 13}, {0x1FEC, 14}, {0x0012, 5},  {0x00ED, 9},  {0x07DC, 12}, {0x1FED, 14},
    {0x3BFD, 15}, {0x0013, 5},  {0x03F8, 11}, {0x3DFC, 15}, {0x0018, 6},  {0x07DD, 12}, {0x0019, 6},  {0x07EC, 12},
    {0x0022, 6},  {0x0FED, 13}, {0x0023, 6},  {0x0FF4, 13}, {0x0035, 7},  {0x0FF5, 13}, {0x0038, 7},  {0x0FF8, 13},
    {0x0039, 7},  {0x0FF9, 13}, {0x0042, 7},  {0x1FF4, 14}, {0x0043, 7},  {0x1FF5, 14}, {0x0079, 8},  {0x1FF8, 14},
    {0x0082, 8},  {0x3DFD, 15}, {0x0083, 8},  {0x00F4, 9},  {0x00F5, 9},  {0x00F8, 9},  {0x00F9, 9},  {0x0102, 9},
    {0x0103, 9},  {0x01F5, 10}, {0x01F8, 10}, {0x01F9, 10}, {0x0202, 10}, {0x0203, 10}, {0x03F9, 11}, {0x0402, 11},
    {0x0403, 11}, {0x07ED, 12}, {0x07F4, 12}, {0x07F5, 12}, {0x07F8, 12}, {0x07F9, 12}, {0x0802, 12}, {0x0803, 12},
    {0x1002, 13}, {0x1003, 13}, {0x1FF9, 14}, {0x2002, 14}, {0x2003, 14}, {0x3EFC, 15}, {0x3EFD, 15}, {0x3F7C, 15},
    {0x3F7D, 15}, {0x0000, 4},
};
// Runs by position in kRvlcInterCodes. There are 169 against 170 codes because ESCAPE, at index
// 169, carries its run and level in the bits that follow it.
constexpr u8 kRvlcInterRun[169] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
    2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,  7,  7,
    7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  2,  2,  2,
    3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
};
// Levels without sign, by the same index; the sign is a separate bit after the code. Index 19, for
// example, is the 3-bit word 0x0007 and means run 1, level 1.
constexpr u8 kRvlcInterLevel[169] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5,
    6, 7, 1, 2, 3, 4, 5, 6, 7, 1,  2,  3,  4,  5,  1,  2,  3,  4,  1,  2, 3, 4, 1, 2, 3, 4, 1, 2, 3,  1, 2, 3, 1, 2,
    1, 2, 1, 2, 1, 2, 1, 2, 1, 2,  1,  2,  1,  2,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1,
    1, 1, 1, 1, 2, 3, 4, 5, 1, 2,  3,  4,  5,  1,  2,  3,  1,  2,  1,  2, 1, 2, 1, 2, 1, 2, 1, 2, 1,  2, 1, 2, 1, 2,
    1, 2, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1,
};
// Entries below this index have more coefficients after them; from 103 on they end the block.
// Index 103 starts again at run 0, level 1, now as the last coefficient.
constexpr int kRvlcLast0 = 103;

// The order follows the intra runs and levels, so a word can mean something else here: 0x0007 is
// at index 1, run 0 and level 2, where the inter table has run 1 and level 1. From index 103 on
// the two lists are the same.
constexpr Code kRvlcIntraCodes[170] = {
    {0x0006, 3},  {0x0007, 3},  {0x000A, 4},  {0x0009, 5},  {0x0014, 6},  {0x0015, 6},  {0x0034, 7},  {0x0074, 8},
    {0x0075, 8},  {0x00DD, 9},  {0x00EC, 9},  {0x01EC, 10}, {0x01ED, 10}, {0x01F4, 10}, {0x03EC, 11}, {0x03ED, 11},
    {0x03F4, 11}, {0x077D, 12}, {0x07BC, 12}, {0x0FBD, 13}, {0x0FDC, 13}, {0x07BD, 12}, {0x0FDD, 13}, {0x1FBD, 14},
    {0x1FDC, 14}, {0x1FDD, 14}, {0x1FFC, 15}, {0x0001, 4},  {0x0008, 5},  {0x002D, 7},  {0x006C, 8},  {0x006D, 8},
    {0x00DC, 9},  {0x01DD, 10}, {0x03DC, 11}, {0x03DD, 11}, {0x077C, 12}, {0x0FBC, 13}, {0x1F7D, 14}, {0x1FBC, 14},
    {0x0004, 5},  {0x002C, 7},  {0x00BC, 9},  {0x01DC, 10}, {0x03BC, 11}, {0x03BD, 11}, {0x0EFD, 13}, {0x0F7C, 13},
    {0x0F7D, 13}, {0x1EFD, 14}, {0x1F7C, 14}, {0x0005, 5},  {0x005C, 8},  {0x00BD, 9},  {0x037D, 11}, {0x06FC, 12},
    {0x0EFC, 13}, {0x1DFD, 14}, {0x1EFC, 14}, {0x1FFD, 15}, {0x000C, 6},  {0x005D, 8},  {0x01BD, 10}, {0x03FD, 12},
    {0x06FD, 12}, {0x1BFD, 14}, {0x000D, 6},  {0x007D, 9},  {0x02FC, 11}, {0x05FC, 12}, {0x1BFC, 14}, {0x1DFC, 14},
    {0x001C, 7},  {0x017C, 10}, {0x02FD, 11}, {0x05FD, 12}, {0x2FFC, 15}, {0x001D, 7},  {0x017D, 10}, {0x037C, 11},
    {0x0DFD, 13}, {0x2FFD, 15}, {0x003C, 8},  {0x01BC, 10}, {0x0BFD, 13}, {0x17FD, 14}, {0x003D, 8},  {0x01FD, 11},
    {0x0DFC, 13}, {0x37FC, 15}, {0x007C, 9},  {0x03FC, 12}, {0x00FC, 10}, {0x0BFC, 13}, {0x00FD, 10}, {0x37FD, 15},
    {0x01FC, 11}, {0x07FC, 13}, {0x07FD, 13}, {0x0FFC, 14}, {0x0FFD, 14}, {0x17FC, 14}, {0x3BFC, 15}, {0x000B, 4},
    {0x0078, 8},  {0x03F5, 11}, {0x0FEC, 13}, {0x1FEC, 14}, {0x0012, 5},  {0x00ED, 9},  {0x07DC, 12}, {0x1FED, 14},
    {0x3BFD, 15}, {0x0013, 5},  {0x03F8, 11}, {0x3DFC, 15}, {0x0018, 6},  {0x07DD, 12}, {0x0019, 6},  {0x07EC, 12},
    {0x0022, 6},  {0x0FED, 13}, {0x0023, 6},  {0x0FF4, 13}, {0x0035, 7},  {0x0FF5, 13}, {0x0038, 7},  {0x0FF8, 13},
    {0x0039, 7},  {0x0FF9, 13}, {0x0042, 7},  {0x1FF4, 14}, {0x0043, 7},  {0x1FF5, 14}, {0x0079, 8},  {0x1FF8, 14},
    {0x0082, 8},  {0x3DFD, 15}, {0x0083, 8},  {0x00F4, 9},  {0x00F5, 9},  {0x00F8, 9},  {0x00F9, 9},  {0x0102, 9},
    {0x0103, 9},  {0x01F5, 10}, {0x01F8, 10}, {0x01F9, 10}, {0x0202, 10}, {0x0203, 10}, {0x03F9, 11}, {0x0402, 11},
    {0x0403, 11}, {0x07ED, 12}, {0x07F4, 12}, {0x07F5, 12}, {0x07F8, 12}, {0x07F9, 12}, {0x0802, 12}, {0x0803, 12},
    {0x1002, 13}, {0x1003, 13}, {0x1FF9, 14}, {0x2002, 14}, {0x2003, 14}, {0x3EFC, 15}, {0x3EFD, 15}, {0x3F7C, 15},
    {0x3F7D, 15}, {0x0000, 4},
};
// Intra blocks have more levels for short runs: run 0 goes up to level 27, against 19 in the inter
// table, while the longest run before the last coefficient is 19 instead of 38.
constexpr u8 kRvlcIntraRun[169] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,
    1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,
    3,  3,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6,  6,  7,  7,  7,  7,  7,  8,  8,  8,  8,  9,
    9,  9,  9,  10, 10, 11, 11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  2,  2,  2,
    3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
};
// Must stay in step with kRvlcIntraRun and kRvlcIntraCodes, as one index joins the three.
constexpr u8 kRvlcIntraLevel[169] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 1,
    2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 1,  2,  3,  4,  5,
    6, 7, 8, 9, 1, 2, 3, 4, 5,  6,  1,  2,  3,  4,  5,  6,  1,  2,  3,  4,  5,  1,  2,  3,  4,  5,  1,  2,
    3, 4, 1, 2, 3, 4, 1, 2, 1,  2,  1,  2,  1,  1,  1,  1,  1,  1,  1,  1,  2,  3,  4,  5,  1,  2,  3,  4,
    5, 1, 2, 3, 1, 2, 1, 2, 1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
};
constexpr int kRvlcIntraLast0 = 103;

// Indexed by the next 15 bits, the length of the longest code. A shorter code fills each slot that
// starts with it: the 3-bit word 110 covers 0x6000 to 0x6FFF. Stored indices are one higher than
// the code's position, which leaves 0 for bits that match no code.
constexpr Lookup<15> kRvlcLookup = build<15>(kRvlcInterCodes);

// Both sets of meanings are read with the index from kRvlcLookup, which counts in inter order. The
// intra meanings are therefore filed under the inter position of their word: intra[19], for the
// word 0x0007, holds run 0 and level 2.
constexpr Meanings<170> kRvlcMeaning = build_meanings(kRvlcInterCodes, kRvlcInterRun, kRvlcInterLevel, kRvlcLast0,
                                                      kRvlcIntraCodes, kRvlcIntraRun, kRvlcIntraLevel, kRvlcIntraLast0);

// A piecewise line whose parts meet without a drop: qp 4 gives 8, 5 gives 10, 8 gives 16, 9 gives
// 17, 24 gives 32 and 25 gives 34.
constexpr u8 kDcScalerLuma(int qp) { return qp < 5 ? 8 : qp < 9 ? 2 * qp : qp < 25 ? qp + 8 : 2 * qp - 16; }

inline int clamp2048(int v) { return v < -2048 ? -2048 : v > 2047 ? 2047 : v; }

// Turns a level and its sign s into a coefficient for scan position p. The value is formed from
// the magnitude and negated afterwards, so both signs are rebuilt symmetrically.
inline int dequant(int level, int s, int q, int p, int inter_table, int clamp)
{
    int v;
    // Position 0 of an intra block is the DC coefficient, which has its own scaler, so its level
    // passes through unscaled.
    if (!inter_table && p == 0) {
        v = s ? -level : level;
    } else {
        // The offset is always odd. With q = 5 a level of 3 becomes 30 + 5 = 35, with q = 6 it
        // becomes 36 + 5 = 41.
        int off = (q & 1) ? q : q - 1;
        v = 2 * q * level + off;
        if (s)
            v = -v;
    }
    // Mode 2 cuts the value to 16 bits before limiting it and leaves the intra DC alone. The order
    // matters for large values: level 2047 with q = 31 gives 126945, which wraps to -4127 and is
    // limited to -2048, while mode 1 gives 2047. Mode 0 does not limit at all.
    if (clamp == 2)
        return inter_table || p != 0 ? clamp2048((i16)v) : v;
    return clamp ? clamp2048(v) : v;
}

// The three scans in raster order.
constexpr u8 kScanRaster[3][64] = {
    {0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14, 13, 12, 19, 18, 24, 25,
     32, 33, 26, 27, 20, 21, 22, 23, 28, 29, 30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37,
     38, 39, 44, 45, 46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63},
    {0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
     4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
     52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63},
    {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
     41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
     30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63},
};

// The scans as positions in the transform's order, in which the blocks are held.
constexpr auto kScanPaired = [] {
    std::array<std::array<u8, 64>, 3> t{};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 64; ++i)
            t[s][i] = (u8)MP4DEC_COEF_AT(kScanRaster[s][i] / 8, kScanRaster[s][i] % 8);
    return t;
}();

}  // namespace

// Spelt out from the constant table, which an array declared extern cannot be initialised from as a whole.
#define E8(s, i)                                                                                                   \
    kScanPaired[s][i], kScanPaired[s][i + 1], kScanPaired[s][i + 2], kScanPaired[s][i + 3], kScanPaired[s][i + 4], \
        kScanPaired[s][i + 5], kScanPaired[s][i + 6], kScanPaired[s][i + 7]
#define SCAN(s)                                                                              \
    {                                                                                        \
        E8(s, 0), E8(s, 8), E8(s, 16), E8(s, 24), E8(s, 32), E8(s, 40), E8(s, 48), E8(s, 56) \
    }
// The first index picks the scan: 0 runs mainly along rows, 1 mainly down columns, and 2 is the
// zigzag. The extern is needed because a const at namespace scope is otherwise private to its
// source file.
extern const u8 mp4dec_scan_tables[3][64] = {SCAN(0), SCAN(1), SCAN(2)};
#undef SCAN
#undef E8

// Chroma has its own curve, flatter than the luma one: qp 5 gives 9, 24 gives 18 and 25 gives 19.
// Below 5 both give 8.
int mp4dec_dc_scaler(int qp, int chroma)
{
    return chroma ? (qp < 5 ? 8 : qp < 25 ? (qp + 13) / 2 : qp - 6) : kDcScalerLuma(qp);
}

// Decides whether the intra DC has its own code or comes with the other coefficients. Threshold 0
// always selects the separate code and 7 never does; between them it depends on qp, so threshold 1
// selects it up to qp 12 and threshold 6 up to qp 22.
int mp4dec_use_intra_dc_vlc(int qp, int thr)
{
    if (thr == 0)
        return 1;
    if (thr == 7)
        return 0;
    return qp < 2 * thr + 11;
}

// Entry point for callers that hold a reader record. The template argument picks the code table,
// false for intra pictures and true for predicted ones.
int mp4dec_lookup_mcbpc_i(mp4dec_bitreader* r, u8* cbpc)
{
    Memory m{r};
    return read_mcbpc<false>(m, cbpc);
}

int mp4dec_lookup_mcbpc_p(mp4dec_bitreader* r, u8* cbpc)
{
    Memory m{r};
    return read_mcbpc<true>(m, cbpc);
}

int mp4dec_lookup_cbpy(mp4dec_bitreader* r)
{
    Memory m{r};
    return read_cbpy(m);
}

int mp4dec_decode_intra_dc(mp4dec_bitreader* r, int block_index, i16* block)
{
    Memory m{r};
    return read_intra_dc(m, block_index, block);
}

// Decodes one block with the ordinary codes. The table choice is made once out here, so that each
// instance of read_block has it as a constant.
int mp4dec_decode_block_vlc(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int short_escape,
                            int inter_table, int clamp)
{
    Window b(r);
    const int result = inter_table ? read_block<true>(block, start, q, scan, b, short_escape, clamp)
                                   : read_block<false>(block, start, q, scan, b, short_escape, clamp);
    // The window holds the reading position while the block is decoded, so it is written back
    // before returning, on failure as well. Without this the record would still point at the start
    // of the block.
    b.store(r);
    return result;
}

// Decodes one block with the reversible codes, in forward direction only. It returns 0 after the
// last coefficient, 1 for bits that match no code and 2 if a run leaves the block. Only coded
// positions are written, so the others keep what the caller put there, and after an error the
// block may be partly filled.
int mp4dec_decode_block_rvlc(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int /*short_escape*/,
                             int inter_table, int clamp)
{
    int p = start;
    for (;;) {
        // The bits are only peeked here, because the code's length is known after the lookup. When
        // no code matches, the reader stays in front of the bad bits.
        u32 w = mp4dec_peek_bits(r, 15);
        int idx = kRvlcLookup.index[w];
        if (idx == 0)
            return 1;
        mp4dec_get_bits(r, kRvlcLookup.len[w]);
        --idx;
        int last, run, level, s;
        // An escape takes 30 bits: the 4-bit word, one more bit, last, 6 bits of run, a marker, 11
        // bits of level, a marker, 4 closing bits and the sign. The markers and closing bits are
        // read past without being checked.
        if (idx == 169) {
            mp4dec_get_bit(r);
            last = (int)mp4dec_get_bit(r);
            run = (int)mp4dec_get_bits(r, 6);
            mp4dec_get_bit(r);
            level = (int)mp4dec_get_bits(r, 11);
            mp4dec_get_bit(r);
            mp4dec_get_bits(r, 4);
            s = (int)mp4dec_get_bit(r);
        } else {
            const Meaning& m = inter_table ? kRvlcMeaning.inter[idx] : kRvlcMeaning.intra[idx];
            last = m.last;
            run = m.run;
            level = m.level;
            s = (int)mp4dec_get_bit(r);
        }
        // The run counts the zero coefficients to skip. Starting at 1, a run of 2 stores at scan
        // position 3, and the next code counts from 4.
        p += run;
        // Checked before the store, as scan has 64 entries and an escape alone can skip up to 63.
        if (p > 63)
            return 2;
        block[scan[p]] = (i16)dequant(level, s, q, p, inter_table, clamp);
        ++p;
        if (last)
            return 0;
    }
}

// Reads one component of a motion vector difference. Failure is reported through failed, since any
// return value could be a valid difference.
int mp4dec_decode_mvd(mp4dec_bitreader* r, int fcode, int* failed)
{
    Memory m{r};
    return read_mvd(m, fcode, failed);
}
