/*
 * Names the transmitters and handles sets of them as bit masks, where transmitter t is bit t.
 * Names are matched ignoring case, and scripts get each number under the lowered name.
 */
#include "neuro/transmitter.h"

#include "core/printlog.h"
#include "core/text.h"
#include "script/scope.h"
#include "script/value.h"

const char* const c_Transmitter::m_NAME[c_Transmitter::m_COUNT] = {"Glutamate", "GABA", "Noradrenaline", "Serotonin"};

std::string c_Transmitter::m_GetName(int32_t t) { return m_IsValid(t) ? m_NAME[t] : "nil"; }

std::vector<std::string> c_Transmitter::m_GetAllNames(int32_t set) {
    std::vector<std::string> names;
    for (int32_t t = 0; t < m_COUNT; ++t)
        if (set & (1 << t)) names.push_back(m_NAME[t]);
    return names;
}

int32_t c_Transmitter::m_AddTo(int32_t set, int32_t t) {
    // The check must precede the shift, because shifting by a negative number is undefined. An
    // invalid transmitter leaves the set unchanged.
    if (!m_IsValid(t)) {
        bb_printlog_PrintLog("tried to add invalid transmitter " + bb_text_FromInt(t));
        return set;
    }
    // Adding transmitter 1 to the set 1 gives 1 | 2 = 3; adding one already present changes
    // nothing.
    return set | (1 << t);
}

bool c_Transmitter::m_IsPresent(int32_t set, int32_t t) {
    if (!m_IsValid(t)) {
        bb_printlog_PrintLog("tried to check for invalid transmitter " + bb_text_FromInt(t));
        return false;
    }
    return (set & (1 << t)) != 0;
}

void c_Transmitter::m_Register(c_VMScope* scope) {
    if (!scope) return;
    for (int32_t t = 0; t < m_COUNT; ++t)
        scope->p_Register2(bb_text_ToLower(m_NAME[t]), c_VMValue::m_CreateFloat(static_cast<float>(t)));
}

int32_t c_Transmitter::m_Find(const std::string& name) {
    const std::string lower = bb_text_ToLower(name);
    for (int32_t t = 0; t < m_COUNT; ++t)
        if (bb_text_ToLower(m_NAME[t]) == lower) return t;
    return -1;
}
