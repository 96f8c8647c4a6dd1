// Feeds arbitrary bytes to the configuration file reader. Beyond not crashing: whatever it accepts must be safe to
// use (texts terminated, every group entry empty or naming a site with a channel 0..15 or none) and must survive a
// write and a second read unchanged.
#include "config/ConfigFile.h"

#include <cstdlib>
#include <cstring>

namespace {
const uint8_t kKey[24] = "12345-oem-0000001-54321";

void Check(bool ok)
{
    if (!ok)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConfigContents c;
    if (ConfigReadBytes(data, size, kKey, sizeof kKey, &c, nullptr, nullptr) != CONFIG_OK)
        return 0;
    std::vector<const SiteRecord*> sites;
    std::vector<const GroupRecord*> groups;
    for (const SiteRecord& s : c.sites) {
        Check(std::memchr(s.name, 0, sizeof s.name) && std::memchr(s.userId, 0, sizeof s.userId) &&
              std::memchr(s.password, 0, sizeof s.password));
        sites.push_back(&s);
    }
    for (const GroupRecord& g : c.groups) {
        Check(std::memchr(g.name, 0, sizeof g.name) != nullptr);
        for (const GroupChannelEntry& e : g.entries) {
            bool known = false;
            for (const SiteRecord& s : c.sites)
                known = known || s.address == e.siteAddress;
            Check((e.siteAddress == 0 && e.channel == CHANNEL_NONE) ||
                  (known && (e.channel <= 15 || e.channel == CHANNEL_NONE)));
        }
        groups.push_back(&g);
    }
    std::vector<uint8_t> image = ConfigEncode(kKey, sizeof kKey, c.settings, sites, groups);
    Check(image.size() == 144 + 64 * c.sites.size() + 256 * c.groups.size() || c.sites.size() > 0xFFFF ||
          c.groups.size() > 0xFFFF);
    ConfigContents again;
    Check(ConfigReadBytes(image.data(), image.size(), kKey, sizeof kKey, &again, nullptr, nullptr) == CONFIG_OK);
    Check(std::memcmp(&again.settings, &c.settings, sizeof c.settings) == 0);
    Check(again.sites.size() == c.sites.size() && again.groups.size() == c.groups.size());
    for (size_t k = 0; k < c.sites.size(); ++k)
        Check(std::memcmp(&again.sites[k], &c.sites[k], sizeof(SiteRecord)) == 0);
    for (size_t k = 0; k < c.groups.size(); ++k)
        Check(std::memcmp(&again.groups[k], &c.groups[k], sizeof(GroupRecord)) == 0);
    return 0;
}
