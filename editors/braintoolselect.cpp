/*
 * Picks pieces while brain editing is off: an update handles the tool's tab and hands a left click
 * on a piece to the editor's selection, and drawing adds the tool's cursor.
 */
#include "editors/braintoolselect.h"

#include "editors/circuitwindow.h"
#include "engine/image2.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"
#include "scene2d/zelcanvas.h"

using bb_braintool::drawCursor;
using bb_braintool::leftDown;
using bb_braintool::leftHit;

void c_BrainToolSelect::p_Init() {
    m_toolName = "select";
    m_tab = c_BrainTab::m_new("icon_select.png", -70);
    m_tab->p_AddTooltip("Select", "Click neurons to see their details. Shift + click for multiple traces.", "");
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_select.png");
}

void c_BrainToolSelect::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (c_CircuitWindow::m_CanEditBrain()) return;
    // With no active tool this one claims the place, which makes it the default while brain
    // editing is off.
    if (!m_editor->m_activeTool) p_SetActiveTool2(this);
    if (p_TabPressed()) p_SetActiveTool2(this);
    p_UpdateTab(canvas);
    if (p_IsActiveTool() && leftHit() && p_mouseOverBit()) m_editor->p_SelectBit(p_mouseOverBit());
}

void c_BrainToolSelect::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool::p_Draw5(canvas);
    if (p_IsActiveTool() && (p_mouseOverTile() || (m_tab && m_tab->p_Hovered())))
        drawCursor(canvas, m_cursorImage, 0, 0, 0, leftDown() ? 0.8f : 1.0f);
}
