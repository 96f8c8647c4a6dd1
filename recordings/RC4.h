// RC4 key scheduling and keystream, on a state the caller owns. Used by the configuration file, the login and
// user records and the recording signatures; each of those owns its key.
#pragma once
#include <cstdint>

struct RC4State {
    uint8_t S[256];
    int16_t i;
    int16_t j;
};

// Keys longer than 256 bytes contribute only their first 256 bytes. keyLength must be at least 1.
void RC4KeySetup(RC4State* state, const uint8_t* key, int keyLength);

// XORs length bytes in place with the next keystream bytes; the indices carry over to the next call, so one
// state gives one continuous keystream however the data is cut. length <= 0 changes nothing.
void RC4Crypt(RC4State* state, uint8_t* data, int length);
