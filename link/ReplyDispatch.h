// Which replies of the control connection are acted on. A reply is handed on only while a request it answers is
// outstanding, so a reply nobody asked for cannot start a transfer, set the busy flag or change what the view shows.
// The recorder's status codes are always handed on; one whose code names a command with an outstanding request
// answers the newest such request (it failed).
//
// Chunked replies carry the offset (and, for frame data, the entry) they were asked for. One that echoes the newest
// outstanding request of its command is that request's answer. One that echoes an older outstanding request is a
// late answer to a request given up on (an aborted download, a superseded playback step) and is dropped. One that
// echoes none, from a recorder that does not echo, is taken as the newest request's answer. An answer that never
// comes therefore holds back nothing after it.
//
// A recorder may answer a frame request for more than 8,192 bytes, or send an index block longer than that, as
// several chunks of at most 8,192 data bytes with continuing offsets (and the same entry). Those chunks are gathered
// into the one reply asked for until the requested length (the block's own size) has arrived, and handed on whole;
// a chunk without data ends the reply early. A recorder that sends one long chunk is handed on as it comes.
#pragma once
#include <cstdint>

#include "link/Replies.h"
#include "link/ReplyStream.h"

// A chunked request as it was sent: {offset, length} for the file list, {offset} for the index (length 0), {offset,
// length, entry} for frame data.
struct ChunkRequest {
    uint32_t offset;
    uint32_t length;
    uint32_t entry;
};

class IReplyHandler {
public:
    // A plain reply that answers an outstanding request.
    virtual void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) = 0;
    // CMD_STATUS or CMD_LOGOUT with its code; answered is the command of the outstanding request that the code
    // reports failed (the code equals that command), 0 when it answers none.
    virtual void OnStatus(uint16_t command, uint16_t code, uint16_t answered) = 0;
    // A complete chunked reply that answers the newest outstanding request of its command: chunk points at its chunk
    // header, length counts the bytes from there to its end.
    virtual void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) = 0;

protected:
    ~IReplyHandler() = default;
};

class CReplyDispatch : private IReplySink {
public:
    enum : uint32_t {
        MAX_COUNTED = 64,         // outstanding requests of one plain command that are remembered
        MAX_CHUNK_REQUESTS = 16,  // outstanding requests of one chunked command that are remembered
        MAX_CHUNK_DATA = 8192,    // data bytes of a recorder's chunk of a longer reply
    };

    CReplyDispatch() { Clear(); }

    // A request that went out: whatever the stream was collecting belongs to an earlier exchange (the reply still
    // arriving is lost, as every request has always dropped it), and the request is outstanding until answered.
    void Sent(uint16_t command, uint16_t parameter, const void* body, uint32_t length);
    // A request that could not be sent still ends what the stream was collecting.
    void Reset() { m_stream.Reset(); }
    // The connection ended: nothing is outstanding any more.
    void Clear();

    // One receive. The handler may send requests (Sent) but must not feed again.
    void Feed(const uint8_t* data, uint32_t count, IReplyHandler& handler);

    // Requests of that command sent and not answered yet.
    uint32_t Outstanding(uint16_t command) const;
    // The newest outstanding request of a chunked command; false when none is.
    bool NewestRequest(uint16_t command, ChunkRequest* request) const;

    const CReplyStream& Stream() const { return m_stream; }

private:
    struct Queue {
        ChunkRequest items[MAX_CHUNK_REQUESTS];
        uint32_t count;
        void Push(const ChunkRequest& r);
        void Erase(uint32_t at);
    };

    void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) override;
    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override;
    bool TakesCutReply(const uint8_t* reply, uint32_t available) override;

    // A complete reply that answers `request` of the queue, if that is still outstanding.
    void Answer(uint16_t command, const ChunkRequest& request, const uint8_t* chunk, uint32_t length);
    // Data bytes the whole reply to `request` holds when `first` is only its first chunk; 0 when it is whole.
    uint32_t GatherLength(uint16_t command, const ChunkRequest& request, const ChunkView& first) const;
    void StartGather(uint16_t command, const ChunkRequest& request, const uint8_t* chunk, const ChunkView& first,
                     uint32_t wanted);
    bool Continues(uint16_t command, const ChunkView& piece) const;
    void AbandonGather() { m_gatherCommand = 0; }

    // Takes one outstanding request that a plain reply of that code answers; false when none is outstanding.
    bool TakePlain(uint16_t reply);
    uint16_t TakeFailed(uint16_t code);
    Queue* QueueOf(uint16_t command);
    const Queue* QueueOf(uint16_t command) const;

    CReplyStream m_stream;
    IReplyHandler* m_pHandler = nullptr;
    uint32_t m_counts[9];
    Queue m_queues[3];

    uint16_t m_gatherCommand = 0;  // 0: nothing being gathered
    ChunkRequest m_gatherFor = {};
    uint32_t m_gatherHead = 0;    // chunk header bytes at the start of m_gather
    uint32_t m_gatherWanted = 0;  // data bytes of the whole reply
    uint32_t m_gatherHave = 0;    // data bytes gathered so far
    alignas(16) uint8_t m_gather[REASSEMBLY_BUFFER_SIZE];
};
