#!/usr/bin/env python3
"""Draws the drag tool's hand cursors as 24 by 24 RGBA PNGs.

    make_cursors.py <output folder>

An open hand (fingers spread: the tool can grab here) and a closed fist
(something is held), each a light fill inside a dark outline, built from
rounded rectangles and circles. The hot spot is the middle (the game draws
the image 12 pixels up and left of the mouse). Only the standard library is
used: the PNG is written with zlib.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 24
FILL = (236, 244, 255)
EDGE = (20, 34, 52)


def capsule(x0, y0, x1, y1, r):
    """Distance test of a rounded segment from (x0, y0) to (x1, y1)."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy or 1)
        t = max(0.0, min(1.0, t))
        px, py = x0 + t * dx, y0 + t * dy
        return math.hypot(x - px, y - py) - r
    return inside


def union(shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def open_hand():
    palm = capsule(12, 14, 12, 17, 5.2)
    fingers = [capsule(7.0, 12, 5.0, 5.0, 2.1), capsule(10.0, 11, 9.5, 3.0, 2.1),
               capsule(13.5, 11, 14.0, 2.8, 2.1), capsule(16.5, 12, 18.5, 5.0, 2.1),
               capsule(16.0, 17, 20.5, 13.5, 1.7)]
    return union([palm] + fingers)


def closed_hand():
    fist = capsule(12, 11, 12, 16, 6.2)
    knuckles = [capsule(7.5 + 3 * i, 8.5, 7.5 + 3 * i, 9.5, 1.9) for i in range(4)]
    thumb = capsule(15.5, 15, 19.0, 13.0, 1.8)
    return union([fist, thumb] + knuckles)


def render(shape):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for x in range(SIZE):
            # Four samples per pixel smooth the edge.
            cover = edge = 0
            for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                d = shape(x + sx, y + sy)
                if d <= 0.0:
                    cover += 1
                    if d > -0.9:
                        edge += 1
                elif d <= 0.6:
                    cover += 1
                    edge += 1
            if cover == 0:
                row += bytes(4)
                continue
            k = edge / float(cover)
            rgb = [round(f * (1 - k) + e * k) for f, e in zip(FILL, EDGE)]
            row += bytes(rgb + [round(255 * cover / 4.0)])
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_cursors.py <output folder>")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "cursor_pullcreature_open.png"), render(open_hand()))
    write_png(os.path.join(out, "cursor_pullcreature_closed.png"), render(closed_hand()))


if __name__ == "__main__":
    main()
