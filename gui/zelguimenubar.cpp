/*
 * Lays out icons along a bar, keeps track of the selected and hovered ones, and draws them with
 * their backgrounds and tooltips. Adding an icon puts it both in the list for its alignment, which
 * supplies the neighbour to stack against, and in the list of icons that updating, drawing and
 * index lookups walk. An update runs the icons first, then sets tooltip visibility from the
 * previous hover, and last works out the new selection and hover from the button states. Drawing
 * reads that state and changes none of it.
 */
#include "gui/zelguimenubar.h"

#include <algorithm>
#include <cmath>

#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguitooltip.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/zelcanvas.h"

Ref<c_ZelGuiMenubar> c_ZelGuiMenubar::m_new(float x, float y, float width, float height, t_GuiList* list) {
    auto bar = bb_New<c_ZelGuiMenubar>();
    bar->p_InitBar(x, y, width, height, list);
    return bar;
}

// Must run on an object already owned by a Ref, since it may put a reference to itself in the
// list.
void c_ZelGuiMenubar::p_InitBar(float x, float y, float width, float height, t_GuiList* list) {
    p_SetPosition2(x, y);
    m_size->p_Set11(width, height);
    m_kind = m_RECT;
    // The bar's own button only tells whether the cursor is over it.
    p_AddButton(false, false);
    m_button->m_sounds = false;
    m_button->m_sfxHover = nullptr;
    m_button->m_sfxPress = nullptr;
    if (list) list->push_back(bb_Self<c_ZelGuiElement>(this));
}

// Adding an icon again refreshes its tooltip and position. A null icon is handed back before
// anything is touched.
Ref<c_ZelGuiElement> c_ZelGuiMenubar::p_AddIcon(const Ref<c_ZelGuiElement>& icon, int32_t type,
                                                const std::string& title, const std::string& description) {
    if (!icon) return icon;
    p_AddTooltipForIcon(icon, type, title, description);
    icon->p_AddButton(true, false);
    icon->m_button->m_highlightShape = m_iconShape;
    // For a type without an align list of its own, this call already puts the icon in m_icons,
    // which is why the list is searched before the push below.
    p_PlaceIcon(icon, type);
    // Listed once, so it is updated, drawn and counted once.
    if (std::find(m_icons.begin(), m_icons.end(), icon) == m_icons.end()) m_icons.push_back(icon);
    return icon;
}

// Computes the position from the last icon of the same align list, so icons must be placed in the
// order they should appear. Moving or resizing an earlier icon later does not shift the ones after
// it.
void c_ZelGuiMenubar::p_PlaceIcon(const Ref<c_ZelGuiElement>& icon, int32_t type) {
    if (!icon) return;
    t_GuiList& list = p_GetAlignList(type);
    if (m_iconSize) icon->m_size->p_Copy(*m_iconSize);
    // Types that set no x further down, such as the screen ones, rely on this zero.
    icon->m_position->p_Set11(0, 0);
    // Assigned directly: the icon keeps its own fade mode.
    icon->m_parent = bb_Self<c_ZelGuiElement>(this);
    icon->m_margin = 0;
    icon->m_centered = false;
    const float spacing = static_cast<float>(m_spacing);
    const float iw = icon->m_size->p_x(), ih = icon->m_size->p_y();
    const Ref<c_ZelGuiElement> last = list.empty() ? nullptr : list.back();
    // With bar height 40, spacing 4 and icons 32 high, the first icon gets y = 44. Further ones
    // get 80 and 116 going down, or 8 and -28 going up.
    if (type == m_ALIGN_UP || type == m_ALIGN_DOWN || type == m_ALIGN_DOWN2) {
        icon->m_snap->p_Set11(bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_BEFORE2);
        icon->m_position->p_x2(-iw / 2);
        if (!last) {
            icon->m_position->p_y2(spacing + m_size->p_y());
        } else if (type == m_ALIGN_UP) {
            icon->m_position->p_y2(last->m_position->p_y() - (spacing + ih));
        } else {
            icon->m_position->p_y2(last->m_position->p_y() + last->m_size->p_y() / 2 + spacing + ih / 2);
        }
    } else {
        // Here the type doubles as the horizontal snap code. The screen centre code is turned into
        // the plain screen code with a ratio of one half.
        int32_t code = type;
        if (code == bb_zelgui::SNAP_SCREEN_CENTER) {
            code = bb_zelgui::SNAP_SCREEN;
            icon->m_snapRatio->p_x2(0.5f);
        }
        icon->m_snap->p_Set11(static_cast<float>(code), bb_zelgui::SNAP_BEFORE2);
        // Half the free height plus the icon's own height: a bar 40 high with an icon 32 high
        // gives 4 + 32 = 36.
        icon->m_position->p_y2((m_size->p_y() - ih) * 0.5f + ih);
        // With spacing 4 and icons 32 wide, a left row gets x = 36, 72, 108 and a right row -36,
        // -72, -108. The left step uses the last icon's width, the right step the new icon's own,
        // which matters when widths differ.
        if (!last) {
            if (type == m_ALIGN_LEFT) icon->m_position->p_x2(spacing + iw);
            else if (type == m_ALIGN_RIGHT) icon->m_position->p_x2(-(spacing + iw));
        } else if (type == m_ALIGN_LEFT) {
            icon->m_position->p_x2(last->m_position->p_x() + last->m_size->p_x() + spacing);
        } else if (type == m_ALIGN_RIGHT) {
            icon->m_position->p_x2(last->m_position->p_x() - (spacing + iw));
        }
    }
    // Appended after the position is computed, so that a new icon is measured against its
    // predecessor and not against itself.
    if (std::find(list.begin(), list.end(), icon) == list.end()) list.push_back(icon);
}

// Reuses the icon's tooltip if it has one and refills it, so repeated calls do not stack up texts.
// With both texts empty it returns null and leaves an existing tooltip as it was.
Ref<c_ZelGuiTooltip> c_ZelGuiMenubar::p_AddTooltipForIcon(const Ref<c_ZelGuiElement>& icon, int32_t type,
                                                          const std::string& title, const std::string& description) {
    if (!icon || (title.empty() && description.empty())) return nullptr;
    Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(icon);
    if (!tip) tip = c_ZelGuiTooltip::m_new(icon, m_tooltipWidth, &m_tooltips);
    tip->m_layerName = m_LAYER_TOOLTIP;
    tip->m_inheritDelay = false;
    if (type == m_ALIGN_UP || type == m_ALIGN_DOWN || type == m_ALIGN_DOWN2) tip->p_SnapToLeft();
    tip->p_Hide();
    tip->p_Clear();
    if (!title.empty()) tip->p_AddTitle(title);
    if (!description.empty()) tip->p_AddDesc(description, nullptr);
    return tip;
}

Ref<c_ZelGuiTooltip> c_ZelGuiMenubar::p_GetToolTipForIcon(const Ref<c_ZelGuiElement>& icon) const {
    for (const auto& e : m_tooltips) {
        if (e->m_parent.lock() == icon) return std::static_pointer_cast<c_ZelGuiTooltip>(e);
    }
    return nullptr;
}

Ref<c_ZelGuiTooltip> c_ZelGuiMenubar::p_FirstTooltip() const {
    return m_tooltips.empty() ? nullptr : std::static_pointer_cast<c_ZelGuiTooltip>(m_tooltips.front());
}

Ref<c_ZelGuiTooltip> c_ZelGuiMenubar::p_LastTooltip() const {
    return m_tooltips.empty() ? nullptr : std::static_pointer_cast<c_ZelGuiTooltip>(m_tooltips.back());
}

// Returns the list itself, not a copy, so callers can append to it. Types without a row or column
// fall back to the list of all icons.
t_GuiList& c_ZelGuiMenubar::p_GetAlignList(int32_t type) {
    switch (type) {
    case m_ALIGN_LEFT: return m_leftIcons;
    case m_ALIGN_RIGHT: return m_rightIcons;
    case m_ALIGN_UP:
    case m_ALIGN_DOWN:
    case m_ALIGN_DOWN2: return m_verticalIcons;
    default: return m_icons;
    }
}

// Sizes one axis from the last icon's position alone: with spacing 4 and a last x of 108 the width
// becomes 112. The size is cut to whole numbers even when the type has no align list or the list
// is empty.
void c_ZelGuiMenubar::p_FitSizeToIcons(int32_t type) {
    m_size->p_Set11(std::trunc(m_size->p_x()), std::trunc(m_size->p_y()));
    if (type < 0 || type > 4) return;
    t_GuiList& list = p_GetAlignList(type);
    if (list.empty()) return;
    const Ref<c_ZelGuiElement>& last = list.back();
    const float spacing = static_cast<float>(m_spacing);
    switch (type) {
    case m_ALIGN_LEFT: m_size->p_x2(std::trunc(spacing + last->m_position->p_x())); break;
    case m_ALIGN_RIGHT: m_size->p_x2(std::trunc(spacing + std::fabs(last->m_position->p_x()))); break;
    case m_ALIGN_UP: m_size->p_y2(std::trunc(spacing + std::fabs(last->m_position->p_y()))); break;
    default: m_size->p_y2(std::trunc(spacing + last->m_position->p_y())); break;
    }
}

// Null is accepted and clears the selection. The icon is not checked against the bar's list. The
// result tells whether the selection changed.
bool c_ZelGuiMenubar::p_SelectIcon(const Ref<c_ZelGuiElement>& icon) {
    if (m_selected == icon) return false;
    m_selected = icon;
    m_selectionChanged = true;
    return true;
}

// Unlike p_SelectIcon this cannot clear the selection: an index out of range leaves it alone and
// returns false.
bool c_ZelGuiMenubar::p_SelectByIndex(int32_t index) {
    Ref<c_ZelGuiElement> icon = p_GetIconByIndex(index);
    if (!icon || icon == m_selected) return false;
    m_selected = icon;
    m_selectionChanged = true;
    return true;
}

// Gives -1 both when nothing is selected and when the selected icon is not among the bar's icons.
int32_t c_ZelGuiMenubar::p_selectedIndex() const {
    if (!m_selected) return -1;
    int32_t i = 0;
    for (const auto& e : m_icons) {
        if (e == m_selected) return i;
        ++i;
    }
    return -1;
}

Ref<c_ZelGuiElement> c_ZelGuiMenubar::p_GetIconByIndex(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_icons.size())) return nullptr;
    return *std::next(m_icons.begin(), index);
}

Ref<c_ZelGuiElement> c_ZelGuiMenubar::p_FirstIcon() const { return m_icons.empty() ? nullptr : m_icons.front(); }
Ref<c_ZelGuiElement> c_ZelGuiMenubar::p_LastIcon() const { return m_icons.empty() ? nullptr : m_icons.back(); }

void c_ZelGuiMenubar::p_HighlightIcon(const Ref<c_ZelGuiElement>& icon) {
    if (std::find(m_highlighted.begin(), m_highlighted.end(), icon) == m_highlighted.end())
        m_highlighted.push_back(icon);
}

void c_ZelGuiMenubar::p_UnhighlightIcon(const Ref<c_ZelGuiElement>& icon) {
    m_highlighted.erase(std::remove(m_highlighted.begin(), m_highlighted.end(), icon), m_highlighted.end());
}

void c_ZelGuiMenubar::p_ClearIcons() {
    m_icons.clear();
    m_leftIcons.clear();
    m_rightIcons.clear();
    m_verticalIcons.clear();
    // Tested before the selection is dropped, so clearing a bar without a selection reports no
    // change.
    if (m_selected) m_selectionChanged = true;
    m_selected = nullptr;
}

bool c_ZelGuiMenubar::p_ScrollSelection(int32_t direction) {
    if (!m_selected || direction == 0) return false;
    const int32_t index = p_selectedIndex();
    if (index < 0) return false;
    // Stepping past either end yields no icon, so the selection stops there and does not wrap
    // around. The timer below restarts only after a real move.
    if (!p_SelectByIndex(direction > 0 ? index + 1 : index - 1)) return false;
    if (m_tooltipTimer) {
        m_tooltipTimer->m_remaining = m_tooltipTimer->m_duration;
        m_tooltipTimer->m_fired = false;
    }
    return true;
}

void c_ZelGuiMenubar::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    // Both flags describe a single update: whatever is set below stays readable until the next
    // update reaches this point.
    m_selectionChanged = false;
    m_scrolled = false;
    if (!m_tooltipTimer) {
        m_tooltipTimer = c_Timer::m_Create("showtooltip", m_TOOLTIP_MS, nullptr);
        // Starts out expired, so no tooltip shows until the wheel moves the selection.
        m_tooltipTimer->m_remaining = 0;
        m_tooltipTimer->m_loop = false;
    }
    m_tooltipTimer->p_Tick(-1);
    // Runs over a copy, so an icon's update may change the bar's list without breaking the loop.
    for (const auto& icon : std::vector<Ref<c_ZelGuiElement>>(m_icons.begin(), m_icons.end())) icon->p_Update2(canvas);
    for (const auto& tip : m_tooltips) {
        tip->p_Update2(canvas);
        // The test for a hovered icon is needed: a tooltip whose icon is gone has a null parent,
        // which would otherwise equal a null hover.
        tip->m_shown = m_hoveredIcon && tip->m_parent.lock() == m_hoveredIcon;
    }
    // Reset before the enabled test, so a disabled bar hides its tooltips on the following update.
    m_hoveredIcon = nullptr;
    if (!p_IsEnabled()) return;
    if (m_wheelScroll && c_Cursor::m_main) m_scrolled = p_ScrollSelection(c_Cursor::m_GetScroll());
    // Read after the wheel is handled, so a scroll in this update already makes the newly selected
    // icon count as hovered below.
    const bool timerRunning = m_tooltipTimer->m_remaining > 0;
    for (const auto& icon : m_icons) {
        if (!icon->m_button) continue;
        // Half the spacing for each icon, so the shares of two neighbours add up to the gap: 2 + 2
        // for a spacing of 4.
        if (m_growIconHits) icon->m_button->m_hitGrow = static_cast<float>(m_spacing) * 0.5f;
        if (m_selectOnPress && icon->m_button->m_pressed) p_SelectIcon(icon);
        if (icon->m_button->m_hover) m_hoveredIcon = icon;
        // The selected icon stands in only while no hovered one has been found. A hovered icon
        // later in the list still replaces it, because the line above assigns unconditionally.
        if (icon == m_selected && !m_hoveredIcon && (m_showSelectedTooltip || timerRunning)) m_hoveredIcon = icon;
    }
    if (m_button && m_button->m_hover && m_busyOnHover && c_Cursor::m_main) c_Cursor::m_SetBusy();
}

void c_ZelGuiMenubar::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_DrawElement(layer);
    p_DrawIcons(layer);
}

// The background goes down before its icon so that the icon stays on top. Its alpha is multiplied
// by the bar's fade: 0.7 at half fade gives 0.35. An icon that is not lit gets a background only
// when m_unselectedAlpha is above 0.
void c_ZelGuiMenubar::p_DrawIcons(const Ref<c_DrawLayer>& layer) {
    const float f = p_GetFade();
    if (f <= 0) return;
    for (const auto& icon : std::vector<Ref<c_ZelGuiElement>>(m_icons.begin(), m_icons.end())) {
        const bool lit =
            icon == m_selected || std::find(m_highlighted.begin(), m_highlighted.end(), icon) != m_highlighted.end();
        bool background = true;
        if (lit) {
            layer->p_SetColor2(m_selectionColor->p_r(), m_selectionColor->p_g(), m_selectionColor->p_b(),
                               m_selectionColor->m_alpha * f);
        } else if (m_unselectedAlpha > 0) {
            layer->p_SetColor2(m_unselectedColor->p_x(), m_unselectedColor->p_y(), m_unselectedColor->p_z(),
                               m_unselectedAlpha * f);
        } else {
            background = false;
        }
        if (background) {
            Ref<c_Vector2> at = icon->p_GetDrawPos();
            if (m_iconShape == 0) layer->p_DrawRect(at->p_x(), at->p_y(), icon->m_size->p_x(), icon->m_size->p_y());
            else if (m_iconShape == 1)
                layer->p_DrawOval(at->p_x(), at->p_y(), icon->m_size->p_x(), icon->m_size->p_y());
        }
        icon->p_Draw4(layer);
    }
    if (m_drawTooltips) p_DrawTooltip(layer);
}

// The canvas is reached through the layer's weak reference; without a layer or a living canvas
// nothing is drawn.
void c_ZelGuiMenubar::p_DrawTooltip(const Ref<c_DrawLayer>& layer) {
    Ref<c_ZelCanvas> canvas = layer ? layer->m_canvas.lock() : nullptr;
    if (canvas) c_ZelGui::m_DrawGuiList(canvas, m_tooltips, m_layerName);
}
