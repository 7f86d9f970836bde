// The box a menubar (or any widget) shows next to an element: black with a
// grey outline and an arrow toward its owner, holding a title label and
// description labels (or other elements) stacked from top to bottom. It sits
// above, below, left or right of its owner, 20 pixels off its side. On a
// screen-fixed layer it stays whole on the screen: cut by an edge, it goes
// to the other side of its owner where it is whole there, and whatever
// still sticks out is shifted in.
//
// A tooltip is parented to its owner, so it is never more visible than the
// owner; its entries are parented to the box and to each other and belong to
// no list (the tooltip updates and draws them).
#pragma once

#include <string>
#include <vector>

#include "gui/zelguishape.h"

class c_ZelGuiLabel;

class c_ZelGuiTooltip : public c_ZelGuiShape {
public:
    // Gap between entries; also the height of a new tooltip.
    int32_t m_infoSpacing = 4;
    Ref<c_ZelColor> m_outlineColor = c_ZelColor::m_new(0.75f, 0.75f, 0.75f, 1);
    // 0 or less draws no arrow.
    int32_t m_arrowSize = 12;
    // Inset of the arrow; the margin to the owner is arrow size + gap.
    int32_t m_arrowGap = 8;
    // Inset of the entries from the box edges.
    int32_t m_inset = 12;
    bool m_keepOnScreen = true;
    // Invisible and disabled whatever its owner does.
    bool m_suppressed = false;
    // The entries in stack order.
    std::vector<Ref<c_ZelGuiElement>> m_info;

    static inline Ref<c_ZelColor> m_TITLE_COLOR = c_ZelColor::m_new(1, 1, 1, 1);
    static inline Ref<c_ZelColor> m_DESC_COLOR = c_ZelColor::m_new(0.78f, 0.78f, 0.78f, 1);

    // A hidden tooltip of the given width above owner (which may be null),
    // appended to list when one is given.
    static Ref<c_ZelGuiTooltip> m_new(const Ref<c_ZelGuiElement>& owner, int32_t width, t_GuiList* list);

    Ref<c_ZelGuiLabel> p_AddTitle(const std::string& text);
    // colour null: the default description colour.
    Ref<c_ZelGuiLabel> p_AddDesc(const std::string& text, const Ref<c_ZelColor>& colour);
    void p_AddInfo(const Ref<c_ZelGuiElement>& element, bool widen);
    void p_Clear();

    void p_SnapToTop();
    void p_SnapToBottom();
    void p_SnapToLeft();
    void p_SnapToRight();

    Ref<c_ZelGuiLabel> p_GetTitleLabel() const;
    std::string p_GetTitleString() const;
    Ref<c_ZelGuiLabel> p_GetFinalLabel() const;
    Ref<c_ZelGuiLabel> p_GetLabel(int32_t index) const;

    void p_KeepOnScreen(const Ref<c_ZelCanvas>& canvas);
    void p_DrawArrow(const Ref<c_DrawLayer>& layer);

    bool p_IsEnabled() override;
    float p_GetFade() override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;

private:
    void p_SetInfoPosition(const Ref<c_ZelGuiElement>& element);
    int32_t p_Margin() const { return m_arrowSize + m_arrowGap; }
    // Snaps beside the element it explains, with room for the arrow.
    void p_SnapTo(int32_t x, int32_t y);
};
