// A game mode's blur post-process, on exactly while the setting
// "enable_shaders" is on. With it the canvas draws every layer up to the
// threshold's priority into an image a quarter of its size, blurs it in
// three horizontal and vertical passes and draws the layers above on top,
// sharp. The game screen sets the threshold every update: -2 while live
// blurs only the backgrounds ("bgcolor", "static_back", "main_back"), 40
// while editing blurs the whole world below the workshop's layers
// ("edit_spiderweb" at 41 and up stay sharp).
//
// The blur's shader is built the first time the setting is on, so a mode
// that never blurs (and a test canvas without a renderer) builds none.
#pragma once

#include <cstdint>

#include "core/object.h"

class c_BlurShaderEffect;
class c_ZelCanvas;

class c_ModeShaderManager : public c_Object {
public:
    static constexpr float m_DIVISOR = 4.0f;
    static constexpr int32_t m_PASSES = 3;
    static constexpr int32_t m_EDIT_THRESHOLD = 40;
    static constexpr int32_t m_LIVE_THRESHOLD = -2;

    // Makes the blur effect; tests without a renderer put a maker of
    // effects without a shader in place.
    static inline Ref<c_BlurShaderEffect> (*m_effectMaker)() = nullptr;

    // The mode owns this manager and its canvas.
    WeakRef<c_ZelCanvas> m_canvas;
    Ref<c_BlurShaderEffect> m_blur;
    int32_t m_threshold = m_EDIT_THRESHOLD;

    static Ref<c_ModeShaderManager> m_new(const Ref<c_ZelCanvas>& canvas);
    // Once per update: the canvas has the blur exactly while
    // "enable_shaders" is on.
    void p_Update();
    // Layers of this priority and below are blurred.
    void p_SetThreshold(int32_t threshold);
};
