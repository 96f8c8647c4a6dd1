/*
 * Checks how a site's channel-to-pane map turns recorder channel masks into pane masks and back,
 * and how a frame finds its site and pane. The tests share one fixture map, and channel masks and
 * pane masks are both 16 bits wide but number different things. ApplyChannelStatus and
 * LiveRequestMask work on whole masks, while RouteFrame takes one frame header and tests its
 * channel against requestedMask.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "link/Protocol.h"
#include "link/SessionLogic.h"

namespace {
// A site whose DVR channels 0, 1 and 5 show on panes 4, 0 and 9.
SiteEntry Site()
{
    SiteEntry s{};
    for (auto& p : s.channelToPane)
        p = PANE_NONE;
    s.channelToPane[0] = 4;
    s.channelToPane[1] = 0;
    s.channelToPane[5] = 9;
    s.state = SITE_CONNECTED;
    return s;
}

uint8_t* Header(uint8_t (&h)[16], uint8_t channel, uint16_t sensors)
{
    // Clearing first leaves only the channel at byte 6 and the sensor word at byte 12 able to
    // affect routing.
    std::memset(h, 0, 16);
    h[6] = channel;
    WriteU16(h + 12, sensors);
    return h;
}
}  // namespace

TEST(SessionLogic, ChannelStatusMapsChannelsToPanes)
{
    SiteEntry s = Site();
    uint16_t view = 0x8000;  // a pane of another site stays
    ASSERT_TRUE(ApplyChannelStatus(s, 0x0003, 1u << 9 | 1u << 4, &view));
    EXPECT_EQ(s.availableMask, 0x0003);
    EXPECT_EQ(view, 0x8000 | 1u << 4 | 1u << 0);
    // Displayed panes 9 and 4 map back to channels 5 and 0, giving 0x0021; channel 1 is available,
    // but its pane 0 is not displayed.
    EXPECT_EQ(s.requestedMask, 1u << 0 | 1u << 5) << "displayed panes are asked for whether or not available";
    uint16_t again = view;
    EXPECT_FALSE(ApplyChannelStatus(s, 0x0003, 0, &again));
    EXPECT_EQ(again, view);
    EXPECT_TRUE(ApplyChannelStatus(s, 0, 0, &view));
    EXPECT_EQ(view, 0x8000);
}

TEST(SessionLogic, LiveRequestIsDisplayedAndAvailable)
{
    SiteEntry s = Site();
    s.availableMask = 0x0002;
    EXPECT_EQ(LiveRequestMask(s, 0x0010), 0) << "pane 4 shows channel 0, which the recorder lacks";
    // Panes 4 and 0 ask for channels 0 and 1, and the available mask leaves only channel 1.
    EXPECT_EQ(LiveRequestMask(s, 0x0011), 0x0002);
    s.availableMask = 0xFFFF;
    EXPECT_EQ(LiveRequestMask(s, 0xFFFF), 0x0023);
}

TEST(SessionLogic, RoutingBySiteAddressChannelAndSensors)
{
    SiteTable table;
    ResetSiteTable(&table);
    table.siteCount = 2;
    table.sites[0].ipAddress = 0x0100007F;
    table.sites[1].ipAddress = 0x0200007F;
    table.sites[2].ipAddress = 0x0300007F;  // beyond the site count
    EXPECT_EQ(FindSiteByAddress(table, 0x0200007F), 1);
    EXPECT_EQ(FindSiteByAddress(table, 0x0300007F), -1);

    SiteEntry s = Site();
    s.requestedMask = 0x0002;
    uint8_t h[16];
    RouteDecision d = RouteFrame(s, Header(h, 1, 0));
    EXPECT_EQ(d.pane, 0);
    EXPECT_FALSE(d.sensorChanged);
    d = RouteFrame(s, Header(h, 0, 0x0005));
    EXPECT_EQ(d.pane, -1) << "not requested";
    EXPECT_TRUE(d.sensorChanged) << "sensor bits are still compared";
    EXPECT_EQ(d.sensorBits, 0x0005);
    EXPECT_EQ(s.lastSensorBits, 0) << "the sensor event still needs the bits seen before this frame";
    s.lastSensorBits = d.sensorBits;
    EXPECT_FALSE(RouteFrame(s, Header(h, 1, 0x0005)).sensorChanged);
    // With every channel requested, the two rejections below can't come from the request mask's
    // lower 16 bits.
    s.requestedMask = 0xFFFF;
    EXPECT_EQ(RouteFrame(s, Header(h, 16, 0x0005)).pane, -1);
    EXPECT_EQ(RouteFrame(s, Header(h, 7, 0x0005)).pane, -1) << "a channel without a pane";
}
