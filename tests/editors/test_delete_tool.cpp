// The delete tool: a right click takes the hovered light before a muscle
// and a muscle before a limb, removes a whole limb, only recentres over the
// core, does nothing without "edit_limbs", brings an active tool back to
// the limb tool over empty space, and never takes the core for a part of a
// damaged file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/levelflags.h"
#include "creature/muscle.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytooldelete.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "engine/audio.h"
#include "levels/level.h"
#include "scene2d/key.h"
#include "scene2d/zellight.h"
#include "screens/undostack.h"
#include "shell/soundgroup.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

struct DeleteCase {
    std::string name;
    bool light;   // a light on the fin's blade
    bool muscle;  // a muscle from the core to the blade
    bool overCore;
    // What is gone afterwards.
    bool lightGone, muscleGone, finGone;
    bool mark;
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteToolTest : public EditorTest, public testing::WithParamInterface<DeleteCase> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        fin = latch("fin", 22, 0, 0);
        ASSERT_NE(fin, nullptr);
        blade = creature().m_branches.back().get();
        ASSERT_NE(blade, fin);
        // The camera zooms out to the grown creature first.
        steps(kSettleUpdates);
    }
    void addLight() {
        light = c_ZelLight::m_Create("smallblue");
        light->p_SetPos(c_Vector2(0, 0), 0);
        blade->m_lights.push_back(light);
    }
    void addMuscle() {
        muscle = creature().p_AddMuscle(creature().m_core->m_body, blade->m_body, b2Vec2(0, -12), b2Vec2(0, 0));
        ASSERT_NE(muscle, nullptr);
    }
    bool holds(const c_Branch* b) {
        for (const Ref<c_Branch>& r : creature().m_branches)
            if (r.get() == b) return true;
        return false;
    }
    // A right click at the point; whether the change mark came up.
    bool rightClickAt(const c_Vector2& world) {
        moveToWorld(world.p_x(), world.p_y());
        step();
        bool mark = false;
        press(kRight);
        step();
        mark |= body().m_changed;
        release(kRight);
        step();
        mark |= body().m_changed;
        return mark;
    }

    c_Branch* fin = nullptr;
    c_Branch* blade = nullptr;
    Ref<c_ZelLight> light;
    Ref<c_Muscle> muscle;
};

TEST_P(DeleteToolTest, ARightClickTakesALightBeforeAMuscleBeforeALimb) {
    const DeleteCase& c = GetParam();
    if (c.light) addLight();
    if (c.muscle) addMuscle();
    steps(kSettleUpdates);
    // A panned view (the pan eases the view away, so only over the core,
    // whose hover the easing does not leave).
    c_Camera& camera = *game->m_dish->m_camera;
    if (c.overCore) camera.m_pan->p_Set11(3, 4);
    const Ref<c_Vector2> core = creature().p_GetPosition();
    const c_Vector2 target = c.overCore ? c_Vector2(core->p_x() + 10, core->p_y() - 12) : *blade->p_GetPosition();
    EXPECT_EQ(rightClickAt(target), c.mark);
    if (c.light) {
        EXPECT_EQ(light->m_dead || blade->m_lights.empty(), c.lightGone);
    }
    if (c.muscle) {
        bool present = false;
        for (const Ref<c_Muscle>& m : creature().m_muscles) present |= m == muscle;
        EXPECT_EQ(!present, c.muscleGone);
    }
    EXPECT_EQ(!holds(fin), c.finGone);
    EXPECT_EQ(!holds(blade), c.finGone) << "the limb goes whole";
    EXPECT_TRUE(holds(creature().m_core));
    if (c.overCore) {
        EXPECT_FLOAT_EQ(camera.m_pan->p_x(), 0) << "over the core the view comes back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, DeleteToolTest,
    testing::Values(DeleteCase{"LightBeforeMuscleAndLimb", true, true, false, true, false, false, true},
                    DeleteCase{"MuscleBeforeLimb", false, true, false, false, true, false, true},
                    DeleteCase{"TheWholeLimb", false, false, false, false, false, true, true},
                    DeleteCase{"TheCoreOnlyRecentres", false, false, true, false, false, false, false}),
    vt_test::NameOf(&DeleteCase::name));

using DeleteToolRulesTest = DeleteToolTest;

TEST_F(DeleteToolRulesTest, WithoutEditLimbsNothingHappens) {
    game->m_level->m_flags->p_Disable(c_LevelFlag::m_EDIT_LIMBS);
    EXPECT_FALSE(rightClickAt(*blade->p_GetPosition()));
    EXPECT_TRUE(holds(fin));
}

TEST_F(DeleteToolRulesTest, DeleteIsNotHeardWhileATextBoxHoldsTheKeyboard) {
    moveToWorld(blade->p_GetPosition()->p_x(), blade->p_GetPosition()->p_y());
    step();
    c_Key::m_FocusOn("name_box");
    hitKey(c_BodyToolDelete::m_KEY_DELETE);
    step();
    EXPECT_TRUE(holds(fin));
    c_Key::m_ClearFocus();
    hitKey(c_BodyToolDelete::m_KEY_DELETE);
    step();
    EXPECT_FALSE(holds(fin));
}

TEST_F(DeleteToolRulesTest, OverEmptySpaceTheMuscleToolGivesWayToTheLimbTool) {
    body().p_ChangeToMuscles();
    steps(2);
    const Ref<c_Vector2> core = creature().p_GetPosition();
    EXPECT_FALSE(rightClickAt(c_Vector2(core->p_x(), core->p_y() + 80)));
    EXPECT_EQ(body().m_activeTool, body().m_limbTool.get());
    // With no tool active it does nothing.
    body().p_ClearTools();
    rightClickAt(c_Vector2(core->p_x(), core->p_y() + 80));
    EXPECT_EQ(body().m_activeTool, nullptr);
}

// A right click on the core while a muscle waits in click mode: the muscle
// tool ends its stroke (the change mark comes up), the delete tool only
// recentres and, having removed nothing, plays no remove sound.
TEST_F(DeleteToolRulesTest, ARightClickOnTheCoreRemovesNothingAndPlaysNoRemoveSoundALimbsRemovalDoes) {
    creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
    blade->p_AddMuscleMark(c_Vector2(0, 0));
    body().p_ChangeToMuscles();
    steps(2);
    for (c_Branch* part : {creature().m_core, blade}) {
        const Ref<c_Vector2> mark = part->m_muscleMarks.back()->m_worldPosition;
        moveToWorld(mark->p_x(), mark->p_y());
        step();
        click();
    }
    ASSERT_NE(body().m_muscleTool->m_muscle, nullptr);
    const size_t parts = creature().m_branches.size();
    const size_t muscles = creature().m_muscles.size();
    auto& groups = c_SoundGroup::m_groupList;
    const bool madeGroup = groups.find(c_BodyWindow::m_SOUND_GROUP) == groups.end();
    if (madeGroup) c_SoundGroup::m_AddGroup(c_BodyWindow::m_SOUND_GROUP, 2, 3);
    c_SoundGroup& gui = *groups[c_BodyWindow::m_SOUND_GROUP];
    gui.m_channelSounds.clear();
    const Ref<c_Sound> saved = body().m_removeSound;
    body().m_removeSound = c_Sound::m_new(nullptr);
    const Ref<c_Vector2> core = creature().p_GetPosition();
    EXPECT_TRUE(rightClickAt(c_Vector2(core->p_x() - 12, core->p_y() + 10))) << "the muscle's stroke ended";
    bool removeHeard = false;
    for (const auto& [channel, sound] : gui.m_channelSounds) removeHeard |= sound == body().m_removeSound;
    EXPECT_FALSE(removeHeard);
    EXPECT_EQ(creature().m_branches.size(), parts);
    EXPECT_EQ(creature().m_muscles.size(), muscles) << "the muscle the stroke made stays";
    // A click that removes the limb is heard.
    gui.m_channelSounds.clear();
    EXPECT_TRUE(rightClickAt(*blade->p_GetPosition()));
    removeHeard = false;
    for (const auto& [channel, sound] : gui.m_channelSounds) removeHeard |= sound == body().m_removeSound;
    EXPECT_TRUE(removeHeard);
    body().m_removeSound = saved;
    if (madeGroup) groups.erase(c_BodyWindow::m_SOUND_GROUP);
}

// A light put on the fin's blade by the lights tool joins a group of lights
// (a photophore). The limb removed with the delete tool takes its light out
// of the group too, so the creature's file, the history's newest step and
// the autosave, still reads back.
TEST_F(DeleteToolRulesTest, ALimbTakesItsLightOutOfItsGroupAndTheFileReadsBack) {
    const auto clickOnWidget = [&](const Ref<c_ZelGuiElement>& e) {
        ASSERT_NE(e, nullptr);
        const Ref<c_Vector2> at = e->p_GetDrawPos();
        move(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
        // The pointer rests on the icon a moment, as a player's does.
        steps(3);
        click();
        steps(6);
    };
    clickOnWidget(body().m_categoryIcons[3]);
    clickOnWidget(body().m_colorTool->m_icons["lights"]);
    ASSERT_EQ(body().m_colorTool->m_mode, c_BodyToolColor::m_MODE_LIGHTS);
    clickAtWorld(*blade->p_GetPosition());
    ASSERT_EQ(blade->m_lights.size(), 1u) << "the click put a light on the blade";
    ASSERT_EQ(creature().m_photophores.size(), 1u);
    EXPECT_TRUE(rightClickAt(*fin->p_GetPosition()));
    steps(2);
    ASSERT_FALSE(holds(blade));
    const c_UndoStack& history = *workshop->m_undoStack;
    ASSERT_FALSE(history.m_snapshots.empty());
    Ref<c_DishEngine> scratch = c_DishEngine::m_new();
    std::string why;
    EXPECT_NE(c_CreatureFile::m_LoadFromJson(history.m_snapshots.front(), scratch.get(), &why), nullptr) << why;
    EXPECT_NE(c_CreatureFile::m_LoadFromJson(c_CreatureFile::m_SaveToJson(creature()), scratch.get(), &why), nullptr)
        << why;
}

TEST_F(DeleteToolRulesTest, APartBelowNoLimbRootGoesAloneAndNeverTheCore) {
    fin->m_isLimbBase = false;
    EXPECT_EQ(c_BodyToolDelete::m_RemovedFor(blade), blade);
    EXPECT_EQ(c_BodyToolDelete::m_RemovedFor(creature().m_core), nullptr);
    EXPECT_TRUE(rightClickAt(*blade->p_GetPosition()));
    EXPECT_FALSE(holds(blade));
    EXPECT_TRUE(holds(fin));
    EXPECT_TRUE(holds(creature().m_core));
}

TEST_F(DeleteToolRulesTest, DeleteOnALimbRemovesItAndAnUndoBringsItBack) {
    const int partsBefore = static_cast<int>(creature().m_branches.size());
    // The fin joins the history first, as the limb tool's attach would.
    body().m_changed = true;
    workshop->p_Update2(game->m_canvas);
    steps(2);
    moveToWorld(blade->p_GetPosition()->p_x(), blade->p_GetPosition()->p_y());
    step();
    hitKey(c_BodyToolDelete::m_KEY_DELETE);
    step();
    steps(2);
    EXPECT_LT(static_cast<int>(creature().m_branches.size()), partsBefore);
    workshop->p_Undo();
    steps(5);
    EXPECT_EQ(static_cast<int>(creature().m_branches.size()), partsBefore);
}

}  // namespace
