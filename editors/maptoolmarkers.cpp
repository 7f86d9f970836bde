// The marker tool (named points on cell sites, which level scripts find
// by name) and the creature tool (creatures and eggs of creature files).
#include <limits>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/dishengine.h"
#include "editors/mapeditutil.h"
#include "editors/mapeditwindow.h"
#include "editors/maptool.h"
#include "engine/image2.h"
#include "geom/maths.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"

using bb_mapedit::Pressed;

// ---------------------------------------------------------------- markers

Ref<c_MapToolMarkers> c_MapToolMarkers::m_new() { return bb_New<c_MapToolMarkers>(); }

// The label is the root of the tool's controls on the strip: the name box is its child, and
// p_Update7 shows and hides the label alone. Both widgets have to exist before the first update,
// which uses them at once.
void c_MapToolMarkers::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    m_markerLabel = c_ZelGuiLabel::m_new(m_CAPTION, "devarorav_bold", 22, 0, &p_guiList());
    m_markerLabel->m_color->p_Set15(0.9f, 0.9f, 0.9f);
    m_markerLabel->p_SetParent(window->m_optionsStrip, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_CENTER, 0);
    // The offset is half the label's own height upwards, so a label 24 high gets a y of -12 and
    // straddles the strip's centre line.
    m_markerLabel->p_SetPosition2(22, -m_markerLabel->m_size->p_y() * 0.5f);
    m_nameBox = c_ZelGuiTextBox::m_new("devarorav_bold", 0, 0, m_NAME_CHARS, &p_guiList());
    m_nameBox->p_SetParent(m_markerLabel, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 4);
    // Lower-case letters, digits, "-" and "."; capitals are typed as lower case.
    m_nameBox->m_allowUpper = false;
    m_nameBox->m_allowSymbols = false;
    m_nameBox->m_allowLower = true;
    m_nameBox->m_allowDigits = true;
    m_nameBox->m_allowMinusPeriod = true;
    m_nameBox->p_AddButton(false, false);
    m_nameBox->m_showClearButton = true;
    m_nameBox->p_MakeClearButton();
    // The box takes text once clicked (or the tool's icon is): chosen by its
    // key, the tool leaves the keyboard to the editor's keys.
    m_nameBox->m_focused = false;
    m_markerLabel->p_Hide();
}

// Focus alone is not enough: a focused box that is disabled does not count as typing. p_SyncFocus
// decides from this answer whether the box may hold the keyboard.
bool c_MapToolMarkers::p_Typing() const { return m_nameBox && m_nameBox->m_focused && m_nameBox->p_IsEnabled(); }

// Brings the keyboard's owner in line with p_Typing. The flag on the box is the wish and c_Key's
// focus the fact, so code that changes m_focused needs this call afterwards for the change to take
// effect.
void c_MapToolMarkers::p_SyncFocus() {
    if (!c_Key::m_main || !m_nameBox) return;
    const std::string& owner = m_nameBox->m_focusOwner;
    if (p_Typing()) {
        if (c_Key::m_main->m_focus != owner) c_Key::m_FocusOn(owner);
    } else if (c_Key::m_main->m_focus == owner) {
        // Given up only if the box itself holds it; a focus that belongs to another widget stays
        // as it is.
        c_Key::m_ClearFocus();
    }
}

// Settles the focus flag first, then the click on the room, then the reset by a right press, and
// hands the keyboard over last, so that one update's changes end in a single consistent owner.
void c_MapToolMarkers::p_Update7(bool active) {
    if (active) {
        m_markerLabel->m_shown = true;
        // Each left press decides the focus afresh: on the box or the tool's icon it turns on,
        // anywhere else off. A click on a cell thus ends typing, but the text stays in the box for
        // p_ClickCell to use.
        if (c_Cursor::m_left().p_WentDown()) {
            const auto icon = m_window->m_iconsByKey.find(c_MapEditWindow::m_ICON_MARKERS);
            const bool iconPressed = icon != m_window->m_iconsByKey.end() && Pressed(icon->second);
            m_nameBox->m_focused = Pressed(m_nameBox) || iconPressed;
        }
        // The box holds the keyboard while it takes text, so it reads its
        // own Tab.
        if (c_Key::m_main && c_Key::m_Hit(m_KEY_TAB, m_nameBox->m_focusOwner) > 0)
            m_nameBox->m_focused = !m_nameBox->m_focused;
        // Both calls dereference the cell, so p_IsOnMap has to imply that one lies under the
        // cursor. Only the press counts, so holding the button does not place or remove again.
        if (p_IsOnMap()) {
            c_VoronoiPolygon* cell = p_mouseoverTile();
            if (c_Cursor::m_left().p_WentDown()) p_ClickCell(*cell);
            else if (c_Cursor::m_right().p_WentDown()) p_RemoveAt(*cell);
        }
    } else {
        m_markerLabel->p_Hide();
    }
    // Stands outside the active branch, so a right press empties the box whichever tool is in use.
    // It comes after p_RemoveAt, which goes by the cell and not by the text.
    if (c_Cursor::m_right().p_WentDown()) {
        m_nameBox->p_SetText3("", true);
        m_nameBox->m_focused = false;
    }
    // Runs for an inactive tool too, so the box gives the keyboard back as soon as p_Typing turns
    // false.
    p_SyncFocus();
}

// A cell that has a marker lends its name to the box and the room stays unchanged; a free cell
// gets a marker with the name in the box. Clicking a marker and then a free cell therefore reuses
// the name without typing.
void c_MapToolMarkers::p_ClickCell(c_VoronoiPolygon& cell) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return;
    if (Ref<c_RoomMarker> marker = m_window->p_GetMarkerForTile(&cell)) {
        m_nameBox->p_SetText3(marker->m_name, true);
        return;
    }
    if (m_nameBox->m_text.empty()) return;
    // The marker goes to the cell's site, not to the cursor. The name is lowered as p_RemoveAt
    // lowers it for its key, so "Door" and "door" mean the same marker.
    model->p_SetMarker(bb_text_ToLower(m_nameBox->m_text), cell.m_site);
    m_window->p_MarkChanged();
}

void c_MapToolMarkers::p_RemoveAt(c_VoronoiPolygon& cell) {
    c_RoomGenerator* model = p_roomGenerator();
    Ref<c_RoomMarker> marker = m_window->p_GetMarkerForTile(&cell);
    if (!model || !marker) return;
    // The map is keyed by the lower-case name, while m_name may hold capitals; erasing by the raw
    // name could miss the entry.
    model->m_markers.erase(bb_text_ToLower(marker->m_name));
    m_window->p_MarkChanged();
}

// The flag is ignored: markers stay visible while other tools are in use. Without the image the
// names are still drawn.
void c_MapToolMarkers::p_Draw10(bool) {
    c_RoomGenerator* model = p_roomGenerator();
    Ref<c_DrawLayer> layer = p_forelayer();
    if (!model || !layer) return;
    Ref<c_Image2> image = c_Asset::m_gfx(m_IMAGE);
    for (const auto& [key, marker] : model->m_markers) {
        if (!marker) continue;
        const float x = marker->m_position.p_x(), y = marker->m_position.p_y();
        layer->p_SetColor2(1, 1, 1, 1);
        // The picture's top-left corner at (x - 30, y - 45): its pin's tip
        // points at the marker.
        if (image)
            layer->p_DrawImage4(image, x - 30 + static_cast<float>(image->p_Width()) * 0.5f,
                                y - 45 + static_cast<float>(image->p_Height()) * 0.5f);
        // The casts cut off fractions: a marker at (100.5, 200) gets its name at (100, 215).
        layer->p_DrawFont(marker->m_name, static_cast<int32_t>(x), static_cast<int32_t>(y + 15), "devarorav_bold", 1);
    }
}

// ---------------------------------------------------------------- creatures

Ref<c_MapToolCreatures> c_MapToolCreatures::m_new() { return bb_New<c_MapToolCreatures>(); }

void c_MapToolCreatures::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    m_selectButton = c_CreatureSelectButton::m_new(20, 10, 300, 40, c_ZelGuiShape::m_RECT, &p_guiList());
    m_selectButton->p_SetParent(window->m_optionsStrip, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    m_selectButton->p_InitializeModal(window->m_fileDialog);
    // A room names files of the data folder's "creatures/": only those are
    // offered, as only those are placed and loaded with the level.
    m_selectButton->m_dataFolderOnly = true;
    m_eggCheckbox = c_ZelGuiCheckbox::m_new(20, 10, &p_guiList());
    m_eggCheckbox->p_SetParent(m_selectButton, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    // Made with no widget list, because the checkbox takes it as its graphic below.
    Ref<c_ZelGuiLabel> caption = c_ZelGuiLabel::m_new(m_EGG_CAPTION, "devarorav", 110, 0, nullptr);
    caption->m_color->p_Set15(1, 1, 1);
    caption->m_centered = true;
    caption->p_SetParent(m_eggCheckbox, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    caption->p_SetPosition2(110, 0);
    m_eggCheckbox->m_graphic = caption;
    m_selectButton->p_Hide();
}

// The file dialog is handled before the early return, so a click on the button counts wherever the
// cursor is; placing and removing need an active tool and a cursor on the room.
void c_MapToolCreatures::p_Update7(bool active) {
    if (active) m_selectButton->m_shown = true;
    else m_selectButton->p_Hide();
    if (m_selectButton->m_button && m_selectButton->m_button->m_clicked) {
        if (Ref<c_FileModal> dialog = m_selectButton->p_OpenFileModal()) m_window->p_ActivateModal(dialog);
    }
    if (!active || !p_IsOnMap()) return;
    const c_Vector2 at = p_Cursor();
    const std::string& name = m_selectButton->m_creatureName;
    if (c_Cursor::m_left().p_WentDown() && !name.empty()) p_PlaceCreature(name, m_eggCheckbox->m_ticked, at);
    // Looked up after placing, so a creature placed by this press can already be the hovered one.
    m_hoveredCreature = p_CreatureNear(at);
    if (c_Cursor::m_right().p_WentDown() && m_hoveredCreature) {
        p_RemoveCreature(m_hoveredCreature);
        m_hoveredCreature = nullptr;
    }
}

// The record enters the room's list only after its file was read and its creature was built in the
// dish. A failure at either step shows a message, returns false and leaves the list and the undo
// history alone.
bool c_MapToolCreatures::p_PlaceCreature(const std::string& name, bool egg, const c_Vector2& at) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return false;
    bb_printlog_PrintLog("> Placing " + name + " at " + at.p_ToString2(true) + "   (as egg?: " + (egg ? "1" : "0") +
                         ")");
    // A room names a file of the data folder's "creatures/".
    if (bb_roomrules_CreatureText(name).empty()) {
        m_window->p_ShowMessage("Creature file '" + name + "' cannot be read; nothing placed.");
        return false;
    }
    Ref<c_RoomCreature> record = c_RoomCreature::m_Create(name, egg, at);
    if (!record->p_BuildCreature(p_dish())) {
        m_window->p_ShowMessage("Creature '" + name + "' could not be made; nothing placed.");
        return false;
    }
    model->m_creatures.push_back(record);
    m_window->p_MarkChanged();
    return true;
}

// Picks the closest creature within m_REACH, the limit included, or null if there is none. With
// distances of 12 and 8 both in reach, the second wins; on a tie the earlier one in the list
// stays, as the comparison is strict.
Ref<c_RoomCreature> c_MapToolCreatures::p_CreatureNear(const c_Vector2& at) const {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return nullptr;
    Ref<c_RoomCreature> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& c : model->m_creatures) {
        if (!c) continue;
        const float d = bb_maths_DistanceApproximate3(c->m_position, at);
        if (d <= m_REACH && d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Takes the live creature out of the dish before its record is dropped. Pass a reference held
// outside m_creatures, as m_hoveredCreature is: std::erase shifts the elements while it still
// compares against the argument.
void c_MapToolCreatures::p_RemoveCreature(const Ref<c_RoomCreature>& creature) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model || !creature) return;
    creature->p_DestroyCreature(p_dish());
    std::erase(model->m_creatures, creature);
    m_window->p_MarkChanged();
}

void c_MapToolCreatures::p_Draw10(bool active) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!active || !model) return;
    // Drawn with the same m_REACH that p_CreatureNear picks by, so the mark shows roughly how far
    // a right click reaches.
    if (m_hoveredCreature) m_window->p_DrawPlacedHighlight("main_forefront", m_hoveredCreature->m_position, m_REACH);
    if (c_Key::m_main && c_Key::m_Down(m_KEY_SHIFT, "")) {
        for (const auto& c : model->m_creatures)
            if (c) m_window->p_DrawPlacedHighlight("main_forefront", c->m_position, m_REACH);
    }
}
