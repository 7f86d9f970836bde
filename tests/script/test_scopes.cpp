/*
 * Pins which variable a script name reaches: through the chain of calling scopes, parameters,
 * object literals, method calls and names bound by the host. Script tests check ok first and then
 * compare variables left in the run's scope as printed text, while error tests compare the whole
 * message. Tests with host functions or globals build a c_VM, load a script, bind names on the
 * scope that loading returns and only then execute it. The last test leaves scripts aside and
 * drives c_VMVarTable directly.
 */
#include <gtest/gtest.h>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::ErrorOf;
using script_test::Eval;
using script_test::RunScript;

// Goes in front of the expected messages, which the cases give without it.
const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

// Without var, x = 1 finds the x already bound further out and changes it. With var, y is bound in
// the call's own scope, so the outer y stays 0.0.
TEST(Scopes, AssignmentReachesTheCallersVariable) {
    auto r = RunScript(
        "x = 0; var y = 0;\n"
        "setX = func() { x = 1; };\n"
        "setLocal = func() { var y = 5; };\n"
        "setX(); setLocal();");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("x"), "1.0");
    EXPECT_EQ(r.Text("y"), "0.0");
}

// Lookup follows the callers, not the place where a function is written: get holds no x, so it
// finds 1 when called from a and 2 when called from b.
TEST(Scopes, FunctionsSeeTheVariablesOfWhoeverCallsThem) {
    auto r = RunScript(
        "get = func() { return x; };\n"
        "a = func() { var x = 1; return get(); };\n"
        "b = func() { var x = 2; return get(); };\n"
        "var ra = a(); var rb = b();");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("ra"), "1.0");
    EXPECT_EQ(r.Text("rb"), "2.0");
}

TEST(Scopes, ReadingAnUnboundNameDeclaresItAsNull) {
    auto r = RunScript("var t = typeof(y); var z = y; y = 5;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("t"), "'null'");
    EXPECT_EQ(r.Text("y"), "5.0");
    EXPECT_EQ(r.Text("z"), "null");
}

// The y of the previous test held a null value and could be assigned; x here has an entry with no
// value. typeof gives 'null' for both, so only the later assignment tells them apart.
TEST(Scopes, NameBoundToNoValueIgnoresLaterAssignment) {
    // A name whose entry holds no value is found but not assigned: adding
    // never replaces an entry of the scope's own table.
    auto r = RunScript("nothing = func() { }; var x = nothing(); x = 5; var t = typeof(x);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("t"), "'null'");
}

// arguments.length is the larger of the declared and the passed count. two(1) gives 2.0 because
// the missing b is filled in as null; one(1, 2, 3) gives 3.0, and its extra values are reached by
// index.
TEST(Scopes, MissingAndExtraArguments) {
    auto r = RunScript(
        "two = func(a, b) { return [typeof(b), arguments.length]; };\n"
        "one = func(a) { return [arguments.length, arguments[2]]; };\n"
        "var r2 = two(1); var r1 = one(1, 2, 3);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("r2"), "['null', 2.0]");
    EXPECT_EQ(r.Text("r1"), "[3.0, 3.0]");
}

// v++ steps the value object in place, so it reaches b through &b, but for a it steps only the
// copy.
TEST(Scopes, ParametersAreCopiesUnlessPassedByReference) {
    auto r = RunScript(
        "inc = func(v) { v++; };\n"
        "var a = 1; var b = 1;\n"
        "inc(a); inc(&b);\n"
        "set = func(v) { v = 9; };\n"
        "var c = 1; set(&c);\n"
        "fill = func(v) { v = [7]; };\n"
        "var d = [1]; fill(&d);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("a"), "1.0");
    EXPECT_EQ(r.Text("b"), "2.0");
    EXPECT_EQ(r.Text("c"), "1.0");    // a number rebinds the parameter only
    EXPECT_EQ(r.Text("d"), "[7.0]");  // an array changes the caller's object
}

TEST(Scopes, ObjectLiteralMembers) {
    auto r = RunScript(
        "x = 0;\n"
        "var o = { x = 1 };\n"
        "var p = { var x = 2 };\n"
        "var inO = o has \"x\"; var inP = p has \"x\";");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("x"), "1.0");  // the outer x was assigned
    EXPECT_EQ(r.Text("inO"), "0.0");
    EXPECT_EQ(r.Text("inP"), "1.0");
}

TEST(Scopes, ThisReadsFromTheObjectOfTheCall) {
    EXPECT_EQ(Eval("{ var x = 3, var f = func() { return this.x; } }.f()"), "3.0");
}

// One call uses two lookups: the argument x is read in the caller, giving 'caller', while the x in
// the body is found through o, giving 'object'.
TEST(Scopes, MethodCallsFindTheFunctionFromTheObjectAndArgumentsWhereWritten) {
    auto r = RunScript(
        "var x = \"caller\";\n"
        "var o = { var x = \"object\", var f = func(a) { return [a, x]; } };\n"
        "var got = o.f(x);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("got"), "['caller', 'object']");
}

TEST(Scopes, HostFunctionsCannotBeOverriddenByFunctions) {
    EXPECT_EQ(ErrorOf("typeof = func() { };"), RE + "Cannot override delegated functions");
    // Read within the run: the global scope is put back when an untrusted
    // run ends.
    auto r = RunScript("typeof = 1; var seen = typeof;");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Text("seen"), "1.0");
}

// A script that must fail and its message without the RE prefix.
struct ErrorCase {
    const char* script;
    const char* message;
};

// Printed in failure messages and test listings.
inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.script); }

class ScopeErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScopeErrors, EndTheRun) { EXPECT_EQ(ErrorOf(GetParam().script), RE + GetParam().message) << GetParam().script; }

// The two cases with nothing() differ in order: called before it is bound, the name reads as null
// and cannot be called; called afterwards, it runs but returns no value, which a member cannot be
// set to. print() meets the same rule at an array element.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScopeErrors,
    testing::Values(ErrorCase{"var f = 5; f();", "Variable is not a function. Type given was number"},
                    ErrorCase{"undefinedName();", "Variable is not a function. Type given was null"},
                    ErrorCase{"var a = &null;", "& (reference) operator cannot be used on null objects"},
                    ErrorCase{"var o = {}; o.x = nothing();\nnothing = func() {};",
                              "Variable is not a function. Type given was null"},
                    ErrorCase{"nothing = func() {}; var o = { var x = 1 }; o.x = nothing();",
                              "Variable received non-existant data while trying to be set"},
                    ErrorCase{"var a = [1]; a[0] = print();",
                              "Variable received non-existant data while trying to be set"},
                    ErrorCase{"f = func() { return f(); }; f();", "Call depth limit of 128 exceeded"}),
    vt_test::IndexedNameOf(&ErrorCase::script));

TEST(Scopes, RegisterBindsHereAndRegisterGlobalOnlyOnce) {
    Ref<c_VM> vm = c_VM::m_new();
    // Loading does not evaluate the script, so the names it reads can still be bound before the
    // run.
    Ref<c_VMScope> s = vm->p_LoadScript("var r = [answer, shared];", nullptr, "");
    s->p_Register2("answer", c_VMValue::m_CreateFloat(42));
    s->p_RegisterGlobal("shared", c_VMValue::m_CreateFloat(1));
    // The first global binding wins, so the script reads shared as 1.0, not 2.0.
    s->p_RegisterGlobal("shared", c_VMValue::m_CreateFloat(2));
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(script_test::Describe(s->p_GetVariable("r")), "[42.0, 1.0]");
    EXPECT_NE(vm->m_global->m_vars.p_Find("shared"), nullptr);
    EXPECT_EQ(s->m_vars.p_Find("shared"), nullptr);
}

// A host function that counts its calls and answers its argument count.
class CountingDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    int32_t m_calls = 0;
    // Compared by address only; it does not keep the scope alive.
    c_VMScope* m_seenParent = nullptr;
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override {
        ++m_calls;
        // The scope passed in was made for this call, so the caller is its parent.
        m_seenParent = scope->m_parent.get();
        return c_VMValue::m_CreateFloat(static_cast<float>(arguments.size()));
    }
};

TEST(Scopes, HostFunctionsGetANewScopeUnderTheCaller) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript("var n = count(1, 2, 3);", nullptr, "");
    auto d = bb_New<CountingDelegate>();
    s->p_Register("count", d);
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(d->m_calls, 1);
    EXPECT_EQ(d->m_seenParent, s.get());
    EXPECT_EQ(script_test::Describe(s->p_GetVariable("n")), "3.0");
}

// Unlike p_ExecUntrusted, which hands the error back, p_Exec ends the process. The pattern is
// anchored at both ends, so further text on stderr would fail the match.
TEST(ScopesDeathTest, TrustedRuntimeErrorPrintsOneLineAndExitsWithZero) {
    EXPECT_EXIT(
        {
            script_test::PrepareToDie();
            Ref<c_VM> vm = c_VM::m_new();
            vm->p_LoadScript("x = 1;\nvar f = 5; f();\nprint(\"never\");\n", nullptr, "")->p_Exec();
        },
        testing::ExitedWithCode(0),
        "^ZuzeV Q.Edition Runtime Error: Variable is not a function. Type given was number\n$");
}

}  // namespace

namespace {

TEST(VarTable, LargeTablesFindAddAndRemoveThroughTheirIndex) {
    // Enough names for the hash index; removals in every position.
    c_VMVarTable t;
    for (int i = 0; i < 200; ++i) t.p_Set("k" + std::to_string(i), c_VMValue::m_CreateFloat(static_cast<float>(i)));
    for (int i = 0; i < 200; i += 3) {
        Ref<c_VMValue> gone;
        // The hash is passed in beside the name, and the removed value comes back through gone,
        // which shows that the right entry was taken.
        ASSERT_TRUE(t.p_Remove(bb_zuzev_NameHash("k" + std::to_string(i)), "k" + std::to_string(i), &gone));
        EXPECT_EQ(gone->m_number, static_cast<float>(i));
    }
    for (int i = 0; i < 200; ++i) {
        c_VMVar* v = t.p_Find("k" + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(v->m_value->m_number, static_cast<float>(i));
        }
    }
    // Adds the 67 removed names again, which brings the size back to 200 beside the 133 that
    // stayed.
    for (int i = 0; i < 200; i += 3) t.p_Set("k" + std::to_string(i), c_VMValue::m_CreateFloat(-1));
    EXPECT_EQ(t.p_Size(), 200u);
    EXPECT_EQ(t.p_Find("k3")->m_value->m_number, -1.0f);
    EXPECT_FALSE(t.p_Remove(bb_zuzev_NameHash("nope"), "nope", nullptr));
    auto sorted = t.p_Sorted();
    // Names sort as text, not as numbers: k99 comes after k199 because 9 is greater than 1.
    EXPECT_EQ(sorted.front()->m_name, "k0");
    EXPECT_EQ(sorted.back()->m_name, "k99");
}

}  // namespace
