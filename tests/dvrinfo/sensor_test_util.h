// Helpers of the Windows sensor tests: the peer program and files.
#pragma once
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

// GetTempPath ends its result with a backslash, so callers append a file name directly.
inline std::string SensorTestTempDir()
{
    char buf[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buf);
    return buf;
}

// Binary mode keeps CR LF as stored. A file that can't be opened reads as an empty string.
inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A null process means the start failed. Otherwise WaitSensorPeer must be called once, as it
// closes the handle.
struct SensorPeer {
    HANDLE process = nullptr;
    std::string out;
};

// Starts the peer, which follows count broadcasts, and waits until its window exists so that none is missed.
inline SensorPeer StartSensorPeer(int count)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    dir = dir.substr(0, dir.find_last_of("\\/") + 1);
    SensorPeer peer;
    peer.out = SensorTestTempDir() + "sensor_peer.txt";
    // Output left by an earlier run must not pass for this one's.
    DeleteFileA(peer.out.c_str());
    // Created before the process, because the peer only opens this event and exits if it is
    // absent.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "OvrinSensorPeerReady");
    std::string cmd = "\"" + dir + SENSOR_PEER_EXE + "\" " + std::to_string(count) + " \"" + peer.out + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (ready && CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        if (WaitForSingleObject(ready, 15000) == WAIT_OBJECT_0) {
            peer.process = pi.hProcess;
        } else {
            TerminateProcess(pi.hProcess, 99);
            CloseHandle(pi.hProcess);
        }
    }
    if (ready)
        CloseHandle(ready);
    return peer;
}

inline DWORD WaitSensorPeer(SensorPeer& peer)
{
    // Stays 999 if the peer has to be terminated. The 20 second wait outlasts the peer's own 15
    // second timer, which normally ends it first with status 5.
    DWORD code = 999;
    if (WaitForSingleObject(peer.process, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(peer.process, &code);
    else
        TerminateProcess(peer.process, 98);
    CloseHandle(peer.process);
    return code;
}
