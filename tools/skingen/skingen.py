#!/usr/bin/env python3
"""Draws Ovrin's skin: every button strip, panel, slider, frame picture, image list, cursor, the icon and the
animation clip, into OUTDIR, with a resource script that names them by id and a manifest of probe points (a pixel
of a flat area in each cell and its colour) that screenshot tests compare against. The buttons, their cell sizes,
cell counts and window regions are the skinned controls of the view's vocabulary table (resources/view.tsv).

    skingen.py VIEW_TABLE OUTDIR

Python 3 standard library only. The look: one dark control-room palette; a slate face for the resting state,
teal for the lit state, red for the alarm state, lighter on hover, darker and shifted when pushed. Pixels of a
strip that lie wholly outside the button's window region carry the sentinel colour, so a clipping fault shows.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import (Canvas, Diff, Ellipse, Inset, Intersect, Mask, Moved, Polygon, Ring, RoundRect, Segment,  # noqa
                    arc, mix, polyline, vgradient)
from font import centred_text, text_shapes, text_width
import formats

# ---- palette ------------------------------------------------------------------------------------------------
SENTINEL = (255, 0, 255)
PLATE = (27, 32, 39)          # the frame and panels that buttons stand on
PLATE_HI = (45, 53, 63)
PLATE_LO = (13, 16, 20)
SOCKET = (9, 11, 14)
METAL_TOP = (96, 108, 122)
METAL_BOTTOM = (38, 44, 53)
LABEL = (92, 112, 132)
SCREEN = (6, 14, 18)
TEAL = (40, 200, 196)

# face, glyph per look; every face differs so a probe tells the cells apart
LOOK = {
    "disabled": ((42, 45, 51), (80, 86, 94)),
    "normal": ((50, 63, 78), (176, 196, 214)),
    "hover": ((66, 92, 120), (236, 244, 252)),
    "pushed": ((32, 42, 54), (150, 170, 190)),
    "lit": ((14, 104, 110), (178, 255, 242)),
    "lit_hover": ((22, 134, 140), (236, 255, 252)),
    "lit_pushed": ((8, 74, 80), (150, 230, 220)),
    "alarm": ((158, 30, 30), (255, 222, 212)),
    "alarm_hover": ((196, 44, 38), (255, 244, 236)),
    "alarm_pushed": ((112, 20, 20), (236, 190, 180)),
    "flash": ((236, 88, 18), (255, 246, 140)),
}
CELL_LOOKS = ["disabled", "normal", "hover", "pushed", "lit", "lit_hover", "lit_pushed",
              "alarm", "alarm_hover", "alarm_pushed"]

# ---- buttons: id -> (size, cells, region), from the view's vocabulary table; the polygon regions' points -------
BUTTONS = {}
POLYGONS = {
    3038: [(0, 30), (6, 13), (19, 0), (36, 0), (49, 13), (55, 30), (42, 43), (31, 39), (22, 39), (13, 43)],
    3039: [(0, 12), (12, 0), (30, 6), (42, 18), (42, 36), (30, 48), (12, 54), (0, 42), (4, 32), (4, 22)],
    3040: [(0, 13), (13, 0), (22, 4), (31, 4), (42, 0), (55, 13), (49, 30), (36, 43), (19, 43), (6, 30)],
    3041: [(0, 18), (10, 6), (32, 0), (44, 12), (40, 22), (40, 32), (44, 42), (32, 54), (10, 45), (0, 30)],
    3107: [(-1, 11), (12, 0), (31, 0), (44, 11), (30, 20), (24, 18), (18, 18), (12, 20)],
    3108: [(-1, 12), (12, 0), (18, 2), (25, 2), (31, 0), (44, 12), (31, 21), (12, 21)],
    3109: [(-1, 12), (9, -1), (20, 12), (18, 18), (18, 26), (20, 32), (9, 44), (-1, 32)],
    3110: [(0, 12), (11, -1), (21, 12), (21, 32), (11, 44), (0, 32), (2, 26), (2, 18)],
}


def load_buttons(table):
    sys.path.insert(0, os.path.dirname(os.path.abspath(table)))
    import view_gen
    BUTTONS.update(view_gen.controls(table))
    assert len(BUTTONS) == 57 and all(BUTTONS[i][2] != "polygon" or i in POLYGONS for i in BUTTONS)


def region_shape(kind, cx, cy, bid):
    if kind == "ellipse":
        return Ellipse(cx / 2.0, cy / 2.0, cx / 2.0 + 1, cy / 2.0 + 1)
    if kind == "roundrect":
        return RoundRect(-1, -1, cx + 1, cy + 1, 4.5)
    if kind == "polygon":
        return Polygon(POLYGONS[bid])
    return RoundRect(-50, -50, cx + 50, cy + 50, 1)  # rectangle: the whole cell


def body_shape(kind, cx, cy, bid):
    if kind == "ellipse":
        return Ellipse(cx / 2.0, cy / 2.0, cx / 2.0, cy / 2.0)
    if kind == "roundrect":
        return RoundRect(0, 0, cx, cy, 4.5)
    if kind == "polygon":
        return Polygon(POLYGONS[bid])
    return RoundRect(0.5, 0.5, cx - 0.5, cy - 0.5, 4)


# ---- glyphs: (x, y) the glyph centre, s its half size ----------------------------------------------------------
def tri(pts):
    return Polygon(pts)


def g_play(x, y, s):
    return [tri([(x - 0.5 * s, y - 0.75 * s), (x + 0.8 * s, y), (x - 0.5 * s, y + 0.75 * s)])]


def g_back(x, y, s):
    return [tri([(x + 0.5 * s, y - 0.75 * s), (x - 0.8 * s, y), (x + 0.5 * s, y + 0.75 * s)])]


def g_pause(x, y, s):
    return [RoundRect(x - 0.5 * s, y - 0.7 * s, x - 0.12 * s, y + 0.7 * s, 0.08 * s),
            RoundRect(x + 0.12 * s, y - 0.7 * s, x + 0.5 * s, y + 0.7 * s, 0.08 * s)]


def g_stop(x, y, s):
    return [RoundRect(x - 0.58 * s, y - 0.58 * s, x + 0.58 * s, y + 0.58 * s, 0.1 * s)]


def g_fast(x, y, s, back=False):
    d = -1 if back else 1
    out = []
    for off in (-0.42, 0.42):
        bx = x + off * s * d
        out.append(tri([(bx - 0.45 * s * d, y - 0.62 * s), (bx + 0.45 * s * d, y), (bx - 0.45 * s * d, y + 0.62 * s)]))
    return out


def g_step(x, y, s, back=False):
    d = -1 if back else 1
    return [tri([(x - 0.6 * s * d, y - 0.65 * s), (x + 0.3 * s * d, y), (x - 0.6 * s * d, y + 0.65 * s)]),
            Segment(x + 0.55 * s * d, y - 0.6 * s, x + 0.55 * s * d, y + 0.6 * s, 0.26 * s)]


def g_playpause(x, y, s):
    return [tri([(x - 0.85 * s, y - 0.6 * s), (x + 0.05 * s, y), (x - 0.85 * s, y + 0.6 * s)]),
            RoundRect(x + 0.25 * s, y - 0.6 * s, x + 0.5 * s, y + 0.6 * s, 0.06 * s),
            RoundRect(x + 0.65 * s, y - 0.6 * s, x + 0.9 * s, y + 0.6 * s, 0.06 * s)]


def g_text(t, size_k=1.0):
    def fn(x, y, s):
        size = 1.15 * s * size_k
        return centred_text(t, x, y, size, max(1.5, size * 0.2), tight=0.92)
    return fn


def g_lock(x, y, s):
    body = Diff(RoundRect(x - 0.62 * s, y - 0.12 * s, x + 0.62 * s, y + 0.78 * s, 0.12 * s),
                Ellipse(x, y + 0.3 * s, 0.14 * s))
    shackle = arc(x, y - 0.3 * s, 0.38 * s, 0, 180, 0.2 * s) + [
        Segment(x - 0.38 * s, y - 0.3 * s, x - 0.38 * s, y - 0.05 * s, 0.2 * s),
        Segment(x + 0.38 * s, y - 0.3 * s, x + 0.38 * s, y - 0.05 * s, 0.2 * s)]
    return [body] + shackle


def g_power(x, y, s):
    return arc(x, y + 0.05 * s, 0.62 * s, 125, 415, 0.2 * s) + [Segment(x, y - 0.82 * s, x, y - 0.12 * s, 0.2 * s)]


def g_gear(x, y, s):
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = 0.86 * s if (i % 4) in (1, 2) else 0.62 * s
        pts.append((x + r * math.cos(a), y + r * math.sin(a)))
    return [Diff(Polygon(pts), Ellipse(x, y, 0.26 * s))]


def g_save(x, y, s):
    body = Polygon([(x - 0.7 * s, y - 0.7 * s), (x + 0.45 * s, y - 0.7 * s), (x + 0.7 * s, y - 0.45 * s),
                    (x + 0.7 * s, y + 0.7 * s), (x - 0.7 * s, y + 0.7 * s)])
    body = Diff(body, RoundRect(x - 0.4 * s, y - 0.72 * s, x + 0.3 * s, y - 0.28 * s, 0.02 * s))
    body = Diff(body, RoundRect(x - 0.45 * s, y + 0.1 * s, x + 0.45 * s, y + 0.72 * s, 0.05 * s))
    return [body]


def g_print(x, y, s):
    s *= 0.88
    sheet = RoundRect(x - 0.42 * s, y + 0.15 * s, x + 0.42 * s, y + 0.82 * s, 0.03 * s)
    body = Diff(RoundRect(x - 0.85 * s, y - 0.28 * s, x + 0.85 * s, y + 0.42 * s, 0.14 * s), Inset(sheet, -0.14 * s))
    return [RoundRect(x - 0.45 * s, y - 0.82 * s, x + 0.45 * s, y - 0.36 * s, 0.03 * s), body, sheet]


def g_fullscreen(x, y, s):
    out = []
    w = 0.2 * s
    for dx in (-1, 1):
        for dy in (-1, 1):
            cx, cy = x + 0.72 * s * dx, y + 0.72 * s * dy
            out += polyline([(cx, cy - 0.4 * s * dy), (cx, cy), (cx - 0.4 * s * dx, cy)], w)
    return out


def g_minimize(x, y, s):
    return [Segment(x - 0.55 * s, y + 0.45 * s, x + 0.55 * s, y + 0.45 * s, 0.26 * s)]


def g_bell(x, y, s):
    bell = Polygon([(x - 0.18 * s, y - 0.72 * s), (x + 0.18 * s, y - 0.72 * s), (x + 0.5 * s, y - 0.42 * s),
                    (x + 0.56 * s, y + 0.18 * s), (x + 0.82 * s, y + 0.45 * s), (x - 0.82 * s, y + 0.45 * s),
                    (x - 0.56 * s, y + 0.18 * s), (x - 0.5 * s, y - 0.42 * s)])
    return [bell, Ellipse(x, y + 0.64 * s, 0.2 * s), Ellipse(x, y - 0.78 * s, 0.12 * s)]


def g_target(x, y, s):
    return [Ring(x, y, 0.5 * s, 0.16 * s), Ellipse(x, y, 0.18 * s)]


def g_split1(x, y, s):
    return [RoundRect(x - 0.55 * s, y - 0.42 * s, x + 0.55 * s, y + 0.42 * s, 0.06 * s)]


def g_grid(n):
    def fn(x, y, s):
        out = []
        w, h = 1.1 * s, 0.84 * s
        gap = 0.14 * s if n == 2 else 0.09 * s
        cw, ch = (w - gap * (n - 1)) / n, (h - gap * (n - 1)) / n
        for r in range(n):
            for c in range(n):
                x0 = x - w / 2 + c * (cw + gap)
                y0 = y - h / 2 + r * (ch + gap)
                out.append(RoundRect(x0, y0, x0 + cw, y0 + ch, 0.03 * s))
        return out
    return fn


def g_film(x, y, s):
    strip = RoundRect(x - 0.85 * s, y - 0.5 * s, x + 0.85 * s, y + 0.5 * s, 0.05 * s)
    for i in range(5):
        hx = x - 0.68 * s + i * 0.34 * s
        for hy in (-0.38, 0.38):
            strip = Diff(strip, RoundRect(hx - 0.07 * s, y + hy * s - 0.06 * s, hx + 0.07 * s, y + hy * s + 0.06 * s,
                                          0.01 * s))
    for fx in (-0.4, 0.4):
        strip = Diff(strip, RoundRect(x + fx * s - 0.32 * s, y - 0.22 * s, x + fx * s + 0.32 * s, y + 0.22 * s,
                                      0.02 * s))
    return [strip]


def g_pin(x, y, s):
    return [Ellipse(x + 0.35 * s, y - 0.35 * s, 0.38 * s),
            Segment(x + 0.1 * s, y - 0.1 * s, x - 0.25 * s, y + 0.25 * s, 0.42 * s),
            Segment(x - 0.2 * s, y + 0.2 * s, x - 0.75 * s, y + 0.75 * s, 0.12 * s)]


def g_setup(x, y, s):
    out = []
    for i, k in enumerate((-0.3, 0.35, -0.05)):
        lx = x + (i - 1) * 0.52 * s
        out.append(Segment(lx, y - 0.75 * s, lx, y + 0.75 * s, 0.12 * s))
        out.append(RoundRect(lx - 0.18 * s, y + k * s - 0.12 * s, lx + 0.18 * s, y + k * s + 0.12 * s, 0.04 * s))
    return out


def g_info(x, y, s):
    return [Ellipse(x, y - 0.58 * s, 0.16 * s), Segment(x, y - 0.18 * s, x, y + 0.7 * s, 0.28 * s)]


def g_pantilt(x, y, s):
    out = [Ellipse(x, y, 0.16 * s)]
    for ang in (0, 90, 180, 270):
        a = math.radians(ang)
        ux, uy = math.cos(a), -math.sin(a)
        px, py = -uy, ux
        tip = (x + ux * 0.9 * s, y + uy * 0.9 * s)
        b1 = (x + ux * 0.45 * s + px * 0.3 * s, y + uy * 0.45 * s + py * 0.3 * s)
        b2 = (x + ux * 0.45 * s - px * 0.3 * s, y + uy * 0.45 * s - py * 0.3 * s)
        out.append(tri([tip, b1, b2]))
    return out


def g_zoom(x, y, s):
    cx, cy = x - 0.15 * s, y - 0.15 * s
    return [Ring(cx, cy, 0.45 * s, 0.16 * s), Segment(x + 0.2 * s, y + 0.2 * s, x + 0.75 * s, y + 0.75 * s, 0.26 * s),
            Segment(cx - 0.22 * s, cy, cx + 0.22 * s, cy, 0.12 * s),
            Segment(cx, cy - 0.22 * s, cx, cy + 0.22 * s, 0.12 * s)]


def g_focus(x, y, s):
    out = [Ring(x, y, 0.32 * s, 0.12 * s), Ellipse(x, y, 0.09 * s)]
    for dx in (-1, 1):
        for dy in (-1, 1):
            cx, cy = x + 0.75 * s * dx, y + 0.75 * s * dy
            out += polyline([(cx, cy - 0.3 * s * dy), (cx, cy), (cx - 0.3 * s * dx, cy)], 0.14 * s)
    return out


def g_arrow(direction):
    def fn(x, y, s):
        ux, uy = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}[direction]
        px, py = -uy, ux
        tip = (x + ux * 0.5 * s, y + uy * 0.5 * s)
        return [tri([tip, (x - ux * 0.35 * s + px * 0.6 * s, y - uy * 0.35 * s + py * 0.6 * s),
                     (x - ux * 0.35 * s - px * 0.6 * s, y - uy * 0.35 * s - py * 0.6 * s)])]
    return fn


def g_centre(x, y, s):
    return [Ring(x, y, 0.42 * s, 0.14 * s)]


def g_download(x, y, s):
    return [Segment(x, y - 0.8 * s, x, y + 0.05 * s, 0.24 * s),
            tri([(x - 0.42 * s, y - 0.05 * s), (x + 0.42 * s, y - 0.05 * s), (x, y + 0.42 * s)])] + \
        polyline([(x - 0.72 * s, y + 0.25 * s), (x - 0.72 * s, y + 0.75 * s), (x + 0.72 * s, y + 0.75 * s),
                  (x + 0.72 * s, y + 0.25 * s)], 0.16 * s)


def g_signature(x, y, s):
    shield = [(x, y - 0.85 * s), (x + 0.7 * s, y - 0.58 * s), (x + 0.64 * s, y + 0.12 * s), (x, y + 0.86 * s),
              (x - 0.64 * s, y + 0.12 * s), (x - 0.7 * s, y - 0.58 * s), (x, y - 0.85 * s)]
    return polyline(shield, 0.14 * s) + polyline([(x - 0.3 * s, y), (x - 0.06 * s, y + 0.28 * s),
                                                  (x + 0.34 * s, y - 0.3 * s)], 0.18 * s)


def g_filelist(x, y, s):
    out = []
    for i in (-1, 0, 1):
        ly = y + i * 0.48 * s
        out.append(RoundRect(x - 0.72 * s, ly - 0.13 * s, x - 0.46 * s, ly + 0.13 * s, 0.03 * s))
        out.append(Segment(x - 0.22 * s, ly, x + 0.72 * s, ly, 0.16 * s))
    return out


def g_camera(x, y, s):
    return [RoundRect(x - 0.8 * s, y - 0.45 * s, x + 0.3 * s, y + 0.45 * s, 0.12 * s),
            tri([(x + 0.35 * s, y), (x + 0.85 * s, y - 0.4 * s), (x + 0.85 * s, y + 0.4 * s)])]


def g_camera_play(x, y, s):
    return [RoundRect(x - 0.85 * s, y - 0.5 * s, x + 0.55 * s, y + 0.5 * s, 0.12 * s),
            tri([(x + 0.6 * s, y), (x + 0.9 * s, y - 0.35 * s), (x + 0.9 * s, y + 0.35 * s)])]


def g_disk_play(x, y, s):
    return [Diff(Ellipse(x, y, 0.72 * s), Ellipse(x, y, 0.16 * s))]


def g_plug(x, y, s):
    return [RoundRect(x - 0.55 * s, y - 0.45 * s, x + 0.2 * s, y + 0.45 * s, 0.15 * s),
            Segment(x + 0.2 * s, y - 0.22 * s, x + 0.65 * s, y - 0.22 * s, 0.14 * s),
            Segment(x + 0.2 * s, y + 0.22 * s, x + 0.65 * s, y + 0.22 * s, 0.14 * s),
            Segment(x - 0.9 * s, y, x - 0.55 * s, y, 0.16 * s)]


GLYPH = {
    3005: g_text("?", 1.1), 3006: g_lock, 3007: g_power, 3011: g_gear, 3012: g_save, 3013: g_print,
    3014: g_fullscreen, 3015: g_minimize, 3016: g_bell, 3037: g_target, 3038: g_split1, 3039: g_grid(2),
    3040: g_film, 3041: g_grid(4), 3042: g_pin, 3101: g_playpause, 3102: g_setup, 3103: g_info,
    3104: g_pantilt, 3105: g_zoom, 3106: g_focus, 3107: g_arrow("up"), 3108: g_arrow("down"),
    3109: g_arrow("left"), 3110: g_arrow("right"), 3111: g_centre, 3204: lambda x, y, s: g_fast(x, y, s, True),
    3205: g_back, 3206: lambda x, y, s: g_step(x, y, s, True), 3207: g_step, 3208: g_play, 3209: g_fast,
    3210: g_pause, 3211: g_stop, 3212: g_download, 3213: g_signature, 3214: g_filelist,
}
for _n in range(16):
    GLYPH[3021 + _n] = g_text(str(_n + 1), 1.0 if _n < 9 else 0.9)

WIDE = {  # rectangle-ish buttons: an icon on the left and a label
    3008: (g_camera, "REMOTE VIEW"), 3009: (g_camera_play, "REMOTE PLAYBACK"), 3010: (g_disk_play, "LOCAL PLAYBACK"),
    3017: (g_plug, "SITE CONNECT"),
}


def polygon_centre(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs) + max(xs)) / 2.0, (min(ys) + max(ys)) / 2.0


# ---- drawing one strip ----------------------------------------------------------------------------------------
class Probes:
    def __init__(self):
        self.rows = []     # (id, cell, x, y, (r, g, b))
        self.sizes = []    # (id, width, height, cells, cell width, cell height)

    def add(self, bid, cell, x, y, colour):
        self.rows.append((bid, cell, x, y, colour))


def find_probe(canvas, ox, oy, w, h, colour, prefer):
    """A pixel of the cell (ox, oy, w, h) whose 3 x 3 neighbourhood is all `colour`, nearest to `prefer`."""
    target = tuple(int(round(c)) for c in colour)
    W = canvas.w
    match = [False] * (w * h)
    for y in range(h):
        for x in range(w):
            i = (oy + y) * W + ox + x
            if (abs(canvas.r[i] - target[0]) <= 1.5 and abs(canvas.g[i] - target[1]) <= 1.5 and
                    abs(canvas.b[i] - target[2]) <= 1.5):
                match[y * w + x] = True
    order = sorted(((x - prefer[0]) ** 2 + (y - prefer[1]) ** 2, x, y)
                   for y in range(1, h - 1) for x in range(1, w - 1) if match[y * w + x])
    for _, x, y in order:
        if all(match[(y + dy) * w + x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
            return x, y
    raise SystemExit("skingen: no flat probe pixel for colour %r" % (target,))


class ButtonGeometry:
    """The masks one strip shares across its cells; glyph masks are kept per offset (pushed cells move)."""

    def __init__(self, bid, size, kind):
        cx, cy = size
        self.bid, self.size, self.kind = bid, size, kind
        body = body_shape(kind, cx, cy, bid)
        self.body = Mask.of(cx, cy, body)
        self.bezel = Mask.of(cx, cy, Inset(body, 1.2))
        inset = 2.6 if min(cx, cy) < 30 else 3.4
        face = Inset(body, inset)
        self.face = Mask.of(cx, cy, face)
        self.sheen = Mask.of(cx, cy, Intersect(face, Ellipse(cx / 2.0, cy * 0.18, cx * 0.42, cy * 0.26)))
        if kind == "polygon":
            gx, gy = polygon_centre(POLYGONS[bid])
            gx, gy = gx + {3109: 1.5, 3110: -1.5}.get(bid, 0), gy + {3107: 0.5, 3108: 0.5}.get(bid, 0)
            s = min(cx, cy) * (0.5 if bid in (3107, 3108, 3109, 3110) else 0.36)
        else:
            gx, gy = cx / 2.0, cy / 2.0
            s = min(cx, cy) * 0.31
        self.gx, self.gy, self.s = gx, gy, s
        region = region_shape(kind, cx, cy, bid)
        self.outside = [(x, y) for y in range(cy) for x in range(cx) if region.sdf(x + 0.5, y + 0.5) < -1.0]
        self.glyphs = {}
        self.prefer = (gx, min(cy - 5, gy + s * 1.05)) if bid not in WIDE else (cx - 6, cy / 2.0)

    def glyph(self, off):
        if off not in self.glyphs:
            cx, cy = self.size
            if self.bid in WIDE:
                icon, label = WIDE[self.bid]
                size_px = 7.0 if self.bid == 3017 else 6.0
                tw = text_width(label, size_px) * 0.95
                ix = 12 + off
                shapes = icon(ix, cy / 2.0 + off, cy * 0.3)
                left = 12 + cy * 0.3 + 6
                tx = left + (cx - left - 6 - tw) / 2.0
                shapes += text_shapes(label, tx + off, cy / 2.0 - size_px / 2.0 + off, size_px, 1.35, tight=0.95)
            else:
                shapes = [Moved(sh, off, off) for sh in GLYPH[self.bid](self.gx, self.gy, self.s)]
            mask = Mask.of(cx, cy, shapes).times(self.face)
            glow = Mask.of(cx, cy, [Inset(sh, -1.6) for sh in shapes]).times(self.face)
            self.glyphs[off] = (mask, glow)
        return self.glyphs[off]


def draw_button_cell(geo, look, flash=False):
    cx, cy = geo.size
    c = Canvas(cx, cy, PLATE)
    pushed = look.endswith("pushed")
    face_col, glyph_col = LOOK["flash" if flash else look]
    c.fill(geo.body, SOCKET)
    top, bottom = (METAL_BOTTOM, METAL_TOP) if pushed else (METAL_TOP, METAL_BOTTOM)
    if look == "disabled":
        top, bottom = mix(top, PLATE, 0.6), mix(bottom, PLATE, 0.6)
    c.fill(geo.bezel, vgradient(top, bottom, 0, cy))
    c.fill(geo.face, face_col)
    # a soft sheen over the upper part of the face, away from the probe area below the glyph
    if look != "disabled":
        c.fill(geo.sheen, (255, 255, 255), alpha=0.07)
    glyph, glow = geo.glyph(0.8 if pushed else 0.0)
    if look.startswith("lit") or flash:
        c.fill(glow, glyph_col, alpha=0.22)
    c.fill(glyph, glyph_col)
    for x, y in geo.outside:
        c.set_pixel(x, y, SENTINEL)
    return c, face_col


def draw_button(bid, probes, outdir):
    size, cells, kind = BUTTONS[bid]
    cx, cy = size
    geo = ButtonGeometry(bid, size, kind)
    strip = Canvas(cx * cells, cy, SENTINEL)
    for cell in range(cells):
        flash = bid == 3016 and cell == 7
        look = "normal" if flash else CELL_LOOKS[cell]
        c, face = draw_button_cell(geo, look, flash)
        strip.blit(c, cell * cx, 0)
        px, py = find_probe(strip, cell * cx, 0, cx, cy, face, geo.prefer)
        probes.add(bid, cell, px, py, strip.pixel(cell * cx + px, py))
    probes.sizes.append((bid, cx * cells, cy, cells, cx, cy))
    formats.write_bmp(os.path.join(outdir, "%d.bmp" % bid), strip)


# ---- panels, sliders, frame -----------------------------------------------------------------------------------
def etched_vline(c, x, y0, y1):
    c.rect(x, y0, x + 1, y1, PLATE_LO)
    c.rect(x + 1, y0, x + 2, y1, PLATE_HI)


def etched_hline(c, x0, x1, y):
    c.rect(x0, y, x1, y + 1, PLATE_LO)
    c.rect(x0, y + 1, x1, y + 2, PLATE_HI)


def draw_label(c, text, x, y, size=6.0, colour=LABEL):
    c.fill(Mask.of(c.w, c.h, text_shapes(text, x, y, size, 1.2, tight=0.95)), colour)


def draw_panel(bid, probes, outdir):
    # 550 x 89 so that both painted rectangles read inside the picture; its window region ends at 538 x 87
    c = Canvas(550, 89, PLATE)
    if bid == 3002:
        for x in (116, 245, 442):
            etched_vline(c, x, 16, 56)
    else:
        etched_vline(c, 377, 32, 59)
        etched_hline(c, 40, 330, 27)
    for y in range(89):
        for x in range(550):
            if x >= 538 or y >= 87:
                c.set_pixel(x, y, SENTINEL)
    # inside the part the panel paints: (20, 9)-(450, 61) and (430, 9)-(550, 89)
    px, py = find_probe(c, 0, 0, 550, 89, PLATE, (445, 80))
    probes.add(bid, 0, px, py, c.pixel(px, py))
    probes.sizes.append((bid, 550, 89, 1, 550, 89))
    formats.write_bmp(os.path.join(outdir, "%d.bmp" % bid), c)


GROOVE = (8, 10, 13)
PLAYED = (34, 180, 182)
SELECTED = (22, 96, 104)


def draw_track(bid, width, rows, probes, outdir):
    h = 17
    c = Canvas(width, h * rows, PLATE)
    for r in range(rows):
        y0 = r * h
        groove = RoundRect(1.5, y0 + 5.5, width - 1.5, y0 + 11.5, 3)
        c.fill(Mask.of(width, h * rows, Inset(groove, -1)), PLATE_HI, alpha=0.6)
        c.fill(Mask.of(width, h * rows, groove), GROOVE)
        fill = {0: None, 1: PLAYED, 2: SELECTED}[r]
        if fill:
            c.fill(Mask.of(width, h * rows, Inset(groove, 1.2)), fill)
        colour = fill or GROOVE
        px, py = find_probe(c, 0, y0, width, h, colour, (width / 2.0, 8.5))
        probes.add(bid, r, px, py, c.pixel(px, y0 + py))
    probes.sizes.append((bid, width, h * rows, rows, width, h))
    formats.write_bmp(os.path.join(outdir, "%d.bmp" % bid), c)


def draw_thumb(probes, outdir):
    looks = ["disabled", "normal", "hover", "lit"]
    strip = Canvas(27 * 4, 17, PLATE)
    for cell, look in enumerate(looks):
        c = Canvas(27, 17, PLATE)
        body = RoundRect(0.5, 0.5, 26.5, 16.5, 4.5)
        c.fill(Mask.of(27, 17, body), SOCKET)
        c.fill(Mask.of(27, 17, Inset(body, 1.1)), vgradient(METAL_TOP, METAL_BOTTOM, 0, 17))
        face_col, glyph_col = LOOK[look]
        c.fill(Mask.of(27, 17, Inset(body, 2.4)), face_col)
        grips = [Segment(x, 5.5, x, 11.5, 1.3) for x in (10.5, 13.5, 16.5)]
        c.fill(Mask.of(27, 17, grips), glyph_col)
        strip.blit(c, cell * 27, 0)
        px, py = find_probe(strip, cell * 27, 0, 27, 17, face_col, (5, 8.5))
        probes.add(3203, cell, px, py, strip.pixel(cell * 27 + px, py))
    probes.sizes.append((3203, 108, 17, 4, 27, 17))
    formats.write_bmp(os.path.join(outdir, "3203.bmp"), strip)


def draw_frames(probes, outdir):
    # 3000: the top strip (rows 0-8, at (9, 0)) and the bottom strip (rows 9-109, at (9, 499)).
    top = Canvas(650, 110, PLATE)
    top.rect(0, 0, 650, 1, PLATE_HI)
    top.rect(0, 7, 650, 8, PLATE_LO)
    top.rect(0, 8, 650, 9, SOCKET)
    top.rect(0, 9, 650, 10, SOCKET)
    top.rect(0, 10, 650, 11, PLATE_LO)
    top.rect(0, 109, 650, 110, PLATE_LO)
    etched_vline(top, 100, 16, 96)
    px, py = find_probe(top, 0, 9, 650, 101, PLATE, (20, 88))
    probes.add(3000, 0, px, 9 + py, top.pixel(px, 9 + py))
    probes.sizes.append((3000, 650, 110, 1, 650, 110))
    formats.write_bmp(os.path.join(outdir, "3000.bmp"), top)

    # 3001: the left strip (columns 0-8, at (0, 0)) and the right column (9-149, at (659, 0)).
    side = Canvas(150, 600, PLATE)
    side.rect(0, 0, 1, 600, PLATE_HI)
    side.rect(7, 9, 8, 499, PLATE_LO)
    side.rect(8, 9, 9, 499, SOCKET)
    side.rect(9, 9, 10, 499, SOCKET)
    side.rect(10, 9, 11, 499, PLATE_LO)
    side.rect(149, 0, 150, 600, PLATE_LO)
    # right column, in its own coordinates (x - 650 on screen): labels between the control groups
    draw_label(side, "OVRIN", 17, 63, 6.0, (70, 150, 160))
    draw_label(side, "CHANNEL", 17, 316, 5.0)
    draw_label(side, "SPLIT", 17, 462, 5.0)
    etched_hline(side, 56, 140, 318)
    etched_hline(side, 46, 140, 464)
    px, py = find_probe(side, 9, 0, 141, 600, PLATE, (60, 68))
    probes.add(3001, 0, 9 + px, py, side.pixel(9 + px, py))
    probes.sizes.append((3001, 150, 600, 1, 150, 600))
    formats.write_bmp(os.path.join(outdir, "3001.bmp"), side)

    # 3344: the background round the animation, which plays in (34, 18)-(115, 36) of it.
    back = Canvas(120, 36, PLATE)
    well = RoundRect(31.5, 15.5, 118.5, 38, 3)
    back.fill(Mask.of(120, 36, Inset(well, -1)), PLATE_HI, alpha=0.5)
    back.fill(Mask.of(120, 36, well), SOCKET)
    back.fill(Mask.of(120, 36, Inset(well, 1.5)), SCREEN)
    # a small antenna: the link to the recorders
    ant = [Segment(14, 18, 14, 33, 1.6)] + arc(14, 18, 5, 30, 150, 1.3) + arc(14, 18, 9, 35, 145, 1.3)
    back.fill(Mask.of(120, 36, ant), LABEL)
    px, py = find_probe(back, 0, 0, 120, 36, PLATE, (60, 6))
    probes.add(3344, 0, px, py, back.pixel(px, py))
    probes.sizes.append((3344, 120, 36, 1, 120, 36))
    formats.write_bmp(os.path.join(outdir, "3344.bmp"), back)


# ---- image lists and the log page's bitmap buttons --------------------------------------------------------------
def small_icon_strip(bid, drawers, mask_colour, probes, outdir):
    n = len(drawers)
    strip = Canvas(16 * n, 16, mask_colour)
    for i, draw in enumerate(drawers):
        c = Canvas(16, 16, (255, 255, 255))
        cover = Mask(16, 16)
        for shapes, colour in draw():
            m = Mask.of(16, 16, shapes)
            c.fill(m, colour)
            cover.v = [max(a, b) for a, b in zip(cover.v, m.v)]
        for y in range(16):
            for x in range(16):
                if cover.v[y * 16 + x] <= 0.0:
                    c.set_pixel(x, y, mask_colour)
        strip.blit(c, 16 * i, 0)
        # probe the fully covered pixel nearest the picture's centre
        _, px, py = min(((x - 7.5) ** 2 + (y - 7.5) ** 2, x, y) for y in range(16) for x in range(16)
                        if cover.v[y * 16 + x] >= 0.999)
        probes.add(bid, i, px, py, strip.pixel(16 * i + px, py))
    probes.sizes.append((bid, 16 * n, 16, n, 16, 16))
    formats.write_bmp(os.path.join(outdir, "%d.bmp" % bid), strip)


def icon_site():
    return [([RoundRect(1.5, 4.5, 14.5, 11.5, 1.5)], (52, 68, 86)), ([Ellipse(12, 8, 1.2)], (40, 210, 200)),
            ([Segment(4, 8, 9, 8, 1.2)], (150, 170, 190))]


def icon_group():
    out = []
    for k, y in enumerate((1.0, 5.5, 10.0)):
        out.append(([RoundRect(1.5, y, 14.5, y + 4.5, 1.0)], (52 + 8 * k, 68 + 8 * k, 86 + 8 * k)))
        out.append(([Ellipse(12, y + 2.25, 0.9)], (40, 210, 200)))
    out.append(([Segment(4, 8, 8, 8, 1.4)], (150, 170, 190)))
    return out


def icon_person(colour):
    def fn():
        return [([Ellipse(8, 5, 3.0)], colour), ([RoundRect(2.5, 9, 13.5, 16.5, 4)], colour)]
    return fn


def icon_admin():
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = 7.2 if i % 2 == 0 else 3.0
        pts.append((8 + r * math.cos(a), 8.4 - r * math.sin(a)))
    return [([Polygon(pts)], (226, 170, 30))]


def icon_power_user():
    return icon_person((40, 150, 200))() + [([Polygon([(11, 1), (15.5, 1), (15.5, 5.5)])], (226, 170, 30))]


def icon_info():
    return [([Ellipse(8, 8, 7.2)], (36, 110, 190)), ([Ellipse(8, 4.6, 1.2)], (255, 255, 255)),
            ([Segment(8, 7.2, 8, 12, 2.0)], (255, 255, 255))]


def icon_alarm():
    return [([Ellipse(8, 8, 7.2)], (190, 36, 32))] + [(g_bell(8, 8.3, 6.0), (255, 236, 220))]


def icon_warning():
    return [([Polygon([(8, 0.8), (15.4, 14.6), (0.6, 14.6)])], (224, 164, 20)),
            ([Segment(8, 5.5, 8, 10, 1.8)], (30, 30, 30)), ([Ellipse(8, 12.4, 1.0)], (30, 30, 30))]


def icon_system():
    return [(g_gear(8, 8, 8.2), (96, 108, 122))]


def draw_lists(probes, outdir):
    small_icon_strip(3342, [icon_site, icon_group], (255, 255, 255), probes, outdir)
    small_icon_strip(3347, [icon_admin, icon_power_user, icon_person((120, 132, 146))], (255, 0, 255),
                     probes, outdir)
    small_icon_strip(4508, [icon_info, icon_alarm, icon_warning, icon_system], (255, 255, 255), probes, outdir)


DIALOG_FACE = (240, 240, 240)
# The Save button (3340) is a face only: the program writes its text on it, and a picture on the same spot would
# stand under the words.
LOG_BUTTONS = {
    3300: lambda x, y, s: g_step(x, y, s, True), 3310: g_back, 3320: g_play, 3330: g_step, 3340: None,
}


def draw_log_buttons(probes, outdir):
    # 35 x 13 dialog units of an 8-point dialog font: 53 x 21 pixels
    w, h = 53, 21
    for base, glyph in LOG_BUTTONS.items():
        looks = ["normal", "pushed"] + ([] if base == 3340 else ["disabled"])
        for k, look in enumerate(looks):
            c = Canvas(w, h, DIALOG_FACE)
            body = RoundRect(0.5, 0.5, w - 0.5, h - 0.5, 4)
            c.fill(Mask.of(w, h, body), SOCKET)
            top, bottom = (METAL_BOTTOM, METAL_TOP) if look == "pushed" else (METAL_TOP, METAL_BOTTOM)
            c.fill(Mask.of(w, h, Inset(body, 1.1)), vgradient(top, bottom, 0, h))
            face_col, glyph_col = LOOK[look]
            face = Mask.of(w, h, Inset(body, 2.4))
            c.fill(face, face_col)
            off = 0.8 if look == "pushed" else 0.0
            if glyph:
                c.fill(Mask.of(w, h, [Moved(sh, off, off) for sh in glyph(w / 2.0, h / 2.0, 6.5)]).times(face),
                       glyph_col)
            px, py = find_probe(c, 0, 0, w, h, face_col, (8, 10))
            probes.add(base + k, 0, px, py, c.pixel(px, py))
            probes.sizes.append((base + k, w, h, 1, w, h))
            formats.write_bmp(os.path.join(outdir, "%d.bmp" % (base + k)), c)


# ---- cursors, icon, clip --------------------------------------------------------------------------------------
def outlined(size, shapes, fill, outline=(0, 0, 0), width=1.3):
    c = Canvas(size, size, outline)
    inner = Mask.of(size, size, shapes)
    outer = Mask.of(size, size, [Inset(s, -width) for s in shapes])
    c.fill(inner, fill)
    return c, outer


def hand_shapes():
    # the index finger's tip at (12, 8), the hot spot
    return [Segment(12.5, 10.3, 12.5, 18, 4.4),
            Segment(16.0, 15.6, 16.0, 19, 3.8), Segment(19.4, 16.4, 19.4, 20, 3.6), Segment(22.6, 17.6, 22.6, 21, 3.4),
            RoundRect(10.3, 17, 24.4, 28.5, 3.5), Segment(8.2, 19.5, 11.5, 24.5, 3.6)]


def arrow_shapes():
    return [Polygon([(1.2, 1.2), (1.2, 18.5), (5.4, 14.6), (8.3, 21.2), (11.0, 20.0), (8.2, 13.6), (13.8, 13.4)])]


def draw_cursors(outdir):
    c, a = outlined(32, hand_shapes(), (255, 255, 255))
    formats.write_icon_file(os.path.join(outdir, "5901.cur"), [(c, a)], kind=2, hotspot=(12, 8))
    c, a = outlined(32, arrow_shapes(), (255, 255, 255), width=1.1)
    formats.write_icon_file(os.path.join(outdir, "5902.cur"), [(c, a)], kind=2, hotspot=(1, 1))


def draw_icon(outdir):
    images = []
    for size in (32, 16):
        k = size / 32.0
        c = Canvas(size, size, PLATE)
        tile = RoundRect(1 * k, 1 * k, 31 * k, 31 * k, 6 * k)
        alpha = Mask.of(size, size, tile)
        c.fill(alpha, vgradient((44, 54, 66), (18, 22, 28), 0, size))
        lens = [Ring(16 * k, 16 * k, 10 * k, 2.6 * k)]
        c.fill(Mask.of(size, size, lens), (150, 170, 190))
        c.fill(Mask.of(size, size, [Ellipse(16 * k, 16 * k, 6.4 * k)]), (14, 104, 110))
        c.fill(Mask.of(size, size, [Ellipse(16 * k, 16 * k, 3.2 * k)]), TEAL)
        c.fill(Mask.of(size, size, [Ellipse(13.5 * k, 13.5 * k, 1.4 * k)]), (236, 255, 252))
        c.fill(Mask.of(size, size, [Ellipse(26 * k, 6 * k, 2.2 * k)]), (220, 40, 34))
        images.append((c, alpha))
    formats.write_icon_file(os.path.join(outdir, "128.ico"), images, kind=1)


def draw_clip(outdir):
    # 81 x 18: a light sweeping to and fro along a row of cells, with a fading trail; it shows the program is alive.
    w, h = 81, 18
    palette = [tuple(int(round(SCREEN[i] + (TEAL[i] - SCREEN[i]) * k / 63.0)) for i in range(3)) for k in range(64)]
    palette += [tuple(int(round(TEAL[i] + (255 - TEAL[i]) * k / 63.0)) for i in range(3)) for k in range(64)]
    cells = 10
    frames = []
    n = 18
    for f in range(n):
        phase = f / float(n)
        pos = (1 - math.cos(2 * math.pi * phase)) / 2 * (cells - 1)
        going = 1 if phase < 0.5 else -1
        inten = [0.0] * (w * h)
        for k in range(cells):
            d = (pos - k) * going
            glow = 1.0 if abs(d) < 0.5 else (max(0.0, 1.0 - (d - 0.5) / 3.0) * 0.7 if d > 0 else 0.0)
            base = 0.12
            v = max(base, glow)
            cell = RoundRect(3 + k * 7.6, 5.5, 3 + k * 7.6 + 5.6, 12.5, 1.2)
            m = Mask.of(w, h, cell)
            for i, mv in enumerate(m.v):
                if mv > 0:
                    inten[i] = max(inten[i], mv * v)
        rows = []
        for y in range(h):
            row = []
            for x in range(w):
                v = inten[y * w + x]
                idx = int(round(v * 63)) if v <= 1.0 else 63
                if v > 0.95:
                    idx = 64 + int(round((v - 0.95) / 0.05 * 40))
                row.append(min(127, idx))
            rows.append(row)
        frames.append((w, h, rows))
    formats.write_avi(os.path.join(outdir, "3343.avi"), frames, palette, fps=12)


# ---- outputs ----------------------------------------------------------------------------------------------------
def write_rc(outdir, bitmap_ids):
    def p(name):
        return os.path.join(outdir, name).replace("\\", "/")
    lines = ["// Generated by tools/skingen at build time.", ""]
    for bid in bitmap_ids:
        lines.append('%d BITMAP "%s"' % (bid, p("%d.bmp" % bid)))
    lines += ['5901 CURSOR "%s"' % p("5901.cur"), '5902 CURSOR "%s"' % p("5902.cur"),
              '128 ICON "%s"' % p("128.ico"), '3343 AVI "%s"' % p("3343.avi"), ""]
    with open(os.path.join(outdir, "skin.rc"), "w") as f:
        f.write("\n".join(lines))


def hexcol(c):
    return "%02X%02X%02X" % c


def write_manifest(outdir, probes):
    with open(os.path.join(outdir, "skin_manifest.txt"), "w") as f:
        f.write("# id\tcell\tx\ty\trrggbb   (x, y inside the cell)\n")
        for bid, cell, x, y, col in probes.rows:
            f.write("%d\t%d\t%d\t%d\t%s\n" % (bid, cell, x, y, hexcol(col)))
        f.write("# size\tid\twidth\theight\tcells\tcell width\tcell height\n")
        for row in probes.sizes:
            f.write("size\t%d\t%d\t%d\t%d\t%d\t%d\n" % row)
    with open(os.path.join(outdir, "SkinManifest.inc"), "w") as f:
        f.write("// Generated by tools/skingen: probe points of the skin (colours as 0xRRGGBB).\n")
        f.write("#pragma once\n#include <cstdint>\n\nnamespace skinmanifest {\n")
        f.write("struct Probe { int id, cell, x, y; uint32_t rgb; };\n")
        f.write("struct Size { int id, width, height, cells, cellWidth, cellHeight; };\n")
        f.write("constexpr uint32_t kSentinel = 0x%s;\n" % hexcol(SENTINEL))
        f.write("constexpr uint32_t kPlate = 0x%s;\n" % hexcol(PLATE))
        f.write("constexpr Probe kProbes[] = {\n")
        for bid, cell, x, y, col in probes.rows:
            f.write("  {%d, %d, %d, %d, 0x%s},\n" % (bid, cell, x, y, hexcol(col)))
        f.write("};\nconstexpr Size kSizes[] = {\n")
        for row in probes.sizes:
            f.write("  {%d, %d, %d, %d, %d, %d},\n" % row)
        f.write("};\n}  // namespace skinmanifest\n")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: skingen.py VIEW_TABLE OUTDIR\n")
        return 2
    load_buttons(argv[1])
    outdir = os.path.abspath(argv[2])
    os.makedirs(outdir, exist_ok=True)
    probes = Probes()
    for bid in sorted(BUTTONS):
        draw_button(bid, probes, outdir)
    draw_panel(3002, probes, outdir)
    draw_panel(3003, probes, outdir)
    draw_track(3201, 307, 3, probes, outdir)
    draw_track(3202, 127, 2, probes, outdir)
    draw_thumb(probes, outdir)
    draw_frames(probes, outdir)
    draw_lists(probes, outdir)
    draw_log_buttons(probes, outdir)
    draw_cursors(outdir)
    draw_icon(outdir)
    draw_clip(outdir)
    write_rc(outdir, [s[0] for s in probes.sizes])
    write_manifest(outdir, probes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
