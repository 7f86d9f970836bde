#!/usr/bin/env python3
"""Draws the small looping GIF that level scripts can show in the workshop's
GIF popout ("set_gif_popout"), and that the popout's tests show:

  data/gfx/popouts/pulse.gif   160 x 100, 8 frames of 12 hundredths: a gold
                               ring on deep blue water that swells and shrinks
                               around a steady pale centre

Encoded by the built gifmaker (tools/gifmaker, "--frames"). Deterministic:
two runs write the same bytes.
Usage: tools/gifmaker/make_popout.py [path to the built gifmaker]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "gfx", "popouts", "pulse.gif")
W, H, FRAMES, DELAY = 160, 100, 8, 12
# Water, the ring's gold, the pale centre.
PALETTE = [(16, 40, 64), (232, 171, 49), (236, 232, 214)]


def frame(k):
    radius = 26 + 10 * math.sin(2 * math.pi * k / FRAMES)
    rows = bytearray()
    for y in range(H):
        for x in range(W):
            d = math.hypot(x + 0.5 - W / 2, y + 0.5 - H / 2)
            if d < 9:
                rows.append(2)
            elif abs(d - radius) < 5:
                rows.append(1)
            else:
                rows.append(0)
    return bytes(rows)


def main():
    gifmaker = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "bin", "gifmaker")
    with tempfile.NamedTemporaryFile(suffix=".frames", delete=False) as f:
        f.write(b"VTFRAMES" + struct.pack("<HHHHH", W, H, FRAMES, DELAY, len(PALETTE)))
        for c in PALETTE:
            f.write(bytes(c))
        for k in range(FRAMES):
            f.write(frame(k))
        path = f.name
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    try:
        subprocess.run([gifmaker, "--frames", path, OUT], check=True)
    finally:
        os.unlink(path)
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
