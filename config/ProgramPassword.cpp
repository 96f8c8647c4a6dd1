#include "config/ProgramPassword.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

namespace {

constexpr size_t kSaltSize = 15;
constexpr size_t kHashSize = 16;
static_assert(1 + kSaltSize + kHashSize == sizeof(SystemSettings::programPassword), "password field layout");

// The password as the field compares it: up to its first 32 bytes.
size_t PasswordLength(const char* text)
{
    size_t n = 0;
    while (text && n < 32 && text[n])
        ++n;
    return n;
}

bool Derive(const char* text, const uint8_t salt[kSaltSize], uint8_t hash[kHashSize])
{
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    // PBKDF2 needs a non-empty password buffer pointer even for an empty text; a set password is never empty.
    uint8_t pw[33] = {};
    size_t n = PasswordLength(text);
    std::memcpy(pw, text, n);
    uint8_t s[kSaltSize];
    std::memcpy(s, salt, kSaltSize);
    NTSTATUS st = BCryptDeriveKeyPBKDF2(alg, pw, static_cast<ULONG>(n), s, kSaltSize, kProgramPasswordIterations, hash,
                                        kHashSize, 0);
    SecureZeroMemory(pw, sizeof pw);
    BCryptCloseAlgorithmProvider(alg, 0);
    return BCRYPT_SUCCESS(st);
}

}  // namespace

bool ProgramPasswordIsSet(const SystemSettings& settings) { return settings.programPassword[0] != 0; }

bool ProgramPasswordMatches(const SystemSettings& settings, const char* text)
{
    if (!ProgramPasswordIsSet(settings))
        return PasswordLength(text) == 0;
    uint8_t field[32];
    std::memcpy(field, settings.programPassword, sizeof field);
    if (PasswordLength(text) == 0)
        return false;
    if (field[0] != kProgramPasswordTag) {
        // A configuration file written before passwords were hashed holds the password itself, terminated
        // within the field; it still opens what it guards (and is stored hashed once it is changed).
        const size_t n = PasswordLength(reinterpret_cast<const char*>(field));
        bool same = n == PasswordLength(text);
        uint8_t diff = 0;
        for (size_t k = 0; same && k < n; ++k)
            diff |= static_cast<uint8_t>(field[k] ^ static_cast<uint8_t>(text[k]));
        SecureZeroMemory(field, sizeof field);
        return same && diff == 0;
    }
    uint8_t hash[kHashSize];
    if (!Derive(text, field + 1, hash))
        return false;
    uint8_t diff = 0;
    for (size_t k = 0; k < kHashSize; ++k)
        diff |= static_cast<uint8_t>(hash[k] ^ field[1 + kSaltSize + k]);
    SecureZeroMemory(hash, sizeof hash);
    return diff == 0;
}

bool SetProgramPassword(SystemSettings* settings, const char* text)
{
    uint8_t field[32] = {};
    if (PasswordLength(text) > 0) {
        field[0] = kProgramPasswordTag;
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, field + 1, kSaltSize, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        if (!Derive(text, field + 1, field + 1 + kSaltSize))
            return false;
    }
    std::memcpy(settings->programPassword, field, sizeof field);
    SecureZeroMemory(field, sizeof field);
    return true;
}
