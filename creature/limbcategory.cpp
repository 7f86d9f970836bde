/*
 * Turns category numbers into display names and gives scripts the same numbers as constants, both
 * drawn from the one list m_Names.
 */
#include "creature/limbcategory.h"

#include "core/text.h"
#include "script/scope.h"
#include "script/value.h"

std::string c_LimbCategory::m_GetName(int32_t index) { return m_IsValid(index) ? m_Names[index] : "n/a"; }

void c_LimbCategory::m_Register(c_VMScope* scope) {
    if (!scope) return;
    for (int32_t i = 0; i < static_cast<int32_t>(m_Names.size()); ++i)
        scope->p_Register2(bb_text_ToLower(m_Names[i]), c_VMValue::m_CreateFloat(static_cast<float>(i)));
}
