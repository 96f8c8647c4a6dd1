/*
 * Moves the sensor log and the text export between memory and disk. Loading wraps an open file
 * handle in a byte source and hands it to ReadSensorLog, which pulls bytes through Read and
 * compares stored lengths with Remaining. Saving first encodes the whole log in memory, then
 * writes it in blocks. Each handle or stream is opened and closed within one function, so callers
 * never hold an open file.
 */
#include "dvrinfo/SensorFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Reads the file through a 4,096-byte buffer, as the archive the log was first written with did.
class CFileSensorLogSource : public CSensorLogSource {
public:
    CFileSensorLogSource(HANDLE file, uint64_t size) : m_hFile(file), m_nRemaining(size) {}

    bool Read(void* dst, size_t n) override
    {
        // m_nRemaining starts as the file size at opening, so a request past the end fails before
        // a byte is consumed.
        if (n > m_nRemaining)
            return false;
        auto* out = static_cast<uint8_t*>(dst);
        while (n > 0) {
            // Both positions start at 0, so the first read fills the buffer too.
            if (m_nPos == m_nFill && !Fill())
                return false;
            // A value may straddle two fills: at position 4,094 of 4,096 a 4-byte read takes 2
            // bytes, refills and takes the other 2.
            const size_t take = n < m_nFill - m_nPos ? n : m_nFill - m_nPos;
            std::memcpy(out, m_buffer + m_nPos, take);
            m_nPos += take;
            out += take;
            n -= take;
            m_nRemaining -= take;
        }
        return true;
    }
    uint64_t Remaining() const override { return m_nRemaining; }

private:
    bool Fill()
    {
        DWORD got = 0;
        // ReadFile reports the end of the file as success with 0 bytes; accepting that would keep
        // Read looping for ever.
        if (!ReadFile(m_hFile, m_buffer, sizeof m_buffer, &got, nullptr) || got == 0)
            return false;
        m_nPos = 0;
        m_nFill = got;
        return true;
    }

    HANDLE m_hFile;
    uint64_t m_nRemaining;
    uint8_t m_buffer[4096];
    size_t m_nPos = 0;
    size_t m_nFill = 0;
};

}  // namespace

std::string SensorLogPath()
{
    char dir[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
    // A result above MAX_PATH is the size the buffer would have needed, and dir then holds no
    // usable path.
    if (n == 0 || n > MAX_PATH)
        return "\\Sensor.log";
    return std::string(dir, n) + "\\Sensor.log";
}

bool LoadSensorLogFile(const std::string& path, SensorLogContents& out)
{
    out = SensorLogContents();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = false;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 0) {
        CFileSensorLogSource source(file, static_cast<uint64_t>(size.QuadPart));
        ok = ReadSensorLog(source, out);
    }
    CloseHandle(file);
    return ok;
}

bool SaveSensorLogFile(const std::string& path, uint32_t beep, const std::vector<SensorRow>& rows)
{
    // Encoded before CREATE_ALWAYS empties the old file, so running out of memory here leaves the
    // old log intact.
    const std::vector<uint8_t> bytes = EncodeSensorLog(beep, rows);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    size_t at = 0;
    while (ok && at < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(bytes.size() - at < 4096 ? bytes.size() - at : 4096);
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + at, chunk, &written, nullptr) && written == chunk;
        at += chunk;
    }
    // CloseHandle stands first so that the handle is closed after a failed write as well.
    return CloseHandle(file) && ok;
}

bool WriteSensorExportFile(const std::string& path, const std::vector<SensorRow>& rows)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const std::string text = FormatSensorExport(rows);
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose flushes the last buffered text, so its result counts as much as that of fwrite.
    return std::fclose(f) == 0 && wrote;
}
