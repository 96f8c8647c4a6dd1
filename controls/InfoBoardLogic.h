// The information panel's arithmetic: the decaying receive counter, which clock lines a tick repaints, and the
// blink of the Sensor Information button.
#pragma once

#include <cstdint>
#include <string>

namespace skin {

// Kilobits per second shown for the counter: it settles at 7.5 times the bytes per second, so x16/15000 is
// 8 bits per byte over 1000. Unsigned 32-bit arithmetic, truncating, as the counter is kept.
inline uint32_t RxRateKbps(uint32_t counter) { return counter * 16u / 15000u; }
inline uint32_t RxDecay(uint32_t counter) { return counter / 3u; }
std::string RxRateLine(uint32_t counter);  // "Rx : %5dkbps"

enum class ClockRepaint { None, BothLines, TimeLine, Seconds };

// What a clock tick repaints: nothing on the off phase; both lines on a new day, the time line on a new minute,
// otherwise only the seconds.
ClockRepaint ClockTickRepaint(bool blinkPhase, int oldMonthDay, int newMonthDay, int newSecond);

// What a clock tick does to the Sensor Information button: with alarms pending it flashes with the new blink
// phase (1 flash cell, 0 normal cell) and beeps on every tick when Beep is on.
struct AlarmTick {
    bool flash;
    int flashPhase;
    bool beep;
};
AlarmTick ClockTickAlarm(uint32_t pendingAlarmMask, bool beepOn, int newBlink);

inline int NextBlink(int blink) { return blink == 0 ? 1 : 0; }

}  // namespace skin
