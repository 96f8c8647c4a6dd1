/*
 * Turns the outlines from ButtonRegion into GDI regions, copies single cells out of horizontal
 * bitmap strips, and loads the cursor and bitmaps from the program's resources.
 */
#include "controls/SkinGdi.h"

#include <vector>

#include "controls/SkinButtonLogic.h"

namespace skin {

HRGN CreateButtonRegion(int id, int cx, int cy)
{
    const RegionSpec spec = ButtonRegion(id);
    switch (spec.kind) {
    case RegionKind::Ellipse:
        // One pixel past the control on each side, since GDI leaves the right and bottom edges out
        // of a region.
        return CreateEllipticRgn(-1, -1, cx + 1, cy + 1);
    case RegionKind::Rectangle:
        return CreateRectRgn(0, 0, cx, cy);
    case RegionKind::RoundRect:
        return CreateRoundRectRgn(-1, -1, cx + 1, cy + 1, 9, 9);
    case RegionKind::Polygon: {
        std::vector<POINT> pts(static_cast<size_t>(spec.count));
        for (int i = 0; i < spec.count; ++i)
            pts[static_cast<size_t>(i)] = {spec.points[i].x, spec.points[i].y};
        return CreatePolygonRgn(pts.data(), spec.count, ALTERNATE);
    }
    case RegionKind::None:
        break;
    }
    return nullptr;
}

void DrawStripCell(HDC dst, HBITMAP strip, int cell, int cx, int cy, int dx, int dy)
{
    if (strip == nullptr)
        return;
    HDC mem = CreateCompatibleDC(dst);
    HGDIOBJ old = SelectObject(mem, strip);
    BitBlt(dst, dx, dy, cx, cy, mem, cell * cx, 0, SRCCOPY);
    // The strip must leave the memory DC before that DC is deleted, or it stays tied to it.
    SelectObject(mem, old);
    DeleteDC(mem);
}

HCURSOR HandCursor()
{
    static HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(5901));
    return hand;
}

HBITMAP LoadSkinBitmap(int id)
{
    // Not loaded as shared, so the caller must delete the bitmap.
    return static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace skin
