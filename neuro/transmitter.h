// The four transmitters. A transmitter set is an int whose bit i stands for
// transmitter i; channels carry such sets between the two sides of a synapse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class c_VMScope;

class c_Transmitter {
public:
    static constexpr int32_t m_COUNT = 4;
    static const char* const m_NAME[m_COUNT];

    static bool m_IsValid(int32_t t) { return t >= 0 && t < m_COUNT; }
    // The table name, or "nil".
    static std::string m_GetName(int32_t t);
    static std::vector<std::string> m_GetAllNames(int32_t set);
    // The set with t added; an invalid t is logged and the set comes back unchanged.
    static int32_t m_AddTo(int32_t set, int32_t t);
    // Whether t is in the set; an invalid t is logged and gives false.
    static bool m_IsPresent(int32_t set, int32_t t);
    // The lower-cased names as script constants holding their index.
    static void m_Register(c_VMScope* scope);
    // Index of a name compared without letter case; -1 when none.
    static int32_t m_Find(const std::string& name);
};
