#include "content/hostutil.h"

#include "scene2d/functions.h"
#include "script/vm.h"

std::string bb_contenthost_Clean(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (char c : text) {
        if (c == '\'') safe += '"';
        else if (c == '\r' || c == '\t') continue;
        else if (c == '&') safe += "and";
        else safe += c;
    }
    return bb_strings_StripComments(safe, "//", "\n", "");
}

const c_VMLimits& bb_contenthost_Limits() {
    static const c_VMLimits limits;
    return limits;
}

Ref<c_VMScope> bb_contenthost_Compile(const std::string& text, bool untrusted, std::string* error) {
    c_ScriptVM::m_Init();
    if (untrusted) return c_ScriptVM::m_main->p_LoadScriptUntrusted(text, nullptr, "", bb_contenthost_Limits(), error);
    return c_ScriptVM::m_main->p_LoadScript(text, nullptr, "");
}

bool bb_contenthost_Run(const Ref<c_VMScope>& scope, bool untrusted, std::string* error) {
    if (!scope) return false;
    bool ok = true;
    if (untrusted) ok = scope->p_ExecUntrusted(bb_contenthost_Limits(), nullptr, error);
    else scope->p_Exec();
    scope->m_vars.p_Clear();
    return ok;
}

bool bb_contenthost_IsNumber(const c_VMArgs& a, size_t i) {
    return i < a.size() && a[i] && a[i]->m_kind == c_VMValue::m_Float;
}

float bb_contenthost_Number(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i]) return 0.0f;
    if (a[i]->m_kind == c_VMValue::m_Float) return a[i]->m_number;
    return 0.0f;
}

std::string bb_contenthost_Text(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i]) return "";
    if (a[i]->m_kind == c_VMValue::m_String) return a[i]->m_text;
    if (a[i]->m_kind == c_VMValue::m_Float) return bb_zuzev_NumberText(a[i]->m_number);
    return "";
}
