// Feeds arbitrary control-connection bytes, cut into arbitrary receives, through the reply stream and every reply
// parser the control connection uses, and arbitrary video bytes through the TCP frame assembler.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "link/FrameHeader.h"
#include "link/ModelCheck.h"
#include "link/RemoteFileList.h"
#include "link/RemoteIndex.h"
#include "link/SessionLogic.h"
#include "link/Replies.h"
#include "link/ReplyStream.h"

namespace {
// The list, generation and index live as long as the sink, so a chunk is parsed against whatever
// earlier replies of the same input left there, in whatever order they came.
struct Sink : IReplySink {
    CReplyStream* stream;
    CRemoteFileList list;
    uint16_t generation = 1;
    CRecordIndex index;
    void OnReply(uint16_t command, uint16_t parameter, const uint8_t* body, uint32_t length) override
    {
        std::vector<uint8_t> copy(body, body + length);  // exact bounds for the sanitizer
        SiteEntry site{};
        FileInfo info;
        uint32_t count;
        LogPageReply page;
        switch (command) {
        case 0x0001:
            CheckDvrModel(site, parameter, copy.data(), length);
            // File-list chunks are handed to the list with this value, which stays 1 until a
            // 0x0001 reply arrives.
            generation = site.generationFlag;
            break;
        case 0x0107: {
            uint8_t b[8];
            list.Begin(parameter, b);
            break;
        }
        case 0x0108:
            if (ParseFileInfo(copy.data(), length, &info))
                index.Init(info.fileLength, info.entryCount, info.lastBlockOffset);
            break;
        case 0x010A:
            ParseLogCount(copy.data(), length, &count);
            break;
        case 0x010B:
            ParseLogPage(copy.data(), length, &page);
            break;
        default:
            break;
        }
    }
    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override
    {
        std::vector<uint8_t> copy(chunk, chunk + length);
        ChunkView view;
        if (!ParseChunk(command, copy.data(), length, &view))
            return;
        uint8_t next[12];
        if (command == 0x0201 && list.OnChunk(view, generation, next)) {
            // A constant in place of a random source keeps a failing input repeatable.
            list.Shuffle([]() -> uint32_t { return 7; });
            list.Sort();
        }
        uint32_t nextOffset;
        if (command == 0x0202)
            TakeIndexChunk(index, view, &nextOffset);
        PlaybackFrameHeader header;
        uint8_t body[12];
        // A frame request is built only for an entry whose header the index could supply.
        if (command == 0x0203 && BuildPlaybackHeader(index, view, &header))
            BuildFrameRequest(index, view.entry, false, body);
        // An odd length resets the stream from inside its own callback, while Feed is still
        // running, as a handler sending its next request would.
        if (length & 1)
            stream->Reset();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static CReplyStream stream;
    // The stream outlives a run, so bytes held from the previous input must go, or results would
    // depend on the order of runs.
    stream.Reset();
    Sink sink;
    sink.stream = &stream;
    // First byte: the receive size pattern; the rest: the byte stream.
    size_t cut = size_t(data[0]) * 37 + 1;
    size_t at = 2;
    while (at < size) {
        size_t n = std::min(cut, size - at);
        stream.Feed(data + at, uint32_t(n), sink);
        at += n;
        // The added 1 keeps the cut above zero, so the loop advances: a first byte of 0 gives 1,
        // 4, 13, 40.
        cut = cut * 3 % 9001 + 1;
    }

    std::vector<uint8_t> buffer(FRAME_BUFFER_ALLOC, 0);
    CFrameAssembler frames(buffer.data());
    at = 2;
    while (at < size) {
        uint32_t n = uint32_t(std::min<size_t>(frames.ReceiveMax(), size - at));
        // The second input byte caps each receive at 1 to 256 bytes, within ReceiveMax.
        n = std::min<uint32_t>(n, uint32_t(data[1]) + 1);
        std::memcpy(frames.ReceiveAt(), data + at, n);
        at += n;
        // Multiplying by 257 repeats the byte in both halves, so 0x12 gives 0x1212.
        if (frames.OnReceived(n, uint16_t(data[1] * 257)) == CFrameAssembler::DISCARD)
            frames.Discarded();
    }
    IsDatagramKept(data, int64_t(size));
    return 0;
}
