// The ways the process ends: fatal errors with the debugger stop, fatal
// signals, uncaught game exceptions, and a start without a display.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "child.h"
#include "core/fatal.h"
#include "engine/app.h"
#include "engine/host.h"
#include "engine/startup.h"
#include "tests/support/param_names.h"
#include "tests/support/runtime_error.h"

namespace {

// Ends a child process in each of the ways under test and compares what runChild brings back: the
// exit status, standard output and standard error. The text passed to runChild is the child's
// standard input, which answers the debugger stop that hostError and the signal handlers enter.
// kReport is the report for the message "bad thing", and the command table repeats it once for
// every time it should be printed.
const std::string kReport = vt_test::RuntimeErrorReport("bad thing");

struct DebuggerCase {
    std::string input;
    // The parent sees only the low eight bits of an exit status, so an exit with -1 reads as 255.
    int status;
    std::string out;
};

// Printed in failure messages and test listings.
inline void PrintTo(const DebuggerCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.input) << ", " << ::testing::PrintToString(c.status);
}

class FatalDebuggerStop : public ::testing::TestWithParam<DebuggerCase> {};

TEST_P(FatalDebuggerStop, AnswersEndTheProcessAsTheCommandSays) {
    const DebuggerCase& c = GetParam();
    ChildResult r = runChild([] { hostError("bad thing"); }, c.input);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
}

// The first report comes before any input is read. For "e\nl\n" each command reports once more,
// giving three reports, and then the input ends with 255. The long row starts with "q" but has 301
// characters, so it is neither taken as the quit command nor echoed.
INSTANTIATE_TEST_SUITE_P(Commands, FatalDebuggerStop,
                         ::testing::Values(
                             // End of input, as when started from a desktop.
                             DebuggerCase{"", 255, kReport}, DebuggerCase{"q\n", 0, kReport},
                             // "?" is ignored; "s" reports again and waits again.
                             DebuggerCase{"?\nq\n", 0, kReport},
                             DebuggerCase{"s\nq\n", 0, std::string(kReport) + kReport},
                             DebuggerCase{"e\nl\n", 255, std::string(kReport) + kReport + kReport},
                             // A last line without its line end counts as end of input.
                             DebuggerCase{"q", 255, kReport},
                             // Anything else is echoed and ends with -1.
                             DebuggerCase{"x y\n", 255, std::string(kReport) + "????? x y ?????"},
                             // Longer than 255 characters without a line end.
                             DebuggerCase{"q" + std::string(300, 'a') + "\n", 255, kReport}),
                         vt_test::IndexedNameOf(&DebuggerCase::input));

TEST(Fatal, DebuggerMarkerGoesToStandardError) {
    ChildResult r = runChild([] { hostError("oops"); });
    EXPECT_EQ(r.err, "{{~~(null)~~}}\n\n");
}

TEST(Fatal, EmptyMessageEndsNormallyWithoutOutput) {
    ChildResult r = runChild([] {
        hostPrint("before");
        // An empty message is a quiet, normal end: no report and status 0, with the line printed
        // before it still delivered.
        hostError("");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "before\n");
}

struct SignalCase {
    int sig;
    const char* name;
};

// Printed in failure messages and test listings.
inline void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.sig) << ", " << ::testing::PrintToString(c.name);
}

class FatalSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(FatalSignal, IsReportedByNameThroughTheDebuggerStop) {
    const SignalCase& c = GetParam();
    ChildResult r = runChild(
        [&] {
            // The handlers are installed in the child, so the test program keeps its own. The "q"
            // line answers the stop, which turns a death by signal into a normal exit with status
            // 0.
            hostInstallSignalHandlers();
            std::raise(c.sig);
        },
        "q\n");
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, vt_test::RuntimeErrorReport(c.name));
}

INSTANTIATE_TEST_SUITE_P(Names, FatalSignal,
                         ::testing::Values(SignalCase{SIGILL, "Illegal instruction"},
                                           SignalCase{SIGFPE, "Floating point exception"},
                                           SignalCase{SIGBUS, "Bus error"},
                                           SignalCase{SIGSEGV, "Memory access violation"}),
                         vt_test::NameOf(&SignalCase::name));

TEST(Fatal, UncaughtExceptionEndsAtOnceWithoutTheDebuggerStop) {
    // The "s" is there as bait: a debugger stop would read it and print a second report. One
    // report and an empty standard error show that the stop was not entered.
    ChildResult r = runChild([] { hostDieUncaught(); }, "s\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, vt_test::RuntimeErrorReport("Uncaught Mardovan Exception"));
    EXPECT_EQ(r.err, "");
}

TEST(Startup, WithoutADisplayPrintsGlfwInitFailedAndExitsWithMinusOne) {
    ChildResult r = runChild([] {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        hostStartup(0, nullptr, nullptr);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    // The output is searched, not compared whole, because the error number and text come from
    // GLFW.
    EXPECT_NE(r.out.find("glfwInit failed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GLFW Error: err="), std::string::npos) << r.out;
}

}  // namespace
