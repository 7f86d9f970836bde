// The game screen that plays a level, headless: the application starts a
// level by its path, the screen loads the level and its dish, places the
// player, changes between editing and playing, asks before it leaves, ends
// the level when it goes, and keeps what the player holds when the game
// quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <tuple>

#include "app/linecontroller.h"
#include "content/biobitgenerator.h"
#include "content/generatormanager.h"
#include "content/lightscripts.h"
#include "core/json.h"
#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/limb.h"
#include "creature/limbtypes.h"
#include "creature/muscle.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "editors/bodywindow.h"
#include "editors/braintoolconnect.h"
#include "editors/braintoolganglia.h"
#include "editors/braintoolmove.h"
#include "editors/circuitwindow.h"
#include "editors/workshopparts.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/host.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "levels/leveldot.h"
#include "levels/levelhooks.h"
#include "levels/levelhud.h"
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "pool/contestantmodal.h"
#include "pool/filemodal.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/timekeeper.h"
#include "screens/instructionmanual.h"
#include "screens/mainmenuwindow.h"
#include "screens/navimenu.h"
#include "screens/teskwindow.h"
#include "screens/undostack.h"
#include "shell/lineset.h"
#include "shell/soundgroup.h"
#include "tests/app/app_fixture.h"
#include "tests/app/quit_question.h"
#include "tests/editors/workshop_brain_view.h"
#include "tests/support/child_process.h"
#include "tests/support/end_signals.h"
#include "tests/support/no_pictures.h"
#include "tests/support/param_names.h"
#include "tests/support/save_sandbox.h"
#include "tests/support/shipped_limbs.h"

namespace {

class GameScreen : public HeadlessApp {
protected:
    // The level's map dot loads its badge; without a GL context it counts
    // as missing.
    vt_test::NoPictures pictures_{{c_LevelDot::m_ALERT_IMAGE}};
    void SetUp() override {
        HeadlessApp::SetUp();
        bb_gamewindows_game.reset();
        std::filesystem::create_directories(root / "levels");
        c_LightScriptInterface::m_InitGlobals();
        c_Cursor::m_Make();
        app->m_lineController = c_LineController::m_new();
        app->m_mainMenu = c_MainMenuWindow::m_new();
        app->m_mainMenu->p_InitMain2(headlessCanvas());
        app->m_currentMode = app->m_mainMenu;
        c_GameMode::m_canvasMaker = headlessCanvas;
        c_EditorParts::m_Install();
        // The pattern book would open with the workshop and take the first Escape.
        c_Options::m_Set(c_OpenOnStartBox::m_KEY, false, false);
    }
    void TearDown() override {
        c_GameMode::m_canvasMaker = nullptr;
        c_WorkshopParts::m_installed.reset();
        c_LevelHooks::m_clearAutosave = nullptr;
        c_Cursor::m_main.reset();
        c_Asset::m_ClearTXT(bb_globals_PATH_SAVE);
        HeadlessApp::TearDown();
    }
    static Ref<c_ZelCanvas> headlessCanvas() {
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        return canvas;
    }
    // A level of the save folder: setinfo and initialize as given, a 10 by
    // 6 room with the marker "start" at (175, 125).
    void writeLevel(const std::string& folder, const std::string& setinfo, const std::string& initialize) {
        std::filesystem::create_directories(root / "levels" / folder);
        Ref<c_RoomGenerator> model = c_RoomGenerator::m_Create(c_Vector2(10, 6), 2, 2);
        model->p_SetMarker("start", c_Vector2(175, 125));
        std::ofstream(root / "levels" / folder / "room.json") << c_RoomGeneratorJson::m_ToString(*model);
        std::ofstream(root / "levels" / folder / "level.mc")
            << "var setinfo = func() { var level = registerlevel(); " << setinfo << " };\n"
            << "var initialize = func() { var level = registerlevel(); level.load_room(\"room\"); " << initialize
            << " };\nvar update = func() { };\n"
            << "var event = func() { var level = registerlevel(); level.events = level.events + level.event_name "
               "+ \";\"; };\n";
    }
    // Starts the level as a dot does and loads it.
    Ref<c_GameWindow> start(const std::string& path) {
        app->p_NewGame(path);
        Ref<c_GameWindow> game = bb_gamewindows_game;
        for (int i = 0; i < kGameLoadingUpdates && !game->m_loaded; ++i) game->p_UpdateLoading();
        return game;
    }
};

// The shipped first level, started as the map starts it: its script runs
// without an error line and the player's blank creature stands on the room
// file's "start" marker.
TEST_F(GameScreen, TheShippedShallowsStartWithThePlayerAtTheStartMarker) {
    Ref<c_GameWindow> game = start("shallows/level.mc");
    ASSERT_TRUE(game->m_loaded);
    const std::string log = takeLog();
    EXPECT_NE(log.find("making new game 'shallows/level.mc'"), std::string::npos);
    EXPECT_NE(log.find(c_Level::m_BANNER), std::string::npos);
    EXPECT_NE(log.find("ENCLOSING LEVEL 24 , 24"), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(game->m_level->m_name, "Shallows");
    const float coordX = game->m_level->m_mapDot->m_mapCoords.p_x();
    const float coordY = game->m_level->m_mapDot->m_mapCoords.p_y();
    EXPECT_TRUE(coordX >= -1 && coordX <= 1 && coordY >= -1 && coordY <= 1);

    Ref<c_RoomGenerator> file = c_RoomGeneratorJson::m_CreateFromString(c_Asset::m_txt("levels/shallows/room.json"));
    ASSERT_NE(file, nullptr);
    Ref<c_RoomMarker> marker = file->p_GetMarker("start");
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_NEAR(game->m_playerCreature->p_GetPosition()->p_x(), marker->m_position.p_x(), 1.0f);
    EXPECT_NEAR(game->m_playerCreature->p_GetPosition()->p_y(), marker->m_position.p_y(), 1.0f);
    EXPECT_EQ(game->m_playerCreature->m_branches.size(), 1u);
    EXPECT_EQ(file->m_stamps, (std::vector<std::string>{"reef", "ocean"}));
    EXPECT_EQ(game->m_dish->m_camera->m_follow.size(), 1u);
}

// While the level runs, the layers below ask it; once the screen's clean-up
// ran, nothing of it is left installed.
TEST_F(GameScreen, EscapeAsksAndAYesEndsTheLevel) {
    writeLevel("esc", "level.name = \"Esc\";", "level.set_start(\"start\");");
    Ref<c_GameWindow> game = start("esc/level.mc");
    EXPECT_EQ(c_LevelFlags::m_Current(), game->m_level->m_flags);
    ASSERT_TRUE(c_RoomRule::m_levelIsRunning);
    EXPECT_TRUE(c_RoomRule::m_levelIsRunning());
    EXPECT_TRUE(c_EggHooks::m_makePlayer);
    int autosaveClears = 0;
    c_LevelHooks::m_clearAutosave = [&] { ++autosaveClears; };

    auto escape = [&] {
        bb_input_device->p_Reset();
        bb_input_device->m_keyHit[kKeyEscape] = 1;
        game->p_UpdateMain();
        bb_input_device->p_Reset();
    };
    escape();
    ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
    EXPECT_EQ(game->m_confirmModal->m_questionLabel->m_text, c_GameWindow::m_RETURN_QUESTION);
    EXPECT_EQ(game->m_confirmModal->m_resultKey, c_GameWindow::m_EXIT_KEY);
    // Escape in the question answers no.
    escape();
    EXPECT_FALSE(game->m_endRequested);
    escape();
    ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
    game->m_confirmModal->p_Answer(true);
    game->p_UpdateMain();
    EXPECT_TRUE(game->m_endRequested);
    c_TimeKeeper::m_main->m_delta = 16;
    for (int i = 0; i < 40 && game->m_active; ++i) game->p_UpdateMain();
    EXPECT_FALSE(game->m_active);
    EXPECT_EQ(autosaveClears, 1);
    EXPECT_EQ(bb_gamewindows_game, nullptr);
    EXPECT_EQ(c_LevelFlags::m_current.lock(), nullptr);
    EXPECT_FALSE(c_RoomRule::m_levelIsRunning);
    EXPECT_FALSE(c_EggHooks::m_makePlayer);
}

TEST_F(GameScreen, PlayingAndEditingRaiseTheirEventsAndKeepTheCreature) {
    writeLevel("live", "level.disable(\"creature_is_hatched\");", "level.set_start(\"start\");");
    Ref<c_GameWindow> game = start("live/level.mc");
    Ref<c_Creature> first = game->m_playerCreature;
    ASSERT_NE(first, nullptr);
    takeLog();
    game->p_SetLive(true);
    game->p_SetLive(true);
    std::string log = takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '['), std::count(log.begin(), log.end(), ']'));
    EXPECT_NE(log.find("[ going live ]"), std::string::npos);
    EXPECT_EQ(log.find("[ going live ]"), log.rfind("[ going live ]"));
    // Without "creature_is_hatched" the creature waits as the player's egg.
    EXPECT_EQ(game->m_playerCreature, nullptr);
    EXPECT_TRUE(first->m_dead);
    bool egg = false;
    for (const Ref<c_Item>& item : game->m_dish->m_items)
        if (auto* e = dynamic_cast<c_ItemEgg*>(item.get()); e && e->m_playerEgg) egg = true;
    EXPECT_TRUE(egg);
    game->p_SetLive(false);
    log = takeLog();
    EXPECT_NE(log.find("[ you are loved ]"), std::string::npos);
    // With "creature_on_pause" it comes back from the egg at the start.
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_NEAR(game->m_playerCreature->p_GetPosition()->p_x(), 175.0f, 1.0f);
    EXPECT_NE(log.find("setting player creature as"), std::string::npos);
    EXPECT_EQ(game->m_level->m_variables["events"], "new_player_creature;live;edit;new_player_creature;");
    // The same creature again changes nothing.
    game->p_SetPlayerCreature(game->m_playerCreature);
    EXPECT_EQ(takeLog().find("setting player creature"), std::string::npos);

    game->m_level->m_flags->p_Disable(c_LevelFlag::m_CAN_TOGGLE_LIVE);
    game->p_SetLive(true);
    EXPECT_FALSE(game->m_live);
    EXPECT_EQ(takeLog(), "");
}

// The screen answers the level through its workshop, whose editors are the
// least forms the application installs: the focus (which the level moves to
// the brain editor), the editors' category, paint type and symmetry, the
// file and race set-up dialogs, the objective display of the navigation and
// the tutorial pointer on the closed File menu; leaving asks first.
TEST_F(GameScreen, ItAnswersTheLevelThroughItsWorkshop) {
    writeLevel("ask", "level.name = \"Ask\";",
               "level.events = \"\"; level.set_start(\"start\"); level.focus = level.window_focus(); "
               "level.category = level.editor_category(); level.paint = level.brain_painting(); "
               "level.symmetry = level.editor_symmetry(); level.set_max_undo(10); level.window_set_focus(0); "
               "level.open_creature_file_modal(); level.open_contestant_modal(); "
               "level.set_gif_popout(\"\"); level.set_tutorialpointer(\"hud\", \"save\"); "
               "level.timer_create(\"race\", 65); level.set_objective(\"race\");");
    Ref<c_GameWindow> game = start("ask/level.mc");
    ASSERT_TRUE(game->m_loaded);
    const std::string log = takeLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    const std::map<std::string, std::string> want = {
        {"focus", "1.0"}, {"category", "n/a"}, {"paint", ""}, {"symmetry", "0.0"}};
    for (const auto& [name, value] : want) EXPECT_EQ(game->m_level->m_variables[name], value) << name;
    EXPECT_EQ(game->m_workshop->m_focus, c_LevelScreen::m_FOCUS_BRAIN);
    ASSERT_NE(game->m_workshop->m_brainEditor, nullptr);
    EXPECT_TRUE(game->m_workshop->m_brainEditor->p_Focused());
    EXPECT_FALSE(game->m_workshop->m_bodyEditor->p_Focused());
    // The race set-up dialog came last.
    EXPECT_EQ(game->m_currentModal, game->m_workshop->m_navigation->m_contestantDialog);
    EXPECT_FALSE(game->m_workshop->m_navigation->m_fileDialog->m_forcedLoad);
    // The File menu in the top right corner.
    ASSERT_TRUE(game->m_level->m_tutorialPointer->m_active);
    const Ref<c_ZelGuiElement> file = game->m_workshop->m_navigation->m_hamburgerMenu;
    EXPECT_FLOAT_EQ(game->m_level->m_tutorialPointer->m_target.p_x(), 1024 - file->m_size->p_x() / 2);
    EXPECT_FLOAT_EQ(game->m_level->m_tutorialPointer->m_target.p_y(), file->m_size->p_y() / 2);
    Ref<c_LevelObjective> objective = game->m_workshop->m_navigation->m_objectiveDisplay;
    ASSERT_NE(objective, nullptr);
    EXPECT_TRUE(objective->m_shown);
    EXPECT_EQ(objective->m_label->m_text, "01:05");
    // Leaving asks first.
    game->m_level->m_host->p_VMCall(nullptr, "leave_level", {});
    ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
    EXPECT_EQ(game->m_confirmModal->m_questionLabel->m_text, c_GameWindow::m_RETURN_QUESTION);
}

// An edit in the brain editor is one undo step of the workshop: a ganglion
// added through the ganglia menu is gone again after an undo.
TEST_F(GameScreen, ABrainEditIsOneUndoStepAndAnUndoRestoresTheBrain) {
    writeLevel("brain", "level.name = \"Brain\";", "level.set_start(\"start\");");
    Ref<c_GameWindow> game = start("brain/level.mc");
    ASSERT_TRUE(game->m_loaded);
    auto* editor = dynamic_cast<c_CircuitWindow*>(game->m_workshop->m_brainEditor.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(game->m_playerCreature, nullptr);
    ASSERT_NE(game->m_playerCreature->m_brain, nullptr);
    const size_t ganglia = game->m_playerCreature->m_brain->m_ganglia.size();
    game->p_UpdateMain();
    EXPECT_FALSE(game->m_workshop->m_undoStack->p_UndoAvailable());
    c_BrainGangliaMenu& menu = *editor->m_gangliaMenu;
    menu.p_MakeIcons();
    ASSERT_EQ(menu.m_icons.back()->m_ganglion, nullptr);
    menu.p_PressIcon(menu.m_icons.back(), false);
    ASSERT_EQ(game->m_playerCreature->m_brain->m_ganglia.size(), ganglia + 1);
    game->p_UpdateMain();
    ASSERT_TRUE(game->m_workshop->m_undoStack->p_UndoAvailable());
    game->m_workshop->p_Undo();
    for (int i = 0; i < 20; ++i) game->p_UpdateMain();
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_brain->m_ganglia.size(), ganglia);
}

// Escape while the level loads drops the screen (the menu makes it
// inactive): the application lets it release what it started, and the
// level does not end, so the autosave stays.
TEST_F(GameScreen, AScreenDroppedWhileItLoadsLetsGoWithoutEndingTheLevel) {
    writeLevel("drop", "level.name = \"Drop\";", "level.set_start(\"start\");");
    int autosaveClears = 0;
    app->p_NewGame("drop/level.mc");
    Ref<c_GameWindow> game = bb_gamewindows_game;
    for (int i = 0; i < 40 && game->m_loadingStage < 7; ++i) game->p_UpdateLoading();
    ASSERT_FALSE(game->m_loaded);
    ASSERT_TRUE(c_LevelHooks::m_clearAutosave);
    const auto clear = c_LevelHooks::m_clearAutosave;
    c_LevelHooks::m_clearAutosave = [&] {
        ++autosaveClears;
        clear();
    };
    game->m_active = false;
    app->p_ChangeModeIfEnded();
    EXPECT_EQ(app->m_currentMode, app->m_mainMenu);
    EXPECT_NE(takeLog().find("the level 'drop/level.mc' stopped loading"), std::string::npos);
    EXPECT_EQ(autosaveClears, 0);
    EXPECT_FALSE(c_LevelHooks::m_clearAutosave);
    EXPECT_FALSE(c_RoomRule::m_levelIsRunning);
    EXPECT_FALSE(c_EggHooks::m_makePlayer);
    EXPECT_EQ(c_LevelFlags::m_current.lock(), nullptr);
    EXPECT_EQ(bb_gamewindows_game, nullptr);
}

TEST_F(GameScreen, WithoutACreatureAtStartTheCameraLooksAtTheStart) {
    writeLevel("cam", "level.disable(\"creature_at_start\");", "level.set_start(\"start\");");
    Ref<c_GameWindow> game = start("cam/level.mc");
    EXPECT_EQ(game->m_playerCreature, nullptr);
    EXPECT_FLOAT_EQ(game->m_dish->m_camera->m_anchor->p_x(), 175.0f);
    EXPECT_FLOAT_EQ(game->m_dish->m_camera->m_anchor->p_y(), 125.0f);
}

// The game screen with the application's voice lines installed as the
// levels' and playing on OpenAL Soft's null backend, at 60 updates a second;
// each update runs the screen, the sound groups and the lines as the
// application runs them.
class GameScreenLines : public GameScreen {
protected:
    static constexpr float kFrameMs = 1000.0f / 60.0f;
    // The interrupted line's fade and the next line's start, with room.
    static constexpr int kSecondOfUpdates = 60;

    void SetUp() override {
        GameScreen::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
        bb_audio_device = bb_New<HostAudio>();
        c_SoundGroup::m_groupList.clear();
        bb_globals_InitSoundGroups();
        c_LevelHooks::m_lines = app->m_lineController;
        c_TimeKeeper::m_main->m_delta = kFrameMs;
        c_TimeKeeper::m_main->m_tween = 0.5f;
    }
    void TearDown() override {
        c_LevelHooks::m_lines.reset();
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_sfxMap.clear();
        c_SoundGroup::m_groupList.clear();
        bb_audio_device.reset();
        GameScreen::TearDown();
    }
    c_LineController& lines() { return *app->m_lineController; }
    // The whole subtitle of the line on show, "" while none shows.
    std::string subtitle() { return lines().m_subtitleLabel->m_text.empty() ? "" : lines().m_fullTextLabel->m_text; }
    static std::string subtitleOf(const std::string& id) {
        Ref<c_Line> line = c_LineSet::m_GetLine(id, "tutorial");
        return line ? line->m_subtitle : "no line " + id;
    }
    std::string objective(c_GameWindow& game) {
        Ref<c_LevelObjective> panel = game.m_workshop->m_navigation->m_objectiveDisplay;
        return panel->m_shown ? panel->m_label->m_text : "";
    }
    void frame(c_GameWindow& game) {
        if (game.m_active) game.p_UpdateMain();
        c_SoundGroup::m_Update();
        lines().p_Update2(game.m_active ? game.m_canvas : nullptr);
    }
    // Updates until the subtitle is the line's; how many it took, or -1.
    int framesUntilSubtitle(c_GameWindow& game, const std::string& id, int most) {
        for (int i = 1; i <= most; ++i) {
            frame(game);
            if (subtitle() == subtitleOf(id)) return i;
        }
        return -1;
    }
};

// A player faster than the lines: First Swim speaks of its first step, the
// jet, when a creature that has done every step but going live takes the
// blank one's place. Within a second the jet's line has given way, and the
// subtitle speaks of going live, as the objective does.
TEST_F(GameScreenLines, ADoneStepsLineGivesWayToTheCurrentStepsLine) {
    Ref<c_GameWindow> game = start("tutorials/full/level.mc");
    ASSERT_TRUE(game->m_loaded);
    ASSERT_GT(framesUntilSubtitle(*game, "first_jet", kSecondOfUpdates * 2), 0) << subtitle();
    EXPECT_EQ(objective(*game), "Add a jet to your creature's right side");
    ASSERT_TRUE(lines().p_playing());

    std::ifstream in(std::filesystem::path(VT_SOURCE_DIR) / "data" / "creatures" / "swimmer.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ref<c_JsonArray> swimmer = bb_json_ParseArray(text);
    ASSERT_NE(swimmer, nullptr);
    game->m_playerCreature->p_Die();
    game->p_ClearPlayerCreature();
    ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(swimmer), nullptr);
    const int frames = framesUntilSubtitle(*game, "first_live", kSecondOfUpdates);
    EXPECT_GT(frames, 0) << "still showing: " << subtitle();
    EXPECT_EQ(objective(*game), "Go live");
    // The cut channel is free again on the next update, and the line plays.
    frame(*game);
    EXPECT_TRUE(lines().p_playing());
    EXPECT_TRUE(lines().m_queue.empty()) << "no line of a done step waits";
}

// A player who goes live before the body is built is sent back to editing
// by the line of that step; back at the jet step, whose line was heard
// already, that line is cut within a second and none speaks of a step left.
TEST_F(GameScreenLines, ComingBackToAHeardStepCutsTheLineOfTheStepLeft) {
    Ref<c_GameWindow> game = start("tutorials/full/level.mc");
    ASSERT_TRUE(game->m_loaded);
    ASSERT_GT(framesUntilSubtitle(*game, "first_jet", kSecondOfUpdates * 2), 0) << subtitle();
    game->p_SetLive(true);
    EXPECT_GT(framesUntilSubtitle(*game, "first_edit", kSecondOfUpdates), 0) << "still showing: " << subtitle();
    EXPECT_EQ(objective(*game), "Go back to editing");
    game->p_SetLive(false);
    int frames = 0;
    while (frames < kSecondOfUpdates && !subtitle().empty()) {
        frame(*game);
        ++frames;
    }
    EXPECT_EQ(subtitle(), "") << "a line of a step left";
    EXPECT_EQ(objective(*game), "Add a jet to your creature's right side");
    for (int i = 0; i < kSecondOfUpdates; ++i) frame(*game);
    EXPECT_FALSE(lines().p_playing());
    EXPECT_TRUE(lines().m_queue.empty());
}

// A won level's last line goes on while the end screen comes up: its
// subtitle rises above the end screen's band, so it covers neither the
// message nor the buttons. Leaving the level ends the line at once, and no
// line of the level shows afterwards.
TEST_F(GameScreenLines, NoSubtitleCoversTheEndScreenAndTheLinesEndWithTheLevel) {
    // The line runs for twelve seconds, far past the end screen's coming.
    writeLevel("won", "level.name = \"Won\";",
               "level.set_start(\"start\"); level.load_lineset(\"tutorial\"); level.play_line(\"first_jet\"); "
               "level.play_line(\"first_brain\"); level.complete(\"You can swim!\");");
    Ref<c_GameWindow> game = start("won/level.mc");
    ASSERT_TRUE(game->m_loaded);
    const Ref<c_RaceEnd> end = game->m_level->m_endScreen;
    const int most = (c_RaceEnd::m_SHOW_MS + 2000) / int(kFrameMs);
    for (int i = 0; i < most && !(end->m_panel->m_shown && end->m_panel->m_fade >= 1.0f); ++i) frame(*game);
    ASSERT_TRUE(end->m_panel->m_shown) << "the end screen came";
    frame(*game);
    ASSERT_EQ(subtitle(), subtitleOf("first_jet"));
    const Ref<c_ZelGuiShape> box = lines().m_subtitleBox;
    ASSERT_TRUE(box->m_shown);
    const float boxBottom = box->p_GetDrawPos()->p_y() + box->m_size->p_y();
    EXPECT_LE(boxBottom, end->m_panel->p_GetDrawPos()->p_y()) << "the subtitle covers the end screen";
    EXPECT_LE(boxBottom, end->m_messageLabel->p_GetDrawPos()->p_y()) << "the subtitle covers the message";
    EXPECT_EQ(end->m_messageLabel->m_text, "- You can swim! -");

    // Leaving as the player leaves: the question, a yes, the fade to black.
    game->m_level->p_Leave();
    ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
    game->m_confirmModal->p_Answer(true);
    for (int i = 0; i < kSecondOfUpdates && game->m_active; ++i) frame(*game);
    ASSERT_FALSE(game->m_active);
    EXPECT_EQ(lines().m_subtitleLabel->m_text, "");
    EXPECT_TRUE(lines().m_queue.empty()) << "the waiting line went with the level";
    for (int i = 0; i < kSecondOfUpdates; ++i) frame(*game);
    EXPECT_FALSE(lines().p_playing());
    EXPECT_EQ(lines().m_subtitleLabel->m_text, "");
    EXPECT_LT(lines().m_keepAbove, 0.0f) << "the next subtitle stands where it always does";
}

// The game quits, by Ctrl+Q or by the window's close, while the player
// still holds an edit made with the mouse: a muscle begun by clicks and
// left open, a paint stroke with the button down, a limb carried off the
// creature. The quit ends what the player has open as going live does
// before the autosave is written: the muscle and the paint are in it, and
// the carried limb's creature is there as it was before the pick-up, the
// history's current step. Once the screen has kept the player's edits, its
// body tools hold none, and the creature in the workshop has its parts and
// muscles (the carried limb and the muscles its carry took off back on it):
// a mode waiting on the application's stack, which the quit asks after the
// screen, writes down what the workshop holds then. The game runs each
// update as the application does: the cursor, the screen, then the
// application's own keys.
enum class QuitRoad { CtrlQ, WindowClose };

std::string QuitRoadName(QuitRoad road) { return road == QuitRoad::CtrlQ ? "CtrlQ" : "WindowClose"; }
void PrintTo(QuitRoad road, std::ostream* os) { *os << QuitRoadName(road); }

// Waits on the application's stack of modes, as a mode to return to does,
// and writes down what it is shown when the quit asks it to keep its work.
class QuitWitness : public c_GameMode {
public:
    std::function<std::string()> look;
    std::filesystem::path path;

    void p_Init() override {}
    void p_Update() override {}
    void p_Cleanup() override {}
    void p_Draw3() override {}
    std::string p_BeforeQuit() override {
        std::ofstream(path, std::ios::binary) << look();
        return "";
    }
};

class GameScreenQuit : public GameScreen {
protected:
    static constexpr int kSettleUpdates = 100;
    static constexpr float kCoreEdge = 22;
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kPaint = 2;

    void SetUp() override {
        GameScreen::SetUp();
        limbs_ = std::make_unique<vt_test::ShippedLimbs>();
        beforeStart();
        writeLevel("quit", "level.name = \"Quit\";", "level.set_start(\"start\");");
        game = start("quit/level.mc");
        ASSERT_TRUE(game->m_loaded);
        game->m_canvas->p_SetSize(1024, 768);
        workshop = game->m_workshop.get();
        ASSERT_NE(game->m_playerCreature, nullptr);
        for (int i = 0; i < kSettleUpdates; ++i) step();
    }
    void TearDown() override {
        game = nullptr;
        workshop = nullptr;
        GameScreen::TearDown();
        limbs_.reset();
        cells_.reset();
    }
    // What a test adds before the screen loads (the palettes are filled
    // then).
    virtual void beforeStart() {}
    void holdKey(int32_t code, bool down) {
        bb_input_device->p_KeyEvent(down ? kHostEventKeyDown : kHostEventKeyUp, code);
    }
    // The cell palette holds the shipped cell types, loaded as start-up
    // loads them (called from beforeStart); the palette before them comes
    // back at the test's end.
    void loadShippedCells() { cells_ = std::make_unique<vt_test::ShippedCells>(); }
    Ref<c_DrawLayer> layer(const std::string& name) { return game->m_canvas->p_GetLayer(name); }

    c_Creature& creature() { return *game->m_playerCreature; }
    c_BodyWindow& body() { return *std::static_pointer_cast<c_BodyWindow>(game->m_workshop->m_bodyEditor); }
    c_UndoStack& history() { return *game->m_workshop->m_undoStack; }
    c_Vector2 coreAt() { return *creature().p_GetPosition(); }

    void step() {
        c_Cursor::m_Update();
        game->p_UpdateMain();
        app->p_UpdateCommands();
        app->p_AnswerQuitQuestion();
        bb_input_device->p_EndUpdate();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void moveToWorld(const c_Vector2& at) {
        Ref<c_Vector2> s = game->m_canvas->p_LayerToScreen(at, game->m_canvas->p_GetLayer("main"));
        mx_ = s->p_x();
        my_ = s->p_y();
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, mx_, my_, bb_input_device->m_mouseZ);
    }
    void move(float x, float y) {
        mx_ = x;
        my_ = y;
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, mx_, my_, bb_input_device->m_mouseZ);
    }
    void press() { bb_input_device->p_MouseEvent(kHostEventMouseDown, kLeft, mx_, my_, 0); }
    void release() { bb_input_device->p_MouseEvent(kHostEventMouseUp, kLeft, mx_, my_, 0); }
    void clickAtWorld(const c_Vector2& at) {
        moveToWorld(at);
        step();
        press();
        step();
        release();
        step();
    }
    // A shipped fin latched onto the core at (x, 0) from its centre, taken
    // into the history as an attach would be.
    c_Branch* finAt(float x, float angle) {
        Ref<c_Limb> limb = c_LimbGenerator::m_Get("fin")->p_MakeLimb(game->m_dish.get(), 1.0f, -creature().m_id);
        const c_Vector2 at(coreAt().p_x() + x, coreAt().p_y());
        limb->p_SetPositionAndAngle2(&at, angle);
        c_Branch* root = limb->m_parts.front();
        limb->p_LatchToCreature(&creature(), creature().m_core, false);
        body().m_changed = true;
        steps(2);
        return root;
    }
    // The fin's part farthest out on the right, where a press takes it.
    c_Branch* outerRight() {
        c_Branch* found = nullptr;
        for (const Ref<c_Branch>& b : creature().m_branches)
            if (b->m_parent && b->p_GetPosition()->p_x() > coreAt().p_x() + kCoreEdge) found = b.get();
        return found;
    }
    static Ref<c_JsonArray> parsed(const std::string& text) {
        return text.empty() ? nullptr : bb_json_ParseArray(text);
    }
    static int32_t lengthOf(const Ref<c_JsonArray>& file, int32_t element) {
        Ref<c_JsonArray> list = file ? file->p_GetArray(element) : nullptr;
        return list ? list->p_Length() : -1;
    }
    std::string autosaveText() {
        std::ifstream in(history().m_autosavePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The parts and muscles of the creature before the edit held.
    void countBefore() {
        before_ = static_cast<int32_t>(creature().m_muscles.size());
        partsBefore_ = static_cast<int32_t>(creature().m_branches.size());
    }

public:
    // What the workshop holds: the edits its body tools still hold, and the
    // creature's parts and muscles against those before the edit.
    std::string workshopNow() {
        c_BodyWindow& b = body();
        std::string held;
        if (b.m_muscleTool->m_muscle) held += "a muscle ";
        if (b.m_colorTool->m_strokeChanged) held += "a stroke ";
        if (b.m_limbTool->m_heldIsCut) held += "a limb ";
        auto change = [](size_t now, int32_t before) {
            const int32_t n = static_cast<int32_t>(now) - before;
            return (n >= 0 ? "+" : "") + std::to_string(n);
        };
        return (held.empty() ? "nothing " : held) + "held, parts " +
               change(creature().m_branches.size(), partsBefore_) + ", muscles " +
               change(creature().m_muscles.size(), before_);
    }

    // A muscle from a mark on the core to one on the fin, made by two clicks
    // and left open in click mode.
    void holdOpenMuscle() {
        c_Branch* fin = finAt(kCoreEdge, 0);
        ASSERT_NE(outerRight(), nullptr);
        creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
        fin->p_AddMuscleMark(c_Vector2(0, 0));
        body().p_ChangeToMuscles();
        steps(2);
        countBefore();
        clickAtWorld(*creature().m_core->m_muscleMarks.back()->m_worldPosition);
        clickAtWorld(*fin->m_muscleMarks.back()->m_worldPosition);
        ASSERT_NE(body().m_muscleTool->m_muscle, nullptr);
        ASSERT_TRUE(body().m_muscleTool->m_clickMode);
    }
    std::string muscles(const std::string& autosave) {
        const int32_t n = lengthOf(parsed(autosave), c_CreatureFile::m_MUSCLES);
        return n == before_ + 1 ? "the muscle" : n == before_ ? "no muscle" : std::to_string(n) + " muscles";
    }
    // A stroke of the third colour across the core, the button still down.
    void holdPaintStroke() {
        body().p_ChangeToLimbCategory(3);
        body().m_colorTool->p_ChooseMode(c_BodyToolColor::m_MODE_PAINT);
        body().m_colorTool->m_colorIndex = kPaint;
        steps(2);
        countBefore();
        const c_Vector2 core = coreAt();
        moveToWorld(c_Vector2(core.p_x() + 10, core.p_y() - 12));
        step();
        press();
        for (int i = 0; i < 3; ++i) {
            moveToWorld(c_Vector2(core.p_x() + 10, core.p_y() - 12 + static_cast<float>(i)));
            step();
        }
        ASSERT_TRUE(body().m_colorTool->m_strokeChanged);
    }
    std::string paint(const std::string& autosave) {
        const Ref<c_JsonArray> parts =
            parsed(autosave) ? parsed(autosave)->p_GetArray(c_CreatureFile::m_PARTS) : nullptr;
        Ref<c_JsonObject> core = parts ? parts->p_GetObject(0) : nullptr;
        Ref<c_JsonObject> colour = core ? core->p_GetObject("col") : nullptr;
        if (!colour) return "unpainted";
        const float want = body().m_colorTool->m_colors[kPaint]->p_r();
        return std::fabs(colour->p_GetFloat("r") - want) < 0.005f ? "painted" : "another colour";
    }
    // Fins on both sides, a muscle from the core to the right one, and the
    // right fin dragged off the creature with the button still down.
    void holdCarriedLimb() {
        finAt(kCoreEdge, 0);
        finAt(-kCoreEdge, 180);
        c_Branch* outer = outerRight();
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(creature().p_AddMuscle(creature().m_core->m_body, outer->m_body, b2Vec2(0, -16), b2Vec2(0, 0)),
                  nullptr);
        body().m_changed = true;
        steps(2);
        countBefore();
        body().p_ActivateLimbTool();
        steps(2);
        moveToWorld(*outer->p_GetPosition());
        step();
        press();
        step();
        moveToWorld(c_Vector2(coreAt().p_x() - 30, coreAt().p_y() + 30));
        steps(2);
        ASSERT_TRUE(body().m_limbTool->m_heldIsCut);
        ASSERT_LT(static_cast<int32_t>(creature().m_muscles.size()), before_);
    }
    std::string carried(const std::string& autosave) {
        const std::string muscleCount = std::to_string(lengthOf(parsed(autosave), c_CreatureFile::m_MUSCLES) - before_);
        return (autosave == current_ ? "the current step, " : "another step, ") + muscleCount + " muscles";
    }

    void quit(QuitRoad road) {
        if (road == QuitRoad::CtrlQ) {
            bb_input_device->p_KeyEvent(kHostEventKeyDown, kKeyControl);
            bb_input_device->p_KeyEvent(kHostEventKeyDown, 'Q');
            bb_input_device->p_KeyEvent(kHostEventKeyUp, 'Q');
            step();
            bb_input_device->p_KeyEvent(kHostEventKeyUp, kKeyControl);
        } else {
            // The window system's close reaches the application through the
            // host's delegate.
            Ref<c_GameDelegate> delegate = c_GameDelegate::m_new();
            delegate->m_input = bb_input_device;
            bb_app__app = app;
            delegate->KeyEvent(kHostEventKeyDown, kHostKeyClose);
            // A game that goes on (a no to the quit's question) is the
            // test's again, not a static's the program's end would drop
            // after the widgets' own.
            bb_app__app = nullptr;
        }
    }

    Ref<c_GameWindow> game;
    c_TeskWindow* workshop = nullptr;
    int32_t before_ = 0;
    int32_t partsBefore_ = 0;
    std::string current_;

private:
    float mx_ = 0, my_ = 0;
    std::unique_ptr<vt_test::ShippedLimbs> limbs_;
    std::unique_ptr<vt_test::ShippedCells> cells_;
};

struct QuitHeldCase {
    std::string name;
    void (GameScreenQuit::*hold)();
    std::string (GameScreenQuit::*outcome)(const std::string& autosave);
    std::string expected;
    // What the workshop holds once the screen has kept the player's edits.
    std::string kept;
};
void PrintTo(const QuitHeldCase& c, std::ostream* os) { *os << c.name; }

class GameScreenQuitWithAHeldEdit : public GameScreenQuit,
                                    public testing::WithParamInterface<std::tuple<QuitHeldCase, QuitRoad>> {};

TEST_P(GameScreenQuitWithAHeldEdit, TheAutosaveHoldsWhatThePlayerHad) {
    const QuitHeldCase& c = std::get<0>(GetParam());
    (this->*c.hold)();
    if (HasFatalFailure()) return;
    current_ = history().m_snapshots.at(static_cast<size_t>(history().m_cursor));
    const Ref<QuitWitness> witness = bb_New<QuitWitness>();
    witness->path = std::filesystem::path(history().m_autosavePath).parent_path() / "workshop_at_quit.txt";
    witness->look = [this] { return workshopNow(); };
    app->m_modeStack.push_back(witness);
    EXPECT_EXIT(quit(std::get<1>(GetParam())), testing::ExitedWithCode(0), "");
    app->m_modeStack.pop_back();
    EXPECT_EQ((this->*c.outcome)(autosaveText()), c.expected);
    std::ifstream in(witness->path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.kept)
        << "the workshop once the screen has kept the player's edits";
}

const QuitHeldCase kQuitHeldCases[] = {
    {"OpenMuscle", &GameScreenQuit::holdOpenMuscle, &GameScreenQuit::muscles, "the muscle",
     "nothing held, parts +0, muscles +1"},
    {"PaintStroke", &GameScreenQuit::holdPaintStroke, &GameScreenQuit::paint, "painted",
     "nothing held, parts +0, muscles +0"},
    {"CarriedLimb", &GameScreenQuit::holdCarriedLimb, &GameScreenQuit::carried, "the current step, 0 muscles",
     "nothing held, parts +0, muscles +0"},
};

INSTANTIATE_TEST_SUITE_P(Edits, GameScreenQuitWithAHeldEdit,
                         testing::Combine(testing::ValuesIn(kQuitHeldCases),
                                          testing::Values(QuitRoad::CtrlQ, QuitRoad::WindowClose)),
                         [](const testing::TestParamInfo<std::tuple<QuitHeldCase, QuitRoad>>& info) {
                             return std::get<0>(info.param).name + "_" + QuitRoadName(std::get<1>(info.param));
                         });

// A quit that cannot keep the autosave (its file cannot be written, as on a
// full or read-only disc: a folder stands in its place) does not end the
// game: it says the autosave could not be kept and asks. No: the game goes
// on with the creature, and once the file can be written the next quit
// keeps it. Yes: the game ends, the log saying the autosave is lost.
struct AutosaveNotKeptCase {
    std::string name;
    QuitRoad road;
    bool yes;
};
void PrintTo(const AutosaveNotKeptCase& c, std::ostream* os) { *os << c.name; }

class GameScreenQuitNotKept : public GameScreenQuit, public testing::WithParamInterface<AutosaveNotKeptCase> {
protected:
    // An edit: a fin on the core, a step of the history waiting for the
    // autosave; the file cannot be written.
    void editAndBlock() {
        finAt(kCoreEdge, 0);
        current_ = history().m_snapshots.at(static_cast<size_t>(history().m_cursor));
        std::filesystem::remove(history().m_autosavePath);
        std::filesystem::create_directories(history().m_autosavePath);
    }
};

TEST_P(GameScreenQuitNotKept, AsksWhetherToQuitAnyway) {
    const AutosaveNotKeptCase& c = GetParam();
    editAndBlock();
    const size_t parts = creature().m_branches.size();
    takeLog();
    ASSERT_NO_FATAL_FAILURE(vt_test::ExpectTheGameGoesOn([&] {
        quit(c.road);
        step();
    }));
    ASSERT_EQ(vt_test::QuitQuestionAsked(*app, *game), c_Quorvelind::m_QuitQuestion(c_UndoStack::m_AUTOSAVE_WHAT));
    EXPECT_EQ(c_Quorvelind::m_QuitQuestion(c_UndoStack::m_AUTOSAVE_WHAT),
              "The autosave of your creature could not be kept. Quit anyway?");
    if (c.yes) {
        EXPECT_EXIT(vt_test::AnswerQuitQuestion(*app, true, [this] { step(); }), testing::ExitedWithCode(0), "");
        EXPECT_NE(takeLog().find("ERROR: the autosave of your creature could not be kept and is lost: the player "
                                 "quit anyway"),
                  std::string::npos);
        return;
    }
    vt_test::AnswerQuitQuestion(*app, false, [this] { step(); });
    EXPECT_EQ(app->m_currentMode, game);
    EXPECT_EQ(game->m_currentModal, nullptr);
    EXPECT_EQ(creature().m_branches.size(), parts) << "the creature stays";
    EXPECT_TRUE(*history().p_CurrentText() == current_) << "the history stays";
    std::filesystem::remove_all(history().m_autosavePath);
    EXPECT_EXIT(quit(c.road), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(autosaveText() == current_) << "the creature is kept";
}

INSTANTIATE_TEST_SUITE_P(Roads, GameScreenQuitNotKept,
                         testing::Values(AutosaveNotKeptCase{"CtrlQThenNo", QuitRoad::CtrlQ, false},
                                         AutosaveNotKeptCase{"CtrlQThenYes", QuitRoad::CtrlQ, true},
                                         AutosaveNotKeptCase{"WindowCloseThenNo", QuitRoad::WindowClose, false},
                                         AutosaveNotKeptCase{"WindowCloseThenYes", QuitRoad::WindowClose, true}),
                         vt_test::NameOf(&AutosaveNotKeptCase::name));

// An end signal's quit (a log-out's SIGTERM) asks nobody: the game ends,
// and the log says the autosave is lost.
TEST_F(GameScreenQuitNotKept, AnEndSignalsQuitEndsAndTheLogSaysWhatWasLost) {
    editAndBlock();
    vt_test::ExpectASignalsQuitToEndUnasked((root / "child.log").string(), vt_test::kEndSignalCases[0],
                                            c_UndoStack::m_AUTOSAVE_WHAT, [this] { quit(QuitRoad::WindowClose); });
}

// The game quits while the player holds a drag in the brain view: a soma
// dragged with Ctrl held onto another tile, or a connect drag from a soma
// toward an empty tile, its path planned, the button still down either
// way. The quit lets go of the brain's tools as going back to editing lets
// go of them, before the autosave is written: the soma stays on the tile it
// was dragged to and that is in the autosave; the connect drag, which has
// grown nothing yet, ends without a neurite.
class GameScreenBrainQuit : public vt_test::WorkshopBrainView<GameScreenQuit> {
public:
    static constexpr At kPainted[] = {{-2, 0}, {2, 0}};
    static constexpr At kMovedTo = {-3, 2};
    static constexpr At kGrownTo = {-2, 3};

protected:
    // The brain opened and a neuron painted on each tile of kPainted, each
    // its own step.
    void paintNeurons() {
        clickOn(brain().m_brainIcon);
        frames(kSettleUpdates);
        ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
        chooseCell();
        if (HasFatalFailure()) return;
        for (const At at : kPainted) {
            ASSERT_TRUE(tile(at)->m_biobits.empty());
            clickAt(at);
            ASSERT_FALSE(tile(at)->m_biobits.empty());
        }
    }

public:
    void holdMoveDrag() {
        paintNeurons();
        if (!HasFatalFailure()) holdCtrlDrag(kPainted[0], kMovedTo);
    }
    void holdConnectDrag() {
        paintNeurons();
        if (!HasFatalFailure()) WorkshopBrainView::holdConnectDrag(kPainted[0], kGrownTo);
    }
    // The tiles of the pieces of the brain in a creature file, sorted.
    static std::string tilesIn(const std::string& autosave) {
        const Ref<c_JsonArray> file = parsed(autosave);
        const Ref<c_JsonArray> pieces = file ? file->p_GetArray(c_CreatureFile::m_BIOBITS) : nullptr;
        if (!pieces) return "no brain";
        std::vector<std::string> tiles;
        for (int32_t i = 0; i < pieces->p_Length(); ++i)
            if (Ref<c_JsonObject> piece = pieces->p_GetObject(i))
                tiles.push_back(tileName({piece->p_GetInt("x"), piece->p_GetInt("y")}));
        std::sort(tiles.begin(), tiles.end());
        std::string out;
        for (const std::string& t : tiles) out += (out.empty() ? "" : " ") + t;
        return out;
    }
    static std::string tileName(At at) { return "(" + std::to_string(at.x) + "," + std::to_string(at.y) + ")"; }
    static std::string tiles(std::vector<At> ats) {
        std::vector<std::string> names;
        for (const At at : ats) names.push_back(tileName(at));
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
};

struct QuitBrainCase {
    std::string name;
    void (GameScreenBrainQuit::*hold)();
    // The tiles of the autosave's pieces.
    std::string expected;
};
void PrintTo(const QuitBrainCase& c, std::ostream* os) { *os << c.name; }

class GameScreenQuitWithABrainDrag : public GameScreenBrainQuit,
                                     public testing::WithParamInterface<std::tuple<QuitBrainCase, QuitRoad>> {};

TEST_P(GameScreenQuitWithABrainDrag, TheAutosaveHoldsTheBrainAsTheToolsLetGoOfIt) {
    const QuitBrainCase& c = std::get<0>(GetParam());
    (this->*c.hold)();
    if (HasFatalFailure()) return;
    EXPECT_EXIT(quit(std::get<1>(GetParam())), testing::ExitedWithCode(0), "");
    EXPECT_EQ(tilesIn(autosaveText()), c.expected);
}

const QuitBrainCase kQuitBrainCases[] = {
    {"MoveDrag", &GameScreenBrainQuit::holdMoveDrag,
     GameScreenBrainQuit::tiles({GameScreenBrainQuit::kMovedTo, GameScreenBrainQuit::kPainted[1]})},
    {"ConnectDrag", &GameScreenBrainQuit::holdConnectDrag,
     GameScreenBrainQuit::tiles({GameScreenBrainQuit::kPainted[0], GameScreenBrainQuit::kPainted[1]})},
};

INSTANTIATE_TEST_SUITE_P(BrainDrags, GameScreenQuitWithABrainDrag,
                         testing::Combine(testing::ValuesIn(kQuitBrainCases),
                                          testing::Values(QuitRoad::CtrlQ, QuitRoad::WindowClose)),
                         [](const testing::TestParamInfo<std::tuple<QuitBrainCase, QuitRoad>>& info) {
                             return std::get<0>(info.param).name + "_" + QuitRoadName(std::get<1>(info.param));
                         });

// A polite end asked from outside (here a log-out's SIGTERM) reaches the
// application through the host at the host's next update, whatever the
// game is doing: loading a level, or asking a question over it. The game
// quits as Ctrl+Q quits it: the settings are saved, the log is closed as a
// clean quit's, and a screen that shows its workshop writes the autosave.
class GameScreenEnding : public GameScreen {
public:
    // The level started as a dot starts it, some of its loading stages run.
    void loadingALevel() {
        writeLevel("ending", "level.name = \"Ending\";", "level.set_start(\"start\");");
        app->p_NewGame("ending/level.mc");
        game = bb_gamewindows_game;
        for (int i = 0; i < kLoadingStages && !game->m_loaded; ++i) game->p_UpdateLoading();
        ASSERT_FALSE(game->m_loaded);
        ASSERT_EQ(app->m_currentMode, game);
    }
    // The level loaded and Escape pressed: the return question is open.
    void askedToLeave() {
        writeLevel("ending", "level.name = \"Ending\";", "level.set_start(\"start\");");
        game = start("ending/level.mc");
        ASSERT_TRUE(game->m_loaded);
        app->m_currentMode = game;
        bb_input_device->p_Reset();
        bb_input_device->m_keyHit[kKeyEscape] = 1;
        game->p_UpdateMain();
        bb_input_device->p_Reset();
        ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
    }

protected:
    // Loading stages run before the signal: the workshop is made, not yet
    // loaded.
    static constexpr int kLoadingStages = 8;

    // In the process that ends: the handlers the game's start installs and
    // the log it keeps, the signal, then the host's next update.
    void endBySignal(int sig) {
        hostInstallEndSignalHandlers();
        c_PrintLogger::m_CreatePrintLog(bb_globals_PATH_SAVE + "logs/", false);
        HostGame host;
        Ref<c_GameDelegate> delegate = c_GameDelegate::m_new();
        delegate->m_input = bb_input_device;
        bb_app__app = app;
        host.SetDelegate(delegate);
        host.started = true;
        std::raise(sig);
        host.UpdateGame();
    }
    std::vector<std::string> logFiles(const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root / "logs"))
            if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Ref<c_GameWindow> game;
};

struct BusyCase {
    std::string name;
    void (GameScreenEnding::*busy)();
};
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class GameScreenEndedBySignal : public GameScreenEnding, public testing::WithParamInterface<BusyCase> {};

TEST_P(GameScreenEndedBySignal, QuitsCleanlyAtTheNextUpdate) {
    (this->*GetParam().busy)();
    if (HasFatalFailure()) return;
    const vt_test::EndSignalCase& ending = vt_test::kEndSignalCases[0];
    EXPECT_EXIT(endBySignal(ending.sig), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(logFiles("crashlog").empty()) << "the log is closed as a clean quit's";
    const std::vector<std::string> kept = logFiles("log_");
    ASSERT_EQ(kept.size(), 1u);
    const std::string log = readFile(root / "logs" / kept[0]);
    const size_t asked = log.find(vt_test::EndSignalLine(ending) + "\n");
    EXPECT_NE(asked, std::string::npos) << log;
    EXPECT_LT(asked, log.find("~~~~~ ending with grace ~~~~~\n")) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(root / "settings.csv")) << "the settings are saved";
    if (!game->m_loaded) return;
    c_UndoStack& history = *game->m_workshop->m_undoStack;
    EXPECT_EQ(readFile(history.m_autosavePath), history.m_snapshots.at(static_cast<size_t>(history.m_cursor)))
        << "the autosave holds the creature the player sees";
}

INSTANTIATE_TEST_SUITE_P(Busy, GameScreenEndedBySignal,
                         testing::Values(BusyCase{"LoadingALevel", &GameScreenEnding::loadingALevel},
                                         BusyCase{"AskedToLeave", &GameScreenEnding::askedToLeave}),
                         vt_test::NameOf(&BusyCase::name));

}  // namespace
