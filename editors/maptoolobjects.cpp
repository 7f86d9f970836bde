// The object tool: single tiles of the tilesets placed anywhere in the room.
// A bar of letter icons picks the tileset, a bar of pictures (filled the
// first time it shows) picks the batch, a click places one object of it and
// a right click removes the object under the cursor.
#include <algorithm>
#include <limits>

#include "content/scripthandler.h"
#include "core/printlog.h"
#include "core/text.h"
#include "editors/mapeditutil.h"
#include "editors/mapeditwindow.h"
#include "editors/maptool.h"
#include "geom/maths.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitooltip.h"
#include "levels/roomgenerator.h"
#include "levels/tileset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/sprite.h"

using bb_mapedit::HideAtOnce;

namespace {

const std::string kTilesetFolder = "tilesets";
const std::string kTilesetScript = ".mc";

// The size test must come first: without it the unsigned subtraction would wrap for a text shorter
// than the ending. "a.svg" is compared from position 1. An empty path gives false, which sends a
// batch without a tile to the placeholder icon. Case matters.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

Ref<c_MapToolObjects> c_MapToolObjects::m_new() { return bb_New<c_MapToolObjects>(); }

// Builds the letter bar from the script files and one empty, hidden picture bar for each tileset.
// The bare file name ties them together: it is the letter's tag, the key in m_batchBars and the
// name p_LoadObjectMenu passes to c_Tileset.
void c_MapToolObjects::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    const float icon = c_MapEditWindow::m_ICON;
    m_tilesetBar = c_ZelGuiMenubar::m_new(0, 0, m_BAR_WIDTH, icon, &p_guiList());
    m_tilesetBar->p_SetParent(window->m_toolBar, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    m_tilesetBar->m_iconSize = c_Vector2::m_new2(icon, icon);
    m_tilesetBar->m_color->m_alpha = 0;
    m_tilesetBar->m_selectOnPress = true;
    for (const std::string& file : bb_scripthandler_GetScriptFileList(kTilesetFolder, kTilesetScript)) {
        const std::string name = bb_functions_StripExt(bb_functions_StripDir(file));
        if (name.empty()) continue;
        Ref<c_ZelGuiLabel> letter =
            c_ZelGuiLabel::m_new("  " + bb_text_ToUpper(name.substr(0, 1)), "devarorav_bold", 0, 0, nullptr);
        letter->m_tag = name;
        m_tilesetBar->p_AddIcon(letter, c_ZelGuiMenubar::m_ALIGN_LEFT, bb_strings_Capitalize(name, true),
                                "Place objects from this tileset.");
    }
    m_tilesetBar->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);
    // The creatures set gets no bar, so choosing its letter hides all the picture bars. Letters
    // with the same tag share one bar, since a second one would replace the first in the map while
    // both stayed in the widget list.
    for (const auto& letter : m_tilesetBar->m_icons) {
        if (letter->m_tag == m_CREATURES_SET || m_batchBars.count(letter->m_tag)) continue;
        // Made without a widget list, because its place in the list matters and it is put in by
        // hand below.
        Ref<c_ZelGuiMenubar> bar = c_ZelGuiMenubar::m_new(0, 0, m_BAR_WIDTH, icon, nullptr);
        bar->p_SetParent(window->m_toolBar, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
        bar->m_iconSize = c_Vector2::m_new2(icon, icon);
        bar->m_color->p_Set15(0, 0, 0, 0.7f);
        bar->m_selectOnPress = true;
        bar->m_tag = letter->m_tag;
        bar->p_Hide();
        m_batchBars[letter->m_tag] = bar;
        // Updated and drawn before the editor's other widgets.
        p_guiList().push_front(bar);
    }
    m_tilesetBar->p_Hide();
}

// Empty when no letter is selected. No bar has an empty name, so all of them then stay hidden.
std::string c_MapToolObjects::p_SelectedTileset() const {
    return m_tilesetBar && m_tilesetBar->m_selected ? m_tilesetBar->m_selected->m_tag : "";
}

// Leaves at most one picture bar visible before p_UpdateObjects runs, which reads the batch from
// the visible bar. An inactive tool returns before that, so it neither places nor removes
// anything.
void c_MapToolObjects::p_Update7(bool active) {
    if (!active) {
        HideAtOnce(*m_tilesetBar);
        for (const auto& [name, bar] : m_batchBars) HideAtOnce(*bar);
        return;
    }
    m_tilesetBar->m_shown = true;
    const std::string chosen = p_SelectedTileset();
    for (const auto& [name, bar] : m_batchBars) {
        if (name != chosen) {
            HideAtOnce(*bar);
            continue;
        }
        bar->m_shown = true;
        // An empty bar means not loaded yet. p_LoadObjectMenu always leaves at least one icon in
        // it, so a tileset that fails to load is not tried again on every update.
        if (bar->m_icons.empty()) p_LoadObjectMenu(name);
    }
    p_UpdateObjects();
}

// Gives every batch one icon, drawn from its first tile and scaled to fit the bar. The icon's tag
// carries the batch name to p_SelectObjectToPaint. The bar is looked up with find, which adds
// nothing to the map that p_Update7 is walking through at the time.
void c_MapToolObjects::p_LoadObjectMenu(const std::string& tilesetName) {
    bb_printlog_PrintLog("====================================  loading tileset menu " + tilesetName);
    auto found = m_batchBars.find(tilesetName);
    if (found == m_batchBars.end()) return;
    const Ref<c_ZelGuiMenubar>& bar = found->second;
    const float iw = bar->m_iconSize->p_x(), ih = bar->m_iconSize->p_y();
    Ref<c_Tileset> tileset = c_Tileset::m_Get(tilesetName);
    if (tileset) {
        for (const std::string& batch : tileset->p_GetBatchNames()) {
            Ref<c_Tile> tile = tileset->p_PickFromBatch(batch, 0);
            const std::string file = tile ? tile->m_filePath : "";
            Ref<c_ZelGuiElement> picture;
            if (endsWith(file, ".svg")) {
                Ref<c_ZelGuiSVG> svg = c_ZelGuiSVG::m_new(file, "", 0, 0, 1, nullptr);
                // The picture is first made at scale 1 to learn its size, then set again at the
                // scale that fits. In a 40 by 40 icon, an 80 by 20 picture gets min(0.5, 2) = 0.5
                // and shows as 40 by 10. Sizes below 1 count as 1, so the division never meets
                // zero.
                const float w = std::max(svg->m_size->p_x(), 1.0f), h = std::max(svg->m_size->p_y(), 1.0f);
                svg->p_SetImage3(file, "", std::min(iw / w, ih / h));
                svg->m_tag = batch;
                picture = svg;
            } else if (endsWith(file, ".png")) {
                Ref<c_ZelGuiGraphic> png = c_ZelGuiGraphic::m_new(file, 0, 0, 1, nullptr);
                const float w = png->m_size->p_x(), h = png->m_size->p_y();
                // A picture without a size keeps scale 1, as there is nothing to divide by. Others
                // get the same fit as above, held between the two limits, so a tiny one is not
                // blown up without bound.
                if (w > 0 && h > 0)
                    png->p_Resize3(std::clamp(std::min(iw / w, ih / h), m_MIN_PICTURE_SCALE, m_MAX_PICTURE_SCALE));
                png->m_tag = batch;
                picture = png;
            } else {
                // No picture to show: an icon that chooses nothing.
                Ref<c_ZelGuiGraphic> none = c_ZelGuiGraphic::m_new(m_NULL_IMAGE, 0, 0, 1, nullptr);
                // The tag is left unset here, and that is what makes the icon choose nothing.
                bar->p_AddIcon(none, c_ZelGuiMenubar::m_ALIGN_LEFT, bb_strings_Capitalize(batch, true),
                               "No picture for this batch.");
                continue;
            }
            bar->p_AddIcon(picture, c_ZelGuiMenubar::m_ALIGN_LEFT, bb_strings_Capitalize(batch, true), "");
            if (Ref<c_ZelGuiTooltip> tip = bar->p_GetToolTipForIcon(picture)) tip->p_SnapToBottom();
        }
    }
    // Reached only if the tileset is missing or lists no batches, since a batch without a picture
    // has already added an icon.
    if (bar->m_icons.empty()) {
        bb_printlog_PrintLog("Tileset " + tilesetName + " has no valid tiles!");
        Ref<c_ZelGuiGraphic> none = c_ZelGuiGraphic::m_new(m_NULL_IMAGE, 0, 0, 1, nullptr);
        bar->p_AddIcon(none, c_ZelGuiMenubar::m_ALIGN_LEFT, m_NULL_TITLE, "No good tiles in this set.");
    }
}

// Called on each update while a picture is selected, so it has to be cheap when nothing has
// changed. An empty name or a batch without a tile clears the choice instead of keeping the last
// one.
void c_MapToolObjects::p_SelectObjectToPaint(const std::string& batch) {
    // The "Null" icon and batches without a picture carry no batch name.
    if (batch.empty()) {
        p_ClearObjectPaint();
        return;
    }
    if (batch == m_paintBatch || !m_tileset) return;
    Ref<c_Tile> tile = m_tileset->p_PickFromBatch(batch, 0);
    if (!tile) {
        p_ClearObjectPaint();
        return;
    }
    // A tile without sprite data leaves the preview null, yet the batch is still chosen and can be
    // placed.
    m_previewSprite =
        tile->m_crystalizedSprites ? c_ZelSprite::m_JsonArrayToSprite(tile->m_crystalizedSprites, nullptr) : nullptr;
    if (m_previewSprite && tile->p_Has("scale")) m_previewSprite->p_SetScale(tile->p_Number("scale", 1.0f));
    m_paintBatch = batch;
}

// Preview and batch go together: the one is what the cursor shows, the other is what a click
// places.
void c_MapToolObjects::p_ClearObjectPaint() {
    m_previewSprite = nullptr;
    m_paintBatch.clear();
}

// Takes the choice from the bars, then places, then looks for the hovered object, so a click uses
// the batch selected in this same update and can hover what it has just placed.
void c_MapToolObjects::p_UpdateObjects() {
    if (!p_IsOnMap()) return;
    const c_Vector2 at = p_Cursor();
    const std::string chosen = p_SelectedTileset();
    m_tileset = chosen.empty() || chosen == m_CREATURES_SET ? nullptr : c_Tileset::m_Get(chosen);
    bool any = false;
    for (const auto& [name, bar] : m_batchBars) {
        // A hidden bar may keep its selection from earlier, so only a visible one counts.
        if (!bar->m_shown || !bar->m_selected) continue;
        p_SelectObjectToPaint(bar->m_selected->m_tag);
        any = true;
    }
    if (!any) p_ClearObjectPaint();
    if (c_Cursor::m_left().p_WentDown() && m_tileset && !m_paintBatch.empty()) p_PlaceObject(at);
    m_hoveredTile = p_TileNear(at);
    if (c_Cursor::m_right().p_WentDown() && m_hoveredTile) {
        p_RemoveObject(m_hoveredTile);
        m_hoveredTile = nullptr;
    }
}

// Puts the tile into the live dish and records it in the model, so it shows at once and belongs to
// the room. The change is marked last, when both are done.
void c_MapToolObjects::p_PlaceObject(const c_Vector2& at) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model || !m_tileset) return;
    bb_printlog_PrintLog("> Placing object " + m_paintBatch + " at " + at.p_ToString2(true));
    Ref<c_RoomTile> tile = c_RoomTile::m_Create(m_tileset->m_name, m_paintBatch, at);
    tile->p_BuildTile(p_dish());
    model->m_tiles.push_back(tile);
    m_window->p_MarkChanged();
}

// An object must pass two tests: the cursor lies in a square of side m_BOX centred on it, and the
// approximate distance is at most m_REACH. With a side of 60, an object at (100, 100) has its
// corner at (70, 70). The nearest one wins, and the earlier one on a tie.
Ref<c_RoomTile> c_MapToolObjects::p_TileNear(const c_Vector2& at) const {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return nullptr;
    Ref<c_RoomTile> best;
    float bestDistance = std::numeric_limits<float>::max();
    const c_Vector2 box(m_BOX, m_BOX);
    for (const auto& tile : model->m_tiles) {
        if (!tile) continue;
        const c_Vector2 corner(tile->m_position.p_x() - m_BOX / 2, tile->m_position.p_y() - m_BOX / 2);
        if (!bb_maths_IsWithinBox2(at, corner, box, 0)) continue;
        const float d = bb_maths_DistanceApproximate3(tile->m_position, at);
        if (d <= m_REACH && d < bestDistance) {
            best = tile;
            bestDistance = d;
        }
    }
    return best;
}

// The argument has to be a reference from outside m_tiles, as m_hoveredTile is, because std::erase
// moves the list's elements while comparing with it.
void c_MapToolObjects::p_RemoveObject(const Ref<c_RoomTile>& tile) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model || !tile) return;
    bb_printlog_PrintLog("> Removing object " + tile->m_batch + " at " + tile->m_position.p_ToString2(true));
    tile->p_DestroyTile(p_dish());
    std::erase(model->m_tiles, tile);
    m_window->p_MarkChanged();
}

void c_MapToolObjects::p_Draw10(bool active) {
    c_RoomGenerator* model = p_roomGenerator();
    Ref<c_DrawLayer> layer = p_forelayer();
    if (!active || !model || !layer) return;
    const c_Vector2 at = p_Cursor();
    if (m_previewSprite) {
        // The sprite is moved at drawing time, so the preview follows the cursor without help from
        // p_Update7.
        m_previewSprite->p_SetTranslate(at.p_x(), at.p_y());
        m_previewSprite->p_Draw6(layer, true);
    }
    if (m_hoveredTile) m_window->p_DrawPlacedHighlight("main_forefront", m_hoveredTile->m_position, m_REACH);
    if (c_Key::m_main && c_Key::m_Down(m_KEY_SHIFT, "")) {
        for (const auto& tile : model->m_tiles)
            if (tile) m_window->p_DrawPlacedHighlight("main_forefront", tile->m_position, m_REACH);
    }
}
