// Texture coefficients and the small codes of the macroblock layer. The code tables are the standard's; the
// lookup tables are derived from them at compile time, so one peek and one table read find every code.
#include <bit>

#include "decoder/mp4dec_internal.h"

namespace {

struct Code {
    u16 code;
    u8 len;
};

// TCOEF codes in the order of the inter meanings (runs and levels below); the last code is ESCAPE.
constexpr Code kInterCodes[103] = {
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
constexpr u8 kInterLevel[102] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3,
    1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 2, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
constexpr u8 kInterRun[102] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  4,
    4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 0,  0,  0,  1,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
};
constexpr int kInterLast0 = 58;

// The same code words in the order of the intra meanings.
constexpr Code kIntraCodes[103] = {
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
constexpr u8 kIntraLevel[102] = {
    1, 2,  3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 1,  2,  3,  4,  5,  1,  2,  3,  4,  1,  2,  3,  1,  2,  3,
    1, 2,  3, 1, 2, 3, 1, 2, 1, 2,  1,  1,  1,  1,  1,  1,  2,  3,  4,  5,  6,  7,  8,  1,  2,  3,
    1, 2,  1, 2, 1, 2, 1, 2, 1, 2,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
};
constexpr u8 kIntraRun[102] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5,
    6,  6,  6,  7,  7,  7,  8,  8,  9,  9,  10, 11, 12, 13, 14, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
    2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
};
constexpr int kIntraLast0 = 67;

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
constexpr u8 kRvlcInterRun[169] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,
    1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  4,  5,  5,  5,  5,
    6,  6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15,
    16, 16, 17, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 0,
    0,  0,  0,  0,  1,  1,  1,  1,  1,  2,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,
    10, 10, 11, 11, 12, 12, 13, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
};
constexpr u8 kRvlcInterLevel[169] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1,
    2, 3, 4, 5, 6, 7, 1, 2, 3, 4,  5,  6,  7,  1,  2,  3,  4,  5,  1,  2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4,
    1, 2, 3, 1, 2, 3, 1, 2, 1, 2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1,  2,  3,  4,  5, 1, 2, 3, 4, 5, 1, 2, 3, 1, 2,
    1, 2, 1, 2, 1, 2, 1, 2, 1, 2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
};
constexpr int kRvlcLast0 = 103;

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
constexpr u8 kRvlcIntraRun[169] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,
    3,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6,  6,  7,
    7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 11, 11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 0,
    0,  0,  0,  0,  1,  1,  1,  1,  1,  2,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,
    10, 10, 11, 11, 12, 12, 13, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
};
constexpr u8 kRvlcIntraLevel[169] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 1,  2,  3,  4,  5,  6,  7,  8, 9,  10, 11, 12, 13, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 1,
    2,  3,  4,  5,  6,  7,  8,  9,  1, 2,  3,  4,  5,  6,  1,  2,  3,  4,  5,  6,  1,  2,  3,  4,  5,  1,
    2,  3,  4,  5,  1,  2,  3,  4,  1, 2,  3,  4,  1,  2,  1,  2,  1,  2,  1,  1,  1,  1,  1,  1,  1,  1,
    2,  3,  4,  5,  1,  2,  3,  4,  5, 1,  2,  3,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,  1,  2,
    1,  2,  1,  2,  1,  2,  1,  2,  1, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
    1,  1,  1,  1,  1,  1,  1,  1,  1,
};
constexpr int kRvlcIntraLast0 = 103;

constexpr Code kMcbpcI[9] = {{1, 1}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {1, 6}, {2, 6}, {3, 6}, {1, 9}};
// P-VOP MCBPC by type (inter, intra, inter+q, intra+q, inter4v) x cbpc, then stuffing.
constexpr Code kMcbpcP[21] = {
    {1, 1}, {3, 4}, {2, 4}, {5, 6}, {3, 5}, {4, 8}, {3, 8}, {3, 7}, {3, 3}, {7, 7}, {6, 7},
    {5, 9}, {4, 6}, {4, 9}, {3, 9}, {2, 9}, {2, 3}, {5, 7}, {4, 7}, {5, 8}, {1, 9},
};
constexpr Code kCbpy[16] = {{3, 4}, {5, 5}, {4, 5}, {9, 4},  {3, 5}, {7, 4}, {2, 6}, {11, 4},
                            {2, 5}, {3, 6}, {5, 4}, {10, 4}, {4, 4}, {8, 4}, {6, 4}, {3, 2}};
constexpr Code kDcLum[13] = {{3, 3}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {1, 5},
                             {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}};
constexpr Code kDcChrom[13] = {{3, 2}, {2, 2}, {1, 2}, {1, 3}, {1, 4},  {1, 5}, {1, 6},
                               {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}};
constexpr Code kMvd[33] = {
    {1, 1},   {1, 2},   {1, 3},   {1, 4},   {3, 6},   {5, 7},   {4, 7},   {3, 7},   {11, 9},  {10, 9},  {9, 9},
    {17, 10}, {16, 10}, {15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}, {9, 10},  {8, 10},  {7, 10},
    {6, 10},  {5, 10},  {4, 10},  {7, 11},  {6, 11},  {5, 11},  {4, 11},  {3, 11},  {2, 11},  {3, 12},  {2, 12},
};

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

constexpr Lookup<12> kTcoefLookup = build<12>(kInterCodes);
constexpr Lookup<15> kRvlcLookup = build<15>(kRvlcInterCodes);
constexpr Lookup<9> kMcbpcILookup = build<9>(kMcbpcI);
constexpr Lookup<9> kMcbpcPLookup = build<9>(kMcbpcP);
constexpr Lookup<6> kCbpyLookup = build<6>(kCbpy);
constexpr Lookup<12> kMvdLookup = build<12>(kMvd);

struct Meaning {
    u8 last, run, level;
};

template <int N>
constexpr int find_code(const Code (&codes)[N], Code c)
{
    for (int i = 0; i < N; ++i)
        if (codes[i].code == c.code && codes[i].len == c.len) return i;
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

constexpr Meanings<103> kTcoefMeaning = build_meanings(kInterCodes, kInterRun, kInterLevel, kInterLast0, kIntraCodes,
                                                       kIntraRun, kIntraLevel, kIntraLast0);
constexpr Meanings<170> kRvlcMeaning =
    build_meanings(kRvlcInterCodes, kRvlcInterRun, kRvlcInterLevel, kRvlcLast0, kRvlcIntraCodes, kRvlcIntraRun,
                   kRvlcIntraLevel, kRvlcIntraLast0);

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
            if (m[t]->level > e.lmax[t][m[t]->last][m[t]->run]) e.lmax[t][m[t]->last][m[t]->run] = m[t]->level;
            if (m[t]->run > e.rmax[t][m[t]->last][m[t]->level]) e.rmax[t][m[t]->last][m[t]->level] = m[t]->run;
        }
    }
    return e;
}

constexpr EscapeLimits kLimits = build_limits();

constexpr u8 kDcScalerLuma(int qp) { return qp < 5 ? 8 : qp < 9 ? 2 * qp : qp < 25 ? qp + 8 : 2 * qp - 16; }

inline int clamp2048(int v) { return v < -2048 ? -2048 : v > 2047 ? 2047 : v; }

inline int dequant(int level, int s, int q, int p, int inter_table, int clamp)
{
    int v;
    if (!inter_table && p == 0) {
        v = s ? -level : level;
    } else {
        int off = (q & 1) ? q : q - 1;
        v = 2 * q * level + off;
        if (s) v = -v;
    }
    return clamp ? clamp2048(v) : v;
}

// Every 12-bit window of a TCOEF code, one table per meaning (0 inter, 1 intra): the code's length without its sign
// bit (bits 0-3), level (4-8), run (9-14) and last (15). Level 0 marks ESCAPE (length 7) and windows that begin no
// code (length 0).
struct TcoefTables {
    u16 e[2][4096];
};

constexpr TcoefTables build_tcoef()
{
    TcoefTables t{};
    for (int w = 0; w < 4096; ++w) {
        const int idx = kTcoefLookup.index[w];
        if (!idx) continue;
        const u16 len = kTcoefLookup.len[w];
        if (idx == 103) {
            t.e[0][w] = t.e[1][w] = len;
            continue;
        }
        const Meaning* m[2] = {&kTcoefMeaning.inter[idx - 1], &kTcoefMeaning.intra[idx - 1]};
        for (int k = 0; k < 2; ++k)
            t.e[k][w] = (u16)(len | m[k]->level << 4 | m[k]->run << 9 | m[k]->last << 15);
    }
    return t;
}

constexpr TcoefTables kTcoef = build_tcoef();

}  // namespace

extern const u8 mp4dec_scan_tables[3][64] = {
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

int mp4dec_dc_scaler(int qp, int chroma) { return chroma ? (qp < 5 ? 8 : qp < 25 ? (qp + 13) / 2 : qp - 6) : kDcScalerLuma(qp); }

int mp4dec_use_intra_dc_vlc(int qp, int thr)
{
    if (thr == 0) return 1;
    if (thr == 7) return 0;
    return qp < 2 * thr + 11;
}

int mp4dec_lookup_mcbpc_i(mp4dec_bitreader* r, u8* cbpc)
{
    u32 w = mp4dec_peek_bits(r, 9);
    int idx = kMcbpcILookup.index[w];
    if (idx == 0) return MP4DEC_VLC_FAIL;
    mp4dec_get_bits(r, kMcbpcILookup.len[w]);
    --idx;
    if (idx == 8) {
        *cbpc = 0;
        return 5;
    }
    *cbpc = (u8)(idx & 3);
    return idx < 4 ? 3 : 4;
}

int mp4dec_lookup_mcbpc_p(mp4dec_bitreader* r, u8* cbpc)
{
    static constexpr u8 kType[5] = {0, 3, 1, 4, 2};
    u32 w = mp4dec_peek_bits(r, 9);
    int idx = kMcbpcPLookup.index[w];
    if (idx == 0) return MP4DEC_VLC_FAIL;
    mp4dec_get_bits(r, kMcbpcPLookup.len[w]);
    --idx;
    if (idx == 20) {
        *cbpc = 0;
        return 5;
    }
    *cbpc = (u8)(idx & 3);
    return kType[idx >> 2];
}

int mp4dec_lookup_cbpy(mp4dec_bitreader* r)
{
    u32 w = mp4dec_peek_bits(r, 6);
    int idx = kCbpyLookup.index[w];
    if (idx == 0) return MP4DEC_VLC_FAIL;
    mp4dec_get_bits(r, kCbpyLookup.len[w]);
    return idx - 1;
}

namespace {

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
            if (size != i || len != table[i].len) return false;
        }
    int size = 0, len = 0;
    dc_size(chroma ? 0x0008u : 0x0010u, chroma, &size, &len);
    return size == -1;
}
static_assert(dc_size_matches(kDcLum, false) && dc_size_matches(kDcChrom, true));

}  // namespace

int mp4dec_decode_intra_dc(mp4dec_bitreader* r, int block_index, i16* block)
{
    int size, len;
    dc_size(mp4dec_peek_bits(r, 16), block_index >= 4, &size, &len);
    if (size < 0) return 1;
    mp4dec_consume(r, len);
    int diff = 0;
    if (size > 0) {
        int v = (int)mp4dec_get_bits(r, size);
        diff = (v >> (size - 1)) ? v : v - ((1 << size) - 1);
        if (size > 8) mp4dec_get_bit(r);
    }
    block[0] = (i16)diff;
    return 0;
}

namespace {

// The reader held in registers for the length of a block: the unread bits of `cur` at the top of `w`, the word at
// `next` right after them. It fetches words exactly when the reader itself would (words at or beyond `limit` read
// as zero), so writing it back leaves the reader as the same reads through it would have.
struct Window {
    uint64_t w;
    int left;  // bits_left
    const u32* next;
    const u32* limit;

    explicit Window(const mp4dec_bitreader* r) : left(r->bits_left), next(r->next), limit(r->limit)
    {
        const u32 cur = r->cur & (~0u << (32 - left));
        w = ((uint64_t)cur << 32) | ((uint64_t)word() << (32 - left));
    }
    u32 word() const { return next < limit ? *next : 0; }
    // The next n bits (1..32), not consumed.
    u32 peek(int n) const { return (u32)(w >> (64 - n)); }
    // The bit after the next n.
    u32 bit(int n) const { return (u32)(w >> (63 - n)) & 1; }
    void consume(int n)
    {
        w <<= n;
        left -= n;
        if (left <= 0) {
            if (next < limit) ++next;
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
    void store(mp4dec_bitreader* r) const
    {
        r->cur = (u32)(w >> 32) & (~0u << (32 - left));
        r->bits_left = left;
        r->next = next;
    }
};

// The escapes: the code's (last, run, level, sign) from the bits after ESCAPE, or false for a code in no table.
template <bool Inter>
bool read_escape(Window& b, int short_escape, int* last, int* run, int* level, int* s)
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
    const u32 e = kTcoef.e[Inter ? 0 : 1][b.peek(12)];
    const int len = (int)(e & 15);
    if (!(e & 0x1F0)) {
        // No code, or ESCAPE again (read, and refused).
        if (len) b.consume(len);
        return false;
    }
    *s = (int)b.bit(len);
    b.consume(len + 1);
    *last = (int)(e >> 15);
    *run = (int)((e >> 9) & 63);
    *level = (int)((e >> 4) & 31);
    const int t = Inter ? 0 : 1;
    if (mode == 1)
        *level += kLimits.lmax[t][*last][*run];
    else
        *run += kLimits.rmax[t][*last][*level] + 1;
    return true;
}

template <bool Inter>
int decode_block(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int short_escape, int clamp)
{
    Window b(r);
    const int q2 = 2 * q, off = (q & 1) ? q : q - 1;
    int p = start;
    int result;
    const u16* table = kTcoef.e[Inter ? 0 : 1];
    for (;;) {
        const u32 e = table[b.peek(12)];
        int last, run, level, s;
        int v;
        if (e & 0x1F0) {
            // A table code: its level is at most 27, so 2Q x level + off(Q) stays inside the clamp.
            const int len = (int)(e & 15);
            s = (int)b.bit(len);
            b.consume(len + 1);
            last = (int)(e >> 15);
            run = (int)((e >> 9) & 63);
            level = (int)((e >> 4) & 31);
            p += run;
            if (p > 63) {
                result = 2;
                break;
            }
            v = (!Inter && p == 0) ? level : q2 * level + off;
        } else {
            if (!e) {
                result = 1;
                break;
            }
            b.consume(7);
            if (!read_escape<Inter>(b, short_escape, &last, &run, &level, &s)) {
                result = 1;
                break;
            }
            p += run;
            if (p > 63) {
                result = 2;
                break;
            }
            v = (!Inter && p == 0) ? level : q2 * level + off;
            if (clamp && v > 2047 + s) v = 2047 + s;  // after the sign: -2048 .. 2047
        }
        block[scan[p]] = (i16)((v ^ -s) + s);
        ++p;
        if (last) {
            result = 0;
            break;
        }
    }
    b.store(r);
    return result;
}

}  // namespace

int mp4dec_decode_block_vlc(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int short_escape,
                            int inter_table, int clamp)
{
    return inter_table ? decode_block<true>(block, start, q, scan, r, short_escape, clamp)
                       : decode_block<false>(block, start, q, scan, r, short_escape, clamp);
}

int mp4dec_decode_block_rvlc(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int /*short_escape*/,
                             int inter_table, int clamp)
{
    int p = start;
    for (;;) {
        u32 w = mp4dec_peek_bits(r, 15);
        int idx = kRvlcLookup.index[w];
        if (idx == 0) return 1;
        mp4dec_get_bits(r, kRvlcLookup.len[w]);
        --idx;
        int last, run, level, s;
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
        p += run;
        if (p > 63) return 2;
        block[scan[p]] = (i16)dequant(level, s, q, p, inter_table, clamp);
        ++p;
        if (last) return 0;
    }
}

int mp4dec_decode_mvd(mp4dec_bitreader* r, int fcode, int* failed)
{
    *failed = 0;
    u32 w = mp4dec_peek_bits(r, 12);
    int idx = kMvdLookup.index[w];
    if (idx == 0) {
        *failed = 1;
        return 0;
    }
    mp4dec_get_bits(r, kMvdLookup.len[w]);
    int code = idx - 1;
    if (code == 0) return 0;
    int sign = (int)mp4dec_get_bit(r);
    int mag = code;
    if (fcode > 1) {
        int residual = (int)mp4dec_get_bits(r, fcode - 1);
        mag = ((code - 1) << (fcode - 1)) + residual + 1;
    }
    return sign ? -mag : mag;
}
