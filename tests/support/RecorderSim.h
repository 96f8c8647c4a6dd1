// The recorder simulator (tools/dvrsim), or another peer with its command line and transcript such as
// tools/hostile, run as a Linux process for one test and ended by its process id; the test reads what the
// program asked of it from its transcript. Only loopback addresses are ever given to it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One request of the transcript.
struct Request {
    std::string address;  // the recorder it reached
    std::string name;     // "CMD_LOGIN", "VIDEO_CONNECT", ...
    long parameter = -1;  // -1 when it carries none
    std::string body;     // hex, as the transcript writes it
};

class Simulator {
public:
    struct Options {
        std::string rules;                  // a JSON list of the simulator's rules (--script), or empty
        std::string tool = "tools/dvrsim";  // the peer, relative to the checkout
        int seconds = 90;                   // it ends by itself after this long at the most
    };
    // tag names the test's files of this run (transcript, output, process id) in the test's directory.
    Simulator(const std::string& tag, const std::string& args, const Options& options);
    Simulator(const std::string& tag, const std::string& args) : Simulator(tag, args, Options{}) {}
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Waits until `recorders` of its recorders said they listen; false when it did not start or the time ran
    // out first.
    bool WaitReady(int recorders = 1, DWORD milliseconds = 15000) const;
    // The transcript's requests of that name (every one when empty), to that recorder (any when empty).
    std::vector<Request> Requests(const std::string& name = "", const std::string& address = "") const;
    size_t Count(const std::string& name, const std::string& address = "") const;
    // Waits until there are `count` such requests.
    bool WaitFor(const std::string& name, size_t count, DWORD milliseconds = 10000,
                 const std::string& address = "") const;
    // Waits until the newest request of that name to that recorder (any when empty) carries the parameter.
    bool WaitForLast(const std::string& name, const std::string& address, long parameter, DWORD milliseconds) const;

private:
    std::string m_base;
    bool m_started = false;
};
