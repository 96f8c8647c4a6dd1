#include "link/ReplyDispatch.h"

#include <cstring>

#include "link/Protocol.h"
#include "link/Replies.h"

namespace {
// The plain requests whose answers are counted, one counter each.
constexpr uint16_t kCounted[] = {CMD_LOGIN,    CMD_POLL,      CMD_LIVE_CHANNELS, CMD_USER_LIST, CMD_FILE_COUNT,
                                 CMD_FILE_INFO, CMD_LOG_COUNT, CMD_LOG_PAGE,      CMD_GET_CONFIG};
static_assert(sizeof kCounted / sizeof kCounted[0] == 9, "one counter per counted request");

int CountedSlot(uint16_t request)
{
    for (int i = 0; i < 9; ++i)
        if (kCounted[i] == request)
            return i;
    return -1;
}

int ChunkSlot(uint16_t command)
{
    switch (command) {
    case CMD_FILE_LIST: return 0;
    case CMD_FILE_INDEX: return 1;
    case CMD_FILE_DATA: return 2;
    default: return -1;
    }
}

// The reply echoes the request: the offset asked for and, for frame data, the entry.
bool Echoes(uint16_t command, const ChunkRequest& request, const ChunkView& reply)
{
    return reply.offset == request.offset && (command != CMD_FILE_DATA || reply.entry == request.entry);
}
}  // namespace

void CReplyDispatch::Queue::Push(const ChunkRequest& r)
{
    // A recorder that never answers must not grow this: the oldest request is given up first.
    if (count == MAX_CHUNK_REQUESTS)
        Erase(0);
    items[count++] = r;
}

void CReplyDispatch::Queue::Erase(uint32_t at)
{
    if (at >= count)
        return;
    std::memmove(items + at, items + at + 1, (count - at - 1) * sizeof items[0]);
    --count;
}

void CReplyDispatch::Clear()
{
    m_stream.Reset();
    std::memset(m_counts, 0, sizeof m_counts);
    for (Queue& q : m_queues)
        q.count = 0;
}

CReplyDispatch::Queue* CReplyDispatch::QueueOf(uint16_t command)
{
    const int slot = ChunkSlot(command);
    return slot < 0 ? nullptr : &m_queues[slot];
}

const CReplyDispatch::Queue* CReplyDispatch::QueueOf(uint16_t command) const
{
    const int slot = ChunkSlot(command);
    return slot < 0 ? nullptr : &m_queues[slot];
}

void CReplyDispatch::Sent(uint16_t command, uint16_t, const void* body, uint32_t length)
{
    m_stream.Reset();
    const int slot = CountedSlot(command);
    if (slot >= 0) {
        if (m_counts[slot] < MAX_COUNTED)
            ++m_counts[slot];
        return;
    }
    Queue* queue = QueueOf(command);
    if (!queue)
        return;
    const uint8_t* b = static_cast<const uint8_t*>(body);
    ChunkRequest r{0, 0, 0};
    if (b && length >= 4)
        r.offset = ReadU32(b);
    if (b && length >= 8 && command != CMD_FILE_INDEX)
        r.length = ReadU32(b + 4);
    if (b && length >= 12 && command == CMD_FILE_DATA)
        r.entry = ReadU32(b + 8);
    queue->Push(r);
}

uint32_t CReplyDispatch::Outstanding(uint16_t command) const
{
    const int slot = CountedSlot(command);
    if (slot >= 0)
        return m_counts[slot];
    const Queue* queue = QueueOf(command);
    return queue ? queue->count : 0;
}

bool CReplyDispatch::NewestRequest(uint16_t command, ChunkRequest* request) const
{
    const Queue* queue = QueueOf(command);
    if (!queue || queue->count == 0)
        return false;
    *request = queue->items[queue->count - 1];
    return true;
}

void CReplyDispatch::Feed(const uint8_t* data, uint32_t count, IReplyHandler& handler)
{
    m_pHandler = &handler;
    m_stream.Feed(data, count, *this);
    m_pHandler = nullptr;
}

bool CReplyDispatch::TakePlain(uint16_t reply)
{
    auto take = [this](uint16_t request) {
        const int slot = CountedSlot(request);
        if (slot < 0 || m_counts[slot] == 0)
            return false;
        --m_counts[slot];
        return true;
    };
    switch (reply) {
    case CMD_LOGIN_ACK: return take(CMD_LOGIN);
    // A live-channel report answers a poll; a recorder may also answer a live-channel request with one.
    case CMD_LIVE_CHANNELS: return take(CMD_POLL) || take(CMD_LIVE_CHANNELS);
    default: return take(reply);
    }
}

uint16_t CReplyDispatch::TakeFailed(uint16_t code)
{
    const int slot = CountedSlot(code);
    if (slot >= 0 && m_counts[slot] > 0) {
        --m_counts[slot];
        return code;
    }
    Queue* queue = QueueOf(code);
    if (queue && queue->count > 0) {
        queue->Erase(queue->count - 1);
        return code;
    }
    return 0;
}

void CReplyDispatch::OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length)
{
    if (command == CMD_STATUS || command == CMD_LOGOUT) {
        const uint16_t answered = TakeFailed(parameter);
        m_pHandler->OnStatus(command, parameter, answered);
        return;
    }
    if (TakePlain(command))
        m_pHandler->OnReply(command, parameter, body, length);
}

void CReplyDispatch::OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length)
{
    Queue* queue = QueueOf(command);
    ChunkView view;
    if (!queue || queue->count == 0 || !ParseChunk(command, chunk, length, &view))
        return;
    const uint32_t newest = queue->count - 1;
    if (!Echoes(command, queue->items[newest], view)) {
        for (uint32_t k = 0; k < newest; ++k) {
            if (Echoes(command, queue->items[k], view)) {
                queue->Erase(k);  // a late answer
                return;
            }
        }
    }
    queue->Erase(newest);
    m_pHandler->OnChunk(command, chunk, length);
}
