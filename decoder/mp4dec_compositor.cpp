// Stream compositor: draws every open stream's picture into its rectangle of the output picture, in drawing
// order, copying when the sizes match and otherwise through a separable scaler working in Q15 positions.
#include <cstring>

#include "decoder/mp4dec_internal.h"

namespace {

// Scratch layout inside the bitstream area (the macroblock layer does not use it while rendering).
constexpr int kRingOffset = 672;
// The luma scaler's four i16 rows start at kRingOffset and must end before this: 6432 - 672 = 5760
// bytes, which is 4 rows of 720 samples, so a dest_width above 720 would run into the output row.
constexpr int kRowOffset = 6432;

inline u8 clamp255(int v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

struct OutPlanes {
    u8* y;
    u8* cb;
    u8* cr;
    int w, h;
};

// `base` is the corner of the bordered plane, so row 0, column 0 lies b rows and b columns in.
// Negative rows and columns, and those past the picture, land in the border as long as they stay
// within b.
inline const u8* plane_row(const mp4dec_stream_state* st, const mp4dec_plane* pl, int chroma, int row)
{
    const int b = pl->border;
    const int stride = (chroma ? st->width / 2 : st->width) + 2 * b;
    return pl->base + (row + b) * stride + b;
}

void copy_stream(const mp4dec_stream_state* st, const OutPlanes& out, const mp4dec_layout* l, int chroma_only,
                 const mp4dec_plane* planes)
{
    // A negative destination starts at 0 here, because the columns and rows cut off are already
    // skipped through clip_left and clip_top. Those count destination samples, and serve as source
    // positions only because the two sizes match.
    const int X = l->dest_x > 0 ? l->dest_x : 0, Y = l->dest_y > 0 ? l->dest_y : 0;
    const int cols = l->clip_right - l->clip_left + 1;
    const int rows = l->clip_bottom - l->clip_top + 1;
    if (!chroma_only) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(out.y + (Y + r) * out.w + X, plane_row(st, &planes[0], 0, l->clip_top + r) + l->clip_left,
                        cols);
    }
    const int cw = out.w / 2;
    for (int p = 1; p < 3; ++p) {
        u8* dst = p == 1 ? out.cb : out.cr;
        for (int r = 0; r < rows / 2; ++r)
            std::memcpy(dst + (Y / 2 + r) * cw + X / 2,
                        plane_row(st, &planes[p], 1, l->clip_top / 2 + r) + l->clip_left / 2, cols / 2);
    }
}

// Resamples one row horizontally. The sample halfway between two neighbours comes from the weights
// (-1, 9, 9, -1) / 16, and other positions are interpolated linearly between it and the nearer
// source sample. Results are not clamped: neighbours 0, 255, 255, 0 give 4590 >> 4 = 286, which
// the i16 row keeps for the vertical pass. It reads s[-1] and samples past the right edge, so the
// borders must be filled.
void filter_row_luma(const u8* s, i16* out, int dw, const mp4dec_layout* l)
{
    // Q15 position, starting half a sample in. With a step of 16384 the first output is the
    // halfway value of s[0] and s[1], the second is s[1] itself (p = 1, f = 0).
    u32 acc = 16384;
    int p = 0, moved = 1;
    int a = s[-1], b = s[0], c = s[1], h = 0;
    for (int i = 0; i < dw; ++i) {
        const int f = (int)(acc & 32767);
        if (moved) {
            const int d = s[p + 2];
            h = 9 * (b + c) - a - d;
            // After this slide `a` is the sample at p and `b` the one at p + 1, which is what the
            // interpolation below expects.
            a = b;
            b = c;
            c = d;
        }
        const int v = f < 16384 ? 16 * a + (((h - 16 * a) * f) >> 14) : h + (((16 * b - h) * (f - 16384)) >> 14);
        out[i] = (i16)(v >> 4);
        acc += l->x_step;
        moved = (int)(acc >> 15) - p;
        p = (int)(acc >> 15);
    }
    if (!l->smoothing_on)
        return;
    // Second pass over the same row: each output is pulled towards a (1, 2, 1) / 4 low-pass of the
    // source. The weight comes from the taps by position within a group of eight source samples,
    // and is interpolated between neighbouring taps.
    acc = 0;
    p = 0;
    moved = 1;
    a = s[-1];
    b = s[0];
    c = s[1];
    int lo = 0, hi = 0, w0 = 0, w1 = 0;
    for (int i = 0; i < dw; ++i) {
        const int f = (int)(acc & 32767);
        if (moved) {
            const int d = s[p + 2];
            lo = a + 2 * b + c;
            hi = b + 2 * c + d;
            const int k = p & 7;
            w0 = l->taps[k];
            w1 = l->taps[k + 1];
            a = b;
            b = c;
            c = d;
        }
        const int sm = (lo + (((hi - lo) * f) >> 15)) >> 2;
        const int w = w0 + (((w1 - w0) * f) >> 15);
        // w is Q15: 0 keeps the interpolated sample, 32767 all but replaces it with the low-pass
        // value.
        out[i] = (i16)(out[i] + (((sm - out[i]) * w) >> 15));
        acc += l->x_step;
        moved = (int)(acc >> 15) - p;
        p = (int)(acc >> 15);
    }
}

// Filters source rows horizontally into a ring of four, then combines them vertically with the
// same weights as filter_row_luma. While output row j is made, A to D hold the source rows p - 1
// to p + 2.
void scale_luma(mp4dec_context* ctx, const mp4dec_stream_state* st, const mp4dec_layout* l, const mp4dec_plane* pl,
                const OutPlanes& out)
{
    const int dw = l->dest_width;
    i16* ring[4];
    for (int k = 0; k < 4; ++k)
        ring[k] = (i16*)(ctx->bitstream_area + kRingOffset) + k * dw;
    u8* row_out = ctx->bitstream_area + kRowOffset;
    // Row 1 stands in for the row above the picture, mirrored about row 0. The first pass of the
    // loop shifts the rows along, giving A = row 1, B = row 0, C = row 1 and D = row 2.
    filter_row_luma(plane_row(st, pl, 0, 1), ring[0], dw, l);
    filter_row_luma(plane_row(st, pl, 0, 0), ring[1], dw, l);
    filter_row_luma(plane_row(st, pl, 0, 1), ring[2], dw, l);
    i16 *A = nullptr, *B = ring[0], *C = ring[1], *D = ring[2];
    int next_row = 2, next_slot = 3;
    u32 acc = 0;
    int p = 0, moved = 1;
    const int X = l->dest_x > 0 ? l->dest_x : 0;
    // Starts at 0 even when the top is clipped, since the position and the ring have to advance
    // through the hidden rows; only the copy waits for clip_top.
    for (int j = 0; j <= l->clip_bottom; ++j) {
        const int f = (int)(acc & 32767);
        if (moved) {
            A = B;
            B = C;
            C = D;
            D = ring[next_slot];
            filter_row_luma(plane_row(st, pl, 0, next_row), D, dw, l);
            // The next slot to fill is the one A holds now, the oldest row, which the next shift
            // drops.
            next_slot = (next_slot + 1) & 3;
            next_row = p + 3;
        }
        int w = 0;
        if (l->smoothing_on) {
            const int k = p & 7;
            w = l->taps[k] + (((l->taps[k + 1] - l->taps[k]) * f) >> 15);
        }
        for (int i = 0; i < dw; ++i) {
            const int m = 9 * (B[i] + C[i]) - A[i] - D[i];
            int v = f < 16384 ? 16 * B[i] + (((m - 16 * B[i]) * f) >> 14) : m + (((16 * C[i] - m) * (f - 16384)) >> 14);
            v >>= 4;
            if (l->smoothing_on) {
                const int lo = A[i] + 2 * B[i] + C[i], hi = B[i] + 2 * C[i] + D[i];
                const int sm = (lo + (((hi - lo) * f) >> 15)) >> 2;
                v += ((sm - v) * w) >> 15;
            }
            // Clamping happens only here, after both passes, because either one can overshoot 0 ..
            // 255.
            row_out[i] = clamp255(v);
        }
        if (j >= l->clip_top)
            std::memcpy(out.y + (l->dest_y + j) * out.w + X, row_out + l->clip_left, l->clip_right - l->clip_left + 1);
        acc += l->y_step;
        moved = (int)(acc >> 15) - p;
        p = (int)(acc >> 15);
    }
}

// Plain linear interpolation from position 0, in 1/16 units. `hi` is preset to s[0] so that the
// first slide gives the pair s[0], s[1]. The luma step serves here too, as source and destination
// widths are both halved.
void filter_row_chroma(const u8* s, i16* out, int dw, u32 x_step)
{
    u32 acc = 0;
    int p = 0, moved = 1;
    int lo = 0, hi = 16 * s[0];
    for (int i = 0; i < dw; ++i) {
        if (moved) {
            lo = hi;
            hi = 16 * s[p + 1];
        }
        out[i] = (i16)((lo + (((hi - lo) * (int)(acc & 32767)) >> 15)) >> 4);
        acc += x_step;
        moved = (int)(acc >> 15) - p;
        p = (int)(acc >> 15);
    }
}

// Linear in both directions, so two rows suffice and `slot` alternates between them. It reuses the
// luma scaler's scratch, so the planes must be scaled one after another.
void scale_chroma(mp4dec_context* ctx, const mp4dec_stream_state* st, const mp4dec_layout* l, const mp4dec_plane* pl,
                  u8* out_plane, const OutPlanes& out)
{
    const int dw = l->dest_width / 2;
    const int cw = out.w / 2, ch = out.h / 2;
    i16* ring[2] = {(i16*)(ctx->bitstream_area + kRingOffset), (i16*)(ctx->bitstream_area + kRingOffset) + dw};
    u8* row_out = ctx->bitstream_area + kRowOffset;
    const int first_col = l->clip_left / 2;
    const int cols = (l->clip_right - l->clip_left + 1) / 2;
    const int X = (l->dest_x > 0 ? l->dest_x : 0) / 2;
    // Halves dest_y rounding down, where plain division would round a negative value towards zero:
    // -3 gives -2. Row j = 1 then falls on output row -1, which the orow test below drops, and j =
    // 2 lands on row 0.
    const int base_row = l->dest_y >= 0 ? l->dest_y / 2 : -((-l->dest_y + 1) / 2);
    filter_row_chroma(plane_row(st, pl, 1, 0), ring[0], dw, l->x_step);
    i16 *A = nullptr, *B = ring[0];
    int slot = 1, next_row = 1;
    u32 acc = 0;
    int p = 0, moved = 1;
    for (int j = 0; j <= l->clip_bottom / 2; ++j) {
        const int f = (int)(acc & 32767);
        if (moved) {
            A = B;
            B = ring[slot];
            filter_row_chroma(plane_row(st, pl, 1, next_row), B, dw, l->x_step);
            slot ^= 1;
            next_row = p + 2;
        }
        for (int i = 0; i < dw; ++i)
            row_out[i] = clamp255((16 * A[i] + (((16 * B[i] - 16 * A[i]) * f) >> 15)) >> 4);
        const int orow = base_row + j;
        if (j >= l->clip_top / 2 && orow >= 0 && orow < ch && cols > 0)
            std::memcpy(out_plane + orow * cw + X, row_out + first_col, cols);
        acc += l->y_step;
        moved = (int)(acc >> 15) - p;
        p = (int)(acc >> 15);
    }
}

}  // namespace

// Builds the Q15 smoothing weights: `smoothing` is the floor everywhere, and edge_smoothing adds a
// share of what remains up to 32767, so with both in 0 .. 32767 no tap overflows an i16. For s = 0
// and e = 32767 the taps t0 to t3 are 32765, 18294, 6987 and 799, strongest at the ends of each
// group of eight.
void mp4dec_compute_taps(mp4dec_layout* l)
{
    const int s = l->smoothing, e = l->edge_smoothing;
    const i16 c = (i16)(((32767 - s) * e) >> 15);
    const i16 t0 = (i16)(((32767 * c) >> 15) + s);
    const i16 t1 = (i16)(((2287 * c) >> 12) + s);
    const i16 t2 = (i16)(((1747 * c) >> 13) + s);
    const i16 t3 = (i16)(((800 * c) >> 15) + s);
    // Nine entries for eight positions: the filters read taps[k + 1], which for k = 7 must be the
    // first weight of the next group.
    const i16 taps[9] = {t0, t1, t2, t3, t3, t2, t1, t0, t0};
    std::memcpy(l->taps, taps, sizeof taps);
}

// Needs dest_width and dest_height set beforehand. Steps are source samples per output sample in
// Q15, so 176 to 352 gives 16384. Rounding down keeps (dest - 1) steps from reaching the source
// size.
void mp4dec_set_scale(mp4dec_context* ctx, u32 stream, u8 crop_right, u8 crop_bottom)
{
    const mp4dec_stream_state* st = ctx->streams[stream].record->state;
    mp4dec_layout* l = &ctx->layout[stream];
    l->src_width = st->width > crop_right ? st->width - crop_right : 0;
    l->src_height = st->height > crop_bottom ? st->height - crop_bottom : 0;
    l->x_step = l->dest_width ? (l->src_width * 32768u) / l->dest_width : 0;
    l->y_step = l->dest_height ? (l->src_height * 32768u) / l->dest_height : 0;
}

// Works out the visible part of the rectangle as inclusive positions relative to its own corner,
// and returns 0 if nothing shows. For a 352 wide output and dest_width 100, x = -10 gives columns
// 10 .. 99 and x = 300 gives 0 .. 51.
int mp4dec_clip_layout(u16 out_width, u16 out_height, mp4dec_layout* l)
{
    const int W = out_width, H = out_height;
    const int x = l->dest_x, y = l->dest_y;
    if (x <= -W || x >= W || y <= -H || y >= H)
        return 0;
    // Wholly left of or above the output: nothing to draw (and no negative lengths to copy).
    if (x + (int)l->dest_width <= 0 || y + (int)l->dest_height <= 0)
        return 0;
    l->clip_left = (u16)(x < 0 ? -x : 0);
    l->clip_right = (u16)((int)l->dest_width - 1 < W - x - 1 ? (int)l->dest_width - 1 : W - x - 1);
    l->clip_top = (u16)(y < 0 ? -y : 0);
    l->clip_bottom = (u16)((int)l->dest_height - 1 < H - y - 1 ? (int)l->dest_height - 1 : H - y - 1);
    return 1;
}

// Writes planar Y, Cb, Cr with no padding between rows. Streams are drawn in z_order, so later
// ones cover earlier ones; without a background, samples no stream covers keep what the buffer
// held.
int mp4dec_render_impl(mp4dec_handle h, uint8_t* output, uint32_t presentation_time, const uint8_t* background)
{
    mp4dec_context* ctx = h->context;
    OutPlanes out;
    out.w = ctx->out_width;
    out.h = ctx->out_height;
    out.y = output;
    out.cb = output + out.w * out.h;
    out.cr = out.cb + (out.w / 2) * (out.h / 2);
    if (background) {
        std::memset(out.y, background[4], (size_t)out.w * out.h);
        std::memset(out.cb, background[6], (size_t)(out.w / 2) * (out.h / 2));
        std::memset(out.cr, background[5], (size_t)(out.w / 2) * (out.h / 2));
    }
    for (int zi = 0; zi < ctx->z_count; ++zi) {
        const int s = ctx->z_order[zi];
        if (s < 0 || s >= ctx->stream_count || !ctx->queue[s].open)
            continue;
        mp4dec_layout* l = &ctx->layout[s];
        // Must come before any drawing, as the copy and the scalers take their ranges from the
        // clip fields it stores.
        if (!mp4dec_clip_layout(ctx->out_width, ctx->out_height, l))
            continue;
        mp4dec_stream_state* st = ctx->streams[s].record->state;
        mp4dec_plane* pic = st->ref_planes;
        // A time of 0 takes ref_planes. Otherwise cur_planes is used if ready and the time is more
        // than one unit before the reference's: for a reference at 100, 98 selects cur_planes and
        // 99 does not.
        if (presentation_time != 0 && st->picture_ready && presentation_time < st->ref_planes[0].time - 1)
            pic = st->cur_planes;
        const bool same = l->src_width == l->dest_width && l->src_height == l->dest_height;
        if (same && !l->smoothing_on) {
            copy_stream(st, out, l, 0, pic);
            continue;
        }
        // The scaler reads past the picture's edges: give it fresh borders.
        mp4dec_pad_luma(pic[0].base, st->width, st->height);
        mp4dec_pad_chroma(pic[1].base, st->width / 2, st->height / 2);
        mp4dec_pad_chroma(pic[2].base, st->width / 2, st->height / 2);
        scale_luma(ctx, st, l, &pic[0], out);
        // Reached with equal sizes only when smoothing is on; smoothing applies to luma alone, so
        // chroma can be copied unscaled.
        if (same) {
            copy_stream(st, out, l, 1, pic);
        } else {
            scale_chroma(ctx, st, l, &pic[1], out.cb, out);
            scale_chroma(ctx, st, l, &pic[2], out.cr, out);
        }
    }
    return 0;
}
