/*
 * Starts a peer process in the background through the Linux shell and follows it solely through
 * files that share the prefix m_base: its output shows when it is ready, its transcript what it
 * was asked, and its pid file how to end it. The waiting methods reread those files inside
 * PumpUntil, so the program under test keeps handling messages on the same thread meanwhile.
 */
#include "tests/support/RecorderSim.h"

#include "tests/support/LinuxCommand.h"
#include "tests/support/Pump.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

Simulator::Simulator(const std::string& tag, const std::string& args, const Options& options)
    : m_base(UnixTmp() + "/" + tag)
{
    std::string command = "python3 " + options.tool + " " + args;
    if (!options.rules.empty()) {
        std::ofstream(DosPath(m_base + ".rules.json"), std::ios::binary) << options.rules;
        command += " --script '" + m_base + ".rules.json'";
    }
    command += " --duration " + std::to_string(options.seconds) + " --transcript '" + m_base + ".jsonl'";
    // The trailing & lets RunLinux return while the peer runs on, and $! saves its process id for
    // the destructor. A zero status therefore means that the shell launched it, not that it is
    // listening; WaitReady settles that.
    m_started = RunLinux("cd '" + SourceDir() + "' && (" + command + " > '" + m_base + ".out' 2>&1 & echo $! > '" +
                         m_base + ".pid')") == 0;
}

Simulator::~Simulator()
{
    std::string pid = Slurp(m_base + ".pid");
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r'))
        pid.pop_back();
    // Without a process id, as when cd failed, there is nothing to kill. The result is ignored
    // because the peer may already have ended by its duration.
    if (!pid.empty())
        RunLinux("kill " + pid, nullptr, 5000);
}

bool Simulator::WaitReady(int recorders, DWORD milliseconds) const
{
    return m_started &&
           PumpUntil(
               [&] {
                   const std::string out = Slurp(m_base + ".out");
                   int n = 0;
                   for (size_t at = out.find(" ready "); at != std::string::npos; at = out.find(" ready ", at + 1))
                       ++n;
                   return n >= recorders;
               },
               milliseconds);
}

namespace {

// A member of one transcript line, which the simulator writes as flat JSON: a string's text or a number's
// digits; empty when the line has none.
std::string Field(const std::string& line, const std::string& key)
{
    // The key must be followed by a colon and one space. From {"name": "A", "parameter": 12} the
    // key parameter yields 12. A string is cut at the next quote, so its text must hold no escaped
    // quote.
    const std::string k = "\"" + key + "\": ";
    size_t at = line.find(k);
    if (at == std::string::npos)
        return {};
    at += k.size();
    if (line[at] == '"') {
        const size_t end = line.find('"', at + 1);
        return line.substr(at + 1, end - at - 1);
    }
    const size_t end = line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

}  // namespace

std::vector<Request> Simulator::Requests(const std::string& name, const std::string& address) const
{
    std::vector<Request> out;
    std::istringstream lines(Slurp(m_base + ".jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        Request r;
        r.address = Field(line, "address");
        r.name = Field(line, "name");
        r.body = Field(line, "body");
        const std::string p = Field(line, "parameter");
        // A missing parameter and a JSON null both become -1.
        r.parameter = p.empty() || p == "null" ? -1 : std::strtol(p.c_str(), nullptr, 10);
        if ((name.empty() || r.name == name) && (address.empty() || r.address == address))
            out.push_back(r);
    }
    return out;
}

size_t Simulator::Count(const std::string& name, const std::string& address) const
{
    return Requests(name, address).size();
}

bool Simulator::WaitFor(const std::string& name, size_t count, DWORD milliseconds, const std::string& address) const
{
    // Count covers the whole transcript, so waiting for one more request means passing the earlier
    // count plus one.
    return PumpUntil([&] { return Count(name, address) >= count; }, milliseconds);
}

bool Simulator::WaitForLast(const std::string& name, const std::string& address, long parameter,
                            DWORD milliseconds) const
{
    return PumpUntil(
        [&] {
            const auto r = Requests(name, address);
            // An earlier match does not count once a newer request of that name carries another
            // parameter.
            return !r.empty() && r.back().parameter == parameter;
        },
        milliseconds);
}
