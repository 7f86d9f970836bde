// Names and comparisons as scripts see them, through every way the
// evaluator reaches them: a table with more names than a scan covers that
// loses one name, a local bound to no value, and the four ordering operators
// on equal and unequal operands of every kind of operand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "script_helpers.h"

namespace {

using script_test::RunScript;

// ---- the variable table

constexpr int kNames = 100;  // far more than a table scans; many share a slot

std::string NameOf(int i) { return "n" + std::to_string(i); }

class TableDelete : public testing::TestWithParam<int> {};

// Every name gets its own value; after one is deleted, each of the others
// still reads its own value, and the deleted one is gone.
TEST_P(TableDelete, LeavesEveryOtherNameFound) {
    const int gone = GetParam();
    std::string script;
    for (int i = 0; i < kNames; ++i) script += "var " + NameOf(i) + " = " + std::to_string(i) + ";\n";
    // A miss first, so a table that indexes itself on a miss has its index;
    // then a last name, the one a table may move into the deleted one's place.
    script += "var probe = typeof(absent);\nvar tail = 1000;\n";
    script += "delete " + NameOf(gone) + ";\n";
    script += "var seen = [];\n";
    for (int i = 0; i < kNames; ++i)
        script += "seen.push(typeof(" + NameOf(i) + ") == \"number\" ? " + NameOf(i) + " : -1);\n";
    script += "seen.push(typeof(tail) == \"number\" ? tail : -1);\n";
    auto r = RunScript(script);
    ASSERT_TRUE(r.ok) << r.error;
    std::string want = "[";
    for (int i = 0; i < kNames; ++i)
        want += (i ? ", " : "") + std::string(i == gone ? "-1.0" : std::to_string(i) + ".0");
    want += ", 1000.0]";
    EXPECT_EQ(r.Text("seen"), want);
}

// The same inside a function's own table, with names added after the delete.
TEST_P(TableDelete, LeavesEveryOtherNameFoundInACallAndAfterLaterAdds) {
    const int gone = GetParam();
    std::string body;
    for (int i = 0; i < kNames; ++i) body += "var " + NameOf(i) + " = " + std::to_string(i) + "; ";
    body += "var probe = typeof(absent); var tail = 1000; delete " + NameOf(gone) + "; ";
    for (int i = kNames; i < kNames + 20; ++i) body += "var " + NameOf(i) + " = " + std::to_string(i) + "; ";
    body += "var seen = 0; ";
    for (int i = 0; i < kNames + 20; ++i)
        if (i != gone) body += "if (" + NameOf(i) + " == " + std::to_string(i) + ") { seen++; } ";
    body += "if (tail == 1000) { seen++; } return [seen, typeof(" + NameOf(gone) + ")];";
    auto r = RunScript("var result = func() { " + body + " }();");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("result"), "[" + std::to_string(kNames + 20) + ".0, 'null']");
}

std::vector<int> EveryName() {
    std::vector<int> out;
    for (int i = 0; i < kNames; ++i) out.push_back(i);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Names, TableDelete, testing::ValuesIn(EveryName()),
                         [](const testing::TestParamInfo<int>& info) { return "delete_" + NameOf(info.param); });

// ---- a local bound to no value

struct UnboundCase {
    const char* name;
    const char* read;  // an expression of x
    const char* want;  // what f() gives, or the error it ends with
};

void PrintTo(const UnboundCase& c, std::ostream* os) { *os << c.read; }

class UnboundLocal : public testing::TestWithParam<UnboundCase> {};

std::string Outcome(const script_test::Run& r) { return r.ok ? r.Text("result") : r.error; }

// `var x = nothing();` binds x to no value. Reading x gives null, the same
// with no other x anywhere as with an x in whatever calls the function.
TEST_P(UnboundLocal, ReadsAsNullNeverAsTheCallersName) {
    const UnboundCase& c = GetParam();
    const std::string f =
        std::string("nothing = func() { }; f = func() { var x = nothing(); return ") + c.read + "; };\n";
    for (const char* caller :
         {"var result = f();", "x = 20; var result = f();", "g = func() { var x = 20; return f(); }; var result = g();",
          "g = func(x) { return f(); }; var result = g(20);"}) {
        EXPECT_EQ(Outcome(RunScript(f + caller)), c.want) << caller;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, UnboundLocal,
    testing::Values(
        UnboundCase{"type", "typeof(x)", "'null'"}, UnboundCase{"itself", "x", "null"},
        UnboundCase{"in_an_array", "[x]", "[null]"}, UnboundCase{"is_null", "x == null", "1.0"},
        UnboundCase{"is_null_in_a_choice", "x == null ? 1 : 2", "1.0"},
        UnboundCase{"copied", "func() { var y = x; return typeof(y); }()", "'null'"},
        UnboundCase{"held", "this has \"x\"", "1.0"},
        UnboundCase{"less_than", "x < 10", "ZuzeV Q.Edition Runtime Error: < operator cannot be used on null objects"},
        UnboundCase{"greater_than_or_equal", "x >= 10",
                    "ZuzeV Q.Edition Runtime Error: >= operator cannot be used on null objects"},
        UnboundCase{"plus", "x + 1", "ZuzeV Q.Edition Runtime Error: + operator cannot be used on null objects"}),
    [](const testing::TestParamInfo<UnboundCase>& info) { return std::string(info.param.name); });

// ---- comparisons

// One operand form, written for the value 1 or 2.
struct Form {
    const char* name;
    std::string (*text)(int v);
};

const Form kForms[] = {
    {"literal", [](int v) { return std::to_string(v); }},
    {"name", [](int v) { return "v" + std::to_string(v); }},
    {"parameter", [](int v) { return "p" + std::to_string(v); }},
    {"call", [](int v) { return "id(" + std::to_string(v) + ")"; }},
    {"element", [](int v) { return "arr[" + std::to_string(v) + " - 1]"; }},
    {"member", [](int v) { return "o.v" + std::to_string(v); }},
    {"method", [](int v) { return "o.get(" + std::to_string(v) + ")"; }},
    {"sum", [](int v) { return "(" + std::to_string(v) + " * 1 + 0)"; }},
};

struct FormPair {
    int left, right;  // indexes into kForms
};

void PrintTo(const FormPair& p, std::ostream* os) { *os << kForms[p.left].name << " with " << kForms[p.right].name; }

class Comparisons : public testing::TestWithParam<FormPair> {};

TEST_P(Comparisons, OrderOperatorsOnEqualAndUnequalOperands) {
    const Form& left = kForms[GetParam().left];
    const Form& right = kForms[GetParam().right];
    const char* ops[] = {"<", ">", "<=", ">="};
    const int pairs[][2] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}};
    std::string statements, want;
    for (const char* op : ops) {
        for (const auto& pair : pairs) {
            const std::string test = left.text(pair[0]) + " " + op + " " + right.text(pair[1]);
            const std::string op_ = op;
            const int a = pair[0], b = pair[1];
            const bool truth = op_ == "<" ? a < b : op_ == ">" ? a > b : op_ == "<=" ? a <= b : a >= b;
            // The same comparison as a value, a condition, a choice, a
            // stored name and a loop condition (left by a return: a break
            // would travel on out of the statement list).
            statements += "r.push(" + test + "); ";
            statements += "if (" + test + ") { r.push(1); } else { r.push(0); } ";
            statements += "r.push((" + test + ") ? 1 : 0); ";
            statements += "c = " + test + "; r.push(c); ";
            statements += "r.push(func() { while (" + test + ") { return 1; } return 0; }()); ";
            for (int i = 0; i < 5; ++i) want += std::string(want.empty() ? "" : ", ") + (truth ? "1.0" : "0.0");
        }
    }
    const std::string setup =
        "v1 = 1; v2 = 2; p1 = 1; p2 = 2; arr = [1, 2]; id = func(n) { return n; };\n"
        "o = { var v1 = 1, var v2 = 2, var get = func(n) { return n; } };\n";
    // At the top, and in a call whose parameters and locals are its own.
    auto top = RunScript(setup + "r = []; " + statements);
    ASSERT_TRUE(top.ok) << top.error;
    EXPECT_EQ(top.Text("r"), "[" + want + "]") << statements;
    auto call = RunScript(setup + "test = func(p1, p2) { var r = []; var c = 0; " + statements +
                          "return r; };\nvar result = test(1, 2);");
    ASSERT_TRUE(call.ok) << call.error;
    EXPECT_EQ(call.Text("result"), "[" + want + "]") << statements;
}

std::vector<FormPair> EveryPair() {
    std::vector<FormPair> out;
    const int n = static_cast<int>(std::size(kForms));
    for (int l = 0; l < n; ++l)
        for (int r = 0; r < n; ++r) out.push_back({l, r});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Forms, Comparisons, testing::ValuesIn(EveryPair()),
                         [](const testing::TestParamInfo<FormPair>& info) {
                             return std::string(kForms[info.param.left].name) + "_with_" +
                                    kForms[info.param.right].name;
                         });

}  // namespace
