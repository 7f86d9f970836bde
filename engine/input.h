// The one input state the host fills from window events and joystick polls.
// Read by the mouse and keyboard services (c_Cursor, c_Key) once per update.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/object.h"

// Event codes handed to the delegate.
enum : int32_t {
    kHostEventKeyDown = 1,
    kHostEventKeyUp = 2,
    kHostEventKeyChar = 3,
    kHostEventMouseDown = 4,
    kHostEventMouseUp = 5,
    kHostEventMouseMove = 6,
    kHostEventTouchDown = 7,
    kHostEventTouchUp = 8,
    kHostEventTouchMove = 9,
    kHostEventAccel = 10,
};

// Engine key codes with a meaning of their own.
enum : int32_t {
    kHostKeyLmb = 1,
    kHostKeyRmb = 2,
    kHostKeyMmb = 3,
    kHostKeyJoy0 = 256,
    kHostKeyTouch0 = 384,
    kHostKeyBack = 416,
    kHostKeyClose = 432,
};

// Engine key codes the game asks for by name; letters and digits are their
// upper-case ASCII codes ('P', '0').
enum : int32_t {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyShift = 16,
    kKeyControl = 17,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyPageUp = 33,
    kKeyPageDown = 34,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
    kKeyDelete = 46,
    kKeyPadPlus = 107,
    kKeyPadMinus = 109,
    kKeyF1 = 112,
    kKeyF3 = 114,
    kKeyF4 = 115,
    kKeyF6 = 117,
    kKeyF12 = 123,
    kKeyComma = 188,
    kKeyPeriod = 190,
};

// Where the input state polls joysticks: the host installs itself here
// while it exists.
class HostJoysticks {
public:
    virtual ~HostJoysticks() = default;
    // Fills the port's two sticks and 32 buttons; false when there is no
    // joystick on the port.
    virtual bool PollJoystick(int32_t port, float* joyx, float* joyy, float* joyz, bool* buttons) = 0;
};
extern HostJoysticks* bb_input_joysticks;

// A joystick button as the windowing library reports it held.
constexpr unsigned char kHostRawButtonPressed = 1;

class c_JoyState : public c_Object {
public:
    float m_joyx[2] = {0, 0};
    float m_joyy[2] = {0, 0};
    float m_joyz[2] = {0, 0};
    bool m_buttons[32] = {};
};

class c_InputDevice : public c_Object {
public:
    c_InputDevice();

    std::array<Ref<c_JoyState>, 4> m_joyStates;
    bool m_keyDown[512] = {};
    // Down when another key went down since the last end of update. A
    // chord typed faster than one update (Ctrl and Q down, then both up)
    // leaves its modifier up by the update; this keeps it held for the key
    // pressed under it.
    bool m_keyDownAtPress[512] = {};
    int32_t m_keyHitCount = 0;
    int32_t m_keyHitQueue[33] = {};
    int32_t m_keyHit[512] = {};
    int32_t m_charGet = 0;
    int32_t m_charPut = 0;
    int32_t m_charQueue[32] = {};
    float m_mouseX = 0, m_mouseY = 0, m_mouseZ = 0;
    float m_touchX[32] = {};
    float m_touchY[32] = {};
    float m_accelX = 0, m_accelY = 0, m_accelZ = 0;

    void p_KeyEvent(int32_t event, int32_t code);
    void p_PutKeyHit(int32_t code);
    void p_MouseEvent(int32_t event, int32_t button, float x, float y, float z);
    void p_TouchEvent(int32_t event, int32_t data, float x, float y);
    void p_MotionEvent(int32_t event, int32_t data, float x, float y, float z);
    void p_BeginUpdate();
    void p_EndUpdate();
    void p_Reset();
    bool p_KeyDown(int32_t code);
    // Down now, or down when another key went down since the last end of
    // update: how a chord's modifier is read.
    bool p_KeyHeld(int32_t code);
    int32_t p_KeyHit(int32_t code);
    float p_MouseX();
    float p_MouseY();
    float p_MouseZ();
    int32_t p_GetChar();

private:
    // A key that was up goes down and gets its hit; the keys down at that
    // moment are noted as held under it.
    void p_Press(int32_t code);
};

extern Ref<c_InputDevice> bb_input_device;

bool bb_input_KeyDown(int32_t code);
bool bb_input_KeyHeld(int32_t code);
int32_t bb_input_KeyHit(int32_t code);
bool bb_input_MouseDown(int32_t button);
int32_t bb_input_MouseHit(int32_t button);
float bb_input_MouseX();
float bb_input_MouseY();
float bb_input_MouseZ();
int32_t bb_input_GetChar();
void bb_input_ResetInput();
// Logs text while the key (1..511) is held down; for debug lines that should
// only appear on demand.
void bb_input_PrintKey(int32_t key, const std::string& text);

// The engine's key code of a windowing-library key; 0 for keys the game
// ignores.
int32_t TransKey(int32_t glfwKey);
// The character a key types by itself (backspace, tab, enter, escape,
// navigation keys in a private range, delete); 0 for none.
int32_t KeyToChar(int32_t key);
// Maps one joystick's raw axes and buttons to the two sticks and 32 engine
// buttons by the layout its counts select. Axes and buttons the device does
// not report read as 0 and released.
void HostMapJoystick(const float* axes, int32_t axisCount, const unsigned char* rawButtons, int32_t buttonCount,
                     float* joyx, float* joyy, float* joyz, bool* buttons);
