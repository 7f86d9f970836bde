// Shared helpers of the script tests: running text on a fresh machine and
// describing values and trees compactly.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/builtins.h"
#include "script/scope.h"
#include "script/value.h"
#include "script/vm.h"

namespace script_test {

// A value as the tests write it: 3.0, 'text', null, no-value, array[...],
// scope, func, undefined.
inline std::string Describe(const Ref<c_VMValue>& v) {
    if (!v) return "no-value";
    switch (v->m_kind) {
    case c_VMValue::m_Float: return bb_zuzev_NumberText(v->m_number);
    case c_VMValue::m_String: return "'" + v->m_text + "'";
    case c_VMValue::m_Null: return "null";
    case c_VMValue::m_Array: {
        std::string s = "[";
        c_VMValueStack* a = v->p_Array();
        for (size_t i = 0; a && i < a->m_data.size(); ++i) s += (i ? ", " : "") + Describe(a->m_data[i]);
        return s + "]";
    }
    case c_VMValue::m_Special: return "special " + bb_zuzev_NumberText(v->m_number);
    default: return bb_zuzev_TypeName(v->m_kind);
    }
}

// One script run on its own machine.
struct Run {
    Ref<c_VM> vm;
    Ref<c_VMScope> scope;
    bool ok = false;
    std::string error;
    Ref<c_VMValue> result;

    Ref<c_VMValue> Var(const std::string& name) const { return scope ? scope->p_GetVariable(name) : nullptr; }
    std::string Text(const std::string& name) const { return Describe(Var(name)); }
    // Runs the loaded scope again (resuming after a yield).
    bool Again(const c_VMLimits& limits = c_VMLimits()) {
        error.clear();
        ok = scope->p_ExecUntrusted(limits, &result, &error);
        return ok;
    }
};

// Loads and runs the text as untrusted code, so errors come back as text.
inline Run RunScript(const std::string& source, const c_VMLimits& limits = c_VMLimits()) {
    Run r;
    r.vm = c_VM::m_new();
    r.scope = r.vm->p_LoadScriptUntrusted(source, nullptr, "test", limits, &r.error);
    if (!r.scope) return r;
    r.ok = r.scope->p_ExecUntrusted(limits, &r.result, &r.error);
    return r;
}

// The value of one expression, described; or the error line.
inline std::string Eval(const std::string& expression) {
    Run r = RunScript("var result = " + expression + ";\n");
    if (!r.ok) return r.error;
    return r.Text("result");
}

// The error a script ends with ("" when it runs through).
inline std::string ErrorOf(const std::string& source) {
    Run r = RunScript(source);
    return r.ok ? std::string() : r.error;
}

// Inside a death test: the child's standard output goes where the death
// test looks (standard error), and its standard input is empty so the fatal
// error's debugger stop ends at once.
inline void PrepareToDie() {
    std::fflush(stdout);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) std::abort();
    if (!std::freopen("/dev/null", "r", stdin)) std::abort();
}

}  // namespace script_test
