// The site table built from a login record: one entry per recorder, in order of first appearance.
#pragma once
#include <cstdint>

#include "config/ConfigRecords.h"
#include "link/SiteEntry.h"

// Looks a registered site up by its IPv4 address (host order); NULL when none has it.
using FindSiteFn = const SiteRecord* (*)(void* context, uint32_t address);

struct SiteTable {
    int16_t siteCount;
    uint16_t paneToSite[CHANNEL_COUNT];
    uint16_t presentMask;  // panes that show a site's channel
    SiteEntry sites[SITE_TABLE_SIZE];
};

// A free table: no sites, every pane without one.
void ResetSiteTable(SiteTable* table);

// Resets the table and fills it from the login record. An entry whose channel is 16 or more (0xFFFF is "none",
// legal beside a site address) gives its pane no site. Returns the site count.
int16_t BuildSiteTable(const LoginRecord& login, SiteTable* table, FindSiteFn findSite, void* context);

// Byte order of an address in the configuration (first octet most significant) as the sockets need it.
inline uint32_t AddressToNetworkOrder(uint32_t address)
{
    const uint8_t bytes[4] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    uint32_t out;
    __builtin_memcpy(&out, bytes, 4);
    return out;
}
