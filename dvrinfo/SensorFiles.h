// The sensor dialog's files: "Sensor.log" in the Windows directory and the text export.
#pragma once
#include <string>
#include <vector>

#include "dvrinfo/SensorLogFile.h"

// "<Windows directory>\Sensor.log".
std::string SensorLogPath();

// False (and empty contents) when the file cannot be opened or is damaged.
bool LoadSensorLogFile(const std::string& path, SensorLogContents& out);

// Replaces the file with the Beep option and the rows; false when it cannot be written whole.
bool SaveSensorLogFile(const std::string& path, uint32_t beep, const std::vector<SensorRow>& rows);

// Writes the export text raw (no line-end translation); false when the file cannot be opened or written.
bool WriteSensorExportFile(const std::string& path, const std::vector<SensorRow>& rows);
