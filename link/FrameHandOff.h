// Remote playback frames on their way from the control connection to the view. A frame reply is taken while the
// connection's receive is under way, and the view takes its pacing wait inside the hand-over, dispatching messages
// (a dialog opened there needs the connection's answers). So a frame is kept here, as a copy of its bytes since the
// next receive reuses the buffers, and handed over once the receive that brought it has returned; the connection
// may then read on while the view waits. A frame that arrives meanwhile waits its turn: frames reach the view one
// at a time, each after the one before it has returned, in the order they came.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "recordings/RecordFormat.h"

class CFrameHandOff {
public:
    // Takes the view's handling of one frame (data null for a frame without a picture); false stops the hand-over.
    using Deliver = std::function<bool(const PlaybackFrameHeader& header, const uint8_t* data)>;

    // Keeps a frame: the header and, unless data is null, header.length bytes of data.
    void Push(const PlaybackFrameHeader& header, const uint8_t* data);
    // Hands the kept frames over, oldest first, until none is left or deliver returns false. Called again while a
    // hand-over runs (from inside deliver), it returns at once: the running one hands on what came meanwhile.
    void HandOver(const Deliver& deliver);
    // A hand-over is under way (some frame's deliver has not returned yet).
    bool Running() const { return m_bRunning; }
    size_t Waiting() const { return m_frames.size(); }
    // The connection ended: frames not handed over yet are dropped.
    void Clear() { m_frames.clear(); }

private:
    struct Frame {
        PlaybackFrameHeader header;
        bool hasData;
        std::vector<uint8_t> data;
    };
    std::deque<Frame> m_frames;
    bool m_bRunning = false;
};
