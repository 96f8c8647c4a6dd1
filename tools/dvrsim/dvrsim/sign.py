"""Segment signatures of recording files: a sparse MD5 chained over the segments, each digest enciphered with
the next 16 bytes of one RC4 keystream keyed by a key text built from a key code."""

import math
import struct

from .rc4 import RC4

_SHIFTS = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
_CONSTANTS = [int(abs(math.sin(i + 1)) * 2 ** 32) & 0xFFFFFFFF for i in range(64)]
_MASK = 0xFFFFFFFF


def _rotl(x, n):
    return ((x << n) | (x >> (32 - n))) & _MASK


def md5_transform(state, block):
    """One MD5 compression of a 64-byte block into the four chaining values (a list, updated in place)."""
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
        f = (f + a + _CONSTANTS[i] + words[g]) & _MASK
        a, d, c = d, c, b
        b = (b + _rotl(f, _SHIFTS[i])) & _MASK
    for k, v in enumerate((a, b, c, d)):
        state[k] = (state[k] + v) & _MASK


def key_text(fixed_text, key_code):
    """The signature key: the fixed text, then the three hex pairs of XX-XX-XX, each right-aligned in 2."""
    if len(fixed_text) != 20:
        raise ValueError("the fixed part of the signature key must be 20 characters")
    pairs = [key_code[0:2], key_code[3:5], key_code[6:8]]
    return (fixed_text + "".join(p.rjust(2) for p in pairs)).encode("latin-1")


class Signer:
    def __init__(self, fixed_text, key_code):
        self._rc4 = RC4(key_text(fixed_text, key_code))
        self._state = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
        self._bits = 0

    def update(self, data, blocks):
        """Counts `blocks` 64-byte blocks but digests only every eighth one (bytes 0, 512, 1024, ...)."""
        self._bits = (self._bits + 512 * blocks) & 0xFFFFFFFFFFFFFFFF
        for offset in range(0, 64 * blocks, 512):
            md5_transform(self._state, bytes(data[offset:offset + 64]))

    def add_frame(self, frame):
        self.update(frame, len(frame) // 64)

    def final(self):
        """The signature of the segment just ended; the digest and the keystream run on afterwards."""
        pad = b"\x80" + bytes(55) + struct.pack("<Q", self._bits)
        self.update(pad, 1)
        digest = struct.pack("<4I", *self._state)
        return self._rc4.crypt(digest)
