// A name read again at the same place of a script finds what a fresh lookup
// would find, whatever changed in the variable tables in between: names
// added or deleted nearer in the chain, tables that grew, scopes that went
// away and were made anew, and a chain of different callers each time.
#include <gtest/gtest.h>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::RunScript;

struct SiteCase {
    std::string name;
    std::string source;
    std::string variable;
    std::string result;
};

inline void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }

class NameSites : public testing::TestWithParam<SiteCase> {};

TEST_P(NameSites, ReadAgainFindsTheCurrentBinding) {
    auto r = RunScript(GetParam().source);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text(GetParam().variable), GetParam().result) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameSites,
    testing::Values(
        // The nearer binding is made and deleted in every pass: each read
        // finds what is bound at that moment.
        SiteCase{"binding_deleted_between_reads",
                 "x = 1; t = 0;\n"
                 "for (var k = 0; k < 3; k++) { var x = 2; t = t * 10 + x; delete x; t = t * 10 + x; }",
                 "t", "212121.0"},
        // The same reading place runs under different callers in turn.
        SiteCase{"callers_alternate",
                 "get = func() { return x; };\n"
                 "a = func() { var x = 1; return get(); };\n"
                 "b = func() { var x = 2; return get(); };\n"
                 "t = 0;\n"
                 "for (var k = 0; k < 4; k++) { if (k % 2 == 0) { t = t * 10 + a(); } else { t = t * 10 + b(); } }",
                 "t", "1212.0"},
        // A caller that binds the name only from its second call on.
        SiteCase{"binding_appears_later",
                 "x = 1;\n"
                 "get = func() { return x; };\n"
                 "c = func(n) { if (n > 0) { var x = 5; } return get(); };\n"
                 "t = 0;\n"
                 "for (var k = 0; k < 3; k++) { t = t * 10 + c(k); }",
                 "t", "111.0"},
        // The table holding the name grows past its storage between reads.
        SiteCase{"holder_table_grows",
                 "f = func() { var x = 3; var t = 0;\n"
                 "  for (var k = 0; k < 40; k++) { t = t + x; this[\"n\" + k] = k; }\n"
                 "  return t; };\n"
                 "r = f();",
                 "r", "120.0"},
        // Numbers stored in place and stepped in place through the same
        // places of a nested loop.
        SiteCase{"nested_loop_sums",
                 "s = 0;\n"
                 "for (var i = 0; i < 20; i++) { for (var j = 0; j < 20; j++) { s = s + (i * j) % 7; } }",
                 "s", "1009.0"},
        // A built-in name read inside a function, then under a caller that
        // binds the name nearer, then again from the top.
        SiteCase{"builtin_shadowed_by_caller",
                 "f = func() { return true; };\n"
                 "t = f();\n"
                 "g = func() { var true = 5; return f(); };\n"
                 "t = t * 10 + g(); t = t * 10 + f();",
                 "t", "151.0"},
        // A top-level name read from a function, then from the same place
        // under a caller that binds it nearer, then again at the top.
        SiteCase{"top_level_shadowed_by_caller",
                 "x = 1; get = func() { return x; };\n"
                 "t = get();\n"
                 "a = func() { var x = 2; return get(); };\n"
                 "t = t * 10 + a(); t = t * 10 + get();",
                 "t", "121.0"},
        // A top-level function replaced between calls of its caller.
        SiteCase{"top_level_function_replaced",
                 "f = func() { return 1; }; g = func() { return f(); };\n"
                 "t = g(); f = func() { return 2; }; t = t * 10 + g();",
                 "t", "12.0"},
        // The top-level table grows past its storage between two calls that
        // read the same name of it.
        SiteCase{"top_level_table_grows",
                 "g = func() { return v; }; v = 3; t = g();\n"
                 "for (var k = 0; k < 40; k++) { this[\"n\" + k] = k; }\n"
                 "v = 4; t = t * 10 + g();",
                 "t", "34.0"},
        // The same place finds the name one, two and more scopes up in
        // turn, with another binding of it farther up each time.
        SiteCase{"found_at_changing_distances",
                 "x = 9; get = func() { return x; };\n"
                 "a = func() { var x = 1; return get(); };\n"
                 "d = func() { var x = 3; if (1) { var y = 0; return get(); } };\n"
                 "t = a(); t = t * 10 + d(); t = t * 10 + a(); t = t * 10 + get();",
                 "t", "1319.0"},
        // A parameter moves within its call's table when another is deleted.
        SiteCase{"parameter_moves_in_its_table",
                 "f = func(a, d, b) { if (d) { delete a; } return b; };\n"
                 "t = f(1, 0, 2); t = t * 10 + f(3, 1, 4); t = t * 10 + f(5, 0, 6);",
                 "t", "246.0"},
        // Scopes of ended calls and branches are used again for new ones:
        // the new ones start with none of the old names.
        SiteCase{"reused_scopes_start_empty",
                 "r = 0; f = func() { var secret = 5; if (1) { var inner = 6; } return 0; };\n"
                 "g = func() { if (1) { return [secret, inner]; } };\n"
                 "for (var k = 0; k < 3; k++) { f(); r = g(); }",
                 "r", "[null, null]"},
        // Parameter lists whose names are not all distinct or include
        // "arguments": the last binding of a name wins, and "arguments" is
        // the array of every argument.
        SiteCase{"repeated_and_arguments_parameters",
                 "f = func(a, a) { return a; }; g = func(x, arguments) { return arguments.length; };\n"
                 "t = f(1, 2) * 10 + g(5, 6, 7);",
                 "t", "23.0"},
        // The arguments array is made the first time the name is read.
        SiteCase{"arguments_made_on_first_read",
                 "f = func(a) { var t = 0; for (var k = 0; k < 3; k++) { t = t + arguments.length; } return t; };\n"
                 "r = f(1, 2);",
                 "r", "6.0"}),
    vt_test::NameOf(&SiteCase::name));

}  // namespace
