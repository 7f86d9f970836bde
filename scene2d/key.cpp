/*
 * Gates keyboard reads by a focus owner held in one shared c_Key, which m_FocusOn creates on
 * demand. m_Hit and m_Down ask m_IsFocusedOn before reaching the input layer, whereas c_StringKey
 * and bb_inputs_HitAnyKey read input whoever holds the focus. c_StringKey::m_Init must run before
 * names can resolve.
 */
#include "scene2d/key.h"

#include "core/fatal.h"
#include "engine/input.h"
#include "scene2d/cursor.h"
#include "scene2d/functions.h"

void c_Key::m_Make() {
    m_main = bb_New<c_Key>();
    m_main->m_focus = "";
}

bool c_Key::m_IsFocusedOn(const std::string& owner) {
    if (!m_main) return true;  // before start-up nobody can hold the focus
    return m_main->m_focus.empty() || m_main->m_focus == owner;
}

int32_t c_Key::m_Hit(int32_t key, const std::string& owner) {
    if (key < 1 || key > 511 || !m_IsFocusedOn(owner)) return 0;
    return bb_input_KeyHit(key);
}

int32_t c_Key::m_Down(int32_t key, const std::string& owner) {
    if (key < 1 || key > 511 || !m_IsFocusedOn(owner)) return 0;
    // Held also when it came up before the update, after a key went down
    // under it: Ctrl+Q typed faster than one update is still Ctrl+Q.
    return bb_input_KeyHeld(key) ? 1 : 0;
}

void c_Key::m_FocusOn(const std::string& owner) {
    if (!m_main) m_Make();
    m_main->m_focus = owner;
}

void c_Key::m_ClearFocus() {
    if (m_main) m_main->m_focus = "";
}

void c_StringKey::m_Init() {
    auto map = bb_New<std::map<std::string, int32_t>>();
    // Letters and digits map to consecutive codes: i = 2 stores "c" as 67, and i = 7 in the next
    // loop stores "7" as 55.
    for (int32_t i = 0; i < 26; ++i) (*map)[std::string(1, static_cast<char>('a' + i))] = 65 + i;
    for (int32_t i = 0; i <= 9; ++i) (*map)[std::string(1, static_cast<char>('0' + i))] = 48 + i;
    (*map)["up"] = kKeyUp;
    (*map)["down"] = kKeyDown;
    (*map)["left"] = kKeyLeft;
    (*map)["right"] = kKeyRight;
    m_map = map;
}

bool c_StringKey::m_Down(const std::string& name) {
    // The table's names are lower case, so "UP" has to be folded to "up" to be found.
    const std::string lower = bb_stringutil_ToLower(name);
    if (m_map) {
        auto it = m_map->find(lower);
        if (it != m_map->end()) {
            const int32_t code = it->second;
            return code >= 1 && code <= 511 && bb_input_KeyDown(code);
        }
    }
    hostPrint("tried to get key for invalid string (" + lower + ")");
    return false;
}

bool bb_inputs_HitAnyKey() {
    // A typed character returns at once, so one call takes at most one from the queue.
    if (bb_input_GetChar() > 0) return true;
    return c_Cursor::m_left().m_clicked || c_Cursor::m_right().m_clicked;
}
