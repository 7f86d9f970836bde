// The brain runner on creature files saved from brains of the shipped
// scripts, and the scripts travelling with a creature file: a copy of the
// data folder whose channel files are renamed still runs the saved brain
// the same way.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/brainfile.h"
#include "content_helpers.h"
#include "core/json.h"
#include "neuro/cellnames.h"
#include "tests/support/run_command.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result RunTool(const fs::path& exe, const std::string& args) {
    const vt_test::CommandRun run = vt_test::RunCommand("'" + exe.string() + "' " + args + " 2>/dev/null");
    return Result{run.status, run.out};
}

fs::path BinDir() { return fs::path(VT_BINARY_DIR) / "bin"; }

fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("vt_content_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The creature file of a brain: its brain elements at [4], [5] and [6],
// every other element empty.
std::string CreatureFile(const Ref<c_Brain>& brain) {
    auto file = c_JsonArray::m_new();
    for (int i = 0; i < 4; ++i) file->p_Push(c_JsonArray::m_new());
    file->p_Push(c_BrainFile::m_StackToJsonArray(brain->m_biobits));
    file->p_Push(c_BrainFile::m_BioListToScriptArray(brain->m_biobits));
    file->p_Push(c_BrainFile::m_ChannelScriptArray(brain->m_biobits));
    for (int i = 0; i < 3; ++i) file->p_Push(c_JsonArray::m_new());
    return bb_json_Print(file);
}

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<float>> columns;  // per soma
};

Table Parse(const std::string& csv) {
    Table t;
    std::istringstream in(csv);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, ',')) cells.push_back(cell);
        if (first) {
            t.header = cells;
            t.columns.resize(cells.size() > 0 ? cells.size() - 1 : 0);
            first = false;
            continue;
        }
        for (size_t i = 1; i < cells.size() && i - 1 < t.columns.size(); ++i)
            t.columns[i - 1].push_back(std::stof(cells[i]));
    }
    return t;
}

struct Saved {
    std::string file;
    std::string pre, post;
};

// Two default somas, the first with a three-piece simulated axon that
// synapses onto the second through the shipped excitatory synapse.
Saved SaveTwoNeurons() {
    ResetCaches();
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> pre = Soma(brain, "soma_default.mc", -2, 0);
    Ref<c_Biobit> prev = pre;
    for (int i = 1; i <= 3; ++i) prev = Grow(brain, "neurite_axon_simulated.mc", prev, -2, i);
    pre->p_CalculateSomaDistances(0, nullptr);
    Ref<c_Biobit> post = Soma(brain, "soma_default.mc", 3, -1);
    prev->p_SynapseWith(post, "excite.mc");
    brain->p_Update7();
    Saved s;
    s.file = CreatureFile(brain);
    s.pre = c_CellNameData::m_Get(pre->m_id);
    s.post = c_CellNameData::m_Get(post->m_id);
    return s;
}

void ExpectPostFiresAfterPre(const Table& t, const Saved& s) {
    ASSERT_EQ(t.header.size(), 3u);
    EXPECT_EQ(t.header[0], "step");
    const size_t pre = t.header[1] == s.pre ? 0 : 1;
    const size_t post = 1 - pre;
    EXPECT_EQ(t.header[1 + pre], s.pre);
    EXPECT_EQ(t.header[1 + post], s.post);
    const int firstPre = FirstAbove(t.columns[pre], 0.0f);
    const int firstPost = FirstAbove(t.columns[post], 0.0f);
    ASSERT_GE(firstPre, 0) << "the stimulated cell never fired";
    ASSERT_GE(firstPost, 0) << "the post cell never fired";
    EXPECT_LT(firstPre, firstPost);
}

}  // namespace

TEST(BrainRun, PrintsTheSomasByNameAndTheSpikesTheStimulationCauses) {
    Saved s = SaveTwoNeurons();
    fs::path dir = TempDir("run");
    std::ofstream(dir / "two.json") << s.file;
    Result r = RunTool(BinDir() / "brainrun",
                       "--steps 240 --stimulate " + s.pre + "=10@0-20 '" + (dir / "two.json").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    Table t = Parse(r.out);
    ASSERT_EQ(t.columns.size(), 2u);
    EXPECT_EQ(t.columns[0].size(), 240u);
    ExpectPostFiresAfterPre(t, s);
    // Without stimulation nothing fires and every soma rests near -70 mV.
    Result quiet = RunTool(BinDir() / "brainrun", "--steps 120 '" + (dir / "two.json").string() + "'");
    ASSERT_EQ(quiet.status, 0);
    Table q = Parse(quiet.out);
    for (const auto& column : q.columns) {
        EXPECT_EQ(FirstAbove(column, -50.0f), -1);
        EXPECT_NEAR(column.back(), -70.0f, 3.0f);
    }
    fs::remove_all(dir);
}

struct BadRun {
    std::string name;
    std::string content;  // file text; empty = no file
    std::string args;     // before the file
    int status;
};
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class BrainRunRefuses : public testing::TestWithParam<BadRun> {};

TEST_P(BrainRunRefuses, WithItsExitStatus) {
    const BadRun& c = GetParam();
    fs::path dir = TempDir("bad");
    fs::path file = dir / "c.json";
    if (!c.content.empty()) std::ofstream(file) << c.content;
    Result r = RunTool(BinDir() / "brainrun", c.args + " '" + file.string() + "'");
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(r.out.empty()) << r.out;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrainRunRefuses,
    testing::Values(BadRun{"MissingFile", "", "", 1}, BadRun{"NotJson", "{not json", "", 1},
                    BadRun{"AnObject", "{\"a\":1}", "", 1}, BadRun{"TooShort", "[[],[],[],[],[],[]]", "", 1},
                    BadRun{"ElementNotArray", "[[],[],[],[],{},[],[]]", "", 1},
                    BadRun{"UnknownSoma", "[[],[],[],[],[],[],[]]", "--stimulate abc=5@0-3", 1},
                    BadRun{"BadStimulus", "[[],[],[],[],[],[],[]]", "--stimulate abc=5@3", 2},
                    BadRun{"BadSteps", "[[],[],[],[],[],[],[]]", "--steps -4", 2},
                    BadRun{"BadSpeed", "[[],[],[],[],[],[],[]]", "--speed 0", 2},
                    BadRun{"SpeedAboveTheGamesLimit", "[[],[],[],[],[],[],[]]", "--speed 4.5", 2},
                    BadRun{"SpeedBelowOneStepASecond", "[[],[],[],[],[],[],[]]", "--speed 0.01", 2}),
    [](const testing::TestParamInfo<BadRun>& info) { return info.param.name; });

// A file one byte over the creature file's 64 MB is refused before it is
// read, as the creature and level runners refuse it.
TEST(BrainRun, AFileOver64MegabytesIsRefusedUnread) {
    fs::path dir = TempDir("big");
    const fs::path big = dir / "big.json";
    std::ofstream(big) << "[[],[],[],[],[],[],[]]";
    fs::resize_file(big, 64 * 1024 * 1024 + 1);
    // Standard error is read here; the table's standard output must stay empty.
    const std::string command =
        "'" + (BinDir() / "brainrun").string() + "' '" + big.string() + "' 2>&1 >'" + (dir / "out").string() + "'";
    const vt_test::CommandRun run = vt_test::RunCommand(command);
    const std::string& err = run.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(err.find("brainrun: cannot use " + big.string() + ": the file is too large for a creature file"),
              std::string::npos)
        << err.substr(0, 300);
    EXPECT_EQ(fs::file_size(dir / "out"), 0u);
    fs::remove_all(dir);
}

// The rows of a CSV table, header first.
std::vector<std::string> Rows(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

struct SpeedCase {
    const char* name;
    const char* speed;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class BrainRunSpeed : public testing::TestWithParam<SpeedCase> {};

// A step is 1/60 s of simulated time at every speed, as in the game: the
// modifier changes only how many steps run in a frame, so the stimulated
// pair gives the very same voltages per step as at speed 1.
TEST_P(BrainRunSpeed, GivesTheSameTracePerStep) {
    Saved s = SaveTwoNeurons();
    fs::path dir = TempDir("speed");
    std::ofstream(dir / "two.json") << s.file;
    const std::string run = "--steps 240 --stimulate " + s.pre + "=10@0-20 '" + (dir / "two.json").string() + "'";
    Result normal = RunTool(BinDir() / "brainrun", run);
    Result other = RunTool(BinDir() / "brainrun", std::string("--speed ") + GetParam().speed + " " + run);
    ASSERT_EQ(normal.status, 0);
    ASSERT_EQ(other.status, 0);
    ExpectPostFiresAfterPre(Parse(other.out), s);
    EXPECT_EQ(Rows(other.out), Rows(normal.out));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, BrainRunSpeed,
                         testing::Values(SpeedCase{"one_step_a_second", "0.0166667"}, SpeedCase{"quarter", "0.25"},
                                         SpeedCase{"half", "0.5"}, SpeedCase{"double", "2"}, SpeedCase{"fastest", "4"}),
                         [](const testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

class BrainRunRelease : public testing::TestWithParam<SpeedCase> {};

// A stimulation @F-T holds for steps F to T-1 and is released at step T: a
// hold one step longer gives the same rows up to step 9 and another row at
// step 10, at any speed.
TEST_P(BrainRunRelease, AtTheLastStepNamed) {
    Saved s = SaveTwoNeurons();
    fs::path dir = TempDir("release");
    std::ofstream(dir / "two.json") << s.file;
    const std::string head = std::string("--speed ") + GetParam().speed + " --steps 12 --stimulate " + s.pre;
    const std::string file = " '" + (dir / "two.json").string() + "'";
    Result ten = RunTool(BinDir() / "brainrun", head + "=10@0-10" + file);
    Result eleven = RunTool(BinDir() / "brainrun", head + "=10@0-11" + file);
    ASSERT_EQ(ten.status, 0);
    ASSERT_EQ(eleven.status, 0);
    const std::vector<std::string> a = Rows(ten.out), b = Rows(eleven.out);
    ASSERT_EQ(a.size(), 13u);
    ASSERT_EQ(b.size(), 13u);
    for (size_t row = 0; row <= 10; ++row) EXPECT_EQ(a[row], b[row]) << "header and steps 0 to 9";
    EXPECT_NE(a[11], b[11]) << "step 10";
    const Table ta = Parse(ten.out), tb = Parse(eleven.out);
    const size_t pre = ta.header[1] == s.pre ? 0 : 1;
    EXPECT_LT(ta.columns[pre][10], tb.columns[pre][10]) << "released, the soma rises less";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, BrainRunRelease,
                         testing::Values(SpeedCase{"normal", "1"}, SpeedCase{"double", "2"}),
                         [](const testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

TEST(BrainRun, AnEmptyBrainPrintsTheHeaderAndOneRowPerStep) {
    fs::path dir = TempDir("empty");
    std::ofstream(dir / "e.json") << "[[],[],[],[],[],[],[]]";
    Result r = RunTool(BinDir() / "brainrun", "--steps 3 '" + (dir / "e.json").string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "step\n0\n1\n2\n");
    fs::remove_all(dir);
}

// The saved creature carries its cell and channel scripts: in a copy of the
// data folder where every channel file has another name, the runner (which
// reads its data folder beside itself) still runs the brain, and the post
// neuron still fires after the pre neuron, with the very same voltages.
TEST(BrainRun, ACreaturesScriptsTravelWithItWhenTheChannelFilesAreRenamed) {
    Saved s = SaveTwoNeurons();
    fs::path dir = TempDir("travel");
    std::ofstream(dir / "two.json") << s.file;
    const std::string args = "--steps 240 --stimulate " + s.pre + "=10@0-20 '" + (dir / "two.json").string() + "'";
    Result original = RunTool(BinDir() / "brainrun", args);
    ASSERT_EQ(original.status, 0);

    fs::path copy = dir / "game";
    fs::create_directories(copy / "data");
    for (const char* folder : {"cells", "channels", "synapses"})
        fs::copy(fs::path(VT_SOURCE_DIR) / "data" / folder, copy / "data" / folder, fs::copy_options::recursive);
    std::string index;
    for (const auto& entry : fs::directory_iterator(copy / "data" / "channels")) {
        if (entry.path().extension() != ".mc") continue;
        const std::string renamed = entry.path().stem().string() + "_renamed.mc";
        fs::rename(entry.path(), copy / "data" / "channels" / renamed);
        index += renamed + "\n";
    }
    std::ofstream(copy / "data" / "channels" / "scripts.txt") << index;
    ASSERT_FALSE(fs::exists(copy / "data" / "channels" / "na_spike.mc"));
    fs::copy_file(BinDir() / "brainrun", copy / "brainrun");

    Result moved = RunTool(copy / "brainrun", args);
    ASSERT_EQ(moved.status, 0);
    ExpectPostFiresAfterPre(Parse(moved.out), s);
    EXPECT_EQ(moved.out, original.out);
    fs::remove_all(dir);
}
