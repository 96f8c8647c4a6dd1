// The Save Segment dialog's arithmetic, apart from its window: minutes and time positions, the range of index
// entries a choice covers and the exact size of the file the save will write, the size text, and the masks of
// controls the dialog enables in each of its states.
#pragma once
#include <cstdint>
#include <string>

class CRecordIndex;

namespace segplan {

// A time position (0-159) is minute p * 59 / 159; a minute starts at position 159 * m / 59.
inline int MinuteOfTime(int time) { return time * 59 / 159; }
inline int TimeOfMinute(int minute) { return 159 * minute / 59; }
// The first position that belongs to minute m (or later). TimeOfMinute rounds down, so its position can still be
// one of minute m - 1; a range that must end with minute m - 1 ends before this position instead.
inline int FirstTimeOfMinute(int minute) { return (159 * minute + 58) / 59; }

// Control mask bits: 0-15 the channel boxes, then the other controls.
enum : uint32_t {
    CTRL_START_MINUTE = 1u << 16,
    CTRL_END_MINUTE = 1u << 17,
    CTRL_KEY_CODE = 1u << 18,
    CTRL_FILE_NAME = 1u << 19,
    CTRL_BROWSE = 1u << 20,  // also enables Save while no save runs
    CTRL_PROGRESS = 1u << 21,
    CTRL_SAVE_ALL = 1u << 22,
    CTRL_SAVING = 1u << 23,  // Save reads "Abort" and stays enabled
    CTRL_CLOSE = 1u << 24,
};
inline uint32_t IdleMaskWithoutChannels(uint16_t available) { return available | 0x1400000u; }
inline uint32_t IdleMaskWithChannels(uint16_t available) { return available | 0x15F0000u; }
inline constexpr uint32_t kSaveAllMask = 0x1580000u;
inline constexpr uint32_t kSavingMask = 0xA00000u;

struct SegmentChoice {
    int32_t nStartIndex = 0;
    int32_t nEndIndex = 0;
    uint32_t nFrames = 0;  // frames of ticked channels in the range
    uint32_t nBlocks = 0;  // index blocks the save writes
    uint32_t nSize = 0;    // bytes of the finished file: frames, 4 per frame, 32 per block; 0 without frames
};

// The entries from the first minute's position to the position after the last minute, and what a save of the
// ticked channels among them writes.
SegmentChoice ComputeSegment(const CRecordIndex& index, uint16_t channels, int startMinute, int endMinute);

// Clamps a typed minute into [low, high]: below goes to low, above to high.
inline int ClampMinute(int minute, int low, int high) { return minute < low ? low : (minute > high ? high : minute); }

// The size text: three digits after the point are the next lower unit masked to multiples of 32.
struct SizeUnits {
    std::string byte, kbyte, mbyte, gbyte;
};
std::string SizeText(uint32_t size, const SizeUnits& units);

}  // namespace segplan
