// A recorder's channel configuration block, the operator's earlier choice and the site's video mode, through what
// the channel dialog shows and what its OK writes back. Beyond not crashing: what is shown comes from the frame-rate
// table, and the block goes back with only its rate code and level changed.
//
// Input: the 128-byte block, then the video mode, the cached choice (level, code, loaded) and the selections.
#include "dvrinfo/ChannelConfig.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 128 + 8)
        return 0;
    uint8_t block[128];
    std::memcpy(block, data, 128);
    const uint8_t* p = data + 128;
    const uint16_t videoMode = uint16_t(p[0] | p[1] << 8);
    ChannelConfigCacheEntry cache{p[2], uint16_t(p[3] | p[4] << 8), p[5]};
    const int level = int(int8_t(p[6]));
    const int pick = p[7];

    (void)ConfigTitle(block);
    const ChannelConfigChoices c = OpenChannelConfig(block, cache, videoMode);
    Check(cache.bLoaded != 0);
    Check(c.nLevel >= -1 && c.nLevel < CONFIG_LEVELS);
    Check(c.nRate >= -1 && c.nRate < int(c.rates.size()));
    Check(c.nCurrentRow >= -1 && c.nCurrentRow < FRAME_RATE_ROWS);
    const FrameRateRow* table = FrameRateTable(videoMode);
    for (const RateChoice& r : c.rates) {
        Check(r.row >= 0 && r.row < FRAME_RATE_ROWS && r.code == table[r.row].code && r.count == table[r.row].count);
        (void)FrameRateUnitString(r.row);
    }
    Check(ResetLevel(block) >= -1 && ResetLevel(block) < CONFIG_LEVELS);
    const int reset = ResetRate(c);
    Check(reset == -1 || (reset >= 0 && reset < int(c.rates.size())));

    uint8_t before[128];
    std::memcpy(before, block, 128);
    const uint16_t* rate = c.rates.empty() ? nullptr : &c.rates[size_t(pick) % c.rates.size()].code;
    ApplyChannelConfig(block, cache, level, rate);
    for (uint32_t i = 0; i < 128; ++i)
        if (i != CONFIG_RATE_CODE_OFFSET && i != CONFIG_RATE_CODE_OFFSET + 1 && i != CONFIG_LEVEL_OFFSET)
            Check(block[i] == before[i]);
    if (rate)
        Check(ConfigRateCode(block) == *rate);
    if (level >= 0 && level < CONFIG_LEVELS)
        Check(ConfigLevel(block) == level);
    return 0;
}
