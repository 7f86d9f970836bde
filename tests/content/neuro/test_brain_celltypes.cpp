// The brain with cells of the game's own cell types: a full brain makes no
// further biobit of a type, and loose ends of axons built by a type.
#include <gtest/gtest.h>

#include "content/biobitgenerator.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/cellnames.h"
#include "tests/neuro/neuro_helpers.h"

using neuro_test::LogCapture;

namespace {

// A soma of its own cell on the tile, id given.
Ref<c_Biobit> Soma(const Ref<c_Brain>& brain, int32_t id, const Ref<c_HexTile>& tile) {
    Ref<c_Cell> cell = brain->p_GetCellByID(brain->p_GetNewCellID());
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_id = id;
    b->p_SetType(c_BiobitType::m_SOMA);
    b->m_cell = cell;
    cell->p_AddBiobit(b.get());
    if (tile) b->p_PlaceAtTile(tile, true);
    brain->p_AddBiobit(b);
    return b;
}

// Fills the brain with biobits whose ids take every name but the one at
// skipName (none skipped for -1).
void FillNames(const Ref<c_Brain>& brain, int32_t skipName) {
    for (int32_t i = 0; i < c_CellNameData::m_COUNT; ++i) {
        const int32_t id = 11040 + i;  // 11040 is a multiple of 552
        if (c_CellNameData::m_Index(id) == skipName) continue;
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_id = id;
        brain->p_AddBiobit(b);
    }
}

TEST(Brain, ABrainHoldingEveryNameRefusesAnotherBiobit) {
    Ref<c_Brain> brain = c_Brain::m_new();
    FillNames(brain, -1);
    ASSERT_EQ(brain->m_biobits.size(), 552u);
    LogCapture log;
    EXPECT_EQ(brain->p_GetNewBiobitID(), 0);
    EXPECT_EQ(log.Count("ERROR: the brain holds a biobit of every cell name"), 1);
    EXPECT_EQ(c_BiobitGenerator::m_Get("soma_default.mc")->p_MakeBiobit(brain, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(brain->m_biobits.size(), 552u);
}

TEST(Brain, LooseEndsAreCornerBitsWhoseParentIsInTheSameGanglion) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    Ref<c_Biobit> soma = Soma(brain, 10000, g->p_TileAtCoord2(0, 5, -5));
    Ref<c_BiobitGenerator> axon = c_BiobitGenerator::m_Get("neurite_axon.mc");
    Ref<c_Biobit> a1 = axon->p_MakeBiobit(brain, g->p_TileAtCoord2(0, 6, -6), soma, nullptr);
    Ref<c_Biobit> end = axon->p_MakeBiobit(brain, g->m_cornerSlots[0], a1, nullptr);
    // The arriving end of a link from another ganglion is not loose.
    Ref<c_Ganglion> other = brain->p_AddNewGanglion();
    Ref<c_Biobit> arriving = axon->p_MakeBiobit(brain, other->m_cornerSlots[3], end, nullptr);
    t_BiobitList loose = brain->p_GetAllLooseEnds();
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0], end);
}

}  // namespace
