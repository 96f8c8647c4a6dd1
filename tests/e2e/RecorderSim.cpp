/*
 * Lets a Windows test process under Wine run Linux tools and learn their results through files in
 * one temporary directory. RunLinux starts a shell and polls for a marker file through WaitUntil;
 * WriteConfiguration and Simulator build on it. A Simulator keeps its output, transcript and
 * process id under one base path made from its tag: the constructor starts the peer in the
 * background, the queries reread the transcript, and the destructor kills the process.
 */
#include "RecorderSim.h"

#include "OvrinProcess.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string UnixTmp()
{
    const char* tmp = std::getenv("OVRIN_TEST_TMP");
    return tmp ? tmp : "/tmp";
}

std::string DosPath(const std::string& unixPath)
{
    // Wine's Z: drive normally maps the Linux root, so the path must be absolute: /tmp/a.cfg
    // becomes Z:\tmp\a.cfg.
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

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds)
{
    DWORD end = ::GetTickCount() + milliseconds;
    for (;;) {
        if (done())
            return true;
        // The signed difference survives the tick counter's wrap: with end at 0x10 and the counter
        // at 0xFFFFFFF0, 32 ms are left. done() runs at least once, even for a wait of 0.
        if (static_cast<int>(end - ::GetTickCount()) <= 0)
            return false;
        PumpFor(50);
    }
}

bool RunLinux(const std::string& script, const std::string& marker, DWORD milliseconds)
{
    // A failing script writes no marker, so the caller waits out the full time before it gets
    // false. Any non-empty marker counts as success, so its name must be new for each call.
    std::string full = script + " && echo ok > '" + marker + "'";
    std::string command = "Z:\\bin\\sh -c \"";
    for (char c : full) {
        if (c == '"' || c == '\\')
            command += '\\';
        command += c;
    }
    command += "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!::CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return WaitUntil([&] { return !Slurp(marker).empty(); }, milliseconds);
}

bool WriteConfiguration(const std::string& storeJson)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    if (!src)
        return false;
    static int serial = 0;
    const std::string base = UnixTmp() + "/store" + std::to_string(++serial);
    // The temporary stream closes at the end of this statement, so the JSON is complete before the
    // tool reads it.
    std::ofstream(DosPath(base + ".json"), std::ios::binary) << storeJson;
    if (!RunLinux("python3 '" + std::string(src) + "/tools/cfgfile/cfgfile.py' write --key-text "
                  "12345-oem-0000001-54321 '" + base + ".json' '" + base + ".cfg'", base + ".done"))
        return false;
    char dir[MAX_PATH] = {};
    ::GetWindowsDirectoryA(dir, sizeof dir);
    return ::CopyFileA(DosPath(base + ".cfg").c_str(), (std::string(dir) + "\\Ovrin2.cfg").c_str(), FALSE) != 0;
}

std::string OneSiteStore(const std::string& address, int protocol, const std::string& password,
                         const std::string& settings)
{
    return "{\"settings\": {\"ui_language\": 1033" + (settings.empty() ? "" : ", " + settings) +
           "}, \"sites\": [{\"name\": \"Lab\", \"address\": \"" + address +
           "\", \"user_id\": \"admin\", \"password\": \"" + password + "\", \"protocol\": " +
           std::to_string(protocol) + "}]}";
}

Simulator::Simulator(const std::string& tag, const std::string& args, const std::string& tool, int seconds)
    : m_base(UnixTmp() + "/" + tag)
{
    const char* src = std::getenv("OVRIN_SOURCE_DIR");
    // The subshell ends once the process id is written, so m_started means launched, not yet
    // ready.
    std::string script = "cd '" + std::string(src ? src : ".") + "' && (python3 " + tool + " " + args +
                         " --duration " + std::to_string(seconds) + " --transcript '" + m_base + ".jsonl' > '" +
                         m_base + ".out' 2>&1 & echo $! > '" + m_base + ".pid')";
    m_started = RunLinux(script, m_base + ".started");
}

Simulator::~Simulator()
{
    std::string pid = Slurp(m_base + ".pid");
    // A newline left in would end the kill command and put RunLinux's && at the start of a line, a
    // shell syntax error.
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r'))
        pid.pop_back();
    if (!pid.empty())
        RunLinux("kill " + pid, m_base + ".killed", 5000);
}

bool Simulator::WaitReady() const
{
    return m_started && WaitUntil([&] { return Slurp(m_base + ".out").find(" ready ") != std::string::npos; },
                                  15000);
}

std::vector<Request> Simulator::Requests(const std::string& name, const std::string& address) const
{
    std::vector<Request> out;
    std::istringstream lines(Slurp(m_base + ".jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        // The closing quote keeps a name from matching a longer one that begins with it.
        if (line.find("\"name\": \"" + name + "\"") == std::string::npos)
            continue;
        if (!address.empty() && line.find("\"address\": \"" + address + "\"") == std::string::npos)
            continue;
        Request r;
        r.name = name;
        // The offsets 13 and 9 are the lengths of the searched key texts; without a parameter the
        // field stays -1.
        size_t at = line.find("\"parameter\": ");
        if (at != std::string::npos)
            r.parameter = std::strtol(line.c_str() + at + 13, nullptr, 10);
        at = line.find("\"body\": \"");
        if (at != std::string::npos)
            r.body = line.substr(at + 9, line.find('"', at + 9) - (at + 9));
        out.push_back(r);
    }
    return out;
}

bool Simulator::WaitForLast(const std::string& name, const std::string& address, long parameter,
                            DWORD milliseconds) const
{
    return WaitUntil([&] {
        auto r = Requests(name, address);
        return !r.empty() && r.back().parameter == parameter;
    }, milliseconds);
}

bool Simulator::WaitFor(const std::string& name, size_t count, DWORD milliseconds) const
{
    // Counts from the start of the transcript, so a later step must pass the earlier total plus
    // what it expects.
    return WaitUntil([&] { return Requests(name).size() >= count; }, milliseconds);
}
