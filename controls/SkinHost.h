// What the skinned controls need of the main view: the window that receives every control message, the tooltip
// control the buttons register on, and the pieces the information panel's timers drive. The controls' Create is
// fixed by their window class, so every control reaches the one host the view installs as it sets itself up
// (tests install one of their own); without one, nothing is sent and the timers change nothing outside the panel.
#pragma once

#include <windows.h>

#include <cstdint>

class CSkinButton;
class CToolTipCtrl;

namespace skin {

class IHost {
public:
    // The window that receives every control message, whatever the control's parent; null: nothing is sent.
    virtual HWND MessageWindow() { return nullptr; }
    // The tooltip control a button registers its tooltip on when it is created; null: no tooltips.
    virtual CToolTipCtrl* ToolTip() { return nullptr; }
    // Sensor Information, which the clock timer blinks while alarms are pending; null: nothing blinks.
    virtual CSkinButton* SensorButton() { return nullptr; }
    // The sensor dialog's alarms not yet seen (bit c: channel c + 1), and whether it beeps for them.
    virtual uint32_t PendingAlarmMask() { return 0; }
    virtual bool BeepOn() { return false; }
    // The run limit ran out: the run becomes unattended before Exit is posted, so nothing more is asked.
    virtual void MarkUnattended() {}

protected:
    ~IHost() = default;
};

// The installed host, or one that answers nothing while none is; null uninstalls. The host outlives every
// control that can reach it, or is uninstalled first.
void SetHost(IHost* host);
IHost& GetHost();

// Sends control message `id` to the view, synchronously, with lParam 0; nothing when there is no view.
void SendToView(int id, WPARAM wParam);
// Posts it, to be handled after the running handler.
void PostToView(int id, WPARAM wParam);

}  // namespace skin
