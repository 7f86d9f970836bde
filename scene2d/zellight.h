// Lights: small pulsing glows drawn additively from a shared three-frame
// light image (one frame per colour channel). This holds the shared image;
// the lights themselves come with the light script host.
#pragma once

#include <string>
#include <vector>

#include "core/object.h"

class c_Image2;

class c_ZelLight : public c_Object {
public:
    // The three frames of the light image; empty until m_Initialize.
    static inline std::vector<Ref<c_Image2>> m_lightgfx;

    // Loads folder + "light.png" as three frames, handle at the centre,
    // filtered and mipmapped. A missing image is logged as an error and
    // leaves the frames empty.
    static void m_Initialize(const std::string& folder);
};
