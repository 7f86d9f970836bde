// How the evaluator stores what scripts make, pinned by what scripts see:
// the arguments array of a call (made only when something looks at it),
// numbers kept in array slots (handed out as value objects when needed),
// and names that only the root scope holds (found there without walking
// the chain of calling scopes).
#include <gtest/gtest.h>

#include <string>

#include "script_helpers.h"

namespace {

using script_test::Describe;
using script_test::RunScript;

struct Case {
    const char* name;
    const char* source;  // leaves its answer in "result"
    const char* expected;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

class Observed : public testing::TestWithParam<Case> {};

TEST_P(Observed, GivesTheSameResult) {
    auto r = RunScript(GetParam().source);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("result"), GetParam().expected);
}

// Every way a function's arguments array can be seen.
const Case kArguments[] = {
    {"length_of_extra_arguments", "var f = func(a) { return arguments.length; }; var result = [f(1, 2, 3), f()];",
     "[3.0, 1.0]"},
    {"parameter_rebound_to_a_number", "var f = func(a) { a = 5; return arguments[0]; }; var result = f(1);", "1.0"},
    {"parameter_stepped_in_place", "var f = func(a) { a++; return arguments[0]; }; var result = f(1);", "2.0"},
    {"element_assigned_changes_the_parameter", "var f = func(a) { arguments[0] = 9; return a; }; var result = f(1);",
     "9.0"},
    {"through_this", "var f = func(a) { return this; }; var o = f(1, 2); var result = o.arguments.length;", "2.0"},
    {"listed_by_foreach_over_this",
     "var f = func(a) { return this; }; var o = f(1, 2); var result = []; foreach (v in o) { result.push(typeof(v)); }",
     "['number', 'array']"},
    {"has_on_this", "var f = func() { return this has \"arguments\"; }; var result = f();", "1.0"},
    {"deleted", "var f = func(a) { delete arguments; return typeof(arguments); }; var result = f(1);", "'null'"},
    {"parameter_named_arguments", "var f = func(arguments) { return arguments; }; var result = typeof(f(1));",
     "'array'"},
    {"from_an_object_literal",
     "var f = func(a, b) { var o = { var z = arguments }; return o.z.length; }; "
     "var result = f(1, 2, 3);",
     "3.0"},
    {"inner_call_has_its_own",
     "var f = func(x) { var g = func() { return arguments.length; }; return g(); }; "
     "var result = f(1, 2);",
     "0.0"},
    {"returned_and_joined", "var f = func() { return arguments; }; var result = \":\".join(f(1, \"a\"));", "'1.0:a'"},
};
INSTANTIATE_TEST_SUITE_P(Arguments, Observed, testing::ValuesIn(kArguments), CaseName);

// Array elements: numbers kept in their slots act as the value objects the
// language speaks of.
const Case kElements[] = {
    {"pushed_name_is_the_same_value", "var a = []; var x = 5; a.push(x); x++; var result = [a[0], x];", "[6.0, 6.0]"},
    {"pushed_result_is_its_own", "var a = []; var x = 5; a.push(x + 0); x++; var result = [a[0], x];", "[5.0, 6.0]"},
    {"element_bound_by_var_then_stepped", "var a = [1, 2]; var e = a[0]; e++; var result = [a[0], e];", "[2.0, 2.0]"},
    {"element_assigned_then_stepped", "var a = [1, 2]; e = a[0]; e++; var result = [a[0], e];", "[1.0, 2.0]"},
    {"element_referenced_then_stepped", "var a = [1]; var r = &a[0]; r++; var result = a[0];", "2.0"},
    {"element_stepped", "var a = [1, 2]; a[0]++; a[1] += 3; var result = a;", "[2.0, 5.0]"},
    {"top_stepped", "var a = [1, 2]; var t = a.top; t++; var result = a[1];", "3.0"},
    {"argument_stepped_inside", "var p = func(x) { x++; return x; }; var a = [1]; var result = [p(a[0]), a[0]];",
     "[2.0, 1.0]"},
    {"pop_insert_remove", "var a = [1, 2, 3]; var b = a.pop(); a.insert(0, 9); a.remove(1); var result = [b, a];",
     "[3.0, [9.0, 2.0]]"},
    {"contains_numbers_only",
     "var a = [1, 2, 4]; var n = 4; var result = [a.contains(4), a.contains(n), "
     "a.contains(\"4\"), a.contains(3)];",
     "[1.0, 1.0, 0.0, 0.0]"},
    {"joined", "var a = []; for (var i = 0; i < 4; i++) { a.push(i * 2); } var result = \"-\".join(a);",
     "'0.0-2.0-4.0-6.0'"},
    {"mixed_kinds", "var a = [1, \"x\", null]; var result = [typeof(a[0]), typeof(a[1]), typeof(a[2])];",
     "['number', 'string', 'null']"},
    {"grown_and_cut", "var a = [3]; a.length = 3; var t = typeof(a[2]); a.length = 1; var result = [a, t];",
     "[[3.0], 'null']"},
    {"shared_between_names", "var a = [1, 2]; var b = a; b[0] = 5; var result = a[0];", "5.0"},
    {"replaced_by_an_object", "var a = [0]; a[0] = { var q = 3 }; var result = a[0].q;", "3.0"},
    {"summed", "var a = [1.5, 2]; var s = 0; for (var i = 0; i < a.length; i++) { s = s + a[i]; } var result = s;",
     "3.5"},
};
INSTANTIATE_TEST_SUITE_P(Elements, Observed, testing::ValuesIn(kElements), CaseName);

// Names along the chain of calling scopes.
const Case kNames[] = {
    {"caller_local_hides_the_global",
     "g = 1; var f = func() { var g = 2; return h(); }; var h = func() { return g; }; var result = [f(), h()];",
     "[2.0, 1.0]"},
    {"loop_body_local_then_global",
     "x = 1; var g = func() { return x; }; var result = []; for (var k = 0; k < 2; k++) { var x = 5 + k; "
     "result.push(x); result.push(g()); } result.push(x); result.push(g());",
     "[5.0, 5.0, 6.0, 6.0, 1.0, 1.0]"},
    {"recursion", "fib = func(n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }; var result = fib(15);",
     "610.0"},
};
INSTANTIATE_TEST_SUITE_P(Names, Observed, testing::ValuesIn(kNames), CaseName);

Ref<c_VMValue> Number(float x) { return c_VMValue::m_CreateFloat(x); }

// A table copied into a scope between the root and the reader holds the name
// too, even after the table it was copied from is gone.
TEST(NameHolders, CopiedTableStillHidesTheRoot) {
    Ref<c_VMScope> root = c_VMScope::m_new(nullptr, nullptr);
    root->m_vars.p_Set("x", Number(1));
    Ref<c_VMScope> middle = c_VMScope::m_new(root, nullptr);
    {
        c_VMVarTable t;
        t.p_Set("x", Number(2));
        middle->m_vars = t;
    }
    Ref<c_VMScope> leaf = c_VMScope::m_new(middle, nullptr);
    EXPECT_EQ(Describe(leaf->p_GetVariable("x")), "2.0");
    middle->m_vars.p_Clear();
    EXPECT_EQ(Describe(leaf->p_GetVariable("x")), "1.0");
    middle->m_vars.p_Set("x", Number(3));
    EXPECT_EQ(Describe(leaf->p_GetVariable("x")), "3.0");
}

// A waiting arguments array is an edge for the collector and is freed with
// its call scope when that scope is only kept by a cycle.
TEST(NameHolders, WaitingArgumentsKeepTheirValues) {
    auto r = RunScript("var f = func(a) { return this; }; var o = f(1, [2, 3]); var k = o;");
    ASSERT_TRUE(r.ok) << r.error;
    c_VMCollector::m_Collect();
    EXPECT_EQ(Describe(r.Var("o")->m_scope->p_GetVariable("arguments")), "[1.0, [2.0, 3.0]]");
}

}  // namespace
