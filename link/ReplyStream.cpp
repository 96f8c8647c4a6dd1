#include "link/ReplyStream.h"

#include <algorithm>
#include <cstring>

#include "link/Protocol.h"

uint32_t FixedReplyLength(uint16_t command)
{
    switch (command) {
    case CMD_STATUS:
    case CMD_LOGOUT:
    case CMD_LIVE_CHANNELS:
    case CMD_FILE_COUNT: return 4;
    case CMD_USER_LIST: return 4 + 320;
    case CMD_FILE_INFO: return 4 + 12;
    case CMD_LOG_COUNT: return 4 + 4;
    case CMD_LOG_PAGE: return 4 + 4 + 512;
    case CMD_GET_CONFIG: return 4 + 128;
    default: return 0;
    }
}

void CReplyStream::Reset()
{
    m_nLength = 0;
    m_state = IDLE;
}

// How many bytes the buffer must hold before the collected reply is decided.
uint32_t CReplyStream::Target() const
{
    if (m_nLength < 4)
        return 4;
    uint16_t command = ReadU16(m_buffer);
    if (command & CMD_FLAG_CHUNKED) {
        uint32_t head;
        if (command == CMD_FILE_LIST || command == CMD_FILE_INDEX)
            head = 12;
        else if (command == CMD_FILE_DATA)
            head = 16;
        else
            return TARGET_DISCARD;  // no known completion: ignored until the next request
        if (m_nLength < head)
            return head;
        uint64_t total = uint64_t(head) + ReadU32(m_buffer + 8);
        return total > REASSEMBLY_BUFFER_SIZE ? TARGET_DISCARD : uint32_t(total);
    }
    uint32_t fixed = FixedReplyLength(command);
    return fixed != 0 ? fixed : TARGET_REST;
}

void CReplyStream::Feed(const uint8_t* data, uint32_t count, IReplySink& sink)
{
    uint32_t pos = 0;
    while (pos < count) {
        if (m_state == DISCARDING)
            return;
        uint32_t avail = count - pos;
        if (m_state == IDLE) {
            if (avail >= 4) {
                uint16_t command = ReadU16(data + pos);
                uint16_t parameter = ReadU16(data + pos + 2);
                if (!(command & CMD_FLAG_CHUNKED)) {
                    uint32_t fixed = FixedReplyLength(command);
                    if (fixed == 0) {
                        sink.OnReply(command, parameter, data + pos + 4, avail - 4);
                        return;
                    }
                    if (avail >= fixed) {
                        sink.OnReply(command, parameter, data + pos + 4, fixed - 4);
                        pos += fixed;
                        continue;
                    }
                }
            }
            m_state = COLLECTING;
            m_nLength = 0;
        }

        uint32_t target = Target();
        if (target == TARGET_DISCARD) {
            m_state = DISCARDING;
            return;
        }
        if (target == TARGET_REST)
            target = uint32_t(std::min<uint64_t>(uint64_t(m_nLength) + avail, REASSEMBLY_BUFFER_SIZE));
        uint32_t take = std::min(target - m_nLength, avail);
        std::memcpy(m_buffer + m_nLength, data + pos, take);
        m_nLength += take;
        pos += take;
        if (m_nLength < target)
            continue;  // either the receive is used up, or the header just told how long the reply is

        uint32_t decided = Target();
        if (decided == TARGET_DISCARD) {
            m_state = DISCARDING;
            return;
        }
        if (decided != TARGET_REST && decided > m_nLength)
            continue;
        // A reply of no fixed size whose header was cut by the network takes the rest of the receive that
        // completed the header, as it would have had it arrived whole.
        if (decided == TARGET_REST && pos < count && m_nLength < REASSEMBLY_BUFFER_SIZE)
            continue;
        // Complete. The state goes back first: the handler may send the next request.
        uint32_t length = m_nLength;
        m_state = IDLE;
        m_nLength = 0;
        uint16_t command = ReadU16(m_buffer);
        if (command & CMD_FLAG_CHUNKED)
            sink.OnChunk(command, m_buffer + 4, length - 4);
        else
            sink.OnReply(command, ReadU16(m_buffer + 2), m_buffer + 4, length - 4);
        if (decided == TARGET_REST)
            return;
    }
}
