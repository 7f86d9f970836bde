/*
 * Builds the two floating property panels and keeps them in step with the brain model. On an
 * update the base panel runs first, then a field whose m_changed flag is set is written to the
 * model, and after that the model's value is written back to the field, so an edit must be stored
 * before the display step or it would be overwritten. The cell panel then reads the same flags a
 * second time to recompute what depends on the edited values. The channel panel works on one
 * selected channel and rebuilds its rule sentences on selection, not on update. Rule labels live
 * outside the panel's element list, so the channel panel updates and draws them itself.
 */
#include "editors/propertypanels.h"

#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/app.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/trigger.h"
#include "shell/globals.h"

namespace {

const std::string kFont = "devarorav_small";
const std::string kBoldFont = "devarorav_bold";
const std::string kIcon = "icon_edit";
constexpr float kIconScale = 0.5f;
// The upper limits used for fields here (999, 100 and 50) fit in three characters; a limit of 1000
// or more would need this raised.
constexpr int32_t kFieldChars = 3;
constexpr float kFieldLabelGap = 8;
constexpr float kFieldLabelRise = 10;
constexpr int32_t kAlignCentre = 2;
constexpr int32_t kAlignRight = 3;
// The palette entry is a three-component vector without alpha, so the colour is made fully opaque
// here.
void setColor(c_ZelColor& to, const c_Vector3& rgb) { to.p_Set15(rgb.p_x(), rgb.p_y(), rgb.p_z(), 1); }

// With a null list the caller has to place the label itself: the cell panel puts such labels into
// table cells, and c_Rule keeps them as members.
Ref<c_ZelGuiLabel> makeLabel(const std::string& text, const std::string& font, t_GuiList* list) {
    return c_ZelGuiLabel::m_new(text, font, 0, 0, list);
}

// A numeric field of at most three characters in the panel's blue, limited
// to low..high.
Ref<c_ZelGuiField> makeField(float x, float y, float w, float h, int32_t low, int32_t high, const std::string& units,
                             t_GuiList* list) {
    Ref<c_ZelGuiField> f = c_ZelGuiField::m_new(x, y, w, h, kFont, kFieldChars, true, list);
    // The range travels as a vector: x is the lowest value accepted, y the highest.
    f->m_range = c_Vector2::m_new2(static_cast<float>(low), static_cast<float>(high));
    f->p_SetUnits(units);
    f->m_color->p_Set17(*bb_globals_GUI_DARKBLUE);
    return f;
}

// The field's caption left of it, ending 8 px before it, at its middle less 10 px.
Ref<c_ZelGuiLabel> labelField(const Ref<c_ZelGuiField>& field, const std::string& text, t_GuiList* list) {
    Ref<c_ZelGuiLabel> label = makeLabel(text, kFont, list);
    setColor(*label->m_color, *bb_globals_GUI_GREY_LIGHT);
    // Parented to the field, so the caption follows when the field is moved later, as the open
    // speed field is in the channel panel's p_Build.
    label->p_SetParent(field, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_CENTER, 0);
    label->p_SetPosition2(-kFieldLabelGap, -kFieldLabelRise);
    return label;
}

// A field without a text box counts as not focused.
bool focused(const c_ZelGuiField& f) { return f.m_textBox && f.m_textBox->m_focused; }

// The model's value shown in the field, unless the player is typing into it.
void showValue(c_ZelGuiField& f, const std::string& text) {
    // Without the focus test the model's value would replace half-typed text on the next update.
    if (!focused(f)) f.p_SetValue3(text, false);
}

// "-" for a missing model value: the range would turn it into a number.
void showNothing(c_ZelGuiField& f) {
    if (focused(f)) return;
    // Value and previous value get the same dash and are set directly, so no range is applied and
    // the two do not differ afterwards.
    f.m_value = c_CellPropertyPanel::m_NO_VALUE;
    f.m_previousValue = c_CellPropertyPanel::m_NO_VALUE;
    f.m_textBox->p_SetText3(c_CellPropertyPanel::m_NO_VALUE, true);
}

// Truncates toward zero rather than rounding: 62.9 gives "62" and -77.9 gives "-77".
std::string wholeText(float v) { return bb_text_FromInt(static_cast<int64_t>(std::trunc(v))); }

}  // namespace

// ================================================================ cell panel

Ref<c_CellPropertyPanel> c_CellPropertyPanel::m_Create(t_GuiList* list) {
    return m_new(0, 0, m_WIDTH, m_BAR_HEIGHT, m_RECT, list);
}

// Size is set before p_Build because p_Build subtracts the bar height when it places the panel.
// The y passed in does not last: p_Build replaces it. The panel joins the list only once it is
// built.
Ref<c_CellPropertyPanel> c_CellPropertyPanel::m_new(float x, float y, float width, float height, int32_t kind,
                                                    t_GuiList* list) {
    auto panel = bb_New<c_CellPropertyPanel>();
    panel->p_SetPosition2(x, y);
    panel->m_size->p_Set11(width, height);
    panel->m_kind = kind;
    panel->p_Build();
    if (list) list->push_back(panel);
    return panel;
}

void c_CellPropertyPanel::p_Build() {
    p_Init18(m_TITLE, kIcon, kIconScale);
    p_CreatePlainPage(m_PAGE_HEIGHT);
    // Stacks bar and page on top of the detail panel. With a device height of 768, a page of 180
    // and a bar of 24, y is 768 - 190 - 180 - 24 = 374, so the page ends at 578, where the 190 px
    // detail panel begins.
    m_position->p_y2(static_cast<float>(bb_app__devHeight) - m_DETAIL_HEIGHT - m_page->m_size->p_y() - m_size->p_y());

    const float pageWidth = m_page->m_size->p_x();
    // Four columns (ion name, outside, inside, reversal) and three rows: a header and one row for
    // each of the two ions. Another ion would need another row here.
    m_table = c_ZelGuiTable::m_new(8, 15, pageWidth - 16, 100, 4, 3, &m_guiList);
    m_table->p_SetParent(m_page, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    m_table->m_color->m_alpha = 0;

    auto cellLabel = [&](int32_t column, int32_t row, const std::string& text) {
        Ref<c_ZelGuiLabel> label = makeLabel(text, kFont, nullptr);
        m_table->p_GetCell(column, row)->p_AddTextLabel(label);
        return label;
    };
    const char* headers[] = {"External", "Internal", "Reversal"};
    // Column 0 holds the ion names and has no header, hence the shift by one into the headers
    // array.
    for (int32_t c = 1; c <= 3; ++c) setColor(*cellLabel(c, 0, headers[c - 1])->m_color, *bb_globals_GUI_GREY_LIGHT);
    // Row 0 is the header, so an ion's row is its index plus one; p_ConcentrationField and
    // p_ReversalLabel rely on the same shift.
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        cellLabel(0, ion + 1, c_Ion::m_GetName(ion))->m_color->p_Set17(*bb_globals_GUI_SKYBLUE);
        cellLabel(m_COLUMN_REVERSAL, ion + 1, m_NO_REVERSAL)->m_color->p_Set17(*bb_globals_GUI_WHITE);
        for (int32_t column : {m_COLUMN_OUTSIDE, m_COLUMN_INSIDE}) {
            const Ref<c_Vector2>& cell = m_table->m_cellSize;
            // The field takes the cell's own size and so fills it. The lower limit of 1 rules out
            // zero and negative concentrations.
            m_table->p_SetCell(column, ion + 1,
                               makeField(0, 0, cell->p_x(), cell->p_y(), 1, m_MAX_CONCENTRATION, "mM", nullptr));
        }
    }

    // x counts from the table's right edge, so -108 with a width of 100 leaves the field ending 8
    // px inside it.
    m_capacitanceField = makeField(-108, 20, 100, 30, 1, m_MAX_CAPACITANCE, "uF", &m_guiList);
    m_capacitanceField->p_SetParent(m_table, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_AFTER2, 0);
    labelField(m_capacitanceField, "Membrane Capacitance:", &m_guiList);
}

Ref<c_ZelGuiField> c_CellPropertyPanel::p_ConcentrationField(int32_t column, int32_t ion) const {
    // The cast yields null for a cell that is not a field. p_Update2 dereferences the result
    // unchecked, which holds because p_Build puts fields into the outside and inside columns for
    // each ion; ask only for those two columns.
    return std::dynamic_pointer_cast<c_ZelGuiField>(m_table->p_GetCell(column, ion + 1));
}

Ref<c_ZelGuiLabel> c_CellPropertyPanel::p_ReversalLabel(int32_t ion) const {
    Ref<c_ZelGuiShape> cell = m_table->p_GetCell(m_COLUMN_REVERSAL, ion + 1);
    return cell ? cell->m_label : nullptr;
}

// The earlier brain is also kept when the piece has no cell or its cell has no brain. The outside
// concentrations then stay visible and editable while the inside ones show a dash.
void c_CellPropertyPanel::p_SelectBiobit2(const Ref<c_Biobit>& biobit) {
    m_biobit = biobit;
    if (biobit && biobit->m_cell && biobit->m_cell->m_brain) m_brain = bb_Self(biobit->m_cell->m_brain);
}

// Runs in two passes: the first stores edits and refreshes the fields, the second recomputes
// derived values from the same m_changed flags. Recomputing only after the first pass means that
// several edits arriving in one update are all in the model before any voltage is calculated.
void c_CellPropertyPanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_DraggablePanel::p_Update2(canvas);
    c_Cell* cell = m_biobit ? m_biobit->m_cell.get() : nullptr;

    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        // Outside concentrations belong to the brain, so this edit affects its other cells too,
        // unlike the inside ones below.
        c_ZelGuiField& outside = *p_ConcentrationField(m_COLUMN_OUTSIDE, ion);
        if (m_brain && m_brain->m_outsideIons) {
            if (outside.m_changed)
                m_brain->m_outsideIons->p_Set38(ion, static_cast<float>(bb_text_ToInt(outside.m_value)));
            showValue(outside, wholeText(m_brain->m_outsideIons->p_Get2(ion)));
        } else {
            showNothing(outside);
        }
    }
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        c_ZelGuiField& inside = *p_ConcentrationField(m_COLUMN_INSIDE, ion);
        if (cell && cell->m_insideIons) {
            // Store first, then show: a committed "140" becomes 140.0 in the cell and is read back
            // as "140".
            if (inside.m_changed) cell->m_insideIons->p_Set38(ion, static_cast<float>(bb_text_ToInt(inside.m_value)));
            showValue(inside, wholeText(cell->m_insideIons->p_Get2(ion)));
        } else {
            showNothing(inside);
        }
    }
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        Ref<c_ZelGuiLabel> label = p_ReversalLabel(ion);
        if (!label) continue;
        // Read from m_ionVoltages before the recalculation further down, so the labels take up a
        // new concentration at the next update.
        label->p_SetText2(cell ? wholeText(cell->m_ionVoltages[ion]) + " mV" : m_NO_REVERSAL, -1);
        label->p_UpdateSize();
    }
    if (m_biobit) {
        // Capacitance is parsed as a number and shown by the float formatter, not truncated like
        // the concentrations, so a fraction held by the model stays visible.
        if (m_capacitanceField->m_changed)
            m_biobit->m_capacitance = static_cast<float>(bb_text_ToNumber(m_capacitanceField->m_value));
        showValue(*m_capacitanceField, bb_text_FromFloat(m_biobit->m_capacitance));
    } else {
        showNothing(*m_capacitanceField);
    }

    bool edited = false;
    if (m_brain) {
        for (int32_t column : {m_COLUMN_OUTSIDE, m_COLUMN_INSIDE})
            for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
                if (!p_ConcentrationField(column, ion)->m_changed) continue;
                // Without a cell the first pass stored nothing for an inside field, so there is
                // nothing to recompute.
                if (column == m_COLUMN_INSIDE && !cell) continue;
                bb_printlog_PrintLog(m_LOG_IONS);
                // The loop covers the whole brain because a changed outside concentration is
                // shared by its cells.
                for (const Ref<c_Cell>& c : m_brain->m_cells)
                    if (c) c->p_CalculateIonVoltages();
                edited = true;
            }
        if (edited && cell) {
            std::string line = m_LOG_REVERSALS;
            // Builds one line from the fresh voltages, with a space before the first ion and
            // commas after it. Values of 55.4 and -77.9 would read "reversal potentials : Na 55
            // mV, K -77 mV".
            for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion)
                line += (ion ? ", " : " ") + c_Ion::m_GetName(ion) + " " + wholeText(cell->m_ionVoltages[ion]) + " mV";
            bb_printlog_PrintLog(line);
        }
    }
    if (m_capacitanceField->m_changed && m_biobit) {
        // Must follow the store of m_capacitance above, so that the solver is rebuilt with the new
        // value in place.
        if (cell) cell->p_SetupSolver();
        bb_printlog_PrintLog(m_LOG_SOLVER);
    }
}

// ================================================================ rules

std::string c_Rule::m_IfText(c_IonTrigger& trigger) {
    // The first condition comes from the trigger itself and the rest from its m_andTriggers,
    // skipping null entries. The comma ends the sentence half that m_ThenText completes.
    std::string text = "If " + trigger.p_ToString();
    for (const Ref<c_IonTrigger>& t : trigger.m_andTriggers)
        if (t) text += " and " + t->p_ToString();
    return text + ",";
}

std::string c_Rule::m_ThenText(c_IonTrigger& trigger) {
    // Effects are read from the trigger p_Tail returns, not from the one passed in, while the
    // conditions in m_IfText start at the head.
    c_IonTrigger& tail = *trigger.p_Tail();
    std::string text;
    for (size_t i = 0; i < tail.m_effects.size(); ++i) {
        const int32_t code = tail.m_effects[i];
        // m_effectArgs runs parallel to m_effects but may be shorter; an effect without an entry
        // gets argument 0.
        const int32_t arg = i < tail.m_effectArgs.size() ? tail.m_effectArgs[i] : 0;
        if (i > 0) text += " and ";
        text += bb_text_ToUpper(c_IonTrigger::m_GetEffectName(code));
        // For a timer reset the argument is an index, so 0 is a real timer and is named. For other
        // effects 0 means nothing is printed: two of them with arguments 0 and 3 read "FIRST and
        // SECOND '3'.".
        if (code == c_IonTrigger::m_RESET_TIMER) {
            const c_IonChannel* channel = tail.m_channel;
            // The order of the tests matters: channel and bounds are checked before the vector is
            // indexed, and a null timer entry also ends up as the unknown name.
            const bool known = channel && arg >= 0 && arg < static_cast<int32_t>(channel->m_timers.size()) &&
                               channel->m_timers[static_cast<size_t>(arg)];
            text += " '" + (known ? channel->m_timers[static_cast<size_t>(arg)]->m_name : m_UNKNOWN_TIMER) + "'";
        } else if (arg != 0) {
            text += " '" + bb_text_FromInt(arg) + "'";
        }
    }
    return text + ".";
}

Ref<c_Rule> c_Rule::m_Create(c_IonTrigger& trigger, const Ref<c_ZelGuiElement>& above, int32_t width) {
    auto rule = bb_New<c_Rule>();
    const float w = static_cast<float>(width);

    rule->m_ifLabel = makeLabel("", kFont, nullptr);
    rule->m_ifLabel->p_SetText2(m_IfText(trigger), width);
    rule->m_ifLabel->p_UpdateSize();
    // The label is first measured with its wrapped text for the height, then set to the full
    // width. The effect label needs this too, since right alignment works against the label's own
    // width.
    rule->m_ifLabel->m_size->p_x2(w);
    rule->m_ifLabel->m_color->p_Set17(*m_ifColor);
    if (above) {
        rule->m_ifLabel->p_SetParent(above, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
        rule->m_ifLabel->p_SetPosition2(0, m_GAP_IF);
    }

    rule->m_thenLabel = makeLabel("", kFont, nullptr);
    rule->m_thenLabel->p_SetText2(m_ThenText(trigger), width);
    rule->m_thenLabel->p_UpdateSize();
    rule->m_thenLabel->m_size->p_x2(w);
    rule->m_thenLabel->m_align = kAlignRight;
    rule->m_thenLabel->m_color->p_Set17(*m_thenColor);
    // Hung under the condition label, so moving that one carries the effect line and any later
    // rules below it along.
    rule->m_thenLabel->p_SetParent(rule->m_ifLabel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
    rule->m_thenLabel->p_SetPosition2(0, m_GAP_THEN);
    return rule;
}

// ================================================================ channel panel

Ref<c_ChannelPropertyPanel> c_ChannelPropertyPanel::m_Create(t_GuiList* list) {
    return m_new(m_X, m_Y, m_WIDTH, m_BAR_HEIGHT, m_RECT, list);
}

// As in the cell panel, size comes before p_Build, and the y passed in is replaced there.
Ref<c_ChannelPropertyPanel> c_ChannelPropertyPanel::m_new(float x, float y, float width, float height, int32_t kind,
                                                          t_GuiList* list) {
    auto panel = bb_New<c_ChannelPropertyPanel>();
    panel->p_SetPosition2(x, y);
    panel->m_size->p_Set11(width, height);
    panel->m_kind = kind;
    panel->p_Build();
    if (list) list->push_back(panel);
    return panel;
}

int32_t c_ChannelPropertyPanel::p_TextWidth() const {
    // Leaves the 18 px inset on both sides: a page 400 px wide gives 364.
    return static_cast<int32_t>(m_page->m_size->p_x() - 2 * m_INSET);
}

void c_ChannelPropertyPanel::p_Build() {
    p_Init18(m_TITLE, kIcon, kIconScale);
    p_CreatePlainPage(m_PAGE_HEIGHT);
    m_position->p_y2(static_cast<float>(bb_app__devHeight) - m_DETAIL_HEIGHT - m_page->m_size->p_y() - m_size->p_y());
    // Can only be taken after p_CreatePlainPage, because p_TextWidth reads the page.
    const int32_t width = p_TextWidth();

    m_nameLabel = makeLabel("", kBoldFont, &m_guiList);
    // Placeholder text gives the label a size for the layout until p_SelectChannel puts in the
    // real name.
    m_nameLabel->p_SetText2("Channel Name", width);
    m_nameLabel->p_UpdateSize();
    m_nameLabel->m_size->p_x2(static_cast<float>(width));
    m_nameLabel->m_align = kAlignCentre;
    m_nameLabel->m_centerLines = true;
    m_nameLabel->m_color->p_Set17(*bb_globals_GUI_SKYBLUE);
    m_nameLabel->p_SetParent(m_page, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    m_nameLabel->p_SetPosition2(m_INSET, m_INSET);

    m_descriptionLabel = makeLabel("", kFont, &m_guiList);
    m_descriptionLabel->p_SetText2("Channel Desc", width);
    m_descriptionLabel->p_UpdateSize();
    m_descriptionLabel->m_size->p_x2(static_cast<float>(width));
    m_descriptionLabel->m_color->p_Set17(*bb_globals_GUI_WHITE);
    m_descriptionLabel->p_SetParent(m_nameLabel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
    m_descriptionLabel->p_SetPosition2(0, m_GAP);

    m_conductanceField = makeField(-100, m_GAP, 100, 22, 1, m_MAX_UNITS, "", &m_guiList);
    m_conductanceField->p_SetParent(m_descriptionLabel, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_AFTER, 0);
    labelField(m_conductanceField, "Conductance:", &m_guiList);

    m_ionLabel = makeLabel("Ion (ion)", kFont, &m_guiList);
    // Fixed to the height of the conductance field, which shares this row: both stand m_GAP below
    // the description. p_SelectChannel has to set it again after measuring new text.
    m_ionLabel->m_size->p_y2(22);
    m_ionLabel->m_color->p_Set17(*bb_globals_GUI_SKYBLUE);
    m_ionLabel->p_SetParent(m_descriptionLabel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
    m_ionLabel->p_SetPosition2(0, m_GAP);

    m_openSpeedField = makeField(0, m_GAP, 50, 22, 1, m_MAX_SPEED, "%", &m_guiList);
    m_openSpeedField->p_SetParent(m_ionLabel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
    Ref<c_ZelGuiLabel> openLabel = labelField(m_openSpeedField, "Open speed:", &m_guiList);
    // The caption ends 8 px before the field, so shifting the field by caption width plus 8 puts
    // the caption's left edge at the ion label's. A caption 90 px wide moves the field to 98 and
    // itself spans 0 to 90.
    m_openSpeedField->m_position->p_x2(openLabel->m_size->p_x() + kFieldLabelGap);

    m_closeSpeedField = makeField(-50, 14, 50, 22, 1, m_MAX_SPEED, "%", &m_guiList);
    m_closeSpeedField->p_SetParent(m_conductanceField, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_AFTER, 0);
    labelField(m_closeSpeedField, "Close speed:", &m_guiList);
}

void c_ChannelPropertyPanel::p_SelectChannel(const Ref<c_IonChannel>& channel) {
    m_channel = channel;
    // A null channel clears only m_channel; the labels and rules keep their last content.
    if (!channel) return;
    // The panel shows a single ion. The last one with a positive maximum wins: conductances of 0
    // and 0.063 select index 1. If none is positive, the earlier index stays.
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion)
        if (channel->m_maxConductances[ion] > 0) m_ionIndex = ion;
    const int32_t width = p_TextWidth();
    const float w = static_cast<float>(width);

    m_nameLabel->p_SetText2(channel->p_GetLongName(), width);
    m_nameLabel->p_UpdateSize();
    m_nameLabel->m_size->p_x2(w);
    m_descriptionLabel->p_SetText2(channel->m_description, width);
    m_descriptionLabel->p_UpdateSize();
    m_descriptionLabel->m_size->p_x2(w);
    m_ionLabel->p_SetText2(c_Ion::m_GetFullName(m_ionIndex) + " (" + c_Ion::m_GetName(m_ionIndex) + ")", -1);
    m_ionLabel->p_UpdateSize();
    m_ionLabel->m_size->p_y2(22);

    m_rules.clear();
    for (const Ref<c_IonTrigger>& trigger : channel->m_triggers) {
        if (!trigger) continue;
        const bool first = m_rules.empty();
        // Rules form a chain: the first hangs under the ion label, a later one under the effect
        // label of the rule before it. Taller wrapped text thus pushes the following rules down by
        // itself.
        Ref<c_ZelGuiElement> above = first ? Ref<c_ZelGuiElement>(m_ionLabel) : m_rules.back()->m_thenLabel;
        Ref<c_Rule> rule = c_Rule::m_Create(*trigger, above, width);
        // Replaces the normal m_GAP_IF. The open speed field covers 16 to 38 px below the ion
        // label, so 56 leaves 18 px free under it.
        if (first) rule->m_ifLabel->m_position->p_y2(m_FIRST_RULE_GAP);
        m_rules.push_back(rule);
    }

    // Sums the stacked heights, each with the gap above it. The open speed row adds 22 + 16 = 38
    // and the first rule's m_GAP_IF 16, which together stand in for the 56 px of m_FIRST_RULE_GAP;
    // change that gap and this sum together.
    float height = (m_nameLabel->m_size->p_y() + m_INSET) + (m_descriptionLabel->m_size->p_y() + m_GAP) +
                   (m_ionLabel->m_size->p_y() + m_GAP) + (m_openSpeedField->m_size->p_y() + m_GAP);
    for (const Ref<c_Rule>& r : m_rules)
        height += r->m_ifLabel->m_size->p_y() + c_Rule::m_GAP_IF + r->m_thenLabel->m_size->p_y() + c_Rule::m_GAP_THEN;
    m_page->m_size->p_y2(height + m_INSET);
}

void c_ChannelPropertyPanel::p_InitializeForBiobit(const Ref<c_Biobit>& biobit) {
    if (!m_shown) return;
    // The hash must be taken before the channel is dropped, as it is what finds the same kind of
    // channel on another piece, where the channel object is a different one.
    const int32_t hash = m_channel ? m_channel->m_scriptHash : 0;
    m_channel.reset();
    if (biobit)
        for (const Ref<c_IonChannel>& c : biobit->m_channels)
            if (c && c->m_scriptHash == hash) p_SelectChannel(c);
    // Reached with no channel when the piece is null or has none of that kind.
    if (!m_channel) p_Hide();
}

void c_ChannelPropertyPanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_DraggablePanel::p_Update2(canvas);
    // The base update does not reach these labels, since they were made without a list.
    for (const Ref<c_Rule>& r : m_rules) {
        r->m_ifLabel->p_Update2(canvas);
        r->m_thenLabel->p_Update2(canvas);
    }
    if (!m_channel) {
        for (const Ref<c_ZelGuiField>& f : {m_conductanceField, m_openSpeedField, m_closeSpeedField}) showNothing(*f);
        return;
    }
    c_IonChannel& ch = *m_channel;
    // Only the shown ion's conductance is written. A field value of 63 is stored as 63 * 0.001 =
    // 0.063.
    if (m_conductanceField->m_changed)
        ch.m_maxConductances[m_ionIndex] = static_cast<float>(bb_text_ToNumber(m_conductanceField->m_value)) * m_UNIT;
    // The fields hold percent and the model a fraction: 50 is stored as 0.5 and shown again as 0.5
    // * 100.
    if (m_openSpeedField->m_changed)
        ch.m_openingSpeed = static_cast<float>(bb_text_ToNumber(m_openSpeedField->m_value)) / 100.0f;
    if (m_closeSpeedField->m_changed)
        ch.m_closingSpeed = static_cast<float>(bb_text_ToNumber(m_closeSpeedField->m_value)) / 100.0f;
    // A hair above the unit count, so 0.063 siemens shows 63, not 62.
    showValue(*m_conductanceField, wholeText(ch.m_maxConductances[m_ionIndex] / m_UNIT + m_ROUNDING));
    showValue(*m_openSpeedField, wholeText(ch.m_openingSpeed * 100.0f));
    showValue(*m_closeSpeedField, wholeText(ch.m_closingSpeed * 100.0f));
}

void c_ChannelPropertyPanel::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_DraggablePanel::p_Draw4(layer);
    // Drawn after the base panel, so the sentences land on top of the page.
    for (const Ref<c_Rule>& r : m_rules) {
        r->m_ifLabel->p_Draw4(layer);
        r->m_thenLabel->p_Draw4(layer);
    }
}
