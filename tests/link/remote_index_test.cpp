#include <gtest/gtest.h>

#include <vector>

#include "link/Protocol.h"
#include "link/RemoteIndex.h"
#include "tests/recordings/RecordingBuilder.h"

namespace {
// The chunk of a file-index reply that carries the block at `at`.
std::vector<uint8_t> BlockChunk(const rectest::Built& file, size_t block)
{
    uint32_t at = file.blocks[block], end = file.blockEnds[block];
    return std::vector<uint8_t>(file.bytes.begin() + at, file.bytes.begin() + end);
}
}  // namespace

TEST(RemoteIndex, BlocksFromTheLastBackThenFrameRequests)
{
    rectest::Built file = rectest::Build({{{0x10, 0, 100}, {0x01, 1, 50}}, {{0x12, 2, 70}, {0x02, 3, 30}}});
    const uint32_t length = uint32_t(file.bytes.size());
    CRecordIndex index;
    ASSERT_TRUE(index.Init(length, 6, file.blocks[1]));

    auto last = BlockChunk(file, 1);
    uint32_t next = 0;
    ASSERT_EQ(TakeIndexChunk(index, ChunkView{file.blocks[1], uint32_t(last.size()), 0, last.data()}, &next),
              INDEX_MORE);
    EXPECT_EQ(next, file.blocks[0]);
    auto first = BlockChunk(file, 0);
    ASSERT_EQ(TakeIndexChunk(index, ChunkView{0, uint32_t(first.size()), 0, first.data()}, &next), INDEX_COMPLETE);
    EXPECT_EQ(index.GetChannelMask(), 0x0007);

    uint8_t body[12];
    ASSERT_TRUE(BuildFrameRequest(index, 0, false, body));
    EXPECT_EQ(ReadU32(body), 0u);
    EXPECT_EQ(ReadU32(body + 4), 100u);
    EXPECT_EQ(ReadU32(body + 8), 0u);
    // The last entry (the last block's end entry) asks for the bytes up to the file length.
    ASSERT_TRUE(BuildFrameRequest(index, 5, false, body));
    EXPECT_EQ(ReadU32(body), file.blocks[1]);
    EXPECT_EQ(ReadU32(body + 4), length - file.blocks[1]);
    EXPECT_FALSE(BuildFrameRequest(index, 6, false, body)) << "no entry 6";
    EXPECT_FALSE(BuildFrameRequest(index, 0xFFFFFFFFu, false, body));
    ASSERT_TRUE(BuildFrameRequest(index, 123456, true, body));
    EXPECT_EQ(ReadU32(body), 123456u);
    EXPECT_EQ(ReadU32(body + 4), 8192u);

    uint8_t data[70] = {};
    PlaybackFrameHeader header;
    ASSERT_TRUE(BuildPlaybackHeader(index, ChunkView{index.m_pEntries[3].offset, 70, 3, data}, &header));
    EXPECT_EQ(header.channel, 2);
    EXPECT_EQ(header.flags, 0x10);
    EXPECT_EQ(header.time, 2);
    EXPECT_EQ(header.length, 70u);
    EXPECT_FALSE(BuildPlaybackHeader(index, ChunkView{0, 70, 6, data}, &header));
    EXPECT_FALSE(BuildPlaybackHeader(index, ChunkView{0, 70, 0x80000000u, data}, &header));
}

TEST(RemoteIndex, BadBlocksFail)
{
    rectest::Built file = rectest::Build({{{0x10, 0, 100}, {0x01, 1, 50}}});
    CRecordIndex index;
    ASSERT_TRUE(index.Init(uint32_t(file.bytes.size()), 3, file.blocks[0]));
    auto block = BlockChunk(file, 0);
    uint32_t next;
    // A count that the chunk cannot hold.
    auto big = block;
    rectest::Set32(big, 20, 1000);
    rectest::Set32(big, 24, 1000);
    EXPECT_EQ(TakeIndexChunk(index, ChunkView{0, uint32_t(big.size()), 0, big.data()}, &next), INDEX_FAILED);
    // A count above the cumulative count.
    auto over = block;
    rectest::Set32(over, 24, 2);
    EXPECT_EQ(TakeIndexChunk(index, ChunkView{0, uint32_t(over.size()), 0, over.data()}, &next), INDEX_FAILED);
    // A block shorter than its own header.
    EXPECT_EQ(TakeIndexChunk(index, ChunkView{0, 20, 0, block.data()}, &next), INDEX_FAILED);
    EXPECT_EQ(TakeIndexChunk(index, ChunkView{0, uint32_t(block.size()), 0, block.data()}, &next), INDEX_COMPLETE);
}

// The file information's entry count must be the last block's cumulative count, as a recorder that writes its
// recordings by the format gives it. Any other count is refused at the first block taken, which the connection
// reports as "Fail to get the file index!"; an index with slots no block fills is never played.
TEST(RemoteIndex, EntryCountThatTheBlocksDoNotAddUpToIsRefused)
{
    // Two segments: 2 frames + end entry, 1 frame + end entry; the last block's cumulative count is 5.
    rectest::Built file = rectest::Build({{{0x10, 0, 100}, {0x01, 1, 50}}, {{0x10, 2, 70}}});
    const uint32_t length = uint32_t(file.bytes.size());
    auto last = BlockChunk(file, 1);
    auto first = BlockChunk(file, 0);
    const struct {
        uint32_t count;
        IndexChunkResult outcome;
    } cases[] = {{6, INDEX_FAILED}, {4, INDEX_FAILED}, {5, INDEX_MORE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CRecordIndex index;
        ASSERT_TRUE(index.Init(length, c.count, file.blocks[1])) << "the file information itself is plausible";
        uint32_t next = 0;
        EXPECT_EQ(TakeIndexChunk(index, ChunkView{file.blocks[1], uint32_t(last.size()), 0, last.data()}, &next),
                  c.outcome);
        if (c.outcome == INDEX_MORE) {
            EXPECT_EQ(TakeIndexChunk(index, ChunkView{0, uint32_t(first.size()), 0, first.data()}, &next),
                      INDEX_COMPLETE);
            EXPECT_EQ(index.m_nEntryCount, 5);
        } else {
            EXPECT_EQ(index.m_pEntries, nullptr);
        }
    }
}

// A recorder's file information can claim any count its file length allows; the table is made only once blocks
// have come for every entry, so a claim of 2^28 entries costs nothing until the recorder sends them.
TEST(RemoteIndex, ClaimedEntryCountCostsNothingUntilTheBlocksCome)
{
    rectest::Built file = rectest::Build({{{0x10, 0, 100}, {0x01, 1, 50}}});
    auto block = BlockChunk(file, 0);
    const uint32_t claimed = 0x10000000u;
    rectest::Set32(block, 16, 0x100);    // a previous block far back in the file
    rectest::Set32(block, 24, claimed);  // cumulative: the claim, so this block tiles the table's end
    CRecordIndex index;
    ASSERT_TRUE(index.Init(0xFFFFFFF0u, claimed, 0x7FFF0000u));
    EXPECT_EQ(index.m_pEntries, nullptr);
    EXPECT_EQ(index.m_nEntryCount, 0);
    uint32_t next = 0;
    ASSERT_EQ(TakeIndexChunk(index, ChunkView{0x7FFF0000u, uint32_t(block.size()), 0, block.data()}, &next),
              INDEX_MORE);
    EXPECT_EQ(next, 0x100u);
    EXPECT_EQ(index.m_pEntries, nullptr) << "three entries taken, no table of 2^28";
    EXPECT_EQ(index.m_nEntryCount, 0);
    uint8_t body[12];
    EXPECT_FALSE(BuildFrameRequest(index, 0, false, body)) << "nothing to play before the index is complete";
}
