#!/usr/bin/env python3
"""Turn a raw H.263 version 2 stream (PLUSPTYPE headers, no optional modes) into two files:

  <out>.h263   every picture header rewritten to a baseline header (the macroblock layer is the same);
               the source-format field cannot say 320 or 640 wide, but the recorders' decoder ignores it
  <out>.ref    the original stream with every rounding-type bit cleared, which libavcodec decodes as the
               reference (the baseline decoder always rounds half samples up)

Usage: baseline_headers.py input.h263p out-prefix
Pictures must start byte-aligned (the encoder stuffs to a byte before every picture start code).
"""
import sys


class Bits:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def get(self, n):
        v = 0
        for _ in range(n):
            byte = self.data[self.pos >> 3]
            v = (v << 1) | ((byte >> (7 - (self.pos & 7))) & 1)
            self.pos += 1
        return v


class Writer:
    def __init__(self):
        self.bits = []

    def put(self, n, v):
        for i in range(n - 1, -1, -1):
            self.bits.append((v >> i) & 1)

    def copy(self, data, start, end):
        for p in range(start, end):
            self.bits.append((data[p >> 3] >> (7 - (p & 7))) & 1)

    def bytes(self):
        while len(self.bits) % 8:
            self.bits.append(0)
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            v = 0
            for b in self.bits[i:i + 8]:
                v = (v << 1) | b
            out.append(v)
        return bytes(out)


def picture_starts(data):
    starts = [i for i in range(len(data) - 2)
              if data[i] == 0 and data[i + 1] == 0 and (data[i + 2] & 0xFC) == 0x80]
    if not starts or starts[0] != 0:
        sys.exit("stream does not start with a byte-aligned picture start code")
    return starts


def parse_header(data, start):
    """Returns (temporal reference, picture type 0/1, pquant, bit position after the header,
    bit position of the rounding-type bit or None)."""
    b = Bits(data, start * 8)
    if b.get(22) != 0x20:
        sys.exit("no picture start code at byte %d" % start)
    tr = b.get(8)
    if b.get(2) != 0b10:
        sys.exit("bad PTYPE marker at byte %d" % start)
    if b.get(3) != 0:
        sys.exit("split screen, document camera or freeze release set")
    fmt = b.get(3)
    rtype_pos = None
    if fmt != 7:
        ptype = b.get(1)
        if b.get(4) != 0:
            sys.exit("optional modes in a baseline header")
        pquant = b.get(5)
        if b.get(1):
            sys.exit("continuous presence multipoint set")
    else:
        ufep = b.get(3)
        custom = False
        if ufep == 1:
            fmt2 = b.get(3)
            pcf = b.get(1)
            optional = b.get(10)
            if pcf or optional:
                sys.exit("custom clock or optional modes in use (PCF %d, modes %03x)" % (pcf, optional))
            if b.get(4) != 0b1000:
                sys.exit("bad OPPTYPE marker")
            custom = fmt2 == 6
        elif ufep != 0:
            sys.exit("bad UFEP")
        ptype = b.get(3)
        if ptype not in (0, 1):
            sys.exit("picture type %d is neither INTRA nor INTER" % ptype)
        if b.get(2) != 0:
            sys.exit("reference picture resampling or reduced resolution set")
        rtype_pos = b.pos
        b.get(1)
        if b.get(3) != 0b001:
            sys.exit("bad MPPTYPE marker")
        if b.get(1):
            sys.exit("continuous presence multipoint set")
        if custom:
            par = b.get(4)
            b.get(9)
            if b.get(1) != 1:
                sys.exit("bad CPFMT marker")
            b.get(9)
            if par == 15:
                b.get(16)
        pquant = b.get(5)
    while b.get(1):   # PEI, PSPARE
        b.get(8)
    return tr, ptype, pquant, b.pos, rtype_pos


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    starts = picture_starts(data)
    ref = bytearray(data)
    baseline = bytearray()
    for i, start in enumerate(starts):
        end = starts[i + 1] if i + 1 < len(starts) else len(data)
        tr, ptype, pquant, body, rtype_pos = parse_header(data, start)
        if rtype_pos is not None:
            ref[rtype_pos >> 3] &= ~(0x80 >> (rtype_pos & 7)) & 0xFF
        w = Writer()
        w.put(22, 0x20)
        w.put(8, tr)
        w.put(5, 0b10000)      # marker, H.263 id, no split screen, no document camera, no freeze release
        w.put(3, 0b011)        # source format: a placeholder the decoder ignores
        w.put(1, ptype)
        w.put(4, 0)            # no optional modes
        w.put(5, pquant)
        w.put(1, 0)            # CPM
        w.put(1, 0)            # PEI
        w.copy(data, body, end * 8)
        baseline += w.bytes()
    open(sys.argv[2] + ".h263", "wb").write(bytes(baseline))
    open(sys.argv[2] + ".ref", "wb").write(bytes(ref))
    print("%s: %d pictures, %d bytes baseline, %d bytes reference" %
          (sys.argv[2], len(starts), len(baseline), len(ref)))


if __name__ == "__main__":
    main()
