// Renderer module state and its one-time set-up (defined by the graphics
// module, engine/graphics2.cpp): the window's framebuffer name, the stock
// shaders and the default grid font. Textures, shaders, materials and draw
// lists run the set-up lazily before their first GL use; they include this
// header, never graphics2.h, so the renderer's files depend one way.
#pragma once

#include <array>
#include <cstdint>

#include "core/object.h"

class c_Font2;
class c_Shader;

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
