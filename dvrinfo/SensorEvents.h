// Sensor events without windows: which sensors just came on, the rows of the sensor list, the shared-memory
// ring record other programs read, and the text export. The sensor dialog is the plumbing around these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : int {
    SENSOR_LIST_MAX_ROWS = 1000,
    SENSOR_RING_SLOTS = 16,
    SENSOR_RING_RECORD_BYTES = 40,
    SENSOR_RING_BYTES = SENSOR_RING_SLOTS * SENSOR_RING_RECORD_BYTES,
    SENSOR_SITE_NAME_BYTES = 32,
    SENSOR_EXPORT_NAME_CHARS = 16,
};

#pragma pack(push, 1)
// One published event; other programs read it at 40 x slot in the mapping.
struct SensorEventRecord {
    char siteName[SENSOR_SITE_NAME_BYTES];  // the site record's name field, all 32 bytes
    uint16_t sensorNumber;                  // 1-16
    uint8_t hour;                           // the recorder's clock, from the frame header
    uint8_t minute;
    uint8_t second;
    uint8_t unused[3];  // never written: 0 in a new mapping
};
#pragma pack(pop)
static_assert(sizeof(SensorEventRecord) == SENSOR_RING_RECORD_BYTES, "sensor event record is 40 bytes");
static_assert(offsetof(SensorEventRecord, sensorNumber) == 32 && offsetof(SensorEventRecord, hour) == 34 &&
                  offsetof(SensorEventRecord, second) == 36 && offsetof(SensorEventRecord, unused) == 37,
              "sensor event record layout");

// Bits that are set now and were not before: only sensors turning on are reported.
inline uint16_t RisingSensorBits(uint16_t lastBits, uint16_t headerBits)
{
    return static_cast<uint16_t>((lastBits ^ headerBits) & headerBits);
}

// A local date and time as the list shows it.
struct SensorClock {
    int year, month, day, hour, minute, second;
};

// The four column texts of one list row, in column order.
struct SensorRow {
    std::string localTime;  // "%Y-%m-%d  %H:%M:%S"
    std::string siteTime;   // "%02d:%02d:%02d" of the recorder's clock
    std::string siteName;
    std::string sensor;  // " N" for sensor N
};

// The site name as a text: the field up to its first NUL, never past its 32 bytes.
std::string SiteNameText(const char (&name)[SENSOR_SITE_NAME_BYTES]);

SensorRow MakeSensorRow(const SensorClock& local, uint8_t hour, uint8_t minute, uint8_t second,
                        const std::string& siteName, int sensorNumber);

// The rows of the sensor list in list order, never more than SENSOR_LIST_MAX_ROWS.
class CSensorRows {
public:
    // Appends a row; when the list is full, row 0 goes first. Returns true when it did.
    bool Append(SensorRow row);
    void Clear() { m_rows.clear(); }
    // Takes the last SENSOR_LIST_MAX_ROWS of rows.
    void Assign(std::vector<SensorRow> rows);
    size_t Count() const { return m_rows.size(); }
    const SensorRow& operator[](size_t i) const { return m_rows[i]; }
    const std::vector<SensorRow>& Rows() const { return m_rows; }

private:
    std::vector<SensorRow> m_rows;
};

// Writes sensor event records round-robin into the 640 bytes of the shared ring. The ring is written without a
// lock: a reader takes the slot from the broadcast and reads that record before 16 more events arrive.
class CSensorRing {
public:
    // view: SENSOR_RING_BYTES of memory, or null while there is no mapping (nothing is written then).
    void Attach(uint8_t* view)
    {
        m_pView = view;
        m_nSlot = 0;
    }
    uint8_t* View() const { return m_pView; }
    int NextSlot() const { return m_nSlot; }

    // Writes the record at the current slot and moves on; returns the slot written, or -1 without a ring.
    int Publish(const char (&siteName)[SENSOR_SITE_NAME_BYTES], uint16_t sensorNumber, uint8_t hour, uint8_t minute,
                uint8_t second);

private:
    uint8_t* m_pView = nullptr;
    int m_nSlot = 0;
};

// Reads the record of a slot back from the ring's bytes (what another program does).
SensorEventRecord ReadSensorRecord(const uint8_t* view, int slot);

// What one frame header's sensor bits did: the rows appended (and whether each evicted row 0 first) and the
// ring slots written, one per newly active sensor, from sensor 1 up.
struct SensorActivation {
    int sensorNumber;
    bool evictedFirstRow;
    int slot;  // -1 when there is no ring
};

// The alarm state of the sensor dialog, apart from its window.
class CSensorMonitor {
public:
    // While collecting (the dialog closed), new sensors add to the pending alarm mask.
    bool m_bCollecting = true;
    uint16_t m_wPendingAlarmMask = 0;
    CSensorRows m_rows;
    CSensorRing m_ring;

    std::vector<SensorActivation> OnSensorBits(uint16_t lastBits, uint16_t headerBits, uint8_t hour, uint8_t minute,
                                               uint8_t second, const char (&siteName)[SENSOR_SITE_NAME_BYTES],
                                               const SensorClock& now);
};

// The text export of the list: header, rule, one line per row, rule; CR LF line ends.
std::string FormatSensorExport(const std::vector<SensorRow>& rows);

// Replaces what a file name cannot hold (control characters and \ / : * ? " < > |) by '_'.
std::string SanitizeFileNamePart(const std::string& name);

// The export dialog's starting file: the "Download" directory, the login's name made safe, "@Sensor.log".
std::string DefaultSensorExportPath(const std::string& downloadDir, const std::string& loginName);

// The file actually written for the path the operator chose: its extension replaced by "log" (added when the
// file name has none), and the directory remembered for next time (up to and including the last '\').
std::string SensorExportFilePath(const std::string& chosen);
std::string SensorExportDirectory(const std::string& path);
