#include "display/FontCharset.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

uint8_t font_charset_from_locale_value(const char* value)
{
    if (value == nullptr)
        return 1;
    // Characters 5 to 8 of the eight digits hold the language id.
    if (std::strlen(value) >= 8 && std::memcmp(value + 4, "0411", 4) == 0)
        return 128;
    return 1;
}

#ifdef _WIN32
uint8_t font_charset_from_locale()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_USERS, ".DEFAULT\\Control Panel\\International", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 1;
    // Eight digits and their terminator; one byte more keeps the text terminated whatever the value holds.
    char buffer[10] = {};
    DWORD size = 9;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(key, "Locale", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return 1;
    return font_charset_from_locale_value(buffer);
}
#endif
