#include "link/RemoteFileList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

void WidenFileRecord(const uint8_t* wire, uint8_t* record)
{
    std::memcpy(record, wire, 32);
    std::memset(record + 32, ' ', 3);
    std::memcpy(record + 35, wire + 32, 9);
    record[44] = wire[42];
    record[45] = wire[43];
    record[46] = 0;
    record[47] = 0;
}

bool FormatFileInfoRequest(const uint8_t* record, uint8_t out[FILE_INFO_REQUEST_BYTES])
{
    unsigned disk = record[44];
    if (disk > MAX_DISK_NUMBER)
        return false;
    char name[17];
    std::memcpy(name, record, 16);
    name[16] = 0;
    char text[32];
    std::snprintf(text, sizeof text, "/%1u:/%15s", disk + 1, name);
    // A 16-character name fills the body without its terminator, as the recorder reads it.
    std::memcpy(out, text, FILE_INFO_REQUEST_BYTES);
    return true;
}

bool CRemoteFileList::Begin(uint16_t count, uint8_t body[8])
{
    Free();
    m_nSelected = -1;
    if (count == 0)
        return false;
    m_pRecords = new (std::nothrow) uint8_t[size_t(count) * REMOTE_FILE_RECORD_BYTES]();
    if (m_pRecords == nullptr)
        return false;
    m_nCount = count;
    uint32_t total = uint32_t(count) * REMOTE_FILE_RECORD_BYTES;
    WriteU32(body, 0);
    WriteU32(body + 4, total < FILE_LIST_CHUNK_MAX ? total : FILE_LIST_CHUNK_MAX);
    return true;
}

bool CRemoteFileList::OnChunk(const ChunkView& chunk, uint16_t generationFlag, uint8_t nextBody[12])
{
    if (chunk.length == 0 || m_pRecords == nullptr)
        return true;
    uint32_t wireSize = generationFlag != 0 ? REMOTE_FILE_RECORD_BYTES : OLD_FILE_RECORD_BYTES;
    // Only whole records that fall inside the list are taken; a reply may not write past it.
    uint64_t first = chunk.offset / wireSize;
    uint32_t records = chunk.length / wireSize;
    for (uint32_t k = 0; k < records && first + k < uint64_t(m_nCount); ++k) {
        const uint8_t* wire = chunk.data + size_t(k) * wireSize;
        uint8_t* record = Record(int32_t(first + k));
        if (generationFlag != 0)
            std::memcpy(record, wire, REMOTE_FILE_RECORD_BYTES);
        else
            WidenFileRecord(wire, record);
    }
    uint64_t next = uint64_t(chunk.offset) + chunk.length;
    int64_t rest = int64_t(m_nCount) * wireSize - int64_t(next / wireSize) * wireSize;
    // A reply that reaches the end, or runs past it, completes the list.
    if (rest <= 0 || next > 0xFFFFFFFFu)
        return true;
    WriteU32(nextBody, uint32_t(next));
    WriteU32(nextBody + 4, rest < FILE_LIST_CHUNK_MAX ? uint32_t(rest) : FILE_LIST_CHUNK_MAX);
    WriteU32(nextBody + 8, 0);
    return false;
}

void CRemoteFileList::Free()
{
    delete[] m_pRecords;
    m_pRecords = nullptr;
    m_nCount = 0;
}

void CRemoteFileList::Swap(int32_t a, int32_t b)
{
    uint8_t tmp[REMOTE_FILE_RECORD_BYTES];
    std::memcpy(tmp, Record(a), sizeof tmp);
    std::memcpy(Record(a), Record(b), sizeof tmp);
    std::memcpy(Record(b), tmp, sizeof tmp);
}

void CRemoteFileList::Shuffle(uint32_t (*seed)())
{
    if (m_pRecords == nullptr)
        return;
    // Each pass splits lo..hi at random; the smaller side is taken by recursion, the larger by the loop.
    auto pass = [&](int32_t lo, int32_t hi, auto& self) -> void {
        while (lo < hi) {
            std::srand(seed ? seed() : 1u);
            int32_t i = lo, j = hi;
            while (i < j) {
                if (std::rand() % 2)
                    --j;
                else
                    Swap(i++, j);
            }
            if (i - 1 - lo < hi - (i + 1)) {
                self(lo, i - 1, self);
                lo = i + 1;
            } else {
                self(i + 1, hi, self);
                hi = i - 1;
            }
        }
    };
    pass(0, m_nCount - 1, pass);
}

void CRemoteFileList::Sort()
{
    if (m_pRecords == nullptr)
        return;
    // Quicksort with the last record as pivot, partitioned three ways so that equal names end a range at once;
    // recursion only into the smaller side keeps the depth at log2(count).
    auto sort = [&](int32_t lo, int32_t hi, auto& self) -> void {
        while (lo < hi) {
            uint8_t pivot[REMOTE_FILE_RECORD_BYTES];
            std::memcpy(pivot, Record(hi), sizeof pivot);
            int32_t lt = lo, i = lo, gt = hi;
            while (i <= gt) {
                int c =
                    std::strncmp(reinterpret_cast<const char*>(Record(i)), reinterpret_cast<const char*>(pivot), 16);
                if (c < 0)
                    Swap(lt++, i++);
                else if (c > 0)
                    Swap(i, gt--);
                else
                    ++i;
            }
            if (lt - lo < hi - gt) {
                self(lo, lt - 1, self);
                lo = gt + 1;
            } else {
                self(gt + 1, hi, self);
                hi = lt - 1;
            }
        }
    };
    sort(0, m_nCount - 1, sort);
}
