/*
 * Stores a shader's named parameters and uploads them as uniforms when the material is bound.
 * m_new lets the shader declare names while m__inited is false; from then on the setters only
 * replace values under known names. p_Bind walks the bound program's uniform list and looks each
 * name up here. Textures carry a use count of their own: p_SetTexture retains, and p_Destroy or a
 * replacement releases.
 */
#include "engine/material.h"

#include <epoxy/gl.h>

#include "core/fatal.h"
#include "core/text.h"
#include "engine/renderinit.h"
#include "engine/shader.h"

Ref<std::vector<float>> bb_graphics2_Vec4(float x, float y, float z, float w) {
    return bb_New<std::vector<float>>(std::vector<float>{x, y, z, w});
}

Ref<c_Material> c_Material::m_new(const Ref<c_Shader>& shader) {
    bb_graphics2_InitNacre2();
    auto m = bb_New<c_Material>();
    m->m__shader = shader ? shader : bb_graphics2_defaultShader;
    // Must run before m__inited is set, or the setters would reject the names the hook declares.
    if (m->m__shader) m->m__shader->p_OnInitMaterial(m);
    m->m__inited = true;
    return m;
}

Ref<c_Material> c_Material::m_Load(const std::string& path, int32_t textureFlags, const Ref<c_Shader>& shader) {
    auto m = m_new(shader);
    auto s = m->p_Shader();
    if (!s) return nullptr;
    return s->p_OnLoadMaterial(m, path, textureFlags);
}

void c_Material::p_SetTexture(const std::string& name, const Ref<c_Texture>& texture) {
    // Null is ignored even during the init hook, so it neither declares a name nor clears a
    // texture.
    if (!texture) return;
    auto it = m__textures.find(name);
    if (m__inited && it == m__textures.end()) return;
    // Retaining the new texture before releasing the old one keeps the count above zero when the
    // same texture is set again.
    texture->p_Retain();
    Ref<c_Texture> old;
    if (it != m__textures.end()) old = it->second;
    m__textures[name] = texture;
    if (name == "ColorTexture") m__colorTexture = texture;
    if (old) old->p_Release();
}

void c_Material::p_SetScalar(const std::string& name, float value) {
    if (m__inited && !m__scalars.count(name)) return;
    m__scalars[name] = value;
}

void c_Material::p_SetVector(const std::string& name, const Ref<std::vector<float>>& value) {
    if (m__inited && !m__vectors.count(name)) return;
    m__vectors[name] = value;
}

Ref<c_Texture> c_Material::p_GetTexture(const std::string& name, const Ref<c_Texture>& defaultValue) const {
    auto it = m__textures.find(name);
    return it != m__textures.end() ? it->second : defaultValue;
}

float c_Material::p_GetScalar(const std::string& name, float defaultValue) const {
    auto it = m__scalars.find(name);
    return it != m__scalars.end() ? it->second : defaultValue;
}

Ref<std::vector<float>> c_Material::p_GetVector(const std::string& name,
                                                const Ref<std::vector<float>>& defaultValue) const {
    auto it = m__vectors.find(name);
    return it != m__vectors.end() ? it->second : defaultValue;
}

Ref<c_Shader> c_Material::p_Shader() const { return m__shader ? m__shader : m__weakShader.lock(); }

// Breaks the ownership cycle between a shader and the material it owns. Afterwards p_Shader has to
// lock the weak reference and gives null once the shader is gone.
void c_Material::p_HoldShaderWeakly() {
    if (!m__shader) return;
    m__weakShader = m__shader;
    m__shader = nullptr;
}

int32_t c_Material::p_Width() const { return m__colorTexture ? m__colorTexture->m_width : 0; }
int32_t c_Material::p_Height() const { return m__colorTexture ? m__colorTexture->m_height : 0; }

// Releases once per map entry, matching the retains. m__colorTexture is a second reference to one
// of these entries and took no retain, so it is not released here.
void c_Material::p_Destroy() {
    for (auto& [name, texture] : m__textures) {
        if (texture) texture->p_Release();
    }
}

bool c_Material::p_Bind() {
    auto shader = p_Shader();
    if (!shader || !shader->p_Bind()) return false;
    // The shader is bound first in any case; the uniforms are skipped when this material is
    // already the current one.
    if (bb_graphics2_rs_material.get() == this) return true;
    bb_graphics2_rs_material = bb_Self(this);

    // Samplers take units in list order: the first gets 0, the second 1. Other uniforms use none.
    int32_t unit = 0;
    for (const auto& u : bb_graphics2_rs_program->m_matuniforms) {
        switch (u->m_type) {
        case GL_SAMPLER_2D: {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            auto texture = p_GetTexture(u->m_name);
            GLuint name = texture ? static_cast<GLuint>(texture->p_GLTexture()) : 0;
            glBindTexture(GL_TEXTURE_2D, name);
            glUniform1i(u->m_location, unit);
            ++unit;
            break;
        }
        case GL_FLOAT_VEC4: {
            auto v = p_GetVector(u->m_name);
            // A missing or short vector is fed as four ones.
            if (v && v->size() >= 4) {
                glUniform4fv(u->m_location, 1, v->data());
            } else {
                const float one[4] = {1, 1, 1, 1};
                glUniform4fv(u->m_location, 1, one);
            }
            break;
        }
        case GL_FLOAT: glUniform1f(u->m_location, p_GetScalar(u->m_name, 1.0f)); break;
        default:
            hostError("Unsupported uniform type: name=" + u->m_name + ", location=" + bb_text_FromInt(u->m_location) +
                      ", size=" + bb_text_FromInt(u->m_size) + ", type=" + bb_text_FromInt(u->m_type));
        }
    }
    // Makes unit 0 active again, so later texture binds do not land on the last sampler's unit.
    if (unit > 0) glActiveTexture(GL_TEXTURE0);
    return true;
}
