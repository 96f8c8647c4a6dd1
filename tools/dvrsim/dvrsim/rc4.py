"""RC4 as published: a key schedule and a keystream that runs on across calls."""


class RC4:
    def __init__(self, key):
        key = bytes(key)
        if not key:
            raise ValueError("RC4 needs a key of at least one byte")
        s = list(range(256))
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) & 0xFF
            s[i], s[j] = s[j], s[i]
        self._s = s
        self._i = 0
        self._j = 0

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
