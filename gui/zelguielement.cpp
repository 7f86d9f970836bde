/*
 * Places, fades, updates and draws interface elements that hang in chains of weakly held parents.
 * Position, fade and enabled state are not stored as final values but worked out on demand by
 * walking up the chain, with one shared level counter bounding the walk. An update handles the
 * button, then the fade, then what is taken over from the parent; a draw records the layer, which
 * the next update uses to read the cursor, and uses up the offset of the frame. The list functions
 * run these steps over snapshots, and a separate queue holds elements to be drawn later.
 */
#include "gui/zelguielement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/fatal.h"
#include "core/printlog.h"
#include "engine/app.h"
#include "gui/zelguibutton.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

namespace {

// Walks up a parent chain count the levels of one walk at a time. Parents
// are only set through p_SetParent, which keeps chains acyclic and short;
// this bound also holds for a chain built by assigning m_parent directly,
// which is cut where it runs too deep (reported once).
class ChainWalk {
public:
    // Each nested call of p_pos, p_IsEnabled or p_GetFade holds one of these objects, so the count
    // falls back by itself when the calls return. Copying is forbidden because a copy would lower
    // the count without having raised it.
    ChainWalk() { ++m_level; }
    ~ChainWalk() { --m_level; }
    ChainWalk(const ChainWalk&) = delete;
    ChainWalk& operator=(const ChainWalk&) = delete;
    // True when the walk may go one parent further.
    static bool m_MayGoUp() {
        // The starting element is level 1, so a walk reaches at most m_MAX_DEPTH parents before it
        // is cut.
        if (m_level <= c_ZelGuiElement::m_MAX_DEPTH) return true;
        if (!m_reported) {
            m_reported = true;
            bb_printlog_PrintError(true, "ZELGUI: a parent chain is too deep or closes a cycle; it is cut");
        }
        return false;
    }

private:
    static inline int32_t m_level = 0;
    static inline bool m_reported = false;
};

float tweenFactor() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1.0f; }

// The offset one snap code adds on one axis, with a parent.
float snapOffset(float code, float ratio, float own, float parentSize, float margin) {
    // With ratio 1, an own size of 30, a parent size of 100 and a margin of 5, before gives -35,
    // centre 50 and after 105. The centre code ignores the margin and the own size, so the element
    // also needs m_centered to sit in the middle.
    if (code == bb_zelgui::SNAP_BEFORE || code == bb_zelgui::SNAP_BEFORE2) return -(own * ratio + margin);
    if (code == bb_zelgui::SNAP_CENTER) return parentSize * 0.5f * ratio;
    if (code == bb_zelgui::SNAP_AFTER || code == bb_zelgui::SNAP_AFTER2) return parentSize * ratio + margin;
    return 0;
}

}  // namespace

bool c_ZelGuiElement::p_SetParent(const Ref<c_ZelGuiElement>& parent, int32_t snapX, int32_t snapY, int32_t margin) {
    if (parent.get() == this) hostError("ERROR: I'M MY OWN GRANDPA");
    if (parent) {
        // The chain above the new parent must not hold this element and must
        // leave room for one more level.
        int32_t depth = 1;
        // Counts the levels from the new parent upwards; children already hanging below this
        // element are not counted. A refusal returns before anything is written, so the old parent
        // and snap stay. An empty parent skips the check and detaches the element.
        for (Ref<c_ZelGuiElement> up = parent; up; up = up->m_parent.lock(), ++depth) {
            if (up.get() == this) {
                bb_printlog_PrintError(true, "ZELGUI: refused parent: the element is one of its ancestors");
                return false;
            }
            if (depth > m_MAX_DEPTH) {
                bb_printlog_PrintError(true, "ZELGUI: refused parent: the parent chain would be deeper than " +
                                                 std::to_string(m_MAX_DEPTH));
                return false;
            }
        }
    }
    m_parent = parent;
    p_SetSnap(snapX, snapY, margin);
    if (m_inheritParent && parent) {
        // Fade mode and margin are copied once, so a later change on the parent does not reach
        // this element.
        m_fadeMode = parent->m_fadeMode;
        m_fadeMargin = parent->m_fadeMargin;
    }
    return true;
}

void c_ZelGuiElement::p_SetSnap(int32_t snapX, int32_t snapY, int32_t margin) {
    m_margin = margin;
    p_SetHorizSnap(snapX);
    p_SetVertSnap(snapY);
}

void c_ZelGuiElement::p_SetHorizSnap(int32_t code) {
    if (code == bb_zelgui::SNAP_SCREEN_CENTER) {
        // The centre code is stored as the plain screen code with a ratio of 0.5, so p_pos has a
        // single screen case to handle. Other codes leave the ratio as it is.
        code = bb_zelgui::SNAP_SCREEN;
        m_snapRatio->p_x2(0.5f);
    }
    m_snap->p_x2(static_cast<float>(code));
}

void c_ZelGuiElement::p_SetVertSnap(int32_t code) {
    if (code == bb_zelgui::SNAP_SCREEN_CENTER) {
        code = bb_zelgui::SNAP_SCREEN;
        m_snapRatio->p_y2(0.5f);
    }
    m_snap->p_y2(static_cast<float>(code));
}

void c_ZelGuiElement::p_SetPosition2(float x, float y) { m_position->p_Set11(x, y); }

void c_ZelGuiElement::p_SetPosition3(const c_Vector2& position) { m_position->p_Copy(position); }

void c_ZelGuiElement::p_Show() {
    // Shown and fade are set together to skip the easing. Changing m_shown alone lets p_Update2
    // fade the element in or out.
    m_shown = true;
    m_fade = 1;
}

void c_ZelGuiElement::p_Hide() {
    m_shown = false;
    m_fade = 0;
    // Clears the flags at once, so a click from before the hiding is not read afterwards.
    if (m_button) m_button->p_Clear();
}

void c_ZelGuiElement::p_AddButton(bool highlight, bool passive) {
    auto button = c_ZelGuiButton::m_new();
    button->m_highlight = highlight;
    button->m_passive = passive;
    p_SetButton(button);
}

void c_ZelGuiElement::p_SetButton(const Ref<c_ZelGuiButton>& button) {
    m_button = button;
    // The link back is weak, since the element owns the button and two strong references would
    // keep each other alive.
    if (button) button->m_owner = bb_Self<c_ZelGuiElement>(this);
}

void c_ZelGuiElement::p_DrawButton(const Ref<c_DrawLayer>& layer) {
    if (m_button) m_button->p_Draw4(layer);
}

int32_t c_ZelGuiElement::p_Depth() const {
    int32_t depth = 0;
    // On a chain that is too deep or closed, the count stops at m_MAX_DEPTH + 1 instead of running
    // on.
    for (Ref<c_ZelGuiElement> up = m_parent.lock(); up && depth <= m_MAX_DEPTH; up = up->m_parent.lock()) ++depth;
    return depth;
}

Ref<c_Vector2> c_ZelGuiElement::p_pos() {
    ChainWalk walk;
    float x = 0, y = 0;
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    if (parent && ChainWalk::m_MayGoUp()) {
        if (parent.get() == this) hostError("ERROR: ZELGUI: I'M MY OWN GRANDPA");
        Ref<c_Vector2> at = parent->p_GetDrawPos();
        const float margin = static_cast<float>(m_margin);
        x = at->p_x() + snapOffset(m_snap->p_x(), m_snapRatio->p_x(), m_size->p_x(), parent->m_size->p_x(), margin);
        y = at->p_y() + snapOffset(m_snap->p_y(), m_snapRatio->p_y(), m_size->p_y(), parent->m_size->p_y(), margin);
    }
    // The screen share comes on top of the parent's position, to which snapOffset adds 0 for this
    // code. Without a parent, a width of 1920 and a ratio of 0.5 put x at 960 before offset and
    // position.
    if (m_snap->p_x() == bb_zelgui::SNAP_SCREEN) x += static_cast<float>(bb_app_DeviceWidth()) * m_snapRatio->p_x();
    if (m_snap->p_y() == bb_zelgui::SNAP_SCREEN) y += static_cast<float>(bb_app_DeviceHeight()) * m_snapRatio->p_y();
    x += m_offset->p_x() + m_position->p_x();
    y += m_offset->p_y() + m_position->p_y();
    if (m_fadeMode == bb_zelgui::FADE_SLIDE && m_fade < 1 && m_slide) {
        // The slide shrinks as the fade grows: a slide of -200 shifts x by -150 at a fade of 0.25
        // and by nothing at 1.
        x += m_slide->p_x() * (1 - m_fade);
        y += m_slide->p_y() * (1 - m_fade);
    }
    m_posScratch->p_Set11(x, y);
    // The same vector is reused by each call on this element, so a caller that keeps or changes
    // the result must copy it, as p_GetDrawPos does.
    return m_posScratch;
}

Ref<c_Vector2> c_ZelGuiElement::p_GetDrawPos() {
    Ref<c_Vector2> at = p_pos();
    auto out = c_Vector2::m_new2(at->p_x(), at->p_y());
    if (m_centered) out->p_Set11(out->p_x() - m_size->p_x() * 0.5f, out->p_y() - m_size->p_y() * 0.5f);
    return out;
}

bool c_ZelGuiElement::p_IsEnabled() {
    if (!m_shown) return false;
    ChainWalk walk;
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    // An element that does not inherit from its parent answers for itself, even when that parent
    // is hidden.
    if (!parent || !m_inheritParent || !ChainWalk::m_MayGoUp()) return true;
    return parent->p_IsEnabled();
}

float c_ZelGuiElement::p_GetFade() {
    ChainWalk walk;
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    // The smaller value counts, not the product: a child at 1 under a parent at 0.3 fades with
    // 0.3, and a child at 0.2 stays at 0.2.
    if (m_inheritParent && parent && ChainWalk::m_MayGoUp()) return std::min(m_fade, parent->p_GetFade());
    return m_fade;
}

void c_ZelGuiElement::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // 1. Button and drag.
    if (m_button) {
        // Runs before the fade step, so the button judges the fade of the previous update. The
        // layer name comes from the last draw and may still be empty before the first one.
        m_button->p_UpdateButton(canvas, m_layerName);
        if (m_draggable) {
            Ref<c_Vector2> at = p_GetDrawPos();
            c_Vector2 cursor;
            Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(m_layerName) : nullptr;
            if (layer) {
                cursor.p_Copy(*canvas->p_CursorPos(layer));
            } else if (c_Cursor::m_main) {
                cursor.p_Copy(c_Cursor::m_Position());
            }
            const float gx = at->p_x() - cursor.p_x(), gy = at->p_y() - cursor.p_y();
            if (m_button->m_pressed) m_dragAnchor = c_Vector2::m_new2(gx, gy);
            if (m_dragAnchor && c_Cursor::m_main && c_Cursor::m_left().m_down) {
                // Restores the gap between element and cursor measured at the press. Pressed at
                // 110 on an element at 100 the gap is -10; with the cursor at 130 it is -30, so
                // subtracting -20 moves the element to 120.
                m_position->p_Subtract(gx - m_dragAnchor->p_x(), gy - m_dragAnchor->p_y());
                // A fast cursor can outrun the box for an update, and the dragged element still
                // counts as hovered.
                m_button->m_hover = true;
            } else {
                m_dragAnchor = nullptr;
            }
        }
    }
    // 2. Fade.
    const float s = m_fadeSpeed, m = m_fadeMargin, t = tweenFactor();
    if (m_shown) {
        // Easing alone approaches 1 without arriving, so the margin ends it: with speed 0.2 and
        // factor 1 the fade goes 0, 0.2, 0.36 and jumps to 1 once it is within the margin. A speed
        // of 1 or more switches at once.
        if (m_fade >= 1 - m || s >= 1 || std::fabs(m_fade - 1) < 0.0001f) {
            m_fade = 1;
        } else {
            m_fade += (1 - m_fade) * s * t;
        }
    } else {
        if (m_fade <= m || s >= 1 || std::fabs(m_fade) < 0.0001f) {
            m_fade = 0;
        } else {
            m_fade -= m_fade * s * t;
        }
    }
    // 3. Offset and 4. delayed drawing, from the parent.
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    if (parent) {
        if (m_inheritOffset &&
            (std::fabs(parent->m_offset->p_x()) >= 0.000001f || std::fabs(parent->m_offset->p_y()) >= 0.000001f)) {
            // Drawing the parent sets its offset back to 0, so a child drawn after it needs its
            // own copy to keep the shift. An offset of 0 is not copied, which leaves the child's
            // own offset alone.
            m_offset->p_Copy(*parent->m_offset);
        }
        if (m_inheritDelay && parent->m_delayDraw) m_delayDraw = true;
    }
}

void c_ZelGuiElement::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    // The name sticks: m_DrawGuiList keeps using this layer for the element in later frames,
    // whatever default layer it is given.
    m_layerName = layer->m_name;
    layer->p_PushMatrix();
    const float f = p_GetFade();
    if (f > 0 && m_borderWidth > 0) {
        Ref<c_Vector2> at = p_GetDrawPos();
        const float w = static_cast<float>(m_borderWidth);
        const float x = at->p_x(), y = at->p_y(), sx = m_size->p_x(), sy = m_size->p_y();
        layer->p_ApplyColor(*m_borderColor);
        if (m_fadeMode == bb_zelgui::FADE_ALPHA) layer->p_SetAlpha(f);
        if (m_borderFilled) {
            // For a box 100 wide with a border of 3, the filled rectangle is 106 wide, while the
            // outline below is laid 1.5 outside the box with a width of 103.
            layer->p_DrawRect(x - w, y - w, sx + 2 * w, sy + 2 * w);
        } else {
            c_NoodleShape::m_DrawRectOutline(*layer, x - w / 2, y - w / 2, sx + w, sy + w, w, false);
        }
    }
    if (m_button && !m_button->m_drawnByShape) m_button->p_Draw4(layer);
    p_DrawElement(layer);
    layer->p_SetColor2(1, 1, 1, 1);
    layer->p_PopMatrix();
    // The offset counts for one frame, so whatever shifts the element has to set it again before
    // each draw.
    m_offset->p_Set11(0, 0);
}

void c_ZelGuiElement::p_ApplyColor2(const Ref<c_DrawLayer>& layer) {
    const float a = m_tint->m_alpha;
    if (a > 0) {
        // With a tint alpha of 0.25, a tint of 1 over a colour of 0.4 gives 0.25 + 0.3 = 0.55. The
        // mix goes into m_blendColor because m_color may be shared with other elements, as the
        // switch does with its halves.
        m_blendColor->p_Set15(m_tint->p_r() * a + m_color->p_r() * (1 - a),
                              m_tint->p_g() * a + m_color->p_g() * (1 - a),
                              m_tint->p_b() * a + m_color->p_b() * (1 - a), m_color->m_alpha);
        layer->p_ApplyColor(*m_blendColor);
    } else {
        layer->p_ApplyColor(*m_color);
    }
    if (m_fadeMode == bb_zelgui::FADE_ALPHA) layer->p_SetAlpha(m_color->m_alpha * p_GetFade());
}

void c_ZelGui::m_UpdateGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list) {
    // A snapshot, so an element that changes the list it is in does not
    // disturb this pass.
    const std::vector<Ref<c_ZelGuiElement>> elements(list.begin(), list.end());
    // The snapshot also keeps its elements alive, so one that is removed from the list during the
    // pass is still updated in it.
    for (const auto& element : elements) element->p_Update2(canvas);
}

void c_ZelGui::m_DrawGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list, const std::string& layerName) {
    if (!canvas) return;
    Ref<c_DrawLayer> fallback = canvas->p_GetLayer(layerName);
    const std::vector<Ref<c_ZelGuiElement>> elements(list.begin(), list.end());
    for (const auto& element : elements) {
        const bool useDefault = element->m_layerName.empty();
        const std::string name = useDefault ? layerName : element->m_layerName;
        Ref<c_DrawLayer> layer = useDefault ? fallback : canvas->p_GetLayer(name);
        if (!layer) {
            std::printf("trying to draw gui element at invalid layer '%s'\n", name.c_str());
            std::fflush(stdout);
            // An unknown layer costs this element its draw, and the rest of the list goes on.
            continue;
        }
        element->p_Draw4(layer);
    }
}

void c_ZelGui::m_AddToDelayedMediaList(const Ref<c_ZelGuiElement>& element, bool front) {
    if (!element) return;
    // Queued once: a screen that never draws the list does not grow it
    // frame after frame.
    if (std::find(m_delayedMediaList.begin(), m_delayedMediaList.end(), element) != m_delayedMediaList.end()) return;
    if (front) {
        // Elements at the front are drawn earlier, so on the same layer later ones cover them.
        m_delayedMediaList.push_front(element);
    } else {
        m_delayedMediaList.push_back(element);
    }
}

void c_ZelGui::m_DrawDelayedMediaList(const Ref<c_ZelCanvas>& canvas, const std::string& layerName) {
    // Taken out first: what draws now may queue itself for the next frame.
    t_GuiList list;
    list.swap(m_delayedMediaList);
    m_DrawGuiList(canvas, list, layerName);
}

void c_ZelGui::m_ClearDelayedMediaList() { m_delayedMediaList.clear(); }
