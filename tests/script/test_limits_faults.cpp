// Work a creature's script can ask for in one operation (a long text
// compared or joined, a long literal, a long chain of calls) counts against
// the step budget of an untrusted run, so a small budget stops it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "script_helpers.h"

namespace {

const std::string kRE = "ZuzeV Q.Edition Runtime Error: ";
constexpr int64_t kBudget = 500;

std::string Repeat(const std::string& first, const std::string& rest, int count) {
    std::string s = first;
    for (int i = 1; i < count; ++i) s += rest;
    return s;
}

// { var a0 = 1, var a1 = 1, ... } with the given number of members.
std::string ObjectLiteral(int count) {
    std::string s = "{ var a0 = 1";
    for (int i = 1; i < count; ++i) s += ", var a" + std::to_string(i) + " = 1";
    return s + " }";
}

struct CostlyCase {
    const char* name;
    std::string setup;   // runs within the budget on its own
    std::string costly;  // the one operation that must not
};

void PrintTo(const CostlyCase& c, std::ostream* os) { *os << c.name; }

class CostlyOperations : public testing::TestWithParam<CostlyCase> {};

TEST_P(CostlyOperations, RunOutOfASmallStepBudget) {
    c_VMLimits limits;
    limits.m_maxSteps = kBudget;
    const CostlyCase& c = GetParam();
    auto setup = script_test::RunScript(c.setup, limits);
    ASSERT_TRUE(setup.ok) << "the setup alone must fit the budget: " << setup.error;
    auto r = script_test::RunScript(c.setup + "\n" + c.costly, limits);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kRE + "Script ran too long, limit of 500 steps reached");
}

// Texts of 200000 bytes: comparing or joining them is worth 3125 steps (one
// per 64 bytes), far past the budget; making them costs a few steps.
const std::string kTexts = "s = \"a\" * 200000; t = \"a\" * 200000;";
const std::string kCall = "f = func(n) { if (n > 0) { return f(n - 1); } return 0; };";
const std::string kMethod = "o = { var m = func() { return this; } };";
const std::string kOne = "g = func() { return 1; };";

INSTANTIATE_TEST_SUITE_P(
    Cases, CostlyOperations,
    testing::Values(CostlyCase{"texts_equal", kTexts, "n = s == t;"},
                    CostlyCase{"texts_not_equal", kTexts, "n = s != t;"},
                    CostlyCase{"texts_identical", kTexts, "n = s === t;"},
                    CostlyCase{"texts_in_a_condition", kTexts, "if (s == t) { }"},
                    CostlyCase{"texts_joined", kTexts, "u = s + t;"},
                    CostlyCase{"texts_joined_in_place", kTexts, "s += t;"},
                    CostlyCase{"text_and_number_joined", kTexts, "u = s + 1;"},
                    CostlyCase{"numbers_only", "", "x = " + Repeat("1", " + 1", 1000) + ";"},
                    CostlyCase{"numbered_names_only", "n = 1;", "x = " + Repeat("n", " + n", 1000) + ";"},
                    CostlyCase{"numbers_only_compared", "", "x = " + Repeat("1", " + 1", 1000) + " > 0;"},
                    CostlyCase{"numbers_only_in_a_condition", "", "if (" + Repeat("1", " + 1", 1000) + " > 0) { }"},
                    CostlyCase{"numbers_only_as_an_index", "a = [1];", "x = a[" + Repeat("0", " * 0", 1000) + "];"},
                    CostlyCase{"array_literal", "", "a = [" + Repeat("1", ", 1", 2000) + "];"},
                    CostlyCase{"object_literal", "", "o = " + ObjectLiteral(2000) + ";"},
                    CostlyCase{"recursive_calls", kCall, "f(120);"},
                    CostlyCase{"calls_in_one_expression", kOne, "x = " + Repeat("g()", " + g()", 400) + ";"},
                    CostlyCase{"method_chain", kMethod, "x = o" + Repeat(".m()", ".m()", 300) + ";"}),
    [](const testing::TestParamInfo<CostlyCase>& info) { return std::string(info.param.name); });

}  // namespace
