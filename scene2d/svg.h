// SVG documents: the subset of SVG our vector art uses, read into named
// layers of shape objects (one outline of points each, with a fill colour and
// an opacity) and, per layer, a triangulated drawing.
#pragma once

#include "core/object.h"
#include "scene2d/vectordrawing.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class c_XMLElement;

using t_SVGAncestors = std::vector<Ref<c_XMLElement>>;

// One element of a document. Attributes of the element's ancestors are
// applied first, outermost first, so a group's style and transform reach
// every object inside it.
class c_SVGObject : public c_Object {
public:
    std::string m_name;
    float m_x = 0.0f, m_y = 0.0f;
    float m_x1 = 0.0f, m_y1 = 0.0f, m_x2 = 0.0f, m_y2 = 0.0f;
    // Points are appended as x,y pairs to the last list; an object read from
    // a file has exactly one outline.
    std::vector<std::vector<float>> m_outlines{std::vector<float>{}};
    float m_width = 0.0f, m_height = 0.0f;
    float m_r = 0.0f, m_rx = 0.0f, m_ry = 0.0f, m_cx = 0.0f, m_cy = 0.0f;
    bool m_transformed = false;
    float m_tx = 0.0f, m_ty = 0.0f;  // summed translation
    float m_rotation = 0.0f;         // summed degrees, recorded only
    float m_scale = 1.0f;            // multiplied uniform scale
    std::vector<float> m_matrix;     // empty, or a, b, c, d, e, f
    bool m_stroked = false;
    std::string m_fill = "none";
    float m_opacity = 1.0f;
    float m_textAnchor = 0.0f;  // 0 start, 0.5 middle, 1 end
    std::string m_stroke = "#000000";
    float m_strokeWidth = 1.0f;
    float m_strokeOpacity = 1.0f;
    std::string m_text;

    static Ref<c_SVGObject> m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors);

    // Applies one element's attributes to this object.
    void p_GetAttributes(const c_XMLElement& element);
    // r/255, g/255, b/255 read from the fill at the positions of "#rrggbb".
    std::vector<float> p_GetRGB() const;

protected:
    void p_ApplyChain(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors);
};

class c_SVGShape : public c_SVGObject {
public:
    static Ref<c_SVGShape> m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors);
};

class c_SVGText : public c_SVGObject {
public:
    static Ref<c_SVGText> m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors);
};

// Deepest nesting of groups a document may have; deeper groups are skipped
// with everything in them (and reported), so a hostile file cannot exhaust
// the stack.
constexpr int32_t bb_svg_MaxGroupDepth = 64;

using t_SVGLayer = std::vector<Ref<c_SVGObject>>;
using t_SVGDrawing = std::vector<Ref<c_TriPrims>>;

class c_SVG : public c_Object {
public:
    float m_width = 0.0f;
    float m_height = 0.0f;
    // Layer name to its objects in document order; after a load only layers
    // with at least one object remain.
    std::map<std::string, t_SVGLayer> m_layers;
    // Layer name to its drawing: one batch per object of the layer.
    std::map<std::string, t_SVGDrawing> m_drawings;

    // The viewBox size of the document loaded last (its width and height when
    // it has no usable viewBox); percentage sizes resolve against them.
    static float m_viewboxWidth;
    static float m_viewboxHeight;

    static Ref<c_SVG> m_new();

    // Reads SVG text into this document. fx, fy: the fractions of the
    // document's width and height that become the origin of every point.
    // Text that is not XML leaves the document empty; every problem found is
    // logged.
    void p_LoadSVG(const std::string& text, float fx, float fy);
    // Files the children of one element into its layer, recursively.
    void p_CreateNodes(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors);

private:
    std::set<std::string> m_skipped;  // unsupported elements met during a load
};

// Integer value of the hexadecimal digits of a text; other characters are
// skipped.
int32_t bb_svgColor_HexToDec(const std::string& text);
// The numbers of an SVG number list (space, comma or minus separated).
std::vector<float> bb_svgFunctions_GetPoints(const std::string& text);
void bb_svgFunctions_AddToPoly(std::vector<std::vector<float>>& outlines, float x, float y);
void bb_svgFunctions_ShiftPolygon(std::vector<float>& list, float dx, float dy);
void bb_svgFunctions_ResizePolygon(std::vector<float>& list, float sx, float sy);
