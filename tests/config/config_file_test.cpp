/*
 * Tests the configuration store's codec in memory and the file functions built on it. An image is
 * a 64-byte header block, then runs of records for settings, sites and groups, then an end mark; a
 * plain 4-byte header with type and count opens each run, while the blocks share one RC4
 * keystream. Encode, Builder and the sample store supply good and faulty images, and
 * ConfigReadBytes turns them back into ConfigContents. A wrong header block rejects the file,
 * whereas later damage costs records but still reads as CONFIG_OK, with readWhole telling the
 * difference.
 */
#include "config/ConfigFile.h"
#include "recordings/RC4.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config_test_util.h"

namespace {

using namespace config_test;

TEST(ConfigFile, EmptyStoreIs144BytesAndReadsBack)
{
    SystemSettings settings{};
    settings.dateFormat = 7;
    settings.timeFormat = 1;
    settings.promptFlags = PROMPT_CONFIG | PROMPT_EXIT;
    settings.uiLanguage = 1031;
    auto image = ConfigEncode(kKey.data(), int(kKey.size()), settings, {}, {});
    // 64 for the header block, 4 + 64 for the settings, and 4 each for the empty site run, the
    // empty group run and the end mark make 144. Empty runs are still written.
    ASSERT_EQ(image.size(), 144u);
    // The record headers are plain and take no keystream.
    EXPECT_EQ(HeaderAt(image, 64), (std::pair<int, int>{1, 1}));
    // The settings header at 64 and its block of 64 bytes end at 132, where the site run starts.
    EXPECT_EQ(HeaderAt(image, 132), (std::pair<int, int>{2, 0}));
    EXPECT_EQ(HeaderAt(image, 136), (std::pair<int, int>{4, 0}));
    EXPECT_EQ(HeaderAt(image, 140), (std::pair<int, int>{0xFFFF, 0}));

    ConfigContents back;
    // CountCalls adds to this through the pointer handed to the reader, so 0 afterwards means that
    // the callback for an incorrect file was not called.
    int incorrect = 0;
    ASSERT_EQ(ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &back, CountCalls, &incorrect),
              CONFIG_OK);
    EXPECT_EQ(incorrect, 0);
    EXPECT_EQ(std::memcmp(&back.settings, &settings, sizeof settings), 0);
    EXPECT_TRUE(back.sites.empty());
    EXPECT_TRUE(back.groups.empty());
}

TEST(ConfigFile, ThreeSitesTwoGroupsIs848BytesOnOneKeystream)
{
    Store s = SampleStore();
    auto image = Encode(s);
    // The 144 bytes of an empty store, plus 3 * 64 for the sites and 2 * 256 for the groups.
    ASSERT_EQ(image.size(), 848u);
    EXPECT_EQ(HeaderAt(image, 132), (std::pair<int, int>{2, 3}));
    EXPECT_EQ(HeaderAt(image, 136 + 192), (std::pair<int, int>{4, 2}));

    // The first group record sits at file offset 332 and is enciphered with keystream bytes 320 onwards.
    std::vector<uint8_t> stream(320 + 256, 0);
    RC4State rc4;
    RC4KeySetup(&rc4, kKey.data(), int(kKey.size()));
    // Enciphering zeros yields the keystream itself. The record is then deciphered by hand,
    // without the codec's reader, which proves that the stream runs on across runs and is not
    // restarted.
    RC4Crypt(&rc4, stream.data(), int(stream.size()));
    GroupRecord first;
    uint8_t raw[256];
    for (int k = 0; k < 256; ++k)
        raw[k] = image[332 + k] ^ stream[320 + k];
    std::memcpy(&first, raw, sizeof first);
    EXPECT_STREQ(first.name, "Lobby");

    ConfigContents back;
    ASSERT_EQ(ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &back, nullptr, nullptr),
              CONFIG_OK);
    ASSERT_EQ(back.sites.size(), 3u);
    ASSERT_EQ(back.groups.size(), 2u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(std::memcmp(&back.sites[k], &s.sites[k], 64), 0) << k;
    for (size_t k = 0; k < 2; ++k)
        EXPECT_EQ(std::memcmp(&back.groups[k], &s.groups[k], 256), 0) << k;
    // Writing what was read gives the same file.
    EXPECT_EQ(Encode(FromContents(back)), image);
}

// One row per faulty or unusual file: how it is built and what the store holds after reading it.
struct FaultCase {
    // Shown by SCOPED_TRACE when a check of this row fails.
    const char* name;
    // Builds the image when the row is run, so a row can alter a good image in several steps.
    std::function<std::vector<uint8_t>()> build;
    int status;
    // Looks at the contents after the reading; null for the rejected files, whose empty store the
    // loop checks itself.
    std::function<void(const ConfigContents&)> check;
};

TEST(ConfigFile, ReaderRulesForFaultyFiles)
{
    // The two sites differ in address, which is what group entries refer to.
    const SiteRecord a = Site("Alpha", 0x0A000001), b = Site("Beta", 0x0A000002);
    const FaultCase cases[] = {
        {"another machine's key",
         [&] {
             Store s = SampleStore();
             return ConfigEncode(kOtherKey.data(), int(kOtherKey.size()), s.settings, Pointers(s.sites),
                                 Pointers(s.groups));
         },
         CONFIG_INCORRECT_FILE, nullptr},
        {"empty file", [] { return std::vector<uint8_t>{}; }, CONFIG_INCORRECT_FILE, nullptr},
        {"header block cut short",
         [] {
             auto image = Encode(SampleStore());
             // One byte short of the 64-byte header block.
             image.resize(63);
             return image;
         },
         CONFIG_INCORRECT_FILE, nullptr},
        {"damaged header block",
         [] {
             auto image = Encode(SampleStore());
             // One flipped bit in the header block is enough to reject the file, even though the
             // key is right.
             image[40] ^= 0x01;
             return image;
         },
         CONFIG_INCORRECT_FILE, nullptr},
        {"header only: nothing but the identification", [] { return Builder().Take(); }, CONFIG_OK,
         [](const ConfigContents& c) {
             EXPECT_TRUE(c.sites.empty());
             // Without a settings record the settings stay zero; the reader does not put in
             // defaults.
             EXPECT_EQ(c.settings.uiLanguage, 0u);
         }},
        {"site record cut by the end keeps the records before it",
         [&] {
             Builder f;
             // The count promises two sites but one block follows.
             f.Header(2, 2).Block(a);
             auto image = f.Take();
             // 30 bytes are less than a 64-byte site block, so they are dropped and not read as a
             // partial site.
             image.insert(image.end(), 30, 0x55);
             return image;
         },
         CONFIG_OK,
         [](const ConfigContents& c) {
             ASSERT_EQ(c.sites.size(), 1u);
             EXPECT_STREQ(c.sites[0].name, "Alpha");
         }},
        {"record header cut by the end",
         [&] {
             Builder f;
             f.Header(2, 1).Block(a);
             auto image = f.Take();
             // Two of a header's four bytes: too few to give a type and a count, so reading ends
             // with the site already kept.
             image.push_back(2);
             image.push_back(0);
             return image;
         },
         CONFIG_OK, [](const ConfigContents& c) { EXPECT_EQ(c.sites.size(), 1u); }},
        {"unknown type carries nothing: its count is ignored",
         [&] { return Builder().Header(3, 5).Header(2, 1).Block(a).End().Take(); }, CONFIG_OK,
         [](const ConfigContents& c) {
             // Had the reader skipped five blocks for the unknown type, it would have run past the
             // site.
             ASSERT_EQ(c.sites.size(), 1u);
             EXPECT_EQ(c.sites[0].address, 0x0A000001u);
         }},
        {"end mark with a count goes on reading",
         [&] { return Builder().Header(0xFFFF, 7).Header(2, 1).Block(b).End().Take(); }, CONFIG_OK,
         [](const ConfigContents& c) {
             // The end mark needs type 0xFFFF and count 0 together. With count 7 it is treated
             // like an unknown type, and the next header follows at once.
             ASSERT_EQ(c.sites.size(), 1u);
             EXPECT_STREQ(c.sites[0].name, "Beta");
         }},
        {"end mark without a count stops reading", [&] { return Builder().End().Header(2, 1).Block(b).Take(); },
         CONFIG_OK, [](const ConfigContents& c) { EXPECT_TRUE(c.sites.empty()); }},
        {"settings with count 0 carry no block",
         [&] { return Builder().Header(1, 0).Header(2, 1).Block(a).End().Take(); }, CONFIG_OK,
         [](const ConfigContents& c) {
             // If the reader took a block here in spite of the count, it would swallow the site's
             // header and the start of its record.
             EXPECT_EQ(c.settings.dateFormat, 0);
             ASSERT_EQ(c.sites.size(), 1u);
             EXPECT_STREQ(c.sites[0].name, "Alpha");
         }},
        {"group entry naming no registered site becomes empty, its reserved bytes kept",
         [&] {
             GroupRecord g = Group("Yard", {{0x0A000001, 3}, {0x0A000009, 5}});
             // The reserved bytes are not part of the rule for empty entries, so this value has to
             // outlast the clearing of the address and channel.
             g.entries[1].reserved[0] = 0xAB;
             return Builder().Header(2, 1).Block(a).Header(4, 1).Block(g).End().Take();
         },
         CONFIG_OK,
         [](const ConfigContents& c) {
             ASSERT_EQ(c.groups.size(), 1u);
             EXPECT_EQ(Entry(c.groups[0], 0), (std::pair<uint32_t, int>{0x0A000001, 3}));
             // Address 0 with channel 0xFFFF is the form of an empty entry.
             EXPECT_EQ(Entry(c.groups[0], 1), (std::pair<uint32_t, int>{0, 0xFFFF}));
             EXPECT_EQ(c.groups[0].entries[1].reserved[0], 0xAB);
         }},
        {"groups before their sites lose their entries",
         [&] {
             // Entries are checked against the sites read so far. The site that would make this
             // entry valid comes later in the file, so the entry is lost while the group itself
             // stays.
             GroupRecord g = Group("Early", {{0x0A000001, 3}});
             return Builder().Header(4, 1).Block(g).Header(2, 1).Block(a).End().Take();
         },
         CONFIG_OK,
         [](const ConfigContents& c) {
             ASSERT_EQ(c.groups.size(), 1u);
             EXPECT_EQ(Entry(c.groups[0], 0), (std::pair<uint32_t, int>{0, 0xFFFF}));
             EXPECT_EQ(c.sites.size(), 1u);
         }},
        {"group entry channel above 15 becomes empty; 15 and a site without a channel stay",
         [&] {
             GroupRecord g =
                 Group("Gate", {{0x0A000001, 16}, {0x0A000001, 15}, {0x0A000001, 0xFFFF}, {0x0A000001, 0x7FFF}});
             return Builder().Header(2, 1).Block(a).Header(4, 1).Block(g).End().Take();
         },
         CONFIG_OK,
         [](const ConfigContents& c) {
             ASSERT_EQ(c.groups.size(), 1u);
             // Channel 16 takes the address with it: the whole entry is emptied, not just its
             // channel. The same holds for 0x7FFF, since 0xFFFF is the one value above 15 that is
             // kept.
             EXPECT_EQ(Entry(c.groups[0], 0), (std::pair<uint32_t, int>{0, 0xFFFF}));
             EXPECT_EQ(Entry(c.groups[0], 1), (std::pair<uint32_t, int>{0x0A000001, 15}));
             EXPECT_EQ(Entry(c.groups[0], 2), (std::pair<uint32_t, int>{0x0A000001, 0xFFFF}));
             EXPECT_EQ(Entry(c.groups[0], 3), (std::pair<uint32_t, int>{0, 0xFFFF}));
         }},
        {"texts that fill their fields are terminated within them",
         [&] {
             SiteRecord s = a;
             // No terminator is left in the field, so reading it as a string would run into the
             // next one. The reader must end names after 31 characters and user ids and passwords
             // after 8.
             std::memset(s.name, 'N', sizeof s.name);
             std::memset(s.userId, 'U', sizeof s.userId);
             std::memset(s.password, 'P', sizeof s.password);
             GroupRecord g = Group("", {});
             // Group names go through the same rule as site names.
             std::memset(g.name, 'G', sizeof g.name);
             return Builder().Header(2, 1).Block(s).Header(4, 1).Block(g).End().Take();
         },
         CONFIG_OK,
         [](const ConfigContents& c) {
             ASSERT_EQ(c.sites.size(), 1u);
             EXPECT_EQ(std::string(c.sites[0].name), std::string(31, 'N'));
             EXPECT_EQ(std::string(c.sites[0].userId), std::string(8, 'U'));
             EXPECT_EQ(std::string(c.sites[0].password), std::string(8, 'P'));
             ASSERT_EQ(c.groups.size(), 1u);
             EXPECT_EQ(std::string(c.groups[0].name), std::string(31, 'G'));
         }},
        {"settings block with more than one count reads one block, then the next header",
         [&] {
             // The header says 2 but one block follows. A reader that went by the count would take
             // the site's header and record as settings.
             SystemSettings st{};
             st.uiLanguage = 1042;
             return Builder().Header(1, 2).Block(st).Header(2, 1).Block(a).End().Take();
         },
         CONFIG_OK,
         [](const ConfigContents& c) {
             EXPECT_EQ(c.settings.uiLanguage, 1042u);
             EXPECT_EQ(c.sites.size(), 1u);
         }},
        {"no end mark: the file's end ends the reading",
         [&] { return Builder().Header(2, 2).Block(a).Block(b).Take(); }, CONFIG_OK,
         [](const ConfigContents& c) { EXPECT_EQ(c.sites.size(), 2u); }},
    };
    for (const FaultCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        // Called inside the trace so that a failure while building is also reported under the
        // row's name.
        auto image = fc.build();
        ConfigContents c;
        c.sites.push_back(a);  // must be emptied by the reader
        // Counts the calls for this row: one for a rejected file, none for a file that was read,
        // even if it was damaged further on.
        int incorrect = 0;
        int status =
            ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &c, CountCalls, &incorrect);
        EXPECT_EQ(status, fc.status);
        EXPECT_EQ(incorrect, fc.status == CONFIG_INCORRECT_FILE ? 1 : 0);
        if (fc.status == CONFIG_INCORRECT_FILE) {
            EXPECT_TRUE(c.sites.empty());
            EXPECT_TRUE(c.groups.empty());
        }
        // An empty std::function tests as false, which is how the rejected rows go without a
        // check.
        if (fc.check)
            fc.check(c);
    }
}

// Whether the reading took in the whole file as the writer lays it out: only then may a write replace the file
// without losing something the store could not read.
TEST(ConfigFile, ReadWholeOnlyWhenTheFileIsLaidOutAsWritten)
{
    const SiteRecord a = Site("Alpha", 0x0A000001);
    // The status cannot show whether something was lost, because these files all read as
    // CONFIG_OK; the flag is what differs.
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> build;
        bool whole;
    };
    const Case cases[] = {
        {"a written store", [] { return Encode(SampleStore()); }, true},
        {"an empty written store", [] { return Encode(Store{}); }, true},
        {"settings with count 0", [&] { return Builder().Header(1, 0).Header(2, 1).Block(a).End().Take(); }, true},
        {"no end mark", [&] { return Builder().Header(2, 1).Block(a).Take(); }, false},
        {"header block only", [] { return Builder().Take(); }, false},
        {"a site record cut short",
         [] {
             auto image = Encode(SampleStore());
             // Keeps the run header at 132 to 136, one whole site and 30 bytes of the second.
             image.resize(136 + 64 + 30);
             return image;
         },
         false},
        {"a record header cut short",
         [&] {
             auto i = Builder().Header(2, 1).Block(a).Take();
             // A single byte is left where the next header should begin.
             i.push_back(4);
             return i;
         },
         false},
        {"an unknown record type", [&] { return Builder().Header(3, 0).Header(2, 1).Block(a).End().Take(); }, false},
        {"an end mark with a count", [&] { return Builder().Header(0xFFFF, 1).Header(2, 1).Block(a).End().Take(); },
         false},
        {"bytes after the end mark",
         [&] {
             auto i = Builder().Header(2, 1).Block(a).End().Take();
             // One byte after the end mark is enough, since a rewrite would drop it.
             i.push_back(0);
             return i;
         },
         false},
        {"records that decipher to nothing readable",
         [] {
             auto image = Builder().Take();
             // Record headers are plain, so this fixed pattern is taken as types and counts. It
             // need not fail anywhere, and the flag alone tells that the contents are not to be
             // relied on.
             for (int k = 0; k < 1024; ++k)
                 image.push_back(uint8_t(k * 37 + 11));
             return image;
         },
         false},
        {"a site count that runs into the groups",
         [] {
             auto image = Encode(SampleStore());
             // The count becomes far larger than 3. From offset 136 there are 712 bytes left, so
             // the reader takes 11 blocks of 64 bytes as sites, groups and end mark included, and
             // is left with 8 bytes.
             image[134] = 0xFF;  // the sites' count
             return image;
         },
         false},
    };
    for (const Case& c : cases) {
        auto image = c.build();
        ConfigContents contents;
        // Starts with the opposite of the expected value, so a reader that leaves the flag alone
        // fails in both kinds of row.
        contents.readWhole = !c.whole;
        ASSERT_EQ(
            ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &contents, nullptr, nullptr),
            CONFIG_OK)
            << c.name;
        EXPECT_EQ(contents.readWhole, c.whole) << c.name;
    }
    auto foreign = Encode(SampleStore(), kOtherKey);
    ConfigContents contents;
    // Set beforehand because a rejected file must clear the flag too; a stale true would allow a
    // write over a file that belongs to another key.
    contents.readWhole = true;
    EXPECT_EQ(
        ConfigReadBytes(foreign.data(), foreign.size(), kKey.data(), int(kKey.size()), &contents, nullptr, nullptr),
        CONFIG_INCORRECT_FILE);
    EXPECT_FALSE(contents.readWhole);
}

// A file kept aside takes the first free name; a copy kept before is never replaced.
TEST(ConfigFile, KeptAsideUnderTheFirstFreeName)
{
    const std::string dir = ScratchDir();
    const std::string path = dir + "/Ovrin2.cfg";
    // The ASSERT returns from the lambda and not from the test, which is why the lambda yields
    // nothing.
    auto put = [](const std::string& at, const std::string& text) {
        FILE* f = std::fopen(at.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    auto text = [](const std::string& at) {
        auto bytes = ReadWhole(at);
        return std::string(bytes.begin(), bytes.end());
    };
    // Copies left by an earlier run would shift the names expected below.
    for (const char* n : {"", ".bad", ".bad2", ".bad3"})
        std::remove((path + n).c_str());

    std::string kept;
    // With nothing to keep aside the call reports that and makes no copy.
    EXPECT_EQ(ConfigKeepAside(path.c_str(), &kept), CONFIG_NO_FILE);
    put(path, "first");
    ASSERT_EQ(ConfigKeepAside(path.c_str(), &kept), CONFIG_OK);
    EXPECT_EQ(kept, path + ".bad");
    EXPECT_FALSE(Exists(path));
    put(path, "second");
    // The name ending in .bad is taken by now, so the search goes on to .bad2, and the checks on
    // both texts show that neither copy was overwritten.
    ASSERT_EQ(ConfigKeepAside(path.c_str(), &kept), CONFIG_OK);
    EXPECT_EQ(kept, path + ".bad2");
    EXPECT_EQ(text(path + ".bad"), "first");
    EXPECT_EQ(text(path + ".bad2"), "second");

    // Every name taken, or a move that fails: the file stays where it is.
    put(path, "third");
    // The third argument stands in for the move. Results of 1 and 3 for each attempt both end in
    // CONFIG_KEEP_FAILED, so the search for a name must stop even when no attempt succeeds.
    EXPECT_EQ(ConfigKeepAside(path.c_str(), &kept, [](const char*, const char*) { return 1; }), CONFIG_KEEP_FAILED);
    EXPECT_EQ(ConfigKeepAside(path.c_str(), &kept, [](const char*, const char*) { return 3; }), CONFIG_KEEP_FAILED);
    EXPECT_EQ(text(path), "third");
    for (const char* n : {"", ".bad", ".bad2"})
        std::remove((path + n).c_str());
}

TEST(ConfigFile, KeyLengthOutsideOneTo32IsRefused)
{
    ConfigContents c;
    // One byte longer than the longest key, so that a length of 33 still lies within the array.
    uint8_t key[33] = {1};
    // The key's length is checked before the data: an empty image with a good key would give
    // CONFIG_INCORRECT_FILE instead.
    EXPECT_EQ(ConfigReadBytes(nullptr, 0, key, 0, &c, nullptr, nullptr), CONFIG_BAD_KEY);
    EXPECT_EQ(ConfigReadBytes(nullptr, 0, key, 33, &c, nullptr, nullptr), CONFIG_BAD_KEY);
    // The encoder has no status to return, so an empty image is its sign of refusal. A real image
    // has at least 144 bytes.
    EXPECT_TRUE(ConfigEncode(key, 33, SystemSettings{}, {}, {}).empty());
    // Every length from 1 to 32 round-trips.
    for (int len = 1; len <= 32; ++len) {
        auto image = ConfigEncode(key, len, SystemSettings{}, {}, {});
        EXPECT_EQ(ConfigReadBytes(image.data(), image.size(), key, len, &c, nullptr, nullptr), CONFIG_OK) << len;
    }
}

TEST(ConfigFile, FileWriteReplacesOnlyWhenComplete)
{
    const std::string dir = ScratchDir();
    const std::string path = dir + "/Ovrin2.cfg";
    // A file from an earlier run would spoil the check for a missing one.
    std::remove(path.c_str());

    ConfigContents c;
    int incorrect = 0;
    // A missing file is not an incorrect one: it has its own status and the callback stays silent,
    // so a first start can be told from a foreign file.
    EXPECT_EQ(ConfigReadFile(path.c_str(), kKey.data(), int(kKey.size()), &c, CountCalls, &incorrect), CONFIG_NO_FILE);
    EXPECT_EQ(incorrect, 0);

    Store s = SampleStore();
    ASSERT_EQ(
        ConfigWriteFile(path.c_str(), kKey.data(), int(kKey.size()), s.settings, Pointers(s.sites), Pointers(s.groups)),
        CONFIG_OK);
    EXPECT_EQ(ReadWhole(path), Encode(s));

    // Rewriting over an existing file works (the move replaces it).
    Store smaller = s;
    // A shorter store makes sure that nothing of the longer file remains behind the new end.
    smaller.sites.resize(1);
    smaller.groups.clear();
    ASSERT_EQ(ConfigWriteFile(path.c_str(), kKey.data(), int(kKey.size()), smaller.settings, Pointers(smaller.sites),
                              Pointers(smaller.groups)),
              CONFIG_OK);
    // The empty store's 144 bytes and one site, where the old file had 848.
    EXPECT_EQ(ReadWhole(path).size(), 144u + 64u);
    ASSERT_EQ(ConfigReadFile(path.c_str(), kKey.data(), int(kKey.size()), &c, nullptr, nullptr), CONFIG_OK);
    EXPECT_EQ(c.sites.size(), 1u);

    // A move that fails leaves the old file whole and no half-written file beside it.
    auto before = ReadWhole(path);
    // The last argument takes the place of the move and reports failure, so the new contents have
    // been written beside the file but never reach its name.
    EXPECT_EQ(ConfigWriteFile(path.c_str(), kKey.data(), int(kKey.size()), s.settings, Pointers(s.sites),
                              Pointers(s.groups), [](const char*, const char*) { return false; }),
              CONFIG_REPLACE_FAILED);
    EXPECT_EQ(ReadWhole(path), before);
    // The new contents are written under this name first; after a failed move it must be removed
    // again.
    EXPECT_FALSE(Exists(path + ".new"));

    // A file that cannot be created changes nothing.
    const std::string nowhere = dir + "/no-such-dir/Ovrin2.cfg";
    // The directory does not exist, so opening fails before there is anything to move.
    EXPECT_EQ(ConfigWriteFile(nowhere.c_str(), kKey.data(), int(kKey.size()), s.settings, {}, {}), CONFIG_OPEN_FAILED);

    // Another machine's file: the callback once, empty store, the file left alone.
    incorrect = 0;
    // The contents still hold one site from the reading above, so the empty store below shows that
    // a rejected file clears them.
    EXPECT_EQ(ConfigReadFile(path.c_str(), kOtherKey.data(), int(kOtherKey.size()), &c, CountCalls, &incorrect),
              CONFIG_INCORRECT_FILE);
    EXPECT_EQ(incorrect, 1);
    EXPECT_TRUE(c.sites.empty());
    EXPECT_EQ(ReadWhole(path), before);
    std::remove(path.c_str());
}

TEST(ConfigFile, MoreThan65535SitesGoOutAsSeveralRuns)
{
    Store s;
    // 65538 sites, three more than the 65535 that a run's 16-bit count can hold.
    s.sites.resize(65536 + 2, Site("S", 1));
    // Gives each site its own address, starting at 1 because 0 marks an empty group entry. The
    // last address then shows that order and number survived the split.
    for (size_t k = 0; k < s.sites.size(); ++k)
        s.sites[k].address = uint32_t(k + 1);
    auto image = Encode(s);
    EXPECT_EQ(HeaderAt(image, 132), (std::pair<int, int>{2, 0xFFFF}));
    // The first run fills 64 * 65535 bytes after its header at 132. The second header follows
    // directly and carries the remaining 3.
    EXPECT_EQ(HeaderAt(image, 136 + 64 * 0xFFFF), (std::pair<int, int>{2, 3}));
    ConfigContents c;
    ASSERT_EQ(ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &c, nullptr, nullptr),
              CONFIG_OK);
    // The reader must append the second run to the first and not start the list again.
    ASSERT_EQ(c.sites.size(), s.sites.size());
    EXPECT_EQ(c.sites.back().address, uint32_t(s.sites.size()));
}

}  // namespace
