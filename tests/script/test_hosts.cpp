// The binding protocol as a host sees it: a fake host object with members,
// methods and a few operator interfaces, and a fake host function.
#include <gtest/gtest.h>

#include <map>

#include "script/overload.h"
#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::Describe;

// HostOperators cuts this prefix off before comparing, so its table holds bare messages, while the
// later tests compare the full line.
const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

// Numbers by name; records its method calls; offers unary minus, !, ~,
// ++x, x--, ==, < and the three shifts.
class FakeHost : public c_Object,
                 public virtual c_IVMObjectInterface,
                 public c_IVMOverloadNegate,
                 public c_IVMOverloadBoolNot,
                 public c_IVMOverloadBitwiseNot,
                 public c_IVMOverloadPreIncrement,
                 public c_IVMOverloadPostDecrement,
                 public c_IVMOverloadEqual,
                 public c_IVMOverloadLessThan,
                 public c_IVMOverloadShr {
public:
    // Each HostRun builds its own host, so x starts at 1 in every case and no row sees another
    // row's changes.
    std::map<std::string, float> m_numbers{{"x", 1.0f}};
    // Sets and method calls in the order they happen; reads through p_VMGet leave no entry.
    std::vector<std::string> m_log;

    // An unknown name gives null, which a script sees as no value. A known one gives a newly made
    // value, so a change to it reaches m_numbers only through p_VMSet.
    Ref<c_VMValue> p_VMGet(c_VMScope*, const std::string& name) override {
        auto it = m_numbers.find(name);
        return it == m_numbers.end() ? nullptr : c_VMValue::m_CreateFloat(it->second);
    }
    // The call is logged before the result is chosen, so "nothing" leaves an entry too although it
    // returns null. Any other method returns its own name as text, which shows the script which
    // call it got.
    Ref<c_VMValue> p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& arguments) override {
        std::string entry = name + "(";
        for (size_t i = 0; i < arguments.size(); ++i) entry += (i ? "," : "") + Describe(arguments[i]);
        m_log.push_back(entry + ")");
        return name == "nothing" ? nullptr : c_VMValue::m_CreateString(name);
    }
    // The value must not be null, since its m_number is read whatever kind of value it is.
    void p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) override {
        m_log.push_back("set " + name + "=" + Describe(value));
        m_numbers[name] = value->m_number;
    }
    // One override answers for all the unary interfaces, so 'unary' proves that the operator
    // reached the host, not which interface was used.
    Ref<c_VMValue> p_Operate(c_VMScope*) override { return c_VMValue::m_CreateString("unary"); }
    // The right operand is put into the result, so a row can check that it arrived: h == 2 gives
    // 'binary 2.0'.
    Ref<c_VMValue> p_Operate(c_VMScope*, const Ref<c_VMValue>& right) override {
        return c_VMValue::m_CreateString("binary " + Describe(right));
    }
};

// Runs the script with the fake host bound as h.
struct HostRun {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<FakeHost> host = bb_New<FakeHost>();
    Ref<c_VMScope> scope;
    std::string error;
    bool ok = false;
    // The order matters: the script is loaded to get its scope, h is bound in that scope, and only
    // then does the script run. The untrusted run reports a failure through ok and error, so a
    // test can go on and check the message.
    explicit HostRun(const std::string& source) {
        scope = vm->p_LoadScript(source, nullptr, "");
        scope->p_Register2("h", c_VMValue::m_CreateObject(host));
        ok = scope->p_ExecUntrusted(c_VMLimits(), nullptr, &error);
    }
    std::string Text(const std::string& name) { return Describe(scope->p_GetVariable(name)); }
};

// The result is either the described value or, when the run fails, the runtime error without its
// prefix.
struct HostCase {
    std::string expression;
    std::string result;
};

// Printed in failure messages and test listings.
inline void PrintTo(const HostCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.expression) << ", " << ::testing::PrintToString(c.result);
}

class HostOperators : public testing::TestWithParam<HostCase> {};

TEST_P(HostOperators, UseTheInterfacesTheHostOffers) {
    HostRun r("var result = " + GetParam().expression + ";");
    std::string got = r.ok ? r.Text("result") : r.error;
    // Searching back from position 0 can match only at the very start, so a message that merely
    // contains the prefix further on stays whole.
    if (got.rfind(RE, 0) == 0) got = got.substr(RE.size());
    EXPECT_EQ(got, GetParam().result) << GetParam().expression;
}

// An operator without its interface fails even when a close relative is offered: h-- reaches the
// host but h++ does not, and == works while != is refused. A null on the right of >>> is refused
// before p_Operate could answer with 'binary ...'.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostOperators,
    testing::Values(HostCase{"-h", "'unary'"}, HostCase{"!h", "'unary'"}, HostCase{"~h", "'unary'"},
                    HostCase{"++h", "'unary'"}, HostCase{"h--", "'unary'"}, HostCase{"h == 2", "'binary 2.0'"},
                    HostCase{"h < \"s\"", "'binary 's''"}, HostCase{"h << 1", "'binary 1.0'"},
                    HostCase{"h >> 1", "'binary 1.0'"},
                    HostCase{"h >>> null", ">>> operator cannot be used on null objects"},
                    HostCase{"h * 2", "No * operator overload found for lefthand input object"},
                    HostCase{"h - 2", "No - (minus) operator overload found for lefthand input object"},
                    HostCase{"h + \"x\"", "No + operator overload found for lefthand input object"},
                    HostCase{"h != 2", "No != operator overload found for lefthand input object"},
                    HostCase{"h++", "No ++ (post-increment) operator overload found for input object"},
                    HostCase{"--h", "No -- (pre-decrement) operator overload found for input object"},
                    HostCase{"h === h", "=== operator overload not implemeted yet"},
                    HostCase{"h !== 1", "!== operator overload not implemeted yet"},
                    // On the right a host object is only a number (0) or nothing.
                    HostCase{"2 + h", "2.0"}, HostCase{"\"x\" + h", "'x'"}, HostCase{"1 == h", "0.0"},
                    HostCase{"h && null", "1.0"}, HostCase{"h && h.nothing()", "0.0"}, HostCase{"h || 0", "1.0"},
                    HostCase{"0 || h", "|| operator cannot be used on righthand input of type Object"},
                    HostCase{"h.nothing() || h", "1.0"}, HostCase{"h ? 1 : 2", "1.0"},
                    HostCase{"h as \"int\"", "no-value"}, HostCase{"typeof(h)", "'internal object'"},
                    HostCase{"h[0]", "Array accessors currently do not support any type except scopes"},
                    HostCase{"h has \"x\"", "Cannot check non-scope values if they have a property"},
                    HostCase{"h.missing", "no-value"}, HostCase{"h.x", "1.0"}),
    vt_test::IndexedNameOf(&HostCase::expression));

// The sets trace as 5 from the assignment, 6 from h.x++, then 7 from kept++, because kept was read
// from h.x and still writes back to it.
TEST(Hosts, MembersAndMethodsGoThroughTheInterface) {
    HostRun r(
        "h.x = 5;\n"
        "h.x++;\n"
        "var kept = h.x;\n"
        "kept++;\n"
        "var said = h.greet(1 + 1, \"a\", [3]);\n"
        "h.nothing();\n"
        "var gone = typeof(h.nothing());\n"
        "var n = 0; if (h) { n = 1; }");
    ASSERT_TRUE(r.ok) << r.error;
    // A value read from a member remembers where it came from, copies too.
    EXPECT_EQ(r.host->m_log, (std::vector<std::string>{"set x=5.0", "set x=6.0", "set x=7.0", "greet(2.0,'a',[3.0])",
                                                       "nothing()", "nothing()"}));
    EXPECT_EQ(r.host->m_numbers["x"], 7.0f);
    EXPECT_EQ(r.Text("said"), "'greet'");
    EXPECT_EQ(r.Text("gone"), "'undefined'");
    // As a condition the host counts as true, although as a right-hand number it is worth 0.
    EXPECT_EQ(r.Text("n"), "1.0");
    // The host has no y, so p_VMGet returns null and the assignment fails instead of creating the
    // member.
    HostRun bad("h.y = 1;");
    EXPECT_EQ(bad.error, RE + "Error in assignment, variable returned does not exist");
}

// A host function that keeps what it was given.
class Keeper : public c_Object, public virtual c_IVMDelegate {
public:
    // Holds the very values passed, so the test can compare their identity after the run. Each
    // call replaces what the one before it left.
    c_VMArgs m_arguments;
    Ref<c_VMScope> m_scope;
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override {
        m_arguments = arguments;
        // The scope arrives as a plain pointer; storing it as a Ref keeps it, and the parents it
        // refers to, alive after the call.
        m_scope = bb_Self(scope);
        return arguments.empty() ? nullptr : arguments[0];
    }
};

// One keeper serves two scripts, and the checks after each run see only that script's last call to
// keep.
TEST(Hosts, HostFunctionsGetTheArgumentValuesThemselves) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript(
        "var a = 1;\n"
        "caller = func() { var inner = 2; return keep(a, inner + 1, \"s\"); };\n"
        "var back = caller();\n"
        "var none = typeof(keep());",
        nullptr, "");
    auto keeper = bb_New<Keeper>();
    // The name keep is looked up when the script runs, so binding it after loading is early
    // enough.
    s->p_Register("keep", keeper);
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(Describe(s->p_GetVariable("none")), "'undefined'");
    // Each call gets a new scope without a body under the calling scope.
    ASSERT_TRUE(keeper->m_scope);
    EXPECT_EQ(keeper->m_scope->m_body, nullptr);
    // The last call is the one inside typeof, made at the top level, so the parent is s and not
    // the scope of caller.
    EXPECT_EQ(keeper->m_scope->m_parent, s);  // keep() was called by the script itself
    // Called from a function: the variable's own object, then new values.
    Ref<c_VMScope> t =
        vm->p_LoadScript("var a = 1; f = func() { var inner = 2; keep(a, inner + 1, \"s\"); }; f();", nullptr, "");
    t->p_Register("keep", keeper);
    ASSERT_TRUE(t->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    ASSERT_EQ(keeper->m_arguments.size(), 3u);
    // This compares the objects, not their numbers: a copy holding 1 would fail.
    EXPECT_EQ(keeper->m_arguments[0], t->p_GetVariable("a"));
    EXPECT_EQ(Describe(keeper->m_arguments[1]), "3.0");
    EXPECT_EQ(Describe(keeper->m_arguments[2]), "'s'");
    ASSERT_TRUE(keeper->m_scope->m_parent);
    EXPECT_NE(keeper->m_scope->m_parent, t);
    EXPECT_EQ(keeper->m_scope->m_parent->m_parent, t);  // under f's call scope, which hangs under t
    // f has already returned, but its call scope is still reachable through the kept scope, so
    // inner can be read.
    EXPECT_EQ(Describe(keeper->m_scope->m_parent->p_GetVariable("inner")), "2.0");
    // The ring runs from the keeper to its kept scope, up the parents to t, and through the name
    // keep back to the keeper. Counted references alone would never free it, so it is cut here.
    keeper->m_scope.reset();  // the scope chain refers to the keeper's binding
    keeper->m_arguments.clear();
}

}  // namespace
