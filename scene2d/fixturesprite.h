// Sprites that follow the physics world: a polygon copying a polygon fixture,
// a circle copying a circle fixture, and a line spanning the two anchors of a
// joint. They copy their physics state before every behaviour update, so the
// ordinary sprite drawing shows a body's outline or a muscle's span. Their
// positions are world coordinates: draw them as roots of a world layer.
//
// A sprite holds a plain pointer to its fixture or joint, which the physics
// world owns and may destroy at any time. So that a sprite never reads a
// destroyed object, whoever destroys fixtures, joints, bodies or the world
// tells the sprites first:
//   - bb_box2dsprites_ForgetFixture / ForgetJoint / ForgetBody /
//     ForgetWorld, called just before the matching Destroy call (ForgetBody
//     also covers the body's fixtures and the joints attached to it, which
//     Box2D destroys with it);
//   - or c_SpriteDestructionListener installed on the world, which Box2D
//     calls for the fixtures and joints it destroys implicitly.
// A sprite whose object is forgotten follows nothing from then on and keeps
// the geometry it last copied.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "scene2d/spritekinds.h"

class c_FixturePolySprite : public c_PolySprite {
public:
    b2Fixture* m_fixture = nullptr;
    bool m_rebuildPoints = true;

    c_FixturePolySprite() = default;
    ~c_FixturePolySprite() override;
    static Ref<c_FixturePolySprite> m_new() { return bb_New<c_FixturePolySprite>(); }

    void p_InitFixture(b2Fixture* fixture);
    // The fixture's polygon shape, or null.
    b2PolygonShape* p_shape() const;
    // The transform of the fixture's body (identity without a fixture).
    b2Transform p_bodyTransform() const;
    // Position of the fixture in its body's fixture list, from the head
    // (0); -1 without a fixture.
    int32_t p_FixtureIndex() const;

    void p_Update() override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
};

class c_FixtureCircleSprite : public c_CircleSprite {
public:
    b2Fixture* m_fixture = nullptr;
    b2CircleShape* m_circleShape = nullptr;
    // The body's transform, read from the body at every update (Box2D keeps
    // it inside the body; a stored pointer to it would be the same thing).
    const b2Transform* m_bodyTransform = nullptr;

    c_FixtureCircleSprite() = default;
    ~c_FixtureCircleSprite() override;
    static Ref<c_FixtureCircleSprite> m_new() { return bb_New<c_FixtureCircleSprite>(); }

    void p_InitFixture(b2Fixture* fixture);
    int32_t p_FixtureIndex() const;

    void p_Update() override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
};

class c_JointSprite : public c_LineSprite {
public:
    b2Joint* m_joint = nullptr;

    c_JointSprite() = default;
    ~c_JointSprite() override;
    static Ref<c_JointSprite> m_new() { return bb_New<c_JointSprite>(); }

    void p_InitJoint(b2Joint* joint);
    void p_Update() override;
};

// One sprite per fixture of the body, from the head of its fixture list: a
// circle sprite for a circle fixture, a polygon sprite for a polygon
// fixture, null for any other shape.
std::vector<Ref<c_ZelSprite>> bb_box2dsprites_MakeSpriteStackFromBody(b2Body* body);

// The fixture n steps from the head of the body's fixture list, or null.
b2Fixture* bb_box2dsprites_FixtureAt(b2Body* body, int32_t n);

// Unbind every sprite from an object about to be destroyed.
void bb_box2dsprites_ForgetFixture(const b2Fixture* fixture);
void bb_box2dsprites_ForgetJoint(const b2Joint* joint);
void bb_box2dsprites_ForgetBody(b2Body* body);
void bb_box2dsprites_ForgetWorld(b2World* world);

// Box2D's notice of fixtures and joints it destroys along with a body.
class c_SpriteDestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override { bb_box2dsprites_ForgetJoint(joint); }
    void SayGoodbye(b2Fixture* fixture) override { bb_box2dsprites_ForgetFixture(fixture); }
};
