#!/usr/bin/env python3
"""Reader and writer of the Ovrin configuration file ("Ovrin2.cfg"), written apart from the program.

Tests use it to pin the file format from the outside (write with one side, read with the other), and end-to-end
tests to place a configured store into a Wine prefix. Python 3 standard library only; the RC4 it shares
with the other peers is in tools/peercrypt.

  cfgfile.py write --key-text 12345-oem-0000001-54321 store.json Ovrin2.cfg
  cfgfile.py read  --key-text 12345-oem-0000001-54321 Ovrin2.cfg            # blocks as hex, one per line
  cfgfile.py read  --key-text ... --fields Ovrin2.cfg                       # the store as JSON

--key-text takes the machine's ProductId; its terminating zero belongs to the key (as the registry reports it),
so it is appended. --key-hex gives the key bytes as they are. Keys are 1 to 32 bytes.

Store JSON: {"settings": {"date_format", "time_format", "program_password_hex", "prompt_flags",
"auto_lock_minutes", "ui_language"}, "sites": [{"name", "address" ("a.b.c.d" or a number), "user_id",
"password", "protocol", "video_mode"}], "groups": [{"name", "entries": [[address, channel], ...]}]}; missing
fields are 0 (entries: empty, that is address 0 and channel 0xFFFF). Texts are Windows-1252.
"""

import argparse
import json
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "peercrypt"))

from peercrypt import RC4  # noqa: E402

IDENT = b"Ovrin Configuration File Ver 2.0"
assert len(IDENT) == 32
HEADER_BLOCK = IDENT + bytes(32)

T_SETTINGS, T_SITES, T_GROUPS, T_END = 1, 2, 4, 0xFFFF
SETTINGS_SIZE, SITE_SIZE, GROUP_SIZE, ENTRY_SIZE = 64, 64, 256, 12
NO_CHANNEL = 0xFFFF
TEXT = "cp1252"


class IncorrectFile(Exception):
    """The header block does not match: another key, another program's file, or too short."""


# ---- record layouts ------------------------------------------------------------------------------------------

def _text(raw):
    return raw.split(b"\0", 1)[0].decode(TEXT, errors="replace")


def _field(text, size):
    data = text.encode(TEXT)[: size - 1]
    return data + bytes(size - len(data))


def _address(value):
    if isinstance(value, str):
        parts = [int(p) for p in value.split(".")]
        if len(parts) != 4 or any(not 0 <= p <= 255 for p in parts):
            raise ValueError("bad address %r" % value)
        return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]
    return int(value)


def dotted(address):
    return "%d.%d.%d.%d" % (address >> 24 & 255, address >> 16 & 255, address >> 8 & 255, address & 255)


def pack_settings(d):
    pw = bytes.fromhex(d.get("program_password_hex", ""))
    if len(pw) > 32:
        raise ValueError("program password field is 32 bytes")
    return struct.pack("<HH32sIHHI16s", d.get("date_format", 0), d.get("time_format", 0), pw.ljust(32, b"\0"),
                       d.get("prompt_flags", 0), d.get("auto_lock_minutes", 0), 0, d.get("ui_language", 0),
                       bytes(16))


def unpack_settings(b):
    date, time, pw, flags, minutes, _r1, lang, _r2 = struct.unpack("<HH32sIHHI16s", b)
    return {"date_format": date, "time_format": time, "program_password_hex": pw.hex(), "prompt_flags": flags,
            "auto_lock_minutes": minutes, "ui_language": lang}


def pack_site(d):
    return struct.pack("<I32sI9s9sHHH", 0, _field(d.get("name", ""), 32), _address(d.get("address", 0)),
                       _field(d.get("user_id", ""), 9), _field(d.get("password", ""), 9), d.get("protocol", 0),
                       d.get("video_mode", 0), 0)


def unpack_site(b):
    kind, name, address, user, password, protocol, video, _r = struct.unpack("<I32sI9s9sHHH", b)
    return {"kind": kind, "name": _text(name), "address": dotted(address), "user_id": _text(user),
            "password": _text(password), "protocol": protocol, "video_mode": video}


def pack_group(d):
    entries = list(d.get("entries", []))
    if len(entries) > 16:
        raise ValueError("a group has 16 entries")
    entries += [[0, NO_CHANNEL]] * (16 - len(entries))
    body = b"".join(struct.pack("<IH6s", _address(a), c, bytes(6)) for a, c in entries)
    return struct.pack("<I32s", 1, _field(d.get("name", ""), 32)) + body + bytes(28)


def unpack_group(b):
    kind, name = struct.unpack_from("<I32s", b, 0)
    entries = [list(struct.unpack_from("<IH", b, 36 + ENTRY_SIZE * i)) for i in range(16)]
    return {"kind": kind, "name": _text(name), "entries": [[dotted(a) if a else 0, c] for a, c in entries]}


# ---- the reader's rules ----------------------------------------------------------------------------------------

def _terminate(block, *ends):
    b = bytearray(block)
    for end in ends:
        b[end] = 0
    return b


def read(data, key):
    """Returns (settings block, [site blocks], [group blocks]) deciphered and made safe, as bytes."""
    rc4 = RC4(key)
    if len(data) < 64 or data[:64] != rc4.crypt(HEADER_BLOCK):
        raise IncorrectFile()
    pos = 64
    settings, sites, groups = bytes(SETTINGS_SIZE), [], []
    addresses = set()

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            return None
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    while True:
        head = take(4)
        if head is None:
            break
        rtype, count = struct.unpack("<HH", head)
        if rtype == T_SETTINGS:
            if count == 0:
                continue
            block = take(SETTINGS_SIZE)
            if block is None:
                break
            settings = rc4.crypt(block)
        elif rtype == T_SITES:
            cut = False
            for _ in range(count):
                block = take(SITE_SIZE)
                if block is None:
                    cut = True
                    break
                # name ends by byte 35, user id by 48, password by 57
                site = _terminate(rc4.crypt(block), 35, 48, 57)
                addresses.add(struct.unpack_from("<I", site, 36)[0])
                sites.append(bytes(site))
            if cut:
                break
        elif rtype == T_GROUPS:
            cut = False
            for _ in range(count):
                block = take(GROUP_SIZE)
                if block is None:
                    cut = True
                    break
                group = _terminate(rc4.crypt(block), 35)
                for i in range(16):
                    at = 36 + ENTRY_SIZE * i
                    address, channel = struct.unpack_from("<IH", group, at)
                    if address not in addresses or (channel > 15 and channel != NO_CHANNEL):
                        struct.pack_into("<IH", group, at, 0, NO_CHANNEL)
                groups.append(bytes(group))
            if cut:
                break
        elif rtype == T_END and count == 0:
            break
        # other types (and an end mark with a count) carry nothing
    return settings, sites, groups


def write(store, key):
    rc4 = RC4(key)
    out = bytearray(rc4.crypt(HEADER_BLOCK))
    out += struct.pack("<HH", T_SETTINGS, 1) + rc4.crypt(pack_settings(store.get("settings", {})))
    sites = store.get("sites", [])
    groups = store.get("groups", [])
    if len(sites) > 0xFFFF or len(groups) > 0xFFFF:
        raise ValueError("too many records for one run")
    out += struct.pack("<HH", T_SITES, len(sites))
    for s in sites:
        out += rc4.crypt(pack_site(s))
    out += struct.pack("<HH", T_GROUPS, len(groups))
    for g in groups:
        out += rc4.crypt(pack_group(g))
    out += struct.pack("<HH", T_END, 0)
    return bytes(out)


def _key(args):
    if args.key_hex is not None:
        key = bytes.fromhex(args.key_hex)
    else:
        key = args.key_text.encode(TEXT) + b"\0"
    if not 1 <= len(key) <= 32:
        raise SystemExit("key must be 1 to 32 bytes")
    return key


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("command", choices=["read", "write"])
    k = p.add_mutually_exclusive_group(required=True)
    k.add_argument("--key-text")
    k.add_argument("--key-hex")
    p.add_argument("--fields", action="store_true", help="read: print the store as JSON")
    p.add_argument("paths", nargs="+")
    args = p.parse_args(argv)
    key = _key(args)
    if args.command == "write":
        if len(args.paths) != 2:
            p.error("write takes a store JSON file ('-' for stdin) and the output file")
        src = sys.stdin if args.paths[0] == "-" else open(args.paths[0], encoding="utf-8")
        with src:
            store = json.load(src)
        with open(args.paths[1], "wb") as f:
            f.write(write(store, key))
        return 0
    with open(args.paths[0], "rb") as f:
        data = f.read()
    try:
        settings, sites, groups = read(data, key)
    except IncorrectFile:
        print("incorrect")
        return 2
    if args.fields:
        json.dump({"settings": unpack_settings(settings), "sites": [unpack_site(s) for s in sites],
                   "groups": [unpack_group(g) for g in groups]}, sys.stdout, indent=1, ensure_ascii=False)
        print()
    else:
        print("settings", settings.hex())
        for s in sites:
            print("site", s.hex())
        for g in groups:
            print("group", g.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
