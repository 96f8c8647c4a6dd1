#include "config/LangString.h"

#include "framework/framework.h"

#include <cstring>

namespace {
const SystemSettings* g_pLangSettings = nullptr;
}

void SetLangStringSettings(const SystemSettings* settings) { g_pLangSettings = settings; }

const SystemSettings* GetLangStringSettings() { return g_pLangSettings; }

unsigned short CurrentLangStringLanguage()
{
    return g_pLangSettings ? static_cast<unsigned short>(g_pLangSettings->uiLanguage & 0xFFFF) : 0;
}

int LoadLangStringTo(unsigned id, unsigned short langId, char* buffer)
{
    buffer[0] = 0;
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA(static_cast<WORD>((id >> 4) + 1)), langId);
    if (!res)
        return 0;
    HGLOBAL loaded = LoadResource(module, res);
    const WCHAR* p = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!p)
        return 0;
    // Step over the entries before ours, staying inside the block.
    const DWORD units = SizeofResource(module, res) / sizeof(WCHAR);
    DWORD at = 0;
    for (unsigned k = 0; k < (id & 15); ++k) {
        if (at >= units)
            return 0;
        at += 1 + p[at];
    }
    if (at >= units || p[at] == 0 || at + 1 + p[at] > units)
        return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, p + at + 1, p[at], buffer, 256, nullptr, nullptr);
    if (n <= 0) {
        buffer[0] = 0;  // a conversion that does not fit may have written part of it
        return 0;
    }
    buffer[n] = 0;
    // The text ends at its first terminator, as a C string.
    return static_cast<int>(std::strlen(buffer));
}

CString LoadLangString(UINT id)
{
    char buffer[256 + 1];
    LoadLangStringTo(id, CurrentLangStringLanguage(), buffer);
    return CString(buffer);
}
