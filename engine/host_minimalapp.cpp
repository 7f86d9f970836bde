/*
 * Logs the window size at start, then at each update the key hits, characters, pointer moves and
 * wheel turns, and clears the window to one colour at each render.
 */
#include "engine/host_minimalapp.h"

#include <epoxy/gl.h>

#include "core/fatal.h"
#include "core/text.h"

void HostMinimalApp::p_OnCreate() {
    bb_app_SetUpdateRate(60);
    hostPrint("Vellamar Tesk: window " + bb_text_FromInt(bb_app_DeviceWidth()) + "x" +
              bb_text_FromInt(bb_app_DeviceHeight()));
}

void HostMinimalApp::p_OnUpdate() {
    c_InputDevice* in = bb_input_device.get();
    if (!in) return;
    for (int32_t i = 0; i < in->m_keyHitCount; ++i) {
        int32_t code = in->m_keyHitQueue[i];
        hostPrint("key hit " + bb_text_FromInt(code));
    }
    // Each call takes the next waiting character, and 0 means there are none left.
    for (int32_t c = in->p_GetChar(); c != 0; c = in->p_GetChar()) {
        std::string line = "char " + bb_text_FromInt(c);
        // Control codes below 32 are logged by number only, so they do not disturb the log line.
        if (c >= 32 && c < 65536) line += " '" + bb_text_FromChar(static_cast<uint32_t>(c)) + "'";
        hostPrint(line);
    }
    float x = in->p_MouseX(), y = in->p_MouseY();
    // Logged only on a change, so a resting pointer does not fill the log.
    if (x != m_lastX || y != m_lastY) {
        hostPrint("mouse " + bb_text_FromFloat(x) + " " + bb_text_FromFloat(y));
        m_lastX = x;
        m_lastY = y;
    }
    float z = in->p_MouseZ();
    if (z != 0) hostPrint("wheel " + bb_text_FromFloat(z));
}

void HostMinimalApp::p_OnRender() {
    glViewport(0, 0, bb_app_FramebufferWidth(), bb_app_FramebufferHeight());
    glClearColor(0.02f, 0.10f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
