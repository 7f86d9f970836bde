// A branch is one rigid body part of a creature: a physics body, its place in
// the creature's tree (parent and children), the limb it belongs to, an
// optional organ, and the physical properties its fixtures get.
//
// The body's user data is the branch (a plain pointer; the creature's list
// owns the branch) until the branch is destroyed.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/object.h"
#include "core/prioritylist.h"
#include "geom/timer.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"
#include "scene2d/polygon.h"

class c_Organ;
class c_Creature;
class c_Limb;
class c_MuscleMark;
class c_ZelSprite;
class c_DrawLayer;
class c_ZelLight;
class c_JsonArray;

// Shape kinds of a branch.
constexpr int32_t k_SHAPE_CIRCLE = 0;
constexpr int32_t k_SHAPE_POLYGON = 2;

class c_Branch : public c_Object {
public:
    b2Body* m_body = nullptr;
    bool m_destroyed = false;
    Ref<c_Organ> m_organ;
    c_Branch* m_parent = nullptr;  // the creature's list owns every branch
    std::vector<c_Branch*> m_children;
    b2World* m_world = nullptr;
    bool m_killed = false;
    bool m_decomposing = false;
    int32_t m_health = 0;
    int32_t m_shape = k_SHAPE_CIRCLE;
    std::optional<b2Filter> m_filter;
    float m_colorR = 0.79f, m_colorG = 0.75f, m_colorB = 0.66f, m_colorA = 1.0f;
    float m_density = 0.05f;
    float m_friction = 0.2f;
    float m_restitution = 0.6f;
    float m_drag = 1.0f;
    int32_t m_maxHealth = 5;
    int32_t m_tag = 0;
    Ref<c_Polygon> m_hull;
    std::unique_ptr<b2PolygonShape> m_hullShape;
    c_Creature* m_creature = nullptr;
    float m_parentAngleAtBake = 0.0f;
    Ref<c_Vector2> m_offsetToParent = c_Vector2::m_new2(0.0f, 0.0f);
    float m_bakedAngle = 0.0f;
    uint32_t m_dragEdgeSkipMask = 0;
    bool m_isLimbBase = false;
    Ref<c_Limb> m_limb;
    Ref<c_Vector2> m_limbOffset = c_Vector2::m_new2(0.0f, 0.0f);
    float m_limbAngle = 0.0f;
    float m_buoyancy = 0.0f;
    bool m_attachable = true;
    bool m_invulnerable = false;
    bool m_invisible = false;
    std::vector<Ref<c_MuscleMark>> m_muscleMarks;
    // The body index of this part in its creature's saved file (the file
    // it was read from, or written as by c_CreatureFile::m_RecordSaved).
    int32_t m_fileBodyIndex = 0;
    int32_t m_depth = 0;

    // Physics of the coming step.
    b2Vec2 m_waterFlow{0.0f, 0.0f};
    std::vector<b2Vec2> m_pendingForces;
    float m_area = 0.0f;
    float m_calories = 0.0f;
    bool m_acceptsLimbs = true;
    std::vector<Ref<c_ZelSprite>> m_bodySprites;  // follow the body's fixtures
    Ref<c_Timer> m_decomposeTimer;
    // Lights the part carries (from its limb drawing); offsets relative to
    // the body, unrotated.
    std::vector<Ref<c_ZelLight>> m_lights;
    // Decoration sprites ("spr") of the part as the creature file holds
    // them, kept until parts draw them themselves.
    Ref<c_JsonArray> m_spriteJson;

    ~c_Branch() override;
    // A body-less polygon branch (its body comes later, or never for a
    // branch that only carries an organ).
    static Ref<c_Branch> m_new();

    virtual void p_MakeBody(b2World* world) = 0;
    virtual float p_ComputeArea() = 0;

    void p_OnCreate();
    void p_ResetPhysicalProperties();
    // With updateHull, the parts joined that have a drag hull (this one,
    // and the parent p_SetParent2 adds it to) mark the hull edges their
    // neighbours now cover (p_UpdateHullEdgesToSkip); a part without one
    // takes drag on every piece and has none to mark.
    void p_SetParent2(c_Branch* parent, bool updateHull);
    void p_AddChild5(c_Branch* child, bool updateHull);
    void p_RemoveChild(c_Branch* child);
    void p_BakePosition();
    std::vector<c_Branch*> p_GetAllChildren(const std::vector<c_Branch*>& candidates, bool includeSelf,
                                            bool stopAtLimbBases);
    c_Branch* p_GetLimbBaseBranch();
    std::vector<c_Branch*> p_GetLimbBranchList(const std::vector<c_Branch*>& candidates);
    static std::vector<c_Branch*> m_SortBranchList(const std::vector<c_Branch*>& branches);

    virtual Ref<c_Vector2> p_GetSize() const;
    bool p_PositionIsWithin(const b2Vec2& point, bool flag) const;
    Ref<c_Vector2> p_GetPosition() const;
    float p_GetAngle() const;
    bool p_IsAlive() const;
    void p_SkipDragEdge(int32_t n);
    void p_SetPosition3(const b2Vec2& position);
    void p_SetAngle(float degrees);
    // The limb offset at the given angle in degrees.
    b2Vec2 p_GetLimbOffset(float degrees) const;
    // Sets the body's collision filter (and the stored one).
    void p_SetFilter(const b2Filter& filter);
    // The hull's physics shape, or none when the hull makes no shape.
    void p_SetConvexHullShape();
    // Whether the corners make a convex physics shape (a fixture of the part
    // or its hull): three to eight finite corners enclosing more than a
    // sliver of area; the shape is set when they do. The physics itself
    // would quietly take a box for a degenerate outline.
    static bool m_ConvexShape(const t_Vector2List& corners, b2PolygonShape& shape);
    // Marks the hull edges covered by an overlapping parent or child, so the
    // water does not push where parts meet.
    void p_UpdateHullEdgesToSkip();
    // The closest point of the outline to point, with the outline at origin
    // (the body's position when null) turned by angleDegrees (0: the body's
    // own angle); null without vertices.
    virtual Ref<c_Vector2> p_GetClosestEdgePoint(const c_Vector2& point, const c_Vector2* origin,
                                                 float angleDegrees) const;
    b2Vec2 p_GetLimbOffset2() const { return p_GetLimbOffset(p_GetAngle()); }
    static b2Vec2 m_GetOffsetAtAngle(float x, float y, float degrees);
    // True when the colour's red, green or blue differ (and are taken).
    bool p_SetColor5(const c_ZelColor& colour);
    void p_AddMuscleMark(const c_Vector2& local);
    // Rebuilds the body sprites from the fixtures, in the part's colour.
    void p_MakeBodySprites();
    // The first step of p_MakeBody: keeps the world and makes the dynamic
    // body that points back at this branch; false without a world.
    bool p_CreateDynamicBody(b2World* world);
    // Adds a fixture of the shape with the branch's material and filter.
    void p_AddFixture(const b2Shape& shape);
    // Draws the body sprites (unless invisible) on a world layer.
    void p_Draw4(const Ref<c_DrawLayer>& layer);
    // Per frame: muscle marks, lights (pulsing; dead ones dropped) and the
    // depth in the tree.
    void p_Update();
    // Draws the lights at the body's place and angle, at the creature's
    // size; a white light is drawn in a hue that cycles with time and depth.
    void p_DrawLights(const Ref<c_DrawLayer>& layer);
    void p_StartDecomposing();
    void p_TakeDamage(int32_t amount);
    c_Branch* p_GetRootBranch();
    void p_Destroy();
};

class c_BranchRound : public c_Branch {
public:
    float m_radius = 1.0f;
    static Ref<c_BranchRound> m_Create(b2World* world, const b2Vec2& position, float radius);
    void p_MakeBody(b2World* world) override;
    float p_ComputeArea() override;
    Ref<c_Vector2> p_GetSize() const override;
    Ref<c_Vector2> p_GetClosestEdgePoint(const c_Vector2& point, const c_Vector2* origin,
                                         float angleDegrees) const override;
};

class c_BranchPoly : public c_Branch {
public:
    std::vector<Ref<c_Polygon>> m_polygons;

    static Ref<c_BranchPoly> m_Create(b2World* world, const b2Vec2& position, float angleDegrees,
                                      const std::vector<Ref<c_Polygon>>& polygons, const b2Filter* filter,
                                      const c_ZelColor* colour);
    void p_MakeBody(b2World* world) override;
    float p_ComputeArea() override;
    Ref<c_Vector2> p_GetSize() const override;
};

bool bb_physicsutilities_DoBodiesOverlap(const b2Body* a, const b2Body* b);
b2Vec2 bb_physicsutilities_RotateLocalPosition(const b2Body* body, const b2Vec2& local);
b2Vec2 bb_physicsutilities_GetWorldPosition(const b2Body* body, const b2Vec2& local);

// Angle in degrees wrapped into [0, 360).
float bb_branches_Wrap360(float degrees);

// Places a branch list (one tree, parents first) at a position and angle from
// the offsets baked into the branches.
void bb_branches_SetPostionAndAngleOfBranchList(const std::vector<c_Branch*>& branches, const c_Vector2* position,
                                                float angleDegrees);
