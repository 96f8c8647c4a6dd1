/*
 * Translates recorder status codes into the message to show and whether the session ends, and lays
 * out requests as a 4-byte little-endian header followed by the body. Both functions keep no
 * state; sending and ending the session are left to the caller.
 */
#include "link/Protocol.h"

#include <cstring>

StatusInfo LookupStatus(uint16_t code)
{
    switch (code) {
    case ST_BUSY:
        return {8018, STATUS_ICON_EXCLAMATION, true};
    case ST_REJECTED:
        return {8017, STATUS_ICON_EXCLAMATION, true};
    case ST_ID_IN_USE:
        return {8026, STATUS_ICON_EXCLAMATION, true};
    case ST_DISCONNECTED:
        return {8016, STATUS_ICON_EXCLAMATION, true};
    case ST_LOGIN_FAILED:
        return {8027, STATUS_ICON_EXCLAMATION, true};
    case ST_USER_LIST_FAILED:
        return {8029, STATUS_ICON_EXCLAMATION, false};
    case ST_SET_USER_FAILED:
        return {8028, STATUS_ICON_EXCLAMATION, false};
    case ST_UNAUTHORIZED:
        return {8036, STATUS_ICON_EXCLAMATION, true};
    case ST_LOG_FAILED:
        return {8030, STATUS_ICON_EXCLAMATION, false};
    // Failures of the three file transfer commands share one text and leave the session open.
    case 0x0201:
    case 0x0202:
    case 0x0203:
        return {8021, STATUS_ICON_EXCLAMATION, false};
    case ST_TIMEOUT:
        return {8019, STATUS_ICON_ERROR, true};
    case 0x0801:
    case 0x0802:
        return {8031, STATUS_ICON_EXCLAMATION, false};
    case ST_CONNECT_FAILED:
        return {8014, STATUS_ICON_EXCLAMATION, true};
    case ST_NO_CHANNEL:
        return {8032, STATUS_ICON_INFORMATION, false};
    case ST_INDEX_FAILED:
        return {8035, STATUS_ICON_EXCLAMATION, false};
    case ST_FILE_FAILED:
        return {8034, STATUS_ICON_EXCLAMATION, false};
    default:
        return {8020, STATUS_ICON_EXCLAMATION, false};
    }
}

uint32_t BuildRequest(uint8_t* out, uint16_t command, uint16_t parameter, const void* body, uint32_t length)
{
    // Tested before anything is written, so a refused request leaves out untouched. The limit also
    // keeps 4 + length within MAX_REQUEST_SIZE; a null body is accepted only with length 0.
    if (length > MAX_REQUEST_BODY || (length != 0 && body == nullptr))
        return 0;
    WriteU16(out, command);
    WriteU16(out + 2, parameter);
    if (length != 0)
        std::memcpy(out + 4, body, length);
    return 4 + length;
}
