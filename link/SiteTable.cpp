/*
 * Groups the login record's panes into distinct sites: the first unclaimed pane with a usable
 * channel opens a site, then collects every later pane that has the same address.
 */
#include "link/SiteTable.h"

#include <cstring>

void ResetSiteTable(SiteTable* table)
{
    std::memset(table, 0, sizeof *table);
    // Zero is a valid site index, so an empty pane needs its own marker.
    for (auto& pane : table->paneToSite)
        pane = PANE_NONE;
}

int16_t BuildSiteTable(const LoginRecord& login, SiteTable* table, FindSiteFn findSite, void* context)
{
    ResetSiteTable(table);
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        table->sites[i].index = int16_t(i);
        const GroupChannelEntry& first = login.entries[i];
        if (table->paneToSite[i] != PANE_NONE || first.channel >= CHANNEL_COUNT)
            continue;
        int16_t k = table->siteCount;
        SiteEntry& site = table->sites[k];
        for (auto& pane : site.channelToPane)
            pane = PANE_NONE;
        site.pSite = findSite ? findSite(context, first.siteAddress) : nullptr;
        site.ipAddress = site.pSite ? AddressToNetworkOrder(site.pSite->address) : 0;
        // With panes 0 and 2 at address A on channels 3 and 5, site 0 gets mask 0x28,
        // channelToPane[3] = 0 and channelToPane[5] = 2; pane 1 at address B then opens site 1.
        for (int j = i; j < CHANNEL_COUNT; ++j) {
            const GroupChannelEntry& entry = login.entries[j];
            if (entry.siteAddress != first.siteAddress || entry.channel >= CHANNEL_COUNT ||
                table->paneToSite[j] != PANE_NONE)
                continue;
            table->paneToSite[j] = uint16_t(k);
            site.loginChannelMask |= uint16_t(1u << entry.channel);
            // When two panes ask for the same channel, the later pane replaces the earlier one
            // here.
            site.channelToPane[entry.channel] = uint16_t(j);
            table->presentMask |= uint16_t(1u << j);
        }
        table->siteCount = int16_t(k + 1);
    }
    return table->siteCount;
}
