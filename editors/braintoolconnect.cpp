/*
 * Turns a left drag from a connectable piece into new neurite. The press stores m_startBit; while
 * it is set, updates recompute m_path and mark its tiles, and the release grows along the path and
 * clears the drag. m_hasPath also tells a drag from a plain click, which selects or deselects
 * instead.
 */
#include "editors/braintoolconnect.h"

#include "content/generatormanager.h"
#include "editors/braintoolmove.h"
#include "editors/braintoolpaint.h"
#include "editors/braintoolstimulate.h"
#include "editors/circuitwindow.h"
#include "engine/image2.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/zelcanvas.h"

using bb_braintool::drawCursor;
using bb_braintool::leftDown;
using bb_braintool::leftHit;
using bb_braintool::leftReleased;
using bb_braintool::selfTile;
using bb_braintool::shiftDown;

void c_BrainToolConnect::p_Init() {
    m_toolName = "connect";
    m_tab = c_BrainTab::m_new("icon_connect.png", -70);
    m_tab->p_AddTooltip("Connect", "Click & drag from neurons to create axons.", "");
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_connect.png");
}

void c_BrainToolConnect::p_Clear() {
    m_startBit = nullptr;
    m_path.clear();
    m_hasPath = false;
}

void c_BrainToolConnect::p_UpdatePathList() {
    c_HexTile* tile = p_mouseOverTile();
    // Leaving before the reset keeps the last path while the pointer is off the tiles, so a
    // release there still grows it.
    if (!tile || !m_startBit) return;
    m_path.clear();
    m_hasPath = false;
    c_Biobit* hovered = p_mouseOverBit();
    if (hovered && (!hovered->m_acceptsConnections || hovered->m_cell == m_startBit->m_cell)) return;
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    if (!g || !m_startBit->m_tile || m_startBit->m_tile.get() == tile) return;
    t_HexTileList found = g->p_Pathfind_Greedy(m_startBit->m_tile, selfTile(tile), m_startBit->m_cell->m_id);
    // The search may stop short of the pointer; only a path whose front is the hovered tile
    // counts, since growth takes the front as its goal.
    if (found.empty() || found.front().get() != tile) return;
    m_path = found;
    m_hasPath = true;
}

Ref<c_Biobit> c_BrainToolConnect::p_GrowAlongPath(const t_HexTileList& path, const Ref<c_Biobit>& start) {
    if (path.empty() || !start) return nullptr;
    Ref<c_Brain> brain = p_brain();
    const Ref<c_HexTile>& goal = path.front();
    c_Biobit* target = goal->m_biobits.empty() ? nullptr : goal->m_biobits.back();
    // A goal tile whose last piece belongs to another cell gets a synapse instead of a neurite.
    const bool synapse = target && target->m_cell != start->m_cell;
    Ref<c_Biobit> current = start;
    // The goal comes first, so the walk runs backwards from the start's side. With path {C, B, A}
    // and another cell on C, A grows from start, B from A, then B synapses onto C's piece and B is
    // returned.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Ref<c_HexTile>& tile = *it;
        if (tile == goal && synapse) {
            std::string type;
            // A piece that already has synapses passes on the type of its first one; otherwise the
            // type at index 0 is used.
            if (!current->m_synapses.empty()) type = current->m_synapses.front()->m_scriptName;
            else if (Ref<c_Synapse> first = c_SynapseType::m_GetByIndex(0)) type = first->m_scriptName;
            if (!type.empty()) current->p_SynapseWith(bb_Self(target), type);
        } else {
            const bool simulated = current->m_cell && current->m_cell->m_simulateAxons;
            const std::string file = c_BiobitType::m_GetNeuriteScriptFile(current->m_type, simulated);
            Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(file);
            Ref<c_Biobit> grown = type ? type->p_MakeBiobit(brain, tile, current, nullptr) : nullptr;
            // Later tiles would have no parent to grow from, so a failed piece ends the walk and
            // what has grown so far stays.
            if (!grown) break;
            grown->m_name = current->m_name;
            current = grown;
        }
        if (m_editor) {
            m_editor->p_PlayClick(false);
            m_editor->m_changed = true;
        }
    }
    return current;
}

void c_BrainToolConnect::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool* active = m_editor->m_activeTool;
    // Move, stimulate and paint keep their turn; any other state, no active tool included, falls
    // back to this tool.
    if (active != m_editor->m_moveTool.get() && active != m_editor->m_stimulateTool.get() &&
        active != m_editor->m_paintTool.get())
        p_SetActiveTool2(this);
    if (p_TabPressed()) p_SetActiveTool2(this);
    p_UpdateTab(canvas);
    c_Biobit* hovered = p_mouseOverBit();
    if (p_IsActiveTool()) {
        // m_hasPath still holds the previous update's result here, because the path is only
        // recomputed further down.
        if (leftReleased() && p_mouseOverTile() && !m_hasPath) {
            if (hovered) m_editor->p_SelectBit(hovered);
            else if (!shiftDown()) m_editor->p_ClearSelectedBits();
        }
        if (leftHit() && hovered && hovered->m_canConnect) m_startBit = bb_Self(hovered);
    }
    if (m_startBit) {
        p_UpdatePathList();
        for (const Ref<c_HexTile>& t : m_path) t->m_marked = true;
        if (leftReleased()) {
            if (m_hasPath) p_GrowAlongPath(m_path, m_startBit);
            p_Clear();
        }
    }
}

void c_BrainToolConnect::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool::p_Draw5(canvas);
    const bool active = p_IsActiveTool();
    c_Biobit* hovered = p_mouseOverBit();
    const bool overTab = m_tab && m_tab->p_Hovered();
    bool show = (active && p_mouseOverTile()) || (active && !p_mouseOverTile() && overTab);
    // The icon also appears under the paint tool, over a piece its cell paint cannot replace.
    if (m_editor->p_PaintToolActive() && hovered && !hovered->p_IsReplaceable(m_editor->m_paintTool->m_cellPaint))
        show = true;
    if (!show || !m_cursorImage) return;
    const float s = leftDown() ? 0.65f : 1.0f;
    // The offset shrinks with the scale: a 100 pixel wide icon is shifted by -20 at full size and
    // by -13 while the button is held.
    drawCursor(canvas, m_cursorImage, -0.2f * s * m_cursorImage->p_Width(), -0.2f * s * m_cursorImage->p_Height(), 0,
               s);
}
