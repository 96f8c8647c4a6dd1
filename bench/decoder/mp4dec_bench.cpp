// Decode throughput, single thread: this decoder (decode and render of every frame) against libavcodec on the
// same streams, with libavcodec's SIMD on and off. Prints frames per second and the ratios.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/mp4dec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
}

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> d;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
        std::fclose(f);
    }
    return d;
}

// One piece per VOP, headers joined to the VOP after them.
Frames split(const std::vector<uint8_t>& d)
{
    std::vector<size_t> cuts;
    long header = -1;
    for (size_t i = 0; i + 3 < d.size(); ++i) {
        if (d[i] || d[i + 1] || d[i + 2] != 1) continue;
        if (d[i + 3] == 0xB6) {
            cuts.push_back(header >= 0 ? (size_t)header : i);
            header = -1;
        } else if (header < 0) {
            header = (long)i;
        }
    }
    Frames out;
    for (size_t k = 0; k < cuts.size(); ++k) {
        size_t from = k ? cuts[k] : 0, to = k + 1 < cuts.size() ? cuts[k + 1] : d.size();
        out.emplace_back(d.begin() + (long)from, d.begin() + (long)to);
    }
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

double ours(const Frames& frames, int w, int h, int rounds)
{
    mp4dec_params p = {sizeof p, (uint16_t)h, (uint16_t)w, 1, 16, 1000, (uint16_t)h, (uint16_t)w, 0};
    IALG_MemRec recs[5];
    mp4dec_query_memory(&MP4DEC_FXNS, &p, recs);
    std::vector<std::vector<uint8_t>> mem(5);
    for (int i = 0; i < 5; ++i) {
        mem[i].assign(recs[i].size, 0);
        recs[i].base = mem[i].data();
    }
    uint32_t status;
    mp4dec_handle dec = mp4dec_init_instance(&MP4DEC_FXNS, &p, recs, &status);
    mp4dec_stream_params sp = {sizeof sp, 0, (uint16_t)h, (uint16_t)w, 0, 0, 0, 0, mp4dec_noop};
    mp4dec_open_stream(dec, &sp);
    std::vector<uint8_t> out((size_t)w * h * 3 / 2);
    mp4dec_status st;
    long pictures = 0;
    auto t = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const auto& f : frames) {
            mp4dec_decode(dec, 0, f.data(), (uint32_t)f.size(), 0, &st);
            if (st.picture_ready) {
                mp4dec_render(dec, out.data(), 0, nullptr);
                ++pictures;
            }
        }
    }
    const double s = seconds_since(t);
    return pictures / s;
}

double reference(const Frames& frames, int rounds)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    avcodec_open2(c, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    long pictures = 0;
    auto t = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const auto& f : frames) {
            av_new_packet(pkt, (int)f.size());
            std::memcpy(pkt->data, f.data(), f.size());
            avcodec_send_packet(c, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(c, frame) == 0) ++pictures;
        }
    }
    avcodec_send_packet(c, nullptr);
    while (avcodec_receive_frame(c, frame) == 0) ++pictures;
    const double s = seconds_since(t);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    return pictures / s;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : OVRIN_BENCH_STREAMS;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 4;
    struct Stream {
        const char* name;
        int w, h;
    };
    const Stream streams[] = {{"cif320_500k", 320, 240}, {"cif320_1m", 320, 240}, {"wide640_1m", 640, 240},
                              {"wide640_2m", 640, 240}};
    std::printf("%-12s %7s %12s %12s %7s %14s %7s\n", "stream", "frames", "ovrin fps", "lavc fps", "ratio",
                "lavc-nosimd", "ratio");
    for (const auto& s : streams) {
        const Frames frames = split(read_file(dir + "/" + s.name + ".m4v"));
        if (frames.empty()) {
            std::printf("%-12s missing\n", s.name);
            continue;
        }
        av_force_cpu_flags(-1);
        const double o = ours(frames, s.w, s.h, rounds);
        const double l = reference(frames, rounds);
        av_force_cpu_flags(0);
        const double n = reference(frames, rounds);
        av_force_cpu_flags(-1);
        std::printf("%-12s %7zu %12.0f %12.0f %7.2f %14.0f %7.2f\n", s.name, frames.size(), o, l, o / l, n, o / n);
    }
    return 0;
}
