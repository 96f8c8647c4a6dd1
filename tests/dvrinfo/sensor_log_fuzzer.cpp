// Any bytes as "Sensor.log": the reader must refuse or accept them without touching memory it does not own, and
// what it accepts must write back to the same rows.
#include <cstdint>
#include <cstdlib>

#include "dvrinfo/SensorLogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemorySensorLogSource src(data, size);
    SensorLogContents got;
    if (!ReadSensorLog(src, got)) {
        if (!got.rows.empty())
            std::abort();
        return 0;
    }
    if (got.rows.size() > static_cast<size_t>(SENSOR_LIST_MAX_ROWS))
        std::abort();
    std::vector<uint8_t> again = EncodeSensorLog(got.beep, got.rows);
    CMemorySensorLogSource src2(again.data(), again.size());
    SensorLogContents back;
    if (!ReadSensorLog(src2, back) || back.rows.size() != got.rows.size())
        std::abort();
    for (size_t i = 0; i < got.rows.size(); ++i)
        if (back.rows[i].siteName != got.rows[i].siteName || back.rows[i].sensor != got.rows[i].sensor)
            std::abort();
    return 0;
}
