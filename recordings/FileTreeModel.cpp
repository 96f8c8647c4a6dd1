/*
 * Turns the flat record list into tree nodes in one pass, opening a year or day node when the date
 * at the start of a record changes.
 */
#include "recordings/FileTreeModel.h"

#include <cstring>

namespace {
std::string Text(const uint8_t* p, size_t n)
{
    std::string s(reinterpret_cast<const char*>(p), n);
    // A recorder's zero bytes would cut the item text short; they show as blanks.
    for (char& c : s)
        if (c == '\0')
            c = ' ';
    return s;
}
}  // namespace

std::string FileTreeLeafText(const uint8_t* record)
{
    std::string range = Text(record + 16, 19);
    range[9] = '~';
    const std::string label = record[42] == 'B' ? Text(record + 37, 6) : std::string("Record");
    return range + "    " + label;
}

std::vector<FileTreeNode> BuildFileTree(const uint8_t* records, int32_t count, uint32_t recordBytes)
{
    std::vector<FileTreeNode> nodes;
    uint8_t previous[8] = {};
    int year = -1, day = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * recordBytes;
        // Only neighbours are compared, so the records must be sorted; a date that came back later
        // would get a second node. The dates 20240105, 20240105 and 20240106 give year 2024 with
        // "01-05" holding two leaves and "01-06" one.
        if (std::memcmp(r, previous, 8) != 0) {
            if (year < 0 || std::memcmp(r, previous, 4) != 0) {
                nodes.push_back({FileTreeNode::YEAR, Text(r, 4), -1, -1});
                year = int(nodes.size()) - 1;
            }
            nodes.push_back({FileTreeNode::DAY, Text(r + 4, 2) + "-" + Text(r + 6, 2), year, -1});
            day = int(nodes.size()) - 1;
            std::memcpy(previous, r, 8);
        }
        nodes.push_back({FileTreeNode::LEAF, FileTreeLeafText(r), day, i});
    }
    return nodes;
}

int32_t FileTreeInitialRecord(int32_t count, int32_t selected)
{
    if (count <= 0)
        return -1;
    // With 5 records, a selection of 7 or -1 gives 4. An empty list gave -1 above, which matches
    // no leaf.
    return selected >= 0 && selected < count ? selected : count - 1;
}
