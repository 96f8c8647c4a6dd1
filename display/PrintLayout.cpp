/*
 * Computes the printed report page and the print dialog's choice states from plain values.
 * PrintScaleForDpi gives the scale, and LayoutPrintPage and LayoutPrintPictures multiply fixed
 * page units by it to get device points. The choice functions take a state by value and return the
 * next one, so nothing is kept between calls.
 */
#include "display/PrintLayout.h"

#include "ViewVocabulary.h"

namespace {

// Converts page units to device points. At 300 dpi the scale is 3, so At(104, 150) gives (312,
// 450).
struct Units {
    PrintScale s;
    PrintPoint At(int x, int y) const { return {x * s.sx, y * s.sy}; }
    PrintRect Box(int l, int t, int r, int b) const { return {l * s.sx, t * s.sy, r * s.sx, b * s.sy}; }
    // A picture at unit point (x, y), w x h units.
    PrintRect Picture(int x, int y, int w, int h) const { return {x * s.sx, y * s.sy, (x + w) * s.sx, (y + h) * s.sy}; }
};

}  // namespace

PrintScale PrintScaleForDpi(int dpiX, int dpiY)
{
    PrintScale s = {dpiX / 100, dpiY / 100};
    if (s.sx < 1)
        s.sx = 1;
    if (s.sy < 1)
        s.sy = 1;
    return s;
}

PrintPageLayout LayoutPrintPage(PrintScale scale, PrintRect r)
{
    const Units u{scale};
    PrintPageLayout p = {};
    p.title = {r.left, 50 * scale.sy, r.right, 100 * scale.sy};
    for (int i = 0; i < 3; ++i) {
        // Bullets are 14 units square and start 3 units below their label's top; the three rows
        // are 40 units apart.
        p.bullets[i] = u.Box(80, 153 + 40 * i, 94, 167 + 40 * i);
        p.labels[i] = u.At(104, 150 + 40 * i);
        p.values[i] = u.At(230, 150 + 40 * i);
    }
    p.memoBox = u.Box(60, 840, 720, 1080);
    p.memoCorner = u.At(20, 20);
    p.memoLabel = u.At(80, 830);
    for (int i = 0; i < 5; ++i)
        p.memoLines[i] = u.At(100, 880 + 40 * i);
    // The footer hangs from the bottom of the printable page, while the memo box and the rows
    // above have fixed distances from the top.
    p.footerLineFrom = {r.left, r.bottom - 20 * scale.sy};
    p.footerLineTo = {r.right, r.bottom - 20 * scale.sy};
    p.footer = {r.left, r.bottom - 17 * scale.sy, 720 * scale.sx, r.bottom};
    p.titleFontHeight = 40 * scale.sx;
    p.textFontHeight = 20 * scale.sx;
    p.footerFontHeight = 12 * scale.sx;
    p.boxPenWidth = 10 * scale.sx;
    p.memoPenWidth = 2 * scale.sx;
    return p;
}

int PrintedChannel(uint16_t selectedChannel, uint16_t displayedMask)
{
    if (selectedChannel < 16)
        return selectedChannel;
    for (int ch = 0; ch < 16; ++ch)
        if (displayedMask & (1u << ch))
            return ch;
    return -1;
}

PrintPictureLayout LayoutPrintPictures(const PrintPictureInput& in, PrintScale scale)
{
    const Units u{scale};
    PrintPictureLayout out = {};
    // Tested before the layout, so Current Channels wins over both Slide and Enlarge.
    if (in.currentChannels) {
        // The board's layout again, one board pixel to one unit, inside the box.
        out.box = u.Box(60, 280, 720, 780);
        for (int ch = 0; ch < 16; ++ch) {
            if (!(in.displayedMask & (1u << ch)))
                continue;
            // Board position (0, 0) lands at unit (65, 285), 5 units inside the box's corner.
            out.pictures[out.count++] = {
                ch, -1, u.Picture(in.boardX[ch] + 65, in.boardY[ch] + 285, in.paneWidth, in.paneHeight)};
        }
        return out;
    }
    const int c = PrintedChannel(in.selectedChannel, in.displayedMask);
    if (in.split == SPLIT_SLIDE) {
        out.box = u.Box(60, 460, 720, 594);
        // With no channel to print the box is still returned, with a count of 0.
        if (c < 0)
            return out;
        // The ring slot names the next picture to be overwritten, so the oldest comes first, on the left.
        const int first = ((in.ringSlot[c] % 4) + 4) % 4;
        for (int k = 0; k < 4; ++k)
            out.pictures[out.count++] = {c, (first + k) % 4, u.Picture(67 + 162 * k, 467, 160, 120)};
    } else if (in.enlarge) {
        out.box = u.Box(60, 280, 720, 780);
        if (c >= 0)
            out.pictures[out.count++] = {c, -1, u.Picture(70, 290, 640, 480)};
    } else {
        out.box = u.Box(225, 395, 565, 655);
        if (c >= 0)
            out.pictures[out.count++] = {c, -1, u.Picture(235, 405, 320, 240)};
    }
    return out;
}

PrintChoiceState InitialPrintChoices(int split, uint16_t selectedChannel, int savedCurrentChannels, bool savedEnlarge)
{
    PrintChoiceState s = {};
    s.enlargeChecked = savedEnlarge;
    // Neither radio is enabled or checked for a single pane or for Slide.
    if (split == SPLIT_1) {
        s.enlargeEnabled = true;
    } else if (split == SPLIT_SLIDE) {
        s.enlargeEnabled = false;
    } else if (selectedChannel >= 16) {
        // Without a selected channel, Current Channels is the only choice, whatever was saved.
        s.currentEnabled = true;
        s.currentChecked = true;
    } else {
        s.selectedEnabled = s.currentEnabled = true;
        s.currentChecked = savedCurrentChannels == 1;
        s.selectedChecked = savedCurrentChannels == 0;
        // Enlarge applies to one picture, so it is enabled only while Current Channels is
        // unchecked. Its tick survives being disabled.
        s.enlargeEnabled = !s.currentChecked;
    }
    return s;
}

PrintChoiceState ClickPrintChoice(PrintChoiceState s, bool current)
{
    s.currentChecked = current;
    s.selectedChecked = !current;
    s.enlargeEnabled = !current;
    return s;
}

bool PrintsCurrentChannels(const PrintChoiceState& s) { return s.currentEnabled && s.currentChecked; }
