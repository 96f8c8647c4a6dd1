// SSE2 forms of the reconstruction kernels: the same arithmetic as the plain forms in recon.cpp, eight lanes at a
// time. pmaddwd forms the sums of two products exactly in 32 bits, so every intermediate equals the plain one.
#include "decoder/recon_kernels.h"

#if OVRIN_RECON_X86
#include <emmintrin.h>

namespace {

constexpr int W1 = 2841;
constexpr int W2 = 2676;
constexpr int W3 = 2408;
constexpr int W5 = 1609;
constexpr int W6 = 1108;
constexpr int W7 = 565;

inline void transpose8(__m128i r[8])
{
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4); r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5); r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6); r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7); r[7] = _mm_unpackhi_epi64(b3, b7);
}

inline __m128i pair(int a, int b)
{
    return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) & 0xFFFF)));
}

// One half (four lanes) of the kernel; x0 and x4 as 32-bit lanes, the others as interleaved 16-bit pairs.
inline void kernel4(__m128i x0, __m128i x4, __m128i x26, __m128i x13, __m128i x57, __m128i k, __m128i y[8])
{
    const __m128i a = _mm_add_epi32(_mm_slli_epi32(x0, 11), k), b = _mm_slli_epi32(x4, 11);
    const __m128i p = _mm_add_epi32(a, b), m = _mm_sub_epi32(a, b);
    const __m128i t0 = _mm_madd_epi16(x26, pair(W2, W6)), t1 = _mm_madd_epi16(x26, pair(W6, -W2));
    const __m128i e0 = _mm_add_epi32(p, t0), e3 = _mm_sub_epi32(p, t0);
    const __m128i e1 = _mm_add_epi32(m, t1), e2 = _mm_sub_epi32(m, t1);
    const __m128i o0 = _mm_add_epi32(_mm_madd_epi16(x13, pair(W1, W3)), _mm_madd_epi16(x57, pair(W5, W7)));
    const __m128i o1 = _mm_add_epi32(_mm_madd_epi16(x13, pair(W3, -W7)), _mm_madd_epi16(x57, pair(-W1, -W5)));
    const __m128i o2 = _mm_add_epi32(_mm_madd_epi16(x13, pair(W5, -W1)), _mm_madd_epi16(x57, pair(W7, W3)));
    const __m128i o3 = _mm_add_epi32(_mm_madd_epi16(x13, pair(W7, -W5)), _mm_madd_epi16(x57, pair(W3, -W1)));
    y[0] = _mm_add_epi32(e0, o0); y[1] = _mm_add_epi32(e1, o1);
    y[2] = _mm_add_epi32(e2, o2); y[3] = _mm_add_epi32(e3, o3);
    y[4] = _mm_sub_epi32(e3, o3); y[5] = _mm_sub_epi32(e2, o2);
    y[6] = _mm_sub_epi32(e1, o1); y[7] = _mm_sub_epi32(e0, o0);
}

inline __m128i widen_lo(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
inline __m128i widen_hi(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

// x[j] holds input j of eight transforms (one per lane); the outputs replace them. pass 1: K = 256, >> 9,
// low 16 bits kept; pass 2: K = 16 << 11 (the +16 on x0), >> 16, clamped to -256 .. 255.
template <bool Second>
inline void kernel8(__m128i x[8])
{
    const __m128i k = _mm_set1_epi32(Second ? 16 << 11 : 256);
    __m128i lo[8], hi[8];
    kernel4(widen_lo(x[0]), widen_lo(x[4]), _mm_unpacklo_epi16(x[2], x[6]), _mm_unpacklo_epi16(x[1], x[3]),
            _mm_unpacklo_epi16(x[5], x[7]), k, lo);
    kernel4(widen_hi(x[0]), widen_hi(x[4]), _mm_unpackhi_epi16(x[2], x[6]), _mm_unpackhi_epi16(x[1], x[3]),
            _mm_unpackhi_epi16(x[5], x[7]), k, hi);
    for (int i = 0; i < 8; ++i) {
        if (Second) {
            const __m128i v = _mm_packs_epi32(_mm_srai_epi32(lo[i], 16), _mm_srai_epi32(hi[i], 16));
            x[i] = _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(-256)), _mm_set1_epi16(255));
        } else {
            const __m128i l = _mm_srai_epi32(_mm_slli_epi32(_mm_srai_epi32(lo[i], 9), 16), 16);
            const __m128i h = _mm_srai_epi32(_mm_slli_epi32(_mm_srai_epi32(hi[i], 9), 16), 16);
            x[i] = _mm_packs_epi32(l, h);
        }
    }
}

inline int16_t clamp_idct(int v) { return static_cast<int16_t>(v < -256 ? -256 : (v > 255 ? 255 : v)); }

void idct_block(int16_t *blk)
{
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blk + 8 * i));
    // A block with nothing but DC: every position gets the same value.
    __m128i ac = _mm_and_si128(r[0], _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    for (int i = 1; i < 8; ++i) ac = _mm_or_si128(ac, r[i]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(ac, _mm_setzero_si128())) == 0xFFFF) {
        const int16_t dc4 = static_cast<int16_t>(static_cast<uint16_t>(blk[0] * 4));
        const __m128i v = _mm_set1_epi16(clamp_idct((dc4 + 16) >> 5));
        for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i *>(blk + 8 * i), v);
        return;
    }
    // Lanes are rows: after the row pass x[k] holds output k of every row, which is row k of the transposed
    // intermediate; transposing once more makes the lanes columns for the column pass.
    transpose8(r);
    kernel8<false>(r);
    transpose8(r);
    kernel8<true>(r);
    for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i *>(blk + 8 * i), r[i]);
}

void idct_sse2(int16_t *blocks, int n)
{
    for (int i = 0; i < n; ++i) idct_block(blocks + i * MP4DEC_BLOCK_COEFS);
}

// Eight predicted pixels of one row as 16-bit lanes; the same sums and shifts as the plain forms.
inline __m128i load8(const uint8_t *p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), _mm_setzero_si128());
}

template <int Kind>   // 0 full, 1 half x, 2 half y, 3 half xy
inline __m128i predict_row(const uint8_t *s, int st, __m128i round1, __m128i round2)
{
    if (Kind == 0) return load8(s);
    if (Kind == 1) return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(load8(s), load8(s + 1)), round1), 1);
    if (Kind == 2) return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(load8(s), load8(s + st)), round1), 1);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(load8(s), load8(s + 1)),
                                      _mm_add_epi16(load8(s + st), load8(s + st + 1)));
    return _mm_srli_epi16(_mm_add_epi16(sum, round2), 2);
}

template <int Kind, bool Add>
void mc(const uint8_t *src, const int16_t *res, uint8_t *dst, int r, int ss, int ds)
{
    const __m128i round1 = _mm_set1_epi16(static_cast<int16_t>(1 - r)), round2 = _mm_set1_epi16(static_cast<int16_t>(2 - r));
    for (int y = 0; y < 8; ++y, src += ss, dst += ds) {
        __m128i v = predict_row<Kind>(src, ss, round1, round2);
        if (Add) v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(res + 8 * y)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(v, v));
    }
}

void mc_copy_full(const uint8_t *src, const int16_t *, uint8_t *dst, int, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, src += ss, dst += ds)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src)));
}

}  // namespace

void mp4dec_kernels_init_sse2(mp4dec_kernels *k)
{
    k->idct = idct_sse2;
    k->mc[0] = mc<0, true>;
    k->mc[1] = mc<1, true>;
    k->mc[2] = mc<2, true>;
    k->mc[3] = mc<3, true>;
    k->mc[4] = mc_copy_full;
    k->mc[5] = mc<1, false>;
    k->mc[6] = mc<2, false>;
    k->mc[7] = mc<3, false>;
}
#endif
