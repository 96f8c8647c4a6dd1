// A recording on a recorder: its index fetched block by block, and the requests and headers of its frames.
#pragma once
#include <cstdint>

#include "link/Replies.h"
#include "recordings/RecordFormat.h"
#include "recordings/RecordIndex.h"

enum IndexChunkResult {
    INDEX_FAILED,    // a bad block or one the index refuses
    INDEX_MORE,      // *nextOffset is the block to ask for next
    INDEX_COMPLETE,  // the first block of the file is in
};

// Takes one file-index chunk into the index.
IndexChunkResult TakeIndexChunk(CRecordIndex& index, const ChunkView& chunk, uint32_t* nextOffset);

// The 12-byte body of the frame request for entry n ({offset, length, n}); while downloading, n is a byte offset
// and the request is {n, 8,192, 0}. FALSE when there is nothing to ask for (no such entry, an empty frame).
bool BuildFrameRequest(const CRecordIndex& index, uint32_t n, bool downloading, uint8_t body[12]);

// The playback frame header of a frame reply; FALSE when the reply names no entry of the index.
bool BuildPlaybackHeader(const CRecordIndex& index, const ChunkView& chunk, PlaybackFrameHeader* header);
