/*
 * Works out pane geometry, states and header bytes from plain numbers, keeping nothing between
 * calls. A click runs through DecideSelection: PanePositionIndex turns the point into a position,
 * ChannelAtRank turns that into a displayed channel, and the masks settle the action. The caption,
 * frame colour and button functions all branch on PaneState values. The header builders write
 * single bytes, so struct padding and host byte order don't matter.
 */
#include "display/VideoBoardLogic.h"

#include "ViewVocabulary.h"

#include <cstdio>
#include <cstring>

bool PaneSizeForSplit(int split, int* width, int* height)
{
    switch (split) {
    case SPLIT_1:
        *width = 640;
        *height = 480;
        return true;
    case SPLIT_4:
        *width = 320;
        *height = 240;
        return true;
    case SPLIT_SLIDE:
    case SPLIT_16:
        *width = 160;
        *height = 120;
        return true;
    default:
        return false;
    }
}

namespace {
// Points beyond the final cell are clamped to it: with origin 4 and pitch 322, v = 325 gives cell
// 0, 326 gives 1, and 649 would give 2 but is held at last = 1.
int Cell(int v, int origin, int pitch, int last)
{
    if (pitch <= 0)
        return 0;
    int c = (v - origin) / pitch;  // truncates towards zero, so the margin counts as the first cell
    if (c < 0)
        c = 0;
    return c > last ? last : c;
}
}  // namespace

int PanePositionIndex(int split, int x, int y, int w, int h)
{
    switch (split) {
    case SPLIT_1:
    case SPLIT_SLIDE:
        return 0;
    case SPLIT_4:
        return Cell(x, 4, w + 2, 1) + 2 * Cell(y, 4, h + 2, 1);
    case SPLIT_16:
        // Positions count along the row first: with 160 x 120 pictures, point (330, 130) is column
        // 328 / 162 = 2 and row 128 / 122 = 1, so index 6.
        return Cell(x, 2, w + 2, 3) + 4 * Cell(y, 2, h + 2, 3);
    default:
        return -1;
    }
}

int ChannelAtRank(uint16_t mask, int n)
{
    if (n < 0)
        return -1;
    for (int ch = 0; ch < 16; ++ch) {
        if (!(mask & (1u << ch)))
            continue;
        // Only set bits use up n: mask 0x0015 with n = 1 passes channel 0 and returns channel 2.
        if (n-- == 0)
            return ch;
    }
    return -1;
}

PaneState ComputePaneState(bool remoteView, bool present, bool available, int siteState)
{
    if (!remoteView)
        return PANE_CONNECTED;
    if (!present)
        return PANE_ABSENT;
    if (siteState == PANE_CONNECTED && !available)
        return PANE_NOT_RECORDING;
    // A raw 3 or 4 also falls back to disconnected, because those two states come only from the
    // flags above.
    if (siteState < PANE_DISCONNECTED || siteState > PANE_CONNECTED)
        return PANE_DISCONNECTED;
    return static_cast<PaneState>(siteState);
}

std::string PaneCaption(PaneState state, const char* siteName, int dvrChannel)
{
    const char* name = siteName ? siteName : "";
    char text[96];
    switch (state) {
    case PANE_DISCONNECTED:
        // The name is cut at 31 bytes, so even the longest caption, with its channel number, fits
        // the buffer.
        std::snprintf(text, sizeof text, "%.31s\nDisconnect", name);
        break;
    case PANE_LOGIN:
        std::snprintf(text, sizeof text, "%.31s\nLogin", name);
        break;
    case PANE_NOT_RECORDING:
        std::snprintf(text, sizeof text, "%.31s[%d]\nNot Record", name, dvrChannel);
        break;
    case PANE_ABSENT:
        return "\nN/A";
    default:
        return "";
    }
    return text;
}

int32_t SelectionFrameColour(uint16_t state)
{
    switch (state) {
    case PANE_DISCONNECTED:
        return 0x0000FF;
    case PANE_LOGIN:
    case PANE_CONNECTED:
        return 0xFFFF00;
    case PANE_NOT_RECORDING:
        return 0x00FFFF;
    default:
        return -1;
    }
}

BoardRect CaptionRect(int x, int y, int w, int h)
{
    BoardRect r;
    r.left = x - 1;
    r.right = x + w + 1;
    r.bottom = y + h + 1;
    r.top = r.bottom - 35;
    return r;
}

SelectionOutline SelectionFrameOutline(int x, int y, int w, int h, bool slide)
{
    SelectionOutline o = {};
    int left = x - 1, top = y - 1, bottom = y + h + 1;
    // Slide frames four pictures with three 2-pixel gaps, plus one pixel: x = 2 and w = 160 give
    // right = 649, with separators at 163, 325 and 487.
    int right = slide ? x + 4 * w + 7 : x + w + 1;
    o.top = top;
    o.bottom = bottom;
    if (slide) {
        o.separators = 3;
        for (int k = 1; k <= 3; ++k)
            o.separatorX[k - 1] = left + k * (w + 2);
    }
    const int px[5] = {left - 1, right, right, left, left};
    const int py[5] = {top - 1, top, bottom, bottom, top};
    std::memcpy(o.pointX, px, sizeof px);
    std::memcpy(o.pointY, py, sizeof py);
    return o;
}

SelectionEnables EnablesForSelection(uint16_t state, int decoderKind, int loginParameter, bool running)
{
    SelectionEnables e;
    e.siteConnect = state == PANE_DISCONNECTED;
    e.setup = state == PANE_CONNECTED && decoderKind == 2 && loginParameter == 1;
    e.information = (state == PANE_CONNECTED || state == PANE_NOT_RECORDING) && loginParameter == 1;
    e.ptz = state == PANE_CONNECTED && loginParameter < 3 && running;
    return e;
}

SelectionChange DecideSelection(int split, int x, int y, int w, int h, uint16_t displayedMask, uint16_t presentMask,
                                uint16_t selectedChannel)
{
    int n = PanePositionIndex(split, x, y, w, h);
    int c = ChannelAtRank(displayedMask, n);
    // An unknown layout or an empty position arrives here as -1, which must be caught before the
    // shift.
    if (c < 0 || !(presentMask & (1u << c)))
        return {SELECT_NOTHING, -1};
    if (c == selectedChannel)
        return {SELECT_DESELECT, c};
    return {SELECT_CHANNEL, c};
}

namespace {
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

void BuildBmpFileHeader(uint32_t dibBytes, uint8_t out[kBmpFileHeaderBytes])
{
    std::memset(out, 0, kBmpFileHeaderBytes);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, kBmpFileHeaderBytes + dibBytes);
    // A 24-bit picture has no colour table, so its pixels start right after both headers, at byte
    // 54.
    Put32(out + 10, kBmpFileHeaderBytes + kBmpInfoHeaderBytes);
}

void BuildBmpInfoHeader(int32_t width, int32_t height, uint32_t imageBytes, uint8_t out[kBmpInfoHeaderBytes])
{
    std::memset(out, 0, kBmpInfoHeaderBytes);
    Put32(out, kBmpInfoHeaderBytes);
    Put32(out + 4, static_cast<uint32_t>(width));
    Put32(out + 8, static_cast<uint32_t>(height));
    Put16(out + 12, 1);
    Put16(out + 14, 24);
    Put32(out + 20, imageBytes);
}
