#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/Protocol.h"
#include "link/ReplyStream.h"

namespace {
struct Seen {
    bool chunked;
    uint16_t command;
    uint16_t parameter;
    std::vector<uint8_t> bytes;
};

struct Recorder : IReplySink {
    std::vector<Seen> seen;
    CReplyStream* resetOnChunk = nullptr;
    void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) override
    {
        seen.push_back({false, command, parameter, std::vector<uint8_t>(body, body + length)});
    }
    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override
    {
        seen.push_back({true, command, 0, std::vector<uint8_t>(chunk, chunk + length)});
        if (resetOnChunk)
            resetOnChunk->Reset();
    }
};

std::vector<uint8_t> Reply(uint16_t command, uint16_t parameter, std::vector<uint8_t> body = {})
{
    std::vector<uint8_t> out(4);
    WriteU16(out.data(), command);
    WriteU16(out.data() + 2, parameter);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Chunk(uint16_t command, uint32_t offset, uint32_t length, uint32_t entry = 0)
{
    std::vector<uint8_t> head(command == CMD_FILE_DATA ? 12 : 8);
    WriteU32(head.data(), offset);
    WriteU32(head.data() + 4, length);
    if (command == CMD_FILE_DATA)
        WriteU32(head.data() + 8, entry);
    for (uint32_t i = 0; i < length; ++i)
        head.push_back(uint8_t(i * 7));
    return Reply(command, 0, head);
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void Feed(CReplyStream& s, Recorder& r, const std::vector<uint8_t>& bytes, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, bytes.size());
    s.Feed(bytes.data() + from, uint32_t(to - from), r);
}
}  // namespace

TEST(ReplyStream, WholeRepliesPassAsTheyStand)
{
    CReplyStream s;
    Recorder r;
    Feed(s, r, Reply(CMD_STATUS, 0x0003));
    Feed(s, r, Reply(CMD_LOGIN_ACK, 1, {0x20, 0x01, 0x21, 0x00, 0xEE, 0xEE}));
    Feed(s, r, Reply(CMD_LIVE_CHANNELS, 0x00FF));
    ASSERT_EQ(r.seen.size(), 3u);
    EXPECT_EQ(r.seen[0].parameter, 3);
    EXPECT_EQ(r.seen[1].bytes, std::vector<uint8_t>({0x20, 0x01, 0x21, 0x00})) << "the model/version dword";
    EXPECT_EQ(r.seen[2].command, CMD_LIVE_CHANNELS);
    EXPECT_EQ(s.Length(), 0u);
}

TEST(ReplyStream, MergedRepliesAreSeparatedAndSplitOnesJoined)
{
    CReplyStream s;
    Recorder r;
    auto info = Reply(CMD_FILE_INFO, 0, std::vector<uint8_t>(12, 0x11));
    Feed(s, r, Cat({Reply(CMD_LIVE_CHANNELS, 0x0003), info, Reply(CMD_STATUS, 0x1106)}));
    ASSERT_EQ(r.seen.size(), 3u);
    EXPECT_EQ(r.seen[1].command, CMD_FILE_INFO);
    EXPECT_EQ(r.seen[1].bytes, std::vector<uint8_t>(12, 0x11));
    EXPECT_EQ(r.seen[2].parameter, 0x1106);

    // A reply that begins a receive and is cut by the network, inside its header and inside its body, is
    // completed by the next receives; a whole reply after it in the last one is separated.
    auto stream = Cat({info, Reply(CMD_STATUS, 0x0201)});
    Feed(s, r, stream, 0, 2);
    Feed(s, r, stream, 2, 9);
    EXPECT_EQ(r.seen.size(), 3u);
    EXPECT_NE(s.Length(), 0u);
    Feed(s, r, stream, 9);
    ASSERT_EQ(r.seen.size(), 5u);
    EXPECT_EQ(r.seen[3].bytes, std::vector<uint8_t>(12, 0x11));
    EXPECT_EQ(r.seen[4].parameter, 0x0201);
    EXPECT_EQ(s.Length(), 0u);
}

// Bytes that follow a reply in its receive and are no whole reply of a handled code are not parsed: they end
// that receive, and the next receive starts afresh. Fixtures from the reply layouts: {u16 code, u16 parameter}
// and the body of its fixed size; a chunk {offset, length} and its data.
TEST(ReplyStream, BytesBeyondAReplyEndItsReceive)
{
    const std::vector<uint8_t> pads[] = {
        {0x00},
        {0xAA, 0xBB},
        {0x00, 0x00, 0x00, 0x00},
        {0xAA, 0xAA, 0xAA, 0xAA},
        {0x01, 0x02, 0x00, 0x00},        // reads as the start of a file-list chunk
        {0x08, 0x01, 0x00, 0x00, 0x10},  // the start of a file information reply
        {0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00},  // a data chunk's head
    };
    const std::vector<uint8_t> logCount = Reply(CMD_LOG_COUNT, 0, {0x32, 0x00, 0x00, 0x00});
    const struct {
        const char* what;
        std::vector<uint8_t> reply;
    } firsts[] = {
        {"live-channel reply", Reply(CMD_LIVE_CHANNELS, 0x000F)},
        {"status", Reply(CMD_STATUS, 0x1106)},
        {"configuration", Reply(CMD_GET_CONFIG, 3, std::vector<uint8_t>(128, 0x5A))},
        {"file-list chunk", Chunk(CMD_FILE_LIST, 0, 96)},
    };
    for (const auto& first : firsts) {
        for (const auto& pad : pads) {
            SCOPED_TRACE(std::string(first.what) + " + " + std::to_string(pad.size()) + " bytes");
            CReplyStream s;
            Recorder r;
            Feed(s, r, Cat({first.reply, pad}));
            ASSERT_EQ(r.seen.size(), 1u);
            EXPECT_EQ(r.seen[0].command, ReadU16(first.reply.data()));
            EXPECT_EQ(s.Length(), 0u);
            EXPECT_FALSE(s.Discarding());
            Feed(s, r, logCount);
            ASSERT_EQ(r.seen.size(), 2u) << "the next reply, in its own receive";
            EXPECT_EQ(r.seen[1].command, CMD_LOG_COUNT);
            EXPECT_EQ(r.seen[1].bytes, std::vector<uint8_t>({0x32, 0x00, 0x00, 0x00}));
        }
    }
}

// A file-list chunk of 96 data bytes padded with 2 bytes; the handler sends the next request, and the next chunk
// comes in its own receive: both chunks are taken.
TEST(ReplyStream, PaddedChunkThenTheNextOne)
{
    CReplyStream s;
    Recorder r;
    r.resetOnChunk = &s;
    Feed(s, r, Cat({Chunk(CMD_FILE_LIST, 0, 96), {0x20, 0x20}}));
    Feed(s, r, Chunk(CMD_FILE_LIST, 96, 96));
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_TRUE(r.seen[1].chunked);
    EXPECT_EQ(ReadU32(r.seen[1].bytes.data()), 96u);
    EXPECT_EQ(r.seen[1].bytes.size(), 8u + 96u);
}

TEST(ReplyStream, MergedReplyCutAtTheEndOfItsReceiveIsDropped)
{
    // Only a reply that begins a receive is collected across receives; one that follows another and is cut is
    // not parsed (unless the sink gathers a long reply it continues), so a stray byte can never start a reply
    // that swallows the next one.
    auto stream = Cat({Reply(CMD_LIVE_CHANNELS, 0x0003), Reply(CMD_FILE_INFO, 0, std::vector<uint8_t>(12, 0x11))});
    CReplyStream s;
    Recorder r;
    Feed(s, r, stream, 0, 13);
    EXPECT_EQ(s.Length(), 0u);
    Feed(s, r, Reply(CMD_STATUS, 0x1106));
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].command, CMD_LIVE_CHANNELS);
    EXPECT_EQ(r.seen[1].command, CMD_STATUS);

    struct Gathering : Recorder {
        bool TakesCutReply(const uint8_t* reply, uint32_t) override { return ReadU16(reply) == CMD_FILE_DATA; }
    } g;
    CReplyStream t;
    auto pieces = Cat({Chunk(CMD_FILE_DATA, 0, 100, 4), Chunk(CMD_FILE_DATA, 100, 50, 4)});
    Feed(t, g, pieces, 0, 130);
    EXPECT_EQ(t.Length(), 130u - 116u) << "the sink takes the cut piece";
    Feed(t, g, pieces, 130);
    ASSERT_EQ(g.seen.size(), 2u);
    EXPECT_EQ(ReadU32(g.seen[1].bytes.data()), 100u);
    EXPECT_EQ(g.seen[1].bytes.size(), 12u + 50u);
}

TEST(ReplyStream, LoginAcknowledgementCutAnywhereIsCompleted)
{
    // Header and model/version dword, whatever the cut points; what a recorder sends beyond the dword is not read.
    const std::vector<uint8_t> dword = {0x20, 0x01, 0x21, 0x00};
    const auto ack = Cat({Reply(CMD_LOGIN_ACK, 1, dword), {0xEE}});
    for (size_t first = 1; first < 8; ++first) {
        for (size_t second = first; second < 8; ++second) {
            SCOPED_TRACE(std::to_string(first) + "," + std::to_string(second));
            CReplyStream s;
            Recorder r;
            Feed(s, r, ack, 0, first);
            Feed(s, r, ack, first, second);
            EXPECT_TRUE(r.seen.empty());
            Feed(s, r, ack, second);
            ASSERT_EQ(r.seen.size(), 1u);
            EXPECT_EQ(r.seen[0].command, CMD_LOGIN_ACK);
            EXPECT_EQ(r.seen[0].parameter, 1);
            EXPECT_EQ(r.seen[0].bytes, dword);
            EXPECT_EQ(s.Length(), 0u);
        }
    }

    // A refusal carries nothing the client reads: it is taken as it comes, with or without a body.
    CReplyStream s;
    Recorder r;
    Feed(s, r, Reply(CMD_LOGIN_ACK, 0));
    Feed(s, r, Reply(CMD_STATUS, 0x0003));
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].command, CMD_LOGIN_ACK);
    EXPECT_TRUE(r.seen[0].bytes.empty());
    EXPECT_EQ(r.seen[1].command, CMD_STATUS);
}

TEST(ReplyStream, ShortReplyIsHeldAndDroppedByTheNextRequest)
{
    CReplyStream s;
    Recorder r;
    Feed(s, r, Reply(CMD_GET_CONFIG, 2, std::vector<uint8_t>(100, 1)));
    EXPECT_TRUE(r.seen.empty()) << "a configuration reply of 100 bytes is never handed on";
    s.Reset();
    Feed(s, r, Reply(CMD_STATUS, 0x0801));
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].command, CMD_STATUS);
}

TEST(ReplyStream, ChunkInThreeReceivesIsHandledOnceWhenComplete)
{
    for (uint16_t command : {CMD_FILE_LIST, CMD_FILE_INDEX, CMD_FILE_DATA}) {
        CReplyStream s;
        Recorder r;
        auto chunk = Chunk(command, 4096, 8192, 5);
        Feed(s, r, chunk, 0, 7);
        Feed(s, r, chunk, 7, 5000);
        EXPECT_TRUE(r.seen.empty());
        EXPECT_EQ(s.Length(), 5000u);
        Feed(s, r, chunk, 5000);
        ASSERT_EQ(r.seen.size(), 1u) << command;
        EXPECT_TRUE(r.seen[0].chunked);
        EXPECT_EQ(r.seen[0].bytes, std::vector<uint8_t>(chunk.begin() + 4, chunk.end()));
        // Bytes after completion start a new reply; nothing is dispatched twice.
        Feed(s, r, Reply(CMD_STATUS, 0x0202));
        ASSERT_EQ(r.seen.size(), 2u);
        EXPECT_FALSE(r.seen[1].chunked);
    }
}

TEST(ReplyStream, ChunkFollowedByMoreBytesInTheSameReceive)
{
    CReplyStream s;
    Recorder r;
    r.resetOnChunk = &s;
    auto bytes = Chunk(CMD_FILE_LIST, 0, 96);
    auto status = Reply(CMD_STATUS, 0x0201);
    bytes.insert(bytes.end(), status.begin(), status.end());
    Feed(s, r, bytes);
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].bytes.size(), 8u + 96u);
    EXPECT_EQ(r.seen[1].parameter, 0x0201);
}

TEST(ReplyStream, LargestFrameReplyFitsAndLongerOnesAreDropped)
{
    CReplyStream s;
    Recorder r;
    auto largest = Chunk(CMD_FILE_DATA, 0, 65535, 1);
    for (size_t at = 0; at < largest.size(); at += 8192)
        Feed(s, r, largest, at, at + 8192);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].bytes.size(), 12u + 65535u);

    for (uint32_t length : {65537u, 0xFFFFFFF0u}) {
        CReplyStream t;
        Recorder q;
        std::vector<uint8_t> head = Reply(CMD_FILE_DATA, 0, std::vector<uint8_t>(12, 0));
        WriteU32(head.data() + 8, length);
        Feed(t, q, head);
        Feed(t, q, std::vector<uint8_t>(60000, 0xAB));
        Feed(t, q, std::vector<uint8_t>(60000, 0xAB));
        EXPECT_TRUE(q.seen.empty()) << length;
        EXPECT_TRUE(t.Discarding());
        Feed(t, q, Reply(CMD_STATUS, 2));
        EXPECT_TRUE(q.seen.empty()) << "dropped until the next request";
        t.Reset();
        Feed(t, q, Reply(CMD_STATUS, 2));
        EXPECT_EQ(q.seen.size(), 1u);
    }
}

TEST(ReplyStream, UnknownChunkedCodeOnlyAccumulates)
{
    CReplyStream s;
    Recorder r;
    Feed(s, r, Reply(0x0207, 0, std::vector<uint8_t>(40, 0)));
    Feed(s, r, Reply(CMD_STATUS, 2));
    EXPECT_TRUE(r.seen.empty());
    s.Reset();
    Feed(s, r, Reply(0x7577, 1, {1, 2, 3}));
    ASSERT_EQ(r.seen.size(), 1u) << "unknown plain codes reach the dispatcher, which ignores them";
}
