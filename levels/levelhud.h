// Three small HUD pieces a level script drives. The objective panel names
// the current task or shows a clock in the workshop's HUD ("set_objective");
// the game screen owns it. The countdown shows 3, 2, 1, go across the middle
// of the screen before a race ("run_countdown"); the tutorial pointer is a
// pulsing gold ring around a button or a neuron ("set_tutorialpointer").
// The level owns the countdown and the pointer, updates the countdown and
// draws both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "gui/zelguishape.h"

class c_DrawLayer;
class c_Timer;
class c_ZelCanvas;
class c_ZelGuiSVG;

// A gold-on-smoke panel whose width follows its text and which slides in
// from the left by its own width; hidden until it gets text.
class c_LevelObjective : public c_ZelGuiShape {
public:
    static constexpr float m_WIDTH = 166.0f;
    static constexpr float m_HEIGHT = 60.0f;
    // The panel is its label's width plus this (28 pixels each side).
    static constexpr float m_TEXT_MARGIN = 56.0f;
    // Fraction of the gap to that width closed per update.
    static constexpr float m_WIDTH_EASE = 0.3f;

    // The panel, appended to the list, hidden.
    static Ref<c_LevelObjective> m_Create(t_GuiList* list);
    // "" hides the panel; other text shows it with that text.
    void p_SetObjective(const std::string& text);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};

// 3, 2, 1, go: four pictures that slide in from the right and out to the
// left over a band across the screen's middle. Each number shows for a
// quarter of the run, the first 300 ms longer. Time runs with the frame
// clock times the dish's time modifier, so a paused dish holds it.
class c_Countdown : public c_Object {
public:
    static inline const std::vector<std::string> m_PICTURES = {"countdown_3.svg", "countdown_2.svg", "countdown_1.svg",
                                                               "countdown_go.svg"};
    static inline const std::string m_FOLDER = "gfx/menus/";
    static constexpr float m_BAND_WIDTH = 6000.0f;
    static constexpr float m_BAND_HEIGHT = 200.0f;
    static constexpr int32_t m_FIRST_EXTRA_MS = 300;

    std::vector<Ref<c_ZelGuiSVG>> m_numbers;
    Ref<c_ZelGuiShape> m_band;
    // Paused while the countdown is idle: it is then neither updated nor drawn.
    Ref<c_Timer> m_timer;
    // The number shown; the count of numbers once all have been shown.
    int32_t m_index = 0;

    static Ref<c_Countdown> m_new();
    void p_AddNumberSVG(const std::string& name);
    // Starts over from the first number; the run lasts ms.
    void p_ResetAndRun(int32_t ms, const Ref<c_ZelCanvas>& canvas);
    // One update at the dish's time modifier.
    void p_Update14(const Ref<c_ZelCanvas>& canvas, float timeModifier);
    void p_Draw4(const Ref<c_DrawLayer>& layer);
    bool p_Running() const;
};

// A gold ring of radius 40 to 60 on the 4.5 s wave around a screen point.
class c_TutorialPointer : public c_Object {
public:
    static constexpr float m_RADIUS = 40.0f;
    static constexpr float m_PULSE = 20.0f;
    static constexpr int32_t m_SEGMENTS = 12;
    static constexpr float m_LINE_WIDTH = 12.0f;

    bool m_active = false;
    c_Vector2 m_target;

    static Ref<c_TutorialPointer> m_new();
    // Null: nothing; otherwise active around a copy of the point.
    void p_SetTarget(const c_Vector2* target);
    void p_Deactivate2();
    void p_Draw4(const Ref<c_DrawLayer>& layer);
};
