/*
 * Answers how a button looks and when it counts as clicked, from its control id and a few flags
 * alone. Strips share one layout, the disabled cell first and then three cells per state, and the
 * cell count and the cell choice must agree on it.
 */
#include "controls/SkinButtonLogic.h"

#include "ViewVocabulary.h"

namespace skin {
namespace {

constexpr RegionPoint k1Split[] = {{0, 30},  {6, 13},  {19, 0},  {36, 0},  {49, 13},
                                   {55, 30}, {42, 43}, {31, 39}, {22, 39}, {13, 43}};
constexpr RegionPoint k4Split[] = {{0, 12},  {12, 0},  {30, 6}, {42, 18}, {42, 36},
                                   {30, 48}, {12, 54}, {0, 42}, {4, 32},  {4, 22}};
constexpr RegionPoint kSlide[] = {{0, 13},  {13, 0},  {22, 4},  {31, 4},  {42, 0},
                                  {55, 13}, {49, 30}, {36, 43}, {19, 43}, {6, 30}};
constexpr RegionPoint k16Split[] = {{0, 18},  {10, 6},  {32, 0},  {44, 12}, {40, 22},
                                    {40, 32}, {44, 42}, {32, 54}, {10, 45}, {0, 30}};
constexpr RegionPoint kUp[] = {{-1, 11}, {12, 0}, {31, 0}, {44, 11}, {30, 20}, {24, 18}, {18, 18}, {12, 20}};
constexpr RegionPoint kDown[] = {{-1, 12}, {12, 0}, {18, 2}, {25, 2}, {31, 0}, {44, 12}, {31, 21}, {12, 21}};
constexpr RegionPoint kLeft[] = {{-1, 12}, {9, -1}, {20, 12}, {18, 18}, {18, 26}, {20, 32}, {9, 44}, {-1, 32}};
constexpr RegionPoint kRight[] = {{0, 12}, {11, -1}, {21, 12}, {21, 32}, {11, 44}, {0, 32}, {2, 26}, {2, 18}};

template <int N>
RegionSpec Polygon(const RegionPoint (&pts)[N])
{
    // N comes from the array itself, so a point added to a table is counted without another
    // change.
    return RegionSpec{RegionKind::Polygon, pts, N};
}

}  // namespace

RegionSpec ButtonRegion(int id)
{
    switch (id) {
    case ID_SPLIT_1:
        return Polygon(k1Split);
    case ID_SPLIT_4:
        return Polygon(k4Split);
    case ID_SLIDE:
        return Polygon(kSlide);
    case ID_SPLIT_16:
        return Polygon(k16Split);
    case ID_PTZ_UP:
        return Polygon(kUp);
    case ID_PTZ_DOWN:
        return Polygon(kDown);
    case ID_PTZ_LEFT:
        return Polygon(kLeft);
    case ID_PTZ_RIGHT:
        return Polygon(kRight);
    case ID_REMOTE_VIEW:
    case ID_REMOTE_PLAYBACK:
    case ID_LOCAL_PLAYBACK:
    case ID_PIN:
        return RegionSpec{RegionKind::Rectangle};
    case ID_SITE_CONNECT:
        return RegionSpec{RegionKind::RoundRect};
    default:
        break;
    }
    // The switch goes first, so an id with a shape of its own keeps it even inside one of these
    // ranges. As unsigned, a negative id turns into a very large number and matches none of them.
    const unsigned u = unsigned(id);
    if ((u >= ID_HELP && u <= ID_EXIT) || (u >= ID_CONFIGURATION && u <= ID_SENSOR_INFORMATION) ||
        (u >= ID_CHANNEL_1 && u <= ID_SELECT) || (u >= ID_LIVE_PLAY_PAUSE && u <= ID_FOCUS) || u == ID_PTZ_CENTER ||
        (u >= ID_FAST_BACKWARD && u <= IDC_FILE_LIST))
        return RegionSpec{RegionKind::Ellipse};
    return RegionSpec{};
}

int ButtonCellCount(int id)
{
    // One disabled cell plus three per state: 1 + 3 * 3 = 10 for three states, 1 + 3 * 2 = 7 for
    // two. The sensor button has an eighth cell, number 7, for the flash.
    if (id >= int(ID_CHANNEL_1) && id <= int(ID_CHANNEL_16))
        return 10;
    if (id == int(ID_SENSOR_INFORMATION))
        return 8;
    return 7;
}

bool IsDirectionButton(int id) { return id >= int(ID_PTZ_UP) && id <= int(ID_PTZ_RIGHT); }

int ChooseButtonCell(bool selected, bool disabled, int state, bool hover)
{
    // Pressed wins over disabled. State 0 uses cells 1, 2 and 3 for normal, hover and pressed;
    // state 1 uses 4, 5 and 6.
    if (selected)
        return 3 * (state + 1);
    if (disabled)
        return 0;
    return 3 * state + 1 + (hover ? 1 : 0);
}

ReleaseResult ButtonRelease(int id, bool pressed, bool insideRegion, int state)
{
    // A direction button reports its release even outside the shape, so what the press began gets
    // its end; other buttons need a press still in force and a release inside the shape.
    if ((pressed && insideRegion) || IsDirectionButton(id))
        return {true, ToggledState(state)};
    return {false, state};
}

}  // namespace skin
