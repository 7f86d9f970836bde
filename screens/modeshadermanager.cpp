/*
 * Puts one lazily built blur effect on a canvas, or takes it off, at each update according to a
 * setting.
 */
#include "screens/modeshadermanager.h"

#include "scene2d/shadereffect.h"
#include "scene2d/zelcanvas.h"
#include "shell/options.h"

namespace {

const char* const kSetting = "enable_shaders";

Ref<c_BlurShaderEffect> makeBlur() {
    if (c_ModeShaderManager::m_effectMaker) return c_ModeShaderManager::m_effectMaker();
    return c_BlurShaderEffect::m_new(c_BlurShader::m_new());
}

}  // namespace

Ref<c_ModeShaderManager> c_ModeShaderManager::m_new(const Ref<c_ZelCanvas>& canvas) {
    auto manager = bb_New<c_ModeShaderManager>();
    manager->m_canvas = canvas;
    return manager;
}

void c_ModeShaderManager::p_Update() {
    Ref<c_ZelCanvas> canvas = m_canvas.lock();
    // The weak reference does not keep the canvas alive, so it may be gone.
    if (!canvas) return;
    if (!c_Options::m_Check(kSetting)) {
        canvas->p_SetShader(nullptr);
        return;
    }
    if (!m_blur) {
        m_blur = makeBlur();
        if (!m_blur) return;
        m_blur->p_Init19(m_DIVISOR, m_PASSES);
        // A threshold set before the effect existed was only stored, and is applied now.
        m_blur->m_priority = m_threshold;
    }
    canvas->p_SetShader(m_blur);
}

void c_ModeShaderManager::p_SetThreshold(int32_t threshold) {
    m_threshold = threshold;
    if (m_blur) m_blur->m_priority = threshold;
}
