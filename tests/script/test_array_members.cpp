// Members of arrays and indexes reached without the general machinery: a
// member is found by its name's hash, push of one new number keeps it in its
// slot without a value object, and an index that is a new number is used
// without one. What scripts see, the errors and the step budget stay what
// the general way gives.
#include <gtest/gtest.h>

#include <string>

#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

using script_test::Describe;
using script_test::RunScript;

const std::string kRE = "ZuzeV Q.Edition Runtime Error: ";

// ---- member names ----

struct NameCase {
    std::string name;
    int32_t member;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ArrayMemberNames : public testing::TestWithParam<NameCase> {};

// The hashes the member table holds are those of the names scripts write.
TEST_P(ArrayMemberNames, AreFoundByTheirHash) {
    const NameCase& c = GetParam();
    EXPECT_EQ(c_VMValueStack::m_MemberOf(bb_zuzev_NameHash(c.name), c.name), c.member);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ArrayMemberNames,
    testing::Values(NameCase{"push", c_VMValueStack::m_Push}, NameCase{"length", c_VMValueStack::m_Length},
                    NameCase{"top", c_VMValueStack::m_Top}, NameCase{"pop", c_VMValueStack::m_Pop},
                    NameCase{"contains", c_VMValueStack::m_Contains}, NameCase{"insert", c_VMValueStack::m_Insert},
                    NameCase{"remove", c_VMValueStack::m_Remove}, NameCase{"clear", c_VMValueStack::m_Clear},
                    NameCase{"isEmpty", c_VMValueStack::m_IsEmpty},
                    // Near misses: case, length, a prefix, nothing.
                    NameCase{"Push", c_VMValueStack::m_NoMember}, NameCase{"lengths", c_VMValueStack::m_NoMember},
                    NameCase{"pus", c_VMValueStack::m_NoMember}, NameCase{"isempty", c_VMValueStack::m_NoMember},
                    NameCase{"", c_VMValueStack::m_NoMember}),
    [](const testing::TestParamInfo<NameCase>& info) { return vt_test::IndexedCaseName(info.param.name, info.index); });

// A host calling an array by name reaches the same members.
TEST(ArrayMembersByName, HostCallsAndReadsByName) {
    auto r = RunScript("var a = [4];");
    ASSERT_TRUE(r.ok) << r.error;
    Ref<c_VMValue> a = r.Var("a");
    ASSERT_TRUE(a && a->p_Array());
    c_VMValueStack* stack = a->p_Array();
    EXPECT_EQ(stack->p_VMCall(nullptr, "push", {c_VMValue::m_CreateFloat(5.0f)}), nullptr);
    EXPECT_EQ(Describe(stack->p_VMGet(nullptr, "length")), "2.0");
    EXPECT_EQ(Describe(stack->p_VMGet(nullptr, "top")), "5.0");
    EXPECT_EQ(stack->p_VMGet(nullptr, "push"), nullptr);
    EXPECT_EQ(stack->p_VMCall(nullptr, "length", {}), nullptr);
    stack->p_VMSet(nullptr, "length", c_VMValue::m_CreateFloat(1.0f));
    EXPECT_EQ(Describe(a), "[4.0]");
}

// ---- what scripts see ----

struct SeenCase {
    const char* name;
    const char* source;    // leaves its answer in "r"
    const char* expected;  // r described, or the error line
};

void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

class ArrayMembersSeen : public testing::TestWithParam<SeenCase> {};

TEST_P(ArrayMembersSeen, AsTheGeneralWayGives) {
    const SeenCase& c = GetParam();
    auto r = RunScript(c.source);
    EXPECT_EQ(r.ok ? r.Text("r") : r.error, c.expected) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayMembersSeen,
    testing::Values(
        SeenCase{"pushed_literal_and_results",
                 "var k = 2; var a = []; a.push(7); a.push(k * 3); a.push(k < 3); var r = a;", "[7.0, 6.0, 1.0]"},
        // The pushed number is the array's own: stepping it leaves k alone.
        SeenCase{"pushed_result_stepped", "var k = 2; var a = []; a.push(k + 0); a[0]++; var r = [a[0], k];",
                 "[3.0, 2.0]"},
        SeenCase{"pushed_text_joined", "var k = \"s\"; var a = []; a.push(k + 1); var r = a;", "['s1.0']"},
        SeenCase{"pushed_division_by_zero", "var k = 0; var a = []; a.push(1 / k); var r = a;",
                 "ZuzeV Q.Edition Runtime Error: Division by 0 error"},
        // The argument gives the value the array was reached through another
        // array, dropping the one the call was made on while it runs.
        SeenCase{"argument_rebinds_the_only_holder", "var a = [1]; a.push(func() { a = [7]; return 2; }()); var r = a;",
                 "[7.0]"},
        SeenCase{"argument_empties_the_array", "var a = [1, 2]; a.push(func() { a.clear(); return 3; }()); var r = a;",
                 "[3.0]"},
        // Every argument is evaluated; push takes the first.
        SeenCase{"push_with_two_arguments", "var n = 0; var a = []; a.push(1, func() { n = 9; }()); var r = [a, n];",
                 "[[1.0], 9.0]"},
        SeenCase{"unknown_method_evaluates_its_arguments",
                 "var n = 0; var a = []; var x = a.nothing(func() { n = 3; }()); var r = [typeof(x), n];",
                 "['null', 3.0]"},
        SeenCase{"member_read_as_a_method", "var a = [1]; var r = typeof(a.length());", "'undefined'"},
        SeenCase{"method_read_as_a_member", "var a = [1]; var r = typeof(a.push);", "'undefined'"},
        SeenCase{"length_read_then_stepped", "var a = [1]; var n = a.length; n++; var r = a;", "[1.0, null]"},
        SeenCase{"array_literal_member", "var r = [1, 2, 3].length;", "3.0"},
        // Indexes that are new numbers.
        SeenCase{"index_computed", "var k = 1; var a = [10, 20, 30]; var r = [a[k + 1], a[2 - k], a[k * 0.5]];",
                 "[30.0, 20.0, 10.0]"},
        SeenCase{"index_computed_out_of_range", "var k = 1; var a = [10, 20]; var r = a[k + 1];",
                 "ZuzeV Q.Edition Runtime Error: Array out of index error, size(2), index(2)"},
        SeenCase{"index_division_by_zero", "var k = 0; var a = [10]; var r = a[1 / k];",
                 "ZuzeV Q.Edition Runtime Error: Division by 0 error"},
        SeenCase{"index_of_text_name", "var k = \"0\"; var a = [10]; var r = a[k + 1];",
                 "ZuzeV Q.Edition Runtime Error: Array cannot be accessed with strings"},
        SeenCase{"element_stored_at_computed_index", "var k = 1; var a = [10, 20]; a[k - 1] = 5; var r = a;",
                 "[5.0, 20.0]"},
        SeenCase{"key_computed", "var k = 1; var o = {}; o[k + 1] = 5; o[k + 0.5] = 6; var r = [o[\"2\"], o[\"1\"]];",
                 "[5.0, 6.0]"},
        SeenCase{"key_joined_from_text", "var k = \"s\"; var o = {}; o[k + 1] = 5; var r = o[\"s1.0\"];", "5.0"}),
    [](const testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

// ---- the step budget ----

struct BudgetCase {
    const char* name;
    const char* loop;   // with its argument or index read without a value object; counts passes in n
    const char* named;  // the same loop with the name k there instead
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class ArrayMembersBudget : public testing::TestWithParam<BudgetCase> {};

// A literal, a name or an operator on them costs one step however it is read,
// so a budget ends both loops after the same number of passes.
TEST_P(ArrayMembersBudget, EndsAfterAsManyPassesAsWithAName) {
    c_VMLimits limits;
    limits.m_maxSteps = 5000;
    const BudgetCase& c = GetParam();
    auto loop = RunScript(std::string("var k = 3; var n = 0; ") + c.loop, limits);
    auto named = RunScript(std::string("var k = 3; var n = 0; ") + c.named, limits);
    ASSERT_FALSE(loop.ok);
    ASSERT_FALSE(named.ok);
    EXPECT_EQ(loop.error, kRE + "Script ran too long, limit of 5000 steps reached");
    EXPECT_EQ(Describe(loop.Var("n")), Describe(named.Var("n")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayMembersBudget,
                         testing::Values(BudgetCase{"push_operator", "var a = []; while (1) { a.push(k % 7); n++; }",
                                                    "var a = []; while (1) { a.push(k); n++; }"},
                                         BudgetCase{"push_literal", "var a = []; while (1) { a.push(1); n++; }",
                                                    "var a = []; while (1) { a.push(k); n++; }"},
                                         BudgetCase{"index_operator", "var o = {}; while (1) { o[k + 0]; n++; }",
                                                    "var o = {}; while (1) { o[k]; n++; }"},
                                         BudgetCase{"index_literal", "var a = [1, 2, 3, 4]; while (1) { a[3]; n++; }",
                                                    "var a = [1, 2, 3, 4]; while (1) { a[k]; n++; }"}),
                         [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

}  // namespace
