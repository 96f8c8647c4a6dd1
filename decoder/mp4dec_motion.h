// Motion vector prediction and decoding of inter macroblocks, from either bit source of mp4dec_codes.h, and the
// row of vectors later macroblocks predict from. Internal to the MPEG-4 decoder.
#pragma once

#include "decoder/mp4dec_codes.h"

namespace mp4dec_motion {

inline int median3(int a, int b, int c)
{
    int mx = a > b ? a : b;
    int mn = a < b ? a : b;
    return c > mx ? mx : (c < mn ? mn : c);
}

// v brought into the range of 5 + fcode bits, as a two's-complement number of that width.
constexpr int wrap_by_range(int v, int fcode)
{
    int bits = 5 + fcode;
    int m = v & ((1 << bits) - 1);
    return m >= (1 << (bits - 1)) ? m - (1 << bits) : m;
}

// The same as the sign extension of the low 5 + fcode bits, two shifts.
constexpr int wrap(int v, int fcode)
{
    const int shift = 27 - fcode;
    return (int)((u32)v << shift) >> shift;
}

constexpr bool wrap_exact()
{
    // Every predictor plus difference: each within 2048 at the largest f_code.
    for (int f = 0; f <= 7; ++f)
        for (int v = -4096; v <= 4096; ++v)
            if (wrap(v, f) != wrap_by_range(v, f))
                return false;
    return true;
}
static_assert(wrap_exact());

struct Vec {
    int x, y;
};

inline Vec median(Vec a, Vec b, Vec c) { return {median3(a.x, b.x, c.x), median3(a.y, b.y, c.y)}; }
inline Vec of(const mp4dec_mv_entry& e) { return {e.x, e.y}; }

template <class B>
inline bool read_vector(B& r, int fcode, Vec pred, Vec* out)
{
    int failed;
    int dx = mp4dec_codes::read_mvd(r, fcode, &failed);
    if (failed)
        return false;
    int dy = mp4dec_codes::read_mvd(r, fcode, &failed);
    if (failed)
        return false;
    out->x = wrap(pred.x + dx, fcode);
    out->y = wrap(pred.y + dy, fcode);
    return true;
}

inline void set_entry(mp4dec_mv_entry* e, Vec v) { mp4dec_set_vector(e, v.x, v.y, 0); }

// The chroma vector of a one-vector macroblock: |v| / 2 with quarter positions to the half position, by sign.
constexpr int chroma_one_by_magnitude(int v)
{
    int a = v < 0 ? -v : v;
    if ((a & 3) == 0 || (a & 3) == 1)
        a += 1;
    a /= 2;
    return v < 0 ? -a : a;
}

// The same without the sign's branches: the arithmetic shift rounds toward minus infinity, and setting the low
// bit takes every odd result, of either sign, to the half position.
constexpr int chroma_one(int v) { return (v >> 1) | (v & 1); }

constexpr bool chroma_one_exact()
{
    // Beyond every vector the largest f_code can form.
    for (int v = -8192; v <= 8192; ++v)
        if (chroma_one(v) != chroma_one_by_magnitude(v))
            return false;
    return true;
}
static_assert(chroma_one_exact());

inline int chroma_four(int s)
{
    int a = s < 0 ? -s : s;
    int m = a & 15;
    a = (m >= 8 && m <= 13) ? a / 8 : (a + 5) / 8;
    return s < 0 ? -a : a;
}

// The other three vectors of a four-vector macroblock, after v0, and the chroma vector.
template <class B>
[[gnu::noinline]] int read_three_vectors(B& r, mp4dec_stream_state* st, Vec v0)
{
    mp4dec_mb_context* mb = st->mb;
    mp4dec_mv_entry* row = st->mv_row;
    const int x = mb->mb_x;
    const int f = st->vop_fcode_forward;
    const mp4dec_mv_entry& R = row[2 * x + 5];
    mb->block_mv[0][0] = (i16)v0.x;
    mb->block_mv[0][1] = (i16)v0.y;
    const mp4dec_mv_entry& U3 = row[2 * x + 4];
    Vec p1 = (U3.invalid && R.invalid) ? v0 : median(v0, of(U3), of(R));
    Vec v1;
    if (!read_vector(r, f, p1, &v1))
        return 1;
    mb->block_mv[1][0] = (i16)v1.x;
    mb->block_mv[1][1] = (i16)v1.y;
    Vec v2;
    if (!read_vector(r, f, median(of(row[2 * x + 2]), v0, v1), &v2))
        return 1;
    mb->block_mv[2][0] = (i16)v2.x;
    mb->block_mv[2][1] = (i16)v2.y;
    Vec v3;
    if (!read_vector(r, f, median(v2, v0, v1), &v3))
        return 1;
    mb->block_mv[3][0] = (i16)v3.x;
    mb->block_mv[3][1] = (i16)v3.y;
    set_entry(&row[0], v1);
    set_entry(&row[2 * x + 3], v2);
    set_entry(&row[2 * x + 4], v3);
    const Vec c = {chroma_four(v0.x + v1.x + v2.x + v3.x), chroma_four(v0.y + v1.y + v2.y + v3.y)};
    for (int b = 4; b < 6; ++b) {
        mb->block_mv[b][0] = (i16)c.x;
        mb->block_mv[b][1] = (i16)c.y;
    }
    return 0;
}

// mp4dec_decode_motion_vectors from either bit source. Inlined, so that a reader held in registers stays there; the
// rarer four-vector macroblocks work on a copy of it, whose address alone is taken.
template <class B>
[[gnu::always_inline]] inline int read_motion_vectors(B& r, mp4dec_stream_state* st, int mb_type)
{
    mp4dec_mb_context* mb = st->mb;
    mp4dec_mv_entry* row = st->mv_row;
    const int x = mb->mb_x;
    const int f = st->vop_fcode_forward;
    const mp4dec_mv_entry& L = row[0];
    const mp4dec_mv_entry& U = row[2 * x + 3];
    const mp4dec_mv_entry& R = row[2 * x + 5];
    Vec pred;
    if (U.invalid && R.invalid)
        pred = of(L);
    else if (L.invalid && U.invalid)
        pred = of(R);
    else
        pred = median(of(L), of(U), of(R));
    Vec v0;
    if (!read_vector(r, f, pred, &v0))
        return 1;
    if (mb_type == 2) {
        B copy = r;
        const int failed = read_three_vectors(copy, st, v0);
        r = copy;
        return failed;
    }
    for (int b = 0; b < 4; ++b) {
        mb->block_mv[b][0] = (i16)v0.x;
        mb->block_mv[b][1] = (i16)v0.y;
    }
    set_entry(&row[0], v0);
    set_entry(&row[2 * x + 3], v0);
    set_entry(&row[2 * x + 4], v0);
    const Vec c = {chroma_one(v0.x), chroma_one(v0.y)};
    for (int b = 4; b < 6; ++b) {
        mb->block_mv[b][0] = (i16)c.x;
        mb->block_mv[b][1] = (i16)c.y;
    }
    return 0;
}

}  // namespace mp4dec_motion
