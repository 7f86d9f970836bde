// The invisible button over the player creature's core: a click on the
// creature hands the focus over and back, its tooltip names the editor the
// click opens, it covers 14 by 14 world units at every zoom, and it is not
// there without a living core or while another widget holds the mouse.
#include <gtest/gtest.h>

#include "editors/corebutton.h"
#include "gui/zelguibutton.h"
#include "scene2d/cursor.h"
#include "tests/editors/editor_fixture.h"

namespace {

using vt_test::EditorTest;

class CoreButtonTest : public EditorTest {
protected:
    void clickCore() {
        const c_Vector2 s = screenOf(*creature().p_GetPosition());
        move(s.p_x(), s.p_y());
        step();
        click();
    }
};

TEST_F(CoreButtonTest, AClickOnTheCoreHandsTheFocusOverAndTheNextBack) {
    EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BODY);
    EXPECT_EQ(coreButton().p_Title(), "Brain");
    clickCore();
    EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
    EXPECT_EQ(coreButton().p_Title(), "Body");
    clickCore();
    EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BODY);
    EXPECT_EQ(coreButton().p_Title(), "Brain");
}

TEST_F(CoreButtonTest, TheButtonCoversFourteenWorldUnitsAtEveryZoom) {
    float lastSize = 0;
    for (const float zoom : {2.0f, 6.0f}) {
        SCOPED_TRACE(zoom);
        game->m_dish->m_camera->m_zoom = zoom;
        steps(kSettleUpdates);
        const c_Vector2 expected(*game->m_canvas->p_LayerSizeToScreen(c_Vector2(14, 14), layer("main")));
        EXPECT_NEAR(coreButton().m_size->p_x(), expected.p_x(), 0.01f);
        EXPECT_NEAR(coreButton().m_icon->m_size->p_y(), expected.p_y(), 0.01f);
        // Centred on the creature once the size has settled.
        const c_Vector2 centre = screenOf(*creature().p_GetPosition());
        const Ref<c_Vector2> at = coreButton().p_pos();
        EXPECT_NEAR(at->p_x() + expected.p_x() / 2, centre.p_x(), 1.0f);
        EXPECT_NE(coreButton().m_size->p_x(), lastSize) << "the zoom changed the button's screen size";
        lastSize = coreButton().m_size->p_x();
    }
}

TEST_F(CoreButtonTest, WhileAnotherWidgetHoldsTheMouseAClickChangesNothing) {
    const c_Vector2 s = screenOf(*creature().p_GetPosition());
    move(s.p_x(), s.p_y());
    step();
    for (int i = 0; i < 2; ++i) {
        c_Cursor::m_main->m_busy = 2;  // the update's own decrement leaves it busy
        i == 0 ? press() : release();
        step();
    }
    EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BODY);
}

TEST_F(CoreButtonTest, WithoutALivingCoreTheButtonIsNotThere) {
    EXPECT_TRUE(coreButton().m_shown);
    creature().m_core->m_health = 0;
    step();
    EXPECT_FALSE(coreButton().m_shown);
    // The tutorial pointer still finds the creature there.
    EXPECT_EQ(coreButton().p_PointerPlace().m_kind, c_LevelPointerPlace::m_RECT);
    clickCore();
    EXPECT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BODY);

    game->p_ClearPlayerCreature();
    step();
    EXPECT_FALSE(coreButton().m_shown);
}

}  // namespace
