// Organs whose relay cell is the base of a bundle (the statocyst's direction
// cells, the harpoon's release, latched and fire cells), attached with the
// limb tool: the creature file the workshop records reads back, as going
// back to editing, an undo or a load reads it, without an error line and
// with the same brain.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/json.h"
#include "creature/creaturefile.h"
#include "editors/bodytoollimb.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

// The creature file's element of the brain's parts.
constexpr int32_t kBrainParts = 4;

struct OrganCase {
    std::string name;
    std::string limb;
};
void PrintTo(const OrganCase& c, std::ostream* os) { *os << c.name; }

class BundleOrgans : public EditorTest, public testing::WithParamInterface<OrganCase> {
protected:
    void beforeStart() override { loadShippedCells(); }
};

TEST_P(BundleOrgans, TheRecordedFileReadsBackWithoutAnErrorAndWithTheSameBrain) {
    body().p_ChangeToLimb(GetParam().limb);
    ASSERT_NE(body().m_limbTool->m_heldPart, nullptr);
    const Ref<c_Vector2> core = creature().p_GetPosition();
    moveToWorld(core->p_x() + 30, core->p_y());
    step();
    const size_t partsBefore = creature().m_branches.size();
    click();
    step();
    ASSERT_GT(creature().m_branches.size(), partsBefore) << "attached";
    const Ref<c_JsonArray> recorded = creature().m_savedJson;
    ASSERT_NE(recorded, nullptr);
    size_t bases = 0;
    for (const Ref<c_Biobit>& b : creature().m_brain->m_biobits)
        if (b->p_IsBundleBase() && b->m_bundle->m_members.size() > 1) ++bases;
    ASSERT_EQ(bases, 1u) << "the organ's relay cell grew its bundle";
    const std::string brainParts = bb_json_Print(recorded->p_Get(kBrainParts));

    takeLog();
    ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(recorded), nullptr);
    step();
    const std::string log = takeLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    const Ref<c_JsonArray> again = c_CreatureFile::m_SaveToJsonObject(creature());
    EXPECT_EQ(bb_json_Print(again->p_Get(kBrainParts)), brainParts);
}

INSTANTIATE_TEST_SUITE_P(Organs, BundleOrgans,
                         testing::Values(OrganCase{"Statocyst", "statocyst"}, OrganCase{"Harpoon", "harpoon"}),
                         vt_test::NameOf(&OrganCase::name));

}  // namespace
