/*
 * Checks the operators of the script language by evaluating short expressions and comparing the
 * described value, or the error message, with an expected text. The bulk are table rows: an
 * instantiation hands its OpCase rows to one parameterized test, which strips the common error
 * prefix and compares what is left. The plain tests cover what one expression cannot show: effects
 * on shared objects, overloads found in script scopes, and a host object offering an operator
 * interface. The last test leaves out the evaluator's own choice of operation, parsing an
 * expression and passing its node straight to a method of the scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "script/overload.h"
#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::Eval;

// Runtime errors start with this text, its trailing space included. The tables leave it out
// because Evaluate cuts it off, while the plain tests below compare whole messages and so put it
// back in front.
const std::string RE = "ZuzeV Q.Edition Runtime Error: ";

// One row of a table. Values and errors share a single expected text, so a row needs no flag to
// say whether its expression is meant to fail.
struct OpCase {
    // Evaluated as it stands, and also handed to IndexedNameOf to name the case in the test
    // listing.
    std::string expression;
    // Numbers are written with a fraction ("7.0") and strings in single quotes, so a string value
    // cannot be mistaken for a message. "null" and "no-value" are different outcomes: `1 as "nil"`
    // expects the first, `[1] as "int"` the second.
    std::string result;  // described value, or the runtime error's message
};

// Printed in failure messages and test listings.
inline void PrintTo(const OpCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.expression) << ", " << ::testing::PrintToString(c.result);
}

// Holds no state of its own. The plain tests further down use the same suite name without a clash
// because an instantiation puts its prefix in front, as in Arithmetic/Operators. A new
// instantiation therefore needs a prefix, and one not used yet.
class Operators : public testing::TestWithParam<OpCase> {};

TEST_P(Operators, Evaluate) {
    std::string got = Eval(GetParam().expression);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the prefix. `1 / 0` comes down to "Division by 0 error", while a plain
    // value such as "7.0" passes through unchanged. An error without the prefix would be compared
    // in full.
    if (got.rfind(RE, 0) == 0) got = got.substr(RE.size());
    EXPECT_EQ(got, GetParam().result) << GetParam().expression;
}

// Numbers are 32-bit floats, which is why 0.1 + 0.2 shows the digits of the nearest float. The
// integer operators drop the fraction of their operands first: in 7 ~/ 0.5 the divisor becomes 0,
// and -7 ~/ 2 is cut toward zero to -3. Shift counts differ by operator: 1 << 33 acts as a shift
// by 1 and gives 2, but 1 >>> 32 gives 0, not 1. With a count of -4, >>> acts as a shift by 28,
// leaving the top four bits of -16, which are 15. Arrays count as 0 under +.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Operators,
    testing::Values(OpCase{"1 + 2 * 3", "7.0"}, OpCase{"7 / 0.5", "14.0"}, OpCase{"0.1 + 0.2", "0.30000001192092896"},
                    OpCase{"7 ~/ 2", "3.0"}, OpCase{"-7 ~/ 2", "-3.0"}, OpCase{"7 ~% -2", "1.0"},
                    OpCase{"-7 % 2", "-1.0"}, OpCase{"7 ~/ 0.5", "Division by 0 error"},
                    OpCase{"1 / 0", "Division by 0 error"}, OpCase{"1 % 0", "Division by 0 error"},
                    // The lowest integer divided by -1 does not fit 32 bits.
                    OpCase{"(-2147483648) ~/ -1", "2147483648.0"}, OpCase{"(-2147483648) ~% -1", "0.0"},
                    OpCase{"-1 >>> 28", "15.0"}, OpCase{"1 >>> 32", "0.0"}, OpCase{"5 >>> 0", "5.0"},
                    // Counts past the 32-bit range are the lowest integer: no bits are left.
                    OpCase{"-1 >>> 3e+9", "0.0"}, OpCase{"-16 >>> -4", "15.0"}, OpCase{"1 << 33", "2.0"},
                    OpCase{"-8 >> 1", "-4.0"}, OpCase{"6 & 3", "2.0"}, OpCase{"6 | 3", "7.0"}, OpCase{"6 ^ 3", "5.0"},
                    OpCase{"~5", "-6.0"}, OpCase{"-(2)", "-2.0"}, OpCase{"1 < 2", "1.0"}, OpCase{"2 <= 1", "0.0"},
                    OpCase{"(0/1) > -1", "1.0"}, OpCase{"[1] + [2]", "0.0"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// A number joined to a string brings its fraction along ("2.0x"), and an array adds nothing. As a
// repeat count an array acts as 0 and a negative number also gives the empty string, but a
// function or a string is an error. The length limit is tested on the product: 2 characters times
// 100000000 is 200000000. The count 2147483647 never gets that far, since as a float it rounds up
// to 2147483648, leaves the 32-bit range and turns negative.
INSTANTIATE_TEST_SUITE_P(
    Strings, Operators,
    testing::Values(OpCase{"2 + \"x\"", "'2.0x'"}, OpCase{"\"x\" + [1]", "'x'"}, OpCase{"[1] + \"x\"", "'x'"},
                    OpCase{"\"ab\" * 3", "'ababab'"}, OpCase{"3 * \"ab\"", "'ababab'"}, OpCase{"\"ab\" * -1", "''"},
                    OpCase{"\"ab\" * \"c\"", "* operator is not valid for strings"}, OpCase{"\"ab\" * [1]", "''"},
                    OpCase{"\"ab\" * typeof", "* operator is not valid for strings"},
                    OpCase{"\"a\" - 1", "- operator is not valid for strings"},
                    OpCase{"1 << \"a\"", "<< operator is invalid for strings"},
                    OpCase{"\"a\" | 1", "| operator is not valid for strings"},
                    OpCase{"null + 1", "+ operator cannot be used on null objects"},
                    OpCase{"1 - null", "- (minus) operator cannot be used on null objects"},
                    OpCase{"\"ab\" * 100000000", "String too long, size(200000000), limit(1048576)"},
                    // Past the 32-bit range the integer part is the lowest integer.
                    OpCase{"\"ab\" * 2147483647", "''"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// == compares a number with a string through the number's text, so 1 equals "1.0" but not "1",
// while === gives 0.0 for such a pair. null equals only null here, not 0. Two arrays are equal
// under == whatever they hold, in line with their counting as 0 in arithmetic, and === on them
// gives no value. The last row compares zero with negative zero, which are equal as floats.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, Operators,
    testing::Values(OpCase{"null == null", "1.0"}, OpCase{"null == 0", "0.0"}, OpCase{"0 == null", "0.0"},
                    OpCase{"null != 5", "1.0"}, OpCase{"null !== null", "0.0"}, OpCase{"null === null", "1.0"},
                    OpCase{"1 === 1.0", "1.0"}, OpCase{"1 === \"1.0\"", "0.0"}, OpCase{"[1] === [1]", "no-value"},
                    OpCase{"[1] == [2]", "1.0"}, OpCase{"1 == \"1.0\"", "1.0"}, OpCase{"1 == \"1\"", "0.0"},
                    OpCase{"\"1.0\" == 1", "1.0"}, OpCase{"\"a\" != \"a\"", "0.0"},
                    OpCase{"\"a\" == [1]", "== operator can only compare strings to strings and numbers"},
                    OpCase{"[1] != \"a\"", "!= operator can only compare strings to strings and numbers"},
                    OpCase{"{} === {}", "=== not implemented for scopes yet"}, OpCase{"(0/1) == -(0/1)", "1.0"}),
    vt_test::IndexedNameOf(&OpCase::expression));

INSTANTIATE_TEST_SUITE_P(
    Logic, Operators,
    testing::Values(OpCase{"!2", "1.0"}, OpCase{"!3", "0.0"}, OpCase{"!0", "1.0"}, OpCase{"!(-1)", "0.0"},
                    OpCase{"!0.5", "1.0"}, OpCase{"!null", "1.0"}, OpCase{"-1 && 1", "0.0"}, OpCase{"0.9 || 0", "0.0"},
                    OpCase{"2 && 3", "1.0"}, OpCase{"null || 1", "0.0"}, OpCase{"1 || undefinedCall()", "1.0"},
                    OpCase{"0 && undefinedCall()", "0.0"},
                    OpCase{"1 && \"a\"", "&& operator cannot be used on righthand input of type String"},
                    OpCase{"0 || [1]", "|| operator cannot be used on righthand input of type Array"},
                    OpCase{"\"a\" && 1", "0.0"}, OpCase{"!\"a\"", "! operator is not valid for strings"},
                    OpCase{"-\"a\"", "- operator is not valid for strings"},
                    OpCase{"-null", "- (negate) operator cannot be used on null objects"},
                    OpCase{"~null", "~ operator cannot be used on null objects"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// The brackets around negative numbers matter: `-2 as "bool"` casts 2 to 1 and then negates it.
// Casting to int cuts toward zero, and a number is true as a bool when above 0, so 0.5 is true.
// Text is read up to the first character that does not fit, so "12abc" gives 12. The row with
// 99999999999 fits a value held at the highest 32-bit integer, 2147483647, which a float can only
// show as 2147483648. The type must be a string, so the bare name string is refused.
INSTANTIATE_TEST_SUITE_P(Casts, Operators,
                         testing::Values(OpCase{"3.7 as \"int\"", "3.0"}, OpCase{"(-3.7) as \"int\"", "-3.0"},
                                         OpCase{"0.5 as \"bool\"", "1.0"}, OpCase{"(-2) as \"bool\"", "0.0"},
                                         // A prefix operator applies to the whole cast.
                                         OpCase{"-2 as \"bool\"", "-1.0"}, OpCase{"null as \"string\"", "''"},
                                         OpCase{"null as \"int\"", "0.0"}, OpCase{"[1] as \"int\"", "no-value"},
                                         OpCase{"1 as \"nil\"", "null"}, OpCase{"3 as \"str\"", "'3.0'"},
                                         OpCase{"\"12abc\" as \"int\"", "12.0"}, OpCase{"\" 3.7\" as \"int\"", "3.0"},
                                         OpCase{"\"0.4\" as \"bool\"", "0.0"}, OpCase{"\"-3\" as \"bool\"", "0.0"},
                                         OpCase{"\"2.5e+1x\" as \"number\"", "25.0"},
                                         OpCase{"\"0x10\" as \"float\"", "16.0"},
                                         OpCase{"\"abc\" as \"number\"", "0.0"},
                                         OpCase{"\"99999999999\" as \"int\"", "2147483648.0"},
                                         OpCase{"1 as \"text\"", "Cannot cast to type 'text', type is unknown"},
                                         OpCase{"1 as string", "Type to cast to must be in string form"}),
                         vt_test::IndexedNameOf(&OpCase::expression));

// Every two-operand operator with a null, a string or a scope on its left.
INSTANTIATE_TEST_SUITE_P(
    ErrorTexts, Operators,
    testing::Values(OpCase{"null * 2", "* operator cannot be used on null objects"},
                    OpCase{"2 / null", "/ operator cannot be used on null objects"},
                    OpCase{"null % 2", "% operator cannot be used on null objects"},
                    OpCase{"null ~/ 2", "~/ operator cannot be used on null objects"},
                    OpCase{"2 ~% null", "~% operator cannot be used on null objects"},
                    OpCase{"null < 1", "< operator cannot be used on null objects"},
                    OpCase{"1 > null", "> operator cannot be used on null objects"},
                    OpCase{"null <= 1", "<= operator cannot be used on null objects"},
                    OpCase{"null >= 1", ">= operator cannot be used on null objects"},
                    OpCase{"null & 1", "& operator cannot be used on null objects"},
                    OpCase{"null | 1", "| operator cannot be used on null objects"},
                    OpCase{"null ^ 1", "^ operator cannot be used on null objects"},
                    OpCase{"null << 1", "<< operator cannot be used on null objects"},
                    OpCase{"1 >> null", ">> operator cannot be used on null objects"},
                    OpCase{"null >>> 1", ">>> operator cannot be used on null objects"},
                    OpCase{"\"a\" / 1", "/ operator is not valid for strings"},
                    OpCase{"1 % \"a\"", "% operator is not valid for strings"},
                    OpCase{"\"a\" ~/ 1", "~/ operator is not valid for strings"},
                    OpCase{"\"a\" ~% 1", "~% operator is not valid for strings"},
                    OpCase{"\"a\" < \"b\"", "< operator is not valid for strings"},
                    OpCase{"1 >= \"b\"", ">= operator is not valid for strings"},
                    OpCase{"\"a\" & 1", "& operator is not valid for strings"},
                    OpCase{"1 ^ \"a\"", "^ operator is not valid for strings"},
                    OpCase{"\"a\" >> 1", ">> operator is invalid for strings"},
                    OpCase{"\"a\" >>> 1", ">>> operator is invalid for strings"},
                    OpCase{"{} - 1", "Scope does not contain overload for - operator"},
                    OpCase{"{} * 1", "Scope does not contain overload for * operator"},
                    OpCase{"{} ~% 1", "Scope does not contain overload for ~% operator"},
                    OpCase{"{} | 1", "Scope does not contain overload for | operator"},
                    OpCase{"{} >>> 1", "Scope does not contain overload for >>> operator"},
                    OpCase{"{} <= 1", "Scope does not contain overload for <= operator"},
                    OpCase{"{} == 1", "Scope does not contain overload for == operator"},
                    OpCase{"{} != 1", "Scope does not contain overload for != operator"},
                    OpCase{"!{}", "Scope does not contain overload for ! operator"},
                    OpCase{"~{}", "Scope does not contain overload for ~ (bitwise not) operator"},
                    OpCase{"-{}", "Scope does not contain overload for - (negate) operator"},
                    OpCase{"++{}", "Scope does not contain overload for ++ (pre-increment) operator"},
                    OpCase{"{}--", "Scope does not contain overload for -- (post-decrement) operator"},
                    OpCase{"~\"a\"", "~ operator is not valid for strings"},
                    // A scope on the right is only a number (0) to the operator.
                    OpCase{"1 + {}", "1.0"}, OpCase{"\"a\" + {}", "'a'"},
                    OpCase{"\"ab\" * {}", "* operator is not valid for strings"},
                    OpCase{"{} * \"ab\"", "Scope does not contain overload for * operator"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// The remainder keeps the sign of the dividend, a zero one included.
INSTANTIATE_TEST_SUITE_P(Remainders, Operators,
                         testing::Values(OpCase{"7 % 3", "1.0"}, OpCase{"-7 % 3", "-1.0"}, OpCase{"7 % -3", "1.0"},
                                         OpCase{"-4 % 2", "-0.0"}, OpCase{"4 % -2", "0.0"}, OpCase{"5.5 % 2", "1.5"},
                                         OpCase{"-5.5 % 2", "-1.5"}, OpCase{"7 % 0.5", "0.0"},
                                         OpCase{"1 % 0.3", "0.099999964237213135"}, OpCase{"16777216 % 3", "1.0"},
                                         OpCase{"33554432 % 3", "2.0"}, OpCase{"100000000000 % 7", "1.0"},
                                         OpCase{"(\"nan\" as \"number\") % 2", "nan.0"},
                                         OpCase{"1 % (\"inf\" as \"number\")", "1.0"}),
                         vt_test::IndexedNameOf(&OpCase::expression));

// Operands of different kinds are never identical, so "1.0" === 1 is false although == holds for
// the same pair, and null differs from 0. Not-a-number keeps the usual float rules: it is unequal
// to itself under both == and ===, and ordering it against a number gives 0.0 in either direction.
INSTANTIATE_TEST_SUITE_P(Identity, Operators,
                         testing::Values(OpCase{"\"a\" === \"a\"", "1.0"}, OpCase{"\"a\" !== \"b\"", "1.0"},
                                         OpCase{"\"1.0\" === 1", "0.0"}, OpCase{"null === 0", "0.0"},
                                         OpCase{"0 !== null", "1.0"}, OpCase{"null !== 0", "1.0"},
                                         OpCase{"{} !== {}", "!== not implemented for scopes yet"},
                                         OpCase{"typeof === typeof", "no-value"}, OpCase{"func() {} !== 1", "1.0"},
                                         OpCase{"(\"nan\" as \"number\") == (\"nan\" as \"number\")", "0.0"},
                                         OpCase{"(\"nan\" as \"number\") != (\"nan\" as \"number\")", "1.0"},
                                         OpCase{"(\"nan\" as \"number\") === (\"nan\" as \"number\")", "0.0"},
                                         OpCase{"(\"nan\" as \"number\") !== (\"nan\" as \"number\")", "1.0"},
                                         OpCase{"(\"nan\" as \"number\") < 1", "0.0"},
                                         OpCase{"(\"nan\" as \"number\") >= 1", "0.0"}, OpCase{"\"a\" == \"a\"", "1.0"},
                                         OpCase{"1 != \"1\"", "1.0"}, OpCase{"\"2.0\" != 2", "0.0"}),
                         vt_test::IndexedNameOf(&OpCase::expression));

// Reading text as an int stops at the "e", so "1e+3" gives 1, while reading it as a float takes
// the exponent and gives 1000. One sign is accepted and a second one makes the result 0. "-0x1p4"
// is hexadecimal 1 times 2 to the 4th, negated: -16. Too large becomes infinity, shown as "inf.0",
// and too small becomes 0. Type names are case-sensitive, so "Int" is unknown. An array gives no
// value even for an unknown type name, where a number reports an error.
INSTANTIATE_TEST_SUITE_P(
    MoreCasts, Operators,
    testing::Values(
        OpCase{"\"abc\" as \"null\"", "null"}, OpCase{"\"7\" as \"str\"", "'7'"}, OpCase{"\"1e+3\" as \"int\"", "1.0"},
        OpCase{"\"1e+3\" as \"float\"", "1000.0"}, OpCase{"\"  -12\" as \"integer\"", "-12.0"},
        OpCase{"\"+5\" as \"integer\"", "5.0"}, OpCase{"\"\" as \"int\"", "0.0"}, OpCase{"\"-\" as \"number\"", "0.0"},
        OpCase{"\"--5\" as \"float\"", "0.0"}, OpCase{"\"+-5\" as \"number\"", "0.0"},
        OpCase{"\"0x-1\" as \"float\"", "0.0"}, OpCase{"\"--5\" as \"int\"", "0.0"},
        OpCase{"\".5\" as \"number\"", "0.5"}, OpCase{"\"5.\" as \"number\"", "5.0"},
        OpCase{"\"1e999\" as \"number\"", "inf.0"}, OpCase{"\"-1e999\" as \"number\"", "-inf.0"},
        OpCase{"\"1e-999\" as \"number\"", "0.0"}, OpCase{"\"0x\" as \"number\"", "0.0"},
        OpCase{"\"-0x1p4\" as \"number\"", "-16.0"}, OpCase{"\"Infinity\" as \"number\"", "inf.0"},
        OpCase{"\"nan\" as \"bool\"", "0.0"}, OpCase{"\"0.5\" as \"boolean\"", "1.0"},
        OpCase{"2.5 as \"float\"", "2.5"}, OpCase{"null as \"float\"", "0.0"}, OpCase{"null as \"bool\"", "0.0"},
        OpCase{"null as \"nil\"", "null"}, OpCase{"\"x\" as \"string\"", "'x'"},
        OpCase{"func() {} as \"int\"", "no-value"}, OpCase{"{} as \"string\"", "no-value"},
        OpCase{"typeof as \"str\"", "no-value"}, OpCase{"1 as 2", "Type to cast to must be in string form"},
        OpCase{"[1] as \"unknown\"", "no-value"}, OpCase{"1 as \"Int\"", "Cannot cast to type 'Int', type is unknown"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// Nested number expressions, with names bound to numbers among them.
INSTANTIATE_TEST_SUITE_P(
    Nested, Operators,
    testing::Values(OpCase{"1 + (2 / (1 - 1))", "Division by 0 error"}, OpCase{"-(3 % 2) * 2", "-2.0"},
                    OpCase{"(1 < 2) == 1", "1.0"}, OpCase{"(1 < 2) != (2 < 1)", "1.0"},
                    OpCase{"((7 ~/ 2) << 2) | 1", "13.0"}, OpCase{"1 - -(-(2))", "-1.0"},
                    OpCase{"func() { var a = 3; var b = 4; return (a * a + b * b) % 7 - a / b; }()", "3.25"},
                    OpCase{"func() { var a = 0; return 1 + (2 ~% a); }()", "Division by 0 error"},
                    OpCase{"func() { var a = 1; return (a + 1) * (a = 5); }()", "10.0"},
                    OpCase{"func() { var a = 1; return (a + 1) + a++; }()", "3.0"},
                    OpCase{"func() { var a = \"s\"; return (1 + 2) + a; }()", "'3.0s'"},
                    OpCase{"func() { return (1 + 2) * missing; }()", "* operator cannot be used on null objects"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// Array elements read through a bound name as operands; reads the fast way
// cannot take report their errors as usual.
INSTANTIATE_TEST_SUITE_P(
    Elements, Operators,
    testing::Values(
        OpCase{"func() { var a = [1, 2, 3]; var i = 1; return a[i] + a[i + 1]; }()", "5.0"},
        OpCase{"func() { var a = [1, 2]; return a[1.9] * 10; }()", "20.0"},
        OpCase{"func() { var a = [1, 0]; return a[a[0]] + 7; }()", "7.0"},
        OpCase{"func() { var a = [5, 6]; return a[0] < a[1]; }()", "1.0"},
        OpCase{"func() { var a = [1, 2]; return a[2] + 1; }()", "Array out of index error, size(2), index(2)"},
        OpCase{"func() { var a = [1, 2]; return 1 - a[-1]; }()", "Array out of index error, size(2), index(-1)"},
        OpCase{"func() { var a = [1, 2]; var k = \"0\"; return a[k] + 1; }()", "Array cannot be accessed with strings"},
        OpCase{"func() { var a = [\"x\", 2]; return a[0] + a[1]; }()", "'x2.0'"},
        OpCase{"func() { var o = { var x = 4 }; return o[\"x\"] + 1; }()", "5.0"},
        OpCase{"func() { var a = [1]; a[0]++; return a[0] + 0; }()", "2.0"}),
    vt_test::IndexedNameOf(&OpCase::expression));

// Assigning a number operation to a name: a value another name shares is
// never changed through the assignment.
INSTANTIATE_TEST_SUITE_P(
    Accumulation, Operators,
    testing::Values(OpCase{"func() { var s = 0; for (var i = 0; i < 4; i++) { s = s + i * 2; } return s; }()", "12.0"},
                    OpCase{"func() { var s = 1; var t = &s; s = s + 1; return [s, t]; }()", "[2.0, 1.0]"},
                    OpCase{"func() { var s = 1; var a = [&s]; s = s * 5; return a[0] + s; }()", "6.0"},
                    OpCase{"func() { var s = \"a\"; s = 1 + 2; return s; }()", "3.0"},
                    OpCase{"func() { var s = 1; s = s / 0; return s; }()", "Division by 0 error"},
                    OpCase{"func() { var s = 1; s = -s; s = s - 1; return s; }()", "-2.0"}),
    vt_test::IndexedNameOf(&OpCase::expression));

TEST(Operators, IncrementsChangeTheObjectInPlace) {
    // 16777216 is 2 to the 24th, the point from which a 32-bit float can no longer hold every
    // integer, so adding 1 rounds back to the same number.
    auto r = script_test::RunScript("x = 16777216; var y = x++; var a = 1; var b = a; var c = ++b; var d = b--;");
    ASSERT_TRUE(r.ok) << r.error;
    // The postfix result is one less than the stepped value, not a saved copy of the old one:
    // 16777216 + 1 stays 16777216, and taking 1 away gives 16777215. For numbers a float can step
    // exactly, the two ways agree.
    EXPECT_EQ(r.Text("y"), "16777215.0");  // the float cannot hold 16777217
    EXPECT_EQ(r.Text("x"), "16777216.0");
    EXPECT_EQ(r.Text("c"), "2.0");
    // b was 2 when b-- ran, and the postfix form hands out the value from before the step.
    EXPECT_EQ(r.Text("d"), "2.0");
    // `var b = a` gave b an object of its own, so stepping b twice leaves a at 1. A name bound
    // with & would share the object instead.
    EXPECT_EQ(r.Text("a"), "1.0");
    // The left operand is x's own object, which the right one increments.
    auto o = script_test::RunScript("var x = 1; var s = x + x++;");
    ASSERT_TRUE(o.ok) << o.error;
    // x++ raises the shared object to 2 and hands out 1, and the left operand is read only
    // afterwards: 2 + 1 = 3. Copying the left operand's number before evaluating the right one
    // would give 2.
    EXPECT_EQ(o.Text("s"), "3.0");
    // Rebinding the name on the right leaves the left operand's object alone.
    auto p = script_test::RunScript("var x = 1; var s = x + (x = 5);");
    ASSERT_TRUE(p.ok) << p.error;
    // 1 + 5. The assignment binds x to another object; had it written 5 into the old one, the left
    // operand would have changed too and the sum would be 10.
    EXPECT_EQ(p.Text("s"), "6.0");
}

// A script object overloads an operator through a member function whose name ends in $. The
// evaluator calls it with the operands and takes its result as the value of the expression.
TEST(Operators, ScopeOverloadsAreLookedUpInTheObjectItself) {
    EXPECT_EQ(Eval("{ var add$ = func(a, b) { return 42; } } + 1"), "42.0");
    // An overload is still an ordinary member and can be called by name. The argument only fills
    // the parameter a, which this function does not use.
    EXPECT_EQ(Eval("{ var neg$ = func(a) { return 7; } }.neg$(0)"), "7.0");
    EXPECT_EQ(Eval("-{ var neg$ = func(a) { return 7; } }"), "7.0");
    // The second parameter is the right operand, so 4 * 2 gives 8. The 8.0 also shows that the
    // result of eq$ is passed on as it is and not reduced to 0 or 1.
    EXPECT_EQ(Eval("{ var eq$ = func(a, b) { return b * 2; } } == 4"), "8.0");
    EXPECT_EQ(Eval("{} + 1"), RE + "Scope does not contain overload for + operator");
    // add$ is bound at the top of the script, where an ordinary name lookup starting from o's
    // surroundings would find it. Operators look in the object alone, so o + 1 must fail and not
    // become 1.
    auto r = script_test::RunScript("var add$ = func(a, b) { return 1; }; var o = {}; var x = o + 1;");
    EXPECT_EQ(r.error, RE + "Scope does not contain overload for + operator");
    // The message tells the postfix form from the prefix one, which reports pre-increment in the
    // ErrorTexts table.
    EXPECT_EQ(Eval("{}++"), RE + "Scope does not contain overload for ++ (post-increment) operator");
}

// A host object that offers + and nothing else.
class Adder : public c_Object, public virtual c_IVMObjectInterface, public c_IVMOverloadPlus {
public:
    // Member reads and calls give no value and writes are dropped, as the tests use this object
    // only as an operand.
    Ref<c_VMValue> p_VMGet(c_VMScope*, const std::string&) override { return nullptr; }
    Ref<c_VMValue> p_VMCall(c_VMScope*, const std::string&, const c_VMArgs&) override { return nullptr; }
    void p_VMSet(c_VMScope*, const std::string&, const Ref<c_VMValue>&) override {}
    // Only the right operand arrives as an argument, since the left one is this object.
    Ref<c_VMValue> p_Operate(c_VMScope*, const Ref<c_VMValue>& right) override {
        // The 100 marks the result as coming from this method: h + 1 gives 101. The right operand
        // is read directly, so there has to be one.
        return c_VMValue::m_CreateFloat(100 + right->m_number);
    }
};

TEST(Operators, HostObjectsUseTheirOperatorInterfaces) {
    Ref<c_VM> vm = c_VM::m_new();
    // Loading does not run the script yet, which leaves room to bind h before the first line reads
    // it.
    Ref<c_VMScope> s = vm->p_LoadScript("var a = h + 1;", nullptr, "");
    s->p_Register2("h", c_VMValue::m_CreateObject(bb_New<Adder>()));
    std::string error;
    ASSERT_TRUE(s->p_ExecUntrusted(c_VMLimits(), nullptr, &error)) << error;
    EXPECT_EQ(script_test::Describe(s->p_GetVariable("a")), "101.0");
    // A second script gets its own scope, so h has to be registered again: the first registration
    // was made on s.
    Ref<c_VMScope> t = vm->p_LoadScript("var b = h - 1;", nullptr, "");
    t->p_Register2("h", c_VMValue::m_CreateObject(bb_New<Adder>()));
    // Adder implements the interface for + only, so the subtraction ends the run with an error.
    // The failure is expected here, and the message is read back through the same string as
    // before.
    EXPECT_FALSE(t->p_ExecUntrusted(c_VMLimits(), nullptr, &error));
    // Host objects report a missing operator in different words from script scopes, which say
    // "Scope does not contain overload for".
    EXPECT_EQ(error, RE + "No - (minus) operator overload found for lefthand input object");
}

}  // namespace

namespace {

// Each operator has its own operation on the scope; called on a node of its
// kind it gives what evaluating the node gives.
struct NamedOperation {
    // A std::function takes both pointers to member functions, called with the scope as their
    // object, and the lambdas that wrap p_Eq and p_Identical to pass the node alone.
    std::function<Ref<c_VMValue>(c_VMScope&, c_ParserNode*)> operation;
    // Its outermost operator must be the one the operation handles. The pairing is made by hand in
    // the table, as the evaluator does not choose the method here.
    std::string expression;
    // Described in the same way as in the tables above, with x being 5 beforehand.
    std::string result;
};

TEST(Operators, EachOperatorHasItsNamedOperation) {
    // Some results need working out from x = 5: -5 has its top four bits set, so >>> 28 gives 15;
    // 5 is odd, so ! gives 0.0; and the postfix rows give 5.0, the value before the step, while
    // the prefix rows give 6.0 and 4.0.
    const std::vector<NamedOperation> cases = {
        {&c_VMScope::p_Add24, "x + 2", "7.0"},
        {&c_VMScope::p_Subtract5, "x - 2", "3.0"},
        {&c_VMScope::p_Mult, "x * 2", "10.0"},
        {&c_VMScope::p_Div, "x / 2", "2.5"},
        {&c_VMScope::p_Modulo, "x % 2", "1.0"},
        {&c_VMScope::p_IntDiv, "x ~/ 2", "2.0"},
        {&c_VMScope::p_IntModulo, "x ~% 3", "2.0"},
        {&c_VMScope::p_LessThan, "x < 2", "0.0"},
        {&c_VMScope::p_GreaterThan, "x > 2", "1.0"},
        {&c_VMScope::p_LessThanEq, "x <= 5", "1.0"},
        {&c_VMScope::p_GreaterThanEq, "x >= 6", "0.0"},
        {[](c_VMScope& s, c_ParserNode* n) { return s.p_Eq(n); }, "x == \"5.0\"", "1.0"},
        {&c_VMScope::p_NotEq, "x != 5", "0.0"},
        {[](c_VMScope& s, c_ParserNode* n) { return s.p_Identical(n); }, "x === 5", "1.0"},
        {&c_VMScope::p_NotIdentical, "x !== \"5\"", "1.0"},
        {&c_VMScope::p_BitwiseAnd, "x & 3", "1.0"},
        {&c_VMScope::p_BitwiseOr, "x | 2", "7.0"},
        {&c_VMScope::p_BitwiseXor, "x ^ 1", "4.0"},
        {&c_VMScope::p_ArithmeticShiftLeft, "x << 1", "10.0"},
        {&c_VMScope::p_ArithmeticShiftRight, "x >> 1", "2.0"},
        {&c_VMScope::p_LogicalShiftRight, "-x >>> 28", "15.0"},
        {&c_VMScope::p_Negate, "-x", "-5.0"},
        {&c_VMScope::p_BoolNot, "!x", "0.0"},
        {&c_VMScope::p_BitwiseNot, "~x", "-6.0"},
        {&c_VMScope::p_BoolAnd, "x && 1", "1.0"},
        {&c_VMScope::p_BoolOr, "0 || x", "1.0"},
        {&c_VMScope::p_PreIncrement, "++x", "6.0"},
        {&c_VMScope::p_PreDecrement, "--x", "4.0"},
        {&c_VMScope::p_PostIncrement, "x++", "5.0"},
        {&c_VMScope::p_PostDecrement, "x--", "5.0"},
        {&c_VMScope::p_TypeCast, "x as \"string\"", "'5.0'"},
    };
    for (const NamedOperation& c : cases) {
        // A fresh machine and scope for each row, because the increment and decrement rows change
        // x. With a shared scope the later rows would no longer start from 5.
        Ref<c_VM> vm = c_VM::m_new();
        Ref<c_VMScope> scope = vm->p_LoadScript("x = 5;\n", nullptr, "");
        // Runs the assignment so that x is bound in this scope. Without it the operations would
        // find no 5 to work on.
        scope->p_Exec();
        // The expression is parsed apart from the script, since the operation takes a node and not
        // text. The scope never runs this source as a program.
        Ref<c_Parser2> parser = c_Parser2::m_new(c.expression + ";\n");
        Ref<c_ParserNode> root = parser->p_Parse();
        // A failed assertion here or on the next line leaves the whole test, so the remaining rows
        // are not tried. A wrong result further down is only recorded and the loop goes on.
        ASSERT_EQ(parser->m_errorCount, 0) << c.expression;
        ASSERT_TRUE(root->m_first) << c.expression;
        // The expression is the only statement, so the root's first child is the operator node
        // itself. The operation borrows it as a bare pointer, and root keeps it alive during the
        // call.
        EXPECT_EQ(script_test::Describe(c.operation(*scope, root->m_first.get())), c.result) << c.expression;
    }
}

}  // namespace
