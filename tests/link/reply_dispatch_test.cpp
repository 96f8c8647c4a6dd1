#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/Protocol.h"
#include "link/ReplyDispatch.h"

namespace {
struct Handed {
    std::string kind;  // "reply", "status" or "chunk"
    uint16_t command;
    uint16_t parameter;          // the code of a status
    uint16_t answered;           // status only
    std::vector<uint8_t> bytes;  // body, or the chunk from its chunk header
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
        {"login acknowledgement", CMD_LOGIN, std::vector<uint8_t>(20, 1),
         Reply(CMD_LOGIN_ACK, 1, {0x20, 0x01, 0x21, 0})},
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

namespace {
// A source file's bytes, different at every offset.
std::vector<uint8_t> Source(uint32_t size)
{
    std::vector<uint8_t> out(size);
    for (uint32_t i = 0; i < size; ++i)
        out[i] = uint8_t(i * 131 + (i >> 8) * 7);
    return out;
}

// The chunk of a reply that carries source bytes [offset, offset + length).
std::vector<uint8_t> Piece(uint16_t command, const std::vector<uint8_t>& source, uint32_t offset, uint32_t length,
                           uint32_t entry = 0)
{
    std::vector<uint8_t> body = command == CMD_FILE_DATA ? Words({offset, length, entry}) : Words({offset, length});
    body.insert(body.end(), source.begin() + offset, source.begin() + offset + length);
    return Reply(command, 0, body);
}

// The answer to {offset, length} as chunks of at most `chunk` data bytes.
std::vector<std::vector<uint8_t>> Pieces(uint16_t command, const std::vector<uint8_t>& source, uint32_t offset,
                                         uint32_t length, uint32_t entry, uint32_t chunk)
{
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t at = 0; at < length; at += chunk)
        out.push_back(Piece(command, source, offset + at, std::min(chunk, length - at), entry));
    return out;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

// A 30,000-byte frame asked for in one request: whether the recorder sends one long chunk or chunks of 8,192 bytes,
// and however the network cuts and merges them, one reply of the whole frame is handed on.
TEST(ReplyDispatch, LongFrameInChunksIsGatheredIntoTheReplyAskedFor)
{
    const std::vector<uint8_t> file = Source(40000);
    const uint32_t offset = 1000, span = 30000, entry = 7;
    const auto oneChunk = Piece(CMD_FILE_DATA, file, offset, span, entry);
    const auto chunked = Joined(Pieces(CMD_FILE_DATA, file, offset, span, entry, 8192));
    const struct {
        const char* what;
        const std::vector<uint8_t>& bytes;
        std::vector<uint32_t> cuts;  // receive boundaries
    } cases[] = {
        {"one long chunk", oneChunk, {}},
        {"one long chunk in receives of 1,460", oneChunk, {1460, 2920, 4380, 20000}},
        {"chunks, each in its own receive", chunked, {8208, 16416, 24624}},
        {"chunks merged into one receive", chunked, {}},
        {"chunks cut inside their heads", chunked, {8210, 8216, 16420, 24630}},
        {"chunks cut inside their data", chunked, {5000, 12000, 20000, 30000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({offset, span, entry}));
        uint32_t at = 0;
        for (uint32_t cut : c.cuts) {
            d.Feed(c.bytes.data() + at, cut - at, h);
            at = cut;
        }
        d.Feed(c.bytes.data() + at, uint32_t(c.bytes.size()) - at, h);
        ASSERT_EQ(h.seen.size(), 1u);
        const std::vector<uint8_t>& got = h.seen[0].bytes;
        ASSERT_EQ(got.size(), 12u + span);
        EXPECT_EQ(ReadU32(got.data()), offset);
        EXPECT_EQ(ReadU32(got.data() + 4), span);
        EXPECT_EQ(ReadU32(got.data() + 8), entry);
        EXPECT_TRUE(std::equal(got.begin() + 12, got.end(), file.begin() + offset)) << "the frame's bytes";
        EXPECT_EQ(d.Outstanding(CMD_FILE_DATA), 0u);
        // A piece more than was asked for answers nothing.
        Feed(d, h, Piece(CMD_FILE_DATA, file, offset + span, 100, entry));
        EXPECT_EQ(h.seen.size(), 1u);
    }
}

TEST(ReplyDispatch, IndexBlockInChunksIsGatheredByItsOwnSize)
{
    // A block of 3,000 entries: 28 + 12,000 bytes, its count at +20.
    std::vector<uint8_t> file = Source(70000);
    const uint32_t block = 50000, size = 28 + 4 * 3000;
    WriteU32(file.data() + block + 20, 3000);
    CReplyDispatch d;
    Handler h;
    Send(d, CMD_FILE_INDEX, 0, Words({block}));
    for (const auto& piece : Pieces(CMD_FILE_INDEX, file, block, size, 0, 8192))
        Feed(d, h, piece);
    ASSERT_EQ(h.seen.size(), 1u);
    ASSERT_EQ(h.seen[0].bytes.size(), 8u + size);
    EXPECT_EQ(ReadU32(h.seen[0].bytes.data() + 4), size);
    EXPECT_TRUE(std::equal(h.seen[0].bytes.begin() + 8, h.seen[0].bytes.end(), file.begin() + block));
}

TEST(ReplyDispatch, ShortAndEmptyRepliesAreNotWaitedOn)
{
    const std::vector<uint8_t> file = Source(40000);
    // Save All's last piece: asked 8,192, the file has 3,000 left.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({36000, 8192, 0}));
        Feed(d, h, Piece(CMD_FILE_DATA, file, 36000, 3000));
        ASSERT_EQ(h.seen.size(), 1u);
    }
    // A frame reply without data, and a gathered one ended early by a chunk without data.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({1000, 30000, 2}));
        Feed(d, h, Piece(CMD_FILE_DATA, file, 1000, 0, 2));
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(ReadU32(h.seen[0].bytes.data() + 4), 0u);
        Send(d, CMD_FILE_DATA, 0, Words({1000, 30000, 2}));
        Feed(d, h, Piece(CMD_FILE_DATA, file, 1000, 8192, 2));
        Feed(d, h, Piece(CMD_FILE_DATA, file, 9192, 0, 2));
        ASSERT_EQ(h.seen.size(), 2u);
        EXPECT_EQ(ReadU32(h.seen[1].bytes.data() + 4), 8192u);
    }
}

TEST(ReplyDispatch, BrokenAndLateChunkedRepliesAreNeverHandedOnInPart)
{
    const std::vector<uint8_t> file = Source(70000);
    // A piece lost on the way (the stream was reset by another request while it arrived): nothing of that reply
    // is handed on, and the frame asked again is taken whole.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({1000, 30000, 7}));
        const auto pieces = Pieces(CMD_FILE_DATA, file, 1000, 30000, 7, 8192);
        Feed(d, h, pieces[0]);
        d.Feed(pieces[1].data(), 100, h);
        Send(d, CMD_POLL);
        d.Feed(pieces[1].data() + 100, uint32_t(pieces[1].size() - 100), h);
        Feed(d, h, pieces[2]);
        Feed(d, h, pieces[3]);
        EXPECT_TRUE(h.seen.empty());
        Send(d, CMD_FILE_DATA, 0, Words({1000, 30000, 7}));
        for (const auto& p : pieces)
            Feed(d, h, p);
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(h.seen[0].bytes.size(), 12u + 30000u);
    }
    // A split answer to a step given up on, then the answer to the newer step.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({1000, 30000, 7}));
        Send(d, CMD_FILE_DATA, 0, Words({40000, 20000, 9}));
        Feed(d, h, Joined(Pieces(CMD_FILE_DATA, file, 1000, 30000, 7, 8192)));
        EXPECT_TRUE(h.seen.empty());
        Feed(d, h, Joined(Pieces(CMD_FILE_DATA, file, 40000, 20000, 9, 8192)));
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(ReadU32(h.seen[0].bytes.data()), 40000u);
        EXPECT_EQ(h.seen[0].bytes.size(), 12u + 20000u);
        EXPECT_EQ(d.Outstanding(CMD_FILE_DATA), 0u);
    }
    // A status for the frame while its reply was being gathered ends it: the rest is no answer.
    {
        CReplyDispatch d;
        Handler h;
        Send(d, CMD_FILE_DATA, 0, Words({1000, 30000, 7}));
        const auto pieces = Pieces(CMD_FILE_DATA, file, 1000, 30000, 7, 8192);
        Feed(d, h, pieces[0]);
        Feed(d, h, Reply(CMD_STATUS, 0x0203));
        for (size_t k = 1; k < pieces.size(); ++k)
            Feed(d, h, pieces[k]);
        ASSERT_EQ(h.seen.size(), 1u);
        EXPECT_EQ(h.seen[0].kind, "status");
        EXPECT_EQ(h.seen[0].answered, CMD_FILE_DATA);
    }
}
