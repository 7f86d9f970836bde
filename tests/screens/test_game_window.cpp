// The game screen that plays a level, without the application: the
// starting creature (the autosave, the setting "creature", a blank one, and
// everything refused on the way), editing and playing, the undo history
// across a round trip to live, the leave question and its answers, a load
// cancelled before the screen finished, and the guards for a missing or
// dead player creature and brain.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/playernotice.h"
#include "core/text.h"
#include "creature/camera.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/limbscripts.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "levels/levelhooks.h"
#include "levels/roomrules.h"
#include "neuro/brain.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "screens/teskwindow.h"
#include "screens/undostack.h"
#include "tests/screens/creature_snapshot.h"
#include "tests/screens/game_screen_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::GameScreenTest;
using vt_test::ReadFile;
using vt_test::ShippedCreature;
using vt_test::WriteFile;

constexpr float kStartX = 175.0f;
constexpr float kStartY = 125.0f;
// An autosave text that stands for the shipped jetter's file.
const std::string kJetter = "@jetter";

std::string levelText(const c_GameWindow& game) {
    return game.m_level && game.m_level->m_messageLabel ? game.m_level->m_messageLabel->m_text : "";
}

std::vector<c_ItemEgg*> playerEggs(c_DishEngine& dish) {
    std::vector<c_ItemEgg*> eggs;
    for (const Ref<c_Item>& item : dish.m_items)
        if (auto* egg = dynamic_cast<c_ItemEgg*>(item.get()); egg && egg->m_playerEgg && !egg->m_dead)
            eggs.push_back(egg);
    return eggs;
}

std::vector<std::string> history(const c_UndoStack& stack) {
    return std::vector<std::string>(stack.m_snapshots.begin(), stack.m_snapshots.end());
}

// A snapshot told apart by its id; a creature, as the autosave keeps only
// what a level's start builds.
Ref<c_JsonArray> marker(int id) { return vt_test::OnePartCreature(std::to_string(id)); }

std::string markerText(int id) { return marker(id)->p_ToJsonText(); }

// ---------------------------------------------------------------- the starting creature

enum class From { Autosave, Disc, Pool, Blank };

struct StartCase {
    const char* name;
    const char* autosave;  // nullptr: no autosave file; kJetter: the shipped jetter
    std::string setting;
    From from;
    // The setting afterwards, in memory.
    std::string settingAfter;
    // The autosave was refused and kept aside.
    bool keptAside = false;
    bool autosaving = true;
    const char* logged = "";
    // The save folder's creature file of the setting's name, when given.
    const char* savedFile = nullptr;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase kStartCases[] = {
    {"autosave_wins_over_the_setting", "@jetter", "drifter", From::Autosave, "drifter"},
    {"autosave_not_an_array_falls_to_the_setting", "{\"a\":1}", "jetter", From::Disc, "", true, true,
     "the autosaved creature is refused (it does not begin with \"[\")"},
    {"autosave_cut_short_falls_to_blank", "[[],[],[", "", From::Blank, "", true, true,
     "the autosaved creature is refused (it is not a JSON array)"},
    {"autosave_refused_by_the_reader_falls_to_blank", "[1,2,3]", "", From::Blank, "", true, true,
     "the autosaved creature is refused ("},
    {"empty_autosave_falls_to_the_setting", "", "jetter", From::Disc, ""},
    // The setting stops the writes only: an autosave already there is offered.
    {"autosave_off_still_offers_the_file", "@jetter", "drifter", From::Autosave, "drifter", false, false},
    {"setting_names_a_shipped_creature", nullptr, "jetter", From::Disc, ""},
    {"capitalised_setting_is_lower_cased", nullptr, "JeTTer", From::Disc, ""},
    {"setting_leaving_its_folder", nullptr, "../jetter", From::Blank, "", false, true, "names no creature"},
    {"setting_with_a_blank", nullptr, "a b", From::Blank, "", false, true, "names no creature"},
    {"setting_of_65_characters", nullptr, std::string(65, 'x'), From::Blank, "", false, true, "names no creature"},
    {"setting_with_an_empty_folder", nullptr, "a//b", From::Blank, "", false, true, "names no creature"},
    {"setting_names_a_refused_file", nullptr, "bad", From::Blank, "", false, true,
     "the creature 'bad' did not load; a blank one is made", "[1,2,3]"},
    {"setting_in_a_sub_folder_of_the_save_folder", nullptr, "mine/jetter", From::Disc, "", false, true, "",
     kJetter.c_str()},
    {"setting_only_in_the_pool", nullptr, "nobody", From::Pool, ""},
    {"pool_name_with_a_folder", nullptr, "sub/nobody", From::Blank, "", false, true, "names a folder"},
    {"nothing_gives_a_blank_creature", nullptr, "", From::Blank, ""},
};

class StartingCreature : public GameScreenTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartingCreature, ComesFromTheAutosaveTheSettingOrIsBlank) {
    const StartCase& c = GetParam();
    const std::string jetter = ShippedCreature("jetter");
    const std::string autosave = c.autosave && c.autosave == kJetter ? jetter : (c.autosave ? c.autosave : "");
    if (c.autosave) WriteFile(autosavePath(), autosave);
    if (c.savedFile)
        WriteFile(*folder / ("creatures/" + c.setting + ".json"), c.savedFile == kJetter ? jetter : c.savedFile);
    c_Options::m_Set("autosave_creatures", c.autosaving, false);
    c_Options::m_Set2(c_GameWindow::m_CREATURE_SETTING, c.setting, false);
    writeLevel("start", "");
    start("start");
    ASSERT_TRUE(game->m_loaded);
    update();
    const std::string log = takeLog();

    EXPECT_EQ(c_Options::m_CheckString(c_GameWindow::m_CREATURE_SETTING), c.settingAfter);
    EXPECT_FALSE(std::filesystem::exists(*folder / "settings.csv")) << "the settings file is not written";
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    const std::filesystem::path aside = *folder / ("logs/" + c_UndoStack::m_START_COPY_STEM + "1.json");
    if (c.keptAside) {
        EXPECT_EQ(ReadFile(aside), autosave);
        EXPECT_NE(ReadFile(autosavePath()), autosave) << "the refused autosave is emptied";
    } else {
        EXPECT_FALSE(std::filesystem::exists(aside));
    }
    if (!c.autosaving && c.autosave) {
        EXPECT_EQ(ReadFile(autosavePath()), autosave) << "nothing is written while the setting is off";
    }

    Ref<c_Creature> player = game->m_playerCreature;
    switch (c.from) {
    case From::Autosave:
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(levelText(*game), "Loaded autosave.");
        EXPECT_EQ(player->m_branches.size(), 3u);
        EXPECT_TRUE(server->sent.empty());
        break;
    case From::Disc:
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(levelText(*game), "Auto-loading '" + bb_text_ToLower(c.setting) + "'.");
        EXPECT_EQ(player->m_name, bb_text_ToLower(c.setting));
        EXPECT_EQ(player->m_branches.size(), 3u);
        EXPECT_TRUE(server->sent.empty());
        break;
    case From::Pool:
        // The creature arrives with the download.
        EXPECT_EQ(player, nullptr);
        EXPECT_EQ(levelText(*game), "Auto-loading 'nobody'.");
        ASSERT_EQ(server->sent.size(), 1u);
        EXPECT_EQ(server->sent[0].name, "nobody.json");
        server->Finish(server->sent[0].request, 200, jetter);
        update();
        ASSERT_NE(game->m_playerCreature, nullptr);
        EXPECT_EQ(game->m_playerCreature->m_name, "nobody");
        break;
    case From::Blank:
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->m_branches.size(), 1u);
        EXPECT_TRUE(server->sent.empty());
        break;
    }
    if (Ref<c_Creature> now = game->m_playerCreature) {
        EXPECT_NEAR(now->p_GetPosition()->p_x(), kStartX, 1.0f);
        EXPECT_NEAR(now->p_GetPosition()->p_y(), kStartY, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartingCreature, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// A refused autosave whose copy cannot be written (a folder stands where
// the copy would go) is the only copy of the player's creature: it stays as
// it was, through the new creature's snapshots, a quit's flush and the
// level's end, and the log says why.
TEST_F(GameScreenTest, ARefusedAutosaveThatCannotBeCopiedStaysAsItWas) {
    const std::string kRefused = "[1,2,3]";
    const std::filesystem::path inTheWay = *folder / ("logs/" + c_UndoStack::m_START_COPY_STEM + "1.json");
    WriteFile(autosavePath(), kRefused);
    std::filesystem::create_directories(inTheWay);
    writeLevel("start", "");
    start("start");
    ASSERT_TRUE(game->m_loaded);
    update();
    const std::string log = takeLog();
    EXPECT_NE(log.find("could not write the copy of the refused autosave '" + inTheWay.string() + "'"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the autosaved creature is refused ("), std::string::npos) << log;
    EXPECT_NE(log.find("the autosave stays as it was"), std::string::npos) << log;
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_branches.size(), 1u) << "a blank creature";
    EXPECT_EQ(ReadFile(autosavePath()), kRefused);
    game->m_workshop->m_undoStack->p_FlushAutosave();
    EXPECT_EQ(ReadFile(autosavePath()), kRefused) << "a quit's flush";
    game->p_Cleanup();
    EXPECT_EQ(ReadFile(autosavePath()), kRefused) << "the level's end";
    EXPECT_TRUE(std::filesystem::is_directory(inTheWay));
}

// A start that cannot take the autosave tells the player on screen, once:
// where a refused one was kept, that autosaving is off when it could not be
// set aside, or that the file could not be read. What it could not set
// aside or read stays as it was through the level's steps, a quit's flush
// and the level's end.
struct StartNoticeCase {
    const char* name;
    const char* told;    // in the line on screen
    bool copyBlocked;    // a folder stands where the copy would go
    bool folderInPlace;  // a folder stands where the autosave would be
};

void PrintTo(const StartNoticeCase& c, std::ostream* os) { *os << c.name; }

const StartNoticeCase kStartNotices[] = {
    {"RefusedAndKeptAside", "and this level starts with another creature", false, false},
    {"RefusedAndNotSetAside", "autosaving is off for this level", true, false},
    {"Unreadable", "could not be read from '", false, true},
};

class StartNotice : public GameScreenTest, public testing::WithParamInterface<StartNoticeCase> {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        bb_playernotice_Reset();
    }
    void TearDown() override {
        bb_playernotice_Reset();
        GameScreenTest::TearDown();
    }
};

TEST_P(StartNotice, IsToldOnceAndTheLevelKeepsToIt) {
    const StartNoticeCase& c = GetParam();
    const std::string kRefused = "[1,2,3]";
    const std::filesystem::path copy = *folder / ("logs/" + c_UndoStack::m_START_COPY_STEM + "1.json");
    const std::filesystem::path inside = autosavePath() / "kept";
    if (c.folderInPlace) WriteFile(inside, kRefused);
    else WriteFile(autosavePath(), kRefused);
    if (c.copyBlocked) std::filesystem::create_directories(copy);
    writeLevel("start", "");
    start("start");
    ASSERT_TRUE(game->m_loaded);
    update();
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << takeLog();
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    const bool keptAside = !c.copyBlocked && !c.folderInPlace;
    if (keptAside) {
        EXPECT_NE(told[0].find("kept as '" + copy.string() + "'"), std::string::npos) << told[0];
    }
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_branches.size(), 1u) << "a blank creature";

    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    stack.p_AddStep(marker(5), true);
    stack.p_FlushAutosave();
    game->p_Cleanup();
    if (c.folderInPlace) {
        EXPECT_TRUE(std::filesystem::is_directory(autosavePath()));
        EXPECT_EQ(ReadFile(inside), kRefused);
    } else if (c.copyBlocked) {
        EXPECT_EQ(ReadFile(autosavePath()), kRefused);
    } else {
        EXPECT_EQ(ReadFile(copy), kRefused);
        EXPECT_EQ(ReadFile(autosavePath()), "") << "the level's end empties the autosave it wrote";
    }
    EXPECT_TRUE(bb_playernotice_Take().empty()) << "told once";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartNotice, testing::ValuesIn(kStartNotices), vt_test::NameOf(&StartNoticeCase::name));

// The autosave is written while live too, and live play does not stop for
// its check: a step added while live (as a brain edit adds one) is written
// once the pause has passed, its file work and parse on a worker thread, the
// updates going on meanwhile; the creature reader's judgement is the only
// part an update spends.
TEST_F(GameScreenTest, LivePlayWritesTheAutosaveWithoutStoppingForItsCheck) {
    constexpr int32_t kPastThePause = c_UndoStack::m_AUTOSAVE_INTERVAL_MS + 1;
    constexpr int kUpdatesAWriteTakes = 100;
    writeLevel("live", "");
    start("live");
    ASSERT_TRUE(game->m_loaded);
    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    stack.p_FlushAutosave();
    const std::thread::id updating = std::this_thread::get_id();
    std::atomic<int> parses{0}, parsesHere{0};
    int checks = 0;
    stack.m_verdicts.m_prepare = [&](std::string_view bytes, const std::atomic<bool>& stop) {
        ++parses;
        if (std::this_thread::get_id() == updating) ++parsesHere;
        return c_UndoStack::m_PrepareAutosave(bytes, stop);
    };
    stack.m_verdicts.m_judge = [&checks](const c_WholeFilePrepared& prepared) {
        ++checks;
        return c_UndoStack::m_JudgeAutosave(prepared);
    };
    game->p_SetLive(true);
    stack.p_AddStep(marker(5), true);
    c_TimeKeeper::m_main->m_time += kPastThePause;
    update();
    EXPECT_TRUE(stack.p_AutosaveRunning()) << "the write starts once the pause has passed";
    EXPECT_NE(ReadFile(autosavePath()), markerText(5)) << "written inside the update";
    // Each update goes on from where the worker is; the worker is waited for
    // by its progress.
    for (int i = 0; i < kUpdatesAWriteTakes && (stack.p_AutosaveRunning() || stack.m_autosaveWaiting); ++i) {
        stack.p_WaitForAutosaveWorker();
        update();
    }
    EXPECT_TRUE(game->m_live);
    EXPECT_EQ(ReadFile(autosavePath()), markerText(5));
    EXPECT_FALSE(stack.m_autosaveWaiting);
    EXPECT_EQ(parses.load(), 1);
    EXPECT_EQ(parsesHere.load(), 0) << "parsed on the updating thread";
    EXPECT_EQ(checks, 1);
}

TEST_F(GameScreenTest, ACreatureThePoolDoesNotHaveGivesABlankOneOnceThePoolAnswers) {
    c_Options::m_Set2(c_GameWindow::m_CREATURE_SETTING, "nobody", false);
    writeLevel("missing", "");
    start("missing");
    update();
    update();
    EXPECT_EQ(game->m_playerCreature, nullptr) << "waiting for the pool";
    ASSERT_EQ(server->sent.size(), 1u);
    server->Finish(server->sent[0].request, 404, "not found");
    update();
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_branches.size(), 1u);
    EXPECT_NE(takeLog().find("the creature 'nobody' did not load; a blank one is made"), std::string::npos);
}

TEST_F(GameScreenTest, WithoutACreatureAtStartNothingIsReadAndTheCameraLooksAtTheStart) {
    const std::string jetter = ShippedCreature("jetter");
    WriteFile(autosavePath(), jetter);
    c_Options::m_Set2(c_GameWindow::m_CREATURE_SETTING, "drifter", false);
    writeLevel("off", "level.disable(\"creature_at_start\");");
    start("off");
    update();
    EXPECT_EQ(game->m_playerCreature, nullptr);
    EXPECT_FLOAT_EQ(game->m_dish->m_camera->m_anchor->p_x(), kStartX);
    EXPECT_FLOAT_EQ(game->m_dish->m_camera->m_anchor->p_y(), kStartY);
    EXPECT_EQ(ReadFile(autosavePath()), jetter);
    EXPECT_EQ(c_Options::m_CheckString(c_GameWindow::m_CREATURE_SETTING), "drifter");
    EXPECT_TRUE(server->sent.empty());
}

// ---------------------------------------------------------------- live and edit

struct LiveCase {
    const char* name;
    bool hatched;
    bool onPause;
};

void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

const LiveCase kLiveCases[] = {
    {"egg_then_back_from_the_egg", false, true},
    {"egg_then_nothing", false, false},
    {"hatched_then_rebuilt", true, true},
    {"hatched_then_nothing", true, false},
};

class GoingLive : public GameScreenTest, public testing::WithParamInterface<LiveCase> {};

TEST_P(GoingLive, TheCreatureWaitsAsAnEggOrPlaysAndComesBackOnPause) {
    const LiveCase& c = GetParam();
    std::string flags;
    if (!c.hatched) flags += "level.disable(\"creature_is_hatched\"); ";
    if (!c.onPause) flags += "level.disable(\"creature_on_pause\"); ";
    writeLevel("live", flags);
    start("live");
    Ref<c_Creature> first = game->m_playerCreature;
    ASSERT_NE(first, nullptr);
    takeLog();

    game->p_SetLive(true);
    EXPECT_TRUE(game->m_live);
    EXPECT_TRUE(game->m_dish->m_live);
    EXPECT_NE(takeLog().find("[ going live ]"), std::string::npos);
    if (c.hatched) {
        EXPECT_EQ(game->m_playerCreature, first);
        EXPECT_TRUE(playerEggs(*game->m_dish).empty());
    } else {
        EXPECT_EQ(game->m_playerCreature, nullptr);
        EXPECT_TRUE(first->m_dead);
        ASSERT_EQ(playerEggs(*game->m_dish).size(), 1u);
        EXPECT_EQ(game->m_dish->m_camera->m_follow.size(), 1u) << "the camera follows the egg";
    }
    game->m_dish->p_SetTimeMod(3.0f);

    game->p_SetLive(false);
    EXPECT_FALSE(game->m_live);
    EXPECT_FALSE(game->m_dish->m_live);
    EXPECT_NE(takeLog().find("[ you are loved ]"), std::string::npos);
    EXPECT_TRUE(playerEggs(*game->m_dish).empty());
    EXPECT_TRUE(first->m_dead);
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), 1.0f);
    EXPECT_FLOAT_EQ(game->m_canvas->m_cameraDist, c_GameWindow::m_CAMERA_DISTANCE);
    if (c.onPause) {
        ASSERT_NE(game->m_playerCreature, nullptr);
        EXPECT_NE(game->m_playerCreature, first);
        EXPECT_NEAR(game->m_playerCreature->p_GetPosition()->p_x(), kStartX, 1.0f);
        EXPECT_NEAR(game->m_playerCreature->p_GetPosition()->p_y(), kStartY, 1.0f);
        EXPECT_EQ(events(), "new_player_creature;live;edit;new_player_creature;");
    } else {
        EXPECT_EQ(game->m_playerCreature, nullptr);
        EXPECT_EQ(events(), "new_player_creature;live;edit;");
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, GoingLive, testing::ValuesIn(kLiveCases),
                         [](const testing::TestParamInfo<LiveCase>& i) { return std::string(i.param.name); });

TEST_F(GameScreenTest, GoingLiveTwiceOrInALevelThatForbidsItChangesNothing) {
    writeLevel("twice", "");
    start("twice");
    takeLog();
    game->p_SetLive(true);
    game->p_SetLive(true);
    std::string log = takeLog();
    EXPECT_EQ(log.find("[ going live ]"), log.rfind("[ going live ]"));
    EXPECT_EQ(events(), "new_player_creature;live;");

    game->p_SetLive(false);
    game->m_level->m_flags->p_Disable(c_LevelFlag::m_CAN_TOGGLE_LIVE);
    takeLog();
    game->p_SetLive(true);
    EXPECT_FALSE(game->m_live);
    EXPECT_FALSE(game->m_dish->m_live);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(events(), "new_player_creature;live;edit;new_player_creature;");
}

TEST_F(GameScreenTest, BackFromTwoPlayerEggsBothDieAndTheLaterOneGivesTheCreature) {
    writeLevel("eggs", "level.disable(\"creature_is_hatched\");");
    start("eggs");
    game->p_SetLive(true);
    ASSERT_EQ(playerEggs(*game->m_dish).size(), 1u);
    Ref<c_JsonArray> drifter = bb_json_ParseArray(ShippedCreature("drifter"));
    ASSERT_NE(c_ItemEgg::m_Genesis(c_Vector2(400, 125), drifter, game->m_dish.get(), true), nullptr);
    ASSERT_EQ(playerEggs(*game->m_dish).size(), 2u);
    const std::vector<c_ItemEgg*> eggs = playerEggs(*game->m_dish);

    game->p_SetLive(false);
    EXPECT_TRUE(eggs[0]->m_dead);
    EXPECT_TRUE(eggs[1]->m_dead);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_savedJson->p_ToJsonText(), drifter->p_ToJsonText());
    EXPECT_NEAR(game->m_playerCreature->p_GetPosition()->p_x(), kStartX, 1.0f);
}

// A creature the beacon caught while live (it died, and the screen let it
// go) leaves nothing to take back: going back to editing rebuilds the one
// the player went live with, in the workshop, its history and the autosave,
// whether it played as it went live or hatched from its egg.
struct CatchCase {
    const char* name;
    bool hatched;
};

void PrintTo(const CatchCase& c, std::ostream* os) { *os << c.name; }

const CatchCase kCatchCases[] = {
    {"played_as_it_went_live", true},
    {"hatched_from_its_egg", false},
};

// The snapshots in the history that are not of this creature file.
size_t othersThan(const std::vector<std::string>& snapshots, const std::string& file) {
    return size_t(std::count_if(snapshots.begin(), snapshots.end(), [&file](const std::string& snapshot) {
        return bb_json_ParseArray(snapshot)->p_ToJsonText() != file;
    }));
}

class CaughtCreature : public GameScreenTest, public testing::WithParamInterface<CatchCase> {};

TEST_P(CaughtCreature, ComesBackAsItWentLiveNotAsABlankCore) {
    const CatchCase& c = GetParam();
    writeLevel("catch", c.hatched ? "" : "level.disable(\"creature_is_hatched\");");
    start("catch");
    std::string reason;
    ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(ShippedCreature("jetter")), &reason),
              nullptr)
        << reason;
    const std::string built = game->m_playerCreature->m_savedJson->p_ToJsonText();
    const size_t parts = game->m_playerCreature->m_branches.size();
    ASSERT_GT(parts, 1u);
    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    const size_t others = othersThan(history(stack), built);

    game->p_SetLive(true);
    if (!c.hatched) {
        const std::vector<c_ItemEgg*> eggs = playerEggs(*game->m_dish);
        ASSERT_EQ(eggs.size(), 1u);
        ASSERT_NE(eggs[0]->p_Hatch(), nullptr);
    }
    ASSERT_NE(game->m_playerCreature, nullptr);
    game->m_playerCreature->p_Die();
    update();
    ASSERT_EQ(game->m_playerCreature, nullptr);

    game->p_SetLive(false);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_savedJson->p_ToJsonText(), built);
    EXPECT_EQ(game->m_playerCreature->m_branches.size(), parts);
    EXPECT_EQ(othersThan(history(stack), built), others) << "a snapshot of another creature joined the history";
    ASSERT_LT(size_t(stack.m_cursor), stack.m_snapshots.size());
    EXPECT_EQ(bb_json_ParseArray(stack.m_snapshots[size_t(stack.m_cursor)])->p_ToJsonText(), built);
    stack.p_FlushAutosave();
    ASSERT_EQ(ReadFile(autosavePath()).substr(0, 1), "[");
    EXPECT_EQ(bb_json_ParseArray(ReadFile(autosavePath()))->p_ToJsonText(), built);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaughtCreature, testing::ValuesIn(kCatchCases),
                         [](const testing::TestParamInfo<CatchCase>& i) { return std::string(i.param.name); });

// Going live or back to editing uncompletes the level, and its end screen
// goes with the completion: no end screen stays whose buttons no longer
// answer. The win itself is kept for the unlocks.
TEST_F(GameScreenTest, GoingLiveOrBackToEditingTakesTheEndScreenAway) {
    writeLevel("won", "");
    start("won");
    for (const bool live : {true, false}) {
        game->m_level->p_CompleteLevel("You won");
        ASSERT_TRUE(game->m_level->m_endScreen->p_Active());
        game->m_level->m_endScreen->m_panel->m_shown = true;
        game->p_SetLive(live);
        EXPECT_FALSE(game->m_level->m_completed) << (live ? "going live" : "back to editing");
        EXPECT_FALSE(game->m_level->m_endScreen->p_Active()) << (live ? "going live" : "back to editing");
        EXPECT_FALSE(game->m_level->m_endScreen->m_panel->m_shown);
        EXPECT_TRUE(game->m_level->m_won);
    }
}

// The shipped First Swim won by a creature that has done every step (the
// shipped swimmer, put down at the beacon), then played again after going
// back to editing: the level's catch is armed once more, and the second
// catch wins the level again. Back in the workshop the creature is the
// swimmer.
TEST_F(GameScreenTest, TheShippedFirstSwimIsWonAgainAfterGoingBackToEditing) {
    // Enough updates of the fixture's frame clock for the beacon's beam to
    // reach a creature at the beacon, catch it (1.7 s) and for the level to
    // count out its 2.5 s before the win.
    constexpr int kCatchUpdates = 600;
    start("tutorials/full");
    ASSERT_TRUE(game->m_loaded);
    const std::string swimmer = bb_json_ParseArray(ShippedCreature("swimmer"))->p_ToJsonText();
    std::string reason;
    ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(swimmer), &reason), nullptr) << reason;
    ASSERT_FALSE(game->m_level->m_beacons.empty());
    const c_Vector2 goal = game->m_level->m_beacons.front()->m_position;
    const auto winAtTheBeacon = [&](const std::string& round) {
        game->p_SetLive(true);
        ASSERT_NE(game->m_playerCreature, nullptr) << round;
        game->m_playerCreature->p_SetPositionAndAngle2(goal, 0.0f);
        for (int i = 0; i < kCatchUpdates && !game->m_level->m_completed; ++i) update();
        EXPECT_TRUE(game->m_level->m_completed) << round << ": not won";
        EXPECT_EQ(game->m_playerCreature, nullptr) << round << ": not caught";
    };
    winAtTheBeacon("the first swim");
    game->p_SetLive(false);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(game->m_playerCreature->m_savedJson->p_ToJsonText(), swimmer);
    winAtTheBeacon("the swim after going back to editing");
}

// ---------------------------------------------------------------- the history

TEST_F(GameScreenTest, ARoundTripToLiveKeepsTheHistoryAndTheNextEditIsRecorded) {
    writeLevel("history", "level.disable(\"creature_is_hatched\");");
    start("history");
    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    ASSERT_EQ(stack.p_Count(), 1) << "the blank creature's snapshot";
    for (const char* name : {"jetter", "drifter"})
        ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(ShippedCreature(name))), nullptr);
    const std::vector<std::string> before = history(stack);
    ASSERT_EQ(before.size(), 3u);

    game->p_SetLive(true);
    game->p_SetLive(false);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(history(stack), before);
    EXPECT_EQ(stack.m_cursor, 0);
    EXPECT_FALSE(stack.m_skipNextStep);
    stack.p_AddStep(marker(3), false);
    ASSERT_EQ(stack.p_Count(), 4);
    EXPECT_EQ(stack.m_snapshots.front(), markerText(3));

    // After an undo whose creature was not rebuilt yet, the trip leaves the
    // history where it was, the undone step still redoable.
    ASSERT_NE(stack.p_Undo(), nullptr);
    const std::vector<std::string> undone = history(stack);
    game->p_SetLive(true);
    game->p_SetLive(false);
    EXPECT_EQ(history(stack), undone);
    EXPECT_EQ(stack.m_cursor, 1);
    EXPECT_FALSE(stack.m_skipNextStep);
}

TEST_F(GameScreenTest, EveryNewPlayerCreatureJoinsTheHistoryAndTheAutosave) {
    writeLevel("autosave", "");
    start("autosave");
    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    EXPECT_TRUE(stack.p_IsAutosaving());
    // The autosave is written once the edits paused.
    c_TimeKeeper::m_main->m_time += c_UndoStack::m_AUTOSAVE_INTERVAL_MS;
    updateThrough();
    EXPECT_EQ(ReadFile(autosavePath()).substr(0, 1), "[");
    const int32_t count = stack.p_Count();
    game->p_SetPlayerCreature(game->m_playerCreature);
    EXPECT_EQ(stack.p_Count(), count) << "the same creature again adds nothing";
    std::string reason;
    EXPECT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(ShippedCreature("jetter")), &reason),
              nullptr)
        << reason;
    EXPECT_EQ(stack.p_Count(), count + 1);
}

// ---------------------------------------------------------------- leaving

struct QuestionCase {
    const char* name;
    bool canExitMap;
    bool modeToReturnTo;
    const std::string* question;
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

const QuestionCase kQuestionCases[] = {
    {"to_the_main_menu", true, false, &c_GameWindow::m_RETURN_QUESTION},
    {"to_the_map_editor", true, true, &c_GameWindow::m_PREVIOUS_QUESTION},
    {"out_of_the_game", false, false, &c_GameWindow::m_QUIT_QUESTION},
    {"out_of_the_game_from_test_play", false, true, &c_GameWindow::m_QUIT_QUESTION},
};

class LeaveQuestion : public GameScreenTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(LeaveQuestion, EscapeAsksAndOnlyYesLeaves) {
    const QuestionCase& c = GetParam();
    bb_globals_CAN_EXIT_MAP = c.canExitMap;
    host->modeToReturnTo = c.modeToReturnTo;
    writeLevel("leave", "");
    start("leave");
    for (bool yes : {false, true}) {
        update({kKeyEscape});
        ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
        EXPECT_EQ(game->m_confirmModal->m_questionLabel->m_text, *c.question);
        EXPECT_EQ(game->m_confirmModal->m_resultKey, c_GameWindow::m_EXIT_KEY);
        game->m_confirmModal->p_Answer(yes);
        update();
        EXPECT_EQ(game->m_endRequested, yes && c.canExitMap) << yes;
        EXPECT_EQ(host->quits, yes && !c.canExitMap ? 1 : 0) << yes;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaveQuestion, testing::ValuesIn(kQuestionCases),
                         [](const testing::TestParamInfo<QuestionCase>& i) { return std::string(i.param.name); });

TEST_F(GameScreenTest, EscapeWhileLiveGoesBackToEditingFirst) {
    writeLevel("escape", "");
    start("escape");
    game->p_SetLive(true);
    update({kKeyEscape});
    EXPECT_FALSE(game->m_live);
    EXPECT_EQ(game->m_currentModal, nullptr);

    // Where the level keeps the game live, Escape asks at once.
    game->p_SetLive(true);
    game->m_level->m_flags->p_Disable(c_LevelFlag::m_CAN_TOGGLE_LIVE);
    update({kKeyEscape});
    EXPECT_TRUE(game->m_live);
    EXPECT_EQ(game->m_currentModal, game->m_confirmModal);
}

// ---------------------------------------------------------------- the end of the screen

bool hooksInstalled() {
    return c_RoomRule::m_levelIsRunning || c_EggHooks::m_hatchInput || c_EggHooks::m_makePlayer ||
           c_LimbScriptInterface::m_playerBrain || c_LevelHooks::m_clearAutosave || c_LevelFlags::m_current.lock();
}

bool levelTextsCached() {
    for (const auto& [key, text] : c_Asset::m_txtMap)
        if (key.find("levels/") != std::string::npos) return true;
    return false;
}

TEST_F(GameScreenTest, ALoadCancelledAfterTheCreatureReleasesTheScreenAndKeepsTheAutosave) {
    WriteFile(autosavePath(), ShippedCreature("jetter"));
    writeLevel("cancel", "");
    start("cancel", 7);
    ASSERT_FALSE(game->m_loaded);
    ASSERT_NE(game->m_playerCreature, nullptr);
    ASSERT_TRUE(hooksInstalled());
    ASSERT_TRUE(levelTextsCached());
    EXPECT_EQ(game->m_status->m_dragTool->m_screen, game.get());

    game->p_CancelLoading();
    EXPECT_FALSE(hooksInstalled());
    EXPECT_EQ(bb_gamewindows_game, nullptr);
    EXPECT_FALSE(levelTextsCached());
    EXPECT_EQ(game->m_status->m_dragTool->m_screen, nullptr);
    EXPECT_EQ(ReadFile(autosavePath()).substr(0, 1), "[") << "the level did not end";
}

TEST_F(GameScreenTest, TheLevelsEndEmptiesTheAutosaveAndReleasesTheScreen) {
    writeLevel("end", "");
    start("end");
    c_TimeKeeper::m_main->m_time += c_UndoStack::m_AUTOSAVE_INTERVAL_MS;
    updateThrough();
    ASSERT_EQ(ReadFile(autosavePath()).substr(0, 1), "[");
    game->p_Cleanup();
    EXPECT_FALSE(hooksInstalled());
    EXPECT_EQ(bb_gamewindows_game, nullptr);
    EXPECT_FALSE(levelTextsCached());
    EXPECT_TRUE(std::filesystem::exists(autosavePath()));
    EXPECT_EQ(ReadFile(autosavePath()), "");
}

// A level that starts without the player's creature (the Kelp Race)
// neither reads nor writes the autosave, and its end leaves the player's
// creature there for the next level: a racer that becomes the one the
// camera follows (hatched, or grabbed with the drag tool) is no work of the
// player's to keep.
TEST_F(GameScreenTest, ALevelThatNeverUsedTheAutosaveLeavesItAtItsEnd) {
    const std::string jetter = ShippedCreature("jetter");
    WriteFile(autosavePath(), jetter);
    writeLevel("race", "level.disable(\"creature_at_start\");");
    start("race");
    update();
    std::string reason;
    Ref<c_Creature> racer = c_CreatureFile::m_LoadFromJsonArray(bb_json_ParseArray(ShippedCreature("racer_dart")),
                                                                game->m_dish.get(), &reason);
    ASSERT_NE(racer, nullptr) << reason;
    game->m_dish->p_AddCreature(racer);
    game->p_SetPlayerCreature(racer.get());
    ASSERT_EQ(game->m_playerCreature, racer);
    c_TimeKeeper::m_main->m_time += c_UndoStack::m_AUTOSAVE_INTERVAL_MS;
    update();
    EXPECT_EQ(ReadFile(autosavePath()), jetter) << "the racer is not written over the player's creature";
    game->p_Cleanup();
    EXPECT_EQ(ReadFile(autosavePath()), jetter);
}

// The frame clock's milliseconds: the level starts at 0, an edit comes
// sooner than the autosave's interval after the start; the autosave waits
// for the edits to pause for the interval.
constexpr int32_t kEditMs = 100;
constexpr int32_t kIntervalEndMs = kEditMs + c_UndoStack::m_AUTOSAVE_INTERVAL_MS;

TEST_F(GameScreenTest, AnOpenDialogDoesNotHoldTheAutosaveBack) {
    writeLevel("dialog", "");
    c_TimeKeeper::m_main->m_time = 0;
    start("dialog");
    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    c_TimeKeeper::m_main->m_time = kEditMs;
    stack.p_AddStep(marker(1), false);
    update({kKeyEscape});
    ASSERT_EQ(game->m_currentModal, game->m_confirmModal) << "the leave question pauses the screen";
    c_TimeKeeper::m_main->m_time = kIntervalEndMs - 1;
    update();
    EXPECT_NE(ReadFile(autosavePath()), markerText(1)) << "the interval has not passed";
    c_TimeKeeper::m_main->m_time = kIntervalEndMs;
    updateThrough();
    ASSERT_EQ(game->m_currentModal, game->m_confirmModal);
    EXPECT_EQ(ReadFile(autosavePath()), markerText(1));
}

// Quitting writes at once what waits for the interval: after an undo, the
// snapshot undone to.
TEST_F(GameScreenTest, BeforeQuittingTheSnapshotThePlayerSeesIsWritten) {
    writeLevel("quit", "");
    c_TimeKeeper::m_main->m_time = 0;
    start("quit");
    c_UndoStack& stack = *game->m_workshop->m_undoStack;
    c_TimeKeeper::m_main->m_time = kEditMs;
    stack.p_AddStep(marker(1), false);
    stack.p_AddStep(marker(2), false);
    ASSERT_NE(stack.p_Undo(), nullptr);
    update();
    ASSERT_NE(ReadFile(autosavePath()), markerText(1)) << "the interval has not passed";
    game->p_BeforeQuit();
    EXPECT_EQ(ReadFile(autosavePath()), markerText(1));
}

// ---------------------------------------------------------------- guards

TEST_F(GameScreenTest, ABrainIsAnsweredOnlyWhileThePlayerCreatureAndItsBrainLive) {
    writeLevel("brain", "");
    start("brain");
    ASSERT_TRUE(c_LimbScriptInterface::m_playerBrain);
    Ref<c_Creature> player = game->m_playerCreature;
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_brain, nullptr);
    EXPECT_EQ(c_LimbScriptInterface::m_playerBrain(), player->m_brain);

    // Without a brain the creature plays on; nothing answers its brain.
    Ref<c_Brain> brain = player->m_brain;
    player->m_brain = nullptr;
    EXPECT_EQ(c_LimbScriptInterface::m_playerBrain(), nullptr);
    update();
    EXPECT_EQ(game->m_playerCreature, player);

    // A dead brain ends the player creature.
    player->m_brain = brain;
    brain->m_dead = true;
    EXPECT_EQ(c_LimbScriptInterface::m_playerBrain(), nullptr);
    update();
    EXPECT_EQ(game->m_playerCreature, nullptr);
    EXPECT_EQ(c_LimbScriptInterface::m_playerBrain(), nullptr);
    game->p_KillPlayerCreatureWithGibs();
    game->p_DrawEditorEdgecases();
    update();

    // The drag tool's screen takes only a creature of the dish.
    Ref<c_Creature> stranger = c_Creature::m_new(game->m_dish.get());
    game->p_SetPlayerCreature(stranger.get());
    EXPECT_EQ(game->m_playerCreature, nullptr);
}

TEST_F(GameScreenTest, GibsKillThePlayerCreature) {
    writeLevel("gibs", "");
    start("gibs");
    Ref<c_Creature> player = game->m_playerCreature;
    ASSERT_NE(player, nullptr);
    game->p_KillPlayerCreatureWithGibs();
    EXPECT_TRUE(player->m_dead);
    EXPECT_EQ(game->m_playerCreature, nullptr);
}

// The blur: the world while editing, only the backgrounds while live, none
// without the setting; the edited creature is drawn once more above it.
TEST_F(GameScreenTest, TheBlurFollowsTheSettingAndTheLiveState) {
    writeLevel("blur", "");
    start("blur");
    update();
    EXPECT_EQ(game->m_canvas->m_effect, nullptr);
    c_Options::m_Set("enable_shaders", true, false);
    update();
    ASSERT_NE(game->m_canvas->m_effect, nullptr);
    EXPECT_EQ(game->m_canvas->m_effect->m_priority, c_ModeShaderManager::m_EDIT_THRESHOLD);
    Ref<c_DrawLayer> editMain = game->m_canvas->p_GetLayer("edit_main");
    const int32_t before = editMain->p_VertexCount();
    game->p_DrawEditorEdgecases();
    EXPECT_GT(editMain->p_VertexCount(), before) << "the creature drawn sharp above the blur";

    game->m_level->m_flags->p_Enable(c_LevelFlag::m_CREATURE_IS_HATCHED);
    game->p_SetLive(true);
    update();
    EXPECT_EQ(game->m_canvas->m_effect->m_priority, c_ModeShaderManager::m_LIVE_THRESHOLD);
    const int32_t live = editMain->p_VertexCount();
    game->p_DrawEditorEdgecases();
    EXPECT_EQ(editMain->p_VertexCount(), live);

    c_Options::m_Set("enable_shaders", false, false);
    update();
    EXPECT_EQ(game->m_canvas->m_effect, nullptr);
}

// With the blur on while editing, the sharp copy of the player creature
// carries its brain too, drawn into the same layer as its body and lights.
TEST_F(GameScreenTest, TheSharpCopyOfTheEditedCreatureDrawsItsBrain) {
    static std::vector<std::string> brainLayers;
    brainLayers.clear();
    const auto savedPainter = c_Creature::m_brainPainter;
    c_Creature::m_brainPainter = [](const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>&, const c_Vector2&, float,
                                    float) { brainLayers.push_back(layer->m_name); };
    writeLevel("sharp", "");
    start("sharp");
    c_Options::m_Set("enable_shaders", true, false);
    update();
    ASSERT_NE(game->m_canvas->m_effect, nullptr);
    ASSERT_NE(game->m_playerCreature, nullptr);
    ASSERT_NE(game->m_playerCreature->m_brain, nullptr);
    ASSERT_NE(game->m_playerCreature->m_brain->m_currentGanglion, nullptr);
    brainLayers.clear();
    game->p_DrawEditorEdgecases();
    EXPECT_EQ(brainLayers, std::vector<std::string>{"edit_main"});
    // Without the blur there is no sharp copy.
    c_Options::m_Set("enable_shaders", false, false);
    update();
    brainLayers.clear();
    game->p_DrawEditorEdgecases();
    EXPECT_TRUE(brainLayers.empty());
    c_Creature::m_brainPainter = savedPainter;
}

}  // namespace
