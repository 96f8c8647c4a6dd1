// Test helpers: a decoder instance in heap records, fixture loading, frame splitting and a bit writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/mp4dec.h"
#include "decoder/mp4dec_internal.h"

namespace mp4test {

inline std::string fixture_path(const std::string& name)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/decoder/fixtures/" + name;
}

inline std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> data;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

inline std::vector<uint8_t> fixture(const std::string& name) { return read_file(fixture_path(name)); }

// One decoder instance whose five records live on the heap (zero-filled, as the channel pane allocates them).
class Decoder {
public:
    explicit Decoder(uint16_t w, uint16_t h, uint16_t streams = 1, uint32_t nodes = 64, uint16_t out_w = 0,
                     uint16_t out_h = 0)
    {
        params = {sizeof(mp4dec_params), out_h ? out_h : h, out_w ? out_w : w, streams, nodes, 1000, h, w, 0};
        mp4dec_query_memory(&MP4DEC_FXNS, &params, recs);
        for (int i = 0; i < 5; ++i) {
            mem[i].assign(recs[i].size, 0);
            recs[i].base = recs[i].size ? mem[i].data() : nullptr;
        }
        handle = mp4dec_init_instance(&MP4DEC_FXNS, &params, recs, &status);
        picture.assign((size_t)params.out_width * params.out_height * 3 / 2, 0);
    }

    int open(uint32_t stream = 0, int16_t x = 0, int16_t y = 0, uint16_t w = 0, uint16_t h = 0)
    {
        mp4dec_stream_params sp = {sizeof(mp4dec_stream_params),
                                   stream,
                                   h ? h : params.out_height,
                                   w ? w : params.out_width,
                                   x,
                                   y,
                                   0,
                                   0,
                                   mp4dec_noop};
        return mp4dec_open_stream(handle, &sp);
    }

    mp4dec_context* ctx() const { return handle->context; }
    mp4dec_stream_state* state(uint32_t s = 0) const { return handle->context->streams[s].record->state; }

    int decode(const uint8_t* data, uint32_t n, uint32_t stream = 0, uint32_t now = 0)
    {
        return mp4dec_decode(handle, stream, data, n, now, &last);
    }

    // Feeds the data in pieces of `chunk` bytes (0: the whole buffer) and collects every rendered picture.
    std::vector<std::vector<uint8_t>> decode_all(const std::vector<uint8_t>& data, size_t chunk = 0)
    {
        std::vector<std::vector<uint8_t>> out;
        if (chunk == 0)
            chunk = data.size() ? data.size() : 1;
        for (size_t pos = 0; pos < data.size(); pos += chunk) {
            const uint32_t n = (uint32_t)std::min(chunk, data.size() - pos);
            decode(data.data() + pos, n);
            collect(&out);
        }
        return out;
    }

    // Feeds whole frames, one decode call each (then drains what stays queued).
    std::vector<std::vector<uint8_t>> decode_frames(const std::vector<std::vector<uint8_t>>& frames)
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : frames) {
            decode(f.data(), (uint32_t)f.size());
            collect(&out);
        }
        return out;
    }

    void collect(std::vector<std::vector<uint8_t>>* out)
    {
        if (last.error)
            ++errors;
        while (last.picture_ready) {
            mp4dec_render(handle, picture.data(), 0, nullptr);
            out->push_back(picture);
            decode(nullptr, 0);
            if (last.error)
                ++errors;
        }
    }

    mp4dec_params params;
    IALG_MemRec recs[5];
    std::vector<uint8_t> mem[5];
    mp4dec_handle handle = nullptr;
    uint32_t status = 0;
    mp4dec_status last = {};
    std::vector<uint8_t> picture;
    int errors = 0;
};

// Splits an elementary stream before every VOP (MPEG-4) or picture start code (short header), so that each piece
// is one frame as a recorder sends it (headers travel with the frame that follows them).
inline std::vector<std::vector<uint8_t>> split_frames(const std::vector<uint8_t>& d)
{
    std::vector<size_t> cuts;
    const bool short_header = d.size() > 3 && d[0] == 0 && d[1] == 0 && (d[2] & 0xFC) == 0x80;
    long header_start = -1;
    for (size_t i = 0; i + 3 < d.size(); ++i) {
        if (short_header) {
            if (d[i] == 0 && d[i + 1] == 0 && (d[i + 2] & 0xFC) == 0x80)
                cuts.push_back(i);
            continue;
        }
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1)
            continue;
        if (d[i + 3] == 0xB6) {
            cuts.push_back(header_start >= 0 ? (size_t)header_start : i);
            header_start = -1;
        } else if (header_start < 0) {
            header_start = (long)i;
        }
    }
    std::vector<std::vector<uint8_t>> frames;
    for (size_t k = 0; k < cuts.size(); ++k) {
        const size_t from = k == 0 ? 0 : cuts[k];
        const size_t to = k + 1 < cuts.size() ? cuts[k + 1] : d.size();
        frames.emplace_back(d.begin() + (long)from, d.begin() + (long)to);
    }
    return frames;
}

// MSB-first bit writer for hand-made streams.
class BitWriter {
public:
    void put(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            cur = (uint8_t)((cur << 1) | ((v >> i) & 1));
            if (++bits == 8) {
                bytes.push_back(cur);
                cur = 0;
                bits = 0;
            }
        }
    }
    // Stuffing up to the next byte boundary (a 0 and then ones; a whole 0x7F byte when aligned).
    void stuffing()
    {
        put(0, 1);
        while (bits)
            put(1, 1);
    }
    void align_zero()
    {
        while (bits)
            put(0, 1);
    }
    int bit_count() const { return (int)bytes.size() * 8 + bits; }
    std::vector<uint8_t> data() const
    {
        std::vector<uint8_t> d = bytes;
        if (bits)
            d.push_back((uint8_t)(cur << (8 - bits)));
        return d;
    }
    std::vector<uint8_t> bytes;
    uint8_t cur = 0;
    int bits = 0;
};

}  // namespace mp4test
