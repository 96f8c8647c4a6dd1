// Named kernel objects, registered messages, broadcasts, the registry and the Windows directory under Wine.
#include "probe_common.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Probes kernel objects, messages, the registry and the file system, partly with a second process.
// The cross-process tests create the named object first, start the child program that sits beside
// this executable, and read its answer from shared memory or from its exit code. StartChild hands
// out a process handle that WaitExit consumes, so each started child is waited for once.
std::string ChildPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    // With no separator in the path, find_last_of gives npos, and npos+1 wraps to 0, leaving the
    // bare child name.
    return s.substr(0, s.find_last_of("\\/") + 1) + PLATFORM_CHILD_EXE;
}

// Starts the child with the arguments; returns its process handle (nullptr on failure).
HANDLE StartChild(const std::string& args)
{
    // The quotes keep a path with spaces together, because no separate application name is passed
    // and the program is taken from the command line.
    std::string cmd = "\"" + ChildPath() + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // Only the thread handle is closed here. The process handle belongs to the caller, who gives
    // it up through WaitExit.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Returns 999 when the child has not ended within 15 seconds, a value the child does not use for
// its own failures. The handle is closed in either case and must not be used afterwards.
DWORD WaitExit(HANDLE process)
{
    DWORD code = 999;
    if (WaitForSingleObject(process, 15000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

TEST(IpcProbe, SecondNamedMutexSeesTheFirst)
{
    HANDLE first = CreateMutexA(nullptr, TRUE, "Ovrin Probe Mutex");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Creating an existing mutex still returns a valid handle, so only the last error tells the
    // two cases apart. The request for initial ownership is ignored for an existing mutex, which
    // is why one release is enough.
    HANDLE second = CreateMutexA(nullptr, TRUE, "Ovrin Probe Mutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    ReleaseMutex(first);
    CloseHandle(first);
}

TEST(IpcProbe, FileMappingAndRegisteredMessageAreSharedWithAnotherProcess)
{
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 640, "Ovrin_Probe_Memory");
    ASSERT_NE(map, nullptr);
    auto* p = static_cast<unsigned*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    // Word 0 is the question. The child writes 41+1=42 into word 1 and its own number for the
    // registered message into word 2, and both are read only after it has exited.
    p[0] = 41;
    HANDLE child = StartChild("mapping Ovrin_Probe_Memory");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(WaitExit(child), 0u);
    EXPECT_EQ(p[1], 42u);
    const UINT mine = RegisterWindowMessageA("Ovrin Probe Message");
    // Registered messages get numbers from 0xC000 to 0xFFFF, and the same name yields the same
    // number in both processes.
    EXPECT_GE(mine, 0xC000u);
    EXPECT_EQ(p[2], mine);
    UnmapViewOfFile(p);
    CloseHandle(map);
}

TEST(IpcProbe, PostedBroadcastReachesAnotherProcessWindow)
{
    // The event must exist before the child starts, since the child only opens it and gives up if
    // it is absent.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "OvrinProbeReady");
    ASSERT_NE(ready, nullptr);
    HANDLE child = StartChild("broadcast");
    ASSERT_NE(child, nullptr);
    // The child signals once its window exists. A broadcast posted earlier would miss that window.
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    const UINT msg = RegisterWindowMessageA("Ovrin Probe Message");
    // The child's window procedure accepts the message only with 1226 in wParam, and the 7 comes
    // back as its exit code.
    ASSERT_TRUE(PostMessageA(HWND_BROADCAST, msg, 1226, 7));
    EXPECT_EQ(WaitExit(child), 7u);
    CloseHandle(ready);
}

TEST(IpcProbe, CurrentUserRegistryRoundTrip)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\OvrinProbe\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD value = 190;
    ASSERT_EQ(RegSetValueExA(key, "Speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    const char text[] = "C:\\untitled.bmp";
    ASSERT_EQ(RegSetValueExA(key, "BmpFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\OvrinProbe\\Settings", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD got = 0, size = sizeof got, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Speed", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(got, value);
    char buf[64] = {};
    // The previous query left the size at 4, the length of the DWORD, so it has to be set to the
    // buffer's size again.
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(key, "BmpFile", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, text);
    RegCloseKey(key);
    // RegDeleteKeyA refuses a key that has subkeys, so the inner key goes first.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OvrinProbe\\Settings");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OvrinProbe");
}

TEST(IpcProbe, WindowsDirectoryIsWritable)
{
    char dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
    ASSERT_GT(n, 0u);
    // A buffer that is too small makes the call return the size it needs, so a result of MAX_PATH
    // or more means dir was not filled.
    ASSERT_LT(n, static_cast<UINT>(MAX_PATH));
    const std::string path = std::string(dir) + "\\OvrinProbe.tmp";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(f, "probe", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    CloseHandle(f);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

}  // namespace
