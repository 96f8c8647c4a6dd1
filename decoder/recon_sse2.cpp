// SSE2 forms of the reconstruction kernels: the same arithmetic as the plain forms in recon.cpp, eight lanes at a
// time.
#include "decoder/recon_kernels.h"

#if OVRIN_RECON_X86
#include <emmintrin.h>

namespace {

struct V {
    using T = __m128i;
    static T unpacklo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T unpackhi16(T a, T b) { return _mm_unpackhi_epi16(a, b); }
    static T lo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T hi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T lo64(T a, T b) { return _mm_unpacklo_epi64(a, b); }
    static T hi64(T a, T b) { return _mm_unpackhi_epi64(a, b); }
    static T madd(T a, T b) { return _mm_madd_epi16(a, b); }
    static T add(T a, T b) { return _mm_add_epi32(a, b); }
    static T sub(T a, T b) { return _mm_sub_epi32(a, b); }
    template <int N>
    static T slli(T a)
    {
        return _mm_slli_epi32(a, N);
    }
    template <int N>
    static T srli(T a)
    {
        return _mm_srli_epi32(a, N);
    }
    template <int N>
    static T srai(T a)
    {
        return _mm_srai_epi32(a, N);
    }
    template <int N>
    static T slli16(T a)
    {
        return _mm_slli_epi16(a, N);
    }
    template <int N>
    static T srai16(T a)
    {
        return _mm_srai_epi16(a, N);
    }
    static T and_(T a, T b) { return _mm_and_si128(a, b); }
    static T or_(T a, T b) { return _mm_or_si128(a, b); }
    static T packs32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T set32(int v) { return _mm_set1_epi32(v); }
};

#include "decoder/recon_idct_simd.h"

inline int16_t clamp_idct(int v) { return static_cast<int16_t>(v < -256 ? -256 : (v > 255 ? 255 : v)); }

// Loads a block's rows (or, in the transform's order, its pairs); false, with the one value every position gets,
// when nothing but DC is set (position 0 in either order).
inline bool load_block(const int16_t* blk, __m128i r[8], int16_t* dc_value)
{
    for (int i = 0; i < 8; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blk + 8 * i));
    __m128i ac = _mm_and_si128(r[0], _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    for (int i = 1; i < 8; ++i)
        ac = _mm_or_si128(ac, r[i]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(ac, _mm_setzero_si128())) != 0xFFFF)
        return true;
    const int16_t dc4 = static_cast<int16_t>(static_cast<uint16_t>(blk[0] * 4));
    *dc_value = clamp_idct((dc4 + 16) >> 5);
    return false;
}

template <bool Paired>
MP4DEC_KERNEL_ABI void idct_sse2(int16_t* blocks, int n)
{
    for (int b = 0; b < n; ++b) {
        int16_t* blk = blocks + b * MP4DEC_BLOCK_COEFS;
        __m128i r[8];
        int16_t dc;
        if (load_block(blk, r, &dc)) {
            if (Paired)
                Idct<V>::transform_paired(r, r);
            else
                Idct<V>::transform(r);
        } else {
            for (int i = 0; i < 8; ++i)
                r[i] = _mm_set1_epi16(dc);
        }
        for (int i = 0; i < 8; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(blk + 8 * i), r[i]);
    }
}

// On the transform's results, clamped to -256 .. 255, the intra store is packus: below 0 gives 0.
MP4DEC_KERNEL_ABI void idct_put(int16_t* blk, uint8_t* dst, int stride)
{
    __m128i r[8];
    int16_t dc;
    if (load_block(blk, r, &dc)) {
        Idct<V>::transform_paired<true>(r, r);
        for (int i = 0; i < 8; i += 2) {
            const __m128i v = _mm_packus_epi16(r[i], r[i + 1]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * stride), v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (i + 1) * stride), _mm_srli_si128(v, 8));
        }
        return;
    }
    const __m128i v = _mm_packus_epi16(_mm_set1_epi16(dc), _mm_setzero_si128());
    for (int i = 0; i < 8; ++i)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * stride), v);
}

MP4DEC_KERNEL_ABI void idct_put_pair_sse2(int16_t* blocks, uint8_t* dst0, uint8_t* dst1, int stride)
{
    idct_put(blocks, dst0, stride);
    idct_put(blocks + MP4DEC_BLOCK_COEFS, dst1, stride);
}

MP4DEC_KERNEL_ABI void clear_blocks_sse2(int16_t* blocks, int n)
{
    const __m128i zero = _mm_setzero_si128();
    for (int b = 0; b < n; ++b, blocks += MP4DEC_BLOCK_COEFS)
        for (int i = 0; i < MP4DEC_BLOCK_COEFS; i += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(blocks + i), zero);
}

// Eight predicted pixels of one row as 16-bit lanes; the same sums and shifts as the plain forms.
inline __m128i load8(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

template <int Kind>  // 0 full, 1 half x, 2 half y, 3 half xy
inline __m128i predict_row(const uint8_t* s, int st, __m128i round1, __m128i round2)
{
    if (Kind == 0)
        return load8(s);
    if (Kind == 1)
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(load8(s), load8(s + 1)), round1), 1);
    if (Kind == 2)
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(load8(s), load8(s + st)), round1), 1);
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(load8(s), load8(s + 1)), _mm_add_epi16(load8(s + st), load8(s + st + 1)));
    return _mm_srli_epi16(_mm_add_epi16(sum, round2), 2);
}

template <int Kind, bool Add>
MP4DEC_KERNEL_ABI void mc(const uint8_t* src, const int16_t* res, uint8_t* dst, int r, int ss, int ds)
{
    const __m128i round1 = _mm_set1_epi16(static_cast<int16_t>(1 - r));
    const __m128i round2 = _mm_set1_epi16(static_cast<int16_t>(2 - r));
    for (int y = 0; y < 8; ++y, src += ss, dst += ds) {
        __m128i v = predict_row<Kind>(src, ss, round1, round2);
        if (Add)
            v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(res + 8 * y)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(v, v));
    }
}

MP4DEC_KERNEL_ABI void mc_copy_full(const uint8_t* src, const int16_t*, uint8_t* dst, int, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, src += ss, dst += ds)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)));
}

// Sixteen predicted pixels per row, for the macroblock forms, all in bytes. pavgb is (a + b + 1) >> 1, and (a + b)
// >> 1 is one less where a + b is odd. Of four samples, the average of the two pair averages t1, t2 is exact
// but for the low bit: (a + b + c + d + 2) >> 2 is pavgb(t1, t2) - ((a ^ b | c ^ d) & (t1 ^ t2) & 1), and
// (a + b + c + d + 1) >> 2 is pavgb(t1, t2) - (((a ^ b) & (c ^ d) | t1 ^ t2) & 1) (both checked over every
// four bytes). Each row's pair average and difference serve the row above and the row below. R is the rounding
// type, fixed per call so that no row tests it.
template <int R>
inline __m128i avg(__m128i a, __m128i b)
{
    const __m128i v = _mm_avg_epu8(a, b);
    return R ? _mm_sub_epi8(v, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1))) : v;
}

// Rows of a 16-wide source: the luma macroblock (Luma) or Cb beside Cr (Chroma, 8 bytes each).
struct Luma {
    const uint8_t* s;
    int st;
    __m128i row(int y, int dx) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + y * st + dx)); }
};
struct Chroma {
    const uint8_t *cb, *cr;
    int st;
    __m128i row(int y, int dx) const
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + y * st + dx)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + y * st + dx)));
    }
};

// Predicts row by row.
template <int Kind, int R, class Src>
struct Rows {
    Src src;
    __m128i above = _mm_setzero_si128(), above_diff = _mm_setzero_si128();

    explicit Rows(Src s) : src(s)
    {
        if (Kind == 2)
            above = src.row(0, 0);
        if (Kind == 3)
            pair(0, &above, &above_diff);
    }
    // Row y's pair average and the low bits it drops.
    void pair(int y, __m128i* t, __m128i* diff) const
    {
        const __m128i a = src.row(y, 0), b = src.row(y, 1);
        *t = _mm_avg_epu8(a, b);
        *diff = _mm_xor_si128(a, b);
    }
    // Row y's predictions as bytes.
    __m128i bytes(int y)
    {
        if (Kind == 0)
            return src.row(y, 0);
        if (Kind == 1)
            return avg<R>(src.row(y, 0), src.row(y, 1));
        if (Kind == 2) {
            const __m128i below = src.row(y + 1, 0);
            const __m128i v = avg<R>(above, below);
            above = below;
            return v;
        }
        __m128i t, diff;
        pair(y + 1, &t, &diff);
        const __m128i odd = _mm_xor_si128(above, t);
        const __m128i low =
            R ? _mm_or_si128(_mm_and_si128(above_diff, diff), odd) : _mm_and_si128(_mm_or_si128(above_diff, diff), odd);
        const __m128i v = _mm_sub_epi8(_mm_avg_epu8(above, t), _mm_and_si128(low, _mm_set1_epi8(1)));
        above = t;
        above_diff = diff;
        return v;
    }
    // Row y plus the residual rows left (pixels 0-7) and right (8-15), clamped to bytes by packus.
    __m128i add(int y, const int16_t* left, const int16_t* right)
    {
        const __m128i v = bytes(y), z = _mm_setzero_si128();
        const __m128i lo =
            _mm_add_epi16(_mm_unpacklo_epi8(v, z), _mm_loadu_si128(reinterpret_cast<const __m128i*>(left)));
        const __m128i hi =
            _mm_add_epi16(_mm_unpackhi_epi8(v, z), _mm_loadu_si128(reinterpret_cast<const __m128i*>(right)));
        return _mm_packus_epi16(lo, hi);
    }
};

template <int Kind, int R>
MP4DEC_KERNEL_ABI void mc16_add_r(const uint8_t* src, const int16_t* const res[4], uint8_t* dst, int st)
{
    Rows<Kind, R, Luma> rows(Luma{src, st});
    for (int half = 0; half < 2; ++half) {
        const int16_t *left = res[2 * half], *right = res[2 * half + 1];
        for (int y = 8 * half; y < 8 * half + 8; ++y, left += 8, right += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + y * st), rows.add(y, left, right));
    }
}

template <int Kind>
MP4DEC_KERNEL_ABI void mc16_add(const uint8_t* src, const int16_t* const res[4], uint8_t* dst, int r, int st)
{
    if (Kind != 0 && r)
        mc16_add_r<Kind, 1>(src, res, dst, st);
    else
        mc16_add_r<Kind, 0>(src, res, dst, st);
}

template <int Kind, int R>
MP4DEC_KERNEL_ABI void mc16_copy_r(const uint8_t* src, uint8_t* dst, int st)
{
    Rows<Kind, R, Luma> rows(Luma{src, st});
    for (int y = 0; y < 16; ++y)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + y * st), rows.bytes(y));
}

template <int Kind>
MP4DEC_KERNEL_ABI void mc16_copy(const uint8_t* src, const int16_t* const*, uint8_t* dst, int r, int st)
{
    if (Kind != 0 && r)
        mc16_copy_r<Kind, 1>(src, dst, st);
    else
        mc16_copy_r<Kind, 0>(src, dst, st);
}

template <int Kind, int R>
MP4DEC_KERNEL_ABI void mc_chroma_r(const uint8_t* cb, const uint8_t* cr, const int16_t* res_cb, const int16_t* res_cr,
                                   uint8_t* dcb, uint8_t* dcr, int st)
{
    Rows<Kind, R, Chroma> rows(Chroma{cb, cr, st});
    for (int y = 0; y < 8; ++y, res_cb += 8, res_cr += 8) {
        const __m128i v = rows.add(y, res_cb, res_cr);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dcb + y * st), v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dcr + y * st), _mm_srli_si128(v, 8));
    }
}

template <int Kind>
MP4DEC_KERNEL_ABI void mc_chroma(const uint8_t* cb, const uint8_t* cr, const int16_t* res_cb, const int16_t* res_cr,
                                 uint8_t* dcb, uint8_t* dcr, int r, int st)
{
    if (Kind != 0 && r)
        mc_chroma_r<Kind, 1>(cb, cr, res_cb, res_cr, dcb, dcr, st);
    else
        mc_chroma_r<Kind, 0>(cb, cr, res_cb, res_cr, dcb, dcr, st);
}

MP4DEC_KERNEL_ABI void put_clamp235_sse2(const int16_t* b, uint8_t* d, int stride)
{
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi16(235);
    for (int y = 0; y < 8; ++y, d += stride, b += 8) {
        const __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), lo), hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    }
}

// Prediction 0 .. 255 plus any 16-bit residual of the transform's range cannot overflow 16 bits.
MP4DEC_KERNEL_ABI void add_clamp235_sse2(const int16_t* b, uint8_t* d, int stride)
{
    const __m128i zero = _mm_setzero_si128(), hi = _mm_set1_epi16(235);
    for (int y = 0; y < 8; ++y, d += stride, b += 8) {
        const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
        __m128i v = _mm_add_epi16(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
        v = _mm_min_epi16(_mm_max_epi16(v, zero), hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    }
}

}  // namespace

void mp4dec_kernels_init_sse2(mp4dec_kernels* k)
{
    k->idct = idct_sse2<false>;
    k->idct_t = idct_sse2<true>;
    k->idct_put_pair = idct_put_pair_sse2;
    k->clear_blocks = clear_blocks_sse2;
    k->mc[0] = mc<0, true>;
    k->mc[1] = mc<1, true>;
    k->mc[2] = mc<2, true>;
    k->mc[3] = mc<3, true>;
    k->mc[4] = mc_copy_full;
    k->mc[5] = mc<1, false>;
    k->mc[6] = mc<2, false>;
    k->mc[7] = mc<3, false>;
    // One by one: the Windows build's compiler fails on the copy of local tables of these kernels in a loop.
    k->mc16_add[0] = mc16_add<0>;
    k->mc16_add[1] = mc16_add<1>;
    k->mc16_add[2] = mc16_add<2>;
    k->mc16_add[3] = mc16_add<3>;
    k->mc16_copy[0] = mc16_copy<0>;
    k->mc16_copy[1] = mc16_copy<1>;
    k->mc16_copy[2] = mc16_copy<2>;
    k->mc16_copy[3] = mc16_copy<3>;
    k->mc_chroma[0] = mc_chroma<0>;
    k->mc_chroma[1] = mc_chroma<1>;
    k->mc_chroma[2] = mc_chroma<2>;
    k->mc_chroma[3] = mc_chroma<3>;
    k->put_clamp235 = put_clamp235_sse2;
    k->add_clamp235 = add_clamp235_sse2;
}
#endif
