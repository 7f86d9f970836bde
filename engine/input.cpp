/*
 * Keeps one table of 512 key states shared by the keyboard, mouse buttons, first touch and
 * joystick buttons, so one kind of query serves them all. Window events change it through
 * p_KeyEvent and p_MouseEvent as they arrive, while joysticks are polled in p_BeginUpdate. Hits
 * and typed characters collect until p_EndUpdate drops them, so code that wants them must read
 * between those two calls. The bb_input_ queries forward to bb_input_device and give false or 0
 * when there is none. The translation functions at the end hold no state.
 */
#include "engine/input.h"

#include <algorithm>
#include <vector>

#include "core/printlog.h"

HostJoysticks* bb_input_joysticks = nullptr;

Ref<c_InputDevice> bb_input_device;

// p_BeginUpdate dereferences these states without testing them, so all four ports get one here.
c_InputDevice::c_InputDevice() {
    for (auto& joy : m_joyStates) joy = bb_New<c_JoyState>();
}

// Codes 1 to 511 are accepted; 0, which TransKey gives for ignored keys, is dropped.
void c_InputDevice::p_KeyEvent(int32_t event, int32_t code) {
    switch (event) {
    case kHostEventKeyDown:
        if (code <= 0 || code >= 512 || m_keyDown[code]) return;  // repeats add no hits
        p_Press(code);
        // The left mouse button and the first touch move together.
        if (code == kHostKeyTouch0) {
            // The partner is set directly because p_Press would note the key just pressed as held
            // under it. Both codes get a hit, so one click takes two of the 33 queue slots.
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
        // The queue fills from the front and does not wrap; characters past the 32nd in one update
        // are dropped.
        if (m_charPut < 32) m_charQueue[m_charPut++] = code;
        break;
    default: break;
    }
}

void c_InputDevice::p_Press(int32_t code) {
    // Runs before the new key is marked, so that key is not noted as held under itself. With 17
    // (Ctrl) down, pressing 81 (Q) notes 17, and p_KeyHeld(17) stays true until p_EndUpdate even
    // if both go up first.
    for (int32_t i = 1; i < 512; ++i)
        if (m_keyDown[i]) m_keyDownAtPress[i] = true;
    m_keyDown[code] = true;
    p_PutKeyHit(code);
}

// A hit is counted only if its code also fits in the queue, because p_EndUpdate clears just the
// queued codes. A 34th hit in one update is dropped, though the key still reads as down.
void c_InputDevice::p_PutKeyHit(int32_t code) {
    if (m_keyHitCount >= 33 || code <= 0 || code >= 512) return;
    m_keyHit[code] += 1;
    m_keyHitQueue[m_keyHitCount++] = code;
}

void c_InputDevice::p_MouseEvent(int32_t event, int32_t button, float x, float y, float z) {
    switch (event) {
    // Button 0 becomes key 1, kHostKeyLmb. Going through p_KeyEvent gives the press its hit and
    // its touch partner, then the position is stored below.
    case kHostEventMouseDown: p_KeyEvent(kHostEventKeyDown, button + 1); break;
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
    HostJoysticks* host = bb_input_joysticks;
    if (!host) return;
    for (int32_t j = 0; j < 4; ++j) {
        c_JoyState& joy = *m_joyStates[static_cast<size_t>(j)];
        // Fills the state's arrays in place. The first port without a joystick ends the loop, so
        // later ports are not asked.
        if (!host->PollJoystick(j, joy.m_joyx, joy.m_joyy, joy.m_joyz, joy.m_buttons)) break;
        for (int32_t b = 0; b < 32; ++b) {
            // Each port has 32 codes: port 1, button 3 is 256 + 32 + 3 = 291, and port 3, button
            // 31 is 383, just below kHostKeyTouch0.
            int32_t key = kHostKeyJoy0 + j * 32 + b;
            if (joy.m_buttons[b]) {
                // Polling tells whether a button is down, not that it changed, so only a key that
                // was up is pressed; otherwise a held button would gain a hit at each poll.
                if (!m_keyDown[key]) p_Press(key);
            } else {
                m_keyDown[key] = false;
            }
        }
    }
}

void c_InputDevice::p_EndUpdate() {
    // Must come before the count is zeroed, since the queue up to that count lists the codes to
    // clear. m_keyDown is left alone, so held keys stay down into the next update.
    for (int32_t i = 0; i < m_keyHitCount; ++i) m_keyHit[m_keyHitQueue[i]] = 0;
    m_keyHitCount = 0;
    std::fill(std::begin(m_keyDownAtPress), std::end(m_keyDownAtPress), false);
    m_charGet = 0;
    m_charPut = 0;
}

// Unlike p_EndUpdate, this also lifts the keys themselves. A joystick button still held is pressed
// again, with a new hit, at the next poll. The mouse position stays.
void c_InputDevice::p_Reset() {
    for (int32_t i = 0; i < 512; ++i) {
        m_keyDown[i] = false;
        m_keyDownAtPress[i] = false;
        m_keyHit[i] = 0;
    }
    m_keyHitCount = 0;
    m_charGet = 0;
    m_charPut = 0;
}

bool c_InputDevice::p_KeyDown(int32_t code) { return code > 0 && code < 512 && m_keyDown[code]; }

bool c_InputDevice::p_KeyHeld(int32_t code) {
    return code > 0 && code < 512 && (m_keyDown[code] || m_keyDownAtPress[code]);
}

int32_t c_InputDevice::p_KeyHit(int32_t code) { return (code > 0 && code < 512) ? m_keyHit[code] : 0; }

float c_InputDevice::p_MouseX() { return m_mouseX; }
float c_InputDevice::p_MouseY() { return m_mouseY; }

// Reading consumes the value: a second call gives 0 until another mouse event stores one.
float c_InputDevice::p_MouseZ() {
    float z = m_mouseZ;
    m_mouseZ = 0;
    return z;
}

int32_t c_InputDevice::p_GetChar() {
    // 0 marks an empty queue, so a caller can loop until it sees 0.
    if (m_charGet == m_charPut) return 0;
    return m_charQueue[m_charGet++];
}

bool bb_input_KeyDown(int32_t code) { return bb_input_device && bb_input_device->p_KeyDown(code); }
bool bb_input_KeyHeld(int32_t code) { return bb_input_device && bb_input_device->p_KeyHeld(code); }
int32_t bb_input_KeyHit(int32_t code) { return bb_input_device ? bb_input_device->p_KeyHit(code) : 0; }

void bb_input_PrintKey(int32_t key, const std::string& text) {
    if (key < 1 || key > 511 || !bb_input_device) return;
    if (bb_input_device->m_keyDown[key]) bb_printlog_PrintLog(text);
}

bool bb_input_MouseDown(int32_t button) {
    // Tested before 1 is added, so the sum stays within 1 to 511 and cannot overflow.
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

// ---------------------------------------------------------------------------
// Keys and joysticks

int32_t TransKey(int32_t key) {
    if (key == 32 || (key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return key;
    // 290 becomes 112 (kKeyF1) and 301 becomes 123 (kKeyF12).
    if (key >= 290 && key <= 301) return key - 290 + 112;  // F1..F12
    if (key >= 320 && key <= 329) return key - 320 + 96;   // keypad digits
    switch (key) {
    case 39:
    case 34: return 222;
    case 44: return 188;
    case 45: return 189;
    case 46: return 190;
    case 47: return 191;
    case 59: return 186;
    case 61: return 187;
    case 91: return 219;
    case 92: return 220;
    case 93: return 221;
    case 96:
    case 126: return 192;
    case 256: return 27;
    case 257: return 13;
    case 258: return 9;
    case 259: return 8;
    case 260: return 45;
    case 261: return 46;
    case 262: return 39;
    case 263: return 37;
    case 264: return 40;
    case 265: return 38;
    case 266: return 33;
    case 267: return 34;
    case 268: return 36;
    case 269: return 35;
    case 330: return 110;
    case 331: return 111;
    case 332: return 106;
    case 333: return 109;
    case 334: return 107;
    case 340:
    case 344: return 16;
    case 341:
    case 345: return 17;
    default: return 0;
    }
}

int32_t KeyToChar(int32_t key) {
    switch (key) {
    case 8:
    case 9:
    case 13:
    case 27: return key;
    case 46: return 127;
    default: break;
    }
    // The offset keeps navigation keys apart from ordinary characters: 37 (kKeyLeft) gives 65573,
    // not the 37 of a percent sign.
    if ((key >= 33 && key <= 40) || key == 45) return 65536 + key;
    return 0;
}

namespace {

// One joystick layout: how six axis slots and the engine buttons are read.
// An axis source is a raw axis (negated or turned from -1..1 into 0..1) or a
// raw button read as 0 or 1.
struct AxisSource {
    enum Kind { Axis, AxisNegated, AxisHalf, Button } kind;
    int index;
};

// The position in buttons is the engine button and the value is the raw one: kXbox360 starts with
// 11, so raw button 11 drives engine button 0. The axes are x, y, z of the first stick, then of
// the second.
struct JoyLayout {
    AxisSource axes[6];
    std::vector<int> buttons;
};

const JoyLayout kXbox360{{{AxisSource::Axis, 0},
                          {AxisSource::AxisNegated, 1},
                          {AxisSource::AxisHalf, 4},
                          {AxisSource::Axis, 2},
                          {AxisSource::AxisNegated, 3},
                          {AxisSource::AxisHalf, 5}},
                         {11, 12, 13, 14, 8, 9, 5, 4, 2, 0, 3, 1, 6, 7, 10}};
const JoyLayout kPs3{{{AxisSource::Axis, 0},
                      {AxisSource::AxisNegated, 1},
                      {AxisSource::Button, 8},
                      {AxisSource::Axis, 2},
                      {AxisSource::AxisNegated, 3},
                      {AxisSource::Button, 9}},
                     {14, 13, 15, 12, 10, 11, 0, 3, 7, 4, 5, 6, 1, 2, 16}};
const JoyLayout kLogitech{{{AxisSource::Axis, 0},
                           {AxisSource::AxisNegated, 1},
                           {AxisSource::Button, 6},
                           {AxisSource::Axis, 2},
                           {AxisSource::AxisNegated, 3},
                           {AxisSource::Button, 7}},
                          {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11}};

}  // namespace

void HostMapJoystick(const float* axes, int32_t axisCount, const unsigned char* rawButtons, int32_t buttonCount,
                     float* joyx, float* joyy, float* joyz, bool* buttons) {
    // Only an exact match of both counts picks another layout; other devices are read with this
    // one.
    const JoyLayout* layout = &kLogitech;
    if (axisCount == 6 && buttonCount == 15) layout = &kXbox360;
    else if (axisCount == 4 && buttonCount == 19) layout = &kPs3;

    // A device with fewer axes or buttons than its layout reads: the missing
    // ones count as 0 and released, never read past what it reports.
    auto axis = [&](int i) { return (axes && i >= 0 && i < axisCount) ? axes[i] : 0.0f; };
    auto pressed = [&](int i) {
        return rawButtons && i >= 0 && i < buttonCount && rawButtons[i] == kHostRawButtonPressed;
    };

    float slots[6];
    for (int s = 0; s < 6; ++s) {
        const AxisSource& src = layout->axes[s];
        switch (src.kind) {
        case AxisSource::Axis: slots[s] = axis(src.index); break;
        case AxisSource::AxisNegated: slots[s] = -axis(src.index); break;
        // Turns -1 into 0, 0 into 0.5 and 1 into 1.
        case AxisSource::AxisHalf: slots[s] = (axis(src.index) + 1) / 2; break;
        case AxisSource::Button: slots[s] = pressed(src.index) ? 1.0f : 0.0f; break;
        }
    }
    joyx[0] = slots[0];
    joyy[0] = slots[1];
    joyz[0] = slots[2];
    joyx[1] = slots[3];
    joyy[1] = slots[4];
    joyz[1] = slots[5];
    // The layouts list 14 or 15 buttons, so the rest must be cleared here or they would keep what
    // the caller's array held before.
    for (int b = 0; b < 32; ++b) buttons[b] = false;
    for (size_t b = 0; b < layout->buttons.size() && b < 32; ++b) buttons[b] = pressed(layout->buttons[b]);
}
