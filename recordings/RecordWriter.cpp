#include "recordings/RecordWriter.h"

#include "recordings/RecordFileIO.h"
#include "recordings/RecordIndex.h"

#include <cstring>

using namespace recfmt;

void IRecordWriterHost::EndSave(CRecordWriter& writer)
{
    writer.m_params.bSaving = false;
    writer.FinishSave();
}

CRecordWriter::CRecordWriter(IRecordWriterHost* host)
    : m_pHost(host ? host : &m_defaultHost), m_entries(kBlockRoom), m_frame(65536)
{
}

CRecordWriter::~CRecordWriter() = default;

void CRecordWriter::SetSource(const CRecordIndex* index, std::FILE* file)
{
    m_pSource = index;
    m_pSourceFile = file;
}

std::FILE* CRecordWriter::OutputFile() const
{
    std::FILE** slot = m_pHost->OutputFileSlot();
    return slot ? *slot : nullptr;
}

int64_t CRecordWriter::OpenOutputFile()
{
    m_signer.InitKey(m_params.strKeyCode);
    m_nPrevious = m_nCount = m_nCumulative = 0;
    m_bFailed = false;
    std::FILE** slot = m_pHost->OutputFileSlot();
    if (!slot)
        return -1;
    if (*slot) {
        std::fclose(*slot);
        *slot = nullptr;
    }
    const std::string& name = m_params.strFileName;
    if (name.empty())
        return -1;

    std::FILE* out = nullptr;
    int64_t offset = 0;
    if (!recio::Exists(name.c_str())) {
        out = std::fopen(name.c_str(), "w+b");
    } else {
        int64_t length = -1;
        bool recording = false;
        if (std::FILE* probe = std::fopen(name.c_str(), "rb")) {
            CRecordIndex index;
            recording = index.FindLastBlock(probe) != 0;
            length = recio::Length(recio::FileNo(probe));
            std::fclose(probe);
        }
        const int64_t sourceLength = m_pSource ? int64_t(m_pSource->m_nFileLength) : -1;
        if (recording && length == sourceLength) {
            m_pHost->ShowAlreadyDownloaded();
            return -1;
        }
        if (recording && length < sourceLength && m_params.bSaveAll) {
            switch (m_pHost->AskContinueDownload()) {
            case SaveAnswer::Yes:
                // The continuation starts over the tail length word.
                out = std::fopen(name.c_str(), "r+b");
                offset = length - 4;
                break;
            case SaveAnswer::No:
                out = std::fopen(name.c_str(), "w+b");
                break;
            case SaveAnswer::Cancel:
                return -1;
            }
        } else {
            if (!m_pHost->AskOverwrite())
                return -1;
            out = std::fopen(name.c_str(), "w+b");
        }
    }
    if (!out)
        return -1;
    if (recio::Seek(recio::FileNo(out), offset) != offset) {
        std::fclose(out);
        return -1;
    }
    *slot = out;
    m_params.nWritten = static_cast<uint32_t>(offset);
    m_nLastBlockEnd = static_cast<uint32_t>(offset);
    PrepareTrailer();
    return offset;
}

void CRecordWriter::Progress()
{
    const uint64_t written = m_params.nWritten, total = m_params.nTotal;
    uint64_t percent = 100;
    if (total >= 65536)
        percent = (written / 65536) * 100 / (total / 65536);
    else if (total > 0)
        percent = written * 100 / total;
    m_pHost->SetPercent(static_cast<int>(percent));
}

// Cuts the output back to `keep` bytes so no partial frame or block stays behind, and stops the save.
bool CRecordWriter::StopAfterFailedWrite(uint32_t keep)
{
    const int fd = recio::FileNo(OutputFile());
    recio::Truncate(fd, keep);
    recio::Seek(fd, keep);
    m_params.nWritten = keep;
    m_params.bSaving = false;
    m_bFailed = true;
    return false;
}

bool CRecordWriter::WriteFrame(const IndexEntry* entry, const uint8_t* data, uint32_t length)
{
    std::FILE* out = OutputFile();
    if (!out)
        return StopAfterFailedWrite(m_params.nWritten);
    // The stored size is 16 bits wide; a block has room for kBlockRoom entries.
    if (entry && (length > kMaxFrameSize || m_nCount >= kFramesPerBlock))
        return StopAfterFailedWrite(m_params.nWritten);
    if (!recio::WriteAll(recio::FileNo(out), data, length))
        return StopAfterFailedWrite(m_params.nWritten);
    m_params.nWritten += length;
    if (!entry)
        PrepareTrailer();
    if (entry) {
        StoredIndexEntry& s = m_entries[m_nCount];
        // The stored byte again: low nibble of the channel (16-31 carry it with 0x40) and the flags.
        s.channelFlags = static_cast<uint8_t>((entry->channel & 0x0F) | entry->flags);
        s.time = static_cast<uint8_t>(entry->time);
        s.size = static_cast<uint16_t>(length);
        m_signer.MD5Update(data, length / 64);
        if (++m_nCount >= kFramesPerBlock && !WriteIndexBlock())
            return false;
    }
    Progress();
    m_pHost->PumpOneMessage();
    return true;
}

bool CRecordWriter::WriteIndexBlock(bool closing)
{
    std::FILE* out = OutputFile();
    const int fd = recio::FileNo(out);
    // Nothing written yet: the block's frames are all empty and it would start at offset 0, where no reader takes
    // a block (a later block naming it would give its offset 0 as "none"). The frames join the next block; at the
    // end of the save, or in a block full of them, they are left out: empty frames have nothing to play.
    if (m_nCount > 0 && m_params.nWritten == 0) {
        if (!closing && m_nCount < kFramesPerBlock)
            return true;
        m_nCount = 0;
    }
    if (m_nCount > 0) {
        if (!out)
            return StopAfterFailedWrite(m_nLastBlockEnd);
        StoredIndexEntry& end = m_entries[m_nCount];
        end.channelFlags = 0xFF;
        end.time = 0xFF;
        end.size = static_cast<uint16_t>((m_nCount + 8) * 4);
        m_signer.MD5Final(m_signature);
        ++m_nCount;
        m_nCumulative += m_nCount;

        const uint32_t size = BlockSize(m_nCount);
        std::vector<uint8_t> block(size);
        IndexBlockHeader head;
        std::memcpy(head.signature, m_signature, 16);
        head.previousOffset = m_nPrevious;
        head.count = m_nCount;
        head.cumulativeCount = m_nCumulative;
        std::memcpy(block.data(), &head, sizeof head);
        std::memcpy(block.data() + sizeof head, m_entries.data(), 4 * size_t(m_nCount));
        const uint32_t at = m_params.nWritten;
        if (!recio::WriteAll(fd, block.data(), size)) {
            // The frames of this segment go with their block; the complete segments before them stay.
            m_nCumulative -= m_nCount;
            m_nCount = 0;
            return StopAfterFailedWrite(m_nLastBlockEnd);
        }
        m_params.nWritten += size;
        m_nPrevious = at;
        m_nCount = 0;
        m_nLastBlockEnd = m_params.nWritten;
    }
    Progress();
    recio::Commit(fd);
    return true;
}

void CRecordWriter::PrepareTrailer()
{
    m_bTrailer = false;
    m_nTrailerFor = m_params.nWritten;
    if (!m_params.bSaveAll || !m_pSource || m_params.nWritten >= m_pSource->m_nFileLength)
        return;
    uint32_t keep = m_params.nWritten;
    uint32_t tail = m_pSource->TailLength(keep);
    // A word whose low half is 0xFFFF would read as a block end entry: give up the last copied byte instead,
    // which the continuation fetches again.
    if ((tail & 0xFFFF) == 0xFFFF && keep > 0)
        tail = m_pSource->TailLength(--keep);
    m_nTrailerKeep = keep;
    m_nTrailerWord = tail;
    m_bTrailer = true;
}

bool CRecordWriter::WriteTrailer()
{
    std::FILE* out = OutputFile();
    if (!out || !m_bTrailer || m_nTrailerFor != m_params.nWritten)
        return true;
    const uint32_t keep = m_nTrailerKeep;
    const int fd = recio::FileNo(out);
    uint8_t word[4];
    StoreU32(word, m_nTrailerWord);
    m_params.nWritten = keep;
    if (recio::Seek(fd, keep) != keep || !recio::WriteAll(fd, word, 4) || !recio::Truncate(fd, int64_t(keep) + 4)) {
        recio::Truncate(fd, keep);
        return false;
    }
    recio::Commit(fd);
    return true;
}

void CRecordWriter::FinishSave()
{
    if (m_params.bSaveAll)
        WriteTrailer();
    else
        WriteIndexBlock(true);
    if (std::FILE** slot = m_pHost->OutputFileSlot(); slot && *slot) {
        std::fclose(*slot);
        *slot = nullptr;
    }
    m_pHost->SetStatus(m_params.nWritten < m_params.nTotal ? SaveStatus::Aborted : SaveStatus::Completed);
}

void CRecordWriter::CopyLocalSegment()
{
    m_pHost->SetStatus(SaveStatus::Saving);
    const int fd = recio::FileNo(m_pSourceFile);
    if (!m_pSource || !m_pSource->m_pEntries || fd < 0 || m_params.nStartIndex > m_params.nEndIndex) {
        m_pHost->EndSave(*this);
        return;
    }
    uint32_t last = m_params.nEndIndex;
    if (last >= uint32_t(m_pSource->m_nEntryCount))
        last = uint32_t(m_pSource->m_nEntryCount) - 1;
    for (uint32_t i = m_params.nStartIndex; i <= last && m_params.bSaving; ++i) {
        m_pHost->LockStep();
        const IndexEntry& e = m_pSource->m_pEntries[i];
        if (CRecordIndex::IsBlockEnd(e)) {
            WriteIndexBlock();
        } else if (e.channel < 16 && ((m_params.wChannels >> e.channel) & 1)) {
            const uint32_t span = m_pSource->Span(int(i));
            // A frame that cannot be read whole is not copied in part: the save stops there.
            if (span > m_frame.size() || !recio::ReadAt(fd, e.offset, m_frame.data(), span))
                StopAfterFailedWrite(m_params.nWritten);
            else
                WriteFrame(&e, m_frame.data(), span);
        }
        m_pHost->UnlockStep();
    }
    // Ended here when it ran to the end or a write failed; an Abort from the dialog has ended it already.
    if (m_params.bSaving || (m_bFailed && OutputFile()))
        m_pHost->EndSave(*this);
}

std::string DefaultFileName(const std::string& directory, const std::string& name, const std::string& extension)
{
    std::string candidate = directory + name + "." + extension;
    for (unsigned k = 1; recio::Exists(candidate.c_str()) && k < 100000; ++k)
        candidate = directory + name + "(" + std::to_string(k) + ")." + extension;
    return candidate;
}

namespace {
uint32_t ReplyU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
}  // namespace

void CRecordWriter::RequestFrom(const CRecordIndex& index, int from)
{
    const SaveParams& p = m_params;
    const int last = int(p.nEndIndex) < index.m_nEntryCount ? int(p.nEndIndex) : index.m_nEntryCount - 1;
    for (int i = from; i <= last && p.bSaving; ++i) {
        const IndexEntry& e = index.m_pEntries[i];
        if (CRecordIndex::IsBlockEnd(e)) {
            m_pHost->LockStep();
            WriteIndexBlock();
            m_pHost->UnlockStep();
            continue;
        }
        if (e.channel >= 16 || !((p.wChannels >> e.channel) & 1))
            continue;
        const uint32_t span = index.Span(i);
        if (span == 0) {
            // Nothing to fetch: the recorder would answer with no data, which ends a save.
            m_pHost->LockStep();
            WriteFrame(&e, nullptr, 0);
            m_pHost->UnlockStep();
            continue;
        }
        m_nRequestedEntry = i;
        if (!m_pHost->SendFrameRequest(e.offset, span, uint32_t(i)))
            break;
        return;
    }
    m_nRequestedEntry = -1;
    if (m_params.bSaving || OutputFile())
        m_pHost->EndSave(*this);
}

void CRecordWriter::OnRemoteData(const CRecordIndex& index, const uint8_t* reply)
{
    SaveParams& p = m_params;
    if (!p.bSaving)
        return;
    if (!reply) {
        m_nRequestedEntry = -1;
        if (p.bSaveAll) {
            if (!m_pHost->SendFrameRequest(p.nWritten, kSaveAllPiece, 0))
                m_pHost->EndSave(*this);
            return;
        }
        RequestFrom(index, int(p.nStartIndex));
        return;
    }
    const uint32_t length = ReplyU32(reply + 4);
    const uint32_t entry = ReplyU32(reply + 8);
    const uint8_t* data = reply + 12;
    if (length == 0) {
        m_pHost->EndSave(*this);
        return;
    }
    if (p.bSaveAll) {
        // Only the piece asked for goes into the file. A recorder that answers with another piece cannot be
        // followed: the save ends there, and what it copied can be continued later.
        if (ReplyU32(reply) != p.nWritten) {
            m_pHost->EndSave(*this);
            return;
        }
        m_pHost->LockStep();
        // Never past the recorder's own length: a reply longer than asked for is cut to what belongs to the file.
        const uint32_t room = p.nTotal > p.nWritten ? p.nTotal - p.nWritten : 0;
        const bool written = WriteFrame(nullptr, data, length < room ? length : room);
        m_pHost->UnlockStep();
        if (!written || !p.bSaving || p.nWritten >= p.nTotal) {
            m_pHost->EndSave(*this);
            return;
        }
        if (!m_pHost->SendFrameRequest(p.nWritten, kSaveAllPiece, 0))
            m_pHost->EndSave(*this);
        return;
    }
    // Only the frame asked for is taken: a reply for another entry could name one outside the index. Waiting on
    // would wait for ever, so the save ends there.
    if (m_nRequestedEntry < 0 || entry != uint32_t(m_nRequestedEntry) || int(entry) >= index.m_nEntryCount) {
        m_pHost->EndSave(*this);
        return;
    }
    m_nRequestedEntry = -1;
    m_pHost->LockStep();
    const bool written = WriteFrame(&index.m_pEntries[entry], data, length);
    m_pHost->UnlockStep();
    if (!written || !p.bSaving) {
        m_pHost->EndSave(*this);
        return;
    }
    RequestFrom(index, int(entry) + 1);
}
