/*
 * Sets up the renderer's shared state once and defines how the bump and matte shaders fill their
 * materials. The set-up creates the vertex buffers, notes the framebuffer in use, then loads the
 * shader sources, stock shaders and default font. Each stock kind gives a material its starting
 * values in p_OnInitMaterial; the bump kind can then replace them with maps found by file name.
 */
#include "engine/graphics2.h"

#include <epoxy/gl.h>

#include "core/fatal.h"
#include "engine/drawlist.h"
#include "engine/gridfont.h"
#include "engine/material.h"
#include "engine/render_host.h"
#include "engine/texture.h"

bool bb_graphics2_inited = false;
int32_t bb_graphics2_defaultFbo = 0;
Ref<c_Shader> bb_graphics2_fastShader;
Ref<c_Shader> bb_graphics2_bumpShader;
Ref<c_Shader> bb_graphics2_matteShader;
Ref<c_Shader> bb_graphics2_shadowShader;
Ref<c_Shader> bb_graphics2_lightMapShader;
Ref<c_Shader> bb_graphics2_defaultShader;
Ref<c_Font2> bb_graphics2_defaultFont;
// Starts as the identity; the set-up negates the y scale at index 5, which is on the diagonal, so
// a y of 3 becomes -3.
std::array<float, 16> bb_graphics2_flipYMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void bb_graphics2_InitNacre2() {
    if (bb_graphics2_inited) return;
    // Set before the work starts, so a call that arrives during the set-up returns at once instead
    // of starting it again.
    bb_graphics2_inited = true;

    bb_graphics2_InitVbos();

    GLint fbo = 0;
    // The framebuffer bound at this moment is recorded as the default, so the set-up has to run
    // with the GL context current and the intended output framebuffer bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    bb_graphics2_defaultFbo = fbo;

    bb_graphics2_mainShader = bb_render_LoadString("mardovan://data/nacre2_program.glsl");

    bb_graphics2_fastShader = c_Shader::m_new(bb_render_LoadString("mardovan://data/nacre2_fastshader.glsl"));
    bb_graphics2_bumpShader = c_BumpShader::m_new(bb_render_LoadString("mardovan://data/nacre2_bumpshader.glsl"));
    bb_graphics2_matteShader = c_MatteShader::m_new(bb_render_LoadString("mardovan://data/nacre2_matteshader.glsl"));
    bb_graphics2_shadowShader = c_Shader::m_new(bb_render_LoadString("mardovan://data/nacre2_shadowshader.glsl"));
    bb_graphics2_lightMapShader = c_Shader::m_new(bb_render_LoadString("mardovan://data/nacre2_lightmapshader.glsl"));
    // Both names refer to the same shader object, not to two builds of it.
    bb_graphics2_defaultShader = bb_graphics2_bumpShader;

    bb_graphics2_defaultFont = c_Font2::m_Load("mardovan://data/nacre2_font.png", 32, 96, true);
    if (!bb_graphics2_defaultFont) hostError("Can't load default font");

    bb_graphics2_flipYMatrix[5] = -1.0f;
}

// ---------------------------------------------------------------- stock shaders

Ref<c_BumpShader> c_BumpShader::m_new(const std::string& source) {
    auto s = bb_New<c_BumpShader>();
    s->p_Build3(source);
    return s;
}

void c_BumpShader::p_OnInitMaterial(const Ref<c_Material>& material) {
    material->p_SetTexture("ColorTexture", c_Texture::m_White());
    material->p_SetTexture("SpecularTexture", c_Texture::m_Black());
    material->p_SetTexture("NormalTexture", c_Texture::m_Flat());
    material->p_SetVector("AmbientColor", bb_graphics2_Vec4(1, 1, 1, 1));
    material->p_SetScalar("Roughness", 1.0f);
}

Ref<c_Material> c_BumpShader::p_OnLoadMaterial(const Ref<c_Material>& material, const std::string& path,
                                               int32_t textureFlags) {
    std::string ext;
    std::string base = path;
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot counts as the start of an extension only after the last slash: "art/rock.jpg" splits
    // into "art/rock" and "jpg", while "art.v2/rock" has no extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot + 1);
        base = path.substr(0, dot);
    }
    // Without an extension the whole path is the base and png is assumed, so "rock" is tried as
    // "rock.png", then "rock_d.png" and so on.
    if (ext.empty()) {
        base = path;
        ext = "png";
    }
    // Tries the suffixes in order and stops at the first texture that loads, so a plain "rock.jpg"
    // wins over "rock_d.jpg". All maps must share the extension of the given path.
    auto first = [&](std::initializer_list<const char*> suffixes) -> Ref<c_Texture> {
        for (const char* suffix : suffixes) {
            auto t = c_Texture::m_Load(base + suffix + "." + ext, 4, textureFlags);
            if (t) return t;
        }
        return nullptr;
    };
    auto color = first({"", "_d", "_diff", "_diffuse"});
    auto specular = first({"_s", "_spec", "_specular", "_SPECULAR"});
    auto normal = first({"_n", "_norm", "_normal", "_NORMALS"});
    // Returning before any setter runs leaves the material untouched when no map was found.
    if (!color && !specular && !normal) return nullptr;

    material->p_SetTexture("ColorTexture", color);
    material->p_SetTexture("SpecularTexture", specular);
    material->p_SetTexture("NormalTexture", normal);
    // A specular or normal map turns the ambient colour black and halves the starting roughness; a
    // material with only a colour map keeps the values it already had.
    if (specular || normal) {
        material->p_SetVector("AmbientColor", bb_graphics2_Vec4(0, 0, 0, 1));
        material->p_SetScalar("Roughness", 0.5f);
    }
    // The loop goes over pointers because some of the three may be null, and it releases the
    // textures only after they have been handed to the material.
    for (auto* t : {&color, &specular, &normal}) {
        if (*t) (*t)->p_Release();
    }
    return material;
}

Ref<c_MatteShader> c_MatteShader::m_new(const std::string& source) {
    auto s = bb_New<c_MatteShader>();
    s->p_Build3(source);
    return s;
}

// Unlike the bump kind, ambient starts black and no specular or normal texture is set.
void c_MatteShader::p_OnInitMaterial(const Ref<c_Material>& material) {
    material->p_SetTexture("ColorTexture", c_Texture::m_White());
    material->p_SetVector("AmbientColor", bb_graphics2_Vec4(0, 0, 0, 1));
    material->p_SetScalar("Roughness", 1.0f);
}
