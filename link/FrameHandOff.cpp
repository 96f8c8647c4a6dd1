#include "link/FrameHandOff.h"

#include <utility>

namespace {
// A frame that came with data, none of it, still has data to point at.
const uint8_t kNoBytes = 0;
}  // namespace

void CFrameHandOff::Push(const PlaybackFrameHeader& header, const uint8_t* data)
{
    Frame frame{header, data != nullptr, {}};
    if (data)
        frame.data.assign(data, data + header.length);
    m_frames.push_back(std::move(frame));
}

void CFrameHandOff::HandOver(const Deliver& deliver)
{
    if (m_bRunning)
        return;
    m_bRunning = true;
    while (!m_frames.empty()) {
        // The frame leaves the queue before the view sees it: what it holds stays put while the view waits, and
        // the connection may end (and clear the queue) meanwhile.
        const Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        const uint8_t* data = !frame.hasData ? nullptr : frame.data.empty() ? &kNoBytes : frame.data.data();
        if (!deliver(frame.header, data))
            break;
    }
    m_bRunning = false;
}
