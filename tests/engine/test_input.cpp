// The input state: key downs, hit counts and their limit, the typed-character
// queue, the mouse and wheel, the left button and first touch moving
// together, joysticks as keys, and the key translation tables.
#include <gtest/gtest.h>

#include <vector>

#include "engine/host.h"
#include "engine/input.h"
#include "fakehost.h"
#include "tests/support/param_names.h"

namespace {

// Feeds events into c_InputDevice and reads them back through the calls a game uses. Keys, mouse
// buttons, touches and joystick buttons share one range of codes: mouse button 0 is key 1, the
// first touch is 384, and joystick buttons start at 256. Hits and characters last until
// p_EndUpdate, while a key stays down until its release or a reset. Each fixture test gets a fresh
// device; the module test goes through the global bb_input_device instead, and the joystick test
// lets p_BeginUpdate poll a FakeHost.
class InputTest : public ::testing::Test {
protected:
    c_InputDevice in;
};

TEST_F(InputTest, RepeatedDownsOfAHeldKeyAddNoHits) {
    in.p_KeyEvent(kHostEventKeyDown, 65);
    in.p_KeyEvent(kHostEventKeyDown, 65);
    in.p_KeyEvent(kHostEventKeyDown, 65);
    EXPECT_TRUE(in.p_KeyDown(65));
    // Only the change from up to down counts as a hit: three downs in a row give 1, and a release
    // followed by a down gives 2.
    EXPECT_EQ(in.p_KeyHit(65), 1);
    in.p_KeyEvent(kHostEventKeyUp, 65);
    in.p_KeyEvent(kHostEventKeyDown, 65);
    EXPECT_EQ(in.p_KeyHit(65), 2);
}

TEST_F(InputTest, EndOfUpdateClearsHitsAndCharactersButNotDowns) {
    in.p_KeyEvent(kHostEventKeyDown, 13);
    in.p_KeyEvent(kHostEventKeyChar, 13);
    in.p_EndUpdate();
    EXPECT_EQ(in.p_KeyHit(13), 0);
    // The count of recorded hits has to return to zero along with the hits, or the room for new
    // ones would shrink with every update.
    EXPECT_EQ(in.m_keyHitCount, 0);
    EXPECT_EQ(in.p_GetChar(), 0);
    EXPECT_TRUE(in.p_KeyDown(13));
}

TEST_F(InputTest, AThirtyFourthHitIsLostEntirely) {
    // The keys are 65 to 98. The first 33, up to 97, take all the room for hits, so key 98 goes
    // down without one.
    for (int32_t k = 0; k < 34; ++k) in.p_KeyEvent(kHostEventKeyDown, 65 + k);
    EXPECT_EQ(in.m_keyHitCount, 33);
    EXPECT_EQ(in.p_KeyHit(65 + 32), 1);
    EXPECT_EQ(in.p_KeyHit(65 + 33), 0);
    EXPECT_TRUE(in.p_KeyDown(65 + 33));  // down even though its hit was lost
    in.p_EndUpdate();
    for (int32_t k = 0; k < 34; ++k) EXPECT_EQ(in.p_KeyHit(65 + k), 0) << k;
}

TEST_F(InputTest, AThirtyThirdCharacterIsDropped) {
    for (int32_t c = 0; c < 33; ++c) in.p_KeyEvent(kHostEventKeyChar, 'A' + c);
    std::vector<int32_t> got;
    // Zero marks an empty queue and ends the loop. The queue keeps its oldest 32 characters, so
    // the last one read is 'A' + 31 and the newest is dropped.
    for (int32_t c = in.p_GetChar(); c != 0; c = in.p_GetChar()) got.push_back(c);
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(got.front(), 'A');
    EXPECT_EQ(got.back(), 'A' + 31);
}

TEST_F(InputTest, LeftButtonAndFirstTouchMoveTogether) {
    in.p_MouseEvent(kHostEventMouseDown, 0, 10, 20, 0);
    EXPECT_TRUE(in.p_KeyDown(1));
    EXPECT_TRUE(in.p_KeyDown(384));
    EXPECT_EQ(in.p_KeyHit(1), 1);
    EXPECT_EQ(in.p_KeyHit(384), 1);
    EXPECT_EQ(in.m_touchX[0], 10);
    EXPECT_EQ(in.m_touchY[0], 20);
    // The release carries another position, 50, 60, to show that it is ignored.
    in.p_MouseEvent(kHostEventMouseUp, 0, 50, 60, 0);
    EXPECT_FALSE(in.p_KeyDown(1));
    EXPECT_FALSE(in.p_KeyDown(384));
    // A release does not move the mouse.
    EXPECT_EQ(in.p_MouseX(), 10);
    EXPECT_EQ(in.p_MouseY(), 20);

    // And from the touch side.
    in.p_KeyEvent(kHostEventKeyDown, 384);
    EXPECT_TRUE(in.p_KeyDown(1));
    in.p_KeyEvent(kHostEventKeyUp, 384);
    EXPECT_FALSE(in.p_KeyDown(1));
}

TEST_F(InputTest, RightAndMiddleButtonsAreKeysTwoAndThree) {
    // Mouse button n is key n + 1; only button 0 is tied to the first touch.
    in.p_MouseEvent(kHostEventMouseDown, 1, 0, 0, 0);
    in.p_MouseEvent(kHostEventMouseDown, 2, 0, 0, 0);
    EXPECT_TRUE(in.p_KeyDown(2));
    EXPECT_TRUE(in.p_KeyDown(3));
    EXPECT_FALSE(in.p_KeyDown(384));
}

TEST_F(InputTest, WheelValueSurvivesUntilReadOrTheNextMouseEvent) {
    in.p_MouseEvent(kHostEventMouseMove, -1, 5, 5, 1);
    // Unlike hits and characters, the wheel value is not cleared at the end of an update.
    in.p_EndUpdate();
    EXPECT_EQ(in.p_MouseZ(), 1);
    EXPECT_EQ(in.p_MouseZ(), 0);  // cleared by reading

    // A wheel step followed by a move in the same poll leaves 0.
    in.p_MouseEvent(kHostEventMouseMove, -1, 5, 5, -1);
    in.p_MouseEvent(kHostEventMouseMove, -1, 6, 5, 0);
    EXPECT_EQ(in.p_MouseZ(), 0);
}

TEST_F(InputTest, ResetReleasesEverything) {
    in.p_KeyEvent(kHostEventKeyDown, 65);
    in.p_KeyEvent(kHostEventKeyChar, 'x');
    // Unlike p_EndUpdate, a reset also lets go of keys that are still held.
    in.p_Reset();
    EXPECT_FALSE(in.p_KeyDown(65));
    EXPECT_EQ(in.p_KeyHit(65), 0);
    EXPECT_EQ(in.p_GetChar(), 0);
}

TEST(InputModule, CodesOutsideTheKeyRangeReadAsUpAndUnhit) {
    bb_input_device = bb_New<c_InputDevice>();
    // Valid codes run from 1 to 511. Events outside that range must be dropped without being
    // recorded.
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 0);
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 512);
    bb_input_device->p_KeyEvent(kHostEventKeyDown, -3);
    EXPECT_EQ(bb_input_device->m_keyHitCount, 0);
    for (int32_t code : {0, -1, 512, 100000}) {
        EXPECT_FALSE(bb_input_KeyDown(code)) << code;
        EXPECT_EQ(bb_input_KeyHit(code), 0) << code;
    }
    // A button is looked up as key button + 1, so -1 becomes 0 and 511 becomes 512, both just
    // outside the range.
    for (int32_t button : {-1, 511, 600}) {
        EXPECT_FALSE(bb_input_MouseDown(button)) << button;
        EXPECT_EQ(bb_input_MouseHit(button), 0) << button;
    }
    bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, 1, 2, 0);
    EXPECT_TRUE(bb_input_MouseDown(0));
    EXPECT_EQ(bb_input_MouseHit(0), 1);
    bb_input_ResetInput();
    EXPECT_FALSE(bb_input_MouseDown(0));
    // Without a device the module functions must still answer, with "up" and 0.
    bb_input_device = nullptr;
    EXPECT_FALSE(bb_input_KeyDown(1));
    EXPECT_EQ(bb_input_GetChar(), 0);
}

struct TransCase {
    // In the KeyToChar table below this holds an engine code, not a GLFW one.
    int32_t glfwKey;
    int32_t key;
};

TEST(KeyTranslation, LibraryKeysMapToEngineCodes) {
    // The two sets of codes overlap, so values cannot be passed through: GLFW's right arrow 262
    // gives 39, while GLFW's 39, the apostrophe, gives 222. Function keys shift by 178 (290 to
    // 112) and keypad digits by 224 (320 to 96). A result of 0 means the key is ignored.
    const TransCase cases[] = {
        {32, 32},
        {48, 48},
        {57, 57},
        {65, 65},
        {90, 90},
        {39, 222},
        {34, 222},
        {44, 188},
        {45, 189},
        {46, 190},
        {47, 191},
        {59, 186},
        {61, 187},
        {91, 219},
        {92, 220},
        {93, 221},
        {96, 192},
        {126, 192},
        {256, 27},
        {257, 13},
        {258, 9},
        {259, 8},
        {260, 45},
        {261, 46},
        {262, 39},
        {263, 37},
        {264, 40},
        {265, 38},
        {266, 33},
        {267, 34},
        {268, 36},
        {269, 35},
        {290, 112},
        {301, 123},
        {320, 96},
        {329, 105},
        {330, 110},
        {331, 111},
        {332, 106},
        {333, 109},
        {334, 107},
        {340, 16},
        {344, 16},
        {341, 17},
        {345, 17},
        // Ignored: alt, super, menu, caps/num/scroll lock, print, pause,
        // F13, keypad enter and equal, the two international keys.
        {342, 0},
        {346, 0},
        {343, 0},
        {347, 0},
        {348, 0},
        {280, 0},
        {282, 0},
        {281, 0},
        {283, 0},
        {284, 0},
        {302, 0},
        {335, 0},
        {336, 0},
        {161, 0},
        {162, 0},
        {97, 0},
    };
    for (const TransCase& c : cases) EXPECT_EQ(TransKey(c.glfwKey), c.key) << c.glfwKey;
}

TEST(KeyTranslation, KeysThatTypeCharactersByThemselves) {
    // Keys without a character of their own give 65536 plus their code, which lies above any
    // 16-bit character: 33 gives 65569. Delete, 46, is the exception and gives 127. Letters and
    // the space give 0 here, and 41 checks the end of the run from 33 to 40.
    const TransCase cases[] = {{8, 8},           {9, 9},           {13, 13},         {27, 27},  {33, 65536 + 33},
                               {40, 65536 + 40}, {37, 65536 + 37}, {45, 65536 + 45}, {46, 127}, {65, 0},
                               {32, 0},          {112, 0},         {41, 0}};
    for (const TransCase& c : cases) EXPECT_EQ(KeyToChar(c.glfwKey), c.key) << c.glfwKey;
}

// Joysticks.

struct JoyCase {
    const char* name;
    std::vector<float> axes;
    std::vector<unsigned char> raw;
    float joy[6];              // joyx0, joyy0, joyz0, joyx1, joyy1, joyz1
    std::vector<int> pressed;  // engine buttons expected pressed
};

// Printed in failure messages and test listings.
inline void PrintTo(const JoyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

std::vector<unsigned char> rawWith(size_t count, std::vector<int> on) {
    std::vector<unsigned char> b(count, 0);
    // Every index in on has to be below count, as nothing checks it here.
    for (int i : on) b[static_cast<size_t>(i)] = 1;
    return b;
}

class JoystickLayouts : public ::testing::TestWithParam<JoyCase> {};

TEST_P(JoystickLayouts, MapAxesAndButtons) {
    const JoyCase& c = GetParam();
    // Left without values on purpose: the mapping has to fill both slots of each array, even for a
    // joystick with no axes.
    float x[2], y[2], z[2];
    bool buttons[32];
    for (bool& b : buttons) b = true;  // all cleared first
    HostMapJoystick(c.axes.data(), static_cast<int32_t>(c.axes.size()), c.raw.data(),
                    static_cast<int32_t>(c.raw.size()), x, y, z, buttons);
    const float got[6] = {x[0], y[0], z[0], x[1], y[1], z[1]};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], c.joy[i]) << "slot " << i;
    std::vector<int> pressed;
    // Buttons are collected in rising order, so the expected lists in the table must be sorted
    // too.
    for (int b = 0; b < 32; ++b)
        if (buttons[b]) pressed.push_back(b);
    EXPECT_EQ(pressed, c.pressed);
}

// The vertical axes change sign: 0.25 becomes -0.25. In the xbox360 row the trigger axes run from
// -1 to 1 and are brought to 0 to 1, so 0.0 gives 0.5 and -1.0 gives 0.0. The other layouts have
// triggers as buttons, which set z to 1 and do not appear among the pressed ones: in the logitech
// row raw 1 and 11 become 0 and 13, while raw 7 sets z of the second stick.
INSTANTIATE_TEST_SUITE_P(
    Layouts, JoystickLayouts,
    ::testing::Values(
        // 6 axes and 15 buttons: raw 11 is engine 0, raw 10 engine 14.
        JoyCase{"xbox360",
                {0.5f, 0.25f, -0.5f, 1.0f, 0.0f, -1.0f},
                rawWith(15, {11, 10}),
                {0.5f, -0.25f, 0.5f, -0.5f, -1.0f, 0.0f},
                {0, 14}},
        // 4 axes and 19 buttons: triggers are raw buttons 8 and 9.
        JoyCase{
            "ps3", {0.1f, 0.2f, 0.3f, 0.4f}, rawWith(19, {8, 14, 16}), {0.1f, -0.2f, 1.0f, 0.3f, -0.4f, 0.0f}, {0, 14}},
        // Anything else: the logitech layout, triggers raw 6 and 7.
        JoyCase{"logitech",
                {0.1f, 0.2f, 0.3f, 0.4f, 0.9f},
                rawWith(16, {1, 7, 11}),
                {0.1f, -0.2f, 0.0f, 0.3f, -0.4f, 1.0f},
                {0, 13}},
        // A small pad: missing axes read 0, missing buttons released.
        JoyCase{
            "two_axes_four_buttons", {0.7f, 0.6f}, rawWith(4, {1, 3}), {0.7f, -0.6f, 0.0f, 0.0f, 0.0f, 0.0f}, {0, 3}},
        JoyCase{"nothing", {}, {}, {0, 0, 0, 0, 0, 0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoystickKeys, ButtonsBecomeKeysAndPollingStopsAtTheFirstMissingJoystick) {
    FrameworkFixtureReset::reset();
    FakeHost host;
    host.joys.push_back({{0, 0, 0, 0}, rawWith(16, {1})});  // engine button 0
    host.joys.push_back({{0, 0, 0, 0}, rawWith(16, {2})});  // engine button 1
    c_InputDevice in;
    in.p_BeginUpdate();
    EXPECT_TRUE(in.p_KeyDown(256));
    EXPECT_EQ(in.p_KeyHit(256), 1);
    // The key is 256 + 32 * joystick + button, so button 1 of the second joystick is 289.
    EXPECT_TRUE(in.p_KeyDown(256 + 32 + 1));
    in.p_EndUpdate();

    // Still held: down without a new hit.
    in.p_BeginUpdate();
    EXPECT_EQ(in.p_KeyHit(256), 0);
    EXPECT_TRUE(in.p_KeyDown(256));
    in.p_EndUpdate();

    // The first joystick unplugged: nothing is polled, the keys keep their
    // last state, also those of the joystick behind it.
    host.joys.clear();
    in.p_BeginUpdate();
    EXPECT_TRUE(in.p_KeyDown(256));
    EXPECT_TRUE(in.p_KeyDown(256 + 32 + 1));

    // Released: up, no event.
    host.joys.push_back({{0, 0, 0, 0}, rawWith(16, {})});
    in.p_BeginUpdate();
    EXPECT_FALSE(in.p_KeyDown(256));
    // Only the first joystick is back. Polling stops before the second, so its key keeps the state
    // from the last time it was read.
    EXPECT_TRUE(in.p_KeyDown(256 + 32 + 1));
}

}  // namespace
