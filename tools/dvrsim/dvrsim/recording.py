"""Recordings as a recorder keeps them: segments of frames, each closed by a signed index block, and the list
records that describe them."""

import datetime
import os
import re
import struct

from peercrypt import Signer

from .sign import key_text

BLOCK_HEAD = struct.Struct("<16sIII")
END_ENTRY_MARK = 0xFFFF
TIME_POSITIONS = 160
MAX_BLOCK_ENTRIES = 16376


class Recording:
    def __init__(self, name, disk, start, end, label, data, block_offsets, entry_count, channels):
        self.name = name
        self.disk = disk
        self.start = start
        self.end = end
        self.label = label
        self.data = data
        self.block_offsets = block_offsets
        self.entry_count = entry_count
        self.channels = channels

    @property
    def last_block(self):
        return self.block_offsets[-1]

    def file_info(self):
        return struct.pack("<III", len(self.data), self.entry_count, self.last_block)

    def index_block(self, offset):
        """The index block stored at offset, or None when no block starts there."""
        if offset not in self.block_offsets:
            return None
        count = struct.unpack_from("<I", self.data, offset + 20)[0]
        return self.data[offset:offset + 28 + 4 * count]

    def record48(self):
        rec = bytearray(48)
        name = self.name.encode("ascii")[:16]
        rec[0:len(name)] = name
        times = "%s - %s" % (self.start.strftime("%H:%M:%S"), self.end.strftime("%H:%M:%S"))
        rec[16:35] = times.encode("ascii")
        rec[35:44] = ("  " + self.label.ljust(6)[:6] + " ").encode("ascii")
        rec[44] = self.disk
        rec[45] = len(self.channels)
        return bytes(rec)

    def record44(self):
        """The narrower record of older recorders: no room for the last three characters of the time range."""
        rec = self.record48()
        return rec[0:32] + rec[35:44] + b" " + bytes([rec[44], rec[45]])


def build_file(tracks, rounds_per_segment, segments, fixed_text, key_code):
    """tracks: list of (channel, stream).  Every round adds the next frame of each track; a segment holds
    rounds_per_segment rounds.  Returns (file bytes, index block offsets, entry count)."""
    signer = Signer(key_text(fixed_text, key_code))
    out = bytearray()
    offsets = []
    previous = 0
    cumulative = 0
    total_rounds = rounds_per_segment * segments
    positions = {channel: 0 for channel, _ in tracks}
    for segment in range(segments):
        entries = bytearray()
        for r in range(rounds_per_segment):
            round_number = segment * rounds_per_segment + r
            time_position = round_number * TIME_POSITIONS // total_rounds
            for channel, stream in tracks:
                frame = stream.frames[positions[channel] % len(stream.frames)]
                positions[channel] += 1
                if len(frame.data) > 0xFFFF:
                    raise ValueError("a recorded frame holds at most 65,535 bytes")
                flags = (channel & 0x0F) | (0x10 if frame.key else 0) | (0x80 if stream.wide else 0)
                entries += struct.pack("<BBH", flags, time_position, len(frame.data))
                out += frame.data
                signer.frame(frame.data)
        count = len(entries) // 4 + 1
        if count > MAX_BLOCK_ENTRIES:
            raise ValueError("too many frames in one segment")
        size = 28 + 4 * count
        entries += struct.pack("<BBH", 0xFF, 0xFF, size)
        cumulative += count
        offset = len(out)
        out += BLOCK_HEAD.pack(signer.close_segment(), previous, count, cumulative) + entries
        offsets.append(offset)
        previous = offset
    return bytes(out), offsets, cumulative


# A long recording's segments hold half a minute of frames each.
LONG_SEGMENT_SECONDS = 30


def recording_list(count, tracks, fixed_text, key_code, rounds_per_segment=20, segments=2, minutes=None, fps=10):
    """count recordings, one every seven hours from the first of December, their files built from the tracks.
    Files are shared between recordings of the same shape, so long lists stay cheap.  By default a recording
    holds a few seconds of frames; with minutes, its three shapes hold minutes, minutes + 1 and minutes + 2
    minutes of frames per channel at fps frames a second, as a recorder keeps them."""
    base = datetime.datetime(2026, 12, 1, 8, 0, 0)
    files = {}
    result = []
    for i in range(count):
        shape = i % 3
        if shape not in files:
            if minutes:
                per_segment = max(1, int(LONG_SEGMENT_SECONDS * fps))
                total = max(1, int(round((minutes + shape) * 60 * fps)))
                files[shape] = build_file(tracks, per_segment, -(-total // per_segment), fixed_text, key_code)
            else:
                files[shape] = build_file(tracks, rounds_per_segment + 10 * shape, segments, fixed_text, key_code)
        data, offsets, entries = files[shape]
        start = base + datetime.timedelta(hours=7 * i)
        if minutes:
            end = start + datetime.timedelta(minutes=minutes + shape)
        else:
            end = start + datetime.timedelta(minutes=59, seconds=59)
        label = "AlarmB" if i % 4 == 3 else ""
        result.append(Recording(start.strftime("%Y%m%d%H%M%S"), i % 2, start, end, label, data, offsets,
                                entries, [c for c, _ in tracks]))
    return result


def recording_from_file(path, number):
    """A recording served from a file on disk (made by a fixture tool, or copied from a recorder).  Its name is
    the file's base name when that is 14 digits (YYYYMMDDhhmmss), otherwise one of the generated list's names."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 32:
        raise ValueError("%s: not a recording" % path)
    mark, size = struct.unpack_from("<HH", data, len(data) - 4)
    if mark != END_ENTRY_MARK or size > len(data):
        raise ValueError("%s: no index block at its end" % path)
    offsets = []
    block = len(data) - size
    while True:
        offsets.append(block)
        previous = struct.unpack_from("<I", data, block + 16)[0]
        if previous == 0:
            break
        if previous >= block:
            raise ValueError("%s: index blocks do not lead back" % path)
        block = previous
    offsets.reverse()
    entries = struct.unpack_from("<I", data, offsets[-1] + 24)[0]
    stem = os.path.splitext(os.path.basename(path))[0]
    if re.fullmatch(r"\d{14}", stem):
        start = datetime.datetime.strptime(stem, "%Y%m%d%H%M%S")
    else:
        start = datetime.datetime(2026, 12, 1, 8, 0, 0) + datetime.timedelta(hours=7 * number)
    end = start + datetime.timedelta(minutes=59, seconds=59)
    used = sorted({ch for b in offsets for ch in _block_channels(data, b)})
    return Recording(start.strftime("%Y%m%d%H%M%S"), 0, start, end, "", data, offsets, entries, used)


def _block_channels(data, block):
    count = struct.unpack_from("<I", data, block + 20)[0]
    return {data[block + 28 + 4 * k] & 0x0F for k in range(count - 1)}
