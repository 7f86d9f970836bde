/*
 * Provides three pieces of the level HUD: a sliding objective panel, a countdown of number
 * pictures over a band, and a pulsing ring that points at a target. The panel is shown or hidden
 * by its text and fits its width to the label as it updates. The countdown stays idle until
 * p_ResetAndRun starts its timer; p_Update14 then moves from number to number and finally closes
 * the band, and the timer's paused flag tells updating and drawing whether it runs. The pointer
 * keeps just a target and an active flag, which its drawing reads.
 */
#include "levels/levelhud.h"

#include <cmath>

#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

namespace {

const std::string kObjectiveFont = "devarorav";
// The numbers slide in from this far beyond the screen's half width.
constexpr float kSlideBeyond = 400.0f;
// Each update closes this fraction of the band's gap to its height.
constexpr float kBandEase = 0.3f;
// The band disappears once it is this thin.
constexpr float kBandGone = 2.0f;

// Copies the components instead of sharing the colour object, so a later change to a panel's
// colour does not reach the global one. Without a source the element keeps the colour it has.
void copyColor(c_ZelColor& to, const Ref<c_ZelColor>& from) {
    if (from) to.p_Set15(from->p_r(), from->p_g(), from->p_b(), from->m_alpha);
}

// Eases value toward target by the fraction of the gap, snapping when close.
}  // namespace

// ---------------------------------------------------------------- objective

Ref<c_LevelObjective> c_LevelObjective::m_Create(t_GuiList* list) {
    auto panel = bb_New<c_LevelObjective>();
    panel->p_SetPosition2(0, 0);
    panel->m_size->p_Set11(m_WIDTH, m_HEIGHT);
    panel->m_kind = m_RECT;
    if (list) list->push_back(panel);
    panel->m_inheritParent = false;
    copyColor(*panel->m_color, bb_globals_GUI_SMOKE);
    Ref<c_ZelGuiLabel> label = c_ZelGuiLabel::m_new("", kObjectiveFont, 0, 0, nullptr);
    panel->p_AddTextLabel(label);
    copyColor(*label->m_color, bb_globals_GUI_GOLD);
    panel->m_fadeMode = bb_zelgui::FADE_SLIDE;
    panel->m_slide = c_Vector2::m_new2(-m_WIDTH, 0);
    panel->p_Hide();
    return panel;
}

void c_LevelObjective::p_SetObjective(const std::string& text) {
    // An empty text hides the panel but leaves the old words in the label, so they are still there
    // while the panel slides out.
    if (text.empty()) {
        m_shown = false;
        return;
    }
    m_shown = true;
    if (m_label) m_label->p_SetText2(text, -1);
}

void c_LevelObjective::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    // The width eases toward the label's width plus the margin, so a new text makes the panel grow
    // or shrink gradually.
    const float target = (m_label ? m_label->m_size->p_x() : 0.0f) + m_TEXT_MARGIN;
    m_size->p_x2(bb_maths_TweenTo(m_size->p_x(), target, m_WIDTH_EASE, 1.0f));
    if (!m_slide) m_slide = c_Vector2::m_new2(0, 0);
    // The slide distance must follow the width: a panel 300 wide needs -300 to move by its whole
    // width, and a fixed distance would not suit longer texts.
    m_slide->p_x2(-m_size->p_x());
}

// ---------------------------------------------------------------- countdown

Ref<c_Countdown> c_Countdown::m_new() {
    auto countdown = bb_New<c_Countdown>();
    for (const std::string& picture : m_PICTURES) countdown->p_AddNumberSVG(picture);
    Ref<c_ZelGuiShape> band = c_ZelGuiShape::m_new(0, 22, m_BAND_WIDTH, m_BAND_HEIGHT, c_ZelGuiShape::m_RECT, nullptr);
    band->m_margin = 0;
    copyColor(*band->m_color, bb_globals_GUI_SMOKE);
    band->m_centered = true;
    band->m_snapRatio->p_Set11(0.5f, 0.5f);
    band->p_SetSnap(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    countdown->m_band = band;
    countdown->m_timer = c_Timer::m_Create2(1000, true);
    // A paused timer is what p_Running takes as idle, so a new countdown neither updates nor draws
    // before p_ResetAndRun.
    countdown->m_timer->m_paused = true;
    return countdown;
}

void c_Countdown::p_AddNumberSVG(const std::string& name) {
    Ref<c_ZelGuiSVG> number = c_ZelGuiSVG::m_new(m_FOLDER + name, "", 0, 0, 1.0f, nullptr);
    number->m_snapRatio->p_Set11(0.5f, 0.5f);
    number->p_SetSnap(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    // Centred on the screen: the drawing's centre lies at the snap point.
    number->m_centered = true;
    number->m_fadeMode = bb_zelgui::FADE_SLIDE;
    number->m_fadeSpeed = 0.5f;
    number->m_slide = c_Vector2::m_new2(0, 0);
    number->p_Hide();
    m_numbers.push_back(number);
}

bool c_Countdown::p_Running() const { return m_timer && !m_timer->m_paused; }

void c_Countdown::p_ResetAndRun(int32_t ms, const Ref<c_ZelCanvas>& canvas) {
    m_index = 0;
    const float half = canvas ? canvas->m_size->p_x() * 0.5f : 0.0f;
    for (const Ref<c_ZelGuiSVG>& number : m_numbers) {
        number->p_Hide();
        // Restarting also restores the positive slide that p_Update14 negated for numbers already
        // shown. On a canvas 1280 wide the distance is 640 + 400 = 1040; without a canvas it is
        // 400.
        number->m_slide->p_Set11(half + kSlideBeyond, 0);
    }
    const int32_t count = static_cast<int32_t>(m_numbers.size());
    // The time is shared equally among the numbers: 4000 ms over four gives 1000 each. The
    // division drops the remainder, so 3 ms over four gives 0, which the timer takes as already
    // fired below.
    const int32_t each = count > 0 ? ms / count : ms;
    m_timer->m_duration = each;
    m_timer->m_remaining = each;
    m_timer->m_fired = each < 1;
    // The first number stays a little longer; the sum cannot overflow as
    // each is at most a quarter of an int.
    m_timer->m_remaining += m_FIRST_EXTRA_MS;
    m_timer->m_paused = false;
    if (!m_numbers.empty()) m_numbers.front()->m_shown = true;
    m_band->p_Show();
    // The band starts as a thin line and p_Update14 eases it up to its full height.
    m_band->m_size->p_y2(1.0f);
}

void c_Countdown::p_Update14(const Ref<c_ZelCanvas>& canvas, float timeModifier) {
    if (!p_Running()) return;
    const int32_t count = static_cast<int32_t>(m_numbers.size());
    for (const Ref<c_ZelGuiSVG>& number : m_numbers) number->p_Update2(canvas);
    const float height = m_band->m_size->p_y();
    // An index equal to the count marks the closing phase: the last number has been dismissed and
    // the band shrinks until the timer next fires and pauses itself.
    if (m_index < count) {
        m_band->m_size->p_y2(bb_maths_TweenTo(height, m_BAND_HEIGHT, kBandEase, 1.0f));
    } else {
        const float next = bb_maths_TweenTo(height, 1.0f, kBandEase, 1.0f);
        m_band->m_size->p_y2(next);
        if (next == 1.0f || next <= kBandGone) m_band->m_shown = false;
    }
    m_band->p_Update2(canvas);
    // The frame's own time at the dish's speed: the countdown keeps time at
    // any update rate and stands still while the dish is paused.
    const float step = c_TimeKeeper::m_FrameMs() * (std::isfinite(timeModifier) ? timeModifier : 0.0f);
    // A step that is zero, negative or not a number becomes 0 ms, and the cap of 1e9 keeps a huge
    // one within the range of int32_t before the cast.
    const int32_t ms = step > 0.0f ? static_cast<int32_t>(std::fmin(step, 1.0e9f)) : 0;
    if (!m_timer->p_Tick(ms)) return;
    if (m_index >= count) {
        m_timer->m_paused = true;
        return;
    }
    const Ref<c_ZelGuiSVG>& current = m_numbers[static_cast<size_t>(m_index)];
    current->m_shown = false;
    // Flipping the sign sends the number out on the side opposite to the one it came from: in from
    // 1040, out to -1040.
    current->m_slide->p_x2(-current->m_slide->p_x());
    ++m_index;
    if (m_index < count) m_numbers[static_cast<size_t>(m_index)]->m_shown = true;
}

void c_Countdown::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!p_Running() || !layer) return;
    m_band->p_Draw4(layer);
    for (const Ref<c_ZelGuiSVG>& number : m_numbers) number->p_Draw4(layer);
}

// ---------------------------------------------------------------- pointer

Ref<c_TutorialPointer> c_TutorialPointer::m_new() { return bb_New<c_TutorialPointer>(); }

void c_TutorialPointer::p_SetTarget(const c_Vector2* target) {
    if (!target) return;
    m_active = true;
    // The coordinates are copied, so the ring does not follow later changes to the caller's
    // vector; a new call is needed to move it. A null target leaves the pointer as it was.
    m_target = c_Vector2(target->p_x(), target->p_y());
}

void c_TutorialPointer::p_Deactivate2() { m_active = false; }

void c_TutorialPointer::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!m_active || !layer) return;
    if (bb_globals_GUI_GOLD) layer->p_ApplyColor(*bb_globals_GUI_GOLD);
    // The radius swings around m_RADIUS with the rotator's wave, and serving as both radii below
    // it keeps the ring a circle.
    const float r = m_RADIUS + m_PULSE * c_Rotator::m_mediumPlus;
    c_NoodleShape::m_DrawArcOutline(*layer, m_target.p_x() - 0.5f, m_target.p_y() - 0.5f, r, r, 0.0f, 360.0f,
                                    m_SEGMENTS, m_LINE_WIDTH);
}
