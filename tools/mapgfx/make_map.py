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
- map_tutorials.png: the tutorials' submap, a lagoon inside a ring of reef
  seen closer up, in the world map's colours and size.
- map_icon_tutorials.svg, map_icon_race.svg, map_icon_back.svg and their
  "_off" drawings: the dots of the tutorials (an open book), the race (a
  chequered flag) and the way back out of a submap (an arrow pointing left),
  on the compass's disc and in the same three layers.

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


def world_map(pixel=None):
    pixel = pixel or world_pixel
    rows = []
    for py in range(WORLD_H):
        row = bytearray()
        for px in range(WORLD_W):
            (r, g, b), a = pixel(px, py)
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


# ---------------------------------------------------------------- tutorials' map

# The lagoon: a ring of reef and sand around calm shallow water, one island
# on the ring, the open sea outside.
LAGOON = (0.5, 0.52, 300.0, 170.0)


def lagoon_pixel(px, py):
    cx, cy, rx, ry = LAGOON
    dx = (px - cx * WORLD_W) / rx
    dy = (py - cy * WORLD_H) / ry
    d = math.sqrt(dx * dx + dy * dy) + (fbm(px / 50.0, py / 50.0, 51) - 0.5) * 0.25
    # 1 on the ring, falling off inside and outside it.
    ring = max(0.0, 1.0 - abs(d - 1.0) / 0.16)
    inside = smooth(1.05, 0.85, d)
    sea = mix(DEEP, MID, smooth(2.2, 1.1, d))
    colour = mix(sea, SHALLOW, inside)
    colour = mix(colour, (120, 200, 200), inside * 0.25 * fbm(px / 20.0, py / 9.0, 61))
    colour = mix(colour, REEF, smooth(0.3, 0.7, ring) * 0.8 * smooth(0.35, 0.6, fbm(px / 8.0, py / 8.0, 71)))
    colour = mix(colour, SAND, smooth(0.75, 0.95, ring))
    # The island on the ring's upper left.
    isle = math.hypot(px - 0.27 * WORLD_W, py - 0.3 * WORLD_H) / 44.0 + (fbm(px / 20.0, py / 20.0, 81) - 0.5) * 0.5
    colour = mix(colour, SAND, smooth(1.15, 0.95, isle))
    colour = mix(colour, GRASS, smooth(0.85, 0.6, isle))
    colour = mix(colour, FOREST, smooth(0.5, 0.2, isle))
    if px % 96 == 0 or py % 96 == 0:
        colour = mix(colour, (200, 220, 230), 0.12)
    edge = min(px, py, WORLD_W - 1 - px, WORLD_H - 1 - py)
    colour = mix(BACKDROP, colour, smooth(0.0, 14.0, edge))
    return colour, smooth(0.0, 6.0, edge)


# ---------------------------------------------------------------- level icons


def icon(colours, middle, top):
    """A dot on the compass's disc: the middle and top layers are lists of
    (points, colour key) drawn in order."""
    c = ICON_SIZE / 2.0
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
           'width="%d" height="%d" viewBox="0 0 %d %d">\n' % (ICON_SIZE, ICON_SIZE, ICON_SIZE, ICON_SIZE)]
    out.append('  <g inkscape:label="bottom" inkscape:groupmode="layer">\n')
    out.append(path(ring_points(c, c, 22, 32), colours["rim"]))
    out.append(path(ring_points(c, c, 19, 32), colours["disc"]))
    out.append("  </g>\n")
    for name, shapes in (("middle", middle), ("top", top)):
        out.append('  <g inkscape:label="%s" inkscape:groupmode="layer">\n' % name)
        for points, key in shapes:
            out.append(path(points, colours[key]))
        out.append("  </g>\n")
    out.append("</svg>\n")
    return "".join(out).encode("ascii")


def book():
    # Two pages leaning apart from the spine, a line of text on each, and a
    # spark above.
    left = [(24, 33), (10, 29), (10, 15), (24, 19)]
    right = [(24, 19), (38, 15), (38, 29), (24, 33)]
    lines = []
    for i in range(3):
        y = 20 + 3.5 * i
        lines.append(([(13, y - 1.4 + 0.0), (21, y + 1.0), (21, y + 2.0), (13, y - 0.4)], "ink"))
        lines.append(([(27, y + 1.0), (35, y - 1.4), (35, y - 0.4), (27, y + 2.0)], "ink"))
    middle = [(left, "page"), (right, "page")] + lines
    spark = [(24 + r * math.sin(math.pi * i / 4), 11 - r * math.cos(math.pi * i / 4))
             for i, r in zip(range(8), (4.5, 1.5) * 4)]
    top = [([(23.2, 19), (24.8, 19), (24.8, 33), (23.2, 33)], "spine"), (spark, "spark")]
    return middle, top


def flag():
    # A chequered cloth of three by four squares on a pole.
    middle = [([(15, 11), (35, 11), (35, 26), (15, 26)], "cloth")]
    for row in range(3):
        for col in range(4):
            if (row + col) % 2 == 0:
                x, y = 15 + 5 * col, 11 + 5 * row
                middle.append(([(x, y), (x + 5, y), (x + 5, y + 5), (x, y + 5)], "check"))
    top = [([(12.5, 9), (15, 9), (15, 38), (12.5, 38)], "pole"), (ring_points(13.75, 8.5, 2.4, 8), "knob")]
    return middle, top


def arrow():
    # A shaft pointing left, its head on top.
    middle = [([(22, 21), (36, 21), (36, 27), (22, 27)], "shaft")]
    top = [([(11, 24), (24, 13), (24, 35)], "head")]
    return middle, top


ICONS = {
    "tutorials": (book(), {"rim": "#d8c48a", "disc": "#1e4f6e", "page": "#f2efe6", "ink": "#4a6a80",
                           "spine": "#8a5a3a", "spark": "#f0c850"},
                  {"rim": "#6a6a6a", "disc": "#3a3f42", "page": "#9a9a9a", "ink": "#5c6366",
                   "spine": "#6a6a6a", "spark": "#80878a"}),
    "race": (flag(), {"rim": "#d8c48a", "disc": "#1e4f6e", "cloth": "#f2efe6", "check": "#2a2a2a",
                      "pole": "#c8a060", "knob": "#e8ab31"},
             {"rim": "#6a6a6a", "disc": "#3a3f42", "cloth": "#9a9a9a", "check": "#4a4a4a",
              "pole": "#80878a", "knob": "#8a8a8a"}),
    "back": (arrow(), {"rim": "#d8c48a", "disc": "#1e4f6e", "shaft": "#7fb3c8", "head": "#e8eef0"},
             {"rim": "#6a6a6a", "disc": "#3a3f42", "shaft": "#5c6366", "head": "#80878a"}),
}


def main():
    write("map_world.png", world_map())
    write("alert.png", alert())
    write("map_icon_compass.svg", compass(COMPASS))
    write("map_icon_compass_off.svg", compass(COMPASS_OFF))
    write("map_tutorials.png", world_map(lagoon_pixel))
    for name, ((middle, top), on, off) in ICONS.items():
        write("map_icon_%s.svg" % name, icon(on, middle, top))
        write("map_icon_%s_off.svg" % name, icon(off, middle, top))


if __name__ == "__main__":
    main()
