// The characters named after backers, read at start-up from the voice-line
// set "backer": rows whose id starts with "nemesis" (any case) are nemeses,
// all others ordinary backers; the name column holds the character's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

class c_Line;

class c_BackerCharacter : public c_Object {
public:
    std::string m_name;
    Ref<c_Line> m_line;
    int32_t m_kind = 0;  // 1 nemesis, 0 ordinary backer

    static Ref<c_BackerCharacter> m_new();
};

class c_BackerData : public c_Object {
public:
    std::vector<Ref<c_BackerCharacter>> m_nemeses;
    std::vector<Ref<c_BackerCharacter>> m_backers;

    static inline Ref<c_BackerData> m_main;

    static Ref<c_BackerData> m_new();
    // Replaces m_main with fresh lists read from the set "backer"; both stay
    // empty when the set is missing.
    static void m_Load();
};
