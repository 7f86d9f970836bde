/*
 * Tests the VM around the scripts: what a new machine's global scope holds, how loading builds a
 * scope without running it, and how syntax errors are recorded. It then checks the built-in
 * functions: typeof and print, which the global scope provides, and the math and random functions,
 * which a bb_mcbvostle call must register on a loaded scope before the run. Random draws use the
 * global bb_random_Seed, so those tests set it and replay the same draws in C++.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "script/mathlib.h"
#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::Describe;
using script_test::RunScript;

TEST(VM, GlobalScopeHoldsTheBuiltInsAndTruth) {
    Ref<c_VM> vm = c_VM::m_new();
    EXPECT_EQ(vm->m_global->m_parent, nullptr);
    EXPECT_EQ(Describe(vm->m_global->p_GetVariable("false")), "0.0");
    EXPECT_EQ(Describe(vm->m_global->p_GetVariable("true")), "1.0");
    EXPECT_EQ(Describe(vm->m_global->p_GetVariable("typeof")), "internal func");
    EXPECT_EQ(Describe(vm->m_global->p_GetVariable("print")), "internal func");
    // The exact count makes this test fail when a name is added to the global scope. The four are
    // those checked above.
    EXPECT_EQ(vm->m_global->m_vars.p_Size(), 4u);
}

TEST(VM, InitBuildsTheSharedMachineOnce) {
    // m_main is static and may already exist from an earlier test. The check holds either way,
    // since it compares the machine before and after a second call.
    c_ScriptVM::m_Init();
    Ref<c_ScriptVM> first = c_ScriptVM::m_main;
    c_ScriptVM::m_Init();
    EXPECT_EQ(c_ScriptVM::m_main, first);
    EXPECT_EQ(first->m_global->m_vars.p_Size(), 4u);
}

TEST(VM, LoadingParsesAnewAndNeverRuns) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> a = vm->p_LoadScript("x = 1;", nullptr, "name");
    Ref<c_VMScope> b = vm->p_LoadScript("x = 1;", nullptr, "");
    // Equal texts do not share a tree, so a change to one loaded script cannot reach the other. A
    // null parent stands for the VM's global scope.
    EXPECT_NE(a, b);
    EXPECT_NE(a->m_body, b->m_body);
    EXPECT_EQ(a->m_parent, vm->m_global);
    EXPECT_EQ(a->m_name, "name");
    // No variable exists yet, which shows that x = 1 has not run.
    EXPECT_TRUE(a->m_vars.p_Empty());
    Ref<c_VMScope> empty = vm->p_LoadScript("", nullptr, "");
    // An empty text still gets a body node. A null body is what a text with syntax errors has, as
    // a later test shows.
    EXPECT_EQ(empty->m_body->m_kind, c_eNode::m_Null);
}

TEST(VM, SyntaxErrorsSetTheBailRequestUntilTheNextLoad) {
    Ref<c_VM> vm = c_VM::m_new();
    testing::internal::CaptureStdout();
    Ref<c_VMScope> bad = vm->p_LoadScript("x = ;", nullptr, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZuzeV Q.Edition Syntax Error @ line 1: Expected integer, identifier, invocation or '(', got ';'\n"
              "| ERROR: ZuzeV script '' has 1 syntax error(s) and will not run\n");
    // The plain load returns a scope even for a bad text, so callers cannot tell failure from the
    // pointer. They have to look at m_bailRequested on the root scope.
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(vm->m_global->m_bailRequested);
    vm->p_LoadScript("x = 1;", nullptr, "");
    // Loading a good text clears the request, so the flag describes the latest load and must be
    // read before the next one.
    EXPECT_FALSE(vm->m_global->m_bailRequested);
    // With an explicit parent, the request sits on that chain's root.
    Ref<c_VMScope> root = c_VMScope::m_new(nullptr, nullptr);
    // This chain has a root of its own, apart from the VM's global scope, to show that the flag
    // follows the parent passed in and not the machine.
    Ref<c_VMScope> child = c_VMScope::m_new(root, nullptr);
    testing::internal::CaptureStdout();
    Ref<c_VMScope> loaded = vm->p_LoadScript("(", child, "");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded->m_parent, child);
    EXPECT_TRUE(root->m_bailRequested);
    EXPECT_FALSE(vm->m_global->m_bailRequested);
}

TEST(VM, ATextWithSyntaxErrorsLoadsButNeverRuns) {
    Ref<c_VM> vm = c_VM::m_new();
    testing::internal::CaptureStdout();
    // The first and third lines are correct, so if the parser kept the good parts, a would be set
    // after p_Exec.
    Ref<c_VMScope> s = vm->p_LoadScript("a = 1;\nb = ;\nc = 3;", nullptr, "broken");
    s->p_Exec();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        printed.find("ZuzeV Q.Edition Syntax Error @ line 2: Expected integer, identifier, invocation or '(', got ';'"),
        std::string::npos);
    EXPECT_NE(printed.find("ZuzeV script 'broken' has 1 syntax error(s) and will not run"), std::string::npos);
    EXPECT_EQ(s->p_GetVariable("a"), nullptr);
    // The body is dropped on a syntax error, so p_Exec has nothing to run and returns quietly.
    EXPECT_EQ(s->m_body, nullptr);
}

TEST(VM, MissingChildrenEvaluateAsNoValue) {
    // Trees built by hand may lack children; the evaluator takes a missing
    // child as no value instead of failing.
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript("b = 1;", nullptr, "");
    // The body's first child is the assignment, and its second child is the value to assign.
    s->m_body->m_first->m_second.reset();  // b = <nothing>
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(Describe(s->p_GetVariable("b")), "null");
}

TEST(Builtins, TypeOfAndPrint) {
    // typeof wants exactly one argument and answers undefined for none or two. The last entry
    // calls a function that returns nothing, which also counts as undefined.
    EXPECT_EQ(script_test::Eval("[typeof(), typeof(1, 2), typeof(\"a\"), typeof(print), typeof(null), typeof([]), "
                                "typeof({}), typeof(func() {}), typeof(func() {}())]"),
              "['undefined', 'undefined', 'string', 'internal func', 'null', 'array', 'scope', 'func', 'undefined']");
    // The arguments go through an array, so that m_Line receives its elements as print would
    // receive its arguments. This checks the text without capturing output.
    auto line = [](const std::string& args) {
        auto r = RunScript("var a = [" + args + "];");
        EXPECT_TRUE(r.ok) << r.error;
        return c_PrintDelegate::m_Line(r.Var("a")->p_Array()->m_data);
    };
    EXPECT_EQ(line("\"a\", 1, null"), "a 1.0 (null)");
    EXPECT_EQ(line("[1], {}, print"), "(array) (scope) (internal func)");
    // A scope's own toString supplies the text. It is called from m_Line here, after RunScript has
    // returned.
    EXPECT_EQ(line("{ var toString = func() { return \"me\"; } }"), "me");
    EXPECT_EQ(line("1 / 3"), "0.3333333432674408");
    testing::internal::CaptureStdout();
    RunScript("print(\"x\", 2); print();");
    // Arguments are joined with one space, and print without arguments still ends a line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x 2.0\n\n");
}

struct MathCase {
    std::string expression;
    float value;
};

// Printed in failure messages and test listings.
inline void PrintTo(const MathCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.expression) << ", " << ::testing::PrintToString(c.value);
}

class MathBuiltins : public testing::TestWithParam<MathCase> {};

TEST_P(MathBuiltins, Compute) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript("var r = " + GetParam().expression + ";\n", nullptr, "");
    // The names are looked up when the script runs, so registering after the load is early enough.
    // Without it the expression would not find its function.
    bb_mcbvostle_MCRegisterVostle(s.get());
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    Ref<c_VMValue> r = s->p_GetVariable("r");
    ASSERT_TRUE(r && r->m_kind == c_VMValue::m_Float) << GetParam().expression;
    // NaN is unequal even to itself, and the difference of two equal infinities is NaN, so neither
    // could pass the tolerance check at the end.
    if (std::isnan(GetParam().value)) {
        EXPECT_TRUE(std::isnan(r->m_number)) << GetParam().expression;
    } else if (std::isinf(GetParam().value)) {
        EXPECT_EQ(r->m_number, GetParam().value) << GetParam().expression;
    } else {
        // The tolerance is absolute. Floats near 180 lie about 1.5e-5 apart, so results of that
        // size must match exactly, while smaller ones may differ in their last digits.
        EXPECT_NEAR(r->m_number, GetParam().value, 1e-5f) << GetParam().expression;
    }
}

// clamp takes the lower bound second and lets it win when the bounds are reversed, so clamp(5, 10,
// 0) is 10. floor rounds toward negative infinity, so -1.5 gives -2. atan2 takes y first, and the
// angle of (1, 0) is therefore 90 degrees.
INSTANTIATE_TEST_SUITE_P(Cases, MathBuiltins,
                         testing::Values(MathCase{"sin(90)", 1.0f}, MathCase{"cos(180)", -1.0f},
                                         MathCase{"atan2(1, 0)", 90.0f}, MathCase{"sinr(HALFPI)", 1.0f},
                                         MathCase{"clamp(5, 10, 0)", 10.0f}, MathCase{"clamp(5, 0, 10)", 5.0f},
                                         MathCase{"sgn(0)", 0.0f}, MathCase{"sgn(-3)", -1.0f},
                                         MathCase{"abs(-0.5)", 0.5f}, MathCase{"min(1, 2)", 1.0f},
                                         MathCase{"max(1, 2)", 2.0f}, MathCase{"pow(2, 10)", 1024.0f},
                                         MathCase{"sqrt(-1)", NAN}, MathCase{"floor(-1.5)", -2.0f},
                                         MathCase{"ceil(1.2)", 2.0f}, MathCase{"TWOPI", 6.2831855f},
                                         MathCase{"asin(1)", 90.0f}, MathCase{"exp(0) + log(1)", 1.0f}),
                         vt_test::IndexedNameOf(&MathCase::expression));

// Angles in degrees for the plain names, radians for the names ending in r.
INSTANTIATE_TEST_SUITE_P(
    Trigonometry, MathBuiltins,
    testing::Values(MathCase{"sin(30)", 0.5f}, MathCase{"sin(-90)", -1.0f}, MathCase{"sin(180)", 0.0f},
                    MathCase{"cos(60)", 0.5f}, MathCase{"cos(0)", 1.0f}, MathCase{"tan(45)", 1.0f},
                    MathCase{"tan(-45)", -1.0f}, MathCase{"asin(0.5)", 30.0f}, MathCase{"acos(0.5)", 60.0f},
                    MathCase{"acos(-1)", 180.0f}, MathCase{"atan(1)", 45.0f}, MathCase{"atan2(0, -1)", 180.0f},
                    MathCase{"atan2(-1, 0)", -90.0f}, MathCase{"cosr(PI)", -1.0f}, MathCase{"tanr(0)", 0.0f},
                    MathCase{"asinr(1)", 1.5707964f}, MathCase{"acosr(1)", 0.0f}, MathCase{"atanr(1)", 0.7853982f},
                    MathCase{"atan2r(1, 1)", 0.7853982f}, MathCase{"sinr(PI / 6)", 0.5f}, MathCase{"asin(2)", NAN},
                    MathCase{"log(0)", -INFINITY}, MathCase{"exp(1)", 2.7182817f}, MathCase{"PI", 3.1415927f},
                    MathCase{"HALFPI", 1.5707964f}, MathCase{"sgn(0.001)", 1.0f}, MathCase{"abs(-0)", 0.0f},
                    MathCase{"min(2, -2)", -2.0f}, MathCase{"max(-1, -2)", -1.0f}, MathCase{"clamp(11, 0, 10)", 10.0f},
                    MathCase{"clamp(-1, 0, 10)", 0.0f}, MathCase{"pow(2, 0.5)", 1.4142135f}, MathCase{"floor(2)", 2.0f},
                    MathCase{"ceil(-1.5)", -1.0f}, MathCase{"sgn(\"nan\" as \"number\")", 0.0f}),
    vt_test::IndexedNameOf(&MathCase::expression));

TEST(Builtins, RandomDrawsAreTheGeneratorsNextValues) {
    // The script's draws interleave with the game's own: both advance one seed.
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s =
        vm->p_LoadScript("seed(99); var a = [rnd(), rnd(10), rnd(5, 6), rand(7), rand(2, 5), rand(-5)];", nullptr, "");
    bb_mcbvostle_MCRegisterVostleRandom(s.get());
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    // Saved before the replay sets the seed back. Comparing it after six draws proves that each
    // script call took exactly one.
    const int32_t after = bb_random_Seed;
    bb_random_Seed = 99;
    // The initializers in one declaration run from left to right, so r0 to r5 match the order of
    // the calls in the script.
    const float r0 = bb_random_Rnd(), r1 = bb_random_Rnd(), r2 = bb_random_Rnd(), r3 = bb_random_Rnd(),
                r4 = bb_random_Rnd(), r5 = bb_random_Rnd();
    EXPECT_EQ(bb_random_Seed, after);
    auto& a = s->p_GetVariable("a")->p_Array()->m_data;
    EXPECT_EQ(a[0]->m_number, r0);
    EXPECT_EQ(a[1]->m_number, r1 * 10.0f);
    // The values are compared exactly, so the arithmetic here has to be done in float and in the
    // same form. With a draw of 0.9, rnd(5, 6) gives about 5.9.
    EXPECT_EQ(a[2]->m_number, 5.0f + r2 * (6.0f - 5.0f));
    EXPECT_EQ(a[3]->m_number, std::trunc(r3 * 7.0f));
    // The upper bound is left out: a draw of 0.9 gives 2 + 2.7 = 4.7, cut to 4. In the same way
    // rand(7) gives 6 and rand(-5) gives -4.
    EXPECT_EQ(a[4]->m_number, std::trunc(2.0f + r4 * 3.0f));
    EXPECT_EQ(a[5]->m_number, std::trunc(r5 * -5.0f));
    // The game draws next; the script's following draw sees the moved seed.
    bb_random_Seed = 5;
    bb_random_Rnd();
    const int32_t moved = bb_random_Seed;
    Ref<c_VMScope> t = vm->p_LoadScript("var now = seed();", nullptr, "");
    bb_mcbvostle_MCRegisterVostleRandom(t.get());
    ASSERT_TRUE(t->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    // Script numbers are floats, so a large seed comes back rounded. The cast applies the same
    // rounding to the expected value.
    EXPECT_EQ(t->p_GetVariable("now")->m_number, static_cast<float>(moved));
}

TEST(Builtins, RandomSharesTheGamesGenerator) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript(
        "seed(1234); var a = rnd(); seed(2.9); var b = seed(); var c = [rand(5), rand(2, 5), rand(-5), rnd(10)];",
        nullptr, "");
    bb_mcbvostle_MCRegisterVostleRandom(s.get());
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    // Starting again from the script's first seed makes the next C++ draw the same as its first
    // one.
    bb_random_Seed = 1234;
    EXPECT_EQ(s->p_GetVariable("a")->m_number, bb_random_Rnd());
    // seed takes the integer part of its argument, so 2.9 becomes 2.
    EXPECT_EQ(Describe(s->p_GetVariable("b")), "2.0");
    auto& c = s->p_GetVariable("c")->p_Array()->m_data;
    EXPECT_GE(c[0]->m_number, 0.0f);
    EXPECT_LE(c[0]->m_number, 4.0f);
    EXPECT_GE(c[1]->m_number, 2.0f);
    EXPECT_LE(c[1]->m_number, 5.0f);
    EXPECT_GE(c[2]->m_number, -4.0f);
    EXPECT_LE(c[2]->m_number, 0.0f);
    EXPECT_LT(c[3]->m_number, 10.0f);
}

TEST(Builtins, SinGoesIntoTheRootOnlyOnce) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript("", nullptr, "");
    bb_mcbvostle_MCRegisterVostleMath(s.get());
    // Registering on s puts sin into the root scope above it, where other scripts of this VM find
    // it too, while cos and PI stay in s itself.
    EXPECT_NE(vm->m_global->m_vars.p_Find("sin"), nullptr);
    EXPECT_EQ(s->m_vars.p_Find("sin"), nullptr);
    EXPECT_NE(s->m_vars.p_Find("cos"), nullptr);
    EXPECT_NE(s->m_vars.p_Find("PI"), nullptr);
}

TEST(Builtins, ArgumentCountsAreChecked) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript("sqrt(1, 2);", nullptr, "");
    bb_mcbvostle_MCRegisterVostle(s.get());
    std::string error;
    EXPECT_FALSE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error));
    // Count errors come without the runtime error prefix that other failures in a run carry, so
    // code that matches on the prefix would miss them.
    EXPECT_EQ(error, "sqrt has too many parameters. Maximum is 1");
    Ref<c_VMScope> t = vm->p_LoadScript("rand();", nullptr, "");
    bb_mcbvostle_MCRegisterVostle(t.get());
    EXPECT_FALSE(t->p_ExecUntrusted(c_VMLimits(), nullptr, &error));
    EXPECT_EQ(error, "rand has too few parameters. Minimum is 1");
}

// The same kind of error under plain p_Exec ends the process with code 255. EXPECT_EXIT runs the
// block in a child process and matches the text against its stderr, so the VM must be built inside
// the block. GoogleTest runs suites whose names end in DeathTest before the others.
TEST(BuiltinsDeathTest, TrustedArgumentCountErrorIsTheGeneralFatalError) {
    EXPECT_EXIT(
        {
            script_test::PrepareToDie();
            Ref<c_VM> vm = c_VM::m_new();
            Ref<c_VMScope> s = vm->p_LoadScript("min(1, 2, 3);", nullptr, "");
            bb_mcbvostle_MCRegisterVostle(s.get());
            s->p_Exec();
        },
        testing::ExitedWithCode(255), "Mardovan Runtime Error : min has too many parameters. Maximum is 2");
}

}  // namespace
