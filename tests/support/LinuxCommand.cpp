#include "tests/support/LinuxCommand.h"

#include "tests/support/Pump.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

std::string UnixTmp()
{
    const char* tmp = std::getenv("OVRIN_TEST_TMP");
    return tmp ? tmp : "/tmp";
}

std::string SourceDir()
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    return src ? src : ".";
}

std::string DosPath(const std::string& unixPath)
{
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

std::string Slurp(const std::string& unixPath)
{
    std::ifstream in(DosPath(unixPath), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// One argument of a Windows command line, which Wine splits back into the Linux program's argv: backslashes
// stand for themselves except before a double quote, where each is doubled and the quote escaped.
std::string QuotedArgument(const std::string& text)
{
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

}  // namespace

int RunLinux(const std::string& command, std::string* output, DWORD milliseconds)
{
    static int serial = 0;
    const std::string base =
        UnixTmp() + "/linux" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++serial);
    // The status file appears whole, by a rename, so that a half-written one is never read.
    const std::string script = "{ " + command + "\n} > '" + base + ".out' 2>&1; echo $? > '" + base + ".rc.tmp'; mv '" +
                               base + ".rc.tmp' '" + base + ".rc'";
    std::string line = "Z:\\bin\\sh -c " + QuotedArgument(script);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!::CreateProcessA("Z:\\bin\\sh", buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::string status;
    if (!PumpUntil([&] { return !(status = Slurp(base + ".rc")).empty(); }, milliseconds))
        return -1;
    if (output)
        *output = Slurp(base + ".out");
    return std::atoi(status.c_str());
}
