// A live level as the game screen plays it: the shallows level (its script,
// its room of reef and ocean stamps with walls) with three water currents
// and twelve lights added to the room, and twenty creatures of the shipped
// creature files in the water, the dish live at time modifier 1. The shipped
// limb, channel, cell and synapse scripts are loaded first, as the game's
// start loads them (bench/support/shipped_content.h).
//
// BM_LiveUpdate times one update in the game screen's order (the level, the
// HUD list, the dish with its step, the particles) on a fake frame clock that
// moves on by 1/60 s per update. BM_LiveDraw times one frame drawn into the
// window (the dish, the particles and the level recorded into the canvas's
// layers, then played back by GL; glFinish waits for the software
// rasteriser, so the figure is the whole frame). Both count the heap
// allocations per frame after a warm-up of two seconds, through the global
// operator new replaced below, in all and by part of the frame (level, dish,
// particles), so the counts show where they come from. The game screen's
// workshop, HUD bars and blur are not part of the frame here.
//
// Drawing needs a display (Xvfb with Mesa's software GL in our runs); without
// one BM_LiveDraw is skipped with a message and the pictures are stand-ins of
// their file's size, so the update still runs. No audio device is opened:
// sounds are not loaded.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "bench/support/count_allocations.h"
#include "bench/support/quiet_stdout.h"
#include "bench/support/shipped_content.h"
#include "bench/support/smoke.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/levelflags.h"
#include "engine/app.h"
#include "engine/data.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "engine/image2.h"
#include "engine/savefolder.h"
#include "geom/timer.h"
#include "gui/gamemode.h"
#include "gui/zelguielement.h"
#include "levels/level.h"
#include "levels/levelhooks.h"
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "levels/roomrecords.h"
#include "levels/roomrules.h"
#include "levels/tileset.h"
#include "scene2d/asset.h"
#include "scene2d/particle.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"

namespace {

constexpr const char* kLevel = "shallows/level.mc";
constexpr int kCreatures = 20;
constexpr int kLights = 12;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kUpdatesPerSecond = 60;
constexpr int kWarmUpFrames = 2 * kUpdatesPerSecond;
// The game screen's camera distance.
constexpr float kCameraDistance = 5.0f;
const char* const kCreatureFiles[] = {"swimmer",      "jetter",       "drifter",    "racer_dart",
                                      "racer_kelpie", "racer_minnow", "racer_sprat"};
const char* const kLightScripts[] = {"bigblue", "medblue", "smallblue"};

// The fake frame clock: whole milliseconds, 16, 17, 17, ... per update.
constexpr int32_t kClockStart = 100000;
int64_t g_frame = 0;
int32_t FakeNow() {
    return kClockStart + static_cast<int32_t>(std::lround(static_cast<double>(g_frame) * 1000.0 / kUpdatesPerSecond));
}

// ---------------------------------------------------------------- the display

HostGlfwGame* g_host = nullptr;

// The game's own host makes the window, as in the game; false without a
// display.
bool MakeDisplay() {
    if (!std::getenv("DISPLAY") || !glfwInit()) return false;
    g_host = new HostGlfwGame();  // lives to the end of the process
    bb_app_SetDeviceWindow(kScreenWidth, kScreenHeight, 0);
    if (!g_host->window) return false;
    g_host->SetSwapInterval(0);
    bb_graphics2_InitNacre2();
    return true;
}

constexpr const char* kNoDisplay = "no display: set DISPLAY (e.g. Xvfb with Mesa's software GL) to measure drawing";

// The heap allocations of each part of a frame, so the counts show where
// they come from.
enum Part { kLevelUpdate, kDishUpdate, kParticlesUpdate, kDishDraw, kParticlesDraw, kLevelDraw, kParts };
const char* const kPartNames[kParts] = {"allocs_level_update", "allocs_dish_update",    "allocs_particles_update",
                                        "allocs_dish_draw",    "allocs_particles_draw", "allocs_level_draw"};
int64_t g_partAllocations[kParts] = {};

template <class F>
void Tally(Part part, F&& work) {
    const int64_t before = vt_bench::g_allocations.load(std::memory_order_relaxed);
    work();
    g_partAllocations[part] += vt_bench::g_allocations.load(std::memory_order_relaxed) - before;
}

// ---------------------------------------------------------------- the screen

// The game screen as the level sees it: its dish on the mode's canvas, the
// live flag, the player creature. The workshop, dialogs and panels are not
// here and answer "nothing there".
class BenchScreen : public c_GameMode, public c_LevelScreen {
public:
    Ref<c_Level> m_level;
    Ref<c_DishEngine> m_dish;
    Ref<c_ZelParticleManager> m_particles = c_ZelParticleManager::m_new();
    Ref<c_Creature> m_player;
    t_GuiList m_hudList;

    void p_Init() override {}
    void p_Cleanup() override {}
    // In the game screen's order.
    void p_Update() override {
        Tally(kLevelUpdate, [&] {
            if (m_level) m_level->p_Update();
            c_ZelGui::m_UpdateGuiList(m_canvas, m_hudList);
        });
        Tally(kDishUpdate, [&] {
            if (m_dish) m_dish->p_Update();
        });
        Tally(kParticlesUpdate, [&] {
            if (m_particles) m_particles->p_Update();
        });
    }
    void p_Draw3() override {
        Tally(kDishDraw, [&] {
            if (m_dish) m_dish->p_Draw3();
        });
        Tally(kParticlesDraw, [&] {
            if (m_particles) m_particles->p_Render2();
        });
        Tally(kLevelDraw, [&] {
            if (m_level) m_level->p_Draw3();
        });
    }

    Ref<c_DishEngine> p_LevelDish() override { return m_dish; }
    Ref<c_ZelCanvas> p_LevelCanvas() override { return m_canvas; }
    bool p_LevelLive() override { return m_dish && m_dish->m_live; }
    void p_LevelSetLive(bool) override {}
    Ref<c_Creature> p_LevelPlayerCreature() override { return m_player; }
    void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) override { m_player = creature; }
    void p_LevelHidePatternWindow() override {}
    int32_t p_LevelFocus() override { return m_FOCUS_BODY; }
    void p_LevelSetFocus(int32_t) override {}
    std::string p_LevelPaintType() override { return ""; }
    std::string p_LevelEditorCategory() override { return "n/a"; }
    bool p_LevelEditorSymmetry() override { return false; }
    void p_LevelSetUndoLimit(int32_t) override {}
    void p_LevelOpenFileDialog() override {}
    void p_LevelOpenContestantDialog() override {}
    t_Results p_LevelContestantResults() override { return {}; }
    Ref<c_LevelObjective> p_LevelObjective() override { return nullptr; }
    void p_LevelSetGifPopout(const std::string&, const std::string&) override {}
    c_LevelPointerPlace p_LevelPointerPlace(const std::string&, const std::string&) override {
        return c_LevelPointerPlace::m_None();
    }
    void p_LevelOpenReturnHomePrompt() override {}
};

// ---------------------------------------------------------------- the world

struct LiveLevel {
    // The save folder, in a temporary folder removed at the end.
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("vt_bench_live_" + std::to_string(::getpid()));
    bool drawn = false;
    std::string failure;
    Ref<BenchScreen> screen;
    int lights = 0;
    int currents = 0;

    c_DishEngine& dish() const { return *screen->m_dish; }

    int LivingCreatures() const {
        int n = 0;
        for (const Ref<c_Creature>& c : screen->m_dish->m_creatures)
            if (c && !c->m_dead && !c->m_branches.empty()) ++n;
        return n;
    }

    LiveLevel() {
        QuietStdout quiet;
        drawn = MakeDisplay();
        if (!drawn) c_Asset::m_imageLoader = c_Image2::m_StandIn;
        bb_globals_InitializeSavePathAt(save.string() + "/");
        c_TimeKeeper::m_clock = FakeNow;
        c_TimeKeeper::m_Init(kUpdatesPerSecond);
        c_Rotator::m_InitRotators();
        c_Asset::m_Initialize();
        if (drawn) c_ZelLight::m_Initialize("gfx/unsheeted/light/");
        c_EggHooks::m_InstallEggMaker();
        c_Tileset::m_InstallPlacer();
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        failure = vt_bench::LoadShippedContent();
        if (!failure.empty()) return;

        screen = bb_New<BenchScreen>();
        Ref<c_ZelCanvas> canvas;
        if (!drawn) {
            // Records without drawing: it never gets a GL target.
            canvas = bb_New<c_ZelCanvas>();
            canvas->p_InitZelCanvas();
        }
        screen->p_InitMain2(canvas);
        screen->p_ResizeCanvas(c_Vector2(static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)));

        screen->m_level = c_Level::m_new(kLevel);
        Ref<c_Level>& level = screen->m_level;
        if (!level->m_host || !level->m_host->m_compileError.empty()) {
            failure = "the level was refused";
            return;
        }
        level->m_screen = screen;
        c_LevelFlags::m_SetCurrent(level->m_flags);
        c_RoomRule::m_levelIsRunning = [] { return true; };
        screen->m_dish = c_DishEngine::m_new(screen->m_canvas, screen->m_particles);
        if (screen->m_dish->m_camera) screen->m_dish->m_camera->m_zoom = kCameraDistance;
        for (int32_t i = 0; i < c_Level::m_LOADING_STEPS && !level->m_loaded; ++i) level->p_UpdateLoading();
        Ref<c_Room> room = c_Room::m_RefOf(screen->m_dish.get());
        if (!level->m_loaded || !room) {
            failure = "the level did not load its room";
            return;
        }
        // The room's stamps may bring creatures of their own.
        const int fromRoom = LivingCreatures();
        AddCurrents(*room);
        AddLights(*room);
        AddCreatures(level->m_startPosition);
        if (failure.empty() && LivingCreatures() != fromRoom + kCreatures) failure = "not every creature was made";
        screen->m_dish->p_SetTimeMod(1.0f);
        screen->m_dish->m_live = true;
    }

    ~LiveLevel() {
        std::error_code ignored;
        std::filesystem::remove_all(save, ignored);
    }

    // Three currents: across the top, a bend through the middle, down one
    // side.
    void AddCurrents(c_Room& room) {
        struct Point {
            float x, y, width;
        };
        const std::vector<std::vector<Point>> paths = {
            {{250, 250, 40}, {600, 300, 50}, {950, 250, 40}},
            {{300, 700, 30}, {550, 600, 40}, {800, 650, 40}, {950, 800, 30}},
            {{200, 350, 30}, {220, 650, 30}, {250, 950, 30}},
        };
        std::vector<Ref<c_RoomWaterCurrent>> records;
        for (const auto& path : paths) {
            Ref<c_RoomWaterCurrent> record = c_RoomWaterCurrent::m_Create();
            for (const Point& p : path)
                record->m_points.push_back(c_RoomCurrentPoint::m_new(c_Vector2(p.x, p.y), p.width));
            records.push_back(record);
        }
        room.p_AddWaterCurrents(screen->m_dish.get(), records, true);
        currents = static_cast<int>(room.m_currents.size());
        if (currents != static_cast<int>(paths.size())) failure = "a current was refused";
    }

    // Lights on a ring round the middle of the room, as tiles place them.
    void AddLights(c_Room& room) {
        const c_Vector2 size = screen->m_dish->p_RoomSizePixels();
        const float middleX = 0.5f * size.p_x(), middleY = 0.5f * size.p_y();
        for (int i = 0; i < kLights; ++i) {
            Ref<c_ZelLight> light = c_ZelLight::m_Create(kLightScripts[i % 3]);
            if (!light) {
                failure = std::string("light script '") + kLightScripts[i % 3] + "' was refused";
                return;
            }
            const float a = 6.2831853f * static_cast<float>(i) / kLights;
            light->m_offset = bb_New<c_Vector2>(middleX + 380.0f * std::cos(a), middleY + 380.0f * std::sin(a));
            room.p_AddLight(light);
        }
        lights = static_cast<int>(room.m_lights.size());
    }

    // Five by four round the level's start, 120 pixels apart; the first is
    // the player's, whom the camera follows.
    void AddCreatures(const c_Vector2& start) {
        for (int i = 0; i < kCreatures; ++i) {
            const std::string name = kCreatureFiles[i % std::size(kCreatureFiles)];
            const std::string text = c_Asset::m_txt("creatures/" + name + ".json");
            std::string why;
            Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, screen->m_dish.get(), &why);
            if (!creature) {
                failure = "creature '" + name + "' was refused: " + why;
                return;
            }
            creature->m_name = name;
            const float x = start.p_x() + 120.0f * static_cast<float>(i % 5 - 2);
            const float y = start.p_y() + 120.0f * (static_cast<float>(i / 5) - 1.5f);
            creature->p_SetPositionAndAngle2(c_Vector2(x, y), 0.0f);
            screen->m_dish->p_AddCreature(creature);
            if (i == 0) {
                screen->m_player = creature;
                if (screen->m_dish->m_camera) screen->m_dish->m_camera->p_SetCameraFollow(creature->p_GetBody());
            }
        }
    }

    void Update() {
        ++g_frame;
        c_TimeKeeper::m_Update();
        c_Rotator::m_Update();
        screen->p_UpdateMain();
    }

    void Draw() {
        screen->p_DrawMain();
        glFinish();
    }
};

LiveLevel& World() {
    static LiveLevel world;
    static bool warm = false;
    if (!warm && world.failure.empty()) {
        warm = true;
        QuietStdout quiet;
        for (int64_t i = 0; i < vt_bench::Count(kWarmUpFrames); ++i) {
            world.Update();
            if (world.drawn) world.Draw();
        }
    }
    return world;
}

// The parts' counts of one benchmark: those at its end less those at its
// start.
void Counters(benchmark::State& state, const LiveLevel& world, int64_t allocations,
              const int64_t (&partsBefore)[kParts], std::initializer_list<Part> parts) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
    for (Part part : parts) {
        const int64_t n = g_partAllocations[part] - partsBefore[part];
        state.counters[kPartNames[part]] = frames > 0 ? static_cast<double>(n) / frames : 0.0;
    }
    state.counters["creatures"] = world.LivingCreatures();
    state.counters["lights"] = world.lights;
    state.counters["currents"] = world.currents;
    state.counters["particles"] = static_cast<double>(world.screen->m_particles->m_particles.size());
}

void BM_LiveUpdate(benchmark::State& state) {
    LiveLevel& world = World();
    if (!world.failure.empty()) {
        state.SkipWithError(world.failure.c_str());
        return;
    }
    QuietStdout quiet;
    int64_t partsBefore[kParts];
    std::copy(std::begin(g_partAllocations), std::end(g_partAllocations), partsBefore);
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = vt_bench::g_allocations.load(std::memory_order_relaxed);
        world.Update();
        allocations += vt_bench::g_allocations.load(std::memory_order_relaxed) - before;
    }
    Counters(state, world, allocations, partsBefore, {kLevelUpdate, kDishUpdate, kParticlesUpdate});
    state.counters["steps_run"] = static_cast<double>(world.dish().m_stepsRun);
}
BENCHMARK(BM_LiveUpdate)->Unit(benchmark::kMillisecond)->Iterations(vt_bench::Count(600));

void BM_LiveDraw(benchmark::State& state) {
    LiveLevel& world = World();
    if (!world.failure.empty()) {
        state.SkipWithError(world.failure.c_str());
        return;
    }
    if (!world.drawn) {
        state.SkipWithError(kNoDisplay);
        return;
    }
    QuietStdout quiet;
    int64_t allocations = 0;
    // The updates between the frames count in the update's parts only.
    int64_t partsBefore[kParts];
    std::copy(std::begin(g_partAllocations), std::end(g_partAllocations), partsBefore);
    for (auto _ : state) {
        // The world moves on between frames, untimed, as in the game.
        state.PauseTiming();
        world.Update();
        state.ResumeTiming();
        const int64_t before = vt_bench::g_allocations.load(std::memory_order_relaxed);
        world.Draw();
        allocations += vt_bench::g_allocations.load(std::memory_order_relaxed) - before;
    }
    Counters(state, world, allocations, partsBefore, {kDishDraw, kParticlesDraw, kLevelDraw});
}
BENCHMARK(BM_LiveDraw)->Unit(benchmark::kMillisecond)->Iterations(vt_bench::Count(300))->UseRealTime();

}  // namespace
