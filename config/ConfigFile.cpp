/*
 * Turns the settings, sites and groups into one enciphered byte image and back, and swaps that
 * image in for the old file only once it is complete. Both readers wrap their input in a
 * ByteSource and hand it to Parse, while ConfigEncode builds what Parse expects. One RC4State runs
 * through all blocks in file order on both sides, so a change to the order or size of blocks must
 * be made in both. Damage behind a matching header block is not an error: Parse keeps what it got
 * and leaves readWhole false, and ConfigKeepAside can then move the file away before
 * ConfigWriteFile replaces it.
 */
#include "config/ConfigFile.h"

#include "recordings/RC4.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Where the reader takes its bytes from: a file or a buffer. Read returns how many bytes it gave (fewer only at
// the end).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(uint8_t* buffer, size_t n) = 0;
};

// Borrows an open FILE; whoever opened it closes it after the last Read.
class FileSource final : public ByteSource {
public:
    explicit FileSource(FILE* file) : m_file(file) {}
    size_t Read(uint8_t* buffer, size_t n) override
    {
        size_t done = 0;
        while (done < n) {
            size_t got = std::fread(buffer + done, 1, n - done, m_file);
            // Zero bytes means end of file or a read error. Both look like the end to the caller,
            // which then treats the record as cut short.
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

private:
    FILE* m_file;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Read(uint8_t* buffer, size_t n) override
    {
        // m_pos never passes m_size, so the subtraction cannot wrap, and at the end it gives 0.
        size_t got = std::min(n, m_size - m_pos);
        // With no bytes left m_data may be null, and memcpy must not get a null pointer even for a
        // length of 0.
        if (got)
            std::memcpy(buffer, m_data + m_pos, got);
        m_pos += got;
        return got;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Checked before any RC4KeySetup, so a null key or a length such as 0 or 33 never reaches the
// cipher.
bool KeyUsable(const uint8_t* key, int keyLength) { return key && keyLength >= 1 && keyLength <= kConfigMaxKeyLength; }

void ExpectedHeaderBlock(uint8_t block[kConfigHeaderBlockSize])
{
    // The identification text fills only the first 32 of the 64 bytes. The rest must be zero, as
    // Parse compares the whole block.
    std::memset(block, 0, kConfigHeaderBlockSize);
    std::memcpy(block, kConfigFileIdent, 32);
}

void ClearEntry(GroupChannelEntry* e)
{
    // The entry's reserved bytes stay as they were.
    e->siteAddress = 0;
    e->channel = CHANNEL_NONE;
}

// The reader's side of PutBlock: one enciphered record; false, with the record untouched, when the bytes end
// inside it.
template <typename Record>
bool TakeBlock(ByteSource& src, RC4State* rc4, Record* record)
{
    uint8_t block[sizeof(Record)];
    // The block is read whole before the cipher runs, so a cut record neither moves the keystream
    // on nor reaches the caller.
    if (src.Read(block, sizeof block) < sizeof block)
        return false;
    // RC4 XORs with its keystream, so the call that enciphers in PutBlock deciphers here.
    RC4Crypt(rc4, block, sizeof block);
    std::memcpy(record, block, sizeof block);
    return true;
}

// Appends to the lists in *out, so the caller must pass it in empty. Only the header block decides
// the status; all later trouble shows in readWhole alone.
int Parse(ByteSource& src, const uint8_t* key, int keyLength, ConfigContents* out)
{
    RC4State rc4;
    RC4KeySetup(&rc4, key, keyLength);

    uint8_t header[kConfigHeaderBlockSize];
    uint8_t expected[kConfigHeaderBlockSize];
    size_t got = src.Read(header, sizeof header);
    ExpectedHeaderBlock(expected);
    // The expected block is enciphered and compared with the raw bytes. This also moves the
    // keystream on by 64 bytes, to where the first record's block begins.
    RC4Crypt(&rc4, expected, sizeof expected);
    if (got < sizeof header || std::memcmp(header, expected, sizeof header) != 0)
        return CONFIG_INCORRECT_FILE;

    // Addresses of the sites read so far: group entries may name only those. A set keeps a large file from
    // costing sites x groups comparisons.
    std::unordered_set<uint32_t> addresses;
    bool whole = true;
    for (;;) {
        uint8_t rh[sizeof(ConfigRecordHeader)];
        const size_t got = src.Read(rh, sizeof rh);
        if (got < sizeof rh) {
            // No end mark: the file's end ends the reading.
            whole = false;
            break;
        }
        ConfigRecordHeader h;
        std::memcpy(&h, rh, sizeof h);
        if (h.type == CONFIG_RECORD_SETTINGS) {
            // A count of 0 has no block behind it. Taking one would swallow the next header and
            // put the keystream out of step.
            if (h.count == 0)
                continue;
            if (!TakeBlock(src, &rc4, &out->settings)) {
                whole = false;
                break;
            }
        } else if (h.type == CONFIG_RECORD_SITES) {
            // A break inside the for loop ends only that loop, so the flag carries the news out to
            // the record loop. If the bytes end in the third of three sites, the first two stay in
            // the list.
            bool cut = false;
            for (unsigned k = 0; k < h.count; ++k) {
                SiteRecord site;
                if (!TakeBlock(src, &rc4, &site)) {
                    cut = true;
                    break;
                }
                ConfigSanitizeSite(&site);
                out->sites.push_back(site);
                // Filled as sites arrive, so a group standing before its sites in the file would
                // lose its entries.
                addresses.insert(site.address);
            }
            if (cut) {
                whole = false;
                break;
            }
        } else if (h.type == CONFIG_RECORD_GROUPS) {
            bool cut = false;
            for (unsigned k = 0; k < h.count; ++k) {
                GroupRecord group;
                if (!TakeBlock(src, &rc4, &group)) {
                    cut = true;
                    break;
                }
                ConfigSanitizeGroup(&group);
                for (GroupChannelEntry& e : group.entries) {
                    GroupChannelEntry entry;
                    std::memcpy(&entry, &e, sizeof entry);
                    // An unused entry with address 0 normally lands here too and comes out as {0,
                    // CHANNEL_NONE}, whatever channel it carried.
                    if (addresses.count(entry.siteAddress) == 0) {
                        ClearEntry(&entry);
                        std::memcpy(&e, &entry, sizeof entry);
                    }
                }
                out->groups.push_back(group);
            }
            if (cut) {
                whole = false;
                break;
            }
        } else if (h.type == CONFIG_RECORD_END) {
            if (h.count == 0) {
                uint8_t after;
                // Tries for one byte behind the end mark: a single extra byte is enough to make
                // the file count as not read whole, though its contents are kept.
                if (src.Read(&after, 1) != 0)
                    whole = false;
                break;
            }
            // An end mark with a count is not an end; the next header follows at once.
            whole = false;
        } else {
            // Any other type carries nothing: the next 4 bytes are the next header.
            whole = false;
        }
    }
    out->readWhole = whole;
    return CONFIG_OK;
}

// Headers go out plain and leave the RC4State alone, just as Parse reads them without deciphering.
void PutHeader(std::vector<uint8_t>& image, uint16_t type, uint16_t count)
{
    ConfigRecordHeader h{type, count};
    uint8_t raw[sizeof h];
    std::memcpy(raw, &h, sizeof h);
    image.insert(image.end(), raw, raw + sizeof raw);
}

// Enciphers a copy, so the caller's record stays readable. Each call uses up sizeof(Record)
// keystream bytes, which makes the order of calls part of the file format.
template <typename Record>
void PutBlock(std::vector<uint8_t>& image, RC4State* rc4, const Record& record)
{
    uint8_t block[sizeof(Record)];
    std::memcpy(block, &record, sizeof block);
    RC4Crypt(rc4, block, sizeof block);
    image.insert(image.end(), block, block + sizeof block);
}

// A u16 count holds at most 65,535 blocks; a longer list goes out as several runs of the same type, which the
// reader appends in order, instead of a count that wraps and misframes the rest of the file.
template <typename Record>
void PutRuns(std::vector<uint8_t>& image, RC4State* rc4, uint16_t type, std::span<const Record* const> records)
{
    size_t pos = 0;
    // The body runs once even for an empty list, giving a header with count 0 that the reader
    // steps over. A list of 70,000 records goes out as runs of 65,535 and 4,465.
    do {
        size_t n = std::min<size_t>(records.size() - pos, 0xFFFF);
        PutHeader(image, type, static_cast<uint16_t>(n));
        for (size_t k = 0; k < n; ++k)
            PutBlock(image, rc4, *records[pos + k]);
        pos += n;
    } while (pos < records.size());
}

// A rejected file leaves no half-read contents behind, and the caller hears of it.
int Reported(int status, ConfigContents* out, ConfigIncorrectFileFn onIncorrect, void* context)
{
    if (status != CONFIG_OK) {
        *out = ConfigContents{};
        if (onIncorrect)
            onIncorrect(context);
    }
    return status;
}

int PortableMove(const char* path, const char* newPath)
{
    std::error_code ec;
    // std::filesystem::rename would replace an existing file, hence the test first. If the test
    // itself fails, the name counts as taken rather than risk what may be there.
    if (std::filesystem::exists(std::filesystem::path(newPath), ec) || ec)
        return 1;
    if (!std::filesystem::exists(std::filesystem::path(path), ec))
        return ec ? 3 : 2;
    std::filesystem::rename(std::filesystem::path(path), std::filesystem::path(newPath), ec);
    return ec ? 3 : 0;
}

bool RenameReplace(const char* newPath, const char* path)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(newPath), std::filesystem::path(path), ec);
    return !ec;
}

}  // namespace

void ConfigSanitizeSite(SiteRecord* site)
{
    site->name[sizeof site->name - 1] = 0;
    site->userId[sizeof site->userId - 1] = 0;
    site->password[sizeof site->password - 1] = 0;
}

void ConfigSanitizeGroup(GroupRecord* group)
{
    group->name[sizeof group->name - 1] = 0;
    for (GroupChannelEntry& e : group->entries) {
        GroupChannelEntry entry;
        std::memcpy(&entry, &e, sizeof entry);
        // Channels 16 to 65,534 empty the entry, while 65,535 is CHANNEL_NONE and leaves the
        // address in place. Whether the address belongs to a site is checked in Parse, which knows
        // the sites.
        if (entry.channel > 15 && entry.channel != CHANNEL_NONE) {
            ClearEntry(&entry);
            std::memcpy(&e, &entry, sizeof entry);
        }
    }
}

int ConfigReadBytes(const uint8_t* data, size_t size, const uint8_t* key, int keyLength, ConfigContents* out,
                    ConfigIncorrectFileFn onIncorrect, void* context)
{
    *out = ConfigContents{};
    // A bad key returns without calling onIncorrect, as nothing has been compared yet.
    if (!KeyUsable(key, keyLength))
        return CONFIG_BAD_KEY;
    // Null data counts as zero bytes, which Parse rejects as CONFIG_INCORRECT_FILE for want of a
    // header block.
    MemorySource src(data, data ? size : 0);
    return Reported(Parse(src, key, keyLength, out), out, onIncorrect, context);
}

int ConfigReadFile(const char* path, const uint8_t* key, int keyLength, ConfigContents* out,
                   ConfigIncorrectFileFn onIncorrect, void* context)
{
    *out = ConfigContents{};
    if (!KeyUsable(key, keyLength))
        return CONFIG_BAD_KEY;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return CONFIG_NO_FILE;
    FileSource src(file);
    int status = Parse(src, key, keyLength, out);
    // The file is closed before anyone is told, and is left as it is.
    std::fclose(file);
    return Reported(status, out, onIncorrect, context);
}

std::vector<uint8_t> ConfigEncode(const uint8_t* key, int keyLength, const SystemSettings& settings,
                                  std::span<const SiteRecord* const> sites, std::span<const GroupRecord* const> groups)
{
    std::vector<uint8_t> image;
    if (!KeyUsable(key, keyLength))
        return image;
    // 144 is the fixed part: the 64-byte header block, 4 + 64 for the settings, and three plain
    // headers of 4 for sites, groups and end mark. Ten sites and two groups make 144 + 640 + 512 =
    // 1,296 bytes.
    image.reserve(144 + 64 * sites.size() + 256 * groups.size());
    RC4State rc4;
    RC4KeySetup(&rc4, key, keyLength);

    uint8_t header[kConfigHeaderBlockSize];
    ExpectedHeaderBlock(header);
    RC4Crypt(&rc4, header, sizeof header);
    image.insert(image.end(), header, header + sizeof header);

    PutHeader(image, CONFIG_RECORD_SETTINGS, 1);
    PutBlock(image, &rc4, settings);
    // Sites must come before groups, because the reader empties group entries whose address it has
    // not met yet.
    PutRuns(image, &rc4, CONFIG_RECORD_SITES, sites);
    PutRuns(image, &rc4, CONFIG_RECORD_GROUPS, groups);
    PutHeader(image, CONFIG_RECORD_END, 0);
    return image;
}

int ConfigWriteFile(const char* path, const uint8_t* key, int keyLength, const SystemSettings& settings,
                    std::span<const SiteRecord* const> sites, std::span<const GroupRecord* const> groups,
                    ConfigReplaceFileFn replace)
{
    if (!KeyUsable(key, keyLength))
        return CONFIG_BAD_KEY;
    std::vector<uint8_t> image = ConfigEncode(key, keyLength, settings, sites, groups);
    const std::string newPath = std::string(path) + ".new";

    FILE* file = std::fopen(newPath.c_str(), "wb");
    if (!file)
        return CONFIG_OPEN_FAILED;
    bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // The call stands left of && so that it runs even after an earlier failure, while ok stays
    // false once it has become false. For fclose below this matters most, as the file must be
    // closed in every case.
    ok = (std::fflush(file) == 0) && ok;
    // On disk before it takes the old file's place.
#ifdef _WIN32
    ok = (_commit(_fileno(file)) == 0) && ok;
#else
    ok = (fsync(fileno(file)) == 0) && ok;
#endif
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        std::remove(newPath.c_str());
        return CONFIG_WRITE_FAILED;
    }
    // By now the file is closed, which Windows normally needs before it lets a file be moved. If
    // the move fails, the new file is removed and the old one stays in use.
    if (!(replace ? replace : RenameReplace)(newPath.c_str(), path)) {
        std::remove(newPath.c_str());
        return CONFIG_REPLACE_FAILED;
    }
    return CONFIG_OK;
}

int ConfigKeepAside(const char* path, std::string* keptAs, ConfigMoveFileFn move)
{
    for (int n = 1; n <= 99; ++n) {
        std::string name = std::string(path) + ".bad";
        if (n > 1)
            name += std::to_string(n);
        // Only result 1, name taken, leads to another try, so the names run ".bad", ".bad2",
        // ".bad3" and so on. Any other result ends the search, and keptAs is written only after a
        // successful move.
        const int r = (move ? move : PortableMove)(path, name.c_str());
        if (r == 1)
            continue;
        if (r == 2)
            return CONFIG_NO_FILE;
        if (r != 0)
            return CONFIG_KEEP_FAILED;
        if (keptAs)
            *keptAs = name;
        return CONFIG_OK;
    }
    return CONFIG_KEEP_FAILED;
}
