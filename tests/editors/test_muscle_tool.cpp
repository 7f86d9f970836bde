// The muscle tool on three parts, each with one mark (A on the core, B on a
// fin to the right, C on a fin to the left): strokes swiped and clicked, the
// marks that never join, the dropped anchor, and the change marks each
// stroke raises (and the clearing does not).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "creature/muscle.h"
#include "editors/bodytoolmuscle.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

// One input of a stroke: press or release the left button, move, a whole
// left or right click, or Delete; at a mark ('A', 'B', 'C', 'a' the second
// mark of A's part) or off the body ('-').
struct Act {
    char what;  // 'p' press, 'r' release, 'm' move, 'c' click, 'x' right click, 'd' Delete
    char where;
};

struct StrokeCase {
    std::string name;
    std::vector<Act> acts;
    size_t muscles;
    size_t units;  // of the first muscle
    int marks;
};
void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

class MuscleToolTest : public EditorTest, public testing::WithParamInterface<StrokeCase> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        c_Branch* right = latch("stub", kEdge, 0, 0);
        c_Branch* left = latch("stub", -kEdge, 0, 180);
        ASSERT_NE(right, nullptr);
        ASSERT_NE(left, nullptr);
        for (const Ref<c_Branch>& b : creature().m_branches) b->m_muscleMarks.clear();
        creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
        creature().m_core->p_AddMuscleMark(c_Vector2(14, -16));
        right->p_AddMuscleMark(c_Vector2(0, 0));
        left->p_AddMuscleMark(c_Vector2(0, 0));
        marksAt_ = {{'A', creature().m_core->m_muscleMarks[0]},
                    {'a', creature().m_core->m_muscleMarks[1]},
                    {'B', right->m_muscleMarks[0]},
                    {'C', left->m_muscleMarks[0]}};
        creature().m_muscles.clear();
        body().p_ChangeToMuscles();
        steps(2);
    }
    c_BodyToolMuscle& tool() { return *body().m_muscleTool; }
    void at(char where) {
        if (where == '-') {
            const Ref<c_Vector2> core = creature().p_GetPosition();
            moveToWorld(core->p_x(), core->p_y() + 60);
            return;
        }
        for (const auto& [name, mark] : marksAt_)
            if (name == where) moveToWorld(mark->m_worldPosition->p_x(), mark->m_worldPosition->p_y());
    }
    void tick() {
        step();
        if (body().m_changed) ++marks_;
    }
    void run(const std::vector<Act>& acts) {
        for (const Act& a : acts) {
            at(a.where);
            tick();
            switch (a.what) {
            case 'p': press(); break;
            case 'r': release(); break;
            case 'c':
                press();
                tick();
                release();
                break;
            case 'x':
                press(kRight);
                tick();
                release(kRight);
                break;
            case 'd': hitKey(c_BodyToolMuscle::m_KEY_DELETE); break;
            default: break;
            }
            tick();
        }
        tick();
    }

    static constexpr float kEdge = 22;
    std::vector<std::pair<char, Ref<c_MuscleMark>>> marksAt_;
    int marks_ = 0;
};

TEST_P(MuscleToolTest, AStrokeMakesItsMuscleWithOneMark) {
    const StrokeCase& c = GetParam();
    run(c.acts);
    ASSERT_EQ(creature().m_muscles.size(), c.muscles);
    if (c.muscles > 0) {
        EXPECT_EQ(creature().m_muscles.front()->m_units.size(), c.units);
    }
    EXPECT_EQ(marks_, c.marks);
    EXPECT_EQ(body().m_activeTool, body().m_muscleTool.get());
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, MuscleToolTest,
    testing::Values(
        StrokeCase{"SwipeABC", {{'p', 'A'}, {'m', 'B'}, {'m', 'C'}, {'m', '-'}, {'r', '-'}}, 1, 2, 1},
        StrokeCase{"SwipeEndingOnAMarkWaitsForAClick", {{'p', 'A'}, {'m', 'B'}, {'r', 'B'}, {'c', '-'}}, 1, 1, 1},
        StrokeCase{"SingleMark", {{'p', 'A'}, {'m', '-'}, {'r', '-'}}, 0, 0, 0},
        StrokeCase{"OnePartsMarksNeverJoin", {{'p', 'A'}, {'m', 'a'}, {'m', '-'}, {'r', '-'}}, 0, 0, 0},
        StrokeCase{"BackOverAUsedMark", {{'p', 'A'}, {'m', 'B'}, {'m', 'A'}, {'m', '-'}, {'r', '-'}}, 1, 1, 1},
        StrokeCase{"Clicks", {{'c', 'A'}, {'c', 'B'}, {'c', 'C'}, {'c', '-'}}, 1, 2, 1},
        // A right click off the body drops the anchor and, as any click off
        // the marks in click mode, ends the muscle; the tool stays.
        StrokeCase{"RightClickOffTheBodyEndsTheMuscle",
                   {{'c', 'A'}, {'c', 'B'}, {'x', '-'}, {'c', 'C'}, {'c', 'a'}, {'c', '-'}},
                   2,
                   1,
                   2},
        StrokeCase{"DeleteDropsTheAnchorAndKeepsTheMuscle",
                   {{'c', 'A'}, {'c', 'B'}, {'d', '-'}, {'c', 'C'}, {'c', 'A'}, {'c', '-'}},
                   1,
                   1,
                   1}),
    vt_test::NameOf(&StrokeCase::name));

using MuscleToolClearTest = MuscleToolTest;

// Clearing the tool in the middle of a click-mode muscle keeps the muscle
// and raises the mark: the muscle is the player's edit, which the history
// must hold.
TEST_F(MuscleToolClearTest, ClearingTheToolRightAfterAMuscleKeepsItWithTheMark) {
    run({{'c', 'A'}, {'c', 'B'}});
    ASSERT_EQ(creature().m_muscles.size(), 1u);
    EXPECT_EQ(marks_, 0) << "the stroke is still open";
    body().p_ClearTools();
    EXPECT_TRUE(body().m_changed);
    EXPECT_EQ(tool().m_muscle, nullptr);
    EXPECT_EQ(creature().m_muscles.size(), 1u);
}

}  // namespace
