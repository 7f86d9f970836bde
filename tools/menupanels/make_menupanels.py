#!/usr/bin/env python3
"""Draws the dialog panel pictures and the small menu icons.

  data/gfx/unsheeted/menupanels/save_panel.png      the framed dialog panel
  data/gfx/unsheeted/menupanels/save_panel_bar.png  the bar behind its text box
  data/gfx/unsheeted/menupanels/icon_refresh.png    the file dialog's refresh: a circling arrow
  data/gfx/menus/icon_trash.png                     delete button icon
  data/gfx/menus/icon_close.png                     close cross of a panel bar
  data/gfx/menus/icon_patterns.png                  title icon of the patterns panel
  data/gfx/menus/icon_manual.png                    title icon of a manual panel
  data/gfx/menus/icon_book.png                      title icon of the manual panels
  data/gfx/menus/icon_controls.png                  title icon of the controls panel
  data/gfx/menus/icon_arrow.png                     page and size arrows, pointing up
  data/gfx/menus/icon_play.png, icon_stop.png       the workshop's play and stop (60 x 60, like
  data/gfx/menus/icon_clock.png                     all the workshop's bar icons below)
  data/gfx/menus/icon_undo.png, icon_redo.png       undo and redo arrows
  data/gfx/menus/icon_symmetry.png                  two halves mirrored about a line
  data/gfx/menus/icon_hamburger.png                 the "File" menu's three bars
  data/gfx/menus/icon_save.png                      a storage card for save and load
  data/gfx/menus/icon_gear.png                      options
  data/gfx/menus/icon_home.png                      exit to the map
  data/gfx/controls/keyboard_arrow_on.png           a lit arrow key (pointing up)
  data/gfx/controls/keyboard_arrow_off.png          the same key unlit
  data/gfx/unsheeted/menupanels/cheatsheet.png      the controls panel's picture: the
                                                    game's keys and mouse, in DejaVu Sans

The panel sits with the dialog's text box 94 pixels and its button row 153
pixels below its centre, so it is 700 by 400 with a dark well for the text
box. The icons are white shapes on transparent ground, so a tint colours
them. Every shape is a signed-distance function sampled 4 x 4 times per
pixel. Straight alpha; deterministic. The cheatsheet's lettering comes from
Debian's DejaVu fonts through tools/pictext/ttftext.py.
Usage: tools/menupanels/make_menupanels.py
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pictext"))
from ttftext import DEJAVU, Font  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "gfx")
SUB = 4


def png(width, height, px):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in px[y][x])
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(
        b"IEND", b"")


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def segment(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - half


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(w)] for _ in range(h)]

    def fill(self, sdf, colour, box=None):
        """Paints colour (r, g, b, a) over the inside (sdf < 0) of a shape."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if sdf(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB) < 0:
                            inside += 1
                if not inside:
                    continue
                a = colour[3] * inside / (SUB * SUB)
                p = self.px[y][x]
                out_a = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a > 0 else 0
                p[3] = out_a

    def save(self, rel):
        path = os.path.join(ROOT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png(self.w, self.h, self.px))
        print("wrote", os.path.normpath(path))


def save_panel():
    w, h = 700, 400
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2
    # Gold rim, deep blue body, a lighter band at the top for the title.
    c.fill(lambda x, y: rounded_box(x, y, cx, cy, w / 2 - 1, h / 2 - 1, 26), (0.91, 0.67, 0.19, 1))
    c.fill(lambda x, y: rounded_box(x, y, cx, cy, w / 2 - 7, h / 2 - 7, 21), (0.07, 0.09, 0.15, 0.97))
    c.fill(lambda x, y: rounded_box(x, y, cx, 60, w / 2 - 30, 34, 14), (0.13, 0.17, 0.27, 1), (0, 0, w, 100))
    # Three egg outlines on the title band.
    for i, ex in enumerate((cx - 60, cx, cx + 60)):
        def egg(x, y, ex=ex):
            ry = 22 if y < 60 else 17
            return math.hypot((x - ex) / 15, (y - 62) / ry) - 1
        c.fill(egg, (0.91, 0.67, 0.19, 1), (ex - 20, 30, ex + 20, 90))
        c.fill(lambda x, y, ex=ex: math.hypot((x - ex) / 11, (y - 62) / (18 if y < 60 else 13)) - 1,
               (0.13, 0.17, 0.27, 1), (ex - 20, 30, ex + 20, 90))
    # The well the text box sits in, 94 below the centre.
    c.fill(lambda x, y: rounded_box(x, y, cx, cy + 94, 290, 30, 10), (0.03, 0.04, 0.07, 1), (0, cy + 50, w, cy + 140))
    c.save("unsheeted/menupanels/save_panel.png")


def save_panel_bar():
    w, h = 560, 44
    c = Canvas(w, h)
    c.fill(lambda x, y: rounded_box(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, 8), (0.91, 0.67, 0.19, 1))
    c.fill(lambda x, y: rounded_box(x, y, w / 2, h / 2, w / 2 - 4, h / 2 - 4, 6), (0.96, 0.95, 0.9, 1))
    c.save("unsheeted/menupanels/save_panel_bar.png")


WHITE = (1, 1, 1, 1)


def icon_refresh():
    """Three quarters of a ring, open at the upper right, its end an arrowhead turning clockwise."""
    c = Canvas(24, 24)
    cx = cy = 12

    def arc(x, y):
        # The quarter between 12 and 3 o'clock stays open.
        if x > cx and y < cy:
            return 1
        return abs(math.hypot(x - cx, y - cy) - 7.5) - 1.8
    c.fill(arc, WHITE)
    c.fill(convex((12, 0.5), (12, 9.5), (17.5, 5)), WHITE)
    c.save("unsheeted/menupanels/icon_refresh.png")


def icon_trash():
    c = Canvas(32, 32)
    c.fill(lambda x, y: rounded_box(x, y, 16, 8, 11, 2, 1), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 16, 4.5, 4, 2, 1), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 16, 19.5, 8.5, 9.5, 2), WHITE)
    # Three slots cut down the can.
    for y in range(14, 27):
        for x in (11, 12, 15, 16, 19, 20):
            c.px[y][x][3] *= 0.15
    c.save("menus/icon_trash.png")


def icon_close():
    c = Canvas(24, 24)
    c.fill(lambda x, y: min(segment(x, y, 5, 5, 19, 19, 1.8), segment(x, y, 19, 5, 5, 19, 1.8)), WHITE)
    c.save("menus/icon_close.png")


def icon_patterns():
    c = Canvas(24, 24)
    # Four small hexagon-ish dots in a square pattern and one in the middle.
    for (dx, dy) in ((6, 6), (18, 6), (6, 18), (18, 18), (12, 12)):
        c.fill(lambda x, y, dx=dx, dy=dy: math.hypot(x - dx, y - dy) - 4, WHITE)
    c.save("menus/icon_patterns.png")


def icon_manual():
    c = Canvas(24, 24)
    # An open book: two pages and a spine.
    c.fill(lambda x, y: rounded_box(x, y, 7, 12, 6, 8, 1.5), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 17, 12, 6, 8, 1.5), WHITE)
    for ly in (8, 12, 16):
        c.fill(lambda x, y, ly=ly: rounded_box(x, y, 7, ly, 3.5, 0.6, 0.5), (0, 0, 0, 1))
        c.fill(lambda x, y, ly=ly: rounded_box(x, y, 17, ly, 3.5, 0.6, 0.5), (0, 0, 0, 1))
    # Black ink would darken the tint; keep the lines as clear gaps instead.
    for row in c.px:
        for p in row:
            if p[3] > 0 and p[0] < 0.5:
                p[0] = p[1] = p[2] = 1
                p[3] = 0
    c.save("menus/icon_manual.png")


def icon_book():
    c = Canvas(24, 24)
    # A closed book seen from the front: cover, spine band and page edge.
    c.fill(lambda x, y: rounded_box(x, y, 12, 12, 8, 10, 1.5), WHITE)
    # The page edge and a title band are cut as clear gaps, so a tint
    # colours only the cover.
    for y in range(19, 22):
        for x in range(6, 20):
            c.px[y][x][3] *= 0.2
    for y in range(6, 9):
        for x in range(9, 17):
            c.px[y][x][3] *= 0.2
    for y in range(3, 21):
        c.px[y][6][3] *= 0.35
    c.save("menus/icon_book.png")


def icon_controls():
    c = Canvas(24, 24)
    # A key cap over a mouse.
    c.fill(lambda x, y: rounded_box(x, y, 8, 9, 6, 6, 2), WHITE)
    c.fill(lambda x, y: math.hypot((x - 17.5) / 5.5, (y - 14) / 8) - 1, WHITE)
    for y in range(6, 12):
        for x in (17, 18):
            c.px[y][x][3] *= 0.15
    for y in range(6, 13):
        for x in range(5, 12):
            if abs(x - 8) + abs(y - 9) < 2:
                c.px[y][x][3] *= 0.15
    c.save("menus/icon_controls.png")


def arrow_sdf(cx, cy, size):
    """An upward chevron arrow with a short stem, centred on (cx, cy)."""
    head = lambda x, y: min(segment(x, y, cx - size * 0.45, cy + size * 0.05, cx, cy - size * 0.4, size * 0.09),
                            segment(x, y, cx + size * 0.45, cy + size * 0.05, cx, cy - size * 0.4, size * 0.09))
    stem = lambda x, y: segment(x, y, cx, cy - size * 0.35, cx, cy + size * 0.42, size * 0.09)
    return lambda x, y: min(head(x, y), stem(x, y))


def icon_arrow():
    c = Canvas(24, 24)
    c.fill(arrow_sdf(12, 12, 20), WHITE)
    c.save("menus/icon_arrow.png")


def convex(*points):
    """Negative inside the convex polygon through the points (either turn)."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    turn = 1 if area > 0 else -1

    def sdf(x, y):
        worst = -1e9
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            # Outward distance from the edge's line.
            d = turn * ((x - ax) * ey - (y - ay) * ex) / math.hypot(ex, ey)
            worst = max(worst, d)
        return worst
    return sdf


def ring(cx, cy, r, half):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half


BAR = 60


def icon_play():
    c = Canvas(BAR, BAR)
    c.fill(convex((20, 14), (47, 30), (20, 46)), WHITE)
    c.save("menus/icon_play.png")


def icon_stop():
    c = Canvas(BAR, BAR)
    c.fill(lambda x, y: rounded_box(x, y, 30, 30, 14, 14, 3), WHITE)
    c.save("menus/icon_stop.png")


def icon_clock():
    c = Canvas(BAR, BAR)
    # In the upper part: the speed bar's percentage sits below the middle.
    c.fill(ring(30, 22, 14, 2.4), WHITE)
    c.fill(lambda x, y: min(segment(x, y, 30, 22, 30, 12.5, 2), segment(x, y, 30, 22, 36.5, 25.5, 2)), WHITE)
    c.save("menus/icon_clock.png")


def curved_arrow(mirror):
    """An arc over the top ending in a head that points down and back."""
    c = Canvas(BAR, BAR)
    sx = -1 if mirror else 1

    def arc(x, y):
        dx, dy = (x - 30) * sx, y - 34
        if dy > 0 and dx < 0:
            return 1
        return abs(math.hypot(dx, dy) - 14) - 2.6
    c.fill(arc, WHITE)
    tip = [(30 + sx * (-16 - 8), 33), (30 + sx * (-16 + 8), 33), (30 + sx * -16, 44)]
    c.fill(convex(*tip), WHITE)
    return c


def icon_undo():
    curved_arrow(False).save("menus/icon_undo.png")


def icon_redo():
    curved_arrow(True).save("menus/icon_redo.png")


def icon_symmetry():
    c = Canvas(BAR, BAR)
    c.fill(convex((26, 18), (26, 42), (11, 42)), WHITE)
    c.fill(convex((34, 18), (34, 42), (49, 42)), WHITE)
    for y0 in range(12, 48, 8):
        c.fill(lambda x, y, y0=y0: rounded_box(x, y, 30, y0 + 2.5, 1, 2.5, 0.8), WHITE)
    c.save("menus/icon_symmetry.png")


def icon_hamburger():
    c = Canvas(BAR, BAR)
    for y0 in (19, 30, 41):
        c.fill(lambda x, y, y0=y0: rounded_box(x, y, 30, y0, 15, 2.6, 2.4), WHITE)
    c.save("menus/icon_hamburger.png")


def icon_save():
    c = Canvas(BAR, BAR)
    # A card with a notched corner, its shutter and label cut as clear gaps.
    body = lambda x, y: max(rounded_box(x, y, 30, 30, 15, 15, 2.5), (x - 40) + (17 - y) - 2)
    c.fill(body, WHITE)
    for y in range(15, 25):
        for x in range(22, 37):
            c.px[y][x][3] *= 0.15
    for y in range(32, 43):
        for x in range(20, 41):
            c.px[y][x][3] *= 0.15
    c.save("menus/icon_save.png")


def icon_gear():
    c = Canvas(BAR, BAR)
    teeth = 8

    def gear(x, y):
        dx, dy = x - 30, y - 30
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        outer = 19 if math.cos(teeth * a) > 0.2 else 14.5
        return max(r - outer, 6.5 - r)
    c.fill(gear, WHITE)
    c.save("menus/icon_gear.png")


def icon_home():
    c = Canvas(BAR, BAR)
    c.fill(convex((30, 11), (50, 29), (10, 29)), WHITE)
    c.fill(lambda x, y: rounded_box(x, y, 30, 37, 12.5, 10, 1.5), WHITE)
    for y in range(36, 48):
        for x in range(27, 34):
            c.px[y][x][3] *= 0.1
    c.save("menus/icon_home.png")


def keyboard_arrow(lit):
    s = 40
    c = Canvas(s, s)
    face = (0.95, 0.93, 0.86, 1) if lit else (0.42, 0.44, 0.43, 1)
    side = (0.62, 0.58, 0.5, 1) if lit else (0.22, 0.23, 0.23, 1)
    ink = (0.16, 0.2, 0.22, 1) if lit else (0.6, 0.62, 0.6, 1)
    c.fill(lambda x, y: rounded_box(x, y, 20, 21, 18, 18, 5), side)
    c.fill(lambda x, y: rounded_box(x, y, 20, 18.5, 15.5, 15, 4), face)
    c.fill(arrow_sdf(20, 18.5, 18), ink)
    c.save("controls/keyboard_arrow_%s.png" % ("on" if lit else "off"))


def text_mask(font, text, size):
    return font.render(text, size, pad=1)


def paint_text(c, mask, x, y, colour):
    """Paints a rendered line with its baseline at y, starting at x."""
    top = int(round(y)) - mask.baseline
    left = int(round(x))
    for my, row in enumerate(mask.rows):
        yy = top + my
        if not 0 <= yy < c.h:
            continue
        for mx, v in enumerate(row):
            xx = left + mx
            if v <= 0 or not 0 <= xx < c.w:
                continue
            a = min(1.0, v) * colour[3]
            p = c.px[yy][xx]
            out_a = a + p[3] * (1 - a)
            for i in range(3):
                p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a > 0 else 0
            p[3] = out_a


# The game's own controls: the camera (creature/camera.cpp), the egg
# (creature/egg.h), the menus and level (Escape), the manual panels and the
# application's keys (app/hotkeys.cpp).
CHEATS = [
    ("In the water", [
        (["W", "A", "S", "D"], "move the view"),
        (["drag"], "hold the left button and drag: move the view"),
        (["wheel"], "zoom in and out (or + and - on the number pad)"),
        (["Space"], "hatch the egg (or click it)"),
        (["Esc"], "leave the level / go back"),
    ]),
    ("Manuals", [
        (["<", ">"], "turn the pages"),
        (["Enter"], "roll the panel up or open it again"),
    ]),
    ("Anywhere", [
        (["Ctrl", "P"], "take a screenshot"),
        (["Ctrl", "Q"], "save the settings and quit"),
        (["F1"], "mute music and sound"),
        (["F6"], "switch between 60 and 30 frames a second"),
        (["F12"], "make the window anew from the settings"),
    ]),
]


def cheatsheet():
    w = 580
    rows = sum(1 + len(group) for _, group in CHEATS)
    h = 28 + rows * 30 + 10
    c = Canvas(w, h)
    page = (36 / 255, 64 / 255, 71 / 255, 1)
    for row in c.px:
        for px in row:
            px[:] = list(page)
    sans = Font(DEJAVU + "DejaVuSans.ttf")
    bold = Font(DEJAVU + "DejaVuSans-Bold.ttf")
    light = (202 / 255, 202 / 255, 202 / 255, 1)
    keycap = (0.93, 0.91, 0.84, 1)
    keyside = (0.55, 0.52, 0.46, 1)
    keyink = (0.1, 0.12, 0.13, 1)
    y = 22
    for title, group in CHEATS:
        paint_text(c, text_mask(bold, title, 15), 20, y + 8, (1.0, 0.85, 0.55, 1))
        y += 30
        for keys, what in group:
            x = 36
            for key in keys:
                if key in ("drag", "wheel"):
                    # A mouse: body, the button line and, for the wheel, its wheel.
                    box = (x - 2, y - 14, x + 22, y + 16)
                    c.fill(lambda px, py, x=x: math.hypot((px - (x + 9)) / 9, (py - (y + 1)) / 12) - 1, keycap, box)
                    c.fill(lambda px, py, x=x: segment(px, py, x + 9, y - 11, x + 9, y - 2, 0.8), keyside, box)
                    if key == "wheel":
                        c.fill(lambda px, py, x=x: rounded_box(px, py, x + 9, y - 4, 1.6, 3, 1.2), keyink, box)
                    else:
                        c.fill(lambda px, py, x=x: rounded_box(px, py, x + 4.5, y - 5, 3.5, 5, 2),
                               (0.95, 0.45, 0.35, 1), box)
                    x += 26
                    continue
                if key in ("<", ">"):
                    cw = 24
                    box = (x - 2, y - 14, x + cw + 2, y + 16)
                    c.fill(lambda px, py, x=x: rounded_box(px, py, x + cw / 2, y + 1, cw / 2, 12, 3), keyside, box)
                    c.fill(lambda px, py, x=x: rounded_box(px, py, x + cw / 2, y - 0.5, cw / 2 - 2, 10.5, 2.5),
                           keycap, box)
                    sign = -1 if key == "<" else 1
                    c.fill(lambda px, py, x=x, sign=sign: min(
                        segment(px, py, x + cw / 2 - 4 * sign, y - 5, x + cw / 2 + 4 * sign, y - 0.5, 1.4),
                        segment(px, py, x + cw / 2 - 4 * sign, y + 4, x + cw / 2 + 4 * sign, y - 0.5, 1.4)), keyink,
                        box)
                    x += cw + 6
                    continue
                label = text_mask(bold, key, 12)
                cw = max(24, label.w + 12)
                box = (x - 2, y - 14, x + cw + 2, y + 16)
                c.fill(lambda px, py, x=x, cw=cw: rounded_box(px, py, x + cw / 2, y + 1, cw / 2, 12, 3), keyside, box)
                c.fill(lambda px, py, x=x, cw=cw: rounded_box(px, py, x + cw / 2, y - 0.5, cw / 2 - 2, 10.5, 2.5),
                       keycap, box)
                paint_text(c, label, x + (cw - label.w) / 2 + 1, y + 4, keyink)
                x += cw + 6
            paint_text(c, text_mask(sans, what, 13), 200, y + 5, light)
            y += 30
    c.save("unsheeted/menupanels/cheatsheet.png")


if __name__ == "__main__":
    save_panel()
    save_panel_bar()
    icon_refresh()
    icon_trash()
    icon_close()
    icon_patterns()
    icon_manual()
    icon_book()
    icon_controls()
    icon_arrow()
    icon_play()
    icon_stop()
    icon_clock()
    icon_undo()
    icon_redo()
    icon_symmetry()
    icon_hamburger()
    icon_save()
    icon_gear()
    icon_home()
    keyboard_arrow(True)
    keyboard_arrow(False)
    cheatsheet()
