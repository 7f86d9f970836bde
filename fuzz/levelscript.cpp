// Level scripts: any bytes as the script of a level in the shipped Shallows'
// folder (so "room" finds a room), run through the level runner's stand-in
// game screen: setinfo, loading, three updates with one racer chosen before
// the second. Every entry runs untrusted as in the game, so no script
// crashes, hangs or leaks; the record's steps only move on, and the run
// takes every hook it installed away again.
#include <fstream>
#include <iterator>
#include <string>

#include "core/random.h"
#include "creature/egg.h"
#include "creature/levelflags.h"
#include "fuzz_support.h"
#include "levels/levelhooks.h"
#include "levels/roomrules.h"
#include "scene2d/asset.h"
#include "tools/levelrun/levelrunner.h"

namespace {

// The script's place: a name of its own in a shipped level's folder.
const std::string kLevel = "shallows/fuzz_level.mc";
const std::string kCachedAs = "levels/" + kLevel;
constexpr int32_t kSteps = 3;

std::string racer() {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/data/creatures/racer_dart.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string racerText = racer();
    c_LevelRun::m_InstallOnce();
    // The text cache is where the level's script is read; the run drops the
    // levels' texts when it ends.
    c_Asset::m_txtMap[kCachedAs] = vt_fuzz::Text(data, size);
    bb_random_Seed = 1;

    c_LevelRunOptions options;
    options.m_level = kLevel;
    options.m_steps = kSteps;
    options.m_contestants[0] = {"Dart", racerText};
    options.m_events = {{2, "contestants_chosen"}};
    int32_t lastStep = 0;
    {
        c_LevelRun run(options, [&lastStep](int32_t step, const std::string& what, const std::string&) {
            FUZZ_CHECK(step >= lastStep && step <= kSteps, "row '" + what + "' at step " + std::to_string(step) +
                                                               " after step " + std::to_string(lastStep));
            lastStep = step;
        });
        run.p_Run();
    }
    c_Asset::m_txtMap.erase(kCachedAs);
    FUZZ_CHECK(!c_LevelFlags::m_current.lock(), "the level's flags are still the current ones");
    FUZZ_CHECK(!c_RoomRule::m_levelIsRunning && !c_EggHooks::m_makePlayer && !c_EggHooks::m_hatchInput,
               "a hook of the level is still installed");
    FUZZ_CHECK(!c_LevelHooks::m_lines.lock(), "the stand-in voice lines are still installed");
    return 0;
}
