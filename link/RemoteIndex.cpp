/*
 * Collects a recording's index backwards, block by block, then uses its entries to request frames
 * and describe the replies. Each block names the offset of the one before it, which becomes the
 * next request; offset 0 ends the chain.
 */
#include "link/RemoteIndex.h"

IndexChunkResult TakeIndexChunk(CRecordIndex& index, const ChunkView& chunk, uint32_t* nextOffset)
{
    IndexBlockView block;
    if (!ParseIndexBlock(chunk, &block) || block.count > block.cumulative)
        return INDEX_FAILED;
    // A cumulative of 300 with a count of 100 places the block's entries from position 200; the
    // check above keeps this subtraction from wrapping.
    if (!index.FillBlock(block.previousOffset, block.cumulative - block.count, block.count, block.entries,
                         4 * block.count))
        return INDEX_FAILED;
    *nextOffset = block.previousOffset;
    return block.previousOffset != 0 ? INDEX_MORE : INDEX_COMPLETE;
}

bool BuildFrameRequest(const CRecordIndex& index, uint32_t n, bool downloading, uint8_t body[12])
{
    if (downloading) {
        WriteU32(body, n);
        WriteU32(body + 4, 8192);
        WriteU32(body + 8, 0);
        return true;
    }
    if (index.m_pEntries == nullptr || index.m_nEntryCount <= 0 || n >= uint32_t(index.m_nEntryCount))
        return false;
    uint32_t offset = index.m_pEntries[n].offset;
    uint32_t next = index.m_pEntries[n + 1].offset;  // entry m_nEntryCount carries the file length
    uint32_t length = next - offset;
    // Offsets 1000 and 1600 ask for 600 bytes; a falling offset would wrap to a huge length.
    if (length == 0 || next < offset)
        return false;
    WriteU32(body, offset);
    WriteU32(body + 4, length);
    WriteU32(body + 8, n);
    return true;
}

bool BuildPlaybackHeader(const CRecordIndex& index, const ChunkView& chunk, PlaybackFrameHeader* header)
{
    if (index.m_pEntries == nullptr || index.m_nEntryCount <= 0 || chunk.entry >= uint32_t(index.m_nEntryCount))
        return false;
    const IndexEntry& e = index.m_pEntries[chunk.entry];
    header->channel = e.channel;
    header->flags = e.flags;
    header->time = e.time;
    header->length = chunk.length;
    return true;
}
