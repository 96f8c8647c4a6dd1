// Drives a modal dialog from a thread timer while the dialog's own loop runs, as an operator would: steps taken
// in turn once the dialog shows.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "framework/framework.h"

class ModalDriver {
public:
    // A step is tried on every tick that finds the dialog shown, until it returns true; then the next one.
    using Step = std::function<bool(HWND)>;
    // What happens once the steps are done: Cancel ends the dialog, so that a test that misses its mark fails
    // instead of hanging (as it does when the time runs out first); Stop leaves the dialog to what the last step
    // set going.
    enum class Then { Cancel, Stop };
    ModalDriver(CDialog* dlg, std::vector<Step> steps, Then then = Then::Cancel)
        : m_dlg(dlg), m_steps(std::move(steps)), m_then(then)
    {
    }

    // DoModal's result.
    INT_PTR Run(DWORD timeoutMs = 60000)
    {
        s_current = this;
        m_deadline = ::GetTickCount() + timeoutMs;
        m_timer = ::SetTimer(nullptr, 0, 30, Tick);
        INT_PTR result = m_dlg->DoModal();
        if (m_timer)
            ::KillTimer(nullptr, m_timer);
        m_timer = 0;
        s_current = nullptr;
        return result;
    }
    size_t StepsDone() const { return m_next; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalDriver* self = s_current;
        if (!self || self->m_busy || !self->m_timer)
            return;
        HWND h = self->m_dlg->GetSafeHwnd();
        if (!h || !::IsWindowVisible(h))
            return;
        if (self->m_next >= self->m_steps.size() && self->m_then == Then::Stop) {
            ::KillTimer(nullptr, self->m_timer);
            self->m_timer = 0;
            return;
        }
        if (self->m_next >= self->m_steps.size() || int(::GetTickCount() - self->m_deadline) > 0) {
            ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);  // out of steps or time: leave the loop
            return;
        }
        self->m_busy = true;
        if (self->m_steps[self->m_next](h))
            ++self->m_next;
        self->m_busy = false;
    }
    static inline ModalDriver* s_current = nullptr;
    CDialog* m_dlg;
    std::vector<Step> m_steps;
    Then m_then;
    size_t m_next = 0;
    DWORD m_deadline = 0;
    UINT_PTR m_timer = 0;
    bool m_busy = false;
};

// Runs the dialog modally; the script gets its window once, when the loop first shows it, and ends the dialog
// itself. DoModal's result.
inline INT_PTR RunModalScript(CDialog& dlg, std::function<void(HWND)> script)
{
    ModalDriver driver(&dlg, {[&](HWND h) {
        script(h);
        return true;
    }},
                       ModalDriver::Then::Stop);
    return driver.Run();
}
