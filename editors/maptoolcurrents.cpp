// The water current tool: a click in open water starts a current or extends
// the selected one from its last point, a drag moves a point or (from its
// rim) changes its width, and a right click removes a point. Every move and
// width change shows live while the button is held; the release is one
// change of the room.
#include <algorithm>
#include <cmath>
#include <limits>

#include "creature/watercurrent.h"
#include "editors/mapeditutil.h"
#include "editors/mapeditwindow.h"
#include "editors/maptool.h"
#include "geom/maths.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"

namespace {

// Colours of the drawing, 0..255.
constexpr float kStream[3] = {24, 174, 241};
constexpr float kPoint[3] = {104, 202, 246};
constexpr float kFirstPoint[3] = {138, 104, 246};
constexpr float kSelected[3] = {253, 254, 255};

void setColour(c_DrawLayer& layer, const float (&rgb)[3], float alpha) {
    layer.p_SetColor2(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha);
}

}  // namespace

Ref<c_MapToolCurrents> c_MapToolCurrents::m_new() { return bb_New<c_MapToolCurrents>(); }

void c_MapToolCurrents::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    m_hintLabel = c_ZelGuiLabel::m_new(m_HINT, "devarorav_bold", 20, 10, &p_guiList());
    m_hintLabel->m_color->p_Set15(0.9f, 0.9f, 0.9f);
    m_hintLabel->p_SetParent(window->m_toolBar, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    m_hintLabel->p_SetPosition2(20, 10);
    m_hintLabel->p_Hide();
}

Ref<c_RoomWaterCurrent> c_MapToolCurrents::p_GetWaterCurrentForPoint(const c_RoomCurrentPoint* point) const {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model || !point) return nullptr;
    for (const auto& current : model->m_currents) {
        if (!current) continue;
        for (const auto& p : current->m_points)
            if (p.get() == point) return current;
    }
    return nullptr;
}

bool c_MapToolCurrents::p_CanMakeNewPoint() const {
    Ref<c_RoomWaterCurrent> current = p_GetWaterCurrentForPoint(m_selectedPoint.get());
    return current && !current->m_points.empty() && current->m_points.back() == m_selectedPoint;
}

float c_MapToolCurrents::p_RimStart(float width) const { return std::min(width - m_rimWidth, width * m_rimFraction); }

Ref<c_RoomCurrentPoint> c_MapToolCurrents::p_PointAt(const c_Vector2& at) const {
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return nullptr;
    Ref<c_RoomCurrentPoint> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& current : model->m_currents) {
        if (!current) continue;
        for (const auto& p : current->m_points) {
            if (!p) continue;
            const float d = bb_maths_Distance2(p->m_position, at);
            if (p->m_width >= d && d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
    }
    return best;
}

bool c_MapToolCurrents::p_KeepsApart(const c_RoomCurrentPoint* point, const c_Vector2& at) const {
    Ref<c_RoomWaterCurrent> current = p_GetWaterCurrentForPoint(point);
    if (!current) return true;
    const auto& points = current->m_points;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].get() != point) continue;
        for (size_t j : {i - 1, i + 1})
            if (j < points.size() && bb_maths_Distance2(points[j]->m_position, at) < m_MIN_APART) return false;
    }
    return true;
}

void c_MapToolCurrents::p_RebuildCurrent(const Ref<c_RoomWaterCurrent>& current) {
    c_Room* room = p_room();
    if (room && current) room->p_AddWaterCurrents(p_dish(), {current}, false);
}

void c_MapToolCurrents::p_RemovePoint(const Ref<c_RoomCurrentPoint>& point) {
    c_RoomGenerator* model = p_roomGenerator();
    Ref<c_RoomWaterCurrent> current = p_GetWaterCurrentForPoint(point.get());
    if (!model || !current) return;
    current->p_RemovePoint(point.get());
    // An empty current leaves the dish and the room.
    p_RebuildCurrent(current);
    if (current->m_points.empty()) std::erase(model->m_currents, current);
    m_window->p_MarkChanged();
}

void c_MapToolCurrents::p_ForgetLostPoints() {
    for (Ref<c_RoomCurrentPoint>* ref : {&m_selectedPoint, &m_hoveredPoint, &m_draggedPoint, &m_resizedPoint})
        if (*ref && !p_GetWaterCurrentForPoint(ref->get())) *ref = nullptr;
}

void c_MapToolCurrents::p_ClearPoints() {
    m_selectedPoint = m_hoveredPoint = m_draggedPoint = m_resizedPoint = nullptr;
}

void c_MapToolCurrents::p_Update7(bool active) {
    if (!active) {
        m_hintLabel->p_Hide();
        // A drag cut short by a change of tool still ends as one change.
        if (m_draggedPoint || m_resizedPoint) m_window->p_MarkChanged();
        p_ClearPoints();
        return;
    }
    m_hintLabel->m_shown = true;
    // Points of a room replaced by undo, redo or a load count as none.
    p_ForgetLostPoints();
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return;
    const c_InputButton& left = c_Cursor::m_left();
    const c_InputButton& right = c_Cursor::m_right();
    // A drag that ends off the room still ends, and is still one change.
    if (!p_IsOnMap()) {
        if (left.p_WentUp() && (m_draggedPoint || m_resizedPoint)) {
            m_draggedPoint = m_resizedPoint = nullptr;
            m_window->p_MarkChanged();
        }
        return;
    }
    const c_Vector2 at = p_Cursor();

    m_hoveredPoint = p_PointAt(at);
    if (left.p_WentDown() && !m_hoveredPoint) {
        Ref<c_RoomWaterCurrent> current;
        if (m_selectedPoint) {
            // The path goes on from its last point, never within a section's
            // shortest length of it.
            if (p_CanMakeNewPoint() && bb_maths_Distance2(m_selectedPoint->m_position, at) >= m_MIN_APART)
                current = p_GetWaterCurrentForPoint(m_selectedPoint.get());
        } else {
            current = c_RoomWaterCurrent::m_Create();
            model->m_currents.push_back(current);
        }
        if (current) {
            Ref<c_RoomCurrentPoint> point = current->p_AddPoint(at);
            point->m_width = m_NEW_WIDTH;
            p_RebuildCurrent(current);
            // Sized while the button is held: the release makes the new
            // point and its width one change.
            m_selectedPoint = m_resizedPoint = point;
            m_draggedPoint = nullptr;
        }
    } else if (left.p_WentDown() && m_hoveredPoint) {
        m_selectedPoint = m_hoveredPoint;
        const float d = bb_maths_Distance2(m_hoveredPoint->m_position, at);
        if (d >= p_RimStart(m_hoveredPoint->m_width)) {
            m_resizedPoint = m_hoveredPoint;
            m_draggedPoint = nullptr;
        } else {
            m_draggedPoint = m_hoveredPoint;
            m_resizedPoint = nullptr;
        }
    }
    // A tap moves and sizes as one update of a held button does.
    // A point stops short of its neighbours: it does not follow the mouse
    // onto them.
    if (left.p_HeldOrTapped() && m_draggedPoint && !bb_mapedit::SameSite(m_draggedPoint->m_position, at) &&
        p_KeepsApart(m_draggedPoint.get(), at)) {
        m_draggedPoint->m_position.p_Set11(at.p_x(), at.p_y());
        p_RebuildCurrent(p_GetWaterCurrentForPoint(m_draggedPoint.get()));
    }
    if (left.p_WentUp() && m_draggedPoint) {
        m_draggedPoint = nullptr;
        m_window->p_MarkChanged();
    }
    if (left.p_HeldOrTapped() && m_resizedPoint) {
        // Never narrower than a pixel: a stream of width 0 has no area.
        const float width = std::max(m_MIN_WIDTH, bb_maths_Distance2(m_resizedPoint->m_position, at));
        if (width != m_resizedPoint->m_width) {
            m_resizedPoint->m_width = width;
            p_RebuildCurrent(p_GetWaterCurrentForPoint(m_resizedPoint.get()));
        }
    }
    if (left.p_WentUp() && m_resizedPoint) {
        m_resizedPoint = nullptr;
        m_window->p_MarkChanged();
    }
    if (right.p_WentUp() && m_hoveredPoint) {
        p_RemovePoint(m_hoveredPoint);
        p_ForgetLostPoints();
    }
    if (right.p_WentDown()) m_selectedPoint = m_resizedPoint = m_draggedPoint = nullptr;
}

void c_MapToolCurrents::p_Draw10(bool active) {
    c_RoomGenerator* model = p_roomGenerator();
    Ref<c_DrawLayer> layer = p_forelayer();
    if (!model || !layer) return;
    const float alpha = active ? 0.5f : 0.15f;
    const Ref<c_RoomCurrentPoint> selected =
        p_GetWaterCurrentForPoint(m_selectedPoint.get()) ? m_selectedPoint : nullptr;
    const Ref<c_RoomCurrentPoint> resized = p_GetWaterCurrentForPoint(m_resizedPoint.get()) ? m_resizedPoint : nullptr;
    const Ref<c_RoomCurrentPoint> hovered = p_GetWaterCurrentForPoint(m_hoveredPoint.get()) ? m_hoveredPoint : nullptr;
    if (active && p_CanMakeNewPoint() && !hovered && !c_Cursor::m_left().m_down) {
        const c_Vector2 at = p_Cursor();
        setColour(*layer, kStream, alpha);
        layer->p_DrawThickLine(selected->m_position.p_x(), selected->m_position.p_y(), at.p_x(), at.p_y(), 10);
        setColour(*layer, kSelected, alpha);
        layer->p_DrawCircle(at.p_x(), at.p_y(), m_NEW_WIDTH);
    }
    if (c_Room* room = p_room()) {
        setColour(*layer, kStream, alpha);
        for (const auto& current : room->m_currents) {
            if (!current || current->m_dead) continue;
            for (const auto& section : current->m_sections)
                if (section && !section->m_outline.empty()) layer->p_DrawPoly(section->m_outline);
        }
    }
    for (const auto& current : model->m_currents) {
        if (!current) continue;
        for (const auto& p : current->m_points) {
            if (!p) continue;
            if (p == selected || p == resized) setColour(*layer, kSelected, alpha);
            else if (p == current->m_points.front()) setColour(*layer, kFirstPoint, alpha);
            else setColour(*layer, kPoint, alpha);
            layer->p_DrawCircle(p->m_position.p_x(), p->m_position.p_y(), p->m_width);
            if (p == hovered || p == resized) {
                const float t = std::max(m_RIM_WIDTH, (1 - m_RIM_FRACTION) * p->m_width);
                layer->p_SetColor2(1, 1, 1, 1);
                c_NoodleShape::m_DrawArcOutline(*layer, p->m_position.p_x(), p->m_position.p_y(), p->m_width - t / 2,
                                                p->m_width - t / 2, 0, 360, 32, t);
            }
        }
    }
}
