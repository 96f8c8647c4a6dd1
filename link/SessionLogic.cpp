/*
 * Translates between a recorder's channel numbers and the view's panes, two separate 16-bit
 * numberings joined by the site's channelToPane map. The requested mask built from the displayed
 * panes later decides in RouteFrame whether an arriving frame gets a pane.
 */
#include "link/SessionLogic.h"

#include "link/Protocol.h"

bool ApplyChannelStatus(SiteEntry& site, uint16_t mask, uint16_t displayedMask, uint16_t* viewAvailableMask)
{
    if (mask == site.availableMask)
        return false;
    site.availableMask = mask;
    site.requestedMask = 0;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        uint16_t pane = site.channelToPane[c];
        // A channel without a pane holds PANE_NONE, so this test also keeps the shifts below
        // within 16 bits.
        if (pane >= CHANNEL_COUNT)
            continue;
        if (mask & (1u << c))
            *viewAvailableMask |= uint16_t(1u << pane);
        else
            *viewAvailableMask &= uint16_t(~(1u << pane));
        // With channel 2 on pane 5, a displayed mask of 0x0020 sets bit 0x0004 here.
        if (displayedMask & (1u << pane))
            site.requestedMask |= uint16_t(1u << c);
    }
    return true;
}

uint16_t LiveRequestMask(const SiteEntry& site, uint16_t displayedMask)
{
    uint16_t mask = 0;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        uint16_t pane = site.channelToPane[c];
        if (pane < CHANNEL_COUNT && (displayedMask & (1u << pane)))
            mask |= uint16_t(1u << c);
    }
    return mask & site.availableMask;
}

int FindSiteByAddress(const SiteTable& table, uint32_t address)
{
    for (int k = 0; k < table.siteCount && k < MAX_LOGIN_SITES; ++k)
        if (table.sites[k].ipAddress == address)
            return k;
    return -1;
}

RouteDecision RouteFrame(SiteEntry& site, const uint8_t* header)
{
    RouteDecision d{false, ReadU16(header + 12), -1};
    d.sensorChanged = d.sensorBits != site.lastSensorBits;
    uint8_t channel = header[6];
    // The range test comes first because the channel byte can be as high as 255.
    if (channel < CHANNEL_COUNT && (site.requestedMask & (1u << channel))) {
        uint16_t pane = site.channelToPane[channel];
        if (pane < CHANNEL_COUNT)
            d.pane = pane;
    }
    return d;
}
