// The creature, level and brain runners read a creature file of exactly the
// creature file's cap, 64 MB, as they read the same creature without the
// padding, and refuse a file one byte longer before reading any of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/scratch_folder.h"
#include "tools/runfile/readwhole.h"

namespace fs = std::filesystem;

namespace {

// Runs each runner as a shell command on a creature file and collects its status, stdout and
// stderr. A run on the plain creature sets the expected output, then the same creature padded with
// spaces is tried at the cap and one byte over it. WritePadded makes those files and RunWith
// builds the command and gathers the result.
struct LimitRun {
    int status = -1;
    std::string out, err;
};

// Single quotes make the shell take spaces and dollar signs literally. The text itself must hold
// no single quote.
std::string LimitQuoted(const std::string& s) { return "'" + s + "'"; }

std::string LimitReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped creature, with spaces after it (which a JSON reader skips) up
// to the given size.
void WritePadded(const fs::path& to, std::streamoff size) {
    const std::string creature = LimitReadText(fs::path(VT_SOURCE_DIR) / "data" / "creatures" / "drifter.json");
    ASSERT_FALSE(creature.empty());
    // Strictly less, so at least one space of padding is written.
    ASSERT_LT(static_cast<std::streamoff>(creature.size()), size);
    std::ofstream out(to, std::ios::binary);
    out << creature;
    const std::string spaces(1 << 20, ' ');
    // Writes whole blocks of 1 MiB and then the rest: 2.5 MiB of padding goes out as 1, 1 and 0.5.
    for (std::streamoff left = size - static_cast<std::streamoff>(creature.size()); left > 0;) {
        const std::streamoff n = std::min<std::streamoff>(left, static_cast<std::streamoff>(spaces.size()));
        out.write(spaces.data(), n);
        left -= n;
    }
    // Closing flushes the stream, without which the size on disk could fall short of what was
    // written.
    out.close();
    ASSERT_EQ(static_cast<std::streamoff>(fs::file_size(to)), size);
}

// before ends with a space and after begins with one where needed, as RunWith adds none next to
// the file.
struct Runner {
    const char* name;
    // The command line around the file, which stands at %.
    const char* before;
    const char* after;
};
void PrintTo(const Runner& r, std::ostream* os) { *os << r.name; }

LimitRun RunWith(const Runner& runner, const fs::path& file, const fs::path& folder) {
    // The shell empties this file at each run, so it holds the errors of the latest run alone and
    // stdout stays unmixed.
    const fs::path err = folder / "stderr.txt";
    const std::string command = LimitQuoted((fs::path(VT_BINARY_DIR) / "bin" / runner.name).string()) + " " +
                                runner.before + LimitQuoted(file.string()) + runner.after + " 2>" +
                                LimitQuoted(err.string());
    LimitRun r;
    vt_test::CommandRun run = vt_test::RunCommand(command);
    r.status = run.status;
    r.out = std::move(run.out);
    r.err = LimitReadText(err);
    return r;
}

class RunnerFileLimit : public testing::TestWithParam<Runner> {};

}  // namespace

TEST_P(RunnerFileLimit, ReadsAFileOfExactlyTheCapAndRefusesOneByteMore) {
    const Runner& runner = GetParam();
    // A folder per runner keeps the parameterized tests from sharing files.
    const fs::path folder = vt_test::ScratchFolder(std::string("runfile_") + runner.name);
    const fs::path plain = folder / "plain.json", full = folder / "full.json", over = folder / "over.json";
    fs::copy_file(fs::path(VT_SOURCE_DIR) / "data" / "creatures" / "drifter.json", plain);
    WritePadded(full, bb_runfile_MAX_BYTES);
    // An ASSERT inside WritePadded returns only from that helper, so the test has to stop itself.
    if (HasFatalFailure()) return;

    const LimitRun want = RunWith(runner, plain, folder);
    // The reference run must succeed with output, or two runs failing alike would compare equal.
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_FALSE(want.out.empty());
    const LimitRun read = RunWith(runner, full, folder);
    EXPECT_EQ(read.status, 0) << read.err.substr(0, 400);
    EXPECT_EQ(read.out, want.out) << "a file of exactly the cap runs as the creature without its padding";
    // Removed before the next file is written, so the two big files do not take up disk space
    // together.
    fs::remove(full);

    WritePadded(over, bb_runfile_MAX_BYTES + 1);
    if (HasFatalFailure()) return;
    const LimitRun refused = RunWith(runner, over, folder);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(std::string(runner.name) + ": cannot use " + over.string() +
                               ": the file is too large for a creature file"),
              std::string::npos)
        << refused.err.substr(0, 400);
    // Empty stdout shows that the runner refused before it printed any result.
    EXPECT_TRUE(refused.out.empty()) << refused.out.substr(0, 400);
    fs::remove(over);
}

INSTANTIATE_TEST_SUITE_P(Runners, RunnerFileLimit,
                         testing::Values(Runner{"creaturerun", "--steps 2 ", ""}, Runner{"brainrun", "--steps 2 ", ""},
                                         Runner{"levelrun", "--steps 2 --player ", " shallows/level.mc"}),
                         [](const testing::TestParamInfo<Runner>& i) { return std::string(i.param.name); });
