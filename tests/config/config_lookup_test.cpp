/*
 * Checks how site and group names are compared and how a group's entries are edited in place. The
 * records are built in memory with the shared helpers, so no file or sheet is involved. The second
 * case runs a replacement and then a removal on one group, so the removal's count depends on the
 * replacement before it.
 */
#include "config/ConfigLookup.h"

#include <gtest/gtest.h>

#include <string>

#include "config_test_util.h"

namespace {

using namespace config_test;

TEST(ConfigLookup, NamesCompareOverAtMost32Bytes)
{
    SiteRecord s = Site("Main Gate", 1);
    EXPECT_TRUE(SiteNameEquals(s, "Main Gate"));
    EXPECT_FALSE(SiteNameEquals(s, "Main Gat"));
    EXPECT_FALSE(SiteNameEquals(s, "Main Gate2"));
    EXPECT_FALSE(SiteNameEquals(s, "main gate"));
    EXPECT_FALSE(SiteNameEquals(s, nullptr));

    // A 31-character stored name equals a longer text only if the text's 32nd byte is its terminator.
    const std::string n31(31, 'n');
    SiteRecord l = Site(n31.c_str(), 2);
    EXPECT_TRUE(SiteNameEquals(l, n31.c_str()));
    EXPECT_FALSE(SiteNameEquals(l, (n31 + "x").c_str()));

    GroupRecord g = Group("Lobby", {});
    EXPECT_TRUE(GroupNameEquals(g, "Lobby"));
    EXPECT_FALSE(GroupNameEquals(g, "Lobby "));
}

TEST(ConfigLookup, RemoveAndReplaceSiteInGroup)
{
    GroupRecord g = Group("G", {{7, 5}, {8, 1}, {7, 0xFFFF}, {7, 15}});
    // Marks a reserved byte, so that the check after the removal shows that emptying an entry
    // leaves its reserved bytes alone.
    g.entries[0].reserved[5] = 0x42;
    EXPECT_EQ(ReplaceSiteInGroup(&g, 7, 9), 3);
    EXPECT_EQ(Entry(g, 0), (std::pair<uint32_t, int>{9, 5}));
    EXPECT_EQ(Entry(g, 2), (std::pair<uint32_t, int>{9, 0xFFFF}));
    EXPECT_EQ(Entry(g, 3), (std::pair<uint32_t, int>{9, 15}));
    EXPECT_EQ(Entry(g, 1), (std::pair<uint32_t, int>{8, 1}));

    // The three entries changed from 7 to 9 are found again, whatever their channel.
    EXPECT_EQ(RemoveSiteFromGroup(&g, 9), 3);
    EXPECT_EQ(Entry(g, 0), (std::pair<uint32_t, int>{0, 0xFFFF}));
    EXPECT_EQ(g.entries[0].reserved[5], 0x42);
    EXPECT_EQ(Entry(g, 1), (std::pair<uint32_t, int>{8, 1}));
    EXPECT_EQ(RemoveSiteFromGroup(&g, 9), 0);
}

}  // namespace
