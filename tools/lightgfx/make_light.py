#!/usr/bin/env python3
"""Draws the light image data/gfx/unsheeted/light/light.png.

Three square frames side by side, one per colour channel (red, green, blue):
each a soft round glow whose strength falls from the centre to nothing at the
rim. A light draws frame i with the strength of its colour's channel i,
additively, so the three frames add up to the light's colour.

Straight alpha; the image loader premultiplies. Deterministic.
Usage: tools/lightgfx/make_light.py
"""
import os
import struct
import zlib

SIZE = 64
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "gfx", "unsheeted", "light", "light.png")


def glow(x, y):
    cx = cy = (SIZE - 1) / 2.0
    r = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 / (SIZE / 2.0)
    if r >= 1.0:
        return 0.0
    # A bright core easing into a long soft tail.
    return (1.0 - r) ** 2.2


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for frame in range(3):
            for x in range(SIZE):
                a = int(round(glow(x, y) * 255))
                rgb = [0, 0, 0]
                rgb[frame] = 255
                row += bytes(rgb + [a])
        rows.append(bytes(row))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png(SIZE * 3, SIZE, rows))


if __name__ == "__main__":
    main()
