// "Sensor.log": the Beep option and the sensor list kept between runs. Layout, little-endian: u32 Beep option,
// u32 row count, then per row its four column texts in column order, each stored as the framework's archive
// stores a string (a length byte 0-254; or 0xFF and a u16 length; or 0xFF, 0xFFFF and a u32 length; then the
// characters without terminator).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvrinfo/SensorEvents.h"

// Where the reader takes its bytes from: the file on Windows, memory in tests.
class CSensorLogSource {
public:
    virtual ~CSensorLogSource() = default;
    // Exactly n bytes into dst, or false.
    virtual bool Read(void* dst, size_t n) = 0;
    // Bytes left to read; a stored length beyond it cannot be true.
    virtual uint64_t Remaining() const = 0;
};

class CMemorySensorLogSource : public CSensorLogSource {
public:
    CMemorySensorLogSource(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}
    bool Read(void* dst, size_t n) override;
    uint64_t Remaining() const override { return m_nSize - m_nPos; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

struct SensorLogContents {
    uint32_t beep = 0;
    std::vector<SensorRow> rows;  // at most SENSOR_LIST_MAX_ROWS: the last ones of the file
};

// Reads the whole log. Nothing in the file is trusted: a row count or a text length that runs past the end of
// the file marks it damaged, and a damaged file gives false with empty contents.
bool ReadSensorLog(CSensorLogSource& source, SensorLogContents& out);

void AppendArchiveString(std::vector<uint8_t>& out, const std::string& text);
std::vector<uint8_t> EncodeSensorLog(uint32_t beep, const std::vector<SensorRow>& rows);
