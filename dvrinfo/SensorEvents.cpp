/*
 * Turns changes in a site's 16 sensor bits into list rows and shared ring records, and formats the
 * rows for export. OnSensorBits is the centre: for each bit that has just come on it appends a
 * row, publishes a record and reports both, so that the caller can update its window and tell
 * other programs. No earlier bits are kept here; the caller must pass those of the previous frame,
 * or a sensor that stays on is listed again. The path functions work on text alone and touch no
 * file.
 */
#include "dvrinfo/SensorEvents.h"

#include <cstdio>
#include <cstring>
#include <utility>

std::string SiteNameText(const char (&name)[SENSOR_SITE_NAME_BYTES])
{
    size_t n = 0;
    while (n < SENSOR_SITE_NAME_BYTES && name[n] != '\0')
        ++n;
    return std::string(name, n);
}

SensorRow MakeSensorRow(const SensorClock& local, uint8_t hour, uint8_t minute, uint8_t second,
                        const std::string& siteName, int sensorNumber)
{
    char buf[64];
    SensorRow row;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d  %02d:%02d:%02d", local.year, local.month, local.day, local.hour,
                  local.minute, local.second);
    row.localTime = buf;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    row.siteTime = buf;
    row.siteName = siteName;
    // The leading space belongs to the column text: sensor 7 becomes " 7", and the export's
    // alignment counts on it.
    std::snprintf(buf, sizeof buf, " %d", sensorNumber);
    row.sensor = buf;
    return row;
}

bool CSensorRows::Append(SensorRow row)
{
    bool evicted = false;
    // Erasing the first row shifts all others down by one, so indexes held from before are off by
    // one. The caller needs the result to drop the same row from its own list.
    if (m_rows.size() >= static_cast<size_t>(SENSOR_LIST_MAX_ROWS)) {
        m_rows.erase(m_rows.begin());
        evicted = true;
    }
    m_rows.push_back(std::move(row));
    return evicted;
}

void CSensorRows::Assign(std::vector<SensorRow> rows)
{
    // The end of the list holds the latest rows: of 1200, the first 200 go and 1000 stay.
    if (rows.size() > static_cast<size_t>(SENSOR_LIST_MAX_ROWS))
        rows.erase(rows.begin(), rows.end() - SENSOR_LIST_MAX_ROWS);
    m_rows = std::move(rows);
}

int CSensorRing::Publish(const char (&siteName)[SENSOR_SITE_NAME_BYTES], uint16_t sensorNumber, uint8_t hour,
                         uint8_t minute, uint8_t second)
{
    if (!m_pView)
        return -1;
    const int slot = m_nSlot;
    uint8_t* p = m_pView + slot * SENSOR_RING_RECORD_BYTES;
    // Field by field: the three bytes after the second are left as they are.
    std::memcpy(p + offsetof(SensorEventRecord, siteName), siteName, SENSOR_SITE_NAME_BYTES);
    // Stored low byte first whatever the machine's own order, as ReadSensorRecord expects.
    const uint8_t number[2] = {static_cast<uint8_t>(sensorNumber & 0xFF), static_cast<uint8_t>(sensorNumber >> 8)};
    std::memcpy(p + offsetof(SensorEventRecord, sensorNumber), number, 2);
    p[offsetof(SensorEventRecord, hour)] = hour;
    p[offsetof(SensorEventRecord, minute)] = minute;
    p[offsetof(SensorEventRecord, second)] = second;
    // The mask wraps 15 + 1 back to 0, which works only while the number of slots is a power of
    // two.
    m_nSlot = (m_nSlot + 1) & (SENSOR_RING_SLOTS - 1);
    return slot;
}

SensorEventRecord ReadSensorRecord(const uint8_t* view, int slot)
{
    SensorEventRecord record;
    // Masking keeps the read inside the ring for any slot value: 17 reads slot 1, at byte 40. The
    // offsets below are those of SensorEventRecord and must change with it.
    const uint8_t* p = view + (slot & (SENSOR_RING_SLOTS - 1)) * SENSOR_RING_RECORD_BYTES;
    std::memcpy(record.siteName, p, SENSOR_SITE_NAME_BYTES);
    record.sensorNumber = static_cast<uint16_t>(p[32] | (p[33] << 8));
    record.hour = p[34];
    record.minute = p[35];
    record.second = p[36];
    std::memcpy(record.unused, p + 37, 3);
    return record;
}

std::vector<SensorActivation> CSensorMonitor::OnSensorBits(uint16_t lastBits, uint16_t headerBits, uint8_t hour,
                                                           uint8_t minute, uint8_t second,
                                                           const char (&siteName)[SENSOR_SITE_NAME_BYTES],
                                                           const SensorClock& now)
{
    std::vector<SensorActivation> out;
    // Last bits 0x0005 and new bits 0x0006 give 0x0002: only sensor 2 is new, sensor 3 was on
    // already and sensor 1 going off is not reported.
    const uint16_t rising = RisingSensorBits(lastBits, headerBits);
    if (rising == 0)
        return out;
    // Only the alarm mask depends on collecting; rows and ring records are made either way.
    if (m_bCollecting)
        m_wPendingAlarmMask |= rising;
    const std::string name = SiteNameText(siteName);
    for (int b = 0; b < 16; ++b) {
        if (!(rising & (1u << b)))
            continue;
        SensorActivation a;
        a.sensorNumber = b + 1;
        a.evictedFirstRow = m_rows.Append(MakeSensorRow(now, hour, minute, second, name, b + 1));
        a.slot = m_ring.Publish(siteName, static_cast<uint16_t>(b + 1), hour, minute, second);
        out.push_back(a);
    }
    return out;
}

// The columns line up because the texts have fixed widths: 20 + 3 puts the site time at column 23,
// 8 + 5 the name at 36, and 16 + 3 plus the sensor's own space its number at 56, each under its
// title. An empty list gives the header and two rules.
std::string FormatSensorExport(const std::vector<SensorRow>& rows)
{
    const std::string rule = std::string(66, '-') + "\r\n";
    std::string out = "Local Date / Time      Site Time    Site Name           Sensor No.\r\n";
    out += rule;
    for (const SensorRow& row : rows) {
        // The name is cut to its first 16 characters and right-aligned in 16.
        std::string name = row.siteName.substr(0, SENSOR_EXPORT_NAME_CHARS);
        if (name.size() < static_cast<size_t>(SENSOR_EXPORT_NAME_CHARS))
            name.insert(0, SENSOR_EXPORT_NAME_CHARS - name.size(), ' ');
        out += row.localTime;
        out += "   ";
        out += row.siteTime;
        out += "     ";
        out += name;
        out += "   ";
        out += row.sensor;
        out += "\r\n";
    }
    out += rule;
    return out;
}

std::string SanitizeFileNamePart(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        // Without the cast, characters above 127 would be negative where char is signed, and would
        // be replaced as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr)
            c = '_';
    }
    return out;
}

std::string DefaultSensorExportPath(const std::string& downloadDir, const std::string& loginName)
{
    return downloadDir + SanitizeFileNamePart(loginName) + "@Sensor" + ".log";
}

std::string SensorExportFilePath(const std::string& chosen)
{
    const size_t dot = chosen.rfind('.');
    const size_t slash = chosen.find_last_of("\\/");
    // A dot inside a directory name is no extension: the name then gets ".log" added.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return chosen + ".log";
    // Only the last extension is replaced: "gate.old.txt" becomes "gate.old.log".
    return chosen.substr(0, dot + 1) + "log";
}

std::string SensorExportDirectory(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    // "C:\Logs\gate.log" gives "C:\Logs\"; a path without a backslash gives an empty text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
