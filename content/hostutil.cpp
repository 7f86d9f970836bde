#include "content/hostutil.h"

#include <exception>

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

void bb_contenthost_Forget(c_VMScope& scope) {
    scope.m_vars.p_Clear();
    scope.m_resumeAt.reset();
    scope.m_resumeState.reset();
    bb_zuzev_Release(scope.m_suspended);
}

namespace {

bool run(const Ref<c_VMScope>& scope, bool untrusted, bool resumable, std::string* error) {
    if (!scope) return false;
    // However the run ends (a trusted run inside an untrusted one ends with
    // it when that one fails), nothing of it is kept: neither the names it
    // bound nor a part of it that yield suspended, whose names would be seen
    // by the next run and could hold the host through its own script. Only
    // a resumable script that yielded keeps both for its next run.
    struct Forget {
        c_VMScope& scope;
        bool resumable;
        int unwinding = std::uncaught_exceptions();
        ~Forget() {
            const bool suspended = scope.m_resumeAt || scope.m_suspended;
            if (!resumable || !suspended || std::uncaught_exceptions() > unwinding) bb_contenthost_Forget(scope);
        }
    } forget{*scope, resumable};
    if (untrusted) return scope->p_ExecUntrusted(bb_contenthost_Limits(), nullptr, error);
    scope->p_Exec();
    return true;
}

}  // namespace

bool bb_contenthost_Run(const Ref<c_VMScope>& scope, bool untrusted, std::string* error) {
    return run(scope, untrusted, false, error);
}

bool bb_contenthost_RunResumable(const Ref<c_VMScope>& scope, bool untrusted, std::string* error) {
    return run(scope, untrusted, true, error);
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
