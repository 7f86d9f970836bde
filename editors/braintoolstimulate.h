// The stimulate tool of the brain editor (see editors/braintool.h): it
// writes ±2 into the hovered piece's stimulation while the left button is
// held.
#pragma once

#include <cstdint>

#include "editors/braintool.h"

class c_EmitterZaps;
class c_GraphicSprite;
class c_Image2;

class c_BrainToolStimulate : public c_BrainTool {
public:
    static constexpr int32_t m_KEY_Z = 90;
    static constexpr int32_t m_STRENGTH = 2;
    static constexpr int32_t m_BURST_MS = 200;

    Ref<c_GraphicSprite> m_sparkSprite;
    Ref<c_Image2> m_cursorImage;
    Ref<c_EmitterZaps> m_zapEmitter;
    // Stimulated a piece in the last update (the emitter emits).
    bool m_emitting = false;

    void p_Init() override;
    void p_Clear() override {}
    void p_InitializeZapEmitter(const Ref<c_ZelCanvas>& canvas);
    // The piece a press over the hovered tile stimulates, or null.
    c_Biobit* p_Target() const;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
