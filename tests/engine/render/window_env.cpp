/*
 * Gives the display tests one window per process and the helpers to read, compare and print its
 * pixels and to write PNG files. windowReady has to come first, since it initialises GLFW and
 * creates the host; windowRecreate then goes through the same framework call with the same size.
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
#include "tests/support/scratch_folder.h"

namespace {

// The game's own host makes the windows, so a new window here is exactly the
// new GL context the game gets on a resolution change.
HostGlfwGame* g_host = nullptr;
bool g_tried = false;

void makeWindow() { bb_app_SetDeviceWindow(kWindowWidth, kWindowHeight, 0); }

}  // namespace

bool windowReady() {
    if (g_host && g_host->window) return true;
    // One failed attempt is final: later calls return false here without trying GLFW again.
    if (g_tried) return false;
    g_tried = true;
    if (!std::getenv("DISPLAY") || !glfwInit()) return false;
    g_host = new HostGlfwGame();  // lives to the end of the process
    makeWindow();
    return g_host->window != nullptr;
}

void windowRecreate() { makeWindow(); }

Rgba pixelAt(const Ref<c_Canvas>& canvas, int32_t x, int32_t y) {
    std::vector<uint8_t> px(4, 0);
    // Without a texture the rows are counted from the bottom, so y is flipped: at height 240, y =
    // 0 reads row 239.
    const int32_t row = canvas->m__texture ? y : canvas->m__theight - 1 - y;
    canvas->p_ReadPixels(x, row, 1, 1, px);
    return {px[0], px[1], px[2], px[3]};
}

bool near(const Rgba& got, const Rgba& want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

std::string show(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    // The stride is width * 4, so rows must be packed without padding.
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

std::string tempFolder(const std::string& name) { return vt_test::ScratchFolder("render_" + name).string() + "/"; }
