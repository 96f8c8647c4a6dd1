// Reconstruction shared by both decoders. Plain C++ with no dependencies; every shortcut below (zero rows,
// zero columns, DC-only blocks) gives exactly the result of the full arithmetic.
#include "decoder/recon.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define OVRIN_RECON_SSE2 1
#else
#define OVRIN_RECON_SSE2 0
#endif

namespace {

constexpr int W1 = 2841;
constexpr int W2 = 2676;
constexpr int W3 = 2408;
constexpr int W5 = 1609;
constexpr int W6 = 1108;
constexpr int W7 = 565;

// The one-dimensional kernel; k is the constant term added to x0 * 2048.
struct Kernel8 {
    int y[8];
    Kernel8(int x0, int x1, int x2, int x3, int x4, int x5, int x6, int x7, int k)
    {
        const int a = x0 * 2048 + k;
        const int b = x4 * 2048;
        const int p = a + b, m = a - b;
        const int t0 = W2 * x2 + W6 * x6, t1 = W6 * x2 - W2 * x6;
        const int e0 = p + t0, e3 = p - t0, e1 = m + t1, e2 = m - t1;
        const int o0 = W1 * x1 + W3 * x3 + W5 * x5 + W7 * x7;
        const int o1 = W3 * x1 - W7 * x3 - W1 * x5 - W5 * x7;
        const int o2 = W5 * x1 - W1 * x3 + W7 * x5 + W3 * x7;
        const int o3 = W7 * x1 - W5 * x3 + W3 * x5 - W1 * x7;
        y[0] = e0 + o0; y[1] = e1 + o1; y[2] = e2 + o2; y[3] = e3 + o3;
        y[4] = e3 - o3; y[5] = e2 - o2; y[6] = e1 - o1; y[7] = e0 - o0;
    }
};

inline int16_t low16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

inline int16_t clamp_idct(int v) { return static_cast<int16_t>(v < -256 ? -256 : (v > 255 ? 255 : v)); }

inline bool ac_zero(const int16_t *x)
{
    return (x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0;
}

// The plain form; the SSE2 form below gives identical results and is used where available.
[[maybe_unused]] void idct_block(int16_t *blk)
{
    // Pass 1 stores each row transposed, so pass 2 reads columns as rows.
    int16_t t[64];
    for (int r = 0; r < 8; ++r) {
        const int16_t *x = blk + r * 8;
        if (ac_zero(x)) {
            const int16_t v = low16(x[0] * 4);   // ((x0 << 11) + 256) >> 9 without the arithmetic
            for (int k = 0; k < 8; ++k) t[k * 8 + r] = v;
            continue;
        }
        const Kernel8 q(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], 256);
        for (int k = 0; k < 8; ++k) t[k * 8 + r] = low16(q.y[k] >> 9);
    }
    for (int c = 0; c < 8; ++c) {
        const int16_t *x = t + c * 8;
        if (ac_zero(x)) {
            const int16_t v = clamp_idct((x[0] + 16) >> 5);   // ((x0 + 16) << 11) >> 16
            for (int k = 0; k < 8; ++k) blk[k * 8 + c] = v;
            continue;
        }
        const Kernel8 q(x[0] + 16, x[1], x[2], x[3], x[4], x[5], x[6], x[7], 0);
        for (int k = 0; k < 8; ++k) blk[k * 8 + c] = clamp_idct(q.y[k] >> 16);
    }
}

#if OVRIN_RECON_SSE2
// The same transform eight rows (pass 1) or eight columns (pass 2) at a time. pmaddwd forms the sums of two
// products exactly in 32 bits, so every intermediate equals the scalar one.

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

void idct_block_sse2(int16_t *blk)
{
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blk + 8 * i));
    // A block with nothing but DC: every position gets the same value.
    __m128i ac = _mm_and_si128(r[0], _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    for (int i = 1; i < 8; ++i) ac = _mm_or_si128(ac, r[i]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(ac, _mm_setzero_si128())) == 0xFFFF) {
        const __m128i v = _mm_set1_epi16(clamp_idct((low16(blk[0] * 4) + 16) >> 5));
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
#endif

[[maybe_unused]] inline uint8_t clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Prediction functors: P(src, i) for pixel i of the current source row.
struct Full {
    static int at(const uint8_t *s, int i, int, int) { return s[i]; }
};
struct HalfX {
    static int at(const uint8_t *s, int i, int, int r) { return (s[i] + s[i + 1] + 1 - r) >> 1; }
};
struct HalfY {
    static int at(const uint8_t *s, int i, int st, int r) { return (s[i] + s[i + st] + 1 - r) >> 1; }
};
struct HalfXY {
    static int at(const uint8_t *s, int i, int st, int r)
    {
        return (s[i] + s[i + 1] + s[i + st] + s[i + st + 1] + 2 - r) >> 2;
    }
};

template <class P>
inline void mc_add(const uint8_t *src, const int16_t *res, uint8_t *dst, int r, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, src += ss, dst += ds, res += 8)
        for (int i = 0; i < 8; ++i) dst[i] = clamp255(P::at(src, i, ss, r) + res[i]);
}

template <class P>
inline void mc_copy(const uint8_t *src, uint8_t *dst, int r, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, src += ss, dst += ds)
        for (int i = 0; i < 8; ++i) dst[i] = static_cast<uint8_t>(P::at(src, i, ss, r));
}

#if OVRIN_RECON_SSE2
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
inline void mc_sse2(const uint8_t *src, const int16_t *res, uint8_t *dst, int r, int ss, int ds)
{
    const __m128i round1 = _mm_set1_epi16(static_cast<int16_t>(1 - r)), round2 = _mm_set1_epi16(static_cast<int16_t>(2 - r));
    for (int y = 0; y < 8; ++y, src += ss, dst += ds) {
        __m128i v = predict_row<Kind>(src, ss, round1, round2);
        if (Add) v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(res + 8 * y)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(v, v));
    }
}
#define OVRIN_MC_ADD(kind, P) mc_sse2<kind, true>(s, res, d, r, ss, ds)
#define OVRIN_MC_COPY(kind, P) mc_sse2<kind, false>(s, nullptr, d, r, ss, ds)
#else
#define OVRIN_MC_ADD(kind, P) mc_add<P>(s, res, d, r, ss, ds)
#define OVRIN_MC_COPY(kind, P) mc_copy<P>(s, d, r, ss, ds)
#endif

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

extern "C" {

void idct_8x8(int16_t *blocks, int n)
{
    for (int i = 0; i < n; ++i) {
#if OVRIN_RECON_SSE2
        idct_block_sse2(blocks + i * MP4DEC_BLOCK_COEFS);
#else
        idct_block(blocks + i * MP4DEC_BLOCK_COEFS);
#endif
    }
}

void mp4dec_mc_add_full(const uint8_t *s, const int16_t *res, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_ADD(0, Full);
}
void mp4dec_mc_add_half_x(const uint8_t *s, const int16_t *res, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_ADD(1, HalfX);
}
void mp4dec_mc_add_half_y(const uint8_t *s, const int16_t *res, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_ADD(2, HalfY);
}
void mp4dec_mc_add_half_xy(const uint8_t *s, const int16_t *res, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_ADD(3, HalfXY);
}
void mp4dec_mc_copy_full(const uint8_t *s, const int16_t *, uint8_t *d, int, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, s += ss, d += ds) std::memcpy(d, s, 8);
}
void mp4dec_mc_copy_half_x(const uint8_t *s, const int16_t *, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_COPY(1, HalfX);
}
void mp4dec_mc_copy_half_y(const uint8_t *s, const int16_t *, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_COPY(2, HalfY);
}
void mp4dec_mc_copy_half_xy(const uint8_t *s, const int16_t *, uint8_t *d, int r, int ss, int ds)
{
    OVRIN_MC_COPY(3, HalfXY);
}

const mp4dec_mc_kernel mp4dec_mc_kernel_table[8] = {
    mp4dec_mc_add_full,  mp4dec_mc_add_half_x,  mp4dec_mc_add_half_y,  mp4dec_mc_add_half_xy,
    mp4dec_mc_copy_full, mp4dec_mc_copy_half_x, mp4dec_mc_copy_half_y, mp4dec_mc_copy_half_xy,
};

void mp4dec_mc_inter_blocks(const mp4dec_mc_kernel kernels[8], uint8_t *const ref_block_planes[6],
                            const mp4dec_plane cur_planes[3], int width, int height, int mb_x, int mb_y,
                            const int16_t block_mv[6][2], const int16_t *coef, unsigned coded_mask,
                            int rounding)
{
    const int luma_stride = width + 2 * MP4DEC_LUMA_BORDER;
    const int chroma_stride = luma_stride / 2;
    for (int b = 0; b < 6; ++b) {
        const int vx = block_mv[b][0], vy = block_mv[b][1];
        const int ix = vx >> 1, iy = vy >> 1, hx = vx & 1, hy = vy & 1;
        int col, row, stride;
        uint8_t *dst;
        if (b < 4) {
            const int bx = 16 * mb_x + 16 + 8 * (b & 1), by = 16 * mb_y + 16 + 8 * (b >> 1);
            col = clampi(ix + bx, 0, width + 16);
            row = clampi(iy + by, 0, height + 16);
            stride = luma_stride;
            dst = cur_planes[0].base + by * stride + bx;
        } else {
            const int bx = 8 * mb_x + 8, by = 8 * mb_y + 8;
            col = clampi(ix + bx, 0, (width + 16) / 2);
            row = clampi(iy + by, 0, (height + 16) / 2);
            stride = chroma_stride;
            dst = cur_planes[b - 3].base + by * stride + bx;
        }
        const uint8_t *src = ref_block_planes[b] + row * stride + col;
        const bool coded = (coded_mask >> b) & 1;
        kernels[hx + 2 * hy + (coded ? 0 : 4)](src, coef, dst, rounding, stride, stride);
        if (coded) coef += MP4DEC_BLOCK_COEFS;
    }
}

static void pad_plane(uint8_t *base, int width, int height, int border)
{
    const int stride = width + 2 * border;
    uint8_t *first = base + border * stride;
    for (int r = 0; r < height; ++r) {
        uint8_t *row = first + r * stride;
        std::memset(row, row[border], border);
        std::memset(row + border + width, row[border + width - 1], border);
    }
    const uint8_t *last = first + (height - 1) * stride;
    for (int r = 0; r < border; ++r) {
        std::memcpy(base + r * stride, first, stride);
        std::memcpy(base + (border + height + r) * stride, last, stride);
    }
}

void mp4dec_pad_luma(uint8_t *base, int width, int height)
{
    pad_plane(base, width, height, MP4DEC_LUMA_BORDER);
}

void mp4dec_pad_chroma(uint8_t *base, int width, int height)
{
    pad_plane(base, width, height, MP4DEC_CHROMA_BORDER);
}

void mp4dec_put_intra_block(const int16_t *block, uint8_t *dst, int stride_minus_8)
{
    for (int y = 0; y < 8; ++y, dst += 8 + stride_minus_8, block += 8)
        for (int i = 0; i < 8; ++i)
            dst[i] = block[i] < 0 ? 0 : static_cast<uint8_t>(block[i]);
}

void mp4dec_clear_block(int16_t *block)
{
    std::memset(block, 0, MP4DEC_BLOCK_COEFS * sizeof(int16_t));
}

}  // extern "C"
