/*
 * Drives the remote file list through whole transfers without a network. Begin fixes the record
 * count and writes the first request; OnChunk takes a reply and either returns true at the end or
 * writes the request for the part still missing. The third argument's value 1 goes with 48-byte
 * records and 0 with the older 44-byte ones, which are widened on arrival. Once a list is complete
 * it is shuffled and then sorted by the 16-byte name. The last test covers the text built from a
 * record to ask for one file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "link/RemoteFileList.h"

namespace {
// A constant seed makes the shuffle, and so any failure, repeatable.
uint32_t FixedSeed() { return 12345; }

// Builds records whose first 16 bytes are a name without terminator. The disk byte is at 44 in a
// 48-byte record but at 42 in a 44-byte one, and cycles through 0, 1, 2 so that it can be matched
// to its name later.
std::vector<uint8_t> Records(int count, int size, uint32_t firstIndex = 0)
{
    std::vector<uint8_t> out(size_t(count) * size, 0);
    for (int i = 0; i < count; ++i) {
        char name[17];
        std::snprintf(name, sizeof name, "2026%04u%08u", (firstIndex + i) % 10000, 300 - (firstIndex + i));
        std::memcpy(&out[size_t(i) * size], name, 16);
        out[size_t(i) * size + (size == 48 ? 44 : 42)] = uint8_t((firstIndex + i) % 3);
    }
    return out;
}

// The view only points into the vector, which must outlive it.
ChunkView View(uint32_t offset, const std::vector<uint8_t>& data)
{
    return {offset, uint32_t(data.size()), 0, data.data()};
}
}  // namespace

TEST(FileList, ThreeHundredRecordsInTwoChunks)
{
    CRemoteFileList list;
    uint8_t body[8];
    ASSERT_TRUE(list.Begin(300, body));
    EXPECT_EQ(ReadU32(body), 0u);
    // 300 records of 48 bytes are 14,400 bytes, so the first request is capped at 8,192.
    EXPECT_EQ(ReadU32(body + 4), 8192u);

    // 170 whole records make 8,160 bytes. The next request starts there and asks for the remaining
    // 14,400 - 8,160 = 6,240.
    auto first = Records(170, 48);
    uint8_t next[12];
    ASSERT_FALSE(list.OnChunk(View(0, first), 1, next));
    EXPECT_EQ(ReadU32(next), 8160u);
    EXPECT_EQ(ReadU32(next + 4), 6240u);
    EXPECT_EQ(ReadU32(next + 8), 0u);

    auto second = Records(130, 48, 170);
    ASSERT_TRUE(list.OnChunk(View(8160, second), 1, next));
    list.Shuffle(FixedSeed);
    list.Sort();
    ASSERT_EQ(list.Count(), 300);
    for (int i = 1; i < 300; ++i)
        ASSERT_LE(std::strncmp((const char*)list.Record(i - 1), (const char*)list.Record(i), 16), 0) << i;
    // Every record arrived once: the disk byte travels with its name.
    std::map<std::string, int> disks;
    for (int i = 0; i < 300; ++i)
        disks[std::string((const char*)list.Record(i), 16)] = list.Record(i)[44];
    EXPECT_EQ(disks.size(), 300u);
    EXPECT_EQ(list.Selected(), -1);
}

TEST(FileList, OldRecordsAreWidened)
{
    uint8_t wire[44];
    for (int i = 0; i < 32; ++i)
        wire[i] = uint8_t('a' + i % 26);
    for (int i = 0; i < 12; ++i)
        wire[32 + i] = uint8_t('A' + i);
    uint8_t record[48];
    // The filler would show up in the comparison below if the widening left a byte unwritten.
    std::memset(record, 0x77, sizeof record);
    WidenFileRecord(wire, record);
    EXPECT_EQ(0, std::memcmp(record, wire, 32));
    EXPECT_EQ(0, std::memcmp(record + 32, "   ABCDEFGHIKL\0\0", 16)) << "J is dropped";

    CRemoteFileList list;
    uint8_t body[8], next[12];
    ASSERT_TRUE(list.Begin(3, body));
    // The request counts in widened records, 3 * 48, though the reply then brings 44-byte ones.
    EXPECT_EQ(ReadU32(body + 4), 144u);
    auto wires = Records(3, 44);
    wires.resize(wires.size() + 20, 0x55);  // a partial record at the end is not used
    ASSERT_TRUE(list.OnChunk(View(0, wires), 0, next));
    // The disk byte has moved from 42 on the wire to 44 in the record.
    EXPECT_EQ(list.Record(2)[44], 2);
    EXPECT_EQ(0, std::memcmp(list.Record(1), wires.data() + 44, 16));
}

TEST(FileList, RepliesNeverWritePastTheList)
{
    CRemoteFileList list;
    uint8_t body[8], next[12];
    ASSERT_TRUE(list.Begin(2, body));
    // The recorder sends five records for a list of two, starting at record 1, with a torn last record.
    auto data = Records(5, 48);
    data.resize(data.size() - 10);
    // The list is 96 bytes and the reply starts at 48, so just one of its records fits.
    EXPECT_TRUE(list.OnChunk(View(48, data), 1, next)) << "a reply past the end completes the list";
    EXPECT_EQ(0, std::memcmp(list.Record(1), data.data(), 48));
    // An offset far beyond the list copies nothing and ends the transfer.
    EXPECT_TRUE(list.OnChunk(View(0xFFFFFF00u, data), 1, next));
    // A zero-length chunk ends the transfer.
    EXPECT_TRUE(list.OnChunk(ChunkView{0, 0, 0, data.data()}, 1, next));
    EXPECT_FALSE(list.Begin(0, body));
    EXPECT_EQ(list.Count(), 0);
}

TEST(FileList, SortIsDepthSafeForManyEqualNames)
{
    CRemoteFileList list;
    uint8_t body[8], next[12];
    ASSERT_TRUE(list.Begin(65535, body));
    // All names equal but a few, delivered in 8,160-byte chunks as a recorder would.
    std::vector<uint8_t> all(size_t(65535) * 48, 0);
    // Multiples of 1000 from 0 to 65000 get the lower name, which makes the 66 expected below.
    for (int i = 0; i < 65535; ++i) {
        std::memcpy(&all[size_t(i) * 48], i % 1000 == 0 ? "2026010100000000" : "2026121800000000", 16);
        all[size_t(i) * 48 + 44] = uint8_t(i & 0xFF);
    }
    uint32_t offset = 0;
    bool done = false;
    while (!done) {
        uint32_t length = std::min<uint32_t>(8160, uint32_t(all.size()) - offset);
        done = list.OnChunk(ChunkView{offset, length, 0, all.data() + offset}, 1, next);
        // The next offset comes from the list's own request, so a wrong one would break the
        // transfer here.
        offset = ReadU32(next);
    }
    list.Shuffle(FixedSeed);
    list.Sort();
    int low = 0;
    for (int i = 0; i < 65535; ++i) {
        bool isLow = std::memcmp(list.Record(i), "2026010100000000", 16) == 0;
        if (isLow) {
            // Lower names must fill the front without a gap, so the n-th one found has to be at
            // index n.
            ASSERT_EQ(low, i) << "the lower name sorts first";
            ++low;
        }
    }
    EXPECT_EQ(low, 66);

    // Reversed input, shuffled first as the product does.
    for (int i = 0; i < 65535; ++i)
        std::snprintf((char*)list.Record(i), 17, "%016d", 65535 - i);
    list.Shuffle(FixedSeed);
    list.Sort();
    for (int i = 1; i < 65535; ++i)
        ASSERT_LT(std::strncmp((const char*)list.Record(i - 1), (const char*)list.Record(i), 16), 0);
}

TEST(FileList, FileInfoRequestText)
{
    uint8_t record[48] = {};
    uint8_t out[20];
    std::memcpy(record, "20261218", 8);
    record[44] = 0;
    ASSERT_TRUE(FormatFileInfoRequest(record, out));
    // Disk 0 is written as 1, and the short name is padded on the left to 15 characters before the
    // closing zero.
    EXPECT_EQ(0, std::memcmp(out, "/1:/       20261218\0", 20));

    std::memcpy(record, "2026121812345678", 16);  // no terminator, and the next bytes are not blank
    std::memset(record + 16, 'X', 28);
    record[44] = 8;
    ASSERT_TRUE(FormatFileInfoRequest(record, out));
    EXPECT_EQ(0, std::memcmp(out, "/9:/2026121812345678", 20)) << "the name is bounded to its 16 bytes";

    // Disk 8 gives the digit 9; disk 9 would need two digits and is refused.
    record[44] = 9;
    EXPECT_FALSE(FormatFileInfoRequest(record, out));
    record[44] = 255;
    EXPECT_FALSE(FormatFileInfoRequest(record, out));
}
