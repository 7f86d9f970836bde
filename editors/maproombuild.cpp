// Keeping the live room in step with the edited model, and finding the
// cell, point or marker under the mouse.
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "core/printlog.h"
#include "creature/camera.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "editors/mapeditutil.h"
#include "editors/mapeditwindow.h"
#include "editors/maptool.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "levels/roomvoronoi.h"
#include "levels/tile.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

using bb_mapedit::kSiteEpsilon;
using bb_mapedit::SameSite;

namespace {

// Wall sprites carry the 1-based index of their cell; placements (tiles,
// stamps) carry group ids from c_Tile::m_GROUP_LOW up.
bool isWallGroup(int32_t groupId) { return groupId > 0 && groupId < c_Tile::m_GROUP_LOW; }

// The pixel a site lies in: sites within 1e-6 of each other share it or lie
// in neighbouring pixels.
using t_Pixel = std::pair<int64_t, int64_t>;
// Floors instead of casting directly, because a cast rounds towards zero: -0.3 and 0.3 would both
// land in pixel 0, while floor puts them in -1 and 0.
t_Pixel pixelOf(float x, float y) { return {static_cast<int64_t>(std::floor(x)), static_cast<int64_t>(std::floor(y))}; }

}  // namespace

// ---------------------------------------------------------------- rebuilds

void c_MapEditWindow::p_SetupNewRoom(const Ref<c_RoomGenerator>& model) {
    // A null model leaves the current room and its model untouched.
    if (!model) return;
    m_roomModel = model;
    // The highlighted cell belongs to the model just replaced, so it must not outlive the switch.
    m_mouseoverCell = nullptr;
    if (m_dish) {
        m_dish->p_Clear();
        m_roomModel->p_GenerateRoom(m_dish.get(), false);
        p_ShiftWallColors();
    }
    if (m_stampsTool) m_stampsTool->p_ChooseFromModel(m_roomModel->m_stamps);
    if (m_currentsTool) m_currentsTool->p_ClearPoints();
    p_MarkChanged();
}

// Without a size the default room size is used. The model is installed even when there is no dish
// or camera; just the view setup is skipped then.
void c_MapEditWindow::p_NewRoomGenerator(const c_Vector2* size) {
    const c_Vector2 tiles = size ? *size : m_defaultRoomSize;
    p_SetupNewRoom(c_RoomGenerator::m_Create(tiles, 2, 2));
    c_Room* room = p_room();
    if (!m_dish || !m_dish->m_camera || !room) return;
    c_Camera& camera = *m_dish->m_camera;
    camera.m_pan->p_Set11(0, 0);
    // The room size is in tiles, so half of it times the tile size is the room's centre: a room 20
    // tiles wide is anchored 10 tiles in.
    camera.m_anchor->p_Set11(room->m_size.p_x() * 0.5f * m_TILE, room->m_size.p_y() * 0.5f * m_TILE);
    camera.m_zoom = m_ROOM_ZOOM;
    // The view jumps to the new room instead of gliding there.
    camera.m_jump = true;
}

// Gives each cell's walls a slight hue offset taken from the cell's site, so neighbouring cells
// can be told apart. The shift is added to the sprite's present colour, so it must run once per
// freshly made sprite; a second run on the same sprites would shift them again.
void c_MapEditWindow::p_ShiftWallColors() {
    c_Room* room = p_room();
    if (!room || !m_roomModel) return;
    const int32_t cells = static_cast<int32_t>(m_roomModel->m_cells.size());
    for (const Ref<c_ZelSprite>& sprite : room->m_staticSprites) {
        // Sprites of earlier walls wait, removed, for the next redraw to
        // drop them: their colour no longer shows.
        if (!sprite || sprite->m_removed || sprite->m_groupId < 1 || sprite->m_groupId > cells) continue;
        const Ref<c_VoronoiPolygon>& cell = m_roomModel->m_cells[static_cast<size_t>(sprite->m_groupId - 1)];
        if (!cell) continue;
        const int32_t h = cell->m_site.p_HashableInt();
        // For a hash of 1234 the shift is 34 / 2000 - 0.025 = -0.008. The remainder keeps the sign
        // of the hash, so negative hashes reach further down, to about -0.0745, while the upper
        // end is 0.0245.
        sprite->m_color->p_ShiftHSL(static_cast<float>(h % 100) / 2000.0f - 0.025f, 0, 0);
        sprite->m_color->m_alpha = std::max(sprite->m_color->m_alpha, 0.15f);
    }
}

void c_MapEditWindow::p_ClearTerrainSprites() {
    c_Room* room = p_room();
    if (!room) return;
    // Only the walls: tiles placed on static layers stay.
    for (const Ref<c_ZelSprite>& sprite : room->m_staticSprites)
        if (sprite && isWallGroup(sprite->m_groupId)) sprite->m_removed = true;
}

// Old walls are marked removed before the new ones are added; the other way round the new ones
// would be marked too. The colour shift then skips the removed sprites and touches the new walls
// alone.
void c_MapEditWindow::p_RemakeWallSprites() {
    c_Room* room = p_room();
    if (!room || !m_roomModel) return;
    p_ClearTerrainSprites();
    m_roomModel->p_AddWallSprites(*room, m_canvas);
    p_ShiftWallColors();
    if (m_dish) m_dish->p_RedrawEnvironment();
}

void c_MapEditWindow::p_ClearItems() {
    if (!m_dish) return;
    // Loops over a copy of the list, so an item that leaves m_items while dying cannot upset the
    // iteration.
    for (const Ref<c_Item>& item : std::vector<Ref<c_Item>>(m_dish->m_items))
        if (item) item->p_Die();
    m_dish->p_UpdateItems();
}

// Rebuilds everything the stamps can contribute: lights, sprites, items, markers, tiles and
// creatures. The model is the source throughout, so whatever exists in the live room but not in
// the model is lost here.
void c_MapEditWindow::p_RegenerateStamps() {
    c_Room* room = p_room();
    if (!room || !m_roomModel) return;
    std::string names;
    for (const std::string& name : m_roomModel->m_stamps) names += (names.empty() ? "" : ", ") + name;
    bb_printlog_PrintLog("ROOM EDITOR: restamping the room with: " + names);
    // Emptied outright, not just marked, and before the walls are remade, since clearing the
    // static sprites later would take the new walls with them.
    room->m_lights.clear();
    room->m_dynamicSprites.clear();
    room->m_staticSprites.clear();
    p_ClearItems();
    p_RemakeWallSprites();
    // The markers of stamps no longer chosen go with them.
    m_roomModel->p_AddMarkers(*room);
    m_roomModel->p_AddStamps(m_dish.get());
    m_roomModel->p_AddTiles(m_dish.get());
    // Records without an egg are left alone. For the others the old creature goes before its
    // replacement is built, so a record does not end up with two.
    for (const Ref<c_RoomCreature>& record : m_roomModel->m_creatures) {
        if (!record || !record->m_egg) continue;
        record->p_DestroyCreature(m_dish.get());
        record->p_BuildCreature(m_dish.get());
    }
    if (c_Room* now = p_room()) now->p_SortSpritesByPosition();
}

// To be called after cell flags change. Without stamps the walls alone are replaced and the room's
// lights, items and creatures stay; with stamps p_RegenerateStamps rebuilds those as well, walls
// included.
void c_MapEditWindow::p_RemakeWalls() {
    if (!m_roomModel) return;
    c_RoomGeneratorVoronoi::m_OritentateMap(*m_roomModel);
    p_RemakeWallSprites();
    if (!m_roomModel->m_stamps.empty()) p_RegenerateStamps();
    p_MarkChanged();
}

// Cuts the room into cells again from the model. With keepFlags, a new inner cell whose site
// matches an old one takes over its fill, back and fore flags; otherwise the generated flags
// stand.
void c_MapEditWindow::p_RemakeVoronoi(bool keepFlags) {
    if (!m_roomModel) return;
    // The old cells stay alive (unlinked) while the new ones take their flags.
    std::vector<Ref<c_VoronoiPolygon>> old;
    if (keepFlags) old = m_roomModel->m_cells;
    p_ClearTerrainSprites();
    m_roomModel->p_ClearCells();
    c_RoomGeneratorVoronoi::m_GeneratePolygons(*m_roomModel);
    if (keepFlags) {
        // A multimap because several sites may share a pixel: (10.2, 5.1) and (10.8, 5.9) both
        // have the key (10, 5), and SameSite then tells them apart. The raw pointers stay valid
        // because the old list holds the cells.
        std::multimap<t_Pixel, const c_VoronoiPolygon*> bySite;
        for (const auto& cell : old)
            if (cell && !cell->m_border) bySite.emplace(pixelOf(cell->m_site.p_x(), cell->m_site.p_y()), cell.get());
        for (const auto& cell : m_roomModel->m_cells) {
            // Border cells keep what the generation gives them.
            if (!cell || cell->m_border) continue;
            const float x = cell->m_site.p_x(), y = cell->m_site.p_y();
            const c_VoronoiPolygon* from = nullptr;
            // A site within 1e-6 may lie across a pixel edge.
            for (float dx : {0.0f, -kSiteEpsilon, kSiteEpsilon}) {
                // The unshifted pixel is tried first. A site at x = 8 is also looked up just below
                // 8, in pixel 7, where an old site a hair to the left would be filed.
                for (float dy : {0.0f, -kSiteEpsilon, kSiteEpsilon}) {
                    auto range = bySite.equal_range(pixelOf(x + dx, y + dy));
                    // Once a match is found the remaining lookups do nothing, so the first match
                    // wins.
                    for (auto it = range.first; it != range.second && !from; ++it)
                        if (SameSite(it->second->m_site, cell->m_site)) from = it->second;
                }
            }
            // A moved or newly added site has no predecessor and keeps its generated flags.
            if (!from) continue;
            cell->m_fill = from->m_fill;
            cell->m_back = from->m_back;
            cell->m_fore = from->m_fore;
        }
    }
    m_mouseoverCell = nullptr;
    // Comes after the flags are copied, so the walls are made from the restored cells and not from
    // the generated defaults.
    p_RemakeWalls();
}

// ---------------------------------------------------------------- picking

c_Vector2 c_MapEditWindow::p_CursorOn(const std::string& layerName) const {
    // (0, 0) also stands for "no position", so callers cannot tell a missing layer from a cursor
    // at the origin.
    if (!m_canvas || !m_canvas->p_GetLayer(layerName)) return c_Vector2(0, 0);
    Ref<c_Vector2> at = m_canvas->p_CursorPos2(layerName);
    return at ? c_Vector2(at->p_x(), at->p_y()) : c_Vector2(0, 0);
}

void c_MapEditWindow::p_UpdateMouseoverTile() {
    m_mouseoverCell = nullptr;
    if (!m_roomModel) return;
    const c_Vector2 at = p_CursorOn("main");
    // The first cell in list order that contains the cursor wins; outside all cells the highlight
    // stays cleared.
    for (const auto& cell : m_roomModel->m_cells) {
        if (cell && cell->p_PointIsWithin(at)) {
            m_mouseoverCell = cell;
            return;
        }
    }
}

// The margin is in pixels and shrinks the room on all four sides: with 10 the box starts at (10,
// 10) and is 20 shorter each way. A negative margin widens it.
bool c_MapEditWindow::p_PointIsWithinRoom(const c_Vector2& point, float margin) const {
    c_Room* room = p_room();
    if (!room) return false;
    const c_Vector2 at(margin, margin);
    const c_Vector2 size(room->m_size.p_x() * m_TILE - 2 * margin, room->m_size.p_y() * m_TILE - 2 * margin);
    return bb_maths_IsWithinBox2(point, at, size, 0);
}

// Radius 0 asks for the same whole pixel, so 12.2 matches 12.9. Any other radius returns the first
// point in list order that is close enough, which need not be the nearest.
Ref<c_DelaunayPoint> c_MapEditWindow::p_GetPointAt(const c_Vector2& position, float radius) const {
    if (!m_roomModel) return nullptr;
    for (const Ref<c_DelaunayPoint>& p : m_roomModel->m_points) {
        if (!p) continue;
        if (radius == 0) {
            if (std::trunc(p->m_x) == std::trunc(position.p_x()) && std::trunc(p->m_y) == std::trunc(position.p_y()))
                return p;
        } else if (bb_maths_DistanceApproximate3(c_Vector2(p->m_x, p->m_y), position) < radius) {
            return p;
        }
    }
    return nullptr;
}

// Unlike p_GetPointAt, radius 0 here demands the same site within the tolerance, not merely the
// same pixel.
Ref<c_VoronoiPolygon> c_MapEditWindow::p_GetTileAt(const c_Vector2& position, float radius) const {
    if (!m_roomModel) return nullptr;
    for (const Ref<c_VoronoiPolygon>& cell : m_roomModel->m_cells) {
        if (!cell) continue;
        if (radius == 0 ? SameSite(cell->m_site, position)
                        : bb_maths_DistanceApproximate3(position, cell->m_site) < radius)
            return cell;
    }
    return nullptr;
}

// Finds the nearest marker strictly closer than m_MARKER_REACH; on a tie the one met first in the
// map stays.
Ref<c_RoomMarker> c_MapEditWindow::p_GetMarkerForTile(const c_VoronoiPolygon* cell) const {
    if (!cell || !m_roomModel) return nullptr;
    Ref<c_RoomMarker> best;
    float bestDistance = m_MARKER_REACH;
    for (const auto& [key, marker] : m_roomModel->m_markers) {
        if (!marker) continue;
        const float d = bb_maths_DistanceApproximate3(marker->m_position, cell->m_site);
        if (d < bestDistance) {
            best = marker;
            bestDistance = d;
        }
    }
    return best;
}

// Group ids start at 1, so id 1 is m_cells[0]. Ids outside the cell list give null, which callers
// must expect.
Ref<c_VoronoiPolygon> c_MapEditWindow::p_GetPolygonForGroup(int32_t groupId) const {
    if (!m_roomModel || groupId < 1 || groupId > static_cast<int32_t>(m_roomModel->m_cells.size())) return nullptr;
    return m_roomModel->m_cells[static_cast<size_t>(groupId - 1)];
}

// ---------------------------------------------------------------- drawing

void c_MapEditWindow::p_DrawTileHighlight() {
    if (c_Cursor::m_IsBusy() || !m_mouseoverCell || !m_canvas) return;
    c_Room* room = p_room();
    Ref<c_DrawLayer> front = m_canvas->p_GetLayer("main_front");
    if (!room || !front) return;
    const bool filled = m_mouseoverCell->m_fill;
    for (const Ref<c_ZelSprite>& sprite : room->m_staticSprites) {
        if (!sprite || sprite->m_removed || p_GetPolygonForGroup(sprite->m_groupId) != m_mouseoverCell) continue;
        // Remembered because the sprite is drawn on another layer below; it is put back afterwards
        // so the sprite still belongs to its own. The tint's alpha likewise returns to 0, or the
        // highlight would show in the sprite's normal drawing.
        const WeakRef<c_DrawLayer> own = sprite->m_layer;
        if (filled) sprite->m_tint->p_Set15(1, 1, 0.5f, 0.25f);
        else sprite->m_tint->p_Set15(1, 1, 1, 0.5f);
        sprite->p_Draw6(front, true);
        sprite->m_tint->m_alpha = 0;
        sprite->m_layer = own;
    }
}

void c_MapEditWindow::p_DrawDelaunayPoints() {
    if (!m_roomModel || !m_canvas) return;
    Ref<c_DrawLayer> layer = m_canvas->p_GetLayer("main_forefront");
    if (!layer) return;
    const c_Vector3& salmon = *bb_globals_GUI_HIGHLIGHT_DARKSALMON;
    for (const Ref<c_DelaunayPoint>& p : m_roomModel->m_points) {
        if (!p) continue;
        // Points and cells are matched by position: the point at the hovered cell's site is drawn
        // white, the others bluish.
        const bool under = m_mouseoverCell && SameSite(c_Vector2(p->m_x, p->m_y), m_mouseoverCell->m_site);
        if (under) layer->p_SetColor2(1, 1, 1, 0.75f);
        else layer->p_SetColor2(0.5f, 0.5f, 1, 0.75f);
        layer->p_DrawPie(p->m_x, p->m_y, 7, 0, 360, 4);
        layer->p_SetColor2(salmon.p_x(), salmon.p_y(), salmon.p_z(), 1);
        // The oval is placed by its corner, so half its width of 7 is taken off to centre it on
        // the point.
        layer->p_DrawOval(p->m_x - 3.5f, p->m_y - 3.5f, 7, 7);
    }
}

void c_MapEditWindow::p_DrawPlacedHighlight(const std::string& layerName, const c_Vector2& position, float size) {
    if (!m_canvas) return;
    Ref<c_DrawLayer> layer = m_canvas->p_GetLayer(layerName);
    if (!layer) return;
    layer->p_SetColor2(1, 1, 1, 0.5f);
    c_NoodleShape::m_DrawArcOutline(*layer, position.p_x() - 0.5f, position.p_y() - 0.5f, size, size, 0, 360, 6, 5);
}
