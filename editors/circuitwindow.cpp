/*
 * Loads, updates and draws the brain editor. Loading runs in numbered stages that build the tools,
 * menus, cell icons and panels, and p_Update2 and p_Draw5 test for those not built yet. An update
 * first follows the workshop's creature, then lets the selection pick a panel, then handles hover,
 * palette, tools and voltage records for the current ganglion, and moves the view last. Edits are
 * gathered in m_changed, which makes the same update refresh the panel and the brain. Hover,
 * selection and traces belong to one creature and are cleared when it is replaced.
 */
#include "editors/circuitwindow.h"

#include <algorithm>
#include <cmath>

#include "content/generatormanager.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/levelflags.h"
#include "editors/brainrenderer.h"
#include "editors/braintoolablate.h"
#include "editors/braintoolconnect.h"
#include "editors/braintooldelete.h"
#include "editors/braintoolganglia.h"
#include "editors/braintoollabel.h"
#include "editors/braintoollooseends.h"
#include "editors/braintoolmodify.h"
#include "editors/braintoolmove.h"
#include "editors/braintoolpaint.h"
#include "editors/braintoolselect.h"
#include "editors/braintoolstimulate.h"
#include "editors/multitrace.h"
#include "editors/neurondetailpanel.h"
#include "editors/neuronrecorder.h"
#include "engine/app.h"
#include "gui/graphdata.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/teskwindow.h"
#include "shell/globals.h"
#include "shell/soundgroup.h"

namespace {

// Dead and hidden pieces pass this test on purpose of the search in p_UpdateMouseover, which
// checks for them separately and stops there.
bool hoverable(const c_Biobit* b) { return b && b->m_tile && b->m_cell && b->m_tile->p_ganglion(); }

}  // namespace

Ref<c_CircuitWindow> c_CircuitWindow::m_new(c_TeskWindow* workshop) {
    auto editor = bb_New<c_CircuitWindow>();
    editor->m_workshop = workshop;
    editor->m_clickSound = c_Asset::m_sfx(m_CLICK_SOUND);
    editor->m_clickHighSound = c_Asset::m_sfx(m_CLICK_HIGH_SOUND);
    return editor;
}

bool c_CircuitWindow::m_CanEditBrain() { return bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_BRAIN); }

c_Creature* c_CircuitWindow::p_creature() const { return m_workshop ? m_workshop->p_creature() : nullptr; }

Ref<c_Brain> c_CircuitWindow::p_brain() const {
    // Without a workshop the editor works on its own brain. With one, the brain is the current
    // creature's, and null while there is no creature, so callers test it.
    if (!m_workshop) return m_ownBrain;
    c_Creature* creature = p_creature();
    return creature ? creature->m_brain : nullptr;
}

Ref<c_Ganglion> c_CircuitWindow::p_ganglion() const {
    Ref<c_Brain> brain = p_brain();
    return brain ? brain->m_currentGanglion : nullptr;
}

// ---------------------------------------------------------------- loading

void c_CircuitWindow::p_UpdateLoading() {
    // The counter moves on before the work, so a call does one stage and the next call the
    // following one. Numbers without a case pass as empty calls.
    const int32_t stage = m_loadStage++;
    switch (stage) {
    case 0: bb_printlog_PrintLog("                            &&&&&&&&&& brain editor load &&&&&&&&&&"); break;
    case 1: c_BrainRenderer::m_LoadCellGraphic("cell_motor.svg"); break;
    case 2: c_BrainRenderer::m_InitRenderer(); break;
    case 5: c_SynapseType::m_Initialize(true); break;
    case 8: {
        m_looseEndsTool = bb_New<c_BrainToolLooseEnds>();
        m_paintTool = bb_New<c_BrainToolPaint>();
        m_gangliaMenu = bb_New<c_BrainGangliaMenu>();
        m_modifyTool = bb_New<c_BrainToolModify>();
        m_stimulateTool = bb_New<c_BrainToolStimulate>();
        m_deleteTool = bb_New<c_BrainToolDelete>();
        m_connectTool = bb_New<c_BrainToolConnect>();
        m_moveTool = bb_New<c_BrainToolMove>();
        m_selectTool = bb_New<c_BrainToolSelect>();
        m_ablateTool = bb_New<c_BrainToolAblate>();
        m_labelTool = bb_New<c_BrainToolLabel>();
        // Tools are updated, cleared and drawn in the order of this list, so a new tool's place in
        // it matters.
        m_tools = {m_looseEndsTool, m_paintTool, m_gangliaMenu, m_modifyTool, m_stimulateTool, m_deleteTool,
                   m_connectTool,   m_moveTool,  m_selectTool,  m_ablateTool, m_labelTool};
        // Two loops, so that all tools exist and know their editor before the first p_Init runs
        // and may look for another tool.
        for (const Ref<c_BrainTool>& tool : m_tools) tool->m_editor = this;
        for (const Ref<c_BrainTool>& tool : m_tools) tool->p_Init();
        break;
    }
    case 9: p_BuildMenus(); break;
    case 10: m_pendingCellNames = c_BiobitGenerator::m_manager->m_builtNames; break;
    case m_CELL_ICON_STAGE:
        // Makes one icon per call, then steps the counter back so that this stage comes round
        // again. Three names take three calls, and a fourth finds the list empty and lets loading
        // go on. Names are taken from the end, so the icons are made in reverse order.
        if (!m_pendingCellNames.empty()) {
            const std::string name = m_pendingCellNames.back();
            m_pendingCellNames.pop_back();
            p_MakeCellIcon(name);
            --m_loadStage;
        }
        break;
    case 12:
        if (m_cellMenu) {
            // The width is known only now that all icons are in. The palette then waits two of its
            // widths from its open position, 800 for a width of 400, and p_Update2 slides it to 0.
            m_cellMenu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_RIGHT);
            m_cellMenu->m_position->p_x2(2.0f * m_cellMenu->m_size->p_x());
        }
        break;
    case 20:
        m_detailPanel = c_NeuronDetailPanel::m_Create(this);
        m_multiTracePanel = c_NeuronMultiTracePanel::m_Create(this);
        m_recordingPanel = c_NeuronRecordingPanel::m_Create(&m_guiList, this);
        m_recordingPanel->p_Hide();
        break;
    case m_LAST_STAGE: m_loaded = true; break;
    default: break;
    }
}

// Runs whatever stages are left, so it also works after some calls of p_UpdateLoading, and does
// nothing once loading is done.
void c_CircuitWindow::p_LoadAll() {
    while (!m_loaded) p_UpdateLoading();
}

void c_CircuitWindow::p_BuildMenus() {
    m_brainMenu = c_ZelGuiMenubar::m_new(-60, -60, 60, 60, nullptr);
    m_brainMenu->p_SetSnap(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    m_brainMenu->m_snapRatio->p_Set11(1, 1);
    m_brainMenu->m_color->p_Set19(*bb_globals_GUI_GREY_MID);
    m_brainMenu->m_spacing = 0;
    m_brainMenu->m_iconSize = c_Vector2::m_new2(60, 60);
    m_brainIcon = c_ZelGuiGraphic::m_new(m_BRAIN_ICON, 0, 0, 1, nullptr);
    m_brainMenu->p_AddIcon(m_brainIcon, c_ZelGuiMenubar::m_ALIGN_LEFT, "Brain", "");
    if (m_brainIcon->m_button) m_brainIcon->m_button->m_sounds = false;

    m_cellMenu = c_ZelGuiMenubar::m_new(0, 0, 2000, 60, nullptr);
    m_cellMenu->m_color->p_Set15(0, 0, 0, 0);
    m_cellMenu->m_tooltipWidth = 260;
    m_cellMenu->m_iconSize = c_Vector2::m_new2(60, 60);
    // The palette hangs on the brain menu, which therefore has to exist first. Position 0 in this
    // snap is the open place beside the button.
    m_cellMenu->p_SetParent(m_brainMenu, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_NONE, 0);
    m_cellMenu->m_selectOnPress = true;
    m_cellMenu->m_selectionColor->p_Set19(*bb_globals_GUI_HIGHLIGHT_SALMON);
}

// Learns a cell type's picture and description by setting up a throwaway piece from its generator.
// A type without a generator or host still gets an icon, with the basic graphic and no
// description.
void c_CircuitWindow::p_MakeCellIcon(const std::string& name) {
    if (!m_cellMenu) return;
    Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(name);
    std::string graphic = "cell_basic.svg";
    std::string description;
    if (type && type->m_host) {
        Ref<c_Biobit> prototype = c_Biobit::m_new();
        // Set before the properties are read, so the basic graphic remains when they name no
        // other.
        prototype->m_graphic = graphic;
        prototype->p_InitProperties2(type->m_host.get(), &type->m_options);
        graphic = prototype->m_graphic;
        description = prototype->m_description;
        // Only the two strings are needed; the prototype is unlinked before its reference goes.
        prototype->p_Unlink();
    }
    Ref<c_PolySprite> sprite = c_BrainRenderer::m_LoadCellGraphic(graphic);
    auto icon = c_ZelGuiSVG::m_new2(sprite, 0, 0, nullptr);
    icon->m_tag = bb_text_ToLower(name);
    // The map serves the lookup by name in p_PointerPlace, the list the icon count and the scale
    // reset in p_Draw5. A name made twice would replace its map entry but stand in the list twice.
    m_cellIcons[name] = icon;
    m_paletteIcons.push_back(icon);
    m_cellMenu->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_RIGHT, name + " Neuron", description);
}

// ---------------------------------------------------------------- state

void c_CircuitWindow::p_FollowCreature() {
    c_Creature* creature = p_creature();
    // The creature is held weakly, so the editor does not keep an old one alive. An expired
    // reference reads as null, so a new creature that happens to get the old address is still seen
    // as new.
    if (m_editedCreature.lock().get() == creature) return;
    m_editedCreature = creature ? bb_Self(creature) : nullptr;
    m_hoverTile = nullptr;
    m_hoverBit = nullptr;
    m_hoverTileHold = nullptr;
    m_hoverBitHold = nullptr;
    m_selectedBits.clear();
    m_traces.clear();
    for (const Ref<c_BrainTool>& tool : m_tools) tool->p_CreatureReplaced();
    if (m_detailPanel) m_detailPanel->p_Clear();
    // Comes after the selection and the traces are emptied, so the panel syncs to nothing and
    // keeps no piece of the old brain.
    if (m_multiTracePanel) m_multiTracePanel->p_SyncToSelectedList(m_selectedBits, m_traces);
    if (m_recordingPanel) m_recordingPanel->p_CreatureReplaced();
}

void c_CircuitWindow::p_ClearTools() {
    // Following comes first, so the tools have been told of a new creature before they clear.
    p_FollowCreature();
    for (const Ref<c_BrainTool>& tool : m_tools) tool->p_Clear();
}

void c_CircuitWindow::p_OpenPaintTool() {
    // Clearing comes before the palette is opened, so that nothing it resets can undo the lines
    // below.
    p_ClearTools();
    if (!m_paintTool) return;
    m_paintTool->m_paletteOpen = true;
    m_activeTool = m_paintTool.get();
}

void c_CircuitWindow::p_LoseFocus() {
    p_ClearTools();
    if (m_paintTool) m_paintTool->m_paletteOpen = false;
}

bool c_CircuitWindow::p_PaintToolActive() { return m_paintTool && m_activeTool == m_paintTool.get(); }

bool c_CircuitWindow::p_PaletteOpen() { return m_paintTool && m_paintTool->m_paletteOpen; }

// The selection count picks the panel: one piece gives the detail panel, two or more the trace
// panel, none neither. The two cannot both be true.
bool c_CircuitWindow::p_DetailPanelShown() const { return m_focused && m_selectedBits.size() == 1; }

bool c_CircuitWindow::p_TracePanelShown() const { return m_focused && m_selectedBits.size() > 1; }

bool c_CircuitWindow::p_IsDetailPanelOpen() {
    // The selection decides at once; the panel's own shown flag follows it
    // at the next update.
    if (!m_focused) return false;
    // The last test covers a selection that has just become empty: the detail panel stays enabled
    // until the next update and counts as open until then.
    return p_DetailPanelShown() || p_TracePanelShown() || (m_detailPanel && m_detailPanel->p_IsEnabled());
}

int32_t c_CircuitWindow::p_PaletteRightIcons() { return static_cast<int32_t>(m_paletteIcons.size()); }

float c_CircuitWindow::p_PaletteDrawX() { return m_cellMenu ? m_cellMenu->p_GetDrawPos()->p_x() : 0.0f; }

float c_CircuitWindow::p_PaletteWidth() { return m_cellMenu ? m_cellMenu->m_size->p_x() : 0.0f; }

float c_CircuitWindow::p_BrainButtonBarWidth() { return m_brainMenu ? m_brainMenu->m_size->p_x() : 0.0f; }

std::string c_CircuitWindow::p_PaintType() { return m_paintTool ? bb_text_ToLower(m_paintTool->m_cellPaint) : ""; }

c_LevelPointerPlace c_CircuitWindow::p_BrainButtonPlace() {
    return m_brainMenu ? bb_workshopeditors_PlaceOf(*m_brainMenu) : c_LevelPointerPlace::m_None();
}

c_LevelPointerPlace c_CircuitWindow::p_PointerPlace(const std::string& target) {
    // The open panel lies where the palette and the "Brain" button were.
    if (p_IsDetailPanelOpen()) return c_LevelPointerPlace::m_Hide();
    // With the palette closed there is no icon to point at, so the pointer leads to the button
    // that opens it, whatever the target.
    if (!p_PaletteOpen()) return p_BrainButtonPlace();
    Ref<c_ZelGuiSVG> found;
    // Only the icon's name is lowered, so the target must come in lower case. A name that is not
    // in the palette gives no place.
    for (const auto& [name, icon] : m_cellIcons)
        if (bb_text_ToLower(name) == target) found = icon;
    return found ? bb_workshopeditors_PlaceOf(*found) : c_LevelPointerPlace::m_None();
}

void c_CircuitWindow::p_PlayClick(bool high) {
    const Ref<c_Sound>& sound = high ? m_clickHighSound : m_clickSound;
    if (sound) c_SoundGroup::m_Play(sound, m_SOUND_GROUP, 1.0f, false, true);
}

bool c_CircuitWindow::p_IsSelected(const c_Biobit* bit) const {
    for (const Ref<c_Biobit>& b : m_selectedBits)
        if (b.get() == bit) return true;
    return false;
}

// A plain click replaces the selection, even when the piece was already in it. With shift held the
// piece is added or taken out: shift on A turns {A, B} into {B}, and the detail panel then shows
// B.
void c_CircuitWindow::p_SelectBit(c_Biobit* bit) {
    if (!bit) return;
    Ref<c_Biobit> ref = bb_Self(bit);
    if (c_Key::m_main && c_Key::m_Down(m_KEY_SHIFT, "")) {
        auto it = std::find(m_selectedBits.begin(), m_selectedBits.end(), ref);
        // Taking a piece out works at the limit too; adding one beyond m_MAX_SELECTED is ignored
        // without notice.
        if (it != m_selectedBits.end()) m_selectedBits.erase(it);
        else if (static_cast<int32_t>(m_selectedBits.size()) < m_MAX_SELECTED) m_selectedBits.push_back(ref);
        return;
    }
    m_selectedBits = {ref};
}

void c_CircuitWindow::p_PruneSelection() {
    // Pieces of a brain that is no longer the player's (an undo, a new
    // creature) go as well.
    c_Brain* brain = p_brain().get();
    // The brain pointer is only compared, never followed. The tests run from null to cell to
    // brain, so none reads through a missing pointer.
    std::erase_if(m_selectedBits, [brain](const Ref<c_Biobit>& b) {
        return !b || b->m_dead || !b->m_cell || b->m_cell->m_ablated || b->m_cell->m_brain != brain;
    });
}

void c_CircuitWindow::p_ToggleTracesExpanded() {
    m_tracesExpanded = !m_tracesExpanded;
    // Both panels are told, also the hidden one, so the size carries over when the selection
    // changes between one piece and several.
    if (m_detailPanel) m_detailPanel->p_ToggleExpanded(m_tracesExpanded);
    if (m_multiTracePanel) m_multiTracePanel->p_ToggleExpanded(m_tracesExpanded);
}

// Any record can speak for the rest, because p_ResizeDataGraphs sets them all and
// p_UpdateMVRecords gives new ones this same length. Keep that rule when adding records elsewhere.
int32_t c_CircuitWindow::p_GetCurrentDataGraphZoom() {
    if (m_traces.empty()) return m_TRACE_POINTS;
    return m_traces.begin()->second->p_GetHistoryLength();
}

// Pieces of a lumped compartment share a record, so it may be resized several times here, each
// time to the same length.
void c_CircuitWindow::p_ResizeDataGraphs(int32_t length) {
    for (auto& [bit, record] : m_traces) record->p_ResizeTo(length);
}

// ---------------------------------------------------------------- update

Ref<c_Vector2> c_CircuitWindow::p_CursorInBrain(const Ref<c_ZelCanvas>& canvas) const {
    // Null without a canvas or brain layer. The layer's position and zoom are set in p_Draw5, so
    // the cursor is matched to the view as it was last drawn.
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(m_BRAIN_LAYER) : nullptr;
    if (!layer) return nullptr;
    return canvas->p_ScreenToLayer(c_Cursor::m_Position(), layer);
}

void c_CircuitWindow::p_UpdateMouseover(const Ref<c_ZelCanvas>& canvas) {
    // Cleared before the early returns, so a busy cursor or a place off the tiles leaves no old
    // hover behind.
    m_hoverTile = nullptr;
    m_hoverBit = nullptr;
    m_hoverTileHold = nullptr;
    m_hoverBitHold = nullptr;
    if (c_Cursor::m_IsBusy()) return;
    Ref<c_Ganglion> g = p_ganglion();
    Ref<c_Vector2> at = p_CursorInBrain(canvas);
    if (!g || !at) return;
    Ref<c_HexTile> tile = g->p_GetTileAtPixel(at->p_x(), at->p_y());
    if (!tile) return;
    m_hoverTile = tile.get();
    m_hoverTileHold = tile;
    tile->m_highlighted = true;
    tile->m_highlightColor =
        c_ZelColor::m_new(c_HexTile::m_HIGHLIGHT_RGB[0] / 255.0f, c_HexTile::m_HIGHLIGHT_RGB[1] / 255.0f,
                          c_HexTile::m_HIGHLIGHT_RGB[2] / 255.0f, 1.0f);
    for (c_Biobit* b : tile->m_biobits) {
        if (!hoverable(b)) continue;
        // The first piece that passes hoverable ends the search whether or not it can be picked.
        // If it is dead or hidden, the tile is hovered but no piece is, even with a live one
        // further on in the list.
        if (!b->m_dead && !b->m_hidden) {
            m_hoverBit = b;
            m_hoverBitHold = bb_Self(b);
        }
        break;
    }
}

void c_CircuitWindow::p_UpdateMVRecords() {
    Ref<c_Brain> brain = p_brain();
    if (!brain) return;
    // Read before new records are added, so that a new sweep starts with the length the others
    // already have.
    const int32_t zoom = p_GetCurrentDataGraphZoom();
    bool haveHead = false;
    int32_t head = 0;
    for (const Ref<c_Biobit>& b : brain->m_biobits) {
        if (!b || b->m_dead) continue;
        auto it = m_traces.find(b);
        Ref<c_GraphData> record = it != m_traces.end() ? it->second : nullptr;
        if (!record) {
            if (b->m_sharesCompartment) {
                c_Biobit* rep = b->m_compartmentBit;
                if (!rep) continue;
                auto r = m_traces.find(bb_Self(rep));
                // The representative may come later in the brain's list and have no record yet.
                // The piece is then passed over and picks up the shared record at the next update.
                if (r == m_traces.end()) continue;
                record = r->second;
            } else {
                auto sweep = c_GraphDataSweep::m_new(m_TRACE_POINTS);
                sweep->p_ResizeTo(zoom);
                record = sweep;
            }
            m_traces[b] = record;
        }
        // A shared record is filled by its representative alone; otherwise each sample would be
        // written once per piece.
        if (b->m_sharesCompartment) continue;
        if (b->m_cell && !b->m_cell->m_ablated) {
            // The first live piece sets the write position, read before its own samples go in. The
            // other sweeps are moved to it before they add theirs, which keeps the traces in step.
            if (!haveHead) {
                head = record->p_GetCurrentHead();
                haveHead = true;
            }
            if (auto* sweep = dynamic_cast<c_GraphDataSweep*>(record.get())) {
                // The head is kept inside the visible end of the buffer. With a capacity of 1000
                // and a length of 200 the range is 800 to 999: a head of 850 stays and one of 100
                // becomes 800. The inner max keeps the upper bound from going below 0 when the
                // capacity is 0.
                const int32_t capacity = record->p_GetHistoryMax();
                sweep->p_SetCurrentSweepIndex(
                    std::clamp(head, capacity - record->p_GetHistoryLength(), std::max(capacity - 1, 0)));
            }
        }
        for (size_t i = 0; i < b->m_voltageHistory.size(); ++i) {
            float value = b->m_voltageHistory[i];
            // A soma's trace shows the highest voltage among itself and its connected pieces at
            // the same sample: -60 with neighbours at -40 and -70 is recorded as -40. Other pieces
            // record their own value.
            if (b->p_soma())
                for (const c_Biobit* n : b->m_connections)
                    // A neighbour with fewer samples has nothing to add at this one.
                    if (i < n->m_voltageHistory.size()) value = std::max(value, n->m_voltageHistory[i]);
            Ref<c_Vector3> point = record->p_GetNextPointToAdd();
            point->p_Set20(1.5f, value, 0.0f);
            record->p_AddPointToData(point);
        }
    }
    // Records of pieces that died or belong to another brain (the creature was replaced) go.
    for (auto it = m_traces.begin(); it != m_traces.end();) {
        // The map's key may be the last reference to the piece, so bit must not be used after the
        // erase. Erasing returns the next entry, which is why the loop header has no step.
        const c_Biobit& bit = *it->first;
        it = bit.m_dead || !bit.m_cell || bit.m_cell->m_brain != brain.get() ? m_traces.erase(it) : std::next(it);
    }
}

void c_CircuitWindow::p_UpdateBrainPosition(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_Brain> brain = p_brain();
    if (!brain) return;
    const float tween = c_TimeKeeper::m_Tween();
    auto ease = [&](float target, float factor) {
        // Closes a part of the gap each update: from 1 towards 2 with factor 0.25 and a tween of 1
        // it goes to 1.25, then 1.4375. The steps keep shrinking, so the next line settles the
        // scale on its target.
        m_viewScale -= factor * (m_viewScale - target) * tween;
        if (std::fabs(m_viewScale - target) < 0.0001f) m_viewScale = target;
    };
    if (m_focused) {
        float x = 0.75f * static_cast<float>(bb_app_DeviceWidth()),
              y = 0.415f * static_cast<float>(bb_app_DeviceHeight());
        float scale = m_FOCUSED_SCALE;
        // Tall traces need room, so the brain moves up, to the side and to another scale, but only
        // while something is selected and a panel can be open.
        if (m_tracesExpanded && !m_selectedBits.empty() && canvas) {
            x = 0.83f * canvas->m_size->p_x();
            y = 0.28f * canvas->m_size->p_y();
            scale = m_EXPANDED_SCALE;
        }
        m_viewPosition->p_TweenTo(x, y, 0.25f, tween);
        ease(scale, 0.25f);
        return;
    }
    // Starts from the present position, so without a creature or main layer the view stays where
    // it is.
    float x = m_viewPosition->p_x(), y = m_viewPosition->p_y();
    c_Creature* creature = p_creature();
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer("main") : nullptr;
    if (creature && main) {
        Ref<c_Vector2> screen = canvas->p_LayerToScreen(*creature->p_GetPosition(), main);
        x = screen->p_x();
        y = screen->p_y();
    }
    // Below this scale p_Draw5 does not draw the brain, so the view can jump to the creature and
    // stick to it without lag. Above it, the view is still shrinking and eases there.
    if (m_viewScale < m_SNAP_SCALE) {
        m_viewPosition->p_Set11(x, y);
        m_viewScale = m_CREATURE_SCALE;
        return;
    }
    m_viewPosition->p_TweenTo(x, y, 0.45f, tween);
    ease(m_CREATURE_SCALE, 0.5f);
}

void c_CircuitWindow::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // Cleared before the panel and the tools run, so the refresh further down answers only to
    // edits made in this update.
    m_changed = false;
    p_FollowCreature();
    // The brain menu is updated further down, so this acts on the press from the previous update.
    // It comes before the ganglion is fetched, since the workshop may change state in answer.
    if (m_brainIcon && m_brainIcon->m_button && m_brainIcon->m_button->m_pressed && m_workshop)
        m_workshop->p_HandleNeuronButtonPress();
    Ref<c_Ganglion> ganglion = p_ganglion();
    if (ganglion) ganglion->p_ClearTileHighlights();
    // Only one of the two panels shows at a time; either's expand button
    // makes the traces tall.
    bool expand = false;
    if (m_detailPanel) {
        const bool one = p_DetailPanelShown();
        m_detailPanel->p_SetEnabled(one);
        // front() is valid here because p_DetailPanelShown is true for exactly one selected piece.
        // The panel is updated when disabled as well.
        if (one) m_detailPanel->p_SelectBiobit(m_selectedBits.front().get(), false);
        m_detailPanel->p_Update2(canvas);
        // An edit through the panel is one undo step.
        if (m_detailPanel->m_madeChange) m_changed = true;
        expand = m_detailPanel->m_expandButton->p_Pressed();
    }
    if (m_multiTracePanel) {
        m_multiTracePanel->m_shown = p_TracePanelShown();
        m_multiTracePanel->p_Update2(canvas);
        m_multiTracePanel->p_SyncToSelectedList(m_selectedBits, m_traces);
        expand = expand || m_multiTracePanel->m_expandButton->p_Pressed();
    }
    // Both buttons feed one flag, so the traces toggle at most once per update.
    if (expand) p_ToggleTracesExpanded();
    if (m_brainMenu) m_brainMenu->m_shown = !p_IsDetailPanelOpen();
    if (ganglion) {
        p_UpdateMouseover(canvas);
        if (m_brainMenu) m_brainMenu->p_Update2(canvas);
        if (m_cellMenu) {
            if (m_paintTool && m_paintTool->m_paletteOpen && m_focused) {
                float x = m_cellMenu->m_position->p_x();
                // Takes away a share of the remaining distance, so the palette slows down as it
                // nears 0; the next line ends the slide.
                x -= m_PALETTE_EASE * c_TimeKeeper::m_Tween() * x;
                if (std::fabs(x) < 0.0001f) x = 0.0f;
                m_cellMenu->m_position->p_x2(x);
            } else {
                // Goes straight back to the waiting place, so each opening slides in from the
                // start.
                m_cellMenu->m_position->p_x2(2.0f * m_cellMenu->m_size->p_x());
            }
        }
        if (m_focused) {
            c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
            if (m_paintTool && !m_paintTool->m_paletteOpen) {
                // With the palette closed, either mouse button on a tile or a press on a tool's
                // tab can bring up the paint tool.
                bool click = m_hoverTile && (c_Cursor::m_left().p_WentDown() || c_Cursor::m_right().p_WentDown());
                for (const Ref<c_BrainTool>& tool : m_tools)
                    if (tool->p_TabPressed()) click = true;
                if (click) {
                    if (m_workshop && m_workshop->m_bodyEditor) m_workshop->m_bodyEditor->p_ClearTools();
                    // An enabled tool whose tab is selected keeps the click for itself. The
                    // connect tool is left out of this test, so its selected tab does not stop the
                    // palette from opening.
                    bool otherTool = false;
                    for (const Ref<c_BrainTool>& tool : m_tools)
                        if (tool != m_connectTool && tool->m_tab && tool->m_tab->m_enabled && tool->m_tab->m_selected)
                            otherTool = true;
                    if (!otherTool) p_OpenPaintTool();
                }
            }
            // Comes before the tools, so they do not work on pieces that have died or left the
            // brain.
            p_PruneSelection();
            for (const Ref<c_BrainTool>& tool : m_tools) {
                // Tested again for each tool: once one of them takes the cursor, the tools after
                // it in the list see no hovered tile or piece.
                if (c_Cursor::m_IsBusy()) {
                    if (m_hoverTile) m_hoverTile->m_highlighted = false;
                    m_hoverTile = nullptr;
                    m_hoverBit = nullptr;
                }
                tool->p_Update2(canvas);
            }
            if (m_changed) {
                if (m_detailPanel && m_detailPanel->m_selectedBiobit) {
                    // The panel is told to take up the same piece again, since the edit may have
                    // changed what it shows.
                    m_detailPanel->p_SelectBiobit(m_detailPanel->m_selectedBiobit.get(), true);
                    // After its own edit the panel is not updated again: the
                    // click that made it still counts in this update.
                    if (!m_detailPanel->m_madeChange) m_detailPanel->p_Update2(canvas);
                }
                if (Ref<c_Brain> brain = p_brain()) {
                    brain->p_Update7(false);
                    for (const Ref<c_Biobit>& b : brain->m_biobits) b->p_VerifySynapses();
                }
            }
            // Runs after the tools and the refresh, so pieces added by an edit get a record in the
            // same update.
            p_UpdateMVRecords();
        }
        // Claims the cursor only after the tools have run. Done earlier, the busy test in their
        // loop would wipe the hover before the first tool saw it.
        if (m_hoverTile) c_Cursor::m_SetBusy();
    }
    if (m_multiTracePanel) m_multiTracePanel->p_UpdateTileHighlights();
    // Last, so the view heads for the place that fits the selection as the tools have left it.
    p_UpdateBrainPosition(canvas);
}

// ---------------------------------------------------------------- drawing

void c_CircuitWindow::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    // The creature can be replaced between an update and the drawing, so old pieces are dropped
    // here too.
    p_FollowCreature();
    if (!p_brain() || !canvas) return;
    // While the brain is shrunk onto the creature, its layer, the panels and the tools are all
    // left out; only the brain menu below is still drawn.
    if (m_viewScale > m_SNAP_SCALE) {
        Ref<c_DrawLayer> layer = canvas->p_GetLayer(m_BRAIN_LAYER);
        Ref<c_Ganglion> g = p_ganglion();
        if (layer && g) {
            // Position and zoom have to be set before the brain is drawn; p_CursorInBrain relies
            // on them later as well.
            layer->m_position->p_Set11(m_viewPosition->p_x(), m_viewPosition->p_y());
            layer->p_SetZoom(m_viewScale);
            c_BrainRenderer::m_DrawBrain(layer, g, *c_Vector2::m_new2(0, 0), 1.0f, 0.0f, false);
        }
        // A scale left on an icon's sprite would change its size in the palette, so each is set
        // back to 1 before the interface is drawn.
        for (const Ref<c_ZelGuiSVG>& icon : m_paletteIcons)
            if (icon->m_sprite) icon->m_sprite->p_SetScale(1.0f);
        c_ZelGui::m_DrawGuiList(canvas, m_guiList, "hud");
        // The trace panel, then the detail panel; the detail panel is drawn
        // while hidden too, so it fades out.
        if (Ref<c_DrawLayer> hud = canvas->p_GetLayer("hud")) {
            if (m_multiTracePanel) m_multiTracePanel->p_Draw4(hud);
            if (m_detailPanel) m_detailPanel->p_Draw4(hud);
        }
        // Drawn after the panels, so what the tools draw on the same layer comes on top.
        for (const Ref<c_BrainTool>& tool : m_tools) tool->p_Draw5(canvas);
    }
    // Outside the scale test, so the button that leads into the editor is there while the brain
    // itself is not drawn.
    if (m_brainMenu)
        if (Ref<c_DrawLayer> hud = canvas->p_GetLayer("hud")) m_brainMenu->p_Draw4(hud);
}
