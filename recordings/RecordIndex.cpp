/*
 * Builds a table of all frames of a recording by walking its index blocks from the last to the
 * first, then answers playback steps and time searches from it. FindLastBlock finds the starting
 * block from the file's last bytes; Load, or a caller using Init and then FillBlock, feeds the
 * blocks in. Entries collect backwards in m_taken and become m_pEntries only when the first block
 * arrives, so until then the scans find nothing. The scans start from m_nCurrent and return an
 * entry number or -1; except in SeekToTime, moving m_nCurrent is left to the caller.
 */
#include "recordings/RecordIndex.h"

#include "recordings/RecordFileIO.h"

#include <cstring>
#include <new>
#include <vector>

using namespace recfmt;

CRecordIndex::CRecordIndex(IRecordIndexHost* host) : m_pHost(host) {}

CRecordIndex::~CRecordIndex()
{
    // Only the two files the index stands for; other streams of the program stay open.
    if (m_pHost) {
        std::FILE** rec = m_pHost->RecordFileSlot();
        std::FILE** out = m_pHost->OutputFileSlot();
        if (rec && *rec) {
            // Both slots may hold the same stream; clearing this one first keeps it from being
            // closed twice.
            if (out && *out == *rec)
                *out = nullptr;
            std::fclose(*rec);
            *rec = nullptr;
        }
        if (out && *out) {
            std::fclose(*out);
            *out = nullptr;
        }
    }
    FreeTable();
}

// A target of 0 makes FillBlock refuse blocks until the next successful Init. Swapping with an
// empty vector gives its memory back, which clear() need not do.
void CRecordIndex::FreeTable()
{
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_nEntryCount = 0;
    m_nTarget = 0;
    std::vector<IndexEntry>().swap(m_taken);
}

// The old table is dropped even when the new values are refused. With a file of 1000 bytes, at
// most 250 entries are accepted and the last block may start no later than 968, since 968 + 32 =
// 1000. The sum is made in 64 bits so that a large offset cannot wrap.
bool CRecordIndex::Init(uint32_t fileLength, uint32_t entryCount, uint32_t lastBlockOffset)
{
    FreeTable();
    m_nFileLength = fileLength;
    m_nFillOffset = 0;
    m_nFillEnd = 0;
    m_nCurrent = 0;
    if (m_pHost) {
        m_pHost->SetTimeSelection(0, 0);
        m_pHost->SetTimePos(0);
    }
    // Every entry is stored in 4 bytes of the file, and a block (header and end entry) takes at least 32.
    if (entryCount < 1 || entryCount > fileLength / 4 || uint64_t(lastBlockOffset) + BlockSize(1) > fileLength)
        return false;
    m_nTarget = entryCount;
    m_nFillOffset = lastBlockOffset;
    m_nFillEnd = entryCount;
    return true;
}

uint32_t CRecordIndex::FindLastBlock(std::FILE* file)
{
    const int fd = recio::FileNo(file);
    const int64_t length = recio::Length(fd);
    // Offsets are 32-bit, so a longer file cannot be a recording.
    if (length < 4 || length > int64_t(UINT32_MAX))
        return 0;
    uint8_t word[4];
    if (!recio::ReadAt(fd, length - 4, word, 4))
        return 0;
    int64_t end = length;
    uint32_t last = LoadU32(word);
    // A block end entry starts with two 0xFF bytes, which are the low half of the little-endian
    // word; its high half is the block size. In a 1000-byte file, 0x0024FFFF means a block of 36
    // bytes starting at 964.
    if ((last & 0xFFFF) != 0xFFFF) {
        // A tail length word: it lies after the end of the last complete block.
        const uint32_t tail = last;
        if (tail < 4 || tail > length - 4)
            return 0;
        // The tail counts its own 4 bytes: in a file of 5004 bytes, a tail of 204 puts the end of
        // the last complete block at 4800.
        end = length - tail;
        if (!recio::ReadAt(fd, end - 4, word, 4))
            return 0;
        last = LoadU32(word);
        if ((last & 0xFFFF) != 0xFFFF)
            return 0;
    }
    const uint32_t blockSize = last >> 16;
    if (blockSize > end)
        return 0;
    const uint32_t block = static_cast<uint32_t>(end - blockSize);
    return ValidateBlockChain(file, block) ? block : 0;
}

// Each previous offset must be lower than the current one, so the walk ends even on damaged data.
// It succeeds only on reaching a block whose previous offset is 0.
bool CRecordIndex::ValidateBlockChain(std::FILE* file, uint32_t blockOffset)
{
    const int fd = recio::FileNo(file);
    const int64_t length = recio::Length(fd);
    if (length < 0)
        return false;
    uint64_t block = blockOffset;
    for (;;) {
        uint8_t head[12];
        if (block + 28 > uint64_t(length) || !recio::ReadAt(fd, int64_t(block) + 16, head, 12))
            return false;
        const uint32_t previous = LoadU32(head);
        const uint32_t count = LoadU32(head + 4);
        const uint32_t cumulative = LoadU32(head + 8);
        if (block <= previous || count < 1 || count > cumulative)
            return false;
        // The end entry is the last of count entries after the 28-byte header: 28 + 4 * (count -
        // 1).
        const uint64_t endEntry = block + 24 + 4 * uint64_t(count);
        uint8_t end[4];
        if (endEntry + 4 > uint64_t(length) || !recio::ReadAt(fd, int64_t(endEntry), end, 4))
            return false;
        // Compared in 64 bits, so a count too large for the 16-bit size field fails instead of
        // matching a wrapped value.
        if (LoadU16(end) != 0xFFFF || LoadU16(end + 2) != 28 + 4 * uint64_t(count))
            return false;
        if (previous == 0)
            return true;
        block = previous;
    }
}

bool CRecordIndex::Load(std::FILE* file, uint32_t lastBlockOffset)
{
    if (lastBlockOffset == 0)
        return false;
    const int fd = recio::FileNo(file);
    const int64_t length = recio::Length(fd);
    if (length < 0 || length > int64_t(UINT32_MAX))
        return false;
    uint8_t word[4];
    // The last block's cumulative count is the number of entries in the whole recording.
    if (!recio::ReadAt(fd, int64_t(lastBlockOffset) + 24, word, 4))
        return false;
    if (!Init(static_cast<uint32_t>(length), LoadU32(word), lastBlockOffset))
        return false;
    std::vector<uint8_t> stored(65536);
    uint32_t block = lastBlockOffset;
    // FillBlock accepts a previous offset of 0 only together with entry 0, so leaving this loop
    // normally means the table is complete.
    while (block != 0) {
        uint8_t head[12];
        if (!recio::ReadAt(fd, int64_t(block) + 16, head, 12))
            return false;
        const uint32_t previous = LoadU32(head);
        const uint32_t count = LoadU32(head + 4);
        const uint32_t cumulative = LoadU32(head + 8);
        // Checked before the read, as the count decides how many bytes go into the buffer.
        if (count < 1 || count > cumulative || count > stored.size() / 4)
            return false;
        if (!recio::ReadAt(fd, int64_t(block) + 28, stored.data(), 4 * count))
            return false;
        // With a cumulative count of 50 and a count of 20, this block fills entries 30 to 49, and
        // the next one taken must end at 30.
        if (!FillBlock(previous, cumulative - count, count, stored.data(), 4 * count))
            return false;
        block = previous;
    }
    return true;
}

bool CRecordIndex::FillBlock(uint32_t previousOffset, uint32_t first, uint32_t count, const uint8_t* stored,
                             uint32_t storedBytes)
{
    if (m_nTarget == 0 || m_pEntries || !stored || count < 1 || storedBytes / 4 < count)
        return false;
    const uint32_t n = m_nTarget;
    const uint32_t block = m_nFillOffset;
    // The blocks tile the table from its end back to entry 0 and walk strictly back through the file, so every
    // slot is filled once and no span between neighbouring entries can wrap.
    if (uint64_t(first) + count != m_nFillEnd || block <= previousOffset || (previousOffset == 0) != (first == 0))
        return false;
    const uint32_t above = m_taken.empty() ? m_nFileLength : m_taken.back().offset;  // entry first + count
    if (uint64_t(block) + BlockSize(count) > above)
        return false;
    if (stored[4 * (count - 1)] != 0xFF)
        return false;
    // Offsets first, so a block that fails leaves the index as it was.
    uint32_t offset = block;
    // Starts at the entry before the block end entry and subtracts sizes going back. For a block
    // at 1000 after frames of 200 and 300 bytes, the frames start at 700 and 500.
    for (uint32_t k = count - 1; k-- > 0;) {
        const uint16_t size = LoadU16(stored + 4 * k + 2);
        if (size > offset)
            return false;
        offset -= size;
    }
    try {
        // Reserving here means the push_back calls below cannot run out of memory halfway through
        // a block.
        m_taken.reserve(m_taken.size() + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (first == 0 && !AllocateTable(n))
        return false;

    IndexEntry end;
    end.channel = kBlockEndChannel;
    end.flags = 0xFF;
    end.time = kBlockEndTime;
    end.offset = block;
    m_taken.push_back(end);
    for (uint32_t k = count - 1; k-- > 0;) {
        const uint8_t* s = stored + 4 * k;
        IndexEntry e;
        e.flags = s[0] & 0xF0;
        // A stored byte of 0x52 gives flags 0x50 and channel 2 + 16 = 18.
        e.channel = (s[0] & 0x0F) + ((e.flags & kHighChannel) ? 16 : 0);
        e.time = s[1];
        e.offset = m_taken.back().offset - LoadU16(s + 2);
        m_taken.push_back(e);
    }
    m_nFillOffset = previousOffset;
    m_nFillEnd = first;

    if (m_pHost) {
        // An empty segment has a block end entry where a frame time is expected; the band then stays a point.
        const uint16_t firstTime = m_taken.back().time;
        // The lower end comes from the earliest entry taken so far, so the band grows backwards as
        // blocks arrive.
        const int low = firstTime == kBlockEndTime ? 0 : firstTime;
        int high = low;
        if (n >= 2 && m_taken.size() >= 2 && m_taken[1].time != kBlockEndTime)
            high = m_taken[1].time;  // entry n - 2, the recording's last frame
        m_pHost->SetTimeSelection(low, high);
        m_pHost->SetTimePos(low);
    }
    if (first == 0)
        CompleteTable();
    return true;
}

bool CRecordIndex::AllocateTable(uint32_t n)
{
    // One entry more than the count: its offset is the file length, so the last real entry also
    // has a following offset for Span and TailLength.
    IndexEntry* table = new (std::nothrow) IndexEntry[size_t(n) + 1];
    if (!table)
        return false;
    std::memset(table, 0xFF, (size_t(n) + 1) * sizeof(IndexEntry));
    table[n].offset = m_nFileLength;
    m_pEntries = table;
    return true;
}

// FillBlock's tiling check guarantees exactly n entries in m_taken; they are stored last first and
// are reversed here.
void CRecordIndex::CompleteTable()
{
    const uint32_t n = m_nTarget;
    for (uint32_t i = 0; i < n; ++i)
        m_pEntries[i] = m_taken[n - 1 - i];
    m_nEntryCount = static_cast<int32_t>(n);
    std::vector<IndexEntry>().swap(m_taken);
}

uint16_t CRecordIndex::GetChannelMask() const
{
    uint16_t mask = 0;
    for (int32_t i = 0; i < m_nEntryCount && mask != 0xFFFF; ++i) {
        if (m_pEntries[i].channel < 16)
            mask |= uint16_t(1u << m_pEntries[i].channel);
    }
    return mask;
}

bool CRecordIndex::IsDisplayed(const IndexEntry& e)
{
    const uint16_t shown = m_pHost ? m_pHost->GetDisplayedMask() : 0;
    // A block end entry's channel 0xFF becomes 31 here and so is never displayed, which lets the
    // scans skip those entries without a test of their own.
    const unsigned bit = e.channel & 31u;
    return bit < 16 && (shown >> bit) & 1u;
}

// Adds a key frame of a displayed channel to its pane's counter; true when the counter reached 16 (then cleared).
bool CRecordIndex::CountKeyFrame(const IndexEntry& e)
{
    // Callers test IsDisplayed first, so the channel is below 16 here.
    int32_t* counter = m_pHost ? m_pHost->GetKeyFrameCounter(e.channel) : nullptr;
    if (!counter)
        counter = &m_ownCounters[e.channel & 15];
    if (++*counter >= 16) {
        *counter = 0;
        return true;
    }
    return false;
}

// Stops at the key frame that brings its channel's counter to 16, so playback skips over the
// others. Counts left by one scan carry into the next, in either direction.
int CRecordIndex::FastBackward()
{
    if (!m_pEntries)
        return -1;
    for (m_nBackScan = m_nCurrent > m_nEntryCount ? m_nEntryCount - 1 : m_nCurrent - 1; m_nBackScan >= 0;
         --m_nBackScan) {
        const IndexEntry& e = m_pEntries[m_nBackScan];
        if ((e.flags & kKeyFrame) && IsDisplayed(e) && CountKeyFrame(e))
            return m_nBackScan;
    }
    return m_nBackScan = -1;
}

// Unlike FastBackward, stops at the nearest displayed key frame and leaves the counters alone.
int CRecordIndex::PrevKeyFrame()
{
    if (!m_pEntries)
        return -1;
    for (m_nBackScan = m_nCurrent > m_nEntryCount ? m_nEntryCount - 1 : m_nCurrent - 1; m_nBackScan >= 0;
         --m_nBackScan) {
        const IndexEntry& e = m_pEntries[m_nBackScan];
        if ((e.flags & kKeyFrame) && IsDisplayed(e))
            return m_nBackScan;
    }
    return m_nBackScan = -1;
}

int CRecordIndex::FastForward()
{
    if (!m_pEntries)
        return -1;
    for (m_nForwardScan = m_nCurrent < 0 ? 0 : m_nCurrent + 1; m_nForwardScan < m_nEntryCount; ++m_nForwardScan) {
        const IndexEntry& e = m_pEntries[m_nForwardScan];
        if ((e.flags & kKeyFrame) && IsDisplayed(e) && CountKeyFrame(e))
            return m_nForwardScan;
    }
    return m_nForwardScan = -1;
}

// Takes frames of any kind, not just key frames.
int CRecordIndex::NextFrame()
{
    if (!m_pEntries)
        return -1;
    for (m_nForwardScan = m_nCurrent < 0 ? 0 : m_nCurrent + 1; m_nForwardScan < m_nEntryCount; ++m_nForwardScan) {
        if (IsDisplayed(m_pEntries[m_nForwardScan]))
            return m_nForwardScan;
    }
    return m_nForwardScan = -1;
}

int CRecordIndex::FirstKeyFrame()
{
    if (!m_pEntries)
        return -1;
    for (m_nForwardScan = 0; m_nForwardScan < m_nEntryCount; ++m_nForwardScan) {
        const IndexEntry& e = m_pEntries[m_nForwardScan];
        if ((e.flags & kKeyFrame) && IsDisplayed(e))
            return m_nForwardScan;
    }
    return m_nForwardScan = -1;
}

// Binary search that relies on times not decreasing through the table. It returns the last entry
// earlier than the given time, or 0: for times 10, 20, 30, 40 and a search for 30, the result is
// entry 1.
int CRecordIndex::FindByTime(int time) const
{
    if (!m_pEntries || m_nEntryCount < 1)
        return 0;
    int hi = m_nEntryCount - 1;
    int lo = 0;
    do {
        const int mid = (hi + lo) / 2;
        // A block end entry counts with the time of the frame before it; after an empty segment that frame lies
        // further back than one entry, and before the first frame there is none (time 0).
        int k = mid;
        while (k >= 0 && m_pEntries[k].time == kBlockEndTime)
            --k;
        const int s = k >= 0 ? m_pEntries[k].time : 0;
        if (time > s)
            lo = mid;
        else
            hi = mid;
    } while (hi - lo > 1);
    return lo;
}

int CRecordIndex::SeekToTime(int time)
{
    m_nCurrent = FindByTime(time);
    // This scan also advances the key-frame counters; if it finds nothing, the forward scan goes
    // on from the counts it left.
    const int r = FastBackward();
    return r != -1 ? r : FastForward();
}

// For a cut at 5000 with the last whole block followed by a frame at 4800, the word is 5000 + 4 -
// 4800 = 204, the distance FindLastBlock steps back. With no whole block before the cut, the
// length itself is returned.
uint32_t CRecordIndex::TailLength(uint32_t length) const
{
    if (!m_pEntries || m_nEntryCount < 1)
        return length;
    int hi = m_nEntryCount - 1;
    int lo = 0;
    do {
        const int mid = (hi + lo) / 2;
        if (length < m_pEntries[mid].offset)
            hi = mid;
        else
            lo = mid;
    } while (hi - lo > 1);
    // The last block that the cut keeps whole: its block end entry, with the first frame after it at or before
    // the cut. A block the cut runs through does not count.
    for (int k = lo; k >= 0; --k) {
        if (IsBlockEnd(m_pEntries[k]) && m_pEntries[k + 1].offset <= length)
            return length + 4 - m_pEntries[k + 1].offset;
    }
    return length;
}

// A result of 0 can mean an empty frame as well as an entry number out of range.
uint32_t CRecordIndex::Span(int i) const
{
    if (!m_pEntries || i < 0 || i >= m_nEntryCount)
        return 0;
    const uint32_t a = m_pEntries[i].offset;
    const uint32_t b = m_pEntries[i + 1].offset;
    return b >= a ? b - a : 0;
}
