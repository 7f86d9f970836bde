// The application framework against a host without a window: start of the
// game, the order of resize, update and render, input hand-over, closing,
// and the single-application rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "core/fatal.h"
#include "engine/app.h"
#include "fakehost.h"
#include "tests/support/param_names.h"
#include "tests/support/runtime_error.h"

namespace {

// Logs the order in which the framework calls the application. No override calls its base method,
// which matters for p_OnClose: the base application ends the process on the close key, while this
// one lets the test go on and inspect the log.
class RecordingApp : public c_App {
public:
    std::vector<std::string> calls;
    // Stays -1 until p_OnCreate runs, so a size that was never set can't pass for a real one.
    int32_t createWidth = -1, createHeight = -1;
    std::vector<int32_t> hitsSeen;  // hit count of key 65 per update
    std::vector<bool> downSeen;     // key 65 down per update
    std::vector<std::string> charsSeen;

    void p_OnResize() override { calls.push_back("resize"); }
    void p_OnCreate() override {
        calls.push_back("create");
        createWidth = bb_app_DeviceWidth();
        createHeight = bb_app_DeviceHeight();
    }
    void p_OnUpdate() override {
        calls.push_back("update");
        hitsSeen.push_back(bb_input_KeyHit(65));
        downSeen.push_back(bb_input_KeyDown(65));
        std::string chars;
        // Zero means the queue is empty. Draining it completely in each update gives one string
        // per update, so characters left over from an earlier pass would show up in the next
        // entry.
        for (int32_t c = bb_input_GetChar(); c != 0; c = bb_input_GetChar()) chars += static_cast<char>(c);
        charsSeen.push_back(chars);
    }
    void p_OnRender() override { calls.push_back("render"); }
    void p_OnClose() override { calls.push_back("close"); }
    void p_OnSuspend() override { calls.push_back("suspend"); }
    void p_OnResume() override { calls.push_back("resume"); }
};

// Starts each test with a running game whose log already holds "create", so the expected lists
// begin with that entry. The framework state is global and a second application is fatal, which is
// why it is reset both before and after each test.
class AppTest : public ::testing::Test {
protected:
    FakeHost host;
    Ref<RecordingApp> app;

    void SetUp() override {
        FrameworkFixtureReset::reset();
        // The sizes must be set before StartGame, because p_OnCreate reads them. Device and
        // framebuffer start out equal, one pixel per screen unit.
        host.devWidth = host.fbWidth = 1024;
        host.devHeight = host.fbHeight = 768;
        app = bb_New<RecordingApp>();
        app->m_new();
        host.StartGame();
    }
    void TearDown() override { FrameworkFixtureReset::reset(); }
};

TEST_F(AppTest, StartGameKnowsTheSizesBeforeOnCreateWithoutAResize) {
    EXPECT_EQ(app->calls, std::vector<std::string>{"create"});
    EXPECT_EQ(app->createWidth, 1024);
    EXPECT_EQ(app->createHeight, 768);
    ASSERT_TRUE(bb_input_device);
    EXPECT_EQ(bb_app__delegate->m_input, bb_input_device);
}

TEST_F(AppTest, AResizeCallsOnResizeOnceBeforeWhateverComesNext) {
    // Only the host's fields change here; no resize event is sent. The next RenderGame notices the
    // difference and calls p_OnResize before p_OnRender, and the update and render after it find
    // nothing new. Had UpdateGame come first, "resize" would be expected ahead of "update".
    host.devWidth = 800;
    host.fbWidth = 1600;  // two pixels per screen unit
    host.RenderGame();
    host.UpdateGame();
    host.RenderGame();
    EXPECT_EQ(app->calls, (std::vector<std::string>{"create", "resize", "render", "update", "render"}));
    EXPECT_EQ(bb_app_DeviceWidth(), 800);
    EXPECT_EQ(bb_app_FramebufferWidth(), 1600);
}

TEST_F(AppTest, InputOfAPassReachesTheFirstUpdateOnly) {
    // Pressed and released within one event poll, plus two typed characters.
    host.KeyEvent(kHostEventKeyDown, 65);
    host.KeyEvent(kHostEventKeyChar, 'a');
    host.KeyEvent(kHostEventKeyUp, 65);
    host.KeyEvent(kHostEventKeyChar, 'b');
    host.UpdateGame();
    host.UpdateGame();
    // A hit is kept until an update has seen it, while the down state follows the latest event.
    // The key is already up when the first update runs, so that update records one hit but not
    // down, and the second records no hit and an empty string.
    EXPECT_EQ(app->hitsSeen, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(app->downSeen, (std::vector<bool>{false, false}));
    EXPECT_EQ(app->charsSeen, (std::vector<std::string>{"ab", ""}));
}

TEST_F(AppTest, HeldKeyStaysDownAcrossUpdatesWithOneHit) {
    host.KeyEvent(kHostEventKeyDown, 65);
    host.UpdateGame();
    // The key is already down, so this event adds no hit. Counting it would make the second entry
    // of hitsSeen 1 instead of 0.
    host.KeyEvent(kHostEventKeyDown, 65);  // a repeat
    host.UpdateGame();
    EXPECT_EQ(app->hitsSeen, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(app->downSeen, (std::vector<bool>{true, true}));
}

TEST_F(AppTest, CloseKeyDownCallsOnCloseOnce) {
    host.KeyEvent(kHostEventKeyDown, kHostKeyClose);
    host.KeyEvent(kHostEventKeyUp, kHostKeyClose);
    // "close" is logged without any UpdateGame, so the call comes straight from the key event, and
    // the release adds no second one. As no update has run, the hit is still there to be read
    // below.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"create", "close"}));
    EXPECT_EQ(bb_input_KeyHit(kHostKeyClose), 1);
    EXPECT_FALSE(bb_input_KeyDown(kHostKeyClose));
}

TEST_F(AppTest, GuardedCallsKeepToTheirPreconditions) {
    host.StartGame();   // only once
    host.ResumeGame();  // not suspended
    host.SuspendGame();
    host.SuspendGame();
    host.UpdateGame();  // not while suspended
    host.RenderGame();  // also while suspended
    host.ResumeGame();
    host.UpdateGame();
    // The second StartGame, the early ResumeGame, the repeated SuspendGame and the update while
    // suspended leave no entry. Of the eight calls after the fixture's start, four are logged:
    // suspend, render, resume and update.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"create", "suspend", "render", "resume", "update"}));
}

TEST_F(AppTest, SetUpdateRateReachesTheHostSchedule) {
    // A value other than zero, so that the check below proves that setting the rate resets the
    // schedule.
    host.schedule.nextUpdate = 5;
    bb_app_SetUpdateRate(60);
    EXPECT_EQ(bb_app__updateRate, 60);
    EXPECT_EQ(host.UpdateRate(), 60);
    EXPECT_DOUBLE_EQ(host.schedule.updatePeriod, 1.0 / 60);
    EXPECT_EQ(host.schedule.nextUpdate, 0);
    bb_app_SetUpdateRate(0);  // keeps the period
    EXPECT_DOUBLE_EQ(host.schedule.updatePeriod, 1.0 / 60);
}

TEST(AppFramework, CallsBeforeStartGameAreIgnored) {
    FrameworkFixtureReset::reset();
    FakeHost host;
    auto app = bb_New<RecordingApp>();
    app->m_new();
    // An application exists but StartGame has not run, so there is no input device yet and even
    // the close key must not reach p_OnClose.
    host.RenderGame();
    host.UpdateGame();
    host.KeyEvent(kHostEventKeyDown, kHostKeyClose);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_FALSE(bb_input_device);
    FrameworkFixtureReset::reset();
}

TEST(AppFramework, DisplayModesKeepOneEntryPerSizeAndTheDesktopMode) {
    FrameworkFixtureReset::reset();
    FakeHost host;
    // 800 by 600 comes twice, differing only in its third value, and must give one entry. 600 by
    // 800 has the same two numbers swapped and must remain separate. The entries keep the order of
    // first appearance: 800, 1024, 600.
    host.modes = {{800, 600, 16, 0, 0}, {1024, 768, 0, 0, 0}, {800, 600, 32, 0, 0}, {600, 800, 0, 0, 0}};
    host.desktop = {1920, 1080, 0, 0, 0};
    bb_app_EnumDisplayModes();
    ASSERT_EQ(bb_app__displayModes.size(), 3u);
    EXPECT_EQ(bb_app__displayModes[0]->p_Width(), 800);
    EXPECT_EQ(bb_app__displayModes[1]->p_Width(), 1024);
    EXPECT_EQ(bb_app__displayModes[2]->p_Width(), 600);
    EXPECT_EQ(bb_app_DesktopMode()->p_Width(), 1920);

    // A host that reports no desktop mode gives the device size instead.
    host.desktop = {};
    host.devWidth = 640;
    host.devHeight = 480;
    // The host's size has just changed, so the device window is validated before the modes are
    // listed again; the desktop mode is then expected to be 640 by 480.
    bb_app_ValidateDeviceWindow(false);
    bb_app_EnumDisplayModes();
    EXPECT_EQ(bb_app_DesktopMode()->p_Width(), 640);
    EXPECT_EQ(bb_app_DesktopMode()->p_Height(), 480);
    FrameworkFixtureReset::reset();
}

TEST(AppFramework, DeviceHooksRunBeforeOnCreate) {
    FrameworkFixtureReset::reset();
    // The hooks capture nothing and a local class can't use the test's automatic variables, so all
    // three reach the list through this static pointer. It points to a local vector, so the hooks
    // must not run once the test has returned.
    static std::vector<std::string>* order;
    std::vector<std::string> seen;
    order = &seen;
    bb_app_deviceHooks.createGraphics = [] {
        order->push_back("graphics");
        // An empty reference is enough here: StartGame still goes on to the audio hook and
        // p_OnCreate.
        return Ref<HostGraphics>();
    };
    bb_app_deviceHooks.createAudio = [] {
        order->push_back("audio");
        return Ref<HostAudio>();
    };
    class App : public c_App {
        void p_OnCreate() override { order->push_back("create"); }
    };
    FakeHost host;
    bb_New<App>()->m_new();
    host.StartGame();
    EXPECT_EQ(seen, (std::vector<std::string>{"graphics", "audio", "create"}));
    FrameworkFixtureReset::reset();
}

TEST(AppFramework, GetDateFillsUpToSevenEntries) {
    FrameworkFixtureReset::reset();
    FakeHost host;
    std::vector<int32_t> d = bb_app_GetDate2();
    ASSERT_EQ(d.size(), 7u);
    EXPECT_GE(d[0], 2000);
    EXPECT_TRUE(d[1] >= 1 && d[1] <= 12);
    EXPECT_TRUE(d[2] >= 1 && d[2] <= 31);
    EXPECT_EQ(d[6], 0);
    // The vector's size limits what is written: two entries receive only the first two values, and
    // an empty one stays empty. The -1 shows that entry 0 was really filled in.
    std::vector<int32_t> two(2, -1);
    bb_app_GetDate(two);
    EXPECT_EQ(two[0], d[0]);
    std::vector<int32_t> none;
    bb_app_GetDate(none);
    EXPECT_TRUE(none.empty());
    FrameworkFixtureReset::reset();
}

// Ends of the process, each in a child.

TEST(AppFrameworkEnd, SecondApplicationIsFatal) {
    // The second m_new ends the process, so it runs in a child to keep the test runner alive. The
    // output must match the report exactly.
    ChildResult r = runChild([] {
        FrameworkFixtureReset::reset();
        FakeHost host;
        bb_New<c_App>()->m_new();
        bb_New<c_App>()->m_new();
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, vt_test::RuntimeErrorReport("App has already been created"));
}

// One key that ends the base application; the name becomes the suffix of the generated test.
struct EndCase {
    const char* name;
    int32_t key;
};

// Printed in failure messages and test listings.
inline void PrintTo(const EndCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.name) << ", " << ::testing::PrintToString(c.key);
}

class AppFrameworkBaseEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(AppFrameworkBaseEnds, BaseApplicationEndsTheProgramWithStatusZero) {
    int32_t key = GetParam().key;
    ChildResult r = runChild([key] {
        FrameworkFixtureReset::reset();
        FakeHost host;
        bb_New<c_App>()->m_new();
        host.StartGame();
        host.KeyEvent(kHostEventKeyDown, key);
        // Reached only if KeyEvent returns. The expected output is empty, so this text would
        // reveal a process that outlived the key and then exited with status 0 anyway.
        hostPrint("still running");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Keys, AppFrameworkBaseEnds,
                         ::testing::Values(EndCase{"close", kHostKeyClose}, EndCase{"back", kHostKeyBack}),
                         [](const auto& info) { return std::string(info.param.name); });

// Throws from p_OnRender, so StartGame succeeds and the first RenderGame raises the exception.
// Boom derives from c_ThrowableObject, which makes it a game exception rather than an arbitrary
// C++ one.
class ThrowingApp : public c_App {
public:
    struct Boom : c_ThrowableObject {};
    void p_OnRender() override { throw Boom(); }
};

TEST(AppFrameworkEnd, GameExceptionFromRenderEndsWithTheUncaughtReport) {
    ChildResult r = runChild([] {
        FrameworkFixtureReset::reset();
        FakeHost host;
        bb_New<ThrowingApp>()->m_new();
        host.StartGame();
        host.RenderGame();
        hostPrint("still running");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    // An exact match also proves that the print after RenderGame was not reached, as its text
    // would be added to the report.
    EXPECT_EQ(r.out, vt_test::RuntimeErrorReport("Uncaught Mardovan Exception"));
}

}  // namespace
