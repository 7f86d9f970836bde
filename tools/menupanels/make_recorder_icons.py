#!/usr/bin/env python3
"""Draws the activity recorder's icons (the brain editor's strip above the trace panel).

  data/gfx/menus/icon_record.png        a round record mark, shown at full size (40 x 40)
  data/gfx/menus/icon_stop_square.png   a square stop mark, shown at two thirds (60 x 60)
  data/gfx/menus/icon_folder.png        the folder beside the file name (24 x 24)

The play mark the open recorder shows is the workshop's icon_play.png (make_menupanels.py).
White shapes on transparent ground, so a tint colours them; the same signed-distance
drawing as the menu panels script. Deterministic.
Usage: tools/menupanels/make_recorder_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_menupanels import WHITE, Canvas, rounded_box  # noqa: E402


def icon_record():
    c = Canvas(40, 40)
    c.fill(lambda x, y: math.hypot(x - 20, y - 20) - 11, WHITE)
    c.save("menus/icon_record.png")


def icon_stop_square():
    c = Canvas(60, 60)
    c.fill(lambda x, y: rounded_box(x, y, 30, 30, 16, 16, 2), WHITE)
    c.save("menus/icon_stop_square.png")


def icon_folder():
    c = Canvas(24, 24)
    # The tab on the back sheet, then the body; a dark seam between them reads as the flap.
    c.fill(lambda x, y: rounded_box(x, y, 8, 6.5, 5, 2.5, 1.5), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 12, 13.5, 10, 7.5, 2), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 12, 9, 9, 0.6, 0.5), (0, 0, 0, 0.6))
    c.save("menus/icon_folder.png")


if __name__ == "__main__":
    icon_record()
    icon_stop_square()
    icon_folder()
