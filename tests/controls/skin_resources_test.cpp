// The compiled skin as the program sees it: every strip loads from the resources, agrees with the manifest, and
// shows no sentinel pixel anywhere inside the window region its control id gets.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "SkinManifest.inc"
#include "controls/SkinButtonLogic.h"
#include "controls/SkinGdi.h"

namespace {

// Loads bitmaps, cursors, icon and clip from the module's resources and tests their pixels against
// the manifest and the window regions. ReadBitmap copies a bitmap into Pixels with the top row
// first, so the same x and y serve for a manifest probe and for PtInRegion; at() masks off the
// fourth byte, which carries no colour. The tests delete the bitmaps and regions they obtain. The
// last test opens a real window, because the clip can only be tried in a live animation control.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; }
};

bool ReadBitmap(HBITMAP bmp, Pixels& out)
{
    BITMAP info{};
    // GetObject returns 0 for a null handle, so a bitmap that failed to load ends here even where
    // the caller did not check it.
    if (!GetObjectA(bmp, sizeof info, &info))
        return false;
    out.w = info.bmWidth;
    out.h = info.bmHeight;
    out.rgb.assign(size_t(out.w) * size_t(out.h), 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = out.w;
    // A negative height asks GetDIBits for top-down rows.
    bi.bmiHeader.biHeight = -out.h;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row is a multiple of four bytes at any width, so there is no padding and w * h
    // values hold the whole picture.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bmp, 0, UINT(out.h), out.rgb.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return rows == out.h;  // 0x00RRGGBB per pixel, as the manifest writes them
}

}  // namespace

TEST(SkinResources, StripsMatchTheManifest)
{
    int checked = 0;
    for (const skinmanifest::Size& s : skinmanifest::kSizes) {
        HBITMAP bmp = skin::LoadSkinBitmap(s.id);
        ASSERT_NE(bmp, nullptr) << s.id;
        Pixels px;
        ASSERT_TRUE(ReadBitmap(bmp, px)) << s.id;
        EXPECT_EQ(px.w, s.width) << s.id;
        EXPECT_EQ(px.h, s.height) << s.id;
        for (const skinmanifest::Probe& p : skinmanifest::kProbes) {
            if (p.id != s.id)
                continue;
            // The cells of these two pictures are stacked downwards; all others run across.
            const bool rows = p.id == 3201 || p.id == 3202;
            const int x = rows ? p.x : p.cell * s.cellWidth + p.x;
            const int y = rows ? p.cell * s.cellHeight + p.y : p.y;
            EXPECT_EQ(px.at(x, y), p.rgb) << p.id << " cell " << p.cell;
            ++checked;
        }
        DeleteObject(bmp);
    }
    // Guards against a pass without work: if the ids in the two tables did not meet, no probe
    // would be compared. At least 400 must have been.
    EXPECT_GT(checked, 57 * 7);
}

TEST(SkinResources, NoSentinelInsideAnyButtonRegion)
{
    for (const skinmanifest::Size& s : skinmanifest::kSizes) {
        const skin::RegionSpec spec = skin::ButtonRegion(s.id);
        // Pictures whose id has no button region are left out.
        if (spec.kind == skin::RegionKind::None)
            continue;
        ASSERT_EQ(s.cells, skin::ButtonCellCount(s.id)) << s.id;
        // The region describes one cell with its origin at (0, 0). It is reused for each cell, and
        // only the bitmap column is shifted by cell * cellWidth.
        HRGN rgn = skin::CreateButtonRegion(s.id, s.cellWidth, s.cellHeight);
        ASSERT_NE(rgn, nullptr) << s.id;
        HBITMAP bmp = skin::LoadSkinBitmap(s.id);
        Pixels px;
        ASSERT_TRUE(ReadBitmap(bmp, px));
        int inside = 0, bad = 0;
        for (int cell = 0; cell < s.cells; ++cell)
            for (int y = 0; y < s.cellHeight; ++y)
                for (int x = 0; x < s.cellWidth; ++x) {
                    if (!PtInRegion(rgn, x, y))
                        continue;
                    ++inside;
                    if (px.at(cell * s.cellWidth + x, y) == skinmanifest::kSentinel)
                        ++bad;
                }
        EXPECT_EQ(bad, 0) << s.id << ": sentinel pixels inside the window region";
        // An empty or tiny region would have no bad pixels either. More than half of the area must
        // be inside: for one 31 x 31 cell that is over 480 pixels, while an ellipse covers about
        // 750.
        EXPECT_GT(inside, s.cells * s.cellWidth * s.cellHeight / 2) << s.id;
        DeleteObject(rgn);
        DeleteObject(bmp);
    }
}

TEST(SkinResources, RegionsFollowTheControlId)
{
    HRGN ellipse = skin::CreateButtonRegion(3005, 31, 31);
    EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
    EXPECT_TRUE(PtInRegion(ellipse, 15, 15));
    // The ellipse has to reach the top edge at its middle column, or the button would lose its
    // outermost row.
    EXPECT_TRUE(PtInRegion(ellipse, 15, 0));
    DeleteObject(ellipse);
    HRGN rect = skin::CreateButtonRegion(3008, 127, 23);
    EXPECT_TRUE(PtInRegion(rect, 0, 0));
    EXPECT_TRUE(PtInRegion(rect, 126, 22));
    // The right edge is exclusive: in a width of 127 the last column is 126.
    EXPECT_FALSE(PtInRegion(rect, 127, 22));
    DeleteObject(rect);
    HRGN up = skin::CreateButtonRegion(3107, 44, 21);
    EXPECT_TRUE(PtInRegion(up, 22, 8));
    EXPECT_FALSE(PtInRegion(up, 22, 20));  // below the notch between (24,18) and (18,18)
    EXPECT_FALSE(PtInRegion(up, 1, 1));
    DeleteObject(up);
    // A slider track is no button, so it gets no region at all.
    EXPECT_EQ(skin::CreateButtonRegion(3201, 307, 17), nullptr);
}

TEST(SkinResources, CursorIconAndClip)
{
    HCURSOR hand = skin::HandCursor();
    ASSERT_NE(hand, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 12u);
    EXPECT_EQ(info.yHotspot, 8u);
    // GetIconInfo creates both bitmaps for the caller, who must delete them. A monochrome cursor
    // has no colour bitmap.
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    EXPECT_NE(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(5902)), nullptr);
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128)), nullptr);

    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_ANIMATE_CLASS};
    // Registers the animation window class; creating the control fails without it.
    InitCommonControlsEx(&icc);
    HWND host =
        CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    HWND anim = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_AUTOPLAY, 0, 0, 81, 18, host,
                                HMENU(5), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(anim, nullptr);
    // With a module in wParam, lParam names a resource instead of a file. The result is nonzero
    // only if the control could open the clip.
    EXPECT_TRUE(SendMessageA(anim, ACM_OPENA, WPARAM(GetModuleHandleA(nullptr)), LPARAM(MAKEINTRESOURCEA(3343))));
    // Destroying the host also destroys the animation control, its child.
    DestroyWindow(host);
}
