/*
 * Puts neurons of a chosen type on the current ganglion and runs the palette they are chosen from.
 * A pressed palette icon goes through p_SetCellPaint, which stores the type in m_cellPaint and
 * makes this tool active; p_UpdatePainter then acts on each left release over a tile. An empty
 * m_cellPaint means nothing is chosen, and p_Update2 then gives up the active tool. p_Draw5
 * previews the result with the same kind of checks as the painter.
 */
#include "editors/braintoolpaint.h"

#include "content/generatormanager.h"
#include "core/printlog.h"
#include "core/text.h"
#include "editors/brainrenderer.h"
#include "editors/circuitwindow.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/options.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"

using bb_braintool::isCornerSlot;
using bb_braintool::kHud;
using bb_braintool::leftHit;
using bb_braintool::leftReleased;
using bb_braintool::selfTile;

void c_BrainToolPaint::p_Clear() {
    m_cellPaint.clear();
    if (Ref<c_ZelGuiMenubar> menu = m_editor ? m_editor->m_cellMenu : nullptr)
        if (menu->m_selected) {
            // The selection and its changed flag go together, so the menu learns that its
            // highlighted icon is gone.
            menu->m_selected = nullptr;
            menu->m_selectionChanged = true;
        }
}

void c_BrainToolPaint::p_SetCellPaint(const std::string& name) {
    // Lower case, because this name is the key looked up in the generator table and is compared
    // exactly with the icons' tags.
    m_cellPaint = bb_text_ToLower(name);
    p_SetActiveTool2(this);
    bb_printlog_PrintLog("setting cell paint : '" + m_cellPaint + "'     from cellname '" + bb_text_ToLower(name) +
                         "'");
}

void c_BrainToolPaint::p_UpdateMenu4(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_ZelGuiMenubar> menu = m_editor->m_cellMenu;
    if (!menu) return;
    // The menu is updated first so that the button states read below are those of this update.
    menu->p_Update2(canvas);
    for (const Ref<c_ZelGuiSVG>& icon : m_editor->m_paletteIcons) {
        if (icon->m_button && icon->m_button->m_pressed) {
            p_SetActiveTool2(this);
            p_SetCellPaint(icon->m_tag);
        }
        // Tested against the present selection so that m_selectionChanged is raised once and not
        // on every update.
        if (m_cellPaint == icon->m_tag && p_IsActiveTool() && menu->m_selected != icon) {
            menu->m_selected = icon;
            menu->m_selectionChanged = true;
        }
    }
}

void c_BrainToolPaint::p_UpdatePainter() {
    c_HexTile* tile = p_mouseOverTile();
    if (!leftReleased() || !tile || m_cellPaint.empty()) return;
    // Levels without brain editing get no painted cells.
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> g = brain ? brain->m_currentGanglion : nullptr;
    if (!g) return;
    c_Biobit* hovered = p_mouseOverBit();
    // Corner slots are kept for loose ends, so an empty one is not painted.
    if (tile->m_biobits.empty() && !isCornerSlot(*g, tile)) {
        auto it = c_BiobitGenerator::m_types.find(m_cellPaint);
        // A name missing from the table is asked of m_Get before giving up.
        Ref<c_BiobitGenerator> type =
            it != c_BiobitGenerator::m_types.end() ? it->second : c_BiobitGenerator::m_Get(m_cellPaint);
        if (!type || !type->m_host) return;
        // A bundle is painted whole or not at all: a tile where one of its
        // members would find no free tile cannot be painted.
        if (!type->p_FitsAt(tile)) return;
        // The null arguments mean no parent piece: the neuron starts a cell of its own. Sound,
        // selection and m_changed follow only once it exists.
        if (!type->p_MakeBiobit(brain, selfTile(tile), nullptr, nullptr)) return;
        m_editor->p_PlayClick(false);
        m_editor->p_ClearSelectedBits();
        // Raised once per painted cell, whatever the number of members a bundle brings.
        m_editor->m_changed = true;
    } else if (hovered && hovered->p_soma() && hovered->p_IsReplaceable(m_cellPaint)) {
        Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(m_cellPaint);
        if (!type || !type->m_host) return;
        // Painted over with a bundle's type, the soma takes its members on
        // the tiles around it as a fresh paint would, or stays as it is.
        if (!type->p_Repaint(brain, bb_Self(hovered))) return;
        m_editor->p_PlayClick(false);
        m_editor->p_SelectBit(hovered);
        m_editor->m_changed = true;
    }
}

void c_BrainToolPaint::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_paletteOpen) return;
    if (Ref<c_ZelGuiMenubar> menu = m_editor->m_cellMenu) {
        // The palette gives way to the detail panel while the editor is focused and that panel is
        // open.
        if (m_editor->m_focused && m_editor->p_IsDetailPanelOpen()) menu->p_Hide();
        else menu->p_Show();
    }
    // Comes before the active test, so an icon pressed in this update can already activate the
    // tool.
    p_UpdateMenu4(canvas);
    if (!p_IsActiveTool()) return;
    if (m_cellPaint.empty()) {
        p_SetActiveTool2(nullptr);
        return;
    }
    // A press on a neuron the chosen type cannot replace is the connect
    // tool's. That is judged on the neuron as it was pressed: a tap repaints
    // it within this same update, after which it is of the chosen type.
    c_Biobit* hovered = p_mouseOverBit();
    const bool connectsFrom = leftHit() && hovered && !hovered->p_IsReplaceable(m_cellPaint);
    p_UpdatePainter();
    if (connectsFrom) p_SetActiveTool2(nullptr);
}

void c_BrainToolPaint::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    c_BrainTool::p_Draw5(canvas);
    if (!canvas) return;
    if (m_paletteOpen) {
        Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
        // The sprites live in a static map shared with other drawing, so their colour, position
        // and layer are set again for the palette before it is drawn.
        for (auto& [name, sprite] : c_BrainRenderer::m_cellSpriteMap) {
            if (!sprite) continue;
            sprite->m_color->p_Set15(0.5f, 0.45f, 0.15f, 1.0f);
            sprite->p_SetTranslate(0, 0);
            for (const Ref<c_ZelSprite>& s : sprite->p_SelfAndChildList()) {
                s->m_layer = hud;
                s->m_color->m_alpha = 1.0f;
            }
        }
        if (m_editor->m_cellMenu && hud) m_editor->m_cellMenu->p_Draw4(hud);
    }
    c_HexTile* tile = p_mouseOverTile();
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    if (!p_IsActiveTool() || m_cellPaint.empty() || !tile || !g || isCornerSlot(*g, tile)) return;
    c_Biobit* hovered = p_mouseOverBit();
    // No preview over a neuron the type cannot replace, matching the painter's refusal.
    if (hovered && !hovered->p_IsReplaceable(m_cellPaint)) return;
    auto it = c_BiobitGenerator::m_types.find(m_cellPaint);
    if (it == c_BiobitGenerator::m_types.end() || !it->second->m_host) return;
    // The hovered piece is passed along because painting would take its place, not a free tile.
    if (!it->second->p_FitsAt(tile, hovered)) return;
    Ref<c_Biobit> ghost = c_Biobit::m_new();
    ghost->p_InitProperties2(it->second->m_host.get(), &it->second->m_options);
    Ref<c_Vector2> at = c_Ganglion::m_TilePixelPosition(*tile->m_position);
    c_BrainRenderer::m_DrawBiobit(canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER), ghost.get(), *at, 1, 1, 1, false,
                                  0.6f + 0.1f * c_Rotator::m_mediumPlus);
    // The ghost exists for this one draw; it is unlinked before its reference goes so that nothing
    // keeps pointing at it.
    ghost->p_Unlink();
}
