// The two tutorials, run by the level runner with creatures built as a
// player builds them in the workshop: the blank creature's core, limbs of
// the palette fixed with a click beside it as the body editor's limb tool
// fixes them, a pacemaker painted beside the jet's motor neuron as the paint
// tool paints it, a neuron connected onto that motor neuron with the synapse
// the connect tool makes. Each step is asked for until the creature has done
// it, a crooked limb is asked back, and every creature the steps accept is
// caught by the beacon and wins, whatever the seed of the run. The shipped
// swimmer wins First Swim too, and the shipped racers finish the Kelp Race
// from every lane.
//
// The runner's workshop is the body editor and paints nothing, so the steps
// that ask for the brain editor's tools (picking, painting, connecting) are
// not met here; the creatures carry what those steps make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "core/angles.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbtypes.h"
#include "creature/organ.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/synapse.h"
#include "tests/levels/levelrun_rows.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace tutorial_test {

const fs::path kSourceDir(VT_SOURCE_DIR);
const std::string kFirstSwim = "tutorials/full/level.mc";
const std::string kSecondSight = "tutorials/senses/level.mc";
// A run long enough for the slowest accepted creature to be caught and the
// level to be won.
constexpr int kSwimSteps = 1800;

// ---------------------------------------------------------------- building

// One limb of the palette, fixed with a click in this direction from the
// core's centre (degrees, 0 to the right, 90 down).
struct Limb {
    std::string type;
    float degrees = 0.0f;
};

// What the steps made: the limbs in the order fixed, whether a pacemaker was
// painted near the jet's motor neuron, and which neuron ("pacemaker", "eye"
// or none) was connected onto the jet's motor neuron. A pacemaker painted a
// tile away from the motor neuron (as a player's click inside the ring may
// land) is connected as the connect tool connects it: through an axon piece
// on a tile beside both.
struct Build {
    std::vector<Limb> limbs;
    bool pacemaker = false;
    std::string wire;
    bool pacemakerATileAway = false;
};

// The limb types loaded as the game's start-up loads them, for the tests of
// this file; the registry and the known icons are put back afterwards.
class LimbTypes {
public:
    LimbTypes() {
        saved_ = c_LimbGenerator::m_manager;
        icons_ = c_Limb::m_KnownIcons;
        paths_ = c_LimbGenerator::m_KnownIconPaths;
        c_LimbGenerator::m_manager = c_GeneratorManager::m_new();
        for (int i = 0; i < 1000 && !c_LimbGenerator::m_manager->m_loaded; ++i)
            c_LimbGenerator::m_manager->p_UpdateLoading2("limbs");
    }
    ~LimbTypes() {
        c_LimbGenerator::m_manager = saved_;
        c_Limb::m_KnownIcons = icons_;
        c_LimbGenerator::m_KnownIconPaths = paths_;
    }

private:
    Ref<c_GeneratorManager> saved_;
    std::set<std::string> icons_;
    std::vector<std::string> paths_;
};

// As the limb tool places a held limb for a click: the click's offset from
// the part's centre taken out to the snap radius (the part's larger side and
// 3 pixels, at least 10) and put on the tool's 3 pixel grid; the limb stands
// on the part's edge nearest that point, turned the offset's way in whole
// degrees, and latches on.
c_Limb* FixLimb(c_DishEngine* dish, c_Creature& creature, const Limb& wanted) {
    Ref<c_LimbGenerator> type = c_LimbGenerator::m_Get(wanted.type);
    if (!type) return nullptr;
    Ref<c_Limb> limb = type->p_MakeLimb(dish, 1.0f, creature.m_group);
    c_Branch* core = creature.m_core;
    if (!limb || limb->m_parts.empty() || !core) return nullptr;
    const Ref<c_Vector2> centre = core->p_GetPosition();
    const Ref<c_Vector2> size = core->p_GetSize();
    const float radius = std::max({10.0f, size->p_x() + 3.0f, size->p_y() + 3.0f});
    const float a = wanted.degrees * bb_angles_D2R;
    const float ox = std::floor(radius * std::cos(a) / 3.0f + 0.5f) * 3.0f;
    const float oy = std::floor(radius * std::sin(a) / 3.0f + 0.5f) * 3.0f;
    const c_Vector2 probe(centre->p_x() + ox, centre->p_y() + oy);
    const Ref<c_Vector2> edge = core->p_GetClosestEdgePoint(probe, nullptr, 0);
    limb->p_SetPositionAndAngle2(edge.get(), std::trunc(std::atan2(oy, ox) / bb_angles_D2R));
    limb->p_LatchToCreature(&creature, core, true);
    return limb.get();
}

// The relay neuron of the limb's organ, or null.
Ref<c_Biobit> OrganNeuron(const c_Limb* limb) {
    if (!limb) return nullptr;
    for (c_Branch* part : limb->m_parts)
        if (part && part->m_organ && part->m_organ->m_neuron) return part->m_organ->m_neuron;
    return nullptr;
}

// The creature file the steps made. Its limbs keep the icon every program
// knows: the runner loads no limb types, and no screen draws a limb's icon.
std::string BuildCreature(const Build& build) {
    LimbTypes types;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_Creature::m_new(dish.get());
    creature->m_name = "Pupil";
    creature->p_AddCore();
    Ref<c_Brain> brain = creature->m_brain;
    if (!creature->m_core || !brain || !brain->m_currentGanglion) {
        ADD_FAILURE() << "no blank creature";
        return "";
    }
    Ref<c_Biobit> jetMotor, eye;
    for (const Limb& wanted : build.limbs) {
        c_Limb* limb = FixLimb(dish.get(), *creature, wanted);
        if (!limb) {
            ADD_FAILURE() << "no " << wanted.type << " fixed";
            return "";
        }
        limb->m_icon = "ball_icon";
        if (wanted.type == "jet") jetMotor = OrganNeuron(limb);
        if (wanted.type == "eye") eye = OrganNeuron(limb);
    }
    Ref<c_Biobit> pacemaker, axon;
    if (build.pacemaker && jetMotor) {
        Ref<c_Ganglion> g = jetMotor->m_tile ? jetMotor->m_tile->p_ganglion() : nullptr;
        auto freeTiles = [&](const Ref<c_HexTile>& around) {
            t_HexTileList free;
            for (const Ref<c_HexTile>& tile : g->p_TileNeighbors(*around)) {
                const bool corner =
                    std::find(g->m_cornerSlots.begin(), g->m_cornerSlots.end(), tile) != g->m_cornerSlots.end();
                if (tile && tile->m_biobits.empty() && !corner) free.push_back(tile);
            }
            return free;
        };
        const t_HexTileList beside = g ? freeTiles(jetMotor->m_tile) : t_HexTileList{};
        Ref<c_BiobitGenerator> paint = c_BiobitGenerator::m_Get("soma_pacemaker.mc");
        if (!build.pacemakerATileAway) {
            // The first free board tile beside the jet's motor neuron.
            if (!beside.empty()) pacemaker = paint->p_MakeBiobit(brain, beside.front(), nullptr, nullptr);
        } else {
            // A free tile beside a free tile beside the motor neuron, but
            // not beside the motor neuron itself.
            for (const Ref<c_HexTile>& between : beside) {
                for (const Ref<c_HexTile>& away : freeTiles(between)) {
                    if (std::find(beside.begin(), beside.end(), away) != beside.end()) continue;
                    pacemaker = paint->p_MakeBiobit(brain, away, nullptr, nullptr);
                    axon =
                        c_BiobitGenerator::m_Get("neurite_axon.mc")->p_MakeBiobit(brain, between, pacemaker, nullptr);
                    break;
                }
                if (pacemaker) break;
            }
            EXPECT_TRUE(axon) << "no axon grown";
        }
        EXPECT_TRUE(pacemaker) << "no pacemaker painted";
    }
    const Ref<c_Biobit> from = build.wire == "pacemaker" ? (axon ? axon : pacemaker)
                               : build.wire == "eye"     ? eye
                                                         : nullptr;
    if (!build.wire.empty()) {
        const Ref<c_Synapse> first = c_SynapseType::m_GetByIndex(0);
        if (!from || !jetMotor || !first) {
            ADD_FAILURE() << "nothing to connect from " << build.wire;
            return "";
        }
        from->p_SynapseWith(jetMotor, first->m_scriptName);
    }
    const std::string text = c_CreatureFile::m_SaveToJson(*creature);
    creature->p_Die();
    return text;
}

// ---------------------------------------------------------------- running

using Row = vt_test::LevelRunRow;

struct LevelRunResult : vt_test::LevelRunRows {
    int status = -1;
    std::string err;
};

// levelrun on the level with the arguments, and the creature file (when
// given) as the player's.
LevelRunResult RunLevel(const std::string& level, const std::string& args, const std::string& creature = "") {
    const fs::path folder = vt_test::ScratchFolder("tutorials");
    static int runs = 0;
    const std::string n = std::to_string(++runs);
    const fs::path err = folder / ("stderr" + n + ".txt");
    std::string command = "'" + (fs::path(VT_BINARY_DIR) / "bin" / "levelrun").string() + "' " + args;
    if (!creature.empty()) {
        const fs::path file = folder / ("creature" + n + ".json");
        std::ofstream(file, std::ios::binary) << creature;
        command += " --player '" + file.string() + "'";
    }
    command += " " + level + " 2>'" + err.string() + "'";
    LevelRunResult run;
    vt_test::CommandRun ran = vt_test::RunCommand(command);
    run.status = ran.status;
    const std::string out = std::move(ran.out);
    std::ifstream in(err, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.err = text.str();
    // The rows of three fields under the header.
    for (const std::vector<std::string>& f : vt_test::ParseCsv(out))
        if (f.size() == 3 && f[0] != "step") run.rows.push_back({std::stoi(f[0]), f[1], f[2]});
    return run;
}

// ---------------------------------------------------------------- the steps

struct StepCase {
    std::string caseName, level;
    Build build;  // no limbs: the blank creature the level starts with
    std::string line, objective, pointer;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.caseName; }

class TutorialStep : public testing::TestWithParam<StepCase> {};

// The level's first step is the first one the creature has not done: its
// voice line, its objective and where it asks the pointer to point.
TEST_P(TutorialStep, AsksForTheFirstStepTheCreatureHasNotDone) {
    const StepCase& c = GetParam();
    const std::string creature = c.build.limbs.empty() ? "" : BuildCreature(c.build);
    ASSERT_TRUE(c.build.limbs.empty() || !creature.empty());
    const LevelRunResult r = RunLevel(c.level, "--strict --steps 5", creature);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = r.Details("line");
    const std::vector<std::string> objectives = r.Details("objective");
    const std::vector<std::string> pointers = r.Details("pointer");
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(objectives.empty());
    ASSERT_FALSE(pointers.empty());
    EXPECT_EQ(lines.front(), c.line);
    EXPECT_EQ(objectives.front(), c.objective);
    EXPECT_EQ(pointers.front(), c.pointer);
    EXPECT_FALSE(r.Find("complete"));
}

const Limb kJet{"jet", 0.0f};
const Limb kEye{"eye", 180.0f};
const std::string kJetFix = "Take the jet back, and fix it straight out on the right";

INSTANTIATE_TEST_SUITE_P(
    Steps, TutorialStep,
    testing::Values(
        StepCase{"FirstSwimBlank", kFirstSwim, {}, "first_jet", "Add a jet to your creature's right side", "body jet"},
        // 9 degrees off is a click that lands the jet past the core's flat
        // side: it would push the creature 25 degrees off course.
        StepCase{"FirstSwimJetNineDegreesLow",
                 kFirstSwim,
                 {{{"jet", 9.0f}}, false, ""},
                 "first_jet_fix",
                 kJetFix,
                 "hud undo"},
        StepCase{"FirstSwimJetNineDegreesHigh",
                 kFirstSwim,
                 {{{"jet", -9.0f}}, false, ""},
                 "first_jet_fix",
                 kJetFix,
                 "hud undo"},
        StepCase{
            "FirstSwimJetOnTheLeft", kFirstSwim, {{{"jet", 180.0f}}, false, ""}, "first_jet_fix", kJetFix, "hud undo"},
        StepCase{
            "FirstSwimJetUnderneath", kFirstSwim, {{{"jet", 90.0f}}, false, ""}, "first_jet_fix", kJetFix, "hud undo"},
        StepCase{"FirstSwimJetStraight",
                 kFirstSwim,
                 {{kJet}, false, ""},
                 "first_brain",
                 "Open the brain editor",
                 "hud brain"},
        StepCase{"FirstSwimJetEightDegreesLow",
                 kFirstSwim,
                 {{{"jet", 8.0f}}, false, ""},
                 "first_brain",
                 "Open the brain editor",
                 "hud brain"},
        StepCase{"FirstSwimPacemakerNotConnected",
                 kFirstSwim,
                 {{kJet}, true, ""},
                 "first_brain",
                 "Open the brain editor",
                 "hud brain"},
        StepCase{"FirstSwimConnected", kFirstSwim, {{kJet}, true, "pacemaker"}, "first_live", "Go live", "hud play"},
        StepCase{
            "SecondSightBlank", kSecondSight, {}, "sight_eye", "Add an eye to your creature's left side", "body eye"},
        StepCase{"SecondSightEyeHigh",
                 kSecondSight,
                 {{{"eye", 225.0f}}, false, ""},
                 "sight_eye_fix",
                 "Take the eye back, and fix it straight out on the left",
                 "hud undo"},
        StepCase{"SecondSightEyeOnTheRight",
                 kSecondSight,
                 {{{"eye", 0.0f}}, false, ""},
                 "sight_eye_fix",
                 "Take the eye back, and fix it straight out on the left",
                 "hud undo"},
        StepCase{"SecondSightEye",
                 kSecondSight,
                 {{kEye}, false, ""},
                 "sight_jet",
                 "Add a jet to your creature's right side",
                 "body jet"},
        StepCase{"SecondSightJetLow",
                 kSecondSight,
                 {{kEye, {"jet", 45.0f}}, false, ""},
                 "sight_jet_fix",
                 kJetFix,
                 "hud undo"},
        StepCase{"SecondSightJetOnTheLeft",
                 kSecondSight,
                 {{kEye, {"jet", 160.0f}}, false, ""},
                 "sight_jet_fix",
                 kJetFix,
                 "hud undo"},
        StepCase{"SecondSightEyeAndJet",
                 kSecondSight,
                 {{kEye, kJet}, false, ""},
                 "sight_brain",
                 "Open the brain editor",
                 "hud brain"},
        StepCase{"SecondSightWired", kSecondSight, {{kEye, kJet}, false, "eye"}, "sight_live", "Go live", "hud play"}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.caseName; });

// ---------------------------------------------------------------- the wins

struct WinCase {
    std::string caseName, level;
    Build build;  // no limbs: the shipped swimmer
    int seed = 1;
    std::string message;
};
void PrintTo(const WinCase& c, std::ostream* os) { *os << c.caseName; }

class TutorialWin : public testing::TestWithParam<WinCase> {};

// With every step done the level takes the creature, and asks only to go
// live; live, it asks for no step but the swim, the objective counts the
// metres to the beacon, the beacon catches the creature, and the level is
// won, without an error line.
TEST_P(TutorialWin, TheCreatureOfItsStepsIsCaughtAndTheLevelWon) {
    const WinCase& c = GetParam();
    std::string creature;
    if (c.build.limbs.empty()) {
        std::ifstream in(kSourceDir / "data" / "creatures" / "swimmer.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        creature = text.str();
    } else {
        creature = BuildCreature(c.build);
    }
    ASSERT_FALSE(creature.empty());
    const LevelRunResult editing = RunLevel(c.level, "--strict --steps 5", creature);
    ASSERT_EQ(editing.status, 0) << editing.err;
    EXPECT_EQ(editing.Details("objective"), std::vector<std::string>{"Go live"});
    const LevelRunResult r =
        RunLevel(c.level, "--strict --live --seed " + std::to_string(c.seed) + " --steps " + std::to_string(kSwimSteps),
                 creature);
    ASSERT_EQ(r.status, 0) << r.err;
    const Row* player = r.Find("creature", "[0-9]+ player .*");
    ASSERT_TRUE(player);
    const std::vector<std::string> objectives = r.Details("objective");
    ASSERT_FALSE(objectives.empty());
    EXPECT_TRUE(std::regex_match(objectives.front(), std::regex("[0-9]+\\.0 m"))) << objectives.front();
    const std::string id = player->detail.substr(0, player->detail.find(' '));
    const Row* capture = r.Find("capture", "goal " + id + " .*");
    ASSERT_TRUE(capture) << "not caught; its last distance: " << objectives.back();
    const Row* complete = r.Find("complete");
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->detail, "- " + c.message + " -");
    EXPECT_GT(complete->step, capture->step);
    EXPECT_EQ(r.Details("errors"), std::vector<std::string>{"0"}) << r.err;
}

const Build kFirstSwimCreature{{kJet}, true, "pacemaker"};
const Build kFirstSwimThroughAnAxon{{kJet}, true, "pacemaker", true};
const Build kSecondSightCreature{{kEye, kJet}, false, "eye"};

INSTANTIATE_TEST_SUITE_P(
    Wins, TutorialWin,
    testing::Values(
        WinCase{"FirstSwimSeed1", kFirstSwim, kFirstSwimCreature, 1, "You can swim!"},
        WinCase{"FirstSwimSeed2", kFirstSwim, kFirstSwimCreature, 2, "You can swim!"},
        WinCase{"FirstSwimSeed3", kFirstSwim, kFirstSwimCreature, 3, "You can swim!"},
        WinCase{"FirstSwimSeed4", kFirstSwim, kFirstSwimCreature, 4, "You can swim!"},
        WinCase{"FirstSwimSeed5", kFirstSwim, kFirstSwimCreature, 5, "You can swim!"},
        // The jets furthest off the straight line that the level takes.
        WinCase{"FirstSwimJetEightDegreesLow", kFirstSwim, {{{"jet", 8.0f}}, true, "pacemaker"}, 6, "You can swim!"},
        WinCase{"FirstSwimJetEightDegreesHigh", kFirstSwim, {{{"jet", -8.0f}}, true, "pacemaker"}, 7, "You can swim!"},
        WinCase{"FirstSwimThroughAnAxonSeed1", kFirstSwim, kFirstSwimThroughAnAxon, 1, "You can swim!"},
        WinCase{"FirstSwimThroughAnAxonSeed2", kFirstSwim, kFirstSwimThroughAnAxon, 2, "You can swim!"},
        WinCase{"FirstSwimShippedSwimmerSeed1", kFirstSwim, {}, 1, "You can swim!"},
        WinCase{"FirstSwimShippedSwimmerSeed2", kFirstSwim, {}, 2, "You can swim!"},
        WinCase{"FirstSwimShippedSwimmerSeed3", kFirstSwim, {}, 3, "You can swim!"},
        WinCase{"SecondSightSeed1", kSecondSight, kSecondSightCreature, 1, "You can see!"},
        WinCase{"SecondSightSeed2", kSecondSight, kSecondSightCreature, 2, "You can see!"},
        WinCase{"SecondSightSeed3", kSecondSight, kSecondSightCreature, 3, "You can see!"},
        // Eyes and jets the level takes that sit furthest off their lines.
        WinCase{"SecondSightEyeLowJetHigh",
                kSecondSight,
                {{{"eye", 160.0f}, {"jet", -20.0f}}, false, "eye"},
                4,
                "You can see!"},
        WinCase{"SecondSightEyeHighJetLow",
                kSecondSight,
                {{{"eye", 200.0f}, {"jet", 30.0f}}, false, "eye"},
                5,
                "You can see!"},
        WinCase{"SecondSightEyeFarHigh", kSecondSight, {{{"eye", 210.0f}, kJet}, false, "eye"}, 6, "You can see!"}),
    [](const testing::TestParamInfo<WinCase>& info) { return info.param.caseName; });

// ---------------------------------------------------------------- the Kelp Race

struct RaceCase {
    std::string caseName;
    std::vector<std::string> racers;  // by slot; "" leaves the lane empty
    int seed = 1;
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.caseName; }

class KelpRaceLanes : public testing::TestWithParam<RaceCase> {};

// Every racer chosen hatches in its lane and reaches the finish: each is
// placed, and the race is over when the last one is in.
TEST_P(KelpRaceLanes, EveryShippedRacerFinishesFromItsLane) {
    const RaceCase& c = GetParam();
    std::string args = "--strict --steps 2400 --event contestants_chosen@30 --seed " + std::to_string(c.seed);
    size_t chosen = 0;
    for (size_t slot = 0; slot < c.racers.size(); ++slot) {
        if (c.racers[slot].empty()) continue;
        args += " --contestant " + std::to_string(slot) + "='" +
                (kSourceDir / "data" / "creatures" / ("racer_" + c.racers[slot] + ".json")).string() + "'";
        ++chosen;
    }
    const LevelRunResult r = RunLevel("race/level.mc", args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> places = r.Details("place");
    EXPECT_EQ(places.size(), chosen);
    const Row* over = r.Find("complete", "- Race over -");
    ASSERT_TRUE(over);
    EXPECT_LT(over->step, 2400);
    EXPECT_EQ(r.Details("errors"), std::vector<std::string>{"0"}) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Lanes, KelpRaceLanes,
                         testing::Values(RaceCase{"DartAndMinnowSeed1", {"dart", "minnow"}, 1},
                                         RaceCase{"DartAndMinnowSeed2", {"dart", "minnow"}, 2},
                                         RaceCase{"MinnowAndDartSeed1", {"minnow", "dart"}, 1},
                                         RaceCase{"KelpieAndSpratSeed1", {"kelpie", "sprat"}, 1},
                                         RaceCase{"SpratAndKelpieSeed3", {"sprat", "kelpie"}, 3},
                                         RaceCase{"AllFourSeed1", {"dart", "minnow", "kelpie", "sprat"}, 1},
                                         RaceCase{"AllFourTurnedSeed2", {"sprat", "kelpie", "minnow", "dart"}, 2},
                                         RaceCase{"TheLastTwoLanesSeed4", {"", "", "dart", "minnow"}, 4}),
                         [](const testing::TestParamInfo<RaceCase>& info) { return info.param.caseName; });

// Once the race is over, "replay?" or going back to editing (which takes the
// end screen away with the completion) clears the dish and asks for racers
// again: the race can be run once more.
struct AgainCase {
    std::string caseName, event;
};
void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.caseName; }

class KelpRaceAgain : public testing::TestWithParam<AgainCase> {};

TEST_P(KelpRaceAgain, TheRaceOverAsksForRacersOnceMore) {
    // Past the step by which the shipped dart and minnow have finished.
    constexpr int kAfterTheRace = 2400;
    const std::string args = "--strict --steps " + std::to_string(kAfterTheRace + 20) +
                             " --event contestants_chosen@30 --event " + GetParam().event + "@" +
                             std::to_string(kAfterTheRace) + " --contestant 0='" +
                             (kSourceDir / "data" / "creatures" / "racer_dart.json").string() + "' --contestant 1='" +
                             (kSourceDir / "data" / "creatures" / "racer_minnow.json").string() + "'";
    const LevelRunResult r = RunLevel("race/level.mc", args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Row* over = r.Find("complete", "- Race over -");
    ASSERT_TRUE(over);
    ASSERT_LT(over->step, kAfterTheRace);
    const std::vector<std::string> modals = r.Details("modal");
    EXPECT_EQ(std::count(modals.begin(), modals.end(), "contestants"), 2) << "asked for racers at the start and again";
    EXPECT_EQ(r.Details("errors"), std::vector<std::string>{"0"}) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Events, KelpRaceAgain,
                         testing::Values(AgainCase{"Replay", "level_complete_next"},
                                         AgainCase{"BackToEditing", "edit"}),
                         [](const testing::TestParamInfo<AgainCase>& info) { return info.param.caseName; });

}  // namespace tutorial_test
