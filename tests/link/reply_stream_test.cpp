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
    EXPECT_EQ(r.seen[1].bytes.size(), 6u) << "a login acknowledgement takes the rest of its receive";
    EXPECT_EQ(r.seen[2].command, CMD_LIVE_CHANNELS);
    EXPECT_EQ(s.Length(), 0u);
}

TEST(ReplyStream, MergedRepliesAreSeparatedAndSplitOnesJoined)
{
    CReplyStream s;
    Recorder r;
    std::vector<uint8_t> stream = Reply(CMD_LIVE_CHANNELS, 0x0003);
    auto info = Reply(CMD_FILE_INFO, 0, std::vector<uint8_t>(12, 0x11));
    auto status = Reply(CMD_STATUS, 0x1106);
    stream.insert(stream.end(), info.begin(), info.end());
    stream.insert(stream.end(), status.begin(), status.end());
    // Cut after 6 bytes (inside the file info's header) and after 13 (inside its body).
    Feed(s, r, stream, 0, 6);
    EXPECT_EQ(r.seen.size(), 1u);
    Feed(s, r, stream, 6, 13);
    EXPECT_EQ(r.seen.size(), 1u);
    EXPECT_NE(s.Length(), 0u);
    Feed(s, r, stream, 13);
    ASSERT_EQ(r.seen.size(), 3u);
    EXPECT_EQ(r.seen[1].command, CMD_FILE_INFO);
    EXPECT_EQ(r.seen[1].bytes, std::vector<uint8_t>(12, 0x11));
    EXPECT_EQ(r.seen[2].parameter, 0x1106);
}

TEST(ReplyStream, LoginAcknowledgementWithItsHeaderCutKeepsItsBody)
{
    // A live-channel reply and a login acknowledgement in one stream, cut inside the acknowledgement's header.
    const std::vector<uint8_t> body = {0x20, 0x01, 0x21, 0x00, 0xEE};
    std::vector<uint8_t> stream = Reply(CMD_LIVE_CHANNELS, 0x0003);
    auto ack = Reply(CMD_LOGIN_ACK, 1, body);
    stream.insert(stream.end(), ack.begin(), ack.end());
    for (size_t cut : {5u, 6u, 7u}) {
        CReplyStream s;
        Recorder r;
        Feed(s, r, stream, 0, cut);
        Feed(s, r, stream, cut);
        ASSERT_EQ(r.seen.size(), 2u) << cut;
        EXPECT_EQ(r.seen[1].command, CMD_LOGIN_ACK) << cut;
        EXPECT_EQ(r.seen[1].parameter, 1) << cut;
        EXPECT_EQ(r.seen[1].bytes, body) << "the model dword must not be lost, cut at " << cut;
        EXPECT_EQ(s.Length(), 0u);
    }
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
