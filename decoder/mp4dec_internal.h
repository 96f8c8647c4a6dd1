// Internal records of the MPEG-4 decoder shared by its modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decoder/mp4dec.h"
#include "decoder/recon.h"

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int16_t i16;
typedef int32_t i32;

// ---- bit reader ------------------------------------------------------------------------------------------

enum { MP4DEC_WORD_BUFFER_BYTES = 2048, MP4DEC_LOAD_BYTES = 2036, MP4DEC_WORD_BUFFER_WORDS = 512 };

struct mp4dec_bitreader {
    i32 bits_left;
    u32 cur;
    const u32* next;
    u32 spare[2];
    i32 mark_bits;
    u32 mark_cur;
    const u32* mark_next;
    u32* end;
    i32 end_bytes;
    u8 more_pending;
    // The word buffer's bounds: reads beyond `limit` see zero words and never touch memory.
    u32* base;
    const u32* limit;
};

struct mp4dec_packet_node {
    mp4dec_packet_node* next;
    mp4dec_packet_node* prev;
    const u8* current;
    const u8* start;
    u32 remaining;
};

struct mp4dec_packet_queue {
    u8 open;
    u32 count;
    u32 capacity;
    mp4dec_packet_node* head;
    mp4dec_packet_node* tail;
    mp4dec_packet_node* read_node;
    mp4dec_release_fn release;
};

u32 mp4dec_peek_bits_aligned(const mp4dec_bitreader* r, int n);
void mp4dec_byte_align(mp4dec_bitreader* r);
u32 mp4dec_skip_stuffing(mp4dec_bitreader* r);
u8 mp4dec_is_resync_marker(const mp4dec_bitreader* r, int is_p, int fcode);
u32 mp4dec_next_start_code(mp4dec_bitreader* r);
int mp4dec_skip_to_motion_marker(mp4dec_bitreader* r);
i32 mp4dec_load(mp4dec_bitreader* r, mp4dec_packet_queue* q);
i32 mp4dec_give_back(mp4dec_bitreader* r, mp4dec_packet_queue* q);
// The hot reads are inline: every code lookup is a peek and a consume.

// The word at `p`, or zero beyond the buffer, so that no read ever leaves the word buffer.
inline u32 mp4dec_word_at(const mp4dec_bitreader* r, const u32* p) { return p < r->limit ? *p : 0; }

inline u32 mp4dec_fetch_word(mp4dec_bitreader* r)
{
    if (r->next < r->limit)
        return *r->next++;
    return 0;
}

inline u32 mp4dec_top_bits(u32 v, int n) { return n >= 32 ? v : (n <= 0 ? 0 : v >> (32 - n)); }

inline u32 mp4dec_get_bits(mp4dec_bitreader* r, int n)
{
    if (n < r->bits_left) {
        u32 v = r->cur >> (32 - n);
        r->cur <<= n;
        r->bits_left -= n;
        return v;
    }
    int missing = n - r->bits_left;
    u32 hi = mp4dec_top_bits(r->cur, r->bits_left);
    u32 w = mp4dec_fetch_word(r);
    if (missing == 0) {
        r->cur = w;
        r->bits_left = 32;
        return hi;
    }
    u32 v = (u32)(((uint64_t)hi << missing) | (w >> (32 - missing)));
    r->cur = w << missing;
    r->bits_left = 32 - missing;
    return v;
}

inline u32 mp4dec_get_bit(mp4dec_bitreader* r) { return mp4dec_get_bits(r, 1); }

// Consumes n bits (1..32) whose value the caller already has from a peek.
inline void mp4dec_consume(mp4dec_bitreader* r, int n)
{
    if (n < r->bits_left) {
        r->cur <<= n;
        r->bits_left -= n;
        return;
    }
    const int missing = n - r->bits_left;
    const u32 w = mp4dec_fetch_word(r);
    r->cur = missing ? w << missing : w;
    r->bits_left = 32 - missing;
}

inline u32 mp4dec_peek_bits(const mp4dec_bitreader* r, int n)
{
    if (n <= r->bits_left)
        return r->cur >> (32 - n);
    int missing = n - r->bits_left;
    u32 hi = mp4dec_top_bits(r->cur, r->bits_left);
    u32 w = mp4dec_word_at(r, r->next);
    return (u32)(((uint64_t)hi << missing) | (w >> (32 - missing)));
}

// Marks the position a parse cut by the end of the loaded data is repeated from; set after every macroblock.
inline void mp4dec_mark(mp4dec_bitreader* r)
{
    r->mark_bits = r->bits_left;
    r->mark_cur = r->cur;
    r->mark_next = r->next;
}

inline u8 mp4dec_past_end(const mp4dec_bitreader* r)
{
    const u32* w = r->next - 1;
    if (w < r->end)
        return 0;
    if (w > r->end)
        return 1;
    return (32 - r->bits_left) > 8 * r->end_bytes ? 1 : 0;
}

// Skips n bits (any count) by repeated reads.
void mp4dec_skip_bits(mp4dec_bitreader* r, int n);
// Points a fresh reader at the word buffer (no data loaded).
void mp4dec_reader_attach(mp4dec_bitreader* r, u32* word_buffer);

// ---- macroblock layer ------------------------------------------------------------------------------------

struct mp4dec_pred_entry {
    u8 unavailable;
    u8 qp;
    i16 row_ac[7];
    i16 col_ac[7];
    i16 dc;
};

struct mp4dec_mv_entry {
    i16 x;
    i16 y;
    u8 invalid;
};

// Entries are written whole, as the next macroblock copies them whole soon after: a load that spans several
// narrower stores still in flight waits for all of them to retire.
inline void mp4dec_make_unavailable(mp4dec_pred_entry* e)
{
    // Two 16-byte halves: as a plain constant the compiler would store it in 8-byte pieces.
    typedef u8 Half __attribute__((vector_size(16)));
    static constexpr mp4dec_pred_entry kUnavailable = {1, 0, {}, {}, 1024};
    static_assert(sizeof kUnavailable == 2 * sizeof(Half));
    Half h[2];
    std::memcpy(h, &kUnavailable, sizeof h);
    std::memcpy(e, h, sizeof h);
}

inline void mp4dec_set_vector(mp4dec_mv_entry* e, int x, int y, int invalid)
{
    mp4dec_mv_entry v;
    std::memset(&v, 0, sizeof v);
    v.x = (i16)x;
    v.y = (i16)y;
    v.invalid = (u8)invalid;
    std::memcpy(e, &v, sizeof v);
}

struct mp4dec_mb_context {
    u16 mb_number;
    u16 mb_x;
    u16 mb_y;
    i16* coef;
    u8 cbpc;
    u8 mb_type;
    i16 block_mv[6][2];
};

enum {
    ERR_PACKET_HEADER = 1,
    ERR_BLOCK_CODE = 8,
    ERR_BLOCK_OVERRUN = 9,
    ERR_VLC = 10,
    ERR_MVD = 11,
    ERR_MARKER = 12,
    // A stretch between two marks that no single load can hold.
    ERR_TOO_LONG = 13,
    // A quantiser of 0 in a GOB header.
    ERR_QUANT = 14,
};

enum {
    STEP_PICTURE = 0,
    STEP_CONTINUE = 1,
    STEP_NEED_DATA = 2,
    STEP_END_OF_SEQUENCE = 3,
    STEP_NOT_CODED = 4,
    STEP_NO_START_CODE = 6,
    STEP_UNSUPPORTED = 7,
};

struct mp4dec_stream_state;
typedef void (*mp4dec_mb_decoder)(mp4dec_stream_state*, mp4dec_mb_context*);
typedef int (*mp4dec_block_decoder)(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int short_escape,
                                    int inter_table, int clamp);

struct mp4dec_stream_state {
    u8 short_video_header;
    u8 random_accessible_vol;
    u8 video_object_type_indication;
    u8 vop_coded;
    u16 vop_coding_type;
    u32 modulo_time_seconds;
    u32 vop_time_count;
    u32 vop_time;
    u32 time_base;
    u32 temporal_reference;
    u32 last_time_product;
    u16 hec_modulo_time_base;
    u16 vop_time_increment;
    u8 vop_rounding_type;
    u8 intra_dc_vlc_thr;
    u8 vop_fcode_forward;
    mp4dec_pred_entry* pred_y;
    mp4dec_pred_entry* pred_cb;
    mp4dec_pred_entry* pred_cr;
    mp4dec_mv_entry* mv_row;
    mp4dec_mb_context* mb;
    u8 resync_marker_length;
    mp4dec_mb_decoder mb_decoders[6];
    u8 mb_error;
    u16 vop_quant;
    u16 next_mb_number;
    u8 closed_gov, broken_link;
    u8 video_object_layer_id, video_object_layer_verid, video_object_layer_priority, aspect_ratio_info;
    u8 par_width, par_height, chroma_format, low_delay, vbv_parameters;
    u16 first_half_bit_rate, latter_half_bit_rate, first_half_vbv_buffer_size;
    u8 latter_half_vbv_buffer_size;
    u16 first_half_vbv_occupancy, latter_half_vbv_occupancy;
    u16 fixed_vop_time_increment;
    u16 vop_time_increment_resolution;
    u8 time_increment_bits;
    u16 width, height;
    u8 blocks_per_row, half_blocks_per_row;
    u32 mb_count;
    u8 mb_number_bits;
    u8 quant_precision;
    u8 quant_type;
    u8 complexity_estimation_disable;
    u8 resync_marker_disable;
    u8 data_partitioned;
    u8 reversible_vlc;
    u16 macroblock_number;
    u16 packet_mb_count;
    u8 quant_scale;
    mp4dec_plane ref_planes[3];
    mp4dec_plane cur_planes[3];
    u8 picture_ready;
    mp4dec_bitreader reader;
    mp4dec_bitreader* part_reader[3];
    u8 video_object_layer_shape;
    mp4dec_block_decoder decode_block;
    mp4dec_mc_kernel mc_kernels[8];
    u8* ref_block_planes[6];
    // Largest coded size the frame buffers hold (from the creation parameters).
    u16 max_width, max_height;
    // 1 while an accepted VOL or short video header stands (a refused one never replaces it).
    u8 layer_accepted;
    // The accepted layer's crop, kept so that a reconfiguration keeps the visible size.
    u8 crop_right, crop_bottom;
    // 1 when the stuffing after a VOP lay beyond the loaded data: it is skipped before the next header instead.
    u8 stuffing_pending;
    // Optional observer of every decoded macroblock (used by the tests to compare motion vectors).
    void (*mb_observer)(void* ctx, const mp4dec_stream_state* st, const mp4dec_mb_context* mb, int not_coded);
    void* mb_observer_ctx;
};

// ---- compositor ------------------------------------------------------------------------------------------

struct mp4dec_layout {
    u8 smoothing_on;
    i16 smoothing;
    i16 edge_smoothing;
    i16 dest_x, dest_y;
    u16 dest_width, dest_height;
    u16 clip_top, clip_bottom;
    u16 clip_left, clip_right;
    u32 x_step, y_step;
    u32 src_width, src_height;
    i16 taps[9];
};

// ---- instance ----------------------------------------------------------------------------------------------

struct mp4dec_stream_record {
    mp4dec_stream_state* state;
};

struct mp4dec_stream_slot {
    mp4dec_stream_record* record;
    u8 opened;
};

struct mp4dec_context {
    mp4dec_stream_slot* streams;
    u32* word_buffer;
    u16 out_width, out_height;
    mp4dec_layout layout[4];
    i16 z_order[4];
    i16 z_count;
    u8* bitstream_area;
    u32 bitstream_area_size;
    u8 parse_state[4];
    u32 ticks_per_second;
    mp4dec_packet_queue queue[4];
    mp4dec_packet_node* free_nodes;
    u16 stream_count;
};

struct mp4dec_obj {
    const mp4dec_fxns* fxns;
    mp4dec_context* context;
    IALG_MemRec recs[5];
    u32 nodes_per_stream;
    u16 stream_count;
};

// Headers and stream control.
int mp4dec_step(mp4dec_context* ctx, u32 stream, u32 now);
int mp4dec_parse_vol(mp4dec_stream_state* st, mp4dec_bitreader* r, u8* crop_right, u8* crop_bottom);
void mp4dec_setup_vol(mp4dec_context* ctx, mp4dec_stream_state* st, u32 stream, u32 now, u8 crop_right, u8 crop_bottom);
int mp4dec_parse_vop_header(mp4dec_stream_state* st, mp4dec_bitreader* r);
int mp4dec_parse_gov(mp4dec_stream_state* st, mp4dec_bitreader* r);
int mp4dec_skip_user_data(mp4dec_bitreader* r);
int mp4dec_parse_short_header(mp4dec_stream_state* st, mp4dec_bitreader* r);
int mp4dec_parse_video_packet_header(mp4dec_stream_state* st, mp4dec_bitreader* r);
void mp4dec_update_time(u32 now, u32 ticks_per_second, mp4dec_stream_state* st);
void mp4dec_swap_pictures(mp4dec_stream_state* st);
u8 mp4dec_bits_for_count(u32 count);

// Texture coefficients and small codes.
enum { MP4DEC_VLC_FAIL = 128 };
int mp4dec_lookup_mcbpc_i(mp4dec_bitreader* r, u8* cbpc);
int mp4dec_lookup_mcbpc_p(mp4dec_bitreader* r, u8* cbpc);
int mp4dec_lookup_cbpy(mp4dec_bitreader* r);
int mp4dec_decode_intra_dc(mp4dec_bitreader* r, int block_index, i16* block);
int mp4dec_decode_block_vlc(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int short_escape,
                            int inter_table, int clamp);
int mp4dec_decode_block_rvlc(i16* block, int start, int q, const u8* scan, mp4dec_bitreader* r, int short_escape,
                             int inter_table, int clamp);
extern const u8 mp4dec_scan_tables[3][64];
enum { SCAN_ALT_HORIZONTAL = 0, SCAN_ALT_VERTICAL = 1, SCAN_ZIGZAG = 2 };

// Motion vectors.
int mp4dec_decode_mvd(mp4dec_bitreader* r, int fcode, int* failed);
int mp4dec_decode_motion_vectors(mp4dec_bitreader* r, mp4dec_stream_state* st, int mb_type);

// Macroblock layer.
void mp4dec_decode_inter_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb);
void mp4dec_decode_intra_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb);
void mp4dec_stuffing_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb);
// The entries one macroblock may change, kept so that a macroblock cut by the end of the data can be retried.
// The prediction entries come first and aligned, so that their copies are whole 16-byte stores; the macroblock's
// two vector entries above are adjacent and copied as one, and so are its number and position. A P-VOP
// macroblock read by the window copies the vectors and prediction entries itself, each only before it changes
// them: an inter one changes its prediction entries only once all its bits are read, when it is known whether it
// can be retried at all, and mostly it cannot.
struct alignas(16) mp4dec_retry_copy {
    mp4dec_pred_entry y[4], cb[2], cr[2];
    mp4dec_mv_entry mv_left, mv_top[2];
    u16 quant;
    u16 position[3];  // mb_number, mb_x, mb_y
    u8 vectors_kept, predictions_kept;

    static_assert(offsetof(mp4dec_mb_context, mb_number) == 0 && offsetof(mp4dec_mb_context, mb_x) == 2 &&
                  offsetof(mp4dec_mb_context, mb_y) == 4);

    void save_position(const mp4dec_stream_state* st)
    {
        quant = st->vop_quant;
        std::memcpy(position, st->mb, sizeof position);
        vectors_kept = predictions_kept = 0;
    }

    void save_vectors(const mp4dec_stream_state* st)
    {
        const std::size_t x = position[1];
        mv_left = st->mv_row[0];
        std::memcpy(mv_top, st->mv_row + 2 * x + 3, sizeof mv_top);
        vectors_kept = 1;
    }

    void save_predictions(const mp4dec_stream_state* st)
    {
        const std::size_t x = position[1];
        std::memcpy(y, st->pred_y, 2 * sizeof y[0]);
        std::memcpy(y + 2, st->pred_y + 2 * x + 2, 2 * sizeof y[0]);
        cb[0] = st->pred_cb[0];
        cb[1] = st->pred_cb[x + 1];
        cr[0] = st->pred_cr[0];
        cr[1] = st->pred_cr[x + 1];
        predictions_kept = 1;
    }

    void save(const mp4dec_stream_state* st)
    {
        save_position(st);
        save_vectors(st);
        save_predictions(st);
    }

    // What was not kept was never changed.
    void restore(mp4dec_stream_state* st) const
    {
        mp4dec_mb_context* mb = st->mb;
        const std::size_t x = position[1];
        if (vectors_kept) {
            st->mv_row[0] = mv_left;
            std::memcpy(st->mv_row + 2 * x + 3, mv_top, sizeof mv_top);
        }
        if (predictions_kept) {
            std::memcpy(st->pred_y, y, 2 * sizeof y[0]);
            std::memcpy(st->pred_y + 2 * x + 2, y + 2, 2 * sizeof y[0]);
            st->pred_cb[0] = cb[0];
            st->pred_cb[x + 1] = cb[1];
            st->pred_cr[0] = cr[0];
            st->pred_cr[x + 1] = cr[1];
        }
        st->vop_quant = quant;
        std::memcpy(mb, position, sizeof position);
        st->next_mb_number = position[0];
    }
};

// The most bits one macroblock reads with code tables, a refused code included: its header and four vectors take
// under 200, six DC codes under 30 each and six blocks at most 65 codes of at most 30 bits each.
enum { MP4DEC_MB_BITS_MAX = 13312 };

// A whole macroblock of a stream read by one reader with the code-table blocks, its not-coded flag (P-VOPs) and
// MCBPC included, through one register window. Returns 1 for a not-coded macroblock, else 0 with mb_type and cbpc
// set; st->mb_error as the macroblock decoders leave it, ERR_VLC for an MCBPC in no table. With `late`, whose
// position is saved, a coded P-VOP macroblock copies the rest for a retry itself, only what it may need.
int mp4dec_decode_mb_window(mp4dec_stream_state* st, mp4dec_mb_context* mb, mp4dec_retry_copy* late);
void mp4dec_skip_mb(mp4dec_stream_state* st, mp4dec_mb_context* mb);
void mp4dec_reset_predictors(mp4dec_stream_state* st);
void mp4dec_apply_dquant(mp4dec_stream_state* st, mp4dec_bitreader* r);
int mp4dec_dc_prediction(const mp4dec_pred_entry* a, const mp4dec_pred_entry* b, const mp4dec_pred_entry* c,
                         int* direction);
// Each coefficient it predicts ends as its low 16 bits clamped to -2048 .. 2047; the others it leaves.
void mp4dec_ac_prediction(i16* block, int direction, const mp4dec_pred_entry* a, const mp4dec_pred_entry* c, int q);
int mp4dec_dc_scaler(int qp, int chroma);
int mp4dec_use_intra_dc_vlc(int qp, int thr);
void mp4dec_mc_inter_mb(mp4dec_stream_state* st, int coded_mask);
void mp4dec_pad_reference(mp4dec_stream_state* st);

// VOP data decoders.
int mp4dec_decode_vop_plain(mp4dec_stream_state* st);
int mp4dec_decode_vop_packets(mp4dec_stream_state* st);
int mp4dec_decode_vop_partitioned(mp4dec_stream_state* st);

// Compositor.
void mp4dec_set_scale(mp4dec_context* ctx, u32 stream, u8 crop_right, u8 crop_bottom);
int mp4dec_render_impl(mp4dec_handle h, uint8_t* out, uint32_t presentation_time, const uint8_t* background);
int mp4dec_clip_layout(u16 out_width, u16 out_height, mp4dec_layout* l);
void mp4dec_compute_taps(mp4dec_layout* l);
// Scratch bytes the scaler needs for a destination width.
enum { MP4DEC_SCALER_MAX_DEST = 720, MP4DEC_SCALER_MAX_SOURCE = 640 };
