"""A small RGBA picture for the asset scripts: shapes painted from signed
distance functions (sampled 4 x 4 times only where an edge passes), masks
(such as text from ttftext) painted in a colour, a box blur, and PNG output
through zlib with straight alpha. Colours are floats 0..1. Deterministic.
"""
import math
import os
import struct
import zlib

SUB = 4


def png_bytes(width, height, rows_rgba):
    """PNG of 8-bit RGBA rows (each a bytes-like of width * 4)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows_rgba)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class Picture:
    def __init__(self, w, h, ground=(0.0, 0.0, 0.0, 0.0)):
        self.w, self.h = w, h
        self.px = [[list(ground) for _ in range(w)] for _ in range(h)]

    # ---------------------------------------------------------------- painting

    def blend(self, x, y, colour, a):
        """Paints colour (r, g, b) with alpha a over pixel (x, y)."""
        if a <= 0:
            return
        p = self.px[y][x]
        out_a = a + p[3] * (1 - a)
        if out_a > 0:
            for i in range(3):
                p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def fill(self, sdf, colour, box=None, alpha=1.0):
        """Paints the inside (sdf < 0) of a shape. colour is (r, g, b) or a
        function (x, y) -> (r, g, b, a) giving colour and alpha there."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = sdf(x + 0.5, y + 0.5)
                if d >= 1.5:
                    continue
                if d <= -1.5:
                    cover = 1.0
                else:
                    inside = 0
                    for sy in range(SUB):
                        for sx in range(SUB):
                            if sdf(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB) < 0:
                                inside += 1
                    cover = inside / (SUB * SUB)
                if cover <= 0:
                    continue
                if callable(colour):
                    c = colour(x + 0.5, y + 0.5)
                    self.blend(x, y, c[:3], cover * alpha * (c[3] if len(c) > 3 else 1.0))
                else:
                    self.blend(x, y, colour, cover * alpha)

    def shade(self, fn, box=None):
        """Paints fn(x, y) -> (r, g, b, a) over every pixel of the box."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                c = fn(x + 0.5, y + 0.5)
                self.blend(x, y, c[:3], c[3])

    def paint_mask(self, mask, ox, oy, colour, alpha=1.0):
        """Paints a coverage mask (rows of 0..1) with its top-left at (ox, oy)."""
        rows = mask.rows if hasattr(mask, "rows") else mask
        for my, row in enumerate(rows):
            y = oy + my
            if not 0 <= y < self.h:
                continue
            for mx, v in enumerate(row):
                x = ox + mx
                if v <= 0 or not 0 <= x < self.w:
                    continue
                if callable(colour):
                    c = colour(x + 0.5, y + 0.5)
                    self.blend(x, y, c[:3], min(1.0, v) * alpha * (c[3] if len(c) > 3 else 1.0))
                else:
                    self.blend(x, y, colour, min(1.0, v) * alpha)

    # ---------------------------------------------------------------- output

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rows = []
        for row in self.px:
            b = bytearray()
            for p in row:
                a = clamp01(p[3])
                if a <= 0:
                    b += b"\x00\x00\x00\x00"
                else:
                    b += bytes(int(round(clamp01(c) * 255)) for c in p[:3]) + bytes((int(round(a * 255)),))
            rows.append(b)
        with open(path, "wb") as f:
            f.write(png_bytes(self.w, self.h, rows))
        print("wrote", os.path.normpath(path))


# ---------------------------------------------------------------- masks

def empty_mask(w, h):
    return [[0.0] * w for _ in range(h)]


def blur_mask(rows, radius):
    """A box blur of the radius, run twice (close to a soft Gaussian)."""
    h = len(rows)
    w = len(rows[0]) if h else 0
    out = [r[:] for r in rows]
    for _ in range(2):
        tmp = []
        n = 2 * radius + 1
        for r in out:
            acc = [0.0] * w
            s = sum(r[0:min(w, radius + 1)])
            for x in range(w):
                acc[x] = s / n
                if x + radius + 1 < w:
                    s += r[x + radius + 1]
                if x - radius >= 0:
                    s -= r[x - radius]
            tmp.append(acc)
        out = [[0.0] * w for _ in range(h)]
        for x in range(w):
            s = sum(tmp[y][x] for y in range(0, min(h, radius + 1)))
            for y in range(h):
                out[y][x] = s / n
                if y + radius + 1 < h:
                    s += tmp[y + radius + 1][x]
                if y - radius >= 0:
                    s -= tmp[y - radius][x]
    return out


def dilate_mask(rows, radius):
    """Grows a mask by the radius (a disc), keeping the strongest cover."""
    h = len(rows)
    w = len(rows[0]) if h else 0
    offsets = [(dx, dy) for dy in range(-radius, radius + 1) for dx in range(-radius, radius + 1)
               if dx * dx + dy * dy <= radius * radius + radius]
    out = [[0.0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            v = rows[y][x]
            if v <= 0:
                continue
            for dx, dy in offsets:
                yy, xx = y + dy, x + dx
                if 0 <= yy < h and 0 <= xx < w and out[yy][xx] < v:
                    out[yy][xx] = v
    return out


def padded(mask, pad):
    """The mask's rows with pad empty pixels on every side."""
    w = mask.w + 2 * pad
    rows = [[0.0] * w for _ in range(pad)]
    rows += [[0.0] * pad + [min(1.0, v) for v in r] + [0.0] * pad for r in mask.rows]
    rows += [[0.0] * w for _ in range(pad)]
    return rows


# ---------------------------------------------------------------- distances

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Scaled circle distance: exact enough for soft shapes of mild aspect.
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, half):
    def d(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half
    return d


def polygon(points):
    """Signed distance to a simple polygon (negative inside)."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey or 1)))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -best if inside else best
    return d


def union(*fns):
    return lambda x, y: min(f(x, y) for f in fns)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))
