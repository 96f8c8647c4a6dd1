// Cuts the control connection's byte stream into replies. A reply that arrives whole in one receive is handed on
// as it stands; a reply cut by the network is completed by the next receives. Several whole replies that arrived
// merged in one receive are separated, but only whole replies of codes the connection handles: any other bytes
// that follow a reply (padding, a fixed-size buffer's rest) end that receive, as they would for a recorder that
// sends one reply per receive.
#pragma once
#include <cstdint>

enum : uint32_t {
    // Holds the largest frame reply (16 + 65,535 bytes), rounded up.
    REASSEMBLY_BUFFER_SIZE = 65552,
};

class IReplySink {
public:
    // A non-chunked reply: its command header fields and the body bytes that belong to it.
    virtual void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) = 0;
    // A complete chunked reply (file list, index or data): chunk points at its chunk header; length counts the
    // bytes from there to the end of the reply.
    virtual void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) = 0;
    // A chunked reply that begins after another reply in the same receive and is cut at the receive's end:
    // TRUE to collect it across receives (the sink is gathering a long reply that it continues). `available`
    // counts the bytes of it that this receive holds, perhaps fewer than its command header.
    virtual bool TakesCutReply(const uint8_t* reply, uint32_t available)
    {
        (void)reply;
        (void)available;
        return false;
    }

protected:
    ~IReplySink() = default;
};

// Size of a reply of a fixed layout, header included; 0 when the protocol gives the reply no fixed size (a refused
// login acknowledgement, which carries nothing that is read, and unknown codes): such a reply takes the rest of
// its receive.
uint32_t FixedReplyLength(uint16_t command, uint16_t parameter);

// The reply codes the control connection acts on; bytes after a reply continue in the same receive only when
// they begin with one of these.
bool IsHandledReply(uint16_t command);

class CReplyStream {
public:
    CReplyStream() { Reset(); }

    // A request was sent: whatever was being collected belongs to an earlier exchange.
    void Reset();

    // Processes one receive. The sink may call Reset (it sends the next request) but must not feed again.
    void Feed(const uint8_t* data, uint32_t count, IReplySink& sink);

    // Bytes of an unfinished reply held so far (0 = none in progress).
    uint32_t Length() const { return m_state == COLLECTING ? m_nLength : 0; }
    bool Discarding() const { return m_state == DISCARDING; }

private:
    enum State { IDLE, COLLECTING, DISCARDING };
    enum : uint32_t { TARGET_DISCARD = 0, TARGET_REST = 0xFFFFFFFFu };

    uint32_t Target() const;

    alignas(16) uint8_t m_buffer[REASSEMBLY_BUFFER_SIZE];
    uint32_t m_nLength;
    State m_state;
};
