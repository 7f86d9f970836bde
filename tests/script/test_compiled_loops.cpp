// For and while loops that count and accumulate in number variables run in
// a compiled form on the variables' values. Each script here runs both ways:
// the same values, the same errors with the same values stored before them,
// and exactly the same number of steps.
#include <gtest/gtest.h>

#include "compiled_forms.h"

namespace {

using script_test::CompiledForms;
using script_test::ExpectTheSameBothWays;
using script_test::FormCase;
using script_test::Outcome;
using script_test::RunOneWay;
using script_test::RunScript;

const std::string kRE = "ZuzeV Q.Edition Runtime Error: ";

class CompiledLoopCases : public testing::TestWithParam<FormCase> {};

TEST_P(CompiledLoopCases, GiveWhatTheTreeWalkGivesInAsManySteps) { ExpectTheSameBothWays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CompiledLoopCases,
    testing::Values(
        FormCase{"nested",
                 "s = 0;\nfor (var i = 0; i < 30; i++) { for (var j = 0; j < 30; j++) { s = s + (i * j) % 7; } }\n"
                 "r = s;",
                 "2185.0"},
        FormCase{"every_operator",
                 "a = 0; b = 0; c = 0; d = 0; e = 0; f = 0;\n"
                 "for (var i = 1; i <= 12; i++) {\n"
                 "  a += i; a -= 0.5; b = b * 2 + i / 4; c = -(c - i) % 11; d = (i ~/ 3) + (i ~% 3) * 10;\n"
                 "  e = (i & 6) + (i | 1) + (i ^ 5) + (i << 2) + (i >> 1) + (-i >>> 28);\n"
                 "  f = f + (i == 4) + (i != 4) * 2 + (i < 5) + (i > 7) + (i >= 9) + (i <= 2);\n"
                 "}\n"
                 "r = [a, b, c, d, e, f];",
                 "[72.0, 2044.5, 6.0, 4.0, 95.0, 38.0]"},
        FormCase{"counting_down_with_two_steps",
                 "s = 0; j = 100;\nfor (var i = 10; i > 0; i--, j++) { s = s + i * j; }\nr = [s, j];",
                 "[5665.0, 110.0]"},
        FormCase{"a_body_that_steps_its_counter",
                 "n = 0;\nfor (var i = 0; i != 12; i++) { i = i + 2; n = n + 1; }\nr = [n];", "[4.0]"},
        FormCase{"while", "i = 0; s = 0;\nwhile (i < 20) { s = s + i * i; i = i + 1; }\nr = [s, i];", "[2470.0, 20.0]"},
        FormCase{"while_never_entered", "i = 5; s = 1;\nwhile (i < 0) { s = s + 1; }\nr = [s, i];", "[1.0, 5.0]"},
        FormCase{"empty_body", "for (var i = 0; i < 50; i++) { }\nr = 1;", "1.0"},
        // Loops the compiled form leaves to the tree walk.
        FormCase{"a_name_that_is_text", "s = \"\";\nfor (var i = 0; i < 3; i++) { s = s + i; }\nr = s;", "'0.01.02.0'"},
        FormCase{"a_shared_accumulator", "s = 0; t = &s;\nfor (var i = 0; i < 4; i++) { s = s + i; }\nr = [s, t];",
                 "[6.0, 0.0]"},
        FormCase{"an_unbound_name", "for (var i = 0; i < 3; i++) { s = i * 2; }\nr = s;", "null"},
        FormCase{"a_lone_name_assigned", "k = 5;\nfor (var i = 0; i < 3; i++) { s = k; }\nr = s;", "null"},
        // x % 0 in a pass: the same error after as many steps, with the
        // values of the passes before stored.
        FormCase{"modulo_by_zero_in_a_pass",
                 "r = 0; n = 0;\nfor (var i = 3; i > -3; i--) { n = n + 1; r = r + (n + 1) % i * 2 + n; }",
                 kRE + "Division by 0 error"},
        FormCase{"a_call_in_the_body",
                 "f = func(x) { return x; };\ns = 0;\nfor (var i = 0; i < 3; i++) { s = s + f(i); }\nr = s;", "3.0"}),
    vt_test::NameOf(&FormCase::name));

struct StopCase {
    const char* name;
    std::string source;
    int64_t budget;
    std::string error;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CompiledLoopStops : public testing::TestWithParam<StopCase> {};

// A loop stopped by an error or by its budget has stored the same values
// either way when it stops.
TEST_P(CompiledLoopStops, LeaveTheSameValuesStored) {
    const StopCase& c = GetParam();
    c_VMLimits limits;
    limits.m_maxSteps = c.budget;
    std::string values[2];
    for (bool compiled : {false, true}) {
        CompiledForms mode(compiled);
        auto r = RunScript(c.source, limits);
        EXPECT_EQ(r.error, kRE + c.error);
        values[compiled] = r.Text("n") + " " + r.Text("s");
    }
    EXPECT_EQ(values[1], values[0]);
    EXPECT_NE(values[1], "0.0 0.0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompiledLoopStops,
    testing::Values(StopCase{"out_of_steps",
                             "n = 0; s = 0;\nfor (var i = 0; i < 1000000; i++) { n = n + 1; s = s + n * 2; }", 20000,
                             "Script ran too long, limit of 20000 steps reached"},
                    StopCase{"while_out_of_steps", "n = 0; s = 0;\nwhile (n < 1000000) { n = n + 1; s = s - n; }",
                             20000, "Script ran too long, limit of 20000 steps reached"},
                    StopCase{"division_by_zero",
                             "n = 0; s = 0;\nfor (var i = 5; i > -5; i--) { n = n + 1; s = s + 10 / i; }", 2000000,
                             "Division by 0 error"},
                    StopCase{"modulo_by_zero",
                             "n = 0; s = 0;\nfor (var i = 3; i > -3; i--) { n = n + 1; s = s + (n + 1) % i * 2 + n; }",
                             2000000, "Division by 0 error"}),
    vt_test::NameOf(&StopCase::name));

}  // namespace
