// Cost of level scripts: making a level of a 200-line script (the world map
// makes one per listed level, only for its setinfo: compiling the four entry
// copies and running setinfo must stay well within an update of 16 ms), and
// one run of its update entry (every update of a running level: well under a
// millisecond). Each untrusted, as the game runs them, and trusted, to show
// what the limits cost.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/support/quiet_stdout.h"
#include "engine/image2.h"
#include "engine/savefolder.h"
#include "levels/level.h"
#include "levels/levelscript.h"
#include "scene2d/asset.h"

namespace {

// A level script of about 200 lines: its four entries, helpers a level
// keeps (a table of waypoints, small functions), and an update that reads
// properties, walks the table and keeps a level variable.
std::string Script200() {
    std::string s = "// A bench level.\n";
    s += "var setinfo = func() {\n  var level = registerlevel();\n  level.name = \"Bench\";\n";
    s += "  level.desc = \"A level of two hundred lines.\";\n  level.coord_x = 0.25;\n  level.coord_y = -0.5;\n";
    s += "  level.start_highlight();\n  level.unlock_on_win(\"next\");\n};\n";
    s += "var initialize = func() {\n  var level = registerlevel();\n  level.set_start(3, 4);\n};\n";
    s += "var waypoints = [];\n";
    for (int i = 0; i < 80; ++i) s += "waypoints.push(" + std::to_string(i * 7 % 23) + ");\n";
    for (int i = 0; i < 20; ++i) {
        s += "var helper" + std::to_string(i) + " = func(a, b) {\n  var c = a * " + std::to_string(i + 1) +
             " + b;\n  if (c > 100) { c = c - 100; }\n  return c;\n};\n";
    }
    s += "var update = func() {\n  var level = registerlevel();\n  var total = 0;\n";
    s += "  for (var i = 0; i < waypoints.length; i = i + 1) {\n    total = total + helper3(waypoints[i], i);\n  }\n";
    s += "  level.total = total;\n  var live = level.live;\n  var name = level.name;\n};\n";
    s += "var event = func() {\n  var level = registerlevel();\n  level.last_event = level.event_name;\n};\n";
    return s;
}

struct BenchLevels {
    std::filesystem::path root;
    std::string saved;
    Ref<c_Image2> (*savedLoader)(const std::string&) = nullptr;
    BenchLevels() {
        root = std::filesystem::temp_directory_path() / ("vt_bench_levels_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "levels" / "bench");
        std::ofstream(root / "levels" / "bench" / "level.mc") << Script200();
        saved = bb_globals_PATH_SAVE;
        bb_globals_PATH_SAVE = root.string() + "/";
        // No GL here: the level's dot shows stand-ins of its pictures' size.
        savedLoader = c_Asset::m_imageLoader;
        c_Asset::m_imageLoader = c_Image2::m_StandIn;
    }
    ~BenchLevels() {
        bb_globals_PATH_SAVE = saved;
        c_Asset::m_imageLoader = savedLoader;
        c_LevelScriptInterface::m_untrusted = true;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

void BM_LevelSetinfo(benchmark::State& state) {
    BenchLevels levels;
    c_LevelScriptInterface::m_untrusted = state.range(0) != 0;
    QuietStdout quiet;
    for (auto _ : state) {
        Ref<c_Level> level = c_Level::m_new("bench/level.mc");
        if (level->m_name != "Bench") state.SkipWithError("setinfo did not run");
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_LevelSetinfo)->ArgName("untrusted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_LevelUpdateEntry(benchmark::State& state) {
    BenchLevels levels;
    c_LevelScriptInterface::m_untrusted = state.range(0) != 0;
    QuietStdout quiet;
    Ref<c_Level> level = c_Level::m_new("bench/level.mc");
    for (auto _ : state) level->p_ExecuteScript(c_LevelScriptInterface::m_UPDATE, "");
    if (level->m_variables["total"].empty()) state.SkipWithError("update did not run");
}
BENCHMARK(BM_LevelUpdateEntry)->ArgName("untrusted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
