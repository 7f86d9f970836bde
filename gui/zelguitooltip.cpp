/*
 * Builds a bordered tooltip box beside an owner element and stacks labels or other elements inside
 * it. The add methods funnel into p_AddInfo, which sizes the box and hands the entry to
 * p_SetInfoPosition, where it is chained to the one before. The snap vector is the shared state:
 * p_SnapTo sets it, p_Update2 nudges the box by it, p_KeepOnScreen may flip it, and p_DrawArrow
 * picks its direction from it. Updating must come before drawing, since it settles the side and
 * shift that the arrow relies on.
 */
#include "gui/zelguitooltip.h"

#include <algorithm>
#include <cmath>

#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "scene2d/drawlayer.h"
#include "scene2d/zelcanvas.h"

Ref<c_ZelGuiTooltip> c_ZelGuiTooltip::m_new(const Ref<c_ZelGuiElement>& owner, int32_t width, t_GuiList* list) {
    auto tip = bb_New<c_ZelGuiTooltip>();
    tip->m_size->p_Set11(static_cast<float>(width), static_cast<float>(tip->m_infoSpacing));
    tip->m_kind = m_RECT;
    tip->m_centered = true;
    tip->m_color->p_Set15(0, 0, 0, 0.95f);
    // Assigned directly: the tooltip keeps its own fade mode and margin.
    tip->m_parent = owner;
    tip->p_Hide();
    tip->m_fadeSpeed = 0.5f;
    // The colour is copied by component, so a later change to m_outlineColor recolours the arrow
    // but not the border.
    tip->m_borderColor->p_Set15(tip->m_outlineColor->p_r(), tip->m_outlineColor->p_g(), tip->m_outlineColor->p_b(),
                                tip->m_outlineColor->m_alpha);
    tip->m_borderWidth = 2;
    tip->m_borderFilled = false;
    tip->m_margin = tip->p_Margin();
    tip->m_snap->p_Set11(bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_BEFORE2);
    if (list) list->push_back(tip);
    return tip;
}

// Widens the box when the text needs it. Add a wide title before the descriptions, because
// p_AddDesc wraps to the width the box has at that moment.
Ref<c_ZelGuiLabel> c_ZelGuiTooltip::p_AddTitle(const std::string& text) {
    auto label = c_ZelGuiLabel::m_new(text, c_ZelGui::m_DEFAULT_TITLE_FONT, 0, 0, nullptr);
    label->m_color->p_Set15(m_TITLE_COLOR->p_r(), m_TITLE_COLOR->p_g(), m_TITLE_COLOR->p_b(), m_TITLE_COLOR->m_alpha);
    label->m_centerLines = true;
    p_AddInfo(label, true);
    return label;
}

Ref<c_ZelGuiLabel> c_ZelGuiTooltip::p_AddDesc(const std::string& text, const Ref<c_ZelColor>& colour) {
    auto label = c_ZelGuiLabel::m_new("", c_ZelGui::m_DEFAULT_SUB_FONT, 0, 0, nullptr);
    // Wraps inside both insets: a box 200 wide with inset 12 gives lines of 176. The floor of 1
    // keeps the wrap width positive in a very narrow box.
    label->p_SetText2(text, std::max(1, static_cast<int32_t>(m_size->p_x()) - 2 * m_inset));
    const Ref<c_ZelColor>& c = colour ? colour : m_DESC_COLOR;
    label->m_color->p_Set15(c->p_r(), c->p_g(), c->p_b(), c->m_alpha);
    // Read before p_AddInfo, which appends the label and would make the test false.
    const bool first = m_info.empty();
    p_AddInfo(label, false);
    if (first) {
        // A box that starts with a description gets a little more air.
        label->m_position->p_y2(label->m_position->p_y() + 6);
        m_size->p_y2(m_size->p_y() + 10);
    }
    return label;
}

void c_ZelGuiTooltip::p_AddInfo(const Ref<c_ZelGuiElement>& element, bool widen) {
    if (!element) return;
    if (widen) m_size->p_x2(std::max(m_size->p_x(), static_cast<float>(2 * m_inset) + element->m_size->p_x()));
    element->m_layerName = m_layerName;
    element->m_centered = m_centered;
    // Half the element's own height is added to whatever y the caller gave it, so a preset offset
    // survives.
    element->m_position->p_y2(element->m_position->p_y() + element->m_size->p_y() / 2);
    if (std::find(m_info.begin(), m_info.end(), element) != m_info.end()) return;
    p_SetInfoPosition(element);
}

void c_ZelGuiTooltip::p_SetInfoPosition(const Ref<c_ZelGuiElement>& element) {
    const float h = element->m_size->p_y();
    const float spacing = static_cast<float>(m_infoSpacing);
    // The first entry restarts the height, dropping the initial size or what was left before
    // p_Clear. With inset 12 and spacing 4, a first entry 20 high gives 16 + 20 + 4 = 40, and a
    // second one 10 high makes it 54.
    if (m_info.empty()) {
        m_size->p_y2(0);
        element->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_BEFORE2, 0);
        element->m_position->p_y2(element->m_position->p_y() + h + static_cast<float>(m_inset) - spacing);
        m_size->p_y2(2 * (static_cast<float>(m_inset) - spacing));
    } else {
        // Hanging each later entry on the previous one means that moving an entry also moves those
        // below it.
        element->p_SetParent(m_info.back(), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER2, 0);
        element->m_position->p_y2(element->m_position->p_y() + spacing);
    }
    m_size->p_y2(m_size->p_y() + h + spacing);
    m_info.push_back(element);
}

// Leaves the box size alone: the height restarts with the next entry added, while a width gained
// from a title stays.
void c_ZelGuiTooltip::p_Clear() { m_info.clear(); }

void c_ZelGuiTooltip::p_SnapTo(int32_t x, int32_t y) {
    // Derived again here, so a changed arrow size or gap reaches the margin at the next snap.
    m_margin = p_Margin();
    m_snap->p_Set11(x, y);
}
void c_ZelGuiTooltip::p_SnapToTop() { p_SnapTo(bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_BEFORE2); }
void c_ZelGuiTooltip::p_SnapToBottom() { p_SnapTo(bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER2); }
void c_ZelGuiTooltip::p_SnapToLeft() { p_SnapTo(bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_CENTER); }
void c_ZelGuiTooltip::p_SnapToRight() { p_SnapTo(bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER); }

// Returns the first entry whatever its role: a description if the box starts with one, null if it
// is empty or starts with something other than a label.
Ref<c_ZelGuiLabel> c_ZelGuiTooltip::p_GetTitleLabel() const { return p_GetLabel(0); }

std::string c_ZelGuiTooltip::p_GetTitleString() const {
    Ref<c_ZelGuiLabel> label = p_GetTitleLabel();
    return label ? label->m_text : "";
}

Ref<c_ZelGuiLabel> c_ZelGuiTooltip::p_GetFinalLabel() const {
    return m_info.empty() ? nullptr : p_GetLabel(static_cast<int32_t>(m_info.size()) - 1);
}

Ref<c_ZelGuiLabel> c_ZelGuiTooltip::p_GetLabel(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_info.size())) return nullptr;
    return std::dynamic_pointer_cast<c_ZelGuiLabel>(m_info[static_cast<size_t>(index)]);
}

bool c_ZelGuiTooltip::p_IsEnabled() { return !m_suppressed && c_ZelGuiShape::p_IsEnabled(); }

// A fade of 0 also makes p_DrawElement return before it draws the box, arrow or entries.
float c_ZelGuiTooltip::p_GetFade() { return m_suppressed ? 0.0f : c_ZelGuiShape::p_GetFade(); }

void c_ZelGuiTooltip::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    for (const auto& entry : m_info) entry->p_Update2(canvas);
    // With an owner the position is rewritten on each update, so shifts from p_KeepOnScreen do not
    // add up. A side snap offsets x by half the width, otherwise y gets half the height.
    if (m_parent.lock()) {
        const int32_t h = static_cast<int32_t>(m_snap->p_x());
        if (h == bb_zelgui::SNAP_BEFORE || h == bb_zelgui::SNAP_AFTER) {
            m_position->p_Set11(m_size->p_x() / 2, 0);
        } else {
            m_position->p_Set11(0, m_size->p_y() / 2);
        }
    }
    if (m_keepOnScreen && canvas) {
        // A layer that is not found is treated like a screen-fixed one.
        Ref<c_DrawLayer> layer = canvas->p_GetLayer(m_layerName);
        if (!layer || layer->m_screenFixed) p_KeepOnScreen(canvas);
    }
}

void c_ZelGuiTooltip::p_KeepOnScreen(const Ref<c_ZelCanvas>& canvas) {
    // The visible part of the canvas, and the box with its border.
    const float left = std::trunc(-canvas->m_position->p_x());
    // A canvas at y -30 with height 600 shows 30 to 630.
    const float top = std::trunc(-canvas->m_position->p_y());
    const float right = std::trunc(canvas->m_size->p_x() - canvas->m_position->p_x());
    const float bottom = std::trunc(canvas->m_size->p_y() - canvas->m_position->p_y());
    const float b = static_cast<float>(m_borderWidth);
    const float w = m_size->p_x(), h = m_size->p_y();
    auto fitsAcross = [&] {
        // Asked for afresh on each call, because the snap may have changed since the last test.
        const Ref<c_Vector2> d = p_GetDrawPos();
        return d->p_x() - b >= left && d->p_x() + w + b <= right;
    };
    auto fitsDown = [&] {
        const Ref<c_Vector2> d = p_GetDrawPos();
        return d->p_y() - b >= top && d->p_y() + h + b <= bottom;
    };
    // A box cut by an edge goes to the other side of its owner when it is
    // whole there; else it stays on its side.
    const int32_t hc = static_cast<int32_t>(m_snap->p_x()), vc = static_cast<int32_t>(m_snap->p_y());
    // Flipping stays on one axis, so the half-size offset set in p_Update2 remains right. hc and
    // vc keep the old side, which lets the second test go back. A successful flip persists into
    // later updates.
    if ((hc == bb_zelgui::SNAP_BEFORE || hc == bb_zelgui::SNAP_AFTER) && !fitsAcross()) {
        hc == bb_zelgui::SNAP_BEFORE ? p_SnapToRight() : p_SnapToLeft();
        if (!fitsAcross()) hc == bb_zelgui::SNAP_BEFORE ? p_SnapToLeft() : p_SnapToRight();
    } else if ((vc == bb_zelgui::SNAP_BEFORE2 || vc == bb_zelgui::SNAP_AFTER2) && !fitsDown()) {
        vc == bb_zelgui::SNAP_BEFORE2 ? p_SnapToBottom() : p_SnapToTop();
        if (!fitsDown()) vc == bb_zelgui::SNAP_BEFORE2 ? p_SnapToTop() : p_SnapToBottom();
    }
    // What still sticks out is shifted in, the left and top edges last so
    // that a box larger than the screen shows its start.
    const Ref<c_Vector2> d = p_GetDrawPos();
    float dx = 0, dy = 0;
    // On a screen from 0 to 800 with border 2, a box 200 wide at x 700 ends at 902 and gets dx
    // -102. One 900 wide at x 10 first gets -112, then the left test replaces that with -8,
    // putting its border at 0.
    if (d->p_x() + w + b > right) dx = right - (d->p_x() + w + b);
    if (d->p_x() + dx - b < left) dx = left - (d->p_x() - b);
    if (d->p_y() + h + b > bottom) dy = bottom - (d->p_y() + h + b);
    if (d->p_y() + dy - b < top) dy = top - (d->p_y() - b);
    m_position->p_Set11(m_position->p_x() + dx, m_position->p_y() + dy);
}

void c_ZelGuiTooltip::p_DrawArrow(const Ref<c_DrawLayer>& layer) {
    const float s = static_cast<float>(m_arrowSize);
    if (s <= 0) return;
    const float g = static_cast<float>(m_arrowGap), f = p_GetFade();
    const float w = m_size->p_x(), h = m_size->p_y();
    const int32_t hc = static_cast<int32_t>(m_snap->p_x()), vc = static_cast<int32_t>(m_snap->p_y());
    float ax = 0, ay = 0;
    // The position is subtracted to take out both the half-size offset and any on-screen shift, so
    // the arrow keeps pointing at the owner when the box has been moved sideways.
    if (m_parent.lock()) {
        const int32_t margin = m_margin;
        // The margin is zeroed just for this p_pos call and must be restored, or the box would
        // lose its distance from the owner.
        m_margin = 0;
        Ref<c_Vector2> at = p_pos();
        ax = at->p_x() - m_offset->p_x() - m_position->p_x();
        ay = at->p_y() - m_offset->p_y() - m_position->p_y();
        m_margin = margin;
    } else {
        ax = m_offset->p_x() + m_position->p_x();
        ay = m_offset->p_y() + m_position->p_y() - h / 2;
        if (vc == bb_zelgui::SNAP_BEFORE2) ay += s;
        if (vc == bb_zelgui::SNAP_AFTER2) ay -= s;
    }
    float bx = 0, by = 0, cx = 0, cy = 0;
    bool alongX = false;  // the base runs along x (arrow points up or down)
    // The tip stands m_arrowGap from the owner and the base m_arrowSize further, 8 + 12 = 20,
    // which equals the margin and so meets the box. The base is 28 long, centred on the tip.
    if (hc == bb_zelgui::SNAP_AFTER) {
        ax += g;
        bx = ax + s, by = ay - 14, cx = bx, cy = by + 28;
    } else if (hc == bb_zelgui::SNAP_BEFORE) {
        ax += w - g;
        bx = ax - s, by = ay - 14, cx = bx, cy = by + 28;
    } else if (vc == bb_zelgui::SNAP_BEFORE2) {
        ay += h - g;
        bx = ax - 14, by = ay - s, cx = bx + 28, cy = by;
        alongX = true;
    } else if (vc == bb_zelgui::SNAP_AFTER2) {
        ay += g;
        bx = ax - 14, by = ay + s, cx = bx + 28, cy = by;
        alongX = true;
    } else {
        return;  // no side to point from
    }
    layer->p_SetColor2(m_outlineColor->p_r(), m_outlineColor->p_g(), m_outlineColor->p_b(),
                       m_outlineColor->m_alpha * f);
    layer->p_DrawTriangle(ax, ay, bx, by, cx, cy);
    // The second triangle keeps the tip but has a base of 14, leaving the outline colour visible
    // along both slanted sides.
    if (alongX) {
        bx += 7, cx -= 7;
    } else {
        by += 7, cy -= 7;
    }
    // Alpha is the fade alone, not scaled by the box colour's own alpha.
    layer->p_SetColor2(m_color->p_r(), m_color->p_g(), m_color->p_b(), f);
    layer->p_DrawTriangle(ax, ay, bx, by, cx, cy);
}

// An empty tooltip draws nothing, not even its border. Entries go last so that the box fill does
// not cover them.
void c_ZelGuiTooltip::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (p_GetFade() <= 0 || m_info.empty()) return;
    c_ZelGuiShape::p_DrawElement(layer);
    p_DrawArrow(layer);
    for (const auto& entry : m_info) entry->p_Draw4(layer);
}
