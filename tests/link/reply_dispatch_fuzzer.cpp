// The control connection's reply dispatch with its requests outstanding: requests go out, receives of any bytes
// come in, and what the dispatch hands on drives the parsers and the follow-up requests as the connection does
// (the file list chunk by chunk, the index block by block, the frames of the index). Beyond not crashing or
// growing without bound: a reply is acted on only when a request it answers went out and was not yet answered.
//
// Input: steps of [op][...]: op % 4 == 0 a request: [which][parameter u16][body length][body];
// 1 a receive: [length u16][bytes]; 2 the connection ends; 3 a request that could not be sent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "link/ModelCheck.h"
#include "link/Protocol.h"
#include "link/RemoteFileList.h"
#include "link/RemoteIndex.h"
#include "link/Replies.h"
#include "link/ReplyDispatch.h"
#include "recordings/RecordIndex.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr uint16_t kRequests[] = {CMD_LOGIN,      CMD_POLL,       CMD_LIVE_CHANNELS, CMD_USER_LIST,
                                  CMD_SET_USER,   CMD_FILE_COUNT, CMD_FILE_INFO,     CMD_LOG_COUNT,
                                  CMD_LOG_PAGE,   CMD_FILE_LIST,  CMD_FILE_INDEX,    CMD_FILE_DATA,
                                  CMD_GET_CONFIG, CMD_SET_CONFIG, CMD_PTZ_UP,        CMD_LOGOUT};

// Requests sent and not answered, as far as this side can tell: an upper bound of what the dispatch holds, since
// it also gives up requests (late answers, failed statuses, its limits) that this count keeps.
struct Sent {
    uint32_t count[0x0A00] = {};
    void Clear() { std::memset(count, 0, sizeof count); }
    bool Take(uint16_t request)
    {
        if (count[request] == 0)
            return false;
        --count[request];
        return true;
    }
};

struct Connection : IReplyHandler {
    CReplyDispatch dispatch;
    Sent sent;
    CRemoteFileList list;
    std::unique_ptr<CRecordIndex> index = std::make_unique<CRecordIndex>();
    bool indexing = false;
    SiteEntry site{};

    void Send(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length)
    {
        dispatch.Sent(command, parameter, body, length);
        if (command < 0x0A00 && sent.count[command] < 1000)
            ++sent.count[command];
    }

    void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) override
    {
        const std::vector<uint8_t> copy(body, body + length);  // exact bounds for the sanitizer
        switch (command) {
        case CMD_LOGIN_ACK:
            Check(sent.Take(CMD_LOGIN));
            break;
        case CMD_LIVE_CHANNELS:
            Check(sent.Take(CMD_POLL) || sent.Take(CMD_LIVE_CHANNELS));
            break;
        default:
            Check(command < 0x0A00 && sent.Take(command));
            break;
        }
        switch (command) {
        case CMD_LOGIN_ACK:
            CheckDvrModel(site, parameter, copy.data(), length);
            break;
        case CMD_FILE_COUNT: {
            uint8_t b[8];
            if (list.Begin(parameter, b))
                Send(CMD_FILE_LIST, 0, b, sizeof b);
            break;
        }
        case CMD_FILE_INFO: {
            // The recorder's claims, as they come: the index must bound itself.
            FileInfo info;
            if (!ParseFileInfo(copy.data(), length, &info) || info.entryCount == 0)
                break;
            index = std::make_unique<CRecordIndex>();
            indexing = false;
            if (index->Init(info.fileLength, info.entryCount, info.lastBlockOffset)) {
                indexing = true;
                uint8_t b[4];
                std::memcpy(b, &info.lastBlockOffset, 4);
                Send(CMD_FILE_INDEX, 0, b, sizeof b);
            }
            break;
        }
        case CMD_LOG_COUNT: {
            uint32_t n;
            ParseLogCount(copy.data(), length, &n);
            break;
        }
        case CMD_LOG_PAGE: {
            LogPageReply page;
            ParseLogPage(copy.data(), length, &page);
            break;
        }
        default:
            break;
        }
    }

    void OnStatus(uint16_t, uint16_t code, uint16_t answered) override
    {
        Check(answered == 0 || answered == code);
        if (answered && answered < 0x0A00)
            sent.Take(answered);
    }

    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override
    {
        Check(sent.Take(command));
        const std::vector<uint8_t> copy(chunk, chunk + length);
        ChunkView view;
        Check(ParseChunk(command, copy.data(), length, &view));
        if (command == CMD_FILE_LIST && list.Count()) {
            uint8_t next[12];
            if (!list.OnChunk(view, site.generationFlag ? site.generationFlag : 1, next))
                Send(CMD_FILE_LIST, 0, next, sizeof next);
            else {
                list.Shuffle([]() -> uint32_t { return 7; });
                list.Sort();
            }
        } else if (command == CMD_FILE_INDEX && indexing) {
            uint32_t next = 0;
            switch (TakeIndexChunk(*index, view, &next)) {
            case INDEX_MORE: {
                uint8_t b[4];
                std::memcpy(b, &next, 4);
                Send(CMD_FILE_INDEX, 0, b, sizeof b);
                break;
            }
            case INDEX_COMPLETE: {
                indexing = false;
                // Playback asks for frames of the index it now holds.
                uint8_t body[12];
                for (uint32_t n = 0; n < 4; ++n)
                    if (BuildFrameRequest(*index, n * uint32_t(index->m_nEntryCount) / 4, n == 3, body))
                        Send(CMD_FILE_DATA, 0, body, sizeof body);
                break;
            }
            default:
                indexing = false;
                break;
            }
        } else if (command == CMD_FILE_DATA) {
            PlaybackFrameHeader header;
            (void)BuildPlaybackHeader(*index, view, &header);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Connection c;
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        switch (op % 4) {
        case 0: {
            if (size - at < 4)
                return 0;
            const uint16_t command = kRequests[data[at] % (sizeof kRequests / sizeof kRequests[0])];
            const uint16_t parameter = uint16_t(data[at + 1] | data[at + 2] << 8);
            size_t n = data[at + 3];
            at += 4;
            if (n > size - at)
                n = size - at;
            const std::vector<uint8_t> body(data + at, data + at + n);
            at += n;
            c.Send(command, parameter, body.data(), uint32_t(n));
            break;
        }
        case 1: {
            if (size - at < 2)
                return 0;
            size_t n = (size_t(data[at]) | size_t(data[at + 1]) << 8) % (MAX_REPLY_RECEIVE + 1);
            at += 2;
            if (n > size - at)
                n = size - at;
            // One receive of at most the connection's buffer, in a block of exactly its size.
            const std::vector<uint8_t> receive(data + at, data + at + n);
            at += n;
            c.dispatch.Feed(receive.data(), uint32_t(n), c);
            break;
        }
        case 2:
            c.dispatch.Clear();
            c.sent.Clear();
            c.indexing = false;
            break;
        default:
            c.dispatch.Reset();
            break;
        }
        for (uint16_t command : kRequests)
            Check(c.dispatch.Outstanding(command) <= CReplyDispatch::MAX_COUNTED);
    }
    return 0;
}
