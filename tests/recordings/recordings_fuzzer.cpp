// Fuzzes the reading of recordings: whole files through FindLastBlock and Load (raw, or a sound file built from
// the input and then damaged by it), and a recorder's file information and index blocks through Init and
// FillBlock. Whatever loads is then walked by every scan, the time search, the tail length and the check.
#include "recordings/Cryption.h"
#include "recordings/RecordIndex.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::FILE* Scratch()
{
    static std::FILE* f = std::tmpfile();
    return f;
}

struct Host : IRecordIndexHost {
    uint16_t mask = 0xFFFF;
    int32_t counters[16] = {};
    uint16_t GetDisplayedMask() override { return mask; }
    int32_t* GetKeyFrameCounter(unsigned pane) override { return pane < 16 ? &counters[pane] : nullptr; }
};

void Exercise(CRecordIndex& x, std::FILE* f)
{
    const int n = x.m_nEntryCount;
    for (int i = 0; i <= n; ++i)
        (void)x.m_pEntries[i];
    (void)x.GetChannelMask();
    for (int t : {0, 1, 80, 159, 255, 70000})
        if (x.FindByTime(t) < 0 || x.FindByTime(t) >= (n > 0 ? n : 1))
            __builtin_trap();
    for (int step = 0; step < 8; ++step) {
        x.m_nCurrent = step * (n / 8 + 1);
        int (CRecordIndex::*scans[])() = {&CRecordIndex::FastBackward, &CRecordIndex::PrevKeyFrame,
                                          &CRecordIndex::FastForward, &CRecordIndex::NextFrame,
                                          &CRecordIndex::FirstKeyFrame};
        for (auto scan : scans) {
            const int r = (x.*scan)();
            if (r < -1 || r >= n)
                __builtin_trap();
        }
        (void)x.SeekToTime(step * 20);
    }
    for (int i = 0; i < n; ++i)
        if (x.m_pEntries[i + 1].offset < x.m_pEntries[i].offset || x.m_pEntries[i + 1].offset > x.m_nFileLength)
            __builtin_trap();  // a loaded table never has a wrapped span or an offset past the file
    for (uint32_t cut : {0u, 1u, x.m_nFileLength / 2, x.m_nFileLength - 1, x.m_nFileLength})
        (void)x.TailLength(cut);
    if (f) {
        CCryption c;
        (void)c.VerifyFile(x, f, "01-02-03");
    }
}

void LoadFile(const uint8_t* data, size_t size)
{
    std::FILE* f = Scratch();
    if (!f)
        return;
    const int fd = fileno(f);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return;
    Host host;
    CRecordIndex x(&host);
    const uint32_t last = x.FindLastBlock(f);
    if (last && x.Load(f, last))
        Exercise(x, f);
}

uint32_t Take(const uint8_t*& p, const uint8_t* end, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes && p < end; ++i)
        v |= uint32_t(*p++) << (8 * i);
    return v;
}

// A sound recording shaped by the input (segments of frames of chosen sizes and flags), then damaged by it.
void BuildAndDamage(const uint8_t* p, const uint8_t* end)
{
    std::vector<uint8_t> file;
    uint32_t previous = 0, cumulative = 0;
    const int segments = int(Take(p, end, 1) % 5) + 1;
    for (int s = 0; s < segments; ++s) {
        const int frames = int(Take(p, end, 1) % 8);
        std::vector<uint8_t> entries;
        for (int k = 0; k < frames; ++k) {
            const uint8_t cf = uint8_t(Take(p, end, 1));
            const uint16_t size = uint16_t(Take(p, end, 1) * 7);
            file.insert(file.end(), size, uint8_t(k));
            entries.insert(entries.end(),
                           {cf == 0xFF ? uint8_t(0x10) : cf, uint8_t(s * 10 + k), uint8_t(size), uint8_t(size >> 8)});
        }
        const uint32_t count = uint32_t(frames) + 1;
        cumulative += count;
        const uint32_t at = uint32_t(file.size());
        file.insert(file.end(), 16, 0);
        for (uint32_t v : {previous, count, cumulative})
            for (int i = 0; i < 4; ++i)
                file.push_back(uint8_t(v >> (8 * i)));
        file.insert(file.end(), entries.begin(), entries.end());
        const uint16_t bsize = uint16_t(28 + 4 * count);
        file.insert(file.end(), {0xFF, 0xFF, uint8_t(bsize), uint8_t(bsize >> 8)});
        previous = at;
    }
    if (Take(p, end, 1) & 1) {
        const uint32_t partial = Take(p, end, 1);
        file.insert(file.end(), partial, 0x77);
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t((partial + 4) >> (8 * i)));
    }
    while (end - p >= 3 && !file.empty()) {
        const uint32_t at = Take(p, end, 2) % file.size();
        file[at] = uint8_t(Take(p, end, 1));
    }
    LoadFile(file.data(), file.size());
}

// A recorder's file information {length, count, last block}, then its index blocks in the order it sends them:
// {previous u32, count u16, a flag byte (0: a u32 first entry follows; else the block ends where the one before
// it began)} and its stored entries.
void Remote(const uint8_t* p, const uint8_t* end)
{
    Host host;
    CRecordIndex x(&host);
    // The recorder's claims as they come, up to the largest values the reply can carry.
    const uint32_t length = Take(p, end, 4);
    const uint32_t n = Take(p, end, 4);
    const uint32_t last = Take(p, end, 4);
    if (!x.Init(length, n, last))
        return;
    bool complete = false;  // the steps run once the recorder has sent the first block
    uint32_t tableEnd = n;  // where the next block ends in the table, when the recorder keeps to the chain
    while (end - p >= 7) {
        // Mostly an offset inside the file, so that chains of blocks form; sometimes any offset at all.
        const uint32_t raw = Take(p, end, 4);
        const uint32_t previous = (raw & 0x80000000u) || length == 0xFFFFFFFFu ? raw : raw % (length + 1);
        const uint32_t count = Take(p, end, 2);
        const uint32_t first = Take(p, end, 1) ? tableEnd - count : Take(p, end, 4);
        const uint32_t avail = uint32_t(end - p);
        const uint32_t bytes = 4 * count < avail ? 4 * count : avail;
        if (!x.FillBlock(previous, first, count, p, bytes))
            return;
        p += bytes;
        tableEnd = first;
        if (previous == 0) {
            complete = true;
            break;
        }
    }
    if (complete)
        Exercise(x, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    const uint8_t* end = data + size;
    switch (data[0] % 3) {
    case 0:
        LoadFile(data + 1, size - 1);
        break;
    case 1:
        BuildAndDamage(data + 1, end);
        break;
    default:
        Remote(data + 1, end);
        break;
    }
    return 0;
}
