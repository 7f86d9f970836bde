// What the game screen shows over the dish: the calorie bar that rings the
// player creature while it plays, the control prompt and the creature drag
// tool, all held by the status (c_GameStatus), which the game screen
// updates once per update and draws once per frame.
//
// The calorie bar shows as soon as the creature's calories change and
// fades out 1.2 s after a trailing mark has caught up with them. Its arc
// runs from 290 degrees (0 calories) toward 70 degrees (150 calories),
// further for more, as angle(v) = (1 - v / 150) x 220 + 70: the green arc is
// the calories now, and the trailing mark waits 1.5 s after the last change
// and then follows at 2.5 calories an update (at 30 updates a second),
// leaving a red arc behind a loss and a grey one ahead of a gain. Its label
// counts toward the calories by a tenth of the gap an update.
#pragma once

#include <cstdint>
#include <string>

#include "core/object.h"

class c_CreatureDragTool;
class c_Creature;
class c_DrawLayer;
class c_GameWindow;
class c_GraphicSprite;
class c_TextSprite;
class c_Timer;
class c_ZelCanvas;
class c_ZelGuiShape;

class c_CalorieBar : public c_Object {
public:
    static constexpr int32_t m_SHOW_MS = 1200;
    static constexpr int32_t m_CATCH_UP_MS = 1500;
    static constexpr float m_CATCH_UP_RATE = 2.5f;
    static constexpr float m_LABEL_EASING = 0.1f;
    static constexpr float m_RADIUS = 16.0f;
    static constexpr int32_t m_SEGMENTS = 28;
    // The label stands this far above the creature.
    static constexpr float m_LABEL_RISE = 28.0f;
    static inline const std::string m_FONT = "devarorav_bold";

    // The bar is visible while this runs.
    Ref<c_Timer> m_showTimer;
    // Runs from the last change of the calories until the trailing mark
    // starts to follow.
    Ref<c_Timer> m_catchUpTimer;
    float m_trailing = 0.0f;
    // The calories at the last change; -1 after a reset.
    float m_lastCalories = -1.0f;
    // Never drawn: its shown flag and fade are the bar's, its fade the
    // bar's opacity.
    Ref<c_ZelGuiShape> m_fadeShape;
    Ref<c_TextSprite> m_label;
    float m_shownCalories = 0.0f;
    float m_catchUpRate = m_CATCH_UP_RATE;

    static Ref<c_CalorieBar> m_new();
    // The degrees of the arc's end for an amount of calories; nothing
    // clamps it (200 calories lie below 70 degrees).
    static float m_Angle(float calories);

    // Both timers expired; the trailing mark at the creature's calories
    // when one is given.
    void p_Reset4(c_Creature* creature);
    // Once per update; hidden at once without a creature or while editing.
    void p_Update12(c_Creature* creature, bool live, const Ref<c_ZelCanvas>& canvas);
    // The arcs and the label around the creature, while the bar shows and
    // the creature's core lives.
    void p_Draw8(c_Creature* creature, const Ref<c_DrawLayer>& layer);
    // Whether the bar is shown (it may still be fading in or out).
    bool p_Shown() const;
};

// The arrow keys' prompt, kept for the tutorials: two key sprites, lit and
// unlit. Nothing updates or draws it yet, so its pictures are loaded only
// when it is first drawn, and a game screen made without a renderer (tests)
// loads none.
class c_ControlPrompt : public c_Object {
public:
    static inline const std::string m_ARROW_ON = "gfx/controls/keyboard_arrow_on.png";
    static inline const std::string m_ARROW_OFF = "gfx/controls/keyboard_arrow_off.png";

    Ref<c_GraphicSprite> m_arrowOn;
    Ref<c_GraphicSprite> m_arrowOff;

    static Ref<c_ControlPrompt> m_new();
    void p_Update() {}
    // Makes the sprites; draws nothing yet.
    void p_Draw4(const Ref<c_DrawLayer>& layer);
};

class c_GameStatus : public c_Object {
public:
    Ref<c_CalorieBar> m_calorieBar;
    Ref<c_ControlPrompt> m_controlPrompt;
    Ref<c_CreatureDragTool> m_dragTool;

    static Ref<c_GameStatus> m_new();
    // The calorie bar for the window's player creature, then the drag tool
    // over its dish.
    void p_Update11(c_GameWindow& window);
    // With a player creature: the calorie bar on "main_forefront", then the
    // drag tool.
    void p_Draw7(c_GameWindow& window);
};
