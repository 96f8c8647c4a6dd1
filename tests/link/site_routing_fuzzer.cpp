// A login record (a group as the configuration holds it, or as a damaged file made it), the registered sites, and
// then live frame headers and channel status replies as the recorders send them. Beyond not crashing: the table
// holds at most the login's sites, a frame only ever goes to a pane of the site it came from, and a status reply
// changes the view's available mask only on that site's panes.
//
// Input: a count byte and that many registered addresses (u32 each), the 256-byte login record, then steps of
// 18 bytes: [kind][site][16 bytes: a frame header, or the status mask and the displayed mask].
#include "link/SessionLogic.h"
#include "link/SiteTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Registered {
    std::vector<SiteRecord> sites;
};

const SiteRecord* Find(void* context, uint32_t address)
{
    for (const SiteRecord& s : static_cast<Registered*>(context)->sites)
        if (s.address == address)
            return &s;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    Registered registered;
    const int n = *p++ % 17;
    for (int k = 0; k < n && end - p >= 4; ++k, p += 4) {
        SiteRecord s{};
        std::memcpy(&s.address, p, 4);
        registered.sites.push_back(s);
    }
    LoginRecord login{};
    const size_t take = size_t(end - p) < sizeof login ? size_t(end - p) : sizeof login;
    std::memcpy(&login, p, take);
    p += take;

    SiteTable table;
    const int16_t count = BuildSiteTable(login, &table, Find, &registered);
    Check(count >= 0 && count <= MAX_LOGIN_SITES && count == table.siteCount);
    for (int pane = 0; pane < CHANNEL_COUNT; ++pane) {
        const uint16_t s = table.paneToSite[pane];
        Check(s == PANE_NONE || s < count);
        Check(((table.presentMask >> pane) & 1) == (s != PANE_NONE));
    }
    for (int k = 0; k < count; ++k)
        for (uint16_t pane : table.sites[k].channelToPane)
            Check(pane == PANE_NONE || (pane < CHANNEL_COUNT && table.paneToSite[pane] == k));

    uint16_t viewAvailable = 0;
    // Frames and replies reach only the login's sites: the receivers find them by address, the replies come over
    // their own connections.
    while (count > 0 && end - p >= 18) {
        const uint8_t kind = p[0];
        SiteEntry& site = table.sites[p[1] % count];
        const uint8_t* body = p + 2;
        p += 18;
        if (kind & 1) {
            uint16_t mask, displayed;
            std::memcpy(&mask, body, 2);
            std::memcpy(&displayed, body + 2, 2);
            uint16_t sitePanes = 0;
            for (uint16_t pane : site.channelToPane)
                if (pane < CHANNEL_COUNT)
                    sitePanes |= uint16_t(1u << pane);
            const uint16_t before = viewAvailable;
            (void)ApplyChannelStatus(site, mask, displayed, &viewAvailable);
            Check(((before ^ viewAvailable) & ~sitePanes) == 0);
            Check((LiveRequestMask(site, displayed) & ~site.availableMask) == 0);
        } else {
            const RouteDecision d = RouteFrame(site, body);
            Check(d.pane >= -1 && d.pane < CHANNEL_COUNT);
            if (d.pane >= 0)
                Check(table.paneToSite[d.pane] == uint16_t(site.index));
            site.lastSensorBits = d.sensorBits;
        }
        uint32_t address;
        std::memcpy(&address, body + 4, 4);
        const int found = FindSiteByAddress(table, address);
        Check(found >= -1 && found < count);
    }
    return 0;
}
