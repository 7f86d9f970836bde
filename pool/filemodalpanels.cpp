/*
 * Builds the file dialog's selector and results panels and keeps them current on each update. The
 * selector's update first lets its elements take input, then settles the DISC or ONLINE side, and
 * only then derives the title, the enter rules, the named row, the filter and the delete, server
 * and refresh buttons from it. The name box drives the rest: typed text filters the list, and
 * releasing a row writes that row's full name back into the box. Input flags live on the elements'
 * buttons, so code that hides an element or has answered a click must clear them. The results
 * panel has no such logic and only rewrites four labels for the view it is given.
 */
#include "pool/filemodalpanels.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "pool/creatureserver.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

// The element's centre at the device centre plus its position.
void atScreenCentre(c_ZelGuiElement& e, float x, float y) {
    e.p_SetPosition2(x, y);
    e.m_centered = true;
    e.m_margin = 0;
    e.m_snapRatio->p_Set11(0.5f, 0.5f);
    e.m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
}

Ref<c_ZelColor> colour(const Ref<c_ZelColor>& from) { return c_ZelColor::m_new3(*from); }

// Drops input already noted on an element that is about to be hidden, so a press from before
// cannot be read afterwards. A null element or one without a button is accepted.
void clearButton(const Ref<c_ZelGuiElement>& e) {
    if (!e || !e->m_button) return;
    e->m_button->m_pressed = e->m_button->m_released = e->m_button->m_clicked = false;
    e->m_button->m_held = e->m_button->m_hover = false;
}

Ref<c_ZelGuiSwitch> makeToggle(float x, const char* a, const char* b, const Ref<c_ZelColor>& on, t_GuiList& list) {
    auto toggle = c_ZelGuiSwitch::m_new(0, 0, c_FileModalSelector::m_TOGGLE_W, c_FileModalSelector::m_TOGGLE_H, a, b,
                                        "devarorav_small", &list);
    atScreenCentre(*toggle, x, c_FileModalSelector::m_TOGGLE_Y);
    toggle->m_fillColors[1] = colour(on);
    return toggle;
}

// Read anew on each call, so a changed pool setting shows at the selector's next update.
std::string poolSetting() { return c_Options::m_CheckString(c_Options::m_POOL); }

}  // namespace

// ---------------------------------------------------------------- selector

Ref<c_FileModalSelector> c_FileModalSelector::m_new() {
    auto panel = bb_New<c_FileModalSelector>();
    panel->p_CreateEggPanelGraphic();
    // The captions stand in state order: 0 is SAVE or DISC and 1 is LOAD or ONLINE, the numbers
    // that p_FileOnline and the mode arguments rely on.
    panel->m_modeToggle = makeToggle(-m_TOGGLE_X, "SAVE", "LOAD", bb_globals_GUI_CRIMSON, panel->m_guiList);
    panel->m_onlineToggle = makeToggle(m_TOGGLE_X, "DISC", "ONLINE", bb_globals_GUI_SAPPHIRE, panel->m_guiList);

    panel->m_serverButton = c_ZelGuiShape::m_new(0, 4, m_TOGGLE_W, 26, c_ZelGuiShape::m_RECT, &panel->m_guiList);
    panel->m_serverButton->p_SetParent(panel->m_onlineToggle, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, 0);
    panel->m_serverButton->m_centered = true;
    panel->m_serverButton->m_color->p_Set15(0.090f, 0.247f, 0.090f);
    panel->m_serverButton->p_AddButton(true, false);
    auto serverCaption = c_ZelGuiLabel::m_new(m_PUBLIC_SERVER, "devarorav_small", 0, 0, nullptr);
    panel->m_serverButton->p_AddTextLabel(serverCaption);
    serverCaption->m_color->p_Set15(0.792f, 0.792f, 0.792f);

    panel->m_refreshButton = c_ZelGuiShape::m_new(9, -6, 28, 28, c_ZelGuiShape::m_RECT, &panel->m_guiList);
    panel->m_refreshButton->p_SetParent(panel->m_onlineToggle, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER, 0);
    panel->m_refreshButton->m_centered = true;
    // The box is fully transparent, so that only the icon is seen; the box still carries the
    // button.
    panel->m_refreshButton->m_color->m_alpha = 0;
    panel->m_refreshButton->p_AddButton(true, false);
    panel->m_refreshButton->p_AddGraphicIcon(c_ZelGuiGraphic::m_new(m_REFRESH_ICON, 0, 0, 1, nullptr));
    panel->m_refreshButton->m_shown = false;

    panel->m_titleLabel = c_ZelGuiLabel::m_new("", "devaroravPcs", 0, 0, &panel->m_guiList);
    atScreenCentre(*panel->m_titleLabel, 0, -65);
    // Light on the panel's dark body.
    panel->m_titleLabel->m_color->p_Set15(0.792f, 0.792f, 0.792f);

    panel->m_list = c_ZelGuiTextColumn::m_new(0, 0, m_LIST_W, m_LIST_H, m_LIST_COLUMNS, &panel->m_guiList);
    atScreenCentre(*panel->m_list, 0, m_LIST_Y);
    if (panel->m_list->m_button) {
        const c_ZelColor& c = *bb_globals_GUI_LIME;
        panel->m_list->m_button->m_highlightColor->p_Set15(c.p_r(), c.p_g(), c.p_b());
    }

    panel->p_CreateTextbox(m_NAME_CHARS);
    panel->p_CreateEnterCancelButtons("Enter", "Cancel");
    panel->p_CreateDeleteButton();
    // Stays hidden until p_UpdateGui finds its conditions met, m_deleteOffered among them, which
    // starts out false.
    panel->m_deleteButton->m_shown = false;
    return panel;
}

std::string c_FileModalSelector::m_Caption(const std::string& name) {
    // Characters (UTF-8 code points), so the cut never splits one.
    if (static_cast<size_t>(bb_text_Length(name)) < m_CAPTION_CHARS) return name;
    // Walks back from the end of the bytes until 19 characters are kept. The 20 letters
    // "abcdefghijklmnopqrst" thus become "...bcdefghijklmnopqrst".
    size_t start = name.size();
    for (size_t kept = 0; start > 0 && kept < m_CAPTION_TAIL;) {
        --start;
        // UTF-8 continuation bytes have the top bits 10 and are passed without counting, so the
        // walk stops on a character's first byte. For "é" (C3 A9), A9 is skipped and C3 counts as
        // the one character.
        if ((static_cast<unsigned char>(name[start]) & 0xC0) != 0x80) ++kept;
    }
    return "..." + name.substr(start);
}

bool c_FileModalSelector::m_IsPublicPool(const std::string& pool) {
    return pool.empty() || pool == c_Options::m_DEFAULT_POOL;
}

// A forced load leaves no way to cancel: enter moves to the middle and the close button goes. The
// delete button follows at the next p_UpdateGui, because it requires a shown close button.
void c_FileModalSelector::p_SetForcedLoad(bool forced) {
    if (m_enterButton) m_enterButton->p_SetPosition2(forced ? 0 : -m_PAIR_X, m_BUTTON_Y);
    if (!m_closeButton) return;
    m_closeButton->m_shown = !forced;
    if (forced) clearButton(m_closeButton);
}

void c_FileModalSelector::p_SetOnlineEnabled(bool on) {
    m_onlineToggle->m_shown = on;
    if (on) return;
    clearButton(m_onlineToggle);
    // A hidden toggle must not stay on ONLINE, or p_FileOnline would go on answering true with no
    // way to switch back.
    m_onlineToggle->m_state = 0;
}

// The lock lasts through the element update of the next p_UpdateGui, which then lifts it; a caller
// that wants it to hold sets it again before every update. Modes other than 0 and 1 are ignored.
void c_FileModalSelector::p_SetLockToMode(int32_t mode) {
    if (mode != 0 && mode != 1) return;
    m_modeToggle->m_state = mode;
    m_modeToggle->m_locked = true;
}

bool c_FileModalSelector::p_FileOnline() const { return m_onlineToggle->m_state == 1; }
bool c_FileModalSelector::p_FileLocally() const { return m_onlineToggle->m_state == 0; }

bool c_FileModalSelector::p_FilesAvailableOnline() const {
    // Without a name-list fetcher there is no pool to offer.
    return m_onlineToggle->m_shown && c_CreatureEntryHelper::m_main && !c_CreatureEntryHelper::m_IsFetchFailure();
}

void c_FileModalSelector::p_Reset() {
    if (m_textBox) m_textBox->p_SetText3("", true);
    m_namedRowPressed = false;
}

void c_FileModalSelector::p_SetNewEntryList(const std::vector<std::string>& names) {
    m_list->p_ClearEntries();
    for (const std::string& name : names) {
        Ref<c_ZelGuiLabel> row = m_list->p_AddEntry(m_Caption(name), name);
        if (row->m_button) {
            const c_ZelColor& c = *bb_globals_GUI_SAPPHIRE;
            row->m_button->m_highlightColor->p_Set15(c.p_r(), c.p_g(), c.p_b());
        }
    }
    // The filter in force survives a new listing. It is applied before the pages are recalculated
    // and their count is read.
    p_ShowFilteredRows();
    m_list->p_RecalculatePagePosition();
    const int32_t pages = m_list->m_pageCount;
    // Opens the list on a random page: a draw of 0.6 with 4 pages gives 2.4, so page 2. The clamp
    // below yields page 0 when there are no pages.
    const int32_t page = static_cast<int32_t>(std::floor(bb_random_Rnd() * static_cast<float>(pages)));
    m_list->m_page = std::clamp(page, 0, std::max(0, pages - 1));
}

Ref<c_ZelGuiLabel> c_FileModalSelector::p_ShownRow(const std::string& name) const {
    for (const auto& row : m_list->m_shownEntries)
        if (row->m_tag == name) return row;
    return nullptr;
}

// The comparison is exact, case included, while the filter ignores the case of the rows: typing
// "fox" can keep "Fox" in view although this returns null.
Ref<c_ZelGuiLabel> c_FileModalSelector::p_ListedRow(const std::string& name) const {
    for (const auto& row : m_list->m_entries)
        if (row->m_tag == name) return row;
    return nullptr;
}

// The order matters: the column takes the new filter first, then its choice of rows is replaced by
// the one made from full names.
void c_FileModalSelector::p_SetNameFilter(const std::string& text) {
    m_list->p_SetFilter(text);
    p_ShowFilteredRows();
}

void c_FileModalSelector::p_ShowFilteredRows() {
    // The list on its own matches the captions, and the caption of a long
    // name is "..." and its end: the typed start of that name would find
    // nothing. The rows are matched by the names they carry.
    const std::string& filter = m_list->m_filter;
    // Rebuilt from all entries in listing order. Only the row's name is lowered for the
    // comparison, so the filter has to be in lower case already. "dra" keeps "Dragon" but not
    // "Hydra", since the match must start at position 0.
    m_list->m_shownEntries.clear();
    for (const auto& row : m_list->m_entries)
        if (filter.empty() || bb_text_ToLower(row->m_tag).rfind(filter, 0) == 0) m_list->m_shownEntries.push_back(row);
}

void c_FileModalSelector::p_ClearButtons() {
    m_namedRowPressed = false;
    for (const auto& e : m_guiList)
        if (e->m_button) e->m_button->p_Clear();
    // Goes through all entries and not just the shown ones, so a row that the filter has hidden
    // does not come back with an old click.
    for (const auto& row : m_list->m_entries)
        if (row->m_button) row->m_button->p_Clear();
}

void c_FileModalSelector::p_FollowTypedName(int32_t mode) {
    if (m_textBox && m_textBox->p_TakeTyped()) p_SetNameFilter(m_textBox->m_text);
    p_UpdateEnter(mode);
}

void c_FileModalSelector::p_UpdateEnter(int32_t mode) {
    const bool online = p_FileOnline();

    const std::string title = std::string(mode == 0 ? "SAVE to " : "LOAD from ") + (online ? "SERVER" : "DISC");
    m_titleLabel->p_SetText2(title, -1);
    std::string enterCaption = title;
    const float fill = mode == 0 ? 1.0f : 0.9f;
    m_list->m_color->p_Set15(fill, fill, fill);

    const std::string name = m_textBox->m_text;
    // Starts from a pressable button each time; the rules below only have to take that away.
    p_ActivateEnterButton();
    if (name.empty()) p_InactivateEnterButton();
    // Asks the whole listing, not the filtered rows, so the answer does not depend on what the
    // list shows at the moment.
    const bool listed = p_ListedRow(name) != nullptr;
    if (!listed && mode == 1) p_InactivateEnterButton();
    if (listed && mode == 0 && online) {
        enterCaption = m_NOT_AVAILABLE;
        p_InactivateEnterButton();
    } else if (listed && mode == 0) {
        enterCaption = m_OVERWRITE;
        m_enterButton->m_color->p_Set17(*bb_globals_GUI_CRIMSON);
    }
    if (m_enterButton->m_label) m_enterButton->m_label->p_SetText2(enterCaption, -1);
}

void c_FileModalSelector::p_UpdateGui(int32_t mode, const Ref<c_ZelCanvas>& canvas) {
    // Taken before the elements update, since that update may flip the toggle.
    const int32_t sideBefore = m_onlineToggle->m_state;
    const std::string pool = poolSetting();
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);

    const bool togglePressed = m_onlineToggle->m_button && m_onlineToggle->m_button->m_pressed;
    if (m_onlineToggle->m_state != sideBefore || togglePressed) p_ShowFilteredRows();

    // Locks count for one update only. They are lifted here, after the elements have used them,
    // and the online one is set again below if there is no pool to offer.
    m_modeToggle->m_locked = false;
    m_onlineToggle->m_locked = false;
    if (!m_onlineToggle->m_shown || !p_FilesAvailableOnline()) {
        m_onlineToggle->m_state = 0;
        m_onlineToggle->m_locked = true;
    }
    // Must follow the forced return to DISC above, or the title and enter rules would describe a
    // side that is no longer chosen.
    p_UpdateEnter(mode);
    const bool online = p_FileOnline();

    // Looked up before the loop below can change the name. With "Ant" in the box, a click on "Bee"
    // only names it; a later press on "Bee" sets the flag.
    const Ref<c_ZelGuiLabel> named = p_ShownRow(m_textBox->m_text);
    m_namedRowPressed = named && named->m_shown && named->m_button && named->m_button->m_pressed;
    for (const auto& row : m_list->m_shownEntries) {
        if (row->m_shown && row->m_button && row->m_button->m_released) m_textBox->p_SetText3(row->m_tag, true);
    }
    // Kept out of the loop above because filtering clears and refills the very vector that loop
    // walks. An empty box brings back all rows on every update.
    if (m_textBox->m_changed || m_textBox->m_text.empty()) p_SetNameFilter(m_textBox->m_text);

    // On DISC the pool does not matter; ONLINE, deleting is offered only for a pool other than the
    // public one.
    m_deleteButton->m_shown =
        m_deleteOffered && !m_textBox->m_text.empty() && m_closeButton->m_shown && !(online && m_IsPublicPool(pool));

    if (m_serverButton->m_label) {
        const std::string caption = m_IsPublicPool(pool) ? m_PUBLIC_SERVER : "Server: " + bb_text_ToUpper(pool);
        // This runs on every update, so only a change of caption is logged.
        if (caption != m_serverButton->m_label->m_text)
            bb_printlog_PrintLog("the server button reads '" + caption + "'");
        m_serverButton->m_label->p_SetText2(caption, -1);
    }

    const bool failed = c_CreatureEntryHelper::m_IsFetchFailure();
    const bool waiting = c_CreatureEntryHelper::m_IsFetchWaiting();
    if (failed) {
        // Shown whatever the side: a failed fetch has just forced the toggle to DISC, and a test
        // for ONLINE would hide the means to try again.
        m_refreshButton->m_shown = true;
        m_refreshButton->m_button->m_enabled = true;
    } else {
        m_refreshButton->m_shown = online;
        m_refreshButton->m_button->m_enabled = !waiting;
        if (waiting) m_refreshAngle += m_REFRESH_TURN;
    }
    if (m_refreshButton->m_shown && !waiting) {
        // Once the fetch is over the icon eases back upright, losing a fifth of its angle per
        // update: -100, -80, -64 and so on, until the tiny remainder is set to 0.
        m_refreshAngle *= 0.8f;
        if (std::fabs(m_refreshAngle) < 0.0001f) m_refreshAngle = 0;
    }
    if (m_refreshButton->m_icon) m_refreshButton->m_icon->p_SetRotation(m_refreshAngle);
}

// ---------------------------------------------------------------- results

Ref<c_FileModalResults> c_FileModalResults::m_new() {
    auto panel = bb_New<c_FileModalResults>();
    panel->p_CreateEggPanelGraphic();
    // Listed from top to bottom; p_UpdateGui2 addresses the labels by this order, 0 to 3.
    for (float y : {-30.0f, 20.0f, 60.0f, 130.0f}) {
        auto line = c_ZelGuiLabel::m_new("", "devarorav_bold", 0, 0, &panel->m_guiList);
        atScreenCentre(*line, 0, y);
        line->m_color->p_Set17(*bb_globals_GUI_WHITE);
        panel->m_lines.push_back(line);
    }
    return panel;
}

void c_FileModalResults::p_Reset() { m_lines[0]->p_SetText2("", -1); }

void c_FileModalResults::p_UpdateGui2(int32_t view, const std::string& name, bool, const Ref<c_ZelCanvas>& canvas) {
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
    auto set = [&](size_t i, const std::string& text) { m_lines[i]->p_SetText2(text, -1); };
    if (view == m_VIEW_SAVED) {
        set(0, m_SavedLine(name));
        set(3, m_CONTINUE);
    } else if (view == m_VIEW_FAILED) {
        set(0, m_FailedLine(name));
        set(1, "Request failed or");
        set(2, "name was unavailable.");
        set(3, m_CONTINUE);
    } else if (view == m_VIEW_WAITING) {
        set(0, c_Rotator::m_flash ? ">_-" : "-_<");
        set(1, "");
        set(2, "");
        set(3, "");
    }
}
