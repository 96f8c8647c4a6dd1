// recinfo: prints a recording file's index summary and its signature verdict for a key code.
//   recinfo FILE [--key-code XX-XX-XX] [--fixed-text TEXT]
// Exit status: 0 every signature matches, 1 a signature differs, 2 not a recording (or unreadable), 64 usage.
#include "recordings/Cryption.h"
#include "recordings/RecordIndex.h"
#include "recordings/SignatureSettings.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Reads a recording's index, prints a summary of it and then checks the signatures against a key
// code. Arguments come first, since the key code and fixed text must be in place before
// verification. The last block is then located and the index loaded from it; one pass over the
// entries gathers the counts. The file stays open until VerifyFile has finished, as it needs both
// the index and the data.
int Usage()
{
    std::fprintf(stderr, "usage: recinfo FILE [--key-code XX-XX-XX] [--fixed-text TEXT]\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    std::string keyCode = recsig::DefaultKeyCode();
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--key-code") && i + 1 < argc) {
            keyCode = argv[++i];
        } else if (!std::strcmp(argv[i], "--fixed-text") && i + 1 < argc) {
            if (!recsig::SetFixedText(argv[++i])) {
                std::fprintf(stderr, "recinfo: the fixed text must have 20 characters\n");
                return Usage();
            }
        } else if (argv[i][0] == '-' || path) {
            // An option given last without its value also ends up here, as does a second path.
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (!path)
        return Usage();

    std::printf("file: %s\n", path);
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::printf("not a recording: cannot open the file\n");
        return 2;
    }
    CRecordIndex index;
    const uint32_t last = index.FindLastBlock(file);
    // An offset of 0 means that no block was found, so Load is not attempted.
    if (last == 0 || !index.Load(file, last)) {
        std::printf("not a recording\n");
        std::fclose(file);
        return 2;
    }

    const int n = index.m_nEntryCount;
    int blocks = 0, keyFrames = 0, previousEnd = -1;
    std::map<int, std::pair<int, int>> perChannel;  // frames, key frames
    for (int i = 0; i < n; ++i) {
        const IndexEntry& e = index.m_pEntries[i];
        if (CRecordIndex::IsBlockEnd(e)) {
            ++blocks;
            // The final entry is left out, so previousEnd stays at the end of the block before the
            // last, or at -1 if there is only one.
            if (i < n - 1)
                previousEnd = i;
            continue;
        }
        auto& c = perChannel[e.channel];
        ++c.first;
        if (e.flags & recfmt::kKeyFrame) {
            ++c.second;
            ++keyFrames;
        }
    }
    // With 10 entries and block ends at 4 and 9, previousEnd is 4 and the last block holds 10 - 1
    // - 4 = 5 entries, its end entry included. With a single block, -1 gives all 10.
    const uint32_t lastBlockEnd = last + recfmt::BlockSize(uint32_t(n - 1 - previousEnd));
    std::printf("length: %u\n", index.m_nFileLength);
    std::printf("blocks: %d\n", blocks);
    std::printf("entries: %d (%d frames)\n", n, n - blocks);
    std::printf("key frames: %d\n", keyFrames);
    std::printf("channel mask: 0x%04X\n", index.GetChannelMask());
    for (const auto& [channel, counts] : perChannel)
        std::printf("channel %d: %d frames, %d key frames\n", channel, counts.first, counts.second);
    // Bytes that follow the last block and are therefore not covered by the index.
    std::printf("partial segment: %u\n", index.m_nFileLength - lastBlockEnd);

    CCryption check;
    // Stays -1 unless VerifyFile names a block end entry, which separates a differing signature
    // from a file that could not be read.
    int failed = -1;
    const bool original = check.VerifyFile(index, file, keyCode, {}, &failed);
    std::fclose(file);
    if (original)
        std::printf("signature: original (key code %s)\n", keyCode.c_str());
    else if (failed >= 0)
        std::printf("signature: modified (block end entry %d differs for key code %s)\n", failed, keyCode.c_str());
    else
        std::printf("signature: modified (the file could not be read as its index describes)\n");
    return original ? 0 : 1;
}
