// The retained sprite tree. Every body part, wall, tile, beacon, icon and
// particle the game shows is a tree of c_ZelSprite nodes: a kind (polygon,
// circle, line, image, text; see spritekinds.h and fixturesprite.h), a local
// transform, children drawn relative to it, a colour with an optional tint, a
// blend mode, the layer it draws into and a list of attached behaviours
// (spritebehavior.h).
//
// Owners keep the roots in their own lists and call p_Draw6 on each root once
// per rendered frame. A node then advances its behaviours (once per frame
// clock tick, however often it is drawn), pushes its transform onto the
// layer's matrix stack, skips itself when it is a root lying off screen,
// draws its kind and then its children.
//
// Nodes draw into draw layers (c_DrawLayer). The on-screen test and the
// camera scale of text come from the layer's canvas; a lone layer that
// belongs to no canvas culls nothing and has a camera scale of 1.
//
// The JSON form of a tree (m_SpriteToJson, m_JsonToSprite, ...) is in
// spritejson.cpp; spritejson.h documents it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"

class b2Body;
class b2Fixture;
class c_DrawLayer;
class c_JsonArray;
class c_JsonObject;
class c_SpriteBehavior;

class c_ZelSprite : public c_Object {
public:
    // Kind numbers of m_type.
    static constexpr int32_t m_POLY = 0;
    static constexpr int32_t m_CIRCLE = 1;
    static constexpr int32_t m_LINE = 2;
    static constexpr int32_t m_GRAPHIC = 3;
    static constexpr int32_t m_TEXT = 4;

    int32_t m_type = 0;
    // Extent of the drawing in local units, set by the kind; also the
    // culling margin.
    Ref<c_Vector2> m_size = bb_New<c_Vector2>();
    // x, y, rotation in degrees, uniform scale.
    std::array<float, 4> m_transform = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<Ref<c_ZelSprite>> m_children;
    // The layer the owner should draw the node into (the JSON "layer").
    std::string m_layerName;
    Ref<c_ZelColor> m_color = c_ZelColor::m_new4();
    // Set by p_AddChild4; a node with a parent is never culled.
    WeakRef<c_ZelSprite> m_parent;
    int32_t m_blend = 1;
    // Mixed into m_color when drawing; its alpha is the weight (0 = none).
    Ref<c_ZelColor> m_tint = c_ZelColor::m_new(1.0f, 1.0f, 1.0f, 0.0f);
    // The layer the node last drew into.
    WeakRef<c_DrawLayer> m_layer;
    std::vector<Ref<c_SpriteBehavior>> m_behaviors;
    int32_t m_lastUpdateTime = 0;
    std::vector<Ref<c_SpriteBehavior>> m_finishedBehaviors;
    Ref<c_Vector2> m_offset = bb_New<c_Vector2>();
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_alwaysDraw = false;
    Ref<c_Vector2> m_testPoint = bb_New<c_Vector2>();
    bool m_childrenShareLayer = false;
    bool m_highlighted = false;
    bool m_followsFixture = false;
    // Behaviour names read from JSON, made into behaviours by the owner
    // (c_CustomSpriteBehavior::m_CreateFromLoadedList).
    std::vector<std::string> m_loadedBehaviorNames;
    // A tag for owners; the node never reads it.
    int32_t m_groupId = 0;
    bool m_removed = false;

    c_ZelSprite() = default;
    ~c_ZelSprite() override;

    // The node base is abstract: a bare node is an empty polygon.
    static Ref<c_ZelSprite> m_new();

    float p_x() const { return m_transform[0]; }
    float p_y() const { return m_transform[1]; }
    float p_angle() const { return m_transform[2]; }
    float p_scale() const { return m_transform[3]; }
    void p_SetTranslate(float x, float y);
    void p_SetTranslate2(const c_Vector2& v);
    void p_SetRotate(float deg);
    void p_SetScale(float s);
    void p_Translate(float dx, float dy);
    void p_Rotate(float ddeg);
    void p_Scale2(float f);
    Ref<c_Vector2> p_GetPosition() const;

    // Appends the child unless that very object is already a child; sets its
    // parent either way. Refused (logged) when the child is this node or one
    // of its ancestors, which would make the tree a cycle.
    void p_AddChild4(const Ref<c_ZelSprite>& child);
    std::vector<Ref<c_ZelSprite>> p_SelfAndChildList();

    void p_SetBehavior(const Ref<c_SpriteBehavior>& behavior);
    Ref<c_SpriteBehavior> p_AddBehavior(const Ref<c_SpriteBehavior>& behavior);
    void p_RemoveBehavior(const std::string& name);
    void p_Die() { m_removed = true; }

    // layer may be null to reuse the remembered one.
    void p_Draw6(const Ref<c_DrawLayer>& layer, bool drawChildren);
    void p_DrawChildren(const Ref<c_DrawLayer>& layer);
    void p_ApplyColorToLayer(c_DrawLayer& layer) const;

    virtual void p_Update();
    virtual bool p_IsOnscreen4(const Ref<c_DrawLayer>& layer, bool local);
    virtual void p_DrawSprite(const Ref<c_DrawLayer>& layer) = 0;
    virtual void p_AddPropertiesToJson(c_JsonObject& json) = 0;

    // JSON form (spritejson.cpp).
    static Ref<c_JsonObject> m_SpriteToJson(const Ref<c_ZelSprite>& sprite);
    static Ref<c_JsonArray> m_StackToJsonArray(const std::vector<Ref<c_ZelSprite>>& stack);
    static Ref<c_ZelSprite> m_JsonToSprite(const Ref<c_JsonObject>& json, b2Body* body);
    static std::vector<Ref<c_ZelSprite>> m_JsonArrayToSpriteStack(const Ref<c_JsonArray>& array, b2Body* body);
    static Ref<c_ZelSprite> m_JsonArrayToSprite(const Ref<c_JsonArray>& array, b2Body* body);

private:
    void p_DetachBehavior(const Ref<c_SpriteBehavior>& behavior);
};

// The on-screen test of the layer's canvas for a point in the layer's
// current drawing coordinates, margin in those units; true on a layer that
// belongs to no canvas.
bool bb_sprite_IsOnscreen(const Ref<c_DrawLayer>& layer, const c_Vector2& point, float margin);
// The camera's total scale of the layer (1 on a layer without a canvas).
float bb_sprite_LayerTotalScale(const Ref<c_DrawLayer>& layer);
