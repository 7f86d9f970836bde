// Scanning shader sources for uniforms and defines, without GL: the renderer
// is marked as set up, so a build gets no further than the scan and the
// search for the main program text's chunks, whose absence is fatal.
#include <gtest/gtest.h>

#include "engine/graphics2.h"
#include "engine/shader.h"
#include "render_fakes.h"

namespace {

// Restores the renderer's state afterwards, so display tests in the same
// process still get their set-up.
struct NoGl {
    // Member initialisers run before the constructor body, so both globals are saved before they
    // are overwritten.
    bool inited = bb_graphics2_inited;
    std::string mainShader = bb_graphics2_mainShader;
    NoGl() {
        bb_graphics2_inited = true;
        // With no program text a full build stops at the missing vertex chunk, before it needs GL.
        bb_graphics2_mainShader.clear();
    }
    ~NoGl() {
        bb_graphics2_inited = inited;
        bb_graphics2_mainShader = mainShader;
    }
};

std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    // p_TokeType looks at the current token without consuming it, while p_Parse returns its text
    // and steps on, so the loop ends at the end of the text.
    auto p = c_Parser::m_new(text);
    while (p->p_TokeType() != c_Parser::T_EOF) out.push_back(p->p_Parse());
    return out;
}

}  // namespace

// A decimal number comes out as three tokens, and a string keeps its quotes. The single quote
// starts a comment that runs to the end of the line, but // is only two symbols, so the words
// after it are still tokens.
TEST(RenderShaderScan, TokenizerTable) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"uniform float Roughness;", {"uniform", "float", "Roughness", ";"}},
        {"x = 1.5", {"x", "=", "1", ".", "5"}},
        {"a==b<=c", {"a", "==", "b", "<=", "c"}},
        {"say \"hi there\" ok", {"say", "\"hi there\"", "ok"}},
        {"a ' a comment with words\nb", {"a", "b"}},
        {"// b3d_Foo\n_x9y", {"/", "/", "b3d_Foo", "_x9y"}},
        {"  \t\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;

    // The conditional parse steps on only when it matches: asking for an identifier at 12 returns
    // an empty string and leaves 12 in place for the next call.
    auto p = c_Parser::m_new("name 12 +");
    EXPECT_EQ(p->p_TokeType(), c_Parser::T_IDENT);
    EXPECT_EQ(p->p_CParseIdent(), "name");
    EXPECT_EQ(p->p_TokeType(), c_Parser::T_INT);
    EXPECT_EQ(p->p_CParseIdent(), "");
    EXPECT_TRUE(p->p_CParse("12"));
    EXPECT_EQ(p->p_TokeType(), c_Parser::T_SYMBOL);
}

// Names that start with b3d_ or gl_ become defines in upper case, the latter as B3D_GL_ names.
// They come out sorted and not in source order, so COLOR precedes DIFFUSE. Names in // comments
// count as well, since the tokenizer does not skip them.
TEST(RenderShaderScan, UniformsAndDefinesFromTheSource) {
    NoGl noGl;
    struct Case {
        const char* source;
        std::vector<std::string> defines;
        std::set<std::string> uniforms;
    } cases[] = {
        {"uniform sampler2D ColorTexture; void shader() { b3d_Diffuse = b3d_Color; }",
         {"B3D_COLOR", "B3D_DIFFUSE"},
         {"ColorTexture"}},
        {"void shader() { gl_FragColor = vec4(1.0); }", {"B3D_GL_FRAGCOLOR"}, {}},
        {"// b3d_Specular only in a comment\nuniform float Roughness;", {"B3D_SPECULAR"}, {"Roughness"}},
        {"void f() { gl_ b3d_ b3d gl }", {"B3D_", "B3D_GL_"}, {}},
    };
    for (const auto& c : cases) {
        // The object is made without the building constructor so that p_Scan can run alone;
        // c_Shader::m_new would go on to look for the program chunks.
        auto s = bb_New<c_Shader>();
        s->m__source = c.source;
        std::string text;
        // The returned text holds one line for each define, in the same order as the stored list.
        for (const auto& d : c.defines) text += "#define " + d + " 1\n";
        EXPECT_EQ(s->p_Scan(), text) << c.source;
        EXPECT_EQ(s->m__defines, c.defines) << c.source;
        EXPECT_EQ(s->m__uniforms, c.uniforms) << c.source;
    }
}

// A declaration must be exactly a type, a name and a semicolon. In "uniform lowp float x;" lowp is
// taken as the type and float as the name, so x stands where the semicolon is expected.
TEST(RenderShaderScanDeathTest, MalformedDeclarationsAreFatal) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"uniform lowp float x;", "Expecting ';'"},
        {"uniform vec4 Colors[4];", "Expecting ';'"},
        {"uniform 3", "Expecting identifier"},
        {"x = \"open", "String literal missing closing quote"},
    };
    for (const auto& c : cases) {
        // The block runs in a child process, which must exit with 255 and print the message. The
        // changed globals die with the child.
        EXPECT_EXIT(
            {
                prepareDeathChild();
                NoGl noGl;
                c_Shader::m_new(c.source);
            },
            testing::ExitedWithCode(255), c.message)
            << c.source;
    }
}

TEST(RenderShaderScanDeathTest, MissingChunksAreFatal) {
    struct Case {
        const char* program;
        const char* message;
    } cases[] = {
        {"", "Mardovan Runtime Error : Can't find //@vertex chunk"},
        {"header only\n//@fragment\nvoid main() {}\n", "Mardovan Runtime Error : Can't find //@vertex chunk"},
        {"//@vertex\nvoid main() {}\n", "Mardovan Runtime Error : Can't find //@fragment chunk"},
    };
    for (const auto& c : cases) {
        // NoGl has to come first in the block because its constructor clears the program text,
        // which is then set for the case. The vertex chunk is looked for first, so a text lacking
        // both reports that one.
        EXPECT_EXIT(
            {
                prepareDeathChild();
                NoGl noGl;
                bb_graphics2_mainShader = c.program;
                c_Shader::m_new("void shader() {}");
            },
            testing::ExitedWithCode(255), c.message)
            << c.program;
    }
}
