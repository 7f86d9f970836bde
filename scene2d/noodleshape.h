// Shape routines that draw into any draw list: filled pies and regular
// polygons, arc outlines, thick lines with optional round caps, rectangle
// outlines and donuts. Filled shapes are untextured, in the list's colour.
//
// Angles are degrees, in one of two conventions the game's drawings rely on:
//   pie convention (filled pies):  (cx + sin a * rx, cy - cos a * ry)
//     0 degrees points up, angles run clockwise on the screen;
//   arc convention (outlines, donuts): (cx + sin a * rx, cy + cos a * ry)
//     0 degrees points down, angles run counter-clockwise on the screen.
// A filled polygon and its outline with the same rotation are therefore
// mirror images about the horizontal axis.
#pragma once

#include <cstdint>

#include "engine/drawlist.h"

class c_NoodleShape {
public:
    // Whether thick segments of arc outlines get round end caps. Callers turn
    // it off around a block of drawing and back on afterwards.
    static inline bool m_DefaultRounded = true;

    // The point of angle deg (degrees) in each convention.
    static void m_PiePoint(float cx, float cy, float rx, float ry, float deg, float& x, float& y);
    static void m_ArcPoint(float cx, float cy, float rx, float ry, float deg, float& x, float& y);

    // One polygon: the centre, then n + 1 rim points from start to end.
    static void m_DrawPie(c_DrawList& list, float cx, float cy, float rx, float ry, float start, float end, int32_t n);
    // n segments from start to end; plain lines when thickness is exactly 1,
    // thick segments (capped while m_DefaultRounded) otherwise.
    static void m_DrawArcOutline(c_DrawList& list, float cx, float cy, float rx, float ry, float start, float end,
                                 int32_t n, float thickness);
    // A quad of the given width along the segment, plus round caps on both
    // ends when rounded. Coinciding ends give no direction: only the caps.
    static void m_DrawThickLine(c_DrawList& list, float x1, float y1, float x2, float y2, float width, bool rounded);
    // Top, left, right, bottom edges.
    static void m_DrawRectOutline(c_DrawList& list, float x, float y, float w, float h, float thickness, bool rounded);
    // n quads between radius r1 and r2, each followed by its radial line.
    static void m_DrawDonut(c_DrawList& list, float cx, float cy, float r1, float r2, float start, float end,
                            int32_t n);
};
