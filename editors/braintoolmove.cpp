/*
 * Drags a soma with the left button, placing it for real on each fitting tile it passes, and mends
 * its incoming connections when it is let go. p_Update2 decides whether the tool is active, grabs
 * the soma into m_draggedBit and calls p_PlaceDragged every update until the release calls p_Drop.
 * p_PlaceDragged cuts inputs back and collects their stumps in m_regrowBits; p_Drop grows these to
 * the final tile with the connect tool. Both m_hasMoved and m_regrowBits last for one drag and are
 * reset by p_DropMovedCell.
 */
#include "editors/braintoolmove.h"

#include <algorithm>
#include <cmath>

#include "editors/brainrenderer.h"
#include "editors/braintoolconnect.h"
#include "editors/braintoolganglia.h"
#include "editors/circuitwindow.h"
#include "engine/image2.h"
#include "geom/timer.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/zelcanvas.h"

using bb_braintool::ctrlDown;
using bb_braintool::drawCursor;
using bb_braintool::keyHit;
using bb_braintool::kHud;
using bb_braintool::killWithRebuild;
using bb_braintool::leftDown;
using bb_braintool::leftHit;
using bb_braintool::leftReleased;
using bb_braintool::leftTapped;
using bb_braintool::selfTile;

void c_BrainToolMove::p_Init() {
    m_toolName = "move";
    m_tab = c_BrainTab::m_new("icon_move.png", 0);
    m_tab->p_AddTooltip("Move", "Drag to move neurons.", "[ Hold Ctrl ]");
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_move_big.png");
}

bool c_BrainToolMove::m_IsBitMovable(const c_Biobit* bit) {
    if (!bit || !bit->p_soma() || !bit->m_canMove) return false;
    // In a bundle only the base piece can be grabbed.
    return !bit->m_bundle || bit->m_bundle->p_GetBaseBit() == bit;
}

void c_BrainToolMove::p_CreatureReplaced() {
    m_draggedBit = nullptr;
    m_hasMoved = false;
    m_regrowBits.clear();
}

void c_BrainToolMove::p_DropMovedCell() {
    // p_PlaceDragged leaves m_changed alone, so a drag over many tiles is reported once, here, and
    // a drag cut short by p_Clear is still reported.
    if (m_hasMoved && m_draggedBit && m_editor) m_editor->m_changed = true;
    m_draggedBit = nullptr;
    m_hasMoved = false;
    m_regrowBits.clear();
}

bool c_BrainToolMove::p_PlaceDragged(const Ref<c_HexTile>& tile) {
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> g = brain ? brain->m_currentGanglion : nullptr;
    // A tile that does not fit leaves the soma where it last fitted, with its inputs untouched.
    if (!g || !m_draggedBit || !tile || !g->p_DoesBiobitFit(tile.get(), m_draggedBit.get())) return false;
    m_draggedBit->p_PlaceAtTile(tile, false);
    // A copy, because the kills below can change the brain's list while it is being walked.
    const t_BiobitList all = brain->m_biobits;
    for (const Ref<c_Biobit>& p : all) {
        if (!p || p->m_dead || !c_Synapse::m_With(p.get(), m_draggedBit.get())) continue;
        // This piece serves more than the one synapse, or is a dendrite, so it is kept whole and
        // becomes the regrow point itself.
        if (p->p_DoesNeuriteBranch() || p->p_CountDownstreamSynapses(0) != 1 || p->m_type == c_BiobitType::m_DENDRITE) {
            m_regrowBits.push_back(p);
            continue;
        }
        c_Biobit* b = p->p_GetBranchingParent();
        c_Biobit* q = b ? b->p_GetParent() : nullptr;
        if (!b || !q) {
            m_regrowBits.push_back(p);
            continue;
        }
        // The stretch from the last branching point served only this synapse. It is removed and
        // regrowth starts from the parent q, so that no detour remains from the old position.
        m_regrowBits.push_back(bb_Self(q));
        // The branching parent is its own parent here, so it must survive: only its connections
        // farther from the soma are cut.
        if (b == q) {
            const t_BiobitPtrList connected = b->m_connections;
            for (c_Biobit* c : connected)
                if (c->m_somaDistance > b->m_somaDistance) killWithRebuild(c);
        } else {
            killWithRebuild(b);
        }
    }
    // A stump noted on an earlier tile of this drag, or earlier in this loop, may have been killed
    // since.
    std::erase_if(m_regrowBits, [](const Ref<c_Biobit>& r) { return !r || r->m_dead; });
    m_draggedBit->p_Prune();
    if (m_draggedBit->m_bundle && m_draggedBit->m_bundle->p_GetBaseBit() == m_draggedBit.get())
        for (c_Biobit* member : m_draggedBit->m_bundle->m_members) member->p_Prune();
    m_hasMoved = true;
    return true;
}

void c_BrainToolMove::p_Drop(bool onBrain) {
    if (!m_draggedBit) return;
    // A soma that may not be deleted takes this branch even when dropped off the brain.
    if (onBrain || !m_draggedBit->m_canDelete) {
        if (Ref<c_Timer> t = m_draggedBit->m_growTimer) {
            // Leaves three quarters of the timer to run: a duration of 400 gives 300. A duration
            // of 1 truncates to 0 and counts as fired.
            t->m_remaining = static_cast<int32_t>(t->m_duration * 0.75f);
            t->m_fired = t->m_remaining <= 0;
        }
        Ref<c_Ganglion> g = m_editor->p_ganglion();
        for (const Ref<c_Biobit>& r : m_regrowBits) {
            if (!g || !r || r->m_dead || !r->m_tile || !r->m_cell || !m_draggedBit->m_tile) continue;
            // Paths list their goal first, so a front other than the soma's tile means the search
            // did not get there and this input is not regrown.
            t_HexTileList path = g->p_Pathfind_Greedy(r->m_tile, m_draggedBit->m_tile, r->m_cell->m_id);
            if (!path.empty() && path.front() == m_draggedBit->m_tile && m_editor->m_connectTool)
                m_editor->m_connectTool->p_GrowAlongPath(path, r);
        }
    } else {
        killWithRebuild(m_draggedBit.get());
        m_editor->p_PlayClick(true);
        m_editor->m_changed = true;
    }
    p_DropMovedCell();
}

void c_BrainToolMove::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_Biobit* hovered = p_mouseOverBit();
    if (keyHit(c_CircuitWindow::m_KEY_CTRL) && !p_IsActiveTool()) {
        m_ctrlMode = true;
        p_SetActiveTool2(this);
    }
    // The connect tool cannot start from this piece, so the move tool takes over while it is
    // hovered or dragged.
    if (hovered && !hovered->m_canConnect && m_editor->m_activeTool &&
        m_editor->m_activeTool->m_toolName == "connect" && m_IsBitMovable(hovered)) {
        m_connectMode = true;
        p_SetActiveTool2(this);
    }
    if (p_IsActiveTool() && (m_ctrlMode || m_connectMode)) {
        if (m_ctrlMode && !ctrlDown()) m_ctrlMode = false;
        bool held = false;
        if (m_connectMode) {
            // A drag in progress keeps the mode alive even when the cursor leaves the soma.
            if (!m_draggedBit && !m_IsBitMovable(hovered)) m_connectMode = false;
            else held = true;
        }
        if (!m_ctrlMode && !held) p_SetActiveTool2(nullptr);
    }
    if (!p_IsActiveTool()) {
        m_ctrlMode = false;
        m_connectMode = false;
        if (p_TabPressed()) p_SetActiveTool2(this);
    }
    p_UpdateTab(canvas);
    if (p_IsActiveTool()) {
        // A click that placed nothing selects; a tap's release comes after
        // its own grab, any other release before a new one.
        auto click = [&] {
            if (!p_mouseOverTile() || m_hasMoved) return;
            if (!hovered) m_editor->p_ClearSelectedBits();
            else if (hovered == m_draggedBit.get()) m_editor->p_SelectBit(hovered);
        };
        if (leftReleased() && !leftTapped()) click();
        if (leftHit() && m_IsBitMovable(hovered)) {
            m_editor->p_ClearSelectedBits();
            m_draggedBit = bb_Self(hovered);
        }
        if (leftTapped()) click();
    }
    if (!m_draggedBit) return;
    Ref<c_HexTile> target = selfTile(p_mouseOverTile());
    bool overIcon = false;
    Ref<c_Brain> brain = p_brain();
    if (m_editor->m_gangliaMenu && brain)
        if (Ref<c_GanglionIcon> icon = m_editor->m_gangliaMenu->p_HoveredGanglionIcon()) {
            overIcon = true;
            if (icon->m_ganglion != brain->m_currentGanglion) {
                icon->m_ganglion->p_ClearTileHighlights();
                // The hovered tile belongs to the ganglion being left, so the target is replaced
                // with an open tile of the new one.
                brain->p_SetCurrentGanglion(icon->m_ganglion);
                // atan2(x, y): the angle is measured from the y axis, as the open-tile search takes it.
                target = icon->m_ganglion->p_FindOpenTile(
                    std::atan2(icon->m_position->p_x(), icon->m_position->p_y()) * c_BrainRenderer::m_RAD2DEG,
                    m_draggedBit.get());
            }
        }
    if (target) {
        // The soma is not drawn at its last position while the cursor is over another occupied
        // tile; p_Draw5 shows it at the cursor instead.
        if (!target->m_biobits.empty() && hovered != m_draggedBit.get()) m_draggedBit->m_hiddenThisFrame = true;
        p_PlaceDragged(target);
    } else {
        m_draggedBit->m_hiddenThisFrame = true;
    }
    // Letting go over a ganglion icon counts as on the brain, so it never deletes the soma.
    if (leftReleased()) p_Drop(target != nullptr || overIcon);
}

void c_BrainToolMove::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool::p_Draw5(canvas);
    if (!p_IsActiveTool() || !canvas) return;
    if ((p_mouseOverTile() || (m_tab && m_tab->p_Hovered())) && m_cursorImage)
        drawCursor(canvas, m_cursorImage, 0, 0, 0, leftDown() ? 0.65f : 1.0f);
    c_HexTile* tile = p_mouseOverTile();
    // Draws a faint copy at the cursor whenever the soma is not the first piece of the hovered
    // tile.
    if (m_draggedBit && (!tile || tile->m_biobits.empty() || tile->m_biobits.front() != m_draggedBit.get())) {
        Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
        if (hud)
            c_BrainRenderer::m_DrawBiobit(hud, m_draggedBit.get(), *canvas->p_CursorPos(hud), 1, 1, 1, false,
                                          0.4f + 0.1f * c_Rotator::m_mediumPlus);
    }
}
