// The remote recording list as the File Information dialog's tree shows it: years, days under them and one leaf
// per recording, in list order. Built without a window so the grouping and the texts can be checked alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FileTreeNode {
    enum Kind { YEAR, DAY, LEAF } kind;
    std::string text;
    int parent;  // index of the parent node, -1 at the root
    int record;  // the leaf's record index; -1 for years and days
};

// records: count records of recordBytes (48) each, sorted by file name.
std::vector<FileTreeNode> BuildFileTree(const uint8_t* records, int32_t count, uint32_t recordBytes);

// A leaf's text: bytes 16-34 with the 10th character as "~", four blanks, then bytes 37-42 when byte 42 is "B",
// otherwise "Record".
std::string FileTreeLeafText(const uint8_t* record);

// The record whose leaf starts out selected: the list's selected index when it names a record, else the last.
int32_t FileTreeInitialRecord(int32_t count, int32_t selected);
