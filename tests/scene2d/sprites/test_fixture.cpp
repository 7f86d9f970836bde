// Sprites following a real Box2D world: fixture outlines under body
// rotation, joint spans, the body builder, "fixid" in the JSON form, and
// sprites that outlive the fixtures and joints they followed.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <memory>

#include "core/angles.h"
#include "core/json.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/sprite.h"
#include "sprite_util.h"

using namespace vt_test;

namespace {

class FixtureSprites : public ::testing::Test {
protected:
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));

    void SetUp() override { SetClock(1000); }

    b2Body* Body(float x, float y, float angle) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        def.angle = angle;
        return world->CreateBody(&def);
    }
    static b2Fixture* Box(b2Body* body, float hw, float hh, b2Vec2 centre = b2Vec2(0, 0)) {
        b2PolygonShape shape;
        shape.SetAsBox(hw, hh, centre, 0.0f);
        return body->CreateFixture(&shape, 1.0f);
    }
    static b2Fixture* Circle(b2Body* body, float r) {
        b2CircleShape shape;
        shape.m_radius = r;
        return body->CreateFixture(&shape, 1.0f);
    }
};

}  // namespace

TEST_F(FixtureSprites, PolygonFollowsARotatedBodyAndCoincidesWithItsFixture) {
    b2Body* body = Body(100, 50, b2_pi / 2);
    b2Fixture* f = Box(body, 20, 5, b2Vec2(10, 0));
    auto sprite = c_FixturePolySprite::m_new();
    sprite->p_InitFixture(f);
    EXPECT_TRUE(sprite->m_followsFixture);
    EXPECT_NEAR(sprite->p_angle(), -90.0f, 1e-3f);
    EXPECT_EQ(sprite->p_x(), 100.0f);
    EXPECT_EQ(sprite->p_y(), 50.0f);
    EXPECT_EQ(sprite->p_VertexCount(), 4);

    auto layer = LoneLayer();
    sprite->p_Draw6(layer, true);
    auto v = Recorded(*layer);
    ASSERT_EQ(v.size(), 6u);
    const auto* shape = static_cast<const b2PolygonShape*>(f->GetShape());
    for (const Vtx& p : v) {
        bool onACorner = false;
        for (int i = 0; i < shape->m_count; ++i) {
            const b2Vec2 w = body->GetWorldPoint(shape->m_vertices[i]);
            onACorner = onACorner || (Near(p.x, w.x, 1e-2f) && Near(p.y, w.y, 1e-2f));
        }
        EXPECT_TRUE(onACorner) << p.x << ", " << p.y;
    }

    // The body moves on: the sprite follows at its next update, with the
    // outline it was built with even when the shape later changes.
    body->SetTransform(b2Vec2(-5, 7), -b2_pi / 4);
    static_cast<b2PolygonShape*>(f->GetShape())->SetAsBox(1, 1);
    SetClock(1016);
    sprite->p_Update();
    EXPECT_NEAR(sprite->p_angle(), 45.0f, 1e-3f);
    EXPECT_EQ(sprite->p_x(), -5.0f);
    EXPECT_EQ(sprite->m_size->p_x(), 40.0f);
}

TEST_F(FixtureSprites, CircleFollowsItsBodyAndWrongShapesAreReported) {
    b2Body* body = Body(3, 4, 0.5f);
    b2Fixture* round = Circle(body, 2.5f);
    b2Fixture* box = Box(body, 1, 1);

    auto circle = c_FixtureCircleSprite::m_new();
    circle->p_InitFixture(round);
    EXPECT_EQ(circle->m_radius, 2.5f);
    EXPECT_EQ(circle->p_x(), 3.0f);
    EXPECT_NEAR(circle->p_angle(), -0.5f / bb_angles_D2R, 1e-3f);

    testing::internal::CaptureStdout();
    auto wrongCircle = c_FixtureCircleSprite::m_new();
    wrongCircle->p_InitFixture(box);
    auto wrongPoly = c_FixturePolySprite::m_new();
    wrongPoly->p_InitFixture(round);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Gave incorrect fixture type to fixturecirclesprite\n"
              "Gave incorrect fixture type to fixturepolysprite\n");
    EXPECT_FALSE(wrongCircle->m_fixture);
    EXPECT_EQ(wrongCircle->m_radius, 1.0f);
    EXPECT_FALSE(wrongPoly->m_fixture);
    EXPECT_EQ(wrongPoly->p_VertexCount(), 0);
    auto layer = LoneLayer();
    wrongPoly->p_Draw6(layer, true);
    EXPECT_EQ(layer->p_VertexCount(), 0);
}

TEST_F(FixtureSprites, BuilderGivesOneSpritePerFixtureInListOrder) {
    b2Body* body = Body(0, 0, 0);
    Box(body, 1, 1);
    b2Fixture* last = Circle(body, 1);  // Box2D puts the newest fixture at the head
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(1, 0));
    body->CreateFixture(&edge, 0.0f);

    auto stack = bb_box2dsprites_MakeSpriteStackFromBody(body);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_FALSE(stack[0]) << "an edge gives a gap";
    auto circle = std::dynamic_pointer_cast<c_FixtureCircleSprite>(stack[1]);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->m_fixture, last);
    EXPECT_TRUE(std::dynamic_pointer_cast<c_FixturePolySprite>(stack[2]));
    EXPECT_TRUE(bb_box2dsprites_MakeSpriteStackFromBody(nullptr).empty());
}

TEST_F(FixtureSprites, JointSpritesSpanTheAnchorsAsTheyMove) {
    b2Body* a = Body(0, 0, 0);
    b2Body* b = Body(10, 0, 0);
    Box(a, 1, 1);
    Box(b, 1, 1);
    b2DistanceJointDef def;
    def.Initialize(a, b, b2Vec2(1, 0), b2Vec2(9, 0));
    b2Joint* joint = world->CreateJoint(&def);

    auto line = c_JointSprite::m_new();
    line->p_InitJoint(joint);
    line->m_thickness = 2;
    EXPECT_EQ(line->m_pointA->p_x(), 1.0f);
    EXPECT_EQ(line->m_pointB->p_x(), 9.0f);

    b->SetTransform(b2Vec2(10, 20), 0);
    SetClock(1016);
    auto layer = LoneLayer();
    line->p_Draw6(layer, true);
    EXPECT_EQ(line->m_pointB->p_y(), 20.0f);
    auto v = Recorded(*layer);
    ASSERT_EQ(v.size(), 6u);
    float maxY = 0;
    for (const Vtx& p : v) maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 20.0f, 1.0f);

    // Saved as a plain line with its current ends.
    auto json = c_ZelSprite::m_SpriteToJson(line);
    EXPECT_EQ(json->p_GetInt("type"), 2);
    EXPECT_EQ(json->p_GetFloat("y2"), 20.0f);
    auto back = c_ZelSprite::m_JsonToSprite(json, nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<c_JointSprite>(back));
}

TEST_F(FixtureSprites, FixidNamesTheFixtureInTheBodysList) {
    b2Body* body = Body(1, 2, 0);
    b2Fixture* third = Box(body, 1, 2);
    Box(body, 3, 3);
    b2Fixture* head = Circle(body, 4);

    auto poly = c_FixturePolySprite::m_new();
    poly->p_InitFixture(third);
    auto json = c_ZelSprite::m_SpriteToJson(poly);
    EXPECT_EQ(json->p_GetInt("fixid", -1), 2);
    EXPECT_FALSE(json->p_Contains("verts"));
    auto back = std::dynamic_pointer_cast<c_FixturePolySprite>(c_ZelSprite::m_JsonToSprite(json, body));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_fixture, third);

    auto circle = c_FixtureCircleSprite::m_new();
    circle->p_InitFixture(head);
    auto cjson = c_ZelSprite::m_SpriteToJson(circle);
    EXPECT_EQ(cjson->p_GetInt("fixid", -1), 0);
    EXPECT_EQ(cjson->p_GetFloat("rad"), 4.0f);
    EXPECT_EQ(cjson->p_GetInt("type"), 1);
    auto plain = c_ZelSprite::m_JsonToSprite(cjson, nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<c_FixtureCircleSprite>(plain));
    EXPECT_EQ(std::static_pointer_cast<c_CircleSprite>(plain)->m_radius, 4.0f);

    // A fixid past the list or negative gives a node that follows nothing.
    for (const char* text : {R"({"type":1,"rad":2,"fixid":7})", R"({"type":1,"rad":2,"fixid":-1})"}) {
        auto s = c_ZelSprite::m_JsonToSprite(bb_json_ParseObject(text), body);
        EXPECT_FALSE(std::dynamic_pointer_cast<c_FixtureCircleSprite>(s)) << text;
        EXPECT_EQ(std::static_pointer_cast<c_CircleSprite>(s)->m_radius, 2.0f);
    }
}

TEST_F(FixtureSprites, CircleOnALaterFixtureWritesItsOwnIndexAndReloadsOntoIt) {
    // Box2D puts each new fixture at the head of the list: the circle made
    // first ends up last, behind two boxes. A fixed "fixid" of 0 would bind
    // the reloaded circle to the head box, the wrong fixture of the wrong kind.
    b2Body* body = Body(2, 3, 0);
    b2Fixture* circleFixture = Circle(body, 1.5f);
    Box(body, 1, 1);
    Box(body, 2, 2);

    auto circle = c_FixtureCircleSprite::m_new();
    circle->p_InitFixture(circleFixture);
    auto json = c_ZelSprite::m_SpriteToJson(circle);
    EXPECT_EQ(json->p_GetInt("fixid", -1), 2);
    EXPECT_EQ(json->p_GetFloat("rad"), 1.5f);

    testing::internal::CaptureStdout();
    auto back = std::dynamic_pointer_cast<c_FixtureCircleSprite>(c_ZelSprite::m_JsonToSprite(json, body));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_fixture, circleFixture);
    EXPECT_EQ(out.find("incorrect fixture type"), std::string::npos) << out;
}

TEST_F(FixtureSprites, ForgottenFixturesAndJointsAreNeverReadAgain) {
    b2Body* body = Body(5, 5, 0);
    b2Body* other = Body(9, 5, 0);
    b2Fixture* box = Box(body, 1, 1);
    b2Fixture* round = Circle(other, 1);
    b2DistanceJointDef def;
    def.Initialize(body, other, b2Vec2(5, 5), b2Vec2(9, 5));
    b2Joint* joint = world->CreateJoint(&def);

    auto poly = c_FixturePolySprite::m_new();
    poly->p_InitFixture(box);
    auto circle = c_FixtureCircleSprite::m_new();
    circle->p_InitFixture(round);
    auto line = c_JointSprite::m_new();
    line->p_InitJoint(joint);
    {
        // A sprite dropped before its fixture unregisters itself.
        auto gone = c_FixturePolySprite::m_new();
        gone->p_InitFixture(box);
    }

    // The owner destroys a fixture explicitly and says so first.
    bb_box2dsprites_ForgetFixture(box);
    body->DestroyFixture(box);
    EXPECT_FALSE(poly->m_fixture);

    // Box2D destroys the other body's fixtures and the joint itself; the
    // listener passes the word on.
    c_SpriteDestructionListener listener;
    world->SetDestructionListener(&listener);
    world->DestroyBody(other);
    EXPECT_FALSE(circle->m_fixture);
    EXPECT_FALSE(line->m_joint);

    // Drawing afterwards uses the last copied geometry only.
    SetClock(2000);
    auto layer = LoneLayer();
    for (const Ref<c_ZelSprite>& s : std::vector<Ref<c_ZelSprite>>{poly, circle, line}) s->p_Draw6(layer, true);
    EXPECT_EQ(poly->p_x(), 5.0f);
    EXPECT_EQ(circle->m_radius, 1.0f);
    EXPECT_EQ(line->m_pointB->p_x(), 9.0f);
    // A saved polygon that lost its fixture keeps its outline.
    EXPECT_TRUE(c_ZelSprite::m_SpriteToJson(poly)->p_Contains("verts"));

    // Forgetting a whole world before deleting it.
    b2Body* last = Body(0, 0, 0);
    auto lastSprite = c_FixtureCircleSprite::m_new();
    lastSprite->p_InitFixture(Circle(last, 3));
    bb_box2dsprites_ForgetWorld(world.get());
    world->SetDestructionListener(nullptr);
    world.reset();
    lastSprite->p_Update();
    EXPECT_FALSE(lastSprite->m_fixture);
}
