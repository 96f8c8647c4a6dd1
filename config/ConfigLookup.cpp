/*
 * Compares record names and edits a group's entries in place; the returned count tells the caller
 * whether the group changed.
 */
#include "config/ConfigLookup.h"

#include <cstring>

namespace {

// A null name matches nothing, not even an empty field.
bool NameEquals(const char (&field)[32], const char* name)
{
    return name && std::strncmp(field, name, sizeof field) == 0;
}

}  // namespace

bool SiteNameEquals(const SiteRecord& site, const char* name) { return NameEquals(site.name, name); }

bool GroupNameEquals(const GroupRecord& group, const char* name) { return NameEquals(group.name, name); }

int RemoveSiteFromGroup(GroupRecord* group, uint32_t address)
{
    int changed = 0;
    for (GroupChannelEntry& e : group->entries) {
        // One site may fill several entries, so the loop goes on after a match. Address 0 would
        // also match and count the empty entries.
        if (e.siteAddress == address) {
            e.siteAddress = 0;
            e.channel = CHANNEL_NONE;
            ++changed;
        }
    }
    return changed;
}

int ReplaceSiteInGroup(GroupRecord* group, uint32_t oldAddress, uint32_t newAddress)
{
    int changed = 0;
    for (GroupChannelEntry& e : group->entries) {
        if (e.siteAddress == oldAddress) {
            e.siteAddress = newAddress;
            ++changed;
        }
    }
    return changed;
}
