// Macroblock layer: intra and inter macroblocks, DC/AC prediction on rows updated in place, DQUANT, not-coded
// macroblocks, and the motion-compensated reconstruction of an inter macroblock.
#include <array>
#include <bit>
#include <cstring>

#include "decoder/mp4dec_motion.h"

namespace {

// The coded-block pattern (bit 5 - i for block i) as a mask with bit i for block i, and its count of coded blocks
// (a table, since an SSE2-only processor has no population count instruction).
constexpr auto kBlockMask = [] {
    std::array<u8, 64> t{};
    for (int p = 0; p < 64; ++p)
        for (int i = 0; i < 6; ++i)
            if (p & (32 >> i))
                t[p] |= (u8)(1 << i);
    return t;
}();
constexpr auto kBlockCount = [] {
    std::array<u8, 64> t{};
    for (int p = 0; p < 64; ++p)
        t[p] = (u8)std::popcount((unsigned)p);
    return t;
}();

inline int clamp2048(int v) { return v < -2048 ? -2048 : v > 2047 ? 2047 : v; }

// Division by a divisor fixed for a macroblock or block, truncating toward zero as C's does, by one multiplication:
// with m = ceil(2^32 / d), (n * m) >> 32 is exactly n / d for 0 <= n < 2^32 / d (here |n| < 2^16, d <= 92).
struct Divider {
    uint64_t m;
    constexpr explicit Divider(int d) : m(0xFFFFFFFFu / (u32)d + 1) {}
    constexpr int operator()(int n) const
    {
        const int q = (int)(((uint64_t)(n < 0 ? -n : n) * m) >> 32);
        return n < 0 ? -q : q;
    }
};

// Every divisor the predictions use (2Q, twice a DC scaler) over every magnitude of dividend they can form.
constexpr bool divider_exact()
{
    for (int d = 2; d <= 92; ++d) {
        const uint64_t m = Divider(d).m;
        for (uint64_t n = 0; n <= 4200; ++n)
            if ((int)((n * m) >> 32) != (int)n / d)
                return false;
    }
    return Divider(7)(-20) == -2 && Divider(7)(20) == 2;
}
static_assert(divider_exact());

inline void make_unavailable(mp4dec_pred_entry* e) { mp4dec_make_unavailable(e); }

// A block's first row and column as its entry, in two 16-byte stores: the first holds the flag, the quantiser and
// row_ac, the second col_ac and the DC. The entries are copied whole soon after, and a copy that loads what narrow
// stores have just written waits for them to retire; for the same reason the coefficients, just written one by one,
// are read one by one, and the DC, just computed, comes in a register.
inline void store_entry(mp4dec_pred_entry* e, const i16* blk, int qp, int dc)
{
    static_assert(sizeof(mp4dec_pred_entry) == 32 && offsetof(mp4dec_pred_entry, row_ac) == 2 &&
                  offsetof(mp4dec_pred_entry, col_ac) == 16 && offsetof(mp4dec_pred_entry, dc) == 30);
    typedef i16 Half __attribute__((vector_size(16)));
    // The flag (0, available) in the first byte, the quantiser in the second.
    const i16 head = (i16)(std::endian::native == std::endian::little ? qp << 8 : qp);
    constexpr auto at = [](int r, int c) { return MP4DEC_COEF_AT(r, c); };
    const Half row = {head,          blk[at(0, 1)], blk[at(0, 2)], blk[at(0, 3)],
                      blk[at(0, 4)], blk[at(0, 5)], blk[at(0, 6)], blk[at(0, 7)]};
    const Half col = {blk[at(1, 0)], blk[at(2, 0)], blk[at(3, 0)], blk[at(4, 0)],
                      blk[at(5, 0)], blk[at(6, 0)], blk[at(7, 0)], (i16)dc};
    std::memcpy(e, &row, sizeof row);
    std::memcpy(e->col_ac, &col, sizeof col);
}

inline u8* luma_at(const mp4dec_stream_state* st, const mp4dec_plane* planes, int mbx, int mby)
{
    int stride = st->width + 32;
    return planes[0].base + (16 * mby + 16) * stride + 16 * mbx + 16;
}

inline u8* chroma_at(const mp4dec_stream_state* st, const mp4dec_plane* plane, int mbx, int mby)
{
    int stride = (st->width + 32) / 2;
    return plane->base + (8 * mby + 8) * stride + 8 * mbx + 8;
}

// Prediction rows after a macroblock that carries no intra prediction data.
inline void rows_after_non_intra(mp4dec_stream_state* st, int x)
{
    st->pred_y[2 * x + 2] = st->pred_y[0];
    st->pred_cb[x + 1] = st->pred_cb[0];
    st->pred_cr[x + 1] = st->pred_cr[0];
    make_unavailable(&st->pred_y[0]);
    make_unavailable(&st->pred_y[1]);
    make_unavailable(&st->pred_y[2 * x + 3]);
    make_unavailable(&st->pred_cb[0]);
    make_unavailable(&st->pred_cr[0]);
}

inline void zero_vectors(mp4dec_stream_state* st, int x)
{
    mp4dec_set_vector(&st->mv_row[0], 0, 0, 0);
    mp4dec_set_vector(&st->mv_row[2 * x + 3], 0, 0, 0);
    mp4dec_set_vector(&st->mv_row[2 * x + 4], 0, 0, 0);
}

}  // namespace

void mp4dec_reset_predictors(mp4dec_stream_state* st)
{
    // The entries made once and copied along the rows.
    mp4dec_pred_entry unavailable;
    make_unavailable(&unavailable);
    mp4dec_mv_entry none;
    mp4dec_set_vector(&none, 0, 0, 1);
    for (int i = 0; i < st->blocks_per_row; ++i) {
        st->pred_y[i] = unavailable;
        st->mv_row[i] = none;
    }
    for (int i = 0; i < st->half_blocks_per_row; ++i) {
        st->pred_cb[i] = unavailable;
        st->pred_cr[i] = unavailable;
    }
}

void mp4dec_apply_dquant(mp4dec_stream_state* st, mp4dec_bitreader* r)
{
    mp4dec_codes::Memory m{r};
    mp4dec_codes::read_dquant(m, &st->vop_quant);
}

int mp4dec_dc_prediction(const mp4dec_pred_entry* a, const mp4dec_pred_entry* b, const mp4dec_pred_entry* c,
                         int* direction)
{
    int ab = a->dc - b->dc, bc = b->dc - c->dc;
    if (ab < 0)
        ab = -ab;
    if (bc < 0)
        bc = -bc;
    if (ab < bc) {
        *direction = 0;
        return c->dc;
    }
    *direction = 1;
    return a->dc;
}

void mp4dec_ac_prediction(i16* block, int direction, const mp4dec_pred_entry* a, const mp4dec_pred_entry* c, int q)
{
    const mp4dec_pred_entry* n = direction == 0 ? c : a;
    if (n->unavailable)
        return;
    const int qn = n->qp;
    const int e = (qn & 1) ? 0 : 1;
    const int off = (q & 1) ? q : q - 1;
    const Divider by_2q(2 * q);
    for (int k = 0; k < 7; ++k) {
        int p = direction == 0 ? n->row_ac[k] : n->col_ac[k];
        if (p == 0)
            continue;
        int pos = direction == 0 ? MP4DEC_COEF_AT(0, k + 1) : MP4DEC_COEF_AT(k + 1, 0);
        int t = q - qn + e;
        int scaled = by_2q(p > 0 ? p + t : p - t);
        int cv = block[pos];
        int c0 = cv > 0 ? cv - off : cv < 0 ? cv + off : 0;
        int c1 = c0 + 2 * q * (i16)scaled;
        block[pos] = (i16)clamp2048((i16)(c1 > 0 ? c1 + off : c1 < 0 ? c1 - off : 0));
    }
}

namespace {

template <class Readers>
void intra_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb, Readers& rd)
{
    auto& r0 = rd.r0();
    auto& r1 = rd.r1();
    const int sh = st->short_video_header;
    const int x = mb->mb_x;
    int ac_pred = sh ? 0 : (int)r1.get(1);
    int cbpy = mp4dec_codes::read_cbpy(r1);
    if (cbpy == MP4DEC_VLC_FAIL) {
        st->mb_error = ERR_VLC;
        return;
    }
    int cbp = mb->cbpc | (cbpy << 2);
    if (mb->mb_type == 4)
        mp4dec_codes::read_dquant(r0, &st->vop_quant);
    const int qp = st->vop_quant;
    const int scale_luma = mp4dec_dc_scaler(qp, 0), scale_chroma = mp4dec_dc_scaler(qp, 1);
    const Divider by_2s_luma(2 * scale_luma), by_2s_chroma(2 * scale_chroma);
    const int use_vlc = mp4dec_use_intra_dc_vlc(qp, st->intra_dc_vlc_thr);
    i16* coef = mb->coef;
    const mp4dec_kernels& k = mp4dec_active_kernels;
    k.clear_blocks(coef, 6);
    mp4dec_pred_entry e[6];
    for (int i = 0; i < 6; ++i) {
        i16* blk = coef + 64 * i;
        const int coded = (cbp >> (5 - i)) & 1;
        if (sh) {
            int dc = (int)r0.get(8);
            if (dc == 0 || dc == 128) {
                st->mb_error = ERR_VLC;
                return;
            }
            if (dc == 255)
                dc = 128;
            blk[0] = (i16)(dc * 8);
            if (coded) {
                int res = rd.block(blk, 1, qp, mp4dec_scan_tables[SCAN_ZIGZAG], 1, 1, 1);
                if (res) {
                    st->mb_error = res == 1 ? ERR_BLOCK_CODE : ERR_BLOCK_OVERRUN;
                    return;
                }
            }
            continue;
        }
        const mp4dec_pred_entry *A, *B, *C;
        switch (i) {
        case 0:
            A = &st->pred_y[1];
            B = &st->pred_y[2 * x + 2];
            C = &st->pred_y[2 * x + 3];
            break;
        case 1:
            A = &e[0];
            B = &st->pred_y[2 * x + 3];
            C = &st->pred_y[2 * x + 4];
            break;
        case 2:
            A = &st->pred_y[0];
            B = &st->pred_y[1];
            C = &e[0];
            break;
        case 3:
            A = &e[2];
            B = &e[0];
            C = &e[1];
            break;
        case 4:
            A = &st->pred_cb[0];
            B = &st->pred_cb[x + 1];
            C = &st->pred_cb[x + 2];
            break;
        default:
            A = &st->pred_cr[0];
            B = &st->pred_cr[x + 1];
            C = &st->pred_cr[x + 2];
            break;
        }
        int dir;
        const int P = mp4dec_dc_prediction(A, B, C, &dir);
        if (use_vlc && mp4dec_codes::read_intra_dc(r0, i, blk)) {
            st->mb_error = ERR_VLC;
            return;
        }
        if (coded) {
            const u8* scan = mp4dec_scan_tables[ac_pred ? dir : SCAN_ZIGZAG];
            int res = rd.block(blk, use_vlc ? 1 : 0, qp, scan, 0, 0, ac_pred ? 2 : 1);
            if (res) {
                st->mb_error = res == 1 ? ERR_BLOCK_CODE : ERR_BLOCK_OVERRUN;
                return;
            }
        }
        const int S = i < 4 ? scale_luma : scale_chroma;
        const int rp = (i < 4 ? by_2s_luma : by_2s_chroma)(P >= 0 ? 2 * P + S : 2 * P - S);
        const int dc = clamp2048((rp + blk[0]) * S);
        blk[0] = (i16)dc;
        if (ac_pred)
            mp4dec_ac_prediction(blk, dir, A, C, qp);
        store_entry(&e[i], blk, qp, dc);
        switch (i) {
        case 2:
            st->pred_y[2 * x + 2] = st->pred_y[0];
            st->pred_y[2 * x + 3] = e[2];
            st->pred_y[1] = e[1];
            break;
        case 3:
            st->pred_y[0] = e[3];
            break;
        case 4:
            st->pred_cb[x + 1] = st->pred_cb[0];
            st->pred_cb[0] = e[4];
            break;
        case 5:
            st->pred_cr[x + 1] = st->pred_cr[0];
            st->pred_cr[0] = e[5];
            break;
        default:
            break;
        }
    }
    // The inverse DCT and the intra store of each block in one kernel.
    const int ls = st->width + 32, cs = (st->width + 32) / 2;
    u8* y = luma_at(st, st->cur_planes, x, mb->mb_y);
    k.idct_put_pair(coef, y, y + 8, ls);
    k.idct_put_pair(coef + 128, y + 8 * ls, y + 8 * ls + 8, ls);
    k.idct_put_pair(coef + 256, chroma_at(st, &st->cur_planes[1], x, mb->mb_y),
                    chroma_at(st, &st->cur_planes[2], x, mb->mb_y), cs);
    if (sh) {
        // Short-header pictures carry no prediction; their rows stay as for any non-predicting macroblock.
        rows_after_non_intra(st, x);
    }
    if (st->vop_coding_type != 0)
        zero_vectors(st, x);
    st->mb_error = 0;
}

template <class Readers>
void inter_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb, Readers& rd, mp4dec_retry_copy* late)
{
    auto& r1 = rd.r1();
    const int x = mb->mb_x;
    int v = mp4dec_codes::read_cbpy(r1);
    if (v == MP4DEC_VLC_FAIL) {
        st->mb_error = ERR_VLC;
        return;
    }
    int cbp = mb->cbpc | ((15 - v) << 2);
    if (late)
        late->save_vectors(st);
    if (mb->mb_type == 1)
        mp4dec_codes::read_dquant(r1, &st->vop_quant);
    if (mp4dec_motion::read_motion_vectors(rd.r0(), st, mb->mb_type)) {
        st->mb_error = ERR_MVD;
        return;
    }
    const int qp = st->vop_quant;
    // The coded blocks, packed from coef[0]: taken in block order from the pattern's bits (bit 5 - i for block
    // i), so that only the end of the loop depends on the data.
    const mp4dec_kernels& k = mp4dec_active_kernels;
    const int mask = kBlockMask[cbp & 63];
    k.clear_blocks(mb->coef, kBlockCount[cbp & 63]);
    int count = 0;
    for (int left = mask; left; left &= left - 1, ++count) {
        i16* blk = mb->coef + 64 * count;
        int res = rd.block(blk, 0, qp, mp4dec_scan_tables[SCAN_ZIGZAG], st->short_video_header, 1, 1);
        if (res) {
            st->mb_error = res == 1 ? ERR_BLOCK_CODE : ERR_BLOCK_OVERRUN;
            return;
        }
    }
    // Every bit is read: only a macroblock that ran past the data or into its last 30 bits can be retried.
    if constexpr (requires { rd.loaded_bits_left(); }) {
        if (late && rd.loaded_bits_left() < 30)
            late->save_predictions(st);
    }
    k.idct_t(mb->coef, count);
    mp4dec_mc_inter_mb(st, mask);
    rows_after_non_intra(st, x);
    st->mb_error = 0;
}

// The partition readers through their records, and the stream's block decoder.
struct PartReaders {
    mp4dec_stream_state* st;
    mp4dec_codes::Memory m0{st->part_reader[0]}, m1{st->part_reader[1]};
    mp4dec_codes::Memory& r0() { return m0; }
    mp4dec_codes::Memory& r1() { return m1; }
    int block(i16* blk, int start, int q, const u8* scan, int short_escape, int inter, int clamp)
    {
        return st->decode_block(blk, start, q, scan, st->part_reader[2], short_escape, inter, clamp);
    }
};

// One reader for the whole macroblock, held in registers and written back when the macroblock is done.
struct OneWindow {
    mp4dec_bitreader* r;
    mp4dec_codes::Window w{r};
    ~OneWindow() { w.store(r); }
    // As the reader's own count would give at the window's position.
    i32 loaded_bits_left() const { return (i32)((r->end - w.limit) - w.k) * 32 + w.left + 8 * r->end_bytes; }
    mp4dec_codes::Window& r0() { return w; }
    mp4dec_codes::Window& r1() { return w; }
    // Forced: left to itself the compiler may put the coefficient loop out of line, and the window in memory.
    [[gnu::always_inline]] int block(i16* blk, int start, int q, const u8* scan, int short_escape, int inter, int clamp)
    {
        return inter ? mp4dec_codes::read_block<true>(blk, start, q, scan, w, short_escape, clamp)
                     : mp4dec_codes::read_block<false>(blk, start, q, scan, w, short_escape, clamp);
    }
};

// Without data partitioning the three readers are the stream's one reader.
inline bool one_reader(const mp4dec_stream_state* st)
{
    return st->part_reader[0] == st->part_reader[1] && st->part_reader[1] == st->part_reader[2] &&
           st->decode_block == mp4dec_decode_block_vlc;
}

// A coded P-VOP macroblock's MCBPC and an inter macroblock through one window. Returns the macroblock type, or
// MP4DEC_VLC_FAIL for an MCBPC in no table; an intra or stuffing type is left to the caller, the window written back.
int coded_p_vop_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb, mp4dec_retry_copy* late)
{
    OneWindow w{st->part_reader[0]};
    u8 cbpc = 0;
    const int type = mp4dec_codes::read_mcbpc<true>(w.w, &cbpc);
    if (type == MP4DEC_VLC_FAIL)
        return type;
    mb->mb_type = (u8)type;
    mb->cbpc = cbpc;
    if (type < 3)
        inter_mb(st, mb, w, late);
    return type;
}

}  // namespace

void mp4dec_decode_intra_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb)
{
    if (one_reader(st)) {
        OneWindow w{st->part_reader[0]};
        intra_mb(st, mb, w);
    } else {
        PartReaders p{st};
        intra_mb(st, mb, p);
    }
}

// The partitioned walk's and the reversible-code blocks' form; mp4dec_decode_mb_window reads the others.
void mp4dec_decode_inter_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb)
{
    PartReaders p{st};
    inter_mb(st, mb, p, nullptr);
}

int mp4dec_decode_mb_window(mp4dec_stream_state* st, mp4dec_mb_context* mb, mp4dec_retry_copy* late)
{
    int type;
    if (st->vop_coding_type != 0) {
        if (mp4dec_get_bit(st->part_reader[0])) {
            mp4dec_skip_mb(st, mb);
            st->mb_error = 0;
            return 1;
        }
        type = coded_p_vop_mb(st, mb, late);
        if (type < 3)
            return 0;
        // An intra one changes its prediction entries block by block, before all its bits are read.
        if (late && type < 5) {
            late->save_vectors(st);
            late->save_predictions(st);
        }
    } else {
        u8 cbpc = 0;
        type = mp4dec_lookup_mcbpc_i(st->part_reader[0], &cbpc);
        mb->mb_type = (u8)type;
        mb->cbpc = cbpc;
    }
    if (type == MP4DEC_VLC_FAIL)
        st->mb_error = ERR_VLC;
    else if (type < 5)
        mp4dec_decode_intra_mb(st, mb);
    else
        mp4dec_stuffing_mb(st, mb);
    return 0;
}

void mp4dec_stuffing_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb)
{
    --mb->mb_number;
    --mb->mb_x;
    st->mb_error = 0;
}

namespace {

// Rows of N bytes from s to d, `stride` apart. Four rows a step from one pair of pointers, which the addressing
// reaches by scaled strides: computing each row's offset in int took more instructions than the copy.
template <int N>
inline void copy_rows(u8* d, const u8* s, std::ptrdiff_t stride, int rows)
{
    const std::ptrdiff_t stride3 = 3 * stride;
    for (int r = 0; r < rows; r += 4, s += 4 * stride, d += 4 * stride) {
        std::memcpy(d, s, N);
        std::memcpy(d + stride, s + stride, N);
        std::memcpy(d + 2 * stride, s + 2 * stride, N);
        std::memcpy(d + stride3, s + stride3, N);
    }
}

}  // namespace

void mp4dec_skip_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb)
{
    const int x = mb->mb_x, y = mb->mb_y;
    const std::ptrdiff_t ls = st->width + 32, cs = ls / 2;
    // Every position first: the byte stores may alias the state, which would be read again after each copy.
    u8* const d[3] = {luma_at(st, st->cur_planes, x, y), chroma_at(st, &st->cur_planes[1], x, y),
                      chroma_at(st, &st->cur_planes[2], x, y)};
    const u8* const s[3] = {luma_at(st, st->ref_planes, x, y), chroma_at(st, &st->ref_planes[1], x, y),
                            chroma_at(st, &st->ref_planes[2], x, y)};
    copy_rows<16>(d[0], s[0], ls, 16);
    copy_rows<8>(d[1], s[1], cs, 8);
    copy_rows<8>(d[2], s[2], cs, 8);
    rows_after_non_intra(st, x);
    zero_vectors(st, x);
}

namespace {

// An uncoded block's residual when a kernel predicts coded and uncoded blocks together: adding it is the copy.
alignas(16) const i16 kNoResidual[64] = {};

// One block by the stream's block kernels, its source position clamped into the padded plane. Out of line: only
// macroblocks of four vectors take it, and inlined it would crowd the registers of the common path.
[[gnu::noinline]] void mc_block(mp4dec_stream_state* st, int b, const i16* residual)
{
    const mp4dec_mb_context* mb = st->mb;
    const int W = st->width, H = st->height;
    const int vx = mb->block_mv[b][0], vy = mb->block_mv[b][1];
    const int ix = vx >> 1, iy = vy >> 1, hx = vx & 1, hy = vy & 1;
    int col, row, stride, maxc, maxr;
    u8* dst;
    if (b < 4) {
        stride = W + 32;
        col = ix + 16 * mb->mb_x + 16 + 8 * (b & 1);
        row = iy + 16 * mb->mb_y + 16 + 8 * (b >> 1);
        maxc = W + 16;
        maxr = H + 16;
        dst = st->cur_planes[0].base + (16 * mb->mb_y + 16 + 8 * (b >> 1)) * stride + 16 * mb->mb_x + 16 + 8 * (b & 1);
    } else {
        stride = (W + 32) / 2;
        col = ix + 8 * mb->mb_x + 8;
        row = iy + 8 * mb->mb_y + 8;
        // One further in when interpolating, so the ninth column or row still lies inside the plane.
        maxc = (W + 16) / 2 - hx;
        maxr = (H + 16) / 2 - hy;
        dst = st->cur_planes[b - 3].base + (8 * mb->mb_y + 8) * stride + 8 * mb->mb_x + 8;
    }
    col = col < 0 ? 0 : col > maxc ? maxc : col;
    row = row < 0 ? 0 : row > maxr ? maxr : row;
    const u8* src = st->ref_block_planes[b] + row * stride + col;
    st->mc_kernels[hx + 2 * hy + (residual ? 0 : 4)](src, residual, dst, st->vop_rounding_type, stride, stride);
}

// For every pattern (bit b for block b), where each block's residual starts among the coded blocks packed from
// coef[0] (in bytes), and which blocks are coded (all ones) or take the zero block (zero).
struct alignas(16) ResidualSelect {
    uintptr_t at[6];
    uintptr_t coded[6];
};
constexpr auto kResidualSelect = [] {
    std::array<ResidualSelect, 64> t{};
    for (int m = 0; m < 64; ++m)
        for (int b = 0, n = 0; b < 6; ++b)
            if ((m >> b) & 1) {
                t[m].at[b] = (uintptr_t)(2 * 64 * n++);
                t[m].coded[b] = ~(uintptr_t)0;
            }
    return t;
}();

// Two vectors as one word, to compare them in one step.
inline u32 vector_bits(const i16* v)
{
    u32 w;
    std::memcpy(&w, v, sizeof w);
    return w;
}

}  // namespace

// Block by block this is the stream's mc_kernels on each of the six blocks. Where the four luma vectors are one
// and no luma block needs its position clamped, the four blocks form one 16 x 16 prediction; Cb and Cr share a
// vector and a position, and are predicted together. Both give the blocks' pixels exactly.
void mp4dec_mc_inter_mb(mp4dec_stream_state* st, int coded_mask)
{
    const mp4dec_mb_context* mb = st->mb;
    const mp4dec_kernels& k = mp4dec_active_kernels;
    const int W = st->width, H = st->height, r = st->vop_rounding_type;
    const int mbx = mb->mb_x, mby = mb->mb_y;
    // Each block's residual, or the zero block: selected by masks, two blocks a step, as a branch on each bit of the
    // pattern would often be mispredicted.
    const i16* residual[6];
    typedef uintptr_t Pair __attribute__((vector_size(2 * sizeof(uintptr_t))));
    const ResidualSelect& sel = kResidualSelect[coded_mask & 63];
    const Pair coef = {(uintptr_t)mb->coef, (uintptr_t)mb->coef},
               none = {(uintptr_t)kNoResidual, (uintptr_t)kNoResidual};
    for (int b = 0; b < 6; b += 2) {
        Pair at, coded;
        std::memcpy(&at, &sel.at[b], sizeof at);
        std::memcpy(&coded, &sel.coded[b], sizeof coded);
        const Pair r = ((coef + at) & coded) | (none & ~coded);
        std::memcpy(&residual[b], &r, sizeof r);
    }
    const i16(*mv)[2] = mb->block_mv;
    const u32 v0 = vector_bits(mv[0]);
    const bool one_vector = ((v0 ^ vector_bits(mv[1])) | (v0 ^ vector_bits(mv[2])) | (v0 ^ vector_bits(mv[3]))) == 0;
    const int vx = mv[0][0], vy = mv[0][1];
    const int col = (vx >> 1) + 16 * mbx + 16, row = (vy >> 1) + 16 * mby + 16;
    if (one_vector && (unsigned)col <= (unsigned)(W + 8) && (unsigned)row <= (unsigned)(H + 8)) {
        const int ls = W + 32;
        const u8* src = st->ref_block_planes[0] + row * ls + col;
        u8* dst = st->cur_planes[0].base + (16 * mby + 16) * ls + 16 * mbx + 16;
        const int slot = (vx & 1) + 2 * (vy & 1);
        if (coded_mask & 15)
            k.mc16_add[slot](src, residual, dst, r, ls);
        else
            k.mc16_copy[slot](src, nullptr, dst, r, ls);
    } else {
        for (int b = 0; b < 4; ++b)
            mc_block(st, b, ((coded_mask >> b) & 1) ? residual[b] : nullptr);
    }
    if (vector_bits(mv[4]) == vector_bits(mv[5])) {
        const int cx = mv[4][0], cy = mv[4][1], hx = cx & 1, hy = cy & 1, cs = (W + 32) / 2;
        int c = (cx >> 1) + 8 * mbx + 8, rr = (cy >> 1) + 8 * mby + 8;
        const int maxc = (W + 16) / 2 - hx, maxr = (H + 16) / 2 - hy;
        c = c < 0 ? 0 : c > maxc ? maxc : c;
        rr = rr < 0 ? 0 : rr > maxr ? maxr : rr;
        const int d = (8 * mby + 8) * cs + 8 * mbx + 8;
        k.mc_chroma[hx + 2 * hy](st->ref_block_planes[4] + rr * cs + c, st->ref_block_planes[5] + rr * cs + c,
                                 residual[4], residual[5], st->cur_planes[1].base + d, st->cur_planes[2].base + d, r,
                                 cs);
    } else {
        mc_block(st, 4, ((coded_mask >> 4) & 1) ? residual[4] : nullptr);
        mc_block(st, 5, ((coded_mask >> 5) & 1) ? residual[5] : nullptr);
    }
}

void mp4dec_pad_reference(mp4dec_stream_state* st)
{
    mp4dec_pad_luma(st->ref_planes[0].base, st->width, st->height);
    mp4dec_pad_chroma(st->ref_planes[1].base, st->width / 2, st->height / 2);
    mp4dec_pad_chroma(st->ref_planes[2].base, st->width / 2, st->height / 2);
}
