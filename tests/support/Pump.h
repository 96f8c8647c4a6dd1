// The message pumps of the Wine tests, which drive windows from the test's own thread. Each dispatches this
// thread's messages as a plain message loop would, without an application's pre-translation (the framework's
// own pump is what its tests exercise).
#pragma once

#include <windows.h>

#include <functional>

// Dispatches the messages waiting now and returns.
void DispatchWaiting();
// Dispatches messages for about `milliseconds`, sleeping while none comes.
void PumpFor(DWORD milliseconds);
// Dispatches messages until done() holds, asking it first and after every message; false when `milliseconds`
// ran out first.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds);
