// What reaches the sensor list, its export and the shared ring: the sensor bits and clock of a recorder's frame
// headers and its site's name, over a ring whose bytes another program may have written anything into. Beyond
// not crashing: every newly active sensor gets one row and one ring record that reads back as written, the ring
// is never written outside its 640 bytes, and the list never holds more than its limit.
//
// Input: the ring's 640 bytes as found, a 32-byte site name, then steps of 7 bytes: [last bits u16][header bits
// u16][hour][minute][second].
#include "dvrinfo/SensorEvents.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < SENSOR_RING_BYTES + SENSOR_SITE_NAME_BYTES)
        return 0;
    // The mapping with guard bytes around it, so a write outside the ring shows.
    std::vector<uint8_t> memory(SENSOR_RING_BYTES + 64, 0xC3);
    uint8_t* ring = memory.data() + 32;
    std::memcpy(ring, data, SENSOR_RING_BYTES);
    char name[SENSOR_SITE_NAME_BYTES];
    std::memcpy(name, data + SENSOR_RING_BYTES, sizeof name);

    CSensorMonitor monitor;
    monitor.m_ring.Attach(ring);
    monitor.m_bCollecting = (size & 1) != 0;
    const SensorClock now{2026, 12, 19, 9, 30, 5};
    size_t rows = 0;
    for (size_t at = SENSOR_RING_BYTES + SENSOR_SITE_NAME_BYTES; at + 7 <= size; at += 7) {
        const uint8_t* s = data + at;
        const uint16_t last = uint16_t(s[0] | s[1] << 8), bits = uint16_t(s[2] | s[3] << 8);
        const std::vector<SensorActivation> got = monitor.OnSensorBits(last, bits, s[4], s[5], s[6], name, now);
        Check(got.size() == size_t(__builtin_popcount(RisingSensorBits(last, bits))));
        for (const SensorActivation& a : got) {
            Check(a.sensorNumber >= 1 && a.sensorNumber <= 16 && a.slot >= 0 && a.slot < SENSOR_RING_SLOTS);
            const SensorEventRecord r = ReadSensorRecord(ring, a.slot);
            Check(r.sensorNumber == a.sensorNumber && r.hour == s[4] && r.minute == s[5] && r.second == s[6]);
            Check(std::memcmp(r.siteName, name, sizeof name) == 0);
        }
        rows = rows + got.size() < size_t(SENSOR_LIST_MAX_ROWS) ? rows + got.size() : size_t(SENSOR_LIST_MAX_ROWS);
        Check(monitor.m_rows.Count() == rows);
        if (monitor.m_bCollecting)
            Check((RisingSensorBits(last, bits) & ~monitor.m_wPendingAlarmMask) == 0);
    }
    for (size_t k = 0; k < 32; ++k)
        Check(memory[k] == 0xC3 && memory[32 + SENSOR_RING_BYTES + k] == 0xC3);

    const std::string text = FormatSensorExport(monitor.m_rows.Rows());
    Check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    const std::string safe = SanitizeFileNamePart(SiteNameText(name));
    Check(safe.find_first_of("\\/:*?\"<>|") == std::string::npos);
    for (char c : safe)
        Check(static_cast<unsigned char>(c) >= 32);
    (void)DefaultSensorExportPath("C:\\", SiteNameText(name));
    (void)SensorExportDirectory(SensorExportFilePath(SiteNameText(name)));
    return 0;
}
