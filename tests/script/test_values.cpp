/*
 * Pins down how script values behave: how numbers turn into text and integers, when two names
 * share one value object, and what the array members do. The bb_zuzev functions and c_VMValue are
 * called directly where C++ can reach the rule. The other tests run a script and read its
 * variables as text, where strings are quoted and numbers show a decimal part. Sharing is tested
 * by changing a value through one holder and reading it through another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::ErrorOf;
using script_test::Eval;
using script_test::RunScript;

TEST(Values, NumberText) {
    struct Case {
        float value;
        const char* text;
    };
    // The texts are those of the float widened to double with up to 17 significant digits, so 0.1f
    // shows the error of its float form. A text without a decimal point gets .0 added, which is
    // how inf.0 and nan.0 come about.
    const Case cases[] = {
        {3.0f, "3.0"},
        {1.5f, "1.5"},
        {0.1f, "0.10000000149011612"},
        {1e20f, "1.0000000200408773e+20"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::infinity(), "inf.0"},
        {-std::numeric_limits<float>::infinity(), "-inf.0"},
        {std::numeric_limits<float>::quiet_NaN(), "nan.0"},
        {-2147483648.0f, "-2147483648.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(bb_zuzev_NumberText(c.value), c.text) << c.text;
}

TEST(Values, IntegerPartTruncatesAndMapsTheUnrepresentable) {
    struct Case {
        float value;
        int32_t part;
    };
    // A plain C++ cast of a float that does not fit an int32_t is undefined, so those inputs need
    // a result of their own, INT32_MIN. 2147483520 is the largest float below 2 to the power 31
    // and still converts exactly; the next float up, 2147483648, does not fit.
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-2147483648.0f, INT32_MIN},
        {2147483648.0f, INT32_MIN},
        {1e30f, INT32_MIN},
        {-1e30f, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MIN},
        {2147483520.0f, 2147483520},
    };
    for (const Case& c : cases) EXPECT_EQ(bb_zuzev_IntPart(c.value), c.part) << c.value;
}

TEST(Values, ConcatenationUsesNumberText) {
    EXPECT_EQ(Eval("1 + \"\""), "'1.0'");
    EXPECT_EQ(Eval("\"\" + 0.1"), "'0.10000000149011612'");
    // The literal is stored as a float, so the text shows the nearest float to 1e+20 and not the
    // digits that were written.
    EXPECT_EQ(Eval("\"\" + 1e+20"), "'1.0000000200408773e+20'");
}

TEST(Values, VarSharesTheObjectAndAssignmentCopies) {
    // The two halves contrast: var b = a binds b to the same object, which b++ changes in place,
    // while d = 5 gives d another number object.
    auto r = RunScript("var a = 1; var b = a; b++; var c = 1; var d = c; d = 5;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("a"), "2.0");  // b is a's own object
    EXPECT_EQ(r.Text("b"), "2.0");
    EXPECT_EQ(r.Text("c"), "1.0");  // rebinding d leaves c alone
    EXPECT_EQ(r.Text("d"), "5.0");
}

TEST(Values, AssigningANonNumberChangesTheSharedObjectInPlace) {
    // Here a plain assignment reaches the other holder, unlike d = 5 in the test above. The array
    // held has a's own object as its element, and storing a non-number rewrites that object.
    auto r = RunScript("var a = [1]; var held = [a]; a = [2, 3]; var x = held[0];");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("a"), "[2.0, 3.0]");
    EXPECT_EQ(r.Text("x"), "[2.0, 3.0]");
}

TEST(Values, ArrayLiteralHoldsTheVariablesOwnObjects) {
    // The literal does not copy x, so counting up the element counts up the variable.
    auto r = RunScript("x = 1; var a = [x]; a[0]++;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("x"), "2.0");
}

TEST(Values, AssignmentClonesSoTwoNamesDiffer) {
    // The value of the inner assignment is copied for x. If both names shared it, x++ would make y
    // 4 as well.
    auto r = RunScript("x = y = 3; x++;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("x"), "4.0");
    EXPECT_EQ(r.Text("y"), "3.0");
}

// The result is the text of r, or the full error message for a script that is meant to fail.
struct ArrayCase {
    const char* script;  // leaves its answer in r
    const char* result;
};

// Printed in failure messages and test listings.
inline void PrintTo(const ArrayCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.script) << ", " << ::testing::PrintToString(c.result);
}

class ArrayMembers : public testing::TestWithParam<ArrayCase> {};

TEST_P(ArrayMembers, Behave) {
    auto r = RunScript(GetParam().script);
    // One comparison serves both kinds of case. A script that fails unexpectedly shows its error
    // in place of the value.
    EXPECT_EQ(r.ok ? r.Text("r") : r.error, GetParam().result) << GetParam().script;
}

// New slots are filled with null, and a length is cut to its integer part, so 2.9 keeps two
// elements. top hands out the element itself, so t++ changes the array. Inserting at the length
// appends, while an index past it fails. pop and top on an empty array report index -1, the length
// minus one. NaN and 1e+30 both become -2147483648 as integers and are refused as negative, while
// 1e+9 fits an integer and meets the length limit instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayMembers,
    testing::Values(ArrayCase{"var a = [1, 2]; var r = a.length;", "2.0"},
                    ArrayCase{"var a = [1, 2]; a.length = 4; var r = a;", "[1.0, 2.0, null, null]"},
                    ArrayCase{"var a = [1, 2]; a.length = 4; var r = a[2] === a[3]; a[2] = 7; r = a;",
                              "[1.0, 2.0, 7.0, null]"},
                    ArrayCase{"var a = [1, 2]; a.length = 4; a.length = 1; var r = a;", "[1.0]"},
                    ArrayCase{"var a = [1, 2, 3]; a.length = 2.9; var r = a;", "[1.0, 2.0]"},
                    ArrayCase{"var a = [1, 2]; a.length++; var r = a;", "[1.0, 2.0, null]"},
                    ArrayCase{"var a = [1]; var p = a.pop(); var r = [p, a.length];", "[1.0, 0.0]"},
                    ArrayCase{"var x = 5; var a = [1]; a.push(x); a[1]++; var r = x;", "6.0"},
                    ArrayCase{"var a = [1, 2]; a.insert(0, 9); var r = a;", "[9.0, 1.0, 2.0]"},
                    ArrayCase{"var a = [1, 2]; a.insert(2, 9); var r = a;", "[1.0, 2.0, 9.0]"},
                    ArrayCase{"var a = [1, 2]; a.remove(0); var r = a;", "[2.0]"},
                    ArrayCase{"var a = [1, 2]; a.clear(); var r = [a.isEmpty(), a.length];", "[1.0, 0.0]"},
                    ArrayCase{"var a = [3, 4]; var t = a.top; t++; var r = a;", "[3.0, 5.0]"},
                    ArrayCase{"var a = [1]; var r = a.nothing;", "no-value"},
                    ArrayCase{"var a = [1]; var r = a.nothing();", "no-value"},
                    // contains compares values: numbers by number, texts by text,
                    // everything else by identity.
                    ArrayCase{"var r = [[1, 2].contains(1), [].contains(1), [1, 2].contains(3)];", "[1.0, 0.0, 0.0]"},
                    ArrayCase{"var r = [[\"a\", \"b\"].contains(\"b\"), [\"1.0\"].contains(1)];", "[1.0, 0.0]"},
                    ArrayCase{"var o = {}; var r = [[o].contains(o), [{}].contains({})];", "[1.0, 0.0]"},
                    // Bounds the members check instead of reading past the end.
                    ArrayCase{"var a = []; var r = a.pop();",
                              "ZuzeV Q.Edition Runtime Error: Array out of index error, size(0), index(-1)"},
                    ArrayCase{"var a = []; var r = a.top;",
                              "ZuzeV Q.Edition Runtime Error: Array out of index error, size(0), index(-1)"},
                    ArrayCase{"var a = [1]; a.insert(3, 0); var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array out of index error, size(1), index(3)"},
                    ArrayCase{"var a = [1]; a.insert(-1, 0); var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array out of index error, size(1), index(-1)"},
                    ArrayCase{"var a = [1]; a.remove(1); var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array out of index error, size(1), index(1)"},
                    ArrayCase{"var a = [1]; a.push(); var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array method push needs 1 argument(s), got 0"},
                    ArrayCase{"var a = [1]; a.length = -1; var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array length cannot be negative, length(-1)"},
                    ArrayCase{"var a = [1]; a.length = \"nan\" as \"number\"; var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array length cannot be negative, length(-2147483648)"},
                    ArrayCase{"var a = [1]; a.length = 1e+30; var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array length cannot be negative, length(-2147483648)"},
                    ArrayCase{"var a = [1]; a.length = 1e+9; var r = a;",
                              "ZuzeV Q.Edition Runtime Error: Array too long, size(1000000000), limit(65536)"}),
    vt_test::IndexedNameOf(&ArrayCase::script));

TEST(Values, CloneIsShallowAndNullifyKeepsTheNumber) {
    // The clone shares the array object, so a change to an element list would show in both. The
    // m_byRef mark is not carried over.
    auto v = c_VMValue::m_CreateArray({c_VMValue::m_CreateFloat(1)});
    v->m_byRef = true;
    auto copy = v->p_Clone();
    EXPECT_EQ(copy->m_object, v->m_object);
    EXPECT_FALSE(copy->m_byRef);
    auto n = c_VMValue::m_CreateFloat(4.0f);
    // Nullify changes the kind to -1 and leaves the number alone. The delete test below sees the
    // same effect from a script.
    n->p_Nullify();
    EXPECT_EQ(n->m_kind, -1);
    EXPECT_EQ(n->m_number, 4.0f);
    EXPECT_EQ(bb_zuzev_TypeName(n->m_kind), "undefined");
}

TEST(Values, DeleteIsSeenByEveryHolder) {
    // delete removes the name x and also marks the value object, which the array still holds. Its
    // type is then undefined, but its number is still 4, so adding 1 gives 5.
    auto r = RunScript("var x = 4; var a = [x]; delete x; var t = typeof(a[0]); var n = a[0] + 1;");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.Text("t"), "'undefined'");
    EXPECT_EQ(r.Text("n"), "5.0");  // a deleted value keeps its number
    EXPECT_EQ(r.Var("x"), nullptr);
}

TEST(Values, KindAndTypeNames) {
    // Both lists are indexed by the numeric kind, so their order has to follow the kind values.
    // The first holds the names for messages, the second what typeof returns, which has one more
    // entry.
    const char* messages[] = {"Float", "String", "Func", "Delegate", "Object", "Scope", "Special", "Null", "Array"};
    const char* types[] = {"number", "string",  "func", "internal func", "internal object",
                           "scope",  "special", "null", "array",         "object"};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(bb_zuzev_KindText(k), messages[k]);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(bb_zuzev_TypeName(k), types[k]);
    EXPECT_EQ(bb_zuzev_KindText(-1), "Undefined");
    EXPECT_EQ(bb_zuzev_TypeName(-1), "undefined");
}

}  // namespace
