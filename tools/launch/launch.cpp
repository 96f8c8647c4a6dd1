// Starts a program with an exact command line, which Wine's own quoting of arguments would change:
//   OVRIN_COMMAND_LINE='-s "Demo"' wine ovrin-launch.exe C:\path\Ovrin.exe
// The program gets "<path>" followed by the variable's text verbatim; its exit status is returned.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ovrin-launch PROGRAM (arguments in OVRIN_COMMAND_LINE)\n");
        return 64;
    }
    std::string line = std::string("\"") + argv[1] + "\"";
    char rest[4096];
    const DWORD n = GetEnvironmentVariableA("OVRIN_COMMAND_LINE", rest, sizeof rest);
    if (n >= sizeof rest) {
        std::fprintf(stderr, "ovrin-launch: OVRIN_COMMAND_LINE is too long\n");
        return 64;
    }
    if (n > 0)
        line += std::string(" ") + rest;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "ovrin-launch: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 70;
    }
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}
