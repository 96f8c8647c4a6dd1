// Decisions of the skinned buttons that need no window: which strip cell to draw, what a release does, and the
// outline each control id gets. The window classes only feed these with what Win32 tells them.
#pragma once

namespace skin {

enum class RegionKind { None, Ellipse, Rectangle, RoundRect, Polygon };

struct RegionPoint {
    int x, y;
};

struct RegionSpec {
    RegionKind kind = RegionKind::None;
    const RegionPoint* points = nullptr;  // polygons only
    int count = 0;
};

// The outline of button `id` in its own coordinates; RegionKind::None for ids that have no fixed shape.
RegionSpec ButtonRegion(int id);

// Cells in the strip of button `id`: 10 for the channel buttons, 8 for Sensor Information, else 7.
int ButtonCellCount(int id);

// The four direction buttons report their press and every release.
bool IsDirectionButton(int id);

// Cell of the strip for an owner-draw request. The pushed look wins over disabled, as the control reports it.
int ChooseButtonCell(bool selected, bool disabled, int state, bool hover);

// A release: whether the view hears of it (with wParam -1) and the state afterwards.
struct ReleaseResult {
    bool send;
    int state;
};
ReleaseResult ButtonRelease(int id, bool pressed, bool insideRegion, int state);

// The click toggle: state 0 becomes 1, every other state (1 and 2) becomes 0.
inline int ToggledState(int state) { return state == 0 ? 1 : 0; }

// Flash phases: -1 stops, 0 shows the normal cell again, anything else draws the flash cell.
constexpr int kFlashCell = 7;

}  // namespace skin
