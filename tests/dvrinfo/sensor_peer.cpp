// Another program in the same prefix that follows the sensor events: it waits for "Ovrin SendMessage" with
// wParam 1226, maps "Ovrin_Memory" and reads the record of the slot in lParam, as a third-party reader would.
// Written from the record layout alone, sharing no code with the program.
//   sensor_peer COUNT OUTFILE   writes one line per event, "slot|name|sensor|hh:mm:ss"; exits 0 after COUNT
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

UINT g_msg;
int g_left;
FILE* g_out;

void ReadSlot(LPARAM slot)
{
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "Ovrin_Memory");
    if (!map) {
        std::fprintf(g_out, "no mapping\n");
        return;
    }
    const auto* p = static_cast<const unsigned char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 640));
    if (p && slot >= 0 && slot < 16) {
        const unsigned char* r = p + 40 * slot;
        char name[33] = {};
        std::memcpy(name, r, 32);
        std::fprintf(g_out, "%d|%s|%u|%02u:%02u:%02u|%u,%u,%u\n", static_cast<int>(slot), name, r[32] | (r[33] << 8),
                     r[34], r[35], r[36], r[37], r[38], r[39]);
    } else {
        std::fprintf(g_out, "bad slot %d\n", static_cast<int>(slot));
    }
    if (p)
        UnmapViewOfFile(p);
    CloseHandle(map);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == g_msg) {
        if (wParam == 1226) {
            ReadSlot(lParam);
            if (--g_left == 0)
                PostQuitMessage(0);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    g_left = std::atoi(argv[1]);
    g_out = std::fopen(argv[2], "wb");
    if (!g_out)
        return 2;
    g_msg = RegisterWindowMessageA("Ovrin SendMessage");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OvrinSensorPeer";
    RegisterClassA(&wc);
    // Broadcasts reach top-level windows only.
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "sensor peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 3;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "OvrinSensorPeerReady");
    if (!ready)
        return 4;
    SetEvent(ready);
    CloseHandle(ready);
    SetTimer(hwnd, 1, 15000, nullptr);
    MSG m;
    int status = 0;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_TIMER) {
            status = 5;
            break;
        }
        DispatchMessageA(&m);
    }
    std::fclose(g_out);
    DestroyWindow(hwnd);
    return status;
}
