/*
 * Checks three pieces of the configuration: the key formed from the ProductId registry value, the
 * program password's stored form, and the texts taken from the string resources by language. The
 * key cases use the live registry, and the first expects the value of a fresh Wine prefix, so a
 * case that changes it has to put it back. The language cases share one global settings pointer,
 * which they clear when they are done.
 */
#include "config/LangString.h"
#include "config/MachineKey.h"
#include "config/ProgramPassword.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Makes a vector of the bytes, so that a failed comparison prints them.
std::vector<uint8_t> Key(const uint8_t* k, uint32_t n) { return {k, k + n}; }

// Sets or (value == nullptr) deletes the ProductId of the prefix, giving back what it was.
class ProductIdOverride {
public:
    ProductIdOverride()
    {
        // If the key does not open, m_key stays null: Set then returns false and the destructor
        // has nothing to do.
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ | KEY_WRITE, &m_key);
        DWORD size = sizeof m_saved;
        // m_had is true only if the old value was read, and it decides whether the destructor
        // writes that value back.
        m_had = m_key && RegQueryValueExA(m_key, "ProductId", nullptr, nullptr, m_saved, &size) == ERROR_SUCCESS;
        m_size = size;
    }
    ~ProductIdOverride()
    {
        if (!m_key)
            return;
        // The size that was read is used again, so the terminator, which is part of the machine
        // key, comes back too.
        if (m_had)
            RegSetValueExA(m_key, "ProductId", 0, REG_SZ, m_saved, m_size);
        RegCloseKey(m_key);
    }
    bool Set(const char* value)
    {
        if (!m_key)
            return false;
        // If no value was read at the start, a failed delete still counts as success.
        if (!value)
            return RegDeleteValueA(m_key, "ProductId") == ERROR_SUCCESS || !m_had;
        // The added byte stores the terminator, which ReadMachineKey counts in the key's length.
        return RegSetValueExA(m_key, "ProductId", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              DWORD(std::strlen(value) + 1)) == ERROR_SUCCESS;
    }

private:
    HKEY m_key = nullptr;
    BYTE m_saved[256] = {};
    DWORD m_size = 0;
    bool m_had = false;
};

TEST(MachineKey, IsTheProductIdWithItsTerminator)
{
    uint8_t key[32];
    uint32_t n = 0;
    ReadMachineKey(key, &n);
    ASSERT_EQ(n, 24u);
    EXPECT_EQ(std::memcmp(key, "12345-oem-0000001-54321", 24), 0);
    // The buffer starts uninitialised, so the zeros behind the 24 key bytes have to come from
    // ReadMachineKey.
    for (int k = 24; k < 32; ++k)
        EXPECT_EQ(key[k], 0) << k;
}

TEST(MachineKey, LongEmptyAndMissingValues)
{
    // A failed ASSERT leaves the test at once; the destructor still restores the old ProductId
    // then.
    ProductIdOverride product;
    uint8_t key[32];
    uint32_t n = 0;

    const char* longId = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 41 bytes with its terminator
    ASSERT_TRUE(product.Set(longId));
    // The fill shows that every byte of the buffer is written, and nothing from an earlier read
    // can pass for a result.
    std::memset(key, 0xEE, sizeof key);
    ReadMachineKey(key, &n);
    // Of the 41 bytes the first 32 make the key, so a long value loses its terminator.
    EXPECT_EQ(n, 32u);
    EXPECT_EQ(Key(key, 32), Key(reinterpret_cast<const uint8_t*>(longId), 32));

    ASSERT_TRUE(product.Set(nullptr));
    std::memset(key, 0xEE, sizeof key);
    ReadMachineKey(key, &n);
    EXPECT_EQ(n, 32u);
    EXPECT_EQ(Key(key, 32), std::vector<uint8_t>(32, 0));

    // An empty value of zero bytes counts as unreadable.
    FormMachineKey(reinterpret_cast<const uint8_t*>(""), 0, key, &n);
    EXPECT_EQ(n, 32u);
    EXPECT_EQ(Key(key, 32), std::vector<uint8_t>(32, 0));
    // The length of 2 covers the letter and its terminator, and both count.
    FormMachineKey(reinterpret_cast<const uint8_t*>("a"), 2, key, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(key[0], 'a');
}

TEST(ProgramPassword, StoredAsSaltedHashThatMatchesOnlyThePassword)
{
    SystemSettings s{};
    EXPECT_FALSE(ProgramPasswordIsSet(s));
    EXPECT_TRUE(ProgramPasswordMatches(s, ""));
    EXPECT_FALSE(ProgramPasswordMatches(s, "x"));

    ASSERT_TRUE(SetProgramPassword(&s, "opensesame"));
    EXPECT_TRUE(ProgramPasswordIsSet(s));
    // A field written by SetProgramPassword begins with the tag byte.
    EXPECT_EQ(uint8_t(s.programPassword[0]), kProgramPasswordTag);
    EXPECT_EQ(std::string(s.programPassword, 32).find("opensesame"), std::string::npos);
    EXPECT_TRUE(ProgramPasswordMatches(s, "opensesame"));
    for (const char* wrong : {"", "opensesam", "opensesame!", "OPENSESAME"})
        EXPECT_FALSE(ProgramPasswordMatches(s, wrong)) << wrong;

    // The same password twice gives two different fields (the salt), both matching.
    SystemSettings t{};
    ASSERT_TRUE(SetProgramPassword(&t, "opensesame"));
    EXPECT_NE(std::memcmp(s.programPassword, t.programPassword, 32), 0);
    EXPECT_TRUE(ProgramPasswordMatches(t, "opensesame"));

    // Only the first 32 bytes count, as in the field the password once filled.
    const std::string full(32, 'k');
    ASSERT_TRUE(SetProgramPassword(&s, full.c_str()));
    EXPECT_TRUE(ProgramPasswordMatches(s, full.c_str()));
    // These 36 bytes are cut to the 32 that were set and match; the 31 below are one short and do
    // not.
    EXPECT_TRUE(ProgramPasswordMatches(s, (full + "tail").c_str()));
    EXPECT_FALSE(ProgramPasswordMatches(s, full.substr(0, 31).c_str()));

    // An empty text removes the password.
    ASSERT_TRUE(SetProgramPassword(&s, ""));
    EXPECT_FALSE(ProgramPasswordIsSet(s));
    EXPECT_EQ(std::string(s.programPassword, 32), std::string(32, '\0'));

    // A field an older file wrote unhashed still opens with its own text, and only with that; setting a new
    // password stores it hashed.
    std::memset(s.programPassword, 0, 32);
    // The 19 characters and their terminator make 20 bytes; the rest of the field stays zero.
    std::memcpy(s.programPassword, "plain-text-password", 20);
    EXPECT_TRUE(ProgramPasswordIsSet(s));
    EXPECT_TRUE(ProgramPasswordMatches(s, "plain-text-password"));
    for (const char* wrong : {"plain-text-passwor", "plain-text-password!", "Plain-text-password", "", "x"})
        EXPECT_FALSE(ProgramPasswordMatches(s, wrong)) << wrong;
    const std::string full32(32, 'q');
    std::memcpy(s.programPassword, full32.data(), 32);  // filling the field, with no terminator
    EXPECT_TRUE(ProgramPasswordMatches(s, full32.c_str()));
    EXPECT_TRUE(ProgramPasswordMatches(s, (full32 + "tail").c_str())) << "only the first 32 bytes count";
    EXPECT_FALSE(ProgramPasswordMatches(s, full32.substr(0, 31).c_str()));
    // The password stays the same while its field goes from plain text to the tagged hash.
    ASSERT_TRUE(SetProgramPassword(&s, "plain-text-password"));
    EXPECT_EQ(s.programPassword[0], kProgramPasswordTag);
    EXPECT_EQ(std::string(s.programPassword, 32).find("plain"), std::string::npos);
    EXPECT_TRUE(ProgramPasswordMatches(s, "plain-text-password"));
}

std::string Text(unsigned id, unsigned short lang)
{
    char buf[257];
    // The fill holds no terminator, so the one that strlen finds was written by LoadLangStringTo,
    // even where there is no text.
    std::memset(buf, 'x', sizeof buf);
    int n = LoadLangStringTo(id, lang, buf);
    EXPECT_EQ(size_t(n), std::strlen(buf));
    return buf;
}

// The UTF-16 text of a string as the resources hold it, whatever the ANSI code page.
std::wstring Raw(unsigned id, unsigned short lang)
{
    // A null name means the running executable, so the string tables must be linked into the test
    // program itself.
    HMODULE m = GetModuleHandleA(nullptr);
    // String resources come in blocks of 16, numbered from 1: 8001 is 500 * 16 + 1, so it is in
    // block 501 at index 1.
    HRSRC r = FindResourceExA(m, RT_STRING, MAKEINTRESOURCEA((id >> 4) + 1), lang);
    // The mark stands for a missing block; an absent id inside a block that exists has length 0
    // and gives an empty text.
    if (!r)
        return L"<none>";
    const WCHAR* p = static_cast<const WCHAR*>(LockResource(LoadResource(m, r)));
    // Each string is a 16-bit length and then that many characters without a terminator, so a step
    // is one more than the length. For 8001 one string is passed.
    for (unsigned k = 0; k < (id & 15); ++k)
        p += 1 + *p;
    return std::wstring(p + 1, *p);
}

TEST(LangString, TextsByLanguage)
{
    EXPECT_EQ(Text(8001, 1033), "Incorrect the configuration file!");
    EXPECT_EQ(Text(8001, 1031), "Fehlerhafte Konfigurationsdatei!");
    EXPECT_EQ(Text(6011, 1041), "Configuration");
    // The wording differs from that of 1033 below, so this English text belongs to language 1041
    // and is no fallback.
    EXPECT_EQ(Text(8007, 1041), "This name was already used in the other site!");
    EXPECT_EQ(Text(8007, 1033), "This name or IP address was already used in the other site!");
    EXPECT_EQ(Raw(6011, 1042), L"환경 설정");
    EXPECT_EQ(Raw(6011, 2052), L"配置");
    EXPECT_EQ(Raw(6011, 1028), L"組態");
    EXPECT_EQ(Raw(9017, 1045), L"Ostrzeżenie");
    EXPECT_EQ(Raw(8040, 1033), L"Unable to save the File!\nConfirm the 'Key Code' value.");
    for (unsigned short lang : {1033, 2052, 1028, 1042, 1031, 1040, 1045, 1041})
        EXPECT_EQ(Raw(130, lang), L"Settings") << lang;
}

TEST(LangString, AbsentIdsAndLanguagesGiveEmptyText)
{
    for (unsigned id : {7001u, 7013u, 6018u, 8052u, 1u})
        EXPECT_EQ(Text(id, 1033), "") << id;
    EXPECT_EQ(Text(8001, 0xFFFF), "");
    // The sum, 0x1409, has the same primary language as 0x0409 but another sublanguage, and the
    // lookup does not fall back to the related table.
    EXPECT_EQ(Text(6011, 0x0409 + 0x1000), "");
}

TEST(LangString, FollowsTheStoreOrLanguageZero)
{
    SetLangStringSettings(nullptr);
    EXPECT_EQ(CurrentLangStringLanguage(), 0);
    // Language 0 is the neutral language: the resource lookup picks a table by its own rules (English here).
    EXPECT_EQ(Text(8001, 0), "Incorrect the configuration file!");

    SystemSettings s{};
    // The low half, 0x0407, is 1031.
    s.uiLanguage = 0x00010407;  // only the low 16 bits count
    SetLangStringSettings(&s);
    EXPECT_EQ(CurrentLangStringLanguage(), 0x0407);
    // The pointer is kept and not a copy, so a change to s holds without another call to
    // SetLangStringSettings.
    s.uiLanguage = 1040;
    EXPECT_EQ(CurrentLangStringLanguage(), 1040);
    SetLangStringSettings(nullptr);
}

}  // namespace

namespace {

TEST(LangString, LoadLangStringUsesTheCurrentLanguage)
{
    SetLangStringSettings(nullptr);
    // Without settings the current language is 0, for which the lookup finds the English text.
    EXPECT_STREQ(LoadLangString(9017), "Warning");
    SystemSettings s{};
    s.uiLanguage = 1031;
    SetLangStringSettings(&s);
    EXPECT_STREQ(LoadLangString(8001), "Fehlerhafte Konfigurationsdatei!");
    s.uiLanguage = 1041;
    EXPECT_STREQ(LoadLangString(6011), "Configuration");
    // An absent id gives an empty string and not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(LoadLangString(7005), "");
    s.uiLanguage = 0xFFFF;
    EXPECT_STREQ(LoadLangString(8001), "");
    // A failed EXPECT does not end the test, so this line is still reached and no pointer to the
    // local s stays behind.
    SetLangStringSettings(nullptr);
}

}  // namespace
