// The creature runner on the shipped test creatures and on the damaged files
// of the creature reader's fuzz corpus.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "creaturefile_helpers.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_folder.h"

using namespace vt_test;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

fs::path TempDir() {
    static const fs::path d = vt_test::ScratchFolder("creaturerun");
    return d;
}

ToolRun RunTool(const std::string& args) {
    const fs::path err = TempDir() / "stderr.txt";
    const std::string command =
        "'" + (fs::path(VT_BINARY_DIR) / "bin" / "creaturerun").string() + "' " + args + " 2>'" + err.string() + "'";
    ToolRun r;
    vt_test::CommandRun run = vt_test::RunCommand(command);
    r.status = run.status;
    r.out = std::move(run.out);
    r.err = ReadText(err.string());
    return r;
}

std::string Shipped(const std::string& name) {
    return "'" + std::string(VT_SOURCE_DIR) + "/data/creatures/" + name + ".json'";
}

// The rows of the table, each as its numbers.
std::vector<std::vector<double>> Rows(const std::string& csv, std::string* header) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(csv);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            *header = line;
            first = false;
            continue;
        }
        std::vector<double> row;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, ',')) row.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

constexpr size_t kStep = 0, kX = 1, kY = 2, kAlive = 5, kParts = 6;

TEST(CreatureRun, ADrivenJetMovesTheCreatureAndAnUndrivenOneOnlyDrifts) {
    std::string header;
    const ToolRun jetter = RunTool("--live --steps 600 --every 100 " + Shipped("jetter"));
    ASSERT_EQ(jetter.status, 0) << jetter.err;
    const auto moved = Rows(jetter.out, &header);
    EXPECT_EQ(header, "step,x,y,angle,calories,alive,parts");
    ASSERT_EQ(moved.size(), 7u);  // step 0, then every 100th
    EXPECT_EQ(moved.back()[kStep], 600.0);
    EXPECT_EQ(moved.back()[kAlive], 1.0);
    EXPECT_EQ(moved.back()[kParts], 3.0);
    // The jet pushes the creature head first, up the screen.
    EXPECT_LT(moved.back()[kY], -10.0);

    const ToolRun drifter = RunTool("--live --steps 600 --every 100 " + Shipped("drifter"));
    ASSERT_EQ(drifter.status, 0) << drifter.err;
    const auto drifted = Rows(drifter.out, &header);
    ASSERT_EQ(drifted.size(), 7u);
    // No gravity, no buoyancy: water drag settles the small stir of its
    // muscle springs.
    EXPECT_LT(std::fabs(drifted.back()[kX]), 0.5);
    EXPECT_LT(std::fabs(drifted.back()[kY]), 0.5);
}

// The Kelp Race's racers and the tutorial's swimmer swim on their own: each
// loads without an error line and swims head first along its own line, as a
// race lane or the tutorial's beacon needs. A racer swims some 1000 pixels
// to the right in ten seconds, hardly off its lane; the swimmer swims past
// First Swim's beacon, 600 pixels to its left, within eight seconds, never
// 2 m off its line on the way.
struct SwimCase {
    std::string name;
    double direction;  // +1 to the right, -1 to the left
    double reach;      // pixels along its line
    int steps;         // within this many steps
    double off;        // never this far off its line on the way
};
void PrintTo(const SwimCase& c, std::ostream* os) { *os << c.name; }

class ShippedSwimmer : public ::testing::TestWithParam<SwimCase> {};

TEST_P(ShippedSwimmer, LoadsCleanlyAndSwimsStraightAlongItsLine) {
    const SwimCase& c = GetParam();
    std::string header;
    const ToolRun r = RunTool("--live --steps " + std::to_string(c.steps) + " --every 10 " + Shipped(c.name));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    const auto rows = Rows(r.out, &header);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.steps / 10 + 1));
    for (const auto& row : rows) EXPECT_LT(std::fabs(row[kY]), c.off) << "at step " << row[kStep];
    EXPECT_GE(rows.back()[kX] * c.direction, c.reach);
    EXPECT_EQ(rows.back()[kAlive], 1.0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSwimmer,
                         ::testing::Values(SwimCase{"racer_dart", 1, 800, 600, 5},
                                           SwimCase{"racer_kelpie", 1, 800, 600, 5},
                                           SwimCase{"racer_minnow", 1, 800, 600, 5},
                                           SwimCase{"racer_sprat", 1, 800, 600, 5},
                                           SwimCase{"swimmer", -1, 600, 480, 50}),
                         [](const ::testing::TestParamInfo<SwimCase>& info) { return info.param.name; });

TEST(CreatureRun, WithoutLivePhysicsTheBodyStandsWhileTheBrainRuns) {
    std::string header;
    const ToolRun r = RunTool("--steps 120 --every 60 " + Shipped("jetter"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = Rows(r.out, &header);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[kX], 0.0);
        EXPECT_EQ(row[kY], 0.0);
    }
}

TEST(CreatureRun, TheSameSeedGivesTheSameTableTwice) {
    const std::string args = "--live --steps 240 --speed 2 --seed 77 " + Shipped("jetter");
    const ToolRun a = RunTool(args);
    const ToolRun b = RunTool(args);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_GT(a.out.size(), 240u * 10u);
}

TEST(CreatureRun, LoadingRunningNoStepAndSavingGivesTheFileBack) {
    for (const std::string name : {"drifter", "jetter"}) {
        const fs::path out = TempDir() / (name + ".json");
        const ToolRun r = RunTool("--steps 0 --save '" + out.string() + "' " + Shipped(name));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadText(out.string()), ShippedCreature(name)) << name;
        std::string header;
        EXPECT_EQ(Rows(r.out, &header).size(), 1u);
    }
}

TEST(CreatureRun, DamagedFilesOfTheFuzzCorpusAreRefusedWithTheirReason) {
    int damaged = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VT_SOURCE_DIR) / "fuzz" / "corpus" / "creaturefile")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("damaged_", 0) != 0) continue;
        ++damaged;
        const ToolRun r = RunTool("'" + entry.path().string() + "'");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_TRUE(r.out.empty()) << name;
        EXPECT_NE(r.err.find("creaturerun: cannot use "), std::string::npos) << name << ": " << r.err;
        // The loader's own reason follows the file name.
        const size_t colon = r.err.find(": ", r.err.find("creaturerun: cannot use ") + 24);
        EXPECT_NE(colon, std::string::npos) << name;
    }
    EXPECT_GE(damaged, 5);
}

struct UsageCase {
    std::string name;
    std::string args;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
class CreatureRunUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CreatureRunUsage, AWrongCommandLineExitsWithTwo) {
    const ToolRun r = RunTool(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: creaturerun"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CreatureRunUsage,
    ::testing::Values(UsageCase{"NoFile", "--steps 3"}, UsageCase{"TwoFiles", "a.json b.json"},
                      UsageCase{"SpeedZero", "--speed 0 a.json"}, UsageCase{"SpeedAboveFour", "--speed 4.5 a.json"},
                      UsageCase{"SpeedNotANumber", "--speed nan a.json"}, UsageCase{"EveryZero", "--every 0 a.json"},
                      UsageCase{"StepsNegative", "--steps -1 a.json"},
                      UsageCase{"StepsAboveTheLimit", "--steps 10000001 a.json"},
                      UsageCase{"SeedNotANumber", "--seed x a.json"}, UsageCase{"UnknownOption", "--fast a.json"},
                      UsageCase{"OptionWithoutValue", "a.json --steps"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(CreatureRun, AMissingFileIsRefusedWithOne) {
    const ToolRun r = RunTool("'" + (TempDir() / "nothing_here.json").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot use"), std::string::npos);
}

}  // namespace
