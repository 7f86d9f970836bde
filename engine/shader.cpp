/*
 * Turns a shader's source text into linked GL programs and binds them with the renderer's current
 * state. A small tokenizer scans the source for uniforms and for names that switch features on;
 * the source is then set into the main program text and compiled for zero to four lights. Binding
 * picks the program for the current light count and uploads the shared bb_graphics2_rs_ values,
 * but only when the program changes. The source is kept, so everything can be rebuilt when the GL
 * context count moves on.
 */
#include "engine/shader.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/fatal.h"
#include "core/text.h"
#include "engine/glutil.h"
#include "engine/material.h"
#include "engine/render_host.h"
#include "engine/renderinit.h"
#include "engine/texture.h"

// The program c_Shader::p_Bind last made current. While it stays the same, the values below are
// not uploaded again, so after changing one of them this has to be cleared for the change to reach
// the shader.
Ref<c_GLProgram> bb_graphics2_rs_program;
Ref<c_Material> bb_graphics2_rs_material;
int32_t bb_graphics2_rs_numLights = 0;
std::array<float, 16> bb_graphics2_rs_projMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
std::array<float, 16> bb_graphics2_rs_modelViewMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
std::array<float, 16> bb_graphics2_rs_modelViewProjMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
std::array<float, 4> bb_graphics2_rs_clipPosScale = {1, 1, 1, 1};
std::array<float, 4> bb_graphics2_rs_globalColor = {1, 1, 1, 1};
std::array<float, 4> bb_graphics2_rs_fogColor = {0, 0, 0, 0};
std::array<float, 4> bb_graphics2_rs_ambientLight = {0, 0, 0, 1};
// Four floats for each of up to four lights, packed one after another; the same holds for the
// light vectors.
std::array<float, 16> bb_graphics2_rs_lightColors = {};
std::array<float, 16> bb_graphics2_rs_lightVectors = {};
Ref<c_Texture> bb_graphics2_rs_shadowTexture;
// The text p_Build2 cuts at its //@vertex and //@fragment markers. It must be filled before a
// shader is built.
std::string bb_graphics2_mainShader;

// ---------------------------------------------------------------- tokenizer

Ref<c_Parser> c_Parser::m_new(const std::string& text) {
    auto p = bb_New<c_Parser>();
    p->p_SetText(text);
    return p;
}

// Positions count decoded characters, not bytes. The closing p_Bump reads the first token, so the
// parser is ready for p_CParse at once.
void c_Parser::p_SetText(const std::string& text) {
    m__text = bb_text_Decode(text);
    m__len = static_cast<int32_t>(m__text.size());
    m__pos = 0;
    p_Bump();
}

namespace {
bool isAlpha(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

// Moves to the next token and returns it; at the end of the text the token is empty and its type
// T_EOF. Only an apostrophe starts a comment here, so words inside GLSL comments are read as
// ordinary tokens.
std::string c_Parser::p_Bump() {
    for (;;) {
        while (m__pos < m__len && m__text[m__pos] <= 32) ++m__pos;
        if (m__pos < m__len && m__text[m__pos] == '\'') {
            while (m__pos < m__len && m__text[m__pos] != '\n') ++m__pos;
            // Goes round again because more blanks or another comment line may follow.
            continue;
        }
        break;
    }
    m__toke.clear();
    if (m__pos >= m__len) {
        m__tokeType = T_EOF;
        return m__toke;
    }
    const int32_t start = m__pos;
    const uint32_t c = m__text[m__pos++];
    if (isAlpha(c) || c == '_') {
        while (m__pos < m__len && (isAlpha(m__text[m__pos]) || isDigit(m__text[m__pos]) || m__text[m__pos] == '_'))
            ++m__pos;
        m__tokeType = T_IDENT;
    } else if (isDigit(c)) {
        while (m__pos < m__len && isDigit(m__text[m__pos])) ++m__pos;
        m__tokeType = T_INT;
    } else if (c == '"') {
        while (m__pos < m__len && m__text[m__pos] != '"') ++m__pos;
        if (m__pos >= m__len) hostError("String literal missing closing quote");
        ++m__pos;
        m__tokeType = T_STRING;
    } else {
        // A symbol is one character, plus a directly following '=': "+=" is one token, "&&" is
        // two.
        if (m__pos < m__len && m__text[m__pos] == '=') ++m__pos;
        m__tokeType = T_SYMBOL;
    }
    // A string token keeps its quotes, so it never equals an identifier with the same letters.
    for (int32_t i = start; i < m__pos; ++i) bb_text_AppendChar(m__toke, m__text[i]);
    return m__toke;
}

// Returns the token being left, whereas p_Bump returns the one arrived at.
std::string c_Parser::p_Parse() {
    std::string t = m__toke;
    p_Bump();
    return t;
}

// Takes the token only when it matches; otherwise the parser stays put, so callers can try one
// alternative after another.
bool c_Parser::p_CParse(const std::string& text) {
    if (m__toke != text) return false;
    p_Bump();
    return true;
}

void c_Parser::p_Parse2(const std::string& text) {
    if (!p_CParse(text)) hostError("Expecting '" + text + "'");
}

// "" can only mean that no identifier was there, since an identifier has at least one character;
// p_ParseIdent relies on this.
std::string c_Parser::p_CParseIdent() {
    if (m__tokeType != T_IDENT) return "";
    return p_Parse();
}

std::string c_Parser::p_ParseIdent() {
    std::string id = p_CParseIdent();
    if (id.empty()) hostError("Expecting identifier");
    return id;
}

Ref<c_GlslParser> c_GlslParser::m_new(const std::string& text) {
    auto p = bb_New<c_GlslParser>();
    p->p_SetText(text);
    return p;
}

std::string c_GlslParser::p_ParseType() { return p_ParseIdent(); }

// ---------------------------------------------------------------- programs

Ref<c_GLUniform> c_GLUniform::m_new(const std::string& name, int32_t location, int32_t size, int32_t type) {
    auto u = bb_New<c_GLUniform>();
    u->m_name = name;
    u->m_location = location;
    u->m_size = size;
    u->m_type = type;
    return u;
}

// Looks the engine's own uniforms up once, after linking. A location of -1 means the linked
// program does not use that uniform, and p_Bind then skips it.
Ref<c_GLProgram> c_GLProgram::m_new(int32_t program, std::vector<Ref<c_GLUniform>> uniforms) {
    auto p = bb_New<c_GLProgram>();
    p->m_program = program;
    p->m_matuniforms = std::move(uniforms);
    auto loc = [program](const char* name) {
        return static_cast<int32_t>(glGetUniformLocation(static_cast<GLuint>(program), name));
    };
    p->m_mvpMatrix = loc("ModelViewProjectionMatrix");
    p->m_mvMatrix = loc("ModelViewMatrix");
    p->m_clipPosScale = loc("ClipPosScale");
    p->m_globalColor = loc("GlobalColor");
    p->m_fogColor = loc("FogColor");
    p->m_ambientLight = loc("AmbientLight");
    p->m_lightColors = loc("LightColors");
    p->m_lightVectors = loc("LightVectors");
    p->m_shadowTexture = loc("ShadowTexture");
    return p;
}

// glUniform calls act on the program in use, so glUseProgram has to come first.
void c_GLProgram::p_Bind() {
    glUseProgram(static_cast<GLuint>(m_program));
    if (m_mvpMatrix != -1) glUniformMatrix4fv(m_mvpMatrix, 1, GL_FALSE, bb_graphics2_rs_modelViewProjMatrix.data());
    if (m_mvMatrix != -1) glUniformMatrix4fv(m_mvMatrix, 1, GL_FALSE, bb_graphics2_rs_modelViewMatrix.data());
    if (m_clipPosScale != -1) glUniform4fv(m_clipPosScale, 1, bb_graphics2_rs_clipPosScale.data());
    if (m_globalColor != -1) glUniform4fv(m_globalColor, 1, bb_graphics2_rs_globalColor.data());
    if (m_fogColor != -1) glUniform4fv(m_fogColor, 1, bb_graphics2_rs_fogColor.data());
    if (m_ambientLight != -1) glUniform4fv(m_ambientLight, 1, bb_graphics2_rs_ambientLight.data());
    // The count is in vec4s: two lights send the first eight floats of each array. With no lights
    // the old values stay in the program.
    const int32_t lights = std::clamp(bb_graphics2_rs_numLights, 0, 4);
    if (lights > 0) {
        if (m_lightColors != -1) glUniform4fv(m_lightColors, lights, bb_graphics2_rs_lightColors.data());
        if (m_lightVectors != -1) glUniform4fv(m_lightVectors, lights, bb_graphics2_rs_lightVectors.data());
    }
    // Unit 7 is kept for the shadow map and gets the white texture when there is none, so no
    // earlier texture stays bound there.
    glActiveTexture(GL_TEXTURE0 + 7);
    if (m_shadowTexture != -1 && bb_graphics2_rs_shadowTexture) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bb_graphics2_rs_shadowTexture->p_GLTexture()));
        glUniform1i(m_shadowTexture, 7);
    } else {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(c_Texture::m_White()->p_GLTexture()));
    }
    // Back to unit 0, so that a later glBindTexture that selects no unit does not replace the
    // shadow map.
    glActiveTexture(GL_TEXTURE0);
}

// ---------------------------------------------------------------- shaders

Ref<c_Shader> c_Shader::m_new(const std::string& source) {
    auto s = bb_New<c_Shader>();
    s->p_Build3(source);
    return s;
}

void c_Shader::p_Build3(const std::string& source) {
    m__source = source;
    p_Build2();
}

// Collects the declared uniforms and returns the #define lines for the features the source
// mentions. A name such as b3d_Diffuse yields B3D_DIFFUSE, and gl_FragCoord yields
// B3D_GL_FRAGCOORD.
std::string c_Shader::p_Scan() {
    std::set<std::string> defines;
    m__uniforms.clear();
    auto parser = c_GlslParser::m_new(m__source);
    while (parser->p_TokeType() != c_Parser::T_EOF) {
        if (parser->p_CParse("uniform")) {
            // Only the plain form "uniform type name;" is accepted. An array, a comma list or a
            // precision word before the type ends in hostError at the semicolon.
            parser->p_ParseType();
            std::string name = parser->p_ParseIdent();
            parser->p_Parse2(";");
            m__uniforms.insert(name);
            continue;
        }
        const std::string& toke = parser->p_Toke();
        if (parser->p_TokeType() == c_Parser::T_IDENT) {
            if (toke.size() >= 3 && toke.compare(0, 3, "gl_") == 0) {
                defines.insert("B3D_" + bb_text_ToUpper(toke));
            } else if (toke.size() >= 4 && toke.compare(0, 4, "b3d_") == 0) {
                defines.insert(bb_text_ToUpper(toke));
            }
        }
        parser->p_Bump();
    }
    // The set hands the names over sorted and without duplicates; the binary search in p_Build2
    // needs that order.
    m__defines.assign(defines.begin(), defines.end());
    std::string definesText;
    for (const auto& d : m__defines) definesText += "#define " + d + " 1\n";
    return definesText;
}

void c_Shader::p_Build2() {
    bb_graphics2_InitNacre2();

    const std::string definesText = p_Scan();

    // The main program text is the game's own data file: without its chunk
    // markers no shader can be built, and there is no fallback.
    const std::string& main = bb_graphics2_mainShader;
    const size_t vertexAt = main.find("//@vertex");
    const size_t fragmentAt = main.find("//@fragment");
    if (vertexAt == std::string::npos) hostError("Can't find //@vertex chunk");
    if (fragmentAt == std::string::npos) hostError("Can't find //@fragment chunk");
    // Whatever stands before the vertex marker goes into both stages.
    const std::string header = main.substr(0, vertexAt);
    const std::string vertexChunk =
        fragmentAt > vertexAt ? main.substr(vertexAt, fragmentAt - vertexAt) : main.substr(vertexAt);
    std::string fragmentChunk = main.substr(fragmentAt);
    if (fragmentAt < vertexAt) fragmentChunk = main.substr(fragmentAt, vertexAt - fragmentAt);
    static const std::string marker = "${SHADER}";
    // The search resumes behind the inserted source, so a marker inside the source itself is not
    // expanded again, which could go on for ever.
    for (size_t at = fragmentChunk.find(marker); at != std::string::npos;
         at = fragmentChunk.find(marker, at + m__source.size())) {
        fragmentChunk.replace(at, marker.size(), m__source);
    }
    m__vsource = definesText + header + vertexChunk;
    m__fsource = definesText + header + fragmentChunk;

    const auto lit = [this](const char* name) {
        return std::binary_search(m__defines.begin(), m__defines.end(), std::string(name));
    };
    const bool lighting = lit("B3D_DIFFUSE") || lit("B3D_SPECULAR");
    // Slot n is the program for n lights. A shader without lighting shares slot 0 in all five,
    // which saves four compilations and means a changed light count causes no program switch. Slot
    // 0 must therefore be built first.
    for (int32_t n = 0; n < 5; ++n) m__glPrograms[n] = n > 0 && !lighting ? m__glPrograms[0] : p_Build(n);
}

// NUM_LIGHTS is fixed at compile time, so each light count needs its own program.
Ref<c_GLProgram> c_Shader::p_Build(int32_t numLights) {
    const std::string prefix = "#define NUM_LIGHTS " + bb_text_FromInt(numLights) + "\n";
    const int32_t vs = bb_glutil_glCompile(GL_VERTEX_SHADER, prefix + m__vsource);
    const int32_t fs = bb_glutil_glCompile(GL_FRAGMENT_SHADER, prefix + m__fsource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, static_cast<GLuint>(vs));
    glAttachShader(program, static_cast<GLuint>(fs));
    // An attached shader is only marked here; GL frees it together with the program.
    glDeleteShader(static_cast<GLuint>(vs));
    glDeleteShader(static_cast<GLuint>(fs));
    // Attribute numbers take effect at link time, so they are set before it. They must match the
    // vertex layout in bb_graphics2_InitVbos.
    glBindAttribLocation(program, 0, "Position");
    glBindAttribLocation(program, 1, "Texcoord0");
    glBindAttribLocation(program, 2, "Tangent");
    glBindAttribLocation(program, 3, "Color");
    bb_glutil_glLink(static_cast<int32_t>(program));

    std::vector<Ref<c_GLUniform>> uniforms;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string uname(name, static_cast<size_t>(std::max(length, 0)));
        // Keeps only uniforms the shader's own source declares, which materials set; the engine's
        // own are looked up by c_GLProgram::m_new.
        if (!m__uniforms.count(uname)) continue;
        const GLint location = glGetUniformLocation(program, uname.c_str());
        if (location == -1) continue;
        uniforms.push_back(c_GLUniform::m_new(uname, location, size, static_cast<int32_t>(type)));
    }
    return c_GLProgram::m_new(static_cast<int32_t>(program), std::move(uniforms));
}

// Rebuilds first when the context count has changed, because program names from the old context
// mean nothing in the new one. Returns false when the chosen slot holds no program.
bool c_Shader::p_Bind() {
    const int32_t seq = bb_render_GraphicsSeq();
    if (m__seq != seq) {
        m__seq = seq;
        bb_graphics2_rs_program = nullptr;
        p_Build2();
    }
    // Light counts outside 0..4 use the nearest slot, so 6 lights take program 4.
    const Ref<c_GLProgram>& program = m__glPrograms[std::clamp(bb_graphics2_rs_numLights, 0, 4)];
    if (!program) return false;
    if (program != bb_graphics2_rs_program) {
        bb_graphics2_rs_program = program;
        // Uniform values belong to a program, so those the last material set do not carry over;
        // forgetting it lets the next material be applied afresh.
        bb_graphics2_rs_material = nullptr;
        program->p_Bind();
    }
    return true;
}

// Made on first request and then shared, so a change to it shows for everyone using the shader's
// default.
Ref<c_Material> c_Shader::p_DefaultMaterial() {
    if (!m__defaultMaterial) {
        m__defaultMaterial = c_Material::m_new(bb_Self(this));
        // The shader owns its default material; the material must not own
        // the shader back.
        m__defaultMaterial->p_HoldShaderWeakly();
    }
    return m__defaultMaterial;
}

// Gives every new material passed here a ColorTexture before any image is loaded.
void c_Shader::p_OnInitMaterial(const Ref<c_Material>& material) {
    material->p_SetTexture("ColorTexture", c_Texture::m_White());
}

// Returns null when the image cannot be loaded, and the material then keeps the texture it had.
Ref<c_Material> c_Shader::p_OnLoadMaterial(const Ref<c_Material>& material, const std::string& path,
                                           int32_t textureFlags) {
    auto texture = c_Texture::m_Load(path, 4, textureFlags);
    if (!texture) return nullptr;
    material->p_SetTexture("ColorTexture", texture);
    // Released only after the material has been given the texture.
    texture->p_Release();
    return material;
}
