/*
 * Builds and runs draggable panels that show building manuals page by page, and a simpler one that
 * holds a picture of the controls. The index is made from the manual list, which is read once and
 * shared; a click on one of its entries leaves that manual's file name in m_selected, and the same
 * kind of name is what m_CreateManual turns into a title page and numbered pictures. Index and
 * manual both go through m_Create, which lays out the parts and hides the pages, so
 * p_SetCurrentPage has to follow before anything shows. From then on p_Update2 turns pages, rolls
 * the panel up or down and keeps it on the screen.
 */
#include "screens/instructionmanual.h"

#include <algorithm>
#include <cstdint>

#include "content/scripthandler.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/app.h"
#include "engine/data.h"
#include "engine/input.h"
#include "geom/zelcolor.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/spritekinds.h"
#include "shell/options.h"

namespace {

// Pages and disabled arrows; active arrows; dark bars; light text and icons.
constexpr float kPageRgb[3] = {36.0f / 255, 64.0f / 255, 71.0f / 255};
constexpr float kArrowRgb[3] = {50.0f / 255, 89.0f / 255, 99.0f / 255};
constexpr float kDark = 10.0f / 255;
constexpr float kLight = 202.0f / 255;

constexpr float kIconScale = 0.7f;
constexpr float kToggleW = 108, kToggleH = 28;
constexpr float kMinimisedBarH = 8;
// The title page's heading stands this far above the page's centre, and
// its manual's entry this far under the heading.
constexpr float kHeadingRaise = 130;
constexpr float kEntryGap = 30;

void setRgb(c_ZelColor& c, const float (&rgb)[3]) { c.p_Set15(rgb[0], rgb[1], rgb[2]); }
void setGrey(c_ZelColor& c, float v) { c.p_Set15(v, v, v); }

// A null element or one without a button counts as not clicked, so callers can pass the current
// page, which may be null.
bool clicked(const Ref<c_ZelGuiElement>& e) { return e && e->m_button && e->m_button->m_clicked; }
bool hovered(const Ref<c_ZelGuiElement>& e) { return e && e->m_button && e->m_button->m_hover; }

bool keyHit(int32_t key) { return c_Key::m_main && c_Key::m_Hit(key, "") > 0; }

// The file name without its extension, up to its first "_".
std::string manualName(const std::string& fileName) {
    // "walker_12.gif" gives "walker". Without a "_" find returns npos and substr keeps the whole
    // stem.
    const std::string stem = bb_functions_StripExt(fileName);
    return stem.substr(0, stem.find('_'));
}

// The arrow image in light grey on its button, turned by the angle.
Ref<c_ZelGuiGraphic> arrowIcon(const Ref<c_ZelGuiShape>& button, float degrees) {
    // One image serves four directions: 90 degrees for the previous page, -90 for the next, 0 for
    // the size toggle of an open panel and 180 once it is rolled up.
    auto icon = c_ZelGuiGraphic::m_new(c_InstructionManual::m_ARROW_ICON, 0, 0, 1, nullptr);
    button->p_AddGraphicIcon(icon);
    setGrey(*icon->m_color, kLight);
    icon->p_SetRotation(degrees);
    return icon;
}

}  // namespace

// ---------------------------------------------------------------- page with entries

Ref<c_PageWithEntries> c_PageWithEntries::m_new(float x, float y, float width, float height, int32_t kind,
                                                t_GuiList* list) {
    // The callers here pass no list for their pages, because m_Create puts each page in the
    // panel's own list; a list given as well would hold the page a second time.
    auto page = bb_New<c_PageWithEntries>();
    page->p_SetPosition2(x, y);
    page->m_size->p_Set11(width, height);
    page->m_kind = kind;
    setRgb(*page->m_color, kPageRgb);
    if (list) list->push_back(page);
    return page;
}

// Adds a name bar and its GIF preview as two separate elements of m_entries. Both carry the file
// name as their tag, so a click on either picks the manual. The bar starts at 0, 0 and the caller
// places it; the preview hangs on the bar and follows.
Ref<c_ZelGuiShape> c_PageWithEntries::p_AddEntry2(const std::string& fileName) {
    const Ref<c_ZelGuiElement> self = bb_Self<c_ZelGuiElement>(this);
    auto entry = c_ZelGuiShape::m_new(0, 0, m_ENTRY_W, m_ENTRY_H, m_RECT, &m_entries);
    setGrey(*entry->m_color, kDark);
    entry->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    entry->p_AddButton(true, false);
    entry->m_tag = fileName;
    auto label = c_ZelGuiLabel::m_new(manualName(fileName), "devarorav_bold", 0, 0, nullptr);
    setGrey(*label->m_color, kLight);
    entry->p_AddTextLabel(label);

    // The preview hangs centred under the name; a GIF that cannot be read
    // is logged once by the widget and shows nothing.
    const std::string path = bb_data_JoinChecked(c_InstructionManual::m_FOLDER, fileName);
    auto preview = c_ZelGuiGif::m_new(path, 0, 0, !path.empty(), &m_entries);
    preview->p_SetParent(entry, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, 0);
    preview->m_centered = true;
    // A centred element is placed by its middle, so half its height brings its top edge to the
    // bar's foot: a preview 80 high sits at y 40.
    preview->p_SetPosition2(0, preview->m_size->p_y() / 2);
    preview->p_AddButton(true, false);
    preview->m_tag = fileName;
    return entry;
}

// The first clicked element in list order wins; "" means that nothing was clicked in this update.
std::string c_PageWithEntries::p_ClickedTag() const {
    for (const auto& e : m_entries) {
        if (clicked(e)) return e->m_tag;
    }
    return "";
}

void c_PageWithEntries::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    // The entries are in the page's list and not in the panel's, so the page has to update and
    // draw them itself.
    c_ZelGui::m_UpdateGuiList(canvas, m_entries);
}

void c_PageWithEntries::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    // Draws from a copy of the list, so the loop stays valid even if an entry's drawing changes
    // m_entries.
    for (const auto& e : std::vector<Ref<c_ZelGuiElement>>(m_entries.begin(), m_entries.end())) e->p_Draw4(layer);
}

// ---------------------------------------------------------------- open-on-start box

Ref<c_OpenOnStartBox> c_OpenOnStartBox::m_new(float x, float y, t_GuiList* list) {
    auto box = bb_New<c_OpenOnStartBox>();
    // The tick box stands 65 to the right of x, which leaves room for the label that hangs before
    // it.
    box->p_InitCheckbox(x + 65, y);
    box->m_centered = true;
    auto label = c_ZelGuiLabel::m_new("open on start:", "devarorav_small", 35, 0, nullptr);
    setGrey(*label->m_color, 0.9f);
    label->p_SetParent(box, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_CENTER, 0);
    label->m_centered = true;
    box->m_graphic = label;
    box->m_ticked = c_Options::m_Check(m_KEY);
    if (list) list->push_back(box);
    return box;
}

void c_OpenOnStartBox::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiCheckbox::p_Update2(canvas);
    // A change is stored before the setting is read back; the other way round the old value would
    // overwrite the player's tick. Reading it back in each update also shows a change made
    // elsewhere.
    if (m_changed) c_Options::m_Set(m_KEY, m_ticked, true);
    m_ticked = c_Options::m_Check(m_KEY);
}

// ---------------------------------------------------------------- manual panels

bool c_InstructionManual::m_IsManualName(const std::string& fileName) {
    // all_of is true for an empty string, so the empty name needs its own refusal. The set has no
    // slash or backslash, so an accepted name holds no folder separator; capitals and blanks are
    // refused too, as in "Walker_3.gif".
    if (fileName.empty()) return false;
    return std::all_of(fileName.begin(), fileName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// Reads the number between the first and the second "_": "walker_12.gif" and "walker_12_blue.gif"
// both give 12. No "_" or no digits there gives 0, which m_CreateManual refuses along with
// negative counts.
int32_t c_InstructionManual::m_PageCountOf(const std::string& fileName) {
    const std::string stem = bb_functions_StripExt(fileName);
    const size_t first = stem.find('_');
    if (first == std::string::npos) return 0;
    const size_t second = stem.find('_', first + 1);
    const std::string part =
        stem.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // Leading blanks, a sign, then the digits up to the first other
    // character; a count too large to hold stays above every limit.
    size_t i = 0;
    while (i < part.size() && part[i] == ' ') ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    int64_t n = 0;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9') {
        // Capping after each digit keeps the 64-bit sum from overflowing however long the number
        // is, and the result, negated or not, fits 32 bits: "99999999999" ends as 2147483647.
        n = std::min<int64_t>(n * 10 + (part[i] - '0'), INT32_MAX);
        ++i;
    }
    return static_cast<int32_t>(negative ? -n : n);
}

void c_InstructionManual::m_InitManualList() {
    if (m_manualListRead) return;
    // The flag, not the list's size, says that the folder was read, so a folder without manuals is
    // not read again on each call and refused names are logged once per reading.
    m_manualListRead = true;
    m_ManualList.clear();
    for (const std::string& name : bb_scripthandler_GetScriptFileList(m_FOLDER + "/", ".gif")) {
        if (m_IsManualName(name)) {
            m_ManualList.push_back(name);
        } else {
            bb_printlog_PrintError(
                true, "manual name '" + name + "' refused: only a-z, 0-9, '.', '_' and '-' make a manual's name");
        }
    }
}

// The next m_InitManualList reads the folder again. Panels already built keep their entries, whose
// tags are copies of the names.
void c_InstructionManual::m_ForgetManualList() {
    m_ManualList.clear();
    m_manualListRead = false;
}

// Shared frame of index and manual: arrows, size toggle, the bar for the rolled-up state and the
// given pages. All pages come out hidden and the arrows still have the bar's height, so the caller
// must call p_SetCurrentPage afterwards.
Ref<c_InstructionManual> c_InstructionManual::m_Create(const std::vector<Ref<c_ZelGuiElement>>& pages,
                                                       t_GuiList* list) {
    auto panel = bb_New<c_InstructionManual>();
    panel->p_SetPosition2(m_PANEL_X, m_PANEL_Y);
    panel->m_size->p_Set11(m_PANEL_W, m_BAR_H);
    panel->m_kind = m_RECT;
    if (list) list->push_back(panel);
    panel->p_Init18("Manual", "icon_book", kIconScale);
    const Ref<c_ZelGuiElement> self = panel;

    auto arrow = [&](bool next) {
        // The next arrow is hung after the panel's right edge and moved back by its own width, so
        // it ends flush with that edge.
        auto button = c_ZelGuiShape::m_new(next ? -m_ARROW_W : 0, 0, m_ARROW_W, m_BAR_H, m_RECT, &panel->m_guiList);
        button->p_SetParent(self, next ? bb_zelgui::SNAP_AFTER : bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
        setRgb(*button->m_color, kArrowRgb);
        button->p_AddButton(true, false);
        arrowIcon(button, next ? -90 : 90);
        return button;
    };
    panel->m_prevArrow = arrow(false);
    panel->m_nextArrow = arrow(true);

    panel->m_sizeToggle = c_ZelGuiShape::m_new(0, 0, kToggleW, kToggleH, m_RECT, &panel->m_guiList);
    panel->m_sizeToggle->p_SetParent(panel->m_strip, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    panel->m_sizeToggle->m_centered = true;
    setGrey(*panel->m_sizeToggle->m_color, kDark);
    panel->m_sizeToggle->p_AddButton(true, false);
    arrowIcon(panel->m_sizeToggle, 0);

    panel->m_minimisedBar = c_ZelGuiShape::m_new(0, 0, m_MINIMISED_W, kMinimisedBarH, m_RECT, &panel->m_guiList);
    panel->m_minimisedBar->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    setRgb(*panel->m_minimisedBar->m_color, kPageRgb);
    panel->m_minimisedBar->p_AddButton(false, true);
    panel->m_minimisedBar->p_Hide();

    for (const auto& page : pages) {
        panel->m_guiList.push_back(page);
        // A page needs a button for hovered() to be true; without one the scroll wheel would turn
        // no pages over it.
        if (!page->m_button) page->p_AddButton(false, true);
        page->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
        // The page starts one arrow's width in, beside the previous arrow.
        page->p_SetPosition2(m_ARROW_W, 0);
        page->p_Hide();
    }
    panel->m_pages = pages;
    return panel;
}

Ref<c_InstructionManual> c_InstructionManual::m_CreateSelectionMenu(t_GuiList* list) {
    m_InitManualList();
    // The box is made before the pages because its height decides where the lower row of entries
    // goes; it gets its parent once the panel exists.
    auto box = c_OpenOnStartBox::m_new(0, m_INDEX_PAGE_H - 1.5f * m_MARGIN, nullptr);
    std::vector<Ref<c_ZelGuiElement>> pages;
    Ref<c_PageWithEntries> page;
    for (size_t n = 0; n < m_ManualList.size(); ++n) {
        // A new page begins at each multiple of m_ENTRIES_PER_PAGE. If that is 4, n = 5 lands on
        // the second page, top right.
        if (n % m_ENTRIES_PER_PAGE == 0) {
            page = c_PageWithEntries::m_new(0, 0, m_PAGE_W, m_INDEX_PAGE_H, m_RECT, nullptr);
            page->p_Hide();
            pages.push_back(page);
        }
        Ref<c_ZelGuiShape> entry = page->p_AddEntry2(m_ManualList[n]);
        const float w = entry->m_size->p_x(), h = entry->m_size->p_y();
        const float right = m_PAGE_W - m_MARGIN - w;
        // The lower row leaves room for the box and for the previews.
        const float bottom = m_INDEX_PAGE_H - m_MARGIN - box->m_size->p_y() - m_MARGIN - m_PREVIEW_H - h;
        // There are four places, two rows of two. With more entries per page, the fifth and later
        // ones would all land on the lower right one.
        switch (n % m_ENTRIES_PER_PAGE) {
        case 0: entry->p_SetPosition2(m_MARGIN, m_MARGIN); break;
        case 1: entry->p_SetPosition2(right, m_MARGIN); break;
        case 2: entry->p_SetPosition2(m_MARGIN, bottom); break;
        default: entry->p_SetPosition2(right, bottom); break;
        }
    }
    // Without manuals the index is one empty page.
    if (pages.empty()) pages.push_back(c_PageWithEntries::m_new(0, 0, m_PAGE_W, m_INDEX_PAGE_H, m_RECT, nullptr));
    Ref<c_InstructionManual> panel = m_Create(pages, list);
    // The box hangs on the panel and not on a page, so it stays in place while the index turns
    // pages.
    box->p_SetParent(panel, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER2, 0);
    panel->m_guiList.push_back(box);
    panel->p_SetCurrentPage(0);
    panel->m_sizeToggle->p_Hide();
    // The index is built hidden; whoever opens it has to show it.
    panel->p_Hide();
    return panel;
}

// Gives null, with the reason logged, for a refused name, a missing page count or one above
// m_MAX_PAGES, so callers must test the result. The name is checked before it becomes part of a
// path.
Ref<c_InstructionManual> c_InstructionManual::m_CreateManual(const std::string& fileName, t_GuiList* list) {
    m_InitManualList();
    if (!m_IsManualName(fileName)) {
        bb_printlog_PrintError(
            true, "manual name '" + fileName + "' refused: only a-z, 0-9, '.', '_' and '-' make a manual's name");
        return nullptr;
    }
    const std::string name = manualName(fileName);
    const int32_t count = m_PageCountOf(fileName);
    if (count <= 0) {
        bb_printlog_PrintError(true, "manual '" + fileName + "' has no max page count in it");
        return nullptr;
    }
    // This has to come before the page loop, which makes one picture per count. At the capped
    // count of 2147483647, i <= count could never turn false.
    if (count > m_MAX_PAGES) {
        bb_printlog_PrintError(true, "manual '" + fileName + "' counts " + bb_text_FromInt(count) +
                                         " pages; a manual has at most " + bb_text_FromInt(m_MAX_PAGES));
        return nullptr;
    }

    std::vector<Ref<c_ZelGuiElement>> pages;
    auto title = c_PageWithEntries::m_new(0, 0, m_PAGE_W, m_TITLE_PAGE_H, m_RECT, nullptr);
    auto heading = c_ZelGuiLabel::m_new("HOW TO BUILD:", "devarorav_bold", 0, 0, nullptr);
    setGrey(*heading->m_color, kLight);
    title->p_AddTextLabel(heading);
    heading->p_SetPosition2(0, -kHeadingRaise);
    Ref<c_ZelGuiShape> entry = title->p_AddEntry2(fileName);
    // Replaces the parent that p_AddEntry2 set: the entry now hangs under the heading and not at
    // the page's corner, and its preview moves along with it.
    entry->p_SetParent(heading, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, static_cast<int32_t>(kEntryGap));
    entry->m_centered = true;
    entry->p_SetPosition2(0, entry->m_size->p_y() / 2);
    pages.push_back(title);

    for (int32_t i = 1; i <= count; ++i) {
        // "walker_3.gif" asks for walker_1.png, walker_2.png and walker_3.png. With the title page
        // that makes four pages, so the bar counts from (1/4) to (4/4).
        const std::string path = bb_data_JoinChecked(m_FOLDER, name + "_" + bb_text_FromInt(i) + ".png");
        auto picture = c_ZelGuiGraphic::m_new(path, 0, 0, 1, nullptr);
        // A page that cannot be shown (logged by the image cache) keeps the
        // size of a page and shows empty.
        if (picture->m_size->p_x() <= 0 || picture->m_size->p_y() <= 0) {
            // The arrows' height and the strip's place come from the page's size, so a size of 0
            // would fold the panel up and leave no arrow to click.
            picture->m_size->p_Set11(m_PAGE_W, m_TITLE_PAGE_H);
        }
        pages.push_back(picture);
    }

    Ref<c_InstructionManual> panel = m_Create(pages, list);
    // Must be set before p_SetCurrentPage, which builds the bar's text from it.
    panel->m_name = name;
    panel->p_SetCurrentPage(0);
    return panel;
}

Ref<c_ZelGuiElement> c_InstructionManual::p_CurrentPage() const {
    // The negative test comes first, since a negative index cast to size_t would become a huge
    // number.
    if (m_currentPage < 0 || static_cast<size_t>(m_currentPage) >= m_pages.size()) return nullptr;
    return m_pages[static_cast<size_t>(m_currentPage)];
}

// Shows one page and fits the rest of the panel to it. An index past either end is clamped, so
// with four pages a step from 3 to 4 stays on 3. Calling it with the current index is valid and
// p_MaximizePage relies on it to bring the page back.
void c_InstructionManual::p_SetCurrentPage(int32_t index) {
    if (m_pages.empty()) return;
    if (Ref<c_ZelGuiElement> old = p_CurrentPage()) old->p_Hide();
    const int32_t count = static_cast<int32_t>(m_pages.size());
    m_currentPage = std::clamp(index, 0, count - 1);
    if (m_label) {
        m_label->p_SetText2(bb_strings_Capitalize(m_name, false) + " (" + bb_text_FromInt(m_currentPage + 1) + "/" +
                                bb_text_FromInt(count) + ")",
                            -1);
        // The icon stands 30 left of the centred text, so it moves whenever the text's width does:
        // a label 100 wide puts it at -80.
        if (m_icon) m_icon->p_SetPosition2(-30 - m_label->m_size->p_x() / 2, 0);
    }
    const Ref<c_ZelGuiElement> page = m_pages[static_cast<size_t>(m_currentPage)];
    page->p_Show();
    const float h = page->m_size->p_y();
    // Both arrows are first made active at the new page's height; only then are those at the ends
    // dimmed. Otherwise an arrow dimmed on the first page would stay so on the second.
    for (const auto& arrow : {m_prevArrow, m_nextArrow}) {
        arrow->m_size->p_y2(h);
        arrow->m_button->m_enabled = true;
        setRgb(*arrow->m_color, kArrowRgb);
        if (arrow->m_icon) setGrey(*arrow->m_icon->m_color, kLight);
    }
    // A dimmed arrow and its icon take the page's colour, so it blends in but keeps its place and
    // the layout does not jump.
    auto dim = [](const Ref<c_ZelGuiShape>& arrow) {
        arrow->m_button->m_enabled = false;
        setRgb(*arrow->m_color, kPageRgb);
        if (arrow->m_icon) setRgb(*arrow->m_icon->m_color, kPageRgb);
    };
    if (m_currentPage == 0) dim(m_prevArrow);
    // Not an else: on a panel with a single page both arrows are dimmed.
    if (m_currentPage == count - 1) dim(m_nextArrow);
    // Pages differ in height, so the bottom bar moves to the foot of the new one.
    m_strip->p_SetPosition2(0, h);
}

// Open, the bars are dark with light text and icons; rolled up, the two greys change places and
// the toggle's arrow turns over. Label, icon and close button may be missing, while the strip and
// the toggle must exist.
void c_InstructionManual::p_ColourBars(bool minimised) {
    const float bar = minimised ? kLight : kDark, ink = minimised ? kDark : kLight;
    setGrey(*m_color, bar);
    setGrey(*m_strip->m_color, bar);
    setGrey(*m_sizeToggle->m_color, bar);
    if (m_label) setGrey(*m_label->m_color, ink);
    if (m_icon) setGrey(*m_icon->m_color, ink);
    if (m_closeButton && m_closeButton->m_icon) setGrey(*m_closeButton->m_icon->m_color, ink);
    if (m_sizeToggle->m_icon) {
        setGrey(*m_sizeToggle->m_icon->m_color, ink);
        m_sizeToggle->m_icon->p_SetRotation(minimised ? 180 : 0);
    }
}

void c_InstructionManual::p_MinimizePage() {
    m_prevArrow->p_Hide();
    m_nextArrow->p_Hide();
    p_ColourBars(true);
    // Half the lost width goes to the left edge, so the panel shrinks around its middle: from 600
    // to 200 wide it moves 200 right. p_MaximizePage takes the same amount off again, so the two
    // must alternate; a second roll-up in a row would shift the panel once more.
    m_position->p_x2(m_position->p_x() + (m_PANEL_W - m_MINIMISED_W) / 2);
    m_size->p_x2(m_MINIMISED_W);
    m_strip->m_size->p_x2(m_MINIMISED_W);
    m_strip->p_SetPosition2(0, 0);
    if (Ref<c_ZelGuiElement> page = p_CurrentPage()) page->p_Hide();
    m_minimisedBar->p_Show();
    m_minimised = true;
}

void c_InstructionManual::p_MaximizePage() {
    m_prevArrow->p_Show();
    m_nextArrow->p_Show();
    p_ColourBars(false);
    // The shift is relative to where the panel is now, so a drag made while it was rolled up is
    // kept.
    m_position->p_x2(m_position->p_x() - (m_PANEL_W - m_MINIMISED_W) / 2);
    m_size->p_x2(m_PANEL_W);
    m_strip->m_size->p_x2(m_PANEL_W);
    // Shows the page again and puts the strip, moved to 0 by the roll-up, back under it.
    p_SetCurrentPage(m_currentPage);
    m_minimisedBar->p_Hide();
    m_minimised = false;
}

void c_InstructionManual::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_DraggablePanel::p_Update2(canvas);
    // This is the page shown when the update began. After a turn below, the fit to the screen
    // still measures this one, and the new page is measured in the next update.
    const Ref<c_ZelGuiElement> page = p_CurrentPage();
    if (m_shown) {
        if (clicked(m_sizeToggle) || keyHit(kKeyEnter)) {
            if (m_minimised) p_MaximizePage();
            else p_MinimizePage();
        }
        // A rolled-up panel turns no pages: a new page would show under
        // its small bar.
        if (!m_minimised) {
            const bool overPage = hovered(page);
            const int32_t scroll = c_Cursor::m_main ? c_Cursor::m_GetScroll() : 0;
            // At most one page is turned per update, however far the wheel moved. Later tests win,
            // so left and right pressed together go forward.
            int32_t step = 0;
            if (keyHit(kKeyLeft) || clicked(m_prevArrow)) step = -1;
            if (overPage && scroll > 0) step = -1;
            if (keyHit(kKeyRight) || clicked(m_nextArrow)) step = 1;
            if (overPage && scroll < 0) step = 1;
            if (step != 0) p_SetCurrentPage(m_currentPage + step);
        }
        // Cleared in each update while the panel is shown, so a choice lasts for one update and
        // has to be read before the next. The page is asked for anew because it may have been
        // turned above; a picture page fails the cast and leaves "".
        m_selected = "";
        if (auto entries = std::dynamic_pointer_cast<c_PageWithEntries>(p_CurrentPage())) {
            m_selected = entries->p_ClickedTag();
        }
    }
    // The whole panel stays on the screen: a window too short for it lifts
    // it, so the page's foot (the index's "open on start" box) shows.
    if (page && !m_minimised) {
        const float screen = static_cast<float>(bb_app_DeviceHeight());
        const float bottom = p_GetDrawPos()->p_y() + m_size->p_y() + page->m_size->p_y() + m_STRIP_HEIGHT;
        // On a screen 720 high, a foot at 770 lifts the panel by 50, from y 100 to 50. From y 30
        // it stops at 0, so a panel taller than the window keeps its top bar in view.
        if (bottom > screen) m_position->p_y2(std::max(0.0f, m_position->p_y() - (bottom - screen)));
    }
    if (c_Cursor::m_main &&
        (hovered(p_CurrentPage()) || hovered(m_prevArrow) || hovered(m_nextArrow) || hovered(m_sizeToggle))) {
        c_Cursor::m_SetBusy();
    }
}

// ---------------------------------------------------------------- cheatsheet

Ref<c_ControlCheatsheet> c_ControlCheatsheet::m_Create(t_GuiList* list) {
    // Opens at the same place and width as the manuals, but has one fixed picture and therefore no
    // arrows, pages or size toggle.
    auto panel = bb_New<c_ControlCheatsheet>();
    panel->p_SetPosition2(c_InstructionManual::m_PANEL_X, c_InstructionManual::m_PANEL_Y);
    panel->m_size->p_Set11(c_InstructionManual::m_PANEL_W, c_InstructionManual::m_BAR_H);
    panel->m_kind = m_RECT;
    if (list) list->push_back(panel);
    panel->p_Init18("Controls", "icon_controls", kIconScale);
    panel->m_name = "Controls";
    const Ref<c_ZelGuiElement> self = panel;
    panel->m_picture = c_ZelGuiGraphic::m_new(m_PICTURE, 0, 0, 1, &panel->m_guiList);
    panel->m_picture->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    // The button makes the picture hoverable; without it p_Update2 could not mark the cursor as
    // busy over the sheet.
    panel->m_picture->p_AddButton(false, true);
    // The panel's bottom bar closes the sheet under the picture.
    panel->m_strip->p_SetPosition2(0, panel->m_picture->m_size->p_y());
    if (panel->m_strip->m_button) panel->m_strip->m_button->m_passive = true;
    return panel;
}

void c_ControlCheatsheet::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_DraggablePanel::p_Update2(canvas);
    if (c_Cursor::m_main && hovered(m_picture)) c_Cursor::m_SetBusy();
}
