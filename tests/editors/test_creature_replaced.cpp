// The player's creature replaced while an editor holds a piece of it: going
// back to editing, an undo, a redo, a load, Clear and a new player creature
// each take it away. Afterwards nothing the editors hold points into the old
// creature: the limb tool's selection is gone (under the sanitizers, no
// read of the freed part either), and no later press acts on the old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "core/json.h"
#include "core/wholefile.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "editors/bodytoollimb.h"
#include "pool/playersaveload.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyControl = 17;
constexpr int32_t kKeySpace = 32;
constexpr float kCoreEdge = 22;
// Updates for a road to settle: a live round trip's, a rebuild's.
constexpr int kRoadUpdates = 5;
const std::string kLoadedName = "replacement";

enum class Road { BackToEditing, Undo, Redo, Load, Clear, NewPlayerCreature };

struct RoadCase {
    std::string name;
    Road road;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class CreatureReplaced : public EditorTest, public testing::WithParamInterface<RoadCase> {
protected:
    c_BodyToolLimb& tool() { return *body().m_limbTool; }
    c_Branch* selected() { return tool().p_SelectedBranch(); }

    // A fin on the core's right edge, taken into the history as an attach
    // would; its root part.
    c_Branch* finAsAnEdit() {
        c_Branch* fin = latch("fin", kCoreEdge, 0, 0);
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
            game->m_dish->p_AddCreature(other);
            game->p_SetPlayerCreature(other);
            step();
            break;
        }
        }
        steps(kRoadUpdates);
    }
};

TEST_P(CreatureReplaced, TheLimbToolsSelectionIsGoneAndNoPressActsOnTheOldCreature) {
    Ref<c_Creature> before = game->m_playerCreature;
    c_Branch* fin = finAsAnEdit();
    ASSERT_NE(fin, nullptr);
    if (GetParam().road == Road::Redo) {
        // A step to redo, and a fin to select on the creature the undo made.
        keys({kKeyControl}, c_EditorControlsMenu::m_KEY_UNDO);
        steps(kRoadUpdates);
        before = game->m_playerCreature;
        fin = latch("fin", kCoreEdge, 0, 0);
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

}  // namespace
