// Every test program takes the display ctest gave it, and window tests run
// without one take turns on theirs (tests/support/display_slot.cpp): shown on
// a second copy of this program, which reports the DISPLAY it ended up with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_test.h"
#include "tests/support/param_names.h"

namespace {

constexpr const char* kChildFlag = "VT_DISPLAY_SLOT_CHILD";
// The child's window-test name: the lock is taken for suites named Window.
constexpr const char* kChildTest = "WindowDisplaySlotChild.ReportsItsDisplay";

struct Child {
    pid_t pid = -1;
    std::string outPath;
};

// Starts this program again on the child test with an environment of its own
// ("" leaves a variable out); its output goes to a file.
Child startChild(const std::string& display, const std::string& given, const std::string& tag) {
    Child c;
    c.outPath = testing::TempDir() + "display_slot_" + tag + "_" + std::to_string(::getpid());
    std::fflush(stdout);
    c.pid = ::fork();
    if (c.pid == 0) {
        const int out = ::open(c.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) ::_exit(97);
        ::dup2(out, STDOUT_FILENO);
        ::unsetenv("CTEST_RESOURCE_GROUP_COUNT");
        ::unsetenv("CTEST_RESOURCE_GROUP_0");
        ::unsetenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
        for (const char* share : vt_test::kShareVariables) ::unsetenv(share);
        if (display.empty()) ::unsetenv("DISPLAY");
        else ::setenv("DISPLAY", display.c_str(), 1);
        if (!given.empty()) {
            ::setenv("CTEST_RESOURCE_GROUP_COUNT", "1", 1);
            ::setenv("CTEST_RESOURCE_GROUP_0", "display", 1);
            ::setenv("CTEST_RESOURCE_GROUP_0_DISPLAY", given.c_str(), 1);
        }
        ::setenv(kChildFlag, "1", 1);
        const std::string filter = std::string("--gtest_filter=") + kChildTest;
        ::execl("/proc/self/exe", "test_core", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(99);
    }
    return c;
}

// The DISPLAY the child reported, after it ended with status 0.
std::string finish(const Child& c) {
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text;
    if (FILE* f = std::fopen(c.outPath.c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
        std::fclose(f);
    }
    std::remove(c.outPath.c_str());
    const std::string key = "display=[";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "(no report)";
    return text.substr(at + key.size(), text.find(']', at) - at - key.size());
}

struct SlotCase {
    std::string name;
    std::string display;  // the DISPLAY the program is started with
    std::string given;    // what ctest's resource allocation says, "" for none
    std::string seen;     // the DISPLAY its tests see
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class DisplaySlot : public testing::TestWithParam<SlotCase> {};

}  // namespace

// Not a test of its own: what the second copy of the program runs.
TEST(WindowDisplaySlotChild, ReportsItsDisplay) {
    if (!std::getenv(kChildFlag)) GTEST_SKIP() << "only started by the display slot tests";
    const char* d = std::getenv("DISPLAY");
    std::printf("display=[%s]\n", d ? d : "(none)");
}

TEST_P(DisplaySlot, TheProgramTakesTheDisplayCtestGaveIt) {
    const SlotCase& c = GetParam();
    EXPECT_EQ(finish(startChild(c.display, c.given, c.name)), c.seen);
    // A program that kept its display took that display's lock file; the
    // made-up display's file is not left behind in /tmp.
    if (c.given.empty() && !c.display.empty()) std::remove(("/tmp/.vt-window-tests-_" + c.display.substr(1)).c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplaySlot,
                         testing::Values(SlotCase{"GivenReplacesTheDisplay", ":5", "id:91,slots:1", ":91"},
                                         SlotCase{"GivenWithoutADisplay", "", "id:7,slots:1", ":7"},
                                         SlotCase{"GivenWithMoreFields", ":5", "id:120,slots:1,extra:2", ":120"},
                                         SlotCase{"NoneKeepsTheDisplay", ":vt_slot_keep", "", ":vt_slot_keep"},
                                         SlotCase{"NoDisplayStaysWithout", "", "", "(none)"}),
                         vt_test::NameOf(&SlotCase::name));

// Without a display from ctest, a window test waits while another holds the
// lock of its display, and goes on once that one lets go.
TEST(DisplaySlotLock, AWindowTestWaitsForTheOneDrivingItsDisplay) {
    const std::string display = ":vt_slot_lock_" + std::to_string(::getpid());
    const std::string lockPath = "/tmp/.vt-window-tests-_vt_slot_lock_" + std::to_string(::getpid());
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const Child c = startChild(display, "", "lock");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(::waitpid(c.pid, &status, WNOHANG), 0) << "the second one waits";
    ::flock(fd, LOCK_UN);
    ::close(fd);
    EXPECT_EQ(finish(c), display);
    std::remove(lockPath.c_str());
}
