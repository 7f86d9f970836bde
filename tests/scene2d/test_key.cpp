#include "scene2d/key.h"

#include <gtest/gtest.h>

#include "engine/host.h"
#include "engine/input.h"

namespace {

class KeyTest : public testing::Test {
protected:
    void SetUp() override {
        savedDevice_ = bb_input_device;
        savedKey_ = c_Key::m_main;
        bb_input_device = bb_New<c_InputDevice>();
        c_Key::m_Make();
        c_StringKey::m_Init();
    }
    void TearDown() override {
        bb_input_device = savedDevice_;
        c_Key::m_main = savedKey_;
    }
    void down(int32_t code) { bb_input_device->p_KeyEvent(kHostEventKeyDown, code); }
    void up(int32_t code) { bb_input_device->p_KeyEvent(kHostEventKeyUp, code); }

    Ref<c_InputDevice> savedDevice_;
    Ref<c_Key> savedKey_;
};

}  // namespace

TEST_F(KeyTest, FocusDecidesWhoSeesKeys) {
    down(13);
    up(13);
    down(13);
    struct Case {
        const char* focus;
        const char* owner;
        int32_t hit;
        int32_t held;
    } cases[] = {
        {"", "", 2, 1},
        {"", "search", 2, 1},
        {"search", "", 0, 0},
        {"search", "search", 2, 1},
        {"search", "Search", 0, 0},  // exact, case-sensitive
    };
    for (auto& c : cases) {
        c_Key::m_FocusOn(c.focus);
        EXPECT_EQ(c_Key::m_IsFocusedOn(c.owner), c.hit != 0) << c.focus << "/" << c.owner;
        EXPECT_EQ(c_Key::m_Hit(13, c.owner), c.hit) << c.focus << "/" << c.owner;
        EXPECT_EQ(c_Key::m_Down(13, c.owner), c.held) << c.focus << "/" << c.owner;
    }
    c_Key::m_ClearFocus();
    EXPECT_EQ(c_Key::m_main->m_focus, "");
    EXPECT_EQ(c_Key::m_Hit(13, ""), 2);
    bb_input_device->p_EndUpdate();
    EXPECT_EQ(c_Key::m_Hit(13, ""), 0);
    EXPECT_EQ(c_Key::m_Down(13, ""), 1);
}

TEST_F(KeyTest, CodesOutsideTheTableReadAsZero) {
    for (int32_t code : {0, -1, 512, 100000}) {
        EXPECT_EQ(c_Key::m_Hit(code, ""), 0) << code;
        EXPECT_EQ(c_Key::m_Down(code, ""), 0) << code;
    }
    down(511);
    EXPECT_EQ(c_Key::m_Down(511, ""), 1);
}

TEST_F(KeyTest, KeyNameTable) {
    ASSERT_TRUE(c_StringKey::m_map);
    EXPECT_EQ(c_StringKey::m_map->size(), 40u);
    struct Case {
        const char* name;
        int32_t code;
    } cases[] = {
        {"a", 65}, {"u", 85},  {"z", 90},    {"0", 48},    {"1", 49},
        {"9", 57}, {"up", 38}, {"down", 40}, {"left", 37}, {"right", 39},
    };
    for (auto& c : cases) EXPECT_EQ(c_StringKey::m_map->at(c.name), c.code) << c.name;
}

TEST_F(KeyTest, StringKeyDownReadsTheNamedKeyWithoutFocus) {
    c_Key::m_FocusOn("field");
    EXPECT_FALSE(c_StringKey::m_Down("U"));
    down(85);
    EXPECT_TRUE(c_StringKey::m_Down("U"));
    EXPECT_TRUE(c_StringKey::m_Down("u"));
    down(38);
    EXPECT_TRUE(c_StringKey::m_Down("Up"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c_StringKey::m_Down("Space"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "tried to get key for invalid string (space)\n");
}

TEST_F(KeyTest, ServicesBeforeStartUpAreHarmless) {
    c_Key::m_main = nullptr;
    EXPECT_TRUE(c_Key::m_IsFocusedOn("anyone"));
    c_Key::m_ClearFocus();
    c_Key::m_FocusOn("x");
    EXPECT_EQ(c_Key::m_main->m_focus, "x");
}
