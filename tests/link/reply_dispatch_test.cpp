#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/Protocol.h"
#include "link/ReplyDispatch.h"

namespace {
struct Handed {
    std::string kind;             // "reply", "status" or "chunk"
    uint16_t command;
    uint16_t parameter;           // the code of a status
    uint16_t answered;            // status only
    std::vector<uint8_t> bytes;   // body, or the chunk from its chunk header
};

struct Handler : IReplyHandler {
    std::vector<Handed> seen;
    void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) override
    {
        seen.push_back({"reply", command, parameter, 0, std::vector<uint8_t>(body, body + length)});
    }
    void OnStatus(uint16_t command, uint16_t code, uint16_t answered) override
    {
        seen.push_back({"status", command, code, answered, {}});
    }
    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override
    {
        seen.push_back({"chunk", command, 0, 0, std::vector<uint8_t>(chunk, chunk + length)});
    }
};

std::vector<uint8_t> Reply(uint16_t command, uint16_t parameter, std::vector<uint8_t> body = {})
{
    std::vector<uint8_t> out(4 + body.size());
    WriteU16(out.data(), command);
    WriteU16(out.data() + 2, parameter);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        out.resize(out.size() + 4);
        WriteU32(out.data() + out.size() - 4, w);
    }
    return out;
}

// A chunked reply: {offset, length[, entry]} and `length` data bytes.
std::vector<uint8_t> Chunk(uint16_t command, uint32_t offset, uint32_t length, uint32_t entry = 0, uint8_t fill = 0x5A)
{
    std::vector<uint8_t> head = command == CMD_FILE_DATA ? Words({offset, length, entry}) : Words({offset, length});
    head.insert(head.end(), length, fill);
    return Reply(command, 0, head);
}

void Feed(CReplyDispatch& d, Handler& h, const std::vector<uint8_t>& bytes)
{
    d.Feed(bytes.data(), uint32_t(bytes.size()), h);
}

void Send(CReplyDispatch& d, uint16_t command, uint16_t parameter = 0, std::vector<uint8_t> body = {})
{
    d.Sent(command, parameter, body.empty() ? nullptr : body.data(), uint32_t(body.size()));
}

uint32_t ChunkOffset(const Handed& h) { return ReadU32(h.bytes.data()); }
}  // namespace

// Every reply a request asks for, with that request: unasked it changes nothing, asked it is handed on once.
TEST(ReplyDispatch, RepliesActOnlyWhileTheirRequestIsOutstanding)
{
    const struct {
        const char* what;
        uint16_t request;
        std::vector<uint8_t> requestBody;
        std::vector<uint8_t> reply;
    } cases[] = {
        {"login acknowledgement", CMD_LOGIN, std::vector<uint8_t>(20, 1), Reply(CMD_LOGIN_ACK, 1, {0x20, 0x01, 0x21, 0})},
        {"poll answer", CMD_POLL, {}, Reply(CMD_LIVE_CHANNELS, 0x000F)},
        {"live-channel answer", CMD_LIVE_CHANNELS, {}, Reply(CMD_LIVE_CHANNELS, 0x0003)},
        {"user list", CMD_USER_LIST, {}, Reply(CMD_USER_LIST, 0, std::vector<uint8_t>(320, 7))},
        {"file count", CMD_FILE_COUNT, {}, Reply(CMD_FILE_COUNT, 12)},
        {"file information", CMD_FILE_INFO, std::vector<uint8_t>(20, '1'),
         Reply(CMD_FILE_INFO, 0, Words({0xFFFFFFF0u, 0x10000000u, 0x100u}))},
        {"log count", CMD_LOG_COUNT, {}, Reply(CMD_LOG_COUNT, 0, Words({17}))},
        {"log page", CMD_LOG_PAGE, {}, Reply(CMD_LOG_PAGE, 16, std::vector<uint8_t>(516, 1))},
        {"configuration", CMD_GET_CONFIG, {}, Reply(CMD_GET_CONFIG, 2, std::vector<uint8_t>(128, 3))},
        {"file-list chunk", CMD_FILE_LIST, Words({0, 96}), Chunk(CMD_FILE_LIST, 0, 96)},
        {"index chunk", CMD_FILE_INDEX, Words({4096}), Chunk(CMD_FILE_INDEX, 4096, 40)},
        {"frame chunk", CMD_FILE_DATA, Words({512, 300, 7}), Chunk(CMD_FILE_DATA, 512, 300, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CReplyDispatch d;
        Handler h;
        Feed(d, h, c.reply);
        EXPECT_TRUE(h.seen.empty()) << "unasked";
        Send(d, c.request, 0, c.requestBody);
        EXPECT_EQ(d.Outstanding(c.request), 1u);
        Feed(d, h, c.reply);
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(h.seen[0].command, ReadU16(c.reply.data()));
        EXPECT_EQ(d.Outstanding(c.request), 0u);
        Feed(d, h, c.reply);
        EXPECT_EQ(h.seen.size(), 1u) << "a second answer to one request";
    }
}

TEST(ReplyDispatch, StatusCodesAlwaysComeAndAnswerTheRequestTheyName)
{
    CReplyDispatch d;
    Handler h;
    Feed(d, h, Reply(CMD_STATUS, ST_NO_CHANNEL));
    Feed(d, h, Reply(CMD_LOGOUT, ST_DISCONNECTED));
    Send(d, CMD_FILE_DATA, 0, Words({0, 8192, 0}));
    Send(d, CMD_GET_CONFIG, 3);
    Feed(d, h, Reply(CMD_STATUS, 0x0203));
    Feed(d, h, Reply(CMD_STATUS, 0x0801));
    Feed(d, h, Reply(CMD_STATUS, 0x0801));
    ASSERT_EQ(h.seen.size(), 5u);
    for (const Handed& s : h.seen)
        EXPECT_EQ(s.kind, "status");
    EXPECT_EQ(h.seen[0].answered, 0);
    EXPECT_EQ(h.seen[1].command, CMD_LOGOUT);
    EXPECT_EQ(h.seen[2].answered, CMD_FILE_DATA) << "the frame request failed";
    EXPECT_EQ(h.seen[3].answered, CMD_GET_CONFIG);
    EXPECT_EQ(h.seen[4].answered, 0) << "nothing left to fail";
    EXPECT_EQ(d.Outstanding(CMD_FILE_DATA), 0u);

    // The failed request is answered: its data, coming after all, is not taken.
    Feed(d, h, Chunk(CMD_FILE_DATA, 0, 100));
    EXPECT_EQ(h.seen.size(), 5u);
}

// A chunk that echoes the newest outstanding request is its answer; one that echoes an older one is a late answer
// to a request given up on.
TEST(ReplyDispatch, ChunksAnswerTheirOwnRequestAndLateOnesAreDropped)
{
    // Save All aborted while piece 98,304 was on its way, then continued from the same place: the late piece is
    // taken for the new request (it holds the same bytes), and the new request's own answer, coming after the
    // next piece was asked for, is dropped.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({98304, 8192, 0}));
        Send(d, CMD_FILE_DATA, 0, Words({98304, 8192, 0}));
        Feed(d, h, Chunk(CMD_FILE_DATA, 98304, 8192, 0, 1));
        ASSERT_EQ(h.seen.size(), 1u);
        Send(d, CMD_FILE_DATA, 0, Words({106496, 8192, 0}));
        Feed(d, h, Chunk(CMD_FILE_DATA, 98304, 8192, 0, 2));
        EXPECT_EQ(h.seen.size(), 1u) << "written once";
        Feed(d, h, Chunk(CMD_FILE_DATA, 106496, 8192, 0, 3));
        ASSERT_EQ(h.seen.size(), 2u);
        EXPECT_EQ(ChunkOffset(h.seen[1]), 106496u);
        EXPECT_EQ(d.Outstanding(CMD_FILE_DATA), 0u);
    }
    // A playback step given up for another frame: the late frame is dropped, the asked one taken.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({1000, 500, 3}));
        Send(d, CMD_FILE_DATA, 0, Words({9000, 700, 40}));
        Feed(d, h, Chunk(CMD_FILE_DATA, 1000, 500, 3));
        Feed(d, h, Chunk(CMD_FILE_DATA, 9000, 700, 40));
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(ChunkOffset(h.seen[0]), 9000u);
    }
    // An answer that never comes (a recorder that ignored the request, a reply too long to hold) holds back
    // nothing: the same request sent again, and the next ones, get their answers.
    for (uint16_t command : {CMD_FILE_DATA, CMD_FILE_LIST, CMD_FILE_INDEX}) {
        SCOPED_TRACE(command);
        CReplyDispatch d;
        Handler h;
        Send(d, command, 0, Words({4096, 8192, 5}));
        Send(d, command, 0, Words({4096, 8192, 5}));
        Feed(d, h, Chunk(command, 4096, 100, 5));
        Send(d, command, 0, Words({4196, 8192, 6}));
        Feed(d, h, Chunk(command, 4196, 100, 6));
        EXPECT_EQ(h.seen.size(), 2u);
    }
    // A recorder that echoes nothing: its answer is the newest request's, handed on for the caller to judge.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({4096, 8192, 0}));
        Feed(d, h, Chunk(CMD_FILE_DATA, 0, 8192, 0));
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(ChunkOffset(h.seen[0]), 0u);
        EXPECT_EQ(d.Outstanding(CMD_FILE_DATA), 0u);
    }
}

TEST(ReplyDispatch, UnansweredRequestsAreRememberedWithinBounds)
{
    CReplyDispatch d;
    Handler h;
    for (int i = 0; i < 100; ++i) {
        Send(d, CMD_POLL);
        Send(d, CMD_FILE_DATA, 0, Words({uint32_t(i) * 100, 100, uint32_t(i)}));
    }
    EXPECT_EQ(d.Outstanding(CMD_POLL), uint32_t(CReplyDispatch::MAX_COUNTED));
    EXPECT_EQ(d.Outstanding(CMD_FILE_DATA), uint32_t(CReplyDispatch::MAX_CHUNK_REQUESTS));
    ChunkRequest newest{};
    ASSERT_TRUE(d.NewestRequest(CMD_FILE_DATA, &newest));
    EXPECT_EQ(newest.offset, 9900u);
    EXPECT_EQ(newest.length, 100u);
    EXPECT_EQ(newest.entry, 99u);
    Feed(d, h, Chunk(CMD_FILE_DATA, 9900, 100, 99));
    ASSERT_EQ(h.seen.size(), 1u);
    Feed(d, h, Chunk(CMD_FILE_DATA, 8400, 100, 84));
    EXPECT_EQ(h.seen.size(), 1u) << "a late answer to one of the requests still remembered";
    Feed(d, h, Chunk(CMD_FILE_DATA, 0, 100, 0));
    EXPECT_EQ(h.seen.size(), 2u) << "the first requests were given up; it reads as an answer that echoes nothing";

    d.Clear();
    EXPECT_EQ(d.Outstanding(CMD_POLL), 0u);
    Feed(d, h, Reply(CMD_LIVE_CHANNELS, 1));
    EXPECT_EQ(h.seen.size(), 2u) << "a closed connection has nothing outstanding";
}
