#include "scene2d/zellight.h"

#include "engine/image2.h"

void c_ZelLight::m_Initialize(const std::string& folder) {
    // A missing image is reported by the loader and leaves the frames empty.
    m_lightgfx = c_Image2::m_LoadFrames(folder + "light.png", 3, false, 0.5f, 0.5f, 3, nullptr);
}
