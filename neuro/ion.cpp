/*
 * Holds the ion tables, the reversal potential formula and the per-ion concentration store. c_Cell
 * passes an outside and an inside concentration to m_NernstPotential and keeps the result. Scripts
 * get the ion indices as named values through m_Register.
 */
#include "neuro/ion.h"

#include <cmath>

#include "core/text.h"
#include "script/scope.h"
#include "script/value.h"

const char* const c_Ion::m_NAME[4] = {"Na", "K", "Cl", "Ca"};
const char* const c_Ion::m_FULLNAME[4] = {"Sodium", "Potassium", "Chloride", "Calcium"};
const int32_t c_Ion::m_CHARGE[4] = {1, 1, -1, 2};

std::string c_Ion::m_GetName(int32_t ion) { return m_IsValid(ion) ? m_NAME[ion] : ""; }

std::string c_Ion::m_GetFullName(int32_t ion) { return m_IsValid(ion) ? m_FULLNAME[ion] : ""; }

void c_Ion::m_Register(c_VMScope* scope) {
    if (!scope) return;
    // Only the simulated ions are registered, ion_na as 0 and ion_k as 1.
    for (int32_t i = 0; i < m_COUNT; ++i)
        scope->p_Register2("ion_" + bb_text_ToLower(m_NAME[i]), c_VMValue::m_CreateFloat(static_cast<float>(i)));
}

float c_Ion::m_NernstPotential(int32_t ion, float outside, float inside) {
    const float charge = static_cast<float>(m_IsValid(ion) ? m_CHARGE[ion] : 1);
    // RT/F at body temperature in J/mol over the charge, in volts; × 1000 for mV.
    const float factor = 2494.2f / (charge * 96485.0f);
    // Equal concentrations give 0 mV. An inside value of 0 gives infinity and a negative ratio
    // NaN, so callers must check the result.
    return std::log(outside / inside) * factor * 1000.0f;
}

Ref<c_IonConcentration> c_IonConcentration::m_new() { return bb_New<c_IonConcentration>(); }

Ref<c_IonConcentration> c_IonConcentration::m_new2(float na, float k) {
    auto c = m_new();
    c->m_values[c_Ion::m_NA] = na;
    c->m_values[c_Ion::m_K] = k;
    return c;
}

void c_IonConcentration::p_Set38(int32_t ion, float value) {
    if (c_Ion::m_IsValid(ion)) m_values[ion] = value;
}
