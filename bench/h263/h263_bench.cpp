// Decode throughput of the H.263 frame decoder against libavcodec's h263 decoder on the same pictures,
// single thread, in one run: frames per second for both and their ratio, also against libavcodec without SIMD.
//
//   h263_bench [name scale]...   reads <name>.h263 (baseline headers) and <name>.ref (the same pictures for
//                                libavcodec); without arguments, the recorder-like streams that the build
//                                encodes (bench/h263/make_streams.sh)
//   h263_bench --fixtures        the test fixtures instead
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
}

#include "decoder/h263dec.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Pictures = std::vector<std::vector<uint8_t>>;

Pictures split(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> s((std::istreambuf_iterator<char>(f)), {});
    std::vector<size_t> starts;
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && (s[i + 2] & 0xFC) == 0x80)
            starts.push_back(i);
    Pictures out;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        out.emplace_back(s.begin() + static_cast<long>(starts[k]), s.begin() + static_cast<long>(end));
    }
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Frames per second of this decoder over `repeats` passes of the stream.
double ours(const Pictures& pics, int scale, int repeats, uint64_t& checksum)
{
    h263dec_obj obj;
    if (!h263dec_create(&obj, 2))
        return 0;
    obj.scale = static_cast<uint8_t>(scale);
    long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        for (const auto& p : pics)
            frames += h263dec_decode_frame(&obj, p.data(), static_cast<uint32_t>(p.size()));
    const double t = seconds_since(t0);
    for (int i = 0; i < 115200 * scale; i += 97)
        checksum += obj.current[i];
    h263dec_destroy(&obj);
    return frames / t;
}

double libavcodec(const Pictures& pics, int repeats, bool simd, uint64_t& checksum)
{
    av_force_cpu_flags(simd ? -1 : 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H263);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        return 0;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<AVPacket*> packets;
    for (const auto& p : pics) {
        AVPacket* q = av_packet_alloc();
        av_new_packet(q, static_cast<int>(p.size()));
        std::memcpy(q->data, p.data(), p.size());
        packets.push_back(q);
    }
    long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        for (AVPacket* q : packets) {
            av_packet_ref(pkt, q);
            avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                ++frames;
                checksum += frame->data[0][0];
            }
        }
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0)
        ++frames;
    const double t = seconds_since(t0);
    for (AVPacket* q : packets)
        av_packet_free(&q);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    av_force_cpu_flags(-1);
    return frames / t;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<std::string, int>> streams;
    if (argc > 1 && std::strcmp(argv[1], "--fixtures") != 0) {
        for (int i = 1; i + 1 < argc; i += 2)
            streams.emplace_back(argv[i], std::atoi(argv[i + 1]));
    } else if (argc > 1) {
        const std::string dir = std::string(OVRIN_FIXTURES) + "/";
        for (const char* n : {"plain", "gob", "aq"})
            streams.emplace_back(dir + n, 1);
        streams.emplace_back(dir + "wide", 2);
    } else {
        const std::string dir = std::string(OVRIN_BENCH_STREAMS) + "/";
        for (const char* n : {"cif_gop12_500k", "cif_gop50_2m"})
            streams.emplace_back(dir + n, 1);
        for (const char* n : {"wide_gop25_1m", "wide_gop50_2m"})
            streams.emplace_back(dir + n, 2);
    }
    std::printf("%-40s %6s %12s %12s %8s %14s %8s\n", "stream", "frames", "ours fps", "lavc fps", "ratio", "lavc C fps",
                "ratio");
    uint64_t sink = 0;
    for (const auto& [name, scale] : streams) {
        const Pictures a = split(name + ".h263"), b = split(name + ".ref");
        if (a.empty() || a.size() != b.size()) {
            std::fprintf(stderr, "%s: no pictures or different picture counts\n", name.c_str());
            return 1;
        }
        // About half a second of work per pass; the passes alternate between the decoders and the best of
        // three counts, so that load from elsewhere on the machine hits both alike.
        const int repeats = std::max(1, static_cast<int>(1200 / (a.size() * scale)));
        double o = 0, l = 0, c = 0;
        for (int pass = 0; pass < 3; ++pass) {
            o = std::max(o, ours(a, scale, repeats, sink));
            l = std::max(l, libavcodec(b, repeats, true, sink));
            c = std::max(c, libavcodec(b, repeats, false, sink));
        }
        const std::string shown = name.substr(name.find_last_of('/') + 1);
        std::printf("%-40s %6zu %12.0f %12.0f %8.2f %14.0f %8.2f\n", shown.c_str(), a.size() * repeats, o, l, o / l, c,
                    o / c);
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
