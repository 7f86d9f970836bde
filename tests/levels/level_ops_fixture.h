// A loaded level on the stand-in screen for the tests of the running level's
// commands: a 10 by 6 room with the marker "spot" at (125, 75), a frame
// clock driven by a fake millisecond clock, the stand-in voice lines, and a
// way to call one command as a script would.
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "level_fixture.h"
#include "levels/levelcommands.h"
#include "scene2d/timekeeper.h"
#include "tests/support/fake_clock.h"

namespace vt_test {

// A script value: a number or a text.
inline Ref<c_VMValue> Num(float x) { return c_VMValue::m_CreateFloat(x); }
inline Ref<c_VMValue> Str(const std::string& s) { return c_VMValue::m_CreateString(s); }

class LevelOpsTest : public LevelTest {
public:
    static constexpr int32_t kClockStart = 100000;
    std::shared_ptr<FakeLines> lines = std::make_shared<FakeLines>();

    void SetUp() override {
        LevelTest::SetUp();
        FakeClock::Install(kClockStart);
        c_TimeKeeper::m_Init(60);
        c_LevelHooks::m_lines = lines;
        screen->objective = c_LevelObjective::m_Create(nullptr);
    }
    void TearDown() override {
        c_LevelHooks::m_lines.reset();
        FakeClock::Uninstall();
        c_TimeKeeper::m_main.reset();
        LevelTest::TearDown();
    }

    // A loaded level in a folder of its own, with the entries given.
    Ref<c_Level> loaded(const std::string& initialize = "", const std::string& update = "",
                        const std::string& event = "") {
        const std::string folder = "ops" + std::to_string(++levels);
        writeRoom(folder + "/room", 10, 6, {{"spot", c_Vector2(125.0f, 75.0f)}});
        write(folder + "/level.mc", Script("", "level.load_room(\"room\");\n  " + initialize, update, event));
        Ref<c_Level> level = make(folder + "/level.mc");
        load(level);
        return level;
    }
    // One command as a script calls it; null when it gives nothing.
    static Ref<c_VMValue> call(const Ref<c_Level>& level, const std::string& name,
                               std::initializer_list<Ref<c_VMValue>> args = {}) {
        Ref<c_VMValue> result;
        c_LevelScriptOperation::m_VMCall(level->m_host.get(), nullptr, name, c_VMArgs(args), result);
        return result;
    }
    static float number(const Ref<c_VMValue>& v) { return v ? v->m_number : NAN; }
    static std::string text(const Ref<c_VMValue>& v) { return v ? v->m_text : "<null>"; }

    // One update of the game at ups updates per second: the frame clock
    // reads the fake clock, which moves by whole milliseconds as a real
    // clock does (16, 17, 17, ... at 60).
    void frame(int32_t ups) {
        ++frames;
        const int32_t next = static_cast<int32_t>(std::lround(static_cast<double>(frames) * 1000.0 / ups));
        FakeClock::now = kClockStart + next;
        c_TimeKeeper::m_main->m_framerate = ups;
        c_TimeKeeper::m_Update();
        lines->update(static_cast<int32_t>(c_TimeKeeper::m_main->m_delta));
    }
    int64_t frames = 0;
    int levels = 0;
};

}  // namespace vt_test
