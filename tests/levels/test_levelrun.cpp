// The level runner, run as a child process on the shipped levels and on small
// fixture levels: what a level did comes out as CSV rows, the world map as
// one row per dot, and refusals and wrong command lines as exit statuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/levels/levelrun_rows.h"
#include "tests/support/param_names.h"
#include "tests/support/run_command.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource(VT_SOURCE_DIR);

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// A folder of its own for each run, removed with it.
class TempFolder {
public:
    fs::path path;
    TempFolder() {
        static int counter = 0;
        path = fs::temp_directory_path() /
               ("vt_levelrun_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

using Row = vt_test::LevelRunRow;
using vt_test::ParseCsv;

struct ToolRun : vt_test::LevelRunRows {
    int status = -1;
    std::string out, err;
    std::string header;
};

// Runs levelrun with the arguments; with a folder, HOME and TMPDIR point
// into it and the run starts there.
ToolRun RunTool(const std::string& args, const fs::path& folder = {}) {
    TempFolder logs;
    const fs::path err = logs.path / "stderr.txt";
    std::string command;
    if (!folder.empty()) {
        command = "cd " + Quoted(folder.string()) + " && HOME=" + Quoted((folder / "home").string()) +
                  " TMPDIR=" + Quoted((folder / "tmp").string()) + " ";
    }
    command +=
        Quoted((fs::path(VT_BINARY_DIR) / "bin" / "levelrun").string()) + " " + args + " 2>" + Quoted(err.string());
    ToolRun r;
    vt_test::CommandRun run = vt_test::RunCommand(command);
    r.status = run.status;
    r.out = std::move(run.out);
    r.err = ReadText(err);
    r.header = r.out.substr(0, r.out.find('\n'));
    // The rows of a level's run; the map's rows are read by its tests.
    if (r.header != "step,what,detail") return r;
    const auto table = ParseCsv(r.out);
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].size() != 3) {
            ADD_FAILURE() << "a row of " << table[i].size() << " fields in:\n" << r.out;
            continue;
        }
        r.rows.push_back({std::stoi(table[i][0]), table[i][1], table[i][2]});
    }
    return r;
}

std::string Shipped(const std::string& creature) {
    return Quoted((kSource / "data" / "creatures" / (creature + ".json")).string());
}

// A room file's marker, as "x y" in whole pixels.
std::string RoomMarker(const std::string& roomFile, const std::string& name) {
    const std::string room = ReadText(kSource / "data" / roomFile);
    std::smatch m;
    const std::regex re("\"" + name + "\",(-?[0-9.]+),(-?[0-9.]+)");
    if (!std::regex_search(room, m, re)) return "no marker " + name;
    return std::to_string(static_cast<int>(std::stof(m[1]))) + " " + std::to_string(static_cast<int>(std::stof(m[2])));
}

// A save folder whose "levels/" holds fixture levels: file -> path under
// "levels/".
void InstallLevels(const fs::path& save, const std::map<std::string, std::string>& levels) {
    for (const auto& [fixture, path] : levels) {
        const fs::path to = save / "levels" / path;
        fs::create_directories(to.parent_path());
        fs::copy_file(kSource / "tests" / "levels" / "fixtures" / "levelrun" / fixture, to,
                      fs::copy_options::overwrite_existing);
    }
}

// ---------------------------------------------------------------- the shipped levels

struct ShippedLevel {
    std::string caseName, path, name, room;
    int width = 0, height = 0;
};
void PrintTo(const ShippedLevel& c, std::ostream* os) { *os << c.caseName; }

const std::vector<ShippedLevel>& ShippedLevels() {
    static const std::vector<ShippedLevel> levels = {
        {"Shallows", "shallows/level.mc", "Shallows", "levels/shallows/room.json", 24, 24},
        {"FirstSwim", "tutorials/full/level.mc", "First Swim", "levels/tutorials/full/room.json", 24, 14},
        {"SecondSight", "tutorials/senses/level.mc", "Second Sight", "levels/tutorials/senses/room.json", 24, 16},
        {"KelpRace", "race/level.mc", "Kelp Race", "levels/race/room.json", 48, 16},
    };
    return levels;
}

class LevelRunShipped : public ::testing::TestWithParam<ShippedLevel> {};

// A minute of every playable level without an error line: it loads its room,
// and the start is the room's "start" marker.
TEST_P(LevelRunShipped, RunsAMinuteStrictlyFromItsRoomsStart) {
    const ShippedLevel& level = GetParam();
    const ToolRun r = RunTool("--strict --steps 3600 " + level.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.header, "step,what,detail");
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows.front().what, "info");
    EXPECT_EQ(r.rows.front().detail, "name=" + level.name);
    EXPECT_TRUE(r.Find("room", level.room + " " + std::to_string(level.width) + "x" + std::to_string(level.height)))
        << r.out;
    const Row* start = r.Find("start");
    ASSERT_TRUE(start) << r.out;
    EXPECT_EQ(start->step, 0);
    EXPECT_EQ(start->detail, RoomMarker(level.room, "start"));
    EXPECT_EQ(r.rows.back().what, "errors");
    EXPECT_EQ(r.rows.back().step, 3600);
    EXPECT_EQ(r.rows.back().detail, "0") << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRunShipped, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) { return info.param.caseName; });

// The world map lists the four world dots and the tutorials' three, each
// with its flags, every map-only level's setinfo runs without an error line,
// and every playable dot is a level of the table above.
TEST(LevelRun, TheMapListsTheSevenShippedDotsAndEveryPlayableOneIsRun) {
    const ToolRun r = RunTool("--map --strict");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto table = ParseCsv(r.out);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0], (std::vector<std::string>{"layer", "dot", "path", "x", "y", "locked", "highlighted", "scenic",
                                                  "zooms_out", "submap", "unlocks"}));
    // layer, dot, path, locked, highlighted, scenic, zooms_out, submap, unlocks
    std::set<std::vector<std::string>> dots;
    std::set<std::string> playable, world;
    for (size_t i = 1; i < table.size(); ++i) {
        const auto& d = table[i];
        ASSERT_EQ(d.size(), 11u);
        dots.insert({d[0], d[1], d[2], d[5], d[6], d[7], d[8], d[9], d[10]});
        if (d[7] == "0" && d[8] == "0" && d[9].empty()) playable.insert(d[2]);
        if (d[0] == "map_world.png") world.insert(d[2]);
    }
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    // The world layer is the list the game reads.
    std::set<std::string> listed;
    std::istringstream list(ReadText(kSource / "data" / "levels" / "scripts.txt"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) listed.insert(line);
    EXPECT_EQ(world, listed);
    const std::set<std::vector<std::string>> expected = {
        {"map_world.png", "Shallows", "shallows/level.mc", "0", "0", "0", "0", "", ""},
        {"map_world.png", "Tutorials", "tutorials/level.mc", "0", "1", "0", "0", "map_tutorials.png", ""},
        {"map_world.png", "Kelp Race", "race/level.mc", "1", "0", "0", "0", "", ""},
        {"map_world.png", "Abyss", "abyss/level.mc", "0", "0", "1", "0", "", ""},
        {"map_tutorials.png", "First Swim", "tutorials/full/level.mc", "0", "0", "0", "0", "",
         "Second Sight;Kelp Race"},
        {"map_tutorials.png", "Second Sight", "tutorials/senses/level.mc", "1", "0", "0", "0", "", ""},
        {"map_tutorials.png", "Back", "tutorials/back/level.mc", "0", "0", "0", "1", "", ""},
    };
    EXPECT_EQ(dots, expected) << r.out;
    std::set<std::string> run;
    for (const ShippedLevel& level : ShippedLevels()) run.insert(level.path);
    EXPECT_EQ(playable, run);
}

// A level won in an earlier run stays unlocked: the map reads the save
// folder's unlock file.
TEST(LevelRun, TheMapShowsTheLevelsTheSaveFolderUnlocked) {
    TempFolder save;
    std::ofstream(save.path / "unlocked_levels.txt") << "kelp race\n";
    const ToolRun r = RunTool("--map --save-folder " + Quoted(save.path.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("map_world.png,Kelp Race,race/level.mc,0.3,-0.2,0,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("map_tutorials.png,Second Sight,tutorials/senses/level.mc,0.15,-0.25,1,"), std::string::npos);
}

// ---------------------------------------------------------------- First Swim

// Without a creature of its own the tutorial starts at its first step.
TEST(LevelRun, FirstSwimStartsByAskingForAJet) {
    const ToolRun r = RunTool("--steps 30 tutorials/full/level.mc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Details("objective"), std::vector<std::string>{"Add a jet to your creature's right side"});
    EXPECT_EQ(r.Details("line"), std::vector<std::string>{"first_jet"});
    EXPECT_EQ(r.Details("pointer"), std::vector<std::string>{"body jet"});
    EXPECT_FALSE(r.Find("complete"));
    EXPECT_TRUE(r.Details("unlock").empty()) << "an unfinished level unlocks nothing";
}

// A creature whose jet a pacemaker drives skips to the swim once it is live:
// the objective shows the metres to the beacon, the beacon catches it within
// 3 m, the level is won, and its end unlocks the next levels.
TEST(LevelRun, FirstSwimWithADrivenJetSwimsToTheBeaconAndUnlocksTheNextLevels) {
    const ToolRun r = RunTool("--live --steps 900 --player " + Shipped("swimmer") + " tutorials/full/level.mc");
    ASSERT_EQ(r.status, 0) << r.err;
    const Row* player = r.Find("creature", "[0-9]+ player .* Swimmer");
    ASSERT_TRUE(player) << r.out;
    EXPECT_TRUE(r.Find("live", "1"));
    EXPECT_FALSE(
        r.Find("objective", "Add a jet.*|Take the jet.*|Open the brain.*|Pick the.*|Paint the.*|Drag from.*|Go live"))
        << r.out;
    const std::vector<std::string> objectives = r.Details("objective");
    ASSERT_GE(objectives.size(), 3u) << r.out;
    EXPECT_TRUE(std::regex_match(objectives.front(), std::regex("[0-9]+\\.0 m"))) << objectives.front();
    const Row* capture = r.Find("capture", "goal " + player->detail.substr(0, player->detail.find(' ')) + " Swimmer");
    ASSERT_TRUE(capture) << r.out;
    const Row* complete = r.Find("complete");
    ASSERT_TRUE(complete) << r.out;
    EXPECT_EQ(complete->detail, "- You can swim! -");
    EXPECT_GT(complete->step, capture->step);
    ASSERT_GE(r.rows.size(), 3u);
    const size_t n = r.rows.size();
    EXPECT_EQ(r.rows[n - 3].what + "," + r.rows[n - 3].detail, "unlock,Second Sight");
    EXPECT_EQ(r.rows[n - 2].what + "," + r.rows[n - 2].detail, "unlock,Kelp Race");
    EXPECT_EQ(r.rows[n - 1].what + "," + r.rows[n - 1].detail, "errors,0");
}

// --complete wins the level as the developer key does; the unlocks reach the
// save folder's unlock file and nothing is written anywhere else: the run's
// own temporary folder is gone afterwards, the working folder and HOME stay
// empty.
TEST(LevelRun, CompleteEndsWithTheUnlocksWhichOnlyTheSaveFolderKeeps) {
    TempFolder where;
    fs::create_directories(where.path / "home");
    fs::create_directories(where.path / "tmp");
    const ToolRun plain = RunTool("--steps 60 --complete 10 tutorials/full/level.mc", where.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Row* complete = plain.Find("complete");
    ASSERT_TRUE(complete) << plain.out;
    EXPECT_EQ(complete->step, 10);
    EXPECT_EQ(complete->detail, "- Level complete! -");
    ASSERT_GE(plain.rows.size(), 3u);
    EXPECT_EQ(plain.rows[plain.rows.size() - 3].detail, "Second Sight");
    EXPECT_EQ(plain.rows[plain.rows.size() - 2].detail, "Kelp Race");
    EXPECT_TRUE(fs::is_empty(where.path / "home"));
    EXPECT_TRUE(fs::is_empty(where.path / "tmp")) << "the temporary save folder is removed";
    std::set<std::string> entries;
    for (const auto& e : fs::directory_iterator(where.path)) entries.insert(e.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"home", "tmp"}));

    TempFolder save;
    const ToolRun kept =
        RunTool("--steps 60 --complete 10 --save-folder " + Quoted(save.path.string()) + " tutorials/full/level.mc");
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(ReadText(save.path / "unlocked_levels.txt"), "second sight\nkelp race\n");
}

// ---------------------------------------------------------------- Kelp Race

// Two racers chosen at update 30 are laid as eggs in their lanes; the
// countdown shows 3, then 2 after 1.3 s, 1 and go a second apart each; at go
// the eggs hatch and the race clock runs; both reach the finish and are
// placed. The same arguments give the same bytes.
TEST(LevelRun, KelpRaceWithTwoRacersCountsDownHatchesThemAndPlacesBoth) {
    const std::string args = "--steps 1800 --seed 7 --contestant 0=" + Shipped("racer_dart") +
                             " --contestant 1=" + Shipped("racer_minnow") +
                             " --event contestants_chosen@30 race/level.mc";
    const ToolRun r = RunTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.Find("modal", "contestants"));
    const Row* chosen = r.Find("event", "contestants_chosen");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->step, 30);
    std::vector<std::string> eggs;
    for (const Row& row : r.rows)
        if (row.what == "egg") {
            EXPECT_EQ(row.step, 30);
            eggs.push_back(row.detail);
        }
    ASSERT_EQ(eggs.size(), 2u) << r.out;
    EXPECT_TRUE(std::regex_match(
        eggs[0], std::regex("[0-9]+ contestant " + RoomMarker("levels/race/room.json", "lane0") + " Dart")))
        << eggs[0];
    EXPECT_TRUE(std::regex_match(
        eggs[1], std::regex("[0-9]+ contestant " + RoomMarker("levels/race/room.json", "lane1") + " Minnow")))
        << eggs[1];

    std::vector<const Row*> countdown;
    for (const Row& row : r.rows)
        if (row.what == "countdown") countdown.push_back(&row);
    ASSERT_EQ(countdown.size(), 5u) << r.out;
    const std::vector<std::string> numbers = {"3", "2", "1", "go", "end"};
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(countdown[i]->detail, numbers[i]);
    EXPECT_EQ(countdown[0]->step, 30);
    // 1.3 s, then 1 s apart, in updates of 1/60 s.
    EXPECT_NEAR(countdown[1]->step - countdown[0]->step, 78, 1);
    EXPECT_NEAR(countdown[2]->step - countdown[1]->step, 60, 1);
    EXPECT_NEAR(countdown[3]->step - countdown[2]->step, 60, 1);

    const std::vector<std::string> hatched = r.Details("hatch");
    EXPECT_EQ(hatched.size(), 2u) << r.out;
    const Row* hatch = r.Find("hatch");
    ASSERT_TRUE(hatch);
    EXPECT_NEAR(hatch->step, countdown[3]->step, 1);
    EXPECT_TRUE(r.Find("live", "1"));
    const Row* clock = r.Find("objective", "[0-9]+:[0-9][0-9]");
    ASSERT_TRUE(clock) << r.out;
    EXPECT_GE(clock->step, hatch->step);

    const std::vector<std::string> places = r.Details("place");
    ASSERT_EQ(places.size(), 2u) << r.out;
    EXPECT_TRUE(std::regex_match(places[0], std::regex("1st [0-9:]+ (Dart|Minnow)"))) << places[0];
    EXPECT_TRUE(std::regex_match(places[1], std::regex("2nd [0-9:]+ (Dart|Minnow)"))) << places[1];
    EXPECT_TRUE(r.Find("complete", "- Race over -"));
    EXPECT_EQ(r.rows.back().detail, "0") << r.err;

    const ToolRun again = RunTool(args);
    EXPECT_EQ(again.out, r.out);
}

// ---------------------------------------------------------------- refusals

struct Refusal {
    std::string caseName;
    // Fixture levels to put in the save folder (given to the run with
    // --save-folder when there are any).
    std::map<std::string, std::string> levels;
    std::string args;
    int status = 0;
    // Text the standard error, or the rows, must hold.
    std::string err;
    std::string out;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.caseName; }

class LevelRunRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(LevelRunRefusal, ExitsWithItsStatusAndSaysWhy) {
    const Refusal& c = GetParam();
    TempFolder save;
    InstallLevels(save.path, c.levels);
    const std::string saveArg = c.levels.empty() ? "" : "--save-folder " + Quoted(save.path.string()) + " ";
    const ToolRun r = RunTool(saveArg + c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (!c.err.empty()) {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    if (!c.out.empty()) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    if (c.status == 1 || c.status == 2) {
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

const std::string kDamaged =
    Quoted((kSource / "fuzz" / "corpus" / "creaturefile" / "damaged_joint_body.json").string());

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelRunRefusal,
    ::testing::Values(
        Refusal{"OutsideTheLevels",
                {},
                "../x/level.mc",
                1,
                "levelrun: cannot use ../x/level.mc: the level's path is refused",
                ""},
        Refusal{"AbsolutePath", {}, "/tmp/x/level.mc", 1, "levelrun: cannot use /tmp/x/level.mc: the level's path", ""},
        Refusal{"MissingLevel", {}, "nowhere/level.mc", 1, "the level script is missing or empty", ""},
        Refusal{"DoesNotCompile", {{"broken.mc", "broken/level.mc"}}, "broken/level.mc", 1, "Syntax Error", ""},
        Refusal{"DamagedPlayerFile", {}, "--player " + kDamaged + " shallows/level.mc", 1, "levelrun: cannot use ", ""},
        Refusal{
            "DamagedContestantFile", {}, "--contestant 2=" + kDamaged + " race/level.mc", 1, "damaged_joint_body", ""},
        Refusal{"MissingPlayerFile", {}, "--player /nonexistent/x.json shallows/level.mc", 1, "cannot use", ""},
        Refusal{"NoLevel", {}, "--steps 5", 2, "usage: levelrun", ""},
        Refusal{"TwoLevels", {}, "a/level.mc b/level.mc", 2, "usage: levelrun", ""},
        Refusal{"UnknownOption", {}, "--fast shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"StepsAboveTheLimit", {}, "--steps 10000001 shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"SpeedZero", {}, "--speed 0 shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"SpeedAboveFour", {}, "--speed 4.5 shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"EventAfterTheRun", {}, "--steps 10 --event live@11 shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"EventAtStepZero", {}, "--steps 10 --event live@0 shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"EventWithoutStep", {}, "--event live shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"CompleteAfterTheRun", {}, "--steps 10 --complete 11 shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"SlotAboveThree", {}, "--contestant 4=" + Shipped("racer_dart") + " race/level.mc", 2, "usage", ""},
        Refusal{"SlotNegative", {}, "--contestant -1=" + Shipped("racer_dart") + " race/level.mc", 2, "usage", ""},
        Refusal{"SlotTwice", {}, "--contestant 1=a.json --contestant 1=b.json race/level.mc", 2, "usage", ""},
        Refusal{"MapWithALevel", {}, "--map shallows/level.mc", 2, "usage: levelrun", ""},
        Refusal{"SaveFolderMissing", {}, "--save-folder /nonexistent/folder shallows/level.mc", 2, "not a folder", ""},
        Refusal{"RunawayUpdateIsStrictlyAnError",
                {{"runaway.mc", "shallows/level.mc"}},
                "--strict --steps 20 shallows/level.mc",
                3,
                "update(): ",
                "20,errors,1\n"},
        Refusal{"RunawayUpdateRunsOnWithoutStrict",
                {{"runaway.mc", "shallows/level.mc"}},
                "--steps 20 shallows/level.mc",
                0,
                "",
                "20,errors,1\n"},
        Refusal{"TheSaveFoldersCopyWinsAndItsNameStaysOneField",
                {{"saved.mc", "shallows/level.mc"}},
                "--strict --steps 5 shallows/level.mc",
                0,
                "",
                "0,info,\"name=Saved, \"\"odd\"\"\nshallows\"\n"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.caseName; });

// What a level does several times in one update has a row each time, in
// order: every message (a field holding a line end is quoted, a plain one
// is not), every change of the objective and of the pointer. Every room it
// turns down has its room row with why.
TEST(LevelRun, EveryMessageObjectivePointerAndTurnedDownRoomHasItsRow) {
    TempFolder save;
    InstallLevels(save.path, {{"twice.mc", "twice/level.mc"}, {"badroom.json", "twice/bad.json"}});
    const ToolRun r = RunTool("--steps 3 --save-folder " + Quoted(save.path.string()) + " twice/level.mc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Details("room"),
              (std::vector<std::string>{"levels/twice/missing.json refused: missing or empty",
                                        "save:levels/twice/bad.json refused: not a room the game reads",
                                        "../../outside.json refused: the name is refused", "none"}))
        << r.out;
    EXPECT_EQ(r.Details("text"), (std::vector<std::string>{"a\nb", "a\rb", "plain", "plain"}));
    EXPECT_NE(r.out.find("1,text,\"a\nb\"\n1,text,\"a\rb\"\n1,text,plain\n1,text,plain\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.Details("objective"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(r.Details("pointer"), (std::vector<std::string>{"hud save", "body fin"}));
}

// A --player file one byte over 64 MB is refused before anything reads it.
TEST(LevelRun, APlayerFileOver64MegabytesIsRefusedUnread) {
    TempFolder where;
    const fs::path big = where.path / "big.json";
    std::ofstream(big).put('[');
    fs::resize_file(big, 64 * 1024 * 1024 + 1);
    const ToolRun r = RunTool("--player " + Quoted(big.string()) + " shallows/level.mc");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("levelrun: cannot use " + big.string() + ": the file is too large"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// Without --save-folder the shipped level plays, whatever a home folder holds.
TEST(LevelRun, WithoutASaveFolderTheShippedLevelPlays) {
    TempFolder where;
    fs::create_directories(where.path / "tmp");
    InstallLevels(where.path / "home" / "Documents" / "VellamarTesk", {{"saved.mc", "shallows/level.mc"}});
    const ToolRun r = RunTool("--steps 5 shallows/level.mc", where.path);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows.front().detail, "name=Shallows");
}

}  // namespace
