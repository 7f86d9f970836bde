// Starting the windowing library for tests that open a real host window.
#pragma once

#include <GLFW/glfw3.h>
#include <unistd.h>

namespace vt_test {

// An X server that has just lost its last client resets itself and refuses
// connections for a moment, so a few tries.
inline bool StartWindowing() {
    for (int i = 0; i < 50; ++i) {
        if (glfwInit()) return true;
        ::usleep(100 * 1000);
    }
    return false;
}

}  // namespace vt_test
