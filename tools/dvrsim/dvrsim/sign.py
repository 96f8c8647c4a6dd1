"""Segment signatures of recording files: the key text built from a key code. The sparse MD5 and the RC4
keystream that sign with it are the peers' shared ones (peercrypt.Signer)."""


def key_text(fixed_text, key_code):
    """The signature key: the fixed text, then the three hex pairs of XX-XX-XX, each right-aligned in 2."""
    if len(fixed_text) != 20:
        raise ValueError("the fixed part of the signature key must be 20 characters")
    pairs = [key_code[0:2], key_code[3:5], key_code[6:8]]
    return (fixed_text + "".join(p.rjust(2) for p in pairs)).encode("latin-1")
