/*
 * Splits the dword of a login acknowledgement into model and version, stores decoder kind and
 * generation flag on the site, and accepts only known models with the expected major version. A
 * refusal also idles the site and returns a text for display.
 */
#include "link/ModelCheck.h"

#include <cstdio>

#include "link/Replies.h"

ModelCheck CheckDvrModel(SiteEntry& site, uint16_t parameter, const uint8_t* body, uint32_t length)
{
    ModelCheck result{MODEL_IGNORED, 0, {}};
    if (parameter == 0 || !ParseModelDword(body, length, &result.modelVersion))
        return result;
    uint8_t bytes[4];
    // Written back low byte first: 0x00130210 gives bytes 10 02 13 00, so model 0x0210, version
    // 1.3 and decoder kind 1, accepted with generation flag 3.
    WriteU32(bytes, result.modelVersion);
    uint16_t model = ReadU16(bytes);
    unsigned major = bytes[2] >> 4, minor = bytes[2] & 0x0F;
    site.decoderKind = bytes[0] >> 4;

    // Fixed texts: the recorders' own wording, not taken from the string tables.
    std::string text = "Check the Quarvello & the Ovrin version!";
    char line[64];
    bool refused;
    if (model == 0x0210 || model == 0x0220) {
        site.generationFlag = uint16_t(minor);
        refused = major != 1;
        std::snprintf(line, sizeof line, "\n  - S/W Version : VZ %01X.%01X.x", major, minor);
    } else if (model == 0x0110 || model == 0x0120) {
        site.generationFlag = 1;
        refused = major != 2;
        std::snprintf(line, sizeof line, "\n  - S/W Version : NRT %01X.%01X.x", major, minor);
    } else {
        site.generationFlag = 0;
        site.decoderKind = DECODER_NONE;
        refused = true;
        std::snprintf(line, sizeof line, "\n  Quarvello Unknown Model");
    }
    if (!refused) {
        result.verdict = MODEL_ACCEPTED;
        return result;
    }
    // The decoder kind and flag set above stay changed on a refusal too.
    site.state = SITE_IDLE;
    result.verdict = MODEL_REFUSED;
    result.text = text + line;
    return result;
}
