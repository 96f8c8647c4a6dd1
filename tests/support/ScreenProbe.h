// Screenshots for the Wine tests: what a window shows on screen, read back from the screen's device context pixel
// by pixel as 0xRRGGBB.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace screenprobe {

struct Shot {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint32_t> rgb;
    // (x, y) in the coordinates of the window the shot was taken of
    uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0xFFFFFFFFu;
        return rgb[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu;
    }
};

// The client area of `hwnd` as it stands on screen.
inline Shot Take(HWND hwnd)
{
    Shot s;
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    s.x0 = origin.x;
    s.y0 = origin.y;
    s.w = rc.right;
    s.h = rc.bottom;
    s.rgb.assign(size_t(s.w) * size_t(s.h), 0);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.w;
    bi.bmiHeader.biHeight = -s.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, s.w, s.h, screen, s.x0, s.y0, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < s.rgb.size(); ++i)
        s.rgb[i] = p[i] & 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return s;
}

inline bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance)
            return false;
    }
    return true;
}

}  // namespace screenprobe
