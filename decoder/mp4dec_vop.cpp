// VOP data decoders: the macroblock walk of plain VOPs, of VOPs with video packets and of data-partitioned VOPs,
// with GOB headers of short-header pictures and resumption when the loaded data runs out.
#include "decoder/mp4dec_internal.h"

namespace {

void set_position(mp4dec_stream_state* st, int n)
{
    const int mbw = st->width / 16;
    mp4dec_mb_context* mb = st->mb;
    mb->mb_number = (u16)n;
    mb->mb_x = (u16)(mbw ? n % mbw : 0);
    mb->mb_y = (u16)(mbw ? n / mbw : 0);
}

void row_start(mp4dec_stream_state* st, bool reset_left_vector)
{
    const int mbw = st->width / 16;
    mp4dec_mb_context* mb = st->mb;
    ++mb->mb_y;
    mb->mb_x = 0;
    st->pred_y[2 * mbw + 2] = st->pred_y[0];
    st->pred_cb[mbw + 1] = st->pred_cb[0];
    st->pred_cr[mbw + 1] = st->pred_cr[0];
    mp4dec_pred_entry* e[4] = {&st->pred_y[0], &st->pred_y[1], &st->pred_cb[0], &st->pred_cr[0]};
    for (mp4dec_pred_entry* p : e)
        mp4dec_make_unavailable(p);
    if (reset_left_vector)
        mp4dec_set_vector(&st->mv_row[0], 0, 0, 1);
}

bool ahead_past_end(const mp4dec_bitreader* r, int bits)
{
    mp4dec_bitreader c = *r;
    mp4dec_skip_bits(&c, bits);
    return mp4dec_past_end(&c) != 0;
}

// An error counts as such only when it does not fall within the last 30 loaded bits.
inline bool thirty_bits_ok(const mp4dec_bitreader* r) { return !ahead_past_end(r, 30); }

[[gnu::always_inline]] inline void one_macroblock(mp4dec_stream_state* st, bool table_blocks, mp4dec_retry_copy* late)
{
    mp4dec_mb_context* mb = st->mb;
    if (table_blocks) {
        const int not_coded = mp4dec_decode_mb_window(st, mb, late);
        if (st->mb_observer && !st->mb_error && (not_coded || mb->mb_type != 5))
            st->mb_observer(st->mb_observer_ctx, st, mb, not_coded);
        ++mb->mb_x;
        ++mb->mb_number;
        return;
    }
    mp4dec_bitreader* r0 = st->part_reader[0];
    const bool is_p = st->vop_coding_type != 0;
    if (is_p && mp4dec_get_bit(r0)) {
        mp4dec_skip_mb(st, mb);
        st->mb_error = 0;
        if (st->mb_observer)
            st->mb_observer(st->mb_observer_ctx, st, mb, 1);
    } else {
        u8 cbpc = 0;
        int type = is_p ? mp4dec_lookup_mcbpc_p(r0, &cbpc) : mp4dec_lookup_mcbpc_i(r0, &cbpc);
        if (type == MP4DEC_VLC_FAIL) {
            st->mb_error = ERR_VLC;
        } else {
            mb->mb_type = (u8)type;
            mb->cbpc = cbpc;
            st->mb_decoders[type](st, mb);
            if (st->mb_observer && !st->mb_error && type != 5)
                st->mb_observer(st->mb_observer_ctx, st, mb, 0);
        }
    }
    ++mb->mb_x;
    ++mb->mb_number;
}

// Returns 1 for a GOB header whose GQUANT is 0, a stream error.
int read_gob_header(mp4dec_stream_state* st, mp4dec_bitreader* r)
{
    bool found = false;
    if (mp4dec_peek_bits(r, 17) == 1) {
        found = true;
    } else if (mp4dec_peek_bits_aligned(r, 17) == 1) {
        mp4dec_byte_align(r);
        found = true;
    }
    if (!found)
        return 0;
    mp4dec_skip_bits(r, 24);
    const u16 quant = (u16)mp4dec_get_bits(r, 5);
    // Past the end the header is read again after the reload.
    if (quant == 0)
        return !mp4dec_past_end(r);
    st->vop_quant = quant;
    mp4dec_reset_predictors(st);
    return 0;
}

i32 loaded_bits_left(const mp4dec_bitreader* r)
{
    return (i32)((r->end - (r->next - 1)) * 32) - (32 - r->bits_left) + 8 * r->end_bytes;
}

enum RetryCopy { NO_COPY, COPY_NOW, COPY_LATE };

// Whether the next macroblock can end in a retry: only if it can read past the loaded data or into its last 30
// bits. A not-coded one reads its one bit; any other stays inside the bound. A coded P-VOP macroblock read by
// the window copies its entries itself: an inter one copies its prediction entries, the largest part, only when
// all its bits are read and it has come that close to the end.
inline RetryCopy retry_copy(const mp4dec_stream_state* st, bool table_blocks)
{
    const mp4dec_bitreader* r = &st->reader;
    const i32 left = loaded_bits_left(r);
    if (table_blocks && left >= MP4DEC_MB_BITS_MAX + 30)
        return NO_COPY;
    // The reader always holds 1 to 32 unread bits of its current word at the top of `cur`.
    if (st->vop_coding_type == 0 || left < 1)
        return COPY_NOW;
    if (r->cur >> 31)
        return NO_COPY;
    return table_blocks ? COPY_LATE : COPY_NOW;
}

// Keeps what a retry of the next macroblock needs: the whole copy now, or its position alone when the macroblock
// copies the rest itself. Returns the copy to hand the macroblock then, else nullptr.
inline mp4dec_retry_copy* keep_for_retry(mp4dec_retry_copy& saved, const mp4dec_stream_state* st, RetryCopy copy)
{
    if (copy == COPY_NOW)
        saved.save(st);
    else if (copy == COPY_LATE)
        saved.save_position(st);
    return copy == COPY_LATE ? &saved : nullptr;
}

enum MarkerTest { NO_MARKER, MARKER, MARKER_UNSURE };

// Asked before every macroblock, and mostly answered by the 16 bits after the stuffing: a marker has only zeros
// there, so a one among loaded bits rules it out.
inline bool marker_ruled_out(const mp4dec_bitreader* r)
{
    const int stuffing = (r->bits_left & 7) ? (r->bits_left & 7) : 8;
    return loaded_bits_left(r) >= 24 && (mp4dec_peek_bits(r, stuffing + 16) & 0xFFFF) != 0;
}

// Whether stuffing and a resync marker come next. When the loaded data ends inside what could still be one, the
// answer waits for more data: decoding those bits as a macroblock would give a false one.
MarkerTest resync_marker_ahead(const mp4dec_stream_state* st)
{
    const mp4dec_bitreader* r = &st->reader;
    if (marker_ruled_out(r))
        return NO_MARKER;
    if (mp4dec_is_resync_marker(r, st->vop_coding_type != 0, st->vop_fcode_forward)) {
        mp4dec_bitreader c = *r;
        mp4dec_skip_stuffing(&c);
        return loaded_bits_left(&c) >= st->resync_marker_length ? MARKER : MARKER_UNSURE;
    }
    mp4dec_bitreader c = *r;
    if (mp4dec_skip_stuffing(&c))
        return NO_MARKER;
    const i32 avail = loaded_bits_left(&c);
    if (avail < 0)
        return MARKER_UNSURE;
    const int len = st->vop_coding_type != 0 ? 16 + st->vop_fcode_forward : 17;
    if (avail >= len)
        return NO_MARKER;
    return mp4dec_peek_bits(&c, len) == 0 ? MARKER_UNSURE : NO_MARKER;
}

// Reads and checks a video packet header when a resync marker comes next. Returns 1 for a bad header, 2 when the
// loaded data cannot yet tell whether a marker comes.
int packet_start(mp4dec_stream_state* st)
{
    mp4dec_bitreader* r = &st->reader;
    const MarkerTest t = resync_marker_ahead(st);
    if (t == MARKER_UNSURE)
        return 2;
    if (t == NO_MARKER)
        return 0;
    mp4dec_skip_stuffing(r);
    st->next_mb_number = st->mb->mb_number;
    const int bad = mp4dec_parse_video_packet_header(st, r);
    // A header cut by the end of the loaded data is read again after the reload, never marked half-read.
    if (mp4dec_past_end(r))
        return 2;
    if (bad) {
        st->mb_error = ERR_PACKET_HEADER;
        return 1;
    }
    st->vop_quant = st->quant_scale;
    mp4dec_mark(r);
    mp4dec_reset_predictors(st);
    return 0;
}

}  // namespace

int mp4dec_decode_vop_plain(mp4dec_stream_state* st)
{
    const bool table_blocks = st->decode_block == mp4dec_decode_block_vlc;
    mp4dec_bitreader* r = &st->reader;
    mp4dec_mb_context* mb = st->mb;
    const int mbw = st->width / 16;
    st->part_reader[0] = st->part_reader[1] = st->part_reader[2] = r;
    const int n = st->next_mb_number;
    set_position(st, n);
    if (n == 0) {
        mp4dec_reset_predictors(st);
    } else if (st->short_video_header && mb->mb_x == 0) {
        mb->mb_x = (u16)mbw;
        --mb->mb_y;
    }
    while (mb->mb_number < st->mb_count) {
        if (mb->mb_x >= mbw) {
            row_start(st, true);
            if (st->short_video_header && mb->mb_y != 0 && read_gob_header(st, r))
                return ERR_QUANT;
        }
        mp4dec_retry_copy saved;
        const RetryCopy copy = retry_copy(st, table_blocks);
        const bool retry = copy != NO_COPY;
        one_macroblock(st, table_blocks, keep_for_retry(saved, st, copy));
        if (st->mb_error && thirty_bits_ok(r))
            return st->mb_error;
        if (st->mb_error || mp4dec_past_end(r)) {
            if (!retry)
                return st->mb_error ? (int)st->mb_error : (int)ERR_VLC;
            saved.restore(st);
            return STEP_NEED_DATA;
        }
        mp4dec_mark(r);
    }
    return 0;
}

int mp4dec_decode_vop_packets(mp4dec_stream_state* st)
{
    const bool table_blocks = st->decode_block == mp4dec_decode_block_vlc;
    mp4dec_bitreader* r = &st->reader;
    mp4dec_mb_context* mb = st->mb;
    const int mbw = st->width / 16;
    st->part_reader[0] = st->part_reader[1] = st->part_reader[2] = r;
    set_position(st, st->next_mb_number);
    if (st->next_mb_number == 0)
        mp4dec_reset_predictors(st);
    while (mb->mb_number < st->mb_count) {
        // The common answer, no marker, without the call.
        const int bad = marker_ruled_out(r) ? 0 : packet_start(st);
        if (bad == 2) {
            st->next_mb_number = mb->mb_number;
            return STEP_NEED_DATA;
        }
        if (mb->mb_x >= mbw)
            row_start(st, true);
        mp4dec_retry_copy saved;
        const RetryCopy copy = bad ? COPY_NOW : retry_copy(st, table_blocks);
        const bool retry = copy != NO_COPY;
        mp4dec_retry_copy* late = keep_for_retry(saved, st, copy);
        if (!bad) {
            one_macroblock(st, table_blocks, late);
        } else {
            ++mb->mb_x;
            ++mb->mb_number;
        }
        if (st->mb_error || mp4dec_past_end(r)) {
            if (st->mb_error && thirty_bits_ok(r))
                return st->mb_error;
            if (!retry)
                return st->mb_error ? (int)st->mb_error : (int)ERR_VLC;
            saved.restore(st);
            return STEP_NEED_DATA;
        }
        mp4dec_mark(r);
    }
    return 0;
}

namespace {

int read_dc_codes(mp4dec_bitreader* r)
{
    i16 scratch[1];
    for (int b = 0; b < 6; ++b)
        if (mp4dec_decode_intra_dc(r, b, scratch))
            return 1;
    return 0;
}

void dquant_on(int* q, mp4dec_bitreader* r)
{
    static const int kDelta[4] = {-1, -2, 1, 2};
    int v = *q + kDelta[mp4dec_get_bits(r, 2)];
    *q = v < 1 ? 1 : v > 31 ? 31 : v;
}

int prescan_ivop(mp4dec_stream_state* st, mp4dec_bitreader* r, mp4dec_bitreader* part2, mp4dec_bitreader* tex)
{
    mp4dec_bitreader p2 = *r;
    int q = st->vop_quant;
    u32 count = 0, coded = 0;
    u8 cbpc;
    int type = mp4dec_lookup_mcbpc_i(&p2, &cbpc);
    if (type > 6) {
        *tex = p2;
        return ERR_VLC;
    }
    for (;;) {
        if (type == 4)
            dquant_on(&q, &p2);
        if (type != 5) {
            ++coded;
            if (mp4dec_use_intra_dc_vlc(q, st->intra_dc_vlc_thr) && read_dc_codes(&p2)) {
                *tex = p2;
                return ERR_VLC;
            }
        }
        ++count;
        if (count > st->mb_count + 1) {
            *tex = p2;
            return ERR_MARKER;
        }
        if (mp4dec_peek_bits(&p2, 19) == 0x6B001)
            break;
        type = mp4dec_lookup_mcbpc_i(&p2, &cbpc);
        if (type > 6) {
            *tex = p2;
            return ERR_VLC;
        }
    }
    mp4dec_get_bits(&p2, 19);
    *part2 = p2;
    *tex = p2;
    for (u32 i = 0; i < coded; ++i) {
        mp4dec_get_bit(tex);
        if (mp4dec_lookup_cbpy(tex) == MP4DEC_VLC_FAIL)
            return ERR_VLC;
    }
    st->packet_mb_count = (u16)count;
    return 0;
}

// Reads one partition-1 entry of a P-VOP packet: the macroblock type (6 for not coded), or -1 for a code in no table.
int pvop_entry(mp4dec_bitreader* b, int fcode)
{
    if (mp4dec_get_bit(b))
        return 6;
    u8 cbpc;
    const int type = mp4dec_lookup_mcbpc_p(b, &cbpc);
    if (type > 5)
        return -1;
    const int pairs = type <= 1 ? 1 : type == 2 ? 4 : 0;
    for (int i = 0; i < 2 * pairs; ++i) {
        int failed;
        mp4dec_decode_mvd(b, fcode, &failed);
        if (failed)
            return -1;
    }
    return type;
}

int prescan_pvop(mp4dec_stream_state* st, mp4dec_bitreader* r, mp4dec_bitreader* part2, mp4dec_bitreader* tex)
{
    const int f = st->vop_fcode_forward;
    // Partition 1 first, entry by entry, up to the motion marker. Searching the bits for the marker instead could
    // stop early on motion codes that happen to form its pattern.
    mp4dec_bitreader b = *r;
    u32 count = 0;
    for (;;) {
        if (pvop_entry(&b, f) < 0) {
            *tex = b;
            return ERR_VLC;
        }
        ++count;
        if (count > st->mb_count + 1 || mp4dec_past_end(&b)) {
            *tex = b;
            return ERR_MARKER;
        }
        if (mp4dec_peek_bits(&b, 17) == 0x1F001)
            break;
    }
    mp4dec_get_bits(&b, 17);
    *part2 = b;
    // Then partition 2, reading the entries' types again from partition 1.
    mp4dec_bitreader again = *r;
    mp4dec_bitreader c = b;
    int q = st->vop_quant;
    for (u32 k = 0; k < count; ++k) {
        const int type = pvop_entry(&again, f);
        if (type == 6 || type == 5)
            continue;
        if (type == 3 || type == 4)
            mp4dec_get_bit(&c);
        if (mp4dec_lookup_cbpy(&c) == MP4DEC_VLC_FAIL) {
            *tex = c;
            return ERR_VLC;
        }
        if (type == 1 || type == 4)
            dquant_on(&q, &c);
        if ((type == 3 || type == 4) && mp4dec_use_intra_dc_vlc(q, st->intra_dc_vlc_thr) && read_dc_codes(&c)) {
            *tex = c;
            return ERR_VLC;
        }
    }
    st->packet_mb_count = (u16)count;
    *tex = c;
    return 0;
}

}  // namespace

int mp4dec_decode_vop_partitioned(mp4dec_stream_state* st)
{
    mp4dec_bitreader* r = &st->reader;
    mp4dec_mb_context* mb = st->mb;
    const int mbw = st->width / 16;
    const bool is_p = st->vop_coding_type != 0;
    set_position(st, st->next_mb_number);
    mp4dec_reset_predictors(st);
    while (mb->mb_number < st->mb_count) {
        const u16 first = mb->mb_number;
        if (packet_start(st) == 2) {
            st->next_mb_number = first;
            return STEP_NEED_DATA;
        }
        const u16 quant_at_start = st->vop_quant;
        mp4dec_bitreader part2, tex;
        int res = is_p ? prescan_pvop(st, r, &part2, &tex) : prescan_ivop(st, r, &part2, &tex);
        if (res) {
            if (thirty_bits_ok(&tex))
                return res;
            st->next_mb_number = first;
            st->vop_quant = quant_at_start;
            return STEP_NEED_DATA;
        }
        st->part_reader[0] = r;
        st->part_reader[1] = &part2;
        st->part_reader[2] = &tex;
        for (u32 k = 0; k < st->packet_mb_count; ++k) {
            if (mb->mb_number >= st->mb_count) {
                // More entries than macroblocks left: nothing may be drawn below the picture.
                st->part_reader[1] = st->part_reader[2] = r;
                return ERR_MARKER;
            }
            if (mb->mb_x >= mbw)
                row_start(st, is_p);
            if (!is_p) {
                u8 cbpc = 0;
                int type = mp4dec_lookup_mcbpc_i(r, &cbpc);
                if (type == MP4DEC_VLC_FAIL) {
                    st->mb_error = ERR_VLC;
                } else {
                    mb->mb_type = (u8)type;
                    mb->cbpc = cbpc;
                    st->mb_decoders[type](st, mb);
                }
            } else if (mp4dec_get_bit(r)) {
                mp4dec_skip_mb(st, mb);
                st->mb_error = 0;
                if (st->mb_observer)
                    st->mb_observer(st->mb_observer_ctx, st, mb, 1);
            } else {
                u8 cbpc = 0;
                int type = mp4dec_lookup_mcbpc_p(r, &cbpc);
                if (type == MP4DEC_VLC_FAIL) {
                    st->mb_error = ERR_VLC;
                } else {
                    mb->mb_type = (u8)type;
                    mb->cbpc = cbpc;
                    if (type == 3 || type == 4)
                        st->part_reader[0] = &part2;
                    st->mb_decoders[type](st, mb);
                    st->part_reader[0] = r;
                    if (st->mb_observer && !st->mb_error && type != 5)
                        st->mb_observer(st->mb_observer_ctx, st, mb, 0);
                }
            }
            ++mb->mb_x;
            ++mb->mb_number;
            bool resume = false;
            if (st->mb_error) {
                if (thirty_bits_ok(&tex)) {
                    st->part_reader[1] = st->part_reader[2] = r;
                    return st->mb_error;
                }
                resume = true;
            }
            if (mp4dec_past_end(&tex) || mp4dec_past_end(r) || mp4dec_past_end(&part2))
                resume = true;
            if (resume) {
                st->part_reader[1] = st->part_reader[2] = r;
                st->next_mb_number = first;
                st->vop_quant = quant_at_start;
                return STEP_NEED_DATA;
            }
        }
        *r = tex;
        st->part_reader[1] = st->part_reader[2] = r;
        // A retry after a reload then starts at the next packet, not at this one's header.
        st->next_mb_number = mb->mb_number;
        mp4dec_mark(r);
    }
    return 0;
}
