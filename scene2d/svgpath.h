// "path" objects of SVG documents: the path data of the "d" attribute turned
// into points of the object's outline. Straight segments give their end
// points, Bezier curves are sampled at a fixed number of steps, and every
// subpath follows the previous one in the same outline.
#pragma once

#include "scene2d/svg.h"

#include <string>
#include <vector>

class c_P2 : public c_Object {
public:
    float m_x = 0.0f;
    float m_y = 0.0f;
    static Ref<c_P2> m_Create(float x, float y);
};

// Current point and subpath start, carried from command to command.
struct t_SVGPen {
    float x = 0.0f;
    float y = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
};

class c_SVGPath : public c_SVGObject {
public:
    int32_t m_curveSteps = 5;  // samples per Bezier segment
    // The control point a following smooth curve reflects; survives straight
    // commands and is never reset within a path.
    float m_ctrlX = 0.0f;
    float m_ctrlY = 0.0f;

    static Ref<c_SVGPath> m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors);

    void p_ParsePath(const std::string& data);
    // Runs one command (letter 0 does nothing) and returns the new pen.
    t_SVGPen p_PathCommand(uint32_t letter, t_SVGPen pen, const std::string& arguments);
};

// Samples t = i/n for i = 0 .. n-1 (the end point is never among them); a
// sample within 0.005 in both x and y of the last kept one is left out, the
// point before the first being (0, 0).
std::vector<Ref<c_P2>> bb_svgFunctions_BezierArrayCubic(const c_P2& p0, const c_P2& p1, const c_P2& p2, const c_P2& p3,
                                                        int32_t n);
std::vector<Ref<c_P2>> bb_svgFunctions_BezierArrayQuadratic(const c_P2& p0, const c_P2& p1, const c_P2& p2, int32_t n);
