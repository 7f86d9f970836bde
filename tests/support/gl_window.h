// A GL context for window tests that draw without the host loop.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdlib>

#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"

namespace vt_test {

// Makes a window with a GL 2.1 context and makes it current; null when there
// is no display. Like the host for every window it makes, it advances
// glfwGraphicsSeq (renderer objects compare it to know their GL names are
// current), records the device and framebuffer sizes and sets up the
// renderer.
inline GLFWwindow* MakeGLWindow(int width, int height, const char* title, bool visible = true) {
    if (!std::getenv("DISPLAY") || !glfwInit()) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!window) return nullptr;
    glfwMakeContextCurrent(window);
    ++glfwGraphicsSeq;
    int w = 0, h = 0, fw = 0, fh = 0;
    glfwGetWindowSize(window, &w, &h);
    glfwGetFramebufferSize(window, &fw, &fh);
    bb_app__devWidth = w;
    bb_app__devHeight = h;
    bb_app__framebufWidth = fw;
    bb_app__framebufHeight = fh;
    bb_graphics2_InitNacre2();
    return window;
}

inline void DestroyGLWindow(GLFWwindow*& window) {
    if (window) glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
}

// One window for the whole test program, made on first use; false when
// there is no display.
inline bool SharedGLWindow(int width, int height, const char* title) {
    static bool tried = false;
    static GLFWwindow* window = nullptr;
    if (!tried) {
        tried = true;
        window = MakeGLWindow(width, height, title);
    }
    return window != nullptr;
}

}  // namespace vt_test
