// The sprite tree drawn into layers that only record: transforms of children
// relative to their parents, colours with tint, culling of roots only, and
// the once-per-tick behaviour update.
#include <gtest/gtest.h>

#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "sprite_util.h"

using namespace vt_test;

namespace {

// One triangle (0,0), (1,0), (0,1) at the given position.
Ref<c_PolySprite> Triangle(float x = 0, float y = 0) {
    auto s = c_PolySprite::m_new();
    s->p_Init6({0, 0, 1, 0, 0, 1}, {0, 1, 2});
    s->p_SetTranslate(x, y);
    return s;
}

Ref<c_SpriteBehavior> Ephemeral() { return c_CustomSpriteBehavior::m_Create("ephemeral"); }

class SpriteTree : public ::testing::Test {
protected:
    void SetUp() override { SetClock(1000); }
};

}  // namespace

TEST_F(SpriteTree, ChildIsPlacedThroughItsParentsTranslateRotateScale) {
    auto layer = LoneLayer();
    auto root = Triangle(100, 50);
    root->p_SetRotate(90);
    root->p_SetScale(2);
    root->p_AddChild4(Triangle(10, 0));
    root->p_Draw6(layer, true);

    // The draw list's rotation maps (x, y) to (cos a x + sin a y, cos a y - sin a x).
    auto v = Recorded(*layer);
    ASSERT_EQ(v.size(), 6u);
    // The root's own triangle first: (0, 0), (1, 0), (0, 1) turned and doubled.
    const float want[6][2] = {{100, 50}, {100, 48}, {102, 50}, {100, 30}, {100, 28}, {102, 30}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Near(v[i].x, want[i][0]) && Near(v[i].y, want[i][1]))
            << "vertex " << i << " at " << v[i].x << ", " << v[i].y;
    }
    // The matrix stack is balanced: a second root lands at its own position.
    Triangle(5, 5)->p_Draw6(layer, true);
    auto after = Recorded(*layer);
    EXPECT_TRUE(Near(after[6].x, 5) && Near(after[6].y, 5));
}

TEST_F(SpriteTree, FlipsMirrorTheDrawingAndOffsetMovesIt) {
    auto layer = LoneLayer();
    auto s = Triangle(10, 10);
    s->m_flipX = true;
    s->m_flipY = true;
    s->m_offset->p_Set11(1, 2);
    s->p_Draw6(layer, true);
    auto v = Recorded(*layer);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Near(v[1].x, 10) && Near(v[1].y, 12));  // (1, 0) -> (-1, 0) + (11, 12)
    EXPECT_TRUE(Near(v[2].x, 11) && Near(v[2].y, 11));  // (0, 1) -> (0, -1) + (11, 12)
}

TEST_F(SpriteTree, TintMixesIntoColourAndKeepsAlpha) {
    struct Case {
        float tintAlpha;
        int r, g, b, a;
    } cases[] = {
        {0.0f, 255, 0, 0, 255},    // no tint
        {0.25f, 191, 0, 63, 255},  // 0.75 red + 0.25 blue
        {1.0f, 0, 0, 255, 255},    // all tint
    };
    for (const Case& c : cases) {
        auto layer = LoneLayer();
        auto s = Triangle();
        s->m_color->p_Set15(1, 0, 0);
        s->m_tint->p_Set15(0, 0, 1, c.tintAlpha);
        s->p_Draw6(layer, true);
        auto v = Recorded(*layer);
        ASSERT_FALSE(v.empty());
        EXPECT_NEAR(v[0].r, c.r, 1) << c.tintAlpha;
        EXPECT_NEAR(v[0].g, c.g, 1) << c.tintAlpha;
        EXPECT_NEAR(v[0].b, c.b, 1) << c.tintAlpha;
        EXPECT_EQ(v[0].a, c.a) << c.tintAlpha;
    }
}

TEST_F(SpriteTree, BlendIsUsedWhileTheKindDrawsAndResetAfter) {
    auto layer = LoneLayer();
    auto s = Triangle();
    s->m_blend = 2;
    s->p_Draw6(layer, true);
    ASSERT_EQ(layer->m__ops.size(), 1u);
    EXPECT_EQ(layer->m__ops[0]->m_blend, 2);
    EXPECT_EQ(layer->p_BlendMode(), 1);
}

TEST_F(SpriteTree, ChildTakesItsParentsAlphaAndAHiddenParentStillDrawsChildren) {
    auto layer = LoneLayer();
    auto root = Triangle();
    auto child = Triangle();
    child->m_color->m_alpha = 0.3f;
    root->p_AddChild4(child);
    root->p_Draw6(layer, true);
    EXPECT_EQ(child->m_color->m_alpha, 1.0f);
    EXPECT_EQ(Recorded(*layer).size(), 6u);

    auto layer2 = LoneLayer();
    root->m_color->m_alpha = 0.0f;
    root->p_Draw6(layer2, true);
    // The root draws nothing; its child is drawn, with alpha 0 (nothing visible).
    EXPECT_EQ(child->m_color->m_alpha, 0.0f);
    EXPECT_EQ(Recorded(*layer2).size(), 0u);
}

TEST_F(SpriteTree, OnlyRootsAreCulledAndCulledRootsStillUpdate) {
    auto canvas = StartedCanvas(320, 240);
    auto main = canvas->p_GetLayer("main");
    ASSERT_TRUE(main);

    auto far = Triangle(100000, 0);
    far->p_AddBehavior(Ephemeral());
    far->p_Draw6(main, true);
    EXPECT_EQ(main->p_VertexCount(), 0);
    EXPECT_FLOAT_EQ(far->m_color->m_alpha, 0.75f) << "behaviours advance before the on-screen test";

    // A child far from its parent is drawn: only roots are tested.
    auto near = Triangle(0, 0);
    near->p_AddChild4(Triangle(100000, 0));
    near->p_Draw6(main, true);
    EXPECT_EQ(main->p_VertexCount(), 6);

    // alwaysDraw and a screen-fixed layer skip the test.
    auto always = Triangle(100000, 0);
    always->m_alwaysDraw = true;
    always->p_Draw6(main, true);
    EXPECT_EQ(main->p_VertexCount(), 9);
    auto hud = canvas->p_GetLayer("hud");
    Triangle(100000, 0)->p_Draw6(hud, true);
    EXPECT_EQ(hud->p_VertexCount(), 3);
}

TEST_F(SpriteTree, CullingMarginIsTheSizeOrAtLeast200LayerUnits) {
    auto canvas = StartedCanvas(320, 240);
    auto main = canvas->p_GetLayer("main");
    // The world layer "main" has scale 1/2 around the canvas centre, so a
    // layer point x lands at 160 + x/2; the right edge is layer x = 320.
    struct Case {
        float x;
        float sizeX;  // a wide polygon grows the margin
        bool drawn;
    } cases[] = {{500, 0, true}, {519, 0, true}, {521, 0, false}, {700, 400, true}, {730, 400, false}};
    for (const Case& c : cases) {
        canvas->p_StartDraw();
        auto s = c_PolySprite::m_new();
        s->p_Init6({0, 0, c.sizeX + 1, 0, 0, 1}, {0, 1, 2});
        s->p_SetTranslate(c.x - s->m_centerX, 0);
        s->p_Draw6(main, true);
        EXPECT_EQ(main->p_VertexCount() > 0, c.drawn) << "x " << c.x << " size " << c.sizeX;
    }
}

TEST_F(SpriteTree, BehavioursAdvanceOncePerClockTick) {
    auto layer = LoneLayer();
    auto s = Triangle();
    s->p_AddBehavior(Ephemeral());
    s->p_Draw6(layer, true);
    s->p_Draw6(layer, true);
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 0.75f);
    SetClock(1016);
    s->p_Draw6(layer, true);
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 0.5f);
}

TEST_F(SpriteTree, DrawWithoutAnyLayerDoesNothing) {
    auto s = Triangle();
    s->p_AddBehavior(Ephemeral());
    s->p_Draw6(nullptr, true);
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 1.0f);
    // With a remembered layer a null argument reuses it.
    auto layer = LoneLayer();
    s->p_Draw6(layer, true);
    SetClock(2000);
    s->p_Draw6(nullptr, true);
    EXPECT_EQ(layer->p_VertexCount(), 6);
}

TEST_F(SpriteTree, AddChildKeepsOneEntryAndRefusesCycles) {
    auto a = Triangle(), b = Triangle(), c = Triangle();
    a->p_AddChild4(b);
    a->p_AddChild4(b);
    EXPECT_EQ(a->m_children.size(), 1u);
    EXPECT_EQ(b->m_parent.lock(), a);

    b->p_AddChild4(c);
    c->p_AddChild4(a);  // a is above c
    a->p_AddChild4(a);
    EXPECT_TRUE(c->m_children.empty());
    EXPECT_EQ(a->m_children.size(), 1u);

    // A node shared by two parents cannot close a loop through the other one.
    auto d = Triangle();
    d->p_AddChild4(c);
    c->p_AddChild4(d);
    EXPECT_TRUE(c->m_children.empty());

    auto list = a->p_SelfAndChildList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
}

TEST_F(SpriteTree, SharedLayerMovesChildrenAndOtherLayersGetTheParentsMatrix) {
    auto world = LoneLayer("world");
    auto other = LoneLayer("other");
    auto root = Triangle(40, 0);
    root->m_color->m_alpha = 1;
    auto child = Triangle(1, 0);
    root->p_AddChild4(child);
    child->p_Draw6(other, true);  // the child remembers "other"
    ASSERT_EQ(other->p_VertexCount(), 3);

    root->p_Draw6(world, true);
    // Drawn into its own layer, placed relative to the root.
    ASSERT_EQ(other->p_VertexCount(), 6);
    auto v = Recorded(*other);
    EXPECT_TRUE(Near(v[3].x, 41) && Near(v[3].y, 0)) << v[3].x;
    EXPECT_EQ(world->p_VertexCount(), 3);

    root->m_childrenShareLayer = true;
    root->p_Draw6(world, true);
    EXPECT_EQ(world->p_VertexCount(), 9);
    EXPECT_EQ(child->m_layer.lock(), world) << "moved permanently";
}

TEST_F(SpriteTree, FinishedBehaviourGivesWayToItsFollowUpsInTheSameUpdate) {
    auto layer = LoneLayer();
    auto s = Triangle();
    auto scale = c_CustomSpriteBehavior::m_Create("scale");
    scale->p_SetParam("speed", 1);
    scale->p_SetParam("target", 2);
    auto next = Ephemeral();
    scale->m_followUps = {nullptr, next};
    s->p_AddBehavior(scale);
    s->p_Draw6(layer, true);
    EXPECT_EQ(s->p_scale(), 2.0f);
    ASSERT_EQ(s->m_behaviors.size(), 1u);
    EXPECT_EQ(s->m_behaviors[0], next);
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 1.0f) << "a follow-up first updates in the next frame";
    SetClock(1016);
    s->p_Draw6(layer, true);
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 0.75f);
}

TEST_F(SpriteTree, AttachingAgainRunsInitButKeepsOneEntryAndRemoveTakesEveryMatch) {
    auto s = Triangle();
    auto tint = c_CustomSpriteBehavior::m_Create("tint");
    s->p_SetBehavior(tint);
    tint->p_SetParam("alpha", 0.7f);
    s->p_SetBehavior(tint);
    EXPECT_EQ(s->m_behaviors.size(), 1u);
    EXPECT_EQ(tint->p_Param("alpha"), 0.0f) << "its set-up ran again";

    s->p_AddBehavior(Ephemeral());
    s->p_AddBehavior(Ephemeral());
    EXPECT_EQ(s->p_AddBehavior(nullptr), nullptr);
    s->p_RemoveBehavior("ephemera");
    EXPECT_EQ(s->m_behaviors.size(), 3u);
    s->p_RemoveBehavior("ephemeral");
    ASSERT_EQ(s->m_behaviors.size(), 1u);
    EXPECT_EQ(s->m_behaviors[0], tint);
}

TEST_F(SpriteTree, ABehaviourKeptAfterItsNodeIsGoneDoesNothing) {
    auto b = Ephemeral();
    {
        auto s = Triangle();
        s->p_AddBehavior(b);
    }
    EXPECT_EQ(b->m_sprite, nullptr);
    b->p_Update();  // must not reach the freed node
}

TEST_F(SpriteTree, TransformOperations) {
    auto s = Triangle();
    s->p_SetTranslate(1, 2);
    s->p_Translate(3, 4);
    s->p_SetRotate(10);
    s->p_Rotate(5);
    s->p_SetScale(2);
    s->p_Scale2(1.5f);
    EXPECT_EQ(s->p_x(), 4.0f);
    EXPECT_EQ(s->p_y(), 6.0f);
    EXPECT_EQ(s->p_angle(), 15.0f);
    EXPECT_EQ(s->p_scale(), 3.0f);
    auto p = s->p_GetPosition();
    p->p_x2(99);
    EXPECT_EQ(s->p_x(), 4.0f) << "a new vector";
    s->p_Die();
    EXPECT_TRUE(s->m_removed);
}
