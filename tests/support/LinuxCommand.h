// Linux commands run from inside a Wine test (Wine's Z: drive is the Linux root), for the peers written apart
// from the program: the recorder simulator, the fixture writers and checkers, ffmpeg.
#pragma once

#include <windows.h>

#include <string>

// The test's own temporary directory as a Linux path ($OVRIN_TEST_TMP, else /tmp).
std::string UnixTmp();
// The checkout as a Linux path ($OVRIN_SOURCE_DIR, else the current directory).
std::string SourceDir();
// The Windows name of a Linux path.
std::string DosPath(const std::string& unixPath);
// The whole file at a Linux path; empty when it cannot be read.
std::string Slurp(const std::string& unixPath);
// Runs a shell command line to its end, pumping this thread's messages meanwhile. Wine reports no exit code of
// a Linux process, so the status and the output (stdout and stderr) come back through files of UnixTmp().
// Returns the exit status, or -1 when the command could not start or did not end within `milliseconds`.
int RunLinux(const std::string& command, std::string* output = nullptr, DWORD milliseconds = 45000);
