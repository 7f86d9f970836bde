/*
 * Turns sprite trees into JSON objects and back. Writing recurses through writeNode, which stores
 * the fields shared by all kinds and asks the node for the rest through p_AddPropertiesToJson.
 * Reading goes through readNode, which lets the kind chosen by "type" build the node in
 * m_CreateClassFromJson and then fills the shared fields. readNode and readArray call each other
 * for children and hand one ReadBudget along, so the node limit covers a whole read and not one
 * branch. Behaviours are read as names only, into m_loadedBehaviorNames.
 */
#include "scene2d/spritejson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/fatal.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "scene2d/drawlayer.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"

namespace {

// What one read may still make.
struct ReadBudget {
    // Counts down. readNode takes one for each object it starts on, including those it then
    // refuses for an unknown type.
    int32_t nodes = bb_spritejson_MaxNodes;
    // Set with the first message, so a long list of surplus entries logs the limit once and not
    // once per entry.
    bool reported = false;
};

void setRounded(c_JsonObject& json, const std::string& key, float v) { json.p_SetFloat(key, bb_spritejson_Round(v)); }

// A name from a file that will be joined to a data folder: refused (with the
// join's logged message) when it could leave that folder.
bool nameIsSafe(const std::string& folder, const std::string& name) {
    // An empty name passes because it stands for no image or no font; for other names an empty
    // result from the join means refusal.
    return name.empty() || !bb_data_JoinChecked(folder, name).empty();
}

Ref<c_JsonObject> writeNode(const Ref<c_ZelSprite>& sprite, int32_t depth);
Ref<c_ZelSprite> readNode(const Ref<c_JsonObject>& json, b2Body* body, int32_t depth, ReadBudget& budget);

// Reads up to limit entries and keeps those that give a node. Refused entries leave no gap, so
// positions can shift: if entry 1 of three is malformed, entry 2 ends up at position 1 of the
// result.
std::vector<Ref<c_ZelSprite>> readArray(const Ref<c_JsonArray>& array, b2Body* body, int32_t depth, int32_t limit,
                                        ReadBudget& budget) {
    std::vector<Ref<c_ZelSprite>> out;
    if (!array) return out;
    const int32_t n = array->p_Length();
    if (n > limit) {
        bb_printlog_PrintError(true,
                               "sprite list of " + bb_text_FromInt(n) + " entries cut to " + bb_text_FromInt(limit));
    }
    for (int32_t i = 0; i < std::min(n, limit); ++i) {
        Ref<c_JsonObject> element = array->p_GetObject(i);
        if (!element) {
            bb_printlog_PrintError(true, "sprite list entry " + bb_text_FromInt(i) + " is not an object; left out");
            continue;
        }
        if (Ref<c_ZelSprite> node = readNode(element, body, depth, budget)) out.push_back(node);
    }
    return out;
}

// The sprite must not be null; each caller checks before calling. A root has depth 0 and each
// level of children adds one.
Ref<c_JsonObject> writeNode(const Ref<c_ZelSprite>& sprite, int32_t depth) {
    auto json = c_JsonObject::m_new();
    c_ZelSprite& s = *sprite;
    setRounded(*json, "r", s.m_color->p_r());
    setRounded(*json, "g", s.m_color->p_g());
    setRounded(*json, "b", s.m_color->p_b());
    // Leaving out an alpha of 1 loses nothing, since readNode takes a missing "a" as 1.
    if (s.m_color->m_alpha < 1.0f) setRounded(*json, "a", s.m_color->m_alpha);
    std::string layer = s.m_layerName;
    // The layer the node remembers wins with its current name; m_layerName is the fallback when
    // that layer is gone or was never set.
    if (Ref<c_DrawLayer> remembered = s.m_layer.lock()) layer = remembered->m_name;
    json->p_SetString("layer", layer);
    setRounded(*json, "x", s.p_x());
    setRounded(*json, "y", s.p_y());
    setRounded(*json, "rot", s.p_angle());
    // readNode hands this to p_SetScale, so a saved node comes back with scale 1 whatever scale it
    // had.
    json->p_SetFloat("scale", 1.0f);
    json->p_SetInt("type", s.m_type);
    s.p_AddPropertiesToJson(*json);
    if (!s.m_behaviors.empty()) {
        auto names = c_JsonArray::m_new(static_cast<int32_t>(s.m_behaviors.size()));
        for (size_t i = 0; i < s.m_behaviors.size(); ++i)
            names->p_SetString(static_cast<int32_t>(i), s.m_behaviors[i]->m_name);
        json->p_Set("behav", names);
    }
    if (!s.m_children.empty()) {
        auto children = c_JsonArray::m_new();
        // The same bound as in readNode, so a saved tree is not cut for depth when it is loaded
        // again. A node at the limit still gets "cld", as an empty array, which the reader treats
        // as no children.
        if (depth >= bb_spritejson_MaxDepth) {
            bb_printlog_PrintError(true, "sprite tree deeper than " + bb_text_FromInt(bb_spritejson_MaxDepth) +
                                             " levels; deeper children not saved");
        } else {
            for (const Ref<c_ZelSprite>& child : s.m_children) {
                if (child) children->p_Push(writeNode(child, depth + 1));
            }
        }
        json->p_Set("cld", children);
    }
    return json;
}

// Builds one node and, through readArray, its subtree. Null means the node is left out together
// with everything nested in it; callers skip it and carry on.
Ref<c_ZelSprite> readNode(const Ref<c_JsonObject>& json, b2Body* body, int32_t depth, ReadBudget& budget) {
    if (!json) return nullptr;
    if (budget.nodes <= 0) {
        if (!budget.reported) {
            bb_printlog_PrintError(true, "sprite data holds more than " + bb_text_FromInt(bb_spritejson_MaxNodes) +
                                             " sprites; the rest is left out");
            budget.reported = true;
        }
        return nullptr;
    }
    // Charged before the type is looked at, so a file full of unknown types uses up the budget
    // too.
    --budget.nodes;

    b2Fixture* fixture = nullptr;
    // Without a "fixid" the index is -1 and not 0, so that a node which names no fixture is not
    // tied to the first one.
    if (body) fixture = bb_box2dsprites_FixtureAt(body, bb_maths_Trunc(json->p_GetFloat("fixid", -1.0f)));

    Ref<c_ZelSprite> node;
    const int32_t type = json->p_GetInt("type", 0);
    // Each factory below returns a node, even for poor data, and the code after the switch uses it
    // unchecked. A new kind that can return null needs a check here.
    switch (type) {
    case c_ZelSprite::m_POLY: node = c_PolySprite::m_CreateClassFromJson(json, fixture); break;
    case c_ZelSprite::m_CIRCLE: node = c_CircleSprite::m_CreateClassFromJson(json, fixture); break;
    case c_ZelSprite::m_LINE: node = c_LineSprite::m_CreateClassFromJson(json, fixture); break;
    case c_ZelSprite::m_GRAPHIC: node = c_GraphicSprite::m_CreateClassFromJson(json, fixture); break;
    case c_ZelSprite::m_TEXT: node = c_TextSprite::m_CreateClassFromJson(json, fixture); break;
    default:
        bb_printlog_PrintError(true, "unknown sprite type " + bb_text_FromInt(type) + "; sprite left out");
        return nullptr;
    }

    std::string layer = json->p_GetString("layer", "");
    // A comma list offers several layers, of which one is picked at random. This takes one number
    // from the program-wide generator; a plain name takes none. Drawing more or fewer here would
    // shift every later random value.
    if (layer.find(',') != std::string::npos) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t comma = layer.find(',', start);
            parts.push_back(layer.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // With "a,b,c" and a draw of 0.5, 3 * 0.5 = 1.5 floors to 1 and picks "b".
        const auto pick = static_cast<size_t>(std::floor(static_cast<float>(parts.size()) * bb_random_Rnd()));
        // The min keeps the index inside the list should the product reach the number of parts.
        layer = parts[std::min(pick, parts.size() - 1)];
    }
    node->m_layerName = layer;

    node->p_SetTranslate(json->p_GetFloat("x", 0.0f), json->p_GetFloat("y", 0.0f));
    node->p_SetRotate(json->p_GetFloat("rot", 0.0f));
    // This comes after the factory, so p_Init6 has already copied a polygon's points using the
    // scale of the new node and not this value.
    node->p_SetScale(json->p_GetFloat("scale", 1.0f));
    // A node without colour keys comes out black and, by the default alpha below, opaque.
    node->m_color->p_Set15(json->p_GetFloat("r", 0.0f), json->p_GetFloat("g", 0.0f), json->p_GetFloat("b", 0.0f));
    node->m_color->m_alpha = json->p_GetFloat("a", 1.0f);

    if (Ref<c_JsonArray> behav = json->p_GetArray("behav")) {
        // The names are not checked against the known kinds here; surplus names are cut from the
        // end of the list.
        const int32_t n = std::min(behav->p_Length(), bb_spritejson_MaxBehaviors);
        if (behav->p_Length() > n) bb_printlog_PrintError(true, "too many sprite behaviours; the rest are left out");
        node->m_loadedBehaviorNames.clear();
        for (int32_t i = 0; i < n; ++i) node->m_loadedBehaviorNames.push_back(behav->p_GetString(i, ""));
    }

    Ref<c_JsonArray> children = json->p_GetArray("children");
    if (!children) children = json->p_GetArray("cld");
    if (children && children->p_Length() > 0) {
        // Tested before going down a level, which bounds the recursion however deeply the data
        // nests. The node itself is kept; only its children are dropped.
        if (depth >= bb_spritejson_MaxDepth) {
            bb_printlog_PrintError(true, "sprite data nests deeper than " + bb_text_FromInt(bb_spritejson_MaxDepth) +
                                             " levels; deeper children left out");
        } else {
            // Children are read without a body, so a "fixid" inside a nested child is not looked
            // up.
            for (const Ref<c_ZelSprite>& child :
                 readArray(children, nullptr, depth + 1, bb_spritejson_MaxChildren, budget)) {
                node->p_AddChild4(child);
            }
        }
    }
    return node;
}

std::vector<float> readFloats(const Ref<c_JsonArray>& array) {
    std::vector<float> out;
    if (!array) return out;
    out.reserve(static_cast<size_t>(array->p_Length()));
    for (int32_t i = 0; i < array->p_Length(); ++i) out.push_back(array->p_GetFloat(i, 0.0f));
    return out;
}

std::vector<int32_t> readInts(const Ref<c_JsonArray>& array) {
    std::vector<int32_t> out;
    if (!array) return out;
    out.reserve(static_cast<size_t>(array->p_Length()));
    // Indices are read as floats and truncated, so 2.0 and 2.7 both give 2. Whether an index names
    // a vertex is checked later, in p_Init6.
    for (int32_t i = 0; i < array->p_Length(); ++i) out.push_back(bb_maths_Trunc(array->p_GetFloat(i, 0.0f)));
    return out;
}

// Saves m_points, not m_drawPoints, as one flat list x0, y0, x1, y1 and so on, which is the layout
// p_Init6 takes back.
void writePolygon(const c_PolySprite& s, c_JsonObject& json) {
    auto verts = c_JsonArray::m_new(static_cast<int32_t>(s.m_points.size()));
    for (size_t i = 0; i < s.m_points.size(); ++i)
        verts->p_SetFloat(static_cast<int32_t>(i), bb_spritejson_Round(s.m_points[i]));
    auto indices = c_JsonArray::m_new(static_cast<int32_t>(s.m_indices.size()));
    for (size_t i = 0; i < s.m_indices.size(); ++i) indices->p_SetInt(static_cast<int32_t>(i), s.m_indices[i]);
    json.p_Set("verts", verts);
    json.p_Set("indices", indices);
}

}  // namespace

float bb_spritejson_Round(float v) { return bb_maths_Roundf(v, 4); }

// ---------------------------------------------------------------- tree

Ref<c_JsonObject> c_ZelSprite::m_SpriteToJson(const Ref<c_ZelSprite>& sprite) {
    if (!sprite) return nullptr;
    return writeNode(sprite, 0);
}

// Null entries are logged and skipped, so the array can be shorter than the stack.
Ref<c_JsonArray> c_ZelSprite::m_StackToJsonArray(const std::vector<Ref<c_ZelSprite>>& stack) {
    auto array = c_JsonArray::m_new();
    for (const Ref<c_ZelSprite>& sprite : stack) {
        if (!sprite) {
            hostPrint("ERROR : trying to save null sprite");
            continue;
        }
        array->p_Push(writeNode(sprite, 0));
    }
    return array;
}

Ref<c_ZelSprite> c_ZelSprite::m_JsonToSprite(const Ref<c_JsonObject>& json, b2Body* body) {
    ReadBudget budget;
    return readNode(json, body, 0, budget);
}

std::vector<Ref<c_ZelSprite>> c_ZelSprite::m_JsonArrayToSpriteStack(const Ref<c_JsonArray>& array, b2Body* body) {
    ReadBudget budget;
    // The list may be as long as the whole node budget, but its entries share that budget with
    // their own children.
    return readArray(array, body, 0, bb_spritejson_MaxNodes, budget);
}

// Joins a list into one tree: the first entry that can be read becomes the parent of the rest. The
// limit has one extra place for that parent, so 4097 entries give a parent with 4096 added
// children. Unlike children nested in "cld", these were read with the body and may follow its
// fixtures.
Ref<c_ZelSprite> c_ZelSprite::m_JsonArrayToSprite(const Ref<c_JsonArray>& array, b2Body* body) {
    ReadBudget budget;
    std::vector<Ref<c_ZelSprite>> nodes = readArray(array, body, 0, bb_spritejson_MaxChildren + 1, budget);
    if (nodes.empty()) return nullptr;
    for (size_t i = 1; i < nodes.size(); ++i) nodes[0]->p_AddChild4(nodes[i]);
    return nodes[0];
}

// ---------------------------------------------------------------- kinds

void c_PolySprite::p_AddPropertiesToJson(c_JsonObject& json) { writePolygon(*this, json); }

Ref<c_ZelSprite> c_PolySprite::m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture) {
    // With a fixture found, the shape comes from the fixture, and "verts" and "indices" are not
    // read.
    if (fixture) {
        auto sprite = c_FixturePolySprite::m_new();
        sprite->p_InitFixture(fixture);
        return sprite;
    }
    auto sprite = c_PolySprite::m_new();
    // Only a message: the sprite is still made and keeps its place in the tree. If just "indices"
    // is missing, the outline is loaded and gives the node its size.
    if (!json->p_GetArray("verts") || !json->p_GetArray("indices")) {
        bb_printlog_PrintError(true, "polygon sprite without \"verts\" or \"indices\"; it draws nothing");
    }
    sprite->p_Init6(readFloats(json->p_GetArray("verts")), readInts(json->p_GetArray("indices")));
    return sprite;
}

void c_CircleSprite::p_AddPropertiesToJson(c_JsonObject& json) { setRounded(json, "rad", m_radius); }

Ref<c_ZelSprite> c_CircleSprite::m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture) {
    // As with polygons, a fixture takes precedence and "rad" is then ignored.
    if (fixture) {
        auto sprite = c_FixtureCircleSprite::m_new();
        sprite->p_InitFixture(fixture);
        return sprite;
    }
    auto sprite = c_CircleSprite::m_new();
    sprite->m_radius = json->p_GetFloat("rad", 0.0f);
    // The size is the full diameter: a "rad" of 1.5 gives 3 by 3.
    sprite->m_size->p_Set11(2.0f * sprite->m_radius, 2.0f * sprite->m_radius);
    return sprite;
}

void c_LineSprite::p_AddPropertiesToJson(c_JsonObject& json) {
    setRounded(json, "x1", m_pointA->p_x());
    setRounded(json, "y1", m_pointA->p_y());
    setRounded(json, "x2", m_pointB->p_x());
    setRounded(json, "y2", m_pointB->p_y());
    setRounded(json, "thick", m_thickness);
    json.p_SetInt("linetype", m_lineType);
}

Ref<c_ZelSprite> c_LineSprite::m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture) {
    (void)fixture;
    auto sprite = c_LineSprite::m_new();
    sprite->m_thickness = json->p_GetFloat("thick", 0.0f);
    sprite->p_SetPoints(c_Vector2::m_new2(json->p_GetFloat("x1", 0.0f), json->p_GetFloat("y1", 0.0f)),
                        c_Vector2::m_new2(json->p_GetFloat("x2", 0.0f), json->p_GetFloat("y2", 0.0f)));
    sprite->m_lineType = json->p_GetInt("linetype", 0);
    return sprite;
}

void c_GraphicSprite::p_AddPropertiesToJson(c_JsonObject& json) { json.p_SetString("gfx", m_graphicName); }

Ref<c_ZelSprite> c_GraphicSprite::m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture) {
    (void)fixture;
    // Made blank first, so that a refused name still leaves a valid image node that draws nothing
    // but keeps its position and children.
    auto sprite = c_GraphicSprite::m_new("", nullptr);
    const std::string name = json->p_GetString("gfx", "");
    if (nameIsSafe("mardovan://data", name)) sprite->p_Init5(name, nullptr);
    return sprite;
}

void c_TextSprite::p_AddPropertiesToJson(c_JsonObject& json) {
    json.p_SetString("txt", m_text);
    json.p_SetString("fnt", m_fontName);
    if (!m_centered) json.p_SetBool("centered", false);
}

Ref<c_ZelSprite> c_TextSprite::m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture) {
    (void)fixture;
    auto sprite = c_TextSprite::m_new();
    std::string font = json->p_GetString("fnt", "");
    // A refused font becomes no font, and the text is then measured and drawn with the built-in
    // text functions.
    if (!nameIsSafe("gfx/fonts", font)) font.clear();
    sprite->p_Init12(json->p_GetString("txt", ""), font);
    sprite->m_centered = json->p_GetBool("centered", true);
    return sprite;
}

void c_FixturePolySprite::p_AddPropertiesToJson(c_JsonObject& json) {
    // A polygon that lost its fixture is saved with its outline instead.
    if (m_fixture) {
        json.p_SetInt("fixid", p_FixtureIndex());
    } else {
        writePolygon(*this, json);
    }
}

void c_FixtureCircleSprite::p_AddPropertiesToJson(c_JsonObject& json) {
    // Written even when a fixture is set, so the circle can be rebuilt from its radius if it is
    // read without a body.
    setRounded(json, "rad", m_radius);
    // The circle's own place in the list, not a fixed 0: on a body with more
    // than one fixture, 0 would bind the reloaded circle to another fixture.
    if (m_fixture) json.p_SetInt("fixid", p_FixtureIndex());
}
