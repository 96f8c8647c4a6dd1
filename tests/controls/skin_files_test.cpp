// Reads the generated skin files back with a reader of its own and checks them against the manifest and against
// what the controls expect of each picture: sizes, cell counts, probe colours, the sentinel outside the shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "SkinManifest.inc"
#include "controls/SkinButtonLogic.h"

namespace {

// Decodes the generated .bmp files by hand into top-down 0xRRGGBB pictures, while the cursor, icon
// and clip are checked as raw header bytes. ReadBmp finds a file through SkinPath, loads it with
// ReadAll, picks header fields with U32 and U16, and fills a Picture that the tests then index by
// x and y. ButtonSizes holds the expected cell sizes and also serves as the test for whether an id
// is a button strip. The tests read their files afresh and share nothing but that constant table,
// so they can run in any order.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // top-down, 0xRRGGBB
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

std::string SkinPath(const std::string& name)
{
    // Without the variable the path is relative, so the test must then run from the directory that
    // holds skin/.
    const char* dir = std::getenv("OVRIN_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/skin/" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, not an error. Callers must check the
    // size before they read a field, which also catches a missing file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t U32(const std::vector<uint8_t>& b, size_t o)
{
    uint32_t v;
    // memcpy copes with unaligned offsets such as 10 and 18. The bytes are taken in host order,
    // which fits the little-endian file fields on a little-endian machine. The offset is not
    // checked here.
    std::memcpy(&v, b.data() + o, 4);
    return v;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t o)
{
    uint16_t v;
    std::memcpy(&v, b.data() + o, 2);
    return v;
}

bool ReadBmp(int id, Picture& pic)
{
    const std::vector<uint8_t> b = ReadAll(SkinPath(std::to_string(id) + ".bmp"));
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fields read below
    // are present.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return false;
    const uint32_t offBits = U32(b, 10);
    int32_t w, h;
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    // Only uncompressed 24-bit pictures pass. A negative height would mean top-down rows and is
    // refused, because the loop below assumes bottom-up storage.
    if (U16(b, 28) != 24 || U32(b, 30) != 0 || w <= 0 || h <= 0)
        return false;
    // BMP rows are padded to a multiple of four bytes: 31 pixels take 93 bytes and are stored in
    // 96.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (b.size() < offBits + stride * size_t(h))
        return false;
    pic.width = w;
    pic.height = h;
    pic.rgb.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // The file stores the bottom row first, so y = 0 reads the last stored row. Each pixel
        // lies as blue, green, red.
        const uint8_t* row = b.data() + offBits + stride * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x)
            pic.rgb[size_t(y) * size_t(w) + size_t(x)] =
                (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
    }
    return true;
}

// Sizes are those of one cell, not of the strip; a strip is this width times
// skin::ButtonCellCount. The numbers are written out here and not taken from the manifest, so a
// change of size has to be made here too.
const std::map<int, std::pair<int, int>>& ButtonSizes()
{
    static const std::map<int, std::pair<int, int>> sizes = [] {
        std::map<int, std::pair<int, int>> m;
        auto put = [&](int id, int cx, int cy) { m[id] = {cx, cy}; };
        for (int id : {3005, 3006, 3012, 3013, 3014, 3015, 3016, 3102, 3103, 3212, 3213})
            put(id, 31, 31);
        put(3007, 46, 46);
        put(3101, 46, 46);
        for (int id = 3008; id <= 3010; ++id)
            put(id, 127, 23);
        put(3011, 47, 47);
        put(3214, 47, 47);
        put(3017, 123, 29);
        for (int id = 3021; id <= 3036; ++id)
            put(id, 31, 31);
        put(3037, 39, 39);
        put(3038, 55, 43);
        put(3039, 44, 54);
        put(3040, 55, 43);
        put(3041, 44, 54);
        put(3042, 32, 22);
        for (int id = 3104; id <= 3106; ++id)
            put(id, 43, 43);
        put(3107, 44, 21);
        put(3108, 44, 21);
        put(3109, 21, 44);
        put(3110, 21, 44);
        put(3111, 28, 28);
        for (int id = 3204; id <= 3211; ++id)
            put(id, 31, 31);
        return m;
    }();
    return sizes;
}

}  // namespace

TEST(SkinFiles, EveryButtonStripHasItsSizeAndCells)
{
    // The map keeps one entry per id, so an id listed twice above would bring the count below 57.
    ASSERT_EQ(ButtonSizes().size(), 57u);
    for (const auto& [id, size] : ButtonSizes()) {
        Picture pic;
        ASSERT_TRUE(ReadBmp(id, pic)) << id;
        EXPECT_EQ(pic.width, size.first * skin::ButtonCellCount(id)) << id;
        EXPECT_EQ(pic.height, size.second) << id;
    }
}

TEST(SkinFiles, OtherPicturesHaveTheSizesTheirUsersRead)
{
    const struct {
        int id, w, h;
    } pictures[] = {{3000, 650, 110}, {3001, 150, 600}, {3344, 120, 36}, {3002, 550, 89},
                    {3003, 550, 89},  {3201, 307, 51},  {3202, 127, 34}, {3203, 108, 17},
                    {3342, 32, 16},   {3347, 48, 16},   {4508, 64, 16}};
    for (const auto& p : pictures) {
        Picture pic;
        ASSERT_TRUE(ReadBmp(p.id, pic)) << p.id;
        EXPECT_EQ(pic.width, p.w) << p.id;
        EXPECT_EQ(pic.height, p.h) << p.id;
    }
    // For these ids it is enough that the file exists in the format ReadBmp accepts; their sizes
    // are not compared.
    for (int id : {3300, 3301, 3302, 3310, 3311, 3312, 3320, 3321, 3322, 3330, 3331, 3332, 3340, 3341}) {
        Picture pic;
        EXPECT_TRUE(ReadBmp(id, pic)) << id;
    }
}

TEST(SkinFiles, ManifestProbesMatchThePixelsAndTellCellsApart)
{
    std::map<int, Picture> cache;
    std::map<int, std::map<uint32_t, int>> coloursPerId;
    for (const skinmanifest::Probe& p : skinmanifest::kProbes) {
        // The lookup must come before cache[p.id], which creates the entry. Each picture is then
        // read once, however many probes it has.
        if (!cache.count(p.id)) {
            ASSERT_TRUE(ReadBmp(p.id, cache[p.id])) << p.id;
        }
        const Picture& pic = cache[p.id];
        // An id without a size entry counts as one cell filling the picture; a probe in a later
        // cell would then fail the bounds checks below.
        int cellW = pic.width, cellH = pic.height;
        for (const skinmanifest::Size& s : skinmanifest::kSizes)
            if (s.id == p.id)
                cellW = s.cellWidth, cellH = s.cellHeight;
        // Cells run across (button strips, thumb, image lists) or down (the slider tracks' rows).
        const bool rows = p.id == 3201 || p.id == 3202;
        // With cells 31 wide, a probe at x 15 in cell 2 is read at 2 * 31 + 15 = 77.
        const int x = rows ? p.x : p.cell * cellW + p.x;
        const int y = rows ? p.cell * cellH + p.y : p.y;
        ASSERT_LT(x, pic.width) << p.id;
        ASSERT_LT(y, pic.height) << p.id;
        EXPECT_EQ(pic.at(x, y), p.rgb) << p.id << " cell " << p.cell;
        EXPECT_NE(p.rgb, skinmanifest::kSentinel) << p.id << " cell " << p.cell;
        ++coloursPerId[p.id][p.rgb];
    }
    for (const auto& [id, colours] : coloursPerId)
        for (const auto& [rgb, count] : colours)
            if (ButtonSizes().count(id)) {
                // Only button strips must differ from cell to cell; other pictures may repeat a
                // colour.
                EXPECT_EQ(count, 1) << id << " has two cells that look alike at the probe";
            }
}

TEST(SkinFiles, PixelsOutsideTheButtonRegionCarryTheSentinel)
{
    for (const auto& [id, size] : ButtonSizes()) {
        Picture pic;
        ASSERT_TRUE(ReadBmp(id, pic));
        const skin::RegionSpec region = skin::ButtonRegion(id);
        const int cx = size.first;
        for (int cell = 0; cell < skin::ButtonCellCount(id); ++cell) {
            const uint32_t corner = pic.at(cell * cx, 0);
            // The corner of a cell lies outside an ellipse, inside a rectangle; a 9 x 9 rounded corner keeps it.
            if (region.kind == skin::RegionKind::Ellipse) {
                EXPECT_EQ(corner, skinmanifest::kSentinel) << id;
            } else if (region.kind != skin::RegionKind::Polygon) {
                // Every kind but Ellipse and Polygon comes here. Polygons get no corner check,
                // only the centre check below.
                EXPECT_NE(corner, skinmanifest::kSentinel) << id;
            }
            // The centre of every cell lies inside its shape.
            EXPECT_NE(pic.at(cell * cx + cx / 2, size.second / 2), skinmanifest::kSentinel) << id;
        }
    }
    // Panels: outside the 538 x 87 window region.
    Picture panel;
    ASSERT_TRUE(ReadBmp(3002, panel));
    // Column 540 is right of the region yet inside the 550-wide picture, and row 88 is the last of
    // 89. (537, 86) is the region's last pixel, so a shape one pixel short shows up there.
    EXPECT_EQ(panel.at(540, 40), skinmanifest::kSentinel);
    EXPECT_EQ(panel.at(100, 88), skinmanifest::kSentinel);
    EXPECT_NE(panel.at(537, 86), skinmanifest::kSentinel);
}

TEST(SkinFiles, CursorIconAndClipHeaders)
{
    const std::vector<uint8_t> cur = ReadAll(SkinPath("5901.cur"));
    // 22 bytes are the 6-byte directory and one 16-byte entry. The image must start right behind
    // them and fill the rest of the file.
    ASSERT_GE(cur.size(), 22u);
    EXPECT_EQ(U16(cur, 2), 2);    // a cursor
    EXPECT_EQ(cur[6], 32);        // 32 x 32
    EXPECT_EQ(U16(cur, 10), 12);  // hot spot x
    EXPECT_EQ(U16(cur, 12), 8);   // hot spot y
    ASSERT_EQ(U32(cur, 18), 22u);
    EXPECT_EQ(U32(cur, 14), cur.size() - 22);

    const std::vector<uint8_t> ico = ReadAll(SkinPath("128.ico"));
    // Two directory entries need 6 + 2 * 16 = 38 bytes.
    ASSERT_GE(ico.size(), 38u);
    EXPECT_EQ(U16(ico, 2), 1);
    EXPECT_EQ(U16(ico, 4), 2);  // 32 x 32 and 16 x 16

    const std::vector<uint8_t> avi = ReadAll(SkinPath("3343.avi"));
    ASSERT_GE(avi.size(), 200u);
    EXPECT_EQ(std::memcmp(avi.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own tag and size field, 8 bytes together.
    EXPECT_EQ(U32(avi, 4), avi.size() - 8);
    EXPECT_EQ(std::memcmp(avi.data() + 8, "AVI ", 4), 0);
    // avih follows "LIST" size "hdrl": width and height of the clip's window, 81 x 18
    ASSERT_EQ(std::memcmp(avi.data() + 24, "avih", 4), 0);
    // The avih data starts at 32, after its tag at 24 and its size at 28. Within it the frame
    // count is at 16, the width at 32 and the height at 36.
    EXPECT_EQ(U32(avi, 32 + 32), 81u);
    EXPECT_EQ(U32(avi, 32 + 36), 18u);
    EXPECT_GT(U32(avi, 32 + 16), 1u);  // more than one frame
}
