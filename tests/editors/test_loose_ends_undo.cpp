// The loose-ends menu across an undo on the real game screen: hovering a
// row borrows the view for the row's ganglion; Ctrl+Z (or Ctrl+Shift+Z)
// with the pointer on the row rebuilds the creature with a new brain, and
// nothing of the old brain may come back when a slot opens the menu again.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "content/biobitgenerator.h"
#include "editors/braintoollooseends.h"
#include "editors/braintoolpaint.h"
#include "editors/circuitwindow.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "screens/undostack.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

const std::string kLooseEndSoma = "soma_default.mc";
const std::string kLooseEndAxon = "neurite_axon.mc";

struct ReplaceCase {
    std::string name;
    bool redo;  // Ctrl+Shift+Z after an undo, else Ctrl+Z
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class LooseEndsAcrossAnUndo : public EditorTest, public testing::WithParamInterface<ReplaceCase> {
protected:
    c_CircuitWindow& editor() { return static_cast<c_CircuitWindow&>(*workshop->m_brainEditor); }
    c_BrainToolLooseEnds& tool() { return *editor().m_looseEndsTool; }
    Ref<c_Brain> brain() { return creature().m_brain; }
    static Ref<c_HexTile> tileAt(const Ref<c_Ganglion>& g, int32_t x, int32_t y) {
        return g->p_TileAtCoord2(x, y, -x - y);
    }
    Ref<c_Biobit> grow(const std::string& type, const Ref<c_HexTile>& tile, const Ref<c_Biobit>& parent) {
        return c_BiobitGenerator::m_Get(type)->p_MakeBiobit(brain(), tile, parent, nullptr);
    }
    // A brain edit taken into the history, as the editor's own mark takes it.
    void takeBrainEdit() {
        editor().m_changed = true;
        steps(2);
    }
    void keys(bool shift) {
        holdKey(c_CircuitWindow::m_KEY_CTRL, true);
        if (shift) holdKey(c_CircuitWindow::m_KEY_SHIFT, true);
        hitKey(c_EditorControlsMenu::m_KEY_UNDO);
        step();
        if (shift) holdKey(c_CircuitWindow::m_KEY_SHIFT, false);
        holdKey(c_CircuitWindow::m_KEY_CTRL, false);
    }
    void pointAt(const Ref<c_ZelGuiElement>& e) {
        Ref<c_Vector2> at = e->p_GetDrawPos();
        move(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
        step();
    }
    void pointAtSlot(int32_t corner) {
        const c_ZelGuiShape& slot = *tool().m_slotButtons[corner];
        move(slot.m_position->p_x(), slot.m_position->p_y());
        step();
    }
    void pointAtTile(const Ref<c_HexTile>& tile) {
        Ref<c_Vector2> at = game->m_canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*tile->m_position),
                                                            layer(c_CircuitWindow::m_BRAIN_LAYER));
        move(at->p_x(), at->p_y());
        step();
    }
    bool inBrain(const Ref<c_Ganglion>& g) {
        const auto& ganglia = brain()->m_ganglia;
        return std::find(ganglia.begin(), ganglia.end(), g) != ganglia.end();
    }
};

TEST_P(LooseEndsAcrossAnUndo, NothingOfTheOldBrainComesBackAndPaintingLandsInTheCreature) {
    // Ganglion 0 holds a soma; ganglion 1 a soma whose axon ends on its
    // first corner slot: the loose end the menu lists.
    Ref<c_Ganglion> g0 = brain()->m_currentGanglion;
    grow(kLooseEndSoma, tileAt(g0, -2, 0), nullptr);
    Ref<c_Ganglion> g1 = brain()->p_AddNewGanglion();
    Ref<c_Biobit> soma = grow(kLooseEndSoma, tileAt(g1, 0, 5), nullptr);
    Ref<c_Biobit> axon = grow(kLooseEndAxon, tileAt(g1, 0, 6), soma);
    grow(kLooseEndAxon, g1->m_cornerSlots[0], axon);
    brain()->p_SetCurrentGanglion(g0);
    takeBrainEdit();
    // A second step, so there is one to undo.
    grow(kLooseEndSoma, tileAt(g0, 2, 0), nullptr);
    takeBrainEdit();
    if (GetParam().redo) {
        keys(false);
        steps(5);
    }

    // The "Brain" button brings the view in.
    pointAt(editor().m_brainIcon);
    click();
    steps(30);
    ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
    Ref<c_Ganglion> current = brain()->m_currentGanglion;
    ASSERT_TRUE(inBrain(current));

    pointAtSlot(2);
    click();
    ASSERT_TRUE(tool().m_menu->m_shown);
    ASSERT_EQ(tool().m_rows.size(), 1u);
    pointAt(tool().m_rows.front());
    ASSERT_NE(brain()->m_currentGanglion, current) << "the hovered row shows its own ganglion";

    const Ref<c_Brain> old = brain();
    keys(GetParam().redo);
    steps(5);
    ASSERT_NE(brain(), old) << "the creature was rebuilt";
    ASSERT_TRUE(inBrain(brain()->m_currentGanglion));

    // Another slot opens the menu; the pointer leaves its rows.
    pointAtSlot(4);
    click();
    ASSERT_TRUE(tool().m_menu->m_shown);
    steps(3);
    EXPECT_TRUE(inBrain(brain()->m_currentGanglion)) << "the view is on a ganglion of the creature's brain";

    // A press off the menu closes it; a cell painted on an empty tile stands in the creature's brain.
    Ref<c_HexTile> target = tileAt(brain()->m_currentGanglion, 1, 1);
    ASSERT_TRUE(target->m_biobits.empty());
    pointAtTile(target);
    click();
    // The screen loads no cell types, so its palette is empty: the type is
    // set as a palette icon's press sets it.
    editor().m_paintTool->p_SetCellPaint(c_BiobitGenerator::m_Get(kLooseEndSoma)->m_typeName);
    const size_t before = brain()->m_biobits.size();
    click();
    steps(2);
    ASSERT_EQ(brain()->m_biobits.size(), before + 1) << "one cell painted into the creature's brain";
    const Ref<c_Biobit>& painted = brain()->m_biobits.back();
    ASSERT_NE(painted->m_tile, nullptr);
    EXPECT_TRUE(inBrain(painted->m_tile->p_ganglion())) << "on a tile of the creature's brain";
}

INSTANTIATE_TEST_SUITE_P(Keys, LooseEndsAcrossAnUndo,
                         testing::Values(ReplaceCase{"Undo", false}, ReplaceCase{"Redo", true}),
                         vt_test::NameOf(&ReplaceCase::name));

}  // namespace
