// The file format seen from outside: tools/cfgfile reads what the codec writes and writes what it reads, and both
// readers agree on faulty files. Native only (needs python3).
#include "config/ConfigFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config_test_util.h"

namespace {

using namespace config_test;

std::string Tool()
{
    // Without the variable the tool is looked for below the current directory, so the test then
    // has to run from the source root.
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    return std::string("python3 ") + (src ? src : ".") + "/tools/cfgfile/cfgfile.py";
}

// Runs a command and returns its standard output and exit status.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    // Standard error is not captured. A status of -1 means that the command could not be started
    // or did not exit by itself, for example when a signal ended it.
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return {"", -1};
    char buf[4096];
    size_t n;
    // The output is read to its end before pclose, which waits for the command and yields its
    // status; closing the pipe earlier could break off a command that is still writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    return {out, WIFEXITED(rc) ? WEXITSTATUS(rc) : -1};
}

// Gives two lowercase digits for each byte in memory order, high half first, so 0xAB becomes "ab".
// The dumps are compared as text, so this must match the tool's digits exactly.
std::string Hex(const void* data, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t k = 0; k < n; ++k) {
        uint8_t b = static_cast<const uint8_t*>(data)[k];
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The codec's reading in the tool's dump format.
std::string Dump(const std::vector<uint8_t>& image)
{
    ConfigContents c;
    // A file that breaks off after its header block is still read with CONFIG_OK, and what was
    // kept of it is dumped. The text for a rejected file is the one the tool prints.
    if (ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &c, nullptr, nullptr) ==
        CONFIG_INCORRECT_FILE)
        return "incorrect\n";
    // Settings come first, then sites, then groups, even when the file holds its groups before its
    // sites. The records are dumped as the reader left them, so its corrections show up in the
    // comparison.
    std::string s = "settings " + Hex(&c.settings, 64) + "\n";
    for (const SiteRecord& r : c.sites)
        s += "site " + Hex(&r, 64) + "\n";
    for (const GroupRecord& r : c.groups)
        s += "group " + Hex(&r, 256) + "\n";
    return s;
}

// Must be the text of the key in kKey: the tool gets this one and the codec the other, and they
// have to decipher each other's files.
const char* kKeyText = "12345-oem-0000001-54321";

// Gives each test a scratch directory and skips it where python3 cannot be run. A skip in SetUp
// also keeps the test's body from running.
class CrossCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (RunCommand("python3 -c 1").second != 0)
            GTEST_SKIP() << "python3 not available";
        m_dir = ScratchDir();
    }
    std::string PathOf(const char* name) const { return m_dir + "/" + name; }
    void Save(const std::string& path, const std::vector<uint8_t>& data) const
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the tool opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    }
    std::string m_dir;
};

TEST_F(CrossCheck, ToolReadsWhatTheCodecWrites)
{
    Store s = SampleStore();
    const std::string path = PathOf("Ovrin2.cfg");
    ASSERT_EQ(
        ConfigWriteFile(path.c_str(), kKey.data(), int(kKey.size()), s.settings, Pointers(s.sites), Pointers(s.groups)),
        CONFIG_OK);
    auto [dump, rc] = RunCommand(Tool() + " read --key-text " + kKeyText + " " + path);
    ASSERT_EQ(rc, 0) << dump;
    // Built from the store itself and not from a second reading, so an error shared by the codec's
    // writer and reader would still show.
    std::string expected = "settings " + Hex(&s.settings, 64) + "\n";
    for (const SiteRecord& r : s.sites)
        expected += "site " + Hex(&r, 64) + "\n";
    for (const GroupRecord& r : s.groups)
        expected += "group " + Hex(&r, 256) + "\n";
    EXPECT_EQ(dump, expected);

    // The tool's own field layout agrees with ours.
    auto [json, rc2] = RunCommand(Tool() + " read --fields --key-text " + kKeyText + " " + path);
    ASSERT_EQ(rc2, 0);
    // Each piece is looked for on its own, so the order of the fields in the tool's output does
    // not matter.
    for (const char* piece : {"\"name\": \"Main Gate\"", "\"address\": \"192.168.1.10\"", "\"user_id\": \"admin\"",
                              "\"password\": \"secret1\"", "\"protocol\": 1", "\"video_mode\": 1",
                              "\"ui_language\": 2052", "\"date_format\": 8", "\"auto_lock_minutes\": 15",
                              "\"prompt_flags\": 34", "\"name\": \"Lobby\"", "\"name\": \"All doors\""})
        EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;

    // A key that differs in one digit must be told apart from a damaged tool run: status 2 and the
    // fixed text, with no records.
    auto [other, rc3] = RunCommand(Tool() + " read --key-text 12345-oem-0000002-54321 " + path);
    EXPECT_EQ(rc3, 2);
    EXPECT_EQ(other, "incorrect\n");
}

TEST_F(CrossCheck, CodecReadsWhatTheToolWrites)
{
    const std::string json = PathOf("store.json");
    // An address may be dotted text or a plain number: 167772163 is 0x0A000003, or 10.0.0.3.
    // Fields left out, such as the protocol of two sites, must get the values SampleStore has,
    // because the files are compared byte by byte below.
    std::ofstream(json) << R"({
 "settings": {"date_format": 8, "time_format": 2, "prompt_flags": 34, "auto_lock_minutes": 15, "ui_language": 2052},
 "sites": [
  {"name": "Main Gate", "address": "192.168.1.10", "user_id": "admin", "password": "secret1", "protocol": 1,
   "video_mode": 1},
  {"name": "Warehouse", "address": "127.0.0.2", "user_id": "guest", "password": ""},
  {"name": "Office 3", "address": 167772163, "user_id": "op", "password": "87654321"}],
 "groups": [
  {"name": "Lobby", "entries": [["192.168.1.10", 0], ["127.0.0.2", 15], [0, 65535], ["10.0.0.3", 65535]]},
  {"name": "All doors", "entries": [["10.0.0.3", 7]]}]
})";
    const std::string path = PathOf("from-tool.cfg");
    auto [out, rc] = RunCommand(Tool() + " write --key-text " + kKeyText + " " + json + " " + path);
    ASSERT_EQ(rc, 0) << out;

    // Byte for byte what the codec writes for the same store.
    Store s = SampleStore();
    EXPECT_EQ(ReadWhole(path), Encode(s));

    ConfigContents c;
    ASSERT_EQ(ConfigReadFile(path.c_str(), kKey.data(), int(kKey.size()), &c, nullptr, nullptr), CONFIG_OK);
    ASSERT_EQ(c.sites.size(), 3u);
    ASSERT_EQ(c.groups.size(), 2u);
    EXPECT_STREQ(c.sites[0].name, "Main Gate");
    // The first part of a dotted address is the highest byte: 192, 168, 1, 10 become C0, A8, 01,
    // 0A.
    EXPECT_EQ(c.sites[0].address, 0xC0A8010Au);
    EXPECT_STREQ(c.sites[0].password, "secret1");
    EXPECT_EQ(c.sites[0].protocol, PROTOCOL_TCP);
    EXPECT_EQ(c.sites[2].address, 0x0A000003u);
    EXPECT_EQ(Entry(c.groups[0], 1), (std::pair<uint32_t, int>{0x7F000002, 15}));
    // An entry may name a site without a channel; 0xFFFF then stays beside the address.
    EXPECT_EQ(Entry(c.groups[0], 3), (std::pair<uint32_t, int>{0x0A000003, 0xFFFF}));
    EXPECT_EQ(Entry(c.groups[1], 0), (std::pair<uint32_t, int>{0x0A000003, 7}));
    EXPECT_EQ(c.settings.uiLanguage, 2052u);
}

TEST_F(CrossCheck, BothReadersAgreeOnFaultyFiles)
{
    const SiteRecord a = Site("Alpha", 0x0A000001);
    SiteRecord full = a;
    std::memset(full.name, 'N', sizeof full.name);
    std::memset(full.password, 'P', sizeof full.password);
    // Of these entries the first and last are valid. The second names a site that is not in the
    // file and the third has channel 16, one above the highest.
    GroupRecord g = Group("Yard", {{0x0A000001, 3}, {0x0A000009, 5}, {0x0A000001, 16}, {0x0A000001, 0xFFFF}});
    // Sits in an entry that gets emptied, so both readers must also agree on what becomes of its
    // reserved bytes.
    g.entries[1].reserved[2] = 0x77;
    std::memset(g.name, 'G', sizeof g.name);

    std::vector<std::vector<uint8_t>> images = {
        Encode(SampleStore(), kOtherKey),
        Builder().Header(2, 2).Block(a).Take(),
        Builder().Header(3, 5).Header(0xFFFF, 2).Header(2, 1).Block(full).Header(4, 1).Block(g).End().Take(),
        Builder().Header(4, 1).Block(g).Header(2, 1).Block(a).Take(),
        Builder().Header(1, 0).End().Header(2, 1).Block(a).Take(),
    };
    auto shortHeader = Encode(SampleStore());
    // Ends inside the 64-byte header block, so the file cannot be identified and is rejected.
    shortHeader.resize(40);
    images.push_back(shortHeader);
    auto cut = Encode(SampleStore());
    // Leaves 748 of 848 bytes. The second group begins at 588 and is cut, so both readers must
    // keep the first group and drop the second.
    cut.resize(cut.size() - 100);
    images.push_back(cut);

    for (size_t k = 0; k < images.size(); ++k) {
        const std::string path = PathOf(("faulty" + std::to_string(k) + ".cfg").c_str());
        Save(path, images[k]);
        // The exit status is left out of the comparison; the dump alone tells a rejected file from
        // a readable one.
        auto [dump, rc] = RunCommand(Tool() + " read --key-text " + kKeyText + " " + path);
        EXPECT_EQ(dump, Dump(images[k])) << "image " << k;
    }
}

}  // namespace
