/*
 * Checks RC4 key setup and encryption against known ciphertexts and keystream bytes, and then the
 * rules for split calls, empty calls and long keys. A key is first turned into a state, and the
 * state is then applied to a buffer that is changed in place, so the same call enciphers and
 * deciphers. The state carries the keystream position from one call to the next, so starting again
 * from the first byte takes a fresh key setup.
 */
#include "recordings/RC4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> keystream(const std::vector<uint8_t>& key, size_t skip, size_t n)
{
    RC4State st;
    RC4KeySetup(&st, key.data(), static_cast<int>(key.size()));
    // RC4 XORs its keystream into the data, so zero bytes come out as the keystream itself. The
    // skipped part has to be generated too: skip 1536 and n 16 make 1552 bytes, of which the last
    // 16 are returned.
    std::vector<uint8_t> out(skip + n, 0);
    RC4Crypt(&st, out.data(), static_cast<int>(out.size()));
    return {out.begin() + static_cast<long>(skip), out.end()};
}

TEST(RC4, PublishedVectors)
{
    struct Case {
        std::string key, plain;
        std::vector<uint8_t> cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
        {"Secret",
         "Attack at dawn",
         {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
    };
    for (const Case& c : cases) {
        RC4State st;
        auto key = bytes(c.key);
        auto data = bytes(c.plain);
        RC4KeySetup(&st, key.data(), static_cast<int>(key.size()));
        RC4Crypt(&st, data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(data, c.cipher) << c.key;
    }
}

TEST(RC4, KeystreamAtOffsetsOfTheFortyBitVector)
{
    // 40-bit key 0x0102030405: keystream at offsets 0 and 1536.
    const std::vector<uint8_t> key = {1, 2, 3, 4, 5};
    EXPECT_EQ(keystream(key, 0, 16), (std::vector<uint8_t>{0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3,
                                                           0x52, 0x4a, 0x0a, 0x11, 0x18, 0xa8}));
    EXPECT_EQ(keystream(key, 1536, 16), (std::vector<uint8_t>{0xd8, 0x72, 0x9d, 0xb4, 0x18, 0x82, 0x25, 0x9b, 0xee,
                                                              0x4f, 0x82, 0x53, 0x25, 0xf5, 0xa1, 0x30}));
}

TEST(RC4, SplitCallsAndEmptyCallsContinueOneKeystream)
{
    const std::vector<uint8_t> key = bytes("running state");
    std::vector<uint8_t> whole(16, 0x5A), split = whole;
    RC4State a, b;
    RC4KeySetup(&a, key.data(), static_cast<int>(key.size()));
    RC4KeySetup(&b, key.data(), static_cast<int>(key.size()));
    RC4Crypt(&a, whole.data(), 16);
    // The pieces of 10 and 6 bytes add up to the 16 of the single call. The lengths 0 and -3
    // between them must use up no keystream, or the last 6 bytes would differ.
    RC4Crypt(&b, split.data(), 10);
    RC4State before = b;
    RC4Crypt(&b, split.data() + 10, 0);
    RC4Crypt(&b, split.data() + 10, -3);
    EXPECT_EQ(before.i, b.i);
    EXPECT_EQ(before.j, b.j);
    RC4Crypt(&b, split.data() + 10, 6);
    EXPECT_EQ(whole, split);

    // Deciphering with a fresh state gives the data back.
    RC4State c;
    RC4KeySetup(&c, key.data(), static_cast<int>(key.size()));
    RC4Crypt(&c, whole.data(), 16);
    EXPECT_EQ(whole, std::vector<uint8_t>(16, 0x5A));
}

TEST(RC4, OnlyTheFirst256KeyBytesCount)
{
    std::vector<uint8_t> k1(300), k2(300);
    for (int i = 0; i < 300; ++i)
        k1[i] = k2[i] = static_cast<uint8_t>(i * 7 + 3);
    // Indexes 256 and 299 lie past the bytes that count, while 255, changed further down, is the
    // last one that does.
    k2[256] ^= 0xFF;
    k2[299] ^= 0x01;
    EXPECT_EQ(keystream(k1, 0, 64), keystream(k2, 0, 64));
    k2[255] ^= 0x01;
    EXPECT_NE(keystream(k1, 0, 64), keystream(k2, 0, 64));
}

}  // namespace
