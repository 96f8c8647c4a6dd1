// Per-frame cost of a channel pane's whole path (decode, deblock, convert and scale) for each picture width
// and pane size, and how many 30 frame/s channels one core would carry at that cost.
//   bench_pane [SOURCE-DIR]   (default: the source tree this was built from)
#include "display/ChannelPane.h"
#include "ViewVocabulary.h"
#include "link/FrameHeader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The least a pane needs from its owner: it answers the split and discards the finished picture,
// so drawing to a screen is not part of the measured time.
struct Host : IPaneHost {
    int split = SPLIT_4;
    int PaneSplit() const override { return split; }
    void DrawPanePicture(CChannelPane*) override {}
};

// Each piece runs from one picture start code to the next, the last to the end of the data; bytes
// before the first are dropped. Starts at 0, 900 and 1500 in 2000 bytes give pieces of 900, 600
// and 500.
std::vector<Bytes> Split(const Bytes& es, bool h263)
{
    std::vector<size_t> at;
    for (size_t i = 0; i + 3 < es.size(); ++i) {
        // The H.263 start code ends inside the third byte, so its low two bits are masked off and
        // 0x80 to 0x83 all match. MPEG-4 is cut at the VOP start code 00 00 01 B6.
        const bool start = h263 ? (es[i] == 0 && es[i + 1] == 0 && (es[i + 2] & 0xFC) == 0x80)
                                : (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && es[i + 3] == 0xB6);
        if (start)
            at.push_back(i);
    }
    std::vector<Bytes> out;
    for (size_t k = 0; k < at.size(); ++k)
        out.emplace_back(es.begin() + static_cast<long>(at[k]),
                         es.begin() + static_cast<long>(k + 1 < at.size() ? at[k + 1] : es.size()));
    return out;
}

// A file that can't be opened gives an empty vector, which Split turns into no frames and main
// reports as a missing fixture.
Bytes Read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : OVRIN_SOURCE_ROOT;
    struct Stream {
        const char* name;
        const char* path;
        // Must agree with h263 below: kind picks the pane's decoder, h263 the start code the file
        // is cut at.
        int kind;
        bool wide;
        bool h263;
    };
    const Stream streams[] = {
        {"MPEG-4 320x240", "/tests/display/fixtures/moving-320.vops", DECODER_MPEG4, false, false},
        {"MPEG-4 640x240", "/tests/display/fixtures/moving-640.vops", DECODER_MPEG4, true, false},
        {"H.263  320x240", "/tests/decoder/fixtures/plain.h263", DECODER_H263, false, true},
    };
    struct Layout {
        const char* name;
        int split;
    };
    const Layout layouts[] = {{"640x480", SPLIT_1}, {"320x240", SPLIT_4}, {"160x120", SPLIT_16}};

    std::printf("%-16s %-9s %12s %16s\n", "stream", "pane", "ms/frame", "channels@30fps");
    for (const Stream& s : streams) {
        const std::vector<Bytes> frames = Split(Read(root + s.path), s.h263);
        if (frames.empty()) {
            std::printf("%-16s (no fixture at %s%s)\n", s.name, root.c_str(), s.path);
            continue;
        }
        for (const Layout& l : layouts) {
            // A new host and pane for each layout, so no decoder state carries over. The host is
            // declared first and therefore outlives the pane that points to it.
            Host host;
            host.split = l.split;
            CChannelPane pane;
            pane.SetHost(&host);
            pane.SetDecoderKind(s.kind);
            pane.Place(5, 5);
            const int rounds = 20;
            uint16_t seq = 0;
            // Started after the pane is set up, so only the OnLiveFrame calls and the filling of
            // their headers are timed.
            const auto t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < rounds; ++r) {
                // Restarting at sequence 0 on the first (intra) frame keeps every round decodable.
                seq = 0;
                for (const Bytes& f : frames) {
                    FrameHeader h = {};
                    h.payloadLength = static_cast<uint32_t>(f.size());
                    h.sequence = seq++;
                    h.marker = 1;
                    h.flags = s.wide ? 0x80 : 0;
                    pane.OnLiveFrame(&h, f.data());
                }
            }
            // Averaged over all rounds: 100 frames make 2000 calls, and 3000 ms for them is 1.5 ms
            // per frame.
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                              (rounds * static_cast<double>(frames.size()));
            // A channel needs 30 frames in each 1000 ms, so at 1.5 ms per frame one core carries
            // 1000 / 45 = 22.2 channels.
            std::printf("%-16s %-9s %12.3f %16.1f\n", s.name, l.name, ms, 1000.0 / (30.0 * ms));
        }
    }
    return 0;
}
