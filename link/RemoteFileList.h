// The recorder's list of recordings: collected in chunks, widened from the older 44-byte records, put in random
// order and sorted by file name.
#pragma once
#include <cstdint>

#include "link/Replies.h"

enum : uint32_t {
    REMOTE_FILE_RECORD_BYTES = 48,
    OLD_FILE_RECORD_BYTES = 44,  // recorders whose generation flag is 0
    FILE_LIST_CHUNK_MAX = 8192,
    FILE_INFO_REQUEST_BYTES = 20,
    MAX_DISK_NUMBER = 8,  // the request names disks 1 to 9 with one digit
};

// bytes 0-31 as they are, three blanks, bytes 32-40, the disk number (42), byte 43, two zero bytes.
void WidenFileRecord(const uint8_t* wire, uint8_t* record);

// The file-information request for a record: "/%1d:/%15s" of (disk + 1, name). The name may fill all 16 bytes
// without a terminator. FALSE (nothing to send) when the disk number does not fit one digit.
bool FormatFileInfoRequest(const uint8_t* record, uint8_t out[FILE_INFO_REQUEST_BYTES]);

class CRemoteFileList {
public:
    CRemoteFileList() = default;
    ~CRemoteFileList() { Free(); }
    CRemoteFileList(const CRemoteFileList&) = delete;
    CRemoteFileList& operator=(const CRemoteFileList&) = delete;

    // A new list of count records; body receives the first request's chunk header {0, min(count * 48, 8,192)}.
    // FALSE for a count of 0 (nothing is allocated) or when memory runs out.
    bool Begin(uint16_t count, uint8_t body[8]);

    // Takes one complete file-list chunk. TRUE when the list is complete; otherwise nextBody holds the next
    // request's 12 bytes.
    bool OnChunk(const ChunkView& chunk, uint16_t generationFlag, uint8_t nextBody[12]);

    void Free();

    // Random order first, so that the quicksort meets no presorted run; the seed callback is asked once per pass.
    void Shuffle(uint32_t (*seed)());
    // Ascending by the first 16 bytes (strncmp); equal names in any order. Bounded depth for any input.
    void Sort();

    int32_t Count() const { return m_nCount; }
    const uint8_t* Record(int32_t i) const { return m_pRecords + size_t(i) * REMOTE_FILE_RECORD_BYTES; }
    uint8_t* Record(int32_t i) { return m_pRecords + size_t(i) * REMOTE_FILE_RECORD_BYTES; }
    int32_t Selected() const { return m_nSelected; }
    void SetSelected(int32_t i) { m_nSelected = i; }

private:
    void Swap(int32_t a, int32_t b);

    int32_t m_nCount = 0;
    uint8_t* m_pRecords = nullptr;
    int32_t m_nSelected = -1;
};
