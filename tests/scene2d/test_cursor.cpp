/*
 * Feeds made-up mouse and key events into an input device and checks what c_Cursor derives from
 * them: button flags, positions, scroll steps and the busy mark. Events change the device at once,
 * but the cursor sees them only at its next update, and ending the update then clears the device's
 * hit counts. Tests that look at the state between those two steps call them separately. The
 * device and the services are globals, so the fixture saves them and puts them back.
 */
#include "scene2d/cursor.h"

#include <gtest/gtest.h>

#include "engine/host.h"
#include "engine/input.h"
#include "scene2d/key.h"

namespace {

// A fresh input device and fresh services; each update() is one pass of the
// main loop: the events of the pass, the services' update, then the device
// forgets its hit counts and typed characters.
class CursorTest : public testing::Test {
protected:
    void SetUp() override {
        savedDevice_ = bb_input_device;
        savedCursor_ = c_Cursor::m_main;
        savedKey_ = c_Key::m_main;
        bb_input_device = bb_New<c_InputDevice>();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
    }
    void TearDown() override {
        bb_input_device = savedDevice_;
        c_Cursor::m_main = savedCursor_;
        c_Key::m_main = savedKey_;
    }

    // Button events carry the position of the last move(), so move first and press afterwards.
    void press(int32_t button) { bb_input_device->p_MouseEvent(kHostEventMouseDown, button, mx_, my_, 0); }
    void release(int32_t button) { bb_input_device->p_MouseEvent(kHostEventMouseUp, button, mx_, my_, 0); }
    void move(float x, float y) {
        mx_ = x;
        my_ = y;
        // Hands the device its own wheel value back, so a move does not count as scrolling.
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, bb_input_device->m_mouseZ);
    }
    // Down and up arrive within one pass, so the key counts as hit without being held.
    void key(int32_t code) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    void update() {
        c_Cursor::m_Update();
        bb_input_device->p_EndUpdate();
    }

    float mx_ = 0, my_ = 0;
    Ref<c_InputDevice> savedDevice_;
    Ref<c_Cursor> savedCursor_;
    Ref<c_Key> savedKey_;
};

struct Flags {
    bool down, hit, clicked, released;
};

// The label names the step in a failure message, as several checks in one test use the same
// comparison.
void expectFlags(const c_InputButton& b, Flags f, const char* what) {
    EXPECT_EQ(b.m_down, f.down) << what;
    EXPECT_EQ(b.m_hit, f.hit) << what;
    EXPECT_EQ(b.m_clicked, f.clicked) << what;
    EXPECT_EQ(b.m_released, f.released) << what;
}

}  // namespace

TEST(InputButton, UpdateRuleTable) {
    // The table follows three rules. Hit means down now but not before, released means the
    // reverse, and clicked means at least one hit was counted. So down 0 with 1 hit gives only
    // clicked, and a held button with 2 hits gives clicked but not hit.
    struct Case {
        bool before;
        int32_t down, hits;
        Flags after;
    } cases[] = {
        {false, 0, 0, {false, false, false, false}}, {false, 1, 1, {true, true, true, false}},
        {true, 1, 0, {true, false, false, false}},   {true, 0, 0, {false, false, false, true}},
        {false, 0, 1, {false, false, true, false}},  // pressed and released within one update
        {true, 1, 2, {true, false, true, false}},    // released and pressed again within one update
    };
    for (auto& c : cases) {
        c_InputButton b;
        b.m_down = c.before;
        b.p_Update3(c.down, c.hits);
        expectFlags(b, c.after, "");
    }
    c_InputButton b;
    b.p_Update3(1, 1);
    // Flushing right after a press clears all four flags, down included.
    b.p_Flush();
    expectFlags(b, {false, false, false, false}, "flushed");
}

TEST_F(CursorTest, PressAndReleaseBetweenTwoUpdatesIsAClick) {
    press(0);
    release(0);
    // Not the fixture's update(), because bb_inputs_HitAnyKey has to be asked before the device
    // ends its pass.
    c_Cursor::m_Update();
    expectFlags(c_Cursor::m_left(), {false, false, true, false}, "left");
    expectFlags(c_Cursor::m_right(), {false, false, false, false}, "right");
    EXPECT_TRUE(bb_inputs_HitAnyKey());
    bb_input_device->p_EndUpdate();
    update();
    EXPECT_FALSE(c_Cursor::m_left().m_clicked);
    EXPECT_FALSE(bb_inputs_HitAnyKey());
}

// While the button is up the press position follows the pointer; once it is down the position
// stays put. It is decided by the button state of the previous update, so the update that sees the
// release still keeps (10,20) and only the next one moves on to (70,80).
TEST_F(CursorTest, HeldButtonKeepsThePressPosition) {
    move(10, 20);
    press(0);
    update();
    expectFlags(c_Cursor::m_left(), {true, true, true, false}, "first");
    EXPECT_TRUE(c_Cursor::m_PressPosition().p_Equals8(10, 20));
    move(30, 40);
    update();
    expectFlags(c_Cursor::m_left(), {true, false, false, false}, "second");
    move(50, 60);
    update();
    expectFlags(c_Cursor::m_left(), {true, false, false, false}, "third");
    EXPECT_TRUE(c_Cursor::m_Position().p_Equals8(50, 60));
    EXPECT_TRUE(c_Cursor::m_PressPosition().p_Equals8(10, 20));
    release(0);
    update();
    expectFlags(c_Cursor::m_left(), {false, false, false, true}, "released");
    // the press position was taken before the button state of this update
    EXPECT_TRUE(c_Cursor::m_PressPosition().p_Equals8(10, 20));
    move(70, 80);
    update();
    EXPECT_TRUE(c_Cursor::m_PressPosition().p_Equals8(70, 80));
    // position and press position are separate vectors
    EXPECT_NE(&c_Cursor::m_Position(), &c_Cursor::m_PressPosition());
}

// Mouse button 1 of the event reaches the right button alone; the left one must stay up.
TEST_F(CursorTest, RightButtonIsKeyTwo) {
    press(1);
    update();
    expectFlags(c_Cursor::m_right(), {true, true, true, false}, "right");
    EXPECT_FALSE(c_Cursor::m_left().m_down);
}

TEST_F(CursorTest, BusyLastsUntilTheNextUpdate) {
    EXPECT_FALSE(c_Cursor::m_IsBusy());
    c_Cursor::m_SetBusy();
    c_Cursor::m_SetBusy();  // setting twice still frees it in one update
    EXPECT_TRUE(c_Cursor::m_IsBusy());
    update();
    EXPECT_FALSE(c_Cursor::m_IsBusy());
}

// The wheel is cut towards zero, then key 33 adds one and key 34 takes one away: 2.7 with key 34
// gives 2 - 1 = 1, and -3 with key 33 gives -2. The cut fraction is not carried over, as the wheel
// is back at 0 after each update.
TEST_F(CursorTest, ScrollTable) {
    struct Case {
        float wheel;
        int32_t pageKey;
        int32_t scroll;
    } cases[] = {
        {2.7f, 0, 2}, {2.7f, 34, 1}, {-1.9f, 0, -1}, {0, 33, 1}, {0, 34, -1}, {0.5f, 0, 0}, {-3, 33, -2},
    };
    for (auto& c : cases) {
        bb_input_device->m_mouseZ = c.wheel;
        // Code 0 stands for no key in this table.
        if (c.pageKey) key(c.pageKey);
        update();
        EXPECT_EQ(c_Cursor::m_GetScroll(), c.scroll) << c.wheel << " " << c.pageKey;
        EXPECT_EQ(bb_input_device->m_mouseZ, 0) << "the wheel is consumed";
    }
    // Without new input the scroll value falls back to 0 and does not repeat the last step.
    update();
    EXPECT_EQ(c_Cursor::m_GetScroll(), 0);
}

TEST_F(CursorTest, FlushForgetsAHeldButtonUntilItIsPressedAgain) {
    press(0);
    update();
    EXPECT_TRUE(c_Cursor::m_left().m_down);
    // No release event was sent. The device must forget the held button too, or the next update
    // would find it down and report a new hit.
    c_Cursor::m_Flush();
    expectFlags(c_Cursor::m_left(), {false, false, false, false}, "after flush");
    update();
    EXPECT_FALSE(c_Cursor::m_left().m_down);
    // A second press without a release in between counts as a fresh hit after the flush.
    press(0);
    update();
    expectFlags(c_Cursor::m_left(), {true, true, true, false}, "pressed again");
}

// Both kinds of input are pending here, a typed character and a held key, and neither may survive
// the flush.
TEST_F(CursorTest, FlushDropsTypedCharactersAndKeys) {
    bb_input_device->p_KeyEvent(kHostEventKeyChar, 'x');
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 65);
    c_Cursor::m_Flush();
    EXPECT_FALSE(bb_inputs_HitAnyKey());
    EXPECT_EQ(c_Key::m_Down(65, ""), 0);
}

// Asking takes a waiting character out of the queue: the first call uses up 'a', so only 'b' is
// left to read. A caller that also wants the text must fetch it before asking.
TEST_F(CursorTest, HitAnyKeyTakesOneCharacterPerCall) {
    bb_input_device->p_KeyEvent(kHostEventKeyChar, 'a');
    bb_input_device->p_KeyEvent(kHostEventKeyChar, 'b');
    EXPECT_TRUE(bb_inputs_HitAnyKey());
    EXPECT_EQ(bb_input_device->p_GetChar(), 'b');
    EXPECT_FALSE(bb_inputs_HitAnyKey());
    press(1);
    update();
    EXPECT_TRUE(bb_inputs_HitAnyKey());  // a right click counts too
}
