// A shader plus named parameters: textures, floats and 4-float vectors. The
// shader's init hook declares the names by setting their defaults; after
// that a material ignores names its shader never declared.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/texture.h"

class c_Shader;

class c_Material : public c_RefCounted {
public:
    bool m__inited = false;
    std::map<std::string, Ref<c_Texture>> m__textures;
    Ref<c_Texture> m__colorTexture;
    Ref<c_Shader> m__shader;
    // Set instead of m__shader for a shader's own default material, which
    // the shader owns.
    WeakRef<c_Shader> m__weakShader;
    std::map<std::string, float> m__scalars;
    // The vector given is stored itself: later changes to it show.
    std::map<std::string, Ref<std::vector<float>>> m__vectors;

    // Null shader: the default shader.
    static Ref<c_Material> m_new(const Ref<c_Shader>& shader);
    // Null when the shader's load hook finds nothing at path.
    static Ref<c_Material> m_Load(const std::string& path, int32_t textureFlags, const Ref<c_Shader>& shader);

    void p_SetTexture(const std::string& name, const Ref<c_Texture>& texture);
    void p_SetScalar(const std::string& name, float value);
    void p_SetVector(const std::string& name, const Ref<std::vector<float>>& value);
    Ref<c_Texture> p_GetTexture(const std::string& name, const Ref<c_Texture>& defaultValue = nullptr) const;
    float p_GetScalar(const std::string& name, float defaultValue = 1.0f) const;
    Ref<std::vector<float>> p_GetVector(const std::string& name,
                                        const Ref<std::vector<float>>& defaultValue = nullptr) const;
    const Ref<c_Texture>& p_ColorTexture() const { return m__colorTexture; }
    Ref<c_Shader> p_Shader() const;
    int32_t p_Width() const;
    int32_t p_Height() const;
    void p_Destroy() override;
    // Binds the shader's program and feeds its custom uniforms from this
    // material; false when the shader has no working program.
    bool p_Bind();

    void p_HoldShaderWeakly();
};

// Convenience for vector parameters.
Ref<std::vector<float>> bb_graphics2_Vec4(float x, float y, float z, float w);
