// A box of clickable one-line text entries in one or more text columns, one
// page at a time. Each entry is a label whose text is its caption and whose
// m_tag is its key; the owner reads which entry's button was clicked and
// takes the key. A prefix filter narrows the shown entries; two arrow
// buttons, the wheel and Home, End, Page Up and Page Down turn the pages; a
// label shows "page/pages" when there are two pages or more.
//
// The entries, the page buttons and the page label belong to no list: the
// column updates and draws them. With no shown entries there are no pages:
// page 0 is open, the label is empty and both buttons are disabled.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/input.h"
#include "gui/zelguishape.h"

class c_Box;
class c_ZelGuiLabel;

class c_ZelGuiTextColumn : public c_ZelGuiShape {
public:
    // Engine key codes of the paging keys.
    static constexpr int32_t m_KEY_PAGE_UP = kKeyPageUp;
    static constexpr int32_t m_KEY_PAGE_DOWN = kKeyPageDown;
    static constexpr int32_t m_KEY_END = kKeyEnd;
    static constexpr int32_t m_KEY_HOME = kKeyHome;
    // Pages turned by Page Up / Page Down.
    static constexpr int32_t m_PAGE_JUMP = 5;
    static constexpr int32_t m_BUTTON_SIZE = 38;
    // Entry height when the font gives none (a font that failed to load).
    static constexpr int32_t m_FALLBACK_LINE_HEIGHT = 16;

    std::string m_fontName = "devarorav_small";
    // Where entries are laid out, relative to the column.
    Ref<c_Box> m_textArea;
    int32_t m_inset = 16;
    int32_t m_columns = 0;
    int32_t m_columnWidth = 0;
    int32_t m_lineHeight = 0;
    int32_t m_rows = 0;
    int32_t m_entriesPerPage = 0;
    // Previous-page and next-page buttons.
    std::array<Ref<c_ZelGuiShape>, 2> m_pageButtons;
    Ref<c_ZelGuiLabel> m_pageLabel;
    Ref<c_ZelColor> m_entryColor = c_ZelColor::m_new(0.16f, 0.16f, 0.16f, 1);
    std::vector<Ref<c_ZelGuiLabel>> m_entries;
    // Page-button fill when enabled / disabled.
    std::array<Ref<c_ZelColor>, 2> m_buttonColors = {c_ZelColor::m_new(0.9f, 0.9f, 0.9f, 1),
                                                     c_ZelColor::m_new(0.3f, 0.3f, 0.3f, 1)};
    // The entries that pass the filter, in order.
    std::vector<Ref<c_ZelGuiLabel>> m_shownEntries;
    // Lower-case prefix filter.
    std::string m_filter;
    int32_t m_pageCount = 0;
    int32_t m_page = 0;
    // The page that was open when a filter was first set.
    int32_t m_pageBeforeFilter = 0;

    // columns below 1 count as 1.
    static Ref<c_ZelGuiTextColumn> m_new(float x, float y, float width, float height, int32_t columns, t_GuiList* list);
    // What m_new does to a column made by a derived class's factory (the
    // column must already be held by a Ref).
    void p_InitTextColumn(float x, float y, float width, float height, int32_t columns);

    // A hidden entry; it shows once the shown list is rebuilt.
    Ref<c_ZelGuiLabel> p_AddEntry(const std::string& caption, const std::string& key);
    void p_UpdateEntryList();
    void p_RecalculatePagePosition();
    void p_SetFilter(const std::string& text);
    void p_ClearEntries();
    void p_ChangePage(int32_t delta);
    void p_ChangePageTo(int32_t page);
    // The page label's text for the current page.
    std::string p_PageText() const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;

private:
    // page clamped to the pages there are, never below 0.
    int32_t p_ClampPage(int32_t page) const;
};
