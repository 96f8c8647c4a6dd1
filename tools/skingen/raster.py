"""A small anti-aliased rasteriser: shapes are signed distance functions (positive inside, in pixels), a pixel's
coverage is its centre's distance clamped to one pixel's width, and colours are composited over an RGB canvas."""

import math


def clamp01(v):
    return 0.0 if v <= 0.0 else (1.0 if v >= 1.0 else v)


class Shape:
    """Base of all shapes: sdf(x, y) and a bounding box (x0, y0, x1, y1) outside which sdf is negative."""

    def sdf(self, x, y):
        raise NotImplementedError

    def bbox(self):
        raise NotImplementedError


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, rx if ry is None else ry

    def sdf(self, x, y):
        dx, dy = (x - self.cx) / self.rx, (y - self.cy) / self.ry
        k = math.hypot(dx, dy)
        if k == 0.0:
            return min(self.rx, self.ry)
        # The implicit function divided by its gradient: the distance near the outline, exact for circles.
        gx, gy = dx / (self.rx * k), dy / (self.ry * k)
        g = math.hypot(gx, gy)
        return (1.0 - k) / g

    def bbox(self):
        return (self.cx - self.rx - 1, self.cy - self.ry - 1, self.cx + self.rx + 1, self.cy + self.ry + 1)


class Polygon(Shape):
    """Even-odd filling, as a window region made with alternate filling."""

    def __init__(self, points):
        self.pts = [(float(x), float(y)) for x, y in points]

    def sdf(self, x, y):
        pts = self.pts
        n = len(pts)
        best = 1e18
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            ex, ey = xi - xj, yi - yj
            wx, wy = x - xj, y - yj
            ll = ex * ex + ey * ey
            t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            dx, dy = wx - ex * t, wy - ey * t
            d = dx * dx + dy * dy
            if d < best:
                best = d
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        d = math.sqrt(best)
        return d if inside else -d

    def bbox(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        return (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)


class RoundRect(Shape):
    def __init__(self, x0, y0, x1, y1, r):
        self.x0, self.y0, self.x1, self.y1, self.r = x0, y0, x1, y1, r

    def sdf(self, x, y):
        cx, cy = (self.x0 + self.x1) / 2, (self.y0 + self.y1) / 2
        hx, hy = (self.x1 - self.x0) / 2 - self.r, (self.y1 - self.y0) / 2 - self.r
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        inside = min(max(qx, qy), 0.0)
        return self.r - (outside + inside)

    def bbox(self):
        return (self.x0 - 1, self.y0 - 1, self.x1 + 1, self.y1 + 1)


class Segment(Shape):
    """A stroke of width w with round ends."""

    def __init__(self, x0, y0, x1, y1, w):
        self.a, self.b, self.h = (x0, y0), (x1, y1), w / 2.0

    def sdf(self, x, y):
        (ax, ay), (bx, by) = self.a, self.b
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        ll = ex * ex + ey * ey
        t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
        return self.h - math.hypot(wx - ex * t, wy - ey * t)

    def bbox(self):
        (ax, ay), (bx, by) = self.a, self.b
        h = self.h + 1
        return (min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h)


class Ring(Shape):
    def __init__(self, cx, cy, r, w):
        self.cx, self.cy, self.r, self.h = cx, cy, r, w / 2.0

    def sdf(self, x, y):
        return self.h - abs(math.hypot(x - self.cx, y - self.cy) - self.r)

    def bbox(self):
        e = self.r + self.h + 1
        return (self.cx - e, self.cy - e, self.cx + e, self.cy + e)


class Diff(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def sdf(self, x, y):
        return min(self.a.sdf(x, y), -self.b.sdf(x, y))

    def bbox(self):
        return self.a.bbox()


class Intersect(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def sdf(self, x, y):
        return min(self.a.sdf(x, y), self.b.sdf(x, y))

    def bbox(self):
        a, b = self.a.bbox(), self.b.bbox()
        return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


class Inset(Shape):
    """The shape shrunk by d pixels (grown when d is negative)."""

    def __init__(self, shape, d):
        self.s, self.d = shape, d

    def sdf(self, x, y):
        return self.s.sdf(x, y) - self.d

    def bbox(self):
        b = self.s.bbox()
        e = max(0.0, -self.d)
        return (b[0] - e, b[1] - e, b[2] + e, b[3] + e)


class Moved(Shape):
    def __init__(self, shape, dx, dy):
        self.s, self.dx, self.dy = shape, dx, dy

    def sdf(self, x, y):
        return self.s.sdf(x - self.dx, y - self.dy)

    def bbox(self):
        b = self.s.bbox()
        return (b[0] + self.dx, b[1] + self.dy, b[2] + self.dx, b[3] + self.dy)


def polyline(points, w):
    return [Segment(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], w)
            for i in range(len(points) - 1)]


def arc(cx, cy, r, a0, a1, w, steps=None):
    """A stroked arc from angle a0 to a1 (degrees, 0 to the right, counter-clockwise on screen)."""
    if steps is None:
        steps = max(4, int(abs(a1 - a0) / 12))
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return polyline(pts, w)


class Mask:
    """Coverage 0..1 per pixel."""

    def __init__(self, w, h, data=None):
        self.w, self.h = w, h
        self.v = data if data is not None else [0.0] * (w * h)

    @staticmethod
    def of(w, h, shapes, ox=0.0, oy=0.0):
        """The union of shapes (coverage is the largest of theirs), drawn with its origin at (ox, oy)."""
        m = Mask(w, h)
        if isinstance(shapes, Shape):
            shapes = [shapes]
        v = m.v
        for s in shapes:
            x0, y0, x1, y1 = s.bbox()
            ix0 = max(0, int(math.floor(x0 + ox)))
            iy0 = max(0, int(math.floor(y0 + oy)))
            ix1 = min(w, int(math.ceil(x1 + ox)) + 1)
            iy1 = min(h, int(math.ceil(y1 + oy)) + 1)
            sdf = s.sdf
            for py in range(iy0, iy1):
                yc = py + 0.5 - oy
                row = py * w
                for px in range(ix0, ix1):
                    c = sdf(px + 0.5 - ox, yc) + 0.5
                    if c > 0.0:
                        if c > 1.0:
                            c = 1.0
                        if c > v[row + px]:
                            v[row + px] = c
        return m

    def minus(self, other):
        return Mask(self.w, self.h, [a * (1.0 - b) for a, b in zip(self.v, other.v)])

    def times(self, other):
        return Mask(self.w, self.h, [a * b for a, b in zip(self.v, other.v)])

    def scaled(self, k):
        return Mask(self.w, self.h, [a * k for a in self.v])


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        r, g, b = (float(c) for c in colour)
        self.r = [r] * (w * h)
        self.g = [g] * (w * h)
        self.b = [b] * (w * h)

    def fill(self, mask, colour, alpha=1.0, ox=0, oy=0):
        """Composite `colour` (an (r, g, b) or a function of (x, y) in mask coordinates) through `mask`, whose
        (0, 0) lands on (ox, oy) of the canvas."""
        fn = colour if callable(colour) else None
        if fn is None:
            cr, cg, cb = (float(c) for c in colour)
        W = self.w
        mv = mask.v
        for my in range(mask.h):
            y = my + oy
            if y < 0 or y >= self.h:
                continue
            for mx in range(mask.w):
                a = mv[my * mask.w + mx] * alpha
                if a <= 0.0:
                    continue
                x = mx + ox
                if x < 0 or x >= W:
                    continue
                if fn is not None:
                    cr, cg, cb = fn(mx + 0.5, my + 0.5)
                i = y * W + x
                self.r[i] += (cr - self.r[i]) * a
                self.g[i] += (cg - self.g[i]) * a
                self.b[i] += (cb - self.b[i]) * a

    def rect(self, x0, y0, x1, y1, colour):
        cr, cg, cb = (float(c) for c in colour)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                i = y * self.w + x
                self.r[i], self.g[i], self.b[i] = cr, cg, cb

    def pixel(self, x, y):
        i = y * self.w + x
        return (q8(self.r[i]), q8(self.g[i]), q8(self.b[i]))

    def set_pixel(self, x, y, colour):
        i = y * self.w + x
        self.r[i], self.g[i], self.b[i] = (float(c) for c in colour)

    def blit(self, src, dx, dy):
        for y in range(src.h):
            for x in range(src.w):
                X, Y = x + dx, y + dy
                if 0 <= X < self.w and 0 <= Y < self.h:
                    i, j = Y * self.w + X, y * src.w + x
                    self.r[i], self.g[i], self.b[i] = src.r[j], src.g[j], src.b[j]


def q8(v):
    v = int(round(v))
    return 0 if v < 0 else (255 if v > 255 else v)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def vgradient(top, bottom, y0, y1):
    """A colour function running from `top` at y0 to `bottom` at y1."""
    span = float(y1 - y0) or 1.0

    def fn(x, y):
        return mix(top, bottom, clamp01((y - y0) / span))
    return fn
