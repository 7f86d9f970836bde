/*
 * Renders one offscreen image into another through a material, in a single pass or as a repeated
 * two-way blur at reduced size. Drawing goes through one canvas shared by the effects and made
 * when the first of them gets its shader; until then a render is logged and dropped. The base pass
 * points the material at the source's texture and covers the target with it. The blur shrinks the
 * source, passes the picture back and forth between two work images kept from call to call, and
 * stretches the result over the target.
 */
#include "scene2d/shadereffect.h"

#include <cmath>

#include "core/printlog.h"
#include "engine/texture.h"
#include "scene2d/asset.h"

// ---------------------------------------------------------------- base pass

Ref<c_ShaderEffect> c_ShaderEffect::m_new(const Ref<c_Shader>& shader) {
    auto effect = bb_New<c_ShaderEffect>();
    effect->p_InitEffect(shader);
    return effect;
}

Ref<c_ShaderEffect> c_ShaderEffect::m_new2() { return bb_New<c_ShaderEffect>(); }

void c_ShaderEffect::p_InitEffect(const Ref<c_Shader>& shader) {
    // The canvas is static and made once; the material is new on each call and belongs to this
    // effect.
    if (!m_canvas) m_canvas = c_Canvas::m_new(nullptr);
    m_material = c_Material::m_new(shader);
}

void c_ShaderEffect::p_SetTexture2(const Ref<c_Texture>& texture) {
    // An effect made by m_new2 has no material, and the call then does nothing.
    if (m_material) m_material->p_SetTexture("ColorTexture", texture);
}

namespace {

Ref<c_Texture> colorTextureOf(const Ref<c_Image2>& image) {
    return image && image->m__material ? image->m__material->p_ColorTexture() : nullptr;
}

}  // namespace

void c_ShaderEffect::p_Render3(const Ref<c_Image2>& source, const Ref<c_Image2>& target) {
    if (bb_printlog_PrintError(!m_canvas, "SHADER HAS NULL CANVAS")) return;
    if (!source || !target) return;
    c_Canvas& canvas = *m_canvas;
    canvas.p_Clear2(0, 0, 0, 1);
    p_SetTexture2(colorTextureOf(source));
    const int32_t w = target->p_Width(), h = target->p_Height();
    canvas.p_SetRenderTarget(target);
    canvas.p_SetViewport(0, 0, w, h);
    canvas.p_SetProjection2d(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
    canvas.p_DrawRect(0, 0, static_cast<float>(w), static_cast<float>(h), m_material, 0, 0, 1, 1);
    canvas.p_Flush();
}

// ---------------------------------------------------------------- blur

Ref<c_BlurShaderEffect> c_BlurShaderEffect::m_new(const Ref<c_Shader>& shader) {
    auto effect = bb_New<c_BlurShaderEffect>();
    effect->p_InitEffect(shader);
    return effect;
}

Ref<c_BlurShaderEffect> c_BlurShaderEffect::m_new2() { return bb_New<c_BlurShaderEffect>(); }

void c_BlurShaderEffect::p_Init19(float downscale, int32_t passes) {
    m_downscale = downscale;
    m_passes = passes;
}

void c_BlurShaderEffect::p_SetSize(int32_t w, int32_t h) {
    if (!m_material) return;
    m_material->p_SetScalar("SizeX", static_cast<float>(w));
    m_material->p_SetScalar("SizeY", static_cast<float>(h));
}

void c_BlurShaderEffect::p_SetDirection(float x, float y) {
    if (!m_material) return;
    m_material->p_SetScalar("DirectionX", x);
    m_material->p_SetScalar("DirectionY", y);
}

int32_t c_BlurShaderEffect::p_WorkSize(int32_t sourceSize) const {
    const float small = static_cast<float>(sourceSize) / m_downscale;
    // Also keeps a zero, negative or not-a-number factor from asking for an
    // image no texture can hold.
    if (!(small >= 1.0f)) return 1;
    // Compared while still a float, since casting a value beyond the int range is undefined. A
    // factor of 0 turns a positive source size into infinity and ends here; 801 / 4 = 200.25 goes
    // on and becomes 200.
    if (small >= static_cast<float>(bb_graphics2_MaxTextureSize)) return bb_graphics2_MaxTextureSize;
    return static_cast<int32_t>(small);
}

void c_BlurShaderEffect::p_Render3(const Ref<c_Image2>& source, const Ref<c_Image2>& target) {
    if (bb_printlog_PrintError(!m_canvas, "SHADER HAS NULL CANVAS")) return;
    if (!source || !target) return;
    c_Canvas& canvas = *m_canvas;
    const int32_t tw = target->p_Width(), th = target->p_Height();
    canvas.p_Clear2(0, 0, 0, 1);
    // Set once, in the target's size; the small passes below do not set them again.
    canvas.p_SetProjection2d(0, static_cast<float>(tw), 0, static_cast<float>(th), -1, 1);
    canvas.p_SetViewport(0, 0, tw, th);

    const float smallX = static_cast<float>(source->p_Width()) / m_downscale;
    const float smallY = static_cast<float>(source->p_Height()) / m_downscale;
    // The work images are whole pixels; comparing with the whole-pixel size
    // (not the fractional quotient) keeps them from frame to frame when the
    // source size is not a multiple of the downscale factor.
    const int32_t w = p_WorkSize(source->p_Width()), h = p_WorkSize(source->p_Height());
    // Looping over the addresses lets the assignment replace the members themselves. A new
    // downscale factor from p_Init19 takes effect here, at the next render.
    for (Ref<c_Image2>* work : {&m_workA, &m_workB}) {
        if (!*work || (*work)->p_Width() != w || (*work)->p_Height() != h)
            *work = c_Image2::m_new(w, h, 0.5f, 0.5f, c_Texture::FILTER);
    }
    if (bb_printlog_PrintError(!m_workA || !m_workB, "blur work images could not be made")) return;

    // Shrinking uses the source's own material and texture coordinates, so a source that is part
    // of a larger texture brings in just its own part.
    canvas.p_SetRenderTarget(m_workA);
    canvas.p_DrawRect(0, 0, smallX, smallY, source->m__material, source->m__s0, source->m__t0, source->m__s1,
                      source->m__t1);
    canvas.p_Flush();

    p_SetSize(w, h);
    // Each pass goes from m_workA to m_workB and back, so the result ends in m_workA whatever the
    // count. With 0 passes the target gets the shrunk picture unblurred.
    for (int32_t pass = 0; pass < m_passes; ++pass) {
        p_SetDirection(1, 0);
        p_SetTexture2(colorTextureOf(m_workA));
        canvas.p_SetRenderTarget(m_workB);
        canvas.p_DrawRect(0, 0, smallX, smallY, m_material, 0, 0, 1, 1);
        // Both directions use the same material, so this draw is flushed before the direction and
        // texture are replaced.
        canvas.p_Flush();

        p_SetDirection(0, 1);
        p_SetTexture2(colorTextureOf(m_workB));
        canvas.p_SetRenderTarget(m_workA);
        canvas.p_DrawRect(0, 0, smallX, smallY, m_material, 0, 0, 1, 1);
        canvas.p_Flush();
    }

    canvas.p_SetRenderTarget(target);
    canvas.p_DrawRect(0, 0, static_cast<float>(tw), static_cast<float>(th), m_workA->m__material, m_workA->m__s0,
                      m_workA->m__t0, m_workA->m__s1, m_workA->m__t1);
    canvas.p_Flush();
}

// ---------------------------------------------------------------- shader

Ref<c_BlurShader> c_BlurShader::m_new() {
    auto shader = bb_New<c_BlurShader>();
    shader->m__source = c_Asset::m_txt("shaders/blur7shader.glsl");
    shader->p_Build2();
    return shader;
}

void c_BlurShader::p_OnInitMaterial(const Ref<c_Material>& material) {
    // Starting values for a new material; the blur effect sets its own texture, size and direction
    // before it draws with it.
    material->p_SetTexture("ColorTexture", c_Texture::m_White());
    material->p_SetScalar("SizeX", 1024);
    material->p_SetScalar("SizeY", 768);
    material->p_SetScalar("DirectionX", 1);
    material->p_SetScalar("DirectionY", 0);
}
