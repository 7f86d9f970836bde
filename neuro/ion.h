// Ions and concentrations. Only sodium (0) and potassium (1) take part in
// the simulation, so every per-ion array of the brain has these two slots in
// this order; the table keeps chloride and calcium for their names only.
#pragma once

#include <cstdint>
#include <string>

#include "core/object.h"

class c_VMScope;

class c_Ion {
public:
    static constexpr int32_t m_NA = 0;
    static constexpr int32_t m_K = 1;
    // Number of ions in use: the length of every per-ion array.
    static constexpr int32_t m_COUNT = 2;

    static const char* const m_NAME[4];
    static const char* const m_FULLNAME[4];
    static const int32_t m_CHARGE[4];

    static bool m_IsValid(int32_t ion) { return ion >= 0 && ion < m_COUNT; }
    static std::string m_GetName(int32_t ion);
    static std::string m_GetFullName(int32_t ion);
    // "ion_na" = 0 and "ion_k" = 1 as script constants.
    static void m_Register(c_VMScope* scope);
    // Reversal potential in mV of an ion from its outside and inside
    // concentrations in mM (Nernst, 32-bit floats throughout). Not finite
    // when a concentration is 0 or negative; callers check.
    static float m_NernstPotential(int32_t ion, float outside, float inside);
};

// One value in mM per ion in use.
class c_IonConcentration : public c_Object {
public:
    float m_values[c_Ion::m_COUNT] = {0.0f, 0.0f};

    static Ref<c_IonConcentration> m_new();
    static Ref<c_IonConcentration> m_new2(float na, float k);
    // Ignored for an ion that is not in use.
    void p_Set38(int32_t ion, float value);
    // 0 for an ion that is not in use.
    float p_Get2(int32_t ion) const { return c_Ion::m_IsValid(ion) ? m_values[ion] : 0.0f; }
};
