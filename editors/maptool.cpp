// The tool base, and the two tools that shape the cell mesh: terrain (brush
// strokes that move, add and remove sites and fill or clear the cells under
// the brush) and tiles (flags of single cells, single sites).
#include "editors/maptool.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/random.h"
#include "editors/mapeditutil.h"
#include "editors/mapeditwindow.h"
#include "geom/maths.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "levels/liveroom.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

using bb_mapedit::KeyHit;
using bb_mapedit::SameSite;

namespace {

// Turns mouse presses and keys into edits of the room model's sites and cell flags, then has the
// editor window remake whatever depends on them. The base reaches the room, canvas and model
// through the window pointer, so p_Init22 must run before anything else. On each update a tool
// shows or hides its own widget, stops unless the cursor is on the map, and passes a click to a
// painting method. Site edits change the model's point list first and remake the Voronoi cells
// afterwards; flag edits write to existing cells and remake walls or wall sprites. Drawing changes
// no model data.
void removePoint(c_RoomGenerator& model, const c_DelaunayPoint* point) {
    auto& points = model.m_points;
    points.erase(std::remove_if(points.begin(), points.end(), [point](const auto& p) { return p.get() == point; }),
                 points.end());
}

// The point is the site of a border cell.
bool isBorderSite(const c_RoomGenerator& model, const c_DelaunayPoint& p) {
    // The first cell whose site matches decides the answer. A point that no cell uses yet, such as
    // one added since the last remake, counts as not being a border site.
    for (const auto& cell : model.m_cells)
        if (cell && SameSite(cell->m_site, p.m_x, p.m_y)) return cell->m_border;
    return false;
}

// Whether the room file can hold one more site: the room reader refuses a
// room with more than its limit.
bool roomForAnotherSite(const c_RoomGenerator& model) {
    // The comparison is strict because the caller is about to add one: at one below the limit the
    // answer is yes and the new site fills the room exactly, while at the limit it is no.
    return std::ssize(model.m_points) < c_RoomGeneratorJson::m_maxSites;
}

}  // namespace

// ---------------------------------------------------------------- base

void c_MapTool::p_Init22(c_MapEditWindow* window) { m_window = window; }

t_GuiList& c_MapTool::p_guiList() const { return m_window->m_guiList; }

const Ref<c_ZelCanvas>& c_MapTool::p_canvas() const { return m_window->m_canvas; }

c_DishEngine* c_MapTool::p_dish() const { return m_window->m_dish.get(); }

c_Room* c_MapTool::p_room() const { return m_window->p_room(); }

// A borrowed pointer that may be null; the methods that edit sites test it before use.
c_RoomGenerator* c_MapTool::p_roomGenerator() const { return m_window->m_roomModel.get(); }

c_VoronoiPolygon* c_MapTool::p_mouseoverTile() const { return m_window->m_mouseoverCell.get(); }

// Gives null when there is no canvas, and the draw methods also return early on a null layer.
Ref<c_DrawLayer> c_MapTool::p_forelayer() const {
    return p_canvas() ? p_canvas()->p_GetLayer("main_forefront") : nullptr;
}

c_Vector2 c_MapTool::p_Cursor() const { return m_window->p_CursorOn("main"); }

// A true result guarantees a non-null p_mouseoverTile, and p_Update7 of the tile tool relies on
// that when it dereferences the cell without a test of its own.
bool c_MapTool::p_IsOnMap() const {
    if (c_Cursor::m_IsBusy()) return false;
    return m_window->p_PointIsWithinRoom(p_Cursor(), m_MAP_MARGIN) && p_mouseoverTile() != nullptr;
}

// The margin is held in tiles, so it is multiplied by the tile size to get the pixels that the
// room test works in.
bool c_MapTool::p_IsSitePlace(const c_Vector2& at) const {
    return m_window->p_PointIsWithinRoom(at, m_SITE_MARGIN_TILES * c_MapEditWindow::m_TILE);
}

// ---------------------------------------------------------------- terrain

Ref<c_MapToolTerrain> c_MapToolTerrain::m_new() { return bb_New<c_MapToolTerrain>(); }

// The base call has to come first, because p_guiList reads the window pointer that it stores.
void c_MapToolTerrain::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    m_brushSlider = c_ZelGuiSlider::m_new(20, 5, 50, 50, &p_guiList());
    m_brushSlider->p_SetParent(window->m_optionsStrip, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    m_brushSlider->m_iconSize = c_Vector2::m_new2(40, 40);
    m_brushSlider->p_InitSlider2(m_BRUSH_STEPS, m_BRUSH_LOW, m_BRUSH_MID, m_BRUSH_HIGH, "", true, true);
    // The smallest brush first.
    m_brushSlider->p_SelectByIndex(0);
    // The wheel over the slider changes the brush, not the zoom.
    m_brushSlider->m_wheelScroll = true;
    m_brushSlider->m_busyOnHover = true;
    m_brushSlider->p_Hide();
}

// The radius is read from the slider only while the cursor is on the map, so until then
// m_brushRadius keeps its last value, at first 100. Reading it ahead of the buttons makes a stroke
// use the size now selected. Each press gives one stroke, and the left button wins if both go down
// in the same update.
void c_MapToolTerrain::p_Update7(bool active) {
    if (!active) {
        m_brushSlider->p_Hide();
        return;
    }
    m_brushSlider->m_shown = true;
    if (!p_IsOnMap()) return;
    m_brushRadius = static_cast<int32_t>(m_brushSlider->p_GetValue());
    if (c_Cursor::m_left().p_WentDown()) p_PaintTerrain(true);
    else if (c_Cursor::m_right().p_WentDown()) p_PaintTerrain(false);
}

void c_MapToolTerrain::p_PaintTerrain(bool fill) { p_PaintTerrainAt(m_window->p_CursorOn("static"), fill); }

std::vector<c_Vector2> c_MapToolTerrain::m_BrushPoints(const c_Vector2& centre, int32_t radius) {
    const float r = static_cast<float>(radius);
    // With a random draw from 0 up to 1, the floor term is -1 or 0, so the count varies by one.
    // Radius 100 gives 100 / 20 = 5, hence 4 or 5 ring points; radius 25 gives 1, raised to 3,
    // hence 2 or 3. The count therefore stays above zero for the division below.
    const int32_t n =
        std::max(radius / m_RING_SPACING, m_RING_MIN) + static_cast<int32_t>(std::floor(2.0f * bb_random_Rnd() - 1.0f));
    // One whole-degree turn shared by the entire ring, so repeated strokes at the same place do
    // not line up. The draws are taken in a fixed order (count, turn, then x and y of each point);
    // reordering them changes the strokes a given seed produces.
    const float offset = std::floor(360.0f * bb_random_Rnd());
    std::vector<c_Vector2> points;
    for (int32_t i = 0; i < n; ++i) {
        const float angle = (static_cast<float>(i) * 360.0f / static_cast<float>(n) + offset) * bb_angles_D2R;
        const float jx = std::floor(bb_random_Rnd() * r);
        const float jy = std::floor(bb_random_Rnd() * r);
        // The shift is only ever towards larger x and y. At radius 100 the ring lies 50 pixels
        // out, and jx runs from 0 to 99, adding 0 to 9.9 pixels.
        points.emplace_back(centre.p_x() + std::cos(angle) * r / 2 + jx * 0.1f,
                            centre.p_y() + std::sin(angle) * r / 2 + jy * 0.1f);
    }
    points.push_back(centre);
    return points;
}

void c_MapToolTerrain::p_PaintTerrainAt(const c_Vector2& centre, bool fill) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model || m_brushRadius <= 0) return;
    const float r = static_cast<float>(m_brushRadius);
    std::vector<c_Vector2> brush = m_BrushPoints(centre, m_brushRadius);
    // Brush points reach half the brush past its centre, so near a side
    // some fall outside the room or among the border cells: those act not.
    // A stroke with none left changes nothing.
    std::erase_if(brush, [this](const c_Vector2& q) { return !p_IsSitePlace(q); });
    if (brush.empty()) return;

    // Border cells' sites are never moved or removed.
    std::vector<const c_DelaunayPoint*> moved;
    // Each brush point becomes a site, preferably by moving a nearby one, so that repeated strokes
    // do not keep piling up sites. Moved and new sites both end up at the back of the point list,
    // in brush order.
    for (const c_Vector2& q : brush) {
        Ref<c_DelaunayPoint> p = m_window->p_GetPointAt(q, r);
        // A point already moved in this stroke must not be taken again, or it would leave the
        // brush point it was just given. It is recognised by pointer, since its position no longer
        // matches any old cell. A brush point whose nearby site is refused falls through to adding
        // a new one.
        const bool reusable =
            p && std::find(moved.begin(), moved.end(), p.get()) == moved.end() && !isBorderSite(*model, *p);
        if (reusable) {
            p->m_x = q.p_x();
            p->m_y = q.p_y();
            moved.push_back(p.get());
            // The local reference p keeps the point alive between its removal from the list and
            // its return at the end.
            removePoint(*model, p.get());
            model->m_points.push_back(p);
            continue;
        }
        // The room reader takes no more sites than its limit: a room at it
        // keeps the sites it has.
        if (roomForAnotherSite(*model)) model->m_points.push_back(c_DelaunayPoint::m_new(q.p_x(), q.p_y()));
    }

    // The other sites of inner cells under the brush go (cell sites as they
    // were before the stroke).
    for (const auto& cell : std::vector<Ref<c_VoronoiPolygon>>(model->m_cells)) {
        if (!cell || cell->m_border || bb_maths_Distance2(cell->m_site, centre) >= r) continue;
        // A reused site may have landed exactly on the old site of this cell; removing it would
        // take away a brush point that was just placed.
        const bool keep = std::any_of(moved.begin(), moved.end(),
                                      [&](const c_DelaunayPoint* p) { return SameSite(cell->m_site, p->m_x, p->m_y); });
        if (keep) continue;
        // The lookup may find nothing, for instance when this cell's site was moved away by the
        // loop above; then there is nothing left to remove.
        if (Ref<c_DelaunayPoint> p = m_window->p_GetPointAt(cell->m_site, 1.0f)) removePoint(*model, p.get());
    }

    // The remake must come before the fill flags are set, because sites added by this stroke have
    // no cell until then.
    m_window->p_RemakeVoronoi(true);
    for (const auto& cell : model->m_cells) {
        if (!cell) continue;
        // Cells are matched to the stroke by site position, so a brush point that was skipped at
        // the site limit normally matches none. Only m_fill is written here; m_back and m_fore are
        // left alone.
        for (const c_Vector2& q : brush)
            if (SameSite(cell->m_site, q.p_x(), q.p_y())) cell->m_fill = fill;
    }
    // Needed after the loop above, since the fill flags changed after the cells were remade.
    m_window->p_RemakeWallSprites();
    m_window->p_MarkChanged();
}

void c_MapToolTerrain::p_Draw10(bool active) {
    if (!active) return;
    m_window->p_DrawDelaunayPoints();
    Ref<c_DrawLayer> layer = p_forelayer();
    if (!layer) return;
    // The circle is centred on the same layer's cursor that p_PaintTerrain uses, so it shows where
    // a stroke would land.
    const c_Vector2 at = m_window->p_CursorOn("static");
    layer->p_SetColor2(0.5f, 0.5f, 1, 0.25f);
    layer->p_DrawCircle(at.p_x(), at.p_y(), static_cast<float>(m_brushRadius));
}

// ---------------------------------------------------------------- tiles

Ref<c_MapToolTile> c_MapToolTile::m_new() { return bb_New<c_MapToolTile>(); }

void c_MapToolTile::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    m_modeBar = c_ZelGuiMenubar::m_new(0, 0, m_window->m_STRIP_WIDTH, c_MapEditWindow::m_ICON, &p_guiList());
    m_modeBar->p_SetParent(window->m_toolBar, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    m_modeBar->m_iconSize = c_Vector2::m_new2(c_MapEditWindow::m_ICON, c_MapEditWindow::m_ICON);
    m_modeBar->m_color->m_alpha = 0;
    m_modeBar->m_selectOnPress = true;
    auto icon = [this](const std::string& image, const std::string& title, const std::string& description) {
        Ref<c_ZelGuiGraphic> g = c_ZelGuiGraphic::m_new(image, 0, 0, 1, nullptr);
        m_modeBar->p_AddIcon(g, c_ZelGuiMenubar::m_ALIGN_LEFT, title, description);
        return g;
    };
    // The order in which the three icons are added fixes their indices, and p_Mode returns that
    // index. It must stay in step with m_MODE_SOLID, m_MODE_BACKGROUND and m_MODE_POINTS (0, 1,
    // 2).
    m_solidIcon = icon(c_MapEditWindow::m_WALLS_OPEN_IMAGE, "Solid", "Paint solid walls. ( 1 )");
    m_backgroundIcon =
        icon(c_MapEditWindow::m_WALLS_CLOSED_IMAGE, "Background", "Paint passable background walls. ( 2 )");
    m_pointsIcon = icon("gfx/menus/icon_points", "Points", "Create/delete single tiles. ( 3 )");
    m_modeBar->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);
    m_modeBar->p_SelectIcon(m_solidIcon);
    m_modeBar->p_Hide();
}

int32_t c_MapToolTile::p_Mode() const { return m_modeBar->p_selectedIndex(); }

// The mode keys are handled before the map test, so the mode can be changed with the cursor off
// the room. The mode is read after them, so a click in the same update already uses the new one.
void c_MapToolTile::p_Update7(bool active) {
    if (!active) {
        m_modeBar->p_Hide();
        return;
    }
    m_modeBar->m_shown = true;
    // Wraps from 2 back to 0, and from -1 (nothing selected) also goes to 0. The 3 is the number
    // of icons on the bar.
    if (KeyHit(m_KEY_TAB)) m_modeBar->p_SelectByIndex((p_Mode() + 1) % 3);
    if (KeyHit(m_KEY_1)) m_modeBar->p_SelectIcon(m_solidIcon);
    if (KeyHit(m_KEY_2)) m_modeBar->p_SelectIcon(m_backgroundIcon);
    if (KeyHit(m_KEY_3)) m_modeBar->p_SelectIcon(m_pointsIcon);
    if (!p_IsOnMap()) return;
    c_VoronoiPolygon* cell = p_mouseoverTile();
    const int32_t mode = p_Mode();
    if (mode == m_MODE_SOLID || mode == m_MODE_BACKGROUND) {
        // Flags of border cells are not painted in either mode. Points mode does not pass this
        // test; p_PointsClick makes its own border checks.
        if (cell->m_border) return;
        // Held, every cell passed over; a tap, the one it fell on.
        if (c_Cursor::m_left().p_HeldOrTapped()) p_PaintCell(*cell, mode, true);
        else if (c_Cursor::m_right().p_HeldOrTapped()) p_PaintCell(*cell, mode, false);
    } else if (mode == m_MODE_POINTS) {
        const c_Vector2 at = m_window->p_CursorOn("static");
        if (c_Cursor::m_left().p_WentDown()) p_PointsClick(at, true);
        else if (c_Cursor::m_right().p_WentDown()) p_PointsClick(at, false);
    }
}

// Painting sets one flag and clears the other two. It acts only when the wanted flag is not yet
// set, so holding the button over a cell triggers a single remake instead of one per update.
void c_MapToolTile::p_PaintCell(c_VoronoiPolygon& cell, int32_t mode, bool fill) {
    if (fill) {
        if (mode == m_MODE_SOLID && !cell.m_fill) {
            cell.m_fill = true;
            cell.m_back = false;
            cell.m_fore = false;
            m_window->p_RemakeWalls();
        } else if (mode == m_MODE_BACKGROUND && !cell.m_back) {
            cell.m_fill = false;
            cell.m_back = true;
            cell.m_fore = false;
            m_window->p_RemakeWallSprites();
            m_window->p_MarkChanged();
        }
        return;
    }
    // Clearing a solid cell remakes the walls, while clearing one with only background or
    // foreground flags needs just the sprites. A cell with no flags is left as it is, without a
    // remake or a change mark.
    if (cell.m_fill) {
        cell.m_fill = cell.m_back = cell.m_fore = false;
        m_window->p_RemakeWalls();
    } else if (cell.m_back || cell.m_fore) {
        cell.m_back = cell.m_fore = false;
        m_window->p_RemakeWallSprites();
        m_window->p_MarkChanged();
    }
}

void c_MapToolTile::p_PointsClick(const c_Vector2& at, bool add) {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return;
    if (add) {
        // Adding is refused too close to the room's sides, where a point is already found at the
        // spot, and at the site limit.
        if (!p_IsSitePlace(at) || m_window->p_GetPointAt(at, 0) || !roomForAnotherSite(*model)) return;
        model->m_points.push_back(c_DelaunayPoint::m_new(at.p_x(), at.p_y()));
        m_window->p_RemakeVoronoi(true);
        return;
    }
    // As with the brush, the border cells' sites stay: the ring they make
    // keeps every corner of the cells inside the room.
    Ref<c_DelaunayPoint> target;
    // The hovered inner cell comes first, so a click anywhere within a large cell removes its
    // site, however far away that site lies.
    if (c_VoronoiPolygon* cell = p_mouseoverTile(); cell && !cell->m_border) {
        for (const auto& p : model->m_points)
            if (p && SameSite(cell->m_site, p->m_x, p->m_y)) {
                target = p;
                break;
            }
    }
    if (!target) {
        for (const auto& p : model->m_points) {
            // The fallback for clicks over a border cell, or when no point matches the hovered
            // cell. It takes the first point in list order within reach, not the nearest: a
            // distance of 11 qualifies, 12 does not.
            if (p && bb_maths_DistanceApproximate3(c_Vector2(p->m_x, p->m_y), at) < m_POINT_REACH &&
                !isBorderSite(*model, *p)) {
                target = p;
                break;
            }
        }
    }
    if (!target) return;
    // Target is a reference of its own, so the point outlives its removal from the list.
    removePoint(*model, target.get());
    m_window->p_RemakeVoronoi(true);
}

void c_MapToolTile::p_Draw10(bool active) {
    if (!active) return;
    m_window->p_DrawDelaunayPoints();
    // The sites are drawn in every mode, but the cursor marker below belongs to Points mode alone.
    if (p_Mode() != m_MODE_POINTS) return;
    Ref<c_DrawLayer> layer = p_forelayer();
    if (!layer) return;
    const c_Vector2 at = p_Cursor();
    layer->p_SetColor2(0.5f, 0.5f, 1, 0.75f);
    layer->p_DrawPie(at.p_x(), at.p_y(), 17, 0, 360, 4);
    const c_Vector3& salmon = *bb_globals_GUI_HIGHLIGHT_DARKSALMON;
    layer->p_SetColor2(salmon.p_x(), salmon.p_y(), salmon.p_z(), 1);
    // Starting 10 pixels up and left with a size of 20 centres the oval on the cursor: at x = 100
    // it spans 90 to 110.
    layer->p_DrawOval(at.p_x() - 10, at.p_y() - 10, 20, 20);
}
