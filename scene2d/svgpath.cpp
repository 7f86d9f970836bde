#include "scene2d/svgpath.h"

#include "engine/core/fatal.h"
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

template <class F>
std::vector<Ref<c_P2>> sample(int32_t n, F point) {
    std::vector<Ref<c_P2>> out;
    float lastX = 0.0f, lastY = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        float x, y;
        point(t, x, y);
        if (std::fabs(x - lastX) < 0.005f && std::fabs(y - lastY) < 0.005f) continue;
        out.push_back(c_P2::m_Create(x, y));
        lastX = x;
        lastY = y;
    }
    return out;
}

}  // namespace

std::vector<Ref<c_P2>> bb_svgFunctions_BezierArrayCubic(const c_P2& p0, const c_P2& p1, const c_P2& p2,
                                                        const c_P2& p3, int32_t n) {
    return sample(n, [&](float t, float& x, float& y) {
        const float u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        x = a * p0.m_x + b * p1.m_x + c * p2.m_x + d * p3.m_x;
        y = a * p0.m_y + b * p1.m_y + c * p2.m_y + d * p3.m_y;
    });
}

std::vector<Ref<c_P2>> bb_svgFunctions_BezierArrayQuadratic(const c_P2& p0, const c_P2& p1, const c_P2& p2,
                                                            int32_t n) {
    return sample(n, [&](float t, float& x, float& y) {
        const float u = 1.0f - t;
        const float a = u * u, b = 2.0f * t * u, c = t * t;
        x = a * p0.m_x + b * p1.m_x + c * p2.m_x;
        y = a * p0.m_y + b * p1.m_y + c * p2.m_y;
    });
}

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
    for (size_t i = 0; i < data.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c > 64 && c != 'e' && c != 'E') {
            pen = p_PathCommand(letter, pen, data.substr(argsStart, i - argsStart));
            letter = c;
            argsStart = i + 1;
        }
    }
    pen = p_PathCommand(letter, pen, data.substr(std::min(argsStart, data.size())));
}

t_SVGPen c_SVGPath::p_PathCommand(uint32_t letter, t_SVGPen pen, const std::string& arguments) {
    if (letter == 0 || letter == 'Z' || letter == 'z') {
        if (letter != 0) {
            pen.x = pen.startX;
            pen.y = pen.startY;
        }
        return pen;
    }
    static const std::string known = "MmLlHhVvCcSsQqTt";
    if (known.find(static_cast<char>(letter)) == std::string::npos) return pen;

    const std::vector<float> n = bb_svgFunctions_GetPoints(arguments);
    auto add = [&](float x, float y) { bb_svgFunctions_AddToPoly(m_outlines, x, y); };
    auto addAll = [&](const std::vector<Ref<c_P2>>& pts, size_t from) {
        for (size_t i = from; i < pts.size(); ++i) add(pts[i]->m_x, pts[i]->m_y);
    };
    // Numbers after one letter form repeated groups, each run as if the
    // letter were written again; an incomplete last group is ignored.
    auto groups = [&](size_t size) { return n.size() / size; };

    switch (letter) {
    case 'M':
        for (size_t g = 0; g < groups(2); ++g) {
            pen.x = pen.startX = n[2 * g];
            pen.y = pen.startY = n[2 * g + 1];
            add(pen.x, pen.y);
        }
        break;
    case 'm':
        for (size_t g = 0; g < groups(2); ++g) {
            pen.x = pen.startX = pen.x + n[2 * g];
            pen.y = pen.startY = pen.y + n[2 * g + 1];
            add(pen.x, pen.y);
        }
        if (n.size() % 2 != 0) hostPrint("svg point is out of bounds!");
        break;
    case 'L':
        for (size_t g = 0; g < groups(2); ++g) {
            pen.x = n[2 * g];
            pen.y = n[2 * g + 1];
            add(pen.x, pen.y);
        }
        break;
    case 'l':
        for (size_t g = 0; g < groups(2); ++g) {
            pen.x += n[2 * g];
            pen.y += n[2 * g + 1];
            add(pen.x, pen.y);
        }
        break;
    case 'H':
        for (float v : n) {
            pen.x = v;
            add(pen.x, pen.y);
        }
        break;
    case 'h':
        for (float v : n) {
            pen.x += v;
            add(pen.x, pen.y);
        }
        break;
    case 'V':
        for (float v : n) {
            pen.y = v;
            add(pen.x, pen.y);
        }
        break;
    case 'v':
        for (float v : n) {
            pen.y += v;
            add(pen.x, pen.y);
        }
        break;
    case 'C':
        for (size_t g = 0; g < groups(6); ++g) {
            const float* p = &n[6 * g];
            const auto s = bb_svgFunctions_BezierArrayCubic(*c_P2::m_Create(pen.x, pen.y), *c_P2::m_Create(p[0], p[1]),
                                                            *c_P2::m_Create(p[2], p[3]), *c_P2::m_Create(p[4], p[5]),
                                                            m_curveSteps);
            addAll(s, 1);
            add(p[4], p[5]);
            m_ctrlX = 2.0f * p[4] - p[2];
            m_ctrlY = 2.0f * p[5] - p[3];
            pen.x = p[4];
            pen.y = p[5];
        }
        break;
    case 'c':
        for (size_t g = 0; g < groups(6); ++g) {
            const float* d = &n[6 * g];
            const float cx = pen.x, cy = pen.y;
            const auto s = bb_svgFunctions_BezierArrayCubic(
                *c_P2::m_Create(cx, cy), *c_P2::m_Create(cx + d[0], cy + d[1]), *c_P2::m_Create(cx + d[2], cy + d[3]),
                *c_P2::m_Create(cx + d[4], cy + d[5]), m_curveSteps);
            addAll(s, 0);
            add(cx + d[4], cy + d[5]);
            m_ctrlX = cx + 2.0f * d[4] - d[2];
            m_ctrlY = cy + 2.0f * d[5] - d[3];
            pen.x = cx + d[4];
            pen.y = cy + d[5];
        }
        break;
    case 'S':
        for (size_t g = 0; g < groups(4); ++g) {
            const float* p = &n[4 * g];
            const auto s = bb_svgFunctions_BezierArrayCubic(*c_P2::m_Create(pen.x, pen.y),
                                                            *c_P2::m_Create(m_ctrlX, m_ctrlY),
                                                            *c_P2::m_Create(p[0], p[1]), *c_P2::m_Create(p[2], p[3]),
                                                            m_curveSteps);
            addAll(s, 0);
            m_ctrlX = 2.0f * p[2] - p[0];
            m_ctrlY = 2.0f * p[3] - p[1];
            pen.x = p[2];
            pen.y = p[3];
        }
        break;
    case 's':
        for (size_t g = 0; g < groups(4); ++g) {
            const float* d = &n[4 * g];
            const float cx = pen.x, cy = pen.y;
            const auto s = bb_svgFunctions_BezierArrayCubic(
                *c_P2::m_Create(cx, cy), *c_P2::m_Create(m_ctrlX, m_ctrlY), *c_P2::m_Create(cx + d[0], cy + d[1]),
                *c_P2::m_Create(cx + d[2], cy + d[3]), m_curveSteps);
            addAll(s, 0);
            add(cx + d[2], cy + d[3]);
            m_ctrlX = cx + 2.0f * d[2] - d[0];
            m_ctrlY = cy + 2.0f * d[3] - d[1];
            pen.x = cx + d[2];
            pen.y = cy + d[3];
        }
        break;
    case 'Q':
        for (size_t g = 0; g < groups(4); ++g) {
            const float* p = &n[4 * g];
            const auto s = bb_svgFunctions_BezierArrayQuadratic(
                *c_P2::m_Create(pen.x, pen.y), *c_P2::m_Create(p[0], p[1]), *c_P2::m_Create(p[2], p[3]), m_curveSteps);
            addAll(s, 0);
            m_ctrlX = 2.0f * p[2] - p[0];
            m_ctrlY = 2.0f * p[3] - p[1];
            pen.x = p[2];
            pen.y = p[3];
        }
        break;
    case 'q':
        for (size_t g = 0; g < groups(4); ++g) {
            const float* d = &n[4 * g];
            const float cx = pen.x, cy = pen.y;
            const auto s =
                bb_svgFunctions_BezierArrayQuadratic(*c_P2::m_Create(cx, cy), *c_P2::m_Create(cx + d[0], cy + d[1]),
                                                     *c_P2::m_Create(cx + d[2], cy + d[3]), m_curveSteps);
            addAll(s, 0);
            m_ctrlX = cx + 2.0f * d[2] - d[0];
            m_ctrlY = cy + 2.0f * d[3] - d[1];
            pen.x = cx + d[2];
            pen.y = cy + d[3];
        }
        break;
    case 'T':
        for (size_t g = 0; g < groups(2); ++g) {
            const float* p = &n[2 * g];
            const auto s = bb_svgFunctions_BezierArrayQuadratic(
                *c_P2::m_Create(pen.x, pen.y), *c_P2::m_Create(m_ctrlX, m_ctrlY), *c_P2::m_Create(p[0], p[1]),
                m_curveSteps);
            addAll(s, 0);
            m_ctrlX = p[0];
            m_ctrlY = p[1];
            pen.x = p[0];
            pen.y = p[1];
        }
        break;
    case 't':
        for (size_t g = 0; g < groups(2); ++g) {
            const float* d = &n[2 * g];
            const auto s = bb_svgFunctions_BezierArrayQuadratic(*c_P2::m_Create(pen.x, pen.y),
                                                                *c_P2::m_Create(m_ctrlX, m_ctrlY),
                                                                *c_P2::m_Create(pen.x + d[0], pen.y + d[1]),
                                                                m_curveSteps);
            addAll(s, 0);
            pen.x += d[0];
            pen.y += d[1];
            m_ctrlX = pen.x;
            m_ctrlY = pen.y;
        }
        break;
    default:
        break;
    }
    return pen;
}
