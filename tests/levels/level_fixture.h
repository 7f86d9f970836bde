// Small fixture levels for the level tests: a temporary save folder whose
// "levels/" holds the test's level scripts and rooms (the save folder's
// copies win over the data folder's), a stand-in game screen with a dish of
// its own, and the level's log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "levels/tileset.h"
#include "tests/levels/room_util.h"
#include "scene2d/asset.h"
#include "tests/levels/room/room_fixture.h"
#include "tests/support/log_capture.h"

namespace vt_test {

// What a level asks of its game screen, answered from fields.
struct FakeScreen : public c_LevelScreen {
    Ref<c_DishEngine> dish;
    Ref<c_ZelCanvas> canvas;
    bool live = false;
    Ref<c_Creature> player;
    int patternHides = 0;
    std::vector<bool> liveRequests;

    Ref<c_DishEngine> p_LevelDish() override { return dish; }
    Ref<c_ZelCanvas> p_LevelCanvas() override { return canvas; }
    bool p_LevelLive() override { return live; }
    void p_LevelSetLive(bool value) override { liveRequests.push_back(value); }
    Ref<c_Creature> p_LevelPlayerCreature() override { return player; }
    void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) override { player = creature; }
    void p_LevelHidePatternWindow() override { ++patternHides; }
};

class LevelTest : public testing::Test {
public:
    std::filesystem::path root;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::string savedPath;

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
