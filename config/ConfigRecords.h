// Records of the configuration store. They are held in memory exactly as the configuration file stores them
// (each file block is one record enciphered whole), so every layout here is a file format: little-endian
// integers, single-byte ANSI texts NUL-terminated within their fields. Read and write them with memcpy.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One per store; zeroed before the file is read.
struct SystemSettings {
    uint16_t dateFormat;       // index into kDateFormats
    uint16_t timeFormat;       // index into kTimeFormats
    char programPassword[32];  // byte 0 != 0 means a program password is set (held as a salted hash)
    uint32_t promptFlags;      // PROMPT_* bits
    uint16_t autoLockMinutes;  // 0..60; 0 whenever PROMPT_AUTOLOCK is off
    uint16_t reserved1;
    uint32_t uiLanguage;  // LANGID of the string tables; 0 = none chosen yet
    uint8_t reserved2[16];
};

// One per registered recorder.
struct SiteRecord {
    uint32_t kind;       // RECORD_KIND_SITE
    char name[32];       // byte 31 always 0: at most 31 characters
    uint32_t address;    // IPv4, first octet in the most significant byte; never 0
    char userId[9];      // at most 8 characters, byte 8 always 0
    char password[9];    // at most 8 characters, byte 8 always 0; goes to the recorder, never shown
    uint16_t protocol;   // PROTOCOL_UDP / PROTOCOL_TCP for live video
    uint16_t videoMode;  // VIDEO_NTSC / VIDEO_PAL
    uint16_t reserved;
};

// Pane i+1 of a group (or of a login) shows channel entry i.
struct GroupChannelEntry {
    uint32_t siteAddress;  // address of a registered site; 0 = no site
    uint16_t channel;      // 0..15 (shown as 1..16); CHANNEL_NONE = none
    uint8_t reserved[6];
};

// One per named set of up to 16 recorder channels.
struct GroupRecord {
    uint32_t kind;  // RECORD_KIND_GROUP
    char name[32];  // byte 31 always 0
    GroupChannelEntry entries[16];
    uint8_t reserved[28];
};

// What is being connected: the group layout. A chosen group is copied in whole; a chosen site gives its name and
// entry i = {address, i}, leaving the other bytes as they were. Readers use only the name and the entries.
typedef GroupRecord LoginRecord;

// The plain 4-byte header before each run of blocks in the configuration file.
struct ConfigRecordHeader {
    uint16_t type;   // CONFIG_RECORD_* below
    uint16_t count;  // number of blocks that follow
};

#pragma pack(pop)

static_assert(sizeof(SystemSettings) == 64, "system settings block is 64 bytes");
static_assert(offsetof(SystemSettings, programPassword) == 4 && offsetof(SystemSettings, promptFlags) == 36 &&
                  offsetof(SystemSettings, autoLockMinutes) == 40 && offsetof(SystemSettings, uiLanguage) == 44 &&
                  offsetof(SystemSettings, reserved2) == 48,
              "system settings layout");
static_assert(sizeof(SiteRecord) == 64, "site record is 64 bytes");
static_assert(offsetof(SiteRecord, name) == 4 && offsetof(SiteRecord, address) == 36 &&
                  offsetof(SiteRecord, userId) == 40 && offsetof(SiteRecord, password) == 49 &&
                  offsetof(SiteRecord, protocol) == 58 && offsetof(SiteRecord, videoMode) == 60 &&
                  offsetof(SiteRecord, reserved) == 62,
              "site record layout");
static_assert(sizeof(GroupChannelEntry) == 12, "group channel entry is 12 bytes");
static_assert(offsetof(GroupChannelEntry, channel) == 4, "group channel entry layout");
static_assert(sizeof(GroupRecord) == 256, "group record is 256 bytes");
static_assert(offsetof(GroupRecord, name) == 4 && offsetof(GroupRecord, entries) == 36 &&
                  offsetof(GroupRecord, reserved) == 228,
              "group record layout");
static_assert(sizeof(LoginRecord) == 256, "login record is the group layout");
static_assert(sizeof(ConfigRecordHeader) == 4, "record header is 4 bytes");

enum : uint32_t {
    RECORD_KIND_SITE = 0,
    RECORD_KIND_GROUP = 1,
};

enum : uint16_t {
    CHANNEL_NONE = 0xFFFF,  // group channel entry without a channel
    PROTOCOL_UDP = 0,
    PROTOCOL_TCP = 1,
    VIDEO_NTSC = 0,
    VIDEO_PAL = 1,
};

// Record types of the configuration file.
enum : uint16_t {
    CONFIG_RECORD_SETTINGS = 1,
    CONFIG_RECORD_SITES = 2,
    CONFIG_RECORD_GROUPS = 4,
    CONFIG_RECORD_END = 0xFFFF,
};

// Limits kept by the registration pages (the file reader takes counts as they come).
enum : int {
    MAX_SITES = 1024,
    MAX_GROUPS = 256,
};

// Prompt flags: operations that ask for the program password while one is set.
enum : uint32_t {
    PROMPT_CONFIG = 1,     // opening the configuration dialog
    PROMPT_LOGIN = 2,      // logging in (login dialog, command-line start of a site)
    PROMPT_LOGOUT = 4,     // disconnecting all sites
    PROMPT_START = 8,      // program start
    PROMPT_EXIT = 16,      // leaving the program
    PROMPT_AUTOLOCK = 32,  // stored with the auto-lock minutes only
};

// CTime::Format patterns of the information panel's date line, by date format index.
struct DateFormatEntry {
    const char* pattern;
    const char* sample;  // shown on the system page
};

inline constexpr DateFormatEntry kDateFormats[12] = {
    {"%Y-%m-%d", "2001-11-22"},  {"%m-%d-%Y", "11-22-2001"},  {"%d-%m-%Y", "22-11-2001"},  {"%Y/%m/%d", "2001/11/22"},
    {"%m/%d/%Y", "11/22/2001"},  {"%d/%m/%Y", "22/11/2001"},  {"%Y-%b-%d", "2001-Nov-22"}, {"%b-%d-%Y", "Nov-22-2001"},
    {"%d-%b-%Y", "22-Nov-2001"}, {"%Y/%b/%d", "2001/Nov/22"}, {"%b/%d/%Y", "Nov/22/2001"}, {"%d/%b/%Y", "22/Nov/2001"},
};

// CTime::Format pattern of the time line, with the x range of its seconds digits (the seconds rectangle is always
// y 16 to 31).
struct TimeFormatEntry {
    const char* pattern;
    const char* sample;
    int secondsFrom;
    int secondsTo;
};

inline constexpr TimeFormatEntry kTimeFormats[3] = {
    {"%I:%M:%S %p", "11:22:33 PM", 55, 72},
    {"%p %I:%M:%S", "PM 11:22:33", 80, 97},
    {"%H:%M:%S", "23:22:33", 67, 84},
};

// Any index outside the tables (0xFFFF when nothing was selected) takes these.
inline constexpr DateFormatEntry kDateFormatOther = {"%Y-%m-%d", ""};
inline constexpr TimeFormatEntry kTimeFormatOther = {"%I:%M:%S %p", "", 49, 66};

inline const DateFormatEntry& DateFormatFor(unsigned index)
{
    return index < 12 ? kDateFormats[index] : kDateFormatOther;
}

inline const TimeFormatEntry& TimeFormatFor(unsigned index)
{
    return index < 3 ? kTimeFormats[index] : kTimeFormatOther;
}
