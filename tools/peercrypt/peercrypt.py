"""RC4 and the sparse, chained MD5 of the recordings' signatures, for the program's Python peers (the recorder
simulator, the recording fixtures, the configuration file's reader and writer). Written from the published
algorithms; it shares nothing with the program, so a mistake on either side shows against the other.
Python 3 standard library only."""

import math
import struct

MD5_INIT = (0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476)
_K = [int(abs(math.sin(i + 1)) * 2 ** 32) & 0xFFFFFFFF for i in range(64)]
_S = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
_MASK = 0xFFFFFFFF


class RC4:
    """RC4 as published: a key schedule and a keystream that runs on across calls."""

    def __init__(self, key):
        key = bytes(key)
        if not key:
            raise ValueError("RC4 needs a key of at least one byte")
        s = list(range(256))
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) & 0xFF
            s[i], s[j] = s[j], s[i]
        self._s, self._i, self._j = s, 0, 0

    def crypt(self, data):
        s, i, j = self._s, self._i, self._j
        out = bytearray(data)
        for k in range(len(out)):
            i = (i + 1) & 0xFF
            j = (j + s[i]) & 0xFF
            s[i], s[j] = s[j], s[i]
            out[k] ^= s[(s[i] + s[j]) & 0xFF]
        self._i, self._j = i, j
        return bytes(out)


def crypt_fresh(key, data):
    """Enciphers (or deciphers) data with a state keyed for this one message."""
    return RC4(key).crypt(data)


def _rotl(x, n):
    return ((x << n) | (x >> (32 - n))) & _MASK


def md5_compress(state, block):
    """One MD5 compression of a 64-byte block: the four chaining values after it, as a tuple."""
    if len(block) != 64:
        raise ValueError("an MD5 block has 64 bytes")
    words = struct.unpack("<16I", block)
    a, b, c, d = state
    for i in range(64):
        if i < 16:
            f, g = (b & c) | (~b & d), i
        elif i < 32:
            f, g = (d & b) | (~d & c), (5 * i + 1) % 16
        elif i < 48:
            f, g = b ^ c ^ d, (3 * i + 5) % 16
        else:
            f, g = c ^ (b | (~d & _MASK)), (7 * i) % 16
        f = (f + a + _K[i] + words[g]) & _MASK
        a, d, c = d, c, b
        b = (b + _rotl(f, _S[i])) & _MASK
    return tuple((x + y) & _MASK for x, y in zip(state, (a, b, c, d)))


def md5_plain(message):
    """Ordinary MD5 over the compression above, to check it against hashlib."""
    data = message + b"\x80" + bytes((55 - len(message)) % 64) + struct.pack("<Q", 8 * len(message))
    state = MD5_INIT
    for at in range(0, len(data), 64):
        state = md5_compress(state, data[at:at + 64])
    return struct.pack("<4I", *state)


class Signer:
    """The signatures of a recording's segments, keyed by the signature key's bytes. Of each frame only the first
    64 bytes of every 512 are compressed, but all of its whole 64-byte blocks count; at a segment's end the pad
    goes in and the digest is enciphered with the next 16 bytes of one keystream. The digest and the keystream
    run on into the next segment."""

    def __init__(self, key):
        self._rc4 = RC4(key)
        self.state = MD5_INIT
        self.bits = 0

    def frame(self, data):
        blocks = len(data) // 64
        self.bits = (self.bits + 512 * blocks) & 0xFFFFFFFFFFFFFFFF
        for at in range(0, 64 * blocks, 512):
            self.state = md5_compress(self.state, bytes(data[at:at + 64]))

    def close_segment(self):
        """The signature of the segment just ended."""
        self.frame(b"\x80" + bytes(55) + struct.pack("<Q", self.bits))
        return self._rc4.crypt(struct.pack("<4I", *self.state))
