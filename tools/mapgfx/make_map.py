#!/usr/bin/env python3
"""Draws the world map's pictures into data/gfx/unsheeted/map/.

- map_world.png: the world map, a stretch of sea seen from above: deep water
  shading into shallows, a few islands ringed with sand and reef, depth lines
  and a faint chart grid, the edges fading into the menu's backdrop.
- alert.png: the badge over a level that wants to be played, a round amber
  sign with an exclamation mark.
- map_icon_compass.svg and map_icon_compass_off.svg: the default level dot, a
  compass rose in three layers ("bottom", "middle", "top", as inkscape:label
  layers) that breathe against each other; the "_off" drawing is the locked
  look, in greys.

Everything is computed from fixed numbers (no randomness, no clock), so two
runs write the same bytes. PNGs are RGBA with straight alpha, written with
zlib. Standard library only.
Usage: tools/mapgfx/make_map.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "gfx", "unsheeted", "map")

WORLD_W, WORLD_H = 768, 448
ALERT_SIZE = 24
ICON_SIZE = 48


# ---------------------------------------------------------------- PNG


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    t = clamp(t)
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- noise


def lattice(ix, iy, seed):
    # An integer hash of the lattice point, mapped to 0..1.
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFF) / 65535.0


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy, seed)
    b = lattice(ix + 1, iy, seed)
    c = lattice(ix, iy + 1, seed)
    d = lattice(ix + 1, iy + 1, seed)
    top = a + (b - a) * sx
    bottom = c + (d - c) * sx
    return top + (bottom - top) * sy


def fbm(x, y, seed, octaves=5):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += value_noise(x, y, seed + o * 17) * amp
        norm += amp
        amp *= 0.5
        x, y = x * 2.03, y * 2.03
    return total / norm


# ---------------------------------------------------------------- world map

# Islands: centre (as fractions of the picture), radii in pixels, and how
# much the coast wanders.
ISLANDS = [
    (0.23, 0.36, 70, 46, 0.55),
    (0.64, 0.27, 52, 34, 0.60),
    (0.74, 0.66, 88, 50, 0.50),
    (0.38, 0.74, 34, 24, 0.65),
    (0.50, 0.48, 18, 14, 0.70),
]
# Sunken reefs: centre, radius.
REEFS = [(0.12, 0.74, 40), (0.48, 0.18, 30), (0.88, 0.40, 26), (0.58, 0.86, 22)]

DEEP = (9, 30, 52)
MID = (18, 62, 92)
SHALLOW = (44, 122, 140)
SAND = (214, 196, 140)
GRASS = (76, 128, 70)
FOREST = (44, 88, 52)
REEF = (214, 112, 96)
BACKDROP = (21, 33, 28)


def height(px, py):
    """Height above the sea floor, about 0 (deep) to 1.3 (inland)."""
    h = fbm(px / 150.0, py / 150.0, 3) * 0.55
    for fx, fy, rx, ry, wander in ISLANDS:
        dx = (px - fx * WORLD_W) / rx
        dy = (py - fy * WORLD_H) / ry
        d = math.sqrt(dx * dx + dy * dy)
        d += (fbm(px / 40.0, py / 40.0, 11) - 0.5) * wander * 1.6
        # The island itself, and the shelf of shallows around it.
        h += max(0.0, 1.0 - d) * 1.1 + max(0.0, 1.0 - d / 2.4) * 0.3
    return h


def reef(px, py):
    r = 0.0
    for fx, fy, radius in REEFS:
        d = math.hypot(px - fx * WORLD_W, py - fy * WORLD_H) / radius
        r = max(r, 1.0 - d)
    if r <= 0:
        return 0.0
    return r * smooth(0.45, 0.75, fbm(px / 9.0, py / 9.0, 23))


def world_pixel(px, py):
    h = height(px, py)
    sea = 0.78  # the waterline
    if h < sea:
        t = h / sea
        colour = mix(DEEP, MID, t / 0.7) if t < 0.7 else mix(MID, SHALLOW, (t - 0.7) / 0.3)
        # Depth lines every tenth of the sea's height, faint.
        band = (t * 10.0) % 1.0
        if band < 0.06 or band > 0.97:
            colour = mix(colour, (120, 180, 200), 0.18)
        # Ripples of light.
        colour = mix(colour, (90, 170, 190), (fbm(px / 14.0, py / 6.0, 31) - 0.5) * 0.35)
        # Coral on the sunken reefs.
        colour = mix(colour, REEF, reef(px, py) * 0.75)
        # Surf just off the coast.
        colour = mix(colour, (200, 230, 230), smooth(sea - 0.05, sea, h) * 0.5)
    else:
        t = h - sea
        if t < 0.06:
            colour = SAND
        else:
            colour = mix(GRASS, FOREST, smooth(0.1, 0.4, t + (fbm(px / 12.0, py / 12.0, 41) - 0.5) * 0.2))
    # A chart grid.
    if px % 96 == 0 or py % 96 == 0:
        colour = mix(colour, (200, 220, 230), 0.12)
    # A dark frame and the edges fading into the backdrop.
    edge = min(px, py, WORLD_W - 1 - px, WORLD_H - 1 - py)
    colour = mix(BACKDROP, colour, smooth(0.0, 14.0, edge))
    alpha = smooth(0.0, 6.0, edge)
    return colour, alpha


def world_map():
    rows = []
    for py in range(WORLD_H):
        row = bytearray()
        for px in range(WORLD_W):
            (r, g, b), a = world_pixel(px, py)
            row += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
        rows.append(bytes(row))
    return png(WORLD_W, WORLD_H, rows)


# ---------------------------------------------------------------- alert badge


def alert_coverage(x, y):
    """Colour and coverage of one point of the badge (centre at 12, 12)."""
    c = ALERT_SIZE / 2.0
    d = math.hypot(x - c, y - c)
    if d > 11.0:
        return None
    if d > 9.5:
        return (60, 36, 10)
    # The exclamation mark: a bar and a dot.
    if abs(x - c) < 1.6 and 5.0 < y < 14.0:
        return (48, 28, 8)
    if math.hypot(x - c, y - 17.0) < 1.8:
        return (48, 28, 8)
    return (250, 196, 64)


def alert():
    samples = 4
    rows = []
    for py in range(ALERT_SIZE):
        row = bytearray()
        for px in range(ALERT_SIZE):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(samples):
                for sx in range(samples):
                    col = alert_coverage(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    if col:
                        cover += 1
                        for i in range(3):
                            acc[i] += col[i]
            if cover:
                rgb = [int(round(v / cover)) for v in acc]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [int(round(cover * 255 / (samples * samples)))])
        rows.append(bytes(row))
    return png(ALERT_SIZE, ALERT_SIZE, rows)


# ---------------------------------------------------------------- compass icon


def polygon(points):
    return "M " + " L ".join("%.2f,%.2f" % p for p in points) + " Z"


def ring_points(cx, cy, r, n):
    return [(cx + r * math.sin(2 * math.pi * i / n), cy - r * math.cos(2 * math.pi * i / n)) for i in range(n)]


def kite(cx, cy, angle, length, half_width, base):
    """A convex kite from the centre toward angle (degrees, 0 = up)."""
    a = math.radians(angle)
    ux, uy = math.sin(a), -math.cos(a)
    vx, vy = -uy, ux
    return [
        (cx, cy),
        (cx + ux * base + vx * half_width, cy + uy * base + vy * half_width),
        (cx + ux * length, cy + uy * length),
        (cx + ux * base - vx * half_width, cy + uy * base - vy * half_width),
    ]


def path(points, fill, opacity=1.0):
    return '    <path d="%s" fill="%s" opacity="%.2f"/>\n' % (polygon(points), fill, opacity)


def compass(colours):
    c = ICON_SIZE / 2.0
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
           'width="%d" height="%d" viewBox="0 0 %d %d">\n' % (ICON_SIZE, ICON_SIZE, ICON_SIZE, ICON_SIZE)]
    # Bottom: a disc with a rim.
    out.append('  <g inkscape:label="bottom" inkscape:groupmode="layer">\n')
    out.append(path(ring_points(c, c, 22, 32), colours["rim"]))
    out.append(path(ring_points(c, c, 19, 32), colours["disc"]))
    out.append("  </g>\n")
    # Middle: the rose, four long points and four short ones.
    out.append('  <g inkscape:label="middle" inkscape:groupmode="layer">\n')
    for angle in (45, 135, 225, 315):
        out.append(path(kite(c, c, angle, 12, 3, 4), colours["minor"]))
    for angle in (0, 90, 180, 270):
        out.append(path(kite(c, c, angle, 17, 4, 5), colours["major"]))
    out.append("  </g>\n")
    # Top: the needle and its pin.
    out.append('  <g inkscape:label="top" inkscape:groupmode="layer">\n')
    out.append(path(kite(c, c, 0, 15, 2.6, 4), colours["north"]))
    out.append(path(kite(c, c, 180, 15, 2.6, 4), colours["south"]))
    out.append(path(ring_points(c, c, 2.2, 8), colours["pin"]))
    out.append("  </g>\n")
    out.append("</svg>\n")
    return "".join(out).encode("ascii")


COMPASS = {"rim": "#d8c48a", "disc": "#1e4f6e", "minor": "#7fb3c8", "major": "#e8eef0",
           "north": "#d8513f", "south": "#f2efe6", "pin": "#2a2a2a"}
COMPASS_OFF = {"rim": "#6a6a6a", "disc": "#3a3f42", "minor": "#5c6366", "major": "#80878a",
               "north": "#8a8a8a", "south": "#9a9a9a", "pin": "#2a2a2a"}


def main():
    write("map_world.png", world_map())
    write("alert.png", alert())
    write("map_icon_compass.svg", compass(COMPASS))
    write("map_icon_compass_off.svg", compass(COMPASS_OFF))


if __name__ == "__main__":
    main()
