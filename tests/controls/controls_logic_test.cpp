#include <gtest/gtest.h>

#include <string>

#include "controls/HexPairLogic.h"
#include "controls/InfoBoardLogic.h"
#include "controls/SkinButtonLogic.h"
#include "controls/SkinSliderLogic.h"

using namespace skin;

TEST(SkinButtonCell, ChoosesByPushedDisabledStateAndHover)
{
    struct Case {
        bool selected, disabled;
        int state;
        bool hover;
        int cell;
    } cases[] = {
        {false, true, 0, false, 0},  {false, true, 1, true, 0},  {false, true, 2, false, 0},  // disabled: any state
        {false, false, 0, false, 1}, {false, false, 0, true, 2}, {true, false, 0, true, 3},
        {false, false, 1, false, 4}, {false, false, 1, true, 5}, {true, false, 1, false, 6},
        {false, false, 2, false, 7}, {false, false, 2, true, 8}, {true, false, 2, false, 9},
        {true, true, 1, false, 6},  // the pushed look comes before the disabled one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseButtonCell(c.selected, c.disabled, c.state, c.hover), c.cell)
            << "selected " << c.selected << " disabled " << c.disabled << " state " << c.state << " hover " << c.hover;
}

TEST(SkinButtonCell, StripsHaveTheirCellCountsAndTheFlashCellExistsOnlyOnSensor)
{
    EXPECT_EQ(ButtonCellCount(3021), 10);
    EXPECT_EQ(ButtonCellCount(3036), 10);
    EXPECT_EQ(ButtonCellCount(3016), 8);
    EXPECT_GT(ButtonCellCount(3016), kFlashCell);
    for (int id : {3005, 3007, 3017, 3037, 3038, 3107, 3111, 3204, 3214})
        EXPECT_EQ(ButtonCellCount(id), 7) << id;
}

TEST(SkinButtonRelease, SendsOnlyForAClickInsideExceptDirectionButtons)
{
    struct Case {
        int id;
        bool pressed, inside;
        int state;
        bool send;
        int after;
    } cases[] = {
        {3005, true, true, 0, true, 1},   {3005, true, true, 1, true, 0},
        {3021, true, true, 2, true, 0},    // a click in state 2 leaves 0
        {3005, true, false, 0, false, 0},  // pressed inside, released outside: nothing
        {3021, true, false, 2, false, 2}, {3005, false, true, 1, false, 1},  // no press on this button
        {3107, true, true, 0, true, 1},   {3108, true, false, 1, true, 0},   // direction buttons: every release
        {3109, false, false, 0, true, 1}, {3110, true, false, 0, true, 1},
        {3111, true, false, 0, false, 0},  // the centre of the cross is an ordinary button
    };
    for (const Case& c : cases) {
        const ReleaseResult r = ButtonRelease(c.id, c.pressed, c.inside, c.state);
        EXPECT_EQ(r.send, c.send) << c.id << " pressed " << c.pressed << " inside " << c.inside;
        EXPECT_EQ(r.state, c.after) << c.id << " pressed " << c.pressed << " inside " << c.inside;
    }
    for (int id = 3100; id <= 3112; ++id)
        EXPECT_EQ(IsDirectionButton(id), id >= 3107 && id <= 3110) << id;
}

TEST(SkinButtonRegion, ShapesFollowTheControlId)
{
    struct Case {
        int id;
        RegionKind kind;
        int points;
    } cases[] = {
        {3005, RegionKind::Ellipse, 0},   {3016, RegionKind::Ellipse, 0},   {3021, RegionKind::Ellipse, 0},
        {3037, RegionKind::Ellipse, 0},   {3111, RegionKind::Ellipse, 0},   {3214, RegionKind::Ellipse, 0},
        {3008, RegionKind::Rectangle, 0}, {3042, RegionKind::Rectangle, 0}, {3017, RegionKind::RoundRect, 0},
        {3038, RegionKind::Polygon, 10},  {3041, RegionKind::Polygon, 10},  {3107, RegionKind::Polygon, 8},
        {3110, RegionKind::Polygon, 8},   {3018, RegionKind::None, 0},      {3112, RegionKind::None, 0},
        {3201, RegionKind::None, 0},      {3203, RegionKind::None, 0},      {3215, RegionKind::None, 0},
    };
    for (const Case& c : cases) {
        const RegionSpec r = ButtonRegion(c.id);
        EXPECT_EQ(r.kind, c.kind) << c.id;
        EXPECT_EQ(r.count, c.points) << c.id;
    }
    const RegionSpec up = ButtonRegion(3107);
    EXPECT_EQ(up.points[0].x, -1);
    EXPECT_EQ(up.points[7].y, 20);
}

TEST(SkinSlider, ThumbAndClickArithmetic)
{
    const int L = SliderTrackLength(307);
    ASSERT_EQ(L, 280);
    EXPECT_EQ(SliderThumbLeft(80, 0, 159, L), 140);
    EXPECT_EQ(SliderThumbLeft(0, 0, 159, L), 0);
    EXPECT_EQ(SliderThumbLeft(159, 0, 159, L), 280);
    EXPECT_EQ(SliderPosFromX(13, 0, 159, L), 0);
    EXPECT_EQ(SliderPosFromX(153, 0, 159, L), 79);  // 140 * 159 / 280 = 79.5, truncated
    EXPECT_EQ(SliderPosFromX(293, 0, 159, L), 159);
    EXPECT_EQ(SliderThumbLeft(95, 0, 190, SliderTrackLength(127)), 50);
}

TEST(SkinSlider, EmptyRangeKeepsTheThumbAtTheStartAndClicksAtMin)
{
    EXPECT_EQ(SliderThumbLeft(0, 0, 0, 280), 0);
    EXPECT_EQ(SliderThumbLeft(5, 5, 5, 280), 0);
    EXPECT_EQ(SliderPosFromX(200, 0, 0, 280), 0);
    EXPECT_EQ(SliderPosFromX(200, 7, 7, 280), 7);
    EXPECT_EQ(SliderDragPos(150, 10, 0, 0, 280), 0);
    EXPECT_EQ(SliderSelectionPx(0, 0, 280), 14);
    EXPECT_EQ(SliderSelectionPx(10, 0, 280), 14);
    EXPECT_EQ(SliderPosFromX(200, 0, 159, 0), 0);  // a control narrower than its thumb
}

TEST(SkinSlider, DragClampsToTheRangeEnds)
{
    struct Case {
        int x, grab, pos;
    } cases[] = {
        {5, 10, 0},                    // left of the track: exactly the minimum
        {-40, 0, 0},   {400, 3, 159},  // right of the track: exactly the maximum
        {290, 9, 159},                 // d = 281 > L
        {289, 9, 156},                 // d = 280: still the formula, 276 * 159 / 280
        {153, 13, 79},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SliderDragPos(c.x, c.grab, 0, 159, 280), c.pos) << c.x << " " << c.grab;
}

TEST(SkinSlider, SelectionPixelsClampAndThumbHit)
{
    EXPECT_EQ(SliderSelectionPx(0, 159, 280), 14);
    EXPECT_EQ(SliderSelectionPx(159, 159, 280), 294);
    EXPECT_EQ(SliderSelectionPx(40, 159, 280), 84);  // 280*40/159 = 70.4
    EXPECT_EQ(SliderClamp(3, true, 10, 20), 10);
    EXPECT_EQ(SliderClamp(30, true, 10, 20), 20);
    EXPECT_EQ(SliderClamp(15, true, 10, 20), 15);
    EXPECT_EQ(SliderClamp(3, false, 10, 20), 3);
    EXPECT_FALSE(SliderHitsThumb(140, 140));  // strictly inside only
    EXPECT_TRUE(SliderHitsThumb(141, 140));
    EXPECT_TRUE(SliderHitsThumb(166, 140));
    EXPECT_FALSE(SliderHitsThumb(167, 140));
    EXPECT_EQ(SliderThumbCell(false, true, true), 0);
    EXPECT_EQ(SliderThumbCell(true, true, true), 3);
    EXPECT_EQ(SliderThumbCell(true, false, true), 2);
    EXPECT_EQ(SliderThumbCell(true, false, false), 1);
}

namespace {
std::string Describe(const std::vector<TrackCopy>& copies)
{
    std::string s;
    for (const TrackCopy& c : copies)
        s += "r" + std::to_string(c.row) + "@" + std::to_string(c.x) + "+" + std::to_string(c.width) + " ";
    return s;
}
}  // namespace

TEST(SkinSlider, TrackCopiesCoverTheControlOnceAroundTheThumb)
{
    // No selection: plain right of the thumb, the band left of it.
    EXPECT_EQ(Describe(SliderTrackCopies(307, 140, 0, 0)), "r0@167+140 r1@0+140 ");
    // A selection around the thumb: plain outside it, bands inside.
    EXPECT_EQ(Describe(SliderTrackCopies(307, 140, 50, 250)), "r0@0+50 r0@251+56 r2@167+84 r1@50+90 ");
    // Thumb left of the selection: plain up to the thumb, plain from its right edge on (B not beyond it).
    EXPECT_EQ(Describe(SliderTrackCopies(307, 0, 14, 14)), "r0@27+280 ");
    // Thumb at the right end.
    EXPECT_EQ(Describe(SliderTrackCopies(307, 280, 0, 0)), "r1@0+280 ");
}

TEST(PercentBar, TextAndSplit)
{
    EXPECT_EQ(PercentText(45), "45%");
    EXPECT_EQ(PercentText(100), "100%");
    EXPECT_EQ(PercentText(0), "0%");
    EXPECT_EQ(PercentSplit(0, 200, 45), 90);
    EXPECT_EQ(PercentSplit(0, 199, 50), 99);
    EXPECT_EQ(PercentSplit(0, 200, 100), 200);
    EXPECT_EQ(PercentSplit(0, 200, 0), 0);
}

TEST(InfoBoardRate, FormulaAndDecay)
{
    EXPECT_EQ(RxRateKbps(1500000), 1600u);
    EXPECT_EQ(RxDecay(1500000), 500000u);
    EXPECT_EQ(RxRateLine(1500000), "Rx :  1600kbps");
    EXPECT_EQ(RxRateLine(0), "Rx :     0kbps");
    EXPECT_EQ(RxRateKbps(937), 0u);
    EXPECT_EQ(RxRateKbps(938), 1u);
    EXPECT_EQ(RxDecay(2), 0u);
    // Unsigned 32-bit: the product wraps as the counter is kept.
    EXPECT_EQ(RxRateKbps(0x20000000u), (0x20000000u * 16u) / 15000u);
    // A steady 100,000 bytes a second settles at 750,000 in the counter and shows 800 kbit/s.
    uint32_t counter = 0, shown = 0;
    for (int tick = 0; tick < 40; ++tick) {
        counter += 500000;
        shown = RxRateKbps(counter);
        counter = RxDecay(counter);
    }
    EXPECT_NEAR(static_cast<double>(shown), 800.0, 1.0);
}

TEST(InfoBoardClock, RepaintAndBlinkDecisions)
{
    struct Case {
        bool blink;
        int oldDay, newDay, second;
        ClockRepaint repaint;
    } cases[] = {
        {false, 31, 1, 0, ClockRepaint::None},      {true, 31, 1, 0, ClockRepaint::BothLines},
        {true, 31, 1, 17, ClockRepaint::BothLines}, {true, 5, 5, 0, ClockRepaint::TimeLine},
        {true, 5, 5, 1, ClockRepaint::Seconds},     {true, 5, 5, 59, ClockRepaint::Seconds},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockTickRepaint(c.blink, c.oldDay, c.newDay, c.second), c.repaint)
            << c.blink << " " << c.oldDay << "->" << c.newDay << " s" << c.second;

    // Blink phases alternate from 1; with alarms the button follows the new phase, beeping every tick with Beep.
    int blink = 1;
    int phases[4];
    for (int& p : phases)
        p = blink = NextBlink(blink);
    EXPECT_EQ(phases[0], 0);
    EXPECT_EQ(phases[1], 1);
    EXPECT_EQ(phases[2], 0);
    EXPECT_EQ(phases[3], 1);

    AlarmTick a = ClockTickAlarm(0x0004, true, 1);
    EXPECT_TRUE(a.flash);
    EXPECT_EQ(a.flashPhase, 1);
    EXPECT_TRUE(a.beep);
    a = ClockTickAlarm(0x0004, false, 0);
    EXPECT_TRUE(a.flash);
    EXPECT_EQ(a.flashPhase, 0);
    EXPECT_FALSE(a.beep);
    a = ClockTickAlarm(0, true, 1);
    EXPECT_FALSE(a.flash);
    EXPECT_FALSE(a.beep);
}

namespace {
struct Typed {
    std::string text;
    int caret;
};
Typed Type(std::string text, int caret, const std::string& keys)
{
    for (char k : keys) {
        const unsigned ch = k == '\b' ? 8u : static_cast<unsigned char>(k);
        caret = HexPairApply(HexPairOnChar(ch, caret, static_cast<int>(text.size())), text, caret);
    }
    return {text, caret};
}
}  // namespace

TEST(HexPairEdit, KeyRules)
{
    struct Case {
        const char* start;
        int caret;
        const char* keys;
        const char* text;
        int after;
    } cases[] = {
        {"", 0, "1a2B3c", "1a-2B-3c", 8},  // six digits give the three pairs
        {"", 0, "ABC", "AB-C", 4},         // three digits: first pair, dash, third digit
        {"", 0, "G", "", 0},               // beyond f: nothing
        {"", 0, "x", "", 0},
        {"12-34-56", 0, "g", "12-34-56", 0},
        {"12-34-56", 8, "7", "12-34-56", 8},  // full: any key but backspace changes nothing
        {"12-34-56", 8, "\b", "12-34-50", 7},
        {"12-34-56", 6, "\b", "12-30-56", 4},  // behind the second dash: the fourth digit, dash kept
        {"12-34-56", 3, "\b", "10-34-56", 1},
        {"12-34-56", 0, "\b", "12-34-56", 0},
        {"12-34-56", 2, "9", "12-34-56", 3},  // on a dash: text kept, caret over it
        {"12-34-56", 5, "z", "12-34-56", 6},
        {"12-34-56", 0, "ABCDEF", "AB-CD-EF", 8},            // typing over replaces digit by digit
        {"12-34-56", 8, "\b\b\b\b\b\b\b\b", "00-00-00", 0},  // backspace walks back, never shortens
        {"12-34-56", 1, "f", "1f-34-56", 3},
        {"12", 2, "A", "12-", 3},              // the dash appears when the cursor reaches it
        {"12-34-56X", 8, "1", "12-34-56", 8},  // text past the eighth character is cut
    };
    for (const Case& c : cases) {
        const Typed t = Type(c.start, c.caret, c.keys);
        EXPECT_EQ(t.text, c.text) << "'" << c.start << "' at " << c.caret << " keys '" << c.keys << "'";
        EXPECT_EQ(t.caret, c.after) << "'" << c.start << "' at " << c.caret << " keys '" << c.keys << "'";
    }
}

TEST(HexPairEdit, OperationsAreSelectAndReplace)
{
    HexPairAction a = HexPairOnChar('7', 4, 8);
    ASSERT_EQ(a.replaces.size(), 2u);
    EXPECT_EQ(a.replaces[0].start, 4);
    EXPECT_EQ(a.replaces[0].end, 5);
    EXPECT_EQ(a.replaces[0].text, "7");
    EXPECT_EQ(a.replaces[1].start, 5);
    EXPECT_EQ(a.replaces[1].text, "-");
    EXPECT_EQ(a.caret, 6);
    a = HexPairOnChar(8, 0, 8);
    EXPECT_TRUE(a.replaces.empty());
    EXPECT_FALSE(a.moveCaret);
    a = HexPairOnChar('q', 3, 8);
    EXPECT_TRUE(a.replaces.empty());
    EXPECT_TRUE(a.moveCaret);
    EXPECT_EQ(a.caret, 3);
}
