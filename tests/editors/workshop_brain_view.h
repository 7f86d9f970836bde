// The workshop's brain view driven as the player drives it: its button, its
// palette and its tiles reached with the mouse, over any editor fixture that
// has a workshop (EditorTest or one made from it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editors/braintoolconnect.h"
#include "editors/braintoolmove.h"
#include "editors/braintoolpaint.h"
#include "editors/circuitwindow.h"
#include "gui/zelguigraphic.h"
#include "neuro/brain.h"
#include "screens/workshopbars.h"

namespace vt_test {

template <class Fixture>
class WorkshopBrainView : public Fixture {
protected:
    // A tile of the current ganglion, as cube coordinates x and y.
    struct At {
        int32_t x, y;
    };
    static inline const std::string kCell = "neuron";

    void beforeStart() override { this->loadShippedCells(); }
    c_CircuitWindow& brain() { return static_cast<c_CircuitWindow&>(*this->workshop->m_brainEditor); }
    Ref<c_HexTile> tile(At at) {
        return this->creature().m_brain->m_currentGanglion->p_TileAtCoord2(at.x, at.y, -at.x - at.y);
    }
    // One update, then the brain view's layer placed as its drawing places
    // it (the drawing itself needs a GL context for its text), where the
    // next update finds the mouse's tile.
    void frame() {
        this->step();
        Ref<c_DrawLayer> view = this->layer(c_CircuitWindow::m_BRAIN_LAYER);
        view->m_position->p_Set11(brain().m_viewPosition->p_x(), brain().m_viewPosition->p_y());
        view->p_SetZoom(brain().m_viewScale);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void clickOn(const Ref<c_ZelGuiElement>& element) {
        ASSERT_NE(element, nullptr);
        const Ref<c_Vector2> at = element->p_GetDrawPos();
        this->move(at->p_x() + element->m_size->p_x() / 2, at->p_y() + element->m_size->p_y() / 2);
        frame();
        this->press();
        frame();
        this->release();
        frames(2);
    }
    void pointAt(At at) {
        const Ref<c_HexTile> t = tile(at);
        ASSERT_NE(t, nullptr);
        const Ref<c_Vector2> p = this->game->m_canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*t->m_position),
                                                                       this->layer(c_CircuitWindow::m_BRAIN_LAYER));
        this->move(p->p_x(), p->p_y());
        frame();
        ASSERT_EQ(brain().m_hoverTile, t.get());
    }
    void clickAt(At at) {
        pointAt(at);
        if (testing::Test::HasFatalFailure()) return;
        this->press();
        frame();
        this->release();
        frames(2);
    }
    // The palette's kCell icon clicked, which takes up the paint tool.
    void chooseCell() {
        Ref<c_ZelGuiElement> icon;
        for (const Ref<c_ZelGuiSVG>& i : brain().m_paletteIcons)
            if (i->m_tag == kCell) icon = i;
        clickOn(icon);
        ASSERT_TRUE(brain().p_PaintToolActive());
        ASSERT_EQ(brain().m_paintTool->m_cellPaint, kCell);
    }
    // The soma on tile from dragged onto tile to with Ctrl held, the button
    // still down.
    void holdCtrlDrag(At from, At to) {
        this->holdKey(kKeyControl, true);
        frame();
        pointAt(from);
        this->press();
        frame();
        pointAt(to);
        frame();
        ASSERT_TRUE(brain().m_moveTool->m_hasMoved);
        ASSERT_NE(brain().m_moveTool->m_draggedBit, nullptr);
    }
    // A connect drag from the soma on tile from toward an empty tile to,
    // its path planned, the button still down.
    void holdConnectDrag(At from, At to) {
        pointAt(from);
        this->press();
        frame();
        pointAt(to);
        frame();
        ASSERT_NE(brain().m_connectTool->m_startBit, nullptr);
        ASSERT_TRUE(brain().m_connectTool->m_hasPath);
    }
};

}  // namespace vt_test
