/*
 * Makes the panel's tick decisions from the values passed in, with no state or window of its own,
 * so the caller must act on the result.
 */
#include "controls/InfoBoardLogic.h"

#include <cstdio>

namespace skin {

std::string RxRateLine(uint32_t counter)
{
    char text[32];
    std::snprintf(text, sizeof text, "Rx : %5dkbps", static_cast<int>(RxRateKbps(counter)));
    return text;
}

ClockRepaint ClockTickRepaint(bool blinkPhase, int oldMonthDay, int newMonthDay, int newSecond)
{
    if (!blinkPhase)
        return ClockRepaint::None;
    // Tested before the seconds, so a new date repaints both lines whatever the second.
    if (oldMonthDay != newMonthDay)
        return ClockRepaint::BothLines;
    if (newSecond != 0)
        return ClockRepaint::Seconds;
    return ClockRepaint::TimeLine;
}

AlarmTick ClockTickAlarm(uint32_t pendingAlarmMask, bool beepOn, int newBlink)
{
    if (pendingAlarmMask == 0)
        return {false, 0, false};
    return {true, newBlink, beepOn};
}

}  // namespace skin
