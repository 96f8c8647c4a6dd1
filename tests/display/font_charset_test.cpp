#include <gtest/gtest.h>

#include "display/FontCharset.h"

#ifdef _WIN32
#include <windows.h>
#endif

TEST(FontCharset, JapaneseLocaleGivesShiftJis)
{
    EXPECT_EQ(font_charset_from_locale_value("00000411"), 128);
    EXPECT_EQ(font_charset_from_locale_value("00010411"), 128);  // sort order digits do not matter
    EXPECT_EQ(font_charset_from_locale_value("00000409"), 1);
    EXPECT_EQ(font_charset_from_locale_value("00000412"), 1);
    EXPECT_EQ(font_charset_from_locale_value("0411"), 1);  // too short: the digits are not in place
    EXPECT_EQ(font_charset_from_locale_value(""), 1);
    EXPECT_EQ(font_charset_from_locale_value(nullptr), 1);
}

#ifdef _WIN32
namespace {
const char kKey[] = ".DEFAULT\\Control Panel\\International";

void SetLocale(const char* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_USERS, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (value)
        RegSetValueExA(key, "Locale", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
    else
        RegDeleteValueA(key, "Locale");
    RegCloseKey(key);
}
}  // namespace

// The test runs in a prefix copy of its own, so the system locale may be changed here.
TEST(FontCharset, ReadsTheSystemLocaleFromTheRegistry)
{
    SetLocale("00000411");
    EXPECT_EQ(font_charset_from_locale(), 128);
    SetLocale("00000409");
    EXPECT_EQ(font_charset_from_locale(), 1);
    SetLocale("0000041100000411");  // longer than the eight digits: not a locale
    EXPECT_EQ(font_charset_from_locale(), 1);
    SetLocale(nullptr);
    EXPECT_EQ(font_charset_from_locale(), 1);
}
#endif
