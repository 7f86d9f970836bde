// Calls of functions that take numbers, decide with if and return numbers
// run in a compiled form, without scopes or value objects. Each script here
// runs both ways, and both must give the same values, the same errors, and
// use exactly the same number of steps, so a budget ends a run at the same
// point whichever way its calls ran.
#include <gtest/gtest.h>

#include "compiled_forms.h"

namespace {

using script_test::RunScript;

const std::string kRE = "ZuzeV Q.Edition Runtime Error: ";

using script_test::CompiledForms;
using script_test::ExpectTheSameBothWays;
using script_test::FormCase;
using script_test::Outcome;
using script_test::RunOneWay;

class CompiledCallCases : public testing::TestWithParam<FormCase> {};

TEST_P(CompiledCallCases, GiveWhatTheTreeWalkGivesInAsManySteps) { ExpectTheSameBothWays(GetParam()); }

const std::string kFib = "fib = func(n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); };\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CompiledCallCases,
    testing::Values(
        FormCase{"recursion", kFib + "r = fib(15);", "610.0"},
        FormCase{"recursion_in_an_operation", kFib + "r = fib(10) * 2 + fib(3);", "112.0"},
        // Branches that are lists, nested ifs, else, conditions that are not
        // comparisons, and literal operands that are never evaluated.
        FormCase{"branches",
                 "f = func(a, b) {\n"
                 "  if (a > b) { if (a - b > 10) { return 1; } else { return a - b + 0.5; } }\n"
                 "  else if (a == b) { return 0 - a; }\n"
                 "  if (b - a) { return -(b * 2 - a) + 1; }\n"
                 "  return 99;\n"
                 "};\n"
                 "r = [f(20, 3), f(5, 3), f(4, 4), f(1, 3), f(3, 3)];",
                 "[1.0, 2.5, -4.0, -4.0, -3.0]"},
        FormCase{
            "every_operator",
            "g = func(x) { return x + 0; };\n"
            "f = func(x, y) { return [g(x) + y, g(x) - y, g(x) * y, g(x) / y, g(x) % y, g(x) ~/ y, g(x) ~% y,"
            " g(x) & y, g(x) | y, g(x) ^ y, g(x) << y, g(x) >> y, g(x) >>> y, g(x) < y, g(x) <= y,"
            " g(x) > y, g(x) >= y, g(x) == y, g(x) != y, -g(x)]; };\n"
            "h = func(x, y) { return (x + g(y)) * (x - y) / (g(2) + 1) - (x ~/ g(y)) + (x == y) + (x != g(y)); };\n"
            "r = f(-7, 3); r.push(h(7, 3));",
            "[-4.0, -10.0, -21.0, -2.3333332538604736, -1.0, -2.0, -1.0, 1.0, -5.0, -6.0, -56.0, -1.0, "
            "536870912.0, 1.0, 1.0, 0.0, 0.0, 0.0, 1.0, 7.0, 12.333333015441895]"},
        // A call's scope hangs under the caller's: a parameter of the caller
        // is seen by the callee, and a top-level number too.
        FormCase{"names_of_callers",
                 "scale = 3;\n"
                 "inner = func(x) { return x * depth + scale; };\n"
                 "outer = func(depth) { return inner(depth + 1); };\n"
                 "r = outer(4);",
                 "23.0"},
        FormCase{"mutual_recursion",
                 "even = func(n) { if (n == 0) { return 1; } return odd(n - 1); };\n"
                 "odd = func(n) { if (n == 0) { return 0; } return even(n - 1); };\n"
                 "r = [even(10), even(7), odd(7)];",
                 "[1.0, 0.0, 1.0]"},
        FormCase{"falling_off_the_end", "f = func(n) { if (n > 0) { return n; } };\nr = [f(2), f(-2)];", "[2.0, null]"},
        // Local names: bound in the call's own table, seen by the functions
        // it calls once declared, and read before their declaration from the
        // callers' scopes.
        FormCase{
            "locals",
            "dist2 = func(x1, y1, x2, y2) { var dx = x2 - x1; var dy = y2 - y1; return dx * dx + dy * dy; };\n"
            "twice = func(x) { var d = 1; var d = d + x; var x = x * 2; if (d > 3) { return d; } return x + d; };\n"
            "r = [dist2(1, 2, 4, 6), twice(1), twice(5)];",
            "[25.0, 4.0, 6.0]"},
        FormCase{"locals_seen_by_callees",
                 "v = 10;\ninner = func() { return v + 1; };\n"
                 "outer = func(x) { var a = inner(); var v = x * 2; return a * 100 + inner(); };\n"
                 "r = outer(3);",
                 "1107.0"},
        FormCase{"a_local_read_before_its_declaration",
                 "w = 7;\nf = func(x) { var a = w + x; var w = 5; return a * w; };\nr = f(1);", "40.0"},
        FormCase{"a_local_bound_to_a_name", "k = 4;\nf = func(x) { var a = k; return a + x; };\nr = f(1);", "5.0"},
        // Members read as numbers inside operations: this.x as the scope
        // above reads it (the caller's from the body, the call's own from a
        // branch), o.x from the object a name holds.
        FormCase{"members_of_this",
                 "o = { var x = 2, var y = 3, var sum = func(k) { return this.x * k + this.y; } };\n"
                 "x = 100;\nf = func(x) { if (x > 5) { return this.x + 1; } return this.x + 2; };\n"
                 "r = [o.sum(4), f(10), f(1)];",
                 "[11.0, 11.0, 102.0]"},
        FormCase{"members_of_named_objects", "p = { var x = 4 };\nf = func(k) { return p.x * k - -p.x; };\nr = f(3);",
                 "16.0"},
        FormCase{"a_member_that_is_text", "p = { var x = \"a\" };\nf = func(k) { return p.x + k; };\nr = f(3);",
                 "'a3.0'"},
        FormCase{"a_member_of_a_number", "p = 5;\nf = func(k) { return p.x + k; };\nr = f(3);",
                 kRE + "Scope access can only happen in scopes, given type was Float"},
        // Nothing the compiled form leaves to the tree walk changes a thing.
        FormCase{"a_name_that_is_text", "unit = \"cm\";\nf = func(x) { return x + unit; };\nr = f(3);", "'3.0cm'"},
        FormCase{"a_parameter_called", "g = func(x) { return x * 10; };\nf = func(g) { return g(1); };\nr = f(2);",
                 kRE + "Variable is not a function. Type given was number"},
        FormCase{"an_unbound_name", "f = func(x) { return x + nothing; };\nr = f(2);",
                 kRE + "+ operator cannot be used on null objects"},
        FormCase{"a_call_with_no_value",
                 "g = func(x) { if (x) { return 1; } };\nf = func(x) { return g(x) + 1; };\n"
                 "r = f(1); r = f(0);",
                 kRE + "+ operator cannot be used on null objects"},
        FormCase{"division_by_zero", "f = func(x, y) { return x / y; };\nr = f(1, 2); r = f(1, 0);",
                 kRE + "Division by 0 error"},
        // x % 0 ends the guess before anything after it is counted: the walk
        // reaches the error after as many steps, with r as it was.
        FormCase{"modulo_by_zero",
                 "g = func(x) { return x; };\nf = func(x, y) { return g(x) % y + g(y) * g(x); };\n"
                 "r = [f(7, 2)]; r.push(f(7, 0));",
                 kRE + "Division by 0 error"},
        FormCase{"integer_modulo_by_a_fraction",
                 "g = func(x) { return x; };\nf = func(x, y) { var k = g(x) ~% y; return k + g(y); };\n"
                 "r = [f(7, 2)]; r.push(f(7, 0.5));",
                 kRE + "Division by 0 error"},
        FormCase{"a_host_function", "f = func(x) { return typeof(x) + 1; };\nr = f(2.5);", "'number1.0'"},
        FormCase{"arguments_read", "f = func(x) { return arguments.length; };\nr = f(2);", "1.0"},
        FormCase{"fewer_arguments", "f = func(x, y) { return x; };\nr = f(2);", "2.0"},
        FormCase{"a_marked_argument", "k = 4;\nf = func(x) { return x; };\nr = f(&k);", "4.0"},
        FormCase{"a_text_argument", kFib + "r = fib(\"a\");", kRE + "< operator is not valid for strings"},
        // After a guess fails the call is walked; the next calls still agree.
        FormCase{"later_calls_after_a_failure",
                 "v = \"a\";\nf = func(n) { if (n < 1) { return v; } return f(n - 1); };\n"
                 "r = [f(3)]; v = 2; r.push(f(3));",
                 "['a', 2.0]"}),
    vt_test::NameOf(&FormCase::name));

// A budget that ends inside compiled calls ends the run where the tree walk
// ends it: a loop that calls one counts as many passes either way.
TEST(CompiledCalls, ABudgetEndsAtTheSamePass) {
    c_VMLimits limits;
    limits.m_maxSteps = 20000;
    const std::string source = kFib + "n = 0; while (1) { fib(6); n++; }";
    std::string passes[2];
    for (bool compiled : {false, true}) {
        CompiledForms mode(compiled);
        auto r = RunScript(source, limits);
        EXPECT_EQ(r.error, kRE + "Script ran too long, limit of 20000 steps reached");
        passes[compiled] = r.Text("n");
    }
    EXPECT_EQ(passes[1], passes[0]);
    EXPECT_NE(passes[1], "0.0");
}

struct BoundCase {
    const char* name;
    int32_t maxCallDepth;
    std::string error;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class CompiledCallBounds : public testing::TestWithParam<BoundCase> {};

// Recursion without end meets the call depth, or the evaluation depth, with
// the tree walk's message, however deep the compiled calls went first.
TEST_P(CompiledCallBounds, EndRecursionWithTheSameMessage) {
    const BoundCase& c = GetParam();
    c_VMLimits limits;
    limits.m_maxCallDepth = c.maxCallDepth;
    const std::string source = "f = func(n) { if (n < 0) { return 0; } return f(n + 1) + 1; };\nr = f(0);";
    EXPECT_EQ(RunOneWay(source, true, limits).result, c.error);
    EXPECT_EQ(RunOneWay(source, false, limits).result, c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompiledCallBounds,
                         testing::Values(BoundCase{"call_depth", 50, kRE + "Call depth limit of 50 exceeded"},
                                         BoundCase{"evaluation_depth", 1000000,
                                                   kRE + "Script nested too deeply, depth limit of 1500 reached"}),
                         vt_test::NameOf(&BoundCase::name));

// Locals count the bytes of their entries as the tree walk does: the fewest
// bytes a run goes through with are the same either way.
TEST(CompiledCalls, LocalsCountTheBytesMade) {
    const std::string source =
        "f = func(n) { var t = n - 1; var u = t * 2; if (n < 1) { return 0; } return f(t) + 1; };\nr = f(60);";
    int64_t fewest[2] = {0, 0};
    for (bool compiled : {false, true}) {
        CompiledForms mode(compiled);
        int64_t low = 0, high = 1 << 20;
        while (low + 1 < high) {
            c_VMLimits limits;
            limits.m_maxMadeBytes = (low + high) / 2;
            (RunScript(source, limits).ok ? high : low) = limits.m_maxMadeBytes;
        }
        fewest[compiled] = high;
    }
    EXPECT_EQ(fewest[1], fewest[0]);
    EXPECT_GT(fewest[0], 60 * 2 * 65);  // the locals of every call are counted
    EXPECT_EQ(RunOneWay(source, true).result, "60.0");
}

// Right below the bounds the compiled form runs what the tree walk runs.
TEST(CompiledCalls, RecursionJustWithinTheCallDepth) {
    c_VMLimits limits;
    limits.m_maxCallDepth = 50;
    const std::string source = "f = func(n) { if (n < 1) { return 0; } return f(n - 1) + 1; };\nr = f(49);";
    const Outcome walked = RunOneWay(source, false, limits);
    const Outcome compiled = RunOneWay(source, true, limits);
    EXPECT_EQ(walked.result, "49.0");
    EXPECT_EQ(compiled.result, "49.0");
    EXPECT_EQ(compiled.steps, walked.steps);
    EXPECT_EQ(
        RunOneWay("f = func(n) { if (n < 1) { return 0; } return f(n - 1) + 1; };\nr = f(50);", true, limits).result,
        kRE + "Call depth limit of 50 exceeded");
}

}  // namespace
