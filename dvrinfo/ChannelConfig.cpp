/*
 * Reads and writes the level and rate code inside a channel's raw configuration block and works
 * out which choices can be offered for them. OpenChannelConfig takes the selected values from a
 * cache entry that it fills once, but starts the list of rates from the block itself.
 * ApplyChannelConfig writes a choice to both, so they agree on it afterwards.
 */
#include "dvrinfo/ChannelConfig.h"

#include <cstring>

namespace {

// Rows run from fastest to slowest, and OpenChannelConfig relies on that order to offer only
// slower rates. FrameRateUnitString relies on row 10 being one frame a second.
const FrameRateRow kNtsc[FRAME_RATE_ROWS] = {
    {2, 30}, {4, 15},  {6, 10},  {7, 8},   {8, 7},   {10, 6},  {12, 5},  {15, 4},  {20, 3},  {30, 2},
    {60, 1}, {120, 2}, {180, 3}, {240, 4}, {300, 5}, {360, 6}, {420, 7}, {480, 8}, {540, 9}, {600, 10},
};
const FrameRateRow kPal[FRAME_RATE_ROWS] = {
    {2, 25}, {5, 12},  {6, 10},  {7, 8},   {8, 7},   {10, 6},  {12, 5},  {15, 4},  {20, 3},  {30, 2},
    {60, 1}, {120, 2}, {180, 3}, {240, 4}, {300, 5}, {360, 6}, {420, 7}, {480, 8}, {540, 9}, {600, 10},
};

}  // namespace

uint16_t ConfigRateCode(const uint8_t* block)
{
    return uint16_t(block[CONFIG_RATE_CODE_OFFSET] | block[CONFIG_RATE_CODE_OFFSET + 1] << 8);
}

void SetConfigRateCode(uint8_t* block, uint16_t code)
{
    block[CONFIG_RATE_CODE_OFFSET] = uint8_t(code & 0xFF);
    block[CONFIG_RATE_CODE_OFFSET + 1] = uint8_t(code >> 8);
}

uint8_t ConfigLevel(const uint8_t* block) { return block[CONFIG_LEVEL_OFFSET]; }
void SetConfigLevel(uint8_t* block, uint8_t level) { block[CONFIG_LEVEL_OFFSET] = level; }

std::string ConfigTitle(const uint8_t* block)
{
    const char* title = reinterpret_cast<const char*>(block + CONFIG_TITLE_OFFSET);
    size_t n = 0;
    while (n < CONFIG_TITLE_CHARS && title[n] != '\0')
        ++n;
    return std::string(title, n);
}

const FrameRateRow* FrameRateTable(uint16_t videoMode) { return videoMode == 0 ? kNtsc : kPal; }

unsigned FrameRateUnitString(int row) { return row < 10 ? 9032u : row == 10 ? 9033u : 9034u; }

// The list opens at the row matching the block's code and takes the rows after it. With NTSC and
// code 60 it holds rows 10 to 19, and a cached code of 120 selects item 1. A cached code faster
// than the block's, or a block code in no row, leaves nRate at -1.
ChannelConfigChoices OpenChannelConfig(const uint8_t* block, ChannelConfigCacheEntry& cache, uint16_t videoMode)
{
    if (!cache.bLoaded) {
        cache.byLevel = ConfigLevel(block);
        cache.wCode = ConfigRateCode(block);
        cache.bLoaded = 1;
    }
    ChannelConfigChoices c{cache.byLevel < CONFIG_LEVELS ? int(cache.byLevel) : -1, -1, {}, -1};
    const FrameRateRow* table = FrameRateTable(videoMode);
    const uint16_t current = ConfigRateCode(block);
    for (int r = 0; r < FRAME_RATE_ROWS; ++r) {
        if (c.nCurrentRow < 0 && table[r].code == current)
            c.nCurrentRow = r;
        if (c.nCurrentRow < 0)
            continue;
        c.rates.push_back({r, table[r].code, table[r].count});
        if (table[r].code == cache.wCode)
            c.nRate = int(c.rates.size()) - 1;
    }
    return c;
}

int ResetLevel(const uint8_t* block) { return ConfigLevel(block) < CONFIG_LEVELS ? ConfigLevel(block) : -1; }

// Item 0 is the block's own rate, since the list starts there.
int ResetRate(const ChannelConfigChoices& choices) { return choices.rates.empty() ? -1 : 0; }

void ApplyChannelConfig(uint8_t* block, ChannelConfigCacheEntry& cache, int level, const uint16_t* rateCode)
{
    if (level >= 0 && level < CONFIG_LEVELS) {
        cache.byLevel = uint8_t(level);
        SetConfigLevel(block, uint8_t(level));
    }
    if (rateCode) {
        cache.wCode = *rateCode;
        SetConfigRateCode(block, *rateCode);
    }
}
