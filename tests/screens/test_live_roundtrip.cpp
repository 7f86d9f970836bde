// The player's creature across the change between editing and playing, with
// stand-in editors whose marks the workshop records: edits made while live
// come back whatever took the creature out of the dish (a catch, a death, a
// part lost before the edit, a creature put in its place), an edit made in
// the update before the switch is kept either way, the history stays whole
// across a round trip, and the race, which has no creature of the player's,
// gets none when the player goes back to editing, also after a racer was
// clicked.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/json.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "pool/contestantmodal.h"
#include "pool/creatureselectbutton.h"
#include "pool/playersaveload.h"
#include "screens/workshopbars.h"
#include "tests/screens/workshop_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::ReadFile;
using vt_test::ShippedCreature;
using vt_test::WorkshopTest;
using vt_test::WriteFile;

// The jetter's parts in their order: a core, a ball on it (a muscle across
// the hinge between them) and a jet on the ball.
constexpr size_t kJetterParts = 3;
constexpr size_t kBall = 1;
constexpr size_t kJet = 2;
// Colours the stand-in paint gives the core, one per edit.
constexpr float kPaints[] = {0.2f, 0.3f, 0.4f, 0.5f};
constexpr float kLastPaint = 0.9f;
// The file keeps colours to three places.
constexpr float kColourPlaces = 0.005f;
// Updates a level's countdown or a race may take, far beyond their length.
constexpr int kCountdownUpdates = 600;
constexpr int kRaceUpdates = 4000;

// The creature file's text without the reader's motor-unit marks.
std::string unmarked(const Ref<c_JsonArray>& file) {
    Ref<c_JsonArray> copy = file ? bb_json_ParseArray(file->p_ToJsonText()) : nullptr;
    if (!copy) return "";
    if (Ref<c_JsonArray> joints = copy->p_GetArray(c_CreatureFile::m_JOINTS))
        for (int32_t i = 0; i < joints->p_Length(); ++i)
            if (Ref<c_JsonObject> joint = joints->p_GetObject(i)) joint->p_Remove("muscle");
    return copy->p_ToJsonText();
}

// A neuron moved to another tile, as the brain's move tool does.
struct MovedNeuron {
    int32_t id = 0;
    c_Vector3 to;
};

class LiveRoundTrip : public WorkshopTest {
protected:
    // A level of the flags given whose update turns live on once the level
    // variable "go" is "1", as a level script may right after an edit.
    void openTrip(const std::string& setinfo = "") {
        writeLevel("trip", setinfo);
        const auto path = *folder / "levels/trip/level.mc";
        std::string text = ReadFile(path);
        const std::string plain = "var update = func() { };";
        ASSERT_NE(text.find(plain), std::string::npos);
        text.replace(text.find(plain), plain.size(),
                     "var update = func() { var level = registerlevel(); "
                     "if (level.go == \"1\") { level.go = \"\"; level.live = 1; } };");
        WriteFile(path, text);
        start("trip");
        ASSERT_TRUE(game->m_loaded);
        takeLog();
    }
    Ref<c_Creature> player() const { return game->m_playerCreature; }
    void loadShipped(const std::string& name) {
        std::string why;
        ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(ShippedCreature(name)), &why),
                  nullptr)
            << why;
        step();
    }
    // The core painted and the body editor's mark raised in the next update.
    void paint(float red) {
        player()->m_core->m_colorR = red;
        body().edits = 1;
    }
    // A living neuron of the player creature moved to an open tile, the
    // brain editor's mark raised in the next update.
    MovedNeuron moveANeuron() {
        MovedNeuron moved;
        for (const Ref<c_Biobit>& b : player()->m_brain->m_biobits) {
            if (b->m_dead || !b->m_tile) continue;
            Ref<c_HexTile> tile = b->p_ganglion()->p_FindOpenTile(0.0f, b.get());
            if (!tile) continue;
            b->p_PlaceAtTile(tile, true);
            moved.id = b->m_id;
            moved.to = *tile->m_position;
            break;
        }
        EXPECT_NE(moved.id, 0) << "no neuron could move";
        brain().edits = 1;
        return moved;
    }
    static bool hasMoved(const c_Creature& creature, const MovedNeuron& moved) {
        for (const Ref<c_Biobit>& b : creature.m_brain->m_biobits)
            if (b->m_id == moved.id && b->m_tile)
                return b->m_tile->m_position->p_x() == moved.to.p_x() &&
                       b->m_tile->m_position->p_y() == moved.to.p_y() && b->m_tile->m_position->p_z() == moved.to.p_z();
        return false;
    }
    // The player's egg waits for a press after the Space that went live;
    // it is hatched here as that press would hatch it.
    void hatchThePlayersEgg() {
        for (const Ref<c_Item>& item : game->m_dish->m_items)
            if (auto* egg = dynamic_cast<c_ItemEgg*>(item.get()); egg && egg->m_playerEgg && !egg->m_dead) {
                ASSERT_NE(egg->p_Hatch(), nullptr);
                step();
            }
        ASSERT_NE(player(), nullptr) << "nothing hatched";
    }
    void space() { step({kKeySpace}); }
    void undoKey() {
        step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
        steps(3);
    }
    // The workshop's creature, the history's current step and the autosave
    // hold one creature.
    void expectOneCreatureEverywhere() {
        ASSERT_NE(player(), nullptr);
        const std::string shown = unmarked(player()->m_savedJson);
        ASSERT_LT(static_cast<size_t>(stack().m_cursor), stack().m_snapshots.size());
        EXPECT_EQ(unmarked(bb_json_ParseArray(stack().m_snapshots[static_cast<size_t>(stack().m_cursor)])), shown)
            << "the history's current step";
        if (stack().m_cursor != 0) return;
        stack().p_FlushAutosave();
        EXPECT_EQ(unmarked(bb_json_ParseArray(ReadFile(autosavePath()))), shown) << "the autosave";
    }
};

// ---------------------------------------------------------------- edits made live

enum class Loss { None, JetGone, BallKilled };

struct LiveEditCase {
    std::string name;
    bool asBuilt;  // plays as it was built, or hatches from its egg first
    Loss loss;     // a part lost before the edit
    bool gone;     // a beacon caught it (it died) after the edit
    size_t partsBack;
};
void PrintTo(const LiveEditCase& c, std::ostream* os) { *os << c.name; }

class EditMadeLive : public LiveRoundTrip, public testing::WithParamInterface<LiveEditCase> {};

TEST_P(EditMadeLive, ComesBackWithTheCreatureAsItIs) {
    const LiveEditCase& c = GetParam();
    openTrip(c.asBuilt ? "" : "level.disable(\"creature_is_hatched\");");
    loadShipped("jetter");
    ASSERT_EQ(player()->m_branches.size(), kJetterParts);
    space();
    ASSERT_TRUE(game->m_live);
    if (!c.asBuilt) hatchThePlayersEgg();
    if (HasFatalFailure()) return;
    Ref<c_Creature> swimmer = player();
    const std::vector<Ref<c_Branch>> parts = swimmer->m_branches;
    // Eaten: the jet and its organ's neuron are gone. Bitten: the ball and
    // the jet on it die, and the muscle across the ball's hinge with them.
    if (c.loss == Loss::JetGone) swimmer->p_DestroyBranch(parts[kJet].get(), true, false);
    if (c.loss == Loss::BallKilled) swimmer->p_KillBranch(parts[kBall].get());
    const MovedNeuron moved = moveANeuron();
    steps(2);
    if (c.gone) {
        swimmer->p_Die();
        step();
        ASSERT_EQ(player(), nullptr);
    }

    space();
    ASSERT_FALSE(game->m_live);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->m_branches.size(), c.partsBack);
    EXPECT_TRUE(hasMoved(*player(), moved)) << "the brain edit made live is back";
    expectOneCreatureEverywhere();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EditMadeLive,
    testing::Values(LiveEditCase{"CaughtAsItPlayed", true, Loss::None, true, kJetterParts},
                    LiveEditCase{"CaughtAfterItsEggHatched", false, Loss::None, true, kJetterParts},
                    LiveEditCase{"ItsJetEatenThenEdited", true, Loss::JetGone, false, kJetterParts - 1},
                    LiveEditCase{"ItsJetEatenThenEditedThenCaught", true, Loss::JetGone, true, kJetterParts - 1},
                    LiveEditCase{"ItsBallBittenThenEdited", true, Loss::BallKilled, false, 1}),
    vt_test::NameOf(&LiveEditCase::name));

// A creature loaded while live (a late load, a level's file dialog) took
// the player's place; caught, it comes back as it was loaded.
TEST_F(LiveRoundTrip, ACreatureLoadedWhileLiveThenCaughtComesBackAsLoaded) {
    openTrip();
    loadShipped("jetter");
    space();
    const Ref<c_JsonArray> drifter = bb_json_ParseArray(ShippedCreature("drifter"));
    game->m_saveLoadHelper->p_QueueCreatureJsonLoad2(bb_json_ParseArray(drifter->p_ToJsonText()));
    step();
    ASSERT_NE(player(), nullptr);
    ASSERT_EQ(unmarked(player()->m_savedJson), unmarked(drifter)) << "the load took the player's place";
    player()->p_Die();
    step();
    space();
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(unmarked(player()->m_savedJson), unmarked(drifter));
    expectOneCreatureEverywhere();
}

// ---------------------------------------------------------------- edits just before the switch

enum class Switch { Space, LevelScript };

struct PendingCase {
    std::string name;
    Switch how;
    bool asBuilt;
    bool brainWhileLive;  // the edit is a brain edit made live, just before going back
};
void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class PendingEdit : public LiveRoundTrip, public testing::WithParamInterface<PendingCase> {};

TEST_P(PendingEdit, MadeTheUpdateBeforeTheSwitchIsKept) {
    const PendingCase& c = GetParam();
    openTrip(c.asBuilt ? "" : "level.disable(\"creature_is_hatched\");");
    loadShipped("jetter");
    MovedNeuron moved;
    if (c.brainWhileLive) {
        space();
        ASSERT_TRUE(game->m_live);
        moved = moveANeuron();
    } else {
        paint(kLastPaint);
    }
    // The editor raises its mark in this update; the history would take it
    // at the start of the next.
    step();
    if (c.how == Switch::Space) {
        space();
    } else {
        game->m_level->m_variables["go"] = "1";
        step();
    }
    EXPECT_EQ(game->m_live, !c.brainWhileLive);
    if (game->m_live) space();
    ASSERT_FALSE(game->m_live);
    ASSERT_NE(player(), nullptr);
    if (c.brainWhileLive) {
        EXPECT_TRUE(hasMoved(*player(), moved));
    } else {
        EXPECT_NEAR(player()->m_core->m_colorR, kLastPaint, kColourPlaces);
    }
    expectOneCreatureEverywhere();
}

INSTANTIATE_TEST_SUITE_P(Switches, PendingEdit,
                         testing::Values(PendingCase{"PaintThenSpace", Switch::Space, true, false},
                                         PendingCase{"PaintThenTheLevelGoesLive", Switch::LevelScript, true, false},
                                         PendingCase{"PaintThenSpaceIntoAnEgg", Switch::Space, false, false},
                                         PendingCase{"BrainEditLiveThenSpaceBack", Switch::Space, true, true}),
                         vt_test::NameOf(&PendingCase::name));

// ---------------------------------------------------------------- the history

enum class Before { Nothing, AnUndo, AFullHistory };

struct HistoryCase {
    std::string name;
    Before before;
    bool asBuilt;
};
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class HistoryAcrossARoundTrip : public LiveRoundTrip, public testing::WithParamInterface<HistoryCase> {};

// A round trip with no edit leaves the same steps, the same cursor and the
// redo step; the creature back in the workshop is the current step's; and
// an undo after the next edit brings back what the player saw.
TEST_P(HistoryAcrossARoundTrip, StaysWhole) {
    const HistoryCase& c = GetParam();
    // A bound the edits below fill: the oldest step is the one at stake.
    constexpr int32_t kSmallLimit = 4;
    openTrip(c.asBuilt ? "" : "level.disable(\"creature_is_hatched\");");
    if (c.before == Before::AFullHistory) stack().p_SetLimit(kSmallLimit);
    loadShipped("jetter");
    for (const float red : kPaints) {
        paint(red);
        steps(2);
    }
    if (c.before == Before::AFullHistory) {
        ASSERT_EQ(stack().p_Count(), kSmallLimit - 1);
    }
    if (c.before == Before::AnUndo) undoKey();
    const std::deque<std::string> steps0 = stack().m_snapshots;
    const int32_t cursor0 = stack().m_cursor;
    const float seen = player()->m_core->m_colorR;

    space();
    ASSERT_TRUE(game->m_live);
    if (!c.asBuilt) hatchThePlayersEgg();
    if (HasFatalFailure()) return;
    steps(2);
    space();
    ASSERT_FALSE(game->m_live);
    steps(2);
    EXPECT_TRUE(stack().m_snapshots == steps0) << "the steps changed";
    EXPECT_EQ(stack().m_cursor, cursor0);
    EXPECT_FALSE(stack().m_skipNextStep);
    EXPECT_NEAR(player()->m_core->m_colorR, seen, kColourPlaces);
    expectOneCreatureEverywhere();

    paint(kLastPaint);
    steps(2);
    EXPECT_EQ(stack().m_cursor, 0);
    undoKey();
    ASSERT_NE(player(), nullptr);
    EXPECT_NEAR(player()->m_core->m_colorR, seen, kColourPlaces) << "the undo brings back what the player saw";
}

INSTANTIATE_TEST_SUITE_P(Histories, HistoryAcrossARoundTrip,
                         testing::Values(HistoryCase{"AfterEdits", Before::Nothing, true},
                                         HistoryCase{"AfterAnUndo", Before::AnUndo, true},
                                         HistoryCase{"AtItsBound", Before::AFullHistory, true},
                                         HistoryCase{"WithTheCreatureHatched", Before::Nothing, false},
                                         HistoryCase{"AfterAnUndoWithTheCreatureHatched", Before::AnUndo, false}),
                         vt_test::NameOf(&HistoryCase::name));

// ---------------------------------------------------------------- the race

// How the player picks a racer during the race, if at all: the camera
// follows every racer, so a press on one makes it the player's creature.
enum class Pick { None, Click, Tap };

struct RaceCase {
    std::string name;
    int32_t key;  // how the player goes back to editing
    Pick pick = Pick::None;
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class RaceBackToEditing : public LiveRoundTrip, public testing::WithParamInterface<RaceCase> {
protected:
    static constexpr size_t kRacers = 2;
    // Presses given while the racer swims from under the pointer.
    static constexpr int kPickTries = 20;

    // The first living racer pressed at its core, by a click (down in one
    // update, up in the next) or a tap (both in one update), until it is the
    // player's creature.
    void pickARacer(Pick pick) {
        for (int i = 0; i < kPickTries && !player(); ++i) {
            Ref<c_Creature> racer;
            for (const Ref<c_Creature>& c : game->m_dish->m_creatures)
                if (!c->m_dead && c->m_core && c->m_core->m_body) {
                    racer = c;
                    break;
                }
            ASSERT_NE(racer, nullptr) << "no racer swims";
            const b2Vec2 core = racer->m_core->m_body->GetPosition();
            const Ref<c_Vector2> at =
                game->m_canvas->p_LayerToScreen(c_Vector2(core.x, core.y), game->m_canvas->p_GetLayer("main"));
            moveTo(at->p_x(), at->p_y());
            down();
            if (pick == Pick::Tap) up();
            step();
            if (pick == Pick::Click) {
                up();
                step();
            }
        }
        ASSERT_NE(player(), nullptr) << "no press reached a racer";
    }

    // The race dialog's two first slots given the shipped dart and minnow,
    // then "Go!" (Enter); the race goes live when its countdown ends.
    void chooseRacersAndWaitForTheStart() {
        c_ContestantModal& dialog = *nav().m_contestantDialog;
        ASSERT_TRUE(dialog.m_active) << "the race asks for its racers";
        const char* names[kRacers] = {"racer_dart", "racer_minnow"};
        for (size_t slot = 0; slot < kRacers; ++slot) {
            dialog.m_buttons[slot]->m_creatureName = names[slot];
            dialog.m_buttons[slot]->m_json = ShippedCreature(names[slot]);
        }
        step();
        step({kKeyEnter});
        for (int i = 0; i < kCountdownUpdates && !game->m_live; ++i) step();
        ASSERT_TRUE(game->m_live) << "the countdown never ended";
    }
};

TEST_P(RaceBackToEditing, MakesNoCreatureAndAsksForRacersAgain) {
    start("race");
    ASSERT_TRUE(game->m_loaded);
    step();
    chooseRacersAndWaitForTheStart();
    if (HasFatalFailure()) return;
    if (GetParam().pick != Pick::None) {
        pickARacer(GetParam().pick);
        if (HasFatalFailure()) return;
    }
    // The player lets it run fast to its end.
    game->m_dish->p_SetTimeMod(4.0f);
    for (int i = 0; i < kRaceUpdates && !game->m_level->m_completed; ++i) step();
    ASSERT_TRUE(game->m_level->m_completed) << "the race never ended";

    step({GetParam().key});
    ASSERT_FALSE(game->m_live);
    EXPECT_EQ(player(), nullptr) << "a creature was made for the player";
    for (const Ref<c_Creature>& creature : game->m_dish->m_creatures)
        EXPECT_TRUE(creature->m_dead) << "a creature stayed in the dish: " << creature->m_name;
    step();
    chooseRacersAndWaitForTheStart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(player(), nullptr);
    size_t living = 0;
    for (const Ref<c_Creature>& creature : game->m_dish->m_creatures) living += !creature->m_dead;
    EXPECT_EQ(living, kRacers) << "only the racers race";
}

INSTANTIATE_TEST_SUITE_P(Keys, RaceBackToEditing,
                         testing::Values(RaceCase{"Escape", kKeyEscape}, RaceCase{"Space", kKeySpace},
                                         RaceCase{"EscapeAfterARacerWasClicked", kKeyEscape, Pick::Click},
                                         RaceCase{"SpaceAfterARacerWasTapped", kKeySpace, Pick::Tap}),
                         vt_test::NameOf(&RaceCase::name));

}  // namespace
