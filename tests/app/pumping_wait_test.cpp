#include "app/PumpingWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A clock that moves only when the wait sleeps or a message is handled; input "arrives" at chosen ticks.
class FakePort : public IWaitPort {
public:
    uint32_t now = 0;
    uint32_t dispatchCost = 0;
    std::vector<uint32_t> arrivals;  // absolute ticks at which one message arrives
    std::vector<uint32_t> waits;     // the time asked of each wait
    int dispatches = 0;
    int pending = 0;

    uint32_t TickCount() override { return now; }
    bool WaitForInput(uint32_t ms) override
    {
        waits.push_back(ms);
        if (pending)
            return true;
        for (uint32_t at : arrivals)
            if (at - now <= ms && at - now < 0x80000000u) {
                now = at;
                ++pending;
                return true;
            }
        now += ms;
        return false;
    }
    void DispatchWaiting() override
    {
        ++dispatches;
        pending = 0;
        now += dispatchCost;
        arrivals.erase(std::remove_if(arrivals.begin(), arrivals.end(),
                                      [&](uint32_t at) { return at - now >= 0x80000000u || at == now; }),
                       arrivals.end());
    }
};

TEST(PumpingWait, RemainingTime)
{
    EXPECT_EQ(RemainingWaitTime(1000, 400, 1000), 600u);
    EXPECT_EQ(RemainingWaitTime(1000, 1000, 1000), 0u);
    EXPECT_EQ(RemainingWaitTime(1000, 1001, 1000), 0u);      // past the end wraps and ends
    EXPECT_EQ(RemainingWaitTime(5, 0xFFFFFFF0u, 100), 21u);  // an end beyond the counter's wrap
    EXPECT_EQ(RemainingWaitTime(0xFFFFFFF0u, 5, 100), 0u);
}

TEST(PumpingWait, WaitsTheWholeTimeWithoutInput)
{
    FakePort port;
    port.now = 100;
    WaitPumping(250, port);
    EXPECT_EQ(port.now, 350u);
    ASSERT_EQ(port.waits.size(), 1u);
    EXPECT_EQ(port.waits[0], 250u);
}

TEST(PumpingWait, DispatchesInputAndWaitsForTheRest)
{
    FakePort port;
    port.arrivals = {40, 90};
    WaitPumping(200, port);
    EXPECT_EQ(port.now, 200u);
    EXPECT_EQ(port.dispatches, 3);  // what was waiting at the start, then each arrival
    EXPECT_EQ(port.waits, (std::vector<uint32_t>{200, 160, 110}));
}

TEST(PumpingWait, ZeroDispatchesWhatWaitsAndReturns)
{
    FakePort port;
    port.now = 7;
    port.pending = 1;
    WaitPumping(0, port);
    EXPECT_GE(port.dispatches, 1);
    EXPECT_EQ(port.now, 7u);
}

TEST(PumpingWait, EndsAtOnceWhenAHandlerOverrunsTheEnd)
{
    FakePort port;
    port.arrivals = {10};
    port.dispatchCost = 500;  // a handler that runs past the end time
    WaitPumping(100, port);
    EXPECT_EQ(port.waits.size(), 1u);
}

TEST(PumpingWait, CounterWrapDuringTheWait)
{
    FakePort port;
    port.now = 0xFFFFFF00u;
    WaitPumping(0x200, port);
    EXPECT_EQ(port.now, 0x100u);
}

}  // namespace
