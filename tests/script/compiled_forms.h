// Running a script with the evaluator's compiled forms (calls of number
// functions, loops over number variables) on or off, to compare the two.
#pragma once

#include <string>

#include "script_helpers.h"

namespace script_test {

// Compiled forms on or off for the scope of the object.
class CompiledForms {
public:
    explicit CompiledForms(bool on) : m_calls(bb_zuzev_compiledCalls), m_loops(bb_zuzev_compiledLoops) {
        bb_zuzev_compiledCalls = on;
        bb_zuzev_compiledLoops = on;
    }
    ~CompiledForms() {
        bb_zuzev_compiledCalls = m_calls;
        bb_zuzev_compiledLoops = m_loops;
    }
    CompiledForms(const CompiledForms&) = delete;
    CompiledForms& operator=(const CompiledForms&) = delete;

private:
    bool m_calls;
    bool m_loops;
};

struct Outcome {
    std::string result;  // the variable r, or the error
    int64_t steps = 0;   // the smallest budget the script runs through in
};

// One run with the compiled forms on or off; a script that runs through is
// run again to find the fewest steps it runs through in.
inline Outcome RunOneWay(const std::string& source, bool compiled, const c_VMLimits& base = c_VMLimits()) {
    CompiledForms mode(compiled);
    Outcome out;
    auto r = RunScript(source, base);
    out.result = r.ok ? r.Text("r") : r.error;
    if (!r.ok) return out;
    int64_t low = 0, high = base.m_maxSteps;
    while (low + 1 < high) {
        c_VMLimits limits = base;
        limits.m_maxSteps = (low + high) / 2;
        (RunScript(source, limits).ok ? high : low) = limits.m_maxSteps;
    }
    out.steps = high;
    return out;
}

}  // namespace script_test
