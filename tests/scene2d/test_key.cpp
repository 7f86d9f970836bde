/*
 * Checks how key presses reach their readers: by key code with a focus owner, and by key name
 * without one. Key events go into a fresh input device, c_Key reads hits and held state from it,
 * and p_EndUpdate closes an update. Hits last for one update while a held key carries over, so the
 * tests read before they end the update.
 */
#include "scene2d/key.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/input.h"

namespace {

// Gives each test its own device and key service, both of which are globals that other tests may
// share.
class KeyTest : public testing::Test {
protected:
    void SetUp() override {
        savedDevice_ = bb_input_device;
        savedKey_ = c_Key::m_main;
        bb_input_device = bb_New<c_InputDevice>();
        // The focus lives in the object made here, so each test starts with the focus empty.
        c_Key::m_Make();
        c_StringKey::m_Init();
    }
    void TearDown() override {
        bb_input_device = savedDevice_;
        c_Key::m_main = savedKey_;
    }
    // Goes through the event entry instead of writing the device's arrays, so the order of presses
    // and releases within an update counts.
    void down(int32_t code) { bb_input_device->p_KeyEvent(kHostEventKeyDown, code); }
    void up(int32_t code) { bb_input_device->p_KeyEvent(kHostEventKeyUp, code); }

    Ref<c_InputDevice> savedDevice_;
    Ref<c_Key> savedKey_;
};

}  // namespace

TEST_F(KeyTest, FocusDecidesWhoSeesKeys) {
    // Two presses with a release between them make two hits, and the key ends held, hence 2 and 1
    // in the table.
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
    // An empty focus lets any owner read the keys, while a set focus admits the same name alone.
    // An empty owner is shut out as well once "search" has the focus.
    for (auto& c : cases) {
        c_Key::m_FocusOn(c.focus);
        EXPECT_EQ(c_Key::m_IsFocusedOn(c.owner), c.hit != 0) << c.focus << "/" << c.owner;
        EXPECT_EQ(c_Key::m_Hit(13, c.owner), c.hit) << c.focus << "/" << c.owner;
        EXPECT_EQ(c_Key::m_Down(13, c.owner), c.held) << c.focus << "/" << c.owner;
    }
    c_Key::m_ClearFocus();
    EXPECT_EQ(c_Key::m_main->m_focus, "");
    EXPECT_EQ(c_Key::m_Hit(13, ""), 2);
    // Ending the update drops the hits but not the held state, as 13 was never released.
    bb_input_device->p_EndUpdate();
    EXPECT_EQ(c_Key::m_Hit(13, ""), 0);
    EXPECT_EQ(c_Key::m_Down(13, ""), 1);
}

// Ctrl+Q as the keyboard delivers it, written one update to a string: "C"
// and "Q" are the keys, "+" down and "-" up, in the order they arrive. The
// shortcut acts in an update where Q was hit with Ctrl held; it counts as a
// chord when Ctrl was down as Q went down, however soon either came up.
TEST_F(KeyTest, CtrlReadsHeldForAKeyPressedWhileItWasDown) {
    constexpr int32_t kCtrl = kKeyControl, kQ = 'Q';
    struct Case {
        const char* name;
        std::vector<std::string> updates;
        int acts;
    } cases[] = {
        {"all in one update", {"C+ Q+ Q- C-"}, 1},
        {"ctrl let go before q in one update", {"C+ Q+ C- Q-"}, 1},
        {"down in one update, up in the next", {"C+ Q+", "Q- C-"}, 1},
        {"ctrl held from the update before", {"C+", "Q+ Q- C-"}, 1},
        {"held over updates", {"C+ Q+", "", "", "Q- C-"}, 1},
        {"q before ctrl in one update", {"Q+ Q- C+ C-"}, 0},
        {"ctrl let go before q went down", {"C+ C- Q+ Q-"}, 0},
        {"ctrl held, let go before q in the next update", {"C+", "C- Q+ Q-"}, 0},
    };
    for (const Case& c : cases) {
        // Forgets the keys of the case before, so its hits can't count here.
        bb_input_device->p_Reset();
        int acts = 0, hits = 0;
        for (const std::string& update : c.updates) {
            std::istringstream events(update);
            for (std::string e; events >> e;) {
                const int32_t code = e[0] == 'C' ? kCtrl : kQ;
                if (e[1] == '+') down(code);
                else up(code);
            }
            // Read before p_EndUpdate, which would clear the hits. In "C+ Q+ C- Q-" both keys are
            // already up at this point, yet Ctrl must still read as held because it was down when
            // Q went down.
            hits += c_Key::m_Hit(kQ, "");
            if (c_Key::m_Down(kCtrl, "") && c_Key::m_Hit(kQ, "") > 0) ++acts;
            bb_input_device->p_EndUpdate();
        }
        EXPECT_EQ(acts, c.acts) << c.name;
        // Holds for the cases without a chord too: the order of Ctrl and Q changes what Ctrl
        // reads, not whether Q counts.
        EXPECT_EQ(hits, 1) << c.name << ": q is hit once";
        // The update after reads Ctrl as it is: up.
        EXPECT_EQ(c_Key::m_Down(kCtrl, ""), 0) << c.name;
    }
}

TEST_F(KeyTest, CodesOutsideTheTableReadAsZero) {
    // 512 is the first code past the end; 511, pressed below, is the last that works.
    for (int32_t code : {0, -1, 512, 100000}) {
        EXPECT_EQ(c_Key::m_Hit(code, ""), 0) << code;
        EXPECT_EQ(c_Key::m_Down(code, ""), 0) << code;
    }
    down(511);
    EXPECT_EQ(c_Key::m_Down(511, ""), 1);
}

TEST_F(KeyTest, KeyNameTable) {
    ASSERT_TRUE(c_StringKey::m_map);
    // 26 letters, ten digits and four arrows add up to 40. Letters map to their upper-case
    // character code, so "a" is 65.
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
    // With the focus on "field", c_Key would answer 0 to another owner; the lookup by name has to
    // ignore that.
    c_Key::m_FocusOn("field");
    EXPECT_FALSE(c_StringKey::m_Down("U"));
    down(85);
    EXPECT_TRUE(c_StringKey::m_Down("U"));
    EXPECT_TRUE(c_StringKey::m_Down("u"));
    down(38);
    EXPECT_TRUE(c_StringKey::m_Down("Up"));
    testing::internal::CaptureStdout();
    // An unknown name reads as not pressed and is logged in lower case, the form used for the
    // lookup.
    EXPECT_FALSE(c_StringKey::m_Down("Space"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "tried to get key for invalid string (space)\n");
}

TEST_F(KeyTest, ServicesBeforeStartUpAreHarmless) {
    // With no key service, any owner counts as focused and clearing does nothing, but m_FocusOn
    // has to create the service to store the name.
    c_Key::m_main = nullptr;
    EXPECT_TRUE(c_Key::m_IsFocusedOn("anyone"));
    c_Key::m_ClearFocus();
    c_Key::m_FocusOn("x");
    EXPECT_EQ(c_Key::m_main->m_focus, "x");
}
