/*
 * Turns SVG text into named layers of shape objects, whose outlines are lists of x, y pairs in
 * final coordinates, and builds one vector drawing per layer that holds objects. Loading first
 * settles the document size and viewBox, then walks the element tree, then maps the points and
 * hands the layers on. An object takes its state from attributes applied from the root inwards, so
 * inner values replace outer ones while shifts, rotations and scales accumulate. The viewBox size
 * is shared static state that must be set before the walk, because percentage sizes are resolved
 * while objects are being created.
 */
#include "scene2d/svg.h"

#include "core/printlog.h"
#include "core/text.h"
#include "scene2d/svgpath.h"
#include "scene2d/xml.h"

#include <algorithm>
#include <cmath>

// Shared by all documents: p_LoadSVG sets the pair and p_GetAttributes reads it, so two loads must
// not overlap.
float c_SVG::m_viewboxWidth = 0.0f;
float c_SVG::m_viewboxHeight = 0.0f;

namespace {

float toNumber(const std::string& s) { return static_cast<float>(bb_text_ToNumber(s)); }

// The text after `word` and the one character that follows it (normally
// "("), up to the first ")" after the word, or to the end when there is none.
std::string transformArguments(const std::string& transform, size_t wordPos, size_t wordLength) {
    // For "translate(10,20)" the word is 9 long, so from is 10, close is 15 and the result is
    // "10,20".
    const size_t from = wordPos + wordLength + 1;
    // substr throws when its start lies beyond the end, which happens when the word is the last
    // thing in the text.
    if (from > transform.size()) return "";
    size_t close = transform.find(')', wordPos + wordLength);
    if (close == std::string::npos) close = transform.size();
    // With "scale)" the bracket sits at 5 and from is 6; the unsigned difference would wrap to a
    // huge length.
    if (close < from) return "";
    return transform.substr(from, close - from);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An empty list counts as finite.
bool allFinite(const std::vector<float>& list) {
    for (float v : list)
        if (!std::isfinite(v)) return false;
    return true;
}

// Size over viewBox size. A missing or zero viewBox size means the document
// is not scaled (0/0 would turn every point into NaN).
float ratio(float size, float viewbox) {
    if (viewbox == 0.0f || !std::isfinite(viewbox)) return 1.0f;
    return size / viewbox;
}

// Elements every editor writes that carry no drawing: skipping them is
// expected and not worth a message.
bool isQuietlySkipped(const std::string& name) {
    // A colon marks a name with a namespace prefix, as editors use for their private elements.
    return name == "defs" || name == "metadata" || name == "title" || name == "desc" ||
           name.find(':') != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------- helpers

int32_t bb_svgColor_HexToDec(const std::string& text) {
    // Characters that are not hex digits are passed over, so "#ff8000" needs no trimming and gives
    // 16744448. Unsigned arithmetic lets long input wrap without undefined behaviour; beyond eight
    // digits the last eight remain.
    uint32_t result = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') result = result * 16u + static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') result = result * 16u + static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') result = result * 16u + static_cast<uint32_t>(c - 'a' + 10);
    }
    return static_cast<int32_t>(result);
}

// Splits at spaces, commas and minus signs that begin a new number: "10,20 30-5" gives 10, 20, 30,
// -5. The last number is added after the loop, so even blank text yields one entry, and callers
// that want pairs must check the length.
std::vector<float> bb_svgFunctions_GetPoints(const std::string& raw) {
    // Tabs and line ends separate numbers like spaces do.
    std::string text = raw;
    for (char& c : text)
        if (isSpace(c)) c = ' ';
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    text = text.substr(a, b - a);

    std::vector<float> out;
    size_t start = 0;
    // Starts at 1 so that a minus sign at the very front stays part of the first number.
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            // In a run of spaces the last one ends the number; cutting at the earlier ones too
            // would add empty entries.
            if (i + 1 < text.size() && text[i + 1] != ' ') {
                out.push_back(toNumber(text.substr(start, i - start)));
                start = i + 1;
            }
        } else if (c == ',') {
            out.push_back(toNumber(text.substr(start, i - start)));
            start = i + 1;
        } else if (c == '-') {
            const std::string since = text.substr(start, i - start);
            // The sign of an exponent ("1.5e-3") belongs to its number.
            const bool exponentSign =
                since.size() >= 2 && (since.back() == 'e' || since.back() == 'E') &&
                ((since[since.size() - 2] >= '0' && since[since.size() - 2] <= '9') || since[since.size() - 2] == '.');
            // After "1 " the number is already stored and since is empty, so the minus in "1 -2"
            // adds nothing. In "1.5e-3" since is "1.5e", and the sign stays inside the number.
            if (!since.empty() && since != "," && !exponentSign) {
                out.push_back(toNumber(since));
                // The minus is kept as the first character of the next number, unlike a space or
                // comma, which is stepped over.
                start = i;
            }
        }
    }
    out.push_back(toNumber(text.substr(std::min(start, text.size()))));
    return out;
}

// Extends the last outline and creates one only when there is none, so a caller that wants a
// separate outline must append an empty one first.
void bb_svgFunctions_AddToPoly(std::vector<std::vector<float>>& outlines, float x, float y) {
    if (outlines.empty()) outlines.emplace_back();
    outlines.back().push_back(x);
    outlines.back().push_back(y);
}

// Works in place; a lone number at the end of an odd list is left unchanged.
void bb_svgFunctions_ShiftPolygon(std::vector<float>& list, float dx, float dy) {
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        list[i] += dx;
        list[i + 1] += dy;
    }
}

void bb_svgFunctions_ResizePolygon(std::vector<float>& list, float sx, float sy) {
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        list[i] *= sx;
        list[i + 1] *= sy;
    }
}

// ---------------------------------------------------------------- objects

void c_SVGObject::p_ApplyChain(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors) {
    // Ancestors come outermost first and the element itself last. Reversing this would let a
    // group's fill override that of the shape inside it, and would leave m_name set to an
    // ancestor's name.
    for (const auto& a : ancestors) p_GetAttributes(*a);
    p_GetAttributes(*element);
}

Ref<c_SVGObject> c_SVGObject::m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors) {
    auto o = bb_New<c_SVGObject>();
    o->p_ApplyChain(element, ancestors);
    return o;
}

Ref<c_SVGShape> c_SVGShape::m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors) {
    auto o = bb_New<c_SVGShape>();
    o->p_ApplyChain(element, ancestors);
    return o;
}

Ref<c_SVGText> c_SVGText::m_new(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors) {
    auto o = bb_New<c_SVGText>();
    o->p_ApplyChain(element, ancestors);
    o->m_text = element->p_Value();
    return o;
}

// Runs once per element of the chain on the same object, so an absent attribute must leave the
// inherited value alone. The order of the reads matters: outlines are built from fields set
// further up.
void c_SVGObject::p_GetAttributes(const c_XMLElement& element) {
    auto attr = [&](const char* name) { return element.p_GetAttribute(name); };

    m_name = element.p_Name();

    if (auto v = attr("x"); !v.empty()) m_x = toNumber(v);
    if (auto v = attr("y"); !v.empty()) m_y = toNumber(v);

    if (!attr("x1").empty()) {
        m_x1 = toNumber(attr("x1"));
        m_y1 = toNumber(attr("y1"));
        m_x2 = toNumber(attr("x2"));
        m_y2 = toNumber(attr("y2"));
        bb_svgFunctions_AddToPoly(m_outlines, m_x1, m_y1);
        bb_svgFunctions_AddToPoly(m_outlines, m_x2, m_y2);
    }

    if (auto v = attr("width"); !v.empty()) {
        // A percentage refers to the viewBox and also moves the object to the left edge: "50%" of
        // a viewBox 200 wide gives x 0 and width 100.
        if (v.find('%') != std::string::npos) {
            m_x = 0.0f;
            m_width = static_cast<float>(bb_text_ToInt(v.substr(0, v.size() - 1))) * c_SVG::m_viewboxWidth / 100.0f;
        } else {
            m_width = toNumber(v);
        }
    }
    if (auto v = attr("height"); !v.empty()) {
        if (v.find('%') != std::string::npos) {
            m_y = 0.0f;
            m_height = static_cast<float>(bb_text_ToInt(v.substr(0, v.size() - 1))) * c_SVG::m_viewboxHeight / 100.0f;
        } else {
            m_height = toNumber(v);
        }
        // The rectangle is completed here, which is why x, y and width are read before height.
        // With x 10, y 20, width 30 and height 40 the corners are (10,20), (40,20), (40,60),
        // (10,60).
        bb_svgFunctions_AddToPoly(m_outlines, m_x, m_y);
        bb_svgFunctions_AddToPoly(m_outlines, m_x + m_width, m_y);
        bb_svgFunctions_AddToPoly(m_outlines, m_x + m_width, m_y + m_height);
        bb_svgFunctions_AddToPoly(m_outlines, m_x, m_y + m_height);
    }

    if (auto v = attr("r"); !v.empty()) m_r = toNumber(v);
    if (auto v = attr("rx"); !v.empty()) m_rx = toNumber(v);
    const std::string ry = attr("ry");
    if (!ry.empty()) m_ry = toNumber(ry);
    if (auto v = attr("cx"); !v.empty()) m_cx = toNumber(v);
    const std::string cy = attr("cy");
    if (!cy.empty()) m_cy = toNumber(cy);
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    // The curve is sampled in one-degree steps, after centre and radii are known. With cx 50, cy
    // 40, rx 30 and ry 20, step 0 gives (80,40) and step 90 gives (50,60).
    if (!ry.empty())
        for (int i = 0; i < 360; ++i)
            bb_svgFunctions_AddToPoly(m_outlines, m_cx + m_rx * static_cast<float>(std::cos(i * kDeg)),
                                      m_cy + m_ry * static_cast<float>(std::sin(i * kDeg)));
    if (!cy.empty())
        for (int i = 0; i < 360; ++i)
            bb_svgFunctions_AddToPoly(m_outlines, m_cx + m_r * static_cast<float>(std::cos(i * kDeg)),
                                      m_cy + m_r * static_cast<float>(std::sin(i * kDeg)));

    if (auto v = attr("points"); !v.empty()) {
        const std::vector<float> nums = bb_svgFunctions_GetPoints(v);
        // An x without a y at the end of the list is dropped.
        for (size_t i = 0; i + 1 < nums.size(); i += 2) bb_svgFunctions_AddToPoly(m_outlines, nums[i], nums[i + 1]);
    }

    if (const std::string t = attr("transform"); !t.empty()) {
        m_transformed = true;
        if (size_t p = t.find("translate"); p != std::string::npos) {
            const std::string args = transformArguments(t, p, 9);
            const auto parts =
                args.find(',') != std::string::npos ? bb_text_Split(args, ',') : bb_text_Split(args, ' ');
            // Shifts add up along the chain: a group moved by 10 and a shape in it moved by 5
            // contribute 15. Rotations add in the same way, while scales multiply, so 2 inside 3
            // contributes 6.
            m_tx += toNumber(parts[0]);
            // A translation with one number moves along x only.
            if (parts.size() > 1) m_ty += toNumber(parts[1]);
        }
        if (size_t p = t.find("rotate"); p != std::string::npos) m_rotation += toNumber(transformArguments(t, p, 6));
        if (size_t p = t.find("scale"); p != std::string::npos) m_scale *= toNumber(transformArguments(t, p, 5));
        if (size_t p = t.find("matrix"); p != std::string::npos) {
            const std::string args = transformArguments(t, p, 6);
            const auto parts = t.find(',') != std::string::npos ? bb_text_Split(args, ',') : bb_text_Split(args, ' ');
            if (parts.size() >= 6) {
                // The list is filled by appending, so an ancestor's matrix has to go first;
                // otherwise its six values would stay in front and remain the ones read by index.
                m_matrix.clear();
                for (size_t i = 0; i < 6; ++i) m_matrix.push_back(toNumber(parts[i]));
            } else {
                // A short matrix is taken as the identity.
                m_matrix = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
            }
        }
    }

    if (const std::string s = attr("style"); !s.empty()) {
        if (s.find("stroke") != std::string::npos) m_stroked = true;
        if (size_t p = s.find("fill:"); p != std::string::npos) {
            // The value starts after the five characters of "fill:" and runs to the next semicolon
            // or the end of the style: "fill:#ff0000;stroke-width:2" gives "#ff0000".
            size_t from = p + 5;
            size_t end = s.find(';', from);
            m_fill = s.substr(from, end == std::string::npos ? std::string::npos : end - from);
        }
        size_t fillOpacity = s.find("fill-opacity:");
        if (fillOpacity != std::string::npos) m_opacity *= toNumber(s.substr(fillOpacity + 13));
        size_t opacity = s.find("opacity:");
        // "fill-opacity:" itself contains "opacity:" five characters in. Without this test a lone
        // "fill-opacity:0.5" would be multiplied in twice and give 0.25.
        if (opacity != std::string::npos && !(fillOpacity != std::string::npos && opacity == fillOpacity + 5))
            m_opacity *= toNumber(s.substr(opacity + 8));
    }

    // The anchor is stored as a fraction from start to end; an unknown word keeps the inherited
    // one.
    if (const std::string a = attr("text-anchor"); !a.empty()) {
        if (a == "start") m_textAnchor = 0.0f;
        else if (a == "middle") m_textAnchor = 0.5f;
        else if (a == "end") m_textAnchor = 1.0f;
    }

    if (auto v = attr("fill"); !v.empty()) m_fill = v;
    if (auto v = attr("fill-opacity"); !v.empty()) m_opacity = toNumber(v);
    if (auto v = attr("opacity"); !v.empty()) m_opacity = toNumber(v);
    if (auto v = attr("stroke"); !v.empty()) {
        m_stroked = true;
        m_stroke = v;
    }
    if (auto v = attr("stroke-width"); !v.empty()) {
        m_stroked = true;
        m_strokeWidth = toNumber(v);
    }
    if (auto v = attr("stroke-opacity"); !v.empty()) m_strokeOpacity = toNumber(v);

    // Has to stay after the reads of style, fill and stroke, since it depends on the m_fill and
    // m_stroked they leave behind.
    if (m_fill == "none" && !m_stroked) m_fill = "black";
}

std::vector<float> c_SVGObject::p_GetRGB() const {
    std::vector<float> rgb(3, 0.0f);
    bb_svg_FillToRGB(m_fill, rgb[0], rgb[1], rgb[2]);
    return rgb;
}

// ---------------------------------------------------------------- document

Ref<c_SVG> c_SVG::m_new() { return bb_New<c_SVG>(); }

// fx and fy choose the origin as fractions of the document size: with width 200 and fx 0.5, a
// point at scaled x 100 ends at 0. Load one document per object, because layers already in
// m_layers would go through the point mapping again. Text that cannot be parsed is logged and
// changes nothing.
void c_SVG::p_LoadSVG(const std::string& text, float fx, float fy) {
    std::string error;
    Ref<c_XMLElement> root = c_XMLDocument::m_Parse(text, &error);
    if (!root) {
        bb_printlog_PrintError(true, "SVG document could not be read: " + error);
        return;
    }

    const std::string widthText = root->p_GetAttribute("width");
    if (!widthText.empty()) {
        m_width = static_cast<float>(bb_text_ToInt(widthText));
        root->p_RemoveAttribute("width");
    }
    const std::string heightText = root->p_GetAttribute("height");
    if (!heightText.empty()) {
        m_height = static_cast<float>(bb_text_ToInt(heightText));
        // The root is an ancestor of every shape, and a height makes p_GetAttributes add a
        // rectangle. Left in place, the document's own size would put a page-sized box into the
        // outlines of each object.
        root->p_RemoveAttribute("height");
    }

    bool viewboxRead = false;
    const std::string viewbox = root->p_GetAttribute("viewbox");
    if (!viewbox.empty()) {
        const auto parts = bb_text_Split(viewbox, ' ');
        // The third and fourth numbers are the width and height, so "0 0 100 50" gives 100 by 50.
        if (parts.size() >= 4 && bb_text_ToInt(parts[2]) > 0 && bb_text_ToInt(parts[3]) > 0) {
            m_viewboxWidth = static_cast<float>(bb_text_ToInt(parts[2]));
            m_viewboxHeight = static_cast<float>(bb_text_ToInt(parts[3]));
            viewboxRead = true;
        } else {
            bb_printlog_PrintError(true, "SVG viewBox \"" + viewbox +
                                             "\" is not four space-separated numbers with a positive size; "
                                             "the document size is used instead");
        }
    }
    // Without a size the points would collapse to the origin: take the size
    // from the viewBox, so the drawing keeps its proportions.
    if (widthText.empty()) {
        bb_printlog_PrintError(true, "SVG root has no width; using its viewBox width");
        if (viewboxRead) m_width = m_viewboxWidth;
    }
    if (heightText.empty()) {
        bb_printlog_PrintError(true, "SVG root has no height; using its viewBox height");
        if (viewboxRead) m_height = m_viewboxHeight;
    }
    if (!viewboxRead) {
        // Makes both ratios 1 and lets percentages refer to the document size. As the fields are
        // static, skipping this would leave the viewBox of a previously loaded document in force.
        m_viewboxWidth = m_width;
        m_viewboxHeight = m_height;
    }

    m_skipped.clear();
    // Must follow the viewBox code above, since shapes with percentage sizes read it on creation.
    // The root starts with no ancestors.
    p_CreateNodes(root, {});
    if (!m_skipped.empty()) {
        std::string names;
        for (const auto& n : m_skipped) names += (names.empty() ? "" : ", ") + n;
        bb_printlog_PrintError(true, "SVG elements that cannot be drawn were skipped: " + names);
    }

    // Pixels per viewBox unit: a width of 200 over a viewBox width of 100 gives 2.
    const float rx = ratio(m_width, m_viewboxWidth);
    const float ry = ratio(m_height, m_viewboxHeight);
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (it->second.empty()) {
            // The walk registers layers before it knows whether they will hold anything. erase
            // returns the next entry, so the iterator is advanced by hand only for layers that
            // stay.
            it = m_layers.erase(it);
            continue;
        }
        for (const auto& o : it->second) {
            for (auto& outline : o->m_outlines) {
                for (size_t i = 0; i + 1 < outline.size(); i += 2) {
                    float x = outline[i], y = outline[i + 1];
                    // The order of steps decides the result: shift, object scale, viewBox ratio,
                    // then origin. With x 10, m_tx 5, m_scale 2, rx 2, width 200 and fx 0.5 the
                    // value goes 15, 30, 60, -40. m_rotation and m_matrix are not applied to the
                    // points here.
                    x += o->m_tx;
                    y += o->m_ty;
                    x *= o->m_scale;
                    y *= o->m_scale;
                    x *= rx;
                    y *= ry;
                    x -= m_width * fx;
                    y -= m_height * fy;
                    outline[i] = x;
                    outline[i + 1] = y;
                }
                // Infinite or NaN points would reach the triangulation and
                // the physics world.
                if (!allFinite(outline)) {
                    bb_printlog_PrintError(true, "SVG " + o->m_name + " in layer \"" + it->first +
                                                     "\" has coordinates out of range; its outline is dropped");
                    // The emptied outline stays in m_outlines, so code that walks the outlines
                    // must accept one without points.
                    outline.clear();
                }
            }
            if (o->m_matrix.size() >= 6) {
                // Entries 4 and 5 are the shift of the matrix in viewBox units, so they take the
                // same ratio as the points: a shift of 10 with rx 2 becomes 20.
                o->m_matrix[4] *= rx;
                o->m_matrix[5] *= ry;
            }
        }
        // Built after the loop above, so that the drawing is made from the mapped points.
        m_drawings[it->first] = bb_svg_MakeVectorDrawing(it->second);
        ++it;
    }
}

void c_SVG::p_CreateNodes(const Ref<c_XMLElement>& element, const t_SVGAncestors& ancestors) {
    // The layer name is the element's own label, else that of the nearest labelled ancestor, else
    // its id, else "main". A group with id "g5" and no label joins "body" when it lies inside a
    // group labelled "body", and forms layer "g5" when no ancestor has a label.
    std::string layer = element->p_GetAttribute("inkscape:label");
    for (auto a = ancestors.rbegin(); layer.empty() && a != ancestors.rend(); ++a)
        layer = (*a)->p_GetAttribute("inkscape:label");
    if (layer.empty()) layer = element->p_GetAttribute("id");
    if (layer.empty()) layer = "main";

    // Every walked element registers its layer, even one that stays empty.
    // (References into a std::map survive the insertions of the recursion.)
    t_SVGLayer& objects = m_layers[layer];

    // A copy per level keeps sibling groups from seeing each other's attributes. The element is
    // added because its children inherit from it too.
    t_SVGAncestors chain = ancestors;
    chain.push_back(element);

    for (const auto& child : element->p_Children()) {
        const std::string name = child->p_Name();
        if (name == "g") {
            // The chain includes the root, so its size equals the nesting depth of this child
            // group. A group beyond the limit is left out with its whole content, which bounds the
            // recursion.
            if (chain.size() > size_t(bb_svg_MaxGroupDepth)) {
                m_skipped.insert("g (nested deeper than " + bb_text_FromInt(bb_svg_MaxGroupDepth) + " groups)");
                continue;
            }
            p_CreateNodes(child, chain);
        } else if (name == "rect" || name == "circle" || name == "ellipse" || name == "line" || name == "polygon" ||
                   name == "polyline") {
            // One class serves these kinds because the outline follows from the attributes
            // present, not from the element name. Appending keeps document order within the layer.
            objects.push_back(c_SVGShape::m_new(child, chain));
        } else if (name == "path") {
            objects.push_back(c_SVGPath::m_new(child, chain));
        } else if (name == "text") {
            objects.push_back(c_SVGText::m_new(child, chain));
        } else if (!isQuietlySkipped(name)) {
            // There is no descent into an unknown element, so shapes nested in it are left out as
            // well.
            m_skipped.insert(name);
        }
    }
}
