/*
 * Shows the conductance of a group of ion channels as nested squares with state marks. p_Init21
 * comes first: it sets the ion index that p_AddChannel reads and creates the white square that
 * p_Update2 sizes. The first p_AddChannel builds the label, dark square, marks and pie, and each
 * call adds to the total. From then on p_Update2 sums what is open now and turns it into sizes,
 * alphas and a pie angle, and p_DrawElement paints the parts in layers. The squares and the pie
 * belong to no list and are updated and drawn by hand, while the marks go through m_guiList.
 */
#include "editors/channeldot.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "geom/timer.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "neuro/channel.h"
#include "scene2d/timekeeper.h"
#include "shell/globals.h"

namespace {

// The state marks sit below the dot's centre, the pie to their left.
constexpr float kMarkY = 22.0f;
constexpr float kLockedX = 16.0f;
constexpr float kPieX = -16.0f, kPieY = 24.0f, kPieSize = 6.0f;
// Offsets are from the dot's centre; a negative y lies above it.
constexpr float kLabelY = -26.0f;
constexpr float kLockedAlpha = 0.7f;
constexpr float kMaximumGrey = 1.0f / 255.0f;

Ref<c_ZelGuiGraphic> mark(c_ChannelDot& dot, const std::string& path, float x, float y) {
    Ref<c_ZelGuiGraphic> image = c_ZelGuiGraphic::m_new(path, x, y, 1.0f, &dot.m_guiList);
    // Parented to the dot's centre, so x and y are offsets that follow the dot when it moves.
    image->p_SetParent(bb_Self<c_ZelGuiElement>(&dot), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    image->m_centered = true;
    return image;
}

}  // namespace

Ref<c_ChannelDot> c_ChannelDot::m_new(float x, float y, t_GuiList* list) {
    auto dot = bb_New<c_ChannelDot>();
    dot->p_SetPosition2(x, y);
    dot->m_size->p_Set11(m_WIDTH, m_HEIGHT);
    dot->m_kind = m_RECT;
    if (list) list->push_back(dot);
    return dot;
}

std::string c_ChannelDot::m_KindKey(const c_IonChannel& channel) { return std::to_string(channel.m_scriptHash); }

void c_ChannelDot::p_Init21(int32_t ion) {
    m_ionIndex = ion;
    m_channels.clear();
    // Starts with no size; p_Update2 eases it towards the open conductance once there are
    // channels.
    m_currentSquare = c_ZelGuiShape::m_new(0, 0, 0, 0, m_RECT, nullptr);
    m_currentSquare->m_color->p_Set15(bb_globals_GUI_WHITE->p_r(), bb_globals_GUI_WHITE->p_g(),
                                      bb_globals_GUI_WHITE->p_b(), 1.0f);
    m_currentSquare->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    m_currentSquare->m_centered = true;
    // Invisible until the row marks the dot whose channel is being edited.
    const c_Vector3& salmon = *bb_globals_GUI_HIGHLIGHT_SALMON;
    m_color->p_Set15(std::clamp(salmon.p_x(), 0.0f, 1.0f), std::clamp(salmon.p_y(), 0.0f, 1.0f),
                     std::clamp(salmon.p_z(), 0.0f, 1.0f), 0.0f);
    m_delayDraw = true;
}

void c_ChannelDot::p_AddChannel(const Ref<c_IonChannel>& channel) {
    if (!channel) return;
    // Only the first channel builds the parts and gives the dot its tag and label; later ones just
    // add to the total and the list.
    if (m_channels.empty()) {
        m_tag = m_KindKey(*channel);
        p_AddTextLabel(c_ZelGuiLabel::m_new(channel->m_name, m_FONT, 0, 0, nullptr));
        m_label->p_SetPosition2(0, kLabelY);
        m_maximumSquare = c_ZelGuiShape::m_new(0, 0, m_FULL_SIDE, m_FULL_SIDE, m_RECT, nullptr);
        m_maximumSquare->m_color->p_Set15(kMaximumGrey, kMaximumGrey, kMaximumGrey, 1.0f);
        m_maximumSquare->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        m_maximumSquare->m_centered = true;
        m_openImage = mark(*this, m_OPEN_IMAGE, 0, kMarkY);
        m_closedImage = mark(*this, m_CLOSED_IMAGE, 0, kMarkY);
        m_lockedImage = mark(*this, m_LOCKED_IMAGE, kLockedX, kMarkY);
        m_lockedImage->m_color->m_alpha = kLockedAlpha;
        m_lockedImage->m_fadeSpeed = kLockedAlpha;
        m_lockedImage->p_Hide();
        m_disabledImage = mark(*this, m_DISABLED_IMAGE, 0, 0);
        m_disabledImage->p_Hide();
        m_timerPie = c_ZelGuiShape::m_new(kPieX, kPieY, kPieSize, kPieSize, m_PIE, nullptr);
        m_timerPie->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        m_timerPie->m_centered = true;
        m_timerPie->m_color->p_Set15(0.7f, 0.7f, 0.7f, 1.0f);
        m_timerPie->p_Hide();
        for (const Ref<c_ZelGuiElement>& e : m_guiList) e->m_delayDraw = true;
    }
    // With m_UNIT at 0.001, a maximum of 0.05 adds 50 units. Two such channels make 100, and the
    // dark square becomes 100 / 120 * 23, about 19.2 pixels.
    m_total += channel->m_maxConductances[m_ionIndex] / m_UNIT;
    // The total serves as both value and scale, so from 120 units up the fraction is 1 and the
    // square is full. An ease of 1 sets the size at once.
    m_SetDotSizeByConductance(*m_maximumSquare, m_total, m_total, 1.0f);
    m_channels.push_back(channel);
}

float c_ChannelDot::m_Ease(float current, float target, float ease) {
    if (ease >= 1.0f) return target;
    // Snaps when close, since easing by a share of the gap would otherwise only creep towards the
    // target.
    if (std::fabs(current - target) < 0.0001f) return target;
    const float tween = c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1.0f;
    // Covers a share of the remaining gap: from 10 to 20 with ease 0.5 and tween 1 it gives 15,
    // then 17.5.
    return current - (current - target) * ease * tween;
}

void c_ChannelDot::m_SetDotSizeByConductance(c_ZelGuiShape& square, float value, float scaleMaximum, float ease) {
    // Small totals use a fixed scale so that dots can be compared; large ones use a share of their
    // own total. A value of 60 gives 11.5 pixels when the total is 100, but 5.75 when it is 240.
    if (scaleMaximum >= m_FULL_UNITS) {
        m_SetDotSizeByPercent(square, value / scaleMaximum, ease);
        return;
    }
    float target = value / m_FULL_UNITS * m_FULL_SIDE;
    // Keeps a weak conductance visible: 1 unit would be about 0.19 pixels and is raised to 2.
    if (value > m_MIN_UNITS) target = std::max(target, m_MIN_SIDE);
    const float side = m_Ease(square.m_size->p_x(), target, ease);
    square.m_size->p_Set11(side, side);
}

void c_ChannelDot::m_SetDotSizeByPercent(c_ZelGuiShape& square, float fraction, float ease) {
    // The clamp keeps the open square from outgrowing the full side when the value exceeds the
    // total.
    float target = std::clamp(fraction, 0.0f, 1.0f) * m_FULL_SIDE;
    if (fraction > m_MIN_UNITS && target < m_MIN_SIDE) target = m_MIN_SIDE;
    const float side = m_Ease(square.m_size->p_x(), target, ease);
    square.m_size->p_Set11(side, side);
}

void c_ChannelDot::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // A dot without channels has no dark square, marks or pie, so this whole block must be skipped
    // for it.
    if (!m_channels.empty()) {
        // A progress of -1 lies below m_PIE_FROM, so the pie stays hidden unless some channel has
        // a timer that qualifies.
        float current = 0.0f, progress = -1.0f;
        bool disabled = false, locked = false;
        for (const Ref<c_IonChannel>& ch : m_channels) {
            // Inactive channels add nothing. An active one with maximum 0.02, scale 1 and openness
            // 0.5 adds 10 units.
            if (ch->m_active)
                current += ch->m_maxConductances[m_ionIndex] * ch->m_synapticScale * ch->m_openness / m_UNIT;
            // Both flags are overwritten on each pass, so the last channel in the list decides the
            // cross and the lock mark.
            disabled = !ch->m_active;
            locked = ch->m_locked;
            if (ch->m_timers.empty()) continue;
            const c_Timer& timer = *ch->m_timers.back();
            if (timer.m_duration >= m_PIE_MIN_MS && (timer.m_name.empty() || timer.m_name[0] != '_'))
                progress = timer.m_duration == 0
                               ? 0.0f
                               : 1.0f - static_cast<float>(timer.m_remaining) / static_cast<float>(timer.m_duration);
        }
        // The total is fixed when the dot is built; channels changed since
        // must not push an alpha out of 0..1.
        const float open = m_total > 0.0f ? std::clamp(current / m_total, 0.0f, 1.0f) : 0.0f;
        // The two marks share one position and cross-fade: 30 of 100 units open gives alphas 0.3
        // and 0.7.
        float openAlpha = open, closedAlpha = 1.0f - open;
        if (disabled) {
            if (m_label)
                m_label->m_color->p_Set15(bb_globals_GUI_GREY_MID->p_x(), bb_globals_GUI_GREY_MID->p_y(),
                                          bb_globals_GUI_GREY_MID->p_z(), 1.0f);
            m_disabledImage->p_Show();
            // Dims both marks alike: a lone switched-off channel has open 0 and closed 1, which
            // become 0 and 0.3.
            openAlpha *= m_DISABLED_ALPHA;
            closedAlpha *= m_DISABLED_ALPHA;
        } else {
            if (m_label)
                m_label->m_color->p_Set15(bb_globals_GUI_WHITE->p_r(), bb_globals_GUI_WHITE->p_g(),
                                          bb_globals_GUI_WHITE->p_b(), 1.0f);
            m_disabledImage->p_Hide();
        }
        m_openImage->m_color->m_alpha = openAlpha;
        m_closedImage->m_color->m_alpha = closedAlpha;
        m_lockedImage->m_shown = locked;
        if (progress > m_PIE_FROM) {
            m_timerPie->p_Show();
            m_timerPie->m_startAngle = 0.0f;
            // The wedge spans the time left: a 200 ms timer with 50 ms remaining has progress
            // 0.75, which leaves 90 degrees.
            m_timerPie->m_endAngle = 360.0f - 360.0f * std::min(progress, 1.0f);
        } else {
            m_timerPie->p_Hide();
        }
        // Uses the same total as the dark square, so both squares share one scale and the white
        // one shows the open part of it.
        m_SetDotSizeByConductance(*m_currentSquare, current, m_total, m_OPEN_EASE);
        m_currentSquare->p_Update2(canvas);
        m_maximumSquare->p_Update2(canvas);
        m_timerPie->p_Update2(canvas);
    }
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
    c_ZelGuiShape::p_Update2(canvas);
}

// Later parts cover earlier ones: the white square must follow the dark one or be hidden by it,
// and the marks come last. The null checks serve dots without channels, which have only the white
// square.
void c_ChannelDot::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_DrawElement(layer);
    if (m_maximumSquare) m_maximumSquare->p_Draw4(layer);
    if (m_currentSquare) m_currentSquare->p_Draw4(layer);
    if (m_timerPie) m_timerPie->p_Draw4(layer);
    for (const Ref<c_ZelGuiElement>& e : m_guiList) e->p_Draw4(layer);
}
