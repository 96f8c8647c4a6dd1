// Reply layouts of the recorder protocol, each read only when the reply is long enough for it.
#pragma once
#include <cstdint>

#include "link/Protocol.h"

enum : uint32_t {
    USER_LIST_BYTES = 320,  // 16 user wire records
    USER_WIRE_RECORD_BYTES = 20,
    LOG_PAGE_BYTES = 512,  // 8 log records of 64 bytes
    CHANNEL_CONFIG_BYTES = 128,
    FILE_INFO_BYTES = 12,
};

// The operator's last choice for one recorder channel, kept by the control connection for as long as it lives,
// so the channel dialog shows it again even when the recorder reports something else.
struct ChannelConfigCacheEntry {
    uint8_t byLevel;  // compression level index 0-8
    uint16_t wCode;   // frame-rate code
    uint8_t bLoaded;  // non-zero once filled
};

// First u32 of the login acknowledgement's body.
bool ParseModelDword(const uint8_t* body, uint32_t length, uint32_t* dword);

struct FileInfo {
    uint32_t fileLength;
    uint32_t entryCount;  // 0 = the file cannot be read
    uint32_t lastBlockOffset;
};
bool ParseFileInfo(const uint8_t* body, uint32_t length, FileInfo* info);

bool ParseLogCount(const uint8_t* body, uint32_t length, uint32_t* count);

struct LogPageReply {
    uint32_t total;       // log records on the recorder
    const uint8_t* page;  // LOG_PAGE_BYTES bytes
    uint32_t firstKind;   // u32 kind of the page's first record; 0 = empty page
};
bool ParseLogPage(const uint8_t* body, uint32_t length, LogPageReply* reply);

// Newest log page for a record count, and the request parameter of a page; unsigned 32-bit as the recorder
// expects, so a count of 0 asks for the page at 0xFFF8.
inline uint32_t LogNewestPage(uint32_t count) { return (count - 1u) >> 3; }
inline uint16_t LogPageParameter(uint32_t page) { return uint16_t(page * 8u); }

// A complete chunked reply, from its chunk header on.
struct ChunkView {
    uint32_t offset;
    uint32_t length;
    uint32_t entry;       // CMD_FILE_DATA only
    const uint8_t* data;  // length bytes
};
// FALSE when the reply is shorter than its chunk header says.
bool ParseChunk(uint16_t command, const uint8_t* chunk, uint32_t bytes, ChunkView* view);

// One index block as a recording file stores it, carried by a file-index chunk.
struct IndexBlockView {
    uint32_t previousOffset;
    uint32_t count;  // stored entries, block end entry included
    uint32_t cumulative;
    const uint8_t* entries;  // 4 * count bytes
};
// FALSE when the chunk cannot hold a block of the count it states (28 + 4 * count bytes) or states none.
bool ParseIndexBlock(const ChunkView& chunk, IndexBlockView* block);
