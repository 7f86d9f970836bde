/*
 * Checks what scripts get when they read, write, test or call members of scopes, arrays, strings
 * and host objects. Most checks are pairs of expression and expected text: one parameterized test
 * evaluates the expression, strips the runtime error prefix and compares what is left, so values
 * and errors share one table. The last two tests load scripts themselves, register a host object
 * under a name before running, then inspect the scope, the error and the object.
 */
#include <gtest/gtest.h>

#include <map>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::Eval;
using script_test::RunScript;

// Table rows leave this prefix out, since Evaluates strips it; the tests that run a scope
// themselves compare the whole message and put it back in front.
const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

// One expression and the text it must give, either a printed value or an error message without its
// prefix. Numbers print with a decimal part, so a true test reads "1.0", and strings inside
// results carry single quotes.
struct AccessCase {
    std::string expression;
    std::string result;
};

// Printed in failure messages and test listings.
inline void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.expression) << ", " << ::testing::PrintToString(c.result);
}

class Access : public testing::TestWithParam<AccessCase> {};

TEST_P(Access, Evaluates) {
    std::string got = Eval(GetParam().expression);
    // Searching backwards from position 0 can match only at the very start, so the same words
    // further into a result stay in place.
    if (got.rfind(RE, 0) == 0) got = got.substr(RE.size());
    EXPECT_EQ(got, GetParam().result) << GetParam().expression;
}

// Keys behave differently by container. A scope turns a number key into whole-number text, so
// o[2.7] is stored under "2", but has does not convert: after o[1] = 5, o has 1 gives 0.0 and o
// has "1" gives 1.0. Reading o["z"] creates the entry, while reading a missing name with a dot is
// an error. Arrays cut 1.9 down to 1 and refuse -1 and the size itself.
INSTANTIATE_TEST_SUITE_P(
    Members, Access,
    testing::Values(
        AccessCase{"{ var x = 1 }.x", "1.0"}, AccessCase{"{ var x = 1 }.y", "Variable 'y' does not exist in scope"},
        AccessCase{"func() { var o = { var x = 1 }; o.y = 2; return o.y; }()", "2.0"},
        AccessCase{"func() { var o = {}; o[\"z\"]; return o has \"z\"; }()", "1.0"},
        AccessCase{"func() { var o = {}; o[1] = 5; return [o[\"1\"], o has 1, o has \"1\"]; }()", "[5.0, 0.0, 1.0]"},
        AccessCase{"func() { var o = {}; o[2.7] = 5; return o[\"2\"]; }()", "5.0"},
        AccessCase{"{}[[1]]", "Array keys can only be strings. Type 'Array' is invalid."},
        AccessCase{"[10, 20][1]", "20.0"}, AccessCase{"[10, 20][1.9]", "20.0"},
        AccessCase{"[10, 20][-1]", "Array out of index error, size(2), index(-1)"},
        AccessCase{"[10, 20][2]", "Array out of index error, size(2), index(2)"},
        AccessCase{"[10, 20][\"0\"]", "Array cannot be accessed with strings"},
        AccessCase{"\"abc\"[0]", "Array accessors currently do not support any type except scopes"},
        AccessCase{"null[0]", "Can't access array with null object"},
        AccessCase{"(5).x", "Scope access can only happen in scopes, given type was Float"},
        AccessCase{"null.x", "Can't access scope with null object"},
        AccessCase{"{}.(1)", "Can't access scope without identifier"},
        AccessCase{"1 has \"x\"", "Cannot check non-scope values if they have a property"},
        AccessCase{"{} has [1]", "Cannot check a non-float or non-string value if they are in a scope"},
        AccessCase{"{ var inner = { var v = 4 } }.inner.v", "4.0"},
        AccessCase{"func() { var o = { var a = [1, 2] }; return o.a[1]; }()", "2.0"},
        // A number assigned to members and elements is a copy:
        // changing the source or one copy changes no other.
        AccessCase{"func() { var a = 1; var o = { var x = 0, var y = 0 }; var v = [0];\n"
                   "  o.x = a; o.y = o.x; v[0] = o.y; a++; o.x += 5; return [a, o.x, o.y, v[0]]; }()",
                   "[2.0, 6.0, 1.0, 1.0]"},
        // Marked by "&", the value is still taken over in place.
        AccessCase{"func() { var a = 1; var o = { var x = 0 }; o.x = &a; a++; return [o.x, a]; }()", "[1.0, 2.0]"}),
    vt_test::IndexedNameOf(&AccessCase::expression));

// Lengths and positions count characters, not bytes: the two-byte letter counts once, so "b" is
// found at 2, not 3. A start equal to the length still finds the empty string, a start past it
// gives -1.0. A number given to split acts as its printed text, "1.0", and null joins as nothing.
// The literal starting with that letter is cut in two because the "ab" after it would otherwise be
// read as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Strings, Access,
    testing::Values(
        AccessCase{"\"h\xc3\xa9llo\".length", "5.0"}, AccessCase{"\"ab\".size", "null"},
        AccessCase{"\"ab\".find(\"b\", -5)", "1.0"}, AccessCase{"\"ab\".find(\"\", 9)", "-1.0"},
        AccessCase{"\"ab\".find(\"\", 2)", "2.0"}, AccessCase{"\"abab\".find(\"b\", 2)", "3.0"},
        AccessCase{"\"ab\".find(\"x\")", "-1.0"}, AccessCase{"\"ab\".findLast(\"\")", "2.0"},
        AccessCase{"\"abab\".findLast(\"ab\")", "2.0"}, AccessCase{"\"abab\".findLast(\"ab\", 1)", "0.0"},
        AccessCase{"\"\xc3\xa9"
                   "ab\".find(\"b\")",
                   "2.0"},
        AccessCase{"\"ab\".compare(\"abc\")", "-1.0"}, AccessCase{"\"ab\".compare(\"b\")", "-1.0"},
        AccessCase{"\"ab\".compare(\"ab\")", "0.0"}, AccessCase{"\"hello\".contains(\"ell\")", "1.0"},
        AccessCase{"\"hello\".contains(\"\")", "1.0"}, AccessCase{"\"hello\".startsWith(\"he\")", "1.0"},
        AccessCase{"\"hello\".endsWith(\"lo\")", "1.0"}, AccessCase{"\"lo\".endsWith(\"hello\")", "0.0"},
        AccessCase{"\"a,b,,c\".split(\",\")", "['a', 'b', '', 'c']"}, AccessCase{"\"\".split(\",\")", "['']"},
        AccessCase{"\"ab\".split(\"\")", "['a', 'b']"}, AccessCase{"\"x1.0y\".split(1)", "['x', 'y']"},
        AccessCase{"\"-\".join([1, \"a\", null])", "'1.0-a-'"}, AccessCase{"\"ab\".replace(\"a\", \"b\")", "no-value"},
        AccessCase{"\"ab\".compare(1)", "Cannot compare non-string value"},
        AccessCase{"\"ab\".contains()", "Cannot check if non-string value is in string"},
        AccessCase{"\"ab\".startsWith(1)", "Cannot check if string starts with non-string value"},
        AccessCase{"\"ab\".endsWith(1)", "Cannot check if string ends with non-string value"},
        AccessCase{"\"ab\".find(1)", "String method find cannot except values other than a string and integer"},
        AccessCase{"\"ab\".findLast(\"a\", \"b\")",
                   "String method findLast cannot except values other than a string and integer"},
        AccessCase{"\"ab\".join(\"x\")", "String method join cannot except anything but an array"},
        AccessCase{"\"ab\".split([1])", "String method split cannot except anything but a string"}),
    vt_test::IndexedNameOf(&AccessCase::expression));

// A host object with numeric members kept in a table, as the game's own
// hosts (lights, levels) do: every read is a new value.
class Table : public c_Object, public virtual c_IVMObjectInterface {
public:
    std::map<std::string, float> m_numbers;
    // One entry per call in the form name/argument count, such as "go/2".
    std::vector<std::string> m_calls;
    Ref<c_VMValue> p_VMGet(c_VMScope*, const std::string& name) override {
        auto it = m_numbers.find(name);
        // Looking up with find keeps a read from adding a zero entry, so an absent name stays
        // absent and is answered with null.
        if (it == m_numbers.end()) return nullptr;
        return c_VMValue::m_CreateFloat(it->second);
    }
    Ref<c_VMValue> p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& arguments) override {
        m_calls.push_back(name + "/" + std::to_string(arguments.size()));
        // Handing back the method's own name lets a test see that the call's result reached the
        // script.
        return c_VMValue::m_CreateString(name);
    }
    // Stores under any name, known or not, and reads the number without checking the type; value
    // must not be null.
    void p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) override {
        m_numbers[name] = value->m_number;
    }
};

// The table's x goes from 1 to 5 by the assignment, then to 6 when the script steps its own
// variable x, which was read from the member.
TEST(Access, HostMembersWriteBackThroughTheHost) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript(
        "light.x = 5;\n"
        "x = light.x;\n"
        "x++;\n"
        "var r = light.go(1, 2);\n"
        "var t = typeof(light.missing);\n",
        nullptr, "");
    auto table = bb_New<Table>();
    // The member has to exist beforehand: assigning to a name the table lacks is an error, as the
    // second script shows.
    table->m_numbers["x"] = 1;
    s->p_Register2("light", c_VMValue::m_CreateObject(table));
    std::string error;
    // Stops the test here on failure, because the checks below read what the run left behind.
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(table->m_numbers["x"], 6.0f);  // the copy in x kept the host marking
    EXPECT_EQ(table->m_calls, std::vector<std::string>{"go/2"});
    EXPECT_EQ(script_test::Describe(s->p_GetVariable("r")), "'go'");
    EXPECT_EQ(script_test::Describe(s->p_GetVariable("t")), "'undefined'");
    // p_VMSet would accept this name, but p_VMGet answers null for it, and the assignment is
    // expected to end in an error.
    Ref<c_VMScope> bad = vm->p_LoadScript("light.nothing = 1;", nullptr, "");
    bad->p_Register2("light", c_VMValue::m_CreateObject(table));
    EXPECT_FALSE(bad->p_ExecUntrusted(c_VMLimits(), nullptr, &error));
    EXPECT_EQ(error, RE + "Error in assignment, variable returned does not exist");
}

// A bare c_Object lacks the c_IVMObjectInterface that Table also derives from, so even reading a
// member must fail.
TEST(Access, PlainObjectsWithoutTheInterfaceAreRefused) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> s = vm->p_LoadScript("var x = thing.a;", nullptr, "");
    s->p_Register2("thing", c_VMValue::m_CreateObject(bb_New<c_Object>()));
    std::string error;
    EXPECT_FALSE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error));
    EXPECT_EQ(error, RE + "Internal object does not know how to interface with ZuzeV");
}

}  // namespace
