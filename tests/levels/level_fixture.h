// Small fixture levels for the level tests: a temporary save folder whose
// "levels/" holds the test's level scripts and rooms (the save folder's
// copies win over the data folder's), a stand-in game screen with a dish of
// its own, and the level's log. The map pictures a level's dot and submap
// load count as missing, so the tests need no GL context; the HUD's labels
// use the game's fonts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/lightscripts.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/levelflags.h"
#include "engine/savefolder.h"
#include "levels/level.h"
#include "levels/levelcommands.h"
#include "levels/leveldot.h"
#include "levels/levelhooks.h"
#include "levels/levelhud.h"
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "levels/tileset.h"
#include "scene2d/asset.h"
#include "scene2d/zelcanvas.h"
#include "tests/levels/room/room_fixture.h"
#include "tests/levels/room_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/no_pictures.h"

namespace vt_test {

// What a level asks of its game screen, answered from fields; what it asks
// the screen to do is recorded.
struct FakeScreen : public c_LevelScreen {
    Ref<c_DishEngine> dish;
    Ref<c_ZelCanvas> canvas;
    bool live = false;
    Ref<c_Creature> player;
    int patternHides = 0;
    std::vector<bool> liveRequests;
    int32_t focus = m_FOCUS_BODY;
    std::vector<int32_t> focusRequests;
    std::string paintType;
    std::string category = "n/a";
    bool symmetry = false;
    std::vector<int32_t> undoLimits;
    int fileDialogs = 0;
    int contestantDialogs = 0;
    t_Results results;
    Ref<c_LevelObjective> objective;
    std::vector<std::pair<std::string, std::string>> gifs;
    // Pointer places by "place/target".
    std::map<std::string, c_LevelPointerPlace> places;
    int homePrompts = 0;

    Ref<c_DishEngine> p_LevelDish() override { return dish; }
    Ref<c_ZelCanvas> p_LevelCanvas() override { return canvas; }
    bool p_LevelLive() override { return live; }
    void p_LevelSetLive(bool value) override { liveRequests.push_back(value); }
    Ref<c_Creature> p_LevelPlayerCreature() override { return player; }
    void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) override { player = creature; }
    void p_LevelHidePatternWindow() override { ++patternHides; }
    int32_t p_LevelFocus() override { return focus; }
    void p_LevelSetFocus(int32_t value) override { focusRequests.push_back(value); }
    std::string p_LevelPaintType() override { return paintType; }
    std::string p_LevelEditorCategory() override { return category; }
    bool p_LevelEditorSymmetry() override { return symmetry; }
    void p_LevelSetUndoLimit(int32_t limit) override { undoLimits.push_back(limit); }
    void p_LevelOpenFileDialog() override { ++fileDialogs; }
    void p_LevelOpenContestantDialog() override { ++contestantDialogs; }
    t_Results p_LevelContestantResults() override { return results; }
    Ref<c_LevelObjective> p_LevelObjective() override { return objective; }
    void p_LevelSetGifPopout(const std::string& path, const std::string& title) override {
        gifs.emplace_back(path, title);
    }
    c_LevelPointerPlace p_LevelPointerPlace(const std::string& place, const std::string& target) override {
        auto it = places.find(place + "/" + target);
        return it == places.end() ? c_LevelPointerPlace::m_None() : it->second;
    }
    void p_LevelOpenReturnHomePrompt() override { ++homePrompts; }
};

// The voice-line controller as the level sees it: a queue of ids, the
// played record, a start delay in whole updates of the fake clock, a
// playing line with a length in updates, and an interrupt that fades the
// playing line out over a few updates.
struct FakeLines : public c_LevelLines {
    static constexpr int kFadeUpdates = 3;
    struct Line {
        std::string id, set;
    };
    std::deque<Line> queue;
    std::set<std::string> played;
    std::string defaultSet;
    int32_t delayMs = 0;
    std::string playing;
    int playingLeft = 0;
    int fadeLeft = 0;
    // Updates a line plays for.
    int lineUpdates = 10;
    std::vector<std::string> started;
    std::vector<std::string> faded;

    void p_LinesQueue(const std::string& id, const std::string& set, bool interrupt) override {
        const std::string key = bb_text_ToLower(id);
        if (played.count(key)) return;
        if (interrupt) {
            queue.clear();
            p_LinesInterrupt();
        }
        queue.push_back({id, set.empty() ? defaultSet : set});
        played.insert(key);
    }
    void p_LinesEmpty() override { queue.clear(); }
    void p_LinesDelay(int32_t ms) override { delayMs = ms; }
    void p_LinesInterrupt() override {
        if (!playing.empty() && fadeLeft == 0) fadeLeft = kFadeUpdates;
    }
    bool p_LinesPlaying() override { return !playing.empty(); }
    bool p_LinesWaiting() override { return !queue.empty(); }
    void p_LinesSetDefaultSet(const std::string& set) override { defaultSet = set; }
    void p_LinesForget() override { played.clear(); }
    void p_LinesEnd() override {
        queue.clear();
        playing.clear();
        fadeLeft = 0;
        keepAbove = -1;
    }
    void p_LinesKeepAbove(float y) override { keepAbove = y; }
    float keepAbove = -1;
    // One update of ms.
    void update(int32_t ms) {
        if (fadeLeft > 0 && --fadeLeft == 0) {
            faded.push_back(playing);
            playing.clear();
        } else if (!playing.empty() && fadeLeft == 0 && --playingLeft <= 0) {
            playing.clear();
        }
        delayMs -= ms;
        if (delayMs <= 0 && playing.empty() && !queue.empty()) {
            playing = queue.front().id;
            playingLeft = lineUpdates;
            started.push_back(playing);
            queue.pop_front();
        }
    }
};

class LevelTest : public testing::Test {
public:
    std::filesystem::path root;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::string savedPath;
    NoPictures noPictures{{c_LevelDot::m_ALERT_IMAGE, "gfx/unsheeted/map/sub.png", "gfx/unsheeted/map/map_world.png"}};

    void SetUp() override {
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("vt_levels_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "levels");
        savedPath = bb_globals_PATH_SAVE;
        bb_globals_PATH_SAVE = root.string() + "/";
        c_LightScriptInterface::m_InitGlobals();
        c_LevelScriptGeneration::m_ForgetChains();
        // The level's HUD measures its labels in the game's fonts.
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        screen->dish = c_DishEngine::m_new();
        screen->dish->m_canvas = RoomCanvas();
        screen->canvas = screen->dish->m_canvas;
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        all += testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fprintf(stderr, "%s", all.c_str());
        c_LevelFlags::m_SetCurrent(nullptr);
        c_Asset::m_ClearTXT(bb_globals_PATH_SAVE);
        bb_globals_PATH_SAVE = savedPath;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The log since the last call (the whole test's log gathers in all).
    std::string all;
    std::string takeLog() {
        std::string text = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        all += text;
        return text;
    }

    // Writes a file under the save folder's "levels/".
    void write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = root / "levels" / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // A level script whose four entries have the given bodies ("" for an
    // empty one); each entry starts with "var level = registerlevel();".
    static std::string Script(const std::string& setinfo, const std::string& initialize = "",
                              const std::string& update = "", const std::string& event = "") {
        auto entry = [](const std::string& name, const std::string& body) {
            return "var " + name + " = func() {\n  var level = registerlevel();\n  " + body + "\n};\n";
        };
        return entry("setinfo", setinfo) + entry("initialize", initialize) + entry("update", update) +
               entry("event", event);
    }
    // A generated room of w by h tiles with the markers (at tile centres),
    // written as name + ".json".
    Ref<c_RoomGenerator> writeRoom(const std::string& name, int32_t w, int32_t h,
                                   const std::vector<std::pair<std::string, c_Vector2>>& markers = {}) {
        // The generator's own capture cannot nest in the test's.
        all += testing::internal::GetCapturedStdout();
        Ref<c_RoomGenerator> model = MakeRoom(5, static_cast<float>(w), static_cast<float>(h));
        testing::internal::CaptureStdout();
        for (const auto& [marker, at] : markers) model->p_SetMarker(marker, at);
        write(name + ".json", c_RoomGeneratorJson::m_ToString(*model));
        return model;
    }
    // The level of the path, made with its log captured; it plays on the
    // stand-in screen.
    Ref<c_Level> make(const std::string& path, std::string* log = nullptr) {
        takeLog();
        Ref<c_Level> level = c_Level::m_new(path);
        level->m_screen = screen;
        const std::string text = takeLog();
        if (log) *log = text;
        return level;
    }
    // Loading steps until loaded (at most a few more than needed).
    std::string load(const Ref<c_Level>& level) {
        takeLog();
        for (int i = 0; i < c_Level::m_LOADING_STEPS + 3 && !level->m_loaded; ++i) level->p_UpdateLoading();
        return takeLog();
    }
    std::string update(const Ref<c_Level>& level, int times = 1) {
        takeLog();
        for (int i = 0; i < times; ++i) level->p_Update();
        return takeLog();
    }
    static int count(const std::string& text, const std::string& needle) {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

}  // namespace vt_test
