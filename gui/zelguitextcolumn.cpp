/*
 * Shows a list of text entries as pages of rows and columns, optionally narrowed by the start of
 * their text. m_entries holds all entries and m_shownEntries those that pass the filter; pages are
 * counted over the second list. p_Update2 recounts the pages, places the entries of the current
 * page and only then reads the buttons, wheel and keys, so a page turned now is laid out on the
 * next update. Page changes go through p_ClampPage, which keeps m_page within the last count made.
 */
#include "gui/zelguitextcolumn.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "scene2d/cursor.h"
#include "scene2d/glyphfont.h"
#include "scene2d/zelcanvas.h"

namespace {

std::string lowered(const std::string& s) {
    std::string out = s;
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which bytes above 127 would have as plain char. The work is done byte by byte.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

Ref<c_ZelGuiTextColumn> c_ZelGuiTextColumn::m_new(float x, float y, float width, float height, int32_t columns,
                                                  t_GuiList* list) {
    auto column = bb_New<c_ZelGuiTextColumn>();
    column->p_InitTextColumn(x, y, width, height, columns);
    if (list) list->push_back(column);
    return column;
}

// The font name and inset must hold their final values by now, since the text area and row count
// are worked out from them here.
void c_ZelGuiTextColumn::p_InitTextColumn(float x, float y, float width, float height, int32_t columns) {
    c_ZelGuiTextColumn* column = this;
    column->p_SetPosition2(x, y);
    column->m_size->p_Set11(width, height);
    column->m_kind = m_RECT;
    Ref<c_GlyphFont> font = c_ZelCanvas::m_LoadGlyphFont(column->m_fontName);
    const float inset = static_cast<float>(column->m_inset);
    column->m_textArea = c_Box::m_new2(inset, inset, width - 2 * inset, height - 2 * inset);
    // At least one column, as the next line divides by it.
    column->m_columns = std::max(1, columns);
    column->m_columnWidth = static_cast<int32_t>(width) / column->m_columns;

    int32_t lineHeight = 0;
    if (font) {
        for (char c : std::string("Xjyg!")) {
            if (const c_GlyphChar* g = font->p_GetGlyph(c))
                lineHeight = std::max(lineHeight, g->m_yoffset + g->m_height);
        }
    }
    // The fallback also keeps the row count below from dividing by zero when the font is missing
    // or its glyphs have no height.
    column->m_lineHeight = lineHeight > 0 ? lineHeight : m_FALLBACK_LINE_HEIGHT;
    const float areaH = column->m_textArea->m_size->p_y();
    // At least one row, however small the box.
    column->m_rows = std::max(1, static_cast<int32_t>(std::ceil(areaH / static_cast<float>(column->m_lineHeight))));
    // Zero or negative when the rows need more than the area. In the example it is -5, halved to
    // -2, so the text moves up 2 pixels and the excess is shared between top and bottom.
    const int32_t overflow = static_cast<int32_t>(areaH - static_cast<float>(column->m_lineHeight * column->m_rows));
    column->m_textArea->m_pos->p_y2(column->m_textArea->m_pos->p_y() + static_cast<float>(overflow / 2));
    column->m_entriesPerPage = column->m_rows * column->m_columns;

    // The column's own button tells whether the cursor is over it.
    column->p_AddButton(false, false);

    const Ref<c_ZelGuiElement> self = bb_Self<c_ZelGuiElement>(this);
    const float b = static_cast<float>(m_BUTTON_SIZE);
    // Index 0 is the button back and index 1 the button forward; p_Update2 relies on this order.
    for (int32_t i = 0; i < 2; ++i) {
        Ref<c_ZelGuiShape> button;
        if (column->m_columns < 2) {
            // With one column the buttons lie below the box, each half its width. As they are
            // centred on their position, a box 200 wide puts them at 50 and 150.
            button = c_ZelGuiShape::m_new(std::trunc(width * (i == 0 ? 0.25f : 0.75f)), 0, std::trunc(width * 0.5f), b,
                                          m_RECT, nullptr);
            button->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
        } else {
            // With several columns the buttons stand at the left and right sides, as high as the
            // box.
            button = c_ZelGuiShape::m_new(b / 2, 0, b, height, m_RECT, nullptr);
            button->p_SetParent(self, i == 0 ? bb_zelgui::SNAP_BEFORE : bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER,
                                0);
        }
        button->m_centered = true;
        button->p_AddButton(true, false);
        button->p_AddTextLabel(c_ZelGuiLabel::m_new(i == 0 ? "<" : ">", "devarorav_bold", 0, 0, nullptr));
        column->m_pageButtons[static_cast<size_t>(i)] = button;
    }
    column->m_pageLabel = c_ZelGuiLabel::m_new("[page]", column->m_fontName, -40, 4, nullptr);
    column->m_pageLabel->p_SetParent(self, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_AFTER2, 0);
    column->m_pageLabel->m_color->p_Set17(*column->m_entryColor);
}

// The entry joins m_entries only and starts hidden. An empty shown list is filled by the next
// recalculation if no filter is set; otherwise p_UpdateEntryList must be called for the entry to
// appear.
Ref<c_ZelGuiLabel> c_ZelGuiTextColumn::p_AddEntry(const std::string& caption, const std::string& key) {
    auto entry = c_ZelGuiLabel::m_new(caption, m_fontName, 0, 0, nullptr);
    entry->m_color->p_Set17(*m_entryColor);
    entry->m_tag = key;
    entry->m_fadeSpeed = 1;
    entry->m_size->p_Set11(static_cast<float>(m_columnWidth), static_cast<float>(m_lineHeight));
    entry->p_Hide();
    entry->p_AddButton(true, false);
    entry->m_button->m_sounds = false;
    m_entries.push_back(entry);
    return entry;
}

void c_ZelGuiTextColumn::p_UpdateEntryList() {
    m_shownEntries.clear();
    for (const auto& e : m_entries) {
        // Searching backwards from position 0 can match only at the very start: "ab" finds "Abbey"
        // but not "Cab". m_filter is already in lower case, so only the entry's text is lowered
        // here.
        if (m_filter.empty() || lowered(e->m_text).rfind(m_filter, 0) == 0) m_shownEntries.push_back(e);
    }
}

int32_t c_ZelGuiTextColumn::p_ClampPage(int32_t page) const {
    // With no pages the upper limit is -1, and the outer max turns that into page 0.
    return std::max(0, std::min(std::max(page, 0), m_pageCount - 1));
}

void c_ZelGuiTextColumn::p_RecalculatePagePosition() {
    if (!m_entries.empty() && m_shownEntries.empty() && m_filter.empty()) p_UpdateEntryList();
    const int32_t shown = static_cast<int32_t>(m_shownEntries.size());
    // Division rounded up: 23 entries at 10 to a page give 3 pages, 20 give 2, and none give 0.
    // The divisor is at least 1 because rows and columns both are.
    m_pageCount = (shown + m_entriesPerPage - 1) / m_entriesPerPage;
    m_page = p_ClampPage(m_page);
}

void c_ZelGuiTextColumn::p_SetFilter(const std::string& text) {
    const std::string filter = lowered(text);
    if (filter == m_filter) return;
    // m_filter still holds the old text here, so the page is remembered only when filtering
    // begins, not at each further letter.
    if (m_filter.empty()) m_pageBeforeFilter = m_page;
    m_filter = filter;
    p_UpdateEntryList();
    if (m_filter.empty()) {
        // The pages of the full list must be counted before the remembered page is clamped, or it
        // would be cut down to the few pages of the filtered list.
        p_RecalculatePagePosition();
        m_page = p_ClampPage(m_pageBeforeFilter);
    }
}

// The filter and m_page stay as they are; the next recalculation brings the page into range.
void c_ZelGuiTextColumn::p_ClearEntries() {
    m_entries.clear();
    m_shownEntries.clear();
    m_pageCount = 1;
}

void c_ZelGuiTextColumn::p_ChangePage(int32_t delta) { m_page = p_ClampPage(m_page + delta); }
void c_ZelGuiTextColumn::p_ChangePageTo(int32_t page) { m_page = p_ClampPage(page); }

// Pages count from 0 inside and from 1 on screen: page 0 of 3 reads "1/3". With fewer than two
// pages the label is empty.
std::string c_ZelGuiTextColumn::p_PageText() const {
    if (m_pageCount < 2) return "";
    return std::to_string(m_page + 1) + "/" + std::to_string(m_pageCount);
}

void c_ZelGuiTextColumn::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    const bool enabled = p_IsEnabled();
    for (const auto& e : m_shownEntries) {
        e->p_Update2(canvas);
        // This comes after the entry's own update, so a disabled column has the last word on
        // whether it shows.
        if (!enabled) e->m_shown = false;
    }
    for (const auto& b : m_pageButtons) {
        b->p_Update2(canvas);
        b->m_shown = enabled;
    }
    if (enabled) {
        p_RecalculatePagePosition();
        Ref<c_Vector2> at = p_GetDrawPos();
        const int32_t first = m_page * m_entriesPerPage;
        for (int32_t j = 0; j < static_cast<int32_t>(m_shownEntries.size()); ++j) {
            const Ref<c_ZelGuiLabel>& e = m_shownEntries[static_cast<size_t>(j)];
            // With 10 entries to a page, page 1 covers the indexes 10 to 19.
            if (j < first || j >= first + m_entriesPerPage) {
                e->m_shown = false;
                continue;
            }
            e->m_shown = true;
            // Entries fill a column downwards before the next one starts. With 5 rows and first =
            // 10, entry 17 goes to column 1, row 2. The row can use j directly because first is a
            // multiple of m_rows.
            const int32_t col = (j - first) / m_rows;
            e->p_SetPosition2(static_cast<float>(col * m_columnWidth) + at->p_x() + m_textArea->m_pos->p_x(),
                              static_cast<float>((j % m_rows) * m_lineHeight) + at->p_y() + m_textArea->m_pos->p_y());
        }
        // With no pages or a single one, both are false and both buttons are switched off.
        const bool can[2] = {m_page > 0, m_page < m_pageCount - 1};
        for (size_t i = 0; i < 2; ++i) {
            const Ref<c_ZelGuiShape>& b = m_pageButtons[i];
            b->m_button->m_enabled = can[i];
            b->m_color->p_Set17(*m_buttonColors[can[i] ? 0 : 1]);
            if (b->m_label) {
                if (can[i]) b->m_label->m_color->p_Set15(3.0f / 255, 21.0f / 255, 36.0f / 255);
                else b->m_label->m_color->p_Set15(109.0f / 255, 109.0f / 255, 109.0f / 255);
            }
        }
        const int32_t scroll = c_Cursor::m_main ? c_Cursor::m_GetScroll() : 0;
        if (m_pageButtons[0]->m_button->m_pressed || scroll > 0) p_ChangePage(-1);
        if (m_pageButtons[1]->m_button->m_pressed || scroll < 0) p_ChangePage(1);
        if (bb_input_device) {
            if (bb_input_device->p_KeyHit(m_KEY_HOME)) p_ChangePageTo(0);
            if (bb_input_device->p_KeyHit(m_KEY_END)) p_ChangePageTo(m_pageCount - 1);
            if (bb_input_device->p_KeyHit(m_KEY_PAGE_DOWN)) p_ChangePage(-m_PAGE_JUMP);
            if (bb_input_device->p_KeyHit(m_KEY_PAGE_UP)) p_ChangePage(m_PAGE_JUMP);
        }
        if (m_button && m_button->m_hover && c_Cursor::m_main) c_Cursor::m_SetBusy();
        // Set after the page changes above, so the number is already that of the new page.
        m_pageLabel->p_SetText2(p_PageText(), -1);
        m_pageLabel->p_Update2(canvas);
    }
}

void c_ZelGuiTextColumn::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_DrawElement(layer);
    if (p_GetFade() <= 0) return;
    // Drawn after the background shape, so that the entries lie over it.
    for (const auto& e : m_shownEntries) e->p_Draw4(layer);
    for (const auto& b : m_pageButtons) b->p_Draw4(layer);
    m_pageLabel->p_Draw4(layer);
}
