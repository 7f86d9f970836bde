// ZuzeV's untrusted run: any text is refused at load or runs to its end, a
// yield or an error within the limits, a few runs in a row; after every run
// the scopes above the script (the machine's global scope and a host's
// scope) hold exactly the names and values they held before, and the run
// state is back at rest. The compiled forms of the evaluator change nothing
// a run leaves to see.
#include <cstring>
#include <map>
#include <tuple>

#include "fuzz_support.h"
#include "script/builtins.h"
#include "script/runtime.h"
#include "script/scope.h"
#include "script/value.h"
#include "script/vm.h"

namespace {

// Everything of one binding that a script could change.
using t_Binding =
    std::tuple<const void*, int32_t, const void*, const void*, const void*, const void*, std::string, uint32_t, bool>;

std::map<std::string, t_Binding> snapshot(c_VMScope& scope) {
    std::map<std::string, t_Binding> out;
    for (const c_VMVar& var : scope.m_vars.p_Items()) {
        const c_VMValue* v = var.m_value.get();
        if (!v) {
            out[var.m_name] = {};
            continue;
        }
        uint32_t bits = 0;
        std::memcpy(&bits, &v->m_number, sizeof bits);
        out[var.m_name] = {
            v,         v->m_kind, v->m_delegate.get(), v->m_object.get(), v->m_scope.get(), v->m_body.get(),
            v->m_text, bits,      v->m_byRef};
    }
    return out;
}

// Small enough that one run stays well inside a second under the sanitizers.
c_VMLimits fuzzLimits() {
    c_VMLimits limits;
    limits.m_maxSteps = 30000;
    limits.m_maxMadeBytes = 8 << 20;
    limits.m_maxKeptBytes = 4 << 20;
    return limits;
}

// What one run of the text leaves to see: how it ended and the values of the
// script's own names, with the compiled forms (number calls, counting loops)
// on or off.
std::string outcome(const std::string& text, bool compiled, const c_VMLimits& limits) {
    const bool calls = bb_zuzev_compiledCalls;
    const bool loops = bb_zuzev_compiledLoops;
    bb_zuzev_compiledCalls = compiled;
    bb_zuzev_compiledLoops = compiled;
    std::string out;
    {
        Ref<c_VM> vm = c_VM::m_new();
        std::string error;
        Ref<c_VMScope> script = vm->p_LoadScriptUntrusted(text, nullptr, "creature", limits, &error);
        if (!script) {
            out = "refused: " + error;
        } else {
            out = script->p_ExecUntrusted(limits, nullptr, &error) ? "ran" : "ended: " + error;
            for (const c_VMVar* var : script->m_vars.p_Sorted()) {
                const c_VMValue* v = var->m_value.get();
                out += "\n" + var->m_name + " ";
                if (!v) continue;
                out += std::to_string(v->m_kind);
                if (v->m_kind == c_VMValue::m_Float) out += " " + bb_zuzev_NumberText(v->m_number);
                if (v->m_kind == c_VMValue::m_String) out += " " + v->m_text;
                if (const c_VMValueStack* a = v->p_Array()) out += " [" + std::to_string(a->p_Length()) + "]";
            }
        }
    }
    c_VMCollector::m_Collect();
    bb_zuzev_compiledCalls = calls;
    bb_zuzev_compiledLoops = loops;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vt_fuzz::Text(data, size);
    static const c_VMLimits limits = fuzzLimits();
    {
        Ref<c_VM> vm = c_VM::m_new();
        Ref<c_VMScope> host = c_VMScope::m_new(vm->m_global, nullptr);
        host->p_Register2("shared", c_VMValue::m_CreateFloat(3.0f));
        host->p_Register2("label", c_VMValue::m_CreateString("host"));
        host->p_Register("host", c_PrintDelegate::m_Instance()->m_delegate);

        std::string error;
        Ref<c_VMScope> script = vm->p_LoadScriptUntrusted(text, host, "creature", limits, &error);
        if (!script) {
            FUZZ_CHECK(!error.empty(), "refused without a reason");
        } else {
            const auto global = snapshot(*vm->m_global);
            const auto hostVars = snapshot(*host);
            for (int run = 0; run < 3; ++run) {
                const bool ok = script->p_ExecUntrusted(limits, nullptr, &error);
                FUZZ_CHECK(snapshot(*vm->m_global) == global, "global scope changed by run " + std::to_string(run));
                FUZZ_CHECK(snapshot(*host) == hostVars, "host scope changed by run " + std::to_string(run));
                FUZZ_CHECK(!bb_zuzev_run.m_untrusted && bb_zuzev_run.m_evalDepth == 0 &&
                               bb_zuzev_run.m_callDepth == 0 && bb_zuzev_run.m_runDepth == 0,
                           "run state not at rest after run " + std::to_string(run));
                if (!ok) break;
            }
        }
        // The host drops the script and clears its own scope's variables.
        script.reset();
        host->m_vars.p_Clear();
    }
    c_VMCollector::m_Collect();
    // Every run counts the same steps and stores the same values either way
    // (on a smaller budget, since each input runs twice more for it).
    static const c_VMLimits compareLimits = [] {
        c_VMLimits l = fuzzLimits();
        l.m_maxSteps = 10000;
        return l;
    }();
    FUZZ_CHECK(outcome(text, true, compareLimits) == outcome(text, false, compareLimits),
               "the compiled forms changed a run");
    return 0;
}
