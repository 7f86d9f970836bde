/*
 * Fills, updates and draws the sodium and potassium rows. Filling a row resets it, adds the
 * summary dot, then a dot per channel kind of the source piece, then the ion label, and fits the
 * sizes last. Each update turns the source's conductances into a share that drives the summary
 * dot's size and the final line of the label's tooltip. The section holds one row per ion, lights
 * the selected channel's dot and turns clicks into a toggle or a selection. p_Init21 must run
 * before a row is filled or drawn, since it sets the ion index and creates the background bar.
 */
#include "editors/channelrows.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "editors/channeldot.h"
#include "editors/circuitwindow.h"
#include "editors/neuronpanelparts.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraph.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/transmitter.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "shell/globals.h"

namespace {

constexpr float kSummaryRGB[3] = {28.0f / 255.0f, 75.0f / 255.0f, 115.0f / 255.0f};
constexpr float kReleasesRGB[3] = {233.0f / 255.0f, 241.0f / 255.0f, 61.0f / 255.0f};
constexpr float kNamesGrey = 216.0f / 255.0f;
constexpr int32_t kSpeedChars = 5;

// Its own copy: the palette's colours are shared.
Ref<c_ZelColor> skyBlue() { return c_ZelColor::m_new3(*bb_globals_GUI_SKYBLUE); }

Ref<c_ZelColor> fromVector(const c_Vector3& v) { return c_ZelColor::m_new(v.p_x(), v.p_y(), v.p_z(), 1.0f); }

// Rounds halves upwards, below zero too: 2.5 gives 3, while -2.5 gives floor(-2.0) = -2.
int32_t nearest(float x) { return static_cast<int32_t>(std::floor(x + 0.5f)); }

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Lifts a tooltip above its icon, clear of the dot's name.
void lift(c_ZelGuiTooltip& tip) {
    tip.p_SnapToTop();
    tip.m_margin += c_ChannelRow::m_TOOLTIP_LIFT;
}

}  // namespace

Ref<c_ChannelRow> c_ChannelRow::m_new(float x, float y, float width, float height, t_GuiList* list) {
    auto row = bb_New<c_ChannelRow>();
    row->p_InitBar(x, y, width, height, list);
    // The height passed in is overridden here: the section asks for 100, and the row still ends up
    // 25 high.
    row->m_size->p_y2(m_HEIGHT);
    return row;
}

// Null comes back for a null piece and for a sharing piece without a representative, so callers
// test the result before they read channels.
c_Biobit* c_ChannelRow::m_Source(c_Biobit* biobit) {
    if (biobit && biobit->m_sharesCompartment) return biobit->m_compartmentBit;
    return biobit;
}

void c_ChannelRow::p_Init21(int32_t ion) {
    m_ionIndex = ion;
    m_busyOnHover = false;
    // The row leaves its tooltips out of its own drawing; the section draws them in a separate
    // pass through p_DrawTooltips.
    m_drawTooltips = false;
    m_iconSize = c_Vector2::m_new2(c_ChannelDot::m_WIDTH, c_ChannelDot::m_HEIGHT);
    m_color->p_Set15(0, 0, 0, 0);
    // The row's own fill is transparent, so the visible band is this separate bar. It starts half
    // a dot plus the spacing in from the row's left edge.
    const float inset = c_ChannelDot::m_WIDTH / 2 + static_cast<float>(m_spacing);
    m_backgroundBar = c_ZelGuiShape::m_new(inset, 0, m_size->p_x() - inset, m_size->p_y(), m_RECT, nullptr);
    m_backgroundBar->m_color = c_ZelColor::m_new3(*bb_globals_GUI_DARKBLUE);
    m_backgroundBar->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    m_delayDraw = true;
    p_Reset();
}

// Lets go of the piece and the dots but keeps the ion index and the background bar, so a row can
// be filled again without another p_Init21.
void c_ChannelRow::p_Reset() {
    p_ClearIcons();
    m_tooltips.clear();
    m_hoveredIcon = nullptr;
    m_biobit = nullptr;
    m_biobitHold = nullptr;
    m_summaryDot = nullptr;
    m_share = 0.0f;
}

// The summary dot is a c_ChannelDot as well, but it is given no channels, so the emptiness test
// drops it; the ion label fails the cast. Callers can rely on front() and back() of a returned
// dot's channels.
std::vector<Ref<c_ChannelDot>> c_ChannelRow::p_ChannelDots() const {
    std::vector<Ref<c_ChannelDot>> dots;
    for (const Ref<c_ZelGuiElement>& icon : m_leftIcons)
        if (auto dot = std::dynamic_pointer_cast<c_ChannelDot>(icon); dot && !dot->m_channels.empty())
            dots.push_back(dot);
    return dots;
}

void c_ChannelRow::p_InitializeForBiobit(c_Biobit* biobit) {
    p_Reset();
    m_biobit = biobit;
    // The counted reference keeps the raw pointer beside it valid for p_Update2 until the next
    // reset.
    m_biobitHold = biobit ? bb_Self(biobit) : nullptr;
    m_tooltipWidth = m_TOOLTIP_WIDTH;

    m_summaryDot = c_ChannelDot::m_new(0, 0, nullptr);
    m_summaryDot->p_Init21(m_ionIndex);
    m_summaryDot->m_currentSquare->m_color->p_Set15(kSummaryRGB[0], kSummaryRGB[1], kSummaryRGB[2], 1.0f);
    p_AddIcon(m_summaryDot, m_ALIGN_LEFT, "", "");
    m_summaryDot->m_button->m_highlight = false;
    m_summaryDot->m_button->m_sounds = false;

    c_Biobit* source = m_Source(biobit);
    std::vector<Ref<c_ZelGuiElement>> lifted;
    if (source && c_CircuitWindow::m_CanEditBrain()) {
        for (const Ref<c_IonChannel>& ch : source->m_channels) {
            // A channel that conducts both ions passes this test in both rows and gets a dot in
            // each.
            if (!ch || ch->m_maxConductances[m_ionIndex] <= 0.0f) continue;
            const std::string key = c_ChannelDot::m_KindKey(*ch);
            Ref<c_ChannelDot> dot;
            // Grouping relies on a dot's tag being equal to its kind key. Channels with keys A, B,
            // A make two dots: the third joins the first dot and adds no tooltip text of its own.
            for (const Ref<c_ZelGuiElement>& icon : m_leftIcons)
                if (icon->m_tag == key) dot = std::dynamic_pointer_cast<c_ChannelDot>(icon);
            if (dot) {
                dot->p_AddChannel(ch);
                continue;
            }
            dot = c_ChannelDot::m_new(0, 0, nullptr);
            dot->p_Init21(m_ionIndex);
            p_AddIcon(dot, m_ALIGN_LEFT, ch->p_GetLongName(), ch->m_description);
            dot->p_AddChannel(ch);
            Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(dot);
            if (!tip) continue;
            float units = 0.0f;
            // Adds up the channels of the source that run the same script, this one included, and
            // rounds once at the end: 1.2 and 1.4 units show as 3, not as 1 + 1.
            for (const Ref<c_IonChannel>& same : source->m_channels)
                if (same && same->m_scriptHash == ch->m_scriptHash)
                    units += same->m_maxConductances[m_ionIndex] / c_ChannelDot::m_UNIT;
            tip->p_AddDesc("Conductance Units: " + std::to_string(nearest(units)), skyBlue());
            // Speed lines appear only below 1. The text is cut to five characters, not rounded, so
            // "0.98765" shows as "0.987".
            if (ch->m_openingSpeed < 1.0f)
                tip->p_AddDesc("Open Speed: " + bb_text_FromFloat(ch->m_openingSpeed).substr(0, kSpeedChars),
                               c_ZelColor::m_new3(*bb_globals_GUI_GREEN_CALORIE));
            if (ch->m_closingSpeed < 1.0f)
                tip->p_AddDesc("Close Speed: " + bb_text_FromFloat(ch->m_closingSpeed).substr(0, kSpeedChars),
                               c_ZelColor::m_new3(*bb_globals_GUI_RED_CALORIE));
            // Each call makes a new colour object, so the tooltip lines do not share one.
            const auto namesColour = [] { return c_ZelColor::m_new(kNamesGrey, kNamesGrey, kNamesGrey, 1.0f); };
            const auto headColour = [] {
                return c_ZelColor::m_new(kReleasesRGB[0], kReleasesRGB[1], kReleasesRGB[2], 1.0f);
            };
            if (const int32_t released = ch->p_GetReleasesTransmitters()) {
                tip->p_AddDesc("Releases:", headColour());
                tip->p_AddDesc(joined(c_Transmitter::m_GetAllNames(released)), namesColour());
            }
            if (const int32_t accepted = ch->p_GetRespondsTransmitters()) {
                tip->p_AddDesc("Accepts:", headColour());
                tip->p_AddDesc(joined(c_Transmitter::m_GetAllNames(accepted)), namesColour());
            }
            tip->p_AddDesc("( click : toggle on/off )", fromVector(*bb_globals_GUI_GREY_LIGHT));
            tip->p_AddDesc("( shift + click : edit )", fromVector(*bb_globals_GUI_GREY_LIGHT));
            lifted.push_back(dot);
        }
    }

    auto ionIcon = c_ZelGuiShape::m_new(0, 0, c_ChannelDot::m_WIDTH, c_ChannelDot::m_HEIGHT, m_RECT, nullptr);
    ionIcon->m_color->p_Set15(0, 0, 0, 0);
    auto ionLabel = c_ZelGuiLabel::m_new(c_Ion::m_GetName(m_ionIndex), c_ChannelDot::m_FONT, 0, 0, nullptr);
    ionLabel->m_color = skyBlue();
    ionLabel->m_delayDraw = true;
    ionIcon->p_AddTextLabel(ionLabel);
    // Without a cell the text falls back to 0 mV. The number is fixed when the row is filled:
    // -76.6 reads "-77 mV", and 50 reads "+50 mV" in the sodium text, which brings its own plus
    // sign.
    const float reversal = biobit && biobit->m_cell ? biobit->m_cell->m_ionVoltages[m_ionIndex] : 0.0f;
    const std::string towards = std::to_string(nearest(reversal)) + " mV";
    const std::string text = m_ionIndex == c_Ion::m_NA
                                 ? "These channels let Na+ into the cell, pushing mV up towards +" + towards
                                 : "These channels let K+ out of the cell, pushing mV down towards " + towards;
    // This icon has to be added last and the conductance line has to end its tooltip, because
    // p_Update2 finds them as the last tooltip and its final label. Anything added later would get
    // the percentage instead.
    p_AddIcon(ionIcon, m_ALIGN_LEFT, c_Ion::m_GetFullName(m_ionIndex) + " Ion Channels", text);
    if (Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(ionIcon))
        tip->p_AddDesc(m_CONDUCTANCE_LINE, c_ZelColor::m_new3(*bb_globals_GUI_GOLD));
    lifted.push_back(ionIcon);
    for (const Ref<c_ZelGuiElement>& icon : lifted)
        if (Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(icon)) lift(*tip);

    // The row's width is settled only when all icons are in, so the fit and the bar's new width
    // come at the end.
    p_FitSizeToIcons(m_ALIGN_LEFT);
    m_backgroundBar->m_size->p_x2(m_size->p_x() - c_ChannelDot::m_WIDTH / 2);
}

void c_ChannelRow::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    m_backgroundBar->p_Update2(canvas);
    c_Biobit* source = m_Source(m_biobit);
    if (m_biobit && source && m_summaryDot) {
        const float na = source->p_GetTotalConductance(c_Ion::m_NA) / c_ChannelDot::m_UNIT;
        const float k = source->p_GetTotalConductance(c_Ion::m_K) / c_ChannelDot::m_UNIT;
        const float mine = m_ionIndex == c_Ion::m_NA ? na : k;
        // With 3 units of sodium and 1 of potassium the sodium row gets 0.75 and the potassium row
        // 0.25. With no conductance at all both get 0.5, which also avoids dividing by zero.
        m_share = na + k > 0.0f ? mine / (na + k) : 0.5f;
        c_ChannelDot::m_SetDotSizeByPercent(*m_summaryDot->m_currentSquare, m_share * m_SUMMARY_SCALE, m_SUMMARY_EASE);
        // The whole line is rebuilt from the fixed prefix, so the text does not grow from update
        // to update; a share of 0.75 reads "75%".
        if (Ref<c_ZelGuiTooltip> tip = p_LastTooltip())
            if (Ref<c_ZelGuiLabel> line = tip->p_GetFinalLabel())
                line->p_SetText2(m_CONDUCTANCE_LINE + std::to_string(nearest(m_share * 100.0f)) + "%", -1);
    }
    c_ZelGuiMenubar::p_Update2(canvas);
}

void c_ChannelRow::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    // The bar goes first so that the icons drawn last lie on top of it.
    m_backgroundBar->p_Draw4(layer);
    c_ZelGuiShape::p_DrawElement(layer);
    p_DrawIcons(layer);
}

// ---------------------------------------------------------------- section

Ref<c_ChannelRowSection> c_ChannelRowSection::m_new(const Ref<c_ZelGuiGraph>& mainGraph, t_GuiList& list) {
    auto section = bb_New<c_ChannelRowSection>();
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        Ref<c_ChannelRow> row = c_ChannelRow::m_new(0, 0, 100, 100, &list);
        row->p_Init21(ion);
        row->p_SetParent(mainGraph, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
        // The shift to the left equals the bar's inset in p_Init21. The two cancel out, so the bar
        // starts right at the row's snap point.
        row->p_SetPosition2(-c_ChannelDot::m_WIDTH / 2 - static_cast<float>(row->m_spacing), 100.0f * ion);
        section->m_rows.push_back(row);
    }
    return section;
}

// With a null piece the rows still get a summary dot and a label; p_Clear is the call that empties
// them.
void c_ChannelRowSection::p_InitializeForBiobit(c_Biobit* biobit) {
    for (const Ref<c_ChannelRow>& row : m_rows) row->p_InitializeForBiobit(biobit);
}

void c_ChannelRowSection::p_Clear() {
    for (const Ref<c_ChannelRow>& row : m_rows) row->p_Reset();
}

// Gives 0 without rows and drops any fraction of a pixel. Ask after the rows are filled, as
// filling changes their widths.
int32_t c_ChannelRowSection::p_GetWidth() const {
    float widest = 0.0f;
    for (const Ref<c_ChannelRow>& row : m_rows) widest = std::max(widest, row->m_size->p_x());
    return static_cast<int32_t>(widest);
}

void c_ChannelRowSection::m_ToggleDot(c_Biobit& biobit, const c_ChannelDot& dot) {
    if (dot.m_channels.empty()) return;
    if (biobit.p_soma() || biobit.m_sharesCompartment) {
        // The dot's channels come from the source piece, so for a lumped piece this reaches the
        // representative's channels. Each flips by itself: on, off becomes off, on.
        for (const Ref<c_IonChannel>& ch : dot.m_channels) ch->m_active = !ch->m_active;
    } else {
        // One state is chosen for the whole kind, which brings mixed channels into line: with on,
        // off the last one is off, so all are switched on.
        const bool state = !dot.m_channels.back()->m_active;
        for (c_Biobit* piece : biobit.p_GetEntireNeurite(nullptr, true))
            for (const Ref<c_IonChannel>& ch : piece->m_channels)
                if (ch && c_ChannelDot::m_KindKey(*ch) == dot.m_tag) ch->m_active = state;
    }
    bb_printlog_PrintLog("channel '" + dot.m_channels.front()->m_name + "' switched " +
                         (dot.m_channels.back()->m_active ? "on" : "off") + " on '" + biobit.p_GetNiceName(false) +
                         "'");
}

void c_ChannelRowSection::p_Update18(c_Biobit* biobit, c_NeuronPanelParts& parts) {
    Ref<c_ZelGuiElement> channelPanel = parts.p_ChannelPanel();
    const bool panelShown = channelPanel && channelPanel->m_shown;
    for (const Ref<c_ChannelRow>& row : m_rows)
        for (const Ref<c_ChannelDot>& dot : row->p_ChannelDots()) {
            // Runs for each dot on each update, so the highlight moves with the selection.
            // panelShown was read before the loop; a shift-click that opens the panel lights its
            // dot at the next update.
            dot->m_color->m_alpha =
                panelShown && parts.p_SelectedChannel() == dot->m_channels.front().get() ? 1.0f : 0.0f;
            // A click counts only with the dot's button pressed and the mouse button going down in
            // this update, so holding it does not toggle again.
            if (!biobit || !dot->m_button || !dot->m_button->m_pressed || !c_Cursor::m_main ||
                !c_Cursor::m_left().p_WentDown())
                continue;
            if (c_Key::m_main && c_Key::m_Down(c_CircuitWindow::m_KEY_SHIFT, "")) {
                // The channel is selected before the panel is shown, so the panel opens on it.
                parts.p_SelectChannel(dot->m_channels.front().get());
                if (channelPanel) channelPanel->p_Show();
            } else {
                m_ToggleDot(*biobit, *dot);
            }
        }
}

void c_ChannelRowSection::p_DrawTooltips(const Ref<c_DrawLayer>& layer) {
    for (const Ref<c_ChannelRow>& row : m_rows) row->p_DrawTooltip(layer);
}
