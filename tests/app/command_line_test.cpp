#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ParseCase {
    const char* line;
    int result;
    int kind;
    const char* site;
    const char* file;
    uint16_t mask;
    uint16_t timeout;
    int autoPlay;
};

TEST(ParseOptions, Table)
{
    const std::string name40(40, 'n');
    const std::string site40 = "-s \"" + name40 + "\"";
    const ParseCase cases[] = {
        {"", 0, -1, "", "", 0, 0, 0},
        {"-x", 0, -1, "", "", 0, 0, 0},
        {"-s \"dvr#1\" -c 0x00F0 -t 30", 1, 0, "dvr#1", "", 0x00F0, 30, 0},
        {"-f \"c:\\dvr#1.qv2\" -c 0x00F0 -a", 3, 2, "", "c:\\dvr#1.qv2", 0x00F0, 0, 1},
        // Options without a target count for nothing.
        {"-c 0x00F0 -t 30", 0, -1, "", "", 0, 0, 0},
        {"-a", 0, -1, "", "", 0, 0, 0},
        // Both targets: both names are stored and the site wins.
        {"-f \"a.qv1\" -s \"site\"", 1, 0, "site", "a.qv1", 0, 0, 0},
        // A quoted path from the shell is a file; an unquoted one is not.
        {"\"C:\\rec\\one.qv2\"", 3, 2, "", "C:\\rec\\one.qv2", 0, 0, 0},
        {"C:\\rec\\one.qv2", 0, -1, "", "", 0, 0, 0},
        // Without the closing quote the option is ignored.
        {"-s \"open -c 0x1", 0, -1, "", "", 0, 0, 0},
        // Low 16 bits of the time-out and the mask.
        {"-s \"x\" -t 70000", 1, 0, "x", "", 0, 4464, 0},
        {"-s \"x\" -c 0x1FFFF", 1, 0, "x", "", 0xFFFF, 0, 0},
        {"-s \"x\" -c 0x00f0", 1, 0, "x", "", 0x00F0, 0, 0},
        // Garbage values read as far as they go.
        {"-s \"x\" -c 0xZZ -t abc", 1, 0, "x", "", 0, 0, 0},
        // A name holding option text is cut out before the later searches.
        {"-s \"-t 5 -a \" -c 0x3", 1, 0, "-t 5 -a ", "", 0x0003, 0, 0},
        // -a at the very end is found thanks to the appended space.
        {"-s \"x\" -a", 1, 0, "x", "", 0, 0, 1},
        {"-s \"\"", 1, 0, "", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CommandLineOptions o = {};
        EXPECT_EQ(ParseOptions(c.line, &o), c.result);
        EXPECT_EQ(o.nKind, c.kind);
        EXPECT_STREQ(o.szSite, c.site);
        EXPECT_STREQ(o.szFile, c.file);
        EXPECT_EQ(o.wChannelMask, c.mask);
        EXPECT_EQ(o.wTimeout, c.timeout);
        EXPECT_EQ(o.bAutoPlay, c.autoPlay);
    }

    CommandLineOptions o = {};
    EXPECT_EQ(ParseOptions(site40 + " -t 9", &o), 1);
    EXPECT_EQ(std::string(o.szSite), name40.substr(0, 31));
    EXPECT_EQ(o.wTimeout, 9);  // the rest of the long name was cut out with the option

    const std::string longFile = "-f \"" + std::string(300, 'f') + "\"";
    o = {};
    EXPECT_EQ(ParseOptions(longFile, &o), 3);
    EXPECT_EQ(std::strlen(o.szFile), 255u);
}

TEST(HelpSwitch, Table)
{
    const struct {
        const char* line;
        bool help;
    } cases[] = {
        {"Ovrin.exe /?", true},
        {"Ovrin.exe -?", true},
        {"Ovrin.exe /h", true},
        {"Ovrin.exe -h", true},
        {"Ovrin.exe -H", false},  // case-sensitive
        {"Ovrin.exe -x", false},
        {"Ovrin.exe", false},
        {"Ovrin.exe -s \"x\"/?", false},  // needs the space before it
        // The whole line is searched, program path included.
        {"\"C:\\my -home\\Ovrin.exe\"", true},
        {"\"C:\\Program Files\\Ovrin.exe\" -s \"a\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasHelpSwitch(c.line), c.help) << c.line;
    EXPECT_FALSE(HasHelpSwitch(nullptr));
}

TEST(HelpSwitch, UsageText)
{
    EXPECT_EQ(std::string(kUsageText),
              "[Options]\n-s : select the site(\"\")\n-f : select the full filename(\"\")\n"
              "-c : select channels(hexa-decimal)\n-t : timeout(seconds)\n-a : auto playback\n\n[Examples]\n"
              ">Ovrin25.exe -s \"dvr#1\" -c 0x00F0 -t 30\n>Ovrin25.exe -f \"c:\\dvr#1.qv2\" -c 0x00F0 -a");
}

TEST(FileTypes, OpenCommandQuotesPathAndDocument)
{
    const std::string cmd = FileTypeOpenCommand("C:\\Program Files\\Ovrin\\Ovrin.exe");
    EXPECT_EQ(cmd, "\"C:\\Program Files\\Ovrin\\Ovrin.exe\" \"%1\"");
    // What the shell then passes after the program name must parse as a file.
    CommandLineOptions o = {};
    EXPECT_EQ(ParseOptions("\"D:\\rec 1\\a.qv2\"", &o), 3);
    EXPECT_STREQ(o.szFile, "D:\\rec 1\\a.qv2");
}

TEST(ReceiveMessage, Table)
{
    const struct {
        uintptr_t w;
        intptr_t l;
        uint16_t present;
        int channel;
    } cases[] = {
        {1225, 3, 0x0008, 3},   {1225, 3, 0x0000, -1},  {1225, 3, 0xFFF7, -1},
        {1226, 3, 0xFFFF, -1},  {1225, 0, 0x0001, 0},   {1225, 15, 0x8000, 15},
        {1225, 16, 0xFFFF, -1}, {1225, -1, 0xFFFF, -1}, {1225, static_cast<intptr_t>(0x100000003LL), 0xFFFF, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiveMessageChannel(c.w, c.l, c.present), c.channel) << c.w << " " << c.l;
}

TEST(WindowsVersion, Table)
{
    const struct {
        VersionPlatform platform;
        uint32_t major, minor;
        const char* sp;
        bool atLeast;
    } cases[] = {
        {PLATFORM_NT, 5, 0, "", true},
        {PLATFORM_NT, 4, 0, "Service Pack 6", false},
        {PLATFORM_NT, 6, 1, "Service Pack 1", true},
        {PLATFORM_NT, 10, 0, nullptr, true},
        {PLATFORM_WIN9X, 4, 90, "", false},
        {PLATFORM_OTHER, 10, 0, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionAtLeast(c.platform, c.major, c.minor, c.sp, 9, 0, 5, 0, 0), c.atLeast) << c.major;
    // Equal NT versions are decided by the service pack.
    EXPECT_TRUE(VersionAtLeast(PLATFORM_NT, 5, 1, "Service Pack 2", 9, 0, 5, 1, 2));
    EXPECT_FALSE(VersionAtLeast(PLATFORM_NT, 5, 1, "Service Pack 1", 9, 0, 5, 1, 2));
    EXPECT_FALSE(VersionAtLeast(PLATFORM_NT, 5, 1, "", 9, 0, 5, 1, 2));
    EXPECT_TRUE(VersionAtLeast(PLATFORM_WIN9X, 9, 0, "", 9, 0, 5, 0, 0));
}

}  // namespace
