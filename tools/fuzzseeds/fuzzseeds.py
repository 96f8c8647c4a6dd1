#!/usr/bin/env python3
"""Small seeds and fault reproducers for the fuzz targets, written from the formats alone (standard library only).

    fuzzseeds.py OUT_DIR

writes OUT_DIR/<target>/<seed> for every target, replacing what an earlier run wrote there. Seeds are kept small
(a few hundred bytes to a few kilobytes) so that the fuzzers run fast from the start: cut pieces of the committed
video fixtures, replies and records built with the recorder simulator's protocol constants, recordings from the
independent fixture writer, configuration files from the independent reader/writer. Files named regress-* are the
inputs of faults that were found and mended; every short fuzz run executes them first.

Each target's input layout is described at the top of its source (tests/.../*_fuzzer.cpp); the functions below
follow those layouts.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "dvrsim"))
sys.path.insert(0, os.path.join(ROOT, "tools", "recfixture"))
sys.path.insert(0, os.path.join(ROOT, "tools", "cfgfile"))
sys.path.insert(0, os.path.join(ROOT, "tools", "peercrypt"))

from dvrsim import wire  # noqa: E402
from peercrypt import crypt_fresh  # noqa: E402
import recfixture  # noqa: E402
import cfgfile  # noqa: E402

CFG_KEY = b"12345-oem-0000001-54321\0"   # the key of the configuration fuzzer


def fixture(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


def starts(data, pattern):
    return [m.start() for m in re.finditer(pattern, data)]


def pieces(data, cuts):
    cuts = list(cuts) + [len(data)]
    return [data[a:b] for a, b in zip(cuts, cuts[1:])]


def set_bits(data, bit, count, value):
    """data with count bits from bit (most significant first) replaced by value."""
    out = bytearray(data)
    for k in range(count):
        at, mask = (bit + k) // 8, 0x80 >> ((bit + k) % 8)
        if value >> (count - 1 - k) & 1:
            out[at] |= mask
        else:
            out[at] &= ~mask & 0xFF
    return bytes(out)


# ---- decoders ------------------------------------------------------------------------------------------------

# A VOL for 176 x 144 and an intra VOP with quantiser 0 whose macroblocks predict their AC coefficients: a
# division by zero in the MPEG-4 decoder once.
VOP_QUANT0_QCIF = bytes.fromhex("0000012000c48d8800cd0584121463000001b610601e1e1e1e1e")
# The same VOP alone, for the pane's own 320 x 240 layer.
VOP_QUANT0_320 = bytes.fromhex("000001b61060") + b"\x1e" * 10


def mp4dec_streams():
    """The committed MPEG-4 fixtures, and a short stream with AC prediction (which the fixtures' encoder settings
    leave off) encoded here when ffmpeg is at hand."""
    folder = os.path.join(ROOT, "tests", "decoder", "fixtures")
    streams = {n[:-4]: fixture("tests", "decoder", "fixtures", n) for n in sorted(os.listdir(folder)) if n.endswith(".m4v")}
    if shutil.which("ffmpeg"):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "acpred.m4v")
            r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1",
                                "-f", "lavfi", "-i", "testsrc=size=176x144:rate=25", "-frames:v", "2", "-threads", "1",
                                "-c:v", "mpeg4", "-flags", "+aic+bitexact", "-fflags", "+bitexact", "-q:v", "3",
                                "-f", "m4v", out])
            if r.returncode == 0:
                streams["acpred"] = open(out, "rb").read()
    return streams


def mp4dec_seeds():
    """Input: two bytes that size the decode calls' pieces, then the stream. Short pieces of real streams: the
    fuzzer's mutations then fall on headers and the first macroblocks, where most faults are."""
    out = {}
    for base, data in mp4dec_streams().items():
        vops = starts(data, b"\x00\x00\x01\xb6")
        if not vops:
            continue
        layer = data[:vops[0]]
        out[base + "-head"] = b"\x00\x30" + layer + data[vops[0]:vops[0] + 160]
        if len(vops) > 1:
            # A predicted VOP alone (its reference is whatever the decoder starts with).
            out[base + "-p"] = b"\x02\x10" + layer + data[vops[1]:vops[1] + 160]
        tib = vol_time_bits(data)
        if tib and data[vops[0] + 4] >> 6 == 0:
            # The intra VOP with quantiser 1: one bit from a quantiser of 0.
            vop = data[vops[0]:vops[0] + 160]
            bits = "".join("{:08b}".format(b) for b in vop[4:12])
            p = 2
            while bits[p] == "1":
                p += 1
            p += 1 + 1 + tib + 1 + 1 + 3   # modulo_time_base's 0, marker, increment, marker, coded, dc threshold
            out[base + "-quant1"] = b"\x00\x30" + layer + set_bits(vop, 32 + p, 5, 1)
    out["regress-vop-quant0-acpred"] = b"\xd7\x00" + VOP_QUANT0_QCIF
    return out


def vol_time_bits(data):
    """vop_time_increment's width from the first video object layer header of a stream (0 when there is none)."""
    at = data.find(b"\x00\x00\x01\x20")
    if at < 0:
        return 0
    bits = "".join("{:08b}".format(b) for b in data[at + 4:at + 24])
    pos = [0]

    def take(n):
        v = int(bits[pos[0]:pos[0] + n], 2)
        pos[0] += n
        return v

    take(1 + 8)                      # random_accessible_vol, video_object_type_indication
    if take(1):                      # is_object_layer_identifier
        take(4 + 3)
    if take(4) == 15:                # aspect_ratio_info
        take(16)
    if take(1):                      # vol_control_parameters
        take(2 + 1)
        if take(1):
            take(79)
    take(2 + 1)                      # shape, marker
    resolution = take(16)
    n = 1
    while (resolution - 1) >> n:
        n += 1
    return n


def h263_pictures(data):
    return pieces(data, [i for i in range(len(data) - 2)
                         if data[i] == 0 and data[i + 1] == 0 and data[i + 2] & 0xFC == 0x80])


def h263_seeds():
    """Input: a byte whose bits pick each frame's width (0: 320, 1: 640), then the stream. The starts of pictures,
    as short as for the MPEG-4 decoder."""
    out = {}
    for name in ("plain", "gob", "aq", "wide"):
        pictures = h263_pictures(fixture("tests", "decoder", "fixtures", name + ".h263"))
        scale = b"\xff" if name == "wide" else b"\x00"
        out[name + "-intra"] = scale + pictures[0][:400]
        out[name + "-inter"] = scale + pictures[0][:200] + pictures[1][:300] + pictures[2][:300]
        # PQUANT (bits 43-47 after the picture start code) of 1: one bit from a quantiser of 0.
        out[name + "-pquant1"] = scale + set_bits(pictures[0][:400], 43, 5, 1)
    first = h263_pictures(fixture("tests", "decoder", "fixtures", "gob.h263"))[0][:3000]
    out["regress-pquant0"] = b"\x00" + set_bits(first, 43, 5, 0)
    return out


def pane_record(op, arg, data=b""):
    return struct.pack("<BBH", op, arg, len(data)) + data


def pane_seeds():
    """Records [op][argument][u16 length][bytes]: op 0 kind, 1 layout, 2 placement, 3 live frame, 4 recorded frame."""
    mpeg4 = pieces(*(lambda d: (d, starts(d, b"\x00\x00\x01\xb6")))(fixture("tests", "display", "fixtures",
                                                                             "moving-320.vops")))
    wide = pieces(*(lambda d: (d, starts(d, b"\x00\x00\x01\xb6")))(fixture("tests", "display", "fixtures",
                                                                            "moving-640.vops")))
    h263 = h263_pictures(fixture("tests", "decoder", "fixtures", "plain.h263"))
    next_seq = 0x40
    out = {}
    out["mpeg4-live"] = (pane_record(0, 2) + pane_record(1, 2) + pane_record(2, 5) +
                         b"".join(pane_record(3, next_seq if k else 0, v) for k, v in enumerate(mpeg4[:4])))
    out["mpeg4-recorded-layouts"] = (pane_record(0, 2) + pane_record(1, 1) + pane_record(4, 1, mpeg4[0]) +
                                     pane_record(1, 3) + pane_record(4, 0, mpeg4[1]) + pane_record(4, 1, mpeg4[2]) +
                                     pane_record(1, 4) + pane_record(4, 1, mpeg4[3]))
    out["mpeg4-wide-switch"] = (pane_record(0, 2) + pane_record(1, 1) + pane_record(3, 0, mpeg4[0]) +
                                pane_record(3, 0x80 | next_seq, wide[0]) + pane_record(3, next_seq, mpeg4[1]))
    out["h263-live-kind-change"] = (pane_record(0, 1) + pane_record(1, 2) + pane_record(3, 0, h263[0]) +
                                    pane_record(3, next_seq, h263[1]) + pane_record(0, 2) +
                                    pane_record(3, 0, mpeg4[0]))
    # More empty frames than the pane has decoder input slots, then pictures again.
    empties = b"".join(pane_record(3 if k % 2 else 4, next_seq | 1) for k in range(14))
    out["regress-empty-frames"] = (pane_record(0, 2) + pane_record(1, 2) + pane_record(3, 0, mpeg4[0]) + empties +
                                   pane_record(3, next_seq, mpeg4[1]) + pane_record(4, 1, mpeg4[2]))
    out["regress-vop-quant0"] = (pane_record(0, 2) + pane_record(1, 2) + pane_record(3, 0, mpeg4[0]) +
                                 pane_record(3, next_seq, VOP_QUANT0_320) + pane_record(3, next_seq, mpeg4[1]))
    return out


# ---- the control connection ----------------------------------------------------------------------------------

def file_record(name, disk=0, label="Record"):
    rec = bytearray(48)
    rec[0:len(name)] = name.encode("ascii")[:16]
    rec[16:35] = b"08:00:00 - 09:00:00"
    rec[35:44] = ("  " + label.ljust(6)[:6] + " ").encode("ascii")
    rec[44] = disk
    rec[45] = 1
    return bytes(rec)


def small_recording():
    """A signed recording of six small frames in two segments: its bytes and its blocks (offset, end, cumulative
    count)."""
    segs = [[[0x10, 0, 40], [0x01, 1, 24], [0x00, 2, 30]], [[0x11, 3, 50], [0x00, 4, 20], [0x01, 5, 16]]]
    return recfixture.make_recording(segs, recfixture.DEFAULT_KEY_CODE, recfixture.FIXED_TEXT)


def replies():
    """One reply of each kind a recorder sends, as the bytes of a receive."""
    h = wire.header
    data, blocks = small_recording()
    entries = blocks[-1][2]
    last = blocks[-1][0]
    index_block = data[last:last + 28 + 4 * struct.unpack_from("<I", data, last + 20)[0]]
    records = file_record("20261201080000") + file_record("20261202050000", 1, "Backup")
    users = b"".join(struct.pack("<8s8sB3x", u, p, r)
                     for u, p, r in [(b"admin", b"1234", 1), (b"guard", b"5678", 2)]) + bytes(14 * 20)
    log = struct.pack("<I7H46s", 2 << 28, 2026, 12, 1, 8, 0, 0, 0, b"Power on") + bytes(7 * 64)
    return {
        "login": h(wire.CMD_LOGIN_ACK, 1) + struct.pack("<HBB", 0x0120, 0x21, 0),
        "poll": h(wire.CMD_LIVE_CHANNELS, 0x000F),
        "count": h(wire.CMD_FILE_COUNT, 2),
        "list": h(wire.CMD_FILE_LIST) + struct.pack("<II", 0, len(records)) + records,
        "info": h(wire.CMD_FILE_INFO) + struct.pack("<III", len(data), entries, last),
        "index": h(wire.CMD_FILE_INDEX) + struct.pack("<II", last, len(index_block)) + index_block,
        "frame": h(wire.CMD_FILE_DATA) + struct.pack("<III", 0, 40, 0) + data[:40],
        "users": h(wire.CMD_USER_LIST) + crypt_fresh(wire.DEFAULT_LOGIN_KEY, users),
        "logcount": h(wire.CMD_LOG_COUNT) + struct.pack("<I", 1),
        "logpage": h(wire.CMD_LOG_PAGE, 0) + struct.pack("<I", 1) + log,
        "config": h(wire.CMD_GET_CONFIG, 0) + bytes(128),
        "status": h(wire.CMD_STATUS, wire.ST_BUSY),
        "logout": h(wire.CMD_LOGOUT, 5),
        # A file information that claims 2^28 entries: gigabytes for one reply once.
        "huge-info": h(wire.CMD_FILE_INFO) + struct.pack("<III", 0xFFFFFFF0, 0x10000000, 0x100),
    }


def link_reply_seeds():
    """Input: a byte for the receive sizes, a byte for the video receives, then the bytes of the connection."""
    r = replies()
    out = {}
    for name, reply in r.items():
        out[name] = b"\xff\x0f" + reply
    out["session"] = b"\x03\x0f" + b"".join(r[k] for k in ("login", "poll", "count", "list", "info", "index", "frame"))
    frame = wire.FRAME_HEADER.pack(len(VOP_QUANT0_320), 0, 0, 1, 12, 0, 0, 0, 0, 0, 0) + VOP_QUANT0_320
    out["video"] = b"\x00\x07" + frame + wire.FRAME_HEADER.pack(0, 1, 0, 2, 12, 0, 1, 0, 0, 0, 0)
    out["regress-huge-info"] = b"\x00\x00" + r["huge-info"]
    return out


def dispatch_seeds():
    """Steps: [0][which][u16 parameter][length][body] a request, [1][u16 length][bytes] a receive, [2] the end."""
    which = {c: k for k, c in enumerate([
        wire.CMD_LOGIN, wire.CMD_POLL, wire.CMD_LIVE_CHANNELS, wire.CMD_USER_LIST, wire.CMD_SET_USER,
        wire.CMD_FILE_COUNT, wire.CMD_FILE_INFO, wire.CMD_LOG_COUNT, wire.CMD_LOG_PAGE, wire.CMD_FILE_LIST,
        wire.CMD_FILE_INDEX, wire.CMD_FILE_DATA, wire.CMD_GET_CONFIG, wire.CMD_SET_CONFIG, wire.CMD_PTZ_UP,
        wire.CMD_LOGOUT])}
    r = replies()

    def request(command, body=b"", parameter=0):
        return struct.pack("<BBHB", 0, which[command], parameter, len(body)) + body

    def receive(data):
        return struct.pack("<BH", 1, len(data)) + data

    out = {}
    out["session"] = (request(wire.CMD_LOGIN, bytes(20)) + receive(r["login"]) + request(wire.CMD_POLL) +
                      receive(r["poll"]) + request(wire.CMD_FILE_COUNT) + receive(r["count"]) + receive(r["list"]) +
                      request(wire.CMD_FILE_INFO, bytes(20)) + receive(r["info"]) + receive(r["index"]))
    out["info-pages"] = (request(wire.CMD_USER_LIST) + receive(r["users"]) + request(wire.CMD_LOG_COUNT) +
                         receive(r["logcount"]) + request(wire.CMD_LOG_PAGE) + receive(r["logpage"]) +
                         request(wire.CMD_GET_CONFIG) + receive(r["config"]) + request(wire.CMD_GET_CONFIG) +
                         receive(r["status"]))
    out["two-replies-one-receive"] = (request(wire.CMD_POLL) + request(wire.CMD_POLL) +
                                      receive(r["poll"] + r["poll"]))
    # Replies nobody asked for, one of each kind.
    out["regress-unasked"] = b"".join(receive(v) for v in r.values()) + struct.pack("<B", 2)
    return out


# ---- recordings, configuration, the information sheet --------------------------------------------------------

def recordings_seeds():
    """The first byte picks the case: 0 a whole file, 1 a sound file built from the input and then damaged, 2 a
    recorder's file information and then its index blocks."""
    out = {}
    data, blocks = small_recording()
    out["file"] = b"\x00" + data
    out["file-cut"] = b"\x00" + recfixture.cut_copy(data, blocks, len(data) - 7)
    empty, _ = recfixture.make_recording([[[0x10, 0, 0, "000001b6"], [0, 1, 0, ""], [0, 2, 0, ""]]],
                                         recfixture.DEFAULT_KEY_CODE, recfixture.FIXED_TEXT)
    out["regress-empty-entries"] = b"\x00" + empty
    out["built"] = b"\x01" + bytes([2, 3, 0x10, 5, 0x01, 3, 0x00, 4, 2, 0x11, 6, 0x00, 2, 1, 9, 0x10, 0x00, 0x55])
    # Remote: {length, count, last}, then per block {previous u32, count u16, a flag byte: the block ends where
    # the one before it began} and its stored entries.
    remote = struct.pack("<III", len(data), blocks[-1][2], blocks[-1][0])
    for at, _, _ in reversed(blocks):
        previous, count, _ = struct.unpack_from("<III", data, at + 16)
        remote += struct.pack("<IHB", previous, count, 1) + data[at + 28:at + 28 + 4 * count]
    out["remote"] = b"\x02" + remote
    out["regress-huge-count"] = b"\x02" + struct.pack("<III", 0xFFFFFFF0, 0x10000000, 0x100)
    return out


def download_seeds():
    """The recorder's index (as for the recordings fuzzer's recorder case), the save {channels u16, start u16,
    end u16, Save All byte}, then steps: [0][u16 length][bytes] a receive, [1] a failure status, [2] Abort."""
    def receive(reply):
        return struct.pack("<BH", 0, len(reply)) + reply

    def recording(data, blocks):
        index = struct.pack("<III", len(data), blocks[-1][2], blocks[-1][0])
        for at, _, _ in reversed(blocks):
            previous, count, _ = struct.unpack_from("<III", data, at + 16)
            index += struct.pack("<IHB", previous, count, 1) + data[at + 28:at + 28 + 4 * count]
        entries, _ = recfixture.read_index(data)
        offsets = [e[3] for e in entries] + [len(data)]
        frames = [(k, offsets[k], offsets[k + 1] - offsets[k]) for k, e in enumerate(entries)
                  if e[2] != recfixture.END_TIME]
        return index, frames

    def frame_reply(data, offset, length, entry):
        return wire.header(wire.CMD_FILE_DATA) + struct.pack("<III", offset, length, entry) + data[offset:offset + length]

    data, blocks = small_recording()
    index, frames = recording(data, blocks)
    segment = b"".join(receive(frame_reply(data, o, n, k)) for k, o, n in frames)
    save = struct.pack("<HHHB", 0xFFFF, 0, 100, 0)
    k, first, length = frames[0]
    # A frame longer than one chunk, sent as two that the dispatch gathers.
    long_data, long_blocks = recfixture.make_recording([[[0x10, 0, 9000], [0x00, 1, 40]]], recfixture.DEFAULT_KEY_CODE,
                                                       recfixture.FIXED_TEXT)
    long_index, long_frames = recording(long_data, long_blocks)
    (k0, o0, n0), (k1, o1, n1) = long_frames
    long_replies = (receive(wire.header(wire.CMD_FILE_DATA) + struct.pack("<III", o0, 8192, k0) +
                            long_data[o0:o0 + 8192]) +
                    receive(wire.header(wire.CMD_FILE_DATA) + struct.pack("<III", o0 + 8192, n0 - 8192, k0) +
                            long_data[o0 + 8192:o0 + n0]) +
                    receive(frame_reply(long_data, o1, n1, k1)))
    return {
        "segment": index + save + segment,
        "segment-one-channel": index + struct.pack("<HHHB", 0x0001, 0, 100, 0) + segment,
        "segment-chunked-frame": long_index + save + long_replies,
        "save-all": index + struct.pack("<HHHB", 0, 0, 0, 1) + receive(frame_reply(data, 0, len(data), 0)),
        "failure": index + save + receive(frame_reply(data, first, length, k)) + b"\x01",
        "other-entry": index + save + receive(frame_reply(data, first, length, k + 1)),
    }


def config_seeds():
    store = {"settings": {"ui_language": 1033, "prompt_flags": 3},
             "sites": [{"name": "A", "address": "127.0.0.2", "user_id": "u", "password": "p"},
                       {"name": "B", "address": "127.0.0.3"}],
             "groups": [{"name": "G", "entries": [["127.0.0.2", 1], ["127.0.0.3", 15], ["127.0.0.9", 2]]}]}
    written = cfgfile.write(store, CFG_KEY)
    empty = cfgfile.write({}, CFG_KEY)
    damaged = bytearray(written)
    damaged[134] ^= 0xFF   # the sites' count: the reader runs into the groups
    return {"store": written, "empty": empty, "cut": written[:len(written) // 2], "site-count": bytes(damaged)}


def sensor_log_seeds():
    def text(s):
        b = s.encode("latin-1")
        return bytes([len(b)]) + b
    row = text("2026-12-01  08:00:00") + text("08:00:00") + text("Lab") + text(" 3")
    return {"rows": struct.pack("<II", 1, 2) + row + row, "empty": struct.pack("<II", 0, 0),
            "long-text": struct.pack("<II", 0, 1) + b"\xff" + struct.pack("<H", 300) + b"x" * 300 + row[21:]}


def info_seeds():
    """The first byte picks the surface: 0 log records, 1 the walk over the log's pages, 2 the user list."""
    records = b"".join(struct.pack("<I7H46s", (k % 3 + 1) << 28, 2026, 12, 1 + k, 8, k, 0, 0, b"Sensor %d" % k)
                       for k in range(8))
    full_text = struct.pack("<I7H", 1 << 28, 2026, 12, 1, 8, 0, 0, 0) + b"T" * 46
    users = b"".join(struct.pack("<8s8sB3x", u, p, r) for u, p, r in
                     [(b"admin", b"1234", 1), (b"guard", b"5678", 2), (b"12345678", b"abcdefgh", 3)]) + bytes(13 * 20)
    # Walk: newest and current page, then steps: button presses (bit 7) and replies (bit 0: a new page).
    walk = struct.pack("<II", 5, 5) + bytes([0x80, 0, 1, 129, 0x81, 0, 1, 127, 0x83, 0, 0, 0, 0x84, 0, 1, 128, 1, 128])
    return {"records": b"\x00" + records + full_text, "walk": b"\x01" + walk,
            "users": b"\x02" + crypt_fresh(wire.DEFAULT_LOGIN_KEY, users) + b"newuserpassword"}


def chanconf_seeds():
    block = bytearray(128)
    struct.pack_into("<HB", block, 4, 2, 3)
    block[83:88] = b"CAM01"
    other = bytearray(block)
    struct.pack_into("<H", other, 4, 0x7777)
    return {"ntsc": bytes(block) + struct.pack("<HBHBBB", 0, 3, 2, 1, 5, 1),
            "pal-unknown-rate": bytes(other) + struct.pack("<HBHBBB", 1, 0, 0, 0, 0xFF, 0)}


def file_tree_seeds():
    records = (file_record("20261201080000") + file_record("20261201150000") + file_record("20261202050000", 1) +
               file_record("20270101000000", 0, "Backup"))
    old = b"".join(r[0:32] + r[35:44] + b" " + r[44:46] for r in
                   (file_record("20261201080000"), file_record("20261203080000")))
    return {"records48": b"\x00\x02" + records, "records44": b"\x01\xff" + old, "unsorted": b"\x00\x00" + records[::-1]}


def site_routing_seeds():
    def login(entries):
        body = struct.pack("<I32s", 1, b"Pair")
        for k in range(16):
            address, channel = entries[k] if k < len(entries) else (0, 0xFFFF)
            body += struct.pack("<IH6x", address, channel)
        return body + bytes(28)

    a, b = 0x7F00004C, 0x7F00004D
    table = struct.pack("<BII", 2, a, b)
    group = login([(a, 0), (b, 0), (a, 1), (b, 3), (a, 0), (0x01020304, 2)])

    def frame(site, channel, sensors=0):
        return bytes([0, site]) + wire.FRAME_HEADER.pack(100, 0, channel, 1, 12, 0, 0, 0, sensors, 0, 0)

    def status(site, mask, displayed):
        return bytes([1, site]) + struct.pack("<HH12x", mask, displayed)

    steps = status(0, 0x0003, 0x000F) + status(1, 0x0009, 0x000F) + frame(0, 0) + frame(1, 3, 4) + frame(0, 9)
    return {"group": table + group + steps, "one-site": struct.pack("<BI", 1, a) + login([(a, k) for k in range(16)]) +
            status(0, 0xFFFF, 0xFFFF) + frame(0, 15)}


def sensor_ring_seeds():
    name = b"Lab".ljust(32, b"\0")
    steps = struct.pack("<HHBBB", 0, 0x0005, 12, 30, 0) + struct.pack("<HHBBB", 0x0005, 0xFFFF, 23, 59, 59)
    return {"events": bytes(640) + name + steps, "found": b"\xa5" * 640 + b"N" * 32 + steps * 9}


def command_line_seeds():
    lines = ['-s "Lab" -c 0x000F -t 30', '-f "C:\\dvr#1.qv2" -c 0x00F0 -a', '"C:\\rec 1.qv1"', '-s "x" /?',
             '-t 99999999999 -s "a" -c 0xFFFFFFFFF', '-s "' + "n" * 40 + '" -f "' + "f" * 300 + '"']
    return {"line%d" % k: s.encode("latin-1") for k, s in enumerate(lines)}


TARGETS = {
    "mp4dec_fuzzer": mp4dec_seeds, "h263_fuzzer": h263_seeds, "pane_fuzzer": pane_seeds,
    "link_reply_fuzzer": link_reply_seeds, "reply_dispatch_fuzzer": dispatch_seeds,
    "recordings_fuzzer": recordings_seeds, "download_fuzzer": download_seeds, "config_file_fuzz": config_seeds, "sensor_log_fuzzer": sensor_log_seeds,
    "info_records_fuzzer": info_seeds, "chanconf_fuzzer": chanconf_seeds, "file_tree_fuzzer": file_tree_seeds,
    "site_routing_fuzzer": site_routing_seeds, "sensor_ring_fuzzer": sensor_ring_seeds,
    "command_line_fuzzer": command_line_seeds,
}


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    for target, make in TARGETS.items():
        folder = os.path.join(out, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in make().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
