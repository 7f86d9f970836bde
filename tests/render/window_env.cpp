/*
 * Gives the render tests one shared OpenGL 2.1 window, along with helpers that read, compare,
 * print and store pixels. windowReady() makes the window on first demand and remembers a failed
 * try in g_tried, so later calls answer at once. windowRecreate() replaces the window; both go
 * through makeWindow(), which makes the context current and sets the engine's device and
 * framebuffer sizes. Canvases can be read back once that has succeeded.
 */
#include "window_env.h"

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app.h"
#include "engine/host.h"

namespace {

GLFWwindow* g_window = nullptr;
bool g_tried = false;

bool makeWindow() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    g_window = glfwCreateWindow(kWindowWidth, kWindowHeight, "render tests", nullptr, nullptr);
    if (!g_window) return false;
    glfwMakeContextCurrent(g_window);
    // A new context has none of the old one's textures or buffers; the raised count marks the
    // change.
    ++glfwGraphicsSeq;
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(g_window, &fw, &fh);
    bb_app__devWidth = kWindowWidth;
    bb_app__devHeight = kWindowHeight;
    bb_app__framebufWidth = fw;
    bb_app__framebufHeight = fh;
    return true;
}

}  // namespace

bool windowReady() {
    if (g_window) return true;
    if (g_tried) return false;
    g_tried = true;
    if (!std::getenv("DISPLAY") || !glfwInit()) return false;
    return makeWindow();
}

void windowRecreate() {
    if (g_window) glfwDestroyWindow(g_window);
    g_window = nullptr;
    makeWindow();
}

Rgba pixelAt(const Ref<c_Canvas>& canvas, int32_t x, int32_t y) {
    std::vector<uint8_t> px(4, 0);
    // A canvas without a texture is read from the bottom row up: at height 480, y = 0 becomes row
    // 479.
    const int32_t row = canvas->m__texture ? y : canvas->m__theight - 1 - y;
    canvas->p_ReadPixels(x, row, 1, 1, px);
    return {px[0], px[1], px[2], px[3]};
}

bool near(const Rgba& got, const Rgba& want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance &&
           std::abs(got.a - want.a) <= tolerance;
}

std::string show(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) + ")";
}

bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

std::string tempFolder(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vt_render_" + std::to_string(::getpid()) + "_" + name);
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string() + "/";
}
