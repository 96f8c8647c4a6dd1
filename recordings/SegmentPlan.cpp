#include "recordings/SegmentPlan.h"

#include "recordings/RecordIndex.h"

#include <cstdio>

namespace segplan {

SegmentChoice ComputeSegment(const CRecordIndex& index, uint16_t channels, int startMinute, int endMinute)
{
    SegmentChoice c;
    if (!index.m_pEntries || index.m_nEntryCount < 1)
        return c;
    c.nStartIndex = index.FindByTime(TimeOfMinute(startMinute));
    // Ending before TimeOfMinute(e + 1) would leave out frames at a position that still belongs to minute e (the
    // recording's last frames among them).
    c.nEndIndex = index.FindByTime(FirstTimeOfMinute(endMinute + 1));
    uint64_t bytes = 0;
    bool blockCounted = false;  // the block being walked holds a counted frame
    for (int32_t i = c.nStartIndex; i <= c.nEndIndex && i < index.m_nEntryCount; ++i) {
        const IndexEntry& e = index.m_pEntries[i];
        if (CRecordIndex::IsBlockEnd(e)) {
            if (blockCounted)
                ++c.nBlocks;
            blockCounted = false;
        } else if (e.channel < 16 && ((channels >> e.channel) & 1)) {
            bytes += index.Span(i);
            ++c.nFrames;
            blockCounted = true;
        }
    }
    if (blockCounted)
        ++c.nBlocks;  // the save closes the last, partly taken block itself
    if (c.nFrames == 0) {
        c.nBlocks = 0;
        return c;
    }
    bytes += 4ull * c.nFrames + 32ull * c.nBlocks;
    // A recording file is addressed with 32-bit offsets; a choice beyond that cannot be written.
    c.nSize = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
    return c;
}

std::string SizeText(uint32_t s, const SizeUnits& units)
{
    char text[64];
    if (s >= (1u << 30))
        std::snprintf(text, sizeof text, "%d.%03d  %s", int(s >> 30), int((s >> 20) & 0x3E0), units.gbyte.c_str());
    else if (s & 0x3FF00000u)
        std::snprintf(text, sizeof text, "%d.%03d  %s", int((s & 0x3FF00000u) >> 20), int((s >> 10) & 0x3E0),
                      units.mbyte.c_str());
    else if (s & 0xFFC00u)
        std::snprintf(text, sizeof text, "%d.%03d  %s", int((s & 0xFFC00u) >> 10), int(s & 0x3E0), units.kbyte.c_str());
    else if (s & 0x3E0)
        std::snprintf(text, sizeof text, "%d  %s   ", int(s & 0x3E0), units.byte.c_str());
    else
        std::snprintf(text, sizeof text, "0  %s   ", units.byte.c_str());
    return text;
}

}  // namespace segplan
