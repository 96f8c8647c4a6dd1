// The two settings of a recorder channel's configuration block that the channel dialog shows and changes, the
// frame-rate tables it offers them from, and the dialog's decisions, free of windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "link/Replies.h"

// Offsets in the 128-byte block; every other byte goes back to the recorder as it came.
enum : uint32_t {
    CONFIG_RATE_CODE_OFFSET = 4,  // u16 little-endian
    CONFIG_LEVEL_OFFSET = 6,      // u8, levels 1-9 shown for 0-8
    CONFIG_TITLE_OFFSET = 83,     // 5 characters, not necessarily NUL-terminated
    CONFIG_TITLE_CHARS = 5,
};

enum { CONFIG_LEVELS = 9, FRAME_RATE_ROWS = 20 };

uint16_t ConfigRateCode(const uint8_t* block);
void SetConfigRateCode(uint8_t* block, uint16_t code);
uint8_t ConfigLevel(const uint8_t* block);
void SetConfigLevel(uint8_t* block, uint8_t level);
// The title as the dialog shows it: the five bytes, ending early at a NUL.
std::string ConfigTitle(const uint8_t* block);

struct FrameRateRow {
    uint16_t code;
    uint16_t count;
};
// The table of a site's video mode: 0 NTSC, anything else PAL.
const FrameRateRow* FrameRateTable(uint16_t videoMode);
// The unit string of a row: 9032 "frames/sec", 9033 "frame/sec", 9034 "sec/frame".
unsigned FrameRateUnitString(int row);

// One offered rate: its table row, code and count.
struct RateChoice {
    int row;
    uint16_t code;
    uint16_t count;
};

// What the dialog shows when it opens: the level to select, the rates on offer (the block's current rate and
// every slower one) and the one to select (-1: none).
struct ChannelConfigChoices {
    int nLevel;
    int nCurrentRow;  // the table row of the block's code, -1 when it is in no row
    std::vector<RateChoice> rates;
    int nRate;
};

// Fills an unloaded cache entry from the block, then chooses what the dialog shows.
ChannelConfigChoices OpenChannelConfig(const uint8_t* block, ChannelConfigCacheEntry& cache, uint16_t videoMode);
// Reset: the block's own level, and the first offered rate (-1 when none is offered).
int ResetLevel(const uint8_t* block);
int ResetRate(const ChannelConfigChoices& choices);
// OK: a selected level (0-8) and a selected rate's code go into both the cache entry and the block; a level of
// -1 or a null rate keeps what they hold.
void ApplyChannelConfig(uint8_t* block, ChannelConfigCacheEntry& cache, int level, const uint16_t* rateCode);
