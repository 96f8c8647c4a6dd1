// The configuration store on Windows: the machine's key, the file in the Windows directory, message 8001 and
// the lookups. Each case starts without a configuration file.
#include "config/ConfigurationSheet.h"
#include "config/ConfigFile.h"
#include "config/LangString.h"
#include "config/ProgramPassword.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_test_util.h"
#include "sheet_store_util.h"

namespace {

using namespace config_test;

using sheet_test::ConfigPath;
using sheet_test::Groups;
using sheet_test::Sites;

void Save(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveFiles();
        SetLangStringSettings(nullptr);
    }
    void TearDown() override { RemoveFiles(); }
    static void RemoveFiles()
    {
        for (const char* n : {"", ".bad", ".bad2", ".bad3"})
            DeleteFileA((ConfigPath() + n).c_str());
    }

    static void Fill(CConfigurationSheet& sheet, const Store& s)
    {
        sheet.m_settings = s.settings;
        sheet_test::AddRecords(sheet, s.sites, s.groups);
    }
    CScriptedMessageBoxes m_boxes;
};

TEST_F(ConfigStore, FirstStartIsEmptyAndSilentAndWritesTheEmptyFile)
{
    {
        CConfigurationSheet sheet("", nullptr, 0);
        EXPECT_TRUE(m_boxes.calls.empty());
        EXPECT_TRUE(sheet.m_siteList.IsEmpty());
        EXPECT_TRUE(sheet.m_groupList.IsEmpty());
        EXPECT_EQ(std::string(sheet.m_szPath), ConfigPath());
        EXPECT_EQ(sheet.m_nMachineKeyLen, 24u);
        EXPECT_EQ(std::memcmp(sheet.m_machineKey, kKey.data(), 24), 0);
        SystemSettings zero{};
        EXPECT_EQ(std::memcmp(&sheet.m_settings, &zero, sizeof zero), 0);
    }
    // The destructor wrote the empty store with the machine's key.
    auto image = ReadWhole(ConfigPath());
    EXPECT_EQ(image, Encode(Store{}));
}

TEST_F(ConfigStore, WhatIsStoredComesBackAndIsFound)
{
    const Store s = SampleStore();
    {
        CConfigurationSheet sheet("", nullptr, 2);
        EXPECT_EQ(sheet.m_nActivePage, 2);
        Fill(sheet, s);
        EXPECT_TRUE(sheet.WriteConfigFile());
        EXPECT_EQ(ReadWhole(ConfigPath()).size(), 848u);
    }
    EXPECT_EQ(ReadWhole(ConfigPath()), Encode(s));

    CConfigurationSheet sheet("", nullptr, 0);
    EXPECT_TRUE(m_boxes.calls.empty());
    EXPECT_TRUE(sheet.WriteConfigFile());
    EXPECT_FALSE(Exists(ConfigPath() + ".bad")) << "a file read whole is simply rewritten";
    EXPECT_EQ(sheet.m_settings.uiLanguage, 2052u);
    auto sites = Sites(sheet);
    auto groups = Groups(sheet);
    ASSERT_EQ(sites.size(), 3u);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(std::memcmp(&sites[1], &s.sites[1], 64), 0);
    EXPECT_EQ(std::memcmp(&groups[0], &s.groups[0], 256), 0);

    SiteRecord* office = sheet.FindSite(0, reinterpret_cast<uintptr_t>("Office 3"));
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->address, 0x0A000003u);
    EXPECT_EQ(sheet.FindSite(1, 0x7F000002), sheet.FindSite(0, reinterpret_cast<uintptr_t>("Warehouse")));
    EXPECT_EQ(sheet.FindSite(1, 0), nullptr);
    EXPECT_EQ(sheet.FindSite(0, reinterpret_cast<uintptr_t>("Office")), nullptr);
    EXPECT_EQ(sheet.FindSite(2, 0x7F000002), nullptr);
    EXPECT_EQ(sheet.FindSite(0, 0), nullptr);
    // The text's first 32 bytes count.
    const std::string longName = std::string("Office 3") + '\0' + "ignored";
    EXPECT_EQ(sheet.FindSite(0, reinterpret_cast<uintptr_t>(longName.c_str())), office);

    GroupRecord* lobby = sheet.FindGroup(0, "Lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(sheet.FindGroup(0, "lobby"), nullptr);
    EXPECT_EQ(sheet.FindGroup(7, "All doors"), sheet.FindGroup(0, "All doors"));

    // A site's new address follows into the groups; a deleted site leaves empty entries.
    sheet.ReplaceSiteInGroups(0x0A000003, 0x0A000004);
    EXPECT_EQ(Entry(*lobby, 3), (std::pair<uint32_t, int>{0x0A000004, 0xFFFF}));
    EXPECT_EQ(Entry(*sheet.FindGroup(0, "All doors"), 0), (std::pair<uint32_t, int>{0x0A000004, 7}));
    sheet.RemoveSiteFromGroups(0x0A000004);
    EXPECT_EQ(Entry(*lobby, 3), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(*sheet.FindGroup(0, "All doors"), 0), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(Entry(*lobby, 0), (std::pair<uint32_t, int>{0xC0A8010A, 0}));
}

// A file the store cannot read whole is never written over: the first write moves it aside, under a name no
// earlier kept copy has, and the sites in it can still be recovered.
TEST_F(ConfigStore, ForeignFileShows8001StartsEmptyAndIsKeptAsideOnWrite)
{
    const auto foreign = Encode(SampleStore(), kOtherKey);
    Save(ConfigPath(), foreign);
    {
        CConfigurationSheet sheet("", nullptr, 0);
        ASSERT_EQ(m_boxes.calls.size(), 1u);
        EXPECT_EQ(m_boxes.calls[0].hOwner, nullptr);
        EXPECT_STREQ(m_boxes.calls[0].text, "Incorrect the configuration file!");
        EXPECT_STREQ(m_boxes.calls[0].caption, "Warning");
        EXPECT_EQ(m_boxes.calls[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_TRUE(sheet.m_siteList.IsEmpty());
        EXPECT_EQ(ReadWhole(ConfigPath()), foreign);  // left alone until the next write
        EXPECT_TRUE(sheet.WriteConfigFile());
        EXPECT_EQ(ReadWhole(ConfigPath() + ".bad"), foreign);
        EXPECT_TRUE(sheet.WriteConfigFile());  // later writes replace only the store's own file
    }
    EXPECT_EQ(ReadWhole(ConfigPath()), Encode(Store{}));
    EXPECT_EQ(ReadWhole(ConfigPath() + ".bad"), foreign);
    EXPECT_FALSE(Exists(ConfigPath() + ".bad2"));

    // A file cut inside its header is just as foreign; the copy kept before stays.
    auto cut = Encode(SampleStore());
    cut.resize(50);
    Save(ConfigPath(), cut);
    {
        CConfigurationSheet sheet("", nullptr, 0);
        EXPECT_EQ(m_boxes.calls.size(), 2u);
    }
    EXPECT_EQ(ReadWhole(ConfigPath() + ".bad2"), cut);
    EXPECT_EQ(ReadWhole(ConfigPath() + ".bad"), foreign);

    // Behind a good header, records that do not read whole: no message (the reader has no check for them), what
    // did read is kept, and the file is kept aside too.
    auto damaged = Encode(SampleStore());
    damaged[134] = 0xFF;  // the sites' count runs into the groups
    Save(ConfigPath(), damaged);
    {
        CConfigurationSheet sheet("", nullptr, 0);
        EXPECT_EQ(m_boxes.calls.size(), 2u);
        EXPECT_GE(Sites(sheet).size(), 3u);
    }
    EXPECT_EQ(ReadWhole(ConfigPath() + ".bad3"), damaged);
    ConfigContents back;
    const auto written = ReadWhole(ConfigPath());
    ASSERT_EQ(ConfigReadBytes(written.data(), written.size(), kKey.data(), int(kKey.size()), &back, nullptr, nullptr),
              CONFIG_OK);
    EXPECT_TRUE(back.readWhole);
    EXPECT_GE(back.sites.size(), 3u);
}

TEST_F(ConfigStore, FailedWriteKeepsTheOldFile)
{
    const auto old = Encode(SampleStore());
    Save(ConfigPath(), old);
    const std::string blocker = ConfigPath() + ".new";
    ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), nullptr));
    {
        CConfigurationSheet sheet("", nullptr, 0);
        ASSERT_EQ(Sites(sheet).size(), 3u);
        while (!sheet.m_siteList.IsEmpty())
            delete static_cast<CSiteRecord*>(sheet.m_siteList.RemoveHead());
        EXPECT_FALSE(sheet.WriteConfigFile());
        EXPECT_EQ(ReadWhole(ConfigPath()), old);
        EXPECT_TRUE(m_boxes.calls.empty()) << "the write alone tells nothing";
        sheet.m_settings.uiLanguage = 1033;
    }
    EXPECT_EQ(ReadWhole(ConfigPath()), old);
    // The last write, as the store goes, failed too: the operator is told that the changes are lost.
    ASSERT_EQ(m_boxes.calls.size(), 1u);
    EXPECT_STREQ(m_boxes.calls[0].text, "Fail to create the file!");
    EXPECT_STREQ(m_boxes.calls[0].caption, "Error");
    EXPECT_EQ(m_boxes.calls[0].type, UINT(MB_OK | MB_ICONSTOP));
    RemoveDirectoryA(blocker.c_str());
}

// Whether anybody may be asked is the host's to say: an unattended run's failed write shows nothing (and still
// keeps the old file), an attended one's is told, in the stored language.
TEST_F(ConfigStore, FailedWriteIsToldOnlyWhenAttended)
{
    struct Host : IConfigurationHost {
        bool attended = false;
        bool Attended() override { return attended; }
    };
    Store german = SampleStore();
    german.settings.uiLanguage = 1031;
    const auto old = Encode(german);
    Save(ConfigPath(), old);
    const std::string blocker = ConfigPath() + ".new";
    ASSERT_TRUE(CreateDirectoryA(blocker.c_str(), nullptr));
    for (bool attended : {false, true}) {
        m_boxes.calls.clear();
        Host host;
        host.attended = attended;
        {
            CConfigurationSheet sheet("", nullptr, 0, &host);
        }
        EXPECT_EQ(ReadWhole(ConfigPath()), old);
        if (!attended) {
            EXPECT_TRUE(m_boxes.calls.empty());
            continue;
        }
        ASSERT_EQ(m_boxes.calls.size(), 1u);
        EXPECT_STREQ(m_boxes.calls[0].text, "Datei konnte nicht erstellt werden!");
    }
    RemoveDirectoryA(blocker.c_str());
}

TEST_F(ConfigStore, ProgramPasswordIsKeptOnlyAsItsHash)
{
    {
        CConfigurationSheet sheet("", nullptr, 0);
        ASSERT_TRUE(SetProgramPassword(&sheet.m_settings, "let me in"));
        sheet.m_settings.promptFlags = PROMPT_START;
    }
    auto image = ReadWhole(ConfigPath());
    ConfigContents c;
    ASSERT_EQ(ConfigReadBytes(image.data(), image.size(), kKey.data(), int(kKey.size()), &c, nullptr, nullptr),
              CONFIG_OK);
    EXPECT_EQ(std::string(c.settings.programPassword, 32).find("let me in"), std::string::npos);

    CConfigurationSheet sheet("", nullptr, 0);
    EXPECT_TRUE(ProgramPasswordIsSet(sheet.m_settings));
    EXPECT_TRUE(ProgramPasswordMatches(sheet.m_settings, "let me in"));
    EXPECT_FALSE(ProgramPasswordMatches(sheet.m_settings, "let me out"));
    EXPECT_EQ(sheet.m_settings.promptFlags, uint32_t(PROMPT_START));
}

TEST_F(ConfigStore, LanguageIsZeroWhileReadingThenTheStores)
{
    Store s;
    s.settings.uiLanguage = 1031;
    {
        // While the store reads its file the language is 0; once built, the store's language holds.
        int seen = -1;
        m_boxes.whileOpen = [&seen](const AfxMessageBoxCall&) { seen = CurrentLangStringLanguage(); };
        Save(ConfigPath(), Encode(s, kOtherKey));
        CConfigurationSheet foreign("", nullptr, 0);
        EXPECT_EQ(m_boxes.calls.size(), 1u);
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(CurrentLangStringLanguage(), 0);  // the foreign file's language was not taken
    }
    EXPECT_EQ(GetLangStringSettings(), nullptr);
    Save(ConfigPath(), Encode(s));
    CConfigurationSheet sheet("", nullptr, 0);
    EXPECT_EQ(GetLangStringSettings(), &sheet.m_settings);
    EXPECT_STREQ(LoadLangString(8001), "Fehlerhafte Konfigurationsdatei!");
    sheet.m_settings.uiLanguage = 1041;
    EXPECT_STREQ(LoadLangString(6011), "Configuration");
    sheet.m_settings.uiLanguage = 0xFFFF;
    EXPECT_STREQ(LoadLangString(6011), "");
    sheet.m_settings.uiLanguage = 1033;
    EXPECT_STREQ(LoadLangString(7001), "");
}

}  // namespace
