/*
 * Checks that a reply is long enough before reading its fields. The page, data and entries
 * pointers lead into the caller's buffer, so they last only as long as it does. A file-index reply
 * passes through ParseChunk first and ParseIndexBlock second.
 */
#include "link/Replies.h"

bool ParseModelDword(const uint8_t* body, uint32_t length, uint32_t* dword)
{
    if (length < 4)
        return false;
    *dword = ReadU32(body);
    return true;
}

bool ParseFileInfo(const uint8_t* body, uint32_t length, FileInfo* info)
{
    if (length < FILE_INFO_BYTES)
        return false;
    info->fileLength = ReadU32(body);
    info->entryCount = ReadU32(body + 4);
    info->lastBlockOffset = ReadU32(body + 8);
    return true;
}

bool ParseLogCount(const uint8_t* body, uint32_t length, uint32_t* count)
{
    if (length < 4)
        return false;
    *count = ReadU32(body);
    return true;
}

bool ParseLogPage(const uint8_t* body, uint32_t length, LogPageReply* reply)
{
    if (length < 4 + LOG_PAGE_BYTES)
        return false;
    reply->total = ReadU32(body);
    reply->page = body + 4;
    reply->firstKind = ReadU32(body + 4);
    return true;
}

bool ParseChunk(uint16_t command, const uint8_t* chunk, uint32_t bytes, ChunkView* view)
{
    uint32_t head = command == CMD_FILE_DATA ? 12 : 8;
    if (bytes < head)
        return false;
    view->offset = ReadU32(chunk);
    view->length = ReadU32(chunk + 4);
    view->entry = command == CMD_FILE_DATA ? ReadU32(chunk + 8) : 0;
    // Summed in 64 bits, since a stated length near 0xFFFFFFFF would otherwise wrap and pass. On
    // this failure the view is already partly filled, with data not set.
    if (uint64_t(head) + view->length > bytes)
        return false;
    view->data = chunk + head;
    return true;
}

bool ParseIndexBlock(const ChunkView& chunk, IndexBlockView* block)
{
    if (chunk.length < 28)
        return false;
    block->previousOffset = ReadU32(chunk.data + 16);
    block->count = ReadU32(chunk.data + 20);
    block->cumulative = ReadU32(chunk.data + 24);
    // Three entries need 28 + 12 = 40 bytes; in 32 bits a count of 0x40000000 would seem to need
    // only 28.
    if (block->count == 0 || 28 + 4 * uint64_t(block->count) > chunk.length)
        return false;
    block->entries = chunk.data + 28;
    return true;
}
