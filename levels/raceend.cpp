/*
 * Builds the panel that closes a level and drives it from update to update. c_RaceEnd::m_new makes
 * the elements once, hidden and with the show timer paused. p_Activate2 rearms the timer, p_Update
 * ticks it and shows the panel when it fires, and p_Deactivate2 hides the panel and frees the rows
 * for another run. A result comes in through p_PlaceContestant as milliseconds, becomes clock text
 * and goes through the table to the first row whose m_placed is unset. Rows and table are shapes
 * parented to one another, so they are placed relative to the panel.
 */
#include "levels/raceend.h"

#include <cmath>

#include "core/printlog.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "shell/globals.h"

namespace {

const std::string kMessageFont = "devarorav_bold";
const std::string kTableFont = "devaroravPcs";

// Copies the values into the element's own colour instead of sharing the reference, so a later
// change to one element does not reach the shared GUI colour. A null source leaves the colour as
// it was.
void copyColor(c_ZelColor& to, const Ref<c_ZelColor>& from) {
    if (from) to.p_Set17(*from);
}

Ref<c_ZelGuiLabel> goldLabel(const std::string& text, const std::string& font, float x, float y, t_GuiList* list) {
    Ref<c_ZelGuiLabel> label = c_ZelGuiLabel::m_new(text, font, x, y, list);
    copyColor(*label->m_color, bb_globals_GUI_GOLD);
    return label;
}

// A button of the panel: a shape at (x, y) below the panel's centre with a
// gold label.
Ref<c_ZelGuiShape> panelButton(const Ref<c_ZelGuiShape>& panel, float x, const std::string& text, t_GuiList* list) {
    // The label is made without a list because p_AddTextLabel hands it to the button.
    Ref<c_ZelGuiShape> button = c_ZelGuiShape::m_new(x, 40, 160, 70, c_ZelGuiShape::m_RECT, list);
    button->p_SetParent(panel, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    button->m_centered = true;
    button->p_AddButton(true, false);
    // The shape itself is clear: only its label and its highlight show.
    button->m_color->m_alpha = 0.0f;
    Ref<c_ZelGuiLabel> label = goldLabel(text, kTableFont, 0, -3, nullptr);
    button->p_AddTextLabel(label);
    label->p_SetPosition2(0, -3);
    return button;
}

// Clock text of a time in milliseconds, held within what the clock shows.
std::string clockText(float timeMs) {
    // NaN, infinities and negative times show as 0. The upper bound stays below the int32_t limit
    // of 2147483647 even after float rounding, so the cast is defined; the limit itself would
    // round up to 2147483648 as a float and not fit.
    const float held = std::isfinite(timeMs) ? std::fmax(0.0f, std::fmin(timeMs, 2147483000.0f)) : 0.0f;
    return bb_strings_MillisecsToTimeString(static_cast<int32_t>(held));
}

}  // namespace

// ---------------------------------------------------------------- row

Ref<c_ContestantTimeRow> c_ContestantTimeRow::m_new(float x, float y, float width, float height, int32_t kind,
                                                    t_GuiList* list) {
    auto row = bb_New<c_ContestantTimeRow>();
    row->p_SetPosition2(x, y);
    row->m_size->p_Set11(width, height);
    row->m_kind = kind;
    if (list) list->push_back(row);
    // The bar is clear unless p_InitPlace makes the row the gold first place.
    row->m_color->m_alpha = 0.0f;
    // For the 47 high rows of the end screen this is trunc(23.5 - 18) = 5.
    const float y0 = std::trunc(height * 0.5f - 18.0f);
    row->m_placeLabel = goldLabel("", kTableFont, 50, y0, list);
    row->m_placeLabel->p_SetParent(row, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_NONE, 0);
    // Hangs on the place label, not on the row, so it follows the end of that text and takes its
    // height from it; that is why its y is 0 and not y0.
    row->m_nameLabel = goldLabel("", kTableFont, 26, 0, list);
    row->m_nameLabel->p_SetParent(row->m_placeLabel, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    row->m_timeLabel = goldLabel("", kTableFont, std::trunc(width - 42.0f), y0, list);
    row->m_timeLabel->p_SetParent(row, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_NONE, 0);
    // Has to come after the labels are made, as it writes their texts.
    row->p_Reset();
    return row;
}

// An index outside the place names leaves the row as it is. The colours are set here once and
// p_Reset does not touch them, so the first row stays gold from run to run.
void c_ContestantTimeRow::p_InitPlace(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_TEXT_PLACES.size())) return;
    m_placeLabel->p_SetText2(m_TEXT_PLACES[static_cast<size_t>(index)], -1);
    if (index != 0) return;
    copyColor(*m_color, bb_globals_GUI_GOLD);
    for (const Ref<c_ZelGuiLabel>& label : {m_placeLabel, m_nameLabel, m_timeLabel})
        copyColor(*label->m_color, bb_globals_GUI_BLACK);
}

// Overwrites whatever the row holds; the table checks m_placed before it calls this.
void c_ContestantTimeRow::p_PlaceContestant2(const std::string& name, const std::string& time) {
    m_nameLabel->p_SetText2(name, -1);
    m_timeLabel->p_SetText2(time, -1);
    m_placed = true;
}

void c_ContestantTimeRow::p_Reset() {
    m_nameLabel->p_SetText2(m_FREE, -1);
    m_timeLabel->p_SetText2(m_FREE, -1);
    m_placed = false;
}

// ---------------------------------------------------------------- table

Ref<c_ContestantTimeTable> c_ContestantTimeTable::m_new(float x, float y, float width, float height, int32_t kind,
                                                        t_GuiList* list) {
    auto table = bb_New<c_ContestantTimeTable>();
    table->p_SetPosition2(x, y);
    table->m_size->p_Set11(width, height);
    table->m_kind = kind;
    if (list) list->push_back(table);
    copyColor(*table->m_color, bb_globals_GUI_SMOKE);
    // Rows are added in place order, and placing searches from the front, so the first contestant
    // reported lands on "1st".
    for (int32_t i = 0; i < m_ROWS; ++i) table->p_AddRow(i, list);
    return table;
}

void c_ContestantTimeTable::p_AddRow(int32_t index, t_GuiList* list) {
    // The quarter goes with m_ROWS = 4 and must change with it. A height of 190 gives 47.5, so the
    // rows start at 0, 47, 95 and 142 and are 47 high.
    const float h = m_size->p_y() * 0.25f;
    Ref<c_ContestantTimeRow> row = c_ContestantTimeRow::m_new(0, std::trunc(static_cast<float>(index) * h), 430,
                                                              std::trunc(h), c_ZelGuiShape::m_RECT, list);
    row->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    row->p_InitPlace(index);
    m_rows.push_back(row);
}

// Times are not compared: the order of the calls alone decides the place.
bool c_ContestantTimeTable::p_PlaceContestant2(const std::string& name, const std::string& time) {
    for (const Ref<c_ContestantTimeRow>& row : m_rows) {
        if (row->m_placed) continue;
        row->p_PlaceContestant2(name, time);
        return true;
    }
    return false;
}

void c_ContestantTimeTable::p_Reset() {
    for (const Ref<c_ContestantTimeRow>& row : m_rows) row->p_Reset();
}

// ---------------------------------------------------------------- end screen

Ref<c_RaceEnd> c_RaceEnd::m_new(t_GuiList* list) {
    auto end = bb_New<c_RaceEnd>();
    const float width = static_cast<float>(bb_app_DeviceWidth()) - m_TABLE_WIDTH;
    end->m_panel = c_ZelGuiShape::m_new(0, -m_HEIGHT, width, m_HEIGHT, c_ZelGuiShape::m_RECT, list);
    end->m_panel->p_SetSnap(bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_SCREEN, 0);
    // Panel and table span the screen's width, also after a resize.
    end->m_panel->m_widthFromScreen = true;
    copyColor(*end->m_panel->m_color, bb_globals_GUI_SMOKE);
    end->m_panel->p_Hide();
    // Centred at -80 and 80 and 160 wide, the two buttons meet at the panel's middle without
    // overlapping.
    end->m_backButton = panelButton(end->m_panel, -80, m_BACK_TEXT, list);
    end->m_replayButton = panelButton(end->m_panel, 80, m_REPLAY_TEXT, list);
    end->m_messageLabel = goldLabel("", kMessageFont, 0, -32, list);
    end->m_messageLabel->p_SetParent(end->m_panel, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    end->m_messageLabel->m_centered = true;
    end->p_SetMessage(m_DEFAULT_MESSAGE);
    end->m_timeTable = c_ContestantTimeTable::m_new(0, 0, m_TABLE_WIDTH, m_HEIGHT, c_ZelGuiShape::m_RECT, list);
    end->m_timeTable->p_SetParent(end->m_panel, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    // Needs both the panel and the table, so it comes after they are made.
    end->p_ShowTable(false);
    end->m_showTimer = c_Timer::m_Create2(m_SHOW_MS, false);
    end->m_showTimer->m_paused = true;
    return end;
}

void c_RaceEnd::p_Activate2(const std::string& message) {
    // The full wait is restored and the fired mark cleared, so a timer that already ran out in an
    // earlier completion can fire again.
    m_showTimer->m_remaining = m_showTimer->m_duration;
    m_showTimer->m_fired = m_showTimer->m_duration <= 0;
    m_showTimer->m_paused = false;
    p_SetMessage(message);
}

void c_RaceEnd::p_Deactivate2() {
    m_panel->p_Hide();
    m_showTimer->m_paused = true;
    m_timeTable->p_Reset();
    p_ShowTable(false);
}

void c_RaceEnd::p_ShowTable(bool shown) {
    // The panel spans the screen's width with the table at its right end,
    // or alone.
    m_panel->m_sizeOffset->p_x2(shown ? -m_TABLE_WIDTH : 0.0f);
    if (shown) m_timeTable->p_Show();
    else m_timeTable->p_Hide();
}

// The timer covers the wait before the panel appears, the panel's flag the time after it.
bool c_RaceEnd::p_Active() const { return !m_showTimer->m_paused || m_panel->m_shown; }

void c_RaceEnd::p_SetMessage(const std::string& message) {
    if (message.empty()) return;
    m_messageLabel->p_SetText2("- " + message + " -", -1);
}

void c_RaceEnd::p_PlaceContestant(const std::string& name, float timeMs) {
    const std::string text = clockText(timeMs);
    // The result is not needed: a fifth contestant finds no free row and is just logged.
    m_timeTable->p_PlaceContestant2(name, text);
    p_ShowTable(true);
    bb_printlog_PrintLog("Contestant '" + name + "' finished in with time " + text);
}

int32_t c_RaceEnd::p_Update() {
    int32_t clicked = m_CLICKED_NONE;
    // Clicks are read before the tick below, so the update in which the panel first appears does
    // not yet report one. Back wins if both buttons were clicked.
    if (m_panel->p_IsEnabled()) {
        if (m_backButton->m_button && m_backButton->m_button->m_clicked) clicked = m_CLICKED_BACK;
        else if (m_replayButton->m_button && m_replayButton->m_button->m_clicked) clicked = m_CLICKED_REPLAY;
    }
    if (m_showTimer->p_Tick(-1)) m_panel->m_shown = true;
    return clicked;
}
