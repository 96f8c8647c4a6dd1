// The wait that keeps dispatching window messages, apart from the message queue it drives, so that its time
// arithmetic can be checked with a clock of the caller's choosing.
#pragma once

#include <cstdint>

class IWaitPort {
public:
    virtual uint32_t TickCount() = 0;                      // milliseconds, wrapping at 2^32
    virtual bool WaitForInput(uint32_t milliseconds) = 0;  // true when input arrived before the time ran out
    virtual void DispatchWaiting() = 0;                    // every message already waiting
protected:
    ~IWaitPort() = default;
};

// The time left of a wait of total milliseconds that ends at end: 0 when the wait is over. A tick count past the
// end wraps to a number above the total, which also ends the wait.
inline uint32_t RemainingWaitTime(uint32_t end, uint32_t now, uint32_t total)
{
    uint32_t remaining = end - now;
    return remaining > total ? 0 : remaining;
}

inline void WaitPumping(uint32_t total, IWaitPort& port)
{
    uint32_t end = port.TickCount() + total;
    port.DispatchWaiting();
    uint32_t remaining = total;
    do {
        if (port.WaitForInput(remaining))
            port.DispatchWaiting();
        remaining = RemainingWaitTime(end, port.TickCount(), total);
    } while (remaining != 0);
}
