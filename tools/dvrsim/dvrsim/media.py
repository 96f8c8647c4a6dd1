"""The encoded pictures the simulator serves, cut from the committed streams in media/.

MPEG-4 frames are the VOPs alone: the clients prime their decoders with their own VOL header (time-increment
resolution 30, 320 or 640 by 240), so the stream's own VOS/VO/VOL/GOV headers are dropped.  H.263 frames are
baseline pictures: the committed H.263+ pictures get a baseline picture header in front of their unchanged
macroblock data.
"""

import os

MEDIA_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "media")

VOP_START = b"\x00\x00\x01\xB6"


class Frame:
    __slots__ = ("data", "key")

    def __init__(self, data, key):
        self.data = data
        self.key = key


class Stream:
    """The frames of one encoding, in order; the first one is a key frame."""

    def __init__(self, frames, wide):
        if not frames or not frames[0].key:
            raise ValueError("a stream must start with a key frame")
        self.frames = frames
        self.wide = wide

    def key_indexes(self):
        return [i for i, f in enumerate(self.frames) if f.key]


def split_mpeg4(data):
    starts = []
    i = data.find(b"\x00\x00\x01")
    while i >= 0:
        starts.append(i)
        i = data.find(b"\x00\x00\x01", i + 3)
    starts.append(len(data))
    frames = []
    for a, b in zip(starts, starts[1:]):
        if data[a:a + 4] == VOP_START:
            coding_type = data[a + 4] >> 6
            frames.append(Frame(bytes(data[a:b]), coding_type == 0))
    return frames


class _BitReader:
    def __init__(self, data):
        self.value = int.from_bytes(data, "big")
        self.size = len(data) * 8
        self.pos = 0

    def read(self, n):
        if self.pos + n > self.size:
            raise ValueError("picture header runs past the picture")
        self.pos += n
        return (self.value >> (self.size - self.pos)) & ((1 << n) - 1)


class _BitWriter:
    def __init__(self):
        self.value = 0
        self.size = 0

    def write(self, n, v):
        self.value = (self.value << n) | (v & ((1 << n) - 1))
        self.size += n

    def data(self):
        pad = (-self.size) % 8
        return (self.value << pad).to_bytes((self.size + pad) // 8, "big")


def _h263_picture_starts(data):
    starts = []
    i = data.find(b"\x00\x00")
    while 0 <= i < len(data) - 2:
        if data[i + 2] & 0xFC == 0x80:
            starts.append(i)
            i = data.find(b"\x00\x00", i + 3)
        else:
            i = data.find(b"\x00\x00", i + 1)
    return starts


def baseline_picture(picture):
    """Rewrites one H.263 picture (baseline or H.263+ without optional modes) to a baseline picture header
    followed by the same macroblock bits.  Returns (picture, key frame)."""
    r = _BitReader(picture)
    if r.read(22) != 0x20:
        raise ValueError("not a picture start code")
    tr = r.read(8)
    if r.read(2) != 2:
        raise ValueError("bad PTYPE marker bits")
    r.read(3)  # split screen, document camera, freeze release
    source_format = r.read(3)
    if source_format != 7:
        coding_type = r.read(1)
        if r.read(4) != 0:
            raise ValueError("optional H.263 modes are not supported")
        quant = r.read(5)
        if r.read(1):
            raise ValueError("continuous presence is not supported")
    else:
        ufep = r.read(3)
        custom_format = custom_pcf = False
        if ufep == 1:
            format_plus = r.read(3)
            custom_format = format_plus == 6
            custom_pcf = r.read(1) == 1
            if r.read(10) != 0:
                raise ValueError("optional H.263+ modes are not supported")
            if r.read(4) != 8:
                raise ValueError("bad OPPTYPE marker bits")
        elif ufep != 0:
            raise ValueError("bad UFEP")
        plus_type = r.read(3)
        if plus_type not in (0, 1):
            raise ValueError("only I and P pictures are supported")
        coding_type = plus_type
        if r.read(2) != 0:
            raise ValueError("reference picture resampling and reduced resolution are not supported")
        r.read(1)  # rounding type: baseline pictures always round up
        if r.read(3) != 1:
            raise ValueError("bad MPPTYPE marker bits")
        if r.read(1):
            raise ValueError("continuous presence is not supported")
        if custom_format:
            aspect = r.read(4)
            r.read(9)
            if r.read(1) != 1:
                raise ValueError("bad custom picture format marker")
            r.read(9)
            if aspect == 15:
                r.read(16)
        if custom_pcf:
            if ufep == 1:
                r.read(8)  # custom picture clock frequency
            r.read(2)  # extended temporal reference
        quant = r.read(5)
    while r.read(1):  # PEI, then PSPARE
        r.read(8)
    w = _BitWriter()
    w.write(22, 0x20)
    w.write(8, tr)
    w.write(5, 0b10000)
    w.write(3, 3)  # CIF: the clients take the picture size from the channel, not from here
    w.write(1, coding_type)
    w.write(4, 0)
    w.write(5, quant)
    w.write(1, 0)  # CPM
    w.write(1, 0)  # PEI
    rest = r.size - r.pos
    w.write(rest, r.value & ((1 << rest) - 1))
    return w.data(), coding_type == 0


def split_h263(data):
    starts = _h263_picture_starts(data) + [len(data)]
    frames = []
    for a, b in zip(starts, starts[1:]):
        picture, key = baseline_picture(data[a:b])
        frames.append(Frame(picture, key))
    return frames


_cache = {}


def load_stream(kind, wide, media_dir=MEDIA_DIR):
    """kind 1: H.263, kind 2: MPEG-4 (the client's decoder kinds); wide: 640 rather than 320 pixels."""
    width = 640 if wide else 320
    key = (kind, width, media_dir)
    if key not in _cache:
        if kind == 1:
            with open(os.path.join(media_dir, "h263p-%d.h263" % width), "rb") as f:
                frames = split_h263(f.read())
        else:
            with open(os.path.join(media_dir, "mpeg4-%d.m4v" % width), "rb") as f:
                frames = split_mpeg4(f.read())
        _cache[key] = Stream(frames, wide)
    return _cache[key]
