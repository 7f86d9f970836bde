// Screen-mode records, their generic position vector, and new windows made
// from a mode.
#include <gtest/gtest.h>

#include "core/abstractvector.h"
#include "engine/screen.h"
#include "fakehost.h"
#include "tests/support/param_names.h"

namespace {

using IntVec = c_Vector2D<c_IntObject>;
using Utils = c_GenericUtilities<c_IntObject>;

// A vector may hold null elements. Cloning has to carry each null over as null, neither following
// it nor putting a fresh object in its place, and the last check shows that the clone is an object
// of its own.
TEST(GenericVectors, CloneOfNullElementsHasTwoNullElements) {
    auto v = IntVec::m_new6(nullptr, nullptr, 2);
    auto c = v->p_Clone();
    ASSERT_EQ(c->p_Size(), 2);
    EXPECT_EQ(c->p_Data()[0], nullptr);
    EXPECT_EQ(c->p_Data()[1], nullptr);
    EXPECT_NE(c, v);
}

// The clone is shallow. Both vectors refer to the same c_IntObject elements, so only replacing a
// slot keeps them apart: after slot 0 of the clone is set to a new 9, v still has x there.
TEST(GenericVectors, CloneSharesElementsButNotStorage) {
    auto x = c_IntObject::m_new(3), y = c_IntObject::m_new(4);
    auto v = IntVec::m_new6(x, y, 2);
    auto c = v->p_Clone();
    EXPECT_EQ(c->p_X(), x);
    EXPECT_EQ(c->p_Y(), y);
    c->p_SetData(0, c_IntObject::m_new(9));
    EXPECT_EQ(v->p_X(), x);
    EXPECT_EQ(c->p_X()->m_value, 9);
    // Outside the storage nothing changes.
    c->p_SetData(2, x);
    c->p_SetData(-1, x);
    EXPECT_EQ(c->p_Size(), 2);
}

// ss and se bound the source, ds and de the destination. An end is exclusive, so 1 to 1 is empty,
// and -1 stands for the end of the array. An empty range gives an empty result, not a copy of dst.
// With resize the result grows to fit: two elements copied to position 2 make four, the first two
// staying null.
TEST(GenericVectors, CopyArrayRanges) {
    auto a = c_IntObject::m_new(1), b = c_IntObject::m_new(2), c = c_IntObject::m_new(3);
    std::vector<Ref<c_IntObject>> src{a, b, c};
    std::vector<Ref<c_IntObject>> dst(2);
    struct Case {
        const char* name;
        int32_t ss, ds, se, de;
        bool resize;
        std::vector<Ref<c_IntObject>> want;
    };
    const Case cases[] = {
        {"empty_source_range", 1, 0, 1, -1, false, {}},
        {"empty_destination_range", 0, 2, -1, -1, false, {}},
        {"only_what_fits", 0, 0, -1, -1, false, {a, b}},
        {"resized_to_take_all", 0, 0, -1, -1, true, {a, b, c}},
        {"offset_destination", 2, 1, -1, -1, false, {nullptr, c}},
        {"resize_from_the_end", 1, 2, -1, -1, true, {nullptr, nullptr, b, c}},
    };
    // Every case uses the same dst, so the table also relies on m_CopyArray returning a new vector
    // and leaving dst alone: offset_destination still expects a null in slot 0 after
    // only_what_fits has put a there.
    for (const Case& k : cases)
        EXPECT_EQ(Utils::m_CopyArray(src, dst, k.ss, k.ds, k.se, k.de, k.resize), k.want) << k.name;
}

TEST(ScreenModes, DefaultsAndConstruction) {
    auto m = c_DesktopScreenMode::m_new();
    EXPECT_EQ(m->m_refreshRate, 60);
    ASSERT_TRUE(m->m_position);
    EXPECT_EQ(m->m_position->p_Size(), 2);
    EXPECT_EQ(m->m_windowFlags, 0);

    // The two position objects become x and y of a position vector, and a null one is kept as
    // null.
    auto p = c_DesktopScreenMode::m_new3(800, 600, true, 4, 75, true, c_IntObject::m_new(10), nullptr, {1, 2});
    EXPECT_EQ(p->m_position->p_X()->m_value, 10);
    EXPECT_EQ(p->m_position->p_Y(), nullptr);
    EXPECT_EQ(p->m_extra, (std::vector<int32_t>{1, 2}));
}

TEST(ScreenModes, CloneCopiesEverythingButTheWindowFlags) {
    auto m =
        c_DesktopScreenMode::m_new3(800, 600, true, 4, 75, true, c_IntObject::m_new(10), c_IntObject::m_new(20), {7});
    m->m_windowFlags = 22;
    auto c = m->p_Clone();
    EXPECT_EQ(c->m_width, 800);
    EXPECT_EQ(c->m_height, 600);
    EXPECT_TRUE(c->m_fullscreen);
    EXPECT_EQ(c->m_antialias, 4);
    EXPECT_EQ(c->m_refreshRate, 75);
    EXPECT_TRUE(c->m_option);
    EXPECT_EQ(c->m_extra, std::vector<int32_t>{7});
    EXPECT_EQ(c->m_windowFlags, 0);
    // The position vector is cloned along with the mode, but its elements stay shared.
    EXPECT_NE(c->m_position, m->m_position);
    EXPECT_EQ(c->m_position->p_X(), m->m_position->p_X());
}

struct InitCase {
    const char* name;
    int32_t width, height;
    bool fullscreen;
    // Zero lets InitWindow choose the flags from the mode, unless keepFlags is set, which passes
    // even the zero on. A nonzero value is used as it stands.
    int32_t windowFlags;
    bool keepFlags;
    int32_t wantWidth, wantHeight, wantFlags;
};

// Printed in failure messages and test listings.
inline void PrintTo(const InitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.name) << ", " << ::testing::PrintToString(c.width) << ", "
        << ::testing::PrintToString(c.height) << ", " << ::testing::PrintToString(c.fullscreen) << ", "
        << ::testing::PrintToString(c.windowFlags);
}

class ScreenInitWindow : public ::testing::TestWithParam<InitCase> {};

TEST_P(ScreenInitWindow, MakesTheWindowTheModeAsksFor) {
    const InitCase& c = GetParam();
    // Resetting at the start matters as well as at the end, because a failed ASSERT returns before
    // the last line and would leave its globals to the next test.
    FrameworkFixtureReset::reset();
    FakeHost host;
    host.desktop = {1920, 1080, 0, 0, 0};
    auto mode = c_DesktopScreenMode::m_new2(c.width, c.height, c.fullscreen, 0, 60, false, nullptr, {});
    mode->m_windowFlags = c.windowFlags;
    ASSERT_TRUE(bb_screen_InitWindow(mode, true, c.keepFlags));
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows[0].width, c.wantWidth);
    EXPECT_EQ(host.windows[0].height, c.wantHeight);
    EXPECT_EQ(host.windows[0].flags, c.wantFlags);
    // The sizes are validated without a resize call.
    EXPECT_EQ(bb_app_DeviceWidth(), c.wantWidth);
    ASSERT_TRUE(bb_screen_CurrentWindowMode);
    // The current mode is a copy that holds the request, not the outcome: its flags are 0 even
    // when the mode had 22, and the desktop case keeps the width -1 although its window is 1920
    // wide.
    EXPECT_NE(bb_screen_CurrentWindowMode, mode);
    EXPECT_EQ(bb_screen_CurrentWindowMode->m_windowFlags, 0);
    EXPECT_EQ(bb_screen_CurrentWindowMode->m_width, c.width);
    FrameworkFixtureReset::reset();
}

// The chosen flags are 6 for a window and 7 for full screen. The desktop case gets 7 although its
// fullscreen field is false, and its height of 720 is ignored.
INSTANTIATE_TEST_SUITE_P(Modes, ScreenInitWindow,
                         ::testing::Values(InitCase{"windowed", 1280, 720, false, 0, false, 1280, 720, 6},
                                           InitCase{"fullscreen", 1280, 720, true, 0, false, 1280, 720, 7},
                                           // A negative size is the desktop, full screen.
                                           InitCase{"desktop", -1, 720, false, 0, false, 1920, 1080, 7},
                                           InitCase{"own_flags", 800, 600, false, 22, false, 800, 600, 22},
                                           InitCase{"kept_flags", 800, 600, true, 0, true, 800, 600, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenInitWindowDesktop, WithoutAMonitorModeTheDesktopSizeIsTheStartWindows) {
    FrameworkFixtureReset::reset();
    FakeHost host;
    host.desktop = {};  // no primary monitor
    host.devWidth = host.fbWidth = 1024;
    host.devHeight = host.fbHeight = 768;
    // The start window's 1024 by 768 is picked up first. The enumeration then finds no monitor
    // mode, and the size of -1 below resolves to the start window's.
    bb_app_ValidateDeviceWindow(false);
    bb_app_EnumDisplayModes();
    auto mode = c_DesktopScreenMode::m_new2(-1, -1, false, 0, 60, false, nullptr, {});
    ASSERT_TRUE(bb_screen_InitWindow(mode, true, false));
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows[0].width, 1024);
    EXPECT_EQ(host.windows[0].height, 768);
    EXPECT_EQ(host.windows[0].flags, 7);
    FrameworkFixtureReset::reset();
}

TEST(ScreenInitWindowGate, OnlyForcedCallsMakeWindows) {
    FrameworkFixtureReset::reset();
    FakeHost host;
    // This already reads true straight after a reset. An unforced call then returns false and
    // leaves no trace, neither a window nor a current mode.
    EXPECT_TRUE(bb_screen_WindowCreated);
    EXPECT_FALSE(
        bb_screen_InitWindow(c_DesktopScreenMode::m_new2(800, 600, false, 0, 60, false, nullptr, {}), false, false));
    EXPECT_TRUE(host.windows.empty());
    EXPECT_FALSE(bb_screen_CurrentWindowMode);
    FrameworkFixtureReset::reset();
}

}  // namespace
