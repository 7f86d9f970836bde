#include "scene2d/zellight.h"

#include "core/printlog.h"
#include "engine/image2.h"

void c_ZelLight::m_Initialize(const std::string& folder) {
    const std::string path = folder + "light.png";
    m_lightgfx = c_Image2::m_LoadFrames(path, 3, false, 0.5f, 0.5f, 3, nullptr);
    // Lights then draw nothing; the game goes on without them.
    bb_printlog_PrintError(m_lightgfx.empty(), "the light image '" + path + "' could not be loaded");
}
