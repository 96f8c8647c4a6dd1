/*
 * Holds one process-wide login key, and applies RC4 with the key its callers pass in to outgoing
 * credentials and to a received user list. Each call sets up a new cipher state, so both start at
 * the beginning of the keystream and neither depends on an earlier message.
 */
#include "link/LoginCipher.h"

#include <cstring>

#include "config/ConfigRecords.h"
#include "link/Replies.h"
#include "recordings/RC4.h"

namespace {
// A 9-character text, a zero byte, a 16-character text, two zero bytes.
constexpr uint8_t kDefaultKey[LOGIN_KEY_LENGTH] = {'T', 'a', 'l', 'v', 'e', 'n', 'r', 'i', 'k', 0,   'H', 'e', 's', 'p',
                                                   'e', 'r', 'o', 'n', ' ', 'G', 'i', 'l', 'd', ' ', 'C', 'o', 0,   0};

uint8_t g_key[LOGIN_KEY_LENGTH] = {};
int g_keyLength = 0;
}  // namespace

// A zero g_keyLength selects the default here and in Length(), so read the two together, with no
// Set() between.
const uint8_t* CLoginKey::Bytes() { return g_keyLength ? g_key : kDefaultKey; }
int CLoginKey::Length() { return g_keyLength ? g_keyLength : LOGIN_KEY_LENGTH; }

bool CLoginKey::Set(const uint8_t* key, int length)
{
    // A rejected key leaves the current one in force.
    if (key == nullptr || length < 1 || length > LOGIN_KEY_LENGTH)
        return false;
    std::memset(g_key, 0, sizeof g_key);
    std::memcpy(g_key, key, size_t(length));
    g_keyLength = length;
    return true;
}

void CLoginKey::RestoreDefault()
{
    std::memset(g_key, 0, sizeof g_key);
    g_keyLength = 0;
}

void BuildLoginBody(const SiteRecord& site, const uint8_t* key, int keyLength, uint8_t out[LOGIN_BODY_BYTES])
{
    std::memset(out, 0, LOGIN_BODY_BYTES);
    // The record's fields are terminated within 9 bytes; the wire takes the first 8 without the terminator.
    std::memcpy(out, site.userId, 8);
    std::memcpy(out + 8, site.password, 8);
    RC4State state;
    RC4KeySetup(&state, key, keyLength);
    RC4Crypt(&state, out, LOGIN_BODY_BYTES);
    std::memset(&state, 0, sizeof state);
}

void DecipherUserList(uint8_t* records, const uint8_t* key, int keyLength)
{
    RC4State state;
    RC4KeySetup(&state, key, keyLength);
    // RC4 XORs its keystream in place, so the same call enciphers and deciphers; records must hold
    // USER_LIST_BYTES.
    RC4Crypt(&state, records, USER_LIST_BYTES);
    std::memset(&state, 0, sizeof state);
}
