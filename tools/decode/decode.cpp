// Decodes an MPEG-4 Visual elementary stream into raw planar I420 frames, one per completed picture.
//
//   ovrin-decode --size WxH [--chunk N] input.m4v output.yuv
//   ovrin-decode --h263 --size WxH input.h263 output.yuv      (W x H = 320x240 or 640x240)
//
// The input is fed to the decoder in pieces of N bytes (default: the whole file at once), as a receiver would
// hand over network buffers; the output holds W x H luma samples and two W/2 x H/2 chroma planes per picture.
// An H.263 stream is cut before each byte-aligned picture start code and handed over one frame per call, as
// the recorders send it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoder/h263dec.h"
#include "decoder/mp4dec.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: ovrin-decode --size WxH [--chunk N] input output.yuv\n"
                 "       ovrin-decode --h263 --size 320x240|640x240 input output.yuv\n");
    return 2;
}

int decode_h263(const std::vector<uint8_t>& data, unsigned w, const char* out_path)
{
    h263dec_obj obj;
    if (!h263dec_create(&obj, w / 320)) {
        std::fprintf(stderr, "ovrin-decode: cannot create the H.263 decoder\n");
        return 1;
    }
    obj.scale = (uint8_t)(w / 320);
    std::FILE* out = std::fopen(out_path, "wb");
    if (!out) {
        std::perror(out_path);
        h263dec_destroy(&obj);
        return 1;
    }
    unsigned frames = 0, calls = 0;
    size_t start = 0;
    for (size_t i = 1; i <= data.size(); ++i) {
        const bool cut = i == data.size() ||
                         (i + 2 < data.size() && data[i] == 0 && data[i + 1] == 0 && (data[i + 2] & 0xFC) == 0x80);
        if (!cut)
            continue;
        ++calls;
        if (h263dec_decode_frame(&obj, data.data() + start, (uint32_t)(i - start))) {
            std::fwrite(obj.current, 1, (size_t)H263DEC_FRAME_BYTES * obj.scale, out);
            ++frames;
        }
        start = i;
    }
    std::fclose(out);
    h263dec_destroy(&obj);
    std::fprintf(stderr, "ovrin-decode: %u pictures from %u frames\n", frames, calls);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned w = 0, h = 0, chunk = 0;
    bool h263 = false;
    const char* in_path = nullptr;
    const char* out_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ux%u", &w, &h) != 2)
                return usage();
        } else if (!std::strcmp(argv[i], "--h263")) {
            h263 = true;
        } else if (!std::strcmp(argv[i], "--chunk") && i + 1 < argc) {
            chunk = (unsigned)std::strtoul(argv[++i], nullptr, 10);
        } else if (!in_path) {
            in_path = argv[i];
        } else if (!out_path) {
            out_path = argv[i];
        } else {
            return usage();
        }
    }
    if (!in_path || !out_path || w == 0 || h == 0 || w > MP4DEC_MAX_WIDTH || h > 2048 || (w & 1) || (h & 1))
        return usage();
    if (h263 && ((w != 320 && w != 640) || h != 240 || chunk))
        return usage();
    std::FILE* in = std::fopen(in_path, "rb");
    if (!in) {
        std::perror(in_path);
        return 1;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0)
        data.insert(data.end(), buf, buf + got);
    std::fclose(in);
    if (h263)
        return decode_h263(data, w, out_path);
    if (chunk == 0)
        chunk = data.empty() ? 1 : (unsigned)data.size();

    mp4dec_params p = {sizeof(mp4dec_params), (uint16_t)h, (uint16_t)w, 1, 64, 1000, (uint16_t)h, (uint16_t)w, 0};
    IALG_MemRec recs[5];
    mp4dec_query_memory(&MP4DEC_FXNS, &p, recs);
    std::vector<std::vector<uint8_t>> mem(5);
    for (int i = 0; i < 5; ++i) {
        mem[i].assign(recs[i].size + 16, 0);
        recs[i].base = mem[i].data();
    }
    uint32_t status = 0;
    mp4dec_handle dec = mp4dec_init_instance(&MP4DEC_FXNS, &p, recs, &status);
    if (!dec) {
        std::fprintf(stderr, "ovrin-decode: cannot create the decoder (status %u)\n", status);
        return 1;
    }
    mp4dec_stream_params sp = {sizeof(mp4dec_stream_params), 0, (uint16_t)h, (uint16_t)w, 0, 0, 0, 0, mp4dec_noop};
    if (mp4dec_open_stream(dec, &sp) != 0) {
        std::fprintf(stderr, "ovrin-decode: cannot open the stream\n");
        return 1;
    }
    std::FILE* out = std::fopen(out_path, "wb");
    if (!out) {
        std::perror(out_path);
        return 1;
    }
    std::vector<uint8_t> picture((size_t)w * h * 3 / 2);
    unsigned frames = 0, errors = 0;
    auto emit = [&](const mp4dec_status& st) {
        if (st.error)
            ++errors;
        if (!st.picture_ready)
            return false;
        mp4dec_render(dec, picture.data(), 0, nullptr);
        std::fwrite(picture.data(), 1, picture.size(), out);
        ++frames;
        return true;
    };
    mp4dec_status st;
    for (size_t pos = 0; pos < data.size(); pos += chunk) {
        const uint32_t n = (uint32_t)(data.size() - pos < chunk ? data.size() - pos : chunk);
        mp4dec_decode(dec, 0, data.data() + pos, n, 0, &st);
        // One picture per call at most: call again while pictures keep coming out of what is queued.
        while (emit(st))
            mp4dec_decode(dec, 0, nullptr, 0, 0, &st);
    }
    std::fclose(out);
    mp4dec_flush_stream(dec, 0);
    mp4dec_close_stream(dec, 0);
    std::fprintf(stderr, "ovrin-decode: %u pictures, %u calls reported stream errors\n", frames, errors);
    return 0;
}
