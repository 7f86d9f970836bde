// Menubars: the draw layer their tooltips draw on ("tooltips" once the game
// has started). The menubar widget itself comes with the toolkit.
#pragma once

#include <string>

class c_ZelGuiMenubar {
public:
    static inline std::string m_LAYER_TOOLTIP;
};
