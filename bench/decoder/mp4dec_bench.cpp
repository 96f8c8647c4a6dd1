// Decode throughput, single thread: this decoder against libavcodec on the same streams, like with like. Our side
// decodes and renders every picture into the caller's buffer; libavcodec's decodes and copies every picture into
// one I420 buffer. Each side runs at three processor levels: everything the machine has (our best kernel table,
// libavcodec's full SIMD), what a PC with SSE2 only has (our SSE2 table, libavcodec limited to MMX/SSE/SSE2) and
// no SIMD at all. The runs alternate between the sides round by round, and for every stretch of ten frames the
// best round counts, so that load from elsewhere on the machine hits both alike and spoils no whole figure.
// Prints frames per second and the ratios per stream.
//
//   mp4dec_bench [--rounds N] [--dir DIR] [--ours-only] [STREAM...]
//       STREAM names a file DIR/STREAM.m4v (default: all of make_streams.sh). --ours-only times this decoder
//       alone, at every kernel level; the Windows build (run under Wine) has only that mode, so scripts/bench can
//       set the program users run beside the native one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/mp4dec.h"
#include "decoder/recon.h"

#if OVRIN_BENCH_REFERENCE
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
}
#endif

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

struct Stream {
    const char* name;
    int w, h;
    const char* what;
};

// make_streams.sh writes these.
const Stream kStreams[] = {
    {"cif320_500k", 320, 240, "320x240 0.5 Mbit/s GOP 12"},
    {"cif320_1m", 320, 240, "320x240 1 Mbit/s GOP 25"},
    {"wide640_1m", 640, 240, "640x240 1 Mbit/s GOP 50"},
    {"wide640_2m", 640, 240, "640x240 2 Mbit/s GOP 25"},
    {"acpred320_1m", 320, 240, "320x240 1 Mbit/s, AC prediction"},
    {"mv4_640_2m", 640, 240, "640x240 2 Mbit/s, four vectors"},
    {"packets640_2m", 640, 240, "640x240 2 Mbit/s, video packets, AC prediction, four vectors"},
};

std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> d;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            d.insert(d.end(), buf, buf + n);
        std::fclose(f);
    }
    return d;
}

// One piece per VOP, headers joined to the VOP after them (as a recorder sends its frames).
Frames split(const std::vector<uint8_t>& d)
{
    std::vector<size_t> cuts;
    long header = -1;
    for (size_t i = 0; i + 3 < d.size(); ++i) {
        if (d[i] || d[i + 1] || d[i + 2] != 1)
            continue;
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

// Each run is timed in segments of kSegment frames. The best time of each segment over the rounds counts: a
// preemption or a burst of load elsewhere then spoils one segment of one round, not a whole figure.
constexpr size_t kSegment = 10;

struct Clock {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::vector<double> segments;
    void lap()
    {
        const auto now = std::chrono::steady_clock::now();
        segments.push_back(std::chrono::duration<double>(now - last).count());
        last = now;
    }
};

struct Run {
    std::vector<double> segments;
    long pictures;
};

// Frames per second from the best time of every segment.
struct Best {
    std::vector<double> segments;
    size_t frames = 0;
    void add(const Run& run, size_t n)
    {
        frames = n;
        if (segments.size() < run.segments.size())
            segments.resize(run.segments.size(), 1e9);
        for (size_t i = 0; i < run.segments.size(); ++i)
            segments[i] = std::min(segments[i], run.segments[i]);
    }
    double fps() const
    {
        double t = 0;
        for (double s : segments)
            t += s;
        return t > 0 ? frames / t : 0;
    }
};

// This decoder with the kernel table of `level`: decode and render every frame.
Run ours(const Frames& frames, int w, int h, int level)
{
    mp4dec_set_kernel_level(level);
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
    Clock clock;
    for (size_t i = 0; i < frames.size(); ++i) {
        mp4dec_decode(dec, 0, frames[i].data(), (uint32_t)frames[i].size(), 0, &st);
        if (st.picture_ready) {
            mp4dec_render(dec, out.data(), 0, nullptr);
            ++pictures;
        }
        if ((i + 1) % kSegment == 0 || i + 1 == frames.size())
            clock.lap();
    }
    mp4dec_close_stream(dec, 0);
    return {clock.segments, pictures};
}

#if OVRIN_BENCH_REFERENCE
// libavcodec with the given processor flags (-1: all it detects): decode and copy every picture into one buffer.
Run reference(const Frames& frames, int w, int h, int cpu_flags)
{
    av_force_cpu_flags(cpu_flags);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    // Its exact half-sample kernels, as this decoder's are exact.
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    avcodec_open2(c, codec, nullptr);
    std::vector<AVPacket*> packets;
    for (const auto& f : frames) {
        AVPacket* q = av_packet_alloc();
        av_new_packet(q, (int)f.size());
        std::memcpy(q->data, f.data(), f.size());
        packets.push_back(q);
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint8_t> out((size_t)w * h * 3 / 2);
    long pictures = 0;
    auto take = [&]() {
        while (avcodec_receive_frame(c, frame) == 0) {
            av_image_copy_to_buffer(out.data(), (int)out.size(), frame->data, frame->linesize, AV_PIX_FMT_YUV420P, w, h,
                                    1);
            ++pictures;
        }
    };
    // Without B-VOPs and with one thread, every packet gives its picture at once.
    Clock clock;
    for (size_t i = 0; i < packets.size(); ++i) {
        av_packet_ref(pkt, packets[i]);
        avcodec_send_packet(c, pkt);
        av_packet_unref(pkt);
        take();
        if (i + 1 == packets.size()) {
            avcodec_send_packet(c, nullptr);
            take();
        }
        if ((i + 1) % kSegment == 0 || i + 1 == packets.size())
            clock.lap();
    }
    for (AVPacket* q : packets)
        av_packet_free(&q);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    av_force_cpu_flags(-1);
    return {clock.segments, pictures};
}
#endif

// One processor level for both sides.
struct Level {
    const char* name;
    int ours;       // kernel table level
    int reference;  // libavcodec's processor flags
};

}  // namespace

// Our decoder alone at every level: one line per stream, "STREAM level fps ...".
int ours_only(const std::string& dir, int rounds, const std::vector<std::string>& only)
{
    const int best = mp4dec_cpu_kernel_level();
    std::printf("%-14s %6s", "stream", "frames");
    for (int l = best; l >= 0; --l)
        std::printf(" %8s", mp4dec_kernel_level_name(l));
    std::printf("   (frames per second, best of %d alternating rounds per 10 frames)\n", rounds);
    for (const Stream& s : kStreams) {
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end())
            continue;
        const Frames frames = split(read_file(dir + "/" + s.name + ".m4v"));
        if (frames.empty()) {
            std::printf("%-14s missing in %s\n", s.name, dir.c_str());
            continue;
        }
        Best o[MP4DEC_KERNEL_LEVELS];
        long pictures = 0;
        for (int round = 0; round < rounds; ++round)
            for (int l = best; l >= 0; --l) {
                const Run a = ours(frames, s.w, s.h, l);
                o[l].add(a, frames.size());
                pictures = a.pictures;
            }
        std::printf("%-14s %6ld", s.name, pictures);
        for (int l = best; l >= 0; --l)
            std::printf(" %8.0f", o[l].fps());
        std::printf("\n");
    }
    mp4dec_set_kernel_level(best);
    return 0;
}

int main(int argc, char** argv)
{
    std::string dir = OVRIN_BENCH_STREAMS;
    int rounds = 7;
    std::vector<std::string> only;
    bool alone = !OVRIN_BENCH_REFERENCE;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
            dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--ours-only")) {
            alone = true;
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: mp4dec_bench [--rounds N] [--dir DIR] [--ours-only] [STREAM...]\n");
            return 2;
        } else {
            only.push_back(argv[i]);
        }
    }
    if (alone)
        return ours_only(dir, rounds, only);
#if OVRIN_BENCH_REFERENCE
    const int sse2_pc = AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2 | AV_CPU_FLAG_CMOV;
    const int best = mp4dec_cpu_kernel_level();
    const Level levels[] = {
        {"this PC", best, -1}, {"SSE2 PC", MP4DEC_KERNELS_SSE2, sse2_pc}, {"no SIMD", MP4DEC_KERNELS_C, 0}};
    const int nlevels = best >= MP4DEC_KERNELS_SSE2 ? 3 : 1;

    std::printf("MPEG-4 decode + picture copy, one thread, best of %d alternating rounds per 10 frames (frames/s)\n",
                rounds);
    std::printf(
        "this PC: our %s kernels against libavcodec with all its SIMD; SSE2 PC: our sse2 kernels against\n"
        "libavcodec limited to MMX/SSE/SSE2; no SIMD: plain C against libavcodec without SIMD.\n\n",
        mp4dec_kernel_level_name(best));
    std::printf("%-14s %6s", "stream", "frames");
    for (int l = 0; l < nlevels; ++l)
        std::printf(" | %-7s %6s %6s %5s", levels[l].name, "ours", "lavc", "ratio");
    std::printf("\n");
    double worst[3] = {1e9, 1e9, 1e9};
    int measured = 0;
    for (const Stream& s : kStreams) {
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end())
            continue;
        const Frames frames = split(read_file(dir + "/" + s.name + ".m4v"));
        if (frames.empty()) {
            std::printf("%-14s missing in %s\n", s.name, dir.c_str());
            continue;
        }
        Best o[3], r[3];
        long po = 0, pr = 0;
        for (int round = 0; round < rounds; ++round)
            for (int l = 0; l < nlevels; ++l) {
                const Run a = ours(frames, s.w, s.h, levels[l].ours);
                const Run b = reference(frames, s.w, s.h, levels[l].reference);
                o[l].add(a, frames.size());
                r[l].add(b, frames.size());
                po = a.pictures;
                pr = b.pictures;
            }
        std::printf("%-14s %6ld", s.name, po);
        for (int l = 0; l < nlevels; ++l) {
            const double ratio = o[l].fps() / r[l].fps();
            std::printf(" | %-7s %6.0f %6.0f %5.2f", "", o[l].fps(), r[l].fps(), ratio);
            worst[l] = std::min(worst[l], ratio);
        }
        if (po != pr)
            std::printf("   (libavcodec gave %ld pictures)", pr);
        std::printf("\n");
        ++measured;
    }
    mp4dec_set_kernel_level(best);
    if (measured > 1) {
        std::printf("%-21s", "lowest ratio");
        for (int l = 0; l < nlevels; ++l)
            std::printf(" | %-7s %13s %5.2f", levels[l].name, "", worst[l]);
        std::printf("\n");
    }
#endif
    return 0;
}
