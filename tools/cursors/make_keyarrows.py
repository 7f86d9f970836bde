#!/usr/bin/env python3
"""Draws the arrow-key prompt of the game screen as two 40 by 40 RGBA PNGs.

    make_keyarrows.py <output folder>

keyboard_arrow_on.png is a lit key cap (pressed), keyboard_arrow_off.png the
same cap unlit; both carry an arrow pointing up, which the game rotates for
the other three keys. A rounded square with a darker rim and an arrow made
of a triangle and a stem, sampled 4 x 4 times per pixel. Only the standard
library is used: the PNG is written with zlib. Deterministic.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 40
SUB = 4
LOOKS = {
    # cap fill, rim, arrow
    "keyboard_arrow_on.png": ((236, 244, 255), (60, 96, 128), (20, 34, 52)),
    "keyboard_arrow_off.png": ((70, 84, 96), (30, 38, 46), (150, 164, 176)),
}


def rounded_square(x, y):
    """Signed distance to the key cap: 32 wide, corner radius 6, centred."""
    qx = abs(x - SIZE / 2.0) - 16 + 6
    qy = abs(y - SIZE / 2.0) - 16 + 6
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - 6


def in_arrow(x, y):
    """The up arrow: a triangle head over a stem."""
    cx = SIZE / 2.0
    if 10.0 <= y <= 20.0 and abs(x - cx) <= (y - 10.0) * 0.9:
        return True
    return 20.0 <= y <= 29.0 and abs(x - cx) <= 3.0


def render(fill, rim, arrow):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for j in range(SUB):
                for i in range(SUB):
                    px, py = x + (i + 0.5) / SUB, y + (j + 0.5) / SUB
                    d = rounded_square(px, py)
                    if d > 0.0:
                        continue
                    colour = rim if d > -2.5 else (arrow if in_arrow(px, py) else fill)
                    for k in range(3):
                        acc[k] += colour[k]
                    acc[3] += 1
            n = acc[3]
            if n == 0:
                row += bytes(4)
                continue
            row += bytes([round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / (SUB * SUB))])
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
        sys.exit("usage: make_keyarrows.py <output folder>")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (fill, rim, arrow) in sorted(LOOKS.items()):
        write_png(os.path.join(out, name), render(fill, rim, arrow))


if __name__ == "__main__":
    main()
