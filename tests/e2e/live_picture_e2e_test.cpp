// The real Ovrin.exe shows a recorder's live picture in the right colours: the simulator sends one key frame
// over and over, ffmpeg decodes the same frame of the same stream on its own, and the 1-Split pane on screen
// must match it cell by cell.
#include "OvrinProcess.h"
#include "RecorderSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPaneWidth = 640, kPaneHeight = 480;
constexpr int kCell = 20;
constexpr int kColumns = kPaneWidth / kCell, kRows = kPaneHeight / kCell;
constexpr UINT kAfxPaneFirst = 0xE900;
constexpr int kBoardId = 1025;

using Rgb = std::array<int, 3>;
using Grid = std::vector<Rgb>;  // mean colour of each cell, rows from the top

Grid GridOf(const std::function<unsigned(int, int)>& pixel)
{
    Grid g(kColumns * kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            long sum[3] = {};
            for (int y = r * kCell; y < (r + 1) * kCell; ++y)
                for (int x = c * kCell; x < (c + 1) * kCell; ++x) {
                    unsigned p = pixel(x, y);
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            for (int k = 0; k < 3; ++k)
                g[r * kColumns + c][k] = static_cast<int>(sum[k] / (kCell * kCell));
        }
    return g;
}

// The first picture of a committed stream, decoded by ffmpeg and scaled to the pane, as a grid.
bool ReferenceGrid(const std::string& media, Grid* out)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    if (!src)
        return false;
    static int serial = 0;
    const std::string raw = UnixTmp() + "/reference" + std::to_string(++serial) + ".rgb";
    if (!RunLinux("ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + std::string(src) + "/tools/dvrsim/media/" +
                  media + "' -frames:v 1 -vf scale=" + std::to_string(kPaneWidth) + ":" +
                  std::to_string(kPaneHeight) + " -f rawvideo -pix_fmt rgb24 '" + raw + "'", raw + ".done"))
        return false;
    const std::string bytes = Slurp(raw);
    if (bytes.size() != static_cast<size_t>(kPaneWidth) * kPaneHeight * 3)
        return false;
    *out = GridOf([&](int x, int y) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + (y * kPaneWidth + x) * 3;
        return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    });
    return true;
}

Grid ScreenGrid(POINT origin)
{
    ScreenShot shot;
    return GridOf([&](int x, int y) { return shot.Pixel(origin.x + x, origin.y + y); });
}

// Cells whose mean colour is off by more than the tolerance in any channel. Scalers and the program's
// deblocking move a cell's mean by a few levels; a wrong colour conversion moves it by tens.
int CellsOff(const Grid& a, const Grid& b, int tolerance)
{
    int off = 0;
    for (size_t k = 0; k < a.size(); ++k)
        for (int ch = 0; ch < 3; ++ch)
            if (std::abs(a[k][ch] - b[k][ch]) > tolerance) {
                ++off;
                break;
            }
    return off;
}

Grid RedBlueSwapped(Grid g)
{
    for (Rgb& c : g)
        std::swap(c[0], c[2]);
    return g;
}

std::string Describe(const Grid& screen, const Grid& reference)
{
    std::ostringstream s;
    for (size_t k = 0; k < screen.size(); k += kColumns * 4 + 7)
        s << "cell " << k << ": screen " << screen[k][0] << "," << screen[k][1] << "," << screen[k][2]
          << " reference " << reference[k][0] << "," << reference[k][1] << "," << reference[k][2] << "\n";
    return s.str();
}

constexpr int kTolerance = 24;
// Cells at the picture's sharpest edges may fall just outside; a wrong conversion puts most cells off.
constexpr int kCellsAllowedOff = kColumns * kRows / 20;

TEST(LivePictureE2E, PaneShowsTheRecordersPictureInItsColours)
{
    struct Case {
        const char* name;
        const char* address;
        const char* simulatorArgs;
        const char* media;
    };
    const Case cases[] = {
        {"MPEG-4 320 wide", "127.0.0.61", "--channels 0x0001", "mpeg4-320.m4v"},
        {"MPEG-4 640 wide", "127.0.0.62", "--channels 0x0001 --wide 0x0001", "mpeg4-640.m4v"},
        {"H.263 320 wide", "127.0.0.63", "--channels 0x0001 --model nrt-h263", "h263p-320.h263"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid reference;
        ASSERT_TRUE(ReferenceGrid(c.media, &reference)) << "ffmpeg decodes " << c.media;
        // The comparison must be able to tell colours apart: a picture with red and blue swapped fails it.
        ASSERT_GT(CellsOff(reference, RedBlueSwapped(reference), kTolerance), kColumns * kRows / 4);

        ASSERT_TRUE(WriteConfiguration(OneSiteStore(c.address, 1)));
        // Channel 1 starts on its stream's first picture; a still channel repeats it.
        Simulator sim(std::string("picture-") + c.address, std::string("--address ") + c.address + " --still " +
                                                           c.simulatorArgs);
        ASSERT_TRUE(sim.WaitReady());
        OvrinProcess p;
        ASSERT_TRUE(p.Start("-s \"Lab\" -c 0x0001 -t 40"));
        HWND main = p.WaitForMainWindow(kSlowStep);
        ASSERT_NE(main, nullptr);
        HWND board = ::GetDlgItem(::GetDlgItem(main, kAfxPaneFirst), kBoardId);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(sim.WaitForLast("CMD_LIVE_CHANNELS", c.address, 0x0001, kSlowStep));

        // The 1-Split pane lies at (5, 5) of the board.
        POINT origin = {5, 5};
        ::ClientToScreen(board, &origin);
        Grid screen;
        int off = kColumns * kRows;
        WaitUntil([&] {
            screen = ScreenGrid(origin);
            off = CellsOff(screen, reference, kTolerance);
            return off <= kCellsAllowedOff;
        }, 20000);
        EXPECT_LE(off, kCellsAllowedOff) << Describe(screen, reference);
        p.Kill();
    }
}

}  // namespace
