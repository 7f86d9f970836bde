/*
 * Builds a bar of dots, one for each value, and keeps one of them selected. p_InitSlider makes an
 * icon for each value and hangs on it an empty and a filled version of the dot and of the
 * connector to the icon before it. p_Update2 then marks the icons whose value is not above the
 * selected one and shows the version that matches the mark. m_dotIcons and m_values run in
 * parallel, so one index serves both. The wheel, the mouse and the two setters all end in
 * m_selected and raise m_selectionChanged, which this code never lowers.
 */
#include "gui/zelguislider.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "scene2d/functions.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"

namespace {

// The first sprite of a drawing's sprite stack, coloured; none when the
// drawing is missing or empty.
Ref<c_PolySprite> firstSprite(const Ref<c_SVG>& drawing, const c_ZelColor& colour) {
    // Callers take nullptr as a sign to leave that part out, so a slider without drawings still
    // works with its dots alone.
    if (!drawing) return nullptr;
    std::vector<Ref<c_PolySprite>> stack = bb_sprites_MakeSpriteStackFromSVG(drawing, "", 1);
    if (stack.empty() || !stack.front()) return nullptr;
    stack.front()->m_color->p_Set17(colour);
    return stack.front();
}

}  // namespace

// The bar has no dots until one of the init methods runs; until then p_GetValue answers 0 and the
// selection setters do nothing. With a null list the caller has to hold the returned reference
// itself.
Ref<c_ZelGuiSlider> c_ZelGuiSlider::m_new(float x, float y, float width, float height, t_GuiList* list) {
    auto slider = bb_New<c_ZelGuiSlider>();
    // As a plain menubar: the bar's own button only tells whether the
    // cursor is over it, silently.
    slider->p_SetPosition2(x, y);
    slider->m_size->p_Set11(width, height);
    slider->m_kind = m_RECT;
    slider->p_AddButton(false, false);
    slider->m_button->m_sounds = false;
    slider->m_button->m_sfxHover = nullptr;
    slider->m_button->m_sfxPress = nullptr;
    slider->m_color->p_Set15(0, 0, 0, 0.9f);
    slider->m_selectionColor->p_Set15(0, 0, 0, 0);
    slider->m_iconShape = 1;
    slider->m_tooltipWidth = 95;
    if (list) list->push_back(slider);
    return slider;
}

// Samples a curve through three values at even steps of t and returns exactly count values, the
// last at t = 1. Five values with the start included fall at t = 0, 0.25, 0.5, 0.75 and 1; without
// it they fall at 0.2, 0.4, 0.6, 0.8 and 1.
std::vector<float> c_ZelGuiSlider::m_CurveValues(int32_t count, float startValue, float midValue, float endValue,
                                                 bool includeStart) {
    std::vector<float> values;
    if (count < 1) return values;
    const int32_t c = includeStart ? count - 1 : count;
    for (int32_t d = includeStart ? 0 : 1; d <= c; ++d) {
        // One point with the start included is the end value (t would be 0/0).
        const float t = c == 0 ? 1.0f : static_cast<float>(d) / static_cast<float>(c);
        values.push_back(bb_maths_ThreePartInterpolate(t, 0, 0.5f, 1, startValue, midValue, endValue));
    }
    return values;
}

void c_ZelGuiSlider::p_InitSlider2(int32_t count, float startValue, float midValue, float endValue,
                                   const std::string& title, bool horizontal, bool includeStart) {
    p_InitSlider(m_CurveValues(count, startValue, midValue, endValue, includeStart), title, horizontal);
}

// The plain form is cut at four characters, not rounded: a text of 0.3378 shows as 0.33.
std::string c_ZelGuiSlider::p_ValueText(float v) const {
    if (m_percentages) return bb_strings_ToPercent(v);
    return bb_text_FromFloat(v).substr(0, 4);
}

// The bar's size must be set before this call, since the default icon size comes from it. Dots and
// values are appended without emptying the lists, so a second call would add another set after the
// first.
void c_ZelGuiSlider::p_InitSlider(const std::vector<float>& values, const std::string& title0, bool horizontal) {
    std::string title = title0;
    // A trailing percent sign is a switch, not part of the title: "Volume%" gives the title
    // "Volume" and percent texts. It has to be read before the loop below asks p_ValueText for the
    // icon texts.
    if (!title.empty() && title.back() == '%') {
        m_percentages = true;
        title.pop_back();
    }
    // Returning here leaves m_selected null, which the other methods check for. The code further
    // down takes the front and back of m_dotIcons and so needs at least one value.
    if (values.empty()) {
        bb_printlog_PrintError(true, "slider '" + title + "' has no values; it stays an empty bar");
        return;
    }
    const size_t n = values.size();
    // An icon size set beforehand is kept. Otherwise icons are squares on the bar's shorter side:
    // a bar of 200 by 30 gets icons of 30 by 30.
    if (!m_iconSize) {
        const float m = std::min(m_size->p_x(), m_size->p_y());
        m_iconSize = c_Vector2::m_new2(m, m);
    }
    const int32_t align = horizontal ? m_ALIGN_LEFT : m_ALIGN_UP;

    if (m_showTitle && !title.empty()) {
        auto label = c_ZelGuiLabel::m_new(title, "devarorav_small", 0, 0, nullptr);
        p_AddTextLabel(label);
        label->m_color->p_Set15(m_TITLE_RGB[0], m_TITLE_RGB[1], m_TITLE_RGB[2]);
        const float lw = label->m_size->p_x();
        // The width only grows: a title 60 wide asks for 76 and leaves the 95 from m_new, while
        // one 100 wide raises it to 116.
        m_tooltipWidth = std::max(m_tooltipWidth, static_cast<int32_t>(lw + 16));
        if (horizontal) {
            // Reserves room for the title, at least 82: a title 50 wide gets 82, one 90 wide gets
            // 106. The label is centred in that room. The loop sets m_spacing back to 0 after its
            // first icon, so the gap is not repeated between dots.
            const float h = std::max(82.0f, lw + 16);
            m_spacing = static_cast<int32_t>(h);
            label->p_SetSnap(bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_CENTER, 0);
            label->p_SetPosition2(h * 0.5f, 0);
        } else {
            label->p_SetSnap(bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_NONE, 0);
            label->p_SetPosition2(0, 20);
        }
    } else {
        m_spacing = 2;
    }

    const float ih = m_iconSize->p_y();
    for (size_t i = 0; i < n; ++i) {
        const float v = values[i];
        const std::string text = p_ValueText(v);
        auto icon = c_ZelGuiShape::m_new(0, 0, m_iconSize->p_x(), ih, m_OVAL, nullptr);
        // The icon itself is transparent. It gives the place and the button, while the dots
        // parented to it are what is seen.
        icon->m_color->m_alpha = 0;
        // The title is passed along only when the bar does not show it as a label.
        p_AddIcon(icon, align, text, m_showTitle ? "" : title);
        // The tag stays the plain number, cut to four characters, even when the icon's text is a
        // percentage.
        icon->m_tag = bb_text_FromFloat(v).substr(0, 4);
        if (Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(icon)) {
            if (Ref<c_ZelGuiLabel> t = tip->p_GetTitleLabel())
                t->m_color->p_Set15(m_TITLE_RGB[0], m_TITLE_RGB[1], m_TITLE_RGB[2]);
        }

        // Dots grow along the bar, from just over 0.4 of the icon height towards 0.75, in whole
        // pixels. With five values and icons 30 high, the first is 13 (13.75 cut) and the last 20
        // (20.75 cut).
        const float d = std::trunc((static_cast<float>(i + 1) / static_cast<float>(n + 1) * 0.35f + 0.4f) * ih);
        // m_marked on a dot or connector says which version it is and stays fixed. On an icon it
        // says whether the icon is filled now, and p_Update2 compares the two.
        for (const bool filled : {false, true}) {
            auto dot = c_ZelGuiShape::m_new(0, 0, d, d, m_OVAL, &m_dotList);
            dot->p_SetParent(icon, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
            dot->m_centered = true;
            dot->m_color->p_Set17(filled ? *m_colorDotFilled : *m_colorDotEmpty);
            dot->m_marked = filled;
        }

        // The first icon has no neighbour before it and so gets no connector. Both drawings must
        // be present, or the connectors are left out altogether.
        if (i >= 1 && m_svgConnectorEmpty && m_svgConnectorFilled) {
            for (const bool filled : {false, true}) {
                Ref<c_PolySprite> sprite = firstSprite(filled ? m_svgConnectorFilled : m_svgConnectorEmpty,
                                                       filled ? *m_colorCxnFilled : *m_colorCxnEmpty);
                if (!sprite) continue;
                auto cxn = c_ZelGuiSVG::m_new2(sprite, 0, 0, &m_dotList);
                if (horizontal) {
                    cxn->p_SetParent(icon, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_CENTER, 0);
                    cxn->p_SetPosition2(cxn->m_size->p_x(), 0);
                } else {
                    cxn->p_SetParent(icon, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER2, 0);
                    sprite->p_Rotate(-90);
                }
                cxn->m_centered = true;
                cxn->m_marked = filled;
                if (filled) cxn->p_Hide();
            }
        }

        // These two lists must grow together, because p_GetValue uses the position of an icon to
        // look up its value.
        m_dotIcons.push_back(icon);
        m_values.push_back(v);
        if (!m_selected) {
            m_selected = icon;
            m_selectionChanged = true;
        }
        m_spacing = 0;
    }

    // The 4 counts only while the bar is fitted to its icons. The 8 added afterwards lengthens the
    // bar along its own direction.
    m_spacing = 4;
    p_FitSizeToIcons(align);
    if (horizontal) m_size->p_x2(m_size->p_x() + 8);
    else m_size->p_y2(m_size->p_y() + 8);
    m_spacing = 0;
    // Starts in the middle, which needs the final number of dots: five dots give index 2, and four
    // also give index 2, the third dot.
    p_SetSelectionByPercent(0.5f);

    // These are references into m_dotIcons, valid because nothing is added to it from here on.
    const Ref<c_ZelGuiElement>& last = m_dotIcons.back();
    const Ref<c_ZelGuiElement>& first = m_dotIcons.front();
    // The caps go into m_endList and have no second version, so their colours do not follow the
    // selection.
    if (Ref<c_PolySprite> sprite = firstSprite(m_svgEnd, *m_colorCxnEmpty)) {
        sprite->p_SetRotate(horizontal ? 180 : 270);
        sprite->p_SetScale(1.15f);
        auto cap = c_ZelGuiSVG::m_new2(sprite, 0, 0, &m_endList);
        cap->p_SetParent(last, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        cap->m_centered = true;
        // On a vertical bar the dots run upwards, so the far edge of the last icon lies at a
        // negative y.
        if (horizontal) cap->p_SetPosition2(last->m_size->p_x() * 0.5f, 0);
        else cap->p_SetPosition2(0, last->m_size->p_y() * -0.5f);
    }
    if (Ref<c_PolySprite> sprite = firstSprite(m_svgEnd, *m_colorCxnFilled)) {
        sprite->p_SetScale(0.7f);
        if (!horizontal) sprite->p_SetRotate(90);
        auto cap = c_ZelGuiSVG::m_new2(sprite, 0, 0, &m_endList);
        cap->p_SetParent(first, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        cap->m_centered = true;
        if (horizontal) cap->p_SetPosition2(first->m_size->p_x() * -0.3f, 0);
        else cap->p_SetPosition2(0, first->m_size->p_y() * 0.3f);
    }
}

int32_t c_ZelGuiSlider::p_SelectedDot() const {
    if (!m_selected) return -1;
    for (size_t i = 0; i < m_dotIcons.size(); ++i) {
        if (m_dotIcons[i] == m_selected) return static_cast<int32_t>(i);
    }
    return -1;
}

// Gives 0 when nothing is selected, the same answer as for a dot whose value is 0.
float c_ZelGuiSlider::p_GetValue() const {
    const int32_t i = p_SelectedDot();
    return i < 0 || static_cast<size_t>(i) >= m_values.size() ? 0.0f : m_values[static_cast<size_t>(i)];
}

// Matches by exact equality, so x should be one of the stored values; any other number leaves the
// selection alone. Among equal values the first dot is taken, unless a dot with that value is
// selected already.
void c_ZelGuiSlider::p_SetSelectionByValue(float x) {
    if (!m_selected || p_GetValue() == x) return;
    for (size_t i = 0; i < m_values.size() && i < m_dotIcons.size(); ++i) {
        if (m_values[i] != x) continue;
        if (m_dotIcons[i] != m_selected) {
            m_selected = m_dotIcons[i];
            m_selectionChanged = true;
        }
        return;
    }
}

void c_ZelGuiSlider::p_SetSelectionByPercent(float p) {
    if (m_dotIcons.empty()) return;
    // NaN is turned into 0 first because std::clamp would let it through, and it cannot be
    // converted to an index. With five dots, 0.5 gives 2.5 and so index 2, and 0.99 gives index 4.
    const float clamped = std::clamp(std::isnan(p) ? 0.0f : p, 0.0f, 1.0f);
    const size_t n = m_dotIcons.size();
    // At 1 the product is one past the last dot: the last dot it is.
    const size_t index = std::min(static_cast<size_t>(std::floor(clamped * static_cast<float>(n))), n - 1);
    if (m_dotIcons[index] != m_selected) {
        m_selected = m_dotIcons[index];
        m_selectionChanged = true;
    }
}

// Only the sign of steps counts: 3 moves one dot forward, just as 1 does. At either end it returns
// false and changes nothing.
bool c_ZelGuiSlider::p_ScrollSelection(int32_t steps) {
    const int32_t i = p_SelectedDot();
    if (i < 0 || steps == 0) return false;
    int32_t next = i;
    if (steps > 0 && static_cast<size_t>(i) + 1 < m_dotIcons.size()) next = i + 1;
    if (steps < 0 && i > 0) next = i - 1;
    if (next == i) return false;
    m_selected = m_dotIcons[static_cast<size_t>(next)];
    // Starts the tooltip countdown afresh for the newly selected dot.
    if (m_tooltipTimer) {
        m_tooltipTimer->m_remaining = m_tooltipTimer->m_duration;
        m_tooltipTimer->m_fired = false;
    }
    m_selectionChanged = true;
    return true;
}

// The fill in steps 3 and 4 follows the selection as it stands after the bar's own update. A dot
// chosen by the mouse in step 6 raises m_selectionChanged at once, but the fill catches up on the
// next update.
void c_ZelGuiSlider::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // 1. The wheel moves a slider only while the cursor is over it.
    m_wheelScroll = false;
    if (p_IsEnabled()) {
        if (m_button && m_button->m_hover) m_wheelScroll = true;
        for (const auto& icon : m_dotIcons) {
            if (icon->m_button && icon->m_button->m_hover) m_wheelScroll = true;
        }
    }
    // 2. The bar: tooltips, icon buttons and the wheel.
    c_ZelGuiMenubar::p_Update2(canvas);
    // 3. Icons at or below the value are filled.
    const float x = p_GetValue();
    // With values 0, 0.25, 0.5, 0.75 and 1 and 0.5 selected, the first three icons are marked. The
    // test compares values, not positions.
    for (size_t i = 0; i < m_dotIcons.size() && i < m_values.size(); ++i) m_dotIcons[i]->m_marked = x >= m_values[i];
    // 4. Each dot and connector shows when its variant matches its icon.
    for (const auto& e : m_dotList) {
        e->p_Update2(canvas);
        // The link to the icon is weak; if the icon is gone it counts as unmarked, and the empty
        // version shows.
        Ref<c_ZelGuiElement> icon = e->m_parent.lock();
        const bool iconMarked = icon && icon->m_marked;
        if (e->m_marked == iconMarked) e->p_Show();
        else e->p_Hide();
        if (std::dynamic_pointer_cast<c_ZelGuiShape>(e)) {
            if (e->m_shown && icon && icon == m_selected) e->m_tint->p_Set15(1, 1, 1, 1);
            else e->m_tint->m_alpha = 0;
        }
    }
    // 5. The end caps.
    for (const auto& e : m_endList) e->p_Update2(canvas);
    // 6. Holding the mouse button and moving along selects the dot under it;
    // a press that ended within the update (a tap) selects the dot it fell on.
    if (p_IsEnabled()) {
        for (const auto& icon : m_dotIcons) {
            const bool chosen = icon->m_button && (icon->m_button->m_held || icon->m_button->m_pressed);
            if (chosen && icon != m_selected) {
                m_selected = icon;
                m_selectionChanged = true;
            }
        }
    }
    // 7.
    if (m_wheelScroll && m_scrolled) m_selectionChanged = true;
}

void c_ZelGuiSlider::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_DrawElement(layer);
    p_DrawIcons(layer);
    if (p_GetFade() <= 0) return;
    for (const auto& e : m_endList) e->p_Draw4(layer);
    // The dots lie over the connectors.
    for (const auto& e : m_dotList) {
        // m_dotList holds dots and connectors mixed in the order they were made, so two passes are
        // needed to keep every connector beneath the dots.
        if (std::dynamic_pointer_cast<c_ZelGuiSVG>(e)) e->p_Draw4(layer);
    }
    for (const auto& e : m_dotList) {
        if (!std::dynamic_pointer_cast<c_ZelGuiSVG>(e)) e->p_Draw4(layer);
    }
}
