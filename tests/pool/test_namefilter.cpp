// The pool's name filter: whole names only, in any mix of case, each
// refusal counted, the list split once.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "pool/profanityfilter.h"
#include "tests/support/param_names.h"

namespace {

struct FilterCase {
    const char* name;
    const char* typed;
    // True when the filter should accept the name, which also means the catch count must stay as
    // it was.
    bool ok;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name << ": " << c.typed; }

class NameFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(NameFilter, RefusesListedNamesWholeAndCountsEachRefusal) {
    const FilterCase& c = GetParam();
    // The count is static and carries over between cases run in one process, so only the
    // difference from here is checked.
    const int32_t before = c_ProfanityFilter::m_catches;
    EXPECT_EQ(c_ProfanityFilter::m_IsOk(c.typed), c.ok);
    EXPECT_EQ(c_ProfanityFilter::m_catches, before + (c.ok ? 0 : 1));
    // The same name again is refused and counted again.
    EXPECT_EQ(c_ProfanityFilter::m_IsOk(c.typed), c.ok);
    // From a count of 5, "twat" gives 6 and then 7, while "bob" leaves it at 5.
    EXPECT_EQ(c_ProfanityFilter::m_catches, before + (c.ok ? 0 : 2));
}

const FilterCase kFilterCases[] = {
    {"ListedWord", "twat", false},         {"Capitals", "TWAT", false},          {"MixedCase", "tWaT", false},
    {"FirstEntry", "arse", false},         {"LastEntry", "whore", false},        {"OneCharacterAfter", "twats", true},
    {"OneCharacterBefore", "atwat", true}, {"WordInsideAName", "bassist", true}, {"AnOrdinaryName", "bob", true},
};

INSTANTIATE_TEST_SUITE_P(Names, NameFilter, testing::ValuesIn(kFilterCases), vt_test::NameOf(&FilterCase::name));

TEST(NameFilterList, IsLowerCaseWordsWithoutBlanksSplitOnce) {
    // The split happens inside this call, so the test also works when run alone.
    c_ProfanityFilter::m_IsOk("bob");
    ASSERT_TRUE(c_ProfanityFilter::m_split);
    // A copy, so that a second split would show up as a difference below.
    const std::vector<std::string> words = c_ProfanityFilter::m_words;
    ASSERT_FALSE(words.empty());
    std::string joined;
    for (const std::string& w : words) {
        joined += (joined.empty() ? "" : ",") + w;
        EXPECT_FALSE(w.empty());
        // The cast matters because islower is undefined for negative char values other than EOF.
        for (char ch : w) EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch))) << w;
    }
    EXPECT_EQ(joined, c_ProfanityFilter::m_LIST);
    // A list changed later is never split again.
    const std::string saved = c_ProfanityFilter::m_csv;
    // Were the list split again, "bob" would become its only word and be refused.
    c_ProfanityFilter::m_csv = "bob";
    EXPECT_TRUE(c_ProfanityFilter::m_IsOk("bob"));
    EXPECT_EQ(c_ProfanityFilter::m_words, words);
    // Later tests in the same process share this static text.
    c_ProfanityFilter::m_csv = saved;
}

}  // namespace
