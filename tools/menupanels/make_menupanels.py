#!/usr/bin/env python3
"""Draws the dialog panel pictures and the small menu icons.

  data/gfx/unsheeted/menupanels/save_panel.png      the framed dialog panel
  data/gfx/unsheeted/menupanels/save_panel_bar.png  the bar behind its text box
  data/gfx/menus/icon_trash.png                     delete button icon
  data/gfx/menus/icon_close.png                     close cross of a panel bar
  data/gfx/menus/icon_patterns.png                  title icon of the patterns panel
  data/gfx/menus/icon_manual.png                    title icon of a manual panel

The panel sits with the dialog's text box 94 pixels and its button row 153
pixels below its centre, so it is 700 by 400 with a dark well for the text
box. The icons are white shapes on transparent ground, so a tint colours
them. Every shape is a signed-distance function sampled 4 x 4 times per
pixel. Straight alpha; deterministic.
Usage: tools/menupanels/make_menupanels.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "gfx")
SUB = 4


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
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(
        b"IEND", b"")


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def segment(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - half


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(w)] for _ in range(h)]

    def fill(self, sdf, colour, box=None):
        """Paints colour (r, g, b, a) over the inside (sdf < 0) of a shape."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if sdf(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB) < 0:
                            inside += 1
                if not inside:
                    continue
                a = colour[3] * inside / (SUB * SUB)
                p = self.px[y][x]
                out_a = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a > 0 else 0
                p[3] = out_a

    def save(self, rel):
        path = os.path.join(ROOT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png(self.w, self.h, self.px))
        print("wrote", os.path.normpath(path))


def save_panel():
    w, h = 700, 400
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2
    # Gold rim, deep blue body, a lighter band at the top for the title.
    c.fill(lambda x, y: rounded_box(x, y, cx, cy, w / 2 - 1, h / 2 - 1, 26), (0.91, 0.67, 0.19, 1))
    c.fill(lambda x, y: rounded_box(x, y, cx, cy, w / 2 - 7, h / 2 - 7, 21), (0.07, 0.09, 0.15, 0.97))
    c.fill(lambda x, y: rounded_box(x, y, cx, 60, w / 2 - 30, 34, 14), (0.13, 0.17, 0.27, 1), (0, 0, w, 100))
    # Three egg outlines on the title band.
    for i, ex in enumerate((cx - 60, cx, cx + 60)):
        def egg(x, y, ex=ex):
            ry = 22 if y < 60 else 17
            return math.hypot((x - ex) / 15, (y - 62) / ry) - 1
        c.fill(egg, (0.91, 0.67, 0.19, 1), (ex - 20, 30, ex + 20, 90))
        c.fill(lambda x, y, ex=ex: math.hypot((x - ex) / 11, (y - 62) / (18 if y < 60 else 13)) - 1,
               (0.13, 0.17, 0.27, 1), (ex - 20, 30, ex + 20, 90))
    # The well the text box sits in, 94 below the centre.
    c.fill(lambda x, y: rounded_box(x, y, cx, cy + 94, 290, 30, 10), (0.03, 0.04, 0.07, 1), (0, cy + 50, w, cy + 140))
    c.save("unsheeted/menupanels/save_panel.png")


def save_panel_bar():
    w, h = 560, 44
    c = Canvas(w, h)
    c.fill(lambda x, y: rounded_box(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, 8), (0.91, 0.67, 0.19, 1))
    c.fill(lambda x, y: rounded_box(x, y, w / 2, h / 2, w / 2 - 4, h / 2 - 4, 6), (0.96, 0.95, 0.9, 1))
    c.save("unsheeted/menupanels/save_panel_bar.png")


WHITE = (1, 1, 1, 1)


def icon_trash():
    c = Canvas(32, 32)
    c.fill(lambda x, y: rounded_box(x, y, 16, 8, 11, 2, 1), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 16, 4.5, 4, 2, 1), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 16, 19.5, 8.5, 9.5, 2), WHITE)
    # Three slots cut down the can.
    for y in range(14, 27):
        for x in (11, 12, 15, 16, 19, 20):
            c.px[y][x][3] *= 0.15
    c.save("menus/icon_trash.png")


def icon_close():
    c = Canvas(24, 24)
    c.fill(lambda x, y: min(segment(x, y, 5, 5, 19, 19, 1.8), segment(x, y, 19, 5, 5, 19, 1.8)), WHITE)
    c.save("menus/icon_close.png")


def icon_patterns():
    c = Canvas(24, 24)
    # Four small hexagon-ish dots in a square pattern and one in the middle.
    for (dx, dy) in ((6, 6), (18, 6), (6, 18), (18, 18), (12, 12)):
        c.fill(lambda x, y, dx=dx, dy=dy: math.hypot(x - dx, y - dy) - 4, WHITE)
    c.save("menus/icon_patterns.png")


def icon_manual():
    c = Canvas(24, 24)
    # An open book: two pages and a spine.
    c.fill(lambda x, y: rounded_box(x, y, 7, 12, 6, 8, 1.5), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 17, 12, 6, 8, 1.5), WHITE)
    for ly in (8, 12, 16):
        c.fill(lambda x, y, ly=ly: rounded_box(x, y, 7, ly, 3.5, 0.6, 0.5), (0, 0, 0, 1))
        c.fill(lambda x, y, ly=ly: rounded_box(x, y, 17, ly, 3.5, 0.6, 0.5), (0, 0, 0, 1))
    # Black ink would darken the tint; keep the lines as clear gaps instead.
    for row in c.px:
        for p in row:
            if p[3] > 0 and p[0] < 0.5:
                p[0] = p[1] = p[2] = 1
                p[3] = 0
    c.save("menus/icon_manual.png")


if __name__ == "__main__":
    save_panel()
    save_panel_bar()
    icon_trash()
    icon_close()
    icon_patterns()
    icon_manual()
