// The button component's shared settings: the sound group its sounds play
// in and the hover and press sounds of every button, set by a start-up
// loading stage. The component itself comes with the toolkit.
#pragma once

#include <string>

#include "core/object.h"

class c_Sound;

class c_ZelGuiButton {
public:
    static inline std::string m_SFXGROUP;
    static inline Ref<c_Sound> m_sfx_mouseover_global;
    static inline Ref<c_Sound> m_sfx_pressed_global;
};
