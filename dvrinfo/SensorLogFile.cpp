/*
 * Converts the sensor log between its byte layout and SensorLogContents, without touching files
 * itself. Reading runs strictly forward through a CSensorLogSource, and the helpers return false
 * as soon as the bytes run short, which ends the whole read. Encoding appends the same fields in
 * the same order to one vector, so a change of layout must be made on both sides.
 */
#include "dvrinfo/SensorLogFile.h"

#include <cstring>
#include <deque>
#include <iterator>

bool CMemorySensorLogSource::Read(void* dst, size_t n)
{
    // m_nPos never passes m_nSize, so this subtraction cannot wrap, while m_nPos + n could.
    if (n > m_nSize - m_nPos)
        return false;
    // An empty source may have a null pointer, which memcpy must not get even for 0 bytes.
    if (n)
        std::memcpy(dst, m_pData + m_nPos, n);
    m_nPos += n;
    return true;
}

namespace {

bool ReadU16(CSensorLogSource& src, uint16_t& v)
{
    uint8_t b[2];
    if (!src.Read(b, 2))
        return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(CSensorLogSource& src, uint32_t& v)
{
    uint8_t b[4];
    if (!src.Read(b, 4))
        return false;
    // Widened before shifting: as an int, a top byte of 0x80 or more would overflow at << 24.
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
        (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ReadArchiveString(CSensorLogSource& src, std::string& text)
{
    uint8_t b;
    if (!src.Read(&b, 1))
        return false;
    uint32_t length = b;
    // The bytes FF 2C 01 give w = 0x012C, a text of 300 characters.
    if (b == 0xFF) {
        uint16_t w;
        if (!ReadU16(src, w))
            return false;
        length = w;
        if (w == 0xFFFF && !ReadU32(src, length))
            return false;
    }
    // Checked before anything is allocated, so a forged length costs nothing.
    if (length > src.Remaining())
        return false;
    text.resize(length);
    return length == 0 || src.Read(text.data(), length);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool ReadSensorLog(CSensorLogSource& source, SensorLogContents& out)
{
    out = SensorLogContents();
    uint32_t beep = 0, count = 0;
    if (!ReadU32(source, beep) || !ReadU32(source, count))
        return false;
    // Only the last rows are kept, so a long file never holds more than the list can show.
    std::deque<SensorRow> rows;
    // The count is not used to reserve memory; one that is too high fails when the next length
    // byte cannot be read.
    for (uint32_t i = 0; i < count; ++i) {
        SensorRow row;
        if (!ReadArchiveString(source, row.localTime) || !ReadArchiveString(source, row.siteTime) ||
            !ReadArchiveString(source, row.siteName) || !ReadArchiveString(source, row.sensor))
            return false;
        // Dropping the oldest row before adding keeps the queue at the limit: a file with 5 rows
        // too many loses its first 5.
        if (rows.size() == static_cast<size_t>(SENSOR_LIST_MAX_ROWS))
            rows.pop_front();
        rows.push_back(std::move(row));
    }
    // Filled in only after the last row was read, so a failure midway leaves the contents empty.
    out.beep = beep;
    out.rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return true;
}

void AppendArchiveString(std::vector<uint8_t>& out, const std::string& text)
{
    const size_t n = text.size();
    // 0xFF is the marker, so 254 is stored as FE, but 255 already needs FF FF 00.
    if (n < 0xFF) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0xFFFF) {
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
    } else {
        // A length of 65,535 lands here too, because 0xFFFF in the u16 announces the u32.
        out.push_back(0xFF);
        out.push_back(0xFF);
        out.push_back(0xFF);
        AppendU32(out, static_cast<uint32_t>(n));
    }
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> EncodeSensorLog(uint32_t beep, const std::vector<SensorRow>& rows)
{
    std::vector<uint8_t> out;
    AppendU32(out, beep);
    // Every row passed in is written; the limit on rows is applied when reading.
    AppendU32(out, static_cast<uint32_t>(rows.size()));
    for (const SensorRow& row : rows) {
        AppendArchiveString(out, row.localTime);
        AppendArchiveString(out, row.siteTime);
        AppendArchiveString(out, row.siteName);
        AppendArchiveString(out, row.sensor);
    }
    return out;
}
