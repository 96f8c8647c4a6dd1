// The decoder object: memory records, creation inside the caller's memory, stream operations, the packet queue,
// the decode entry with its resynchronisation, and the probe.
#include <cstring>

#include "decoder/mp4dec_internal.h"

namespace {

// Sizes derived from the creation parameters, used by both the size query and the carving so that
// the two agree. W and H are the largest picture rounded up to whole macroblocks, N the number of
// streams, B the entries in a prediction row, Y and C the bytes of a luma and a chroma plane with
// borders. For 176x144, B = 26, Y = 208 * 176 = 36608 and C = 104 * 88 = 9152.
struct Geometry {
    uint64_t W, H, N, B, Y, C;
};

// On false g is left unwritten, so callers must not read it. The limit of four streams matches the
// four queues and four drawing-order slots of the context.
bool geometry(const mp4dec_params* p, Geometry* g)
{
    if (!p || p->stream_count < 1 || p->stream_count > 4)
        return false;
    if (p->max_width > MP4DEC_MAX_WIDTH || p->max_width == 0 || p->max_height == 0)
        return false;
    g->W = (p->max_width + 15u) & ~15u;
    g->H = (p->max_height + 15u) & ~15u;
    g->N = p->stream_count;
    // The motion code reads up to entry 2 * mb_x + 5 of a row. With W = 176 the last mb_x is 10,
    // which makes 25 the highest index, so 26 entries are just enough.
    g->B = g->W / 8 + 4;
    // Luma has a border of 16 pixels on each side and chroma one of 8, the same values
    // mp4dec_open_stream writes into the planes.
    g->Y = (g->W + 32) * (g->H + 32);
    g->C = (g->W / 2 + 16) * (g->H / 2 + 16);
    return true;
}

// Pieces of record 1 hold pointers, so they are carved on 8-byte boundaries (7 bytes of slack each).
constexpr uint64_t kSlack1 = 7;

uint64_t piece1(uint64_t n) { return n + kSlack1; }

// Adds up the pieces alg_init carves from record 1. A piece added there needs its term here, with
// its own slack, or creation runs out of room and fails.
uint64_t record1_size(const Geometry& g, uint32_t nodes)
{
    uint64_t s = piece1(sizeof(mp4dec_context)) + piece1(sizeof(mp4dec_stream_slot) * g.N);
    uint64_t per = piece1(sizeof(mp4dec_stream_record)) + piece1(sizeof(mp4dec_stream_state)) +
                   piece1(sizeof(mp4dec_pred_entry) * g.B) + 2 * piece1(sizeof(mp4dec_pred_entry) * (g.B / 2)) +
                   piece1(sizeof(mp4dec_mv_entry) * g.B) + piece1(sizeof(mp4dec_mb_context));
    return s + per * g.N + piece1(sizeof(mp4dec_packet_node) * nodes * g.N);
}

// Each stream gets 3800 bytes, with a floor of 7872 for the whole area: two streams need 7600 and
// get 7872, three get 11400.
uint64_t area_bytes(const Geometry& g) { return g.N * 3800 > 7872 ? g.N * 3800 : 7872; }

int alg_num_alloc() { return 5; }

// Fills the five memory requests and returns 5 even for refused parameters, so a caller sees a
// refusal only by the zero sizes. alg_init runs it again to check what the caller supplied.
int alg_alloc(const mp4dec_params* p, const void**, IALG_MemRec* recs)
{
    std::memset(recs, 0, 5 * sizeof(IALG_MemRec));
    Geometry g;
    if (!geometry(p, &g))
        return 5;  // every size 0: creation refuses the parameters
    // The last size holds six planes per stream, a reference and a current picture of one luma and
    // two chroma planes. Its 18 bytes per stream are 3 bytes of alignment slack for each plane.
    // One 176x144 stream takes 2 * (36608 + 2 * 9152) + 18 = 109842 bytes.
    uint64_t sizes[5] = {
        sizeof(mp4dec_obj) + kSlack1, record1_size(g, p->nodes_per_stream), g.N <= 2 ? 7875 : 3809 * g.N,
        MP4DEC_WORD_BUFFER_BYTES,     2 * g.N * (g.Y + 2 * g.C) + 18 * g.N,
    };
    // Sizes that do not fit a record's 32-bit size leave every size 0, so creation refuses them.
    for (uint64_t s : sizes)
        if (s > 0xFFFFFFFFull)
            return 5;
    static const u32 kAlign[5] = {4, 4, 4, 2048, 4};
    static const u32 kSpace[5] = {IALG_EXTERNAL, IALG_DARAM0, IALG_DARAM0, IALG_DARAM0, IALG_EXTERNAL};
    // Records 0, 1 and 4 keep the instance, stream state and pictures from call to call. Records 2
    // and 3 are scratch, which under IALG may be overwritten between calls, so nothing that must
    // last belongs there.
    static const u32 kAttrs[5] = {IALG_PERSIST, IALG_PERSIST, IALG_SCRATCH, IALG_SCRATCH, IALG_PERSIST};
    for (int i = 0; i < 5; ++i)
        recs[i] = {(u32)sizes[i], kAlign[i], kSpace[i], kAttrs[i], nullptr};
    return 5;
}

// Hands out consecutive pieces of the five records. A failure sticks: later takes return null too,
// so a run of takes can be checked once through failed.
struct Carver {
    u8* base[5];
    uint64_t size[5];
    uint64_t used[5];
    bool failed = false;

    // align must be a power of two for the mask to work. The padding counts as used: from a base 4
    // bytes past an 8-byte boundary, a first take of n bytes with align 8 moves used to 4 + n.
    void* take(int rec, uint64_t n, uintptr_t align)
    {
        if (rec >= 5 || failed) {
            failed = true;
            return nullptr;
        }
        uintptr_t at = (uintptr_t)(base[rec] + used[rec]);
        uintptr_t aligned = (at + align - 1) & ~(align - 1);
        uint64_t pad = aligned - at;
        if (used[rec] + pad + n > size[rec]) {
            failed = true;
            return nullptr;
        }
        used[rec] += pad + n;
        return (void*)aligned;
    }
};

// Builds the whole decoder inside the caller's records and allocates nothing itself. It returns 1
// on any refusal and 0 on success; the third argument is ignored.
int alg_init(mp4dec_handle h, const IALG_MemRec* recs, mp4dec_handle, const mp4dec_params* p)
{
    Geometry g;
    if (!geometry(p, &g))
        return 1;
    IALG_MemRec expect[5];
    alg_alloc(p, nullptr, expect);
    Carver cv;
    for (int i = 0; i < 5; ++i) {
        // An expected size of 0 is how alg_alloc reports refused parameters, so it is an error
        // here even if the caller supplied memory. Larger records than asked for are accepted.
        if (!recs[i].base || expect[i].size == 0 || recs[i].size < expect[i].size)
            return 1;
        cv.base[i] = (u8*)recs[i].base;
        cv.size[i] = recs[i].size;
        cv.used[i] = 0;
    }
    // Record 0 holds the instance itself.
    mp4dec_obj* obj = (mp4dec_obj*)cv.take(0, sizeof(mp4dec_obj), 8);
    // The handle is the base of record 0. If that base is not on an 8-byte boundary, the carved
    // address moves past it and creation fails here.
    if (!obj || obj != h)
        return 1;
    std::memset(obj, 0, sizeof *obj);
    // The records are kept so that alg_free can give them back. The copy has to follow the memset,
    // which would erase it.
    std::memcpy(obj->recs, recs, sizeof obj->recs);
    auto* ctx = (mp4dec_context*)cv.take(1, sizeof(mp4dec_context), 8);
    if (!ctx)
        return 1;
    std::memset(ctx, 0, sizeof *ctx);
    ctx->streams = (mp4dec_stream_slot*)cv.take(1, sizeof(mp4dec_stream_slot) * g.N, 8);
    if (!ctx->streams)
        return 1;
    for (u32 s = 0; s < g.N; ++s) {
        auto* rec = (mp4dec_stream_record*)cv.take(1, sizeof(mp4dec_stream_record), 8);
        auto* st = (mp4dec_stream_state*)cv.take(1, sizeof(mp4dec_stream_state), 8);
        u8* planes[6];
        const uint64_t psz[6] = {g.Y, g.C, g.C, g.Y, g.C, g.C};
        for (int i = 0; i < 6; ++i)
            planes[i] = (u8*)cv.take(4, psz[i], 4);
        auto* py = (mp4dec_pred_entry*)cv.take(1, sizeof(mp4dec_pred_entry) * g.B, 8);
        auto* pcb = (mp4dec_pred_entry*)cv.take(1, sizeof(mp4dec_pred_entry) * (g.B / 2), 8);
        auto* pcr = (mp4dec_pred_entry*)cv.take(1, sizeof(mp4dec_pred_entry) * (g.B / 2), 8);
        auto* mv = (mp4dec_mv_entry*)cv.take(1, sizeof(mp4dec_mv_entry) * g.B, 8);
        auto* mb = (mp4dec_mb_context*)cv.take(1, sizeof(mp4dec_mb_context), 8);
        // One check covers all the takes of this stream, and it must stand before the first write
        // through any of their pointers.
        if (cv.failed)
            return 1;
        std::memset(st, 0, sizeof *st);
        std::memset(mb, 0, sizeof *mb);
        rec->state = st;
        ctx->streams[s].record = rec;
        ctx->streams[s].opened = 0;
        for (int i = 0; i < 3; ++i) {
            st->ref_planes[i].base = planes[i];
            st->cur_planes[i].base = planes[i + 3];
        }
        st->blocks_per_row = (u16)g.B;
        st->half_blocks_per_row = (u16)(g.B / 2);
        st->pred_y = py;
        st->pred_cb = pcb;
        st->pred_cr = pcr;
        st->mv_row = mv;
        st->mb = mb;
        st->max_width = (u16)g.W;
        st->max_height = (u16)g.H;
        // Comes after the row pointers and their lengths have been set, since the call gets
        // nothing but the state to find them by.
        mp4dec_reset_predictors(st);
        mp4dec_swap_pictures(st);
        mp4dec_swap_pictures(st);
    }
    const uint64_t area = area_bytes(g);
    ctx->bitstream_area = (u8*)cv.take(2, area, 8);
    if (!ctx->bitstream_area)
        return 1;
    ctx->bitstream_area_size = (u32)area;
    for (u32 s = 0; s < g.N; ++s) {
        mp4dec_stream_state* st = ctx->streams[s].record->state;
        // Each stream's coefficients get their own 3800-byte slice of record 2: stream 2 starts at
        // byte 7600. The area is at least 3800 * N bytes, so the last slice still ends inside it.
        st->mb->coef = (i16*)(ctx->bitstream_area + 3800 * s);
    }
    ctx->z_count = 0;
    // 255 marks an unused place in the drawing order. impl_close writes the same value when it
    // shortens the list.
    for (int i = 0; i < 4; ++i)
        ctx->z_order[i] = 255;
    ctx->word_buffer = (u32*)cv.take(3, MP4DEC_WORD_BUFFER_BYTES, 4);
    if (!ctx->word_buffer)
        return 1;
    std::memset(ctx->word_buffer, 0, MP4DEC_WORD_BUFFER_BYTES);
    // One pool serves all the streams. With nodes_per_stream = 0 creation still succeeds, but each
    // queue then has capacity 0 and every decode call on an open stream reports it full.
    const uint64_t nodes = (uint64_t)p->nodes_per_stream * g.N;
    auto* pool = (mp4dec_packet_node*)cv.take(1, sizeof(mp4dec_packet_node) * nodes, 8);
    if (!pool)
        return 1;
    ctx->free_nodes = nullptr;
    for (int q = 0; q < 4; ++q)
        ctx->queue[q] = {};
    // Pushes each node on the front of the free list, so the last node of the pool is the first to
    // be used.
    for (uint64_t i = 0; i < nodes; ++i) {
        pool[i] = {};
        pool[i].next = ctx->free_nodes;
        ctx->free_nodes = &pool[i];
    }
    // All the readers share one word buffer, so loading for one stream overwrites what another had
    // loaded. This is why impl_decode loads afresh from the queue at its start.
    for (u32 s = 0; s < g.N; ++s)
        mp4dec_reader_attach(&ctx->streams[s].record->state->reader, ctx->word_buffer);
    obj->nodes_per_stream = p->nodes_per_stream;
    obj->stream_count = p->stream_count;
    ctx->stream_count = p->stream_count;
    ctx->ticks_per_second = p->ticks_per_second;
    ctx->out_height = p->out_height;
    ctx->out_width = p->out_width;
    // Set last, so that after a failure further up the context pointer is still the null left by
    // the memset.
    obj->context = ctx;
    return 0;
}

// Frees nothing: it hands the saved records back, and the caller releases their memory. The handle
// lies inside record 0 and is gone once that is released.
int alg_free(mp4dec_handle h, IALG_MemRec* recs)
{
    std::memcpy(recs, h->recs, sizeof h->recs);
    return 5;
}

void alg_noop(mp4dec_handle) {}

// Has no range check, so callers must have compared s with the stream count first.
mp4dec_stream_state* state_of(mp4dec_context* ctx, u32 s) { return ctx->streams[s].record->state; }

// Takes the oldest packet off the queue, tells its owner and returns the node to the free list. An
// empty queue is left alone.
void release_head(mp4dec_context* ctx, u32 s)
{
    mp4dec_packet_queue* q = &ctx->queue[s];
    mp4dec_packet_node* n = q->head;
    if (!n)
        return;
    if (q->read_node == n)
        q->read_node = nullptr;
    q->head = n->next;
    if (q->head)
        q->head->prev = nullptr;
    else
        q->tail = nullptr;
    --q->count;
    // The owner gets the pointer it passed in, from start, not current, which is the node's
    // reading position. Until this call the packet's memory must stay valid, because the queue
    // holds only its address.
    if (q->release)
        q->release(n->start, s);
    n->next = ctx->free_nodes;
    n->prev = nullptr;
    ctx->free_nodes = n;
}

bool destination_ok(const mp4dec_stream_params* p)
{
    return p->dest_width != 0 && p->dest_height != 0 && p->dest_width <= MP4DEC_SCALER_MAX_DEST;
}

// Drops all queued packets, calling the release callback for each, and keeps the stream open. The
// parse state and layer settings are not touched, so decoding can go on with new data.
int impl_flush(mp4dec_handle h, u32 s)
{
    mp4dec_context* ctx = h->context;
    if (s > 3 || s >= ctx->stream_count || !ctx->queue[s].open)
        return 4;
    while (ctx->queue[s].head)
        release_head(ctx, s);
    ctx->queue[s].read_node = nullptr;
    state_of(ctx, s)->reader.mark_bits = 0;
    return 0;
}

int impl_close(mp4dec_handle h, u32 s)
{
    // Flushing comes first because it refuses a closed stream, and it also supplies the error
    // code: closing twice returns 4.
    int res = impl_flush(h, s);
    if (res)
        return res;
    mp4dec_context* ctx = h->context;
    ctx->queue[s].open = 0;
    for (int i = 0; i < ctx->z_count; ++i) {
        // Closes the gap in the drawing order. With the order 2, 0, 1, closing stream 0 leaves 2,
        // 1 and a 255 in the freed place.
        if (ctx->z_order[i] == (i16)s) {
            for (int k = i; k + 1 < ctx->z_count; ++k)
                ctx->z_order[k] = ctx->z_order[k + 1];
            ctx->z_order[--ctx->z_count] = 255;
            break;
        }
    }
    return 0;
}

// Video packets in short-header pictures: a GOB start code lets the picture go on from that row.
bool resync_onto_gob(mp4dec_context* ctx, u32 s)
{
    mp4dec_stream_state* st = state_of(ctx, s);
    mp4dec_bitreader* r = &st->reader;
    const int mbw = st->width / 16;
    const int rows = mbw ? (int)(st->mb_count / mbw) : 0;
    u32 v = mp4dec_peek_bits(r, 22);
    int gn = (int)(v & 31);
    if (ctx->parse_state[s] != 2 || gn < 1 || gn >= rows || gn <= st->mb->mb_y)
        return false;
    // The damaged part stays in the picture being decoded; the step swapped it in as the reference.
    mp4dec_swap_pictures(st);
    st->next_mb_number = (u16)(gn * mbw);
    mp4dec_mark(r);
    return true;
}

// Scans for the next place to go on decoding. Returns false when the loaded data holds none.
bool resync(mp4dec_context* ctx, u32 s)
{
    mp4dec_stream_state* st = state_of(ctx, s);
    mp4dec_bitreader* r = &st->reader;
    mp4dec_packet_queue* q = &ctx->queue[s];
    // As used here, 0 means headers are needed first, 1 that a picture may start, and 2 that a
    // picture is partly decoded.
    u8& state = ctx->parse_state[s];
    // Whatever comes next is found by the scan, not after a VOP's stuffing.
    st->stuffing_pending = 0;
    for (;;) {
        u32 c;
        if (st->short_video_header) {
            // Short-header pictures and GOBs start with 16 zero bits and a one, not with a start code prefix.
            mp4dec_byte_align(r);
            c = 0;
            // Stops while two words are still unread, leaving c at 0, which leads to the reload at
            // the bottom of the outer loop.
            while (r->next < r->end && r->end - r->next > 2) {
                u32 v = mp4dec_peek_bits(r, 32);
                // The first test finds a 24-bit start code prefix, the second the 17-bit
                // short-header marker. v = 0x00008000 passes only the second, v = 0x000001B6 only
                // the first.
                if ((v >> 8) == 1 || (v >> 15) == 1) {
                    c = v;
                    break;
                }
                mp4dec_get_bits(r, 8);
            }
            if (c && (c >> 8) != 1) {
                // The five bits after the marker tell the cases apart: 0 is a picture start, 31
                // the end marker, and others are GOB numbers. c >> 10 = 0x25, for instance, is GOB
                // 5, which goes to resync_onto_gob.
                if ((c >> 10) == 0x20 || (c >> 10) == 0x3F) {
                    state = 1;
                    mp4dec_mark(r);
                    return true;
                }
                if (resync_onto_gob(ctx, s))
                    return true;
                mp4dec_get_bits(r, 17);
                continue;
            }
        } else {
            c = mp4dec_next_start_code(r);
        }
        if (c == 0x000001B6 || c == 0x000001B3) {
            // A VOP or a group of VOPs can be decoded only once a layer header has been accepted.
            // Before that its code is skipped and the search goes on.
            if (st->layer_accepted) {
                state = 1;
                mp4dec_mark(r);
                return true;
            }
            mp4dec_get_bits(r, 32);
            continue;
        }
        // Video object and layer start codes. Parsing starts again from the headers.
        if (c >= 0x00000100 && c <= 0x0000012F) {
            state = 0;
            mp4dec_mark(r);
            return true;
        }
        if (c != 0) {
            // Another code ends a partly decoded picture, so state 2 falls back to 1. State 0 has
            // to stay, since headers are still missing.
            if (state != 0)
                state = 1;
            mp4dec_get_bits(r, 32);
            continue;
        }
        if (state != 0)
            state = 1;
        // The mark moves up to the scanned position before the rest is given back; otherwise the
        // load would bring the searched bytes in again.
        mp4dec_mark(r);
        mp4dec_give_back(r, q);
        if (mp4dec_load(r, q) <= 0)
            return false;
    }
}

// Queues the packet, then steps through the queued data until one picture is ready or the data
// runs out. Damage in the stream is reported in status->error while the return value stays 0; 4
// means an unusable stream and 6 no free node.
int impl_decode(mp4dec_handle h, u32 s, const uint8_t* data, uint32_t length, uint32_t now, mp4dec_status* status)
{
    mp4dec_status local;
    if (!status)
        status = &local;
    status->first = 4;
    status->picture_ready = 0;
    status->error = 0;
    status->vbv_buffer_size = 0;
    status->vbv_occupancy = 0;
    mp4dec_context* ctx = h->context;
    if (s > 3 || s >= ctx->stream_count || !ctx->queue[s].open)
        return 4;
    mp4dec_packet_queue* q = &ctx->queue[s];
    // Written only after the stream check, so a return of 4 leaves queue_full as the caller had
    // it.
    status->queue_full = 0;
    // A full queue does not stop decoding. The new packet is not taken, and the caller has to
    // offer it again once packets have been released.
    if (q->count == q->capacity) {
        status->queue_full = 1;
    } else if (data && length) {
        mp4dec_packet_node* n = ctx->free_nodes;
        if (!n)
            return 6;
        ctx->free_nodes = n->next;
        // Stores the address without copying, so the data must stay in place until the release
        // callback gets it.
        n->start = n->current = data;
        n->remaining = length;
        n->next = nullptr;
        n->prev = q->tail;
        if (q->tail)
            q->tail->next = n;
        else
            q->head = q->read_node = n;
        q->tail = n;
        ++q->count;
    }
    mp4dec_stream_state* st = state_of(ctx, s);
    mp4dec_bitreader* r = &st->reader;
    q->read_node = q->head;
    r->more_pending = 1;
    i32 n = mp4dec_load(r, q);
    // Remembers where the mark stood after the load. If a step asks for more data and the mark has
    // not moved, another load could not help.
    const u32* load_mark_next = r->mark_next;
    i32 load_mark_bits = r->mark_bits;
    while (n > 0) {
        int res = mp4dec_step(ctx, s, now);
        if (res == STEP_NEED_DATA) {
            if (r->more_pending && r->mark_next == load_mark_next && r->mark_bits == load_mark_bits) {
                // The stretch from the mark does not fit one load, so reloading would bring the same bytes
                // back for ever: count it as a stream error and look for the next start code after the mark.
                status->error = 4;
                // A failing step leaves the partial picture swapped in as the reference, and
                // resync_onto_gob swaps it back. This path must hand over the same arrangement.
                if (ctx->parse_state[s] == 2)
                    mp4dec_swap_pictures(st);
                r->bits_left = r->mark_bits;
                r->cur = r->mark_cur;
                r->next = r->mark_next;
                // Going one byte past the mark keeps the search from finding the same start code
                // again.
                mp4dec_get_bits(r, 8);
                if (!resync(ctx, s))
                    break;
                // Null matches no real mark, so the next request for data takes the ordinary
                // reload below.
                load_mark_next = nullptr;
                continue;
            }
            mp4dec_give_back(r, q);
            n = mp4dec_load(r, q);
            load_mark_next = r->mark_next;
            load_mark_bits = r->mark_bits;
        } else if (res == STEP_PICTURE) {
            // Unread data returns to the queue, so the next call goes on after this picture. A
            // call delivers at most one.
            mp4dec_give_back(r, q);
            status->picture_ready = 1;
            break;
        } else if (res >= 5) {
            status->error = 4;
            if (!resync(ctx, s))
                break;
        } else if (res == STEP_END_OF_SEQUENCE) {
            ctx->parse_state[s] = 0;
            mp4dec_mark(r);
            mp4dec_give_back(r, q);
            n = mp4dec_load(r, q);
            load_mark_next = r->mark_next;
            load_mark_bits = r->mark_bits;
        }
    }
    status->vop_time = st->vop_time;
    // Packets before the reading position are finished and go back to their owner. If read_node is
    // null, the whole queue is released.
    while (q->head && q->head != q->read_node)
        release_head(ctx, s);
    if (st->vbv_parameters) {
        // The size is in units of 2048 bytes and the occupancy in units of 8. A combined size of 5
        // gives 10240 and an occupancy of 850 gives 6800, the same figures as the defaults below.
        status->vbv_buffer_size =
            (((u32)st->first_half_vbv_buffer_size * 8 + st->latter_half_vbv_buffer_size) * 2048) & 0xFFFF;
        status->vbv_occupancy =
            (((u32)st->first_half_vbv_occupancy * 32768 + st->latter_half_vbv_occupancy) * 8) & 0xFFFF;
    } else {
        status->vbv_buffer_size = 10240;
        status->vbv_occupancy = 6800;
    }
    return 0;
}

// Looks for the first place where playback could start, without touching any stream. It returns 0
// for a group of VOPs with its time code, 1 for a layer header or an intra VOP, and 2 if there is
// none, in which case offset is not written.
int impl_probe(mp4dec_handle, const uint8_t* data, uint32_t length, mp4dec_probe_result* res)
{
    res->first = 4;
    res->hours = res->minutes = res->seconds = 99;
    if (!data || length == 0)
        return 2;
    int zeros = 0;
    bool prefix = false;
    for (u32 i = 0; i < length; ++i) {
        const u8 b = data[i];
        if (!prefix) {
            if (zeros < 2)
                zeros = b == 0 ? zeros + 1 : 0;
            else if (b == 1)
                prefix = true;
            else
                zeros = 0;
            continue;
        }
        prefix = false;
        zeros = 0;
        // The two bits after a VOP start code are the coding type, and 00 is intra. VOPs of other
        // types are passed over.
        if ((b >= 0x20 && b <= 0x2F) || (b == 0xB6 && i + 1 < length && (data[i + 1] >> 6) == 0)) {
            res->offset = i - 3;
            return 1;
        }
        if (b == 0xB3) {
            res->offset = i - 3;
            if (i + 3 < length) {
                const u32 b1 = data[i + 1], b2 = data[i + 2], b3 = data[i + 3];
                // The time code has 5 bits of hours, 6 of minutes, a marker bit and 6 of seconds.
                // Bytes 0x0A, 0x74, 0x40 give 1 hour, 2 * 8 + 3 = 19 minutes and 4 * 4 + 1 = 17
                // seconds. If the data ends too early the fields stay 99.
                res->hours = b1 / 8;
                res->minutes = (b1 % 8) * 8 + b2 / 32;
                res->seconds = (b2 % 16) * 4 + b3 / 64;
            }
            return 0;
        }
    }
    return 2;
}

}  // namespace

void mp4dec_noop(const uint8_t*, uint32_t) {}

namespace {

int impl_open(mp4dec_handle h, const mp4dec_stream_params* p) { return mp4dec_open_stream(h, p); }
int impl_configure(mp4dec_handle h, const mp4dec_stream_params* p, int32_t op)
{
    return mp4dec_configure_stream(h, p, op);
}

}  // namespace

// Declared ahead because the two tables point at each other.
extern const mp4dec_ialg_fxns MP4DEC_IALG_FXNS;

extern const mp4dec_fxns MP4DEC_FXNS = {
    &MP4DEC_IALG_FXNS, alg_noop,  alg_alloc,      nullptr,    alg_noop,   alg_free,    alg_init,           nullptr,
    alg_num_alloc,     impl_open, impl_configure, impl_flush, impl_close, impl_decode, mp4dec_render_impl, impl_probe,
};

// The nine IALG slots again, the first pointing back at the full table.
extern const mp4dec_ialg_fxns MP4DEC_IALG_FXNS = {
    &MP4DEC_FXNS, alg_noop, alg_alloc, nullptr, alg_noop, alg_free, alg_init, nullptr, alg_num_alloc,
};

int mp4dec_query_memory(const mp4dec_fxns* fxns, const mp4dec_params* params, IALG_MemRec recs[5])
{
    // The caller allocates from these records and fills in the bases before mp4dec_init_instance,
    // which refuses a null one.
    int n = fxns->algAlloc(params, nullptr, recs);
    for (int i = 0; i < n; ++i)
        recs[i].base = nullptr;
    return n;
}

mp4dec_handle mp4dec_init_instance(const mp4dec_fxns* fxns, const mp4dec_params* params, const IALG_MemRec recs[5],
                                   uint32_t* status)
{
    uint32_t local;
    if (!status)
        status = &local;
    int n = fxns->algNumAlloc();
    for (int i = 0; i < n; ++i) {
        if (!recs[i].base) {
            *status = 1;
            return nullptr;
        }
    }
    auto h = (mp4dec_handle)recs[0].base;
    *status = (uint32_t)fxns->algInit(h, recs, nullptr, params);
    if (*status)
        return nullptr;
    // Must follow algInit, which zeroes the instance.
    h->fxns = fxns;
    return h;
}

int mp4dec_release_memory(mp4dec_handle h, IALG_MemRec recs[5]) { return h->fxns->algFree(h, recs); }

void mp4dec_default_params(uint32_t out[3])
{
    out[0] = 1;
    out[1] = 4;
    out[2] = 0;
}

// Returns 3 if the stream is already open and 2 for a bad stream number or destination. All checks
// come before the first write, so a refused call changes nothing.
int mp4dec_open_stream(mp4dec_handle h, const mp4dec_stream_params* p)
{
    mp4dec_context* ctx = h->context;
    const u32 s = p->stream;
    if (s > 3 || s >= ctx->stream_count)
        return 2;
    if (ctx->queue[s].open)
        return 3;
    if (!destination_ok(p))
        return 2;
    mp4dec_stream_state* st = state_of(ctx, s);
    ctx->parse_state[s] = 0;
    st->layer_accepted = 0;
    st->stuffing_pending = 0;
    mp4dec_reader_attach(&st->reader, ctx->word_buffer);
    for (int i = 0; i < 3; ++i)
        st->ref_planes[i].border = st->cur_planes[i].border = i == 0 ? 16 : 8;
    // A new stream goes last in the drawing order. Since an open stream is refused above, each
    // appears once and four places suffice.
    ctx->z_order[ctx->z_count++] = (i16)s;
    mp4dec_packet_queue* q = &ctx->queue[s];
    q->open = 1;
    q->count = 0;
    q->capacity = h->nodes_per_stream;
    q->head = q->tail = q->read_node = nullptr;
    q->release = p->release;
    // Until the first layer header the stream shows a QCIF picture (no larger than the frame buffers).
    st->width = st->max_width < 176 ? st->max_width : 176;
    st->height = st->max_height < 144 ? st->max_height : 144;
    mp4dec_layout* l = &ctx->layout[s];
    l->dest_width = p->dest_width;
    l->dest_height = p->dest_height;
    l->dest_x = p->dest_x;
    l->dest_y = p->dest_y;
    l->smoothing = p->smoothing < 0 ? 0 : p->smoothing;
    l->edge_smoothing = p->edge_smoothing < 0 ? 0 : p->edge_smoothing;
    l->smoothing_on = (l->smoothing || l->edge_smoothing) ? 1 : 0;
    mp4dec_compute_taps(l);
    mp4dec_set_scale(ctx, s, 0, 0);
    ctx->streams[s].opened = 1;
    return 0;
}

int mp4dec_configure_stream(mp4dec_handle h, const mp4dec_stream_params* p, int32_t op)
{
    mp4dec_context* ctx = h->context;
    const u32 s = p->stream;
    // The stream must be open, so that the drawing order only ever holds open streams.
    if (s > 3 || s >= ctx->stream_count || !ctx->queue[s].open)
        return 2;
    if (!destination_ok(p))
        return 2;
    mp4dec_layout* l = &ctx->layout[s];
    l->dest_width = p->dest_width;
    l->dest_height = p->dest_height;
    l->dest_x = p->dest_x;
    l->dest_y = p->dest_y;
    l->smoothing = p->smoothing;
    l->edge_smoothing = p->edge_smoothing;
    mp4dec_stream_state* st = state_of(ctx, s);
    mp4dec_set_scale(ctx, s, (u8)(st->width - l->src_width), (u8)(st->height - l->src_height));
    int pos = -1;
    for (int i = 0; i < ctx->z_count; ++i)
        if (ctx->z_order[i] == (i16)s)
            pos = i;
    // An unknown op returns 2, but the new layout has already been stored by then.
    if (op < 0 || op > 4)
        return 2;
    if (pos < 0 || op == 0)
        return 0;
    i16* z = ctx->z_order;
    const int n = ctx->z_count;
    // From the order 0, 1, 2, 3, op 1 on stream 2 gives 2, 0, 1, 3 and op 2 on stream 1 gives 0,
    // 2, 3, 1. Ops 3 and 4 swap with the neighbour before or after, and at the end of the list
    // change nothing.
    if (op == 1) {
        for (int i = pos; i > 0; --i)
            z[i] = z[i - 1];
        z[0] = (i16)s;
    } else if (op == 2) {
        for (int i = pos; i + 1 < n; ++i)
            z[i] = z[i + 1];
        z[n - 1] = (i16)s;
    } else if (op == 3 && pos > 0) {
        z[pos] = z[pos - 1];
        z[pos - 1] = (i16)s;
    } else if (op == 4 && pos + 1 < n) {
        z[pos] = z[pos + 1];
        z[pos + 1] = (i16)s;
    }
    return 0;
}

int mp4dec_flush_stream(mp4dec_handle h, uint32_t stream) { return h->fxns->flush_stream(h, stream); }
int mp4dec_close_stream(mp4dec_handle h, uint32_t stream) { return h->fxns->close_stream(h, stream); }
int mp4dec_decode(mp4dec_handle h, uint32_t stream, const uint8_t* data, uint32_t length, uint32_t now,
                  mp4dec_status* status)
{
    return h->fxns->decode(h, stream, data, length, now, status);
}
int mp4dec_render(mp4dec_handle h, uint8_t* out, uint32_t presentation_time, const uint8_t* background)
{
    return h->fxns->render(h, out, presentation_time, background);
}
int mp4dec_probe(mp4dec_handle h, const uint8_t* data, uint32_t length, mp4dec_probe_result* result)
{
    return h->fxns->probe(h, data, length, result);
}
