#include "link/ReplyStream.h"

#include <algorithm>
#include <cstring>

#include "link/Protocol.h"

namespace {
// Bytes from a chunked reply's command header to its data; 0 for a chunked code of no known layout.
uint32_t ChunkHeadLength(uint16_t command)
{
    if (command == CMD_FILE_LIST || command == CMD_FILE_INDEX)
        return 12;
    if (command == CMD_FILE_DATA)
        return 16;
    return 0;
}

// True when all of the reply that starts at p lies within the `available` bytes (a reply of no fixed size takes
// them all).
bool IsWholeReply(const uint8_t* p, uint32_t available)
{
    const uint16_t command = ReadU16(p);
    if (command & CMD_FLAG_CHUNKED) {
        const uint32_t head = ChunkHeadLength(command);
        return head != 0 && available >= head && uint64_t(head) + ReadU32(p + 8) <= available;
    }
    return FixedReplyLength(command, ReadU16(p + 2)) <= available;
}
}  // namespace

uint32_t FixedReplyLength(uint16_t command, uint16_t parameter)
{
    switch (command) {
    case CMD_LOGIN_ACK:
        return parameter != 0 ? 4 + 4 : 0;  // the model/version dword
    case CMD_STATUS:
    case CMD_LOGOUT:
    case CMD_LIVE_CHANNELS:
    case CMD_FILE_COUNT:
        return 4;
    case CMD_USER_LIST:
        return 4 + 320;
    case CMD_FILE_INFO:
        return 4 + 12;
    case CMD_LOG_COUNT:
        return 4 + 4;
    case CMD_LOG_PAGE:
        return 4 + 4 + 512;
    case CMD_GET_CONFIG:
        return 4 + 128;
    default:
        return 0;
    }
}

bool IsHandledReply(uint16_t command)
{
    switch (command) {
    case CMD_LOGIN_ACK:
    case CMD_STATUS:
    case CMD_LOGOUT:
    case CMD_USER_LIST:
    case CMD_LIVE_CHANNELS:
    case CMD_FILE_COUNT:
    case CMD_FILE_INFO:
    case CMD_LOG_COUNT:
    case CMD_LOG_PAGE:
    case CMD_GET_CONFIG:
    case CMD_FILE_LIST:
    case CMD_FILE_INDEX:
    case CMD_FILE_DATA:
        return true;
    default:
        return false;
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
        const uint32_t head = ChunkHeadLength(command);
        if (head == 0)
            return TARGET_DISCARD;  // no known completion: ignored until the next request
        if (m_nLength < head)
            return head;
        uint64_t total = uint64_t(head) + ReadU32(m_buffer + 8);
        return total > REASSEMBLY_BUFFER_SIZE ? TARGET_DISCARD : uint32_t(total);
    }
    uint32_t fixed = FixedReplyLength(command, ReadU16(m_buffer + 2));
    return fixed != 0 ? fixed : TARGET_REST;
}

void CReplyStream::Feed(const uint8_t* data, uint32_t count, IReplySink& sink)
{
    uint32_t pos = 0;
    bool afterReply = false;  // a reply has ended within this receive
    while (pos < count) {
        if (m_state == DISCARDING)
            return;
        uint32_t avail = count - pos;
        if (m_state == IDLE) {
            if (afterReply) {
                // What follows a reply goes on only as another whole reply the connection handles, or as the cut
                // start of the next piece of a reply being gathered. Anything else is not parsed: a leftover must
                // never hold the stream collecting or discarding into later receives.
                if (avail < 4) {
                    if (!sink.TakesCutReply(data + pos, avail))
                        return;
                } else if (!IsHandledReply(ReadU16(data + pos)) ||
                           (!IsWholeReply(data + pos, avail) && !sink.TakesCutReply(data + pos, avail))) {
                    return;
                }
            }
            if (avail >= 4) {
                uint16_t command = ReadU16(data + pos);
                uint16_t parameter = ReadU16(data + pos + 2);
                if (!(command & CMD_FLAG_CHUNKED)) {
                    uint32_t fixed = FixedReplyLength(command, parameter);
                    if (fixed == 0) {
                        sink.OnReply(command, parameter, data + pos + 4, avail - 4);
                        return;
                    }
                    if (avail >= fixed) {
                        sink.OnReply(command, parameter, data + pos + 4, fixed - 4);
                        pos += fixed;
                        afterReply = true;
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
        afterReply = true;
        uint16_t command = ReadU16(m_buffer);
        if (command & CMD_FLAG_CHUNKED)
            sink.OnChunk(command, m_buffer + 4, length - 4);
        else
            sink.OnReply(command, ReadU16(m_buffer + 2), m_buffer + 4, length - 4);
        if (decided == TARGET_REST)
            return;
    }
}
