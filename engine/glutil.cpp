/*
 * Wraps raw GL calls for binding swaps and shader building. A push asks the driver for the current
 * binding, parks it in one shared variable and binds the new object; the matching pop binds the
 * parked name again. Compiling and linking ask GL for the status afterwards and pass the driver's
 * log to the host's error output when it is not true.
 */
#include "engine/glutil.h"

#include <epoxy/gl.h>

#include <vector>

#include "core/fatal.h"
#include "core/text.h"

// Texture and framebuffer pushes both write here, so a framebuffer push between a texture push and
// its pop would make that pop bind a framebuffer's number as a texture.
int32_t bb_glutil_tmpi = 0;

// The binding read and replaced is that of the active texture unit, so the same unit must be
// active again at the pop.
void bb_glutil_glPushTexture2d(int32_t texture) {
    GLint current = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &current);
    bb_glutil_tmpi = current;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
}

void bb_glutil_glPopTexture2d() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bb_glutil_tmpi)); }

void bb_glutil_glPushFramebuffer(int32_t framebuffer) {
    GLint current = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    bb_glutil_tmpi = current;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void bb_glutil_glPopFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bb_glutil_tmpi)); }

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return "";
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.data());
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return "";
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return std::string(log.data());
}

}  // namespace

int32_t bb_glutil_glCompile(int32_t type, const std::string& source) {
    GLuint shader = glCreateShader(static_cast<GLenum>(type));
    const char* text = source.c_str();
    GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return static_cast<int32_t>(shader);

    // Any type other than GL_VERTEX_SHADER is reported as a fragment shader.
    const std::string stage = type == GL_VERTEX_SHADER ? "vertex" : "fragment";
    hostPrint("Failed to compile " + stage + " shader:" + shaderLog(shader));
    size_t start = 0;
    int32_t number = 1;
    // The test is <= so that the text after the last newline is printed even when empty: "a\nb"
    // has size 3 and gives lines at 0 and 2, then start becomes 4 and the loop ends.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        hostPrint(bb_text_FromInt(number) + ":\t" + source.substr(start, end - start));
        ++number;
        start = end + 1;
    }
    hostError("Compile " + stage + " shader failed");
}

void bb_glutil_glLink(int32_t program) {
    glLinkProgram(static_cast<GLuint>(program));
    GLint ok = GL_FALSE;
    glGetProgramiv(static_cast<GLuint>(program), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) hostError("Failed to link program:" + programLog(static_cast<GLuint>(program)));
}
