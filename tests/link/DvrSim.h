// Runs the recorder simulator (a Linux process, started through Wine's loader) for one test and reads its
// transcript. Only loopback addresses are ever given to it.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestView.h"

// One line of the transcript as read by Requests. The parameter stays -1 when the line has none or
// says null, so a real 0 can be told from no value.
struct TranscriptEntry {
    std::string address;
    std::string name;
    long parameter = -1;
    std::string body;             // hex
};

// The tag names the files by which this object and the simulator meet: rules, transcript, output
// and pid. Two simulators alive at once in the same directory therefore need different tags, or
// each would read the other's transcript.
class CDvrSim {
public:
    // rules: a JSON list of the simulator's rules, or empty.
    CDvrSim(const std::string& tag, std::string args, const std::string& rules = "")
    {
        const char* src = std::getenv("OVRIN_SOURCE_DIR");
        const char* tmp = std::getenv("OVRIN_TEST_TMP");
        m_unixDir = tmp ? tmp : "/tmp";
        m_tag = tag;
        if (!rules.empty()) {
            std::ofstream(WinPath(tag + ".rules.json"), std::ios::binary) << rules;
            args += " --script '" + m_unixDir + "/" + tag + ".rules.json'";
        }
        std::string unixTranscript = m_unixDir + "/" + tag + ".jsonl";
        std::string unixReady = m_unixDir + "/" + tag + ".out";
        std::string unixPid = m_unixDir + "/" + tag + ".pid";
        // The trailing & puts the simulator in the background, so the shell ends as soon as $! is
        // in the pid file. The wait below is thus for the shell, not for the simulator's run.
        std::string cmd = "/bin/sh -c \"cd '" + std::string(src ? src : ".") + "' && python3 tools/dvrsim " + args +
                          " --duration 60 --transcript '" + unixTranscript + "' > '" + unixReady +
                          "' 2>&1 & echo $! > '" + unixPid + "'\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // CreateProcessA takes a non-const command line, hence the writable copy with its own
        // terminating zero.
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        m_started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        if (m_started) {
            ::WaitForSingleObject(pi.hProcess, 10000);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
    }

    ~CDvrSim()
    {
        std::string pid = Slurp(m_tag + ".pid");
        // echo ends the pid with a newline, which must not become part of the kill command.
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r'))
            pid.pop_back();
        // A missing pid file also reads as empty, and then there is nothing to stop.
        if (pid.empty())
            return;
        std::string cmd = "/bin/kill " + pid;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ::WaitForSingleObject(pi.hProcess, 5000);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
    }

    // Waits until `count` recorders said they listen.
    bool WaitReady(int count, DWORD milliseconds = 15000)
    {
        // A failed start returns false at once instead of using up the time. PumpUntil keeps
        // dispatching window messages, so the link under test goes on working meanwhile.
        return m_started && PumpUntil([&] {
            std::string out = Slurp(m_tag + ".out");
            int n = 0;
            for (size_t at = out.find("dvrsim ready"); at != std::string::npos; at = out.find("dvrsim ready", at + 1))
                ++n;
            return n >= count;
        }, milliseconds);
    }

    // Reads the transcript afresh on each call and returns the matching lines in file order. An
    // empty name or address matches any.
    std::vector<TranscriptEntry> Requests(const std::string& name = "", const std::string& address = "")
    {
        std::vector<TranscriptEntry> out;
        std::istringstream lines(Slurp(m_tag + ".jsonl"));
        std::string line;
        while (std::getline(lines, line)) {
            TranscriptEntry e;
            e.address = Field(line, "address");
            e.name = Field(line, "name");
            e.body = Field(line, "body");
            std::string p = Field(line, "parameter");
            e.parameter = p.empty() || p == "null" ? -1 : std::strtol(p.c_str(), nullptr, 10);
            if ((name.empty() || e.name == name) && (address.empty() || e.address == address))
                out.push_back(e);
        }
        return out;
    }

    size_t Count(const std::string& name, const std::string& address = "") { return Requests(name, address).size(); }

    bool WaitFor(const std::string& name, size_t count, DWORD milliseconds = 10000, const std::string& address = "")
    {
        return PumpUntil([&] { return Count(name, address) >= count; }, milliseconds);
    }

private:
    // Wine's default Z: drive is the Unix root, so /tmp/a.out becomes Z:\tmp\a.out.
    std::string WinPath(const std::string& leaf)
    {
        std::string path = "Z:" + m_unixDir + "/" + leaf;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }

    // A file that does not exist yet gives an empty string, which lets the waiting methods poll
    // before the simulator has written anything.
    std::string Slurp(const std::string& leaf)
    {
        std::ifstream in(WinPath(leaf), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A plain text search, not a JSON parser: the key must be followed by a colon and one space. A
    // quoted value runs to the next quote, any other to the next comma or brace, so "parameter":
    // 5, gives 5. A missing key gives an empty string.
    static std::string Field(const std::string& line, const std::string& key)
    {
        std::string k = "\"" + key + "\": ";
        size_t at = line.find(k);
        if (at == std::string::npos)
            return {};
        at += k.size();
        if (line[at] == '"') {
            size_t end = line.find('"', at + 1);
            return line.substr(at + 1, end - at - 1);
        }
        size_t end = line.find_first_of(",}", at);
        return line.substr(at, end - at);
    }

    std::string m_unixDir, m_tag;
    BOOL m_started = FALSE;
};
