#!/usr/bin/env python3
"""Recording fixtures, written and checked from the file layout alone (standard library only).

A peer of the program's recording code: it shares nothing with it, so a mistake on one side shows on the other.

  recfixture.py make OUT --layout JSON [--key-code K] [--fixed-text T]
      Writes a signed recording. JSON: {"segments": [[[channel_flags, time, size], ...], ...],
      "seed": int, "cut": bytes, "vops": path}; "cut" makes a cut whole-file copy ending in its tail length
      word. With "vops" (an MPEG-4 elementary stream) the frames are that stream's VOPs in turn instead of
      pseudo-random bytes: each entry's size becomes its VOP's, and its key-frame flag says whether it is an I-VOP.
      An entry [channel_flags, time, size, "hex"] carries its own frame bytes (size and flags as they stand).
  recfixture.py verify FILE [--key-code K] [--fixed-text T]
      Prints the file's index summary and signature verdict as key=value lines.
      Exit 0: signatures match, 1: they do not, 2: not a recording.
  recfixture.py selftest
  recfixture.py check-recinfo RECINFO
      Runs the command-line summary tool over generated files and compares its report with this one.
"""
import argparse
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "peercrypt"))

from peercrypt import RC4, Signer, md5_plain  # noqa: E402

FIXED_TEXT = "OvrinRecordSeal-2026"   # the program's built-in default
DEFAULT_KEY_CODE = "5A-3C-96"         # the program's built-in default
END_TIME = 0xFFFF


# ---- the signature key --------------------------------------------------------------------------------------

def key_text(key_code, fixed_text):
    pairs = [key_code[p:p + 2] for p in (0, 3, 6)]
    return (fixed_text + "".join(p.rjust(2) for p in pairs)).encode("latin-1")


# ---- writing ------------------------------------------------------------------------------------------------

def frame_bytes(seed, number, size):
    x = (seed * 2654435761 + number * 40503 + 1) & 0xFFFFFFFF
    out = bytearray(size)
    for k in range(size):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out[k] = x >> 16 & 0xFF
    return bytes(out)


def split_vops(stream):
    """The VOPs of an MPEG-4 elementary stream (from each VOP start code to the next start code), with whether
    each is intra coded (vop_coding_type 0, the two bits after the start code)."""
    starts = []
    at = stream.find(b"\x00\x00\x01")
    while at >= 0:
        starts.append(at)
        at = stream.find(b"\x00\x00\x01", at + 3)
    starts.append(len(stream))
    vops = []
    for a, b in zip(starts, starts[1:]):
        if stream[a + 3] == 0xB6 and b - a > 4:
            vops.append((stream[a:b], stream[a + 4] >> 6 == 0))
    return vops


def make_recording(segments, key_code, fixed_text, seed=1, vops=None):
    """Returns the bytes and a list of block descriptions (offset, end, cumulative count)."""
    out = bytearray()
    signer = Signer(key_text(key_code, fixed_text))
    previous = cumulative = number = 0
    blocks = []
    for seg in segments:
        entries = bytearray()
        for entry in seg:
            channel_flags, time, size = entry[:3]
            if len(entry) > 3:
                # Frames of their own leave the stream's VOPs in order around them.
                data = bytes.fromhex(entry[3])
                size = len(data)
            else:
                if vops:
                    data, intra = vops[number % len(vops)]
                    size = len(data)
                    channel_flags = channel_flags & ~0x10 | (0x10 if intra else 0)
                else:
                    data = frame_bytes(seed, number, size)
                number += 1
            out += data
            signer.frame(data)
            entries += struct.pack("<BBH", channel_flags, time, size)
        count = len(seg) + 1
        assert count <= 16376
        entries += struct.pack("<BBH", 0xFF, 0xFF, 28 + 4 * count)
        cumulative += count
        at = len(out)
        out += signer.close_segment() + struct.pack("<3I", previous, count, cumulative) + entries
        blocks.append((at, len(out), cumulative))
        previous = at
    return bytes(out), blocks


def tail_word(cut, blocks):
    """The word for a copy cut after `cut` bytes: it points back at the end of the last block the cut keeps
    whole. A word ending in 0xFFFF would read as a block end entry, so one byte less is kept."""
    while True:
        ends = [end for _, end, _ in blocks if end <= cut]
        word = cut + 4 - ends[-1] if ends else cut
        if word & 0xFFFF != 0xFFFF:
            return cut, word
        cut -= 1


def cut_copy(data, blocks, cut):
    keep, word = tail_word(cut, blocks)
    return data[:keep] + struct.pack("<I", word)


# ---- reading ------------------------------------------------------------------------------------------------

class NotARecording(Exception):
    pass


def u32(data, at):
    if at < 0 or at + 4 > len(data):
        raise NotARecording("read past the end at %d" % at)
    return struct.unpack_from("<I", data, at)[0]


def read_index(data):
    """Entries as (channel, flags, time, offset) in file order, and the end of the last block."""
    n = len(data)
    if n < 4 or n > 0xFFFFFFFF:
        raise NotARecording("length %d" % n)
    end = n
    word = u32(data, n - 4)
    if word & 0xFFFF != 0xFFFF:
        if word < 4 or word > n - 4:
            raise NotARecording("tail word %d" % word)
        end = n - word
        word = u32(data, end - 4)
        if word & 0xFFFF != 0xFFFF:
            raise NotARecording("tail word leads to no block end")
    size = word >> 16
    if size > end:
        raise NotARecording("block size %d" % size)
    block = end - size
    chain = []
    while True:
        previous, count, cumulative = u32(data, block + 16), u32(data, block + 20), u32(data, block + 24)
        if previous >= block or count < 1 or count > cumulative:
            raise NotARecording("block at %d" % block)
        if block + 28 + 4 * count > n:
            raise NotARecording("block at %d runs past the end" % block)
        tail = data[block + 24 + 4 * count:block + 28 + 4 * count]
        if tail[:2] != b"\xff\xff" or struct.unpack("<H", tail[2:])[0] != 28 + 4 * count:
            raise NotARecording("end entry of block at %d" % block)
        chain.append((block, previous, count, cumulative))
        if previous == 0:
            break
        block = previous
    chain.reverse()
    total = chain[-1][3]
    if total > n // 4:
        raise NotARecording("entry count %d" % total)
    entries = []
    frames_end = 0
    for block, previous, count, cumulative in chain:
        if cumulative - count != len(entries):
            raise NotARecording("cumulative count of block at %d" % block)
        stored = [struct.unpack_from("<BBH", data, block + 28 + 4 * k) for k in range(count - 1)]
        offset = block
        offsets = []
        for _, _, fsize in reversed(stored):
            offset -= fsize
            offsets.append(offset)
        offsets.reverse()
        if stored and offsets[0] < frames_end:
            raise NotARecording("frames of block at %d start before the previous block ends" % block)
        for (cf, time, _), off in zip(stored, offsets):
            flags = cf & 0xF0
            channel = (cf & 0x0F) + (16 if flags & 0x40 else 0)
            entries.append((channel, flags, time, off))
        entries.append((0xFF, 0xFF, END_TIME, block))
        frames_end = block + 28 + 4 * count
    return entries, frames_end


def verify(data, entries, key_code, fixed_text):
    """Index of the block end entry whose signature differs, or -1 when all match."""
    signer = Signer(key_text(key_code, fixed_text))
    bounds = [e[3] for e in entries] + [len(data)]
    for i, (channel, flags, time, offset) in enumerate(entries):
        span = data[offset:bounds[i + 1]]
        if time == END_TIME:
            if signer.close_segment() != span[:16]:
                return i
        else:
            signer.frame(span)
    return -1


def summary(data, key_code, fixed_text):
    try:
        entries, last_end = read_index(data)
    except NotARecording as why:
        return {"recording": 0, "reason": str(why)}, 2
    per_channel = {}
    for channel, flags, time, _ in entries:
        if time == END_TIME:
            continue
        frames, keys = per_channel.get(channel, (0, 0))
        per_channel[channel] = (frames + 1, keys + (1 if flags & 0x10 else 0))
    blocks = sum(1 for e in entries if e[2] == END_TIME)
    failed = verify(data, entries, key_code, fixed_text)
    info = {
        "recording": 1,
        "length": len(data),
        "blocks": blocks,
        "entries": len(entries),
        "frames": len(entries) - blocks,
        "keyframes": sum(k for _, k in per_channel.values()),
        "channels": " ".join("%d:%d/%d" % (c, f, k) for c, (f, k) in sorted(per_channel.items())),
        "partial": len(data) - last_end,
        "signature": "original" if failed < 0 else "modified",
        "failed_entry": failed,
    }
    return info, 0 if failed < 0 else 1


# ---- commands -----------------------------------------------------------------------------------------------

def cmd_make(args):
    layout = json.loads(args.layout)
    vops = None
    if "vops" in layout:
        with open(layout["vops"], "rb") as f:
            vops = split_vops(f.read())
        if not vops or not vops[0][1]:
            raise SystemExit("the stream must start with an I-VOP")
    data, blocks = make_recording(layout["segments"], args.key_code, args.fixed_text, layout.get("seed", 1), vops)
    if "cut" in layout:
        data = cut_copy(data, blocks, layout["cut"])
    with open(args.out, "wb") as f:
        f.write(data)
    print(json.dumps({"length": len(data), "blocks": [list(b) for b in blocks]}))
    return 0


def cmd_verify(args):
    with open(args.file, "rb") as f:
        data = f.read()
    info, status = summary(data, args.key_code, args.fixed_text)
    for k, v in info.items():
        print("%s=%s" % (k, v))
    return status


def check(condition, what):
    if not condition:
        raise SystemExit("FAILED: " + what)


def cmd_selftest(_args):
    for message in [b"", b"abc", b"a" * 55, b"b" * 56, b"c" * 64, bytes(range(256)) * 3]:
        check(md5_plain(message) == hashlib.md5(message).digest(), "md5 of %d bytes" % len(message))
    check(RC4(b"Key").crypt(b"Plaintext").hex() == "bbf316e8d940af0ad3", "rc4 vector")
    check(RC4(b"Wiki").crypt(b"pedia").hex() == "1021bf0420", "rc4 vector")
    check(len(key_text("AB-C", FIXED_TEXT)) == 26 and key_text("AB-C", FIXED_TEXT).endswith(b"AB C  "), "key text")
    # A frame of 600 bytes: 9 blocks counted, bytes 0-63 and 512-575 digested.
    s1, s2 = Signer(key_text("00-00-00", FIXED_TEXT)), Signer(key_text("00-00-00", FIXED_TEXT))
    frame = bytes(range(200)) * 3
    s1.frame(frame)
    s2.frame(frame[:100] + b"x" + frame[101:512] + frame[512:580] + b"y" + frame[581:])
    check(s1.bits == 9 * 512 and s1.state == s2.state, "sparse digest ignores unread bytes")
    segs = [[[0x10, 0, 700], [0x01, 1, 64]], [[0x11, 2, 5000]], [[0x10, 3, 100], [0x90, 4, 65535]]]
    data, blocks = make_recording(segs, "12-34-56", FIXED_TEXT)
    info, status = summary(data, "12-34-56", FIXED_TEXT)
    check(status == 0 and info["entries"] == 8 and info["blocks"] == 3, "round trip: %s" % info)
    info, status = summary(data, "12-34-57", FIXED_TEXT)
    check(status == 1 and info["failed_entry"] == 2, "wrong key fails at the first block: %s" % info)
    cut = cut_copy(data, blocks, blocks[1][1] + 3000)
    info, status = summary(cut, "12-34-56", FIXED_TEXT)
    check(status == 0 and info["blocks"] == 2 and info["partial"] == 3004, "cut copy: %s" % info)
    check(summary(data[:blocks[0][1] - 1], "12-34-56", FIXED_TEXT)[1] == 2, "truncated file")
    keep, word = tail_word(blocks[1][1] + 0xFFFB, blocks)
    check(word & 0xFFFF == 0xFFFE and keep == blocks[1][1] + 0xFFFA, "tail word avoids 0xFFFF")
    # VOPs are cut at every start code; the headers before them are left out, the coding type tells I from P.
    stream = b"\x00\x00\x01\xB0\x01" + b"\x00\x00\x01\xB6\x10\xAA\xBB" + b"\x00\x00\x01\xB6\x50\xCC"
    check(split_vops(stream) == [(b"\x00\x00\x01\xB6\x10\xAA\xBB", True), (b"\x00\x00\x01\xB6\x50\xCC", False)],
          "vop split")
    # Frames of their own, empty ones among them, signed like any other.
    segs = [[[0x10, 0, 0, "00000001b6"], [0x00, 1, 0, ""], [0x00, 2, 0, ""]]]
    data, blocks = make_recording(segs, "12-34-56", FIXED_TEXT)
    info, status = summary(data, "12-34-56", FIXED_TEXT)
    check(status == 0 and info["frames"] == 3 and data.startswith(bytes.fromhex("00000001b6")),
          "frames given in hex: %s" % info)
    print("recfixture selftest passed")
    return 0


def cmd_check_recinfo(args):
    """The summary tool must agree with this reader on files made here."""
    with tempfile.TemporaryDirectory() as tmp:
        def run(path, *extra):
            p = subprocess.run([args.recinfo, path, *extra], capture_output=True, text=True)
            return p.returncode, p.stdout

        segs = [[[0x10, 0, 700], [0x01, 1, 64], [0x11, 1, 64]], [[0x10, 2, 5000], [0x00, 3, 10]],
                [[0x45, 4, 100]]]
        data, blocks = make_recording(segs, DEFAULT_KEY_CODE, FIXED_TEXT)
        cases = [
            ("complete.qv2", data, [], 0),
            ("complete-other-key.qv2", data, ["--key-code", "5A-3C-97"], 1),
            ("cut.qv2", cut_copy(data, blocks, blocks[1][1] + 50), [], 0),
            ("tampered.qv2", data[:5] + bytes([data[5] ^ 1]) + data[6:], [], 1),
        ]
        other_data, _ = make_recording(segs, "01-02-03", "Another fixed text!!")
        cases.append(("other-settings.qv2", other_data, ["--key-code", "01-02-03", "--fixed-text",
                                                         "Another fixed text!!"], 0))
        for name, blob, extra, want in cases:
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(blob)
            key = extra[extra.index("--key-code") + 1] if "--key-code" in extra else DEFAULT_KEY_CODE
            fixed = extra[extra.index("--fixed-text") + 1] if "--fixed-text" in extra else FIXED_TEXT
            info, status = summary(blob, key, fixed)
            check(status == want, "%s: this reader says %d" % (name, status))
            code, out = run(path, *extra)
            check(code == want, "%s: recinfo exit %d, expected %d\n%s" % (name, code, want, out))
            lines = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
            check(lines.get("length") == str(info["length"]), "%s length: %s" % (name, out))
            check(lines.get("blocks") == str(info["blocks"]), "%s blocks: %s" % (name, out))
            check(lines.get("entries") == "%d (%d frames)" % (info["entries"], info["frames"]),
                  "%s entries: %s" % (name, out))
            check(lines.get("key frames") == str(info["keyframes"]), "%s key frames: %s" % (name, out))
            for item in info["channels"].split():
                channel, counts = item.split(":")
                frames, keys = counts.split("/")
                check(lines.get("channel %s" % channel) == "%s frames, %s key frames" % (frames, keys),
                      "%s channel %s: %s" % (name, channel, out))
            check(lines.get("partial segment") == str(info["partial"]), "%s partial: %s" % (name, out))
            check(lines.get("signature", "").startswith(info["signature"]), "%s signature: %s" % (name, out))
        for name, blob in [("empty.qv2", b""), ("short.qv2", b"\xff\xff\x20"), ("text.qv2", b"hello world\n" * 9),
                           ("tail-to-nowhere.qv2", data + struct.pack("<I", 14))]:
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(blob)
            check(summary(blob, DEFAULT_KEY_CODE, FIXED_TEXT)[1] == 2, name)
            code, out = run(path)
            check(code == 2, "%s: recinfo exit %d for a file that is not a recording\n%s" % (name, code, out))
        code, _ = run(os.path.join(tmp, "missing.qv2"))
        check(code == 2, "missing file: exit %d" % code)
        code, _ = run(path, "--key-code")
        check(code not in (0, 1, 2), "bad usage: exit %d" % code)
    print("recinfo agrees with recfixture")
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="command", required=True)
    for name in ("make", "verify"):
        c = sub.add_parser(name)
        c.add_argument("out" if name == "make" else "file")
        if name == "make":
            c.add_argument("--layout", required=True)
        c.add_argument("--key-code", default=DEFAULT_KEY_CODE)
        c.add_argument("--fixed-text", default=FIXED_TEXT)
    sub.add_parser("selftest")
    c = sub.add_parser("check-recinfo")
    c.add_argument("recinfo")
    args = p.parse_args()
    return {"make": cmd_make, "verify": cmd_verify, "selftest": cmd_selftest,
            "check-recinfo": cmd_check_recinfo}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
