/*
 * Checks how a byte stream is cut back into frames of a 16-byte header plus payload. The header
 * check is tried alone first, then the assembler: the caller receives into ReceiveAt, at most
 * ReceiveMax bytes, and reports the result to OnReceived together with the mask of requested
 * channels. The answer says whether a frame is complete, more is needed, or the stream must be
 * discarded. After a discard the caller has to call Discarded before the next header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link/FrameHeader.h"
#include "link/Protocol.h"

namespace {
// The defaults give a header that passes the check under mask 0x0004, the bit of channel 2, so
// each test spoils just the field it is about.
std::vector<uint8_t> Header(uint32_t payload, uint8_t channel = 2, uint8_t hour = 12, uint8_t minute = 30,
                            uint8_t second = 15, uint8_t marker = 1, uint8_t zero = 0)
{
    std::vector<uint8_t> h(16, 0);
    WriteU32(h.data(), payload);
    WriteU16(h.data() + 4, 9);
    h[6] = channel;
    h[7] = marker;
    h[8] = hour;
    h[9] = minute;
    h[10] = second;
    h[11] = zero;
    WriteU16(h.data() + 12, 0x0004);
    h[14] = 0x80;
    return h;
}

std::vector<uint8_t> Frame(uint32_t payload, uint8_t channel, uint8_t fill)
{
    auto f = Header(payload, channel);
    f.resize(16 + payload, fill);
    return f;
}

// Feeds the stream to the assembler in the given receive sizes, one receive per step as the socket would deliver.
struct Wire {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    // Delivers no more than the assembler allows, the test wants, or the stream still holds,
    // whichever is least.
    int Receive(uint8_t* to, uint32_t max, uint32_t want)
    {
        uint32_t n = std::min<uint32_t>({max, want, uint32_t(bytes.size() - at)});
        std::memcpy(to, bytes.data() + at, n);
        at += n;
        return int(n);
    }
};
}  // namespace

TEST(FrameHeader, Checks)
{
    struct Case {
        std::vector<uint8_t> header;
        uint16_t mask;
        HeaderCheck want;
    };
    // Cases sit on both sides of each limit: payload 65520, hour 23, minute and second 59, channel
    // 15. The last one is both too long and not requested, and must count as bad: its length
    // cannot be relied on to skip it.
    const Case cases[] = {
        {Header(65520), 0x0004, HEADER_GOOD},
        {Header(65521), 0x0004, HEADER_BAD},
        {Header(0, 2, 23, 59, 59), 0x0004, HEADER_GOOD},
        {Header(0, 2, 24, 0, 0), 0x0004, HEADER_BAD},
        {Header(0, 2, 0, 60, 0), 0x0004, HEADER_BAD},
        {Header(0, 2, 23, 59, 60), 0x0004, HEADER_BAD},
        {Header(0, 2, 1, 1, 1, 0), 0x0004, HEADER_BAD},
        {Header(0, 2, 1, 1, 1, 1, 1), 0x0004, HEADER_BAD},
        {Header(10, 15), 0x8000, HEADER_GOOD},
        {Header(10, 16), 0xFFFF, HEADER_BAD},
        {Header(10, 2), 0x0001, HEADER_NOT_REQUESTED},
        {Header(70000, 2), 0x0001, HEADER_BAD},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CheckFrameHeader(cases[i].header.data(), cases[i].mask), cases[i].want) << "case " << i;
}

TEST(FrameHeader, DatagramSize)
{
    std::vector<uint8_t> d = Header(1000);
    // 16 header bytes plus the 1000 announced; the datagram's size has to match that sum exactly.
    d.resize(1016);
    EXPECT_TRUE(IsDatagramKept(d.data(), 1016));
    WriteU32(d.data(), 999);
    EXPECT_FALSE(IsDatagramKept(d.data(), 1016));
    WriteU32(d.data(), 0);
    EXPECT_TRUE(IsDatagramKept(d.data(), 16));
    // Fewer than 16 bytes cannot hold a header, whatever the buffer still contains.
    for (int64_t n : {0, 1, 4, 15})
        EXPECT_FALSE(IsDatagramKept(d.data(), n)) << n;
}

TEST(FrameAssembler, HeaderInThreePiecesPayloadInTwo)
{
    std::vector<uint8_t> buffer(FRAME_BUFFER_ALLOC, 0);
    CFrameAssembler a(buffer.data());
    Wire w{Frame(1000, 2, 0x5C)};
    int events = 0;
    // 5 + 7 + 4 completes the header and 600 + 400 the payload, so only the last piece may report
    // a frame.
    for (uint32_t piece : {5u, 7u, 4u, 600u, 400u}) {
        int n = w.Receive(a.ReceiveAt(), a.ReceiveMax(), piece);
        ASSERT_EQ(n, int(piece));
        CFrameAssembler::Event e = a.OnReceived(n, 0x0004);
        if (e == CFrameAssembler::FRAME) {
            ++events;
            EXPECT_EQ(a.FrameSize(), 1016u);
            EXPECT_EQ(0, std::memcmp(buffer.data(), w.bytes.data(), 1016));
        } else {
            EXPECT_EQ(e, CFrameAssembler::NONE);
        }
    }
    EXPECT_EQ(events, 1);
    // The count is back at zero, ready for the next header.
    EXPECT_EQ(a.Received(), 0u);
}

TEST(FrameAssembler, UnrequestedFrameIsSkippedExactly)
{
    std::vector<uint8_t> buffer(FRAME_BUFFER_ALLOC, 0);
    CFrameAssembler a(buffer.data());
    Wire w;
    // Channel 3 is not in mask 0x0004, so this largest frame has to be read off the stream without
    // being reported.
    auto withdrawn = Frame(MAX_FRAME_PAYLOAD, 3, 0x33);
    auto wanted = Frame(300, 2, 0x22);
    w.bytes = withdrawn;
    w.bytes.insert(w.bytes.end(), wanted.begin(), wanted.end());
    int frames = 0;
    // The step limit turns a stalled assembler into a failed test instead of an endless loop.
    for (int step = 0; step < 100 && w.at < w.bytes.size(); ++step) {
        int n = w.Receive(a.ReceiveAt(), a.ReceiveMax(), 4096);
        if (a.OnReceived(n, 0x0004) == CFrameAssembler::FRAME) {
            ++frames;
            EXPECT_EQ(buffer[6], 2);
            EXPECT_EQ(a.FrameSize(), 316u);
        }
    }
    EXPECT_EQ(frames, 1) << "the next frame survives the one of a withdrawn channel";
    EXPECT_EQ(w.at, w.bytes.size());
    for (uint32_t i = FRAME_BUFFER_SIZE; i < FRAME_BUFFER_ALLOC; ++i)
        ASSERT_EQ(buffer[i], 0) << "spare bytes stay zero";
}

TEST(FrameAssembler, BadHeaderAsksForADiscardAndEmptyPayloadCompletes)
{
    std::vector<uint8_t> buffer(FRAME_BUFFER_ALLOC, 0);
    CFrameAssembler a(buffer.data());
    // Hour 30 spoils the header. Its length is then no guide to where the next frame begins, hence
    // a discard and not a skip.
    auto bad = Header(10, 2, 30);
    std::memcpy(a.ReceiveAt(), bad.data(), 16);
    EXPECT_EQ(a.OnReceived(16, 0x0004), CFrameAssembler::DISCARD);
    a.Discarded();
    EXPECT_EQ(a.ReceiveMax(), 16u);
    auto empty = Header(0, 2);
    std::memcpy(a.ReceiveAt(), empty.data(), 16);
    EXPECT_EQ(a.OnReceived(16, 0x0004), CFrameAssembler::FRAME);
    EXPECT_EQ(a.FrameSize(), 16u);
    // Results of 0 and -1, as recv gives for a closed connection and an error, must not move the
    // count.
    EXPECT_EQ(a.OnReceived(0, 0x0004), CFrameAssembler::NONE);
    EXPECT_EQ(a.OnReceived(-1, 0x0004), CFrameAssembler::NONE);
    EXPECT_EQ(a.OnReceived(17, 0x0004), CFrameAssembler::NONE) << "more than asked for is refused";
    EXPECT_EQ(a.Received(), 0u);
}
