/*
 * Validates live frame headers and rebuilds frames from a TCP stream. A caller receives at most
 * ReceiveMax() bytes at ReceiveAt(), then passes the count to OnReceived, whose event tells it
 * what to do next. While a header, payload or skip is being read, the limit ends where that part
 * ends, so no byte of the next frame is taken early.
 */
#include "link/FrameHeader.h"

#include <algorithm>
#include <cstring>

HeaderCheck CheckFrameHeader(const uint8_t* header, uint16_t requestedMask)
{
    FrameHeader h;
    std::memcpy(&h, header, sizeof h);
    if (h.channel >= 16 || h.payloadLength > MAX_FRAME_PAYLOAD || h.hour >= 24 || h.minute >= 60 || h.second >= 60 ||
        h.zero != 0 || h.marker == 0)
        return HEADER_BAD;
    if (!(requestedMask & (1u << h.channel)))
        return HEADER_NOT_REQUESTED;
    return HEADER_GOOD;
}

bool IsDatagramKept(const uint8_t* datagram, int64_t size)
{
    if (size < int64_t(FRAME_HEADER_BYTES))
        return false;
    uint32_t payload;
    std::memcpy(&payload, datagram, 4);
    // With a stated payload of 100, only a datagram of 116 bytes is kept; the size check above
    // keeps this subtraction from wrapping.
    return uint64_t(size) - FRAME_HEADER_BYTES == payload;
}

uint8_t* CFrameAssembler::ReceiveAt() const
{
    if (m_nSkip != 0)
        return m_pBuffer;
    return m_pBuffer + m_nReceived;
}

uint32_t CFrameAssembler::ReceiveMax() const
{
    if (m_nSkip != 0)
        return std::min<uint32_t>(m_nSkip, FRAME_BUFFER_SIZE);
    if (m_nReceived < FRAME_HEADER_BYTES)
        return FRAME_HEADER_BYTES - m_nReceived;
    return m_nTotal - m_nReceived;
}

CFrameAssembler::Event CFrameAssembler::OnReceived(int64_t count, uint16_t requestedMask)
{
    if (count <= 0 || uint64_t(count) > ReceiveMax())
        return NONE;
    if (m_nSkip != 0) {
        m_nSkip -= uint32_t(count);
        return NONE;
    }
    m_nReceived += uint32_t(count);
    if (m_nReceived < FRAME_HEADER_BYTES)
        return NONE;
    // Header receives stop at byte 16, so the check runs before any payload arrives; a zero
    // payload completes the frame at once.
    if (m_nReceived == FRAME_HEADER_BYTES) {
        switch (CheckFrameHeader(m_pBuffer, requestedMask)) {
        case HEADER_BAD:
            return DISCARD;
        case HEADER_NOT_REQUESTED:
            // Frames of a channel just withdrawn are still in flight: step over exactly this one.
            std::memcpy(&m_nSkip, m_pBuffer, 4);
            m_nReceived = 0;
            return NONE;
        case HEADER_GOOD:
            break;
        }
        uint32_t payload;
        std::memcpy(&payload, m_pBuffer, 4);
        m_nTotal = FRAME_HEADER_BYTES + payload;
    }
    if (m_nReceived < m_nTotal)
        return NONE;
    // m_nTotal stays, since FrameSize() must still report the finished frame.
    m_nReceived = 0;
    return FRAME;
}
