// The limb tool: snapping a new part onto the nearest outline (the grid, the
// radius, Ctrl, ties), aiming in 15 degree steps, the 15-unit drag that cuts
// a limb out, the full target that refuses, the twin near the mirror line,
// and the edits through the mouse: an attach, a carried limb reattached or
// put back, each one change mark that an undo takes back; Ctrl+S while a
// limb is carried; and a held part whose target the player removes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "core/json.h"
#include "core/wholefile.h"
#include "creature/creaturefile.h"
#include "creature/muscle.h"
#include "editors/bodytooldelete.h"
#include "editors/bodytoollimb.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "gui/modal.h"
#include "pool/playersaveload.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "screens/undostack.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

// ---------------------------------------------------------------- snapping and aiming

struct SnapCase {
    std::string name;
    c_Vector2 from;
    float radius;
    bool ctrl;
    c_Vector2 offset;
};
void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

class SnapOffsetTest : public testing::TestWithParam<SnapCase> {};

TEST_P(SnapOffsetTest, TheProbeSitsOnTheGridUnlessCtrl) {
    const SnapCase& c = GetParam();
    const c_Vector2 got = c_BodyToolLimb::m_SnapOffset(c.from, c.radius, c.ctrl);
    EXPECT_NEAR(got.p_x(), c.offset.p_x(), 1e-3f);
    EXPECT_NEAR(got.p_y(), c.offset.p_y(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapOffsetTest,
                         testing::Values(SnapCase{"Right", c_Vector2(5, 0), 10, false, c_Vector2(9, 0)},
                                         SnapCase{"RightCtrl", c_Vector2(5, 0), 10, true, c_Vector2(10, 0)},
                                         SnapCase{"Diagonal", c_Vector2(2, 2), 10, false, c_Vector2(6, 6)},
                                         SnapCase{"DiagonalCtrl", c_Vector2(2, 2), 10, true,
                                                  c_Vector2(7.0711f, 7.0711f)},
                                         SnapCase{"HalfRoundsUp", c_Vector2(1, 0), 10.5f, false, c_Vector2(12, 0)},
                                         SnapCase{"NegativeSide", c_Vector2(-3, -4), 12, false, c_Vector2(-6, -9)}),
                         vt_test::NameOf(&SnapCase::name));

struct RadiusCase {
    std::string name;
    float width, height, radius;
};
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class SnapRadiusTest : public testing::TestWithParam<RadiusCase> {};

TEST_P(SnapRadiusTest, TheRadiusIsTenOrTheSizePlusThree) {
    EXPECT_FLOAT_EQ(c_BodyToolLimb::m_SnapRadius(GetParam().width, GetParam().height), GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SnapRadiusTest,
                         testing::Values(RadiusCase{"Small", 2, 2, 10}, RadiusCase{"SevenWide", 7, 1, 10},
                                         RadiusCase{"Wide", 9, 4, 12}, RadiusCase{"Tall", 4, 11, 14}),
                         vt_test::NameOf(&RadiusCase::name));

struct AimCase {
    std::string name;
    c_Vector2 mouse;
    bool ctrl;
    float angle;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class AimAngleTest : public testing::TestWithParam<AimCase> {};

TEST_P(AimAngleTest, ThePartTurnsTowardTheMouseInFifteenDegreeSteps) {
    EXPECT_NEAR(c_BodyToolLimb::m_AimAngle(c_Vector2(0, 0), GetParam().mouse, GetParam().ctrl), GetParam().angle,
                1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AimAngleTest,
                         testing::Values(AimCase{"Right", c_Vector2(10, 0), false, 360},
                                         AimCase{"SlightlyDown", c_Vector2(10, 1), false, 0},
                                         AimCase{"SlightlyDownCtrl", c_Vector2(10, 1), true, 5.71f},
                                         AimCase{"HalfStepRoundsUp", c_Vector2(10, 1.32f), false, 15},
                                         AimCase{"Down", c_Vector2(0, 10), false, 90},
                                         AimCase{"UpLeft", c_Vector2(-10, -10), false, 225},
                                         AimCase{"SlightlyUp", c_Vector2(10, -1), false, 360}),
                         vt_test::NameOf(&AimCase::name));

// ---------------------------------------------------------------- on the creature

class LimbToolTest : public EditorTest {
protected:
    c_BodyToolLimb& tool() { return *body().m_limbTool; }
    int branches() { return static_cast<int>(creature().m_branches.size()); }
    // The updates in which the body editor raised its change mark while fn
    // ran, then two more.
    template <class F>
    int marks(F fn) {
        int n = 0;
        countMarks_ = &n;
        fn();
        steps(2);
        countMarks_ = nullptr;
        return n;
    }
    void tick() {
        step();
        if (countMarks_ && body().m_changed) ++*countMarks_;
    }
    void clickHere() {
        press();
        tick();
        release();
        tick();
    }
    // A fin on the core's right edge; its outer part is where a press takes
    // it (its root lies over the core).
    c_Branch* finOnTheRight() {
        c_Branch* fin = latch("fin", kCoreEdge, 0, 0);
        steps(2);
        return fin;
    }
    c_Branch* outerPart() { return creature().m_branches.back().get(); }

    static constexpr float kCoreEdge = 22;
    int* countMarks_ = nullptr;
};

TEST_F(LimbToolTest, AClickAtTheEdgeAttachesTheChosenLimbWithOneMarkAndUndoTakesItBack) {
    const c_UndoStack& history = *workshop->m_undoStack;
    const std::string before = history.m_snapshots.front();
    const int partsBefore = branches();
    body().p_ChangeToLimb("fin");
    ASSERT_NE(tool().m_heldPart, nullptr);
    const c_Vector2 core = coreAt();
    moveToWorld(core.p_x() + 12, core.p_y());
    tick();
    EXPECT_EQ(tool().p_Latched(tool().m_heldPart.get()), creature().m_core);
    EXPECT_EQ(marks([&] { clickHere(); }), 1);
    EXPECT_GT(branches(), partsBefore);
    EXPECT_NE(tool().m_heldPart, nullptr) << "a fresh part of the same kind follows";
    EXPECT_NE(history.m_snapshots.front(), before);

    workshop->p_Undo();
    steps(5);
    EXPECT_EQ(branches(), partsBefore);
    EXPECT_EQ(history.m_snapshots[history.m_cursor], before);
}

TEST_F(LimbToolTest, APartReleasedWithNowhereToGoIsDestroyedNotLeftInTheDish) {
    creature().m_core->m_acceptsLimbs = false;
    body().p_ChangeToLimb("fin");
    const c_Vector2 core = coreAt();
    moveToWorld(core.p_x() + 30, core.p_y());
    tick();
    ASSERT_EQ(tool().p_Latched(tool().m_heldPart.get()), nullptr);
    const int bodies = creature().p_world()->GetBodyCount();
    EXPECT_EQ(marks([&] { clickHere(); }), 0);
    EXPECT_EQ(creature().p_world()->GetBodyCount(), bodies) << "the fresh part replaces the released one";
}

TEST_F(LimbToolTest, TiesKeepTheEarlierBranch) {
    c_Branch* first = latch("stub", 8, 0, 0);
    c_Branch* second = latch("stub", 8, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    creature().m_core->m_acceptsLimbs = false;
    body().p_ChangeToLimb("fin");
    const Ref<c_Vector2> at = first->p_GetPosition();
    tool().p_PositionPart(tool().m_heldPart.get(), c_Vector2(at->p_x() + 20, at->p_y()), false);
    EXPECT_EQ(tool().p_Latched(tool().m_heldPart.get()), first);
}

TEST_F(LimbToolTest, ATargetWithEightChildrenRefusesTheLimbWhichStaysHeld) {
    for (int i = 0; i < c_BodyToolLimb::m_MAX_CHILDREN; ++i) {
        const float a = static_cast<float>(i) * 45;
        latch("stub", 6 * std::cos(a * 0.01745f), 6 * std::sin(a * 0.01745f), a);
    }
    ASSERT_EQ(creature().m_core->m_children.size(), static_cast<size_t>(c_BodyToolLimb::m_MAX_CHILDREN));
    EXPECT_FALSE(c_BodyToolLimb::m_TakesLimb(creature().m_core));
    body().p_ChangeToLimb("fin");
    Ref<c_Limb> held = tool().m_heldPart;
    tool().p_LatchTo(held.get(), creature().m_core);
    EXPECT_FALSE(tool().p_AttachPart(held));
    EXPECT_EQ(creature().m_core->m_children.size(), static_cast<size_t>(c_BodyToolLimb::m_MAX_CHILDREN));

    // Through the mouse: released over the full core (the only part that
    // takes limbs), nothing is attached.
    for (c_Branch* child : creature().m_core->m_children) child->m_acceptsLimbs = false;
    const int partsBefore = branches();
    const c_Vector2 core = coreAt();
    moveToWorld(core.p_x(), core.p_y() - 30);
    tick();
    ASSERT_EQ(tool().p_Latched(tool().m_heldPart.get()), creature().m_core);
    EXPECT_EQ(marks([&] { clickHere(); }), 0);
    EXPECT_EQ(branches(), partsBefore);
    EXPECT_EQ(tool().m_heldPart, held) << "the refused part stays held";
}

TEST_F(LimbToolTest, TheTwinIsInvalidWithinFourUnitsOfTheMirrorLine) {
    body().p_ToggleSymmetry();
    body().p_ChangeToLimb("fin");
    ASSERT_NE(tool().m_twin, nullptr);
    const c_Vector2 core = coreAt();
    struct Probe {
        float dy;
        bool valid;
    };
    for (const Probe& p : {Probe{3.9f, false}, Probe{-3.9f, false}, Probe{4.1f, true}, Probe{12, true}}) {
        moveToWorld(core.p_x() + kCoreEdge + 8, core.p_y() + p.dy);
        tick();
        EXPECT_EQ(tool().m_twinValid, p.valid) << p.dy;
    }
    // With the twin valid, a click attaches two limbs in one edit.
    const int partsBefore = branches();
    EXPECT_EQ(marks([&] { clickHere(); }), 1);
    EXPECT_GE(branches(), partsBefore + 2);
}

TEST_F(LimbToolTest, ADragOfFifteenPixelsOnlySelectsAndOneMoreCutsTheLimbOut) {
    c_Branch* fin = finOnTheRight();
    ASSERT_NE(fin, nullptr);
    const c_Vector2 at = screenOf(*outerPart()->p_GetPosition());
    move(at.p_x(), at.p_y());
    tick();
    press();
    tick();
    EXPECT_EQ(tool().p_SelectedBranch(), fin);
    move(at.p_x() + 10, at.p_y() + 5);
    tick();
    EXPECT_EQ(tool().m_heldPart, nullptr) << "15 px is not yet a drag";
    move(at.p_x() + 10, at.p_y() + 6);
    tick();
    ASSERT_NE(tool().m_heldPart, nullptr);
    EXPECT_TRUE(tool().m_heldIsCut);
    release();
    tick();
}

TEST_F(LimbToolTest, ACarriedLimbIsReattachedOnReleaseWithOneMark) {
    c_Branch* fin = finOnTheRight();
    ASSERT_NE(fin, nullptr);
    const int partsBefore = branches();
    const c_Vector2 core = coreAt();
    const int n = marks([&] {
        moveToWorld(outerPart()->p_GetPosition()->p_x(), outerPart()->p_GetPosition()->p_y());
        tick();
        press();
        tick();
        moveToWorld(core.p_x() - 30, core.p_y());
        tick();
        tick();
        ASSERT_TRUE(tool().m_heldIsCut);
        release();
        tick();
    });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(branches(), partsBefore);
    EXPECT_EQ(tool().m_heldPart, nullptr);
    c_Branch* moved = nullptr;
    for (const Ref<c_Branch>& b : creature().m_branches)
        if (b->m_isLimbBase) moved = b.get();
    ASSERT_NE(moved, nullptr);
    EXPECT_LT(moved->p_GetPosition()->p_x(), core.p_x()) << "it went to the other side";
}

TEST_F(LimbToolTest, ACarriedLimbLetGoByTheToolGoesBackWhereItWasCut) {
    c_Branch* fin = finOnTheRight();
    ASSERT_NE(fin, nullptr);
    const int partsBefore = branches();
    const c_Vector2 core = coreAt();
    moveToWorld(outerPart()->p_GetPosition()->p_x(), outerPart()->p_GetPosition()->p_y());
    tick();
    press();
    tick();
    moveToWorld(core.p_x() - 30, core.p_y());
    tick();
    tick();
    ASSERT_TRUE(tool().m_heldIsCut);
    ASSERT_LT(branches(), partsBefore);
    body().p_ToggleSymmetry();
    EXPECT_EQ(tool().m_heldPart, nullptr);
    EXPECT_EQ(branches(), partsBefore);
    release();
    tick();
}

// A stub on the fin's outer part, cut out and carried, then let go by the
// tool (symmetry toggled with X): the creature is given back as it was
// before the pick-up, stub and all, whether the stub could go back where it
// was cut or the part it was cut from is gone. That adds no step: Ctrl+Z
// then takes back the step that brought the stub.

struct LetGoCase {
    std::string name;
    bool parentGone;
};
void PrintTo(const LetGoCase& c, std::ostream* os) { *os << c.name; }

class LimbToolLetGo : public LimbToolTest, public testing::WithParamInterface<LetGoCase> {};

TEST_P(LimbToolLetGo, ACarriedLimbLetGoGivesTheCreatureBackWithoutAStep) {
    c_Branch* fin = finOnTheRight();
    ASSERT_NE(fin, nullptr);
    c_Branch* stub = latch("stub", kCoreEdge + 55, 0, 0, outerPart());
    ASSERT_NE(stub, nullptr);
    body().m_changed = true;
    steps(3);
    const int withStub = branches();
    const c_UndoStack& history = *workshop->m_undoStack;
    body().p_ActivateLimbTool();
    steps(2);
    const c_Vector2 at = screenOf(c_Vector2(stub->p_GetPosition()->p_x() + 4, stub->p_GetPosition()->p_y()));
    move(at.p_x(), at.p_y());
    tick();
    press();
    tick();
    move(at.p_x() + 40, at.p_y() + 40);
    tick();
    tick();
    ASSERT_TRUE(tool().m_heldIsCut);
    ASSERT_EQ(branches(), withStub - 1);
    if (GetParam().parentGone) creature().p_DestroyBranch(fin, true, false);
    const int32_t steps0 = history.p_Count();
    hitKey(c_EditorControlsMenu::m_KEY_SYMMETRY);
    tick();
    release();
    steps(3);
    EXPECT_EQ(tool().m_heldPart, nullptr);
    EXPECT_EQ(history.p_Count(), steps0) << "no step";
    EXPECT_EQ(branches(), withStub) << "as before the pick-up";
    holdKey(kKeyControl, true);
    hitKey(c_EditorControlsMenu::m_KEY_UNDO);
    tick();
    holdKey(kKeyControl, false);
    steps(5);
    EXPECT_EQ(history.m_cursor, 1);
    EXPECT_LT(branches(), withStub) << "the undo takes back the step that brought the stub";
}

INSTANTIATE_TEST_SUITE_P(Cases, LimbToolLetGo,
                         testing::Values(LetGoCase{"PutBack", false}, LetGoCase{"ItsParentGone", true}),
                         vt_test::NameOf(&LetGoCase::name));

// A fin carried over a tooth on the other side of the core, a part that
// takes no limbs: the tooth is its target and refuses it. Let go over a
// bar's icon (the icon of the category shown, which changes no tool),
// whether the button comes up there or after a release over the tooth
// that left it carried, the fin is not put on the tooth either: it stays
// carried, as a refused release leaves it.

enum class OverABar { Released, ClickedAfterARefusedRelease };

struct OverABarCase {
    std::string name;
    OverABar road;
};
void PrintTo(const OverABarCase& c, std::ostream* os) { *os << c.name; }

class LimbToolOverABar : public LimbToolTest, public testing::WithParamInterface<OverABarCase> {
protected:
    static constexpr float kBeyondTheTooth = 16;
    // The middle of the icon of the body category shown.
    void pointAtTheCategoryShown() {
        const Ref<c_ZelGuiElement> icon = body().m_categoryIcons.at(static_cast<size_t>(body().m_category));
        const Ref<c_Vector2> at = icon->p_GetDrawPos();
        move(at->p_x() + icon->m_size->p_x() / 2, at->p_y() + icon->m_size->p_y() / 2);
        tick();
    }
};

TEST_P(LimbToolOverABar, TheToothStaysWithoutALimbAndTheFinCarried) {
    ASSERT_NE(finOnTheRight(), nullptr);
    c_Branch* outer = outerPart();
    c_Branch* tooth = latch("tooth", -kCoreEdge, 0, 180);
    ASSERT_NE(tooth, nullptr);
    ASSERT_FALSE(c_BodyToolLimb::m_TakesLimb(tooth));
    body().m_changed = true;
    steps(3);
    body().p_ChangeToLimbCategory(0);
    steps(10);
    const int partsBefore = branches();
    moveToWorld(outer->p_GetPosition()->p_x(), outer->p_GetPosition()->p_y());
    tick();
    press();
    tick();
    const Ref<c_Vector2> at = tooth->p_GetPosition();
    moveToWorld(at->p_x() - kBeyondTheTooth, at->p_y());
    tick();
    tick();
    ASSERT_TRUE(tool().m_heldIsCut);
    ASSERT_EQ(tool().p_Latched(tool().m_heldPart.get()), tooth) << "carried over the tooth";
    if (GetParam().road == OverABar::ClickedAfterARefusedRelease) {
        release();
        tick();
        ASSERT_TRUE(tool().m_heldIsCut) << "the tooth refuses the fin";
        pointAtTheCategoryShown();
        clickHere();
    } else {
        pointAtTheCategoryShown();
        release();
        tick();
    }
    steps(2);
    EXPECT_TRUE(tooth->m_children.empty()) << "the tooth takes no limb";
    EXPECT_TRUE(tool().m_heldIsCut) << "the fin is still carried";
    EXPECT_LT(branches(), partsBefore) << "the fin is off the creature";
    // Another category ends the carry: the creature is as before the pick-up.
    body().p_ChangeToLimbCategory(1);
    steps(3);
    EXPECT_FALSE(tool().m_heldIsCut);
    EXPECT_EQ(branches(), partsBefore);
}

INSTANTIATE_TEST_SUITE_P(Roads, LimbToolOverABar,
                         testing::Values(OverABarCase{"Released", OverABar::Released},
                                         OverABarCase{"ClickedAfterARefusedRelease",
                                                      OverABar::ClickedAfterARefusedRelease}),
                         vt_test::NameOf(&OverABarCase::name));

// Ctrl+S while the fin is carried (cut off the creature, the button still
// down): the file the dialog saves holds the creature as the player sees
// it, the fin and every muscle that reached it (its own two and one from
// the core) where they were, and the carry goes on.
TEST_F(LimbToolTest, CtrlSWhileALimbIsCarriedSavesTheCreatureWithTheLimbAndItsMuscles) {
    static constexpr int kSaveUpdates = 30;
    static const std::string kName = "carried";
    ASSERT_NE(finOnTheRight(), nullptr);
    c_Branch* outer = outerPart();
    ASSERT_NE(creature().p_AddMuscle(creature().m_core->m_body, outer->m_body, b2Vec2(0, -16), b2Vec2(0, 0)), nullptr);
    body().m_changed = true;
    steps(2);
    const Ref<c_JsonArray> seen = c_CreatureFile::m_SaveToJsonObject(creature());
    const int32_t muscles = seen->p_GetArray(c_CreatureFile::m_MUSCLES)->p_Length();
    const int32_t parts = seen->p_GetArray(c_CreatureFile::m_PARTS)->p_Length();
    ASSERT_GE(muscles, 3);

    const c_Vector2 core = coreAt();
    moveToWorld(outer->p_GetPosition()->p_x(), outer->p_GetPosition()->p_y());
    tick();
    press();
    tick();
    moveToWorld(core.p_x() - 30, core.p_y() + 30);
    tick();
    tick();
    ASSERT_TRUE(tool().m_heldIsCut);
    ASSERT_LT(branches(), parts);

    holdKey(kKeyControl, true);
    hitKey(c_HamburgerMenu::m_KEY_SAVE);
    tick();
    holdKey(kKeyControl, false);
    ASSERT_NE(game->m_currentModal, nullptr) << "Ctrl+S opens the file dialog";
    for (char c : kName) bb_input_device->p_KeyEvent(kHostEventKeyChar, c);
    tick();
    hitKey(kKeyEnter);
    const std::string path = bb_globals_PATH_SAVE + "creatures/" + kName + ".json";
    std::string text;
    for (int i = 0; i < kSaveUpdates && text.empty(); ++i) {
        tick();
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    ASSERT_FALSE(text.empty()) << "the dialog saved no file";
    const Ref<c_Creature> loaded = c_CreatureFile::m_LoadFromJson(text, game->m_dish.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<int32_t>(loaded->m_branches.size()), parts) << "the fin is in the file";
    EXPECT_EQ(static_cast<int32_t>(loaded->m_muscles.size()), muscles) << "so is every muscle that reached it";
    loaded->p_Die();
    EXPECT_TRUE(tool().m_heldIsCut) << "the carry goes on";
    release();
    tick();
}

// A new fin held over the outer part of a fin on the creature, fitted to
// that part, when the player removes the fin under the mouse. Afterwards
// the held part is fitted only to what is left of the creature (or to
// nothing), nothing reads the removed parts, nothing is logged as an error,
// and a click attaches the held fin to the core.

enum class Removal { DeleteKey, RightClick };

struct RemovalCase {
    std::string name;
    Removal removal;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class LimbToolTargetRemoved : public LimbToolTest, public testing::WithParamInterface<RemovalCase> {};

TEST_P(LimbToolTargetRemoved, TheHeldPartIsFittedToWhatIsLeft) {
    c_Branch* fin = finOnTheRight();
    ASSERT_NE(fin, nullptr);
    c_Branch* outer = outerPart();
    const Ref<c_Branch> keptOuter = bb_Self(outer);
    steps(kSettleUpdates);
    body().p_ChangeToLimb("fin");
    const c_Vector2 at = *outer->p_GetPosition();
    moveToWorld(at.p_x(), at.p_y());
    tick();
    tick();
    ASSERT_NE(tool().m_heldPart, nullptr);
    ASSERT_FALSE(body().m_hovered.m_branches.empty()) << "the mouse is over the fin";
    c_Branch* fitted = tool().p_Latched(tool().m_heldPart.get());
    ASSERT_TRUE(fitted == outer || fitted == fin) << "the held part is fitted to the fin";
    takeLog();

    if (GetParam().removal == Removal::DeleteKey) {
        hitKey(c_BodyToolDelete::m_KEY_DELETE);
        tick();
    } else {
        press(kRight);
        tick();
        release(kRight);
        tick();
    }
    ASSERT_TRUE(keptOuter->m_destroyed) << "the fin was removed";
    for (c_Branch* gone : {fin, outer}) EXPECT_NE(tool().p_Latched(tool().m_heldPart.get()), gone);
    steps(3);
    ASSERT_NE(tool().m_heldPart, nullptr) << "the limb tool still holds its fin";
    c_Branch* now = tool().p_Latched(tool().m_heldPart.get());
    EXPECT_NE(now, outer);
    EXPECT_NE(now, fin);
    if (now) {
        bool held = false;
        for (const Ref<c_Branch>& b : creature().m_branches) held |= b.get() == now;
        EXPECT_TRUE(held) << "fitted to a part of the creature";
    }
    for (c_Branch* part : tool().m_heldPart->m_parts) EXPECT_NE(part->m_parent, outer);
    EXPECT_EQ(takeLog().find("ERROR"), std::string::npos);

    const c_Vector2 core = coreAt();
    moveToWorld(core.p_x() + 12, core.p_y());
    tick();
    EXPECT_EQ(tool().p_Latched(tool().m_heldPart.get()), creature().m_core);
    const int before = branches();
    clickHere();
    steps(2);
    EXPECT_GT(branches(), before) << "the held fin is attached to the core";
}

INSTANTIATE_TEST_SUITE_P(Removals, LimbToolTargetRemoved,
                         testing::Values(RemovalCase{"DeleteKey", Removal::DeleteKey},
                                         RemovalCase{"RightClick", Removal::RightClick}),
                         vt_test::NameOf(&RemovalCase::name));

// A shipped creature's file keeps no drag hulls: its parts take drag on
// every piece. Loaded into the workshop, it takes a limb like any creature,
// and the latch logs no error about a missing hull.
TEST_F(LimbToolTest, ALimbLatchedOntoAPartWithoutAHullLogsNoError) {
    const std::string shipped = c_Asset::m_txt("creatures/drifter.json");
    ASSERT_FALSE(shipped.empty());
    std::filesystem::create_directories(*folder / "creatures");
    ASSERT_TRUE(bb_wholefile_Write((*folder / "creatures/drifter.json").string(), shipped));
    game->m_saveLoadHelper->p_RequestLoad("drifter", false);
    steps(kSettleUpdates);
    ASSERT_NE(creature().m_core, nullptr);
    ASSERT_FALSE(creature().m_core->m_hullShape) << "the file keeps no hull";
    body().p_ChangeToLimb("fin");
    const c_Vector2 core = coreAt();
    moveToWorld(core.p_x(), core.p_y() - 30);
    tick();
    ASSERT_EQ(tool().p_Latched(tool().m_heldPart.get()), creature().m_core);
    const int before = branches();
    takeLog();
    clickHere();
    steps(2);
    EXPECT_GT(branches(), before) << "the fin is on the core";
    EXPECT_EQ(takeLog().find("convex hull"), std::string::npos);
}

}  // namespace
