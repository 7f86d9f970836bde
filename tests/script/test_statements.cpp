/*
 * Pins what script statements do and what they hand on to the code around them: loops, branches,
 * return, delete and yield. Results are compared as printed text, in which break and continue
 * appear as the markers special 0.0 and special -1.0. RunScript makes the first run of a script;
 * after a yield, r.Again() goes on in the same scope, so those tests check the variables between
 * runs. Cases that fit in one expression are gathered in the ControlFlow table.
 */
#include <gtest/gtest.h>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::ErrorOf;
using script_test::Eval;
using script_test::RunScript;

const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

TEST(Statements, BreakTravelsOutPastTheLoop) {
    // The loop's result is the break marker, which ends the function body.
    auto r = RunScript("f = func() { x = 0; while (1) { x++; if (x == 3) break; } return x + 10; }; var v = f();");
    ASSERT_TRUE(r.ok) << r.error;
    // Had the loop kept the break to itself, the return after it would have given 13.0.
    EXPECT_EQ(r.Text("v"), "special 0.0");
}

TEST(Statements, ContinueSkipsTheRestOfThePass) {
    auto r = RunScript("n = 0; for (var i = 0; i < 10; i++) { if (i == 5) continue; n++; }");
    ASSERT_TRUE(r.ok) << r.error;
    // Ten passes less the one where i is 5. The header's i++ still runs after continue; without it
    // the loop would stay at 5.
    EXPECT_EQ(r.Text("n"), "9.0");
}

TEST(Statements, ForHeaderStepsTheSharedObject) {
    // The counter's object is stepped in place, so a holder of it sees it.
    auto r = RunScript("held = []; for (var i = 0; i < 3; i++) { if (i == 0) { held.push(i); } } var last = held[0];");
    ASSERT_TRUE(r.ok) << r.error;
    // held[0] is the counter object itself, pushed when it was 0, so it shows the 3 that ended the
    // loop.
    EXPECT_EQ(r.Text("last"), "3.0");
    // The step runs only after a pass. With a false condition s++ is not reached and there is no
    // error; with a true one the first step fails on the string.
    EXPECT_EQ(ErrorOf("for (var s = \"a\"; 0; s++) { }"), "");
    EXPECT_EQ(ErrorOf("for (var s = \"a\"; 1; s++) { }"), RE + "++ (post-increment) operator is not valid for strings");
}

// An empty condition counts as false here, unlike in C, where for (;;) repeats without end. The
// script then goes on to m = 1.
TEST(Statements, EmptyForConditionNeverRuns) {
    auto r = RunScript("n = 0; for (;;) { n++; } m = 1;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("n"), "0.0");
    EXPECT_EQ(r.Text("m"), "1.0");
}

TEST(Statements, ForNeedsThreeParts) {
    EXPECT_EQ(ErrorOf("for (i = 0; i < 1) { }"), RE + "For loops require 3 expression lists separated by semi-colons");
}

// Inside the if, a returned null looks the same as no result, so the function body goes on to
// return 5. Directly in the body there is nothing left to run, and the call gives null.
TEST(Statements, ReturnOfNullOnlyEndsTheInnerList) {
    EXPECT_EQ(Eval("func(c) { if (c) { return null; } return 5; }(1)"), "5.0");
    EXPECT_EQ(Eval("func() { return null; }()"), "null");
}

TEST(Statements, TruthTests) {
    // if: numbers by integer part, host objects true, everything else false;
    // while: anything but null, no value and 0.
    auto r = RunScript(
        "var a = 0; if (0.5) { a = 1; }\n"
        "var b = 0; if (\"x\") { b = 1; }\n"
        "var c = 0; fc = func() { while (0.5) { c++; return 1; } }; fc();\n"
        "var d = 0; fd = func() { while (\"x\") { d++; return 1; } }; fd();\n"
        "var e = 0; while (null) { e++; }");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("a"), "0.0");
    EXPECT_EQ(r.Text("b"), "0.0");
    // For while, 0.5 counts as true although if rejects it. The return 1 in fc and fd is what ends
    // these loops after one pass, since their conditions stay true.
    EXPECT_EQ(r.Text("c"), "1.0");
    EXPECT_EQ(r.Text("d"), "1.0");
    EXPECT_EQ(r.Text("e"), "0.0");
}

TEST(Statements, WhileYieldsOnePassPerRun) {
    auto r = RunScript("x = 0; while (1) { x++; yield; }");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("x"), "1.0");
    // Each further run goes on after the yield, tests the condition again and steps x once before
    // it yields, so one run and four more give 5.0.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(r.Again()) << r.error;
    EXPECT_EQ(r.Text("x"), "5.0");
}

TEST(Statements, YieldWithAValueWaitsUntilItHolds) {
    // Nothing has bound ready in the first run, so the script stops at the yield with done still
    // 0.
    auto r = RunScript("done = 0; yield ready; done = 1;");
    ASSERT_TRUE(r.ok) << r.error;
    // The host changes the awaited name between runs by binding it on the scope. 0.5 keeps the
    // script waiting, just as it would fail an if; binding 1.0 lets it pass.
    r.scope->p_Register2("ready", c_VMValue::m_CreateFloat(0.5f));
    ASSERT_TRUE(r.Again());
    EXPECT_EQ(r.Text("done"), "0.0");
    r.scope->p_Register2("ready", c_VMValue::m_CreateFloat(1.0f));
    ASSERT_TRUE(r.Again());
    EXPECT_EQ(r.Text("done"), "1.0");
}

TEST(Statements, CallStatementsResumeInsideTheFunction) {
    auto r = RunScript(
        "calls = 0; steps = 0;\n"
        "f = func(a) { steps++; yield; steps = steps + 10; };\n"
        "f(calls++); after = 1;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("steps"), "1.0");
    // A yield inside f also stops the script that called it, so after has no entry yet.
    EXPECT_EQ(r.Var("after"), nullptr);
    ASSERT_TRUE(r.Again());
    // f goes on behind its yield instead of starting over: steps++ is not repeated, and 1 becomes
    // 11.
    EXPECT_EQ(r.Text("steps"), "11.0");
    EXPECT_EQ(r.Text("calls"), "2.0");  // the arguments were evaluated again
    EXPECT_EQ(r.Text("after"), "1.0");
}

TEST(Statements, ACallThatYieldsInsideAnExpressionResumesAtTheNextCall) {
    auto r = RunScript(
        "log = [];\n"
        "f = func() { log.push(1); yield; log.push(2); };\n"
        "g = func() { log.push(3); };\n"
        "var r = f(); g();");
    ASSERT_TRUE(r.ok) << r.error;
    // As part of an expression, the yielding call gives no value and does not stop the script,
    // which moves on to the next statement within the same run.
    EXPECT_EQ(r.Text("r"), "no-value");
    EXPECT_EQ(r.Text("log"), "[1.0, 2.0]");  // g(); resumed f instead of calling g
}

// Resuming does not run var i = 0 again, so i moves through 0, 1 and 2 with one pass per run.
// After three runs the third pass still waits at its yield; the fourth run steps i to 3, leaves
// the loop and sets end.
TEST(Statements, ForLoopResumesWithItsHeader) {
    auto r = RunScript("n = 0; for (var i = 0; i < 3; i++) { n++; yield; } end = 1;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("n"), "1.0");
    ASSERT_TRUE(r.Again());
    ASSERT_TRUE(r.Again());
    EXPECT_EQ(r.Text("n"), "3.0");
    EXPECT_EQ(r.Var("end"), nullptr);
    ASSERT_TRUE(r.Again());
    EXPECT_EQ(r.Text("end"), "1.0");
}

TEST(Statements, ForEachWalksNamesInOrderAndBindsTheMembersThemselves) {
    auto r = RunScript(
        "seen = [];\n"
        "foreach (v in { var b = 2, var a = 1 }) { seen.push(v); }\n"
        "var o = { var x = 1, var y = 2 };\n"
        "foreach (v in o) { v++; }\n"
        "foreach (v in o) { v = 0; }");
    ASSERT_TRUE(r.ok) << r.error;
    // Member a comes before b although the literal writes b first.
    EXPECT_EQ(r.Text("seen"), "[1.0, 2.0]");
    // v is bound to the member's own value object, so stepping it in place changes o.
    EXPECT_EQ(Eval("func() { var o = { var x = 1, var y = 2 }; foreach (v in o) { v++; } return [o.x, o.y]; }()"),
              "[2.0, 3.0]");
    EXPECT_EQ(ErrorOf("foreach (v in [1, 2]) { }"), RE + "Type given in foreach statement was not scope or array");
    EXPECT_EQ(ErrorOf("foreach (v in 3) { }"), RE + "Type given in foreach statement was not scope or array");
}

// x and y share one value object. delete marks that object, which y still holds, and takes the
// name x away, so reading x afterwards declares it anew as null.
TEST(Statements, DeleteMakesSharedValuesUndefined) {
    auto r = RunScript("var x = 1; var y = x; delete x; var t = typeof(y); var gone = typeof(x);");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("t"), "'undefined'");
    EXPECT_EQ(r.Text("gone"), "'null'");
}

TEST(Statements, ConsoleKeepsExpressionStatementValues) {
    auto r = RunScript("2 + 3; x = 2 + 3; \"s\"; f = func() { return 4; }; f();");
    ASSERT_TRUE(r.ok) << r.error;
    // The console may hold lines from earlier scripts, so the checks count back from its end. The
    // two assignments in the script write nothing, which leaves 5.0, s and 4.0 as the newest
    // lines.
    auto& lines = c_VM::m_Console()->m_lines;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "5.0");
    EXPECT_EQ(lines[lines.size() - 2], "s");
    EXPECT_EQ(lines[lines.size() - 1], "4.0");
    for (int i = 0; i < 20; ++i) c_VM::m_Console()->p_Write2(std::to_string(i));
    // The console keeps the newest 17 lines: of 0 to 19, the first three have dropped out,
    // together with all that was there before.
    EXPECT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines.front(), "3");
    EXPECT_EQ(lines.back(), "19");
}

TEST(Statements, ConditionalBranches) {
    auto r = RunScript(
        "f = func() { return 7; };\n"
        "var a = 1 ? f() : 0;\n"
        "var o = { var b = 5 };\n"
        "var c = 1 ? o.b : 0;\n"
        "var d = 0 ? 1 : 2;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("a"), "no-value");  // a call branch writes its result to the console instead
    EXPECT_EQ(r.Text("c"), "5.0");
    EXPECT_EQ(r.Text("d"), "2.0");
}

// A function literal called on the spot, and the printed text of what it returns.
struct FlowCase {
    std::string expression;
    std::string result;
};

// Printed in failure messages and test listings.
inline void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.expression) << ", " << ::testing::PrintToString(c.result);
}

class ControlFlow : public testing::TestWithParam<FlowCase> {};

TEST_P(ControlFlow, GivesItsResult) {
    EXPECT_EQ(Eval(GetParam().expression), GetParam().result) << GetParam().expression;
}

// Some cases traced: the inner for (;;) makes no pass and hands on no marker, so the outer i still
// climbs to 2. Returning z, which is null, ends only the if, and 7.0 follows. A name declared in a
// for header belongs to the loop, so i reads as null after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFlow,
    testing::Values(
        // A loop that ends by its test right after a continue passes the
        // continue marker on; the statements after it do not run.
        FlowCase{"func() { for (var i = 0; i < 2; i++) { continue; } return 5; }()", "special -1.0"},
        FlowCase{"func() { var n = 0; while (n < 2) { n++; continue; } return 5; }()", "special -1.0"},
        FlowCase{"func() { var n = 0; while (n < 2) { n++; } return 5; }()", "5.0"},
        FlowCase{"func() { break; return 1; }()", "special 0.0"},
        FlowCase{"func() { continue; return 1; }()", "special -1.0"},
        FlowCase{"func() { var i = 0; while (1) { i++; if (i == 3) { return i * 2; } } }()", "6.0"},
        FlowCase{"func() { for (var i = 0; i < 5; i++) { for (;;) { } if (i == 2) { return i; } } }()", "2.0"},
        FlowCase{"func() { foreach (v in { var a = 1, var b = 2 }) { if (v == 2) { return v * 10; } } }()", "20.0"},
        FlowCase{"func() { foreach (v in { var a = 1, var b = 2 }) { break; } return 1; }()", "special 0.0"},
        FlowCase{"func() { foreach (v in {}) { } return 1; }()", "1.0"},
        FlowCase{"func() { if (0) { return 1; } else { return 2; } }()", "2.0"},
        FlowCase{"func() { if (0) { return 1; } return 3; }()", "3.0"},
        FlowCase{"func() { if (1) { } return 4; }()", "4.0"},
        // A branch that only returns a literal or a name gives that value; an
        // unbound name is still declared in the branch, not around it.
        FlowCase{"func() { if (1) { return 3; } return 4; }()", "3.0"},
        FlowCase{"func(n) { if (n < 2) { return n; } return 9; }(1)", "1.0"},
        FlowCase{"func() { var z = null; if (1) { return z; } return 7; }()", "7.0"},
        FlowCase{"func() { if (1) { return zz; } return this has \"zz\"; }()", "0.0"},
        FlowCase{"func() { var f = func(n) { if (n < 2) { return n; } return f(n - 1) + f(n - 2); }; return f(10); }()",
                 "55.0"},
        // Names a pass declares are gone at the next pass, unless the pass
        // ended on continue; the header's names stay.
        FlowCase{"func() { var s = []; for (var i = 0; i < 2; i++) { s.push(typeof(v)); var v = 1; } return s; }()",
                 "['null', 'null']"},
        FlowCase{"func() { var s = []; for (var i = 0; i < 2; i++) { s.push(typeof(v)); var v = 1; "
                 "if (i == 0) { continue; } } return s; }()",
                 "['null', 'number']"},
        FlowCase{"func() { var s = []; var n = 0; while (n < 2) { n++; s.push(typeof(v)); var v = 1; } return s; }()",
                 "['null', 'null']"},
        FlowCase{"func() { var s = []; foreach (k in { var a = 1, var b = 2 }) { s.push(typeof(w)); var w = 1; } "
                 "return s; }()",
                 "['null', 'null']"},
        FlowCase{"func() { for (var i = 0; i < 3; i++) { } return i; }()", "null"},
        // delete of a name this scope does not hold does nothing.
        FlowCase{"func() { var x = 1; f = func() { delete x; }; f(); return x; }()", "1.0"},
        FlowCase{"func() { var x = 1; var y = 2; delete x, y; return [typeof(x), typeof(y)]; }()", "['null', 'null']"}),
    vt_test::IndexedNameOf(&FlowCase::expression));

TEST(Statements, IfResumesItsBranchWithoutTestingAgain) {
    auto r = RunScript(
        "calls = 0; done = 0;\n"
        "test = func() { calls++; return 1; };\n"
        "if (test()) { yield; done = 1; } else { done = 2; }");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("calls"), "1.0");
    EXPECT_EQ(r.Text("done"), "0.0");
    ASSERT_TRUE(r.Again()) << r.error;
    // A second test would have made this 2.0; the run goes straight back into the branch it had
    // taken.
    EXPECT_EQ(r.Text("calls"), "1.0");
    EXPECT_EQ(r.Text("done"), "1.0");
    // A finished run starts again from the top (which sets both to 0).
    ASSERT_TRUE(r.Again()) << r.error;
    // The restart tests once, which counts from 0 to 1, and stops at the yield before done = 1.
    EXPECT_EQ(r.Text("calls"), "1.0");
    EXPECT_EQ(r.Text("done"), "0.0");
}

TEST(Statements, ForEachPassesOnAfterAYieldAndResumesThere) {
    // The pass that yields counts as ended; the next pass starts at the
    // yield, whose second run goes on.
    auto r = RunScript(
        "log = []; foreach (v in { var a = 1, var b = 2 }) { log.push(v); yield; log.push(v + 10); } end = 1;");
    ASSERT_TRUE(r.ok) << r.error;
    // The first pass pushes 1 and yields. The second, with v at 2, begins behind the yield and
    // pushes only 2 + 10. The loop does not pass the yield on, so end is set without a call to
    // Again().
    EXPECT_EQ(r.Text("log"), "[1.0, 12.0]");
    EXPECT_EQ(r.Text("end"), "1.0");
}

// step is called with 0, 1, 10 and 11 and yields once in each call. The first run pushes 0; each
// later run pushes k + 100 for the waiting call and moves on to the next one, so the second run
// adds 100 and 1. The fourth Again() adds only 111 and finishes. var j = 0 must not run again on
// resuming, or the inner loop would start over.
TEST(Statements, YieldInsideNestedLoopsAndCallsResumesInnermost) {
    auto r = RunScript(
        "log = [];\n"
        "step = func(k) { log.push(k); yield; log.push(k + 100); };\n"
        "for (var i = 0; i < 2; i++) { var j = 0; while (j < 2) { step(i * 10 + j); j++; } }");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::string> seen{r.Text("log")};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(r.Again()) << r.error;
        seen.push_back(r.Text("log"));
    }
    EXPECT_EQ(seen.front(), "[0.0]");
    EXPECT_EQ(seen.back(), "[0.0, 100.0, 1.0, 101.0, 10.0, 110.0, 11.0, 111.0]");
}

}  // namespace
