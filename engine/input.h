// The one input state the host fills from window events and joystick polls.
// Read by the mouse and keyboard services (c_Cursor, c_Key) once per update.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/object.h"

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
    int32_t p_KeyHit(int32_t code);
    float p_MouseX();
    float p_MouseY();
    float p_MouseZ();
    int32_t p_GetChar();
};

extern Ref<c_InputDevice> bb_input_device;

bool bb_input_KeyDown(int32_t code);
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
