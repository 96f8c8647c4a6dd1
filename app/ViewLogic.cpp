/*
 * Answers the view's questions by arithmetic on 16-bit masks, in which bit 0 is channel 1, and by
 * fixed tables. ChooseDisplayedMask picks the channels to show by way of the functions that walk
 * the masks, while SplitMessageForMask goes from a mask to a layout. kRows feeds both
 * ControlActionFor and ControlSetIds, so the ids and their actions stay in step. The only thing
 * kept between calls is the id list that BuildIds fills once.
 */
#include "app/ViewLogic.h"

#include "config/ConfigRecords.h"

uint16_t LowestChannel(uint16_t mask)
{
    // A number and its negative share only the lowest set bit: 0x0058 & 0xFFA8 is 0x0008.
    return (uint16_t)(mask & (uint16_t)(0u - mask));
}

int ChannelCount(uint16_t mask)
{
    int n = 0;
    for (; mask; mask &= (uint16_t)(mask - 1))
        ++n;
    return n;
}

uint16_t NextChannel(uint16_t displayed, uint16_t available)
{
    if (available == 0)
        return 0;
    uint16_t mask = displayed;
    // Seventeen steps reach every channel from any start, including an empty one.
    for (int i = 0; i < 17; ++i) {
        // The cast drops the bit that leaves the top, so 0x8000 becomes 0 and the walk restarts.
        // From 0x0004 with 0x0003 available, it runs up to 0x8000 and returns 0x0001.
        mask = (uint16_t)(mask << 1);
        if (mask == 0)
            mask = 0x0001;
        if (mask & available)
            return mask;
    }
    return 0;
}

uint16_t NextQuadGroup(uint16_t displayed, uint16_t available)
{
    if (available == 0)
        return 0;
    uint16_t mask = displayed;
    // An arbitrary start falls into the cycle within four steps; the cycle of five groups covers every channel.
    for (int i = 0; i < 10; ++i) {
        // 0x1111 needs its own test: shifted, it would give 0x1110 and not 0, and the walk would
        // not return to 0x000F.
        if (mask == 0x1111)
            mask = 0x000F;
        else {
            mask = (uint16_t)(mask << 4);
            if (mask == 0)
                mask = 0x1111;
        }
        if (mask & available)
            return mask;
    }
    return 0;
}

uint16_t FirstQuadGroup(uint16_t available)
{
    static const uint16_t kGroups[] = {0x000F, 0x00F0, 0x0F00, 0xF000};
    for (uint16_t group : kGroups)
        if (group & available)
            return group;
    return 0;
}

bool SplitHasChannels(SplitMode layout, uint16_t available, uint16_t present)
{
    return (layout == SPLIT_16 ? present : available) != 0;
}

uint16_t ChooseDisplayedMask(SplitMode layout, int currentSplit, uint16_t lParamMask, uint16_t displayed,
                             uint16_t available)
{
    // Choosing the current layout again moves on to the next channels, while a change of layout
    // starts from the first. A mask in the message comes before both and is not checked against
    // available.
    bool again = currentSplit == layout;
    switch (layout) {
    case SPLIT_1:
        if (lParamMask)
            return lParamMask;
        return again ? NextChannel(displayed, available) : LowestChannel(available);
    case SPLIT_4:
        if (lParamMask)
            return lParamMask;
        return again ? NextQuadGroup(displayed, available) : FirstQuadGroup(available);
    case SPLIT_SLIDE:
        return again ? NextChannel(displayed, available) : LowestChannel(available);
    case SPLIT_16:
        return lParamMask ? lParamMask : (uint16_t)0xFFFF;
    default:
        return 0;
    }
}

unsigned SplitMessageForMask(uint16_t mask)
{
    int n = ChannelCount(mask);
    if (n == 0)
        return 0;
    if (n == 1)
        return ID_SPLIT_1;
    if (n <= 4)
        return ID_SPLIT_4;
    return ID_SPLIT_16;
}

PanePoint PanePosition(SplitMode layout, int k)
{
    switch (layout) {
    case SPLIT_4:
        // k % 2 is the column and k / 2 the row: k = 3 lands at 326, 246.
        return {4 + 322 * (k % 2), 4 + 242 * (k / 2)};
    case SPLIT_SLIDE:
        return {2, 185};
    case SPLIT_16:
        return {2 + 162 * (k % 4), 2 + 122 * (k / 4)};
    case SPLIT_1:
    default:
        return {5, 5};
    }
}

uint16_t PtzCommandFor(int ptzMode, PtzDirection direction, bool released)
{
    // Tested before the mode, so a release gives the stop command even when the mode is out of
    // range.
    if (released)
        return PTZCMD_STOP;
    // The rows are the camera modes and the columns follow PtzDirection. The cells with a command
    // must agree with the buttons that DirectionButtonsEnabled turns on.
    static const uint16_t kPressed[3][4] = {
        {PTZCMD_UP, PTZCMD_DOWN, PTZCMD_LEFT, PTZCMD_RIGHT},
        {PTZCMD_ZOOM_UP, PTZCMD_ZOOM_DOWN, PTZCMD_NONE, PTZCMD_NONE},
        {PTZCMD_NONE, PTZCMD_NONE, PTZCMD_FOCUS_LEFT, PTZCMD_FOCUS_RIGHT},
    };
    if (ptzMode < 0 || ptzMode > 2 || direction < PTZ_UP || direction > PTZ_RIGHT)
        return PTZCMD_NONE;
    return kPressed[ptzMode][direction];
}

unsigned DirectionButtonsEnabled(int ptzMode)
{
    switch (ptzMode) {
    case PTZ_PAN_TILT:
        return 0xF;
    case PTZ_ZOOM:
        return (1u << PTZ_UP) | (1u << PTZ_DOWN);
    case PTZ_FOCUS:
        return (1u << PTZ_LEFT) | (1u << PTZ_RIGHT);
    default:
        return 0;
    }
}

namespace {

struct ControlRow {
    unsigned first, last;
    ControlAction action[4];  // idle, live, remote playback, local playback
};

constexpr ControlAction U = CTRL_UNTOUCHED, X = CTRL_UNCHECK, D = CTRL_DISABLE, B = CTRL_FOLLOW;

// A row covers every id from first to last, and the first row that matches wins. Together the
// ranges must fit the 80 places in BuildIds, which does not check that limit.
const ControlRow kRows[] = {
    {ID_REMOTE_VIEW, ID_LOCAL_PLAYBACK, {X, U, U, U}},
    {ID_SPLIT_1, ID_SPLIT_16, {D, B, B, B}},
    {ID_IMAGE_SAVE, ID_IMAGE_PRINT, {D, U, U, U}},
    {ID_SITE_CONNECT, ID_SITE_CONNECT, {D, U, U, U}},
    {ID_LIVE_PLAY_PAUSE, ID_LIVE_PLAY_PAUSE, {D, B, U, U}},
    {IDC_SETUP, ID_PTZ_CENTER, {D, D, U, U}},
    {ID_TIME_SLIDER, ID_TIME_SLIDER, {D, U, B, B}},
    {ID_FAST_BACKWARD, ID_STOP, {D, U, B, B}},
    {ID_DOWNLOAD, ID_DOWNLOAD, {D, U, B, B}},
    {ID_DIGITAL_SIGNATURE, ID_DIGITAL_SIGNATURE, {D, U, D, D}},
    {IDC_FILE_LIST, IDC_FILE_LIST, {D, U, U, U}},
    {ID_CHANNEL_1, ID_CHANNEL_16, {D, U, U, U}},
};

const unsigned* BuildIds(int* pCount)
{
    static unsigned ids[80];
    static int count = 0;
    // count is zero only until the list is built, so later calls return the same static array,
    // which the caller must not free.
    if (count == 0)
        for (const ControlRow& row : kRows)
            for (unsigned id = row.first; id <= row.last; ++id)
                ids[count++] = id;
    *pCount = count;
    return ids;
}

}  // namespace

ControlAction ControlActionFor(ControlSet set, unsigned id)
{
    // set becomes the column index into action, so other values are turned away first.
    if (set < SET_IDLE || set > SET_LOCAL_PLAYBACK)
        return CTRL_UNTOUCHED;
    for (const ControlRow& row : kRows)
        if (id >= row.first && id <= row.last)
            return row.action[set];
    return CTRL_UNTOUCHED;
}

const unsigned* ControlSetIds(int* pCount)
{
    return BuildIds(pCount);
}

bool ModeButtonSwitches(int currentMode, int buttonMode)
{
    return !(buttonMode == MODE_LOCAL_PLAYBACK && currentMode == MODE_LOCAL_PLAYBACK);
}

int ModeButtonCheckedBeforeSwitch(int currentMode)
{
    return currentMode >= 0 && currentMode <= 2 ? currentMode : -1;
}

bool PasswordPromptNeeded(bool passwordSet, uint32_t promptFlags, uint32_t flag)
{
    // Without a password set nothing is asked, whatever the flags say.
    return passwordSet && (promptFlags & flag) != 0;
}

bool CommandLineStartChecksLogin(uint32_t promptFlags)
{
    return (promptFlags & PROMPT_START) == 0;
}
