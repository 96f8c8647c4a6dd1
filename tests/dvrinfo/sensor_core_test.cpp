/*
 * Checks the sensor logic without a window: how changes in a 16-bit sensor word become list rows,
 * shared ring records and pending alarm bits, and how rows become a binary log or a text export.
 * Bits go through the monitor, which appends rows and publishes records; the rows are then
 * encoded, read back or formatted. A ring writer needs its memory attached before it can publish,
 * and a failed log read must leave its result empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dvrinfo/SensorEvents.h"
#include "dvrinfo/SensorLogFile.h"

namespace {

// A fixed time with single-digit hour, minute and second, so the expected texts also prove zero
// padding: 9, 5, 7 must come out as 09:05:07.
const SensorClock kNow{2026, 12, 18, 9, 5, 7};

// Supplies a site name as a full fixed-size field. The zero fill together with copying at most
// size minus one bytes guarantees a terminator, so a longer text is cut to 31 characters.
struct SiteName {
    char bytes[SENSOR_SITE_NAME_BYTES] = {};
    explicit SiteName(const char* text) { std::strncpy(bytes, text, sizeof bytes - 1); }
};

TEST(SensorEdges, OnlySensorsTurningOnMakeRowsAndSlots)
{
    // Bit n stands for sensor n + 1, and a sensor counts when its bit is set in now but clear in
    // last. For 0x00F0 to 0x0F0F, sensors 5 to 8 go off and give nothing, while 1 to 4 and 9 to 12
    // come on.
    struct Case {
        uint16_t last, now;
        std::vector<int> sensors;  // rows appended, in order
    };
    const Case cases[] = {
        {0x0001, 0x0003, {2}},
        {0x0003, 0x0001, {}},
        {0x0000, 0x8001, {1, 16}},
        {0xFFFF, 0x0000, {}},
        {0x00F0, 0x0F0F, {1, 2, 3, 4, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.last << " -> " << c.now);
        // A new ring and monitor for each case make the slots start at 0 and the mask at zero, so
        // no case depends on the one before.
        std::vector<uint8_t> ring(SENSOR_RING_BYTES);
        CSensorMonitor monitor;
        monitor.m_ring.Attach(ring.data());
        SiteName name("Front Gate");
        auto acts = monitor.OnSensorBits(c.last, c.now, 13, 14, 15, name.bytes, kNow);
        ASSERT_EQ(acts.size(), c.sensors.size());
        ASSERT_EQ(monitor.m_rows.Count(), c.sensors.size());
        for (size_t i = 0; i < acts.size(); ++i) {
            EXPECT_EQ(acts[i].sensorNumber, c.sensors[i]);
            EXPECT_EQ(acts[i].slot, static_cast<int>(i));
            EXPECT_EQ(monitor.m_rows[i].sensor, " " + std::to_string(c.sensors[i]));
            EXPECT_EQ(ReadSensorRecord(ring.data(), acts[i].slot).sensorNumber, c.sensors[i]);
        }
        // Rebuilds the mask from the sensor list: sensors 1 and 16 set bits 0 and 15, which gives
        // 0x8001.
        uint16_t expectedMask = 0;
        for (int s : c.sensors)
            expectedMask |= static_cast<uint16_t>(1u << (s - 1));
        EXPECT_EQ(monitor.m_wPendingAlarmMask, expectedMask);
    }
}

TEST(SensorEdges, PendingMaskGrowsOnlyWhileCollecting)
{
    CSensorMonitor monitor;
    SiteName name("A");
    monitor.OnSensorBits(0x0001, 0x0003, 0, 0, 0, name.bytes, kNow);
    EXPECT_EQ(monitor.m_wPendingAlarmMask, 0x0002);
    // Sensor 9 is bit 8, so 0x0100 is ORed onto the 0x0002 already pending. The mask gathers
    // events across calls instead of holding the last one.
    monitor.OnSensorBits(0x0000, 0x0100, 0, 0, 0, name.bytes, kNow);
    EXPECT_EQ(monitor.m_wPendingAlarmMask, 0x0102);

    // The operator has the dialog open: rows still come, the alarm does not.
    monitor.m_bCollecting = false;
    monitor.m_wPendingAlarmMask = 0;
    auto acts = monitor.OnSensorBits(0x0000, 0x0004, 0, 0, 0, name.bytes, kNow);
    EXPECT_EQ(acts.size(), 1u);
    EXPECT_EQ(monitor.m_wPendingAlarmMask, 0);
    EXPECT_EQ(monitor.m_rows.Count(), 3u);
    // No ring attached: rows are listed, nothing is published.
    EXPECT_EQ(acts[0].slot, -1);
}

TEST(SensorRows, ColumnTexts)
{
    // The local time has two spaces between date and time, and the sensor text has a leading space
    // whatever its number of digits. Log and export reuse these texts, so a change here shows up
    // in both.
    SensorRow row = MakeSensorRow(kNow, 7, 8, 9, "Lobby", 16);
    EXPECT_EQ(row.localTime, "2026-12-18  09:05:07");
    EXPECT_EQ(row.siteTime, "07:08:09");
    EXPECT_EQ(row.siteName, "Lobby");
    EXPECT_EQ(row.sensor, " 16");
    EXPECT_EQ(MakeSensorRow(kNow, 23, 59, 59, "", 1).sensor, " 1");

    // A name that fills all 32 bytes without a terminator stops at the field's end.
    char full[SENSOR_SITE_NAME_BYTES];
    std::memset(full, 'x', sizeof full);
    EXPECT_EQ(SiteNameText(full), std::string(32, 'x'));
}

TEST(SensorRows, TheThousandAndFirstRowEvictsTheFirst)
{
    // Append returns true when it had to drop the oldest row. After the 1001st row site0 is gone,
    // and the remaining rows have moved down one index.
    CSensorRows rows;
    for (int i = 0; i < SENSOR_LIST_MAX_ROWS; ++i)
        EXPECT_FALSE(rows.Append(MakeSensorRow(kNow, 0, 0, 0, "site" + std::to_string(i), 1)));
    EXPECT_EQ(rows.Count(), 1000u);
    EXPECT_TRUE(rows.Append(MakeSensorRow(kNow, 0, 0, 0, "newest", 2)));
    EXPECT_EQ(rows.Count(), 1000u);
    EXPECT_EQ(rows[0].siteName, "site1");
    EXPECT_EQ(rows[999].siteName, "newest");

    // Replacing the list in bulk keeps the same limit and also drops from the front: of 1500 rows,
    // the first 500 go and row 500 becomes index 0.
    std::vector<SensorRow> many(1500);
    for (size_t i = 0; i < many.size(); ++i)
        many[i].siteName = std::to_string(i);
    rows.Assign(many);
    EXPECT_EQ(rows.Count(), 1000u);
    EXPECT_EQ(rows[0].siteName, "500");
}

TEST(SensorRing, RecordBytesAndRotation)
{
    std::vector<uint8_t> ring(SENSOR_RING_BYTES, 0);
    CSensorRing writer;
    writer.Attach(ring.data());
    SiteName name("Warehouse");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(writer.Publish(name.bytes, static_cast<uint16_t>(i % 16 + 1), 1, 2, 3), i);
    // Sixteen events fill slots 0 to 15, so the next slot wraps back to 0.
    EXPECT_EQ(writer.NextSlot(), 0);

    // The 17th event overwrites slot 0 and leaves slot 1 alone.
    SiteName other("Dock");
    std::vector<uint8_t> before = ring;
    EXPECT_EQ(writer.Publish(other.bytes, 0x0102, 0x17, 0x3B, 0x2A), 0);
    EXPECT_EQ(writer.NextSlot(), 1);
    EXPECT_TRUE(std::equal(ring.begin() + 40, ring.end(), before.begin() + 40));
    // A record has 32 name bytes, a little-endian sensor number at 32 (0x0102 is stored as 02 01),
    // then hour, minute and second at 34 to 36. The name is zero padded to its full width;
    // otherwise the "house" of the earlier "Warehouse" would remain behind "Dock".
    const uint8_t expected[40] = {'D', 'o', 'c', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0, 0, 0,
                                  0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 0x17, 0x3B, 0x2A, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(ring.data(), expected, 40));

    // Bytes 37-39 are never written: whatever another program left there stays.
    ring[40 + 37] = 0xAA;
    ring[40 + 39] = 0xBB;
    writer.Publish(name.bytes, 5, 0, 0, 0);
    EXPECT_EQ(ring[40 + 37], 0xAA);
    EXPECT_EQ(ring[40 + 39], 0xBB);
    SensorEventRecord r = ReadSensorRecord(ring.data(), 1);
    EXPECT_STREQ(r.siteName, "Warehouse");
    EXPECT_EQ(r.sensorNumber, 5);
}

// Makes rows that differ in name and sensor alone, with both times fixed, so the expected export
// lines can be written out in full.
SensorRow Row(const std::string& name, int sensor) { return MakeSensorRow(kNow, 10, 20, 30, name, sensor); }

TEST(SensorLog, RoundTripAcrossTheLengthPrefixBoundaries)
{
    // The four lengths sit on both sides of each change of prefix form: 254 and 255, then 0xFFFE
    // and 0xFFFF. An error of one in writer or reader would break the round trip.
    std::vector<SensorRow> rows = {Row("one", 1), Row("", 16)};
    rows[0].siteName = std::string(254, 'a');  // the longest one-byte length
    rows[1].siteName = std::string(255, 'b');  // the first that needs 0xFF and a u16
    SensorRow big = Row("x", 3);
    big.localTime = std::string(0xFFFE, 'c');  // the longest u16 length
    big.siteTime = std::string(0xFFFF, 'd');   // needs the u32 form
    rows.push_back(big);

    std::vector<uint8_t> bytes = EncodeSensorLog(1, rows);
    // u32 beep, u32 count, then row 0's first text " 2026-..." (20 bytes, one-byte length).
    ASSERT_GE(bytes.size(), 9u);
    // Both header numbers are little-endian, so their low bytes are at offsets 0 and 4, and the
    // first length prefix follows at 8.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[8], 20);

    CMemorySensorLogSource src(bytes.data(), bytes.size());
    SensorLogContents got;
    ASSERT_TRUE(ReadSensorLog(src, got));
    EXPECT_EQ(got.beep, 1u);
    ASSERT_EQ(got.rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(got.rows[i].localTime, rows[i].localTime);
        EXPECT_EQ(got.rows[i].siteTime, rows[i].siteTime);
        EXPECT_EQ(got.rows[i].siteName, rows[i].siteName);
        EXPECT_EQ(got.rows[i].sensor, rows[i].sensor);
    }
}

TEST(SensorLog, StringLengthPrefixes)
{
    // 0xFF and 0xFFFF announce a wider length, so neither can be a length in its own form. 255
    // therefore becomes FF and the u16 FF 00, and 0xFFFF becomes FF, FF FF and a u32.
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFE, {0xFF, 0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> out;
        AppendArchiveString(out, std::string(c.length, 'z'));
        ASSERT_EQ(out.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.begin()));
    }
}

TEST(SensorLog, DamagedFilesGiveAnEmptyList)
{
    const std::vector<uint8_t> good = EncodeSensorLog(1, {Row("Gate", 1), Row("Yard", 2)});
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    damaged.push_back({"empty file", {}});
    damaged.push_back({"only the beep option", {1, 0, 0, 0}});
    damaged.push_back({"cut inside the last text", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> moreRows = good;
    // Byte 4 is the low byte of the row count: the file now promises three rows but holds two.
    moreRows[4] = 3;
    damaged.push_back({"row count above the rows present", moreRows});
    std::vector<uint8_t> hugeCount = good;
    hugeCount[4] = hugeCount[5] = hugeCount[6] = hugeCount[7] = 0xFF;
    damaged.push_back({"row count 0xFFFFFFFF", hugeCount});
    // Beep 0, one row, then FF and FF FF lead to the u32 length 0x7FFFFFFF with no text behind it.
    // The reader has to refuse such a length rather than believe it.
    std::vector<uint8_t> longText = {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    damaged.push_back({"a 2 GB text length in a tiny file", longText});
    std::vector<uint8_t> shortPrefix = {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0x10};
    damaged.push_back({"length prefix cut short", shortPrefix});

    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        CMemorySensorLogSource src(bytes.data(), bytes.size());
        SensorLogContents got;
        // Old values are put in first, so the checks show that a failed read resets both fields
        // and does not merely leave them untouched.
        got.beep = 7;
        got.rows.push_back(Row("stale", 1));
        EXPECT_FALSE(ReadSensorLog(src, got));
        EXPECT_TRUE(got.rows.empty());
        EXPECT_EQ(got.beep, 0u);
    }

    // Bytes after the counted rows are not part of the log and do no harm.
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF});
    CMemorySensorLogSource src(trailing.data(), trailing.size());
    SensorLogContents got;
    ASSERT_TRUE(ReadSensorLog(src, got));
    EXPECT_EQ(got.rows.size(), 2u);
}

TEST(SensorLog, AFileOfMoreThanAThousandRowsKeepsTheLast)
{
    std::vector<SensorRow> rows;
    // 1203 rows exceed the limit by 203, so s0 to s202 are lost and the list begins with s203.
    for (int i = 0; i < 1203; ++i)
        rows.push_back(Row("s" + std::to_string(i), i % 16 + 1));
    std::vector<uint8_t> bytes = EncodeSensorLog(0, rows);
    CMemorySensorLogSource src(bytes.data(), bytes.size());
    SensorLogContents got;
    ASSERT_TRUE(ReadSensorLog(src, got));
    ASSERT_EQ(got.rows.size(), 1000u);
    EXPECT_EQ(got.rows.front().siteName, "s203");
    EXPECT_EQ(got.rows.back().siteName, "s1202");
}

TEST(SensorExport, BytesWithTheNameCutTo16)
{
    // The name column is 16 characters wide and right aligned: the 20-letter name loses its last
    // four letters, and "Gate" gets 12 spaces before it. Lines end in CR LF.
    std::vector<SensorRow> rows = {Row("ABCDEFGHIJKLMNOPQRST", 3), Row("Gate", 12)};
    const std::string rule(66, '-');
    const std::string expected = "Local Date / Time      Site Time    Site Name           Sensor No.\r\n" + rule +
                                 "\r\n" + "2026-12-18  09:05:07   10:20:30     ABCDEFGHIJKLMNOP    3\r\n" +
                                 "2026-12-18  09:05:07   10:20:30                 Gate    12\r\n" + rule + "\r\n";
    EXPECT_EQ(FormatSensorExport(rows), expected);
    // The list keeps the whole name.
    EXPECT_EQ(rows[0].siteName, "ABCDEFGHIJKLMNOPQRST");

    // An empty list still gives the heading and both rules.
    EXPECT_EQ(FormatSensorExport({}),
              "Local Date / Time      Site Time    Site Name           Sensor No.\r\n" + rule + "\r\n" + rule + "\r\n");
}

TEST(SensorExport, FileNames)
{
    // Each character that a Windows file name cannot hold becomes one underscore, the tab
    // included, so the length stays the same. Spaces, dots and hyphens are kept.
    EXPECT_EQ(SanitizeFileNamePart("Main/Back:Door*?\"<>|\\x\t"), "Main_Back_Door_______x_");
    EXPECT_EQ(SanitizeFileNamePart("Plain name-1.2"), "Plain name-1.2");
    // Just the name part is cleaned; the directory keeps its colon and backslashes. It must end in
    // a backslash, because none is added.
    EXPECT_EQ(DefaultSensorExportPath("C:\\", "North: Gate"), "C:\\North_ Gate@Sensor.log");
    EXPECT_EQ(DefaultSensorExportPath("D:\\logs\\", "A/B"), "D:\\logs\\A_B@Sensor.log");

    // The extension is whatever follows the last dot after the last backslash. "a.b.c" loses just
    // ".c", and the dot in "my.dir" is not taken for an extension. The directory keeps its
    // trailing backslash and is empty for a bare name.
    struct Case {
        const char* chosen;
        const char* written;
        const char* dir;
    };
    const Case cases[] = {
        {"C:\\out\\alarms.txt", "C:\\out\\alarms.log", "C:\\out\\"},
        {"C:\\out\\alarms.log", "C:\\out\\alarms.log", "C:\\out\\"},
        {"C:\\out\\a.b.c", "C:\\out\\a.b.log", "C:\\out\\"},
        {"C:\\my.dir\\alarms", "C:\\my.dir\\alarms.log", "C:\\my.dir\\"},
        {"alarms", "alarms.log", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(SensorExportFilePath(c.chosen), c.written);
        EXPECT_EQ(SensorExportDirectory(SensorExportFilePath(c.chosen)), c.dir);
    }
}

}  // namespace
