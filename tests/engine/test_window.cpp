// The real host loop on a display: the first window, input sent as X events
// with xdotool reaching the input state, resizing, re-creating the window,
// closing, and the executable's minimal application. Needs a display.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "core/fatal.h"
#include "engine/app.h"
#include "engine/host.h"
#include "engine/host_minimalapp.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "fakehost.h"
#include "tests/support/step_script.h"
#include "tests/support/windowing.h"
#include "tests/support/xdotool.h"

namespace {

// What the application saw in one update.
struct Snapshot {
    std::vector<int32_t> hits;  // the hit queue
    std::string chars;
    // One entry for each code from 0 to 511. Mouse buttons share the table with the keys: the left
    // button is 1 and the right one 2.
    std::vector<bool> down;
    float mx = 0, my = 0, mz = 0;
    int32_t hit(int32_t key) const {
        int32_t n = 0;
        for (int32_t k : hits) n += k == key;
        return n;
    }
};

// An application that runs a script of steps, one call per update, records
// what each update sees, and closes the loop when the script ends.
class ScriptApp : public c_App {
public:
    using Step = std::function<bool(ScriptApp&)>;  // true when done
    std::vector<Step> steps;
    std::vector<Snapshot> log;
    // Holds each "resize" and the first callback after it, "render" or "update". Ordinary frames
    // add nothing, because both callbacks write only when the last entry is "resize".
    std::vector<std::string> calls;
    int32_t createWidth = 0, createHeight = 0;
    int closes = 0;
    // ScriptApp itself never writes step, stepUpdates or timedOut. They are public for
    // vt_test::RunStep, which gets the whole object.
    size_t step = 0;
    int stepUpdates = 0;
    bool timedOut = false;

    void p_OnCreate() override {
        bb_app_SetUpdateRate(60);
        // Taken here and not after the run, so that the test can tell that the window had its size
        // by the time of p_OnCreate.
        createWidth = bb_app_DeviceWidth();
        createHeight = bb_app_DeviceHeight();
    }
    void p_OnResize() override { calls.push_back("resize"); }
    void p_OnRender() override {
        if (!calls.empty() && calls.back() == "resize") calls.push_back("render");
    }
    // Only counts, so a close request does not cut the script short.
    void p_OnClose() override { ++closes; }
    // The snapshot is logged before the script step runs. Steps made by until look at last(), so
    // in the other order they would judge the previous update, and in the first update they would
    // read from an empty log.
    void p_OnUpdate() override {
        if (!calls.empty() && calls.back() == "resize") calls.push_back("update");
        Snapshot s;
        c_InputDevice& in = *bb_input_device;
        s.hits.assign(in.m_keyHitQueue, in.m_keyHitQueue + in.m_keyHitCount);
        // Reading a character takes it out of the queue, and 0 means the queue is empty. Each
        // character therefore lands in exactly one snapshot. The cast keeps a single byte, which
        // is enough for the ASCII text typed here.
        for (int32_t c = in.p_GetChar(); c != 0; c = in.p_GetChar()) s.chars += static_cast<char>(c);
        s.down.assign(in.m_keyDown, in.m_keyDown + 512);
        s.mx = in.p_MouseX();
        s.my = in.p_MouseY();
        s.mz = in.p_MouseZ();
        log.push_back(s);

        vt_test::RunStep(*this);
    }

    // Needs a logged update. Steps can rely on that, since p_OnUpdate pushes its snapshot first.
    const Snapshot& last() const { return log.back(); }
    int32_t totalHits(int32_t key) const {
        int32_t n = 0;
        for (const Snapshot& s : log) n += s.hit(key);
        return n;
    }
    std::string allChars() const {
        std::string c;
        for (const Snapshot& s : log) c += s.chars;
        return c;
    }
};

// Step makers.
ScriptApp::Step waitUpdates(int n) {
    return [n](ScriptApp& app) { return app.stepUpdates >= n; };
}
// Done after one call, so f runs once. Lambdas that capture a test's locals by reference are fine
// here, because the loop ends inside run() while those locals still exist.
ScriptApp::Step act(std::function<void()> f) {
    return [f](ScriptApp&) {
        f();
        return true;
    };
}
// The predicate sees only the newest snapshot. A hit shows in a single update, so it has to arrive
// while this step is the current one.
ScriptApp::Step until(std::function<bool(const Snapshot&)> pred) {
    return [pred](ScriptApp& app) { return pred(app.last()); };
}

class WindowHost : public ::testing::Test {
protected:
    std::unique_ptr<HostMardovanGame> host;
    Ref<ScriptApp> app;

    void SetUp() override {
        glfwSetErrorCallback(onGlfwError);
        ASSERT_TRUE(vt_test::StartWindowing()) << "these tests need a display";
        FrameworkFixtureReset::reset();
        host = std::make_unique<HostMardovanGame>();
        hostInit();
        app = bb_New<ScriptApp>();
        app->m_new();
    }
    void TearDown() override {
        // The host goes first, while GLFW is still up: after glfwTerminate its windows are gone
        // and most GLFW calls are errors.
        host.reset();
        glfwTerminate();
        FrameworkFixtureReset::reset();
        bb_input_device = nullptr;
    }
    // Blocks until the script has ended or timed out. The step number in the message is the index
    // into app->steps.
    void run() {
        host->Run();
        EXPECT_FALSE(app->timedOut) << "stuck at step " << app->step;
    }
};

TEST_F(WindowHost, FirstWindowIsTitledAndSizedBeforeOnCreate) {
    int32_t seqBefore = glfwGraphicsSeq;
    // Starts at a value that fails the check, so a script that never reaches the search is
    // noticed.
    int search = -1;
    app->steps = {waitUpdates(3), act([&] { search = vt_test::Xdotool({"search", "--name", "^Vellamar Tesk$"}); })};
    run();
    EXPECT_EQ(search, 0);
    EXPECT_EQ(app->createWidth, 1024);
    EXPECT_EQ(app->createHeight, 768);
    EXPECT_EQ(bb_app_FramebufferWidth(), 1024);
    // The sequence moves by exactly one, so the window's graphics were set up a single time on the
    // way to p_OnCreate.
    EXPECT_EQ(glfwGraphicsSeq, seqBefore + 1);
    EXPECT_EQ(host->UpdateRate(), 60);
    ASSERT_TRUE(bb_app_DesktopMode());
    EXPECT_GT(bb_app_DesktopMode()->p_Width(), 0);
}

TEST_F(WindowHost, XEventsReachTheInputState) {
    // These three start at the opposite of what is expected below, so the checks also fail if the
    // closing step never runs.
    bool closeFlagAfterClose = true;
    int32_t closeHits = 0;
    bool closeDown = true;
    // Events sent by xdotool reach the window some time later, through the X server. Each input is
    // therefore followed by a wait for its effect before the next is sent. Without the waits a
    // press and its release could fall between two updates, and the checks on held keys would
    // depend on timing.
    app->steps = {
        waitUpdates(3),
        act([] { vt_test::PointAt(100, 100); }),
        until([](const Snapshot& s) { return s.mx == 100 && s.my == 100; }),
        act([] {
            vt_test::Xdotool({"key", "a"});
        }),
        until([](const Snapshot& s) { return s.hit(65) > 0; }),
        waitUpdates(3),
        act([] {
            // The wait that follows looks for the i, the last character typed, so the H has come
            // by then too.
            vt_test::Xdotool({"type", "Hi"});
        }),
        until([](const Snapshot& s) { return s.chars.find('i') != std::string::npos; }),
        // Held for a while: one hit however long.
        act([] {
            vt_test::Xdotool({"keydown", "b"});
        }),
        until([](const Snapshot& s) { return s.down[66]; }),
        waitUpdates(40),
        act([] {
            vt_test::Xdotool({"keyup", "b"});
        }),
        until([](const Snapshot& s) { return !s.down[66]; }),
        act([] {
            vt_test::Xdotool({"mousedown", "1"});
        }),
        until([](const Snapshot& s) { return s.down[1]; }),
        act([] {
            vt_test::Xdotool({"mouseup", "1"});
        }),
        until([](const Snapshot& s) { return !s.down[1]; }),
        act([] {
            // X button 3 is the right one, code 2 here. A click may be pressed and released
            // between two updates, so the wait is for the hit and not for the down state.
            vt_test::Xdotool({"click", "3"});
        }),
        until([](const Snapshot& s) { return s.hit(2) > 0; }),
        act([] {
            // X reports the wheel as buttons, 4 for a notch up and 5 for a notch down.
            vt_test::Xdotool({"click", "4"});
        }),
        until([](const Snapshot& s) { return s.mz > 0; }),
        act([] {
            vt_test::Xdotool({"click", "5"});
        }),
        until([](const Snapshot& s) { return s.mz < 0; }),
        // The window's close request, as the window system delivers it.
        act([&] {
            GLFWwindow* w = HostGlfwGame::_glfwGame->window;
            // GLFW has no call that only reads the callback. Setting a new one returns the old
            // one, so it is taken out with null and put back at once.
            GLFWwindowclosefun onClose = glfwSetWindowCloseCallback(w, nullptr);
            glfwSetWindowCloseCallback(w, onClose);
            // GLFW sets this flag before it calls the close callback. The host's callback has to
            // clear it again, which the next lines read back within the same update.
            glfwSetWindowShouldClose(w, GLFW_TRUE);
            onClose(w);
            closeFlagAfterClose = glfwWindowShouldClose(w);
            closeHits = bb_input_KeyHit(kHostKeyClose);
            closeDown = bb_input_KeyDown(kHostKeyClose);
        }),
        waitUpdates(2),
    };
    run();

    EXPECT_EQ(app->totalHits(65), 1);
    EXPECT_EQ(app->totalHits(72), 1);
    EXPECT_EQ(app->totalHits(73), 1);
    EXPECT_GE(app->totalHits(16), 1);  // shift for the capital
    const std::string chars = app->allChars();
    // The text must begin with these three characters. The b comes later and may repeat while the
    // key is held, so the rest of the string is left open.
    EXPECT_EQ(chars.find("aHi"), 0u) << chars;

    EXPECT_EQ(app->totalHits(66), 1);
    size_t heldUpdates = 0;
    // The wait of 40 updates ran with b down, so at least that many snapshots must show it, while
    // the hit count above stays at one.
    for (const Snapshot& s : app->log) heldUpdates += s.down[66];
    EXPECT_GE(heldUpdates, 40u);
    EXPECT_NE(chars.find('b'), std::string::npos);

    EXPECT_EQ(app->totalHits(1), 1);
    // A left press is entered under two codes, 1 and 384, and both must be released again.
    EXPECT_EQ(app->totalHits(384), 1);
    EXPECT_FALSE(app->last().down[1]);
    EXPECT_FALSE(app->last().down[384]);
    EXPECT_EQ(app->totalHits(2), 1);

    bool up = false, downward = false;
    // The wheel value is the change in one update, not a running total: after a notch up and a
    // notch down a total would be back at 0 and never show -1.
    for (const Snapshot& s : app->log) {
        up = up || s.mz == 1;
        downward = downward || s.mz == -1;
    }
    EXPECT_TRUE(up);
    EXPECT_TRUE(downward);

    EXPECT_EQ(app->closes, 1);
    EXPECT_FALSE(closeFlagAfterClose);
    EXPECT_EQ(closeHits, 1);
    EXPECT_FALSE(closeDown);
}

TEST_F(WindowHost, ResizingCallsOnResizeOnceBeforeTheNextUpdateOrRender) {
    app->steps = {
        waitUpdates(3),
        act([] { glfwSetWindowSize(HostGlfwGame::_glfwGame->window, 800, 600); }),
        [](ScriptApp&) { return bb_app_DeviceWidth() == 800; },
        waitUpdates(3),
    };
    run();
    // The new size takes effect some time after the request, so the script waits for the device
    // width before it ends. The log then has to start with the resize and go on with an update or
    // a render. A second resize in a row would show as calls[1], a later one in the count below.
    ASSERT_GE(app->calls.size(), 2u);
    EXPECT_EQ(app->calls[0], "resize");
    EXPECT_NE(app->calls[1], "resize");
    int resizes = 0;
    for (const std::string& c : app->calls) resizes += c == "resize";
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(bb_app_DeviceHeight(), 600);
    EXPECT_EQ(HostGlfwGame::_glfwGame->GetDeviceWindowWidth(), 800);
    EXPECT_EQ(bb_app_FramebufferWidth(), 800);
}

TEST_F(WindowHost, ReCreatingTheWindowReleasesHeldKeys) {
    int32_t seqBefore = 0;
    bool downAfter = true;
    app->steps = {
        waitUpdates(3),
        act([] { vt_test::PointAt(50, 50); }),
        act([] {
            vt_test::Xdotool({"keydown", "a"});
        }),
        until([](const Snapshot& s) { return s.down[65]; }),
        act([&] {
            // Read inside the step, because the first window has already moved the sequence since
            // the test began.
            seqBefore = glfwGraphicsSeq;
            auto mode = c_DesktopScreenMode::m_new2(640, 480, false, 0, 60, false, nullptr, {});
            EXPECT_TRUE(bb_screen_InitWindow(mode, true, false));
            // Asked right after the call, while a is still physically held. The key was pressed in
            // the window that is now gone, so waiting for its release there would leave it down.
            downAfter = bb_input_KeyDown(65);
        }),
        act([] {
            // xdotool leaves the key pressed on the display itself, where it would carry over into
            // later tests.
            vt_test::Xdotool({"keyup", "a"});
        }),
        waitUpdates(3),
    };
    run();
    EXPECT_FALSE(downAfter);
    EXPECT_EQ(glfwGraphicsSeq, seqBefore + 1);
    EXPECT_EQ(bb_app_DeviceWidth(), 640);
    EXPECT_EQ(bb_app_DeviceHeight(), 480);
    ASSERT_TRUE(bb_screen_CurrentWindowMode);
    EXPECT_EQ(bb_screen_CurrentWindowMode->m_width, 640);
    // The size change came from the caller, not through p_OnResize.
    for (const std::string& c : app->calls) EXPECT_NE(c, "resize");
}

TEST(WindowHostClock, MillisecondsWrapAroundIn32BitsAfterTwentyFiveDays) {
    glfwSetErrorCallback(onGlfwError);
    ASSERT_TRUE(vt_test::StartWindowing()) << "these tests need a display";
    {
        // The inner block ends the host's life before glfwTerminate.
        HostMardovanGame host;
        // 2^31 is 2147483648. This time is 2147483000 ms, still 648 below it. One second later it
        // is 2147484000 ms, which wraps to -2147483296 as a signed 32-bit number. Subtracting the
        // two as unsigned numbers gives 1000 again.
        glfwSetTime(2147483.0);  // just below 2^31 milliseconds
        const int32_t before = host.Millisecs();
        glfwSetTime(2147484.0);  // just past it
        const int32_t after = host.Millisecs();
        EXPECT_GT(before, 2147482000);
        EXPECT_LT(after, -2147482000);
        // The frame clock's difference across the wrap is still one second.
        EXPECT_NEAR(static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before)), 1000, 50);
    }
    glfwTerminate();
}

// The samples a window asks for: four unless the environment names a whole
// number from 0 to 16; anything else leaves the four a player's game has.
TEST(HostSamplesSetting, IsFourUnlessAWholeNumberUpToSixteenIsGiven) {
    struct Case {
        const char* setting;
        int32_t samples;
    };
    // The number has to be written plainly: a leading zero, a sign, a space or a trailing letter
    // gives four, although "0" by itself is valid. The last setting does not fit in 32 bits and
    // must give four too, not some wrapped number.
    for (const Case& c : {Case{nullptr, 4}, Case{"", 4}, Case{"0", 0}, Case{"8", 8}, Case{"16", 16}, Case{"17", 4},
                          Case{"016", 4}, Case{"-1", 4}, Case{"2x", 4}, Case{" 2", 4}, Case{"99999999999", 4}}) {
        EXPECT_EQ(HostWindowSamples(c.setting), c.samples) << (c.setting ? c.setting : "(not set)");
    }
}

// The window tests run their windows without multisampling; a window made
// with the environment's setting taken away has the player's four samples.
TEST(WindowHostSamples, TheWindowHasFourSamplesUnlessTheEnvironmentAsksForNone) {
    glfwSetErrorCallback(onGlfwError);
    ASSERT_TRUE(vt_test::StartWindowing()) << "these tests need a display";
    const char* given = std::getenv("VT_GL_SAMPLES");
    // Copied, because changing the environment may overwrite or free the text that getenv points
    // to. Later on the pointer is used only to tell an unset variable from an empty one.
    const std::string kept = given ? given : "";
    for (const char* setting : {static_cast<const char*>(nullptr), "0"}) {
        if (setting) setenv("VT_GL_SAMPLES", setting, 1);
        else unsetenv("VT_GL_SAMPLES");
        // Made anew in each round, after the environment has been changed, and destroyed at the
        // end of the round, so the last host is gone before glfwTerminate.
        HostMardovanGame host;
        host.SetDeviceWindow(200, 150, kHostWindowFirst);
        GLint samples = -1;
        // Asks the current context what the window really got. If the query fails, the -1 stays
        // and the check below fails.
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, setting ? 0 : kHostWindowSamples) << (setting ? setting : "(not set)");
    }
    if (given) setenv("VT_GL_SAMPLES", kept.c_str(), 1);
    else unsetenv("VT_GL_SAMPLES");
    glfwTerminate();
}

// The executable's own application object, in a child so that closing the
// window can end the process.
class MinimalProbe : public HostMinimalApp {
    int updates = 0;
    bool typed = false;

public:
    void p_OnUpdate() override {
        // The base class runs first, since its log lines are what the test looks for in the
        // child's output.
        HostMinimalApp::p_OnUpdate();
        ++updates;
        if (updates == 3) {
            hostPrint("rate " + std::to_string(bb_app_UpdateRate()));
            vt_test::PointAt(30, 40);
            vt_test::Xdotool({"key", "x"});
            typed = true;
        } else if (typed && updates > 60) {
            // The close request as the window system delivers it.
            GLFWwindow* w = HostGlfwGame::_glfwGame->window;
            GLFWwindowclosefun onClose = glfwSetWindowCloseCallback(w, nullptr);
            glfwSetWindowCloseCallback(w, onClose);
            onClose(w);
        }
    }
};

// Only makes the application. The loop starts after this has returned to hostStartup.
int probeMain() {
    bb_New<MinimalProbe>()->m_new();
    return 0;
}

TEST(WindowMinimalApp, LogsInputAndEndsWhenTheWindowCloses) {
    ChildResult r = runChild([] { hostStartup(0, nullptr, probeMain); });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Vellamar Tesk: window 1024x768\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rate 60\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mouse 30.0 40.0\n"), std::string::npos) << r.out;
    // The same key press is logged twice, as key code 88, which is the capital X, and as character
    // 120, the small x.
    EXPECT_NE(r.out.find("key hit 88\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("char 120 'x'\n"), std::string::npos) << r.out;
}

}  // namespace
