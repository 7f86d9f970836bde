/*
 * Turns script values into text, either a type's name returned to the script or a joined line
 * handed to the host. Each delegate is wrapped in one value, made on the first m_Instance call and
 * kept in a static for later ones. Calls arrive at p_Exec2, which ignores the scope it is given.
 */
#include "script/builtins.h"

#include "core/fatal.h"
#include "script/runtime.h"
#include "script/scope.h"

Ref<c_VMValue> c_TypeOfDelegate::m_g_Instance;
Ref<c_VMValue> c_PrintDelegate::m_g_Instance;

Ref<c_VMValue> c_TypeOfDelegate::m_Instance() {
    if (!m_g_Instance) m_g_Instance = c_VMValue::m_CreateDelegate(bb_New<c_TypeOfDelegate>());
    return m_g_Instance;
}

Ref<c_VMValue> c_TypeOfDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    // A wrong argument count is answered like a null value, not reported: two arguments also give
    // "undefined".
    if (arguments.size() != 1 || !arguments[0]) return c_VMValue::m_CreateString("undefined");
    return c_VMValue::m_CreateString(m_TypeToText(arguments[0]->m_kind));
}

Ref<c_VMValue> c_PrintDelegate::m_Instance() {
    if (!m_g_Instance) m_g_Instance = c_VMValue::m_CreateDelegate(bb_New<c_PrintDelegate>());
    return m_g_Instance;
}

std::string c_PrintDelegate::m_Line(const c_VMArgs& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += ' ';
        const Ref<c_VMValue>& v = arguments[i];
        if (!v) {
            line += "(undefined)";
            continue;
        }
        if (v->m_kind == c_VMValue::m_Float) {
            line += bb_zuzev_NumberText(v->m_number);
        } else if (v->m_kind == c_VMValue::m_String) {
            line += v->m_text;
        } else if (v->m_kind == c_VMValue::m_Scope && v->m_scope) {
            Ref<c_VMScope> scope = v->m_scope;
            Ref<c_VMValue> f = scope->p_GetVariable("toString");
            // An object whose toString is missing or not an m_Func value prints as its type name
            // in parentheses.
            if (f && f->m_kind == c_VMValue::m_Func) {
                Ref<c_VMValue> text = scope->p_Call2("toString", {});
                // A null result adds no text, though the separating space stays.
                if (text) line += text->m_text;
            } else {
                line += "(" + bb_zuzev_TypeName(v->m_kind) + ")";
            }
        } else {
            line += "(" + bb_zuzev_TypeName(v->m_kind) + ")";
        }
    }
    return line;
}

Ref<c_VMValue> c_PrintDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    std::string line = m_Line(arguments);
    // Both counts take the finished line, separators and toString text included: "ab" and "c" make
    // "ab c", so 4.
    bb_zuzev_ChargeWork(static_cast<int64_t>(line.size()));
    bb_zuzev_CountBytes(static_cast<int64_t>(line.size()));
    hostPrint(line);
    return nullptr;
}
