// DrawDib draws the panes' bottom-up 24-bit pictures into a window, and the window gives the same pixels back.
#include "probe_common.h"

#include <vfw.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills a 24-bit picture with a position-dependent pattern, draws it through DrawDib into a
// visible topmost popup, copies the window back through a memory bitmap and counts the bytes that
// differ. One header describes both the source and the readback, so the two buffers share a layout
// and can be compared byte by byte.
constexpr int W = 64, H = 48;

// The three weights differ, so a flip, a shift or a swapped colour channel changes bytes. For
// example x=63, y=47, c=2 gives 252+235+160=647, which the mask cuts to 135.
uint8_t Channel(int x, int y, int c) { return static_cast<uint8_t>((x * 4 + y * 5 + c * 80) & 0xFF); }

TEST(DrawDibProbe, BottomUpDibRoundTripsThroughAWindow)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ProbeDrawDib";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr,
                                nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    UpdateWindow(hwnd);
    // The condition is never true, so this just dispatches messages for about 300 ms and lets the
    // window appear before it is drawn on.
    PumpUntil([] { return false; }, 300);

    BITMAPINFOHEADER bih = {};
    bih.biSize = sizeof bih;
    bih.biWidth = W;
    bih.biHeight = H;  // bottom-up
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes. Here 64*3=192 needs no padding, while a width
    // of 63 would go from 189 to 192.
    const int stride = (W * 3 + 3) & ~3;
    std::vector<uint8_t> bits(stride * H);
    // Row 0 of the buffer is the bottom row on screen.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                bits[(H - 1 - y) * stride + x * 3 + c] = Channel(x, y, c);

    HDRAWDIB hdd = DrawDibOpen();
    ASSERT_NE(hdd, nullptr);
    HDC dc = GetDC(hwnd);
    ASSERT_TRUE(DrawDibDraw(hdd, dc, 0, 0, W, H, &bih, bits.data(), 0, 0, W, H, 0));
    GdiFlush();

    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, W, H);
    HGDIOBJ old = SelectObject(mem, bmp);
    ASSERT_TRUE(BitBlt(mem, 0, 0, W, H, dc, 0, 0, SRCCOPY));
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // first.
    SelectObject(mem, old);

    BITMAPINFO bi = {};
    bi.bmiHeader = bih;
    std::vector<uint8_t> back(stride * H, 0);
    ASSERT_EQ(GetDIBits(mem, bmp, 0, H, back.data(), &bi, DIB_RGB_COLORS), H);
    int wrong = 0;
    for (size_t i = 0; i < back.size(); ++i)
        wrong += back[i] != bits[i];
    EXPECT_EQ(wrong, 0) << "pixels differ after drawing and reading back";

    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, dc);
    DrawDibClose(hdd);
    DestroyWindow(hwnd);
}

}  // namespace
