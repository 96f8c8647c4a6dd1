// AVX2 forms of the reconstruction kernels: the inverse DCT of two blocks at once, one in each 128-bit lane, each
// lane running exactly the SSE2 sequence (recon_idct_simd.h). This file alone is compiled for AVX2 and its entries
// are only installed on a processor that has it; everything in it stays internal, so that no AVX2 code can stand
// in for an inline function that other files share.
#include "decoder/recon_kernels.h"

#if OVRIN_RECON_X86
#include <immintrin.h>

namespace {

struct V {
    using T = __m256i;
    static T unpacklo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T unpackhi16(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
    static T lo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T hi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T lo64(T a, T b) { return _mm256_unpacklo_epi64(a, b); }
    static T hi64(T a, T b) { return _mm256_unpackhi_epi64(a, b); }
    static T madd(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T sub(T a, T b) { return _mm256_sub_epi32(a, b); }
    template <int N>
    static T slli(T a)
    {
        return _mm256_slli_epi32(a, N);
    }
    template <int N>
    static T srli(T a)
    {
        return _mm256_srli_epi32(a, N);
    }
    template <int N>
    static T srai(T a)
    {
        return _mm256_srai_epi32(a, N);
    }
    template <int N>
    static T slli16(T a)
    {
        return _mm256_slli_epi16(a, N);
    }
    template <int N>
    static T srai16(T a)
    {
        return _mm256_srai_epi16(a, N);
    }
    static T and_(T a, T b) { return _mm256_and_si256(a, b); }
    static T or_(T a, T b) { return _mm256_or_si256(a, b); }
    static T packs32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T set32(int v) { return _mm256_set1_epi32(v); }
};

// The same operations on one block, for an odd block at the end.
struct V1 {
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

// True when some coefficient other than DC is set in either half.
inline bool has_ac(const __m256i r[8])
{
    __m256i ac = _mm256_and_si256(r[0], _mm256_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 0));
    for (int i = 1; i < 8; ++i)
        ac = _mm256_or_si256(ac, r[i]);
    return !_mm256_testz_si256(ac, ac);
}

inline int16_t dc_value(const int16_t* blk)
{
    const int v = (static_cast<int16_t>(static_cast<uint16_t>(blk[0] * 4)) + 16) >> 5;
    return static_cast<int16_t>(v < -256 ? -256 : (v > 255 ? 255 : v));
}

// Rows of blocks a and b, one per lane, transformed (Put: for packus only, as Idct::transform). Two blocks that are
// both DC only take the shortcut; a DC-only block beside a full one goes through the transform, whose result is the
// shortcut's.
template <bool Paired, bool Put>
inline void transform_pair(const int16_t* a, const int16_t* b, __m256i r[8])
{
    for (int i = 0; i < 8; ++i)
        r[i] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * i))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * i)), 1);
    if (has_ac(r)) {
        if (Paired)
            Idct<V>::transform_paired<Put>(r, r);
        else
            Idct<V>::transform<Put>(r);
        return;
    }
    const __m256i v =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi16(dc_value(a))), _mm_set1_epi16(dc_value(b)), 1);
    for (int i = 0; i < 8; ++i)
        r[i] = v;
}

template <bool Paired>
MP4DEC_KERNEL_ABI void idct_one(int16_t* blk)
{
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blk + 8 * i));
    __m128i ac = _mm_and_si128(r[0], _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    for (int i = 1; i < 8; ++i)
        ac = _mm_or_si128(ac, r[i]);
    if (_mm_testz_si128(ac, ac)) {
        const __m128i v = _mm_set1_epi16(dc_value(blk));
        for (int i = 0; i < 8; ++i)
            r[i] = v;
    } else if (Paired) {
        Idct<V1>::transform_paired(r, r);
    } else {
        Idct<V1>::transform(r);
    }
    for (int i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blk + 8 * i), r[i]);
}

template <bool Paired>
MP4DEC_KERNEL_ABI void idct_avx2(int16_t* blocks, int n)
{
    int i = 0;
    for (; i + 1 < n; i += 2) {
        int16_t *a = blocks + i * MP4DEC_BLOCK_COEFS, *b = a + MP4DEC_BLOCK_COEFS;
        __m256i r[8];
        transform_pair<Paired, false>(a, b, r);
        for (int k = 0; k < 8; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a + 8 * k), _mm256_castsi256_si128(r[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 8 * k), _mm256_extracti128_si256(r[k], 1));
        }
    }
    if (i < n)
        idct_one<Paired>(blocks + i * MP4DEC_BLOCK_COEFS);
}

// On the transform's results, clamped to -256 .. 255, the intra store is packus: below 0 gives 0.
MP4DEC_KERNEL_ABI void idct_put_pair_avx2(int16_t* blocks, uint8_t* dst0, uint8_t* dst1, int stride)
{
    __m256i r[8];
    transform_pair<true, true>(blocks, blocks + MP4DEC_BLOCK_COEFS, r);
    for (int k = 0; k < 8; k += 2) {
        // Lane 0: rows k, k + 1 of the first block; lane 1: of the second.
        const __m256i v = _mm256_packus_epi16(r[k], r[k + 1]);
        const __m128i first = _mm256_castsi256_si128(v), second = _mm256_extracti128_si256(v, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst0 + k * stride), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst0 + (k + 1) * stride), _mm_srli_si128(first, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst1 + k * stride), second);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst1 + (k + 1) * stride), _mm_srli_si128(second, 8));
    }
}

}  // namespace

void mp4dec_kernels_init_avx2(mp4dec_kernels* k)
{
    k->idct = idct_avx2<false>;
    k->idct_t = idct_avx2<true>;
    k->idct_put_pair = idct_put_pair_avx2;
}
#endif
