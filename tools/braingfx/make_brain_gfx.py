#!/usr/bin/env python3
"""Draws the brain editor's pictures.

  data/gfx/brain/excite.svg, inhibit.svg, modulate.svg   synapse symbols (white, coloured by
                                                        the neuron; the inhibit bar's second
                                                        shape is recoloured by the view)
  data/gfx/brain/frame.svg                              the rim around the enlarged ganglion
  data/gfx/brain/loose_end.svg                          the mark of a corner slot
  data/gfx/brain/ui_tab_base.png, ui_tab_selected.png,  the tool tab's ground: plain,
                  ui_tab_disabled.png                   chosen, unusable (64 x 64)
  data/gfx/brain/icon_stimulate.png, icon_connect.png,  the tools' white icons and cursors
                 icon_move.png, icon_move_big.png,
                 icon_select.png, icon_ablate.png
  data/gfx/brain/opto_blue.png, opto_yellow.png         the optogenetic marks of a neuron
  data/gfx/menus/icon_brain.png                         the "Brain" button (60 x 60)
  data/gfx/brain/graph_expand.png, graph_contract.png   the neuron panel's trace size button (26 x 26)
  data/gfx/brain/channel_open.png, channel_closed.png,  a channel dot's state marks (open gate,
                 channel_locked.png                     closed gate, padlock)
  data/gfx/brain/channel_disabled.png                   the cross over a switched-off channel dot
  data/gfx/menus/icon_edit.png                          the neuron panel's edit button (a pencil)
  data/gfx/brain/icon_excite.png, icon_inhibit.png,     the option menus' buttons: the synapse
                 icon_modulate.png, icon_axon.png,      types and the two neurite kinds (40 x 40)
                 icon_dendrite.png

Shapes are signed-distance functions sampled by tools/pictext/picture.py;
the SVGs are written as text. Deterministic.
Usage: tools/braingfx/make_brain_gfx.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pictext"))
from picture import Picture, circle, polygon, rounded_box, segment, subtract, union  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "gfx")
WHITE = (1.0, 1.0, 1.0)
HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" '
        'xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="{w}" height="{h}" '
        'viewBox="0 0 {w} {h}">\n')


def write_svg(name, w, h, layers):
    path = os.path.join(ROOT, "brain", name)
    text = HEAD.format(w=w, h=h)
    for label, shapes in layers:
        text += '  <g inkscape:label="%s">\n' % label
        for s in shapes:
            text += "    " + s + "\n"
        text += "  </g>\n"
    text += "</svg>\n"
    with open(path, "w") as f:
        f.write(text)
    print("wrote", os.path.normpath(path))


def hexagon_points(cx, cy, r, start):
    return " ".join("%.2f,%.2f" % (cx + r * math.cos(math.radians(start + 60 * i)),
                                   cy + r * math.sin(math.radians(start + 60 * i))) for i in range(6))


def circle_path(cx, cy, r, attrs):
    """A circle as a 24-sided path (the SVG reader takes paths, not circles)."""
    pts = ["%.2f,%.2f" % (cx + r * math.cos(2 * math.pi * i / 24), cy + r * math.sin(2 * math.pi * i / 24))
           for i in range(24)]
    return '<path d="M %s Z" %s/>' % (" L ".join(pts), attrs)


def svgs():
    # Symbols point down their link: the view turns them toward the target.
    write_svg("excite.svg", 16, 16, [("symbol", ['<path d="M 2,3 L 14,3 L 8,14 Z" fill="#ffffff"/>'])])
    write_svg("inhibit.svg", 16, 16, [("symbol", [
        '<rect x="1" y="5" width="14" height="6" rx="2" fill="#ffffff"/>',
        '<rect x="3" y="7" width="10" height="2" fill="#ffffff"/>'])])
    write_svg("modulate.svg", 16, 16, [("symbol", [
        circle_path(8, 8, 6.5, 'fill="#ffffff"'),
        circle_path(8, 8, 2.5, 'fill="#3a4660"')])])
    # 19 x 6 x 2 across the flats of the ganglion hexagon, a little wider.
    r = 19 * 6 * 1.22
    size = int(2 * r + 8)
    c = size / 2
    write_svg("frame.svg", size, size, [("rim", [
        '<polygon points="%s" fill="none" stroke="#c9d8ee" stroke-width="5" stroke-opacity="0.6"/>'
        % hexagon_points(c, c, r, 0)])])
    write_svg("loose_end.svg", 40, 40, [("slot", [
        circle_path(20, 20, 17, 'fill="none" stroke="#ffffff" stroke-width="3"'),
        circle_path(20, 20, 5, 'fill="#ffffff"')])])


def tab(name, ground, rim):
    p = Picture(64, 64)
    p.fill(rounded_box(32, 32, 29, 29, 9), rim)
    p.fill(rounded_box(32, 32, 26, 26, 7), ground)
    p.save(os.path.join(ROOT, "brain", name))


def icon(name, size, shape):
    p = Picture(size, size)
    p.fill(shape, WHITE)
    p.save(os.path.join(ROOT, name))


def pngs():
    tab("ui_tab_base.png", (0.22, 0.27, 0.36), (0.55, 0.62, 0.72))
    tab("ui_tab_selected.png", (0.86, 0.48, 0.40), (1.0, 0.85, 0.78))
    tab("ui_tab_disabled.png", (0.18, 0.18, 0.2), (0.32, 0.32, 0.34))
    # A lightning bolt.
    icon("brain/icon_stimulate.png", 48, polygon([(27, 3), (10, 27), (22, 27), (17, 45), (38, 19), (25, 19), (31, 3)]))
    # Two dots joined by a line.
    icon("brain/icon_connect.png", 48, union(circle(11, 37, 7), circle(37, 11, 7), segment(11, 37, 37, 11, 3)))
    cross = []
    for (ax, ay, bx, by) in ((24, 5, 24, 43), (5, 24, 43, 24)):
        cross.append(segment(ax, ay, bx, by, 2.5))
    heads = [polygon([(24, 1), (16, 11), (32, 11)]), polygon([(24, 47), (16, 37), (32, 37)]),
             polygon([(1, 24), (11, 16), (11, 32)]), polygon([(47, 24), (37, 16), (37, 32)])]
    icon("brain/icon_move.png", 48, union(*(cross + heads)))
    icon("brain/icon_move_big.png", 64, lambda x, y: union(*(cross + heads))(x * 0.75, y * 0.75) / 0.75)
    # An arrow pointer.
    icon("brain/icon_select.png", 48, polygon([(6, 4), (6, 40), (16, 31), (23, 45), (30, 42), (23, 28), (36, 28)]))
    icon("brain/icon_ablate.png", 48, union(subtract(circle(24, 24, 18), circle(24, 24, 13)),
                                            segment(24, 2, 24, 46, 2), segment(2, 24, 46, 24, 2)))
    for name, colour in (("opto_blue.png", (0.35, 0.6, 1.0)), ("opto_yellow.png", (1.0, 0.85, 0.2))):
        p = Picture(24, 24)
        p.fill(circle(12, 12, 10), (0.1, 0.1, 0.12))
        p.fill(circle(12, 12, 7.5), colour)
        p.save(os.path.join(ROOT, "brain", name))
    # Two lobes with a fold between them.
    lobes = union(circle(22, 27, 15), circle(38, 27, 15), rounded_box(30, 38, 16, 9, 8))
    icon("menus/icon_brain.png", 60, subtract(lobes, union(segment(30, 14, 30, 44, 1.6),
                                                           segment(16, 26, 24, 31, 1.4),
                                                           segment(44, 26, 36, 31, 1.4))))

    neuron_panel()


def neuron_panel():
    # Arrows apart (expand) and arrows together (contract), on a diagonal.
    bar = segment(7, 19, 19, 7, 1.6)
    apart = union(bar, polygon([(3, 23), (3, 14), (12, 23)]), polygon([(23, 3), (14, 3), (23, 12)]))
    together = union(bar, polygon([(11, 15), (11, 24), (2, 15)]), polygon([(15, 11), (24, 11), (15, 2)]))
    icon("brain/graph_expand.png", 26, apart)
    icon("brain/graph_contract.png", 26, together)
    # A gate: open has a gap in its middle, closed is shut.
    icon("brain/channel_open.png", 12, union(rounded_box(2.5, 6, 1.5, 5, 1), rounded_box(9.5, 6, 1.5, 5, 1)))
    icon("brain/channel_closed.png", 12, union(rounded_box(2.5, 6, 1.5, 5, 1), rounded_box(9.5, 6, 1.5, 5, 1),
                                               rounded_box(6, 6, 3, 1.5, 0.5)))
    icon("brain/channel_locked.png", 12, union(rounded_box(6, 8, 4.5, 3.5, 1),
                                               subtract(circle(6, 4.5, 3.5), circle(6, 4.5, 2))))
    icon("brain/channel_disabled.png", 24, union(segment(4, 4, 20, 20, 2), segment(20, 4, 4, 20, 2)))
    # A pencil on a slant.
    icon("menus/icon_edit.png", 44, union(segment(10, 34, 31, 13, 5), polygon([(4, 40), (6, 30), (14, 38)]),
                                          segment(34, 10, 36, 8, 5)))
    option_icons()


def option_icons():
    # The synapse types as the brain view draws them: an arrowhead, a bar
    # across the line's end, a diamond; each on a short stem.
    stem = segment(4, 20, 22, 20, 2.5)
    icon("brain/icon_excite.png", 40, union(stem, polygon([(20, 8), (36, 20), (20, 32)])))
    icon("brain/icon_inhibit.png", 40, union(stem, rounded_box(27, 20, 3, 12, 1.5)))
    icon("brain/icon_modulate.png", 40, union(stem, polygon([(28, 8), (37, 20), (28, 32), (19, 20)])))
    # An axon runs out to one tip; a dendrite branches in.
    icon("brain/icon_axon.png", 40, union(segment(4, 20, 28, 20, 2.5), polygon([(26, 12), (37, 20), (26, 28)])))
    icon("brain/icon_dendrite.png", 40, union(segment(36, 20, 18, 20, 2.5), segment(18, 20, 5, 8, 2.2),
                                              segment(18, 20, 5, 32, 2.2), segment(11, 14, 4, 17, 1.8)))


if __name__ == "__main__":
    svgs()
    pngs()
