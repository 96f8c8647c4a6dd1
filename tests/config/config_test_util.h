// Shared helpers of the configuration tests: sample records, a file builder with its own keystream, scratch files.
#pragma once
#include "config/ConfigFile.h"
#include "recordings/RC4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace config_test {

// The ProductId of a fresh Wine prefix with its terminating zero: the key the store uses under Wine.
inline const std::array<uint8_t, 24> kKey = [] {
    std::array<uint8_t, 24> k{};
    // The text has 23 characters, so 24 bytes take its terminator along as part of the key.
    std::memcpy(k.data(), "12345-oem-0000001-54321", 24);
    return k;
}();
inline const std::array<uint8_t, 24> kOtherKey = [] {
    std::array<uint8_t, 24> k{};
    // Differs from kKey in one digit only, so a file enciphered with it is foreign by its key and
    // not by its shape.
    std::memcpy(k.data(), "12345-oem-0000002-54321", 24);
    return k;
}();

// The context must point to an int, which goes up by one with each call.
inline void CountCalls(void* context) { ++*static_cast<int*>(context); }

// Copies at most n - 1 characters; the field was zeroed before.
inline void CopyText(char* field, size_t n, const char* text)
{
    // Stopping at n - 1 leaves the field's last byte zero, so the text stays terminated: 40
    // characters in a 32-byte field are cut to 31.
    std::memcpy(field, text, std::min(std::strlen(text), n - 1));
}

inline SiteRecord Site(const char* name, uint32_t address, const char* user = "admin", const char* pass = "1234",
                       uint16_t protocol = PROTOCOL_UDP, uint16_t video = VIDEO_NTSC)
{
    // Zeroing the whole record gives CopyText its terminators and lets tests compare records with
    // memcmp.
    SiteRecord s{};
    s.kind = RECORD_KIND_SITE;
    CopyText(s.name, sizeof s.name, name);
    s.address = address;
    CopyText(s.userId, sizeof s.userId, user);
    CopyText(s.password, sizeof s.password, pass);
    s.protocol = protocol;
    s.videoMode = video;
    return s;
}

inline GroupRecord Group(const char* name, std::initializer_list<std::pair<uint32_t, uint16_t>> entries)
{
    GroupRecord g{};
    g.kind = RECORD_KIND_GROUP;
    CopyText(g.name, sizeof g.name, name);
    // Zeroed memory alone would leave each channel at 0, which the samples use as a real channel,
    // so the slots are marked empty first.
    for (auto& e : g.entries) {
        e.siteAddress = 0;
        e.channel = CHANNEL_NONE;
    }
    int i = 0;
    // The pairs take the slots from index 0 in list order; a caller must pass no more of them than
    // entries holds.
    for (auto [address, channel] : entries) {
        g.entries[i].siteAddress = address;
        g.entries[i].channel = channel;
        ++i;
    }
    return g;
}

inline std::pair<uint32_t, int> Entry(const GroupRecord& g, int i)
{
    // The channel is unsigned, so 0xFFFF widens to 65535 and not to -1.
    return {g.entries[i].siteAddress, g.entries[i].channel};
}

struct Store {
    SystemSettings settings{};
    std::vector<SiteRecord> sites;
    std::vector<GroupRecord> groups;
};

// The pointers lead into v, which must outlive them and must not be resized while they are in use.
template <typename T>
std::vector<const T*> Pointers(const std::vector<T>& v)
{
    std::vector<const T*> p;
    for (const T& r : v)
        p.push_back(&r);
    return p;
}

inline Store SampleStore()
{
    Store s;
    s.settings.dateFormat = 8;
    s.settings.timeFormat = 2;
    s.settings.promptFlags = PROMPT_LOGIN | PROMPT_AUTOLOCK;
    s.settings.autoLockMinutes = 15;
    s.settings.uiLanguage = 2052;
    s.sites.push_back(Site("Main Gate", 0xC0A8010A, "admin", "secret1", PROTOCOL_TCP, VIDEO_PAL));
    s.sites.push_back(Site("Warehouse", 0x7F000002, "guest", "", PROTOCOL_UDP, VIDEO_NTSC));
    s.sites.push_back(Site("Office 3", 0x0A000003, "op", "87654321"));
    // Lobby has an empty slot between used ones, and 0x0A000003 stands in both groups, so a change
    // of that address must reach more than one group.
    s.groups.push_back(Group("Lobby", {{0xC0A8010A, 0}, {0x7F000002, 15}, {0, 0xFFFF}, {0x0A000003, 0xFFFF}}));
    s.groups.push_back(Group("All doors", {{0x0A000003, 7}}));
    return s;
}

inline std::vector<uint8_t> Encode(const Store& s, const std::array<uint8_t, 24>& key = kKey)
{
    auto sites = Pointers(s.sites);
    auto groups = Pointers(s.groups);
    return ConfigEncode(key.data(), int(key.size()), s.settings, sites, groups);
}

inline Store FromContents(const ConfigContents& c) { return Store{c.settings, c.sites, c.groups}; }

// Reads a block header, the type and then the count, low byte first: 02 00 03 00 gives {2, 3}.
// Headers are not enciphered, so no key is needed. Fewer than four bytes at the offset give {-1,
// -1}, which no 16-bit field can equal.
inline std::pair<int, int> HeaderAt(const std::vector<uint8_t>& image, size_t offset)
{
    if (offset + 4 > image.size())
        return {-1, -1};
    return {image[offset] | image[offset + 1] << 8, image[offset + 2] | image[offset + 3] << 8};
}

// Builds a file of our own shape block by block, so that faulty layouts can be made on one keystream.
class Builder {
public:
    explicit Builder(const std::array<uint8_t, 24>& key = kKey)
    {
        RC4KeySetup(&m_rc4, key.data(), int(key.size()));
        uint8_t header[64] = {};
        std::memcpy(header, kConfigFileIdent, 32);
        // The file header uses the first 64 bytes of the keystream and each block continues from
        // there, so blocks must be added in file order.
        Raw(header, 64, true);
    }
    // The count is not checked against the blocks that follow, so a test can make the two
    // disagree.
    Builder& Header(uint16_t type, uint16_t count)
    {
        uint8_t h[4] = {uint8_t(type), uint8_t(type >> 8), uint8_t(count), uint8_t(count >> 8)};
        return Raw(h, 4, false);
    }
    template <typename Record>
    Builder& Block(const Record& r)
    {
        // Raw enciphers in place, so it gets a copy and the caller's record stays readable.
        uint8_t b[sizeof(Record)];
        std::memcpy(b, &r, sizeof b);
        return Raw(b, sizeof b, true);
    }
    Builder& End() { return Header(0xFFFF, 0); }
    // Returns a copy, so more blocks can be added after an image was taken.
    std::vector<uint8_t> Take() { return m_image; }

private:
    Builder& Raw(uint8_t* data, int n, bool encipher)
    {
        // Bytes written in clear leave the keystream where it was.
        if (encipher)
            RC4Crypt(&m_rc4, data, n);
        m_image.insert(m_image.end(), data, data + n);
        return *this;
    }
    RC4State m_rc4;
    std::vector<uint8_t> m_image;
};

inline std::string ScratchDir()
{
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("OVRIN_TEST_TMP");
    // An unset or empty variable falls back to the system's temporary directory.
    fs::path base = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
    fs::path dir =
        base / ("ovrin-config-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The clock's count in the name keeps runs apart; the directory stays until the caller removes
    // it.
    fs::create_directories(dir);
    return dir.string();
}

inline std::vector<uint8_t> ReadWhole(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace config_test
