// Character set of the information panel's normal font, from the system locale.
#pragma once

#include <cstdint>

// 128 (SHIFTJIS_CHARSET) when the locale value ends in "0411" (Japanese), else 1 (DEFAULT_CHARSET). `value` is the
// registry text of eight hexadecimal digits; NULL or anything shorter gives 1.
uint8_t font_charset_from_locale_value(const char* value);

#ifdef _WIN32
// Reads "Locale" under HKEY_USERS\.DEFAULT\Control Panel\International; a missing key or value gives 1.
uint8_t font_charset_from_locale();
#endif
