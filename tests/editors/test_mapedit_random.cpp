// A seeded random player of the room editor (the player in room_walk.h, its
// actions in room_walk_edits.h and room_walk_files.h). Each seed plays a run
// of actions as a player makes them, through the editor's own input only:
// terrain strokes and brush sizes, cells, drags and points of the tile
// tool, marker names, markers placed and removed, water current paths,
// drags and removals, creatures chosen, placed and removed, objects chosen,
// placed and removed, stamps ticked, the walls flipped, the cell mesh
// remade, undo and redo, saves (also under names the editor refuses) and
// loads of level folders (also of one no save wrote), test play and back,
// the test icon of a room it may not play, a new or resized room, the view
// zoomed and panned, and the leave question answered no. A run plays every
// kind once first, in an order of its own, then draws kinds by weight; a
// run that plays every kind must have taken each, a load that loaded and a
// test play that ran included.
//
// After every action: no error line was logged, no dialog is left open, no
// point of the room's cells lies outside the room, the room as a save writes
// it is read back by the room reader and writes the same text again, it is
// the history's current step, a room marked saved is its folder's "map.json",
// and undo then redo (Ctrl+Z, Ctrl+Shift+Z, the marker name box left by Tab
// first) gives back the step before and then the same room and history. A
// test play runs the saved folder's level with the level runner
// (tools/levelrun: the game's level code on a headless stand-in of the game
// screen, which reads and builds the room as the game's test play does,
// physics included); the level must start in that room with no error line,
// and the editor comes back unchanged.
//
// A failure names the seed and lists the actions that led to it, numbered as
// a player would read them; a crash prints that list too. The test command
// plays the seeds of kSeeds with kActions actions each. Another run:
//   VT_ROOM_RANDOM_SEED=<n>     plays that seed alone
//   VT_ROOM_RANDOM_ACTIONS=<n>  plays that many actions per seed
// for example
//   VT_ROOM_RANDOM_SEED=7 VT_ROOM_RANDOM_ACTIONS=2000 build/bin/test_editors --gtest_filter='Seeds/MapEditRandom.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/editors/room_walk.h"
#include "tests/editors/room_walk_edits.h"
#include "tests/editors/room_walk_files.h"
#include "tests/support/sanitized.h"

namespace {

using vt_test::RoomWalk;
namespace rw = vt_test::room_walk;

// The seeds of the test command's run and the actions each plays: every
// kind once and then more drawn by weight, 400 actions in all, which one
// core of the normal build plays in under 10 seconds when the machine is
// otherwise idle. The sanitizer build plays about ten times slower; it
// plays two of the seeds, every kind once and a few more, in some 30
// seconds, enough for the memory checks it is there for.
#ifdef VT_TEST_SANITIZED
constexpr uint32_t kSeeds[] = {23, 42};
constexpr int32_t kActions = 40;
#else
constexpr uint32_t kSeeds[] = {5, 11, 23, 42, 77};
constexpr int32_t kActions = 80;
#endif

// The kinds of action, their weights once each has been played, and what
// plays one; an action tells whether it did what it is for.
struct Kind {
    const char* name;
    int32_t weight;
    bool (*act)(RoomWalk&);
};

const std::vector<Kind> kKinds = {
    {"terrain stroke", 12, rw::TerrainStroke},
    {"brush size", 2, rw::BrushSize},
    {"tile cell", 6, rw::TileCell},
    {"tile drag", 4, rw::TileDrag},
    {"tile mode", 2, rw::TileModeChange},
    {"tile point", 5, rw::TilePoint},
    {"marker name", 3, rw::MarkerName},
    {"marker place", 4, rw::MarkerPlace},
    {"marker remove", 2, rw::MarkerRemove},
    {"current clicks", 5, rw::CurrentClicks},
    {"current drag", 4, rw::CurrentDrag},
    {"current remove", 2, rw::CurrentRemove},
    {"creature choice", 1, rw::CreatureChoose},
    {"creature egg box", 1, rw::CreatureEgg},
    {"creature place", 2, rw::CreaturePlace},
    {"creature remove", 2, rw::CreatureRemove},
    {"object choice", 2, rw::ObjectChoose},
    {"object place", 4, rw::ObjectPlace},
    {"object remove", 2, rw::ObjectRemove},
    {"stamp toggle", 3, rw::StampToggle},
    {"stamps icon", 1, rw::StampsIcon},
    {"walls", 2, rw::Walls},
    {"cell mesh remade", 2, rw::Remesh},
    {"undo", 6, rw::Undo},
    {"redo", 4, rw::Redo},
    {"save", 3, rw::Save},
    {"save refused", 1, rw::SaveRefused},
    {"load", 3, rw::Load},
    {"load of a folder no save wrote", 1, rw::LoadUnknown},
    {"test play", 3, rw::TestPlay},
    {"test icon refused", 1, rw::TestRefused},
    {"new room", 1, rw::Regenerate},
    {"room size", 1, rw::Resize},
    {"view", 4, rw::View},
    {"leave question", 1, rw::LeaveNo},
};

std::vector<std::string> KindNames() {
    std::vector<std::string> names;
    for (const Kind& k : kKinds) names.push_back(k.name);
    return names;
}

std::vector<uint32_t> SeedsToPlay() {
    if (const char* seed = std::getenv(rw::kSeedVariable); seed && *seed)
        return {static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))};
    return std::vector<uint32_t>(std::begin(kSeeds), std::end(kSeeds));
}

int32_t ActionsToPlay() {
    if (const char* count = std::getenv(rw::kActionsVariable); count && *count)
        return std::max(1, static_cast<int32_t>(std::strtol(count, nullptr, 10)));
    return kActions;
}

class MapEditRandom : public RoomWalk, public testing::WithParamInterface<uint32_t> {
protected:
    void Play(uint32_t seed, int32_t actions) {
        dice.Seed(seed);
        record.Start(seed);
        // The game's own random draws (the first room, the brush's ring)
        // follow the seed too.
        bb_random_Seed = static_cast<int32_t>(seed);
        open();
        settle();
        record.KeepLog(takeLog());
        const vt_test::WalkCrashNote crashNote(record);
        std::vector<size_t> order;
        for (size_t i = 0; i < kKinds.size(); ++i) order.push_back(i);
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[static_cast<size_t>(dice.Below(static_cast<int32_t>(i)))]);
        std::vector<int32_t> weights;
        for (const Kind& k : kKinds) weights.push_back(k.weight);
        const auto started = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < actions && !failed; ++i) {
            const Kind& kind =
                kKinds[static_cast<size_t>(i) < order.size() ? order[static_cast<size_t>(i)]
                                                             : static_cast<size_t>(dice.ByWeight(weights))];
            hostileName = false;
            RememberPoints();
            record.Begin(kind.name);
            if (kind.act(*this)) tally.Took(kind.name);
            if (failed) break;
            CheckAfter();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "room editor random run, seed %u: %d actions in %.1f s (%.1f actions a second)\n", seed,
                     record.Actions(), seconds, static_cast<double>(record.Actions()) / std::max(seconds, 1e-6));
        std::fprintf(stderr, "  taken: %s\n", tally.Line(KindNames()).c_str());
        // A run that played every kind took each: a kind it began but never
        // took (a load that found no folder, a test play that never ran)
        // is a road the walk no longer goes.
        if (!failed && actions >= static_cast<int32_t>(kKinds.size()))
            if (const std::string missing = tally.Missing(KindNames()); !missing.empty())
                Fail("the walk played every kind but never took: " + missing);
    }
};

TEST_P(MapEditRandom, EveryActionLeavesARoomTheGameReadsAndUndoAndRedoGiveBack) { Play(GetParam(), ActionsToPlay()); }

INSTANTIATE_TEST_SUITE_P(Seeds, MapEditRandom, testing::ValuesIn(SeedsToPlay()),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
