// Keep-alive: polls sent since the recorder last reported its live channels.
#pragma once
#include <cstdint>

enum PollAction {
    POLL_NOTHING,  // not connected, or a transfer is outstanding: the count does not move
    POLL_SEND,
    POLL_TIMEOUT,  // eleven polls went unanswered
    POLL_GIVE_UP,  // a transfer had no answer for kStallTicks ticks: give it up, then poll
};

class CMissCounter {
public:
    // answerUnread: the recorder has sent bytes that the connection holds back unread (a dialog opened by one of
    // its replies is still open); its answers are there, so the count cannot end the session yet.
    PollAction Poll(bool connected, bool busy, bool answerUnread = false)
    {
        const bool heard = m_bHeard;
        m_bHeard = false;
        if (!connected)
            return POLL_NOTHING;
        if (busy) {
            // A recorder answers a transfer's requests at once. One that has answered none for this long has
            // lost or withheld the answer, and would otherwise hold the polls off for good.
            m_nStalled = heard || answerUnread ? 0 : m_nStalled + 1;
            if (m_nStalled < kStallTicks)
                return POLL_NOTHING;
            m_nStalled = 0;
            return POLL_GIVE_UP;
        }
        m_nStalled = 0;
        int32_t taken = m_nMisses++;
        return taken > 10 && !answerUnread ? POLL_TIMEOUT : POLL_SEND;
    }
    void Answered() { m_nMisses = 0; }
    // An answer to a request arrived (of a transfer or any other).
    void Heard() { m_bHeard = true; }
    int32_t Misses() const { return m_nMisses; }

    // Ticks of a transfer without an answer before it is given up: 20 to 30 seconds at the 10-second tick.
    static constexpr int32_t kStallTicks = 3;

private:
    int32_t m_nMisses = 0;
    int32_t m_nStalled = 0;
    bool m_bHeard = false;
};
