// Under Wine: the ring in "Ovrin_Memory", the broadcast another program receives, and the files of the dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dvrinfo/SensorFiles.h"
#include "dvrinfo/SensorShared.h"
#include "tests/dvrinfo/sensor_test_util.h"

namespace {

std::string TempDir() { return SensorTestTempDir(); }
std::string ReadAll(const std::string& path) { return ReadFileText(path); }

// The buffer starts zeroed and at most 31 characters are copied, so the name is terminated and
// every byte after the text is zero.
struct SiteName {
    char bytes[SENSOR_SITE_NAME_BYTES] = {};
    explicit SiteName(const char* text) { std::strncpy(bytes, text, sizeof bytes - 1); }
};

TEST(SensorShared, AnotherProgramReadsTheSlotOfEachBroadcast)
{
    // RegisterWindowMessage returns a value from 0xC000 up, or 0 on failure, so this catches a
    // failed registration.
    EXPECT_GE(SensorEventMessage(), 0xC000u);
    EXPECT_EQ(SensorEventMessage(), RegisterWindowMessageA("Ovrin SendMessage"));

    CSensorSharedMemory memory;
    ASSERT_TRUE(memory.Open());
    CSensorMonitor monitor;
    monitor.m_ring.Attach(memory.View());

    // The mapping is already open here, because the peer can only open one that exists. The count
    // of 3 must match the rising bits below: 0 to 0x8001 raises sensors 1 and 16, 0x8001 to 0x8000
    // raises none, 0x8000 to 0x8002 raises sensor 2.
    SensorPeer peer = StartSensorPeer(3);
    ASSERT_NE(peer.process, nullptr);
    SiteName gate("Front Gate");
    const SensorClock now{2026, 12, 18, 20, 0, 0};
    for (auto [last, bits] : {std::pair<uint16_t, uint16_t>{0, 0x8001}, {0x8001, 0x8000}, {0x8000, 0x8002}}) {
        for (const SensorActivation& a : monitor.OnSensorBits(last, bits, 12, 34, 56, gate.bytes, now))
            EXPECT_TRUE(PostSensorEvent(a.slot));
    }
    // The peer closes its output on exit, so the file is complete only after this wait. A missed
    // event ends it with another exit code.
    ASSERT_EQ(WaitSensorPeer(peer), 0u);
    EXPECT_EQ(ReadAll(peer.out),
              "0|Front Gate|1|12:34:56|0,0,0\n"
              "1|Front Gate|16|12:34:56|0,0,0\n"
              "2|Front Gate|2|12:34:56|0,0,0\n");
    EXPECT_EQ(monitor.m_rows.Count(), 3u);
}

TEST(SensorShared, ASecondInstanceOpensTheSameRing)
{
    CSensorSharedMemory first, second;
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    CSensorRing ring;
    ring.Attach(first.View());
    SiteName dock("Dock");
    // The record layout has 16 slots, so sensors 1 to 16 fill slots 0 to 15 and sensor 17 replaces
    // sensor 1.
    for (int i = 0; i < 17; ++i)
        ring.Publish(dock.bytes, static_cast<uint16_t>(i + 1), 1, 2, 3);
    // The 17th event went to slot 0 again.
    EXPECT_EQ(ReadSensorRecord(second.View(), 0).sensorNumber, 17);
    EXPECT_EQ(ReadSensorRecord(second.View(), 15).sensorNumber, 16);
    // Closing one view must not disturb the other, so slot 1 still reads as sensor 2 through the
    // first.
    second.Close();
    EXPECT_EQ(second.View(), nullptr);
    EXPECT_EQ(ReadSensorRecord(first.View(), 1).sensorNumber, 2);
}

TEST(SensorFiles, LogInTheWindowsDirectoryRoundTripsAndDamageGivesNothing)
{
    const std::string path = SensorLogPath();
    char dir[MAX_PATH];
    GetWindowsDirectoryA(dir, MAX_PATH);
    EXPECT_EQ(path, std::string(dir) + "\\Sensor.log");

    std::vector<SensorRow> rows;
    const SensorClock now{2026, 1, 2, 3, 4, 5};
    rows.push_back(MakeSensorRow(now, 1, 2, 3, std::string(255, 'n'), 4));
    rows.push_back(MakeSensorRow(now, 6, 7, 8, "Yard", 16));
    // Big enough to cross the reader's 4,096-byte buffer inside a text.
    rows.push_back(MakeSensorRow(now, 9, 9, 9, std::string(5000, 'w'), 1));
    ASSERT_TRUE(SaveSensorLogFile(path, 1, rows));
    SensorLogContents got;
    ASSERT_TRUE(LoadSensorLogFile(path, got));
    EXPECT_EQ(got.beep, 1u);
    ASSERT_EQ(got.rows.size(), 3u);
    EXPECT_EQ(got.rows[0].siteName, rows[0].siteName);
    EXPECT_EQ(got.rows[2].siteName, rows[2].siteName);
    // The sensor is kept as text with a leading blank, not as a number.
    EXPECT_EQ(got.rows[1].sensor, " 16");

    // Cut one byte short: damaged, nothing is kept.
    std::string bytes = ReadAll(path);
    {
        std::ofstream cut(path, std::ios::binary | std::ios::trunc);
        cut.write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 1));
    }
    // The contents still hold three rows from the good load, so a failed load has to clear them as
    // well as return false.
    EXPECT_FALSE(LoadSensorLogFile(path, got));
    EXPECT_TRUE(got.rows.empty());

    DeleteFileA(path.c_str());
    EXPECT_FALSE(LoadSensorLogFile(path, got));
    EXPECT_TRUE(got.rows.empty());
}

TEST(SensorFiles, ExportIsWrittenRaw)
{
    const std::string path = TempDir() + "alarms.log";
    std::vector<SensorRow> rows = {MakeSensorRow({2026, 12, 18, 1, 2, 3}, 4, 5, 6, "Loading Bay North Side", 9)};
    ASSERT_TRUE(WriteSensorExportFile(path, rows));
    const std::string text = ReadAll(path);
    EXPECT_EQ(text, FormatSensorExport(rows));
    // The list's own clock comes first and the recorder's time second. The name is cut to 16
    // characters, giving "Loading Bay Nort".
    EXPECT_NE(text.find("2026-12-18  01:02:03   04:05:06     Loading Bay Nort    9\r\n"), std::string::npos);
    // A file opened in text mode would turn each CR LF into CR CR LF.
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    DeleteFileA(path.c_str());

    EXPECT_FALSE(WriteSensorExportFile(TempDir() + "no such dir\\x.log", rows));
}

}  // namespace
