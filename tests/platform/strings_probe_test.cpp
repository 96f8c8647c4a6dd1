// String tables in several languages are found per LANGID, the way the language loader reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The UTF-16 text of one id in one language, straight from its resource block; nullopt-like flag when absent.
bool FindString(UINT id, LANGID lang, std::wstring* out)
{
    HMODULE mod = GetModuleHandleA(nullptr);
    // String resources are stored in blocks of 16 ids, numbered from 1. Id 8001 lies in block
    // 8001/16+1=501 at position 8001&15=1.
    HRSRC res = FindResourceExA(mod, MAKEINTRESOURCEA(6) /* RT_STRING */, MAKEINTRESOURCEA(id / 16 + 1), lang);
    if (!res)
        return false;
    const auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(mod, res)));
    if (!p)
        return false;
    // Each entry is a length word followed by that many characters, without a terminator. An
    // unused position is a lone zero, so the step over it is one word.
    for (UINT i = 0; i < (id & 15); ++i)
        p += 1 + *p;
    // A zero length means the block exists but this id has no text in it, as for 8003 in the test.
    if (*p == 0)
        return false;
    out->assign(p + 1, *p);
    return true;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD lang, LONG_PTR param)
{
    // The enumeration passes param through untouched, so it carries the caller's vector. Returning
    // TRUE keeps the enumeration going.
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(lang);
    return TRUE;
}

TEST(StringsProbe, EachLanguageHasItsOwnTable)
{
    const LANGID en = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const LANGID de = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    std::wstring s;
    ASSERT_TRUE(FindString(8001, en, &s));
    EXPECT_EQ(s, L"Incorrect configuration file!");
    ASSERT_TRUE(FindString(8001, de, &s));
    EXPECT_EQ(s, L"Fehlerhafte Konfigurationsdatei!");
    ASSERT_TRUE(FindString(8002, de, &s));
    EXPECT_EQ(s, L"Gr\u00f6\u00dfe") << "escaped non-ASCII text lost";

    EXPECT_FALSE(FindString(8003, en, &s)) << "an absent id in a present block";
    // 9000 falls into block 563, so the lookup already fails at FindResourceExA.
    EXPECT_FALSE(FindString(9000, en, &s)) << "an absent block";
    EXPECT_FALSE(FindString(8001, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), &s)) << "a language without a table";

    std::vector<WORD> langs;
    EnumResourceLanguagesA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(6) /* RT_STRING */,
                           MAKEINTRESOURCEA(8001 / 16 + 1), CollectLanguage, reinterpret_cast<LONG_PTR>(&langs));
    // The block of id 8001 should exist in English and German and in no further language.
    ASSERT_EQ(langs.size(), 2u);
    for (WORD l : langs)
        EXPECT_NE(PRIMARYLANGID(l), LANG_NEUTRAL) << "a string block sits in the neutral language";
}

}  // namespace
