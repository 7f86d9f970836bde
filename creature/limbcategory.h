// Limb categories: the four groups that sort limbs in the body editor's
// palette. Limb scripts see them as the constants basic, organs, senses and
// decoration (0 to 3), and a limb's drawing lives in the folder named after
// its category ("limbs/basic/", ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class c_VMScope;

class c_LimbCategory {
public:
    static constexpr int32_t m_BASIC = 0;
    static constexpr int32_t m_ORGANS = 1;
    static constexpr int32_t m_SENSES = 2;
    static constexpr int32_t m_DECORATION = 3;
    static inline const std::vector<std::string> m_Names = {"Basic", "Organs", "Senses", "Decoration"};

    static bool m_IsValid(int32_t index) { return index >= 0 && index < static_cast<int32_t>(m_Names.size()); }
    // The name of a category, "n/a" for any other index (negative ones too).
    static std::string m_GetName(int32_t index);
    static std::string m_Name(int32_t index) { return m_GetName(index); }
    // Binds the four names, lower-cased, to the numbers 0 to 3 in the scope
    // (replacing earlier bindings); nothing for a null scope.
    static void m_Register(c_VMScope* scope);
};
