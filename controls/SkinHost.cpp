#include "controls/SkinHost.h"

namespace skin {

namespace {
IHost* g_pHost = nullptr;
}  // namespace

void SetHost(IHost* host) { g_pHost = host; }

IHost& GetHost()
{
    // The controls may run before the view installs its host, and after it has gone.
    struct NoHost : IHost {};
    static NoHost none;
    return g_pHost ? *g_pHost : none;
}

void SendToView(int id, WPARAM wParam)
{
    if (HWND view = GetHost().MessageWindow())
        SendMessageA(view, UINT(id), wParam, 0);
}

void PostToView(int id, WPARAM wParam)
{
    if (HWND view = GetHost().MessageWindow())
        PostMessageA(view, UINT(id), wParam, 0);
}

}  // namespace skin
