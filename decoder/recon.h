/* Reconstruction shared by the MPEG-4 and H.263 decoders: the integer 8x8 inverse DCT, the eight
 * motion-compensation kernels, border padding of reference planes and the intra block store.
 *
 * All of it is bit-exact: the integer arithmetic below is part of the decoders' output.
 *
 * Planes. A luma plane of a picture of width x height (multiples of 16) carries a replicated border of 16
 * pixels on every side: stride width + 32, height + 32 rows, picture pixel (r, c) at plane (r + 16, c + 16).
 * A chroma plane carries a border of 8: stride (width + 32) / 2, (height + 32) / 2 rows, pixel at (r + 8, c + 8).
 *
 * Coefficient blocks are 64 int16_t in raster order (row * 8 + column), except where the transform's order is
 * named: coefficient (row r, column c) at MP4DEC_COEF_AT(r, c), the pairs (c, c + 4) of four rows side by side, so
 * that the SIMD forms load the pairs they multiply as they stand. The MPEG-4 decoder holds its blocks so.
 *
 * Motion vectors are int16_t per component in half-pel units: integer part v >> 1 (toward minus infinity),
 * half-pel flag v & 1. */
#ifndef OVRIN_DECODER_RECON_H
#define OVRIN_DECODER_RECON_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { MP4DEC_LUMA_BORDER = 16, MP4DEC_CHROMA_BORDER = 8, MP4DEC_BLOCK_COEFS = 64 };

#define MP4DEC_COEF_AT(r, c) (8 * (((r) >> 2) * 4 + ((c)&3)) + 2 * ((r)&3) + ((c) >> 2))

/* A padded plane as the MPEG-4 stream state keeps it: the border (16 luma, 8 chroma; the stride is the
 * picture width, or half of it for chroma, plus twice the border), the base of the padded plane (top-left of
 * the border) and the time of the picture it belongs to. */
typedef struct mp4dec_plane {
    uint16_t border;
    uint8_t* base;
    uint32_t time;
} mp4dec_plane;

/* The kernels keep the System V calling convention on every x86-64 target: under the Windows one each call saves
 * and restores the ten registers xmm6-xmm15, and the kernels are called several times per macroblock. */
#if defined(__GNUC__) && defined(__x86_64__) && defined(_WIN64)
#define MP4DEC_KERNEL_ABI __attribute__((sysv_abi))
#else
#define MP4DEC_KERNEL_ABI
#endif

/* One 8x8 block of motion compensation. rounding is vop_rounding_type (0 or 1). The add kernels (slots 0-3)
 * add the residual to the prediction and clamp to 0 .. 255; the copy kernels (slots 4-7) never read it. */
typedef void(MP4DEC_KERNEL_ABI* mp4dec_mc_kernel)(const uint8_t* src, const int16_t* residual, uint8_t* dst,
                                                  int rounding, int src_stride, int dst_stride);

/* The plain forms of the eight kernels, in slot order (slot = hx + 2 * hy + 4 * (no residual)). */
MP4DEC_KERNEL_ABI void mp4dec_mc_add_full(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                          int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_add_half_x(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                            int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_add_half_y(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                            int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_add_half_xy(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                             int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_full(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                           int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_half_x(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                             int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_half_y(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                             int src_stride, int dst_stride);
MP4DEC_KERNEL_ABI void mp4dec_mc_copy_half_xy(const uint8_t* src, const int16_t* residual, uint8_t* dst, int rounding,
                                              int src_stride, int dst_stride);

/* Fill the border of a padded plane from its edge pixels; base is the top-left of the border, width and
 * height the picture part (multiples of 4). */
void mp4dec_pad_luma(uint8_t* base, int width, int height);
void mp4dec_pad_chroma(uint8_t* base, int width, int height);

/* Writes 8x8 pixels: values below 0 become 0, others their low 8 bits; dst advances by 8 + stride_minus_8
 * per row. The plain intra store, which idct_put_pair of the kernel table performs after the transform. */
void mp4dec_put_intra_block(const int16_t* block, uint8_t* dst, int stride_minus_8);

/* ---- kernel table --------------------------------------------------------------------------------------
 * Every routine above that the decoders spend their time in exists in a plain form and, where the processor
 * has them, in SIMD forms that give identical results. One table holds one form of each; the active table is
 * chosen once, from the processor's features, before main runs, and the public routines above call through
 * it. The environment variable OVRIN_DECODER_KERNELS (c, sse2 or avx2; anything else caps nothing) caps the
 * level, and so does mp4dec_set_kernel_level; a level the processor lacks falls back to the best one it has. */

enum { MP4DEC_KERNELS_C = 0, MP4DEC_KERNELS_SSE2 = 1, MP4DEC_KERNELS_AVX2 = 2, MP4DEC_KERNEL_LEVELS = 3 };

/* A whole macroblock's luma from one vector: slot hx + 2 * hy of the add kernels on each 8 x 8 quarter q (0, 1 the
 * upper left and right, 2, 3 the lower) with residual[q]; the copy forms ignore the residuals. */
typedef void(MP4DEC_KERNEL_ABI* mp4dec_mc16_kernel)(const uint8_t* src, const int16_t* const residual[4], uint8_t* dst,
                                                    int rounding, int stride);
/* Cb and Cr from one vector: slot hx + 2 * hy of the add kernels on each block, in one pass. */
typedef void(MP4DEC_KERNEL_ABI* mp4dec_mc_chroma_kernel)(const uint8_t* src_cb, const uint8_t* src_cr,
                                                         const int16_t* res_cb, const int16_t* res_cr, uint8_t* dst_cb,
                                                         uint8_t* dst_cr, int rounding, int stride);

typedef struct mp4dec_kernels {
    void(MP4DEC_KERNEL_ABI* idct)(int16_t* blocks, int n);
    /* idct of n consecutive blocks held in the transform's order (MP4DEC_COEF_AT); the results in raster order.
     * Every coefficient in -2048 .. 2047, as the MPEG-4 decoder's paths all leave them (outside it, the SIMD forms
     * may differ from the plain one). */
    void(MP4DEC_KERNEL_ABI* idct_t)(int16_t* blocks, int n);
    /* idct_t of two consecutive blocks, then mp4dec_put_intra_block of the first at dst0 and of the second at
     * dst1 (rows `stride` apart); the blocks are left in an unspecified state. */
    void(MP4DEC_KERNEL_ABI* idct_put_pair)(int16_t* blocks, uint8_t* dst0, uint8_t* dst1, int stride);
    /* n consecutive blocks to zero. */
    void(MP4DEC_KERNEL_ABI* clear_blocks)(int16_t* blocks, int n);
    mp4dec_mc_kernel mc[8];
    mp4dec_mc16_kernel mc16_add[4];
    mp4dec_mc16_kernel mc16_copy[4];
    mp4dec_mc_chroma_kernel mc_chroma[4];
    /* The H.263 decoder's block stores: the block's values (put) or their sums with the 8 x 8 pixels at dst (add),
     * clamped to 0 .. 235; rows `stride` apart. */
    void(MP4DEC_KERNEL_ABI* put_clamp235)(const int16_t* block, uint8_t* dst, int stride);
    void(MP4DEC_KERNEL_ABI* add_clamp235)(const int16_t* block, uint8_t* dst, int stride);
} mp4dec_kernels;

/* The table in use. Streams copy its mc kernels when their VOL is set up. */
extern mp4dec_kernels mp4dec_active_kernels;

/* Transforms n consecutive blocks in place; n = 0 does nothing. Callers keep room for n + 1 blocks: the
 * block after the last one is scratch space and its contents are unspecified afterwards. Results are
 * clamped to -256 .. 255. */
/* Inline: out of line, the Windows build's compiler fails on a function that only passes its call on to a kernel
 * of the other calling convention. */
static inline void idct_8x8(int16_t* blocks, int n) { mp4dec_active_kernels.idct(blocks, n); }

/* The best level this processor runs. */
int mp4dec_cpu_kernel_level(void);
/* The level of the active table. */
int mp4dec_kernel_level(void);
/* Makes the table of `level` (capped at the processor's) active; returns the level now in effect. */
int mp4dec_set_kernel_level(int level);
/* Fills *k with the table of exactly `level`; returns 0 when this build or this processor lacks it. */
int mp4dec_kernels_for_level(int level, mp4dec_kernels* k);
/* The level's name: "c", "sse2", "avx2". */
const char* mp4dec_kernel_level_name(int level);

#ifdef __cplusplus
}
#endif

#endif
