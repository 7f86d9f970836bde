// The command-line runner, run as a child process on the fixture scripts:
// what it prints, and that a failing script fails the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // exit status, or -1 when the runner did not exit normally
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string runnerPath() { return std::string(VT_BINARY_DIR) + "/bin/zuzev"; }
std::string fixture(const std::string& name) { return std::string(VT_SOURCE_DIR) + "/tests/script/fixtures/" + name; }

// Runs the runner with the arguments; standard input is empty, so a fatal
// error's debugger stop could not wait for commands.
Outcome runRunner(const std::vector<std::string>& arguments) {
    char folder[] = "/tmp/vt_zuzev_XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    std::vector<std::string> words{runnerPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome o;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
        o.out = readFile(out);
        o.err = readFile(err);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return o;
}

class Runner : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(runnerPath())) << "build the zuzev target: " << runnerPath();
    }
};

const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

struct RunnerCase {
    std::vector<std::string> arguments;  // the fixture's name is the last one
    int status;
    std::string out;  // the whole standard output
    std::string err;  // a piece of standard error ("" for none at all)
};

const RunnerCase kCases[] = {
    {{"hello.mc"},
     0,
     "hello 1.0 0.5 (null) (array)\n"
     "1.0 2.0 internal func\n"
     "length 5.0\n"
     "entry 1.0\n"
     "entry 2.0\n"
     "total 10.0\n",
     ""},
    // A runtime error ends the script at once with its one line.
    {{"runtime_error.mc"}, 1, "before\n" + RE + "+ operator cannot be used on null objects\n", ""},
    {{"--untrusted", "runtime_error.mc"}, 1, "before\n" + RE + "+ operator cannot be used on null objects\n", ""},
    // Syntax and scanner errors: nothing runs.
    {{"syntax_error.mc"},
     1,
     "ZuzeV Q.Edition Syntax Error @ line 2: Expected integer, identifier, invocation or '(', got ';'\n"
     "| ERROR: ZuzeV script '" +
         fixture("syntax_error.mc") + "' has 1 syntax error(s) and will not run\n",
     ""},
    {{"scanner_error.mc"}, 1, "", "zuzev: Unrecognized token at line 1: #"},
    {{"--untrusted", "scanner_error.mc"}, 1, "", "zuzev: Unrecognized token at line 1: #"},
    {{"argument_count.mc"}, 1, "before\n", "zuzev: min has too many parameters. Maximum is 2"},
    // Each run resumes after the yield of the one before.
    {{"--runs", "3", "yield.mc"}, 0, "run 1.0\nrun 2.0\nrun 3.0\n", ""},
    // Untrusted runs are bounded; trusted ones only by the nesting guard.
    {{"--untrusted", "endless.mc"}, 1, RE + "Script ran too long, limit of 2000000 steps reached\n", ""},
    {{"--untrusted", "recursion.mc"}, 1, RE + "Call depth limit of 128 exceeded\n", ""},
    {{"recursion.mc"}, 1, RE + "Script nested too deeply, depth limit of 1500 reached\n", ""},
};

TEST_F(Runner, RunsFixturesAndFailsOnErrors) {
    for (const RunnerCase& c : kCases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.back() = fixture(arguments.back());
        const std::string label = c.arguments.back() + (c.arguments.size() > 1 ? " " + c.arguments[0] : "");
        Outcome o = runRunner(arguments);
        EXPECT_EQ(o.status, c.status) << label;
        EXPECT_EQ(o.out, c.out) << label;
        if (c.err.empty()) {
            EXPECT_EQ(o.err, "") << label;
        } else {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << label << ": " << o.err;
        }
    }
}

TEST_F(Runner, RefusesBadCommandLinesAndMissingFiles) {
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"--runs", "0", fixture("hello.mc")},
                                                       {"--runs", "x", fixture("hello.mc")},
                                                       {"--fast", fixture("hello.mc")},
                                                       {fixture("hello.mc"), fixture("yield.mc")},
                                                       {fixture("no_such_script.mc")}};
    for (const auto& arguments : bad) {
        Outcome o = runRunner(arguments);
        EXPECT_EQ(o.status, 2) << (arguments.empty() ? "" : arguments.back());
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err, "");
    }
}

}  // namespace
