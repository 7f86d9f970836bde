// The small brain inside a creature's body: the dish's brain pass paints
// the current ganglion at the creature's position, scaled by its size and
// turned against its body, through the painter the editors install, and
// only while the core lives.
#include <gtest/gtest.h>

#include "creature/creature.h"
#include "creature/dishengine.h"
#include "editors/workshopparts.h"
#include "screens/workshopeditors.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;

// What the last painter call was given, with a count of the calls, so a test can tell a skipped
// draw from a repeated one.
struct Painted {
    int calls = 0;
    c_Ganglion* ganglion = nullptr;
    float x = 0, y = 0, scale = 0, angle = 0;
};
// At namespace scope because the static record() has no fixture to write to; it outlives each
// test, so SetUp clears it.
Painted painted;

class CreatureBrain : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        // The painter is a static shared by all creatures, so the value found here is put back in
        // TearDown, whichever painter a test sets.
        savedPainter_ = c_Creature::m_brainPainter;
        dish_ = c_DishEngine::m_new();
        creature_ = c_Creature::m_new(dish_.get());
        creature_->p_AddCore();
        creature_->p_SetPositionAndAngle2(c_Vector2(100.0f, 150.0f), 30.0f);
        creature_->m_size = 2.0f;
        creature_->m_brain = brain_;
        painted = {};
    }
    void TearDown() override {
        c_Creature::m_brainPainter = savedPainter_;
        c_WorkshopParts::m_installed.reset();
        // The creature was made with a raw pointer to the dish, so it is let go first.
        creature_.reset();
        dish_.reset();
        BrainEditorTest::TearDown();
    }
    static void record(const Ref<c_DrawLayer>&, const Ref<c_Ganglion>& g, const c_Vector2& at, float scale,
                       float angle) {
        ++painted.calls;
        painted.ganglion = g.get();
        painted.x = at.p_x();
        painted.y = at.p_y();
        painted.scale = scale;
        painted.angle = angle;
    }
    decltype(c_Creature::m_brainPainter) savedPainter_ = nullptr;
    Ref<c_DishEngine> dish_;
    Ref<c_Creature> creature_;
};

TEST_F(CreatureBrain, TheCurrentGanglionIsPaintedAtTheCreatureSmallAndTurnedBack) {
    c_Creature::m_brainPainter = record;
    Ref<c_DrawLayer> main = canvas_->p_GetLayer("main");
    creature_->p_DrawBrain(main);
    ASSERT_EQ(painted.calls, 1);
    EXPECT_EQ(painted.ganglion, g0_.get());
    EXPECT_NEAR(painted.x, 100.0f, 0.01f);
    EXPECT_NEAR(painted.y, 150.0f, 0.01f);
    // 0.03 per unit of creature size: size 2 gives 0.06.
    EXPECT_FLOAT_EQ(painted.scale, 0.06f);
    // The body stands at 30, so the painter gets -30.
    EXPECT_NEAR(painted.angle, -30.0f, 0.01f);
    brain_->m_dead = true;
    creature_->p_DrawBrain(main);
    // The count is not cleared between the draws, so staying at 1 means the dead brain never
    // reached the painter.
    EXPECT_EQ(painted.calls, 1);
}

TEST_F(CreatureBrain, TheEditorsPainterDrawsItSimplifiedAndNothingForAFrozenBrain) {
    c_EditorParts::m_Install();
    Ref<c_DrawLayer> main = canvas_->p_GetLayer("main");
    main->p_Reset();
    creature_->p_DrawBrain(main);
    EXPECT_GT(main->p_VertexCount(), 0);
    brain_->m_frozen = true;
    // Without this second reset the vertices of the first draw would still be counted below.
    main->p_Reset();
    creature_->p_DrawBrain(main);
    EXPECT_EQ(main->p_VertexCount(), 0);
}

}  // namespace
