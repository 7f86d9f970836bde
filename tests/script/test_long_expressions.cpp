// Expressions as long as a script may be: chains of every operator, of
// member and element reads, of calls, and deep brackets. The evaluator and
// its compiled forms follow the syntax tree; however long the chain, the
// script ends with a message (the depth bound of the run, or the parser's
// nesting bound), never by running out of C++ stack, in the untrusted run
// that a creature's script gets and in a trusted one.
#include <gtest/gtest.h>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::RunScript;

const std::string kTooDeep = "ZuzeV Q.Edition Runtime Error: Script nested too deeply, depth limit of 1500 reached";
const std::string kNesting = "ZuzeV Q.Edition Syntax Error @ line 1: Nesting too deep, got ";

// A script of head, n copies of open, middle, n copies of close and tail,
// with the largest n that keeps it within the length an untrusted script
// may have.
struct LongCase {
    const char* name;
    std::string head;
    std::string open;
    std::string middle;
    std::string close;
    std::string tail;
    std::string error;

    std::string Source() const {
        const size_t limit = static_cast<size_t>(c_VMLimits().m_maxSourceLength);
        const size_t n = (limit - head.size() - middle.size() - tail.size()) / (open.size() + close.size());
        std::string text = head;
        text.reserve(limit);
        for (size_t i = 0; i < n; ++i) text += open;
        text += middle;
        for (size_t i = 0; i < n; ++i) text += close;
        return text + tail;
    }
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

// One long chain of the operator between number literals, written without
// blanks so that it has as many operators as may be.
LongCase Chain(const char* name, const std::string& piece) {
    return LongCase{name, "var x=1", piece, "", "", ";print(x);", kTooDeep};
}

class LongExpressions : public testing::TestWithParam<LongCase> {};

TEST_P(LongExpressions, EndWithAMessage) {
    const LongCase& c = GetParam();
    const std::string source = c.Source();
    ASSERT_GT(source.size() + 64, static_cast<size_t>(c_VMLimits().m_maxSourceLength));
    testing::internal::CaptureStdout();
    auto r = RunScript(source);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Operators, LongExpressions,
                         testing::Values(Chain("add", "+1"), Chain("subtract", "-1"), Chain("multiply", "*1"),
                                         Chain("divide", "/1"), Chain("modulo", "%1"), Chain("int_divide", "~/1"),
                                         Chain("int_modulo", "~%1"), Chain("bitwise_and", "&1"),
                                         Chain("bitwise_or", "|1"), Chain("bitwise_xor", "^1"),
                                         Chain("shift_left", "<<1"), Chain("shift_right", ">>1"),
                                         Chain("logical_shift_right", ">>>1"), Chain("greater", ">1"),
                                         Chain("greater_equal", ">=1"), Chain("less", "<1"), Chain("less_equal", "<=1"),
                                         Chain("equal", "==1"), Chain("not_equal", "!=1"), Chain("identical", "===1"),
                                         Chain("not_identical", "!==1"), Chain("and", "&&1"), Chain("or", "||1"),
                                         Chain("has", " has 1")),
                         vt_test::NameOf(&LongCase::name));

INSTANTIATE_TEST_SUITE_P(
    Shapes, LongExpressions,
    testing::Values(
        // Chains that are not one pure number: texts, names of objects,
        // members, elements, calls, steps, casts.
        LongCase{"text_joined", "var x=\"a\"", "+1", "", "", ";", kTooDeep},
        LongCase{"names_of_text", "var s=\"a\";var x=s", "+s", "", "", ";", kTooDeep},
        LongCase{"members", "var a = {}; a.b = a; var x = a", ".b", "", "", ";", kTooDeep},
        LongCase{"elements", "var a = [0]; var x = a", "[0]", "", "", ";", kTooDeep},
        LongCase{"calls", "var f = func() { return f; }; var x = f", "()", "", "", ";", kTooDeep},
        LongCase{"post_increments", "var x = 1; x", "++", "", "", ";", kTooDeep},
        LongCase{"casts", "var x = 1", " as \"int\"", "", "", ";", kTooDeep},
        // The same sum where each compiled form would take it: a statement,
        // an accumulation in place, a function's return and if, a loop.
        LongCase{"statement", "var x=1;x", "+1", "", "", ";", kTooDeep},
        LongCase{"accumulation", "var s=0;s=s", "+1", "", "", ";", kTooDeep},
        LongCase{"function_return", "var f = func(a) { return a", "+1", "", "", "; }; var x = f(1);", kTooDeep},
        LongCase{"function_condition", "var f = func(a) { if (a", "+1", "", "",
                 " > 0) { return 1; } return 0; }; var x = f(1);", kTooDeep},
        LongCase{"loop_body", "var s = 0; for (var i = 0; i < 3; i++) { s = s", "+1", "", "", "; }", kTooDeep},
        LongCase{"loop_test", "var s = 0; while (s", "+0", "", "", " < 3) { s = s + 1; }", kTooDeep},
        // Brackets the parser nests.
        LongCase{"parentheses", "var x = ", "(", "1", ")", ";", kNesting + "'('"},
        LongCase{"negated_parentheses", "var x = ", "-(", "1", ")", ";", kNesting + "'-'"},
        LongCase{"arrays", "var x = ", "[", "1", "]", ";", kNesting + "'['"},
        LongCase{"objects", "var x = ", "{ var a = ", "1", " }", ";", kNesting + "'{'"},
        LongCase{"functions", "var x = ", "func() { return ", "1", "; }", ";", kNesting + "'func'"}),
    vt_test::NameOf(&LongCase::name));

// A chain as deep as the depth bound allows computes; one more operator is
// refused. Both sides of the bound are where they always were.
TEST(LongExpressions, AChainRightWithinTheDepthBoundComputes) {
    std::string sum = "var r = 1";
    for (int i = 0; i < 1499; ++i) sum += " + 1";
    auto within = RunScript(sum + ";");
    EXPECT_TRUE(within.ok) << within.error;
    EXPECT_EQ(within.Text("r"), "1500.0");
    EXPECT_EQ(RunScript(sum + " + 1;").error, kTooDeep);
}

// A trusted script keeps the language's fatal path: the runtime error line,
// then the end of the program with status 0.
TEST(LongExpressionsDeathTest, ATrustedLongSumEndsTheProgramWithTheRuntimeError) {
    const std::string source = Chain("add", "+1").Source();
    EXPECT_EXIT(
        {
            script_test::PrepareToDie();
            Ref<c_VM> vm = c_VM::m_new();
            Ref<c_VMScope> s = vm->p_LoadScript(source, nullptr, "");
            s->p_Exec();
        },
        testing::ExitedWithCode(0), kTooDeep);
}

}  // namespace
