#include "link/ReplyDispatch.h"

#include <algorithm>
#include <cstring>

#include "link/Protocol.h"
#include "link/Replies.h"

namespace {
// The plain requests whose answers are counted, one counter each.
constexpr uint16_t kCounted[] = {CMD_LOGIN,     CMD_POLL,      CMD_LIVE_CHANNELS, CMD_USER_LIST, CMD_FILE_COUNT,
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
    case CMD_FILE_LIST:
        return 0;
    case CMD_FILE_INDEX:
        return 1;
    case CMD_FILE_DATA:
        return 2;
    default:
        return -1;
    }
}

// The reply echoes the request: the offset asked for and, for frame data, the entry.
bool Echoes(uint16_t command, const ChunkRequest& request, const ChunkView& reply)
{
    return reply.offset == request.offset && (command != CMD_FILE_DATA || reply.entry == request.entry);
}

// A later chunk of the answer to the request: it lies inside what was asked for (for an index block, inside the
// largest block) and names the same entry.
bool IsPieceOf(uint16_t command, const ChunkRequest& request, const ChunkView& piece)
{
    if (command == CMD_FILE_LIST || piece.offset <= request.offset)
        return false;
    if (command == CMD_FILE_INDEX)
        return piece.offset - request.offset < 28 + 4 * 16376;
    return piece.entry == request.entry && piece.offset - request.offset < request.length;
}

uint32_t ChunkHead(uint16_t command) { return command == CMD_FILE_DATA ? 12 : 8; }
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
    AbandonGather();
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
    case CMD_LOGIN_ACK:
        return take(CMD_LOGIN);
    // A live-channel report answers a poll; a recorder may also answer a live-channel request with one.
    case CMD_LIVE_CHANNELS:
        return take(CMD_POLL) || take(CMD_LIVE_CHANNELS);
    default:
        return take(reply);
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
        if (m_gatherCommand == code)
            AbandonGather();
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
    if (!queue || !ParseChunk(command, chunk, length, &view))
        return;
    if (m_gatherCommand == command) {
        if (Continues(command, view)) {
            // GatherLength keeps the whole reply within the buffer; bytes beyond the length asked for are not kept.
            const uint32_t take = std::min(m_gatherWanted - m_gatherHave, view.length);
            std::memcpy(m_gather + m_gatherHead + m_gatherHave, view.data, take);
            m_gatherHave += take;
            if (view.length != 0 && m_gatherHave < m_gatherWanted)
                return;
            WriteU32(m_gather + 4, m_gatherHave);
            AbandonGather();
            Answer(command, m_gatherFor, m_gather, m_gatherHead + m_gatherHave);
            return;
        }
        if (IsPieceOf(command, m_gatherFor, view))
            return;  // a piece lost on the way: the reply cannot be completed, and its other pieces are not answers
        AbandonGather();
    }
    if (queue->count == 0)
        return;
    // Which request the chunk answers: the newest, an older one it echoes (a late answer), or, echoing none and
    // being no later piece of an asked reply, the newest.
    const uint32_t newest = queue->count - 1;
    uint32_t k = newest;
    if (!Echoes(command, queue->items[newest], view)) {
        k = 0;
        while (k < newest && !Echoes(command, queue->items[k], view))
            ++k;
        if (k == newest) {
            for (uint32_t i = 0; i < queue->count; ++i)
                if (IsPieceOf(command, queue->items[i], view))
                    return;
        }
    }
    const ChunkRequest request = queue->items[k];
    if (Echoes(command, request, view)) {
        const uint32_t wanted = GatherLength(command, request, view);
        if (wanted != 0) {
            StartGather(command, request, chunk, view, wanted);
            return;
        }
    }
    queue->Erase(k);
    if (k == newest)
        m_pHandler->OnChunk(command, chunk, length);
}

void CReplyDispatch::Answer(uint16_t command, const ChunkRequest& request, const uint8_t* chunk, uint32_t length)
{
    Queue* queue = QueueOf(command);
    for (uint32_t k = queue->count; k-- > 0;) {
        const ChunkRequest& r = queue->items[k];
        if (r.offset == request.offset && r.length == request.length && r.entry == request.entry) {
            const bool newest = k + 1 == queue->count;
            queue->Erase(k);
            if (newest)
                m_pHandler->OnChunk(command, chunk, length);
            return;
        }
    }
}

uint32_t CReplyDispatch::GatherLength(uint16_t command, const ChunkRequest& request, const ChunkView& first) const
{
    if (first.length == 0 || first.length > MAX_CHUNK_DATA)
        return 0;
    uint32_t wanted = 0;
    if (command == CMD_FILE_DATA && request.length > MAX_CHUNK_DATA)
        wanted = request.length;
    // An index block tells its own size: the 28-byte head and 4 bytes per entry.
    if (command == CMD_FILE_INDEX && first.length >= 28)
        wanted = uint32_t(std::min<uint64_t>(28 + 4 * uint64_t(ReadU32(first.data + 20)), 0xFFFFFFFFu));
    if (wanted <= first.length || uint64_t(wanted) + ChunkHead(command) > REASSEMBLY_BUFFER_SIZE)
        return 0;
    return wanted;
}

void CReplyDispatch::StartGather(uint16_t command, const ChunkRequest& request, const uint8_t* chunk,
                                 const ChunkView& first, uint32_t wanted)
{
    m_gatherCommand = command;
    m_gatherFor = request;
    m_gatherHead = ChunkHead(command);
    m_gatherWanted = wanted;
    m_gatherHave = first.length;
    std::memcpy(m_gather, chunk, m_gatherHead + first.length);
}

bool CReplyDispatch::Continues(uint16_t command, const ChunkView& piece) const
{
    const uint32_t start = ReadU32(m_gather);
    return piece.offset == start + m_gatherHave && (command != CMD_FILE_DATA || piece.entry == ReadU32(m_gather + 8));
}

bool CReplyDispatch::TakesCutReply(const uint8_t* reply, uint32_t available)
{
    // The head as far as it came must name the next piece of the reply being gathered.
    if (m_gatherCommand == 0 || available == 0 || reply[0] != uint8_t(m_gatherCommand))
        return false;
    if (available >= 2 && ReadU16(reply) != m_gatherCommand)
        return false;
    if (available >= 8 && ReadU32(reply + 4) != ReadU32(m_gather) + m_gatherHave)
        return false;
    if (m_gatherCommand == CMD_FILE_DATA && available >= 16 && ReadU32(reply + 12) != ReadU32(m_gather + 8))
        return false;
    return true;
}
