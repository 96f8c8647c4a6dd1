// Reconstruction shared by both decoders: the plain forms of every kernel, which define the arithmetic the SIMD
// forms (recon_sse2.cpp, recon_avx2.cpp) must reproduce, the border padding, and the choice of the active
// kernel table.
#include "decoder/recon.h"

#include <cstdlib>
#include <cstring>

#include "decoder/recon_kernels.h"

namespace {

// Each weight Wk is 2048 * sqrt(2) * cos(k * pi / 16), rounded. For k = 4 that is exactly 2048, so
// x0 and x4 need only the scale factor and there is no W4.
constexpr int W1 = 2841;
constexpr int W2 = 2676;
constexpr int W3 = 2408;
constexpr int W5 = 1609;
constexpr int W6 = 1108;
constexpr int W7 = 565;

// The one-dimensional kernel; k is the constant term added to x0 * 2048.
struct Kernel8 {
    int y[8];
    // Even inputs form e0 to e3, odd inputs o0 to o3, and each output pair is their sum and
    // difference, mirrored around the middle. Results keep the 2048 scale, so the caller shifts
    // them down. The absolute weights add up to 15303, so 16-bit inputs stay near 501 million at
    // most, well inside an int.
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
        y[0] = e0 + o0;
        y[1] = e1 + o1;
        y[2] = e2 + o2;
        y[3] = e3 + o3;
        y[4] = e3 - o3;
        y[5] = e2 - o2;
        y[6] = e1 - o1;
        y[7] = e0 - o0;
    }
};

// Wraps instead of saturating: 40000 becomes -25536. Both the shortcut and the full path of pass 1
// store through it, so they agree on large coefficients too.
inline int16_t low16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// The upper bound matters beyond this transform: mp4dec_put_intra_block tests only for negative
// values and relies on nothing exceeding 255.
inline int16_t clamp_idct(int v) { return static_cast<int16_t>(v < -256 ? -256 : (v > 255 ? 255 : v)); }

inline bool ac_zero(const int16_t* x) { return (x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0; }

// One block, held in raster order or in the transform's order (Paired); pass 1 stores each row transposed, so
// pass 2 reads columns as rows, and writes the results in raster order. Zero rows and columns take a shortcut with
// the same result.
template <bool Paired>
void idct_block(int16_t* blk)
{
    // Row r in the transform's order: MP4DEC_COEF_AT(r, c) is the row's base plus off[c].
    constexpr int off[8] = {0, 8, 16, 24, 1, 9, 17, 25};
    // Ties the hand-written offsets to the layout macro at one position: row 5 starts at 32 * 1 +
    // 2 * 1 = 34, and column 6 adds 17, giving 51. A change of the coefficient layout must change
    // both.
    static_assert(MP4DEC_COEF_AT(5, 6) == 32 + 2 + off[6]);
    // The separate buffer lets pass 1 read every coefficient before pass 2 overwrites the block.
    // In the paired order, writing raster results straight back would destroy rows not yet read.
    int16_t t[64];
    for (int r = 0; r < 8; ++r) {
        int16_t x[8];
        const int16_t* row = Paired ? blk + 32 * (r >> 2) + 2 * (r & 3) : blk + 8 * r;
        for (int c = 0; c < 8; ++c)
            x[c] = row[Paired ? off[c] : c];
        if (ac_zero(x)) {
            const int16_t v = low16(x[0] * 4);  // ((x0 << 11) + 256) >> 9 without the arithmetic
            for (int k = 0; k < 8; ++k)
                t[k * 8 + r] = v;
            continue;
        }
        // 256 is half of 1 << 9, so the shift rounds to nearest. Of the 11 scale bits 2 remain as
        // extra precision for pass 2: a lone DC of 80 becomes 320 here.
        const Kernel8 q(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], 256);
        for (int k = 0; k < 8; ++k)
            t[k * 8 + r] = low16(q.y[k] >> 9);
    }
    for (int c = 0; c < 8; ++c) {
        const int16_t* x = t + c * 8;
        if (ac_zero(x)) {
            // Continuing the DC of 80: each column holds 320 in x[0], and (320 + 16) >> 5 gives
            // 10, the DC divided by 8.
            const int16_t v = clamp_idct((x[0] + 16) >> 5);  // ((x0 + 16) << 11) >> 16
            for (int k = 0; k < 8; ++k)
                blk[k * 8 + c] = v;
            continue;
        }
        // The 16 is multiplied by 2048 inside the kernel and becomes 32768, half of 1 << 16, so
        // this rounds exactly like the shortcut above.
        const Kernel8 q(x[0] + 16, x[1], x[2], x[3], x[4], x[5], x[6], x[7], 0);
        for (int k = 0; k < 8; ++k)
            blk[k * 8 + c] = clamp_idct(q.y[k] >> 16);
    }
}

MP4DEC_KERNEL_ABI void idct_c(int16_t* blocks, int n)
{
    for (int i = 0; i < n; ++i)
        idct_block<false>(blocks + i * MP4DEC_BLOCK_COEFS);
}

MP4DEC_KERNEL_ABI void idct_t_c(int16_t* blocks, int n)
{
    for (int i = 0; i < n; ++i)
        idct_block<true>(blocks + i * MP4DEC_BLOCK_COEFS);
}

// Transforms both blocks in place, so the coefficients are gone afterwards. The put function adds
// the 8 written pixels back to its step, hence stride - 8.
MP4DEC_KERNEL_ABI void idct_put_pair_c(int16_t* blocks, uint8_t* dst0, uint8_t* dst1, int stride)
{
    idct_t_c(blocks, 2);
    mp4dec_put_intra_block(blocks, dst0, stride - 8);
    mp4dec_put_intra_block(blocks + MP4DEC_BLOCK_COEFS, dst1, stride - 8);
}

MP4DEC_KERNEL_ABI void clear_blocks_c(int16_t* blocks, int n)
{
    for (int i = 0; i < n * MP4DEC_BLOCK_COEFS; ++i)
        blocks[i] = 0;
}

inline uint8_t clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Prediction functors: P(src, i) for pixel i of the current source row.
struct Full {
    static int at(const uint8_t* s, int i, int, int) { return s[i]; }
};
// r is the rounding control: 0 rounds halves up, 1 rounds them down. Neighbours 10 and 11 give 11
// with r = 0 and 10 with r = 1. An 8-pixel row reads a ninth source pixel.
struct HalfX {
    static int at(const uint8_t* s, int i, int, int r) { return (s[i] + s[i + 1] + 1 - r) >> 1; }
};
// Needs one source row below the block, found through the source stride st.
struct HalfY {
    static int at(const uint8_t* s, int i, int st, int r) { return (s[i] + s[i + st] + 1 - r) >> 1; }
};
// Reads a 9 by 9 source area. Pixels 1, 1, 2 and 2 sum to 6, giving 2 with r = 0 and 1 with r = 1.
struct HalfXY {
    static int at(const uint8_t* s, int i, int st, int r)
    {
        return (s[i] + s[i + 1] + s[i + st] + s[i + st + 1] + 2 - r) >> 2;
    }
};

// The residual is a packed 8 by 8 block, so it advances by 8 whatever the picture strides are.
template <class P>
inline void mc_add(const uint8_t* src, const int16_t* res, uint8_t* dst, int r, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, src += ss, dst += ds, res += 8)
        for (int i = 0; i < 8; ++i)
            dst[i] = clamp255(P::at(src, i, ss, r) + res[i]);
}

template <class P>
inline void mc_copy(const uint8_t* src, uint8_t* dst, int r, int ss, int ds)
{
    for (int y = 0; y < 8; ++y, src += ss, dst += ds)
        for (int i = 0; i < 8; ++i)
            dst[i] = static_cast<uint8_t>(P::at(src, i, ss, r));
}

inline uint8_t clamp235(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 235 ? 235 : v)); }

MP4DEC_KERNEL_ABI void put_clamp235_c(const int16_t* b, uint8_t* d, int stride)
{
    for (int y = 0; y < 8; ++y, d += stride, b += 8)
        for (int x = 0; x < 8; ++x)
            d[x] = clamp235(b[x]);
}

// The destination already holds the prediction. The limit applies to the sum, so a pixel of 240
// drops to 235 even with a zero residual.
MP4DEC_KERNEL_ABI void add_clamp235_c(const int16_t* b, uint8_t* d, int stride)
{
    for (int y = 0; y < 8; ++y, d += stride, b += 8)
        for (int x = 0; x < 8; ++x)
            d[x] = clamp235(d[x] + b[x]);
}

// The macroblock forms are the block kernels on each block.
template <class P>
MP4DEC_KERNEL_ABI void mc16_add_c(const uint8_t* src, const int16_t* const res[4], uint8_t* dst, int r, int st)
{
    // q runs top left, top right, bottom left, bottom right. With a stride of 100, block 3 starts
    // at 8 * 100 + 8 = 808, in source and destination alike.
    for (int q = 0; q < 4; ++q) {
        const int off = (q >> 1) * 8 * st + (q & 1) * 8;
        mc_add<P>(src + off, res[q], dst + off, r, st, st);
    }
}

// The residual argument is never read; it keeps the signature equal to that of mc16_add_c.
template <class P>
MP4DEC_KERNEL_ABI void mc16_copy_c(const uint8_t* src, const int16_t* const*, uint8_t* dst, int r, int st)
{
    for (int q = 0; q < 4; ++q) {
        const int off = (q >> 1) * 8 * st + (q & 1) * 8;
        mc_copy<P>(src + off, dst + off, r, st, st);
    }
}

template <class P>
MP4DEC_KERNEL_ABI void mc_chroma_c(const uint8_t* cb, const uint8_t* cr, const int16_t* res_cb, const int16_t* res_cr,
                                   uint8_t* dcb, uint8_t* dcr, int r, int st)
{
    mc_add<P>(cb, res_cb, dcb, r, st, st);
    mc_add<P>(cr, res_cr, dcr, r, st, st);
}

// base points to the corner of the bordered buffer, not to the first picture pixel, and the buffer
// must hold (width + 2 * border) * (height + 2 * border) bytes. The height must be at least 1, or
// last would point above the picture.
void pad_plane(uint8_t* base, int width, int height, int border)
{
    const int stride = width + 2 * border;
    uint8_t* first = base + border * stride;
    for (int r = 0; r < height; ++r) {
        uint8_t* row = first + r * stride;
        std::memset(row, row[border], border);
        std::memset(row + border + width, row[border + width - 1], border);
    }
    const uint8_t* last = first + (height - 1) * stride;
    for (int r = 0; r < border; ++r) {
        // Copies the full stride, side borders included, so the corners take the nearest picture
        // corner. This is why the sides are filled first.
        std::memcpy(base + r * stride, first, stride);
        std::memcpy(base + (border + height + r) * stride, last, stride);
    }
}

// The plain table, constant: the active table holds it from the start, before any initialiser has run.
constexpr mp4dec_kernels plain_kernels()
{
    // Entries are matched to the struct's fields by position, so the order here must follow its
    // declaration. Within each group the order is full, half x, half y, half xy.
    return {
        idct_c,
        idct_t_c,
        idct_put_pair_c,
        clear_blocks_c,
        {mp4dec_mc_add_full, mp4dec_mc_add_half_x, mp4dec_mc_add_half_y, mp4dec_mc_add_half_xy, mp4dec_mc_copy_full,
         mp4dec_mc_copy_half_x, mp4dec_mc_copy_half_y, mp4dec_mc_copy_half_xy},
        {mc16_add_c<Full>, mc16_add_c<HalfX>, mc16_add_c<HalfY>, mc16_add_c<HalfXY>},
        {mc16_copy_c<Full>, mc16_copy_c<HalfX>, mc16_copy_c<HalfY>, mc16_copy_c<HalfXY>},
        {mc_chroma_c<Full>, mc_chroma_c<HalfX>, mc_chroma_c<HalfY>, mc_chroma_c<HalfXY>},
        put_clamp235_c,
        add_clamp235_c,
    };
}

// An unset or unknown name asks for the highest level; mp4dec_set_kernel_level then lowers it to
// what the CPU supports.
int requested_level()
{
    const char* v = std::getenv("OVRIN_DECODER_KERNELS");
    if (!v)
        return MP4DEC_KERNEL_LEVELS - 1;
    for (int l = 0; l < MP4DEC_KERNEL_LEVELS; ++l)
        if (!std::strcmp(v, mp4dec_kernel_level_name(l)))
            return l;
    return MP4DEC_KERNEL_LEVELS - 1;
}

int g_level = MP4DEC_KERNELS_C;

// Chooses the table before main; until then (other initialisers) the plain one serves.
[[maybe_unused]] const int g_chosen = mp4dec_set_kernel_level(requested_level());

}  // namespace

void mp4dec_kernels_init_c(mp4dec_kernels* k) { *k = plain_kernels(); }

extern "C" {

// The constant initialiser is essential: g_chosen stands earlier in this file, so a run-time
// initialiser here would run after it and put the plain table back.
mp4dec_kernels mp4dec_active_kernels = plain_kernels();

int mp4dec_cpu_kernel_level(void)
{
#if OVRIN_RECON_X86
    // Needed because the first call comes from the initialiser of g_chosen, possibly before the
    // runtime has set up its CPU feature data.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return MP4DEC_KERNELS_AVX2;
    if (__builtin_cpu_supports("sse2"))
        return MP4DEC_KERNELS_SSE2;
#endif
    return MP4DEC_KERNELS_C;
}

// Returns 0 and leaves *k untouched for a level this CPU or build lacks. Levels are layered from
// plain upwards, so an entry that a higher initialiser does not set keeps the form below it.
int mp4dec_kernels_for_level(int level, mp4dec_kernels* k)
{
    if (level < 0 || level > mp4dec_cpu_kernel_level())
        return 0;
    mp4dec_kernels_init_c(k);
#if OVRIN_RECON_X86
    if (level >= MP4DEC_KERNELS_SSE2)
        mp4dec_kernels_init_sse2(k);
    if (level >= MP4DEC_KERNELS_AVX2)
        mp4dec_kernels_init_avx2(k);
#endif
    return 1;
}

// Clamping first means the table lookup cannot fail, so k is always filled. The active table is
// replaced without a lock, so no other thread may be using the kernels meanwhile. Returns the
// level really set.
int mp4dec_set_kernel_level(int level)
{
    const int cpu = mp4dec_cpu_kernel_level();
    if (level > cpu)
        level = cpu;
    if (level < 0)
        level = 0;
    mp4dec_kernels k;
    mp4dec_kernels_for_level(level, &k);
    mp4dec_active_kernels = k;
    g_level = level;
    return level;
}

int mp4dec_kernel_level(void) { return g_level; }

const char* mp4dec_kernel_level_name(int level)
{
    // Indexed by level number, and also the spellings requested_level accepts.
    static const char* const names[MP4DEC_KERNEL_LEVELS] = {"c", "sse2", "avx2"};
    return level >= 0 && level < MP4DEC_KERNEL_LEVELS ? names[level] : "?";
}

void mp4dec_put_intra_block(const int16_t* block, uint8_t* dst, int stride_minus_8)
{
    for (int y = 0; y < 8; ++y, dst += 8 + stride_minus_8, block += 8)
        for (int i = 0; i < 8; ++i)
            dst[i] = block[i] < 0 ? 0 : static_cast<uint8_t>(block[i]);
}

MP4DEC_KERNEL_ABI void mp4dec_mc_add_full(const uint8_t* s, const int16_t* res, uint8_t* d, int r, int ss, int ds)
{
    mc_add<Full>(s, res, d, r, ss, ds);
}
MP4DEC_KERNEL_ABI void mp4dec_mc_add_half_x(const uint8_t* s, const int16_t* res, uint8_t* d, int r, int ss, int ds)
{
    mc_add<HalfX>(s, res, d, r, ss, ds);
}
MP4DEC_KERNEL_ABI void mp4dec_mc_add_half_y(const uint8_t* s, const int16_t* res, uint8_t* d, int r, int ss, int ds)
{
    mc_add<HalfY>(s, res, d, r, ss, ds);
}
MP4DEC_KERNEL_ABI void mp4dec_mc_add_half_xy(const uint8_t* s, const int16_t* res, uint8_t* d, int r, int ss, int ds)
{
    mc_add<HalfXY>(s, res, d, r, ss, ds);
}
// The unnamed residual is ignored. Unlike the macroblock forms, the block forms take separate
// source and destination strides.
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_full(const uint8_t* s, const int16_t*, uint8_t* d, int r, int ss, int ds)
{
    mc_copy<Full>(s, d, r, ss, ds);
}
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_half_x(const uint8_t* s, const int16_t*, uint8_t* d, int r, int ss, int ds)
{
    mc_copy<HalfX>(s, d, r, ss, ds);
}
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_half_y(const uint8_t* s, const int16_t*, uint8_t* d, int r, int ss, int ds)
{
    mc_copy<HalfY>(s, d, r, ss, ds);
}
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_half_xy(const uint8_t* s, const int16_t*, uint8_t* d, int r, int ss, int ds)
{
    mc_copy<HalfXY>(s, d, r, ss, ds);
}

void mp4dec_pad_luma(uint8_t* base, int width, int height) { pad_plane(base, width, height, MP4DEC_LUMA_BORDER); }

// Width and height are those of the chroma plane itself, since pad_plane derives the stride from
// them.
void mp4dec_pad_chroma(uint8_t* base, int width, int height) { pad_plane(base, width, height, MP4DEC_CHROMA_BORDER); }

}  // extern "C"
