// What the skinned controls need of the main view, reached through one record that the view fills in when it
// sets itself up (tests fill it with a window of their own): the window that receives every control message,
// the tooltip control the buttons register on, and the pieces the information panel's timers drive.
#pragma once

#include <windows.h>

#include <cstdint>

class CSkinButton;
class CToolTipCtrl;

namespace skin {

struct Host {
  HWND view = nullptr;                    // receives every control message
  CToolTipCtrl* toolTip = nullptr;        // the buttons' tooltips
  CSkinButton* sensorButton = nullptr;    // Sensor Information, blinked by the clock timer
  uint32_t (*pendingAlarmMask)() = nullptr;  // the sensor dialog's pending alarms
  bool (*beepOn)() = nullptr;             // the sensor dialog's Beep option
  void (*markUnattended)() = nullptr;     // the run-limit tick: the command-line time-out becomes 0xFFFF
};

Host& GetHost();

// Sends control message `id` to the view, synchronously, with lParam 0; nothing when there is no view yet.
void SendToView(int id, WPARAM wParam);
void PostToView(int id, WPARAM wParam);

}  // namespace skin
