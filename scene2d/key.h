// The keyboard service. Keys are read through c_Key with the name of the
// asking owner: while someone holds the keyboard focus (a text field that is
// being typed into), only that owner sees keys; everyone else passes "" and
// gets 0. Key codes outside 1..511 read as 0.
//
// c_StringKey names the keys the brain's keyboard triggers use ("a" to "z",
// "0" to "9", "up", "down", "left", "right"); bb_inputs_HitAnyKey is the
// title screen's "press any key" test.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"

class c_Key : public c_Object {
public:
    std::string m_focus;  // the focus owner; "" when nobody holds it

    static inline Ref<c_Key> m_main;

    static void m_Make();
    // The device's press count of key in this update; 0 for keys outside
    // 1..511 or when owner does not have the focus.
    static int32_t m_Hit(int32_t key, const std::string& owner);
    // 1 while key is held, under the same conditions. A key counts as held
    // in an update when it is down, or was down as another key went down
    // since the previous update, so a chord whose keys all went down and up
    // between two updates reads with its modifier held.
    static int32_t m_Down(int32_t key, const std::string& owner);
    // True when nobody holds the focus or owner holds it (exact match).
    static bool m_IsFocusedOn(const std::string& owner);
    static void m_FocusOn(const std::string& owner);
    static void m_ClearFocus();
};

class c_StringKey {
public:
    static inline Ref<std::map<std::string, int32_t>> m_map;

    // A new table of the 40 key names.
    static void m_Init();
    // Whether the named key is held (name case-insensitive; no focus check).
    // An unknown name prints one console line and gives false.
    static bool m_Down(const std::string& name);
};

// True when a character was typed (taking it from the queue) or a mouse
// button was clicked in this update.
bool bb_inputs_HitAnyKey();
