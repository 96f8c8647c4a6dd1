// The recorder's model and software version from its login acknowledgement.
#pragma once
#include <cstdint>
#include <string>

#include "link/SiteEntry.h"

enum ModelVerdict {
    MODEL_ACCEPTED,
    MODEL_IGNORED,  // login refused by the recorder (parameter 0) or a short reply: nothing changes
    MODEL_REFUSED,  // the site goes idle and the text is shown
};

struct ModelCheck {
    ModelVerdict verdict;
    uint32_t modelVersion;  // the dword as received
    std::string text;       // MODEL_REFUSED only
};

// Sets the site's decoder kind, generation flag and, on a refusal, its state as the login reply demands.
ModelCheck CheckDvrModel(SiteEntry& site, uint16_t parameter, const uint8_t* body, uint32_t length);
