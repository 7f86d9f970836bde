// The renderer's stock shader kinds. The module state and the one-time
// set-up they belong to are declared in engine/renderinit.h, which the
// renderer's lower parts include.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/renderinit.h"
#include "engine/shader.h"

class c_BumpShader : public c_Shader {
public:
    static Ref<c_BumpShader> m_new(const std::string& source);
    void p_OnInitMaterial(const Ref<c_Material>& material) override;
    // Looks for the colour, specular and normal maps beside path by their
    // suffixes; null when none of them loads.
    Ref<c_Material> p_OnLoadMaterial(const Ref<c_Material>& material, const std::string& path,
                                     int32_t textureFlags) override;
};

class c_MatteShader : public c_Shader {
public:
    static Ref<c_MatteShader> m_new(const std::string& source);
    void p_OnInitMaterial(const Ref<c_Material>& material) override;
};
