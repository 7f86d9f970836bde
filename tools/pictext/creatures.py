"""Our creatures as flat polygons for the picture scripts.

A creature is read from a creature file of data/creatures/ (element [2],
its body parts: each part's vertices around its own position, which is
given relative to its parent part) or put together from the game's limb
drawings of data/limbs/ (their body layers; joints, marks and lights are
left out), so every picture shows shapes the game itself builds.
"""
import json
import math
import os
import re

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
# A part without a colour of its own shows the core's pale shell.
DEFAULT_RGB = (0.86, 0.84, 0.76)
CORE_RGB = (0.93, 0.88, 0.74)


class Part:
    def __init__(self, points, rgb, label):
        self.points, self.rgb, self.label = points, rgb, label

    def moved(self, dx, dy, angle=0.0, scale=1.0, mirror=False):
        c, s = math.cos(angle), math.sin(angle)
        pts = []
        for x, y in self.points:
            if mirror:
                x = -x
            x, y = x * scale, y * scale
            pts.append((x * c - y * s + dx, x * s + y * c + dy))
        return Part(pts, self.rgb, self.label)


def creature_file(name):
    """The parts of data/creatures/<name>.json, core first."""
    with open(os.path.join(DATA, "creatures", name + ".json")) as f:
        doc = json.load(f)
    parts = doc[2]
    where = {}
    out = []
    for p in parts:
        px, py = p.get("px", 0.0), p.get("py", 0.0)
        parent = p.get("parent", -1)
        base = where.get(parent, (0.0, 0.0))
        at = (base[0] + px, base[1] + py)
        where[p.get("body", len(where))] = at
        col = p.get("col")
        rgb = (col["r"], col["g"], col["b"]) if col else (CORE_RGB if parent < 0 else DEFAULT_RGB)
        label = "core" if parent < 0 else (p.get("limb", {}).get("n") or p.get("organ", {}).get("type") or "part")
        for verts in p.get("verts", []):
            pts = [(at[0] + verts[i], at[1] + verts[i + 1]) for i in range(0, len(verts) - 1, 2)]
            out.append(Part(pts, rgb, label))
    return out


def core():
    """The core every creature starts from (the shipped creatures' first part)."""
    return [p for p in creature_file("jetter") if p.label == "core"]


def limb(path):
    """The body layers of a limb drawing (data/limbs/<path>.svg) as parts in
    its own units, the latching edge at x = 0 and the middle at y = 0."""
    with open(os.path.join(DATA, "limbs", path + ".svg")) as f:
        text = f.read()
    out = []
    for label, body in re.findall(r'<g inkscape:label="([^"]+)">(.*?)</g>', text, re.S):
        if label.startswith(("joint_", "mark_", "light_")):
            continue
        for d, fill in re.findall(r'<path d="([^"]+)" fill="#([0-9a-fA-F]{6})"', body):
            nums = [float(v) for v in re.findall(r"-?[0-9.]+", d)]
            pts = [(nums[i], nums[i + 1] - 50) for i in range(0, len(nums) - 1, 2)]
            rgb = tuple(int(fill[i:i + 2], 16) / 255 for i in (0, 2, 4))
            out.append(Part(pts, rgb, label))
    return out


def bounds(parts):
    xs = [x for p in parts for x, _ in p.points]
    ys = [y for p in parts for _, y in p.points]
    return min(xs), min(ys), max(xs), max(ys)
