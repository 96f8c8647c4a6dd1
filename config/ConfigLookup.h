// The record-level rules behind the store's lookups and group upkeep, apart from the lists that hold the records.
#pragma once
#include "config/ConfigRecords.h"

// Names are compared up to their terminators, over at most 32 bytes.
bool SiteNameEquals(const SiteRecord& site, const char* name);
bool GroupNameEquals(const GroupRecord& group, const char* name);

// Every entry of the group with that address becomes {0, CHANNEL_NONE}; its reserved bytes stay.
// Returns how many entries changed.
int RemoveSiteFromGroup(GroupRecord* group, uint32_t address);

// Every entry of the group with the old address gets the new one; its channel stays. Returns how many changed.
int ReplaceSiteInGroup(GroupRecord* group, uint32_t oldAddress, uint32_t newAddress);
