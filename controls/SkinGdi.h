// GDI pieces shared by the skinned controls: the window region of a control id, copying a strip cell, and the
// hand cursor. Windows only.
#pragma once

#include <windows.h>

namespace skin {

// The window region of button `id` of size cx x cy, or NULL for an id with no fixed shape. The caller owns it
// until it hands it to a window.
HRGN CreateButtonRegion(int id, int cx, int cy);

// Copies cell `cell` (cx x cy at x = cell * cx of the strip) to (dx, dy) of `dst`.
void DrawStripCell(HDC dst, HBITMAP strip, int cell, int cx, int cy, int dx = 0, int dy = 0);

// Cursor resource 5901, the pointing hand (hot spot at the fingertip). Loaded once; shared handles need no freeing.
HCURSOR HandCursor();

// Bitmap resource `id` of the program, or NULL.
HBITMAP LoadSkinBitmap(int id);

}  // namespace skin
