#!/usr/bin/env python3
"""Draws the title scene of the main menu into data/gfx/unsheeted/islandanim/.

The menu lays the scene out around the horizon, the bottom edge of its sky
band (a fifth of the screen, RGB 70, 54, 52); the island group is scaled to
92 % of the screen width, the logo group drawn at 1 or 0.5.

- sunset.png         the sun going down, its bottom edge on the horizon
- island.png         a long island with a saddle the sun shows through, centred
                     on the horizon: its land above, its reflection and the
                     sun's glints on the water below
- island_shadow.png  the deep water's darkness hanging under the island
- clouds_00..04.png  five banks of evening cloud, each its own arrangement,
                     drifting over the sky band
- shade_top.png      haze on the water under the horizon (wide enough for any
                     screen, never scaled)
- shade_bottom.png   the darkening of the water toward the bottom of the screen
- logo_vellamar.png  the emblem: a gold ring round a sea with waves below
- logo_egg.png       the egg that rolls inside the emblem
- logo_creature.png  the creature in the egg: our jetter (data/creatures/), drawn
                     from its own body parts
- title.png          the lettering "Vellamar Tesk" in DejaVu Serif Bold (Debian's
                     fonts-dejavu-core)

Colours below the horizon keep green at or above blue, like the menu's dark
backdrop (21, 33, 28) they lie on. Everything comes from fixed numbers and
a seeded generator, so two runs write the same bytes. Standard library only.
Usage: tools/titleart/make_title_art.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pictext"))

import creatures  # noqa: E402
from picture import (Picture, blur_mask, circle, clamp01, dilate_mask, ellipse, mix, padded,  # noqa: E402
                     polygon, rounded_box)
from ttftext import DEJAVU, Font  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "data", "gfx", "unsheeted", "islandanim")


class Rng:
    """A fixed linear congruential generator, so the clouds never change."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.s >> 8) / float(1 << 24)

    def range(self, a, b):
        return a + (b - a) * self.next()


def smooth(t):
    t = clamp01(t)
    return t * t * (3 - 2 * t)


def out(name):
    return os.path.join(OUT, name + ".png")


# ---------------------------------------------------------------- sky pieces

def sunset():
    w, h = 700, 300
    p = Picture(w, h)
    cx, cy, r = w / 2, 232.0, 112.0

    def glow(x, y):
        d = math.hypot(x - cx, (y - cy) * 1.35)
        a = 0.62 * math.exp(-(d / 190) ** 2) * smooth((h - y) / 40 + 0.3)
        return (0.98, 0.58, 0.42, a)
    p.shade(glow)

    def sun(x, y):
        t = clamp01((y - (cy - r)) / (2 * r))
        c = mix((1.0, 0.9, 0.6), (0.96, 0.45, 0.33), t)
        return c + (1.0,)
    disc = circle(cx, cy, r)

    # Bands cut out of the lower half of the disc, thicker toward the water.
    def banded(x, y):
        d = disc(x, y)
        if y > cy - 18:
            k = (y - (cy - 18)) / (h - (cy - 18))
            period = 22.0
            phase = (y - (cy - 18)) % period
            gap = 2.0 + 9.0 * k
            if phase < gap:
                return max(d, 0.6)
        return d
    p.fill(banded, sun, (cx - r - 2, cy - r - 2, cx + r + 2, h))
    p.save(out("sunset"))


def island_profile(x):
    """Height of the land above the horizon at x (island image pixels)."""
    def bump(c, s, a):
        return a * math.exp(-((x - c) / s) ** 2)
    hgt = bump(330, 150, 118) + bump(250, 60, 30) + bump(880, 175, 92) + bump(960, 70, 26) + bump(600, 120, 22)
    # The island's ends sink into the water.
    env = smooth((x - 70) / 180) * smooth((1130 - x) / 200)
    return hgt * env


def island():
    w, h = 1200, 360
    horizon = h / 2
    p = Picture(w, h)
    land_top = (0.11, 0.15, 0.12)
    land_low = (0.07, 0.10, 0.08)
    rim = (0.93, 0.55, 0.38)
    for x in range(w):
        hx = island_profile(x + 0.5)
        if hx < 0.6:
            continue
        top = horizon - hx - 5
        for y in range(max(0, int(top) - 1), int(horizon) + 1):
            cover = clamp01((y + 1) - top) if y < top + 1 else 1.0
            if y >= horizon:
                cover *= clamp01(horizon + 1 - y)
            if cover <= 0:
                continue
            depth = (y - top) / max(1.0, horizon - top)
            c = mix(land_top, land_low, smooth(depth))
            # The sun behind the island lights its crest.
            lit = math.exp(-max(0.0, y - top) / 2.5) * (0.55 + 0.45 * math.exp(-((x - 600) / 260) ** 2))
            c = mix(c, rim, clamp01(lit))
            p.blend(x, y, c, cover)
    # The reflection: the land mirrored, broken by ripples.
    for x in range(w):
        hx = island_profile(x + 0.5)
        if hx < 0.6:
            continue
        depth_end = horizon + (hx + 5) * 0.85
        for y in range(int(horizon) + 1, min(h, int(depth_end) + 1)):
            t = (y - horizon) / (depth_end - horizon)
            ripple = 0.55 + 0.45 * math.sin(y * 1.7 + math.sin(x * 0.031) * 2.0)
            a = 0.62 * (1 - t) * ripple
            p.blend(x, y, (0.06, 0.09, 0.07), clamp01(a))
    # The sun's glints in the saddle's water.
    rng = Rng(46)
    for row in range(48):
        y = int(horizon + 3 + row * 3.1)
        if y >= h:
            break
        t = row / 48
        half = 70 * (1 - 0.6 * t)
        for _ in range(3):
            cx = 600 + rng.range(-half, half)
            length = rng.range(10, 46) * (1 - 0.5 * t)
            a = 0.75 * (1 - t) ** 1.3
            colour = mix((1.0, 0.78, 0.5), (0.9, 0.42, 0.32), t)
            for x in range(int(cx - length / 2), int(cx + length / 2)):
                if 0 <= x < w:
                    edge = min(x - (cx - length / 2), (cx + length / 2) - x)
                    p.blend(x, y, colour, a * clamp01(edge / 4))
    p.save(out("island"))


def island_shadow():
    w, h = 1200, 240
    p = Picture(w, h)
    shape = ellipse(600, 150, 560, 92)

    def dark(x, y):
        d = shape(x, y)
        inside = clamp01(-d / 70)
        a = 0.5 * smooth(inside) * smooth(y / 90)
        return (0.02, 0.05, 0.04, a)
    p.shade(dark)
    p.save(out("island_shadow"))


def clouds(index):
    w, h = 1300, 200
    p = Picture(w, h)
    rng = Rng(1000 + 77 * index)
    banks = 3 + index % 2
    for b in range(banks):
        bx = (b + 0.5) * w / banks + rng.range(-90, 90)
        by = rng.range(40, 95)
        span = rng.range(160, 280)
        puffs = []
        for _ in range(9):
            px = bx + rng.range(-span / 2, span / 2)
            pr = rng.range(18, 42) * (1 - 0.5 * abs(px - bx) / span)
            py = by + rng.range(-10, 8) - pr * 0.3
            puffs.append((px, py, pr))
        flat = by + 20

        strength = rng.range(0.45, 0.7)

        # Soft edges: the cover fades over the outer pixels of every puff
        # and toward the flat underside.
        def cloud(x, y, puffs=puffs, flat=flat, by=by, strength=strength):
            d = min(math.hypot(x - px, y - py) - pr for px, py, pr in puffs)
            a = strength * smooth(-d / 16) * smooth((flat - y) / 12)
            t = clamp01((y - (by - 50)) / 70)
            return mix((1.0, 0.9, 0.85), (0.78, 0.55, 0.55), smooth(t)) + (a,)
        left = bx - span / 2 - 50
        right = bx + span / 2 + 50
        p.shade(cloud, (left, 0, right, flat + 2))
    p.save(out("clouds_0%d" % index))


def shade_top():
    w, h = 2560, 160
    p = Picture(w, h)
    for y in range(h):
        t = (y + 0.5) / h
        a = 0.6 * (1 - t) ** 2
        row = p.px[y]
        for x in range(w):
            row[x] = [0.27, 0.22, 0.2, a]
    p.save(out("shade_top"))


def shade_bottom():
    w, h = 2560, 260
    p = Picture(w, h)
    for y in range(h):
        t = (y + 0.5) / h
        a = 0.72 * t ** 1.5
        row = p.px[y]
        for x in range(w):
            row[x] = [0.02, 0.04, 0.03, a]
    p.save(out("shade_bottom"))


# ---------------------------------------------------------------- logo

def logo_vellamar():
    s = 300
    p = Picture(s, s)
    c = s / 2
    outer, inner = 146.0, 124.0

    def gold(x, y):
        t = clamp01((y - (c - outer)) / (2 * outer))
        return mix((0.99, 0.87, 0.6), (0.72, 0.48, 0.22), t) + (1.0,)
    p.fill(circle(c, c, outer), (0.25, 0.16, 0.08))
    p.fill(circle(c, c, outer - 3), gold)

    def sea(x, y):
        t = clamp01((y - (c - inner)) / (2 * inner))
        return mix((0.17, 0.34, 0.36), (0.05, 0.17, 0.2), t) + (1.0,)
    p.fill(circle(c, c, inner + 3), (0.35, 0.22, 0.1))
    p.fill(circle(c, c, inner), sea)
    # Three waves across the lower half.
    disc = circle(c, c, inner - 2)
    for k, (yy, amp, col) in enumerate(((c + 22, 7, (0.3, 0.55, 0.52)), (c + 52, 6, (0.22, 0.45, 0.44)),
                                        (c + 82, 5, (0.16, 0.36, 0.36)))):
        def wave(x, y, yy=yy, amp=amp, k=k):
            line = yy + amp * math.sin((x - c) / 19.0 + k * 1.3)
            return max(abs(y - line) - 3.2, disc(x, y))
        p.fill(wave, col, (c - inner, yy - amp - 6, c + inner, yy + amp + 6))
    # Pearls set in the ring.
    for i in range(16):
        a = i * 2 * math.pi / 16
        px, py = c + math.cos(a) * (outer + inner) / 2, c + math.sin(a) * (outer + inner) / 2
        p.fill(circle(px, py, 4.2), (1.0, 0.97, 0.9))
        p.fill(circle(px - 1.2, py - 1.2, 1.6), (1.0, 1.0, 1.0))
    # A soft gleam over the upper left.
    gleam = circle(c, c, inner - 6)

    def shine(x, y):
        d = math.hypot(x - (c - 50), y - (c - 60))
        return (1.0, 1.0, 1.0, 0.22 * clamp01(1 - d / 90) * clamp01(-gleam(x, y) / 4))
    p.shade(shine, (c - inner, c - inner, c + inner, c))
    p.save(out("logo_vellamar"))


def egg_distance(cx, cy, rx, ry_top, ry_bottom):
    def d(x, y):
        ry = ry_top if y < cy else ry_bottom
        return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)
    return d


def logo_egg():
    w, h = 96, 124
    p = Picture(w, h)
    cx, cy = w / 2, 68.0
    egg = egg_distance(cx, cy, 45, 66, 53)
    p.fill(egg, (0.36, 0.26, 0.18))
    inner = egg_distance(cx, cy, 43, 64, 51)

    def shell(x, y):
        t = clamp01(((x - cx) * 0.6 + (y - cy)) / 90 + 0.5)
        return mix((1.0, 0.97, 0.9), (0.86, 0.76, 0.6), t) + (0.92,)
    p.fill(inner, shell)
    rng = Rng(7)
    for _ in range(14):
        x, y = rng.range(14, 82), rng.range(20, 112)
        if inner(x, y) < -4:
            p.fill(circle(x, y, rng.range(1.2, 2.6)), (0.72, 0.55, 0.4), alpha=0.7)
    p.fill(ellipse(cx - 14, cy - 30, 9, 16), (1.0, 1.0, 1.0), alpha=0.55)
    p.save(out("logo_egg"))


def logo_creature():
    w = h = 64
    p = Picture(w, h)
    parts = creatures.creature_file("jetter")
    x0, y0, x1, y1 = creatures.bounds(parts)
    scale = min((w - 8) / (x1 - x0), (h - 8) / (y1 - y0))
    ox = w / 2 - (x0 + x1) / 2 * scale
    oy = h / 2 - (y0 + y1) / 2 * scale
    for part in parts:
        pts = [(ox + x * scale, oy + y * scale) for x, y in part.points]
        shape = polygon(pts)
        dark = tuple(v * 0.45 for v in part.rgb)
        p.fill(lambda x, y, shape=shape: shape(x, y) - 1.2, dark)
        p.fill(shape, part.rgb)
    p.save(out("logo_creature"))


def title():
    font = Font(DEJAVU + "DejaVuSerif-Bold.ttf")
    mask = font.render("Vellamar Tesk", 80, pad=0, tracking=1.5)
    pad = 12
    rows = padded(mask, pad)
    w, h = len(rows[0]), len(rows)
    outline = dilate_mask(rows, 3)
    shadow = blur_mask(dilate_mask(rows, 2), 4)
    p = Picture(w + 6, h + 6)
    p.paint_mask(shadow, 5, 6, (0.03, 0.02, 0.02), 0.75)
    p.paint_mask(outline, 0, 0, (0.16, 0.09, 0.07))
    top = pad + mask.baseline - 60
    bottom = pad + mask.baseline

    def fill(x, y):
        t = clamp01((y - top) / (bottom - top))
        return mix((1.0, 0.95, 0.82), (0.95, 0.64, 0.4), t) + (1.0,)
    p.paint_mask(rows, 0, 0, fill)
    p.save(out("title"))


if __name__ == "__main__":
    sunset()
    island()
    island_shadow()
    for i in range(5):
        clouds(i)
    shade_top()
    shade_bottom()
    logo_vellamar()
    logo_egg()
    logo_creature()
    title()
