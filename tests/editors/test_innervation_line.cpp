// The gold line from a hovered body part to its neuron while the brain
// editor has the focus: the eye's line, a light winning over an organ, a
// busy cursor turning no ganglion, the ends pulled in when far apart, and
// neurons without a place in the brain view drawing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "editors/innervationline.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/cursor.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/zellight.h"
#include "shell/globals.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"
#include "tests/support/vertices.h"

namespace {

using vt_test::EditorTest;

struct PullCase {
    std::string name;
    float length;
    float drawn;
};
void PrintTo(const PullCase& c, std::ostream* os) { *os << c.name; }

class PullInTest : public testing::TestWithParam<PullCase> {};

TEST_P(PullInTest, FarEndsArePulledInTwelvePixelsEach) {
    const PullCase& c = GetParam();
    // A slanted line, so both coordinates move.
    const float dx = c.length * 0.6f, dy = c.length * 0.8f;
    c_Vector2 body(100 + dx, 50 + dy), brain(100, 50);
    c_InnervationLine::m_PullEndsIn(body, brain);
    const float drawn = std::hypot(body.p_x() - brain.p_x(), body.p_y() - brain.p_y());
    EXPECT_NEAR(drawn, c.drawn, 1e-3f);
    // Both ends moved toward each other by the same amount.
    EXPECT_NEAR(std::hypot(brain.p_x() - 100, brain.p_y() - 50), (c.length - c.drawn) / 2, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PullInTest,
                         testing::Values(PullCase{"Thirty", 30, 6}, PullCase{"TwentyFour", 24, 24},
                                         PullCase{"JustOver", 24.5f, 0.5f}, PullCase{"Ten", 10, 10}),
                         vt_test::NameOf(&PullCase::name));

class InnervationLineTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        eye = latch("eye", 6, 0, 0);
        ASSERT_NE(eye, nullptr);
        // The eye's organ may sit on a branch further out of the limb.
        for (const Ref<c_Branch>& b : creature().m_branches)
            if (b->m_organ && b->m_organ->m_neuron) eyeOrgan = b.get();
        ASSERT_NE(eyeOrgan, nullptr);
        eyeTile = eyeOrgan->m_organ->m_neuron->m_tile.get();
        ASSERT_NE(eyeTile, nullptr);
        eyeGanglion = eyeTile->p_ganglion();
        ASSERT_NE(eyeGanglion, nullptr);
        steps(2);
        // The brain view starts at the screen's origin and glides onto the
        // creature, so the fixture's mouse at (0, 0) hovers one of its tiles
        // in the first updates, which keeps the cursor busy. These tests
        // choose the cursor's state themselves.
        c_Cursor::m_main->m_busy = 0;
    }
    void update(const c_WorkshopHover& hover, bool brainFocused = true) {
        line().p_UpdateLine(&creature(), hover, brainFocused, game->m_canvas);
    }
    c_Vector2 tileOnScreen(const c_HexTile& tile) {
        Ref<c_Vector2> p =
            game->m_canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*tile.m_position), layer("brainhud"));
        return *p;
    }
    // The line's end at the brain lies on the way from its body end to the
    // tile, 12 px short of the tile.
    void expectLineTo(const c_Vector2& bodyPoint, const c_HexTile& tile) {
        const c_Vector2 body = screenOf(bodyPoint);
        const c_Vector2 brain = tileOnScreen(tile);
        const float length = std::hypot(body.p_x() - brain.p_x(), body.p_y() - brain.p_y());
        ASSERT_GT(length, c_InnervationLine::m_PULL_IN_FROM);
        EXPECT_NEAR(std::hypot(line().m_pointB->p_x() - brain.p_x(), line().m_pointB->p_y() - brain.p_y()),
                    c_InnervationLine::m_PULL_IN, 0.01f);
        EXPECT_NEAR(std::hypot(line().m_pointA->p_x() - body.p_x(), line().m_pointA->p_y() - body.p_y()),
                    c_InnervationLine::m_PULL_IN, 0.01f);
    }
    Ref<c_Ganglion> otherGanglion() { return c_Ganglion::m_new(creature().m_brain, 7); }

    c_Branch* eye = nullptr;
    c_Branch* eyeOrgan = nullptr;
    c_HexTile* eyeTile = nullptr;
    Ref<c_Ganglion> eyeGanglion;
};

TEST_F(InnervationLineTest, HoveringTheEyeTurnsTheBrainViewAndDrawsTheLineToItsNeuron) {
    creature().m_brain->m_currentGanglion = otherGanglion();
    c_WorkshopHover hover;
    hover.m_branches.push_back(creature().m_branches.back());
    for (const Ref<c_Branch>& b : creature().m_branches)
        if (b.get() == eyeOrgan) hover.m_branches = {b};
    update(hover);
    EXPECT_EQ(creature().m_brain->m_currentGanglion, eyeGanglion);
    ASSERT_TRUE(line().p_Present());
    EXPECT_TRUE(eyeTile->m_highlighted);
    expectLineTo(*eyeOrgan->p_GetPosition(), *eyeTile);
}

TEST_F(InnervationLineTest, WithTheBodyEditorFocusedNothingShowsOrTurns) {
    const Ref<c_Ganglion> other = otherGanglion();
    creature().m_brain->m_currentGanglion = other;
    c_WorkshopHover hover;
    for (const Ref<c_Branch>& b : creature().m_branches)
        if (b.get() == eyeOrgan) hover.m_branches = {b};
    update(hover, false);
    EXPECT_FALSE(line().p_Present());
    EXPECT_EQ(creature().m_brain->m_currentGanglion, other);
}

TEST_F(InnervationLineTest, ABusyCursorTurnsNoGanglionButAHighlightedNeuronKeepsItsLine) {
    const Ref<c_Ganglion> other = otherGanglion();
    creature().m_brain->m_currentGanglion = other;
    c_WorkshopHover hover;
    for (const Ref<c_Branch>& b : creature().m_branches)
        if (b.get() == eyeOrgan) hover.m_branches = {b};
    c_Cursor::m_main->m_busy = 1;
    update(hover);
    EXPECT_EQ(creature().m_brain->m_currentGanglion, other);
    EXPECT_FALSE(line().p_Present());

    // The tile hovered in the brain view: its line shows, busy or not.
    creature().m_brain->m_currentGanglion = eyeGanglion;
    eyeTile->m_highlighted = true;
    update(c_WorkshopHover());
    EXPECT_TRUE(line().p_Present());
}

TEST_F(InnervationLineTest, AHoveredLightWinsOverAHoveredOrgan) {
    Ref<c_ZelLight> light = c_ZelLight::m_Create("smallblue");
    ASSERT_NE(light, nullptr);
    light->p_SetPos(c_Vector2(1, 0), 0);
    creature().m_core->m_lights.push_back(light);
    Ref<c_Photophore> photophore = creature().p_AddPhotophore({light});
    ASSERT_NE(photophore, nullptr);
    ASSERT_NE(photophore->m_neuron, nullptr);
    c_HexTile* lightTile = photophore->m_neuron->m_tile.get();
    ASSERT_NE(lightTile, nullptr);
    ASSERT_EQ(lightTile->p_ganglion(), eyeGanglion) << "both neurons in the shown ganglion";

    c_WorkshopHover hover;
    for (const Ref<c_Branch>& b : creature().m_branches)
        if (b.get() == eyeOrgan) hover.m_branches = {b};
    hover.m_lights.push_back(light);
    update(hover);
    ASSERT_TRUE(line().p_Present());
    const Ref<c_Vector2> core = creature().m_core->p_GetPosition();
    const Ref<c_Vector2> offset = light->p_GetOffset(nullptr, creature().m_core->p_GetAngle(), creature().m_size);
    expectLineTo(c_Vector2(core->p_x() + offset->p_x(), core->p_y() + offset->p_y()), *lightTile);
}

TEST_F(InnervationLineTest, ANeuronOutsideEveryGanglionDrawsNoLineAndTurnsNothing) {
    const Ref<c_Ganglion> other = otherGanglion();
    creature().m_brain->m_currentGanglion = other;
    eyeOrgan->m_organ->m_neuron->m_tile.reset();
    c_WorkshopHover hover;
    for (const Ref<c_Branch>& b : creature().m_branches)
        if (b.get() == eyeOrgan) hover.m_branches = {b};
    update(hover);
    EXPECT_FALSE(line().p_Present());
    EXPECT_EQ(creature().m_brain->m_currentGanglion, other);
}

TEST_F(InnervationLineTest, TheLineIsDrawnBlackAtSixThenGoldAtThree) {
    creature().m_brain->m_currentGanglion = eyeGanglion;
    eyeTile->m_highlighted = true;
    update(c_WorkshopHover());
    ASSERT_TRUE(line().p_Present());
    line().p_DrawLine3(layer("hud"));
    EXPECT_FLOAT_EQ(line().m_thickness, c_InnervationLine::m_GOLD_THICKNESS);
    EXPECT_FLOAT_EQ(line().m_color->p_r(), bb_globals_GUI_GOLD->p_r());
    EXPECT_FLOAT_EQ(line().m_color->p_b(), bb_globals_GUI_GOLD->p_b());
}

// The tile of a muscle's motor neuron lit in the brain view: the muscle's
// joints show highlighted and the line runs from its first motor unit.
TEST_F(InnervationLineTest, AMusclesLitNeuronHighlightsItsJointsAndLinesFromItsFirstMotorUnit) {
    const Ref<c_Muscle> muscle =
        creature().p_AddMuscle(creature().m_core->m_body, eye->m_body, b2Vec2(0, -12), b2Vec2(0, 0));
    ASSERT_NE(muscle, nullptr);
    steps(2);
    c_Cursor::m_main->m_busy = 0;
    ASSERT_NE(muscle->m_neuron, nullptr);
    ASSERT_FALSE(muscle->m_units.empty());
    c_HexTile* tile = muscle->m_neuron->m_tile.get();
    ASSERT_NE(tile, nullptr);
    creature().m_brain->m_currentGanglion = tile->p_ganglion();
    for (const Ref<c_MotorUnit>& unit : muscle->m_units) {
        ASSERT_NE(unit->m_sprite, nullptr);
        unit->m_sprite->m_highlighted = false;
    }
    tile->m_highlighted = true;
    update(c_WorkshopHover());
    ASSERT_TRUE(line().p_Present());
    for (const Ref<c_MotorUnit>& unit : muscle->m_units) EXPECT_TRUE(unit->m_sprite->m_highlighted);
    const b2Vec2 centre = muscle->m_units.front()->p_GetCenter();
    expectLineTo(c_Vector2(centre.x, centre.y), *tile);
}

// What the line leaves on its layer: first the black outline 6 wide, then
// the gold line 3 wide over it, along the same segment.
TEST_F(InnervationLineTest, TheDrawnLineIsBlackSixWideUnderGoldThreeWide) {
    creature().m_brain->m_currentGanglion = eyeGanglion;
    eyeTile->m_highlighted = true;
    update(c_WorkshopHover());
    ASSERT_TRUE(line().p_Present());
    const Ref<c_DrawLayer> hud = layer("hud");
    hud->p_Reset();
    line().p_DrawLine3(hud);
    const std::vector<c_DrawList::Vertex> drawn = vt_test::RecordedVertices(*hud);
    constexpr size_t kPerPass = 6;  // two triangles
    ASSERT_EQ(drawn.size(), 2 * kPerPass);
    const c_Vector2 a(*line().m_pointA), b(*line().m_pointB);
    const float length = std::hypot(b.p_x() - a.p_x(), b.p_y() - a.p_y());
    ASSERT_GT(length, 0);
    struct Pass {
        uint32_t rgba;
        float width;
    };
    // Packed as recorded: red in the low byte, alpha in the high one.
    const Pass passes[] = {{0xff000000u, c_InnervationLine::m_OUTLINE_THICKNESS},
                           {0xff000000u | (49u << 16) | (171u << 8) | 232u, c_InnervationLine::m_GOLD_THICKNESS}};
    EXPECT_FLOAT_EQ(passes[0].width, 6.0f);
    EXPECT_FLOAT_EQ(passes[1].width, 3.0f);
    for (size_t p = 0; p < 2; ++p)
        for (size_t k = 0; k < kPerPass; ++k) {
            const c_DrawList::Vertex& v = drawn[p * kPerPass + k];
            SCOPED_TRACE(testing::Message() << "pass " << p << " vertex " << k);
            EXPECT_EQ(v.color, passes[p].rgba);
            // Every corner lies half the width off the segment.
            const float off =
                std::fabs((b.p_x() - a.p_x()) * (a.p_y() - v.y) - (a.p_x() - v.x) * (b.p_y() - a.p_y())) / length;
            EXPECT_NEAR(off, passes[p].width / 2, 0.01f);
        }
}

}  // namespace
