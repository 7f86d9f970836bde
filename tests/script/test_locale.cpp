// Number text in scripts must not follow the C locale: a player whose
// desktop writes "2,5" still gets the same script results and printed lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "script_helpers.h"

extern char** environ;

namespace {

bool useDecimalCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') return true;
    }
    std::setlocale(LC_NUMERIC, "C");
    return false;
}

// Builds a German locale into a private folder when the system has the
// locale sources but no such locale installed.
bool buildDecimalCommaLocale(const std::string& folder) {
    const std::string target = folder + "/de_DE.UTF-8";
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // localedef may warn and still write the locale; the check below decides.
    setenv("LOCPATH", folder.c_str(), 1);
    return useDecimalCommaLocale();
}

class DecimalCommaLocale : public testing::Test {
protected:
    void SetUp() override {
        if (useDecimalCommaLocale()) return;
        char folder[] = "/tmp/vt_locale_XXXXXX";
        if (mkdtemp(folder)) {
            m_folder = folder;
            if (buildDecimalCommaLocale(m_folder)) return;
        }
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be built (see locale -a)";
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    std::string m_folder;
};

struct LocaleCase {
    std::string expression;
    std::string result;
};

const LocaleCase kCases[] = {
    // Reading: number literals and casts from text.
    {"2.5 + 0.25", "2.75"},
    {"\"2.5\" as \"number\"", "2.5"},
    {"\" -1.5e1x\" as \"float\"", "-15.0"},
    {"\"0.6\" as \"bool\"", "1.0"},
    {"\"2,5\" as \"number\"", "2.0"},  // the comma is where the number ends
    {"\"0x1.8p1\" as \"number\"", "3.0"},
    {"\"inf\" as \"number\"", "inf.0"},
    // Writing: concatenation and casts to text.
    {"0.5 + \"\"", "'0.5'"},
    {"(1 / 3) as \"string\"", "'0.3333333432674408'"},
    {"\"x\" + 1e+20", "'x1.0000000200408773e+20'"},
};

TEST_F(DecimalCommaLocale, ScriptsReadAndWriteNumbersWithAPoint) {
    for (const LocaleCase& c : kCases) EXPECT_EQ(script_test::Eval(c.expression), c.result) << c.expression;
    testing::internal::CaptureStdout();
    auto r = script_test::RunScript("print(0.1, 2.5, \"3.25\" as \"number\", -7);");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.10000000149011612 2.5 3.25 -7.0\n");
    EXPECT_TRUE(r.ok) << r.error;
}

}  // namespace
