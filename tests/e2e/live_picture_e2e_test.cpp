// The real Ovrin.exe shows a recorder's live pictures in the right panes and colours: the simulator sends one key
// frame per channel over and over, ffmpeg decodes the same frames of the same stream on its own, and each pane on
// screen must match its channel's picture cell by cell.
#include "OvrinProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 20;

using Rgb = std::array<int, 3>;

// The mean colour of each 20 x 20 cell of a pane-sized picture, rows from the top.
struct Grid {
    int width = 0, height = 0;
    std::vector<Rgb> cells;
};

Grid GridOf(int width, int height, const std::function<unsigned(int, int)>& pixel)
{
    Grid g{width, height, std::vector<Rgb>((width / kCell) * (height / kCell))};
    const int columns = width / kCell;
    for (int r = 0; r < height / kCell; ++r)
        for (int c = 0; c < columns; ++c) {
            long sum[3] = {};
            for (int y = r * kCell; y < (r + 1) * kCell; ++y)
                for (int x = c * kCell; x < (c + 1) * kCell; ++x) {
                    unsigned p = pixel(x, y);
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            for (int k = 0; k < 3; ++k)
                g.cells[r * columns + c][k] = static_cast<int>(sum[k] / (kCell * kCell));
        }
    return g;
}

// Picture `frame` (from 0) of a committed stream, decoded by ffmpeg and scaled to the pane, as a grid.
bool ReferenceGrid(const std::string& media, int frame, int width, int height, Grid* out)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    if (!src)
        return false;
    static int serial = 0;
    const std::string raw = UnixTmp() + "/reference" + std::to_string(++serial) + ".rgb";
    if (RunLinux("ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + std::string(src) + "/tools/dvrsim/media/" +
                 media + "' -vf trim=start_frame=" + std::to_string(frame) + ",scale=" + std::to_string(width) + ":" +
                 std::to_string(height) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw + "'") != 0)
        return false;
    const std::string bytes = Slurp(raw);
    if (bytes.size() != static_cast<size_t>(width) * height * 3)
        return false;
    *out = GridOf(width, height, [&](int x, int y) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + (y * width + x) * 3;
        return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    });
    return true;
}

Grid ScreenGrid(const ScreenShot& shot, POINT origin, int width, int height)
{
    return GridOf(width, height, [&](int x, int y) { return shot.Pixel(origin.x + x, origin.y + y); });
}

// Cells whose mean colour is off by more than the tolerance in any channel. Scalers and the program's
// deblocking move a cell's mean by a few levels; a wrong colour conversion moves it by tens.
constexpr int kTolerance = 24;
int CellsOff(const Grid& a, const Grid& b)
{
    int off = 0;
    for (size_t k = 0; k < a.cells.size(); ++k)
        for (int ch = 0; ch < 3; ++ch)
            if (std::abs(a.cells[k][ch] - b.cells[k][ch]) > kTolerance) {
                ++off;
                break;
            }
    return off;
}

// Cells at the picture's sharpest edges may fall just outside; a wrong conversion puts most cells off.
int CellsAllowedOff(const Grid& g) { return static_cast<int>(g.cells.size() / 20); }

Grid RedBlueSwapped(Grid g)
{
    for (Rgb& c : g.cells)
        std::swap(c[0], c[2]);
    return g;
}

std::string Describe(const Grid& screen, const Grid& reference)
{
    std::ostringstream s;
    for (size_t k = 0; k < screen.cells.size(); k += 37)
        s << "cell " << k << ": screen " << screen.cells[k][0] << "," << screen.cells[k][1] << "," << screen.cells[k][2]
          << " reference " << reference.cells[k][0] << "," << reference.cells[k][1] << "," << reference.cells[k][2]
          << "\n";
    return s.str();
}

// The simulator's streams hold an intra picture every 10 frames, 30 frames in all; channel n (from 0) starts
// on intra picture n mod 3, and a still channel repeats it.
int StillFrame(int channel) { return 10 * (channel % 3); }

struct Pane {
    int channel;
    POINT at;  // on the board
};

TEST(LivePictureE2E, PanesShowTheirChannelsPicturesInTheirColours)
{
    struct Case {
        const char* name;
        const char* address;
        int protocol;  // 1 TCP, 0 UDP
        const char* simulatorArgs;
        const char* channels;  // the -c mask, which also chooses the layout
        const char* media;
        int paneWidth, paneHeight;
        std::vector<Pane> panes;
    };
    const Case cases[] = {
        {"MPEG-4 320 wide", "127.0.0.61", 1, "--channels 0x0001", "0x0001", "mpeg4-320.m4v", 640, 480, {{0, {5, 5}}}},
        {"MPEG-4 640 wide",
         "127.0.0.62",
         1,
         "--channels 0x0001 --wide 0x0001",
         "0x0001",
         "mpeg4-640.m4v",
         640,
         480,
         {{0, {5, 5}}}},
        {"H.263 320 wide",
         "127.0.0.63",
         1,
         "--channels 0x0001 --model nrt-h263",
         "0x0001",
         "h263p-320.h263",
         640,
         480,
         {{0, {5, 5}}}},
        // Each channel's picture in its own pane of the 4-Split: the pictures differ, so a mix-up shows.
        {"4-Split",
         "127.0.0.64",
         1,
         "--channels 0x000F",
         "0x000F",
         "mpeg4-320.m4v",
         320,
         240,
         {{0, {4, 4}}, {1, {326, 4}}, {2, {4, 246}}, {3, {326, 246}}}},
        {"MPEG-4 320 wide over UDP",
         "127.0.0.65",
         0,
         "--channels 0x0001",
         "0x0001",
         "mpeg4-320.m4v",
         640,
         480,
         {{0, {5, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Grid> references;
        for (const Pane& pane : c.panes) {
            Grid g;
            ASSERT_TRUE(ReferenceGrid(c.media, StillFrame(pane.channel), c.paneWidth, c.paneHeight, &g))
                << "ffmpeg decodes " << c.media;
            // The comparison must be able to tell colours apart: a picture with red and blue swapped fails it.
            ASSERT_GT(CellsOff(g, RedBlueSwapped(g)), static_cast<int>(g.cells.size() / 4));
            references.push_back(g);
        }
        for (size_t a = 0; a < c.panes.size(); ++a)
            for (size_t b = 0; b < c.panes.size(); ++b)
                if (StillFrame(c.panes[a].channel) != StillFrame(c.panes[b].channel)) {
                    ASSERT_GT(CellsOff(references[a], references[b]), 2 * CellsAllowedOff(references[a]))
                        << "the pictures of panes " << a << " and " << b << " must tell apart";
                }

        ASSERT_TRUE(WriteConfiguration(OneSiteStore(c.address, c.protocol)));
        Simulator sim(std::string("picture-") + c.address,
                      std::string("--address ") + c.address + " --still " + c.simulatorArgs);
        ASSERT_TRUE(sim.WaitReady());
        OvrinProcess p;
        ASSERT_TRUE(p.Start(std::string("-s \"Lab\" -c ") + c.channels + " -t 40"));
        HWND main = p.WaitForMainWindow(kSlowStep);
        ASSERT_NE(main, nullptr);
        HWND board = ::GetDlgItem(::GetDlgItem(main, kAfxPaneFirst), IDC_VIDEO_BOARD);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", c.address, std::strtol(c.channels, nullptr, 16), kSlowStep));

        std::vector<Grid> screens(c.panes.size());
        std::vector<int> off(c.panes.size());
        PumpUntil(
            [&] {
                ScreenShot shot;
                bool all = true;
                for (size_t k = 0; k < c.panes.size(); ++k) {
                    POINT origin = c.panes[k].at;
                    ::ClientToScreen(board, &origin);
                    screens[k] = ScreenGrid(shot, origin, c.paneWidth, c.paneHeight);
                    off[k] = CellsOff(screens[k], references[k]);
                    all = all && off[k] <= CellsAllowedOff(references[k]);
                }
                return all;
            },
            20000);
        for (size_t k = 0; k < c.panes.size(); ++k)
            EXPECT_LE(off[k], CellsAllowedOff(references[k])) << "channel " << c.panes[k].channel + 1 << "\n"
                                                              << Describe(screens[k], references[k]);
        EXPECT_EQ(!sim.Requests("VIDEO_CONNECT").empty(), c.protocol == 1) << "the pictures came the site's way";
        p.Kill();
    }
}

// Cells of a pane that changed between two screenshots a second apart: many on a moving picture, none on a
// frozen one.
int CellsChanged(HWND board, POINT at, int width, int height)
{
    ::ClientToScreen(board, &at);
    Grid before = ScreenGrid(ScreenShot(), at, width, height);
    PumpFor(1000);
    Grid after = ScreenGrid(ScreenShot(), at, width, height);
    int changed = 0;
    for (size_t k = 0; k < before.cells.size(); ++k)
        changed += before.cells[k] != after.cells[k];
    return changed;
}

constexpr int kMovingCells = 40;  // of 768 in a 640 x 480 pane

// One datagram lost over UDP (the 13th frame, 1.2 seconds in): a pane waits for a frame from which decoding may
// restart, sequence 0. A recorder that marks every key frame so brings it within a second; one that numbers its
// frames on and restarts them only when asked leaves the pane as it stood until the next live request.
TEST(LivePictureE2E, APaneResumesAtTheNextKeyFrameAfterALostDatagram)
{
    const struct {
        const char* name;
        const char* address;
        const char* args;
        bool moves;
    } cases[] = {
        {"sequence 0 on every key frame", "127.0.0.66", "--key-sequence-zero --drop 12", true},
        {"sequence 0 only when asked", "127.0.0.67", "--drop 12", false},
        {"nothing lost", "127.0.0.68", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteConfiguration(OneSiteStore(c.address, 0)));
        Simulator sim(std::string("loss-") + c.address,
                      std::string("--address ") + c.address + " --channels 0x0001 " + c.args);
        ASSERT_TRUE(sim.WaitReady());
        OvrinProcess p;
        ASSERT_TRUE(p.Start("-s \"Lab\" -c 0x0001 -t 40"));
        HWND main = p.WaitForMainWindow(kSlowStep);
        ASSERT_NE(main, nullptr);
        HWND board = ::GetDlgItem(::GetDlgItem(main, kAfxPaneFirst), IDC_VIDEO_BOARD);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", c.address, 0x0001, kSlowStep));
        PumpFor(3000);
        const int changed = CellsChanged(board, POINT{5, 5}, 640, 480);
        if (c.moves) {
            EXPECT_GT(changed, kMovingCells) << "the picture moves";
        } else {
            EXPECT_EQ(changed, 0) << "the picture stands";
        }
        p.Kill();
    }
}

// A layout change places the panes anew and asks for the channels again; a recorder that marks every key frame
// with sequence 0 and does not restart its stream on the repeated request: the pane takes it up again at the next
// key frame.
TEST(LivePictureE2E, ARepeatedLiveRequestThatRestartsNothingResumesAtTheNextKeyFrame)
{
    ASSERT_TRUE(WriteConfiguration(OneSiteStore("127.0.0.69", 0)));
    Simulator sim("repeat", "--address 127.0.0.69 --channels 0x0001 --key-sequence-zero");
    ASSERT_TRUE(sim.WaitReady());
    OvrinProcess p;
    ASSERT_TRUE(p.Start("-s \"Lab\" -c 0x0001 -t 40"));
    HWND main = p.WaitForMainWindow(kSlowStep);
    ASSERT_NE(main, nullptr);
    HWND view = ::GetDlgItem(main, kAfxPaneFirst);
    HWND board = ::GetDlgItem(view, IDC_VIDEO_BOARD);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", 1, kSlowStep));
    const size_t asked = sim.Requests("CMD_LIVE_CHANNELS").size();
    ::PostMessageA(view, ID_SPLIT_4, WPARAM(-1), 0);  // 4-Split
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", asked + 1, kSlowStep));
    PumpFor(500);
    ::PostMessageA(view, ID_SPLIT_1, WPARAM(-1), 0);  // back to one pane
    ASSERT_TRUE(sim.WaitFor("CMD_LIVE_CHANNELS", asked + 2, kSlowStep));
    EXPECT_EQ(sim.Requests("CMD_LIVE_CHANNELS").back().parameter, 0x0001);
    PumpFor(2000);
    EXPECT_GT(CellsChanged(board, POINT{5, 5}, 640, 480), kMovingCells) << "the picture moves again";
    p.Kill();
}

}  // namespace
