// Post-process effects: a pass that renders one offscreen image into another
// through a shader material. The canvas that uses an effect renders its
// layers up to the effect's priority into an image, lets the effect render
// that into a second image and draws the second one in their place.
#pragma once

#include <cstdint>

#include "engine/canvas.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/shader.h"

class c_ShaderEffect : public c_Object {
public:
    // Layers with a priority up to this pass through the effect.
    int32_t m_priority = 40;
    Ref<c_Material> m_material;

    // One canvas without a target image for every effect's offscreen passes,
    // made by the first m_new.
    static inline Ref<c_Canvas> m_canvas;

    virtual ~c_ShaderEffect() = default;

    static Ref<c_ShaderEffect> m_new(const Ref<c_Shader>& shader);
    // An effect without material.
    static Ref<c_ShaderEffect> m_new2();

    // Material parameter "ColorTexture".
    void p_SetTexture2(const Ref<c_Texture>& texture);
    // One pass of the effect material over the whole target, reading the
    // source's colour texture.
    virtual void p_Render3(const Ref<c_Image2>& source, const Ref<c_Image2>& target);

protected:
    // What m_new does after construction.
    void p_InitEffect(const Ref<c_Shader>& shader);
};

// Blur: the source shrunk by the downscale factor into a small image, blurred
// by pairs of horizontal and vertical passes between two small images, and
// stretched back over the target.
class c_BlurShaderEffect : public c_ShaderEffect {
public:
    float m_downscale = 4;
    int32_t m_passes = 3;
    Ref<c_Image2> m_workA;
    Ref<c_Image2> m_workB;

    static Ref<c_BlurShaderEffect> m_new(const Ref<c_Shader>& shader);
    static Ref<c_BlurShaderEffect> m_new2();

    void p_Init19(float downscale, int32_t passes);
    // Material scalars "SizeX" and "SizeY": the work image size in pixels.
    void p_SetSize(int32_t w, int32_t h);
    // Material scalars "DirectionX" and "DirectionY".
    void p_SetDirection(float x, float y);
    void p_Render3(const Ref<c_Image2>& source, const Ref<c_Image2>& target) override;

    // The whole-pixel size of the work images for a source size: the source
    // divided by the downscale factor, dropping the fraction, at least 1.
    int32_t p_WorkSize(int32_t sourceSize) const;
};

// The blur's shader, built from "shaders/blur7shader.glsl": a one-dimensional
// blur of "ColorTexture" along ("DirectionX", "DirectionY"), one texel being
// 1 / "SizeX" by 1 / "SizeY".
class c_BlurShader : public c_Shader {
public:
    static Ref<c_BlurShader> m_new();
    void p_OnInitMaterial(const Ref<c_Material>& material) override;
};
