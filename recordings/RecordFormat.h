// Layout of a recording file (.qv1 H.263, .qv2 MPEG-4): segments of frames, each followed by its index block; an
// incomplete whole-file copy ends with a tail length word. All integers little-endian; no file header.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "recording records are copied as little-endian memory");

// One stored index entry per frame, in file order; the last one of a block is the block end entry.
#pragma pack(push, 1)
struct StoredIndexEntry {
    uint8_t channelFlags;  // bits 0-3 channel, 0x10 key frame, 0x20 carried, 0x40 channel + 16, 0x80 wide picture
    uint8_t time;          // time position 0-159
    uint16_t size;         // frame size in bytes; for the block end entry the whole block's size
};
struct IndexBlockHeader {
    uint8_t signature[16];     // segment signature
    uint32_t previousOffset;   // offset of the previous index block, 0 for the first
    uint32_t count;            // stored entries, the block end entry included
    uint32_t cumulativeCount;  // this count plus the previous block's cumulative count
};
#pragma pack(pop)
static_assert(sizeof(StoredIndexEntry) == 4);
static_assert(sizeof(IndexBlockHeader) == 28);

// The in-memory form of a stored entry, with its absolute file offset.
struct IndexEntry {
    uint8_t channel;  // 0-15, 16-31 with the stored 0x40 bit, 0xFF for a block end entry
    uint8_t flags;    // the stored high nibble in place; 0xFF for a block end entry
    uint16_t time;    // time position; 0xFFFF for a block end entry
    uint32_t offset;  // the frame's first byte; for a block end entry its index block
};
static_assert(sizeof(IndexEntry) == 8);

// Handed with the frame data to a channel pane.
#pragma pack(push, 1)
struct PlaybackFrameHeader {
    uint8_t channel;
    uint8_t flags;  // bit 7: 640-pixel-wide picture
    uint16_t time;
    uint32_t length;  // bytes of frame data that follow
};
#pragma pack(pop)
static_assert(sizeof(PlaybackFrameHeader) == 8);

namespace recfmt {

constexpr uint8_t kKeyFrame = 0x10;
constexpr uint8_t kHighChannel = 0x40;
constexpr uint8_t kWidePicture = 0x80;
constexpr uint8_t kBlockEndChannel = 0xFF;
constexpr uint16_t kBlockEndTime = 0xFFFF;
constexpr uint32_t kBlockHeaderSize = 28;
// The block end entry stores the block size in 16 bits: 28 + 4 * 16376 = 65532 is the largest that fits.
constexpr uint32_t kMaxBlockEntries = 16376;
constexpr uint32_t kMaxFrameSize = 0xFFFF;

inline uint32_t BlockSize(uint32_t count) { return kBlockHeaderSize + 4 * count; }

inline uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t LoadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void StoreU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace recfmt
