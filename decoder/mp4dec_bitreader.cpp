// Bit reader over the shared word buffer: the caller's bytes are packed into big-endian words once, when loaded,
// and every parse that runs past the loaded data is repeated from the mark after a reload.
#include <bit>
#include <cstring>

#include "decoder/mp4dec_internal.h"

namespace {

inline u32 fetch(mp4dec_bitreader* r) { return mp4dec_fetch_word(r); }

}  // namespace

void mp4dec_reader_attach(mp4dec_bitreader* r, u32* word_buffer)
{
    r->base = word_buffer;
    r->limit = word_buffer + MP4DEC_WORD_BUFFER_WORDS;
    r->end = word_buffer;
    r->end_bytes = 0;
    // Reading starts behind the data, and zero mark bits make the first mp4dec_load put the mark
    // on the first loaded word.
    r->next = word_buffer + MP4DEC_WORD_BUFFER_WORDS;
    r->cur = 0;
    r->bits_left = 32;
    r->mark_bits = 0;
    r->mark_cur = 0;
    r->mark_next = r->next;
}

void mp4dec_skip_bits(mp4dec_bitreader* r, int n)
{
    // Takes at most 24 bits at a time: 50 goes as 24, 24 and 2. Zero or a negative count moves
    // nothing.
    while (n > 24) {
        mp4dec_get_bits(r, 24);
        n -= 24;
    }
    if (n > 0)
        mp4dec_get_bits(r, n);
}

void mp4dec_byte_align(mp4dec_bitreader* r)
{
    // Fewer than 8 bits left means the next byte boundary is the next word, so the rest of this
    // one is dropped.
    if (r->bits_left < 8) {
        r->cur = fetch(r);
        r->bits_left = 32;
        return;
    }
    // Unread bits sit at the top of cur: with 13 left, shifting out 5 leaves 8.
    int k = r->bits_left & 7;
    if (k) {
        r->cur <<= k;
        r->bits_left -= k;
    }
}

u32 mp4dec_peek_bits_aligned(const mp4dec_bitreader* r, int n)
{
    mp4dec_bitreader c = *r;
    mp4dec_byte_align(&c);
    return mp4dec_peek_bits(&c, n);
}

// Consumes the bits up to the byte boundary, or a whole byte when already aligned, and returns 0
// if they are a zero followed by ones (3 bits: 011, 8 bits: 0x7F), else 1. The bits are gone
// either way, so callers that only test pass a copy.
u32 mp4dec_skip_stuffing(mp4dec_bitreader* r)
{
    int k = r->bits_left & 7;
    if (k == 0)
        k = 8;
    u32 v = mp4dec_get_bits(r, k);
    u32 pattern = (1u << (k - 1)) - 1;
    return v != pattern ? 1 : 0;
}

u8 mp4dec_is_resync_marker(const mp4dec_bitreader* r, int is_p, int fcode)
{
    mp4dec_bitreader c = *r;
    if (mp4dec_skip_stuffing(&c))
        return 0;
    // The marker is len - 1 zeros and a one, so it peeks as 1; a P picture with fcode 2 needs 17
    // zeros.
    int len = is_p ? 16 + fcode : 17;
    return mp4dec_peek_bits(&c, len) == 1 ? 1 : 0;
}

// Returns the 32-bit start code without consuming it, or 0 once two or fewer words remain between
// next and end.
u32 mp4dec_next_start_code(mp4dec_bitreader* r)
{
    mp4dec_byte_align(r);
    while (r->next < r->end && r->end - r->next > 2) {
        u32 v = mp4dec_peek_bits(r, 32);
        if ((v >> 8) == 1)
            return v;
        // Each step keeps the trailing bytes that could begin a 00 00 01 prefix: AA 00 00 01
        // advances one byte, AA BB 00 00 two.
        if ((v & 0xFFFFFF) == 1)
            mp4dec_get_bits(r, 8);
        else if ((v & 0xFFFF) == 0)
            mp4dec_get_bits(r, 16);
        else if ((v & 0xFF) == 0)
            mp4dec_get_bits(r, 24);
        else
            mp4dec_get_bits(r, 32);
    }
    return 0;
}

int mp4dec_skip_to_motion_marker(mp4dec_bitreader* r)
{
    // Slides bit by bit, as the marker need not be aligned, and consumes it. Both outcomes return
    // 0.
    while (!mp4dec_past_end(r)) {
        if (mp4dec_peek_bits(r, 17) == 0x1F001) {
            mp4dec_get_bits(r, 17);
            return 0;
        }
        mp4dec_get_bit(r);
    }
    return 0;
}

namespace {

void append(mp4dec_bitreader* r, const u8* p, u32 n)
{
    // Completes a word left partial by the previous node; the OR relies on its unused low bytes
    // being zero.
    while (n > 0 && r->end_bytes != 0) {
        *r->end |= (u32)*p++ << (24 - 8 * r->end_bytes);
        --n;
        if (++r->end_bytes == 4) {
            ++r->end;
            r->end_bytes = 0;
        }
    }
    u32* e = r->end;
    if constexpr (std::endian::native == std::endian::little) {
        // Four words per step in one 16-byte vector: bytes swapped within each half-word, then the halves, which
        // SSE2 does in a few shifts where it has no byte shuffle.
        typedef u16 Halves __attribute__((vector_size(16)));
        typedef u32 Words __attribute__((vector_size(16)));
        for (; n >= 16; p += 16, n -= 16, e += 4) {
            Halves h;
            std::memcpy(&h, p, sizeof h);
            // Bytes 11 22 33 44 load as 0x44332211, become 0x33441122 here and 0x11223344 after
            // the half-word swap.
            h = (Halves)((h << 8) | (h >> 8));
            Words v = (Words)h;
            v = (v << 16) | (v >> 16);
            std::memcpy(e, &v, sizeof v);
        }
    }
    for (; n >= 4; p += 4, n -= 4)
        *e++ = ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
    r->end = e;
    if (n > 0) {
        u32 w = 0;
        for (u32 i = 0; i < n; ++i)
            w |= (u32)p[i] << (24 - 8 * i);
        *r->end = w;
        r->end_bytes = (i32)n;
    }
}

}  // namespace

// Refills the buffer from its base and resumes at the mark; returns the bytes loaded. Does nothing
// unless more_pending is set. Old contents are overwritten, so bytes behind the mark must first go
// back through mp4dec_give_back.
i32 mp4dec_load(mp4dec_bitreader* r, mp4dec_packet_queue* q)
{
    if (!r->more_pending)
        return 0;
    r->end = r->base;
    r->end_bytes = 0;
    *r->end = 0;
    i32 room = MP4DEC_LOAD_BYTES;
    i32 total = 0;
    while (q->read_node) {
        mp4dec_packet_node* node = q->read_node;
        u32 take = node->remaining;
        if (take > (u32)room) {
            take = (u32)room;
            r->more_pending = 1;
        } else {
            r->more_pending = 0;
        }
        append(r, node->current, take);
        node->current += take;
        node->remaining -= take;
        room -= (i32)take;
        total += (i32)take;
        if (room <= 0) {
            // A node that exactly fills the buffer leaves the rest of the queue still to load.
            if (node->remaining > 0 || node->next)
                r->more_pending = 1;
            break;
        }
        q->read_node = node->next;
    }
    if (total == 0)
        return 0;
    if (r->end_bytes == 0)
        *r->end = 0;
    // A mark with bits left keeps its word in mark_cur, outside the buffer, and the new data
    // follows it; otherwise the mark moves to the first new word.
    if (r->mark_bits <= 0) {
        r->mark_cur = r->base[0];
        r->mark_bits = 32;
        r->mark_next = r->base + 1;
    } else {
        r->mark_next = r->base;
    }
    r->bits_left = r->mark_bits;
    r->cur = r->mark_cur;
    r->next = r->mark_next;
    // Reads slightly past the data then see zeros, not words of an earlier load.
    r->end[1] = 0;
    r->end[2] = 0;
    return total;
}

// Rewinds the queue by the loaded bytes that follow the mark's word, so the next load delivers
// them again. The word itself stays in mark_cur.
i32 mp4dec_give_back(mp4dec_bitreader* r, mp4dec_packet_queue* q)
{
    const u32* mark_word = r->mark_next - 1;
    // The mark is in the last, partial word, whose count included padding: with 3 valid bytes, 20
    // bits become 12.
    if (mark_word >= r->end) {
        r->mark_bits += 8 * r->end_bytes - 32;
        return 0;
    }
    i32 n = (i32)(4 * (r->end - r->mark_next)) + r->end_bytes;
    if (n <= 0)
        return 0;
    // A fully read queue has no read node, so rewinding starts at its tail.
    if (!q->read_node)
        q->read_node = q->tail;
    i32 total = 0;
    while (n > 0 && q->read_node) {
        mp4dec_packet_node* node = q->read_node;
        // A node can return only what was taken from it; the remainder comes from the nodes
        // before.
        i32 taken = (i32)(node->current - node->start);
        i32 k = n < taken ? n : taken;
        node->current -= k;
        node->remaining += (u32)k;
        n -= k;
        total += k;
        if (n > 0)
            q->read_node = node->prev;
    }
    return total;
}
