/*
 * Turns the program's command line into an options record and answers a few start-up questions
 * from plain values. ParseOptions works on a copy of the line: TakeQuoted and TakeValue find an
 * option, hand back its value and cut both out, so the text of a quoted name is gone before later
 * options are searched. Without a site or a file, the channel mask, timeout and playback switch
 * are not read and keep what the record held.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kUsageText[] =
    "[Options]\n"
    "-s : select the site(\"\")\n"
    "-f : select the full filename(\"\")\n"
    "-c : select channels(hexa-decimal)\n"
    "-t : timeout(seconds)\n"
    "-a : auto playback\n"
    "\n"
    "[Examples]\n"
    ">Ovrin25.exe -s \"dvr#1\" -c 0x00F0 -t 30\n"
    ">Ovrin25.exe -f \"c:\\dvr#1.qv2\" -c 0x00F0 -a";

namespace {

// A quoted option: returns true and cuts it out of s when the closing quote is found.
bool TakeQuoted(std::string& s, const char* option, char* out, size_t capacity)
{
    // The options passed in are four characters long, opening quote included, so p + 4 is the
    // first character of the value.
    size_t p = s.find(option);
    if (p == std::string::npos)
        return false;
    size_t q = s.find('"', p + 4);
    if (q == std::string::npos)
        return false;
    size_t length = q - (p + 4);
    // A longer value is cut to capacity - 1 characters, 31 for the 32-byte site, which leaves room
    // for the terminating zero.
    size_t kept = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(out, s.data() + p + 4, kept);
    out[kept] = 0;
    out[capacity - 1] = 0;
    // The 6 is the four option characters, the closing quote and the space after it: a site of
    // dvr#1 removes 5 + 6 = 11 characters.
    s.erase(p, length + 6);
    return true;
}

// The value after an option, up to the next space; the option and value are cut out of s.
bool TakeValue(std::string& s, const char* option, size_t valueOffset, std::string* value)
{
    size_t p = s.find(option);
    if (p == std::string::npos)
        return false;
    size_t start = p + valueOffset;
    size_t end = s.find(' ', start);
    if (end == std::string::npos)
        end = s.size();
    *value = s.substr(start, end - start);
    s.erase(p, end - p);
    return true;
}

// Reads like the 32-bit run-time conversions do: out-of-range values saturate at the 32-bit limits.
long long Saturate32(long long v, bool isUnsigned)
{
    if (isUnsigned)
        return v > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : v;
    if (v > 0x7FFFFFFFLL)
        return 0x7FFFFFFFLL;
    if (v < -0x80000000LL)
        return -0x80000000LL;
    return v;
}

}  // namespace

int ParseOptions(const std::string& commandLine, CommandLineOptions* options)
{
    // The added space lets a final -a match the search for the switch with its trailing space.
    std::string s = commandLine + " ";
    options->nKind = -1;
    // A line that starts with a quote is a document opened from the shell, so it is given the -f
    // that the search below needs.
    if (!commandLine.empty() && commandLine[0] == '"')
        s.insert(0, "-f ");
    if (TakeQuoted(s, "-s \"", options->szSite, sizeof options->szSite))
        options->nKind = 0;
    // With both options present the site wins: the file name is still stored and cut out, but
    // nKind stays 0.
    if (TakeQuoted(s, "-f \"", options->szFile, sizeof options->szFile) && options->nKind != 0)
        options->nKind = 2;
    if (options->nKind == -1)
        return 0;

    std::string value;
    if (TakeValue(s, "-c 0x", 3, &value)) {
        // Base 16 accepts the leading "0x" itself.
        long long v = std::strtoll(value.c_str(), nullptr, 16);
        if (v < 0)
            v = 0;
        // For -c 0x00F0 the value is 240, bits 4 to 7, which means channels 5 to 8.
        options->wChannelMask = static_cast<uint16_t>(Saturate32(v, true) & 0xFFFF);
    }
    if (TakeValue(s, "-t ", 3, &value)) {
        long long v = std::strtoll(value.c_str(), nullptr, 10);
        options->wTimeout = static_cast<uint16_t>(static_cast<uint32_t>(Saturate32(v, false)) & 0xFFFF);
    }
    size_t a = s.find("-a ");
    if (a != std::string::npos) {
        options->bAutoPlay = 1;
        s.erase(a, 3);
    }
    return options->nKind + 1;
}

bool HasHelpSwitch(const char* wholeCommandLine)
{
    if (!wholeCommandLine)
        return false;
    for (const char* sw : {" /h", " -h", " /?", " -?"})
        if (std::strstr(wholeCommandLine, sw))
            return true;
    return false;
}

std::string FileTypeOpenCommand(const std::string& modulePath) { return "\"" + modulePath + "\" \"%1\""; }

int ReceiveMessageChannel(uintptr_t wParam, intptr_t lParam, uint16_t presentMask)
{
    if (wParam != RM_SELECT_CHANNEL || lParam < 0 || lParam > 15)
        return -1;
    // With a mask of 0x00F0, 4 is accepted and 3 is ignored. The range test above must come first,
    // since it also keeps the shift count valid.
    if (!(presentMask & (1u << lParam)))
        return -1;
    return static_cast<int>(lParam);
}

bool VersionAtLeast(VersionPlatform platform, uint32_t major, uint32_t minor, const char* servicePackText,
                    uint32_t min9xMajor, uint32_t min9xMinor, uint32_t minNtMajor, uint32_t minNtMinor,
                    uint32_t minServicePack)
{
    if (platform == PLATFORM_WIN9X)
        return major > min9xMajor || (major == min9xMajor && minor >= min9xMinor);
    if (platform != PLATFORM_NT)
        return false;
    // The service pack matters only when major and minor both equal the minimum: against 5.0,
    // version 5.1 passes and 4.0 fails without looking at it.
    if (major > minNtMajor)
        return true;
    if (major != minNtMajor)
        return false;
    if (minor > minNtMinor)
        return true;
    if (minor != minNtMinor)
        return false;
    int servicePack = 0;
    if (!servicePackText || std::sscanf(servicePackText, "Service Pack %d", &servicePack) != 1)
        servicePack = 0;
    return servicePack >= 0 && static_cast<uint32_t>(servicePack) >= minServicePack;
}
