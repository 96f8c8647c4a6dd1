"""Writers for the Windows picture files the skin needs: 24-bit .bmp, 32-bit .ico and .cur, and an uncompressed
8-bit .avi clip for the animation control."""

import struct

from raster import q8


def _rows_bgr(canvas):
    """Bottom-up rows of BGR bytes, each padded to four bytes."""
    stride = (canvas.w * 3 + 3) & ~3
    out = bytearray()
    for y in range(canvas.h - 1, -1, -1):
        row = bytearray()
        for x in range(canvas.w):
            i = y * canvas.w + x
            row += bytes((q8(canvas.b[i]), q8(canvas.g[i]), q8(canvas.r[i])))
        row += b"\0" * (stride - len(row))
        out += row
    return bytes(out)


def write_bmp(path, canvas):
    pixels = _rows_bgr(canvas)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def _icon_image(canvas, alpha):
    """One image of an icon or cursor file: header with doubled height, BGRA rows, AND mask."""
    w, h = canvas.w, canvas.h
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            i = y * w + x
            xor += bytes((q8(canvas.b[i]), q8(canvas.g[i]), q8(canvas.r[i]), q8(alpha.v[i] * 255)))
    mask_stride = ((w + 31) // 32) * 4
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(w):
            if alpha.v[y * w + x] < 0.5:
                row[x // 8] |= 0x80 >> (x % 8)
        andm += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
    return info + bytes(xor) + bytes(andm)


def write_icon_file(path, images, kind=1, hotspot=(0, 0)):
    """images: list of (canvas, alpha mask). kind 1 = icon, 2 = cursor (with its hot spot)."""
    blobs = [_icon_image(c, a) for c, a in images]
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for (c, _), blob in zip(images, blobs):
        if kind == 1:
            planes, bits = 1, 32
        else:
            planes, bits = hotspot
        out += struct.pack("<BBBBHHII", c.w & 0xFF, c.h & 0xFF, 0, 0, planes, bits, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    with open(path, "wb") as f:
        f.write(out)


def _chunk(fourcc, data):
    pad = b"\0" if len(data) & 1 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def _list(kind, data):
    return _chunk(b"LIST", kind + data)


def write_avi(path, frames, palette, fps=8):
    """frames: lists of palette indices, all of one size, given as (w, h, rows top-down); palette: up to 256
    (r, g, b). Uncompressed bottom-up 8-bit frames, which the animation control plays without a codec."""
    w, h = frames[0][0], frames[0][1]
    stride = (w + 3) & ~3
    frame_size = stride * h
    n = len(frames)
    usec = 1000000 // fps
    avih = struct.pack("<IIIIIIIIII4I", usec, frame_size * fps, 0, 0x10, n, 0, 1, frame_size, w, h, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, fps, 0, n, frame_size,
                       0xFFFFFFFF, 0, 0, 0, w, h)
    pal = bytearray()
    for r, g, b in palette:
        pal += bytes((b, g, r, 0))
    strf = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, frame_size, 0, 0, len(palette), 0) + bytes(pal)
    hdrl = _list(b"hdrl", _chunk(b"avih", avih) + _list(b"strl", _chunk(b"strh", strh) + _chunk(b"strf", strf)))
    movi = bytearray()
    index = bytearray()
    offset = 4
    for fw, fh, rows in frames:
        data = bytearray()
        for y in range(fh - 1, -1, -1):
            data += bytes(rows[y]) + b"\0" * (stride - fw)
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))
        chunk = _chunk(b"00db", bytes(data))
        movi += chunk
        offset += len(chunk)
    body = b"AVI " + hdrl + _list(b"movi", bytes(movi)) + _chunk(b"idx1", bytes(index))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
