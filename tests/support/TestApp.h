// The application object a Wine test of the program's windows needs: made once per test program, with the
// framework set up for this module and the profile kept under its own registry key.
#pragma once

#include <windows.h>

#include "framework/framework.h"

// The test program's application; `registryKey` names it on the first call and is ignored after.
inline CWinApp* TestApp(const char* registryKey)
{
    static CWinApp* app = [registryKey] {
        auto* a = new CWinApp;
        AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
        a->SetRegistryKey(registryKey);
        return a;
    }();
    return app;
}
