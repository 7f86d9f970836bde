// A bar of icons: any elements placed in a row from the left, a row from the
// right or a column, each with a button that highlights it and an optional
// tooltip. The bar tracks a selected icon, extra highlighted icons and the
// icon under the cursor, can move the selection by the mouse wheel, and
// draws a background behind selected icons. Tool bars, navigation bars and
// menus derive from it.
//
// The icons and tooltips belong to no screen list: the bar updates and draws
// them. Tooltips follow the hover state of the previous update and fade in
// and out by their own speed.
#pragma once

#include <string>
#include <vector>

#include "gui/zelguishape.h"

class c_Timer;
class c_ZelGuiTooltip;

class c_ZelGuiMenubar : public c_ZelGuiShape {
public:
    // Align types of p_AddIcon / p_PlaceIcon.
    static constexpr int32_t m_ALIGN_LEFT = 0;    // a row from the left end
    static constexpr int32_t m_ALIGN_UP = 1;      // a column, each new icon above the last
    static constexpr int32_t m_ALIGN_DOWN = 2;    // a column, each new icon below the last
    static constexpr int32_t m_ALIGN_RIGHT = 3;   // a row from the right end
    static constexpr int32_t m_ALIGN_DOWN2 = 4;   // as 2
    static constexpr int32_t m_ALIGN_SCREEN = 5;  // placed by the snap code itself, no stacking
    // The tooltip timer's full time: how long a newly scrolled-to icon shows
    // its tooltip.
    static constexpr int32_t m_TOOLTIP_MS = 500;

    // The draw layer tooltips draw on ("tooltips" once the game has started).
    static inline std::string m_LAYER_TOOLTIP;

    Ref<c_ZelColor> m_selectionColor = c_ZelColor::m_new(1, 0.25f, 0.13f, 0.7f);
    // 0 rectangle, 1 oval: icon backgrounds and highlight; others no background.
    int32_t m_iconShape = 0;
    int32_t m_tooltipWidth = 260;
    // When set, placing an icon gives it this size.
    Ref<c_Vector2> m_iconSize;
    int32_t m_spacing = 4;
    t_GuiList m_tooltips;
    t_GuiList m_leftIcons;
    t_GuiList m_rightIcons;
    t_GuiList m_verticalIcons;
    t_GuiList m_icons;
    Ref<c_ZelGuiElement> m_selected;
    bool m_selectionChanged = false;
    bool m_scrolled = false;
    Ref<c_Timer> m_tooltipTimer;
    Ref<c_ZelGuiElement> m_hoveredIcon;
    bool m_wheelScroll = false;
    bool m_growIconHits = true;
    bool m_selectOnPress = false;
    bool m_showSelectedTooltip = false;
    bool m_busyOnHover = true;
    std::vector<Ref<c_ZelGuiElement>> m_highlighted;
    float m_unselectedAlpha = 0;
    Ref<c_Vector3> m_unselectedColor = c_Vector3::m_new2(0, 0, 0);
    bool m_drawTooltips = true;

    static Ref<c_ZelGuiMenubar> m_new(float x, float y, float width, float height, t_GuiList* list);
    // What m_new does to a new bar; bars of derived classes start here.
    void p_InitBar(float x, float y, float width, float height, t_GuiList* list);

    // An icon listed already (in its align list or among all icons) is
    // placed again but listed once.
    Ref<c_ZelGuiElement> p_AddIcon(const Ref<c_ZelGuiElement>& icon, int32_t type, const std::string& title,
                                   const std::string& description);
    void p_PlaceIcon(const Ref<c_ZelGuiElement>& icon, int32_t type);
    Ref<c_ZelGuiTooltip> p_AddTooltipForIcon(const Ref<c_ZelGuiElement>& icon, int32_t type, const std::string& title,
                                             const std::string& description);
    Ref<c_ZelGuiTooltip> p_GetToolTipForIcon(const Ref<c_ZelGuiElement>& icon) const;
    Ref<c_ZelGuiTooltip> p_FirstTooltip() const;
    Ref<c_ZelGuiTooltip> p_LastTooltip() const;
    t_GuiList& p_GetAlignList(int32_t type);
    void p_FitSizeToIcons(int32_t type);
    bool p_SelectIcon(const Ref<c_ZelGuiElement>& icon);
    bool p_SelectByIndex(int32_t index);
    int32_t p_selectedIndex() const;
    Ref<c_ZelGuiElement> p_GetIconByIndex(int32_t index) const;
    Ref<c_ZelGuiElement> p_FirstIcon() const;
    Ref<c_ZelGuiElement> p_LastIcon() const;
    void p_HighlightIcon(const Ref<c_ZelGuiElement>& icon);
    void p_UnhighlightIcon(const Ref<c_ZelGuiElement>& icon);
    void p_ClearIcons();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
    virtual bool p_ScrollSelection(int32_t direction);
    void p_DrawIcons(const Ref<c_DrawLayer>& layer);
    void p_DrawTooltip(const Ref<c_DrawLayer>& layer);
};
