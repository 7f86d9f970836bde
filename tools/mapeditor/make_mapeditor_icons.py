#!/usr/bin/env python3
"""Draws the room editor's icons into data/gfx/menus/.

  icon_walls          terrain tool: a rock with a cave mouth
  icon_walls_open     open border walls (also the tile tool's "Solid")
  icon_walls_closed   closed border walls (also the tile tool's "Background")
  icon_points         tiles tool: cell sites joined into a mesh
  icon_markers        marker tool, and the pin drawn at every marker: its tip
                      lies at (30, 45), where the editor puts the marker
  icon_currents       water current tool: three waves
  icon_creatures      creature tool: a fish
  icon_objects        object tool: a plant on a stone
  icon_resize_het     room height: a vertical double arrow
  icon_resize_wid     room width: a horizontal double arrow
  icon_scripts        stamp scripts: a scroll with lines

The file menu, save, home, undo, redo and play icons it shares with the
creature workshop are drawn by tools/menupanels/make_menupanels.py.

Every icon is 60 by 60, a white shape on transparent ground so a tint
colours it. Shapes are signed-distance functions sampled 4 x 4 times per
pixel. Straight alpha; deterministic: two runs write the same bytes.
Usage: tools/mapeditor/make_mapeditor_icons.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "gfx", "menus")
SIZE = 60
SUB = 4
WHITE = (1.0, 1.0, 1.0, 1.0)
CLEAR = None  # cuts the shape out instead of painting


def png(width, height, px):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in px[y][x])
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


# ---------------------------------------------------------------- shapes

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half


def segment(ax, ay, bx, by, half):
    def sdf(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half
    return sdf


def box(cx, cy, hw, hh, r=0.0):
    def sdf(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return sdf


def polygon(points):
    """Inside by the even-odd rule, distance to the nearest edge."""
    n = len(points)

    def sdf(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
                inside = not inside
        return -best if inside else best
    return sdf


class Icon:
    def __init__(self):
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE)] for _ in range(SIZE)]

    def fill(self, sdf, colour=WHITE):
        for y in range(SIZE):
            for x in range(SIZE):
                inside = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if sdf(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB) < 0:
                            inside += 1
                if not inside:
                    continue
                cover = inside / (SUB * SUB)
                p = self.px[y][x]
                if colour is CLEAR:
                    p[3] *= 1 - cover
                    continue
                a = colour[3] * cover
                out = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out if out > 0 else 0
                p[3] = out
        return self

    def save(self, name):
        os.makedirs(OUT, exist_ok=True)
        path = os.path.join(OUT, name + ".png")
        with open(path, "wb") as f:
            f.write(png(SIZE, SIZE, self.px))
        print("wrote", os.path.normpath(path))


# ---------------------------------------------------------------- icons

def walls():
    i = Icon()
    i.fill(polygon([(6, 50), (10, 24), (20, 12), (34, 9), (47, 16), (54, 30), (55, 50)]))
    i.fill(polygon([(22, 50), (24, 36), (31, 30), (38, 36), (40, 50)]), CLEAR)
    return i


def walls_frame(open_top):
    i = Icon()
    for s in (segment(10, 50, 50, 50, 3), segment(10, 10, 10, 50, 3), segment(50, 10, 50, 50, 3)):
        i.fill(s)
    if open_top:
        i.fill(segment(10, 10, 20, 10, 3))
        i.fill(segment(40, 10, 50, 10, 3))
    else:
        i.fill(segment(10, 10, 50, 10, 3))
        i.fill(box(30, 30, 12, 12, 2))
    return i


def points():
    i = Icon()
    sites = [(14, 16), (40, 12), (48, 36), (26, 46), (12, 38), (30, 28)]
    for a, b in ((0, 1), (1, 2), (2, 3), (3, 4), (4, 0), (5, 0), (5, 1), (5, 2), (5, 3), (5, 4)):
        i.fill(segment(*sites[a], *sites[b], 1.2))
    for x, y in sites:
        i.fill(circle(x, y, 4.5))
    return i


def markers():
    i = Icon()
    # Head and a point whose tip is (30, 45).
    i.fill(circle(30, 20, 12))
    i.fill(polygon([(19.5, 25), (40.5, 25), (30, 45)]))
    i.fill(circle(30, 20, 5), CLEAR)
    return i


def currents():
    i = Icon()
    for row in (18, 30, 42):
        pts = [(8 + k * 2, row + 4 * math.sin((8 + k * 2) / 44 * 2 * math.pi)) for k in range(23)]
        for a, b in zip(pts, pts[1:]):
            i.fill(segment(*a, *b, 2.2))
    return i


def creatures():
    i = Icon()
    body = lambda x, y: math.hypot((x - 27) / 17, (y - 30) / 11) - 1  # noqa: E731
    i.fill(body)
    i.fill(polygon([(41, 30), (54, 19), (54, 41)]))
    i.fill(circle(19, 27, 2.5), CLEAR)
    return i


def objects():
    i = Icon()
    i.fill(lambda x, y: math.hypot((x - 30) / 18, (y - 48) / 7) - 1)
    i.fill(segment(30, 44, 30, 18, 2))
    for (x0, y0, x1, y1) in ((30, 32, 18, 22), (30, 26, 42, 16), (30, 38, 43, 31)):
        i.fill(segment(x0, y0, x1, y1, 3.5))
    return i


def double_arrow(vertical):
    i = Icon()
    shapes = [segment(30, 14, 30, 46, 3), polygon([(20, 18), (40, 18), (30, 6)]), polygon([(20, 42), (40, 42), (30, 54)])]
    for s in shapes:
        i.fill((lambda x, y, s=s: s(y, x)) if not vertical else s)
    return i


def scripts():
    i = Icon()
    i.fill(box(30, 30, 15, 20, 3))
    i.fill(circle(15, 12, 5))
    i.fill(circle(45, 48, 5))
    for y in (20, 28, 36):
        i.fill(box(30, y, 9, 1.5), CLEAR)
    i.fill(box(26, 44, 5, 1.5), CLEAR)
    return i


ICONS = {
    "icon_walls": walls,
    "icon_walls_open": lambda: walls_frame(True),
    "icon_walls_closed": lambda: walls_frame(False),
    "icon_points": points,
    "icon_markers": markers,
    "icon_currents": currents,
    "icon_creatures": creatures,
    "icon_objects": objects,
    "icon_resize_het": lambda: double_arrow(True),
    "icon_resize_wid": lambda: double_arrow(False),
    "icon_scripts": scripts,
}

if __name__ == "__main__":
    for name, make in ICONS.items():
        make().save(name)
