// What the end-to-end tests share around the real program: Linux commands run from inside Wine, the
// configuration store written by the independent writer, and the recorder simulator run for one test.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

constexpr DWORD kSlowStep = 45000;

// The test's own temporary directory as a Linux path.
std::string UnixTmp();
std::string DosPath(const std::string& unixPath);
// The whole file at a Linux path; empty when it cannot be read.
std::string Slurp(const std::string& unixPath);
// Pumps messages until done() holds; false when the time ran out first.
bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds);
// Runs a Linux shell command from inside Wine; Wine reports no exit code of a Linux process, so the command
// writes a marker file when it succeeded.
bool RunLinux(const std::string& script, const std::string& marker, DWORD milliseconds = 45000);
// The store, written by the independent writer under the prefix's machine key into the Windows directory,
// where the program reads it.
bool WriteConfiguration(const std::string& storeJson);
// Each test's recorder has a loopback address of its own, so a port still held elsewhere on 127.0.0.1 cannot
// keep it from listening.
// settings: the members of the store's settings object beyond the language, e.g. "\"prompt_flags\": 2".
std::string OneSiteStore(const std::string& address, int protocol, const std::string& password = "1234",
                         const std::string& settings = "");

struct Request {
    std::string name;
    long parameter = -1;
    std::string body;  // hex, as the transcript writes it
};

// The recorder simulator (or another peer with its command line and transcript, such as tools/hostile), started
// for one test on a loopback address for `seconds` at most and ended by its process id.
class Simulator {
public:
    Simulator(const std::string& tag, const std::string& args, const std::string& tool = "tools/dvrsim",
              int seconds = 90);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    bool WaitReady() const;
    std::vector<Request> Requests(const std::string& name, const std::string& address = "") const;
    // Waits until the newest request of that name to that recorder carries the parameter.
    bool WaitForLast(const std::string& name, const std::string& address, long parameter, DWORD milliseconds) const;
    bool WaitFor(const std::string& name, size_t count, DWORD milliseconds) const;

private:
    std::string m_base;
    bool m_started = false;
};
