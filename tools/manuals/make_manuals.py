#!/usr/bin/env python3
"""Draws the workshop's manuals into data/manuals/.

A manual shows how to build one of our creatures, a part at a time:
- manuals/scripts.txt        the index, one "<name>_<pages>.gif" line per manual
- manuals/<name>_<pages>.gif its preview, the finished creature swimming
                             (200 x 165, looping; encoded by tools/gifmaker): an
                             index page stacks two rows of a 30-pixel name over
                             its preview 200 pixels apart
- manuals/<name>_<i>.png     picture page i (500 x 400): the creature so far,
                             the newly added part lit, and a line telling the step

The creatures are ours: the jetter and the drifter are read from their
creature files in data/creatures/, and the others are put together from the
core of those files and the game's own limb drawings in data/limbs/ (see
tools/pictext/creatures.py). Lettering in DejaVu Sans (Debian's
fonts-dejavu-core). Deterministic: two runs write the same bytes.
Usage: tools/manuals/make_manuals.py [path to the built gifmaker]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "pictext"))

import creatures  # noqa: E402
from picture import Picture, clamp01, polygon  # noqa: E402
from ttftext import DEJAVU, Font  # noqa: E402

OUT = os.path.join(ROOT, "data", "manuals")
PAGE_RGB = (36 / 255, 64 / 255, 71 / 255)
LIGHT_RGB = (202 / 255, 202 / 255, 202 / 255)
GLOW_RGB = (1.0, 0.84, 0.5)
PAGE_W, PAGE_H = 500, 400
GIF_W, GIF_H = 200, 165
GIF_FRAMES = 16
GIF_DELAY = 8
# The limbs are drawn at the size the limb scripts build them.
LIMB_SCALE = 0.5


def attach(path, x, y, degrees):
    """A limb drawing latched on at (x, y) of the core, pointing outward."""
    return [p.moved(x, y, math.radians(degrees), LIMB_SCALE) for p in creatures.limb(path)]


def by_label(parts, *labels):
    return [p for p in parts if p.label in labels]


def manuals():
    core = creatures.core()
    jetter = creatures.creature_file("jetter")
    drifter = creatures.creature_file("drifter")
    return [
        ("jetter", [
            (by_label(jetter, "core"), "Start with the core."),
            (by_label(jetter, "Ball"), "Latch a ball under the core."),
            (by_label(jetter, "jet"), "Put a jet under the ball: its motor cell fires it."),
        ]),
        ("finner", [
            (core, "Start with the core."),
            (attach("basic/fin", 10.5, 6, 30), "Latch a fin on the lower right edge."),
            (attach("basic/fin", -10.5, 6, 150), "Mirror it on the left, then make the fins beat in turn."),
        ]),
        ("grazer", [
            (core, "Start with the core."),
            (attach("organs/mouth", 0, -12, -90), "Put a mouth at the front."),
            (attach("senses/eye", 10.5, -6, -30), "An eye beside it finds the food."),
            (attach("basic/fin", 0, 12, 90), "A fin behind pushes it along."),
        ]),
        ("glimmer", [
            (core, "Start with the core."),
            (attach("decoration/glowbulb", 0, -12, -90), "Grow a glow bulb on top."),
            (attach("decoration/frond", -10.5, 6, 150) + attach("decoration/frond", 10.5, 6, 30),
             "Two fronds below let it drift."),
        ]),
        ("drifter", [
            (by_label(drifter, "core", "Ball"), "Core and ball, as for the jetter."),
            (by_label(drifter, "jet"), "A jet whose motor has no drive of its own: it drifts."),
        ]),
    ]


# ---------------------------------------------------------------- drawing

def fit(parts, w, h):
    """Scale and offset that centre the parts in a w by h box."""
    x0, y0, x1, y1 = creatures.bounds(parts)
    scale = min(w / (x1 - x0), h / (y1 - y0))
    return scale, -(x0 + x1) / 2 * scale, -(y0 + y1) / 2 * scale


def draw_parts(pic, parts, cx, cy, scale, angle=0.0, lit=()):
    c, s = math.cos(angle), math.sin(angle)

    def place(pts):
        return [(cx + (x * c - y * s) * scale, cy + (x * s + y * c) * scale) for x, y in pts]
    shapes = []
    for part in parts:
        pts = place(part.points)
        xs = [x for x, _ in pts]
        ys = [y for _, y in pts]
        shapes.append((part, polygon(pts), (min(xs) - 12, min(ys) - 12, max(xs) + 12, max(ys) + 12)))
    for part, shape, box in shapes:
        if part in lit:
            pic.shade(lambda x, y, shape=shape: GLOW_RGB + (0.55 * clamp01(1 - max(0.0, shape(x, y)) / 9),), box)
    for part, shape, box in shapes:
        pic.fill(lambda x, y, shape=shape: shape(x, y) - 1.4, tuple(v * 0.4 for v in part.rgb), box)
        pic.fill(shape, part.rgb, box)


def page_ground(pic):
    for row in pic.px:
        for p in row:
            p[:] = [PAGE_RGB[0], PAGE_RGB[1], PAGE_RGB[2], 1.0]
    # Faint bubbles rising behind the creature.
    for i in range(14):
        x = (i * 97 + 31) % pic.w
        y = (i * 61 + 17) % pic.h
        r = 3 + (i * 7) % 9
        pic.fill(lambda px, py, x=x, y=y, r=r: abs(math.hypot(px - x, py - y) - r) - 0.8, (0.5, 0.68, 0.7), alpha=0.25)


def paint_line(pic, font, text, size, x, baseline, rgb):
    mask = font.render(text, size, pad=1)
    pic.paint_mask(mask, int(round(x)), int(round(baseline)) - mask.baseline, rgb)
    return mask.w


def draw_page(name, steps, index, everything, font, bold):
    pic = Picture(PAGE_W, PAGE_H)
    page_ground(pic)
    scale, ox, oy = fit(everything, 300, 250)
    shown = [p for parts, _ in steps[:index] for p in parts]
    lit = steps[index - 1][0]
    draw_parts(pic, shown, PAGE_W / 2 + ox, 170 + oy, scale, lit=lit)
    # The step's number in a badge, then its line under the creature.
    pic.fill(lambda x, y: math.hypot(x - 36, y - 36) - 18, GLOW_RGB)
    number = str(index)
    w = bold.width(number, 20)
    paint_line(pic, bold, number, 20, 36 - w / 2 - 1, 43, (0.1, 0.12, 0.13))
    caption = steps[index - 1][1]
    paint_line(pic, font, caption, 16, (PAGE_W - font.width(caption, 16)) / 2, 350, LIGHT_RGB)
    pic.save(os.path.join(OUT, "%s_%d.png" % (name, index)))


# ---------------------------------------------------------------- the preview

def quantise(frames):
    """A palette of at most 256 colours and every frame's indexes."""
    counts = {}
    for f in frames:
        for rgb in f:
            counts[rgb] = counts.get(rgb, 0) + 1
    palette = sorted(counts, key=lambda c: (-counts[c], c))[:256]
    index = {c: i for i, c in enumerate(palette)}
    cache = {}

    def nearest(c):
        if c in index:
            return index[c]
        if c not in cache:
            cache[c] = min(range(len(palette)),
                           key=lambda i: sum((palette[i][k] - c[k]) ** 2 for k in range(3)))
        return cache[c]
    return palette, [bytes(nearest(c) for c in f) for f in frames]


def draw_preview(name, everything, gifmaker):
    scale, ox, oy = fit(everything, 150, 130)
    frames = []
    for k in range(GIF_FRAMES):
        t = 2 * math.pi * k / GIF_FRAMES
        pic = Picture(GIF_W, GIF_H)
        page_ground(pic)
        angle = math.radians(9) * math.sin(t)
        bob = 5 * math.sin(t + 1.0)
        cx, cy = GIF_W / 2 + ox, GIF_H / 2 + oy + bob
        # A jet puffs bubbles while it fires, in the first half of the beat.
        jets = [p for p in everything if p.label == "jet"]
        if jets and k < GIF_FRAMES // 2:
            x0, y0, x1, y1 = creatures.bounds(jets)
            for b in range(3):
                by = y1 + 4 + b * 6 + k * 1.5
                bx = (x0 + x1) / 2 + (b - 1) * 3
                px = cx + (bx * math.cos(angle) - by * math.sin(angle)) * scale
                py = cy + (bx * math.sin(angle) + by * math.cos(angle)) * scale
                pic.fill(lambda x, y, px=px, py=py, b=b: abs(math.hypot(x - px, y - py) - 3 - b) - 0.9,
                         (0.8, 0.92, 0.95), alpha=0.8 - 0.2 * b)
        draw_parts(pic, everything, cx, cy, scale, angle)
        frames.append([tuple(int(round(clamp01(v) * 255)) for v in p[:3]) for row in pic.px for p in row])
    palette, indexes = quantise(frames)
    with tempfile.NamedTemporaryFile(suffix=".frames", delete=False) as f:
        f.write(b"VTFRAMES" + struct.pack("<HHHHH", GIF_W, GIF_H, GIF_FRAMES, GIF_DELAY, max(2, len(palette))))
        for c in palette:
            f.write(bytes(c))
        if len(palette) < 2:
            f.write(b"\x00\x00\x00")
        for ix in indexes:
            f.write(ix)
        path = f.name
    out = os.path.join(OUT, "%s_%d.gif" % (name, len(STEPS_OF[name])))
    try:
        subprocess.run([gifmaker, "--frames", path, out], check=True)
    finally:
        os.unlink(path)
    print("wrote", os.path.normpath(out))


STEPS_OF = {}

if __name__ == "__main__":
    gifmaker = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "gifmaker")
    os.makedirs(OUT, exist_ok=True)
    font = Font(DEJAVU + "DejaVuSans.ttf")
    bold = Font(DEJAVU + "DejaVuSans-Bold.ttf")
    index_lines = []
    for name, steps in manuals():
        STEPS_OF[name] = steps
        everything = [p for parts, _ in steps for p in parts]
        for i in range(1, len(steps) + 1):
            draw_page(name, steps, i, everything, font, bold)
        draw_preview(name, everything, gifmaker)
        index_lines.append("%s_%d.gif" % (name, len(steps)))
    with open(os.path.join(OUT, "scripts.txt"), "w") as f:
        f.write("\n".join(index_lines) + "\n")
    print("wrote", os.path.normpath(os.path.join(OUT, "scripts.txt")))
