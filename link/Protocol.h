// Framing, command codes and status codes of the recorder protocol. Portable: no window or socket here.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint16_t {
    DVR_CONTROL_PORT = 2710,
    DVR_VIDEO_PORT = 2711,
};

// Command codes (the u16 at offset 0 of every request and reply).
enum : uint16_t {
    CMD_LOGIN_ACK = 0x0001,
    CMD_STATUS = 0x0002,
    CMD_POLL = 0x0003,
    CMD_LOGOUT = 0x0004,
    CMD_LOGIN = 0x0101,
    CMD_USER_LIST = 0x0102,
    CMD_SET_USER = 0x0103,
    CMD_LIVE_CHANNELS = 0x0106,
    CMD_FILE_COUNT = 0x0107,
    CMD_FILE_INFO = 0x0108,
    CMD_LOG_COUNT = 0x010A,
    CMD_LOG_PAGE = 0x010B,
    CMD_FILE_LIST = 0x0201,
    CMD_FILE_INDEX = 0x0202,
    CMD_FILE_DATA = 0x0203,
    CMD_PTZ_UP = 0x0401,
    CMD_PTZ_DOWN = 0x0402,
    CMD_PTZ_LEFT = 0x0403,
    CMD_PTZ_RIGHT = 0x0404,
    CMD_PTZ_ZOOM_UP = 0x0405,
    CMD_PTZ_ZOOM_DOWN = 0x0406,
    CMD_PTZ_FOCUS_LEFT = 0x0407,
    CMD_PTZ_FOCUS_RIGHT = 0x0408,
    CMD_PTZ_STOP = 0x0409,
    CMD_GET_CONFIG = 0x0801,
    CMD_SET_CONFIG = 0x0802,
    CMD_FLAG_CHUNKED = 0x0200,
};

// Status codes: a code equal to a command code means that command failed; the client raises some itself.
enum : uint16_t {
    ST_BUSY = 0x0002,
    ST_REJECTED = 0x0003,
    ST_ID_IN_USE = 0x0004,
    ST_DISCONNECTED = 0x0005,
    ST_LOGIN_FAILED = 0x0101,
    ST_USER_LIST_FAILED = 0x0102,
    ST_SET_USER_FAILED = 0x0103,
    ST_UNAUTHORIZED = 0x0107,
    ST_LOG_FAILED = 0x010B,
    ST_TRANSFER_FAILED = 0x0201,  // 0x0201 to 0x0203
    ST_TIMEOUT = 0x0500,
    ST_CONFIG_FAILED = 0x0801,  // 0x0801 and 0x0802
    ST_CONNECT_FAILED = 0x1001,
    ST_NO_CHANNEL = 0x1106,
    ST_INDEX_FAILED = 0x1202,
    ST_FILE_FAILED = 0x1203,
};

// Message-box icon flags, as the platform defines them.
enum : uint32_t {
    STATUS_ICON_ERROR = 0x10,
    STATUS_ICON_EXCLAMATION = 0x30,
    STATUS_ICON_INFORMATION = 0x40,
};

struct StatusInfo {
    uint16_t stringId;  // message text id
    uint32_t icon;      // STATUS_ICON_*
    bool fatal;         // ends the session
};

// Text, icon and fatality of a recorder status code; unknown codes give the "unknown message" entry.
StatusInfo LookupStatus(uint16_t code);

#pragma pack(push, 1)
struct CommandHeader {
    uint16_t command;
    uint16_t parameter;
};
#pragma pack(pop)
static_assert(sizeof(CommandHeader) == 4, "command header is 4 bytes");

enum : uint32_t {
    MAX_REQUEST_BODY = 128,
    MAX_REQUEST_SIZE = 4 + MAX_REQUEST_BODY,
    MAX_REPLY_RECEIVE = 65540,  // one control receive
};

// Writes header and body into out (MAX_REQUEST_SIZE bytes); returns the request size, or 0 when the body is longer
// than the protocol allows (nothing is then sent).
uint32_t BuildRequest(uint8_t* out, uint16_t command, uint16_t parameter, const void* body, uint32_t length);

// Little-endian field access over byte buffers.
inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
