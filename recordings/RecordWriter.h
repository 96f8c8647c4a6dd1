// The recording writer that the Save Segment dialog owns: creates or continues the output file, appends frames
// with their stored index entries, closes each segment with a freshly signed index block, copies a whole file
// byte for byte with a tail length word when the copy stops early, and runs a save from a local recording.
//
// Everything the writer needs of the dialog and the view (questions to the operator, progress, status, the
// message pump, the mutex around each write step, the view's output-file field) comes through an
// IRecordWriterHost. The remote save (frame requests to the recorder) stays with the dialog and drives the same
// WriteFrame / WriteIndexBlock / FinishSave calls.
#pragma once
#include "recordings/Cryption.h"
#include "recordings/RecordFormat.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CRecordIndex;
class CRecordWriter;

enum class SaveStatus { Saving, Aborted, Completed };
enum class SaveAnswer { Yes, No, Cancel };

class IRecordWriterHost {
public:
    virtual ~IRecordWriterHost() = default;
    // 8041 "This file was already downloaded!"
    virtual void ShowAlreadyDownloaded() {}
    // 8042: continue (Yes), download anew (No) or cancel.
    virtual SaveAnswer AskContinueDownload() { return SaveAnswer::Cancel; }
    // 8039 "Do you want to overwrite the file?"
    virtual bool AskOverwrite() { return false; }
    virtual void SetPercent(int percent) { (void)percent; }
    virtual void SetStatus(SaveStatus status) { (void)status; }
    // Lets one waiting message in (an Abort click during a local copy).
    virtual void PumpOneMessage() {}
    // The mutex held around each write step.
    virtual void LockStep() {}
    virtual void UnlockStep() {}
    // Ends the save: the dialog's abort path (clear the connection's busy flag, saving off, wait for the mutex,
    // FinishSave, restore the controls). The default does the parts that belong to the writer.
    virtual void EndSave(CRecordWriter& writer);
    // The field holding the output file (the view's); the default is a field of the host itself.
    virtual std::FILE** OutputFileSlot() { return &m_pOutputFile; }
    // A remote save's CMD_FILE_DATA request {offset, length, entry}, sent with the connection's busy flag set;
    // false when it could not go out.
    virtual bool SendFrameRequest(uint32_t offset, uint32_t length, uint32_t entry)
    {
        (void)offset, (void)length, (void)entry;
        return false;
    }

private:
    std::FILE* m_pOutputFile = nullptr;
};

struct SaveParams {
    uint16_t wChannels = 0;  // bit c: channel c is saved
    uint32_t nStartIndex = 0;
    uint32_t nEndIndex = 0;
    uint32_t nTotal = 0;  // bytes expected: the remote length for Save All, else the dialog's estimate
    std::string strKeyCode;
    std::string strFileName;
    uint32_t nWritten = 0;  // counts from the write offset that OpenOutputFile returned
    bool bSaving = false;
    bool bSaveAll = false;
};

class CRecordWriter {
public:
    // A block is closed once it holds this many frames, so its end entry's 16-bit size never wraps.
    static constexpr uint32_t kFramesPerBlock = recfmt::kMaxBlockEntries - 1;
    static constexpr uint32_t kBlockRoom = 61440;

    explicit CRecordWriter(IRecordWriterHost* host = nullptr);
    ~CRecordWriter();
    CRecordWriter(const CRecordWriter&) = delete;
    CRecordWriter& operator=(const CRecordWriter&) = delete;

    // The recording being saved from: its index, and for a local source its open file.
    void SetSource(const CRecordIndex* index, std::FILE* file);

    // The write offset, or -1 when the save must not start (the operator declined, or the file cannot be made).
    int64_t OpenOutputFile();
    // Appends one frame; with a source entry it also goes into the block under construction and the digest.
    // False when the write failed or was short: nothing of it stays in the file, saving is off, and the caller
    // ends the save (FinishSave still closes the complete frames' block).
    bool WriteFrame(const IndexEntry* entry, const uint8_t* data, uint32_t length);
    // Closes the block under construction (only progress and a flush when it holds no frame). `closing`: the save
    // ends with this block.
    bool WriteIndexBlock(bool closing = false);
    // Save All: appends the tail length word when the copy is shorter than the source.
    bool WriteTrailer();
    // Closes the last block or writes the trailer, closes the output and reports Completed or Aborted (on
    // Completed the dialog moves its file name on to the next DefaultFileName).
    void FinishSave();
    // The whole save from a local source.
    void CopyLocalSegment();
    // A remote save, one reply at a time, for `index`, the recorder's recording the save started from. Null
    // starts it: Save All asks for its first piece, a segment save walks from its start entry, closing blocks and
    // writing empty frames, to the first frame it must fetch. Otherwise reply is a CMD_FILE_DATA reply ({u32
    // offset, u32 length, u32 entry} and the data, its length already checked against what arrived). Only the
    // piece or frame asked for goes into the file, and the walk goes on from it; a reply without data, for
    // another piece or entry, or a request that cannot go out ends the save, keeping what was copied.
    void OnRemoteData(const CRecordIndex& index, const uint8_t* reply);
    // Bytes of each Save All request.
    static constexpr uint32_t kSaveAllPiece = 8192;

    std::FILE* OutputFile() const;
    uint32_t BlockCount() const { return m_nCount; }

    SaveParams m_params;
    CCryption m_signer;

private:
    void Progress();
    bool StopAfterFailedWrite(uint32_t keep);
    // Walks on from entry `from` to the next frame to fetch and asks for it; ends the save past the end index.
    void RequestFrom(const CRecordIndex& index, int from);
    // Works out the tail length word for the bytes copied so far while the source is at hand: a recorder's index
    // goes with its connection, which can end before the copy is stopped.
    void PrepareTrailer();

    IRecordWriterHost m_defaultHost;
    IRecordWriterHost* m_pHost;
    bool m_bFailed = false;
    const CRecordIndex* m_pSource = nullptr;
    std::FILE* m_pSourceFile = nullptr;
    // The block under construction.
    uint8_t m_signature[16] = {};
    uint32_t m_nPrevious = 0;
    uint32_t m_nCount = 0;
    uint32_t m_nCumulative = 0;
    std::vector<StoredIndexEntry> m_entries;
    uint32_t m_nLastBlockEnd = 0;  // end of the last complete block (or the write offset): a failure cuts back here
    std::vector<uint8_t> m_frame;  // one source frame
    int m_nRequestedEntry = -1;    // the entry a remote save waits for, -1 none
    // The trailer of a Save All copy: the length it keeps and the word after it, for m_nTrailerFor bytes written.
    bool m_bTrailer = false;
    uint32_t m_nTrailerFor = 0, m_nTrailerKeep = 0, m_nTrailerWord = 0;
};

// The dialog's default output name: directory + name + "." + extension, or the first free
// directory + name + "(k)." + extension for k = 1, 2, ...
std::string DefaultFileName(const std::string& directory, const std::string& name, const std::string& extension);
