/*
 * RC4 in two steps: key setup shuffles the 256-byte table and zeroes both indices, and each crypt
 * call then goes on from the state the last one left, so setup must come first.
 */
#include "recordings/RC4.h"

void RC4KeySetup(RC4State* state, const uint8_t* key, int keyLength)
{
    uint8_t* S = state->S;
    for (int k = 0; k < 256; ++k)
        S[k] = static_cast<uint8_t>(k);
    const int used = keyLength > 256 ? 256 : keyLength;
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + S[i] + key[i % used]) & 0xFF;
        const uint8_t t = S[i];
        S[i] = S[j];
        S[j] = t;
    }
    state->i = 0;
    state->j = 0;
}

void RC4Crypt(RC4State* state, uint8_t* data, int length)
{
    if (length <= 0)
        return;
    uint8_t* S = state->S;
    unsigned i = static_cast<unsigned>(state->i) & 0xFF;
    unsigned j = static_cast<unsigned>(state->j) & 0xFF;
    for (int n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + S[i]) & 0xFF;
        const uint8_t t = S[i];
        S[i] = S[j];
        S[j] = t;
        data[n] ^= S[(S[i] + S[j]) & 0xFF];
    }
    // Both indices are at most 255 here, so they fit the signed 16-bit fields.
    state->i = static_cast<int16_t>(i);
    state->j = static_cast<int16_t>(j);
}
