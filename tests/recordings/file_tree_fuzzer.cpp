// A recorder's file list (records of 44 or 48 bytes, in whatever order and with whatever bytes it sends) as the File
// Information dialog's tree: years, days under them, one leaf per record. Beyond not reading past the records:
// every node hangs under an earlier one of the right kind, every record is one leaf, in order, and the first
// selection names a record.
//
// Input: one byte (bit 0: 44-byte records), a selected index byte, then the records.
#include "recordings/FileTreeModel.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t recordBytes = (data[0] & 1) ? 44 : 48;
    const int32_t selected = int32_t(int8_t(data[1]));
    const int32_t count = int32_t((size - 2) / recordBytes);
    const std::vector<uint8_t> records(data + 2, data + 2 + size_t(count) * recordBytes);
    const std::vector<FileTreeNode> nodes = BuildFileTree(records.data(), count, recordBytes);
    int32_t leaves = 0, days = 0;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const FileTreeNode& n = nodes[k];
        switch (n.kind) {
        case FileTreeNode::YEAR:
            Check(n.parent == -1 && n.record == -1);
            break;
        case FileTreeNode::DAY:
            Check(n.parent >= 0 && size_t(n.parent) < k && nodes[size_t(n.parent)].kind == FileTreeNode::YEAR);
            ++days;
            break;
        case FileTreeNode::LEAF:
            // Records before the first day node (their first 8 bytes are zero, as the key starts) sit at the root.
            Check((n.parent == -1 && !days) ||
                  (n.parent >= 0 && size_t(n.parent) < k && nodes[size_t(n.parent)].kind == FileTreeNode::DAY));
            Check(n.record == leaves++);
            break;
        }
    }
    Check(leaves == count);
    const int32_t first = FileTreeInitialRecord(count, selected);
    Check(count == 0 ? first == -1 : first >= 0 && first < count);
    return 0;
}
