// Operands made only of numbers, names and operators on them are computed
// without value objects, from a form compiled the first time they are read.
// Whatever a name holds at a later read, the result, the messages and the
// order of errors stay what the evaluator gives without that form.
#include <gtest/gtest.h>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::RunScript;

struct OperandCase {
    std::string name;
    std::string source;
    std::string variable;
    std::string result;  // the variable's value, or the error when it starts with "!"
};

inline void PrintTo(const OperandCase& c, std::ostream* os) { *os << c.name; }

class NumberOperands : public testing::TestWithParam<OperandCase> {};

TEST_P(NumberOperands, GiveWhatTheTreeGives) {
    const OperandCase& c = GetParam();
    auto r = RunScript(c.source);
    if (c.result.rfind('!', 0) == 0) {
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.result.substr(1)), std::string::npos) << r.error;
        return;
    }
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text(c.variable), c.result) << c.source;
}

// Each operator once, with an operand on each side that is itself an
// operation, so the compiled form computes every one of them.
const char* kEveryOperator =
    "x = 7; y = 3;\n"
    "r = [x + y * 1, x - y * 1, x * y + 0, x / y + 0, x % y + 0, x ~/ y + 0, x ~% y + 0,\n"
    "     (x & y) + 0, (x | y) + 0, (x ^ y) + 0, (x << y) + 0, (x >> y) + 0, (-x >>> y) + 0,\n"
    "     (x < y) + 0, (x <= y) + 0, (x > y) + 0, (x >= y) + 0, (x == y) + 0, (x != y) + 0,\n"
    "     -x + 0, -(x * -y), (y <= 3) + (y >= 3) + (y == 3) + (y != 3)];";

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberOperands,
    testing::Values(
        OperandCase{"every_operator", kEveryOperator, "r",
                    "[10.0, 4.0, 21.0, 2.3333332538604736, 1.0, 2.0, 1.0, 3.0, 7.0, 4.0, 56.0, 0.0, "
                    "536870912.0, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, -7.0, 21.0, 3.0]"},
        // A name and a number, the commonest shape, with every operator.
        OperandCase{"name_and_number",
                    "x = 7; r = [x + 1, x - 1, x * 2, x < 8, x <= 7, x > 7, x >= 8, x / 2, x % 4, x ~/ 2, x << 1, 0];\n"
                    "if (x == 7) { r[11] = r[11] + 1; } if (x != 7) { r[11] = r[11] + 10; }\n"
                    "if (x == 8) { r[11] = r[11] + 100; } if (x != 8) { r[11] = r[11] + 1000; }",
                    "r", "[8.0, 6.0, 14.0, 1.0, 1.0, 0.0, 0.0, 3.5, 3.0, 3.0, 14.0, 1001.0]"},
        // Members of objects and of this read as numbers inside operations.
        OperandCase{"members_of_objects_and_this",
                    "p = { var x = 2, var y = 3, var sum = func() { return this.x * this.y + 1; } };\n"
                    "r = [p.x + p.y, (p.x * 10 < p.y * 7) + 0, p.sum()];",
                    "r", "[5.0, 1.0, 7.0]"},
        // The same member place reads a number, then a text.
        OperandCase{"member_turns_to_text",
                    "p = { var x = 1 }; t = 0;\n"
                    "for (var i = 0; i < 3; i++) { if (i == 1) { p.x = \"z\"; } t = p.x + 1; }",
                    "t", "'z1.0'"},
        OperandCase{"member_missing", "o = {}; r = o.x + 1;", "r", "!Variable 'x' does not exist in scope"},
        OperandCase{"member_of_a_number", "o = 5; r = o.x + 1;", "r",
                    "!Scope access can only happen in scopes, given type was Float"},
        // A lone member read is bound as the value it reads: one marked by
        // "&" is shared, so stepping its source shows through.
        OperandCase{"lone_member_read_is_bound_not_computed", "a = 1; o = { var x = &a }; s = 0; s = o.x; a++;", "s",
                    "2.0"},
        // The same place reads a number, then a text: the text is joined.
        OperandCase{"name_turns_to_text",
                    "x = 0; t = \"\"; for (var k = 0; k < 4; k++) {\n"
                    "  if (k % 2 == 0) { x = k; } else { x = \"s\"; }\n"
                    "  t = t + (x + 1 * 1) + \",\"; }",
                    "t", "'1.0,s1.0,3.0,s1.0,'"},
        // A name first unbound is declared by the ordinary read.
        OperandCase{"unbound_name_declared", "r = 0; for (var k = 0; k < 2; k++) { r = (u == null) + k * 1; }", "r",
                    "2.0"},
        // Nested deeper than the compiled form's stack: walked instead.
        OperandCase{"deep_right_nesting",
                    "q = 1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+"
                    "(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+1)))))))))))))))))))))))))))));",
                    "q", "31.0"},
        OperandCase{"elements_summed",
                    "a = [1, 2, 3]; s = 0; for (var i = 0; i < 3; i++) { s = s + a[i] * 2 + a[2 - i]; }", "s", "18.0"},
        // An element that is not a number, then one past the end: the
        // ordinary read joins the text, then reports the index.
        OperandCase{"element_text_then_out_of_range",
                    "a = [1, \"b\"]; s = \"\"; for (var i = 0; i < 3; i++) { s = s + (a[i] + 1 * 1); }", "s",
                    "!Array out of index error, size(2), index(2)"},
        OperandCase{"division_by_zero_in_third_pass", "s = 0; for (var i = 2; i >= 0; i--) { s = s + 6 / i * 1; }", "s",
                    "!Division by 0 error"},
        OperandCase{"modulo_by_zero", "s = 0; for (var i = 1; i >= 0; i--) { s = s + 5 % i; }", "s",
                    "!Division by 0 error"}),
    vt_test::NameOf(&OperandCase::name));

// Every pass of a loop made only of compiled operands still counts against
// an untrusted run's step budget.
TEST(NumberOperands, EndlessNumericLoopRunsOutOfSteps) {
    c_VMLimits limits;
    limits.m_maxSteps = 10000;
    auto r = RunScript("s = 0; while (1 < 2 * 1) { s = s + 1 * 2 % 7; }", limits);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Script ran too long, limit of 10000 steps reached"), std::string::npos) << r.error;
}

}  // namespace
