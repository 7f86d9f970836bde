// The gallery's value widgets, in their own panel at the top right of the
// gallery screen (x 650 on, above y 480): sliders, checkboxes, a switch,
// fields, a table, a text column and a graph of a sweep trace.
#pragma once

#include <cmath>
#include <string>

#include "gui/graphdata.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguigraph.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextcolumn.h"
#include "scene2d/asset.h"

namespace guitest {

// A caption under an element, left-aligned with it.
inline void ValueCaption(const Ref<c_ZelGuiElement>& above, const std::string& text, t_GuiList& list) {
    auto label = c_ZelGuiLabel::m_new(text, "devarorav_small", 0, 0, &list);
    label->p_SetParent(above, -1, 3, 4);
    label->m_color->p_Set15(0.8f, 0.8f, 0.8f);
}

// A sweep trace of one and a half sine periods with a dot, an accented run,
// a thick run and the gap after the write head.
inline Ref<c_GraphDataSweep> GallerySweep() {
    // The sweep gets 200 places but the loop adds only 180 points, so the last 20 stay as cleared.
    // That remainder is the gap; a loop count of 200 or more would leave none.
    auto sweep = c_GraphDataSweep::m_new(200);
    sweep->p_Clear6(0);
    for (int32_t i = 0; i < 180; ++i) {
        // Point 40 alone gets mark 1, points 90 to 109 get mark 2, and the others get 0. The thick
        // run, points 130 to 149, starts after the marked ones end, so the effects never overlap
        // in the picture.
        const int32_t mark = i == 40 ? 1 : (i >= 90 && i < 110 ? 2 : 0);
        // The angle grows by 0.05 per point and ends at 179 * 0.05 = 8.95 radians, about 1.4
        // periods.
        sweep->p_AddPoint2(std::sin(float(i) * 0.05f), i >= 130 && i < 150 ? 5.0f : 1.0f, mark);
    }
    return sweep;
}

inline void AddValueWidgetsToGallery(t_GuiList& list) {
    // These three images are static members shared by the sliders. Only the first is tested, so
    // the three must be set together; a later gallery in the same process then reuses them.
    if (!c_ZelGuiSlider::m_svgConnectorEmpty) {
        c_ZelGuiSlider::m_svgConnectorEmpty = c_Asset::m_svg("gfx/menus/slider_empty.svg", 0.5f, 0.5f);
        c_ZelGuiSlider::m_svgConnectorFilled = c_Asset::m_svg("gfx/menus/slider_fill.svg", 0.5f, 0.5f);
        c_ZelGuiSlider::m_svgEnd = c_Asset::m_svg("gfx/menus/slider_end.svg", 0.5f, 0.5f);
    }
    // The right edge is 655 + 615 = 1270 and the bottom 10 + 460 = 470, which keeps a margin of 10
    // to the 1280 wide screen and to the dialogs from y 480.
    auto panel = c_ZelGuiShape::m_new(655, 10, 615, 460, c_ZelGuiShape::m_RECT, &list);
    panel->m_color->p_Set15(0.12f, 0.14f, 0.2f);
    panel->m_borderWidth = 3;
    panel->m_borderColor->p_Set15(0.91f, 0.67f, 0.19f);
    auto title = c_ZelGuiLabel::m_new("Value widgets", "devarorav_bold", 12, 10, &list);
    title->p_SetParent(panel, -1, -1, 0);
    // Hangs a widget on the panel, so the coordinates given to the constructors below count from
    // the panel's corner and not from the screen's.
    auto place = [&](const Ref<c_ZelGuiElement>& e) { e->p_SetParent(panel, -1, -1, 0); };

    auto slider = c_ZelGuiSlider::m_new(20, 50, 300, 30, &list);
    place(slider);
    slider->p_InitSlider2(7, 0, 0.5f, 1, "Speed", true, true);
    ValueCaption(slider, "slider, 7 values", list);
    auto percent = c_ZelGuiSlider::m_new(20, 110, 300, 30, &list);
    place(percent);
    percent->p_InitSlider2(5, 0, 0.25f, 1, "Volume%", true, false);
    percent->p_SetSelectionByPercent(1);
    ValueCaption(percent, "slider, percentages", list);

    auto ticked = c_ZelGuiCheckbox::m_new(20, 175, &list);
    place(ticked);
    ticked->m_ticked = true;
    auto unticked = c_ZelGuiCheckbox::m_new(60, 175, &list);
    place(unticked);
    auto disabled = c_ZelGuiCheckbox::m_new(100, 175, &list);
    place(disabled);
    disabled->m_ticked = true;
    disabled->m_disabled = true;
    // One caption serves all three boxes and hangs under the first.
    ValueCaption(ticked, "checkboxes", list);
    auto toggle = c_ZelGuiSwitch::m_new(160, 170, 140, 30, "OFF", "ON", "devarorav_small", &list);
    place(toggle);
    toggle->m_state = 1;
    ValueCaption(toggle, "switch", list);

    auto field = c_ZelGuiField::m_new(20, 235, 110, 30, "devarorav_small", 6, true, &list);
    place(field);
    // The range is set before the value, and 250 lies above its upper end of 100, so the picture
    // shows how the field treats a value out of range.
    field->m_range = c_Vector2::m_new2(0, 100);
    field->p_SetValue3("250", false);
    field->p_SetUnits("%");
    ValueCaption(field, "field 0..100", list);
    auto volts = c_ZelGuiField::m_new(160, 235, 140, 30, "devarorav_small", 6, true, &list);
    place(volts);
    volts->p_SetValue3("-70", false);
    volts->p_SetUnits("mV");
    ValueCaption(volts, "field with unit", list);

    auto table = c_ZelGuiTable::m_new(20, 300, 180, 80, 3, 2, &list);
    place(table);
    table->m_color->p_Set15(0.25f, 0.25f, 0.3f);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r) {
            Ref<c_ZelGuiShape> cell = table->p_GetCell(c, r);
            // Three cells of 56 take 168 of the table's 180 width, and two of 36 take 72 of its 80
            // height.
            cell->m_size->p_Set11(56, 36);
            // Red rises with the column (0.2, 0.5, 0.8) and blue with the row (0.3, 0.7), so the
            // six cells all differ and a swap of columns and rows shows.
            cell->m_color->p_Set15(0.2f + 0.3f * float(c), 0.5f, 0.3f + 0.4f * float(r), 1);
            cell->p_AddTextLabel(
                c_ZelGuiLabel::m_new(std::to_string(c) + "," + std::to_string(r), "devarorav_small", 0, 0, nullptr));
        }
    ValueCaption(table, "table 3 x 2", list);

    auto column = c_ZelGuiTextColumn::m_new(340, 50, 250, 150, 1, &list);
    place(column);
    column->m_color->p_Set15(0.85f, 0.85f, 0.8f);
    for (int32_t i = 1; i <= 25; ++i) column->p_AddEntry("Creature " + std::to_string(i), std::to_string(i));
    // Must follow the last added entry and precede the loop below, which reads the shown entries.
    column->p_RecalculatePagePosition();
    // Shown at once: the gallery is updated only once before its picture.
    for (const auto& e : column->m_shownEntries) e->p_Show();

    // The limits of -1.2 and 1.2 leave 0.2 free above and below the sine's peaks.
    auto graph = c_ZelGuiGraph::m_new(220, 300, 370, 140, -1.2f, 1.2f, GallerySweep(), &list);
    place(graph);
    graph->m_markHead = true;
    ValueCaption(graph, "graph of a sweep", list);
}

}  // namespace guitest
