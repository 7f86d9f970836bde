// The level's life: setinfo at making, eleven loading steps, the start
// position, the frames of an enclosed room, the per-update steps, completion
// and the end of the level.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "creature/camera.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "level_fixture.h"
#include "levels/mapwindow.h"
#include "scene2d/key.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "shell/options.h"
#include "tests/support/fake_clock.h"

namespace {

using vt_test::LevelTest;

// A 12 by 8 room holding the marker "start" at tile (3, 2)'s centre.
const c_Vector2 kStart(175.0f, 125.0f);

class LevelLife : public LevelTest {
protected:
    // Each level gets a folder of its own: the text cache keeps a file's
    // text by its path.
    Ref<c_Level> roomLevel(const std::string& initialize) {
        const std::string folder = "life" + std::to_string(++levels);
        writeRoom(folder + "/room", 12, 8, {{"start", kStart}});
        write(folder + "/level.mc", Script("level.name = \"Life\";", "level.load_room(\"room\");\n  " + initialize));
        return make(folder + "/level.mc");
    }
    int levels = 0;
};

TEST_F(LevelLife, SetinfoMakesTheDotAndTheEleventhStepLoads) {
    write("a/level.mc", Script("level.name = \"Alpha\"; level.desc = \"first\"; level.coord_x = 0.5;"));
    std::string log;
    Ref<c_Level> level = make("a/level.mc", &log);
    ASSERT_NE(level->m_mapDot, nullptr);
    EXPECT_EQ(level->m_mapDot->m_level.lock(), level);
    EXPECT_EQ(level->m_name, "Alpha");
    EXPECT_EQ(level->m_mapDot->m_description, "first");
    EXPECT_FLOAT_EQ(level->m_mapDot->m_mapCoords.p_x(), 0.5f);
    EXPECT_NE(log.find("MAKING LEVEL FROM SCRIPT : a/level.mc"), std::string::npos);
    EXPECT_NE(log.find("   path:(" + bb_globals_PATH_SAVE + "levels/a/level.mc)"), std::string::npos) << log;

    takeLog();
    for (int i = 1; i <= c_Level::m_LOADING_STEPS; ++i) {
        EXPECT_FALSE(level->m_loaded) << "after " << i - 1 << " calls";
        level->p_UpdateLoading();
    }
    EXPECT_TRUE(level->m_loaded);
    // Later calls change nothing.
    level->p_UpdateLoading();
    EXPECT_EQ(level->m_loadingStep, c_Level::m_LOADING_STEPS);
    const std::string text = takeLog();
    EXPECT_EQ(count(text, c_Level::m_BANNER), 1);
    EXPECT_EQ(count(text, "    ---- running level init script i.e. room creation ----"), 1);
    ASSERT_NE(level->m_messageLabel, nullptr);
    ASSERT_NE(level->m_fpsLabel, nullptr);
    EXPECT_EQ(level->m_messageTimer->m_duration, c_Level::m_MESSAGE_MS);
}

TEST_F(LevelLife, TheStartComesFromTheMarkerTheRoomCentreOrZeroForAMissingMarker) {
    struct Case {
        const char* initialize;
        c_Vector2 start;
        const char* line;
    } cases[] = {
        {"level.set_start(\"start\");", kStart, ""},
        // The marker is found ignoring case, as the room model finds it.
        {"level.set_start(\"Start\");", kStart, ""},
        // Coordinates set in initialize are overwritten by the room centre.
        {"level.set_start(1, 1);", c_Vector2(12 * 25.0f, 8 * 25.0f), ""},
        {"level.set_start(\"nowhere\");", c_Vector2(0, 0), "Failed to find marker 'nowhere'"},
    };
    for (const Case& c : cases) {
        Ref<c_Level> level = roomLevel(c.initialize);
        screen->player = c_Creature::m_new(screen->dish.get());
        screen->player->p_AddCore();
        const std::string log = load(level);
        EXPECT_FLOAT_EQ(level->m_startPosition.p_x(), c.start.p_x()) << c.initialize;
        EXPECT_FLOAT_EQ(level->m_startPosition.p_y(), c.start.p_y()) << c.initialize;
        EXPECT_NEAR(screen->player->p_GetPosition()->p_x(), c.start.p_x(), 0.01f) << c.initialize;
        EXPECT_NEAR(screen->player->p_GetPosition()->p_y(), c.start.p_y(), 0.01f) << c.initialize;
        if (*c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.initialize << "\n" << log;
    }
}

TEST_F(LevelLife, AnEnclosedRoomGetsFourFramesInTheTerrainColour) {
    Ref<c_Level> level = roomLevel("");
    const std::string log = load(level);
    EXPECT_NE(log.find("ENCLOSING LEVEL 12 , 8"), std::string::npos) << log;
    c_Room* room = c_Room::m_Of(screen->dish.get());
    ASSERT_NE(room, nullptr);
    std::vector<std::array<float, 4>> boxes;
    for (const Ref<c_ZelSprite>& s : room->m_staticSprites) {
        auto* poly = dynamic_cast<c_PolySprite*>(s.get());
        Ref<c_DrawLayer> layer = s->m_layer.lock();
        if (!poly || !layer || layer->m_name != "static_forefront" || s->m_groupId != 0) continue;
        EXPECT_FLOAT_EQ(s->m_color->p_r(), c_RoomGenerator::m_terraincolor[0]);
        EXPECT_FLOAT_EQ(s->m_color->p_b(), c_RoomGenerator::m_terraincolor[2]);
        boxes.push_back({poly->m_minX, poly->m_minY, poly->m_maxX, poly->m_maxY});
    }
    const std::vector<std::array<float, 4>> want = {
        {-1000, -1000, 1600, 0}, {-1000, 400, 1600, 1400}, {-1000, 0, 0, 400}, {600, 0, 1600, 400}};
    EXPECT_EQ(boxes, want);
}

TEST_F(LevelLife, WithoutARoomTheLevelLoadsAtZeroAndSaysSo) {
    write("bare/level.mc", Script("level.name = \"Bare\";", "level.set_start(\"start\");"));
    Ref<c_Level> level = make("bare/level.mc");
    const std::string log = load(level);
    EXPECT_TRUE(level->m_loaded);
    EXPECT_NE(log.find("ERROR: the level has no room to enclose"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: the level has no room; the start is (0, 0)"), std::string::npos);
    EXPECT_FLOAT_EQ(level->m_startPosition.p_x(), 0.0f);
    EXPECT_FLOAT_EQ(level->m_startPosition.p_y(), 0.0f);
}

TEST_F(LevelLife, InitializeIsRefusedOutsideLoadingAndEventsAreNamed) {
    write("ev/level.mc", Script("", "", "", "level.last = level.event_name;"));
    Ref<c_Level> level = make("ev/level.mc");
    takeLog();
    level->p_ExecuteScript(c_LevelScriptInterface::m_INITIALIZE, "");
    level->p_ExecuteScript(c_LevelScriptInterface::m_EVENT, "live");
    const std::string log = takeLog();
    EXPECT_NE(log.find("ERROR: only updateloading() should call the initialize script!"), std::string::npos);
    EXPECT_NE(log.find("Level script event: 'live'"), std::string::npos);
    EXPECT_EQ(level->m_variables["last"], "live");
}

TEST_F(LevelLife, MessagesShowForFiveSecondsAndOnlyOnceTheLineExists) {
    write("m/level.mc", Script(""));
    Ref<c_Level> level = make("m/level.mc");
    takeLog();
    level->p_ShowDebugText("too early");
    EXPECT_EQ(takeLog(), "");
    load(level);
    level->p_ShowDebugText("first");
    level->m_messageTimer->m_remaining = 10;
    level->p_ShowDebugText("second");
    EXPECT_EQ(level->m_messageLabel->m_text, "second");
    EXPECT_EQ(level->m_messageTimer->m_remaining, c_Level::m_MESSAGE_MS);
    EXPECT_TRUE(level->m_messageLabel->m_shown);
    EXPECT_NE(takeLog().find("Show: second"), std::string::npos);
    // The timer's fire hides the line.
    level->m_messageTimer->m_remaining = 0;
    update(level);
    EXPECT_FALSE(level->m_messageLabel->m_shown);
}

TEST_F(LevelLife, CompletingAtMostOnceAndEndingAWonLevelUnlocksThenEmptiesTheAutosave) {
    write("win/level.mc",
          Script("level.start_highlight(); level.unlock_on_win(\"Next\"); level.next_level(\"Next\");"));
    Ref<c_Level> level = make("win/level.mc");
    load(level);
    int autosaveClears = 0;
    c_LevelHooks::m_clearAutosave = [&] { ++autosaveClears; };
    EXPECT_TRUE(level->m_mapDot->m_highlighted);
    level->p_CompleteLevel("Well done");
    level->p_CompleteLevel("again");
    EXPECT_TRUE(level->m_completed);
    EXPECT_TRUE(level->m_endScreen->p_Active());
    EXPECT_EQ(level->m_endScreen->m_messageLabel->m_text, "- Well done -");
    EXPECT_FALSE(level->m_mapDot->m_highlighted);
    EXPECT_EQ(level->m_mapDot->m_unlockList, (std::vector<std::string>{"Next", "Next"}));
    level->p_EndLevel();
    EXPECT_TRUE(level->m_mapDot->m_unlockList.empty());
    EXPECT_EQ(autosaveClears, 1);
    // Won once, the level unlocks when it ends even though it was
    // uncompleted since ("replay?", or back to editing).
    level->m_mapDot->m_unlockList = {"Other"};
    level->p_UncompleteLevel();
    EXPECT_FALSE(level->m_endScreen->p_Active());
    level->p_EndLevel();
    EXPECT_TRUE(level->m_mapDot->m_unlockList.empty());
    EXPECT_EQ(autosaveClears, 2);
    // Never won, it unlocks nothing but still empties the autosave.
    Ref<c_Level> lost = make("win/level.mc");
    load(lost);
    lost->p_EndLevel();
    EXPECT_EQ(lost->m_mapDot->m_unlockList, (std::vector<std::string>{"Next", "Next"}));
    EXPECT_EQ(autosaveClears, 3);
    c_LevelHooks::m_clearAutosave = nullptr;
}

// A win keeps what it unlocks in the save folder at once, before the level
// ends: a game left by any other road than the level's end (a quit over the
// end screen, a closed window, a crash) still has it at the next start, and
// so does a win undone by going back to editing or by "replay?". Names kept
// before stay, and a win repeated keeps each name once.
TEST_F(LevelLife, AWinKeepsItsUnlocksInTheSaveFolderBeforeTheLevelEnds) {
    const std::filesystem::path unlocks = root / c_MapWindow::m_UNLOCK_FILE;
    const std::string kept = "kelp race\n", won = "kelp race\nsecond sight\n";
    struct Case {
        const char* name;
        // "update" runs the level's update entry, which wins; "uncomplete"
        // is what the game screen does when the player goes back to editing.
        std::vector<std::string> steps;
    } cases[] = {
        {"won_by_its_script", {"update"}},
        {"won_then_back_to_editing", {"update", "uncomplete"}},
        {"won_again_after_going_back", {"update", "uncomplete", "update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(unlocks, std::ios::binary) << kept;
        const std::string folder = std::string("won_") + c.name;
        write(folder + "/level.mc",
              Script("level.name = \"First\"; level.unlock_on_win(\"Second Sight\"); level.next_level(\"Kelp Race\");",
                     "", "level.complete(\"Won\");"));
        Ref<c_Level> level = make(folder + "/level.mc");
        load(level);
        for (const std::string& step : c.steps) {
            if (step == "update") update(level);
            if (step == "uncomplete") level->p_UncompleteLevel();
        }
        ASSERT_TRUE(level->m_won);
        std::ifstream in(unlocks, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), won);
        EXPECT_EQ(takeLog().find("ERROR"), std::string::npos);
    }
}

// The keys the update reads: the frame-rate readout, the debug completion
// and the drag flag (the last two only with the setting "developer_keys").
TEST_F(LevelLife, UpdateRunsTheScriptAndReadsItsKeys) {
    write("k/level.mc", Script("level.disable(\"can_drag\"); level.disable(\"free_camera\");", "",
                               "level.ticks = level.ticks + \"x\";"));
    Ref<c_Level> level = make("k/level.mc");
    load(level);
    level->m_variables["ticks"] = "";
    bb_input_device = bb_New<c_InputDevice>();
    c_Key::m_Make();
    c_Options::m_Init();
    auto press = [&](std::initializer_list<int32_t> down, std::initializer_list<int32_t> hit) {
        bb_input_device->p_Reset();
        for (int32_t k : down) bb_input_device->m_keyDown[k] = 1;
        for (int32_t k : hit) bb_input_device->m_keyHit[k] = 1;
        update(level);
    };
    press({kKeyComma}, {});
    EXPECT_TRUE(level->m_fpsLabel->m_shown);
    press({}, {});
    EXPECT_FALSE(level->m_fpsLabel->m_shown);
    EXPECT_TRUE(screen->dish->m_camera->m_noKeyPan);
    press({kKeyShift}, {kKeyPageDown, kKeyHome});
    EXPECT_FALSE(level->m_completed);
    EXPECT_FALSE(level->p_IsEnabled2(c_LevelFlag::m_CAN_DRAG));
    c_Options::m_Set(c_Options::m_DEVELOPER_KEYS, true, false);
    press({kKeyShift}, {kKeyPageDown, kKeyHome});
    EXPECT_TRUE(level->m_completed);
    EXPECT_TRUE(level->p_IsEnabled2(c_LevelFlag::m_CAN_DRAG));
    EXPECT_EQ(level->m_variables["ticks"], "xxxx");
    c_Key::m_main.reset();
    bb_input_device.reset();
    c_Options::m_main.reset();
}

// Two updates in the same millisecond have no frame rate of their own
// (1000 / 0): the readout keeps the last figure it showed.
TEST_F(LevelLife, TheFrameRateReadoutKeepsItsLastFigureWhenNoTimePassed) {
    write("fps/level.mc", Script(""));
    Ref<c_Level> level = make("fps/level.mc");
    load(level);
    vt_test::FakeClock::Install(1000);
    c_TimeKeeper::m_Init(60);
    bb_input_device = bb_New<c_InputDevice>();
    c_Key::m_Make();
    bb_input_device->m_keyDown[kKeyPeriod] = 1;
    std::vector<std::string> shown;
    for (int32_t ms : {20, 0, 25}) {
        vt_test::FakeClock::now += ms;
        c_TimeKeeper::m_Update();
        update(level);
        shown.push_back(level->m_fpsLabel->m_text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"50", "50", "40"}));
    c_Key::m_main.reset();
    bb_input_device.reset();
    c_TimeKeeper::m_main.reset();
    vt_test::FakeClock::Uninstall();
}

}  // namespace
