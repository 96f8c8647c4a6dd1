// Keep-alive: polls sent since the recorder last reported its live channels.
#pragma once
#include <cstdint>

enum PollAction {
    POLL_NOTHING,                 // not connected, or a transfer is outstanding: the count does not move
    POLL_SEND,
    POLL_TIMEOUT,                 // eleven polls went unanswered
};

class CMissCounter {
public:
    // answerUnread: the recorder has sent bytes that the connection holds back unread (a dialog opened by one of
    // its replies is still open); its answers are there, so the count cannot end the session yet.
    PollAction Poll(bool connected, bool busy, bool answerUnread = false)
    {
        if (!connected || busy)
            return POLL_NOTHING;
        int32_t taken = m_nMisses++;
        return taken > 10 && !answerUnread ? POLL_TIMEOUT : POLL_SEND;
    }
    void Answered() { m_nMisses = 0; }
    int32_t Misses() const { return m_nMisses; }

private:
    int32_t m_nMisses = 0;
};
