// What the session window and the control connection decide about channels and frames, apart from the windows
// that act on it.
#pragma once
#include <cstdint>

#include "link/SiteEntry.h"
#include "link/SiteTable.h"

// A live-channel status reply of a site. When the mask differs from the site's available mask, the site takes
// it, its requested mask is rebuilt from the displayed panes, and the view's available mask follows for the
// site's panes; returns FALSE when nothing changed.
bool ApplyChannelStatus(SiteEntry& site, uint16_t mask, uint16_t displayedMask, uint16_t* viewAvailableMask);

// DVR channels of a site shown on the displayed panes that the recorder has available.
uint16_t LiveRequestMask(const SiteEntry& site, uint16_t displayedMask);

// The first site of the login with that address (network order), or -1.
int FindSiteByAddress(const SiteTable& table, uint32_t address);

struct RouteDecision {
    bool sensorChanged;   // the header's sensor bits differ from the site's last ones
    uint16_t sensorBits;  // the header's sensor bits
    int pane;             // pane that gets the frame, or -1 when it is dropped
};

// Routing of one live frame of a site (header at its start). The site's last sensor bits are left as they were:
// the sensor event compares against them, and the caller takes the new ones after it.
RouteDecision RouteFrame(SiteEntry& site, const uint8_t* header);
