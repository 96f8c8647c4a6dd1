// The 16-byte header before every live frame, its checks, and the TCP frame assembly.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct FrameHeader {
    uint32_t payloadLength;
    uint16_t sequence;  // 0 marks a frame decoding may restart from
    uint8_t channel;    // DVR channel 0-15
    uint8_t marker;     // must not be 0
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t zero;  // must be 0
    uint16_t sensorBits;
    uint8_t flags;  // 0x80: 640 pixels wide
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 16, "frame header is 16 bytes");

enum : uint32_t {
    FRAME_HEADER_BYTES = 16,
    FRAME_BUFFER_SIZE = 65536,  // the most a receiver writes into a frame buffer
    FRAME_BUFFER_SPARE = 16,    // zeroed bytes after that, so decoders may read a little past a frame
    FRAME_BUFFER_ALLOC = FRAME_BUFFER_SIZE + FRAME_BUFFER_SPARE,
    MAX_FRAME_PAYLOAD = 65520,
};

enum HeaderCheck {
    HEADER_GOOD,
    HEADER_NOT_REQUESTED,  // sound, but its channel was not asked for (or has just been withdrawn)
    HEADER_BAD,
};

HeaderCheck CheckFrameHeader(const uint8_t* header, uint16_t requestedMask);

// A datagram is kept when it carries a whole header and exactly the payload the header states.
bool IsDatagramKept(const uint8_t* datagram, int64_t size);

// Assembles frames from a TCP stream, one receive at a time, into one frame buffer.
class CFrameAssembler {
public:
    enum Event {
        NONE,     // more bytes needed
        FRAME,    // a frame is complete at the buffer's start: FrameSize() bytes
        DISCARD,  // a bad header: throw one receive away (Discarded), then expect a header
    };

    explicit CFrameAssembler(uint8_t* buffer = nullptr) : m_pBuffer(buffer) {}
    void SetBuffer(uint8_t* buffer)
    {
        m_pBuffer = buffer;
        Reset();
    }
    void Reset()
    {
        m_nReceived = 0;
        m_nTotal = 0;
        m_nSkip = 0;
    }

    // Where the next receive goes and how many bytes it may take (never past FRAME_BUFFER_SIZE).
    uint8_t* ReceiveAt() const;
    uint32_t ReceiveMax() const;

    // Bytes the last receive delivered (0 or an error changes nothing).
    Event OnReceived(int64_t count, uint16_t requestedMask);
    void Discarded() { m_nReceived = 0; }

    uint32_t FrameSize() const { return m_nTotal; }
    uint32_t Received() const { return m_nReceived; }
    uint32_t SkipLeft() const { return m_nSkip; }
    uint8_t* Buffer() const { return m_pBuffer; }

private:
    uint8_t* m_pBuffer;
    uint32_t m_nReceived = 0;  // 0 = expecting a header
    uint32_t m_nTotal = 0;     // header and payload of the frame being read
    uint32_t m_nSkip = 0;      // payload bytes of an unrequested frame still to pass over
};
