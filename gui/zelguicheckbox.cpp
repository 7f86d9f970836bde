/*
 * Builds small value widgets out of shapes, labels and text boxes, each of which updates and draws
 * its own parts. An update first runs the base class, which refreshes the button flags, and then
 * turns a press or key into a new value. The change flags of the checkbox and the field are
 * cleared in the middle of their update, so they last until the next one and owners should read
 * them after the update. The field edits in two phases, gaining focus to type and losing it to
 * commit, while the table hands out cells that keep their own buttons.
 */
#include "gui/zelguicheckbox.h"

#include <algorithm>

#include "core/text.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"

// --- checkbox ---

Ref<c_ZelGuiCheckbox> c_ZelGuiCheckbox::m_new(float x, float y, t_GuiList* list) {
    auto box = bb_New<c_ZelGuiCheckbox>();
    box->p_InitCheckbox(x, y);
    if (list) list->push_back(box);
    return box;
}

void c_ZelGuiCheckbox::p_InitCheckbox(float x, float y) {
    const Ref<c_ZelGuiCheckbox> box = bb_Self(this);
    box->p_SetPosition2(x, y);
    box->m_size->p_Set11(10, 10);
    box->m_kind = m_RECT;
    box->p_AddButton(true, false);
    box->m_borderWidth = 3;
    box->m_mark = c_ZelGuiShape::m_new(0, 0, 10, 10, m_OVAL, nullptr);
    box->m_mark->m_centered = true;
    box->m_mark->p_SetParent(box, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    // This comes after the mark exists so that both are sized together: the default m_boxSize of
    // 20 gives a box of 20 and a mark of 16, replacing the 10 by 10 they started with.
    box->p_SetSize2(static_cast<float>(box->m_boxSize));
}

void c_ZelGuiCheckbox::p_SetSize2(float n) {
    m_size->p_Set11(n, n);
    if (m_mark) m_mark->m_size->p_Set11(0.8f * n, 0.8f * n);
}

bool c_ZelGuiCheckbox::p_Flip() {
    m_ticked = !m_ticked;
    m_changed = true;
    return true;
}

void c_ZelGuiCheckbox::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // Set before the base update, so the button already obeys m_disabled when it is evaluated in
    // this same pass.
    if (m_button) m_button->m_enabled = !m_disabled;
    c_ZelGuiShape::p_Update2(canvas);
    // Cleared before the press is looked at, so a flip made here stays visible until the next
    // update. A p_Flip called from outside between updates loses its flag at this point but keeps
    // its new state.
    m_changed = false;
    // The press itself flips it, not the release.
    if (m_clickable && m_button && m_button->m_pressed) p_Flip();
    if (!m_ticked || m_disabled) {
        m_color->p_Set17(*m_colorOff);
        m_mark->m_color->p_Set15(0.05f, 0.05f, 0.05f);
        m_borderColor->p_Set15(std::clamp(m_colorOff->p_r() * 0.8f, 0.0f, 1.0f),
                               std::clamp(m_colorOff->p_g() * 0.8f, 0.0f, 1.0f),
                               std::clamp(m_colorOff->p_b() * 0.8f, 0.0f, 1.0f));
    } else {
        m_color->p_Set17(*m_colorOn);
        m_mark->m_color->p_Set17(*m_colorMark);
        m_borderColor->p_Set17(*m_colorMark);
    }
    m_mark->p_Update2(canvas);
    if (m_graphic) m_graphic->p_Update2(canvas);
}

void c_ZelGuiCheckbox::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_DrawElement(layer);
    // The mark and the graphic stop drawing as soon as the box or an inherited parent is hidden,
    // even while the fade is still above 0.
    if (!p_IsEnabled()) return;
    m_mark->p_Draw4(layer);
    if (m_graphic) m_graphic->p_Draw4(layer);
}

// --- switch ---

Ref<c_ZelGuiSwitch> c_ZelGuiSwitch::m_new(float x, float y, float width, float height, const std::string& captionA,
                                          const std::string& captionB, const std::string& fontName, t_GuiList* list) {
    auto sw = bb_New<c_ZelGuiSwitch>();
    sw->p_SetPosition2(x, y);
    sw->m_size->p_Set11(width, height);
    // Whole half width for the first layout: a width of 101 gives 50. p_Update2 then lays the
    // halves out again with the exact 50.5.
    const float half = static_cast<float>(static_cast<int32_t>(width) / 2);
    const std::string captions[2] = {captionA, captionB};
    for (size_t i = 0; i < 2; ++i) {
        // Placed from the switch's draw position, so they follow its layout
        // and fade with it.
        auto shape =
            c_ZelGuiShape::m_new(static_cast<float>(i) * half, 0, half, height, c_ZelGuiShape::m_RECT, nullptr);
        shape->p_SetParent(sw, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
        auto label = c_ZelGuiLabel::m_new(captions[i], fontName, 0, 0, nullptr);
        label->p_SetParent(shape, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        label->m_centered = true;
        sw->m_halves[i] = shape;
        sw->m_captions[i] = label;
    }
    sw->p_AddButton(true, false);
    sw->m_button->m_drawnByShape = true;
    if (list) list->push_back(sw);
    return sw;
}

void c_ZelGuiSwitch::p_Toggle() {
    // The lock stops this and the presses in p_Update2, but code that assigns m_state directly
    // still changes it.
    if (!m_locked) m_state = (m_state + 1) % 2;
}

void c_ZelGuiSwitch::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiElement::p_Update2(canvas);
    const float half = m_size->p_x() * 0.5f;
    for (int32_t i = 0; i < 2; ++i) {
        const Ref<c_ZelGuiShape>& shape = m_halves[static_cast<size_t>(i)];
        const Ref<c_ZelGuiLabel>& caption = m_captions[static_cast<size_t>(i)];
        shape->p_Update2(canvas);
        caption->p_Update2(canvas);
        shape->p_SetPosition2(static_cast<float>(i) * half, 0);
        shape->m_size->p_Set11(half, m_size->p_y());
        const bool on = i == m_state;
        shape->m_color = m_fillColors[on ? 1 : 0];
        caption->m_color = m_captionColors[on ? 1 : 0];
        caption->m_shown = !(m_locked && !on);
    }
    if (m_button) {
        m_button->m_highlight = !m_locked;
        m_button->m_drawnByShape = true;
        // A press chooses the half it lands on: a press on the half that is
        // on leaves it on.
        if (p_IsEnabled() && m_button->m_pressed && !m_locked) {
            Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(m_layerName) : nullptr;
            c_Vector2 at;
            if (layer) at.p_Copy(*canvas->p_CursorPos(layer));
            else if (c_Cursor::m_main) at.p_Copy(c_Cursor::m_Position());
            // With the switch at x 100 and a width of 80, half is 40: a press at 139 chooses 0 and
            // one at 140 chooses 1.
            m_state = at.p_x() < p_GetDrawPos()->p_x() + half ? 0 : 1;
        }
    }
}

void c_ZelGuiSwitch::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (p_GetFade() <= 0) return;
    for (size_t i = 0; i < 2; ++i) {
        // The parts are drawn through p_DrawElement, so the border and matrix handling of p_Draw4
        // runs once for the whole switch and not again for each part.
        m_halves[i]->p_DrawElement(layer);
        m_captions[i]->p_DrawElement(layer);
    }
    // Drawn last so that it lies over both halves; m_drawnByShape keeps p_Draw4 from drawing it
    // beneath them beforehand.
    if (m_button) m_button->p_Draw4(layer);
}

// --- field ---

Ref<c_ZelGuiField> c_ZelGuiField::m_new(float x, float y, float width, float height, const std::string& fontName,
                                        int32_t maxChars, bool numeric, t_GuiList* list) {
    auto field = bb_New<c_ZelGuiField>();
    field->p_SetPosition2(x, y);
    field->m_size->p_Set11(width, height);
    field->m_kind = m_RECT;
    field->m_color->p_Set15(0.3f, 0.3f, 0.3f);
    field->p_AddButton(true, false);
    auto box = c_ZelGuiTextBox::m_new(fontName, 0, 2, maxChars, nullptr);
    box->p_SetParent(field, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    box->m_centered = true;
    box->m_size->p_x2(width);
    box->m_align = 2;
    box->m_color->m_alpha = 0;
    box->m_textColor->p_Set15(1, 1, 1, 1);
    // p_GainFocus returns at once on a box that is already focused, so the field has to start
    // unfocused for its first click to work.
    box->m_focused = false;
    // A field has no clear button; it would only fade out over the first updates.
    if (box->m_clearButton) box->m_clearButton->p_Hide();
    if (numeric) {
        box->m_allowLower = false;
        box->m_allowUpper = false;
        box->m_allowSymbols = false;
    }
    field->m_textBox = box;
    if (list) list->push_back(field);
    return field;
}

std::string c_ZelGuiField::p_ShownText(const std::string& value) const {
    if (m_units.empty()) return value;
    // A value of 50 shows as "50%" with the unit "%" and as "50 px" with the unit "px". The unit
    // is added for display and does not enter m_value.
    return m_units == "%" ? value + m_units : value + " " + m_units;
}

void c_ZelGuiField::p_SetValue3(const std::string& text0, bool markChanged) {
    // Copied before anything else because p_LoseFocus passes the text box's own text, which the
    // last step here replaces.
    std::string text = text0.empty() ? m_previousValue : text0;
    if (m_range && !text.empty()) {
        int64_t v = bb_text_ToInt(text);
        v = std::max(v, static_cast<int64_t>(m_range->p_x()));
        // The maximum is applied last and so wins if the two limits are crossed. With a range of 1
        // to 10, "25" becomes "10" and "0" becomes "1".
        v = std::min(v, static_cast<int64_t>(m_range->p_y()));
        text = bb_text_FromInt(v);
    }
    m_value = text;
    // Compared after clamping, so typing 25 over a value of 10 with a maximum of 10 does not count
    // as a change.
    if (markChanged && text != m_previousValue) m_changed = true;
    m_previousValue = text;
    m_textBox->p_SetText3(p_ShownText(m_value), true);
}

void c_ZelGuiField::p_SetUnits(const std::string& units) {
    m_units = units;
    // Gaining and losing focus commits an empty text, which falls back to the current value and
    // prints it with the new unit. If the user is typing at that moment, the first call does
    // nothing and the second commits what has been typed. Either way the key focus ends up
    // cleared.
    p_GainFocus();
    p_LoseFocus();
}

void c_ZelGuiField::p_GainFocus() {
    if (m_textBox->m_focused) return;
    m_textBox->m_focused = true;
    m_textBox->p_SetText3("", false);
    m_textBox->m_caret = 0;
    // Typing starts from an empty box, so the value is kept here for p_SetValue3 to restore when
    // nothing is typed.
    m_previousValue = m_value;
    c_Key::m_FocusOn(m_textBox->m_focusOwner);
    // The click that focused the field is not for anything else.
    if (c_Cursor::m_main) c_Cursor::m_SetBusy();
}

void c_ZelGuiField::p_LoseFocus() {
    if (!m_textBox->m_focused) return;
    p_SetValue3(m_textBox->m_text, true);
    m_textBox->m_focused = false;
    c_Key::m_ClearFocus();
}

void c_ZelGuiField::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    m_textBox->p_Update2(canvas);
    // The text box has already updated, so Enter commits the text as this update left it. The flag
    // is cleared after that but before the commits below, which may set it again.
    m_changed = false;
    if (!p_IsEnabled()) return;
    if (c_Cursor::m_main && (c_Cursor::m_left().p_WentDown() || c_Cursor::m_right().p_WentDown())) {
        // Hover is tested instead of m_pressed so that a right click focuses the field too,
        // although its button follows the left one by default. A click elsewhere commits the
        // typing.
        if (m_button && m_button->m_hover) p_GainFocus();
        else p_LoseFocus();
    }
    // Escape commits the typing like Enter does.
    if (c_Key::m_Hit(kKeyEnter, m_textBox->m_focusOwner) || c_Key::m_Hit(kKeyEscape, m_textBox->m_focusOwner)) {
        p_LoseFocus();
    }
}

void c_ZelGuiField::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    m_textBox->p_Draw4(layer);
}

// --- table ---

Ref<c_ZelGuiTable> c_ZelGuiTable::m_new(float x, float y, float width, float height, int32_t columns, int32_t rows,
                                        t_GuiList* list) {
    auto table = bb_New<c_ZelGuiTable>();
    table->p_SetPosition2(x, y);
    table->m_size->p_Set11(width, height);
    table->m_kind = m_RECT;
    // The table's own button is passive and reports hover; presses are left to buttons on the
    // cells.
    table->p_AddButton(false, true);
    table->m_columns = std::max(0, columns);
    table->m_rows = std::max(0, rows);
    // If one count is 0 both become 0, so the single test on m_columns below also guards the
    // division by m_rows. A table of 200 by 100 with 4 columns and 5 rows gets cells of 50 by 20.
    if (table->m_columns == 0 || table->m_rows == 0) table->m_columns = table->m_rows = 0;
    table->m_cellSize = table->m_columns > 0 ? c_Vector2::m_new2(width / static_cast<float>(table->m_columns),
                                                                 height / static_cast<float>(table->m_rows))
                                             : c_Vector2::m_new2(0, 0);
    table->m_cells.assign(static_cast<size_t>(table->m_columns),
                          std::vector<Ref<c_ZelGuiShape>>(static_cast<size_t>(table->m_rows)));
    for (int32_t c = 0; c < table->m_columns; ++c) {
        for (int32_t r = 0; r < table->m_rows; ++r) {
            auto cell = c_ZelGuiShape::m_new2();
            cell->m_color->m_alpha = 0;
            // Each slot gets a transparent shape because p_Update2 and p_Draw4 use the cells
            // without a null check. p_SetCell refuses an empty shape for the same reason.
            table->p_SetCell(c, r, cell);
        }
    }
    if (list) list->push_back(table);
    return table;
}

void c_ZelGuiTable::p_SetCell(int32_t column, int32_t row, const Ref<c_ZelGuiShape>& shape) {
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows || !shape) return;
    m_cells[static_cast<size_t>(column)][static_cast<size_t>(row)] = shape;
    // Positions are relative to the table: with cells of 50 by 20, column 2 and row 3 lie at (100,
    // 60). Place and size are set once here, so a later change of the table's size does not lay
    // out the cells again.
    shape->p_SetPosition2(static_cast<float>(column) * m_cellSize->p_x(), static_cast<float>(row) * m_cellSize->p_y());
    shape->m_size->p_Copy(*m_cellSize);
    shape->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
}

Ref<c_ZelGuiShape> c_ZelGuiTable::p_GetCell(int32_t column, int32_t row) const {
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) return nullptr;
    return m_cells[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

void c_ZelGuiTable::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    for (const auto& column : m_cells) {
        for (const auto& cell : column) cell->p_Update2(canvas);
    }
}

void c_ZelGuiTable::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    for (const auto& column : m_cells) {
        for (const auto& cell : column) cell->p_Draw4(layer);
    }
}
