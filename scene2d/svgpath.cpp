/*
 * Turns the text of a path's "d" attribute into outline points. m_new applies the attribute chain
 * and then hands the text to p_ParsePath, which cuts it at each command letter and passes every
 * piece to p_PathCommand. The pen travels through those calls by value and comes back updated,
 * while the control point for smooth curves stays in the object, so commands must run in document
 * order. Curves go through one shared sampler that is given the Bezier formula as a callable.
 */
#include "scene2d/svgpath.h"

#include "core/fatal.h"
#include "scene2d/xml.h"

#include <algorithm>
#include <cmath>

Ref<c_P2> c_P2::m_Create(float x, float y) {
    auto p = bb_New<c_P2>();
    p->m_x = x;
    p->m_y = y;
    return p;
}

namespace {

// The callable writes its result into x and y by reference, so the cubic and the quadratic share
// this loop and its filter. With n of zero or less the loop never runs and the list is empty.
template <class F>
std::vector<Ref<c_P2>> sample(int32_t n, F point) {
    std::vector<Ref<c_P2>> out;
    float lastX = 0.0f, lastY = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        float x, y;
        point(t, x, y);
        // The comparison is with the last kept point, not the last sampled one, so many tiny steps
        // still give a point once together they reach 0.005. Both axes must be close for a sample
        // to drop out: a move along x alone is kept.
        if (std::fabs(x - lastX) < 0.005f && std::fabs(y - lastY) < 0.005f) continue;
        out.push_back(c_P2::m_Create(x, y));
        lastX = x;
        lastY = y;
    }
    return out;
}

}  // namespace

std::vector<Ref<c_P2>> bb_svgFunctions_BezierArrayCubic(const c_P2& p0, const c_P2& p1, const c_P2& p2, const c_P2& p3,
                                                        int32_t n) {
    return sample(n, [&](float t, float& x, float& y) {
        // The four weights add up to 1 for every t, which keeps the curve independent of where the
        // origin lies. At t = 0.2 they are 0.512, 0.384, 0.096 and 0.008.
        const float u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        x = a * p0.m_x + b * p1.m_x + c * p2.m_x + d * p3.m_x;
        y = a * p0.m_y + b * p1.m_y + c * p2.m_y + d * p3.m_y;
    });
}

std::vector<Ref<c_P2>> bb_svgFunctions_BezierArrayQuadratic(const c_P2& p0, const c_P2& p1, const c_P2& p2, int32_t n) {
    return sample(n, [&](float t, float& x, float& y) {
        // Same scheme with three weights: 0.64, 0.32 and 0.04 at t = 0.2.
        const float u = 1.0f - t;
        const float a = u * u, b = 2.0f * t * u, c = t * t;
        x = a * p0.m_x + b * p1.m_x + c * p2.m_x;
        y = a * p0.m_y + b * p1.m_y + c * p2.m_y;
    });
}

// Sampling happens during this call, so changing m_curveSteps on the returned object does not
// alter the points it already has.
Ref<c_SVGPath> c_SVGPath::m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors) {
    auto o = bb_New<c_SVGPath>();
    o->p_ApplyChain(element, ancestors);
    o->p_ParsePath(element->p_GetAttribute("d"));
    return o;
}

void c_SVGPath::p_ParsePath(const std::string& data) {
    // Every character above '@' starts a new command, except the exponent
    // marks, which only ever appear inside numbers (no command uses them).
    t_SVGPen pen;
    uint32_t letter = 0;
    size_t argsStart = 0;
    // A command can only run once its arguments are complete, that is when the next letter turns
    // up. For "M10 20L30 40" the M at 0 runs letter 0 with nothing, the L at 6 runs M with "10
    // 20", and the call after the loop runs L with "30 40".
    for (size_t i = 0; i < data.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c > 64 && c != 'e' && c != 'E') {
            pen = p_PathCommand(letter, pen, data.substr(argsStart, i - argsStart));
            letter = c;
            argsStart = i + 1;
        }
    }
    // The last command has no letter after it to trigger it. When the text ends in a letter,
    // argsStart equals the size and the arguments are empty, which is what a closing Z needs.
    pen = p_PathCommand(letter, pen, data.substr(std::min(argsStart, data.size())));
}

t_SVGPen c_SVGPath::p_PathCommand(uint32_t letter, t_SVGPen pen, const std::string& arguments) {
    // Closing a subpath appends no point; it only moves the pen, so that a relative command after
    // it starts from the subpath's first point.
    if (letter == 0 || letter == 'Z' || letter == 'z') {
        if (letter != 0) {
            pen.x = pen.startX;
            pen.y = pen.startY;
        }
        return pen;
    }
    static const std::string known = "MmLlHhVvCcSsQqTt";
    // An unsupported letter, such as A for arcs, loses its arguments and leaves the pen where it
    // was; the commands after it still run.
    if (known.find(static_cast<char>(letter)) == std::string::npos) return pen;

    const std::vector<float> n = bb_svgFunctions_GetPoints(arguments);
    auto add = [&](float x, float y) { bb_svgFunctions_AddToPoly(m_outlines, x, y); };
    auto addAll = [&](const std::vector<Ref<c_P2>>& pts, size_t from) {
        for (size_t i = from; i < pts.size(); ++i) add(pts[i]->m_x, pts[i]->m_y);
    };
    // Numbers after one letter form repeated groups, each run as if the
    // letter were written again; an incomplete last group is ignored.
    auto groups = [&](size_t size) { return n.size() / size; };

    // A lower-case letter is its upper-case command with every point taken
    // relative to the current point at the start of each group.
    const bool relative = letter >= 'a';
    // The two cases lie 32 apart in ASCII, so 'c' (99) becomes 'C' (67) and one switch serves both
    // forms.
    const char command = static_cast<char>(relative ? letter - ('a' - 'A') : letter);
    const auto point = [](float x, float y) { return c_P2::m_Create(x, y); };

    switch (command) {
    case 'M':
    case 'L':
        // The origin is read again for each group, so relative pairs build on each other: "l5 0 5
        // 0" from (10, 10) adds (15, 10) and (20, 10).
        for (size_t g = 0; g < groups(2); ++g) {
            const float* v = &n[2 * g];
            const float ox = relative ? pen.x : 0.0f, oy = relative ? pen.y : 0.0f;
            pen.x = ox + v[0];
            pen.y = oy + v[1];
            if (command == 'M') {
                pen.startX = pen.x;
                pen.startY = pen.y;
            }
            add(pen.x, pen.y);
        }
        if (letter == 'm' && n.size() % 2 != 0) hostPrint("svg point is out of bounds!");
        break;
    case 'H':
    case 'V':
        for (float v : n) {
            // Binding to one coordinate leaves the other as it was. Each number moves on from the
            // previous one in the relative form: "h5 5" from x = 10 gives 15 and then 20.
            float& axis = command == 'H' ? pen.x : pen.y;
            axis = (relative ? axis : 0.0f) + v;
            add(pen.x, pen.y);
        }
        break;
    case 'C':
        for (size_t g = 0; g < groups(6); ++g) {
            // Each group holds two control points and the end point. ox and oy keep the group's
            // start, because the pen must not move until all three have been resolved.
            const float* v = &n[6 * g];
            const float ox = relative ? pen.x : 0.0f, oy = relative ? pen.y : 0.0f;
            const auto s = bb_svgFunctions_BezierArrayCubic(*point(pen.x, pen.y), *point(ox + v[0], oy + v[1]),
                                                            *point(ox + v[2], oy + v[3]), *point(ox + v[4], oy + v[5]),
                                                            m_curveSteps);
            // The absolute form leaves out its first kept sample.
            addAll(s, relative ? 0 : 1);
            // The sampler stops before t = 1, so the end point has to be added by hand.
            add(ox + v[4], oy + v[5]);
            // Mirrors the second control point about the end point, for a smooth curve that may
            // follow. In absolute numbers, an end x of 10 and a control x of 8 give 12; ox enters
            // once because 2(ox + end) - (ox + control) leaves a single ox.
            m_ctrlX = ox + 2.0f * v[4] - v[2];
            m_ctrlY = oy + 2.0f * v[5] - v[3];
            pen.x = ox + v[4];
            pen.y = oy + v[5];
        }
        break;
    case 'S':
        for (size_t g = 0; g < groups(4); ++g) {
            // The group holds only the second control point and the end; the first control point
            // is the one stored by an earlier curve.
            const float* v = &n[4 * g];
            const float ox = relative ? pen.x : 0.0f, oy = relative ? pen.y : 0.0f;
            const auto s = bb_svgFunctions_BezierArrayCubic(*point(pen.x, pen.y), *point(m_ctrlX, m_ctrlY),
                                                            *point(ox + v[0], oy + v[1]), *point(ox + v[2], oy + v[3]),
                                                            m_curveSteps);
            addAll(s, 0);
            // Only the relative form appends its end point.
            if (relative) add(ox + v[2], oy + v[3]);
            m_ctrlX = ox + 2.0f * v[2] - v[0];
            m_ctrlY = oy + 2.0f * v[3] - v[1];
            pen.x = ox + v[2];
            pen.y = oy + v[3];
        }
        break;
    case 'Q':
        for (size_t g = 0; g < groups(4); ++g) {
            const float* v = &n[4 * g];
            const float ox = relative ? pen.x : 0.0f, oy = relative ? pen.y : 0.0f;
            const auto s = bb_svgFunctions_BezierArrayQuadratic(*point(pen.x, pen.y), *point(ox + v[0], oy + v[1]),
                                                                *point(ox + v[2], oy + v[3]), m_curveSteps);
            addAll(s, 0);
            m_ctrlX = ox + 2.0f * v[2] - v[0];
            m_ctrlY = oy + 2.0f * v[3] - v[1];
            pen.x = ox + v[2];
            pen.y = oy + v[3];
        }
        break;
    case 'T':
        for (size_t g = 0; g < groups(2); ++g) {
            const float* v = &n[2 * g];
            const float ox = relative ? pen.x : 0.0f, oy = relative ? pen.y : 0.0f;
            const auto s = bb_svgFunctions_BezierArrayQuadratic(*point(pen.x, pen.y), *point(m_ctrlX, m_ctrlY),
                                                                *point(ox + v[0], oy + v[1]), m_curveSteps);
            addAll(s, 0);
            pen.x = ox + v[0];
            pen.y = oy + v[1];
            m_ctrlX = pen.x;
            m_ctrlY = pen.y;
        }
        break;
    default: break;
    }
    return pen;
}
