/*
 * Implements the brain editor's tools, which share one pattern: p_Update2 reads the input and the
 * hovered tile or piece, changes the brain's current ganglion and raises m_changed on the editor,
 * while p_Draw5 adds cursors, previews and widgets. At most one tool is active, and tools pass
 * that role on through p_SetActiveTool2; the connect tool picks it up when the brain can be
 * edited, the select tool when it cannot. The move tool borrows the connect tool's growing and the
 * ganglia menu's hovered icon. Loose ends, modify, delete and the ganglia menu work without being
 * the active tool.
 */
#include "editors/braintools.h"

#include <algorithm>
#include <cmath>

#include "content/generatormanager.h"
#include "core/printlog.h"
#include "core/text.h"
#include "editors/brainrenderer.h"
#include "editors/circuitwindow.h"
#include "engine/image2.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/options.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

namespace {

const std::string kHud = "hud";
const std::string kBrainFx = "brainfx";
const std::string kSparkImage = "gfx/effects/spark.png";
const std::string kSlotSound = "sfx/ui/category_open.ogg";
const std::string kGanglionSound = "sfx/ui/brain_open.ogg";

// The input helpers below report nothing pressed while the key or cursor object does not exist, so
// the tools can call them without a check of their own.
bool shiftDown() { return c_Key::m_main && c_Key::m_Down(c_CircuitWindow::m_KEY_SHIFT, ""); }
bool ctrlDown() { return c_Key::m_main && c_Key::m_Down(c_CircuitWindow::m_KEY_CTRL, ""); }
bool keyHit(int32_t key) { return c_Key::m_main && c_Key::m_Hit(key, "") > 0; }
bool leftHit() { return c_Cursor::m_main && c_Cursor::m_left().m_hit; }
bool leftDown() { return c_Cursor::m_main && c_Cursor::m_left().m_down; }
bool leftReleased() { return c_Cursor::m_main && c_Cursor::m_left().m_released; }
bool rightHit() { return c_Cursor::m_main && c_Cursor::m_right().m_hit; }
bool rightDown() { return c_Cursor::m_main && c_Cursor::m_right().m_down; }

// A piece that passes can have its tile, cell and ganglion dereferenced, and the loose-end code
// relies on that. A null or dead piece fails.
bool toolUsable(const c_Biobit* b) { return b && !b->m_dead && b->m_tile && b->m_cell && b->m_tile->p_ganglion(); }

// Turns the raw tile pointer from the mouse query into an owning reference; null stays null.
Ref<c_HexTile> selfTile(c_HexTile* t) { return t ? bb_Self(t) : nullptr; }

// Compares by identity, so a null tile matches only a null slot.
bool isCornerSlot(const c_Ganglion& g, const c_HexTile* t) {
    for (const Ref<c_HexTile>& c : g.m_cornerSlots)
        if (c.get() == t) return true;
    return false;
}

// Null and dead pieces are ignored, so callers may pass the result of a parent lookup straight in.
void killWithRebuild(c_Biobit* b) {
    if (!b || b->m_dead) return;
    // Flagged before the kill, while the piece still has its cell; the cell's solver must be set
    // up again without this piece.
    if (b->m_cell) b->m_cell->m_needsSolverSetup = true;
    b->p_Kill();
}

void drawCursor(const Ref<c_ZelCanvas>& canvas, const Ref<c_Image2>& image, float dx, float dy, float angle,
                float scale) {
    if (!canvas || !image) return;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
    if (!hud) return;
    Ref<c_Vector2> at = canvas->p_CursorPos(hud);
    // Cut to whole pixels: a cursor at 100.7 with dx -3.2 gives 97.5 and is drawn at 97.
    hud->p_DrawImage2(image, static_cast<float>(static_cast<int32_t>(at->p_x() + dx)),
                      static_cast<float>(static_cast<int32_t>(at->p_y() + dy)), angle, scale, scale);
}

}  // namespace

// ================================================================ paint

void c_BrainToolPaint::p_Clear() {
    // Forgets the chosen type, after which p_Update2 drops the tool. The palette is deselected
    // with it, or its icon would stay lit for a type no longer chosen.
    m_cellPaint.clear();
    if (Ref<c_ZelGuiMenubar> menu = m_editor ? m_editor->m_cellMenu : nullptr)
        if (menu->m_selected) {
            menu->m_selected = nullptr;
            menu->m_selectionChanged = true;
        }
}

void c_BrainToolPaint::p_SetCellPaint(const std::string& name) {
    // The lower-case form is what the generator table is searched with and what icon tags are
    // compared to, so a tag with capitals would never show as selected.
    m_cellPaint = bb_text_ToLower(name);
    p_SetActiveTool2(this);
    bb_printlog_PrintLog("setting cell paint : '" + m_cellPaint + "'     from cellname '" + bb_text_ToLower(name) +
                         "'");
}

void c_BrainToolPaint::p_UpdateMenu4(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_ZelGuiMenubar> menu = m_editor->m_cellMenu;
    if (!menu) return;
    // Must run before the loop, which reads the press state this call refreshes.
    menu->p_Update2(canvas);
    for (const Ref<c_ZelGuiSVG>& icon : m_editor->m_paletteIcons) {
        if (icon->m_button && icon->m_button->m_pressed) {
            p_SetActiveTool2(this);
            p_SetCellPaint(icon->m_tag);
        }
        // Keeps the palette's highlight in step with m_cellPaint even when the type was set by
        // p_SetCellPaint from elsewhere. The last condition stops the changed flag from being
        // raised on every update.
        if (m_cellPaint == icon->m_tag && p_IsActiveTool() && menu->m_selected != icon) {
            menu->m_selected = icon;
            menu->m_selectionChanged = true;
        }
    }
}

void c_BrainToolPaint::p_UpdatePainter() {
    c_HexTile* tile = p_mouseOverTile();
    // Painting happens on the release, and only with a type chosen and the cursor on a tile.
    if (!leftReleased() || !tile || m_cellPaint.empty()) return;
    // Levels without brain editing get no painted cells.
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> g = brain ? brain->m_currentGanglion : nullptr;
    if (!g) return;
    c_Biobit* hovered = p_mouseOverBit();
    // Two cases follow: an empty tile that is no corner slot gets a new neuron, and a replaceable
    // soma is turned into the chosen type. A release anywhere else does nothing.
    if (tile->m_biobits.empty() && !isCornerSlot(*g, tile)) {
        auto it = c_BiobitGenerator::m_types.find(m_cellPaint);
        Ref<c_BiobitGenerator> type =
            it != c_BiobitGenerator::m_types.end() ? it->second : c_BiobitGenerator::m_Get(m_cellPaint);
        // A generator without a host has nothing to build from.
        if (!type || !type->m_host) return;
        // No parent piece is passed, so this begins a new cell. Only a successful build reaches
        // the sound and m_changed.
        if (!type->p_MakeBiobit(brain, selfTile(tile), nullptr, nullptr)) return;
        m_editor->p_PlayClick(false);
        m_editor->p_ClearSelectedBits();
        m_editor->m_changed = true;
    } else if (hovered && hovered->p_soma() && hovered->p_IsReplaceable(m_cellPaint)) {
        Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(m_cellPaint);
        if (!type || !type->m_host) return;
        // The existing soma takes over the type's properties and is not removed, so the same piece
        // can be selected right after.
        type->p_ImprintBiobitProperties(bb_Self(hovered));
        m_editor->p_PlayClick(false);
        m_editor->p_SelectBit(hovered);
        m_editor->m_changed = true;
    }
}

void c_BrainToolPaint::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // With the palette closed neither the menu nor the painter runs, even if this tool is active.
    if (!m_paletteOpen) return;
    if (Ref<c_ZelGuiMenubar> menu = m_editor->m_cellMenu) {
        if (m_editor->m_focused && m_editor->p_IsDetailPanelOpen()) menu->p_Hide();
        else menu->p_Show();
    }
    // Run ahead of the active check so that choosing an icon can activate the tool within the same
    // update.
    p_UpdateMenu4(canvas);
    if (!p_IsActiveTool()) return;
    if (m_cellPaint.empty()) {
        // An active paint tool without a type has nothing to do and hands the role back.
        p_SetActiveTool2(nullptr);
        return;
    }
    p_UpdatePainter();
    c_Biobit* hovered = p_mouseOverBit();
    if (leftHit() && hovered && !hovered->p_IsReplaceable(m_cellPaint)) p_SetActiveTool2(nullptr);
}

void c_BrainToolPaint::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    c_BrainTool::p_Draw5(canvas);
    if (!canvas) return;
    if (m_paletteOpen) {
        Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
        // These sprites are shared through a static map, so whatever colour, offset or layer they
        // were left with is overwritten before the palette draws them.
        for (auto& [name, sprite] : c_BrainRenderer::m_cellSpriteMap) {
            if (!sprite) continue;
            sprite->m_color->p_Set15(0.5f, 0.45f, 0.15f, 1.0f);
            sprite->p_SetTranslate(0, 0);
            // Children have a layer and alpha of their own, which setting the parent would not
            // reach.
            for (const Ref<c_ZelSprite>& s : sprite->p_SelfAndChildList()) {
                s->m_layer = hud;
                s->m_color->m_alpha = 1.0f;
            }
        }
        if (m_editor->m_cellMenu && hud) m_editor->m_cellMenu->p_Draw4(hud);
    }
    c_HexTile* tile = p_mouseOverTile();
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    // The preview appears only where a release could paint: on a tile that is no corner slot, with
    // the tool active and a type chosen.
    if (!p_IsActiveTool() || m_cellPaint.empty() || !tile || !g || isCornerSlot(*g, tile)) return;
    c_Biobit* hovered = p_mouseOverBit();
    if (hovered && !hovered->p_IsReplaceable(m_cellPaint)) return;
    auto it = c_BiobitGenerator::m_types.find(m_cellPaint);
    if (it == c_BiobitGenerator::m_types.end() || !it->second->m_host) return;
    // A throwaway piece carrying the type's host and options, drawn at the tile's centre position
    // without being placed in the brain.
    Ref<c_Biobit> ghost = c_Biobit::m_new();
    ghost->p_InitProperties2(it->second->m_host.get(), &it->second->m_options);
    Ref<c_Vector2> at = c_Ganglion::m_TilePixelPosition(*tile->m_position);
    c_BrainRenderer::m_DrawBiobit(canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER), ghost.get(), *at, 1, 1, 1, false,
                                  0.6f + 0.1f * c_Rotator::m_mediumPlus);
    // Unlinked by hand so that the temporary piece leaves no references behind when it goes.
    ghost->p_Unlink();
}

// ================================================================ connect

void c_BrainToolConnect::p_Init() {
    m_toolName = "connect";
    // The select tool uses the same offset of -70. The two do not collide, because one runs only
    // with brain editing allowed and the other only without it.
    m_tab = c_BrainTab::m_new("icon_connect.png", -70);
    m_tab->p_AddTooltip("Connect", "Click & drag from neurons to create axons.", "");
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_connect.png");
}

void c_BrainToolConnect::p_Clear() {
    // Ends a drag without growing anything. All three fields are reset together, since m_path has
    // meaning only for the current m_startBit.
    m_startBit = nullptr;
    m_path.clear();
    m_hasPath = false;
}

void c_BrainToolConnect::p_UpdatePathList() {
    c_HexTile* tile = p_mouseOverTile();
    // Off the tiles the path found last is kept, as the clearing comes after this return.
    if (!tile || !m_startBit) return;
    m_path.clear();
    m_hasPath = false;
    c_Biobit* hovered = p_mouseOverBit();
    // A neurite cannot end on a piece that refuses connections or on its own cell, so no path is
    // offered there.
    if (hovered && (!hovered->m_acceptsConnections || hovered->m_cell == m_startBit->m_cell)) return;
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    if (!g || !m_startBit->m_tile || m_startBit->m_tile.get() == tile) return;
    t_HexTileList found = g->p_Pathfind_Greedy(m_startBit->m_tile, selfTile(tile), m_startBit->m_cell->m_id);
    // The search returns its path goal first. If the front is not the hovered tile the goal was
    // not reached, and the part found is thrown away.
    if (found.empty() || found.front().get() != tile) return;
    m_path = found;
    m_hasPath = true;
}

// Grows a chain of neurite pieces from start to the path's front, each the child of the one
// before. If the goal holds a piece of another cell the last step makes a synapse there instead of
// a piece. Returns the last piece grown, which is start itself if none was, or null for an empty
// path or start. The move tool uses this to regrow inputs.
Ref<c_Biobit> c_BrainToolConnect::p_GrowAlongPath(const t_HexTileList& path, const Ref<c_Biobit>& start) {
    if (path.empty() || !start) return nullptr;
    Ref<c_Brain> brain = p_brain();
    const Ref<c_HexTile>& goal = path.front();
    // The last piece on the goal tile is the one a synapse would go to.
    c_Biobit* target = goal->m_biobits.empty() ? nullptr : goal->m_biobits.back();
    const bool synapse = target && target->m_cell != start->m_cell;
    Ref<c_Biobit> current = start;
    // Walks backwards because the goal comes first: a path of C, B, A grows on A, then B, and
    // treats C as the goal.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Ref<c_HexTile>& tile = *it;
        if (tile == goal && synapse) {
            std::string type;
            // A piece that already has synapses passes on the type of its first; otherwise type 0
            // of the synapse table is used.
            if (!current->m_synapses.empty()) type = current->m_synapses.front()->m_scriptName;
            else if (Ref<c_Synapse> first = c_SynapseType::m_GetByIndex(0)) type = first->m_scriptName;
            if (!type.empty()) current->p_SynapseWith(bb_Self(target), type);
        } else {
            const bool simulated = current->m_cell && current->m_cell->m_simulateAxons;
            // The script is chosen from the type of the piece grown from, so a neurite goes on as
            // what it was.
            const std::string file = c_BiobitType::m_GetNeuriteScriptFile(current->m_type, simulated);
            Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(file);
            Ref<c_Biobit> grown = type ? type->p_MakeBiobit(brain, tile, current, nullptr) : nullptr;
            // Stops at the first tile that refuses a piece; what was grown so far remains and is
            // returned.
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
    // The default tool of an editable brain: unless move, stimulate or paint is active, this one
    // takes the role, so tools that set the active tool to null end up here.
    if (active != m_editor->m_moveTool.get() && active != m_editor->m_stimulateTool.get() &&
        active != m_editor->m_paintTool.get())
        p_SetActiveTool2(this);
    if (p_TabPressed()) p_SetActiveTool2(this);
    p_UpdateTab(canvas);
    c_Biobit* hovered = p_mouseOverBit();
    if (p_IsActiveTool()) {
        // A release without a path is a plain click, which selects the piece or clears the
        // selection. Shift keeps the selection when the click lands on nothing.
        if (leftReleased() && p_mouseOverTile() && !m_hasPath) {
            if (hovered) m_editor->p_SelectBit(hovered);
            else if (!shiftDown()) m_editor->p_ClearSelectedBits();
        }
        // Comes after the release test, so a new drag does not affect how the old one's release is
        // read.
        if (leftHit() && hovered && hovered->m_canConnect) m_startBit = bb_Self(hovered);
    }
    if (m_startBit) {
        p_UpdatePathList();
        // The marks are set again on each update of the drag, following the path as it changes.
        for (const Ref<c_HexTile>& t : m_path) t->m_marked = true;
        if (leftReleased()) {
            if (m_hasPath) p_GrowAlongPath(m_path, m_startBit);
            // Runs whether or not a path was grown, so a release ends every drag.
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
    // The paint tool leaves pieces it cannot replace to this tool, so the connect cursor already
    // shows over them.
    if (m_editor->p_PaintToolActive() && hovered && !hovered->p_IsReplaceable(m_editor->m_paintTool->m_cellPaint))
        show = true;
    if (!show || !m_cursorImage) return;
    const float s = leftDown() ? 0.65f : 1.0f;
    // The offset scales with the image so that the same spot stays at the cursor: an image 100
    // wide is moved by -20, or by -13 while pressed at scale 0.65.
    drawCursor(canvas, m_cursorImage, -0.2f * s * m_cursorImage->p_Width(), -0.2f * s * m_cursorImage->p_Height(), 0,
               s);
}

// ================================================================ loose ends

void c_BrainToolLooseEnds::p_Init() {
    m_toolName = "select";
    // Nearly two hex units across, cut to a whole pixel number.
    const float size = static_cast<float>(static_cast<int32_t>(bb_hexes_hexToPixel * 1.9f));
    // Buttons, tooltips and suppression flags are parallel lists whose index is the corner number,
    // so each pass must append to all three. p_Init is to run once, as it does not empty them.
    for (int32_t i = 0; i < c_HexTile::m_DIR_COUNT; ++i) {
        auto button = c_ZelGuiShape::m_new(0, 0, size, size, c_ZelGuiShape::m_OVAL, &m_widgets);
        button->m_centered = true;
        // Invisible: the tile below shows the slot, and this shape only supplies hover and press.
        button->m_color->m_alpha = 0.0f;
        button->p_AddButton(true, false);
        button->m_button->m_sfxPress = c_Asset::m_sfx(kSlotSound);
        auto tip = c_ZelGuiTooltip::m_new(button, 330, &m_widgets);
        tip->m_layerName = "tooltips";
        tip->p_AddTitle("Loose end slot");
        tip->p_AddDesc("Grow here to start a loose end.", nullptr);
        tip->p_AddDesc("Click to pull in an existing loose end.", nullptr);
        tip->p_Hide();
        m_slotButtons.push_back(button);
        m_slotTooltips.push_back(tip);
        m_suppressed.push_back(false);
    }
    m_menu = c_ZelGuiMenubar::m_new(0, 0, 250, 250, &m_widgets);
    m_menu->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    m_menu->m_borderWidth = 2;
    m_menu->m_borderColor->p_Set17(*bb_globals_GUI_WHITE);
    m_menu->m_borderFilled = false;
    auto label = c_ZelGuiLabel::m_new("Loose Ends", "devarorav_bold", 0, 25, &m_widgets);
    label->m_color->p_Set15(c_HexTile::m_HIGHLIGHT_RGB[0] / 255.0f, c_HexTile::m_HIGHLIGHT_RGB[1] / 255.0f,
                            c_HexTile::m_HIGHLIGHT_RGB[2] / 255.0f, 1);
    label->p_SetParent(m_menu, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_NONE, 0);
    m_menu->p_Hide();
}

void c_BrainToolLooseEnds::p_Clear() {
    // The menu is null until p_Init has run, so clearing before that does nothing.
    if (!m_menu) return;
    m_menu->p_ClearIcons();
    m_rows.clear();
    m_rowEnds.clear();
    m_menu->p_Hide();
}

void c_BrainToolLooseEnds::p_DeselectCorner() {
    if (m_menu) m_menu->p_Hide();
    // -1 stands for no corner; p_Update2 then ignores presses on rows.
    m_selectedCorner = -1;
}

void c_BrainToolLooseEnds::p_ClearHoverGanglion() {
    // Without a saved ganglion the view was never borrowed, so the call may be repeated freely.
    if (!m_savedGanglion) return;
    m_savedGanglion->p_ClearTileHighlights();
    if (Ref<c_Brain> brain = p_brain()) brain->p_SetCurrentGanglion(m_savedGanglion);
    m_savedGanglion = nullptr;
    m_hoverGanglion = nullptr;
}

// Rebuilds the rows from the brain's present loose ends. m_rows and m_rowEnds are filled in pairs,
// so a row's index finds its loose end. The final menu height depends on the rows, so p_PlaceMenu
// has to come after this.
void c_BrainToolLooseEnds::p_RecalculateLooseEndMenu() {
    m_menu->p_ClearIcons();
    m_rows.clear();
    m_rowEnds.clear();
    // Starts again from the height without rows, or each rebuild would begin from the last one's
    // size.
    m_menu->m_size->p_y2(76);
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> current = brain ? brain->m_currentGanglion : nullptr;
    const float width = m_menu->m_size->p_x();
    if (brain)
        for (const Ref<c_Biobit>& end : brain->p_GetAllLooseEnds()) {
            // Filters out pieces without tile, cell or ganglion, which the lines below
            // dereference.
            if (!toolUsable(end.get())) continue;
            Ref<c_Ganglion> g = end->m_tile->p_ganglion();
            auto row = c_ZelGuiShape::m_new(0, 0, width, 32, c_ZelGuiShape::m_RECT, nullptr);
            c_Biobit* soma = end->m_cell->p_GetSoma();
            auto label = c_ZelGuiLabel::m_new(
                (soma ? soma->m_name : end->m_name) + " " + end->m_cell->p_GetThreeLetterName(false), "devarorav_small",
                50, 6, nullptr);
            row->p_AddTextLabel(label);
            m_menu->p_AddIcon(row, c_ZelGuiMenubar::m_ALIGN_DOWN, "", "");
            row->m_button->m_sounds = false;
            row->m_button->m_hitGrow = 2;
            // Ends already in this ganglion are listed but greyed out and disabled, since there is
            // nothing to pull in.
            if (g == current) {
                row->m_color->p_Set19(*bb_globals_GUI_GREY_DARK);
                label->m_color->p_Set19(*bb_globals_GUI_GREY_LIGHT);
                row->m_button->m_enabled = false;
            } else {
                // Tinted with the colour of the ganglion the end lies in.
                row->m_color->p_Set17(*g->p_GetColor2());
                label->m_color->p_Set15(0, 0, 0, 1);
            }
            m_rows.push_back(row);
            m_rowEnds.push_back(end.get());
        }
    // With nothing to offer, one disabled row says so. Its null loose end makes the update and
    // draw loops pass over it.
    if (m_rows.empty()) {
        auto row = c_ZelGuiShape::m_new(0, 0, width, 32, c_ZelGuiShape::m_RECT, nullptr);
        row->m_color->m_alpha = 0.0f;
        auto label = c_ZelGuiLabel::m_new(m_NONE_ROW, "devarorav_small", 0, 6, nullptr);
        label->m_color->p_Set19(*bb_globals_GUI_GREY_MID);
        row->p_AddTextLabel(label);
        m_menu->p_AddIcon(row, c_ZelGuiMenubar::m_ALIGN_DOWN, "", "");
        row->m_button->m_enabled = false;
        m_rows.push_back(row);
        m_rowEnds.push_back(nullptr);
    }
    m_menu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_DOWN);
}

void c_BrainToolLooseEnds::p_PlaceMenu(float x, float y) {
    // Left of the slot with a gap of 20 and centred on it, but not above m_MENU_TOP. A menu of 250
    // by 200 for a slot at (600, 100) goes to x 330; y would be 0 and becomes 62.
    m_menu->m_position->p_Set11(x - m_menu->m_size->p_x() - 20.0f,
                                std::max(y - m_menu->m_size->p_y() * 0.5f, m_MENU_TOP));
}

// Continues a neurite from another ganglion by making its next piece on a corner slot of the
// current one. Returns null, with nothing changed, for an unusable end, a corner out of range or a
// failed build. The ganglion is read from the brain at the time of the call, so a borrowed view
// must be given back first.
Ref<c_Biobit> c_BrainToolLooseEnds::p_PullLooseEnd(c_Biobit* looseEnd, int32_t corner) {
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> g = brain ? brain->m_currentGanglion : nullptr;
    if (!toolUsable(looseEnd) || !g || corner < 0 || corner >= static_cast<int32_t>(g->m_cornerSlots.size()))
        return nullptr;
    const bool simulated = looseEnd->m_cell->m_simulateAxons;
    Ref<c_BiobitGenerator> type =
        c_BiobitGenerator::m_Get(c_BiobitType::m_GetNeuriteScriptFile(looseEnd->m_type, simulated));
    // The loose end is passed as parent, which joins the new piece to the old cell across the
    // ganglia.
    Ref<c_Biobit> grown =
        type ? type->p_MakeBiobit(brain, g->m_cornerSlots[corner], bb_Self(looseEnd), nullptr) : nullptr;
    if (!grown) return nullptr;
    grown->m_name = looseEnd->m_name;
    // The soma's graphic is taken over, so the new end can be recognised as that neuron's.
    if (c_Biobit* soma = looseEnd->m_cell->p_GetSoma()) grown->m_graphic = soma->m_graphic;
    // The nerve now runs on into this ganglion: one undo step.
    if (m_editor) m_editor->m_changed = true;
    return grown;
}

void c_BrainToolLooseEnds::p_JumpToSource(c_Biobit* looseEnd) {
    if (!toolUsable(looseEnd)) return;
    c_Biobit* soma = looseEnd->m_cell->p_GetSoma();
    if (!soma) return;
    if (soma->m_tile)
        if (Ref<c_Ganglion> g = soma->m_tile->p_ganglion()) {
            g->p_ClearTileHighlights();
            if (Ref<c_Brain> brain = p_brain()) brain->p_SetCurrentGanglion(g);
        }
    m_editor->p_SelectBit(soma);
    // Restarting the grow timer draws the eye to the soma in the ganglion just opened.
    soma->p_InitGrowTimer();
}

std::string c_BrainToolLooseEnds::p_SlotTitle(c_Biobit* end) {
    // p_Update2 compares this string with the title on show to decide on a refill, so the fixed
    // text for an empty slot matters as well.
    if (!toolUsable(end)) return "Loose Ends";
    return end->m_name + " " + end->m_cell->p_GetThreeLetterName(false);
}

void c_BrainToolLooseEnds::p_FillSlotTooltip(const Ref<c_ZelGuiTooltip>& tip, c_Biobit* end) {
    // The old lines go first, since title and descriptions are added and not replaced.
    tip->p_Clear();
    tip->p_AddTitle(p_SlotTitle(end));
    if (toolUsable(end)) {
        // Only the jump: removing a loose end is the delete tool's work.
        tip->p_AddDesc("Click: Jump to source", nullptr);
        tip->m_size->p_x2(240);
    } else {
        tip->p_AddDesc("Grow here to start a loose end.", nullptr);
        tip->p_AddDesc("Click to pull in an existing loose end.", nullptr);
        tip->m_size->p_x2(330);
    }
}

void c_BrainToolLooseEnds::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    // Refreshes hover and press states, which everything below reads.
    c_ZelGui::m_UpdateGuiList(canvas, m_widgets);
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER) : nullptr;
    if (!g) return;
    // Bounded by both lists, so a ganglion with fewer slots than buttons is not read past its end.
    for (int32_t i = 0;
         i < static_cast<int32_t>(m_slotButtons.size()) && i < static_cast<int32_t>(g->m_cornerSlots.size()); ++i) {
        const Ref<c_HexTile>& slot = g->m_cornerSlots[i];
        const Ref<c_ZelGuiShape>& button = m_slotButtons[i];
        if (layer) {
            // The buttons live in screen space and the slots in the brain layer, so positions are
            // converted on each update to follow the view.
            Ref<c_Vector2> screen = canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*slot->m_position), layer);
            button->p_SetPosition2(screen->p_x(), screen->p_y());
        }
        c_Biobit* end = slot->m_biobits.empty() ? nullptr : slot->m_biobits.front();
        const bool hovered = button->m_button && button->m_button->m_hover;
        // A busy cursor belongs to another widget, such as a ganglion icon, and is not taken as a
        // slot press.
        if (button->m_button && button->m_button->m_pressed && !c_Cursor::m_IsBusy()) {
            if (end) {
                p_JumpToSource(end);
            } else {
                // The rows are built before the menu is placed, because placing reads the size
                // they give it.
                p_RecalculateLooseEndMenu();
                m_menu->p_Show();
                p_PlaceMenu(button->m_position->p_x(), button->m_position->p_y());
                m_selectedCorner = i;
            }
            // Keeps the tooltip away after a click until the cursor has left the slot, so it does
            // not cover what the click opened.
            m_suppressed[i] = true;
        }
        if (!hovered || c_Cursor::m_IsBusy()) m_suppressed[i] = false;
        const Ref<c_ZelGuiTooltip>& tip = m_slotTooltips[i];
        tip->m_shown = hovered && !c_Cursor::m_IsBusy() && !m_suppressed[i];
        // Refilled only when the title differs, not on every hovered update.
        if (tip->m_shown && tip->p_GetTitleString() != p_SlotTitle(end)) p_FillSlotTooltip(tip, end);
    }
    if (m_menu->m_shown) {
        const bool menuHovered = m_menu->m_button && m_menu->m_button->m_hover;
        // A press outside both the menu and its rows closes it. Rows are tested separately because
        // each has its own button.
        if ((leftHit() || rightHit()) && !menuHovered) {
            bool rowHovered = false;
            for (const Ref<c_ZelGuiShape>& row : m_rows)
                if (row->m_button && row->m_button->m_hover) rowHovered = true;
            if (!rowHovered) {
                p_DeselectCorner();
                return;
            }
        }
        bool anyHovered = false;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            c_Biobit* end = m_rowEnds[r];
            const Ref<c_ZelGuiShape>& row = m_rows[r];
            // Skips the placeholder row and the greyed-out ends of the current ganglion.
            if (!end || !row->m_button || !row->m_button->m_enabled) continue;
            if (row->m_button->m_hover) {
                anyHovered = true;
                c_Biobit* soma = toolUsable(end) ? end->m_cell->p_GetSoma() : nullptr;
                Ref<c_Ganglion> sg = soma && soma->m_tile ? soma->m_tile->p_ganglion() : nullptr;
                Ref<c_Brain> brain = p_brain();
                // Hovering previews the ganglion of the row's soma, switching only when it is not
                // already in view.
                if (sg && brain && sg != brain->m_currentGanglion) {
                    // Saved only on the first switch. Moving from a row of ganglion B to one of C
                    // must still lead back to A, where the menu was opened.
                    if (!m_savedGanglion) m_savedGanglion = brain->m_currentGanglion;
                    sg->p_ClearTileHighlights();
                    brain->p_SetCurrentGanglion(sg);
                    m_hoverGanglion = sg;
                    soma->m_tile->m_highlighted = true;
                    soma->p_InitGrowTimer();
                }
            }
            if (row->m_button->m_pressed && m_selectedCorner >= 0) {
                // The view goes back first: p_PullLooseEnd grows on the current ganglion, which
                // would otherwise be the previewed one.
                p_ClearHoverGanglion();
                p_PullLooseEnd(end, m_selectedCorner);
                p_DeselectCorner();
                return;
            }
        }
        // Leaving the rows ends the preview; the call does nothing if none was running.
        if (!anyHovered) p_ClearHoverGanglion();
    }
}

void c_BrainToolLooseEnds::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool::p_Draw5(canvas);
    if (!canvas) return;
    c_ZelGui::m_DrawGuiList(canvas, m_widgets, kHud);
    if (!m_menu->m_shown) return;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        c_Biobit* end = m_rowEnds[r];
        c_Biobit* soma = toolUsable(end) ? end->m_cell->p_GetSoma() : nullptr;
        // Covers the placeholder row and any end that is no longer usable.
        if (!soma) continue;
        Ref<c_Vector2> at = m_rows[r]->p_GetDrawPos();
        // At 24 across and half the row's height of 32, in the space left free by the label, which
        // starts at 50.
        c_BrainRenderer::m_DrawBiobit(hud, soma, *c_Vector2::m_new2(at->p_x() + 24, at->p_y() + 16), 0, 0, 0, false,
                                      1.0f);
    }
}

// ================================================================ ganglia menu

Ref<c_GanglionIcon> c_GanglionIcon::m_new(const Ref<c_Ganglion>& ganglion, const c_Vector2& position,
                                          t_GuiList* widgets) {
    // Builds a hexagonal button with a slightly larger outline behind it that marks the current
    // ganglion. A null ganglion makes the smaller grey icon with a plus sign, which stands for
    // adding one; the menu's methods tell the two apart by that null.
    auto icon = bb_New<c_GanglionIcon>();
    icon->m_ganglion = ganglion;
    icon->m_position = c_Vector2::m_new2(position.p_x(), position.p_y());
    // The outline is 12 larger than the button in both cases, which leaves a rim of 6 on each
    // side.
    const float outer = ganglion ? 84.0f : 72.0f, inner = ganglion ? 72.0f : 60.0f;
    icon->m_outline =
        c_ZelGuiShape::m_new(position.p_x(), position.p_y(), outer, outer, c_ZelGuiShape::m_POLYGON, widgets);
    icon->m_outline->m_centered = true;
    icon->m_outline->m_sides = 6;
    icon->m_outline->m_color->p_Set17(*bb_globals_GUI_SALMON);
    icon->m_outline->p_Hide();
    icon->m_button =
        c_ZelGuiShape::m_new(position.p_x(), position.p_y(), inner, inner, c_ZelGuiShape::m_POLYGON, widgets);
    icon->m_button->m_centered = true;
    icon->m_button->m_sides = 6;
    // Placed, hit and drawn in the brain view's coordinates.
    icon->m_outline->m_layerName = c_CircuitWindow::m_BRAIN_LAYER;
    icon->m_button->m_layerName = c_CircuitWindow::m_BRAIN_LAYER;
    icon->m_button->m_color->p_Set17(*bb_globals_GUI_CLOUD);
    icon->m_button->p_AddButton(true, false);
    icon->m_button->m_button->m_sfxHover = nullptr;
    icon->m_button->m_button->m_sfxPress = c_Asset::m_sfx(kGanglionSound);
    // Right presses must register as well, as p_PressIcon uses them to remove a ganglion.
    icon->m_button->m_button->m_rightButton = true;
    // The clickable area is smaller than the drawn one.
    icon->m_button->m_button->m_hitScale = 0.8f;
    if (!ganglion) {
        icon->m_outline->m_color->p_Set15(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
        icon->m_button->m_color->p_Set15(64 / 255.0f, 79 / 255.0f, 100 / 255.0f, 1);
        auto plus = c_ZelGuiLabel::m_new("+", "devarorav_bold", 0, 0, nullptr);
        plus->m_color->p_Set15(201 / 255.0f, 201 / 255.0f, 201 / 255.0f, 1);
        icon->m_button->p_AddTextLabel(plus);
    }
    return icon;
}

// Returns n spots around the brain in cube coordinates, whose three parts sum to 0. Spots lie two
// tiles apart, three to a side, and the place where the side turns is left out. After 18 spots the
// steps close the loop, so a nineteenth would equal the first.
std::vector<Ref<c_Vector3>> c_BrainGangliaMenu::m_RingPositions(int32_t n) {
    static const int32_t dirs[6][3] = {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}, {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}};
    std::vector<Ref<c_Vector3>> out;
    int32_t d = 3;
    // With R for m_RING_DISTANCE, the first three spots are (R-2, 2, -R), (R-4, 4, -R) and (R-6,
    // 6, -R).
    int32_t p[3] = {m_RING_DISTANCE + 2 * dirs[3][0], 2 * dirs[3][1], -m_RING_DISTANCE + 2 * dirs[3][2]};
    for (int32_t made = 1; made <= n; ++made) {
        out.push_back(c_Vector3::m_new2(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
        for (int32_t k = 0; k < 3; ++k) p[k] += 2 * dirs[d][k];
        // After the third spot p stands on (R-8, 8, -R), which is skipped: the direction turns and
        // one more step gives (R-10, 8, 2-R) as the fourth.
        if (made % 3 == 0) {
            d = (d + 1) % 6;
            for (int32_t k = 0; k < 3; ++k) p[k] += 2 * dirs[d][k];
        }
    }
    return out;
}

void c_BrainGangliaMenu::p_ClearIcons() {
    // Both lists hold the icons' shapes, so both are emptied; otherwise old buttons would still be
    // updated and drawn.
    m_icons.clear();
    m_widgets.clear();
}

void c_BrainGangliaMenu::p_MakeIcons() {
    p_ClearIcons();
    Ref<c_Brain> brain = p_brain();
    if (!brain) return;
    const int32_t count = static_cast<int32_t>(brain->m_ganglia.size());
    // One spot more than there are ganglia, so that ring[count] exists for the add icon.
    std::vector<Ref<c_Vector3>> ring = m_RingPositions(count + 1);
    for (int32_t i = 0; i < count; ++i)
        m_icons.push_back(
            c_GanglionIcon::m_new(brain->m_ganglia[i], *c_Ganglion::m_TilePixelPosition(*ring[i]), &m_widgets));
    // Adding is offered only up to the icon limit and only where the brain can be edited.
    if (static_cast<int32_t>(m_icons.size()) <= m_MAX_ICONS_FOR_ADD && c_CircuitWindow::m_CanEditBrain()) {
        auto add = c_GanglionIcon::m_new(nullptr, *c_Ganglion::m_TilePixelPosition(*ring[count]), &m_widgets);
        if (leftDown()) {
            add->m_outline->p_Hide();
            add->m_button->p_Hide();
        }
        add->m_outline->m_shown = true;
        add->m_button->m_shown = true;
        m_icons.push_back(add);
    }
    p_UpdateHighlighting2(true);
}

// Brings the outlines in line with the brain's current ganglion. The add icon keeps its outline at
// full strength. Without instant, an outline that is no longer wanted is left alone; the instant
// pass at the end of p_Update2 takes it away.
void c_BrainGangliaMenu::p_UpdateHighlighting2(bool instant) {
    Ref<c_Brain> brain = p_brain();
    for (const Ref<c_GanglionIcon>& icon : m_icons) {
        if (!icon->m_ganglion) {
            icon->m_outline->m_shown = true;
            icon->m_outline->m_fade = 1.0f;
        } else if (brain && icon->m_ganglion == brain->m_currentGanglion) {
            if (!icon->m_outline->m_shown) {
                if (instant) icon->m_outline->p_Show();
                else icon->m_outline->m_shown = true;
            }
        } else if (icon->m_outline->m_shown && instant) {
            icon->m_outline->p_Hide();
        }
    }
}

Ref<c_GanglionIcon> c_BrainGangliaMenu::p_HoveredGanglionIcon() const {
    for (const Ref<c_GanglionIcon>& icon : m_icons)
        if (icon->m_ganglion && icon->m_button->m_button && icon->m_button->m_button->m_hover) return icon;
    return nullptr;
}

void c_BrainGangliaMenu::p_PressIcon(const Ref<c_GanglionIcon>& icon, bool right) {
    Ref<c_Brain> brain = p_brain();
    if (!brain || !icon) return;
    if (right) {
        // The brain may refuse to destroy a ganglion; the icons and m_changed are then left alone.
        // A right press on the add icon does nothing.
        if (icon->m_ganglion && brain->p_DestroyGanglion(icon->m_ganglion, false)) {
            p_MakeIcons();
            m_editor->m_changed = true;
        }
        return;
    }
    // Switching the view is not an edit, so m_changed is not raised here.
    if (icon->m_ganglion) {
        icon->m_ganglion->p_ClearTileHighlights();
        brain->p_SetCurrentGanglion(icon->m_ganglion);
        p_UpdateHighlighting2(false);
        return;
    }
    if (Ref<c_Ganglion> made = brain->p_AddNewGanglion()) {
        made->p_ClearTileHighlights();
        brain->p_SetCurrentGanglion(made);
    }
    m_editor->p_ClearSelectedBits();
    // Rebuilt because the ring positions and the add icon depend on the number of ganglia.
    p_MakeIcons();
    m_editor->m_changed = true;
}

void c_BrainGangliaMenu::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_Brain> brain = p_brain();
    // The icons were made from another brain, as after a creature is rebuilt. They are dropped
    // here and made anew on the next update; looking at the first is enough, since all come from
    // one brain.
    if (!m_icons.empty() && m_icons.front()->m_ganglion && m_icons.front()->m_ganglion->p_brain() != brain) {
        p_ClearIcons();
        return;
    }
    if (m_icons.empty()) p_MakeIcons();
    c_ZelGui::m_UpdateGuiList(canvas, m_widgets);
    // Pressing an icon can rebuild m_icons, so the loop runs over a copy that also keeps the old
    // icons alive.
    const std::vector<Ref<c_GanglionIcon>> icons = m_icons;
    for (const Ref<c_GanglionIcon>& icon : icons) {
        c_ZelGuiButton* b = icon->m_button->m_button.get();
        if (b && b->m_pressed) {
            // The button reports a press from either side, so the mouse state tells which; right
            // wins if both are down.
            if (rightDown()) p_PressIcon(icon, true);
            else if (leftDown()) p_PressIcon(icon, false);
        }
        // Tells other users of the cursor, such as the loose-end slots, that this hover is taken.
        if (b && b->m_hover) c_Cursor::m_SetBusy();
    }
    p_UpdateHighlighting2(true);
}

void c_BrainGangliaMenu::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    c_BrainTool::p_Draw5(canvas);
    if (!canvas) return;
    c_ZelGui::m_DrawGuiList(canvas, m_widgets, c_CircuitWindow::m_BRAIN_LAYER);
    Ref<c_DrawLayer> layer = canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER);
    // Each ganglion is drawn in miniature on top of its button, so this follows the widget list.
    for (const Ref<c_GanglionIcon>& icon : m_icons)
        if (icon->m_ganglion)
            c_BrainRenderer::m_DrawBrain(layer, icon->m_ganglion, *icon->m_position, m_MINIATURE_SCALE, 0, true);
}

// ================================================================ stimulate

void c_BrainToolStimulate::p_Init() {
    m_toolName = "stimulate";
    m_tab = c_BrainTab::m_new("icon_stimulate.png", 70);
    m_tab->p_AddTooltip("Stimulator", "Click & hold to activate neurons. Shift to inhibit.", "[ Z ]");
    m_sparkSprite = c_GraphicSprite::m_new(kSparkImage, nullptr);
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_stimulate.png");
}

void c_BrainToolStimulate::p_InitializeZapEmitter(const Ref<c_ZelCanvas>& canvas) {
    // Made once, on first use, since its layer comes from a canvas that p_Init does not have.
    if (m_zapEmitter) return;
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(kBrainFx) : nullptr;
    m_zapEmitter = c_EmitterZaps::m_new(m_sparkSprite, layer, -1, m_BURST_MS);
    // Stays silent until p_Update2 finds a target.
    m_zapEmitter->m_active = false;
    // The manager is held weakly; if it is gone the emitter simply is not registered with one.
    if (Ref<c_ZelParticleManager> manager = c_ZelParticleEmitter::m_mainManager.lock())
        m_zapEmitter->p_SetManager(manager);
}

// Prefers the hovered piece and otherwise takes the first usable, visible piece on a neighbouring
// tile, so a near miss still stimulates. Returns null if there is neither.
c_Biobit* c_BrainToolStimulate::p_Target() const {
    if (c_Biobit* b = p_mouseOverBit()) return b;
    c_HexTile* tile = p_mouseOverTile();
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    if (!tile || !g) return nullptr;
    for (const Ref<c_HexTile>& n : g->p_TileNeighbors(*tile))
        for (c_Biobit* b : n->m_biobits)
            if (toolUsable(b) && !b->m_hidden) return b;
    return nullptr;
}

void c_BrainToolStimulate::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // A toggle: the same key switches the tool off again. There is no check for brain editing
    // here, so stimulating also works where the brain is read-only.
    if (keyHit(m_KEY_Z)) p_SetActiveTool2(p_IsActiveTool() ? nullptr : this);
    if (p_TabPressed()) p_SetActiveTool2(this);
    p_UpdateTab(canvas);
    // Zero while the button is up, negative with Shift to inhibit, positive otherwise.
    const int32_t value = !leftDown() ? 0 : shiftDown() ? -m_STRENGTH : m_STRENGTH;
    c_Biobit* target = value != 0 && p_IsActiveTool() ? p_Target() : nullptr;
    if (target) {
        // A piece that shares its compartment hands the stimulation to the piece that stands for
        // that compartment.
        c_Biobit* piece = target->m_sharesCompartment && target->m_compartmentBit ? target->m_compartmentBit : target;
        piece->m_stimulation = value;
        // Comes first because the lines below use m_zapEmitter without a null check.
        p_InitializeZapEmitter(canvas);
        if (canvas)
            if (Ref<c_DrawLayer> layer = canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER))
                m_zapEmitter->m_position->p_Copy(*canvas->p_CursorPos(layer));
        // Only when the emitter starts, so holding the button does not reset the countdown on each
        // update.
        if (!m_zapEmitter->m_active) m_zapEmitter->m_countdown = 1;
        m_zapEmitter->m_active = true;
        m_emitting = true;
    } else {
        if (m_zapEmitter) m_zapEmitter->m_active = false;
        m_emitting = false;
    }
}

void c_BrainToolStimulate::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    c_BrainTool::p_Draw5(canvas);
    if (!p_IsActiveTool() || !m_cursorImage || !canvas) return;
    if (!p_mouseOverTile() && !(m_tab && m_tab->p_Hovered())) return;
    const float s = leftDown() ? 0.85f : 1.0f;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
    if (!hud) return;
    // With Shift the cursor is tinted black to show that it inhibits.
    const float c = shiftDown() ? 0.0f : 1.0f;
    hud->p_SetColor2(c, c, c, 1);
    // The image is turned by 180, so it is shifted by 0.95 of its scaled size to bring it back to
    // the cursor: 95 for a width of 100, or 80.75 while pressed.
    drawCursor(canvas, m_cursorImage, m_cursorImage->p_Width() * 0.95f * s, m_cursorImage->p_Height() * 0.95f * s, 180,
               s);
    // The colour stays set on the layer, so white is restored or later drawing there would be
    // tinted.
    hud->p_SetColor2(1, 1, 1, 1);
}

// ================================================================ select

void c_BrainToolSelect::p_Init() {
    m_toolName = "select";
    m_tab = c_BrainTab::m_new("icon_select.png", -70);
    m_tab->p_AddTooltip("Select", "Click neurons to see their details. Shift + click for multiple traces.", "");
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_select.png");
}

void c_BrainToolSelect::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // The counterpart of the connect tool, for brains that may be viewed but not edited.
    if (c_CircuitWindow::m_CanEditBrain()) return;
    // Takes the role only when it is free, so an active stimulate tool is not pushed aside.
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

// ================================================================ move

void c_BrainToolMove::p_Init() {
    m_toolName = "move";
    m_tab = c_BrainTab::m_new("icon_move.png", 0);
    m_tab->p_AddTooltip("Move", "Drag to move neurons.", "[ Hold Ctrl ]");
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_move_big.png");
}

bool c_BrainToolMove::m_IsBitMovable(const c_Biobit* bit) {
    if (!bit || !bit->p_soma() || !bit->m_canMove) return false;
    // A bundle is dragged by its base piece alone; a piece without a bundle only needs to be a
    // movable soma.
    return !bit->m_bundle || bit->m_bundle->p_GetBaseBit() == bit;
}

void c_BrainToolMove::p_DropMovedCell() {
    // The one place a move is reported, so a drag across many tiles gives a single change and a
    // drag that placed nothing gives none.
    if (m_hasMoved && m_draggedBit && m_editor) m_editor->m_changed = true;
    m_draggedBit = nullptr;
    m_hasMoved = false;
    m_regrowBits.clear();
}

// Moves the soma at once and then looks at every piece with a synapse to it. Those inputs are cut
// back to a point worth regrowing from, and that point is kept in m_regrowBits until the drop.
// Returns false, with nothing altered, if the soma does not fit.
bool c_BrainToolMove::p_PlaceDragged(const Ref<c_HexTile>& tile) {
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> g = brain ? brain->m_currentGanglion : nullptr;
    if (!g || !m_draggedBit || !tile || !g->p_DoesBiobitFit(tile.get(), m_draggedBit.get())) return false;
    m_draggedBit->p_PlaceAtTile(tile, false);
    // Killing pieces changes the brain's own list, so a copy is walked; dead entries in it are
    // skipped.
    const t_BiobitList all = brain->m_biobits;
    for (const Ref<c_Biobit>& p : all) {
        if (!p || p->m_dead || !c_Synapse::m_With(p.get(), m_draggedBit.get())) continue;
        // Branching pieces, pieces with other synapses downstream and dendrites are still needed,
        // so they stay and are regrown from as they are.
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
        // Everything from b onward served this synapse only, so it goes and its parent becomes the
        // starting point of a fresh path.
        m_regrowBits.push_back(bb_Self(q));
        // Here b has no parent other than itself and must not be killed; the connections leading
        // away from the soma are cut instead.
        if (b == q) {
            const t_BiobitPtrList connected = b->m_connections;
            for (c_Biobit* c : connected)
                if (c->m_somaDistance > b->m_somaDistance) killWithRebuild(c);
        } else {
            killWithRebuild(b);
        }
    }
    // The list grows over several placements of one drag, and a later cut can kill a stump noted
    // before.
    std::erase_if(m_regrowBits, [](const Ref<c_Biobit>& r) { return !r || r->m_dead; });
    m_draggedBit->p_Prune();
    if (m_draggedBit->m_bundle && m_draggedBit->m_bundle->p_GetBaseBit() == m_draggedBit.get())
        for (c_Biobit* member : m_draggedBit->m_bundle->m_members) member->p_Prune();
    m_hasMoved = true;
    return true;
}

void c_BrainToolMove::p_Drop(bool onBrain) {
    if (!m_draggedBit) return;
    // Dropping off the brain deletes the soma only if it is deletable; otherwise it stays on its
    // last tile.
    if (onBrain || !m_draggedBit->m_canDelete) {
        if (Ref<c_Timer> t = m_draggedBit->m_growTimer) {
            // The soma's growth is replayed from one quarter in: of a duration of 800, 600 remain.
            t->m_remaining = static_cast<int32_t>(t->m_duration * 0.75f);
            t->m_fired = t->m_remaining <= 0;
        }
        Ref<c_Ganglion> g = m_editor->p_ganglion();
        for (const Ref<c_Biobit>& r : m_regrowBits) {
            if (!g || !r || r->m_dead || !r->m_tile || !r->m_cell || !m_draggedBit->m_tile) continue;
            t_HexTileList path = g->p_Pathfind_Greedy(r->m_tile, m_draggedBit->m_tile, r->m_cell->m_id);
            // Regrows only along a path that truly ends on the soma's tile; the front is the goal.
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
    // Ctrl borrows the tool: m_ctrlMode records that it is to be given back when the key is let
    // go.
    if (keyHit(c_CircuitWindow::m_KEY_CTRL) && !p_IsActiveTool()) {
        m_ctrlMode = true;
        p_SetActiveTool2(this);
    }
    // Compared by tool name: over a soma that cannot start a connection, dragging can only mean
    // moving, so the connect tool yields.
    if (hovered && !hovered->m_canConnect && m_editor->m_activeTool &&
        m_editor->m_activeTool->m_toolName == "connect" && m_IsBitMovable(hovered)) {
        m_connectMode = true;
        p_SetActiveTool2(this);
    }
    if (p_IsActiveTool() && (m_ctrlMode || m_connectMode)) {
        if (m_ctrlMode && !ctrlDown()) m_ctrlMode = false;
        bool held = false;
        if (m_connectMode) {
            if (!m_draggedBit && !m_IsBitMovable(hovered)) m_connectMode = false;
            else held = true;
        }
        // Given back once neither reason for borrowing holds. Chosen by its tab, the tool has both
        // flags false and stays active.
        if (!m_ctrlMode && !held) p_SetActiveTool2(nullptr);
    }
    if (!p_IsActiveTool()) {
        m_ctrlMode = false;
        m_connectMode = false;
        if (p_TabPressed()) p_SetActiveTool2(this);
    }
    p_UpdateTab(canvas);
    if (p_IsActiveTool()) {
        // Read before a new grab, so hovered is compared with the soma of the drag just ending. A
        // release that moved nothing counts as a click.
        if (leftReleased() && p_mouseOverTile() && !m_hasMoved) {
            if (!hovered) m_editor->p_ClearSelectedBits();
            else if (hovered == m_draggedBit.get()) m_editor->p_SelectBit(hovered);
        }
        if (leftHit() && m_IsBitMovable(hovered)) {
            m_editor->p_ClearSelectedBits();
            m_draggedBit = bb_Self(hovered);
        }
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
                brain->p_SetCurrentGanglion(icon->m_ganglion);
                // atan2(x, y): the angle is measured from the y axis, as the open-tile search takes it.
                target = icon->m_ganglion->p_FindOpenTile(
                    std::atan2(icon->m_position->p_x(), icon->m_position->p_y()) * c_BrainRenderer::m_RAD2DEG,
                    m_draggedBit.get());
            }
        }
    if (target) {
        if (!target->m_biobits.empty() && hovered != m_draggedBit.get()) m_draggedBit->m_hiddenThisFrame = true;
        p_PlaceDragged(target);
    } else {
        m_draggedBit->m_hiddenThisFrame = true;
    }
    // An icon under the cursor counts as on the brain, so a drop there does not delete.
    if (leftReleased()) p_Drop(target != nullptr || overIcon);
}

void c_BrainToolMove::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool::p_Draw5(canvas);
    if (!p_IsActiveTool() || !canvas) return;
    if ((p_mouseOverTile() || (m_tab && m_tab->p_Hovered())) && m_cursorImage)
        drawCursor(canvas, m_cursorImage, 0, 0, 0, leftDown() ? 0.65f : 1.0f);
    c_HexTile* tile = p_mouseOverTile();
    // While the soma does not lie first on the hovered tile, a faint copy follows the cursor to
    // show what is being carried.
    if (m_draggedBit && (!tile || tile->m_biobits.empty() || tile->m_biobits.front() != m_draggedBit.get())) {
        Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
        if (hud)
            c_BrainRenderer::m_DrawBiobit(hud, m_draggedBit.get(), *canvas->p_CursorPos(hud), 1, 1, 1, false,
                                          0.4f + 0.1f * c_Rotator::m_mediumPlus);
    }
}

// ================================================================ modify

void c_BrainToolModify::p_Init() {
    m_toolName = "modify";
    // Emptied first so that the table holds exactly seven entries however often this runs.
    m_strengthSteps.clear();
    for (int32_t i = 0; i <= 6; ++i)
        m_strengthSteps.push_back(bb_maths_ThreePartInterpolate(static_cast<float>(i), 0, 3, 6, 0.25f, 1, 2.5f));
}

void c_BrainToolModify::p_FlipSynapse(const Ref<c_Synapse>& synapse, bool reverse) {
    if (!synapse) return;
    Ref<c_Synapse> next = c_SynapseType::m_GetNext(synapse.get(), reverse ? -1 : 1);
    if (!next) return;
    synapse->p_Replace(next->m_scriptName, nullptr);
    // The sending cell's solver was set up for the old synapse type and has to be set up again.
    if (synapse->m_preBiobit && synapse->m_preBiobit->m_cell) synapse->m_preBiobit->m_cell->m_needsSolverSetup = true;
    m_editor->m_changed = true;
}

void c_BrainToolModify::p_FlipCellOption(c_Biobit* piece, bool reverse) {
    if (!piece) return;
    if (!piece->m_options.empty()) {
        // Only the first option is cycled; the piece is then set up anew with the whole list,
        // passed as a copy.
        piece->m_options.front()->p_Flip3(reverse);
        const t_ChoiceList options = piece->m_options;
        piece->p_InitProperties3(piece->m_scriptHash, &options);
    }
    m_editor->m_changed = true;
}

void c_BrainToolModify::p_FlipNeuriteType(c_Biobit* piece, int32_t type) {
    if (!piece || piece->p_soma()) return;
    // An invalid type or the soma type means cycling: the next type is taken within 1 to 2, so a
    // neurite can never become a soma.
    if (!c_BiobitType::m_Valid(type) || type == c_BiobitType::m_SOMA) type = bb_maths_Wrap(piece->m_type + 1, 1, 2);
    piece->p_SetNeuriteTypeFromFile(type);
    m_editor->m_changed = true;
}

bool c_BrainToolModify::p_ChangeSynapseStrength(const Ref<c_Synapse>& synapse, int32_t steps) {
    if (steps == 0 || !synapse || m_strengthSteps.empty()) return false;
    int32_t c = 0;
    float best = 1e30f;
    for (int32_t i = 0; i < static_cast<int32_t>(m_strengthSteps.size()); ++i) {
        const float d = std::fabs(m_strengthSteps[i] - synapse->m_strength);
        // Picks the nearest table entry, so a strength between two entries is measured from the
        // closer one, and from the later one if both are equally near.
        if (d <= best) {
            best = d;
            c = i;
        }
    }
    const int32_t n = std::clamp(c + steps, 0, static_cast<int32_t>(m_strengthSteps.size()) - 1);
    const float strength = m_strengthSteps[n];
    // Too small a difference counts as none, so scrolling on at the end of the table adds no undo
    // steps.
    if (std::fabs(strength - synapse->m_strength) <= 0.001f) return false;
    // Set through the sending piece where there is one, as its synapses share a strength; a
    // synapse without one is set directly.
    if (c_Biobit* pre = synapse->m_preBiobit) pre->p_SetSynapseStrength(strength);
    else synapse->m_strength = strength;
    m_editor->m_changed = true;
    return true;
}

// Synapses come first, then a soma's option, then the neurite type, which is cycled only in cells
// that simulate their axons.
void c_BrainToolModify::p_Tab(bool reverse) {
    c_Biobit* piece = p_mouseOverBit();
    if (!piece) return;
    if (!piece->m_synapses.empty()) {
        const std::vector<Ref<c_Synapse>> synapses = piece->m_synapses;
        for (const Ref<c_Synapse>& s : synapses) p_FlipSynapse(s, reverse);
    } else if (piece->p_soma()) {
        p_FlipCellOption(piece, reverse);
    } else if (piece->m_cell && piece->m_cell->m_simulateAxons) {
        p_FlipNeuriteType(piece, -1);
    }
    // Selecting the piece again refreshes what is shown for it, but only if it was the sole
    // selection.
    if (m_editor->m_selectedBits.size() == 1 && m_editor->m_selectedBits.front().get() == piece)
        m_editor->p_SelectBit(piece);
}

void c_BrainToolModify::p_Wheel(int32_t steps) {
    c_Biobit* piece = p_mouseOverBit();
    if (!piece || piece->m_synapses.empty() || steps == 0) return;
    // The piece's synapses share one strength: one wheel step moves it by one entry.
    p_ChangeSynapseStrength(piece->m_synapses.front(), steps);
}

void c_BrainToolModify::p_Update2(const Ref<c_ZelCanvas>&) {
    if (!c_CircuitWindow::m_CanEditBrain() || !p_mouseOverBit()) return;
    if (keyHit(m_KEY_TAB)) p_Tab(ctrlDown() || shiftDown());
    const int32_t t = c_Cursor::m_main ? c_Cursor::m_GetScroll() : 0;
    if (t != 0) p_Wheel(t);
}

// ================================================================ delete

void c_BrainToolDelete::p_DeleteHovered(bool shift) {
    c_Biobit* piece = p_mouseOverBit();
    if (!piece) return;
    // A piece that cannot be deleted loses its connections instead. The list is copied because the
    // kills alter it, and a connection already dead is passed over.
    if (!piece->m_canDelete) {
        const t_BiobitPtrList connected = piece->m_connections;
        for (c_Biobit* c : connected) {
            if (c->m_dead) continue;
            killWithRebuild(c);
            m_editor->m_changed = true;
        }
        return;
    }
    if (piece->p_soma()) {
        killWithRebuild(piece);
        m_editor->m_changed = true;
        return;
    }
    if (!piece->m_synapses.empty()) {
        // The first delete on a piece with synapses removes those; the neurite goes along only if
        // it then leads nowhere.
        piece->p_KillAllSynapses();
        m_editor->m_changed = true;
        if (!piece->p_DoesNeuriteBranch() && piece->p_CountDownstreamSynapses(0) == 0 &&
            piece->m_type != c_BiobitType::m_DENDRITE)
            killWithRebuild(piece->p_GetBranchingParent());
        return;
    }
    // Normally the whole unbranched stretch back to the last branching point goes. Shift, or a
    // dendrite, limits it to the hovered piece.
    if (!shift && piece->m_type != c_BiobitType::m_DENDRITE) killWithRebuild(piece->p_GetBranchingParent());
    else killWithRebuild(piece);
    m_editor->m_changed = true;
}

void c_BrainToolDelete::p_Update2(const Ref<c_ZelCanvas>&) {
    if (!rightHit() && !keyHit(m_KEY_DELETE)) return;
    // The stimulate tool protects the brain from deletion, but a right click still falls through
    // to the reset below.
    if (p_mouseOverBit() && m_editor->m_activeTool != m_editor->m_stimulateTool.get() &&
        c_CircuitWindow::m_CanEditBrain())
        p_DeleteHovered(shiftDown());
    if (m_editor->m_changed) m_editor->p_PlayClick(true);
    // Runs even if nothing was deleted, so a right click also serves to cancel the selection and
    // the tool in use.
    m_editor->p_ClearSelectedBits();
    m_editor->p_ClearTools();
    p_SetActiveTool2(nullptr);
}

// ================================================================ ablate

void c_BrainToolAblate::p_Init() {
    // Takes the same tab offset, 0, as the move tool, whose tab is updated and drawn only while
    // the brain can be edited.
    m_toolName = "ablate";
    m_tab = c_BrainTab::m_new("icon_ablate.png", 0);
    m_tab->p_AddTooltip("Ablate", "Click on neurons to EXPLODE THEM WITH A LASER.", "");
}
