/*
 * Runs small script texts through the VM and checks that a run which passes one of the bounds in
 * c_VMLimits ends with an error text while the test process carries on. Most tests use RunScript,
 * which loads and runs a text and hands back ok, the error and the script's variables; Again then
 * continues the same script in a new run. Others load a scope, register host functions on it and
 * call p_ExecUntrusted, in that order. The runs share the global bb_zuzev_run, so several tests
 * check that it is back at rest afterwards. Further tests cover the scope collector, seeded random
 * programs and what a script may change or keep between runs.
 */
#include <gtest/gtest.h>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::RunScript;

// Prefix of errors raised while a script runs. Errors from loading do not carry it, as the texts
// expected in the load test below show.
const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

TEST(Untrusted, EndlessLoopsRunOutOfSteps) {
    c_VMLimits limits;
    limits.m_maxSteps = 10000;
    auto r = RunScript("while (1) { }", limits);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, RE + "Script ran too long, limit of 10000 steps reached");
    // The budget is per run: a loop that yields gets a fresh one each run.
    auto y = RunScript("n = 0; while (1) { n++; if (n > 100) { yield; } }", limits);
    // The first run stops at its first yield with n at 101. Each Again resumes inside the loop
    // instead of starting over, adds one and yields again, so five more runs give 106.
    EXPECT_TRUE(y.ok) << y.error;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(y.Again(limits)) << y.error;
    EXPECT_EQ(y.Text("n"), "106.0");
}

TEST(Untrusted, RecursionHitsTheCallDepth) {
    c_VMLimits limits;
    limits.m_maxCallDepth = 50;
    // At 50 the call limit is reached long before the evaluation depth of 1500 that the next test
    // meets, so the message tells which of the two guards acted.
    auto r = RunScript("f = func(n) { return f(n + 1); }; f(0);", limits);
    EXPECT_EQ(r.error, RE + "Call depth limit of 50 exceeded");
}

TEST(Untrusted, EvaluationDepthGuardsTheStackWhateverTheCallLimit) {
    c_VMLimits limits;
    limits.m_maxCallDepth = 1000000;
    // The call limit is now out of reach, which leaves the evaluation depth as the guard that must
    // stop the same recursion before the C++ stack runs out.
    auto r = RunScript("f = func(n) { return f(n + 1); }; f(0);", limits);
    EXPECT_EQ(r.error, RE + "Script nested too deeply, depth limit of 1500 reached");
    // A long flat chain parses as a loop but evaluates as deep recursion.
    std::string chain = "x = 0";
    // 5000 additions lie well past the 1500 levels allowed, and no function is called, so the call
    // limit plays no part here.
    for (int i = 0; i < 5000; ++i) chain += " + 1";
    auto c = RunScript(chain + ";");
    EXPECT_EQ(c.error, RE + "Script nested too deeply, depth limit of 1500 reached");
}

TEST(Untrusted, ArraysAndStringsAreBounded) {
    c_VMLimits limits;
    limits.m_maxArrayLength = 100;
    limits.m_maxStringLength = 1000;
    // The error reports the size the array would have had: 100 elements are allowed and the push
    // that would make 101 fails.
    EXPECT_EQ(RunScript("a = []; while (1) { a.push(1); }", limits).error,
              RE + "Array too long, size(101), limit(100)");
    // The text doubles from 1 to 2, 4 and so on. 512 still fits under 1000, so 1024 is the first
    // size refused.
    EXPECT_EQ(RunScript("s = \"x\"; while (1) { s = s + s; }", limits).error,
              RE + "String too long, size(1024), limit(1000)");
    // Repetition meets the same bound in a single operation: 2 characters times 600 is 1200.
    EXPECT_EQ(RunScript("s = \"ab\" * 600;", limits).error, RE + "String too long, size(1200), limit(1000)");
}

// The cases are built so that no shortcut ends the work early. The text t ends in a b that s
// lacks, so find never succeeds; the two equal texts must be compared to their end; and growing an
// array fills it with null, so contains(1) looks at all 60000 elements. Inserting and removing at
// index 0 shifts the whole array yet leaves its length unchanged, which stays under the default
// array limit of 65536.
TEST(Untrusted, WorkOnLongTextsCountsAgainstTheSteps) {
    // Each of these loops does little per step but touches a long text.
    const char* scripts[] = {
        "s = \"a\" * 1000000; while (1) { n = s.length; }",
        "s = \"a\" * 1000000; t = \"a\" * 500000 + \"b\"; while (1) { n = s.find(t); }",
        "s = \"a\" * 1000000; t = \"a\" * 1000000; while (1) { n = s == t; }",
        "s = \"a\" * 1000000; o = {}; while (1) { o[s]; }",
        "a = []; a.length = 60000; while (1) { a.contains(1); }",
        "a = []; a.length = 60000; while (1) { a.insert(0, 1); a.remove(0); }",
        "a = []; a.length = 60000; while (1) { \",\".join(a); }",
    };
    // No limits are passed, so the default of 2000000 steps applies. If long work cost a single
    // step, these loops would touch up to a million characters two million times before stopping,
    // and the test would seem to hang.
    for (const char* script : scripts) {
        auto r = RunScript(script);
        EXPECT_EQ(r.error, RE + "Script ran too long, limit of 2000000 steps reached") << script;
    }
}

TEST(Untrusted, MadeDataIsBounded) {
    c_VMLimits limits;
    limits.m_maxMadeBytes = 100000;
    // Each round stores a new member under a new key, so the data grows without a long array or
    // text that would meet another bound first.
    auto r = RunScript("o = {}; i = 0; while (1) { o[i] = i; i++; }", limits);
    EXPECT_EQ(r.error, RE + "Script made too much data, limit of 100000 bytes reached");
}

TEST(Untrusted, LoadRejectsScannerAndSyntaxErrorsAndLongTexts) {
    Ref<c_VM> vm = c_VM::m_new();
    std::string error;
    // Loading a faulty text may print its errors, so the output is captured and dropped. The
    // checks rely on the error string instead.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vm->p_LoadScriptUntrusted("x = 1 # 2;", nullptr, "", c_VMLimits(), &error), nullptr);
    EXPECT_EQ(error, "Unrecognized token at line 0: #");
    EXPECT_EQ(vm->p_LoadScriptUntrusted("x = ;", nullptr, "", c_VMLimits(), &error), nullptr);
    EXPECT_EQ(error, "ZuzeV Q.Edition Syntax Error @ line 1: Expected integer, identifier, invocation or '(', got ';'");
    // Without the closing semicolon the parser asks for another token and finds the end of the
    // text.
    EXPECT_EQ(vm->p_LoadScriptUntrusted("x = y", nullptr, "", c_VMLimits(), &error), nullptr);
    EXPECT_EQ(error, "Error reading token - unexpected end of file");
    // The brackets balance, so it is the 300 levels of nesting that get this refused. The message
    // is left unchecked.
    std::string nested = std::string(300, '[') + std::string(300, ']') + ";";
    EXPECT_EQ(vm->p_LoadScriptUntrusted(nested, nullptr, "", c_VMLimits(), &error), nullptr);
    testing::internal::GetCapturedStdout();
    c_VMLimits small;
    // The text has 4 characters before the number, 11 digits and a semicolon, 16 bytes in all
    // against the 10 allowed.
    small.m_maxSourceLength = 10;
    EXPECT_EQ(vm->p_LoadScriptUntrusted("x = 12345678901;", nullptr, "", small, &error), nullptr);
    EXPECT_EQ(error, "Script too long: 16 bytes");
    // The same VM still accepts a good text after all the refusals, so a failed load leaves
    // nothing behind that blocks the next one.
    EXPECT_NE(vm->p_LoadScriptUntrusted("x = 1;", nullptr, "", c_VMLimits(), &error), nullptr);
}

TEST(Untrusted, AFailedRunLeavesTheProgramAndOtherRunsIntact) {
    // Adding to null is the runtime error. What ran before it stays, so x is set, while z is never
    // reached.
    auto bad = RunScript("x = 1; y = null + 1; z = 3;");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.Text("x"), "1.0");
    EXPECT_EQ(bad.Var("z"), nullptr);
    // bb_zuzev_run is global and outlives the run. The error leaves from inside nested evaluation,
    // so the flag and both depth counters must be put back on that path as well as on the normal
    // one.
    EXPECT_EQ(bb_zuzev_run.m_untrusted, false);
    EXPECT_EQ(bb_zuzev_run.m_evalDepth, 0);
    EXPECT_EQ(bb_zuzev_run.m_callDepth, 0);
    auto good = RunScript("f = func(a) { return a * 2; }; r = f(21);");
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.Text("r"), "42.0");
}

TEST(Untrusted, HostFunctionErrorsEndOnlyTheRun) {
    class Failing : public c_Object, public virtual c_IVMDelegate {
    public:
        // There is no return statement because p_RuntimeErr does not come back: the error has to
        // leave this function and end the run.
        Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs&) override {
            scope->p_RuntimeErr("No context for calling 'x' found in internal object");
        }
    };
    Ref<c_VM> vm = c_VM::m_new();
    // The text is loaded with the plain p_LoadScript. It is the choice of p_ExecUntrusted below
    // that turns the error into a false result.
    Ref<c_VMScope> s = vm->p_LoadScript("fail(); after = 1;", nullptr, "");
    // Registering after loading is fine, since the name is looked up when the call runs. It must
    // happen before the run.
    s->p_Register("fail", bb_New<Failing>());
    std::string error;
    EXPECT_FALSE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error));
    EXPECT_EQ(error, RE + "No context for calling 'x' found in internal object");
    EXPECT_EQ(s->p_GetVariable("after"), nullptr);
}

// A host function may run another untrusted script, as a cell script's
// add_channel runs the channel script a creature carries. That run gets no
// more than the outer run has left and spends it: the outer run ends within
// its budget with all the runs it started.
TEST(Untrusted, ARunInsideAnotherSpendsWhatTheOuterRunHasLeft) {
    // A host function that runs a script of its own on each call and records how that run ended,
    // so the test can look at the inner runs after the outer one is over.
    class RunInner : public c_Object, public virtual c_IVMDelegate {
    public:
        Ref<c_VMScope> m_script;
        std::vector<std::string> m_ends;
        Ref<c_VMValue> p_Exec2(c_VMScope*, const c_VMArgs&) override {
            std::string error;
            // The default limits passed here allow far more than the outer run's 10000 steps, so
            // an inner run can be cut short only by what the outer one has left.
            m_ends.push_back(m_script->p_ExecUntrusted(c_VMLimits(), nullptr, &error) ? "ok" : error);
            return nullptr;
        }
    };
    Ref<c_VM> vm = c_VM::m_new();
    std::string error;
    auto inner = bb_New<RunInner>();
    inner->m_script =
        vm->p_LoadScriptUntrusted("n = 0; while (n < 10) { n = n + 1; }", nullptr, "", c_VMLimits(), &error);
    ASSERT_TRUE(inner->m_script) << error;
    // A run on its own first measures what the inner script costs. Its use must be read at once,
    // because the next run overwrites bb_zuzev_lastRunUse.
    ASSERT_TRUE(inner->m_script->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    const int64_t innerSteps = bb_zuzev_lastRunUse.m_steps;
    // Ten rounds of a compare and an addition must cost more than 20 steps. This also keeps the
    // division further down away from zero.
    ASSERT_GT(innerSteps, 20);
    c_VMLimits limits;
    limits.m_maxSteps = 10000;
    Ref<c_VMScope> outer = vm->p_LoadScriptUntrusted("while (1) { inner(); }", nullptr, "", limits, &error);
    ASSERT_TRUE(outer) << error;
    outer->p_Register("inner", inner);
    EXPECT_FALSE(outer->p_ExecUntrusted(limits, nullptr, &error));
    EXPECT_EQ(error, RE + "Script ran too long, limit of 10000 steps reached");
    // The record now belongs to the outer run, which ended last. Exactly 10000 means the inner
    // steps were charged to it and that it did not overshoot.
    EXPECT_EQ(bb_zuzev_lastRunUse.m_steps, 10000);
    ASSERT_FALSE(inner->m_ends.empty());
    // If an inner run cost 50 steps, at most 10000 / 50 = 200 could complete, plus one that is cut
    // short, so 201 entries.
    EXPECT_LE(static_cast<int64_t>(inner->m_ends.size()), 10000 / innerSteps + 1);
    // The last inner run had less left than it needs.
    EXPECT_EQ(inner->m_ends.back().rfind(RE + "Script ran too long", 0), 0u) << inner->m_ends.back();
    // Comparing i + 1 with the size leaves out the last entry, the one that ran out.
    for (size_t i = 0; i + 1 < inner->m_ends.size(); ++i) EXPECT_EQ(inner->m_ends[i], "ok");
}

TEST(Collector, FreesCyclesOfScopes) {
    // Collecting first clears what earlier tests left, so the count taken next is a true baseline.
    c_VMCollector::m_Collect();
    const int64_t before = c_VMCollector::m_TrackedCount();
    {
        // Each call of make leaves a scope that refers to itself through me. Reference counts
        // alone never free such a cycle, so 50 calls leave 50 for the collector.
        auto r = RunScript(
            "make = func() { var self = { var me = null }; self.me = self; var o = { var n = 1 }; return 0; };\n"
            "for (var i = 0; i < 50; i++) { make(); }\n"
            "var keep = { var x = 1 };");
        ASSERT_TRUE(r.ok) << r.error;
        c_VMCollector::m_Collect();
        // What the scope still holds survives a collection.
        EXPECT_EQ(r.Text("keep"), "scope");
        EXPECT_EQ(script_test::Describe(r.Var("keep")->m_scope->p_GetVariable("x")), "1.0");
    }
    // The block has ended, so r and with it the VM and the kept scope are gone. Only then can the
    // count return to the baseline.
    c_VMCollector::m_Collect();
    EXPECT_EQ(c_VMCollector::m_TrackedCount(), before);
}

TEST(Collector, ObjectsReturnedFromCallsKeepTheirCallScope) {
    // Scoping is dynamic: an object made in a call still finds that call's
    // variables through its parent after the call has ended.
    auto r = RunScript(
        "make = func(v) { return { var get = func() { return v; } }; };\n"
        "var o = make(5);");
    ASSERT_TRUE(r.ok) << r.error;
    // The collection runs between making o and calling its get. It must see that the ended call's
    // scope is still reachable through o, or v would be lost.
    c_VMCollector::m_Collect();
    // With the first script's scope as its parent, this second script can find o.
    Ref<c_VMScope> again = r.vm->p_LoadScript("var got = o.get();", r.scope, "");
    std::string error;
    ASSERT_TRUE(again->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(script_test::Describe(again->p_GetVariable("got")), "5.0");
}

TEST(Collector, DeepStructuresAreFreedWithoutRecursion) {
    c_VMLimits limits;
    limits.m_maxSteps = 10000000;
    // Each round puts the value of a into a new one-element array and then binds a to that array.
    // The step limit is raised above so that 200000 rounds can finish.
    auto r = RunScript("var a = null; for (var i = 0; i < 200000; i++) { var b = [a]; a = null; var a = b; }", limits);
    ASSERT_TRUE(r.ok) << r.error;
    // Nothing is checked after the release: the test passes if dropping the scope and the VM and
    // collecting return without exhausting the C++ stack.
    r.scope.reset();
    r.vm.reset();
    c_VMCollector::m_Collect();
}

}  // namespace

namespace {

// Small random programs from the grammar: mostly well-formed, with every
// kind of value meeting every operator, so runs end in all sorts of ways.
struct Generator {
    // Each draw advances this, so a start value fixes the programs for a given build. C++ leaves
    // open in which order the operands of a + are evaluated, so another compiler may produce other
    // texts from the same seed.
    uint32_t seed;
    // A linear congruential step that wraps at 32 bits. The low 8 bits are dropped because they
    // repeat with short periods. From seed 7 the next state is 1025555898, shifted 4006077, so
    // Next(10) gives 7 and the first statement is a foreach. n must not be 0.
    uint32_t Next(uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    }
    // The test's opening line sets x, y, o, a and f. The other three names bring in a variable it
    // leaves unset and two words with a meaning of their own.
    std::string Name() {
        static const char* const kNames[] = {"x", "y", "o", "a", "f", "s", "arguments", "this"};
        return kNames[Next(8)];
    }
    // At depth 0 the draw is limited to the first six cases, which do not recurse. The others pass
    // depth - 1, and that is what makes generation end.
    std::string Atom(int depth) {
        switch (Next(depth > 0 ? 12 : 6)) {
        case 0: return Name();
        case 1: return std::to_string(Next(5));
        case 2: return "\"t" + std::to_string(Next(3)) + "\"";
        case 3: return "null";
        case 4: return "0.5";
        case 5: return "-1";
        case 6: return "[" + Expr(depth - 1) + ", " + Expr(depth - 1) + "]";
        case 7: return "{ var x = " + Expr(depth - 1) + ", var f = func(p) { return p; } }";
        case 8: return Name() + "(" + Expr(depth - 1) + ")";
        case 9: return Name() + "." + Name();
        case 10: return Name() + "[" + Expr(depth - 1) + "]";
        default: return "func(p, q) { " + Statement(depth - 1) + " return p; }";
        }
    }
    // Operands are put in parentheses, so the tree drawn here is the tree parsed, whatever the
    // precedence. The bound in Next(23) must match the number of entries in kOps.
    std::string Expr(int depth) {
        static const char* const kOps[] = {"+", "-", "*",  "/",  "%",  "~/",  "~%",  "<<", ">>", ">>>",   "&",   "|",
                                           "^", "<", ">=", "==", "!=", "===", "!==", "&&", "||", " has ", " as "};
        if (depth <= 0 || Next(3) == 0) return Atom(depth);
        switch (Next(5)) {
        case 0: return "(" + Expr(depth - 1) + ")" + kOps[Next(23)] + "(" + Expr(depth - 1) + ")";
        case 1: return std::string(Next(2) ? "-" : "!") + "(" + Expr(depth - 1) + ")";
        case 2: return Name() + (Next(2) ? "++" : "--");
        case 3: return "(" + Expr(depth - 1) + ") ? (" + Expr(depth - 1) + ") : (" + Expr(depth - 1) + ")";
        default: return "&" + Name();
        }
    }
    // The while form ends in break and the for form counts to 3, so neither is endless by itself.
    // Endless work can still arise from functions that call each other, which the limits must end.
    std::string Statement(int depth) {
        switch (Next(depth > 0 ? 10 : 4)) {
        case 0: return Name() + " = " + Expr(depth) + ";";
        case 1: return "var " + Name() + " = " + Expr(depth) + ";";
        case 2: return Expr(depth) + ";";
        case 3: return Next(2) ? "yield;" : "delete " + Name() + ";";
        case 4:
            return "if (" + Expr(depth - 1) + ") { " + Statement(depth - 1) + " } else { " + Statement(depth - 1) +
                   " }";
        case 5: return "while (" + Expr(depth - 1) + ") { " + Statement(depth - 1) + " break; }";
        case 6: return "for (var i = 0; i < 3; i++) { " + Statement(depth - 1) + " }";
        case 7: return "foreach (v in " + Expr(depth - 1) + ") { " + Statement(depth - 1) + " }";
        case 8: return Name() + ".push(" + Expr(depth - 1) + ");";
        default: return "return " + Expr(depth - 1) + ";";
        }
    }
};

}  // namespace

TEST(Untrusted, ArbitraryProgramsNeverCrashOrHang) {
    c_VMLimits limits;
    // Up to 1800 runs follow, three for each of 600 programs, so a small step limit keeps the test
    // quick.
    limits.m_maxSteps = 20000;
    Generator g{7};
    testing::internal::CaptureStdout();
    int loaded = 0;
    for (int i = 0; i < 600; ++i) {
        std::string text = "x = 1; y = [1, 2]; o = { var x = 2 }; a = \"s\"; f = func(p) { return p; };\n";
        for (int k = 0; k < 6; ++k) text += g.Statement(3) + "\n";
        Ref<c_VM> vm = c_VM::m_new();
        std::string error;
        Ref<c_VMScope> s = vm->p_LoadScriptUntrusted(text, nullptr, "", limits, &error);
        if (!s) continue;
        ++loaded;
        // A script that yielded carries on in the next round, which tests resuming as well. Errors
        // are expected and not looked at; a crash or a hang is what fails here.
        for (int k = 0; k < 3; ++k)
            if (!s->p_ExecUntrusted(limits, nullptr, &error)) break;
    }
    testing::internal::GetCapturedStdout();
    // Guards the test itself: if a grammar change made most programs fail to load, the loop would
    // skip them and prove little.
    EXPECT_GT(loaded, 300);
    EXPECT_EQ(bb_zuzev_run.m_untrusted, false);
    EXPECT_EQ(bb_zuzev_run.m_evalDepth, 0);
}

TEST(Untrusted, TokenSoupIsRejectedCleanly) {
    static const char* const kPieces[] = {
        "x",  "1",      "2.5",   "\"s\"", "'t'",  "(",    ")",    "[",      "]",   "{",       "}",   ";",
        ",",  ".",      "=",     "+",     "-",    "*",    "~/",   ">>>=",   "&",   "^^",      "!",   "++",
        "&&", "==",     "?",     ":",     "func", "if",   "else", "while",  "for", "foreach", "in",  "has",
        "as", "return", "yield", "break", "var",  "null", "this", "delete", "\n",  "1e+",     ".5.5"};
    uint32_t seed = 11;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        // The length cycles from 5 to 64 pieces. The space after each piece keeps neighbours
        // apart, so two = pieces do not merge into ==.
        for (int k = 0; k < 5 + i % 60; ++k) {
            seed = seed * 1664525u + 1013904223u;
            text += kPieces[(seed >> 8) % (sizeof(kPieces) / sizeof(kPieces[0]))];
            text += ' ';
        }
        Ref<c_VM> vm = c_VM::m_new();
        std::string error;
        Ref<c_VMScope> s = vm->p_LoadScriptUntrusted(text + ";", nullptr, "", c_VMLimits(), &error);
        // Some of the texts happen to parse. They are run too, under the default limits, and any
        // outcome but a crash or a hang will do.
        if (s) s->p_ExecUntrusted(c_VMLimits(), nullptr, &error);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bb_zuzev_run.m_untrusted, false);
}

namespace {

// Holds the same text as RE above, so the two must change together.
const std::string kRE = "ZuzeV Q.Edition Runtime Error: ";

class EndlessConstructs : public testing::TestWithParam<const char*> {};

// Whatever construct keeps a script going, the steps run out.
TEST_P(EndlessConstructs, RunOutOfSteps) {
    c_VMLimits limits;
    limits.m_maxSteps = 20000;
    auto r = script_test::RunScript(GetParam(), limits);
    EXPECT_EQ(r.error, kRE + "Script ran too long, limit of 20000 steps reached") << GetParam();
}

// Other bounds must not act first, so a push is paired with a pop and x * 1 stays at 0. A yield
// with a value keeps looping here, unlike the bare yield, which ended a run with success in the
// first test.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessConstructs,
    testing::Values("while (1) { }", "while (1) { continue; }", "for (var i = 0; 1; i++) { }", "for (; 1; ) { }",
                    "for (var i = 0; i < 1; i = i) { continue; }", "while (1) { if (1) { } else { } }",
                    "o = { var a = 1, var b = 2 }; while (1) { foreach (v in o) { } }",
                    "o = { var a = 1 }; while (1) { foreach (v in o) { continue; } }",
                    "f = func() { }; while (1) { f(); }", "o = { var m = func() { } }; while (1) { o.m(); }",
                    "while (1) { x = \"ab\".length; }", "a = [1, 2]; while (1) { a[0]; a.push(1); a.pop(); }",
                    "while (1) { delete x; }", "while (1) { yield 1; }", "while (1) { var t = 1 as \"string\"; }",
                    "x = 0; while (x < 1) { x = x * 1; }", "while (1) { typeof(1); }", "while (1) { this; }",
                    "o = {}; while (1) { o has \"a\"; o[\"a\"]; }", "f = func() { }; while (1) { 1 ? f() : 3; }"),
    vt_test::IndexedTextName);

// The message is stored without the runtime error prefix, which the test puts in front.
struct DeepCase {
    const char* script;
    const char* message;
};

// Printed in failure messages and test listings.
inline void PrintTo(const DeepCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.script); }

class DeepConstructs : public testing::TestWithParam<DeepCase> {};

// Recursion through any construct meets the call depth (or, where one call
// nests many evaluations, the evaluation depth) instead of the C++ stack.
TEST_P(DeepConstructs, StopAtTheDepthBound) {
    auto r = script_test::RunScript(GetParam().script);
    EXPECT_EQ(r.error, kRE + GetParam().message) << GetParam().script;
}

// The cases run without limits of their own, so 128 is the default call depth.
const char* const kCallDepth = "Call depth limit of 128 exceeded";

// Each case puts the recursive call inside another construct. In the add$ case a + b meets the
// same scope again and calls add$ once more; in the toString case print(this) does the same. For
// 128 calls to come before the 1500 evaluation levels, one call may nest no more than about 11 of
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeepConstructs,
    testing::Values(DeepCase{"f = func() { return f(); }; f();", kCallDepth},
                    DeepCase{"f = func() { if (1) { f(); } }; f();", kCallDepth},
                    DeepCase{"f = func() { while (1) { f(); } }; f();", kCallDepth},
                    DeepCase{"f = func() { for (var i = 0; i < 1; i++) { f(); } }; f();", kCallDepth},
                    DeepCase{"f = func() { foreach (v in { var a = 1 }) { f(); } }; f();", kCallDepth},
                    DeepCase{"o = { var m = func() { o.m(); } }; o.m();", kCallDepth},
                    DeepCase{"f = func() { var x = { var y = f() }; }; f();", kCallDepth},
                    DeepCase{"f = func() { return [f()]; }; f();", kCallDepth},
                    DeepCase{"f = func() { return 1 + f(); }; f();", kCallDepth},
                    DeepCase{"f = func() { return f() ? 1 : 2; }; f();", kCallDepth},
                    DeepCase{"o = { var add$ = func(a, b) { return a + b; } }; var r = o + 1;", kCallDepth},
                    DeepCase{"o = { var toString = func() { print(this); } }; print(o);", kCallDepth}),
    vt_test::IndexedNameOf(&DeepCase::script));

}  // namespace

namespace {

// The scopes above an untrusted script (the global scope, a host's scope)
// are shared with the game's own scripts: whatever an untrusted run does to
// their names or their values is undone when the run ends, so a creature's
// script cannot break print, typeof, true or false for everyone else.
TEST(Untrusted, SharedScopesAboveTheScriptAreLeftAsTheyWere) {
    // The list covers assigning, counting up and down, changes through a shared value, deleting,
    // and adding a name. The last script ends on the step limit, so the undoing must also happen
    // when a run fails.
    const char* scripts[] = {
        "print = 1; typeof = \"x\"; true = 0; false = 5;",
        "true++; false--;",
        "var t = true; t++; var f = false; f = [1]; var p = print; delete p;",
        "var a = [true, false]; a[0] = \"no\"; a[1] = {};",
        "shared = 7; host = 0;",
        "this.(added = [1]); this.(shared = \"s\");",
        "true = 0; while (1) { }",
    };
    for (const char* source : scripts) {
        Ref<c_VM> vm = c_VM::m_new();
        // The chain is global scope, host scope, then the script, which puts two shared levels
        // above it.
        Ref<c_VMScope> host = c_VMScope::m_new(vm->m_global, nullptr);
        host->p_Register2("shared", c_VMValue::m_CreateFloat(3.0f));
        host->p_Register("host", c_PrintDelegate::m_Instance()->m_delegate);
        c_VMLimits limits;
        limits.m_maxSteps = 10000;
        std::string error;
        Ref<c_VMScope> untrusted = vm->p_LoadScriptUntrusted(source, host, "creature", limits, &error);
        ASSERT_TRUE(untrusted) << error;
        testing::internal::CaptureStdout();
        // The result is ignored, since both a finished and a failed run must leave the shared
        // scopes as they were.
        untrusted->p_ExecUntrusted(limits, nullptr, &error);
        testing::internal::GetCapturedStdout();

        // Checked in a run of its own that reports errors instead of ending
        // the program, as a game script's runtime error would.
        Ref<c_VMScope> game = vm->p_LoadScriptUntrusted(
            "var r = [typeof(print), typeof(typeof), true, false, shared, typeof(host), typeof(added)];", host, "",
            limits, &error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->p_ExecUntrusted(limits, nullptr, &error)) << source << ": " << error;
        // The name added must be gone again, so its type reads null, and shared is back at 3.
        EXPECT_EQ(script_test::Describe(game->p_GetVariable("r")),
                  "['internal func', 'internal func', 1.0, 0.0, 3.0, 'internal func', 'null']")
            << source;
    }
}

// What a script keeps from one run to the next is bounded too, so a script
// run once per update cannot pile up data run after run.
TEST(Untrusted, DataKeptBetweenRunsIsBounded) {
    c_VMLimits limits;
    limits.m_maxKeptBytes = 200000;
    // Each run adds one text of 10000 characters, so about 20 runs reach the 200000 bytes. No
    // single run comes near a limit; it is the total kept that grows.
    auto r = RunScript("a = []; while (1) { a.push(\"x\" * 10000); yield; }", limits);
    ASSERT_TRUE(r.ok) << r.error;
    // The run above already counts as one. The cap of 100 in the loop ends the test if the bound
    // never acts.
    int runs = 1;
    while (r.Again(limits) && runs < 100) ++runs;
    EXPECT_FALSE(r.ok);
    EXPECT_LT(runs, 30);
    // The exact size depends on bookkeeping, so only the text on either side of it is compared.
    EXPECT_EQ(r.error.rfind(RE + "Script keeps too much data, size(", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("), limit(200000)"), std::string::npos) << r.error;
    // Shared values and cycles are counted once, and a script that keeps
    // little runs on.
    auto small =
        RunScript("a = [1]; a.push(a); o = { var self = 0 }; o.self = o; n = 0; while (1) { n++; yield; }", limits);
    ASSERT_TRUE(small.ok) << small.error;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(small.Again(limits)) << small.error;
    // The first run leaves n at 1 and fifty more add one each. The array and the scope that
    // contain themselves must not trap the count of kept data.
    EXPECT_EQ(small.Text("n"), "51.0");
}

}  // namespace
