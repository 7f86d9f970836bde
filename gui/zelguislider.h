// A slider that picks one value out of a short fixed list. It is a menubar
// whose icons are invisible oval hit areas, one per value, side by side (or
// stacked); over them it draws a row of dots that grow from the first value
// to the last, joined by connector drawings. The dots up to the selected
// value are filled, the rest empty, and the selected dot is drawn white. The
// user drags across the dots or turns the wheel over the slider; each dot's
// tooltip shows its value as text or as a percentage.
//
// Owners read m_selectionChanged after the update and then p_GetValue().
// A slider built with no values stays an empty bar: nothing is selected,
// p_GetValue() answers 0 and the wheel and drags change nothing.
#pragma once

#include <string>
#include <vector>

#include "gui/zelguimenubar.h"

class c_SVG;

class c_ZelGuiSlider : public c_ZelGuiMenubar {
public:
    // The shared drawings (empty track, filled track, end knob), set by a
    // start-up loading stage; a missing connector leaves the dots unjoined.
    static inline Ref<c_SVG> m_svgConnectorEmpty;
    static inline Ref<c_SVG> m_svgConnectorFilled;
    static inline Ref<c_SVG> m_svgEnd;
    static inline Ref<c_ZelColor> m_colorDotEmpty = c_ZelColor::m_new(71.0f / 255, 71.0f / 255, 71.0f / 255, 1);
    static inline Ref<c_ZelColor> m_colorDotFilled = c_ZelColor::m_new(239.0f / 255, 37.0f / 255, 37.0f / 255, 1);
    static inline Ref<c_ZelColor> m_colorCxnEmpty = c_ZelColor::m_new(43.0f / 255, 43.0f / 255, 43.0f / 255, 1);
    static inline Ref<c_ZelColor> m_colorCxnFilled = c_ZelColor::m_new(127.0f / 255, 9.0f / 255, 9.0f / 255, 1);
    // The green of the title label and of the tooltip titles.
    static inline const float m_TITLE_RGB[3] = {127.0f / 255, 222.0f / 255, 116.0f / 255};

    bool m_percentages = false;
    // The title is a label on the bar; when false it becomes the
    // description of every dot's tooltip.
    bool m_showTitle = true;
    // Dots and connectors (children of the icons).
    t_GuiList m_dotList;
    // The icons, one per value, in value order; m_values runs parallel.
    std::vector<Ref<c_ZelGuiElement>> m_dotIcons;
    std::vector<float> m_values;
    // The two end caps.
    t_GuiList m_endList;

    static Ref<c_ZelGuiSlider> m_new(float x, float y, float width, float height, t_GuiList* list);

    // The values of count points on the piecewise-linear curve through
    // start (t = 0), mid (t = 0.5) and end (t = 1), each to 4 decimals.
    // includeStart false leaves the start out and spreads count values over
    // the rest. A count of 1 with the start gives the end value alone.
    static std::vector<float> m_CurveValues(int32_t count, float startValue, float midValue, float endValue,
                                            bool includeStart);
    // Builds the dots once. A title ending in "%" shows the values as
    // percentages. No values: logged, the slider stays an empty bar.
    void p_InitSlider(const std::vector<float>& values, const std::string& title, bool horizontal);
    void p_InitSlider2(int32_t count, float startValue, float midValue, float endValue, const std::string& title,
                       bool horizontal, bool includeStart);
    // The selected dot's value; 0 when nothing is selected.
    float p_GetValue() const;
    // Selects the first dot whose value equals x exactly; no such dot keeps
    // the selection.
    void p_SetSelectionByValue(float x);
    // Selects the dot at floor(clamp(p, 0, 1) × dots), the last dot at 1.
    void p_SetSelectionByPercent(float p);
    // The shown text of a value: a percentage or the first four characters
    // of the number text.
    std::string p_ValueText(float v) const;
    int32_t p_SelectedDot() const;

    bool p_ScrollSelection(int32_t steps) override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};
