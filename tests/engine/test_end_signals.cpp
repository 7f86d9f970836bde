// The polite ends asked of the process from outside (SIGTERM, SIGINT,
// SIGHUP): the host answers the first at its next update as it answers the
// window's close, naming the signal in the log, and a second one ends the
// process at once. Each case runs in a forked child, whose signal handlers
// and flag the test program never shares.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "child.h"
#include "engine/host.h"
#include "engine/input.h"
#include "fakehost.h"
#include "tests/support/end_signals.h"
#include "tests/support/param_names.h"

namespace {

// Prints on standard output what the host hands it, one line each.
class RecordingDelegate : public HostGameDelegate {
public:
    void StartGame() override {}
    void SuspendGame() override {}
    void ResumeGame() override {}
    void UpdateGame() override { say("update"); }
    void RenderGame() override {}
    void KeyEvent(int32_t event, int32_t data) override {
        say("key " + std::to_string(event) + " " + std::to_string(data));
    }
    void MouseEvent(int32_t, int32_t, float, float, float) override {}
    void TouchEvent(int32_t, int32_t, float, float) override {}
    void MotionEvent(int32_t, int32_t, float, float, float) override {}
    void DiscardGraphics() override {}
    void FileDropEvent(const std::string&) override {}

private:
    static void say(const std::string& line) { std::printf("%s\n", line.c_str()); }
};

// A started host whose application records what it is handed.
struct RecordedHost {
    FakeHost host;
    RecordedHost() {
        host.SetDelegate(std::make_shared<RecordingDelegate>());
        host.StartGame();
    }
};

const std::string kCloseKeys = "key " + std::to_string(kHostEventKeyDown) + " " + std::to_string(kHostKeyClose) +
                               "\nkey " + std::to_string(kHostEventKeyUp) + " " + std::to_string(kHostKeyClose) + "\n";

using vt_test::EndSignalCase;
using vt_test::EndSignalLine;
using vt_test::kEndSignalCases;

class EndSignal : public testing::TestWithParam<EndSignalCase> {};

// An update runs; the signal comes; the next update is the line and the
// close key instead; the update after it runs again (an application whose
// close does not end the process goes on), and the signal is answered once.
TEST_P(EndSignal, TheNextUpdateLogsItAndDeliversTheCloseKeyOnce) {
    const int sig = GetParam().sig;
    ChildResult r = runChild([sig] {
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        recorded.host.UpdateGame();
        std::raise(sig);
        std::printf("raised\n");
        recorded.host.UpdateGame();
        recorded.host.UpdateGame();
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.out, "update\nraised\n| " + EndSignalLine(GetParam()) + "\n" + kCloseKeys + "update\n");
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos);
}

// A second signal while the game quits ends the process at once, by the
// second signal's own default action, before the host is asked again.
TEST_P(EndSignal, ASecondOneEndsTheProcessAtOnce) {
    const int sig = GetParam().sig;
    ChildResult r = runChild([sig] {
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        std::raise(sig);
        recorded.host.UpdateGame();
        std::fflush(stdout);
        std::raise(sig);
        std::printf("still running\n");
    });
    EXPECT_FALSE(r.exited) << r.out;
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(r.out, "| " + EndSignalLine(GetParam()) + "\n" + kCloseKeys);
}

// A process started ignoring the signal (nohup, a job in the background)
// goes on ignoring it: the updates run as before.
TEST_P(EndSignal, OneTheProcessWasStartedIgnoringStaysIgnored) {
    const int sig = GetParam().sig;
    ChildResult r = runChild([sig] {
        std::signal(sig, SIG_IGN);
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        std::raise(sig);
        recorded.host.UpdateGame();
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.out, "update\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, testing::ValuesIn(kEndSignalCases), vt_test::NameOf(&EndSignalCase::name));

// The second may be another of the three: a log-out's SIGTERM after a
// Ctrl+C ends the process by SIGTERM.
TEST(EndSignals, ASecondOfAnotherKindEndsTheProcessByThatOne) {
    ChildResult r = runChild([] {
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        std::raise(SIGINT);
        std::raise(SIGTERM);
        std::printf("still running\n");
    });
    EXPECT_FALSE(r.exited) << r.out;
    EXPECT_EQ(r.signal, SIGTERM);
}

// Before the game has started (the window not yet open) the host hands the
// application nothing; the first update of the started game answers.
TEST(EndSignals, OneBeforeTheStartIsAnsweredAtTheFirstUpdate) {
    ChildResult r = runChild([] {
        hostInstallEndSignalHandlers();
        FakeHost host;
        host.SetDelegate(std::make_shared<RecordingDelegate>());
        std::raise(kEndSignalCases[0].sig);
        host.UpdateGame();
        std::printf("starting\n");
        host.StartGame();
        host.UpdateGame();
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.out, "starting\n| " + EndSignalLine(kEndSignalCases[0]) + "\n" + kCloseKeys);
}

}  // namespace
