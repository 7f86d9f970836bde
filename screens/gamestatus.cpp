/*
 * Drives the calorie ring around the player creature and hands the game window's updates and draws
 * on to it and to the drag tool. An update compares the creature's calories with a trailing value,
 * runs two timers and moves the trailing value and the label's number; the draw turns that state
 * into arcs. The two meet in a gui shape whose shown flag the update sets and whose fade the draw
 * uses as opacity.
 */
#include "screens/gamestatus.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "creature/creature.h"
#include "creature/dragtool.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/zelguishape.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"
#include "shell/globals.h"

namespace {

// A change smaller than this is no change.
constexpr float kChange = 0.001f;
// Easing by a tenth of the gap only creeps toward the target; a gap below this is closed at once.
constexpr float kSnap = 0.0001f;
// The calories at which the arc's angle formula is anchored.
constexpr float kFullCalories = 150.0f;
constexpr float kSweep = 220.0f;
constexpr float kEmptyAngle = 70.0f;
constexpr float kBackStart = 65.0f;
constexpr float kBackEnd = 295.0f;
constexpr float kEmptyEnd = 290.0f;
constexpr float kBackWidth = 6.0f;
constexpr float kArcWidth = 3.0f;
constexpr float kTick = 5.0f;
constexpr float kGainGrey = 0.5f;

void restart(c_Timer& timer) {
    timer.m_paused = false;
    timer.m_remaining = timer.m_duration;
    timer.m_fired = timer.m_duration < 1;
}

bool expired(const c_Timer& timer) { return timer.m_remaining <= 0; }

void setColor(c_DrawLayer& layer, const Ref<c_ZelColor>& colour, float alpha) {
    if (colour) layer.p_SetColor2(colour->p_r(), colour->p_g(), colour->p_b(), alpha);
    else layer.p_SetColor2(1.0f, 1.0f, 1.0f, alpha);
}

}  // namespace

// ---------------------------------------------------------------- calorie bar

Ref<c_CalorieBar> c_CalorieBar::m_new() {
    auto bar = bb_New<c_CalorieBar>();
    bar->m_fadeShape = c_ZelGuiShape::m_new(-100.0f, -100.0f, 1.0f, 1.0f, 0, nullptr);
    bar->m_fadeShape->p_Hide();
    bar->m_label = c_TextSprite::m_new();
    bar->m_label->p_Init12("100", m_FONT);
    // The label needs a colour object of its own: p_Draw8 writes the fade into its alpha, which
    // would otherwise change the shared green.
    if (bb_globals_GUI_GREEN_CALORIE) bar->m_label->m_color = c_ZelColor::m_new3(*bb_globals_GUI_GREEN_CALORIE);
    bar->p_Reset4(nullptr);
    return bar;
}

// More calories give a smaller angle: 75 calories lie at 0.5 x 220 + 70 = 180 degrees.
float c_CalorieBar::m_Angle(float calories) { return (1.0f - calories / kFullCalories) * kSweep + kEmptyAngle; }

// Without a creature the trailing value stays as it was. The -1 makes the first shown update count
// as a new change, which starts the catch-up wait.
void c_CalorieBar::p_Reset4(c_Creature* creature) {
    m_showTimer = c_Timer::m_Create2(m_SHOW_MS, false);
    m_showTimer->m_remaining = 0;
    m_showTimer->m_fired = true;
    m_catchUpTimer = c_Timer::m_Create2(m_CATCH_UP_MS, false);
    m_catchUpTimer->m_remaining = 0;
    m_catchUpTimer->m_fired = true;
    if (creature) m_trailing = creature->m_calories;
    m_lastCalories = -1.0f;
}

bool c_CalorieBar::p_Shown() const { return m_fadeShape && m_fadeShape->m_shown; }

void c_CalorieBar::p_Update12(c_Creature* creature, bool live, const Ref<c_ZelCanvas>& canvas) {
    if (!creature || !live) {
        m_fadeShape->p_Hide();
        return;
    }
    const float calories = creature->m_calories;
    const float diff = calories - m_trailing;
    const bool changed = std::fabs(diff) > kChange;
    // Read before the tick, so a timer that runs out now hides the bar in the next update at the
    // earliest, and a remaining gap can still restart it below.
    m_fadeShape->m_shown = !expired(*m_showTimer);
    m_showTimer->p_Tick(-1);
    const bool shown = m_fadeShape->m_shown;
    if (shown) {
        if (changed) restart(*m_showTimer);
        // Compared with the last calories, not the trailing value: the gap to the mark lasts
        // through the whole wait and would restart the timer each update, so the mark would never
        // move.
        if (std::fabs(calories - m_lastCalories) > kChange) {
            m_lastCalories = calories;
            restart(*m_catchUpTimer);
        }
    } else if (changed) {
        // Shows from the next update on.
        restart(*m_showTimer);
    } else {
        m_trailing = calories;
    }
    if (shown) {
        if (std::fabs(m_shownCalories - calories) < kSnap) m_shownCalories = calories;
        else m_shownCalories -= m_LABEL_EASING * (m_shownCalories - calories);
        m_label->p_SetText(bb_text_FromInt(bb_maths_Trunc(std::floor(m_shownCalories + 0.5f))) + " calories");
        m_catchUpTimer->p_Tick(-1);
        if (expired(*m_catchUpTimer) && changed) {
            // Capped at the gap so the mark cannot overshoot: at a tween of 1, a gap of 6 closes
            // in steps of 2.5, 2.5 and 1.
            const float step = std::min(m_catchUpRate * c_TimeKeeper::m_Tween(), std::fabs(diff));
            m_trailing += diff > 0.0f ? step : -step;
        }
    }
    m_fadeShape->p_Update2(canvas);
}

void c_CalorieBar::p_Draw8(c_Creature* creature, const Ref<c_DrawLayer>& layer) {
    if (!creature || !layer || !creature->p_IsCoreAlive()) return;
    if (!(m_fadeShape->m_fade > m_fadeShape->m_fadeMargin)) return;
    const float a = m_fadeShape->m_fade;
    const Ref<c_Vector2> pos = creature->p_GetPosition();
    const float x = pos->p_x(), y = pos->p_y();
    const float calories = creature->m_calories;
    const float now = m_Angle(calories), t = m_Angle(m_trailing);
    c_DrawLayer& l = *layer;
    const bool rounded = c_NoodleShape::m_DefaultRounded;
    // This default is static and so shared with other code; it is put back after the last arc, and
    // a return added in between would leave it off.
    c_NoodleShape::m_DefaultRounded = false;
    setColor(l, bb_globals_GUI_BLACK, a);
    l.p_DrawArcOutline(x, y, m_RADIUS, m_SEGMENTS, kBackStart, kBackEnd, kBackWidth);
    setColor(l, bb_globals_GUI_GREEN_CALORIE, a);
    l.p_DrawArcOutline(x, y, m_RADIUS, m_SEGMENTS, now, kEmptyEnd, kArcWidth);
    // After a gain from 60 to 100 calories the mark is at 202 degrees and the green arc starts at
    // about 143, so grey covers the part between. A loss swaps the two angles, and the white tick
    // comes after the red arc to stay visible on it.
    if (calories > m_trailing) {
        setColor(l, bb_globals_GUI_WHITE, a);
        l.p_DrawArcOutline(x, y, m_RADIUS, m_SEGMENTS, t, t + kTick, kArcWidth);
        l.p_SetColor2(kGainGrey, kGainGrey, kGainGrey, a);
        l.p_DrawArcOutline(x, y, m_RADIUS, m_SEGMENTS, now, t, kArcWidth);
    } else if (calories < m_trailing) {
        setColor(l, bb_globals_GUI_RED_CALORIE, a);
        l.p_DrawArcOutline(x, y, m_RADIUS, m_SEGMENTS, t, now, kArcWidth);
        setColor(l, bb_globals_GUI_WHITE, a);
        l.p_DrawArcOutline(x, y, m_RADIUS, m_SEGMENTS, t, t + kTick, kArcWidth);
    }
    c_NoodleShape::m_DefaultRounded = rounded;
    m_label->p_SetTranslate(x, y - m_LABEL_RISE);
    m_label->m_color->m_alpha = a;
    m_label->p_Draw6(layer, false);
    l.p_SetColor2(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------- control prompt

Ref<c_ControlPrompt> c_ControlPrompt::m_new() { return bb_New<c_ControlPrompt>(); }

void c_ControlPrompt::p_Draw4(const Ref<c_DrawLayer>& layer) {
    (void)layer;
    if (!m_arrowOn) m_arrowOn = c_GraphicSprite::m_new(m_ARROW_ON, nullptr);
    if (!m_arrowOff) m_arrowOff = c_GraphicSprite::m_new(m_ARROW_OFF, nullptr);
}

// ---------------------------------------------------------------- status

Ref<c_GameStatus> c_GameStatus::m_new() {
    auto status = bb_New<c_GameStatus>();
    status->m_calorieBar = c_CalorieBar::m_new();
    status->m_controlPrompt = c_ControlPrompt::m_new();
    status->m_dragTool = c_CreatureDragTool::m_new();
    return status;
}

void c_GameStatus::p_Update11(c_GameWindow& window) {
    // Called without a player creature too, since the null is what hides the bar.
    m_calorieBar->p_Update12(window.m_playerCreature.get(), window.m_live, window.m_canvas);
    if (window.m_dish) m_dragTool->p_Update16(window.m_dish.get(), window.m_canvas.get());
}

void c_GameStatus::p_Draw7(c_GameWindow& window) {
    if (!window.m_playerCreature || !window.m_canvas) return;
    m_calorieBar->p_Draw8(window.m_playerCreature.get(), window.m_canvas->p_GetLayer("main_forefront"));
    m_dragTool->p_Draw5(window.m_canvas.get());
}
