// The File Information tree built from a recorder's sorted list: its years, days and leaves, and which leaf
// starts out selected.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recordings/FileTreeModel.h"

namespace {

// A 48-byte record: name (16), time range (16-34), label (37-42, "B" at 42 for a labelled one).
std::vector<uint8_t> Record(const char* name, const char* range, const char* label = nullptr)
{
    // The name is zero-padded to 16 bytes and the rest starts as blanks, so a 14-digit time leaves
    // bytes 14 and 15 zero. The copies below take 19 bytes of range and 6 of label whatever is
    // passed, so callers must supply at least that much.
    std::vector<uint8_t> r(48, ' ');
    std::memset(r.data(), 0, 16);
    std::memcpy(r.data(), name, std::strlen(name));
    std::memcpy(r.data() + 16, range, 19);
    if (label)
        std::memcpy(r.data() + 37, label, 6);
    r[44] = 0;
    return r;
}

// Joins the records without gaps, so record i starts at byte 48 * i, which is the stride the tests
// pass to BuildFileTree.
std::vector<uint8_t> List(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> all;
    for (const auto& r : records)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

// One line per node: depth in blanks, the text, and the record of a leaf.
std::vector<std::string> Outline(const std::vector<FileTreeNode>& nodes)
{
    std::vector<std::string> out;
    for (const FileTreeNode& n : nodes) {
        int depth = 0;
        // Climbs the parent links until -1, so a year has depth 0, a day 1 and a leaf under a day
        // 2.
        for (int p = n.parent; p >= 0; p = nodes[size_t(p)].parent)
            ++depth;
        std::string line(size_t(depth), ' ');
        line += n.text;
        if (n.kind == FileTreeNode::LEAF)
            line += " #" + std::to_string(n.record);
        else
            EXPECT_EQ(n.record, -1) << "years and days carry no record";
        out.push_back(line);
    }
    return out;
}

// A leaf's text swaps the range's dash for a tilde, then adds four blanks and the label, or
// "Record" when there is none.
TEST(FileTree, YearsDaysAndLeavesInListOrder)
{
    const auto list = List({
        Record("20251231230000", "23:00:00 - 23:59:59"),
        Record("20260101000000", "00:00:00 - 00:59:59", "AlarmB"),
        Record("20260101070000", "07:00:00 - 07:59:59", "Door B"),
        Record("20260102080000", "08:00:00 - 08:59:59"),
        Record("20270102080000", "08:00:00 - 08:59:59"),
    });
    auto nodes = BuildFileTree(list.data(), 5, 48);
    EXPECT_EQ(Outline(nodes), (std::vector<std::string>{
                                  "2025",
                                  " 12-31",
                                  "  23:00:00 ~ 23:59:59    Record #0",
                                  "2026",
                                  " 01-01",
                                  "  00:00:00 ~ 00:59:59    AlarmB #1",
                                  "  07:00:00 ~ 07:59:59    Door B #2",
                                  " 01-02",
                                  "  08:00:00 ~ 08:59:59    Record #3",
                                  "2027",
                                  " 01-02",
                                  "  08:00:00 ~ 08:59:59    Record #4",
                              }))
        << "a new year starts its own node even on the same month and day";

    // The label only counts when byte 42 is "B".
    std::vector<uint8_t> unlabelled(list);
    // Byte 42 of the second record. Its leaf is node 5, after 2025, 12-31, the first leaf, 2026
    // and 01-01.
    unlabelled[48 + 42] = ' ';
    EXPECT_EQ(BuildFileTree(unlabelled.data(), 5, 48)[5].text, "00:00:00 ~ 00:59:59    Record") << "byte 42 is not B";
}

TEST(FileTree, EmptyListAndZeroBytes)
{
    EXPECT_TRUE(BuildFileTree(nullptr, 0, 48).empty());
    // A name of four digits leaves the month and day bytes zero, and the day node must show blanks
    // in their place.
    auto r = Record("2026", "00:00:00 - 00:59:59");
    r[16 + 3] = 0;  // a zero inside the range would cut the item's text
    auto nodes = BuildFileTree(r.data(), 1, 48);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].text, "2026");
    EXPECT_EQ(nodes[1].text, "  -  ") << "month and day of zero bytes";
    // 19 characters of range, 4 blanks and the 6 of "Record" make 29, so the zero at byte 19
    // shortened nothing.
    EXPECT_EQ(nodes[2].text.size(), 19u + 4 + 6);
}

TEST(FileTree, InitialSelection)
{
    struct Case {
        int32_t count, selected, initial;
    };
    // A selection of -1, or one equal to the count, falls back to the last record (4 of 5). An
    // empty list has nothing to select and gives -1.
    for (const Case c : {Case{5, -1, 4}, Case{5, 2, 2}, Case{5, 5, 4}, Case{0, -1, -1}, Case{1, 0, 0}})
        EXPECT_EQ(FileTreeInitialRecord(c.count, c.selected), c.initial) << c.count << " " << c.selected;
}

}  // namespace
