// Renderer module state and its one-time set-up: the shared buffers, the
// window's framebuffer name, the main program text, the five stock shaders
// and the default grid font.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/shader.h"

class c_Font2;

class c_BumpShader : public c_Shader {
public:
    static Ref<c_BumpShader> m_new(const std::string& source);
    void p_OnInitMaterial(const Ref<c_Material>& material) override;
    // Looks for the colour, specular and normal maps beside path by their
    // suffixes; null when none of them loads.
    Ref<c_Material> p_OnLoadMaterial(const Ref<c_Material>& material, const std::string& path, int32_t textureFlags) override;
};

class c_MatteShader : public c_Shader {
public:
    static Ref<c_MatteShader> m_new(const std::string& source);
    void p_OnInitMaterial(const Ref<c_Material>& material) override;
};

extern bool bb_graphics2_inited;
extern int32_t bb_graphics2_defaultFbo;
extern Ref<c_Shader> bb_graphics2_fastShader;
extern Ref<c_Shader> bb_graphics2_bumpShader;
extern Ref<c_Shader> bb_graphics2_matteShader;
extern Ref<c_Shader> bb_graphics2_shadowShader;
extern Ref<c_Shader> bb_graphics2_lightMapShader;
extern Ref<c_Shader> bb_graphics2_defaultShader;
extern Ref<c_Font2> bb_graphics2_defaultFont;
// Identity with element 5 = -1 once set up: turns canvas y downwards for the
// window.
extern std::array<float, 16> bb_graphics2_flipYMatrix;

// Runs once per process, with the GL context current; later calls return at
// once.
void bb_graphics2_InitNacre2();
