// Any command line, and any text as the service pack of the version test: the options record that comes out is
// always safe to use (its texts terminated within their fields, a known start kind that the result reports).
#include "app/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program gets its command line as a C string.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string line = text.substr(0, text.find('\0'));

    CommandLineOptions o;
    std::memset(&o, 0x5A, sizeof o);
    o.wChannelMask = 0;
    o.wTimeout = 0;
    o.bAutoPlay = 0;
    const int result = ParseOptions(line, &o);
    if (o.nKind != -1 && o.nKind != 0 && o.nKind != 2)
        std::abort();
    if (result != o.nKind + 1)
        std::abort();
    if (o.nKind == 0 && !std::memchr(o.szSite, 0, sizeof o.szSite))
        std::abort();
    if (o.nKind == 2 && !std::memchr(o.szFile, 0, sizeof o.szFile))
        std::abort();
    if (o.nKind == -1 && (o.wChannelMask || o.wTimeout || o.bAutoPlay))
        std::abort();  // -c, -t and -a count only with -s or -f

    (void)HasHelpSwitch(line.c_str());
    (void)FileTypeOpenCommand(line);
    (void)VersionAtLeast(PLATFORM_NT, 5, 0, line.c_str(), 4, 10, 5, 0, 2);
    for (intptr_t l : {intptr_t(-1), intptr_t(0), intptr_t(15), intptr_t(16), intptr_t(size)}) {
        const int channel = ReceiveMessageChannel(RM_SELECT_CHANNEL, l, uint16_t(size * 2654435761u));
        if (channel < -1 || channel > 15)
            std::abort();
    }
    return 0;
}
