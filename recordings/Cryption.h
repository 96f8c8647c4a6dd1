// Segment signatures of recording files: a sparse MD5 chained over the segments, each block's digest enciphered
// with the next 16 bytes of an RC4 keystream keyed by the key text (the built-in fixed text and the key code).
#pragma once
#include "recordings/RC4.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class CRecordIndex;

class CCryption {
public:
    CCryption();

    // A new keystream from the key code and a fresh digest.
    void InitKey(const std::string& keyCode);
    // Counts `blocks` 64-byte blocks of data and digests blocks 0, 8, 16, ... of them.
    void MD5Update(const uint8_t* data, uint32_t blocks);
    // Closes the segment: pads, digests, writes A-D and enciphers them. The state runs on into the next segment.
    void MD5Final(uint8_t out[16]);
    void MD5Transform(const uint8_t block[64]);

    // Checks every segment signature of an open local recording against the key code. `progress`, when given,
    // gets each frame's time position as the walk passes it. On a mismatch `failedEntry` (if given) receives the
    // block end entry whose signature differed.
    using Progress = std::function<void(int time)>;
    bool VerifyFile(const CRecordIndex& index, std::FILE* file, const std::string& keyCode,
                    const Progress& progress = {}, int* failedEntry = nullptr);

    // The 26-character RC4 key: fixed text, then the key code's three pairs right-aligned in two characters each.
    static std::string KeyText(const std::string& keyCode);

    uint32_t m_nBitsLow = 0;
    uint32_t m_nBitsHigh = 0;
    uint32_t m_nState[4];
    RC4State m_rc4;
};
