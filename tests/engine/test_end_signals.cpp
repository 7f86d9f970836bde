// The polite ends asked of the process from outside (SIGTERM, SIGINT,
// SIGHUP): the host answers the first at its next update as it answers the
// window's close, naming the signal in the log; those that come before that
// update ask for the same quit, and one that comes while the game quits
// ends the process at once. Each case runs in a forked child, whose signal
// handlers and flag the test program never shares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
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

// The one after the answer may be another of the three: a log-out's
// SIGTERM after a Ctrl+C the game is quitting for ends the process by
// SIGTERM.
TEST(EndSignals, AnotherKindAfterTheAnswerEndsTheProcessByThatOne) {
    ChildResult r = runChild([] {
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        std::raise(SIGINT);
        recorded.host.UpdateGame();
        std::fflush(stdout);
        std::raise(SIGTERM);
        std::printf("still running\n");
    });
    EXPECT_FALSE(r.exited) << r.out;
    EXPECT_EQ(r.signal, SIGTERM);
}

// Signals that come before the game's next update, as a log-out sends
// SIGTERM and SIGHUP back to back or a closing terminal SIGHUP twice, are
// one request: the first is named and answered once, and the game goes on
// to quit.
struct SignalPair {
    std::string name;
    int first, second;
};
void PrintTo(const SignalPair& c, std::ostream* os) { *os << c.name; }

class EndSignalPair : public testing::TestWithParam<SignalPair> {};

TEST_P(EndSignalPair, BeforeTheNextUpdateIsOneRequest) {
    const SignalPair& pair = GetParam();
    ChildResult r = runChild([pair] {
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        std::raise(pair.first);
        std::raise(pair.second);
        std::printf("raised\n");
        recorded.host.UpdateGame();
        recorded.host.UpdateGame();
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    const EndSignalCase first{hostEndSignalName(pair.first), pair.first};
    EXPECT_EQ(r.out, "raised\n| " + EndSignalLine(first) + "\n" + kCloseKeys + "update\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalPair,
                         testing::Values(SignalPair{"LogOutsTermThenHangUp", SIGTERM, SIGHUP},
                                         SignalPair{"TerminalsHangUpTwice", SIGHUP, SIGHUP},
                                         SignalPair{"InterruptThenTerm", SIGINT, SIGTERM}),
                         vt_test::NameOf(&SignalPair::name));

// The game's own quit (Ctrl+Q, the window's close) marks itself as it runs:
// a signal then ends the process at once, as one during the quit a signal
// asked for does, so a quit that hangs on its way out can still be ended.
TEST(EndSignals, OneDuringTheGamesOwnQuitEndsTheProcessAtOnce) {
    ChildResult r = runChild([] {
        hostInstallEndSignalHandlers();
        const HostQuitting quitting;
        std::raise(SIGTERM);
        std::printf("still running\n");
    });
    EXPECT_FALSE(r.exited) << r.out;
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.out, "");
}

// A quit that turns back (the player is asked and stays) is over: the next
// signal is a request the next update answers.
TEST(EndSignals, OneAfterAQuitThatTurnedBackIsAnsweredAtTheNextUpdate) {
    ChildResult r = runChild([] {
        hostInstallEndSignalHandlers();
        RecordedHost recorded;
        { const HostQuitting quitting; }
        std::raise(SIGHUP);
        recorded.host.UpdateGame();
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.out, "| " + EndSignalLine({"SIGHUP", SIGHUP}) + "\n" + kCloseKeys);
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

// Ctrl+C in a terminal that pipes the game's output into another program
// (a pager, tee) ends that program too: the game's next log line then goes
// into a pipe nobody reads, which must fail as a write, not end the game
// before its clean quit.
TEST(EndSignals, ALineIntoAPipeNobodyReadsFailsWithoutEndingTheGame) {
    ChildResult r = runChild([] {
        hostInstallEndSignalHandlers();
        int ends[2];
        if (::pipe(ends) != 0) return;
        ::close(ends[0]);
        const ssize_t wrote = ::write(ends[1], "x", 1);
        std::printf("went on: %s\n", wrote < 0 && errno == EPIPE ? "EPIPE" : "written");
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.out, "went on: EPIPE\n");
}

}  // namespace
