// The "Brain" button and the cell palette it opens, on the real game screen
// with both editors: while the palette is open the body editor's limbs keep
// out of its way, and the button closes the brain view again whatever tool
// the player took in between, also while live.
#include <gtest/gtest.h>

#include "editors/braintoolpaint.h"
#include "editors/braintoolstimulate.h"
#include "editors/circuitwindow.h"
#include "gui/zelguimenubar.h"
#include "screens/gamewindow.h"
#include "tests/editors/editor_fixture.h"

namespace {

using vt_test::EditorTest;

constexpr int32_t kKeyZ = 90;

class BrainButton : public EditorTest {
protected:
    c_CircuitWindow& brain() { return static_cast<c_CircuitWindow&>(*workshop->m_brainEditor); }
    // A press and a release on the button, then the view eases in or out.
    void pressBrain() {
        const Ref<c_Vector2> at = brain().m_brainIcon->p_GetDrawPos();
        move(at->p_x() + brain().m_brainIcon->m_size->p_x() / 2, at->p_y() + brain().m_brainIcon->m_size->p_y() / 2);
        step();
        click();
        steps(30);
    }
};

// The palette opens with the paint tool active; once the tool rests (no
// cell chosen yet) the palette is still open, and the limbs' sub-menu stays
// parked off the screen instead of sliding in over the first cell icons.
TEST_F(BrainButton, WhileThePaletteIsOpenTheLimbsStayAway) {
    c_ZelGuiMenubar& basic = *body().m_subMenus[0];
    EXPECT_FLOAT_EQ(basic.m_position->p_x(), 0) << "slid in while the body editor has the focus";
    pressBrain();
    ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
    ASSERT_TRUE(brain().m_paintTool->m_paletteOpen);
    EXPECT_FALSE(brain().p_PaintToolActive()) << "no cell chosen: the paint tool rests";
    EXPECT_FLOAT_EQ(basic.m_position->p_x(), -2 * basic.m_size->p_x());
}

// Edit or live, after the stimulator was taken (Z), the button closes the
// brain view; a further press opens it with the palette again.
TEST_F(BrainButton, AfterTheStimulatorTheButtonClosesTheView) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "editing");
        game->p_SetLive(live);
        steps(5);
        pressBrain();
        ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
        hitKey(kKeyZ);
        step();
        ASSERT_EQ(brain().m_activeTool, brain().m_stimulateTool.get());
        pressBrain();
        EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BODY);
        pressBrain();
        EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
        EXPECT_TRUE(brain().m_paintTool->m_paletteOpen);
        pressBrain();
        EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BODY);
    }
}

}  // namespace
