// References read from files are checked before use: a bad parent, joint end
// or organ part drops that piece with one line and the rest still loads.
#include <gtest/gtest.h>

#include "creature/branch.h"
#include "creature/checkedrefs.h"
#include "creature/dishengine.h"
#include "creature_helpers.h"

using creature_test::LogCapture;
using creature_test::SquarePart;

namespace {

// Feeds part indexes, good and bad, to the reference checks and compares which parts survive and
// how many log lines appear. Parts holds each part under one index both as an owning Ref and as
// the raw pointer the checks take, so cases can name parts by number.
struct Parts {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    std::vector<Ref<c_BranchPoly>> owned;
    std::vector<c_Branch*> raw;
    explicit Parts(int n) {
        for (int i = 0; i < n; ++i) {
            owned.push_back(SquarePart(dish->m_physics->m_world.get(), 10.0f * i, 0.0f));
            raw.push_back(owned.back().get());
        }
    }
};

struct LinkCase {
    const char* name;
    // Entry i is the parent index of part i, and -1 marks the root.
    std::vector<int32_t> parents;
    std::vector<int32_t> kept;
    int lines;
};

class LinkParts : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkParts, BadParentsDropTheirPartAndWhatHangsBelow) {
    const LinkCase& c = GetParam();
    Parts p(static_cast<int>(c.parents.size()));
    LogCapture log;
    const std::vector<c_Branch*> kept = bb_checkedrefs_LinkParts(p.raw, c.parents);
    std::vector<c_Branch*> want;
    for (int32_t i : c.kept) want.push_back(p.raw[static_cast<size_t>(i)]);
    EXPECT_EQ(kept, want);
    EXPECT_EQ(log.Count("ERROR: body part "), c.lines);
    // What is kept sorts into one tree without a fatal end.
    if (!kept.empty()) {
        // Sorting leaves out whatever does not hang below the root, so equal sizes show one whole
        // tree. It ends the program on an empty list, hence the guard.
        EXPECT_EQ(c_Branch::m_SortBranchList(kept).size(), kept.size());
    }
}

// In OutOfRange, part 2 names parent 7 among 4 parts and part 3 falls with it, giving two lines.
// In Loop, parts 1 and 2 name each other and neither reaches the root.
INSTANTIATE_TEST_SUITE_P(Cases, LinkParts,
                         testing::Values(LinkCase{"Good", {-1, 0, 1, 0}, {0, 1, 2, 3}, 0},
                                         LinkCase{"OutOfRange", {-1, 0, 7, 2}, {0, 1}, 2},
                                         LinkCase{"Negative", {-1, -5}, {0}, 1}, LinkCase{"Self", {-1, 1}, {0}, 1},
                                         LinkCase{"Loop", {-1, 2, 1}, {0}, 2},
                                         LinkCase{"AtTheLimit", {-1, 0, 1, 2, 3, 3}, {0, 1, 2, 3, 4, 5}, 0}),
                         [](const testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

TEST(CheckedRefs, JointEndsAndOrganParts) {
    Parts p(3);
    c_Branch* a = nullptr;
    c_Branch* b = nullptr;
    EXPECT_TRUE(bb_checkedrefs_JointEnds(p.raw, 0, 2, a, b));
    EXPECT_EQ(a, p.raw[0]);
    EXPECT_EQ(b, p.raw[2]);
    LogCapture log;
    EXPECT_FALSE(bb_checkedrefs_JointEnds(p.raw, 0, 3, a, b));
    EXPECT_FALSE(bb_checkedrefs_JointEnds(p.raw, 1, 1, a, b));
    EXPECT_FALSE(bb_checkedrefs_JointEnds(p.raw, -1, 0, a, b));
    // A refused call clears the output, so the pointer from the earlier success does not linger.
    EXPECT_EQ(a, nullptr);
    // An index in range is not enough: a destroyed part is refused as a joint end too.
    p.raw[2]->p_Destroy();
    EXPECT_FALSE(bb_checkedrefs_JointEnds(p.raw, 0, 2, a, b));
    EXPECT_EQ(bb_checkedrefs_OrganPart(p.raw, 1), p.raw[1]);
    EXPECT_EQ(bb_checkedrefs_OrganPart(p.raw, 3), nullptr);
    EXPECT_EQ(log.Count("joint dropped"), 4);
    EXPECT_EQ(log.Count("organ dropped"), 1);
}

}  // namespace
