#include "engine/input.h"

#include "core/printlog.h"
#include "engine/host.h"

Ref<c_InputDevice> bb_input_device;

c_InputDevice::c_InputDevice() {
    for (auto& joy : m_joyStates) joy = bb_New<c_JoyState>();
}

void c_InputDevice::p_KeyEvent(int32_t event, int32_t code) {
    switch (event) {
    case kHostEventKeyDown:
        if (code <= 0 || code >= 512 || m_keyDown[code]) return;  // repeats add no hits
        m_keyDown[code] = true;
        p_PutKeyHit(code);
        // The left mouse button and the first touch move together.
        if (code == kHostKeyTouch0) {
            m_keyDown[kHostKeyLmb] = true;
            p_PutKeyHit(kHostKeyLmb);
        } else if (code == kHostKeyLmb) {
            m_keyDown[kHostKeyTouch0] = true;
            p_PutKeyHit(kHostKeyTouch0);
        }
        break;
    case kHostEventKeyUp:
        if (code <= 0 || code >= 512 || !m_keyDown[code]) return;
        m_keyDown[code] = false;
        if (code == kHostKeyTouch0) m_keyDown[kHostKeyLmb] = false;
        else if (code == kHostKeyLmb) m_keyDown[kHostKeyTouch0] = false;
        break;
    case kHostEventKeyChar:
        if (m_charPut < 32) m_charQueue[m_charPut++] = code;
        break;
    default: break;
    }
}

void c_InputDevice::p_PutKeyHit(int32_t code) {
    if (m_keyHitCount >= 33 || code <= 0 || code >= 512) return;
    m_keyHit[code] += 1;
    m_keyHitQueue[m_keyHitCount++] = code;
}

void c_InputDevice::p_MouseEvent(int32_t event, int32_t button, float x, float y, float z) {
    switch (event) {
    case kHostEventMouseDown:
        p_KeyEvent(kHostEventKeyDown, button + 1);
        break;
    case kHostEventMouseUp: {
        int32_t key = button + 1;
        if (key > 0 && key < 512 && m_keyDown[key]) {
            m_keyDown[key] = false;
            if (button == 0) m_keyDown[kHostKeyTouch0] = false;
        }
        return;  // a release does not move the mouse
    }
    case kHostEventMouseMove: break;
    default: return;
    }
    m_mouseX = x;
    m_mouseY = y;
    m_mouseZ = z;
    m_touchX[0] = x;
    m_touchY[0] = y;
}

void c_InputDevice::p_TouchEvent(int32_t, int32_t, float, float) {}

void c_InputDevice::p_MotionEvent(int32_t, int32_t, float, float, float) {}

void c_InputDevice::p_BeginUpdate() {
    HostGame* host = HostGame::_game;
    if (!host) return;
    for (int32_t j = 0; j < 4; ++j) {
        c_JoyState& joy = *m_joyStates[static_cast<size_t>(j)];
        if (!host->PollJoystick(j, joy.m_joyx, joy.m_joyy, joy.m_joyz, joy.m_buttons)) break;
        for (int32_t b = 0; b < 32; ++b) {
            int32_t key = kHostKeyJoy0 + j * 32 + b;
            if (joy.m_buttons[b]) {
                if (!m_keyDown[key]) {
                    m_keyDown[key] = true;
                    p_PutKeyHit(key);
                }
            } else {
                m_keyDown[key] = false;
            }
        }
    }
}

void c_InputDevice::p_EndUpdate() {
    for (int32_t i = 0; i < m_keyHitCount; ++i) m_keyHit[m_keyHitQueue[i]] = 0;
    m_keyHitCount = 0;
    m_charGet = 0;
    m_charPut = 0;
}

void c_InputDevice::p_Reset() {
    for (int32_t i = 0; i < 512; ++i) {
        m_keyDown[i] = false;
        m_keyHit[i] = 0;
    }
    m_keyHitCount = 0;
    m_charGet = 0;
    m_charPut = 0;
}

bool c_InputDevice::p_KeyDown(int32_t code) { return code > 0 && code < 512 && m_keyDown[code]; }

int32_t c_InputDevice::p_KeyHit(int32_t code) { return (code > 0 && code < 512) ? m_keyHit[code] : 0; }

float c_InputDevice::p_MouseX() { return m_mouseX; }
float c_InputDevice::p_MouseY() { return m_mouseY; }

float c_InputDevice::p_MouseZ() {
    float z = m_mouseZ;
    m_mouseZ = 0;
    return z;
}

int32_t c_InputDevice::p_GetChar() {
    if (m_charGet == m_charPut) return 0;
    return m_charQueue[m_charGet++];
}

bool bb_input_KeyDown(int32_t code) { return bb_input_device && bb_input_device->p_KeyDown(code); }
int32_t bb_input_KeyHit(int32_t code) { return bb_input_device ? bb_input_device->p_KeyHit(code) : 0; }

void bb_input_PrintKey(int32_t key, const std::string& text) {
    if (key < 1 || key > 511 || !bb_input_device) return;
    if (bb_input_device->m_keyDown[key]) bb_printlog_PrintLog(text);
}

bool bb_input_MouseDown(int32_t button) {
    if (button < 0 || button > 510) return false;
    return bb_input_KeyDown(button + 1);
}

int32_t bb_input_MouseHit(int32_t button) {
    if (button < 0 || button > 510) return 0;
    return bb_input_KeyHit(button + 1);
}

float bb_input_MouseX() { return bb_input_device ? bb_input_device->p_MouseX() : 0; }
float bb_input_MouseY() { return bb_input_device ? bb_input_device->p_MouseY() : 0; }
float bb_input_MouseZ() { return bb_input_device ? bb_input_device->p_MouseZ() : 0; }
int32_t bb_input_GetChar() { return bb_input_device ? bb_input_device->p_GetChar() : 0; }

void bb_input_ResetInput() {
    if (bb_input_device) bb_input_device->p_Reset();
}
