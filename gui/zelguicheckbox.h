// Small value widgets that dialogs and panels combine:
//  - c_ZelGuiCheckbox, a square that the press of the mouse button ticks and
//    unticks (owners read m_changed after the update);
//  - c_ZelGuiSwitch, a two-part toggle with a caption on each half (owners
//    read m_state);
//  - c_ZelGuiField, a labelled value box that becomes a text box while the
//    user types into it, with an optional whole-number range and a unit
//    (owners read m_changed and m_value);
//  - c_ZelGuiTable, a grid of shape cells (owners read the cells' buttons).
// The parts of each (mark, halves, captions, text box, cells) belong to no
// list: the widget updates and draws them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gui/zelguishape.h"

class c_ZelGuiLabel;
class c_ZelGuiTextBox;

class c_ZelGuiCheckbox : public c_ZelGuiShape {
public:
    Ref<c_ZelGuiShape> m_mark;
    int32_t m_boxSize = 20;
    bool m_ticked = false;
    // A click flipped the state in this update.
    bool m_changed = false;
    // Shows the unticked colours and ignores the mouse.
    bool m_disabled = false;
    bool m_clickable = true;
    Ref<c_ZelColor> m_colorOff = c_ZelColor::m_new(0.4f, 0.4f, 0.4f, 1);
    Ref<c_ZelColor> m_colorOn = c_ZelColor::m_new(155.0f / 255, 197.0f / 255, 61.0f / 255, 1);
    // Mark and border colour when ticked.
    Ref<c_ZelColor> m_colorMark = c_ZelColor::m_new(0.95f, 0.24f, 0.24f, 1);
    // An element the owner attaches; updated and drawn with the box.
    Ref<c_ZelGuiElement> m_graphic;

    static Ref<c_ZelGuiCheckbox> m_new(float x, float y, t_GuiList* list);
    // What m_new does to a box made by a derived class's factory (the box
    // must already be held by a Ref).
    void p_InitCheckbox(float x, float y);
    // The box n by n, the mark 0.8 of that.
    void p_SetSize2(float n);
    bool p_Flip();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};

class c_ZelGuiSwitch : public c_ZelGuiElement {
public:
    // Which half is on, 0 or 1.
    int32_t m_state = 0;
    std::array<Ref<c_ZelGuiShape>, 2> m_halves;
    std::array<Ref<c_ZelGuiLabel>, 2> m_captions;
    // Entry 0 for a half that is off, 1 for the half that is on. The halves
    // hold these very objects, so a change of a colour shows at once.
    std::array<Ref<c_ZelColor>, 2> m_fillColors = {c_ZelColor::m_new(0.15f, 0.15f, 0.15f, 1),
                                                   c_ZelColor::m_new(0.5f, 0.5f, 0.5f, 1)};
    std::array<Ref<c_ZelColor>, 2> m_captionColors = {c_ZelColor::m_new(0.38f, 0.38f, 0.38f, 1),
                                                      c_ZelColor::m_new(1, 1, 1, 1)};
    // The state cannot change; only the on half's caption shows.
    bool m_locked = false;

    static Ref<c_ZelGuiSwitch> m_new(float x, float y, float width, float height, const std::string& captionA,
                                     const std::string& captionB, const std::string& fontName, t_GuiList* list);
    void p_Toggle();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};

class c_ZelGuiField : public c_ZelGuiShape {
public:
    Ref<c_ZelGuiTextBox> m_textBox;
    // Whole-number minimum (x) and maximum (y); none: any text.
    Ref<c_Vector2> m_range;
    std::string m_units;
    // The committed value and the value before the last edit.
    std::string m_value;
    std::string m_previousValue;
    // The committed value changed in this update.
    bool m_changed = false;

    // numeric: only digits, "-" and "." can be typed.
    static Ref<c_ZelGuiField> m_new(float x, float y, float width, float height, const std::string& fontName,
                                    int32_t maxChars, bool numeric, t_GuiList* list);
    // Commits a value: an empty text keeps the previous value; with a range
    // the text's leading whole number, clamped (at least the minimum, then
    // at most the maximum).
    void p_SetValue3(const std::string& text, bool markChanged);
    void p_SetUnits(const std::string& units);
    // The text the box shows for a committed value: value and unit.
    std::string p_ShownText(const std::string& value) const;
    void p_GainFocus();
    void p_LoseFocus();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};

class c_ZelGuiTable : public c_ZelGuiShape {
public:
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    // Indexed [column][row].
    std::vector<std::vector<Ref<c_ZelGuiShape>>> m_cells;
    Ref<c_Vector2> m_cellSize;

    // Counts below 1 make a table without cells.
    static Ref<c_ZelGuiTable> m_new(float x, float y, float width, float height, int32_t columns, int32_t rows,
                                    t_GuiList* list);
    // Indexes outside the table change nothing / answer none.
    void p_SetCell(int32_t column, int32_t row, const Ref<c_ZelGuiShape>& shape);
    Ref<c_ZelGuiShape> p_GetCell(int32_t column, int32_t row) const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};
