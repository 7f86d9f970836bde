// GLSL shaders spliced into the main program text and built as GL programs,
// one per number of active lights (0 to 4), plus the process-wide render
// state the programs' standard uniforms are fed from.
//
// The contract between the main program text and a shader's own source (the
// attribute and uniform names, NUM_LIGHTS and the B3D_ defines) is written
// down in docs/SHADERS.md.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"

class c_Material;
class c_Texture;

// A small tokenizer: identifiers, integers, double-quoted strings and one- or
// two-character symbols; "'" starts a comment to the end of the line.
class c_Parser : public c_Object {
public:
    static constexpr int32_t T_EOF = 0;
    static constexpr int32_t T_IDENT = 1;
    static constexpr int32_t T_INT = 2;
    static constexpr int32_t T_STRING = 4;
    static constexpr int32_t T_SYMBOL = 5;

    std::vector<uint32_t> m__text;
    int32_t m__pos = 0;
    int32_t m__len = 0;
    std::string m__toke;
    int32_t m__tokeType = 0;

    static Ref<c_Parser> m_new(const std::string& text);
    void p_SetText(const std::string& text);
    const std::string& p_Toke() const { return m__toke; }
    int32_t p_TokeType() const { return m__tokeType; }
    std::string p_Bump();
    std::string p_Parse();
    bool p_CParse(const std::string& text);
    void p_Parse2(const std::string& text);
    std::string p_CParseIdent();
    std::string p_ParseIdent();
};

class c_GlslParser : public c_Parser {
public:
    static Ref<c_GlslParser> m_new(const std::string& text);
    std::string p_ParseType();
};

class c_GLUniform : public c_Object {
public:
    std::string m_name;
    int32_t m_location = -1;
    int32_t m_size = 0;
    int32_t m_type = 0;

    static Ref<c_GLUniform> m_new(const std::string& name, int32_t location, int32_t size, int32_t type);
};

class c_GLProgram : public c_Object {
public:
    int32_t m_program = 0;
    std::vector<Ref<c_GLUniform>> m_matuniforms;
    int32_t m_mvpMatrix = -1;
    int32_t m_mvMatrix = -1;
    int32_t m_clipPosScale = -1;
    int32_t m_globalColor = -1;
    int32_t m_fogColor = -1;
    int32_t m_ambientLight = -1;
    int32_t m_lightColors = -1;
    int32_t m_lightVectors = -1;
    int32_t m_shadowTexture = -1;

    static Ref<c_GLProgram> m_new(int32_t program, std::vector<Ref<c_GLUniform>> uniforms);
    void p_Bind();
};

class c_Shader : public c_Object {
public:
    std::string m__source;
    std::string m__vsource;
    std::string m__fsource;
    std::set<std::string> m__uniforms;
    // Index = number of active lights; an unlit shader shares program 0 in
    // all five slots. Null only before the first build.
    std::array<Ref<c_GLProgram>, 5> m__glPrograms;
    int32_t m__seq = 0;
    Ref<c_Material> m__defaultMaterial;
    // The defines the last build produced, in ascending order.
    std::vector<std::string> m__defines;

    static Ref<c_Shader> m_new(const std::string& source);
    virtual ~c_Shader() = default;

    void p_Build3(const std::string& source);
    // Builds every program; a malformed declaration, a main program text
    // without its chunk markers, a stage that does not compile or a program
    // that does not link ends the program with its fatal error.
    void p_Build2();
    // The scan p_Build2 starts with: fills the uniforms set and the defines
    // from the source and returns the defines text ("#define NAME 1" lines).
    std::string p_Scan();
    Ref<c_GLProgram> p_Build(int32_t numLights);
    // Makes the program for the current light count current (rebuilding the
    // programs first in a new GL context); false only when there is none.
    bool p_Bind();
    Ref<c_Material> p_DefaultMaterial();

    virtual void p_OnInitMaterial(const Ref<c_Material>& material);
    virtual Ref<c_Material> p_OnLoadMaterial(const Ref<c_Material>& material, const std::string& path,
                                             int32_t textureFlags);
};

// Process-wide render state, written by canvas validation, read by binding.
extern Ref<c_GLProgram> bb_graphics2_rs_program;
extern Ref<c_Material> bb_graphics2_rs_material;
extern int32_t bb_graphics2_rs_numLights;
extern std::array<float, 16> bb_graphics2_rs_projMatrix;
extern std::array<float, 16> bb_graphics2_rs_modelViewMatrix;
extern std::array<float, 16> bb_graphics2_rs_modelViewProjMatrix;
extern std::array<float, 4> bb_graphics2_rs_clipPosScale;
extern std::array<float, 4> bb_graphics2_rs_globalColor;
extern std::array<float, 4> bb_graphics2_rs_fogColor;
extern std::array<float, 4> bb_graphics2_rs_ambientLight;
extern std::array<float, 16> bb_graphics2_rs_lightColors;
extern std::array<float, 16> bb_graphics2_rs_lightVectors;
extern Ref<c_Texture> bb_graphics2_rs_shadowTexture;
// The main program text ("nacre2_program.glsl").
extern std::string bb_graphics2_mainShader;
