#!/usr/bin/env python3
"""Draws the race countdown's numerals into data/gfx/menus/.

- countdown_3.svg, countdown_2.svg, countdown_1.svg, countdown_go.svg: large
  gold numerals for the band across the middle of the screen, each glyph a
  thick pen stroke along a few lines and arcs.

The game's SVG reader takes one outline per path and triangulates it, with no
holes, so every stroke is built from convex pieces: a quad along each short
segment of the pen's path and a disc at every joint, which rounds the ends
and the corners. Two layers, in the order the reader sorts them by name:
"back", a darker copy of the strokes a little down and to the right, and
"face", the gold strokes.

Everything is computed from fixed numbers, so two runs write the same bytes.
Standard library only.
Usage: tools/mapgfx/make_countdown.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "gfx", "menus")

HEIGHT = 180
PEN = 24.0
SHADOW_OFFSET = 5.0
FACE = "#e8ab31"
BACK = "#6b4209"
# Degrees between samples along an arc.
ARC_STEP = 12.0
DISC_SIDES = 16


def arc(cx, cy, r, start, end):
    """Points along a circle, angles in degrees with y pointing down (0 is
    right, 90 is down, so growing angles turn clockwise on the screen)."""
    n = max(1, int(math.ceil(abs(end - start) / ARC_STEP)))
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / n)),
             cy + r * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n + 1)]


def disc(x, y, r):
    return [(x + r * math.cos(2 * math.pi * i / DISC_SIDES), y + r * math.sin(2 * math.pi * i / DISC_SIDES))
            for i in range(DISC_SIDES)]


def segment(a, b, half):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    if length < 1e-6:
        return None
    nx, ny = -dy / length * half, dx / length * half
    return [(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny), (a[0] - nx, a[1] - ny)]


def stroke(points, width):
    """Convex pieces covering a pen stroke along the points."""
    pieces = []
    for a, b in zip(points, points[1:]):
        quad = segment(a, b, width / 2)
        if quad:
            pieces.append(quad)
    for p in points:
        pieces.append(disc(p[0], p[1], width / 2))
    return pieces


def path(points, fill):
    d = "M " + " L ".join("%.2f,%.2f" % p for p in points) + " Z"
    return '    <path d="%s" fill="%s" opacity="1.00"/>\n' % (d, fill)


def svg(width, strokes):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
           'width="%d" height="%d" viewBox="0 0 %d %d">\n' % (width, HEIGHT, width, HEIGHT)]
    for label, fill, shift in (("back", BACK, SHADOW_OFFSET), ("face", FACE, 0.0)):
        out.append('  <g inkscape:label="%s" inkscape:groupmode="layer">\n' % label)
        for points in strokes:
            moved = [(x + shift, y + shift) for x, y in points]
            for piece in stroke(moved, PEN):
                out.append(path(piece, fill))
        out.append("  </g>\n")
    out.append("</svg>\n")
    return "".join(out).encode("ascii")


# Glyphs in a box HEIGHT high, the digits 110 wide.
def three():
    return [arc(55, 55, 30, 200, 450), arc(55, 117, 34, 270, 520)]


def two():
    top = arc(55, 58, 33, 195, 380)
    return [top + [(22, 150), (90, 150)]]


def one():
    return [[(32, 52), (60, 28), (60, 150)], [(34, 150), (86, 150)]]


def go():
    g_bowl = arc(55, 95, 33, 0, 360)
    g_stem = [(88, 62), (88, 128)] + arc(55, 128, 33, 0, 150)
    o_ring = arc(150, 95, 33, 0, 360)
    return [g_bowl, g_stem, o_ring]


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    write("countdown_3.svg", svg(110, three()))
    write("countdown_2.svg", svg(110, two()))
    write("countdown_1.svg", svg(110, one()))
    write("countdown_go.svg", svg(205, go()))


if __name__ == "__main__":
    main()
