#!/usr/bin/env python3
"""Draws the body editor's palette icons into data/gfx/menus/ (60 x 60, white
shapes on transparent ground, so a tint colours them, like the workshop's
bar icons of tools/menupanels/):

  icon_parts.png        "Basic": a round body with a jointed limb
  icon_items.png        "Organs": a mouth, open
  icon_senses.png       "Senses": an eye
  icon_aesthetics.png   "Decoration": a frond with a sparkle
  icon_muscles.png      "Muscles": two muscle marks joined by a muscle
  icon_paintbrush.png   the paint mode of the colour tool
  icon_lights.png       the lights mode: a bulb with rays
  icon_rainbow.png      the rainbow paint's mark on the white swatch (in colour)

The shapes reuse the signed-distance canvas of tools/menupanels/. Deterministic.
Usage: tools/editoricons/make_editor_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "menupanels"))
from make_menupanels import BAR, WHITE, Canvas, convex, ring, rounded_box, segment  # noqa: E402


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def diamond(cx, cy, r):
    return lambda x, y: abs(x - cx) + abs(y - cy) - r


def icon_parts():
    c = Canvas(BAR, BAR)
    c.fill(circle(22, 34, 13), WHITE)
    c.fill(lambda x, y: segment(x, y, 30, 27, 41, 18, 3.2), WHITE)
    c.fill(circle(41, 18, 4.2), WHITE)
    c.fill(lambda x, y: segment(x, y, 41, 18, 50, 26, 2.6), WHITE)
    c.save("menus/icon_parts.png")


def icon_items():
    c = Canvas(BAR, BAR)
    # A disc with a wedge cut out toward the right, and a tooth in the gap.
    mouth = lambda x, y: max(math.hypot(x - 28, y - 30) - 17, -max(abs(y - 30) - (x - 28) * 0.7, 28 - x))
    c.fill(mouth, WHITE)
    c.fill(convex((38, 24), (44, 24), (41, 30)), WHITE)
    c.save("menus/icon_items.png")


def icon_senses():
    c = Canvas(BAR, BAR)
    # The almond of two circle arcs, the pupil cut out and filled again.
    almond = lambda x, y: max(math.hypot(x - 30, y - 48) - 26, math.hypot(x - 30, y - 12) - 26)
    c.fill(lambda x, y: max(almond(x, y), -(math.hypot(x - 30, y - 30) - 9)), WHITE)
    c.fill(circle(30, 30, 5), WHITE)
    c.save("menus/icon_senses.png")


def icon_aesthetics():
    c = Canvas(BAR, BAR)
    c.fill(lambda x, y: segment(x, y, 18, 50, 30, 14, 2.2), WHITE)
    for i in range(4):
        t = 0.25 + i * 0.17
        bx, by = 18 + 12 * t, 50 - 36 * t
        c.fill(lambda x, y, bx=bx, by=by: segment(x, y, bx, by, bx + 10, by + 3, 2), WHITE)
        c.fill(lambda x, y, bx=bx, by=by: segment(x, y, bx, by, bx - 9, by - 4, 2), WHITE)
    # A four-pointed sparkle: two thin diamonds crossed.
    c.fill(lambda x, y: min(abs(x - 45) / 2.6 + abs(y - 19) / 10, abs(x - 45) / 10 + abs(y - 19) / 2.6) - 1, WHITE)
    c.save("menus/icon_aesthetics.png")


def icon_muscles():
    c = Canvas(BAR, BAR)
    c.fill(lambda x, y: segment(x, y, 15, 42, 45, 18, 3.4), WHITE)
    c.fill(diamond(15, 42, 9), WHITE)
    c.fill(diamond(45, 18, 9), WHITE)
    c.save("menus/icon_muscles.png")


def icon_paintbrush():
    c = Canvas(BAR, BAR)
    c.fill(lambda x, y: segment(x, y, 48, 12, 31, 29, 3.4), WHITE)
    c.fill(lambda x, y: rounded_box((x - y + 2) / math.sqrt(2) + 30, (x + y - 62) / math.sqrt(2) + 30, 30, 30, 5,
                                    3, 1), WHITE)
    c.fill(convex((23, 31), (29, 37), (20, 50), (10, 50), (10, 40)), WHITE)
    c.save("menus/icon_paintbrush.png")


def icon_lights():
    c = Canvas(BAR, BAR)
    c.fill(circle(30, 28, 10), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 30, 42, 5, 3, 1), WHITE)
    for k in range(7):
        a = math.radians(-180 + k * 30)
        c.fill(lambda x, y, a=a: segment(x, y, 30 + 15 * math.cos(a), 28 + 15 * math.sin(a), 30 + 21 * math.cos(a),
                                         28 + 21 * math.sin(a), 1.8), WHITE)
    c.save("menus/icon_lights.png")


def icon_rainbow():
    size = 40
    c = Canvas(size, size)
    bands = [(0.91, 0.26, 0.26), (0.98, 0.6, 0.15), (0.97, 0.87, 0.25), (0.35, 0.76, 0.3), (0.25, 0.55, 0.9),
             (0.55, 0.33, 0.8)]
    for i, rgb in enumerate(bands):
        r = 17 - i * 2.4
        c.fill(lambda x, y, r=r: max(ring(20, 27, r, 1.2)(x, y), y - 27), rgb + (1.0,))
    c.save("menus/icon_rainbow.png")


if __name__ == "__main__":
    icon_parts()
    icon_items()
    icon_senses()
    icon_aesthetics()
    icon_muscles()
    icon_paintbrush()
    icon_lights()
    icon_rainbow()
