// The script of steps a window test's application runs in the host loop.
#pragma once

#include <GLFW/glfw3.h>

#include "engine/host.h"

namespace vt_test {

// One update of an application's script: its current step (a callable on the
// application, true when done) is called once per update until it is done. A
// step that takes more than maxUpdates updates (ten seconds at the default)
// ends the script and marks it timed out. The host window closes once the
// script has ended. The application holds steps, step, stepUpdates and
// timedOut.
template <class App>
void RunStep(App& app, int maxUpdates = 600) {
    if (app.step < app.steps.size()) {
        ++app.stepUpdates;
        if (app.stepUpdates > maxUpdates) {
            app.timedOut = true;
            app.step = app.steps.size();
        } else if (app.steps[app.step](app)) {
            ++app.step;
            app.stepUpdates = 0;
        }
    }
    if (app.step >= app.steps.size()) glfwSetWindowShouldClose(HostGlfwGame::_glfwGame->window, GLFW_TRUE);
}

}  // namespace vt_test
