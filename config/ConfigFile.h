// The configuration file "Ovrin2.cfg": a 64-byte header block, then runs of blocks each behind a plain 4-byte
// record header, every block enciphered with one RC4 keystream over the file keyed with the machine key.
// Portable: the caller supplies the key bytes and the path; the Windows store adds the registry key and the
// message box.
#pragma once
#include "config/ConfigRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Marks a file as ours; exactly 32 printable characters, no terminator stored.
inline constexpr char kConfigFileIdent[33] = "Ovrin Configuration File Ver 2.0";
static_assert(sizeof(kConfigFileIdent) == 33, "identification text is 32 characters");

inline constexpr size_t kConfigHeaderBlockSize = 64;
inline constexpr int kConfigMaxKeyLength = 32;

// What a reading pass produced.
struct ConfigContents {
    SystemSettings settings{};
    std::vector<SiteRecord> sites;
    std::vector<GroupRecord> groups;
    // The reading took in every byte as the writer lays a file out: only known record types, no block cut short,
    // and an end mark that closes the file. A file read otherwise holds what the contents do not.
    bool readWhole = false;
};

enum ConfigStatus : int {
    CONFIG_OK = 0,
    CONFIG_NO_FILE = 1,         // reading: no file to read (first start); the contents stay empty
    CONFIG_INCORRECT_FILE = 2,  // reading: not this program's file for this key; the contents stay empty
    CONFIG_BAD_KEY = 3,         // key length outside 1..32
    CONFIG_OPEN_FAILED = 4,     // writing: the new file could not be created; the old one stays
    CONFIG_WRITE_FAILED = 5,    // writing: the new file could not be written whole; the old one stays
    CONFIG_REPLACE_FAILED = 6,  // writing: the new file could not take the old one's place; the old one stays
    CONFIG_KEEP_FAILED = 7,     // keeping aside: the file could not be moved to a free name; it stays
};

// Called once when the header block does not match (wrong key, another program's file, shorter than 64 bytes).
using ConfigIncorrectFileFn = void (*)(void* context);

// Moves the complete new file over the old one. Returns true on success.
using ConfigReplaceFileFn = bool (*)(const char* newPath, const char* path);

// Reads the file at path into *out (emptied first). A file that ends early keeps what was read whole; fields
// are made safe on load (texts terminated within their fields, group entries that name no site read so far or
// carry a channel above 15 become empty). Returns CONFIG_OK, CONFIG_NO_FILE, CONFIG_INCORRECT_FILE or
// CONFIG_BAD_KEY.
int ConfigReadFile(const char* path, const uint8_t* key, int keyLength, ConfigContents* out,
                   ConfigIncorrectFileFn onIncorrect, void* context);

// The same reading rules over bytes in memory.
int ConfigReadBytes(const uint8_t* data, size_t size, const uint8_t* key, int keyLength, ConfigContents* out,
                    ConfigIncorrectFileFn onIncorrect, void* context);

// The file image of a store: header block, settings, the sites and then the groups in the order given, end mark.
// Records are enciphered in copies. Returns an empty image for a bad key.
std::vector<uint8_t> ConfigEncode(const uint8_t* key, int keyLength, const SystemSettings& settings,
                                  std::span<const SiteRecord* const> sites, std::span<const GroupRecord* const> groups);

// Writes the image to path + ".new" and only when that is complete on disk moves it over path, so a failed write
// leaves the old file as it was. replace may be null: then std::filesystem::rename does the move.
int ConfigWriteFile(const char* path, const uint8_t* key, int keyLength, const SystemSettings& settings,
                    std::span<const SiteRecord* const> sites, std::span<const GroupRecord* const> groups,
                    ConfigReplaceFileFn replace = nullptr);

// Moves a file without replacing anything: 0 moved, 1 the new name is taken, 2 there is no file to move, 3 failed.
using ConfigMoveFileFn = int (*)(const char* path, const char* newPath);

// Keeps a file the store could not read whole out of the next write's way: moves it to path + ".bad", or to
// ".bad2", ".bad3" ... up to ".bad99" when the names before are taken, so an earlier kept copy is never
// replaced. Returns CONFIG_OK (keptAs, when given, is the name used), CONFIG_NO_FILE or CONFIG_KEEP_FAILED.
// move may be null: then a portable move is used.
int ConfigKeepAside(const char* path, std::string* keptAs = nullptr, ConfigMoveFileFn move = nullptr);

// Terminates every text of a record within its field and empties group entries whose channel is out of range.
void ConfigSanitizeSite(SiteRecord* site);
void ConfigSanitizeGroup(GroupRecord* group);
