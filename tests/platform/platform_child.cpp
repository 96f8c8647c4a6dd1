// Second process for the inter-process probes.
//   platform_child mapping NAME   reads a value from the named mapping, answers beside it
//   platform_child broadcast      waits for a broadcast registered message; exits with its lParam
#include <windows.h>

#include <cstring>

namespace {

// Runs one of two jobs chosen by the first argument and reports through its exit code. The mapping
// job answers inside shared memory the parent created. The broadcast job opens a window, signals
// the parent's event and pumps messages until the expected broadcast or a timeout ends the loop.
const char kMessageName[] = "Ovrin Probe Message";

UINT g_msg;
// Stays at -1 until the broadcast arrives, which Broadcast turns into exit code 100.
LPARAM g_received = -1;

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == g_msg && wParam == 1226) {
        g_received = lParam;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int Mapping(const char* name)
{
    HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!map)
        return 2;
    // 16 bytes hold four unsigned values, of which the first three are used.
    auto* p = static_cast<unsigned*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 16));
    if (!p)
        return 3;
    p[1] = p[0] + 1;
    p[2] = RegisterWindowMessageA(kMessageName);
    UnmapViewOfFile(p);
    CloseHandle(map);
    return 0;
}

int Broadcast()
{
    // Must precede the window's creation, because WndProc compares against g_msg from its first
    // message on.
    g_msg = RegisterWindowMessageA(kMessageName);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OvrinProbeChild";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "probe child", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 101;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "OvrinProbeReady");
    if (!ready)
        return 102;
    SetEvent(ready);
    // Ten seconds is shorter than the parent's 15-second wait, so a lost broadcast ends as code
    // 100 and not as the parent's timeout.
    SetTimer(hwnd, 1, 10000, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_TIMER)
            break;
        DispatchMessageA(&m);
    }
    return g_received < 0 ? 100 : static_cast<int>(g_received);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "mapping") == 0)
        return Mapping(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "broadcast") == 0)
        return Broadcast();
    return 1;
}
