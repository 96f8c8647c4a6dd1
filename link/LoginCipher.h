// The login key and what it enciphers: the login body and the user list.
#pragma once
#include <cstdint>

struct SiteRecord;

enum : int {
    LOGIN_KEY_LENGTH = 28,
    LOGIN_BODY_BYTES = 20,
};

// The key shared with the recorders. It is a setting: it starts as the recorders' factory key and can be replaced
// (a recorder fleet with its own key). Never logged or shown.
class CLoginKey {
public:
    static const uint8_t* Bytes();
    static int Length();
    // length 1..LOGIN_KEY_LENGTH; anything else is refused and the key stays as it was.
    static bool Set(const uint8_t* key, int length);
    static void RestoreDefault();
};

// The enciphered login body: user id[8], password[8], u32 0, all under a fresh key schedule.
void BuildLoginBody(const SiteRecord& site, const uint8_t* key, int keyLength, uint8_t out[LOGIN_BODY_BYTES]);

// Deciphers the 320 bytes of a user-list reply in place (one keystream over all 16 records).
void DecipherUserList(uint8_t* records, const uint8_t* key, int keyLength);
