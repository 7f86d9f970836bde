// Running a script with the evaluator's compiled forms (calls of number
// functions, loops over number variables) on or off, to compare the two.
#pragma once

#include <ostream>
#include <string>

#include "script_helpers.h"
#include "tests/support/param_names.h"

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
    int64_t taken = 0;   // the steps the run took, until its error if it ends with one
    std::string stored;  // what r holds when the run ends
};

// One run with the compiled forms on or off; a script that runs through is
// run again to find the fewest steps it runs through in.
inline Outcome RunOneWay(const std::string& source, bool compiled, const c_VMLimits& base = c_VMLimits()) {
    CompiledForms mode(compiled);
    Outcome out;
    auto r = RunScript(source, base);
    out.result = r.ok ? r.Text("r") : r.error;
    out.taken = bb_zuzev_lastRunUse.m_steps;
    out.stored = r.Text("r");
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

// A script run both ways in a table of cases.
struct FormCase {
    const char* name;
    std::string source;  // leaves its result in r
    std::string result;  // r, or the error line
};

inline void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// Both ways give the case's result, in exactly as many steps; a run that
// ends with an error ends after as many steps, with the same value in r.
inline void ExpectTheSameBothWays(const FormCase& c) {
    const Outcome walked = RunOneWay(c.source, false);
    const Outcome compiled = RunOneWay(c.source, true);
    EXPECT_EQ(walked.result, c.result) << c.source;
    EXPECT_EQ(compiled.result, c.result) << c.source;
    EXPECT_EQ(compiled.steps, walked.steps) << c.source;
    EXPECT_EQ(compiled.taken, walked.taken) << c.source;
    EXPECT_EQ(compiled.stored, walked.stored) << c.source;
}

}  // namespace script_test
