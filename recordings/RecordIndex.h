// The in-memory frame index of the one open recording, local or remote: validates and loads the chain of index
// blocks, keeps one entry per stored entry with its absolute offset, and answers the playback engine's steps.
//
// The index makes no window. What it reads or moves outside itself (the displayed channels, the panes' key-frame
// counters, the time slider, the open recording and output files) comes through an IRecordIndexHost, which the
// main view implements; without a host the scans see no displayed channel and use counters of their own.
#pragma once
#include "recordings/RecordFormat.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class IRecordIndexHost {
public:
    virtual ~IRecordIndexHost() = default;
    // Bit c set: channel c is shown in a pane.
    virtual uint16_t GetDisplayedMask() { return 0; }
    // The key-frame counter of pane `pane` (0-15), or null to let the index count on its own.
    virtual int32_t* GetKeyFrameCounter(unsigned pane)
    {
        (void)pane;
        return nullptr;
    }
    // The time slider's selection band and position (time positions).
    virtual void SetTimeSelection(int first, int last)
    {
        (void)first;
        (void)last;
    }
    virtual void SetTimePos(int pos) { (void)pos; }
    // The fields holding the open recording file and the output file being saved; deleting the index closes
    // exactly these two and clears them. Null: nothing to close.
    virtual std::FILE** RecordFileSlot() { return nullptr; }
    virtual std::FILE** OutputFileSlot() { return nullptr; }
};

class CRecordIndex {
public:
    explicit CRecordIndex(IRecordIndexHost* host = nullptr);
    ~CRecordIndex();
    CRecordIndex(const CRecordIndex&) = delete;
    CRecordIndex& operator=(const CRecordIndex&) = delete;

    // Starts an index of `entryCount` entries. False when the entry count is 0 or above fileLength / 4, or when
    // the last block cannot lie inside the file; a recorder's file information goes through the same bounds. The
    // count is only a claim (a recorder's, or a damaged file's): the table (m_pEntries, m_nEntryCount) is made
    // once the blocks taken have filled it, so what the index holds grows with the blocks that really come.
    bool Init(uint32_t fileLength, uint32_t entryCount, uint32_t lastBlockOffset);

    // Offset of the last complete index block, or 0 when the file is not a recording.
    uint32_t FindLastBlock(std::FILE* file);
    bool ValidateBlockChain(std::FILE* file, uint32_t blockOffset);
    // Reads every block from the last one back to the first into the table.
    bool Load(std::FILE* file, uint32_t lastBlockOffset);
    // Takes one block's stored entries (4 bytes each; `storedBytes` is what the caller holds). Blocks must come
    // from the last to the first, each ending in the table where the one taken before it begins; the first block
    // completes the table.
    bool FillBlock(uint32_t previousOffset, uint32_t first, uint32_t count, const uint8_t* stored,
                   uint32_t storedBytes);

    uint16_t GetChannelMask() const;

    int FastBackward();
    int PrevKeyFrame();
    int FastForward();
    int NextFrame();
    int FirstKeyFrame();
    int FindByTime(int time) const;
    int SeekToTime(int time);

    // The tail length word for a whole-file copy cut after `length` bytes.
    uint32_t TailLength(uint32_t length) const;

    // Bytes from entry i's offset to the next entry's (the frame, or the index block and what follows it).
    uint32_t Span(int i) const;
    static bool IsBlockEnd(const IndexEntry& e) { return e.time == recfmt::kBlockEndTime; }

    uint32_t m_nFileLength = 0;
    int32_t m_nEntryCount = 0;
    uint32_t m_nFillOffset = 0;
    IndexEntry* m_pEntries = nullptr;  // m_nEntryCount + 1 entries, owned
    int32_t m_nCurrent = 0;
    int32_t m_nBackScan = 0;
    int32_t m_nForwardScan = 0;

private:
    bool AllocateTable(uint32_t n);
    void CompleteTable();
    bool IsDisplayed(const IndexEntry& e);
    bool CountKeyFrame(const IndexEntry& e);
    void FreeTable();

    IRecordIndexHost* m_pHost;
    uint32_t m_nTarget = 0;           // the entry count Init was given
    uint32_t m_nFillEnd = 0;          // table index where the next block taken must end
    std::vector<IndexEntry> m_taken;  // entries of the blocks taken so far, from the last entry backwards
    int32_t m_ownCounters[16] = {};
};
