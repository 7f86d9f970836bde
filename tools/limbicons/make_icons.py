#!/usr/bin/env python3
"""Draws the body editor's limb icons from the limb drawings.

Every drawing data/limbs/<category>/<name>.svg becomes the icon
<name>_icon.png beside it (a drawing already named <name>_icon.svg, made only
for an icon, becomes <name>_icon.png). The body-part layers are filled in
their own colours, fitted into a square with a margin; the marker layers
(joints, muscle marks, lights) are left out. Only the outlines the limb
drawings use are read: "M x,y L x,y ... Z" paths with a "#rrggbb" fill.

Pure Python (zlib and struct): no image library is needed. Run it again after
changing a drawing: tools/limbicons/make_icons.py
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SIZE = 48
MARGIN = 4
SUPERSAMPLE = 4
MARKERS = ("joint", "mark", "light")
LABEL = "{http://www.inkscape.org/namespaces/inkscape}label"
SVG = "{http://www.w3.org/2000/svg}"


def outlines(path_data):
    """The closed outlines of a path of M, L and Z commands."""
    result, current = [], []
    for command, args in re.findall(r"([MLZmlz])([^MLZmlz]*)", path_data):
        numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", args)]
        points = list(zip(numbers[0::2], numbers[1::2]))
        if command in "Mm":
            if current:
                result.append(current)
            current = points
        elif command in "Ll":
            current.extend(points)
        else:
            if current:
                result.append(current)
            current = []
    if current:
        result.append(current)
    return result


def shapes(svg_path):
    """(outline, rgb) of every body-part path of the drawing, in file order."""
    found = []
    for group in ET.parse(svg_path).getroot().iter(SVG + "g"):
        label = group.get(LABEL, "")
        if label.split("_")[0] in MARKERS:
            continue
        for path in group.iter(SVG + "path"):
            fill = path.get("fill", "#808080").lstrip("#")
            rgb = tuple(int(fill[i:i + 2], 16) for i in (0, 2, 4))
            for outline in outlines(path.get("d", "")):
                found.append((outline, rgb))
    return found


def inside(outline, x, y):
    """Even-odd test of a point against a closed outline."""
    result = False
    n = len(outline)
    for i in range(n):
        x1, y1 = outline[i]
        x2, y2 = outline[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            result = not result
    return result


def render(found):
    xs = [p[0] for outline, _ in found for p in outline]
    ys = [p[1] for outline, _ in found for p in outline]
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1e-6)
    scale = (SIZE - 2 * MARGIN) / span
    ox = MARGIN + ((SIZE - 2 * MARGIN) - (max(xs) - min(xs)) * scale) / 2 - min(xs) * scale
    oy = MARGIN + ((SIZE - 2 * MARGIN) - (max(ys) - min(ys)) * scale) / 2 - min(ys) * scale
    placed = [([(x * scale + ox, y * scale + oy) for x, y in outline], rgb) for outline, rgb in found]
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) / SUPERSAMPLE
                    y = py + (sy + 0.5) / SUPERSAMPLE
                    hit = None
                    for outline, rgb in placed:  # later shapes lie on top
                        if inside(outline, x, y):
                            hit = rgb
                    if hit:
                        r, g, b, a = r + hit[0], g + hit[1], b + hit[2], a + 1
            samples = SUPERSAMPLE * SUPERSAMPLE
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // samples))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "limbs")
    made = 0
    for category in sorted(os.listdir(root)):
        folder = os.path.join(root, category)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".svg"):
                continue
            stem = name[:-4]
            icon = stem if stem.endswith("_icon") else stem + "_icon"
            found = shapes(os.path.join(folder, name))
            if not found:
                print("no body parts in", os.path.join(category, name), file=sys.stderr)
                continue
            write_png(os.path.join(folder, icon + ".png"), render(found))
            made += 1
    print("made", made, "icons")


if __name__ == "__main__":
    main()
