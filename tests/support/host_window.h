// The game's own host window for window tests that draw through it.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>

#include "engine/app.h"
#include "engine/host.h"

namespace vt_test {

// The game's own host makes the window (and counts its GL context), once for
// the whole test program at the given device size; false when there is no
// display.
inline bool HostWindowReady(int32_t width, int32_t height) {
    static bool tried = false;
    static HostGlfwGame* host = nullptr;
    if (tried) return host && host->window;
    tried = true;
    if (!std::getenv("DISPLAY") || !glfwInit()) return false;
    host = new HostGlfwGame();  // lives to the end of the process
    bb_app_SetDeviceWindow(width, height, 0);
    return host->window != nullptr;
}

}  // namespace vt_test
