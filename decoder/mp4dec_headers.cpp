// Headers (VOL, GOV, VOP, short video header, video packet header, user data) and the per-stream parse state
// machine that the decode entry drives.
#include <cstring>

#include "decoder/mp4dec_internal.h"

namespace {

// Loaded bits after the reader's position (negative once past the end).
i32 loaded_bits_left(const mp4dec_bitreader* r)
{
    // The word being read is next - 1. With that word two before end, 20 of its bits unread and
    // end_bytes 2, the sum is 64 - 12 + 16 = 68 bits.
    return (i32)((r->end - (r->next - 1)) * 32) - (32 - r->bits_left) + 8 * r->end_bytes;
}

// Collects faults instead of returning at the first one, so a parser reads on through the header
// and the caller can still tell a refused header from one cut short by the end of the data.
struct Flags {
    int error = 0;
    int marker_ok = 1;
    // A marker bit must be 1; it keeps long runs of zeros in a header from imitating a start code.
    // One zero marker is remembered until the parser picks its result.
    void marker(mp4dec_bitreader* r)
    {
        if (!mp4dec_get_bit(r))
            marker_ok = 0;
    }
};

// A start code test needs 32 loaded bits; with fewer the answer waits for more data (the reader is moved past
// the end, so the step asks for a reload) instead of reporting a missing start code.
bool start_code_unloaded(mp4dec_bitreader* r)
{
    const i32 left = loaded_bits_left(r);
    if (left >= 32)
        return false;
    // One bit more than is left makes mp4dec_past_end true: with 10 bits left, 11 are skipped. A
    // reader already past the end is left alone.
    if (left >= 0)
        mp4dec_skip_bits(r, left + 1);
    return true;
}

// Returns the number of ones before the terminating zero, which is consumed too: the bits 1110
// give 3 and use four bits. After a runaway run the count is meaningless, so callers must test
// mp4dec_past_end before using it.
u32 count_modulo_time_base(mp4dec_bitreader* r)
{
    u32 n = 0;
    // A run of ones cannot be longer than the loaded data; the past-end test catches a runaway run.
    while (mp4dec_get_bit(r)) {
        ++n;
        if (mp4dec_past_end(r))
            break;
    }
    return n;
}

// Copies what a VOP header may change, so that a refused or incomplete header leaves the stream as it was.
void commit_vop_fields(mp4dec_stream_state* st, const mp4dec_stream_state* t)
{
    // The source began as a copy of the stream state, so fields the header did not carry hold
    // their old values and are written back unchanged. A field newly parsed by the VOP header must
    // be added here, or its value is lost.
    st->vop_coding_type = t->vop_coding_type;
    st->modulo_time_seconds = t->modulo_time_seconds;
    st->vop_time_count = t->vop_time_count;
    st->vop_time_increment = t->vop_time_increment;
    st->vop_coded = t->vop_coded;
    st->vop_rounding_type = t->vop_rounding_type;
    st->intra_dc_vlc_thr = t->intra_dc_vlc_thr;
    st->vop_quant = t->vop_quant;
    st->vop_fcode_forward = t->vop_fcode_forward;
    st->resync_marker_length = t->resync_marker_length;
    st->closed_gov = t->closed_gov;
    st->broken_link = t->broken_link;
}

}  // namespace

// Finds the smallest n, at least 1, with 2^n >= count: 99 gives 7 and 396 gives 9. The limit of 32
// ends the loop for counts above 2^31, where v would shift out to 0 and stay below count.
u8 mp4dec_bits_for_count(u32 count)
{
    u8 n = 1;
    u32 v = 2;
    while (v < count && n < 32) {
        v <<= 1;
        ++n;
    }
    return n;
}

// Consumes one user data block and leaves the reader in front of the next start code prefix. A
// wrong leading code is reported as 1, but the scan still goes on to that prefix.
int mp4dec_skip_user_data(mp4dec_bitreader* r)
{
    int error = mp4dec_get_bits(r, 32) != 0x000001B2;
    while (loaded_bits_left(r) >= 24) {
        // 24 bits are enough to see the 00 00 01 prefix; the byte after it stays unread for the
        // caller to classify. Moving in steps of 8 keeps the alignment the block started with.
        if (mp4dec_peek_bits(r, 24) == 1)
            return error;
        mp4dec_get_bits(r, 8);
    }
    // The next start code is not loaded yet: run past the end so that the header is parsed again after a reload.
    i32 left = loaded_bits_left(r);
    if (left >= 0)
        mp4dec_skip_bits(r, left + 1);
    return error;
}

namespace {

// User data blocks after a header. Whether another one follows is only decided with the whole next start code
// loaded; otherwise the reader runs past the end and the header is parsed again after a reload.
int skip_all_user_data(mp4dec_bitreader* r)
{
    // An error in one block is kept while later blocks are skipped, so the reader still ends at
    // the code that follows the last of them.
    int error = 0;
    for (;;) {
        if (mp4dec_past_end(r) || start_code_unloaded(r))
            return error;
        if (mp4dec_peek_bits(r, 32) != 0x000001B2)
            return error;
        if (mp4dec_skip_user_data(r))
            error = 1;
    }
}

}  // namespace

// Works on the state it is given without undoing anything on failure, so mp4dec_step passes a
// copy. The result counts only if the reader has not run past the end; the crop values are set
// only once the size has been read or a short header recognised.
int mp4dec_parse_vol(mp4dec_stream_state* st, mp4dec_bitreader* r, u8* crop_right, u8* crop_bottom)
{
    Flags f;
    if (start_code_unloaded(r))
        return STEP_NO_START_CODE;
    u32 v = mp4dec_peek_bits(r, 32);
    // A video object start code in front of the layer is optional and carries nothing that is
    // needed here.
    if (v >= 0x100 && v <= 0x11F)
        mp4dec_get_bits(r, 32);
    // Only 28 bits are compared because the low four bits of the layer start code are its id:
    // 0x00000125 matches with 0x12 and leaves 5 for video_object_layer_id.
    if (mp4dec_peek_bits(r, 28) != 0x0000012) {
        // The short header marker is only peeked at, as mp4dec_parse_short_header reads it again
        // as the first field of the picture. The 1 returned below equals STEP_CONTINUE.
        if (mp4dec_peek_bits(r, 22) == 0x20) {
            st->short_video_header = 1;
            *crop_right = *crop_bottom = 0;
            st->resync_marker_disable = 1;
            st->reversible_vlc = 0;
            return 1;
        }
        return STEP_NO_START_CODE;
    }
    mp4dec_get_bits(r, 28);
    st->video_object_layer_id = (u8)mp4dec_get_bits(r, 4);
    st->random_accessible_vol = (u8)mp4dec_get_bit(r);
    st->video_object_type_indication = (u8)mp4dec_get_bits(r, 8);
    // Version 1 applies when the layer states none. The local copy is used for all later tests
    // because the field in the state may still hold an earlier layer's version.
    int verid = 1;
    if (mp4dec_get_bit(r)) {
        st->video_object_layer_verid = (u8)mp4dec_get_bits(r, 4);
        st->video_object_layer_priority = (u8)mp4dec_get_bits(r, 3);
        verid = st->video_object_layer_verid;
    }
    st->aspect_ratio_info = (u8)mp4dec_get_bits(r, 4);
    // The value 15 announces an explicit pixel aspect ratio; only then are the two extra bytes
    // present.
    if (st->aspect_ratio_info == 15) {
        st->par_width = (u8)mp4dec_get_bits(r, 8);
        st->par_height = (u8)mp4dec_get_bits(r, 8);
    }
    st->vbv_parameters = 0;
    if (mp4dec_get_bit(r)) {
        st->chroma_format = (u8)mp4dec_get_bits(r, 2);
        st->low_delay = (u8)mp4dec_get_bit(r);
        st->vbv_parameters = (u8)mp4dec_get_bit(r);
        if (st->vbv_parameters) {
            st->first_half_bit_rate = (u16)mp4dec_get_bits(r, 15);
            f.marker(r);
            st->latter_half_bit_rate = (u16)mp4dec_get_bits(r, 15);
            f.marker(r);
            st->first_half_vbv_buffer_size = (u16)mp4dec_get_bits(r, 15);
            f.marker(r);
            st->latter_half_vbv_buffer_size = (u8)mp4dec_get_bits(r, 3);
            st->first_half_vbv_occupancy = (u16)mp4dec_get_bits(r, 11);
            f.marker(r);
            st->latter_half_vbv_occupancy = (u16)mp4dec_get_bits(r, 15);
            f.marker(r);
        }
    }
    st->video_object_layer_shape = (u8)mp4dec_get_bits(r, 2);
    f.marker(r);
    st->vop_time_increment_resolution = (u16)mp4dec_get_bits(r, 16);
    // A resolution of 0 would divide by zero in the stream clock.
    if (st->vop_time_increment_resolution == 0)
        f.error = 1;
    {
        // The increment runs from 0 to resolution - 1, so the width is that of the largest value:
        // 30 gives 29 and 5 bits, 30000 gives 15 bits, and 1 still takes 1 bit. It has to be known
        // before the fixed increment below and every VOP header are read.
        u32 m = st->vop_time_increment_resolution ? st->vop_time_increment_resolution - 1u : 0u;
        u8 bits = 1;
        while (bits < 16 && (m >> bits))
            ++bits;
        st->time_increment_bits = bits;
    }
    f.marker(r);
    if (mp4dec_get_bit(r))
        st->fixed_vop_time_increment = (u16)mp4dec_get_bits(r, st->time_increment_bits);
    // Other shapes lay out the remaining fields differently, so nothing after this point could be
    // read correctly.
    if (st->video_object_layer_shape != 0)
        return STEP_UNSUPPORTED;
    f.marker(r);
    u32 w = mp4dec_get_bits(r, 13);
    f.marker(r);
    u32 h = mp4dec_get_bits(r, 13);
    f.marker(r);
    *crop_right = (u8)((16 - w % 16) % 16);
    *crop_bottom = (u8)((16 - h % 16) % 16);
    // The coded size is rounded up to whole macroblocks and the crop is the excess: a width of 350
    // gives 352 with a crop of 2, while 352 gives a crop of 0. The largest 13-bit value rounds to
    // 8192, which still fits.
    st->width = (u16)((w + 15) & ~15u);
    st->height = (u16)((h + 15) & ~15u);
    // The frame buffers and prediction rows were sized at creation.
    if (st->width > st->max_width || st->height > st->max_height)
        f.error = 1;
    if (mp4dec_get_bit(r))
        f.error = 1;  // interlaced
    // This flag has the opposite sense to its neighbours: 1 means the tool is off, so 0 is what
    // gets refused.
    if (!mp4dec_get_bit(r))
        f.error = 1;  // obmc_disable
    // The field is one bit wide in version 1 and two bits in later ones; the wrong width would
    // shift every field after it.
    if (mp4dec_get_bits(r, verid == 1 ? 1 : 2))
        f.error = 1;  // sprite_enable
    if (mp4dec_get_bit(r))
        f.error = 1;  // not_8_bit
    // Layers with other than 8-bit samples are refused above, so the quantiser of a VOP header is
    // always read as 5 bits.
    st->quant_precision = 5;
    st->quant_type = (u8)mp4dec_get_bit(r);
    if (st->quant_type) {
        // MPEG quantisation is not decoded: refuse the layer rather than show wrong pictures.
        f.error = 1;
        // The intra matrix comes first and must start with 8, the inter matrix with any non-zero
        // value. A zero ends a list early, so fewer than 64 bytes may follow; the values are only
        // stepped over.
        for (int m = 0; m < 2; ++m) {
            if (!mp4dec_get_bit(r))
                continue;
            u32 first = mp4dec_get_bits(r, 8);
            if (m == 0 ? first != 8 : first == 0)
                f.error = 1;
            for (int i = 1; i < 64 && first != 0; ++i) {
                if (mp4dec_get_bits(r, 8) == 0)
                    break;
            }
        }
    }
    // The order of the operands matters: in version 1 the bit does not exist, and the short
    // circuit keeps it from being read.
    if (verid != 1 && mp4dec_get_bit(r))
        f.error = 1;  // quarter_sample
    st->complexity_estimation_disable = (u8)mp4dec_get_bit(r);
    // The estimation header would change every VOP header's layout.
    if (!st->complexity_estimation_disable)
        return STEP_UNSUPPORTED;
    st->resync_marker_disable = (u8)mp4dec_get_bit(r);
    st->data_partitioned = (u8)mp4dec_get_bit(r);
    // The reversible code flag exists only in partitioned layers. Clearing it otherwise makes
    // mp4dec_setup_vol choose the ordinary block decoder.
    st->reversible_vlc = st->data_partitioned ? (u8)mp4dec_get_bit(r) : 0;
    if (verid != 1) {
        if (mp4dec_get_bit(r))
            f.error = 1;  // newpred_enable
        if (mp4dec_get_bit(r))
            f.error = 1;  // reduced_resolution_vop_enable
    }
    if (mp4dec_get_bit(r))
        f.error = 1;  // scalability
    if (mp4dec_skip_stuffing(r))
        f.error = 1;
    if (skip_all_user_data(r))
        f.error = 1;
    return (!f.marker_ok || f.error) ? STEP_UNSUPPORTED : STEP_CONTINUE;
}

// Derives everything that follows from an accepted layer. The size and the coding flags must
// already be in the state; it runs once per VOL but again for each short header picture.
void mp4dec_setup_vol(mp4dec_context* ctx, mp4dec_stream_state* st, u32 stream, u32 now, u8 crop_right, u8 crop_bottom)
{
    st->crop_right = crop_right;
    st->crop_bottom = crop_bottom;
    mp4dec_set_scale(ctx, stream, crop_right, crop_bottom);
    st->decode_block = st->reversible_vlc ? mp4dec_decode_block_rvlc : mp4dec_decode_block_vlc;
    st->mb_count = (u32)st->width * st->height / 256;
    // Macroblock numbers appear in video packet headers, so their width is needed only for layers
    // that can have them. At 352 x 288 there are 396 macroblocks and the number takes 9 bits.
    if (!st->resync_marker_disable || st->data_partitioned)
        st->mb_number_bits = mp4dec_bits_for_count(st->mb_count);
    // The stream clock restarts here: media time 0 is tied to now, and the counters below must be
    // cleared with it or the first picture would be placed at an old offset.
    st->vop_time = st->time_base = now;
    st->modulo_time_seconds = st->vop_time_count = st->temporal_reference = st->last_time_product = 0;
    std::memcpy(st->mc_kernels, mp4dec_active_kernels.mc, sizeof st->mc_kernels);
    // The slots follow the MPEG-4 macroblock types: 0 to 2 are inter, 3 and 4 intra, 5 stuffing.
    st->mb_decoders[0] = st->mb_decoders[1] = st->mb_decoders[2] = mp4dec_decode_inter_mb;
    st->mb_decoders[3] = st->mb_decoders[4] = mp4dec_decode_intra_mb;
    st->mb_decoders[5] = mp4dec_stuffing_mb;
}

// Expects its start code to have been recognised by the caller. The time code is only checked for
// range and never moves the stream clock; the two flags reach the stream through
// commit_vop_fields.
int mp4dec_parse_gov(mp4dec_stream_state* st, mp4dec_bitreader* r)
{
    int error = 0;
    mp4dec_get_bits(r, 32);
    u32 hours = mp4dec_get_bits(r, 5), minutes = mp4dec_get_bits(r, 6);
    mp4dec_get_bit(r);
    u32 seconds = mp4dec_get_bits(r, 6);
    if (hours > 23 || minutes > 59 || seconds > 59)
        error = 1;
    st->closed_gov = (u8)mp4dec_get_bit(r);
    st->broken_link = (u8)mp4dec_get_bit(r);
    if (mp4dec_skip_stuffing(r))
        error = 1;
    if (skip_all_user_data(r))
        error = 1;
    return error;
}

// Accepts an optional GOV, an optional stuffing byte and then a VOP start code. It changes the
// state as it reads, including the running seconds, so it needs a copy that can be dropped when
// the data ends early.
int mp4dec_parse_vop_header(mp4dec_stream_state* st, mp4dec_bitreader* r)
{
    Flags f;
    if (mp4dec_peek_bits(r, 32) == 0x000001B3)
        f.error = mp4dec_parse_gov(st, r);
    // Stuffing is a 0 followed by ones up to the byte boundary, so on an aligned position it is
    // the whole byte 0x7F, which must go before the start code can be compared.
    if (mp4dec_peek_bits(r, 8) == 0x7F)
        mp4dec_get_bits(r, 8);
    if (start_code_unloaded(r))
        return STEP_NO_START_CODE;
    u32 v = mp4dec_peek_bits(r, 32);
    if (v == 0x000001B1) {
        mp4dec_get_bits(r, 32);
        return STEP_END_OF_SEQUENCE;
    }
    if (v != 0x000001B6)
        return STEP_NO_START_CODE;
    mp4dec_get_bits(r, 32);
    st->vop_coding_type = (u16)mp4dec_get_bits(r, 2);
    // Bidirectional VOPs are refused. Reading goes on, so a header that is also incomplete is
    // first reported as needing data.
    if (st->vop_coding_type == 2)
        f.error = 1;
    // The ones count whole seconds since the previous VOP and add to a running total. A second
    // pass after a reload starts from the committed total, so the seconds are not added twice.
    st->modulo_time_seconds += count_modulo_time_base(r);
    f.marker(r);
    st->vop_time_increment = (u16)mp4dec_get_bits(r, st->time_increment_bits);
    // The clock in ticks of the layer's resolution: at 30 ticks a second, 2 seconds and an
    // increment of 15 give 75.
    st->vop_time_count = (u32)st->vop_time_increment_resolution * st->modulo_time_seconds + st->vop_time_increment;
    f.marker(r);
    st->vop_coded = (u8)mp4dec_get_bit(r);
    // A VOP that is not coded ends after this flag; quantiser, rounding and fcode keep the values
    // of the VOP before.
    if (!st->vop_coded) {
        mp4dec_skip_stuffing(r);
        return (!f.marker_ok || f.error) ? STEP_UNSUPPORTED : STEP_NOT_CODED;
    }
    st->vop_rounding_type = st->vop_coding_type == 1 ? (u8)mp4dec_get_bit(r) : 0;
    st->intra_dc_vlc_thr = (u8)mp4dec_get_bits(r, 3);
    st->vop_quant = (u16)mp4dec_get_bits(r, st->quant_precision);
    // Quantiser 0 has no meaning (AC prediction divides by it): the VOP is refused like any damaged header.
    if (st->vop_quant == 0)
        f.error = 1;
    // The resync marker is a run of zeros closed by a one, and its length grows with the vector
    // range: fcode 2 gives 18 bits. Intra VOPs have no fcode and use 17.
    if (st->vop_coding_type != 0) {
        st->vop_fcode_forward = (u8)mp4dec_get_bits(r, 3);
        st->resync_marker_length = (u8)(16 + st->vop_fcode_forward);
    } else {
        st->resync_marker_length = 17;
    }
    return (!f.marker_ok || f.error) ? STEP_UNSUPPORTED : STEP_CONTINUE;
}

// Reads a whole short video picture header. It carries the picture size as well, so unlike a VOP
// header its complete result replaces the stream state.
int mp4dec_parse_short_header(mp4dec_stream_state* st, mp4dec_bitreader* r)
{
    int error = 0;
    u32 m = mp4dec_get_bits(r, 22);
    if (m == 0x3F)
        return STEP_END_OF_SEQUENCE;
    if (m != 0x20)
        return STEP_UNSUPPORTED;
    u32 tr = mp4dec_get_bits(r, 8);
    // With 30000 ticks a second and 1001 ticks per temporal reference step, the picture clock runs
    // at 29.97 Hz.
    st->vop_time_increment_resolution = 30000;
    // The 8-bit reference wraps, so the difference is taken modulo 256: going from 254 to 2 is 4
    // steps, or 4004 ticks.
    st->vop_time_count += 1001u * ((tr - st->temporal_reference) & 255u);
    st->temporal_reference = tr;
    if (mp4dec_get_bits(r, 2) != 2)
        error = 1;
    mp4dec_get_bits(r, 3);
    u32 fmt = mp4dec_get_bits(r, 3);
    static const u16 kSize[4][2] = {{0, 0}, {128, 96}, {176, 144}, {352, 288}};
    if (fmt >= 1 && fmt <= 3) {
        // A format larger than the buffers leaves the previous size in place and refuses the
        // picture. The sizes in the table are multiples of 16, so no crop is needed.
        if (kSize[fmt][0] > st->max_width || kSize[fmt][1] > st->max_height) {
            error = 1;
        } else {
            st->width = kSize[fmt][0];
            st->height = kSize[fmt][1];
        }
    } else {
        error = 1;
    }
    st->vop_coding_type = (u16)mp4dec_get_bit(r);
    if (mp4dec_get_bits(r, 4))
        error = 1;
    st->vop_quant = (u16)mp4dec_get_bits(r, 5);
    if (st->vop_quant == 0)
        error = 1;
    if (mp4dec_get_bit(r))
        error = 1;
    // Each 1 announces one byte of supplemental data and a 0 ends the list; the test inside stops
    // the loop when the data runs out.
    while (mp4dec_get_bit(r)) {
        mp4dec_get_bits(r, 8);
        if (mp4dec_past_end(r))
            break;
    }
    // The short header has no fields for these, so they are set to fixed values that select the
    // plain, unpartitioned decoding path and keep settings of an earlier layer from leaking in.
    st->video_object_layer_shape = 0;
    st->resync_marker_disable = 1;
    st->data_partitioned = 0;
    st->reversible_vlc = 0;
    st->vop_rounding_type = 0;
    st->vop_fcode_forward = 1;
    st->vop_coded = 1;
    st->intra_dc_vlc_thr = 0;
    return error ? STEP_UNSUPPORTED : STEP_CONTINUE;
}

// Returns 0 or 1 rather than a step code. It writes straight into the state it is given, so fields
// read before an error is found stay changed.
int mp4dec_parse_video_packet_header(mp4dec_stream_state* st, mp4dec_bitreader* r)
{
    Flags f;
    if (mp4dec_get_bits(r, st->resync_marker_length) != 1)
        f.error = 1;
    st->macroblock_number = (u16)mp4dec_get_bits(r, st->mb_number_bits);
    // A packet must continue exactly where the last one stopped; a gap left by lost data is an
    // error, not something to skip over.
    if (st->macroblock_number != st->next_mb_number)
        f.error = 1;
    st->quant_scale = (u8)mp4dec_get_bits(r, 5);
    if (st->quant_scale == 0)
        f.error = 1;
    if (!mp4dec_get_bit(r))
        return f.error;
    // The repeated time base is stored apart and not added to modulo_time_seconds, which the VOP
    // header has already advanced.
    st->hec_modulo_time_base = (u16)count_modulo_time_base(r);
    f.marker(r);
    st->vop_time_increment = (u16)mp4dec_get_bits(r, st->time_increment_bits);
    f.marker(r);
    st->vop_coding_type = (u16)mp4dec_get_bits(r, 2);
    st->intra_dc_vlc_thr = (u8)mp4dec_get_bits(r, 3);
    if (st->vop_coding_type != 0) {
        st->vop_fcode_forward = (u8)mp4dec_get_bits(r, 3);
    }
    if (!f.marker_ok || st->vop_coding_type == 2)
        return 1;
    return f.error;
}

// Turns the stream clock into caller ticks on top of time_base. With 1000 ticks a second, a
// resolution of 30 and a count of 75, the product 75000 gives an offset of 2500.
void mp4dec_update_time(u32 now, u32 ticks_per_second, mp4dec_stream_state* st)
{
    const u32 res = st->vop_time_increment_resolution ? st->vop_time_increment_resolution : 1;
    // Multiplying before dividing keeps the fraction, and dividing the total each time keeps
    // rounding errors from adding up.
    u32 p = ticks_per_second * st->vop_time_count;
    if (p >= st->last_time_product) {
        st->last_time_product = p;
        st->vop_time = st->time_base + p / res;
    } else {
        // The 32-bit product has wrapped. The unsigned difference is still right: from 4294967000
        // to 704 is 1000, or 33 ticks at a resolution of 30. The result becomes the new base, so
        // the counters start again from 0.
        u32 d = p - st->last_time_product;
        st->vop_time = st->time_base = st->vop_time + d / res;
        st->modulo_time_seconds = st->vop_time_count = st->temporal_reference = st->last_time_product = 0;
    }
    // The signed difference stays correct when the caller's clock wraps. If the two clocks are too
    // far apart in either direction, the stream is tied to now again.
    i32 diff = (i32)(now - st->vop_time);
    if (diff > 0x7000000 || diff < -0x7000000) {
        st->vop_time = st->time_base = now;
        st->modulo_time_seconds = st->vop_time_count = st->temporal_reference = st->last_time_product = 0;
    }
}

// Makes the picture just decoded the reference and frees the old reference for the next one. Only
// pointers and times change places, no pixels are copied.
void mp4dec_swap_pictures(mp4dec_stream_state* st)
{
    for (int i = 0; i < 3; ++i) {
        u8* b = st->ref_planes[i].base;
        st->ref_planes[i].base = st->cur_planes[i].base;
        st->cur_planes[i].base = b;
        u32 t = st->ref_planes[i].time;
        st->ref_planes[i].time = st->cur_planes[i].time;
        st->cur_planes[i].time = t;
    }
    // Blocks 0 to 3 are luma and share one plane, 4 and 5 are the chroma planes. These shortcuts
    // must follow each swap or they would still point at the other picture.
    for (int b = 0; b < 4; ++b)
        st->ref_block_planes[b] = st->ref_planes[0].base;
    st->ref_block_planes[4] = st->ref_planes[1].base;
    st->ref_block_planes[5] = st->ref_planes[2].base;
}

// Runs the stages in turn, so one call may accept a layer, read a header and decode a picture.
// After STEP_NEED_DATA the stage is unchanged, and the next call repeats it from the last mark.
int mp4dec_step(mp4dec_context* ctx, u32 stream, u32 now)
{
    mp4dec_stream_state* st = ctx->streams[stream].record->state;
    mp4dec_bitreader* r = &st->reader;
    // 0 looks for a layer, 1 for a picture header, 2 is inside picture data. The reference writes
    // through to the context, where the stage survives between calls.
    u8& state = ctx->parse_state[stream];
    if (state == 0) {
        // Parse into a copy: a refused layer must leave the accepted one standing.
        mp4dec_stream_state t = *st;
        t.short_video_header = 0;
        u8 cr = 0, cb = 0;
        int res = mp4dec_parse_vol(&t, r, &cr, &cb);
        // This test comes before the result is looked at: bits read beyond the loaded data are not
        // stream data, so an error found in them means nothing.
        if (mp4dec_past_end(r))
            return STEP_NEED_DATA;
        if (res != STEP_CONTINUE)
            return res;
        // The parser advanced the stream's own reader, while the copy still holds the position
        // from before the header. Without keeping it, the assignment would send the reader back.
        mp4dec_bitreader keep = st->reader;
        *st = t;
        st->reader = keep;
        st->layer_accepted = 1;
        state = 1;
        // The mark and the stage move together: a later reload then repeats from the end of this
        // header and does not parse the layer twice.
        mp4dec_mark(r);
        mp4dec_setup_vol(ctx, st, stream, now, cr, cb);
    }
    if (state == 1) {
        mp4dec_stream_state t = *st;
        int res;
        if (st->short_video_header) {
            res = mp4dec_parse_short_header(&t, r);
            if (mp4dec_past_end(r))
                return STEP_NEED_DATA;
            if (res != STEP_CONTINUE)
                return res;
            mp4dec_bitreader keep = st->reader;
            *st = t;
            st->reader = keep;
            // Each short header may change the picture size, so the values derived from it are
            // rebuilt for every picture; this also restarts the clock at now.
            mp4dec_setup_vol(ctx, st, stream, now, 0, 0);
        } else {
            if (st->stuffing_pending) {
                mp4dec_skip_stuffing(r);
                if (mp4dec_past_end(r))
                    return STEP_NEED_DATA;
            }
            res = mp4dec_parse_vop_header(&t, r);
            if (mp4dec_past_end(r))
                return STEP_NEED_DATA;
            // Cleared only once the header is complete. If the data had ended inside it, the
            // repeat from the mark would have to skip the same stuffing again.
            st->stuffing_pending = 0;
            // A VOP that is not coded still moves the clock forward, so its seconds must be kept
            // or later pictures would be timed too early.
            if (res == STEP_CONTINUE || res == STEP_NOT_CODED)
                commit_vop_fields(st, &t);
            if (res != STEP_CONTINUE)
                return res;
        }
        // From here a shortage of data resumes inside the picture. The clock update and the
        // reference padding below therefore run once per picture, not on every retry.
        state = 2;
        mp4dec_mark(r);
        mp4dec_update_time(now, ctx->ticks_per_second, st);
        st->next_mb_number = 0;
        if (st->vop_coding_type != 0)
            mp4dec_pad_reference(st);
    }
    st->picture_ready = 0;
    int res;
    // Partitioning is tested first because it decides the data layout whether or not resync
    // markers are in use.
    if (st->data_partitioned)
        res = mp4dec_decode_vop_partitioned(st);
    else if (st->resync_marker_disable)
        res = mp4dec_decode_vop_plain(st);
    else
        res = mp4dec_decode_vop_packets(st);
    if (res == 0) {
        // Kept so that the skip can be undone when the stuffing is not fully loaded.
        const mp4dec_bitreader before = *r;
        if (st->short_video_header)
            mp4dec_byte_align(r);
        else
            mp4dec_skip_stuffing(r);
        if (mp4dec_past_end(r)) {
            // Never mark beyond the loaded data: the stuffing is skipped before the next header instead.
            *r = before;
            st->stuffing_pending = !st->short_video_header;
        }
        mp4dec_mark(r);
        state = 1;
        // The times are set before the swap, so that they move to the reference planes together
        // with the picture they belong to.
        for (int i = 0; i < 3; ++i)
            st->cur_planes[i].time = st->vop_time;
        st->picture_ready = 1;
        mp4dec_swap_pictures(st);
        return STEP_PICTURE;
    }
    // Error codes from 5 up also swap, though picture_ready stays 0. STEP_NEED_DATA is 2 and must
    // not, because the resumed decode goes on writing into the same buffers.
    if (res >= 5)
        mp4dec_swap_pictures(st);
    return res;
}
