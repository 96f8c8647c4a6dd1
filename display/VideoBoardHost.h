// What the picture area, the full-screen window and the print-contents dialog need of the main view, which
// display/ cannot name: the view's mode, layout, masks and selection, its panes and the sites that show them,
// the buttons and the information panel a selection changes, and the print parameters. The main view hands
// itself in when it makes each of them; the calls happen inside the display's own handlers and drawing.
#pragma once
#include <windows.h>

#include <cstdint>

#include "display/VideoBoardLogic.h"
#include "framework/String.h"

class CChannelPane;

// The view's state as the picture area reads it, at the moment of the call.
struct BoardState {
    int mode;                  // ViewMode
    int split;                 // SplitMode
    int ptzMode;               // PtzMode
    bool running;              // live video streams (Remote View) or the playback steps run
    uint16_t displayedMask;    // bit c: channel c + 1 is shown in a pane
    uint16_t presentMask;      // bit c: channel c + 1 exists in the login or the file
    uint16_t availableMask;    // bit c: channel c + 1 can be shown now
    uint16_t selectedChannel;  // the selected pane's channel 0-15, kNoChannel for none
};

// What the picture area needs of the site that shows a pane's channel.
struct PaneSiteInfo {
    int state;         // site state; 0 (idle) without a site
    const char* name;  // the site record's name ("" without one); valid until the sessions change
    int dvrChannel;    // recorder channel + 1 from the login record's entry of the pane
    int decoderKind;
    int loginParameter;
};

// The print-contents dialog's choices, which the printed page is made of.
struct PrintParameters {
    CString title, subject;
    CString memo[5];
    bool currentChannels;  // every displayed channel as the board shows them; else one channel
    bool enlarge;          // that one channel at 640 x 480
};

// The picture area's view of the main view.
class IVideoBoardHost {
public:
    virtual BoardState State() const = 0;
    // The operator selected a pane (0-15) or none (kNoChannel).
    virtual void SetSelectedChannel(uint16_t channel) = 0;
    // Channel 0-15's pane.
    virtual CChannelPane& Pane(int channel) = 0;
    // The site showing a channel's pane; by default none (idle, no name).
    virtual PaneSiteInfo PaneSite(uint16_t channel) const
    {
        (void)channel;
        return {0, "", 0, 0, 0};
    }
    // A click on the view's control with this id, as its control message (wParam -1) sent to the view and handled
    // when the call returns; by default nothing.
    virtual void ClickControl(unsigned id) { (void)id; }
    // The Remote View buttons a selection decides; null: the reset's set, which leaves Site Connect alone. By
    // default there are none.
    virtual void SetSelectionButtons(const SelectionEnables* enables) { (void)enables; }
    // The information panel's site line (line 2): the open recording's site name (localPlayback) or the login's
    // name; or any text. By default there is no panel.
    virtual void SetInfoSiteLine(bool localPlayback) { (void)localPlayback; }
    virtual void SetInfoLine(int line, const char* text) { (void)line, (void)text; }
    // The window that owns the board's message boxes; by default none.
    virtual HWND MessageOwner() const { return nullptr; }
    // The full-screen window while full screen is on, where every picture goes instead; by default none.
    virtual HWND FullScreenWindow() const { return nullptr; }

    // The printed page: what the print-contents dialog chose, and the information panel's line and font
    // character set.
    virtual PrintParameters PrintSettings() const = 0;
    virtual CString InfoLine(int line) const
    {
        (void)line;
        return CString();
    }
    virtual uint8_t InfoCharset() const { return DEFAULT_CHARSET; }

protected:
    ~IVideoBoardHost() = default;
};

// The full-screen window's view of the main view.
class IFullScreenHost {
public:
    // The mode and the displayed channels a repaint draws.
    virtual BoardState State() const = 0;
    // Channel 0-15's picture drawn now; while full screen is on it goes to the full-screen window.
    virtual void DrawChannelPicture(int channel) = 0;
    // A leave key: full screen ends, and the full-screen window is destroyed before the call returns.
    virtual void LeaveFullScreen() = 0;
    // A split key: the split control message (ID_SPLIT_1 to ID_SPLIT_16) sent to the view with wParam and
    // lParam 0, handled when the call returns.
    virtual void SendSplitKey(unsigned id) = 0;

protected:
    ~IFullScreenHost() = default;
};

// The print-contents dialog's view of the main view.
class IPrintContentsHost {
public:
    // The layout and the selection the dialog's first choices follow.
    virtual BoardState State() const = 0;
    // Print or Preview closed the dialog with these choices; Cancel hands on nothing.
    virtual void SetPrintSettings(const PrintParameters& settings) = 0;

protected:
    ~IPrintContentsHost() = default;
};
