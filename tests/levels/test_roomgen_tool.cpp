// The room generator tool, run as a child process: level rooms come from
// generation, never from hand-written files.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levels/roomfile.h"
#include "room_util.h"

// Runs the roomgen binary as a child process and compares the file it writes with the text the
// room code makes in this process for the same seed and size. runTool hands back only an exit
// status, so a run is judged by that and by the file left in a scratch folder. Written rooms are
// read back through c_RoomGeneratorJson, and openRegion works out afresh where markers may stand.
// The last test replays the lines of make_level_rooms.sh against the shipped files. Status 2 means
// a refused command line, 1 a room that could not be made or written.
extern char** environ;

namespace {

std::string toolPath() { return std::string(VT_BINARY_DIR) + "/bin/roomgen"; }

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives empty
// text, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Exit status of the tool run with the arguments (output discarded), or -1.
int runTool(std::vector<std::string> words) {
    words.insert(words.begin(), toolPath());
    // argv borrows the buffers of words, so words must not change from here until the spawn.
    // posix_spawn needs the closing null pointer.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens /dev/null on its own stdout and stderr, so the test's streams are untouched.
    // The mode is 0 because O_CREAT is not given.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int result = -1;
    // posix_spawn does not search PATH, so argv[0] has to be the path of the binary itself.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A child ended by a signal has no exit status and leaves -1, so a crash cannot pass for
        // an expected 1 or 2.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

class RoomTool : public testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(toolPath())) << "build the roomgen target: " << toolPath();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/vt_roomgen_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

TEST_F(RoomTool, WritesTheRoomThatGenerationMakes) {
    const std::string path = folder + "/room.json";
    // The tool takes width, height, seed and path, while MakeRoom takes the seed first.
    ASSERT_EQ(runTool({"24", "24", "77", path}), 0);
    const std::string text = readFile(path);
    EXPECT_EQ(text, c_RoomGeneratorJson::m_ToString(*MakeRoom(77, 24, 24)));
    Ref<c_RoomGenerator> model;
    CaptureLog([&] { model = c_RoomGeneratorJson::m_CreateFromString(text); });
    ASSERT_NE(model, nullptr);
    // 144 is 12 times 12, a quarter of 24 times 24: one cell for every two units each way.
    EXPECT_EQ(model->m_cells.size(), 144u);
    // Pass counts are the generator's.
    ASSERT_EQ(runTool({"--automata", "3", "--erode", "0", "30", "20", "-5", path}), 0);
    // The seed -5 also shows that a negative number among the positional words is not taken for an
    // option.
    EXPECT_EQ(readFile(path), c_RoomGeneratorJson::m_ToString(*MakeRoom(-5, 30, 20, 3, 0)));
}

TEST_F(RoomTool, RefusesABadCommandLineAndAnUnwritablePath) {
    const std::string path = folder + "/room.json";
    EXPECT_EQ(runTool({"24", "24", "77"}), 2);
    EXPECT_EQ(runTool({"24", "x", "77", path}), 2);
    EXPECT_EQ(runTool({"2", "24", "77", path}), 2) << "too small for the ring of sites";
    EXPECT_EQ(runTool({"24", "24", "77", path, "--automata"}), 2);
    // One check covers the four refusals above, since they all name the same path.
    EXPECT_FALSE(std::filesystem::exists(path));
    // The command line is good here and only the folder is absent, hence 1 and not 2.
    EXPECT_EQ(runTool({"24", "24", "77", folder + "/missing/room.json"}), 1);
}

namespace {

// The open cells off the border of the largest connected open region, as
// the tool places markers on them.
std::vector<const c_VoronoiPolygon*> openRegion(const c_RoomGenerator& model) {
    // A backdrop cell is not solid, yet it does not count as open here.
    auto open = [](const c_VoronoiPolygon* c) { return !c->m_fill && !c->m_back && !c->m_border; };
    std::vector<const c_VoronoiPolygon*> best;
    std::set<const c_VoronoiPolygon*> seen;
    for (const auto& start : model.m_cells) {
        // Inserting into seen both tests and marks the cell, so a region is walked once, from its
        // first cell in model order.
        if (!open(start.get()) || !seen.insert(start.get()).second) continue;
        std::vector<const c_VoronoiPolygon*> region, work{start.get()};
        while (!work.empty()) {
            const c_VoronoiPolygon* c = work.back();
            work.pop_back();
            region.push_back(c);
            for (const c_VoronoiPolygon* n : c->m_neighbours)
                if (open(n) && seen.insert(n).second) work.push_back(n);
        }
        // The strict comparison keeps the earlier region when two have the same size.
        if (region.size() > best.size()) best = region;
    }
    return best;
}

}  // namespace

TEST_F(RoomTool, StampsAreListedAndMarkersStandOnFreeOpenCells) {
    const std::string path = folder + "/room.json";
    ASSERT_EQ(runTool({"--stamp", "reef", "--marker", "near@3,3", "--stamp", "ocean", "--marker", "far", "24", "24",
                       "5150", path}),
              0);
    Ref<c_RoomGenerator> model;
    CaptureLog([&] { model = c_RoomGeneratorJson::m_CreateFromString(readFile(path)); });
    ASSERT_NE(model, nullptr);
    // Stamps keep their command line order even with markers given between them.
    EXPECT_EQ(model->m_stamps, (std::vector<std::string>{"reef", "ocean"}));
    const std::vector<const c_VoronoiPolygon*> region = openRegion(*model);
    // Gives null both when the marker is absent and when it stands on no cell of the region, so
    // the asserts below prove both things at once. A marker matches a site less than 1 away on
    // each axis.
    auto cellOf = [&](const std::string& name) -> const c_VoronoiPolygon* {
        Ref<c_RoomMarker> m = model->p_GetMarker(name);
        if (!m) return nullptr;
        for (const c_VoronoiPolygon* c : region)
            if (std::fabs(c->m_site.p_x() - m->m_position.p_x()) < 1 &&
                std::fabs(c->m_site.p_y() - m->m_position.p_y()) < 1)
                return c;
        return nullptr;
    };
    const c_VoronoiPolygon* near = cellOf("near");
    const c_VoronoiPolygon* far = cellOf("far");
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    auto dist = [](const c_Vector2& a, float x, float y) { return std::hypot(a.p_x() - x, a.p_y() - y); };
    for (const c_VoronoiPolygon* c : region) {
        // near@3,3 is measured from 175, which is 3 * 50 + 25, the middle of the fourth 50-wide
        // step. No open cell may be closer to that point than the chosen one, give or take 1.
        EXPECT_GE(dist(c->m_site, 175, 175) + 1.0f, dist(near->m_site, 175, 175));
        // far must be the open cell farthest from near, the marker placed before it, with the same
        // allowance of 1.
        EXPECT_LE(dist(c->m_site, near->m_site.p_x(), near->m_site.p_y()),
                  dist(far->m_site, near->m_site.p_x(), near->m_site.p_y()) + 1.0f);
    }
}

TEST_F(RoomTool, RefusesBadNamesAndFailsWhenNoFreeCellIsLeft) {
    const std::string path = folder + "/room.json";
    for (const char* marker :
         {"Start", "a b", "", "start@1", "start@x,2", "../x", "start=1", "start=x,2", "start=1,2,3"})
        EXPECT_EQ(runTool({"--marker", marker, "24", "24", "1", path}), 2) << marker;
    EXPECT_EQ(runTool({"--stamp", "../reef", "24", "24", "1", path}), 2);
    EXPECT_EQ(runTool({"--marker", "a", "--marker", "a", "24", "24", "1", path}), 2);
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) {
        many.push_back("--marker");
        many.push_back("m" + std::to_string(i));
    }
    // A 6 by 6 room has 3 * 3 = 9 cells, border included, so 60 markers that each need a free one
    // must run out. The names m0 to m59 differ, so this is not the duplicate refusal above.
    many.insert(many.end(), {"6", "6", "1", path});
    EXPECT_EQ(runTool(many), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A marker asked for at a pixel stands exactly there, in a cell of the open
// region, and leaves the cell to others: two markers a few pixels apart
// share one. A pixel in the wall fails the room, which is not written.
TEST(RoomToolMarker, AnExactMarkerStandsOnItsPixelAndAWallPixelFailsTheRoom) {
    ASSERT_TRUE(std::filesystem::exists(toolPath())) << "build the roomgen target: " << toolPath();
    char name[] = "/tmp/vt_roomgen_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    // A guard object, because a failing ASSERT returns from the test at once and the folder must
    // still be removed.
    struct Remove {
        std::string folder;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remove{folder};
    const std::string path = folder + "/room.json";
    ASSERT_EQ(runTool({"--marker", "a=730,355", "--marker", "b=733,357", "--marker", "far", "20", "14", "61", path}),
              0);
    Ref<c_RoomGenerator> model;
    CaptureLog([&] { model = c_RoomGeneratorJson::m_CreateFromString(readFile(path)); });
    ASSERT_NE(model, nullptr);
    Ref<c_RoomMarker> a = model->p_GetMarker("a"), b = model->p_GetMarker("b"), far = model->p_GetMarker("far");
    ASSERT_TRUE(a && b && far);
    EXPECT_EQ(a->m_position.p_x(), 730.0f);
    EXPECT_EQ(a->m_position.p_y(), 355.0f);
    EXPECT_EQ(b->m_position.p_x(), 733.0f);
    EXPECT_EQ(b->m_position.p_y(), 357.0f);
    EXPECT_EQ(model->p_CellAt(a->m_position), model->p_CellAt(b->m_position));
    const std::vector<const c_VoronoiPolygon*> region = openRegion(*model);
    // The region holds no null, so this also rules out that the two lookups above agreed only by
    // both finding nothing.
    EXPECT_NE(std::find(region.begin(), region.end(), model->p_CellAt(a->m_position)), region.end());
    // The marker placed after them stands far from both.
    EXPECT_GT(std::hypot(far->m_position.p_x() - 730.0f, far->m_position.p_y() - 355.0f), 200.0f);
    // The first room has to go, or the check that the failed run wrote nothing would find it.
    std::filesystem::remove(path);
    EXPECT_EQ(runTool({"--marker", "a=10,10", "20", "14", "61", path}), 1) << "in the border's wall";
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Every shipped level room is what its line in make_level_rooms.sh writes.
TEST_F(RoomTool, ShippedLevelRoomsAreTheGeneratorsOutput) {
    std::istringstream script(readFile(std::string(VT_SOURCE_DIR) + "/tools/roomgen/make_level_rooms.sh"));
    int rooms = 0;
    for (std::string line; std::getline(script, line);) {
        // rfind with position 0 is a starts-with test. The prefix, quotes and trailing space
        // included, is 11 characters, which the next line cuts off.
        if (line.rfind("\"$roomgen\" ", 0) != 0) continue;
        std::istringstream words(line.substr(11));
        std::vector<std::string> args;
        // Words are split at white space with no shell quoting, so a script line must hold the
        // whole command, with no spaces inside an argument and the output path last.
        for (std::string w; words >> w;) args.push_back(w);
        ASSERT_FALSE(args.empty());
        std::string shipped = args.back();
        ASSERT_EQ(shipped.rfind("\"$levels/", 0), 0u) << line;
        // Drops the 9 characters of the opening quote, $levels and the slash, and also the closing
        // quote. For "$levels/a/room.json", 21 characters long, substr(9, 11) leaves a/room.json.
        shipped = std::string(VT_SOURCE_DIR) + "/data/levels/" + shipped.substr(9, shipped.size() - 10);
        // Sends the output to the scratch folder so that the shipped file is compared and not
        // overwritten.
        args.back() = folder + "/room.json";
        ASSERT_EQ(runTool(args), 0) << line;
        EXPECT_EQ(readFile(args.back()), readFile(shipped)) << line;
        ++rooms;
    }
    // Without this the test would pass with nothing compared if no script line matched the prefix.
    EXPECT_GE(rooms, 1);
}
