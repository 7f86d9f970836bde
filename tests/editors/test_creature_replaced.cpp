// The player's creature replaced while an editor holds a piece of it: going
// back to editing, an undo, a redo, a load, Clear and a new player creature
// each take it away. Afterwards nothing the editors hold points into the old
// creature: the limb tool's selection is gone (under the sanitizers, no
// read of the freed part either), and no later press acts on the old one.
// Where the old creature lives on (a new player creature), the colour
// tool's photophore, the muscle tool's anchor, the brain editor's detail
// panel and a connect drag let go of it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/json.h"
#include "core/wholefile.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/photophore.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "editors/braintoolconnect.h"
#include "editors/braintoolpaint.h"
#include "editors/circuitwindow.h"
#include "editors/neurondetailpanel.h"
#include "gui/zelguigraphic.h"
#include "neuro/brain.h"
#include "pool/playersaveload.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/editors/workshop_brain_view.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

// A fin latched this far right of the core's centre sits on its edge.
constexpr float kFinOffset = 22;
// Updates for a road to settle: a live round trip's, a rebuild's.
constexpr int kRoadUpdates = 5;
const std::string kLoadedName = "replacement";

enum class Road { BackToEditing, Undo, Redo, Load, Clear, NewPlayerCreature };

struct RoadCase {
    std::string name;
    Road road;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class ReplacedTest : public EditorTest {
protected:
    c_BodyToolLimb& tool() { return *body().m_limbTool; }
    c_Branch* selected() { return tool().p_SelectedBranch(); }

    // A fin on the core's right edge, taken into the history as an attach
    // would; its root part.
    c_Branch* finAsAnEdit() {
        c_Branch* fin = latch("fin", kFinOffset, 0, 0);
        body().m_changed = true;
        steps(2);
        return fin;
    }
    // A press and release on the fin's outer part, as the player selects it.
    void selectWithTheMouse(c_Branch* fin) {
        c_Branch* outer = creature().m_branches.back().get();
        ASSERT_NE(outer, fin);
        const c_Vector2 at = screenOf(*outer->p_GetPosition());
        move(at.p_x(), at.p_y());
        step();
        click();
        ASSERT_EQ(selected(), fin);
    }
    void keys(std::initializer_list<int32_t> held, int32_t hit) {
        for (int32_t k : held) holdKey(k, true);
        hitKey(hit);
        step();
        for (int32_t k : held) holdKey(k, false);
    }
    void replace(Road road) {
        switch (road) {
        case Road::BackToEditing:
            keys({}, kKeySpace);
            ASSERT_TRUE(game->m_live);
            steps(2);
            keys({}, kKeySpace);
            ASSERT_FALSE(game->m_live);
            break;
        case Road::Undo: keys({kKeyControl}, c_EditorControlsMenu::m_KEY_UNDO); break;
        case Road::Redo: keys({kKeyControl, kKeyShift}, c_EditorControlsMenu::m_KEY_UNDO); break;
        case Road::Load: {
            const std::string text = bb_json_Print(c_CreatureFile::m_SaveToJsonObject(creature()));
            std::filesystem::create_directories(*folder / "creatures");
            ASSERT_TRUE(bb_wholefile_Write((*folder / ("creatures/" + kLoadedName + ".json")).string(), text));
            game->m_saveLoadHelper->p_RequestLoad(kLoadedName, false);
            step();
            break;
        }
        case Road::Clear:
            // What the "Clear" icon does.
            game->p_KillPlayerCreatureWithGibs();
            game->p_CreateNewBlankPlayerCreature();
            step();
            break;
        case Road::NewPlayerCreature: {
            // A creature of the dish made the player's, as a hatch or a
            // level does; the old one lives on beside it.
            Ref<c_Creature> other =
                c_CreatureFile::m_LoadFromJsonArray(c_CreatureFile::m_SaveToJsonObject(creature()), game->m_dish.get());
            ASSERT_NE(other, nullptr);
            other->p_SetPositionAndAngle2(*creature().p_GetPosition(), 0);
            game->m_dish->p_AddCreature(other);
            game->p_SetPlayerCreature(other);
            step();
            break;
        }
        }
        steps(kRoadUpdates);
    }
};

class CreatureReplaced : public ReplacedTest, public testing::WithParamInterface<RoadCase> {};

TEST_P(CreatureReplaced, TheLimbToolsSelectionIsGoneAndNoPressActsOnTheOldCreature) {
    Ref<c_Creature> before = game->m_playerCreature;
    c_Branch* fin = finAsAnEdit();
    ASSERT_NE(fin, nullptr);
    if (GetParam().road == Road::Redo) {
        // A step to redo, and a fin to select on the creature the undo made.
        keys({kKeyControl}, c_EditorControlsMenu::m_KEY_UNDO);
        steps(kRoadUpdates);
        before = game->m_playerCreature;
        fin = latch("fin", kFinOffset, 0, 0);
        steps(2);
    }
    selectWithTheMouse(fin);
    const size_t oldParts = before->m_branches.size();
    replace(GetParam().road);
    ASSERT_NE(game->m_playerCreature, nullptr);
    ASSERT_NE(game->m_playerCreature, before);
    EXPECT_EQ(selected(), nullptr);

    // A press and a drag where the fin was cut nothing from the old creature.
    press();
    step();
    move(mx_ + 40, my_ + 40);
    steps(2);
    release();
    step();
    EXPECT_EQ(before->m_branches.size(), before->m_dead ? 0u : oldParts);
}

INSTANTIATE_TEST_SUITE_P(Roads, CreatureReplaced,
                         testing::Values(RoadCase{"BackToEditing", Road::BackToEditing}, RoadCase{"Undo", Road::Undo},
                                         RoadCase{"Redo", Road::Redo}, RoadCase{"Load", Road::Load},
                                         RoadCase{"Clear", Road::Clear},
                                         RoadCase{"NewPlayerCreature", Road::NewPlayerCreature}),
                         vt_test::NameOf(&RoadCase::name));

// The other body tools, on the road where the old creature lives on beside
// the new one, so that a tool still holding it would act on it.
using ToolsLetGo = ReplacedTest;

TEST_F(ToolsLetGo, ALightsClickAfterwardsStartsAPhotophoreOfTheNewCreature) {
    c_BodyToolColor& colours = *body().m_colorTool;
    body().p_ChangeToLimbCategory(3);
    colours.p_ChooseMode(c_BodyToolColor::m_MODE_LIGHTS);
    steps(2);
    clickAtWorld(c_Vector2(coreAt().p_x() + 10, coreAt().p_y() - 12));
    const Ref<c_Photophore> old = colours.m_selectedPhotophore;
    ASSERT_NE(old, nullptr);
    const size_t oldLights = old->m_lights.size();
    replace(Road::NewPlayerCreature);
    EXPECT_EQ(colours.m_selectedPhotophore, nullptr);
    clickAtWorld(c_Vector2(coreAt().p_x() - 10, coreAt().p_y() + 12));
    EXPECT_EQ(old->m_lights.size(), oldLights) << "the old creature's photophore took no light";
    ASSERT_NE(colours.m_selectedPhotophore, nullptr);
    EXPECT_NE(std::find(creature().m_photophores.begin(), creature().m_photophores.end(), colours.m_selectedPhotophore),
              creature().m_photophores.end());
}

TEST_F(ToolsLetGo, AMuscleAnchoredOnTheOldCreatureIsDropped) {
    c_Branch* fin = latch("fin", kFinOffset, 0, 0);
    ASSERT_NE(fin, nullptr);
    creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
    body().p_ChangeToMuscles();
    steps(2);
    clickAtWorld(*creature().m_core->m_muscleMarks.back()->m_worldPosition);
    ASSERT_NE(body().m_muscleTool->m_anchorMark, nullptr);
    replace(Road::NewPlayerCreature);
    EXPECT_EQ(body().m_muscleTool->m_anchorMark, nullptr);
    EXPECT_TRUE(body().m_muscleTool->m_usedMarks.empty());
}

// The brain editor, its detail panel and its connect tool, with a piece of
// the old brain selected and a drag from it under way when the creature is
// replaced.
class BrainLetsGo : public vt_test::WorkshopBrainView<ReplacedTest> {
protected:
    static constexpr At kPainted = {-2, 0};
    static constexpr At kDraggedTo = {-2, 3};
};

TEST_F(BrainLetsGo, TheSelectionThePanelAndADragFromTheOldBrainGo) {
    clickOn(brain().m_brainIcon);
    frames(kSettleUpdates);
    ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
    chooseCell();
    if (HasFatalFailure()) return;
    clickAt(kPainted);
    ASSERT_FALSE(tile(kPainted)->m_biobits.empty());
    clickAt(kPainted);
    ASSERT_EQ(brain().m_selectedBits.size(), 1u);
    ASSERT_NE(brain().m_detailPanel->m_selectedBiobit, nullptr);
    pointAt(kPainted);
    press();
    frame();
    pointAt(kDraggedTo);
    ASSERT_NE(brain().m_connectTool->m_startBit, nullptr);

    const Ref<c_Creature> before = game->m_playerCreature;
    const size_t oldPieces = before->m_brain->m_biobits.size();
    replace(Road::NewPlayerCreature);
    const size_t newPieces = creature().m_brain->m_biobits.size();
    EXPECT_TRUE(brain().m_selectedBits.empty());
    EXPECT_EQ(brain().m_detailPanel->m_selectedBiobit, nullptr);
    EXPECT_EQ(brain().m_connectTool->m_startBit, nullptr);
    release();
    frames(2);
    EXPECT_EQ(creature().m_brain->m_biobits.size(), newPieces) << "nothing grew from the old brain's piece";
    EXPECT_EQ(before->m_brain->m_biobits.size(), oldPieces);
}

}  // namespace
