// The printed page and the print-contents dialog's choices, without windows: where each element of the report
// page goes in device points, which pictures go into the picture box, and which of the dialog's radios and
// Enlarge box are checked and enabled.
#pragma once

#include <cstdint>

struct PrintRect {
    int left, top, right, bottom;
    bool operator==(const PrintRect&) const = default;
};

struct PrintPoint {
    int x, y;
    bool operator==(const PrintPoint&) const = default;
};

// Page units of about a hundredth of an inch: device points per unit across and down.
struct PrintScale {
    int sx, sy;
};
// dots per inch / 100, rounded down; a printer below 100 dpi still gets one dot per unit, so that the page
// shrinks instead of collapsing into a point.
PrintScale PrintScaleForDpi(int dpiX, int dpiY);

// The report page in device points, drawRect being the printable page (CPrintInfo::m_rectDraw).
struct PrintPageLayout {
    PrintRect title;        // DrawText, centred
    PrintRect bullets[3];   // ellipses
    PrintPoint labels[3];   // "Subject", "Printed Time", "Information"
    PrintPoint values[3];   // ": ..." after each label
    PrintRect memoBox;      // rounded rectangle
    PrintPoint memoCorner;  // its corner ellipse
    PrintPoint memoLabel;   // "MEMO", over the box's top edge
    PrintPoint memoLines[5];
    PrintPoint footerLineFrom, footerLineTo;
    PrintRect footer;  // DrawText, right-aligned
    int titleFontHeight, textFontHeight, footerFontHeight;
    int boxPenWidth, memoPenWidth;
};
PrintPageLayout LayoutPrintPage(PrintScale scale, PrintRect drawRect);

// What the picture box shows, from the view's print parameters and the picture area's state.
struct PrintPictureInput {
    int split;             // SplitMode
    bool currentChannels;  // every displayed channel in the board's layout
    bool enlarge;
    uint16_t displayedMask;
    uint16_t selectedChannel;    // 0xFFFF for none
    int paneWidth, paneHeight;   // the board's current pane size
    int boardX[16], boardY[16];  // each pane's position on the board
    int ringSlot[16];            // each pane's next ring slot (Slide)
};

struct PrintPicture {
    int channel;
    int slot;        // Slide: the ring slot (0-3) to copy; -1: the ring's start
    PrintRect dest;  // device points
};

struct PrintPictureLayout {
    PrintRect box;  // device points
    int count;
    PrintPicture pictures[16];
};
PrintPictureLayout LayoutPrintPictures(const PrintPictureInput& in, PrintScale scale);

// The single channel printed when not every current channel is: the selected one, else the lowest displayed
// one; -1 when there is neither.
int PrintedChannel(uint16_t selectedChannel, uint16_t displayedMask);

// The print-contents dialog's radios and Enlarge box.
struct PrintChoiceState {
    bool selectedEnabled, selectedChecked;
    bool currentEnabled, currentChecked;
    bool enlargeEnabled, enlargeChecked;
    bool operator==(const PrintChoiceState&) const = default;
};
// At opening, by the layout, the selection and the saved choices (PrintCh: 1 Current Channels, 0 Selected
// Channel; PrintSz: Enlarge).
PrintChoiceState InitialPrintChoices(int split, uint16_t selectedChannel, int savedCurrentChannels, bool savedEnlarge);
// A click on Selected Channel (current = false) or Current Channels (current = true).
PrintChoiceState ClickPrintChoice(PrintChoiceState state, bool current);
// What the view prints: Current Channels only counts while its button is enabled.
bool PrintsCurrentChannels(const PrintChoiceState& state);
