// A download fed from a recorder: the recording's index as the recorder's file information and index blocks make
// it, then receives of any bytes through the control connection's dispatch, which gathers frame replies from their
// chunks and hands on only answers to the frame request outstanding, into the recording writer. Beyond not
// crashing: a segment save leaves a file that reads back as a recording and checks with the key code, with no
// more frames than the recorder's index holds; a whole-file copy never grows past the recorder's length.
//
// Input: the file information {length, count, last block} and the index blocks, as in the recordings fuzzer's
// recorder case ({previous u32, count u16, a flag byte (0: a u32 first entry follows)} and the stored entries),
// ended by a block whose previous offset is 0; then the save: [channels u16][start u16][end u16][Save All byte];
// then steps: [0][u16 length][bytes] a receive, [1] the recorder reports the request failed, [2] Abort.
#include "link/Protocol.h"
#include "link/ReplyDispatch.h"
#include "recordings/Cryption.h"
#include "recordings/RecordIndex.h"
#include "recordings/RecordWriter.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

uint32_t Take(const uint8_t*& p, const uint8_t* end, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes && p < end; ++i)
        v |= uint32_t(*p++) << (8 * i);
    return v;
}

// The dialog's part of a remote save: requests go to the connection, which remembers them as outstanding.
struct Host : IRecordWriterHost {
    CReplyDispatch* dispatch = nullptr;
    bool SendFrameRequest(uint32_t offset, uint32_t length, uint32_t entry) override
    {
        uint8_t body[12];
        std::memcpy(body, &offset, 4);
        std::memcpy(body + 4, &length, 4);
        std::memcpy(body + 8, &entry, 4);
        dispatch->Sent(CMD_FILE_DATA, 0, body, sizeof body);
        return true;
    }
};

// The connection's part: frame replies and failures of the outstanding request go to the save.
struct Connection : IReplyHandler {
    CRecordWriter* writer = nullptr;
    const CRecordIndex* index = nullptr;
    void OnReply(uint16_t, uint16_t, const uint8_t*, uint32_t) override {}
    void OnStatus(uint16_t, uint16_t, uint16_t answered) override
    {
        if (answered == CMD_FILE_DATA) {
            const uint8_t noData[12] = {};
            writer->OnRemoteData(*index, noData);
        }
    }
    void OnChunk(uint16_t command, const uint8_t* chunk, uint32_t length) override
    {
        if (command != CMD_FILE_DATA || length < 12)
            return;
        const std::vector<uint8_t> copy(chunk, chunk + length);  // exact bounds for the sanitizer
        writer->OnRemoteData(*index, copy.data());
    }
};

bool RemoteIndex(CRecordIndex& x, const uint8_t*& p, const uint8_t* end)
{
    const uint32_t length = Take(p, end, 4), n = Take(p, end, 4), last = Take(p, end, 4);
    if (!x.Init(length, n, last))
        return false;
    uint32_t tableEnd = n;
    while (end - p >= 7) {
        const uint32_t previous = Take(p, end, 4);
        const uint32_t count = Take(p, end, 2);
        const uint32_t first = Take(p, end, 1) ? tableEnd - count : Take(p, end, 4);
        const uint32_t bytes = uint32_t(end - p) < 4 * count ? uint32_t(end - p) : 4 * count;
        if (!x.FillBlock(previous, first, count, p, bytes))
            return false;
        p += bytes;
        tableEnd = first;
        if (previous == 0)
            return x.m_pEntries != nullptr;
    }
    return false;
}

const std::string& OutputName()
{
    static const std::string name = "/tmp/ovrin-download-fuzz-" + std::to_string(getpid()) + ".qv2";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    CRecordIndex source;
    if (!RemoteIndex(source, p, end) || end - p < 7)
        return 0;

    CReplyDispatch dispatch;
    Host host;
    host.dispatch = &dispatch;
    CRecordWriter writer(&host);
    SaveParams& params = writer.m_params;
    params.wChannels = uint16_t(Take(p, end, 2));
    params.nStartIndex = Take(p, end, 2) % uint32_t(source.m_nEntryCount);
    params.nEndIndex = params.nStartIndex + Take(p, end, 2);
    params.bSaveAll = (Take(p, end, 1) & 1) != 0;
    params.nTotal = params.bSaveAll ? source.m_nFileLength : 0;
    params.strKeyCode = "01-02-03";
    params.strFileName = OutputName();
    std::remove(OutputName().c_str());
    writer.SetSource(&source, nullptr);
    if (writer.OpenOutputFile() < 0)
        return 0;
    params.bSaving = true;
    Connection connection;
    connection.writer = &writer;
    connection.index = &source;
    writer.OnRemoteData(source, nullptr);

    while (p < end && params.bSaving) {
        switch (*p++ % 3) {
        case 0: {
            size_t n = Take(p, end, 2) % (MAX_REPLY_RECEIVE + 1);
            n = n < size_t(end - p) ? n : size_t(end - p);
            const std::vector<uint8_t> receive(p, p + n);
            p += n;
            dispatch.Feed(receive.data(), uint32_t(n), connection);
            break;
        }
        case 1: {
            // A failure status for the outstanding frame request.
            const uint8_t status[4] = {uint8_t(CMD_STATUS), uint8_t(CMD_STATUS >> 8), uint8_t(CMD_FILE_DATA),
                                       uint8_t(CMD_FILE_DATA >> 8)};
            dispatch.Feed(status, sizeof status, connection);
            break;
        }
        default:
            host.EndSave(writer);
            break;
        }
        if (params.bSaveAll)
            Check(params.nWritten <= params.nTotal);
    }
    if (params.bSaving)
        host.EndSave(writer);
    Check(writer.OutputFile() == nullptr);

    if (!params.bSaveAll) {
        std::FILE* out = std::fopen(OutputName().c_str(), "rb");
        Check(out != nullptr);
        CRecordIndex saved;
        const uint32_t last = saved.FindLastBlock(out);
        if (last) {
            Check(saved.Load(out, last));
            Check(saved.m_nEntryCount <= source.m_nEntryCount);
            CCryption check;
            Check(check.VerifyFile(saved, out, "01-02-03"));
        }
        std::fclose(out);
    }
    std::remove(OutputName().c_str());
    return 0;
}
