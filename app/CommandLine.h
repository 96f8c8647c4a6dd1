// The program's own command line and the shell's small decisions that need no window: the help switch, the
// options record, the file-type open command, the inter-program channel message and the Windows version test.
#pragma once

#include <cstdint>
#include <string>

struct CommandLineOptions {
    int32_t nKind;  // -1 no start target, 0 a site (-s), 2 a file (-f)
    char szSite[32];
    char szFile[256];
    uint16_t wChannelMask;  // bit n = channel n + 1; 0 = none
    uint16_t wTimeout;      // seconds; 0xFFFF after the command-line start marks an unattended run
    int32_t bAutoPlay;
};

constexpr uint16_t kUnattendedTimeout = 0xFFFF;

// Parses the command line after the program name into options; returns nKind + 1 (0: neither -s nor -f).
int ParseOptions(const std::string& commandLine, CommandLineOptions* options);

// The whole command line, program path included, holds " /h", " -h", " /?" or " -?".
bool HasHelpSwitch(const char* wholeCommandLine);

extern const char kUsageText[];

// The shell's open command for a recording: the module's full path and the document, each in quotes, so that
// a path with spaces reaches this program and its option parser sees a quoted file name.
std::string FileTypeOpenCommand(const std::string& modulePath);

constexpr uintptr_t RM_SELECT_CHANNEL = 1225;

// The channel (0-15) that an inter-program message selects, or -1 when it is to be ignored.
int ReceiveMessageChannel(uintptr_t wParam, intptr_t lParam, uint16_t presentMask);

enum VersionPlatform { PLATFORM_OTHER = 0, PLATFORM_WIN9X = 1, PLATFORM_NT = 2 };

// The version test of the single instance: 9x by major/minor, NT by major/minor/service pack.
bool VersionAtLeast(VersionPlatform platform, uint32_t major, uint32_t minor, const char* servicePackText,
                    uint32_t min9xMajor, uint32_t min9xMinor, uint32_t minNtMajor, uint32_t minNtMinor,
                    uint32_t minServicePack);
