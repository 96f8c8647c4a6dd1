// One recorder of the current login, as the session window, the control connection and the receivers share it.
#pragma once
#include <cstdint>

#include "decoder/DecoderKind.h"

class CControlSocket;
struct SiteRecord;

enum : uint16_t {
    SITE_IDLE = 0,
    SITE_CONNECTING = 1,
    SITE_CONNECTED = 2,
};

enum : uint16_t {
    PANE_NONE = 0xFFFF,  // no pane for a channel, no site for a pane
};

enum : int {
    MAX_LOGIN_SITES = 16,
    SITE_TABLE_SIZE = 17,  // entry 16 is never a site
    CHANNEL_COUNT = 16,
};

// A zeroed entry is a free one: no connection, no site record, SITE_IDLE, every mask 0.
struct SiteEntry {
    int16_t index;             // own position in the site table
    CControlSocket* pControl;  // NULL while the site has no control connection
    const SiteRecord* pSite;   // NULL when no registered site has the address
    uint32_t ipAddress;        // network byte order; 0 without a site record
    uint16_t state;            // SITE_*
    uint16_t loginParameter;
    uint16_t decoderKind;  // DECODER_*
    uint16_t generationFlag;
    uint16_t loginChannelMask;
    uint16_t availableMask;
    uint16_t requestedMask;
    uint16_t lastSensorBits;
    uint16_t channelToPane[CHANNEL_COUNT];
};
