// The pictures a game screen's workshop loads as it is made: the menubars'
// icons, the manual panels, the controls sheet and the dialogs' panels.
// Headless tests cannot load pictures; entered as failed loads (NoPictures)
// they are never tried.
#pragma once

#include <string>
#include <vector>

#include "gui/eggmodal.h"
#include "scene2d/asset.h"
#include "screens/instructionmanual.h"

namespace vt_test {

inline std::vector<std::string> WorkshopPictures() {
    std::vector<std::string> paths;
    for (const char* icon : {"play", "stop", "clock", "undo", "redo", "symmetry", "hamburger", "save", "trash", "book",
                             "controls", "gear", "home", "arrow", "close"})
        paths.push_back("gfx/menus/icon_" + std::string(icon) + ".png");
    paths.push_back(c_ControlCheatsheet::m_PICTURE + ".png");
    paths.push_back(c_EggModal::m_PANEL_PICTURE);
    paths.push_back(c_EggModal::m_BAR_PICTURE);
    return paths;
}

// An empty manual index, so the pattern book makes no previews (animated
// GIFs, which need a GL context); the index is read again afterwards once
// the text cache and the manual list are forgotten.
inline void NoManuals() {
    c_Asset::m_txtMap[c_InstructionManual::m_FOLDER + "/scripts.txt"] = "";
    c_InstructionManual::m_ForgetManualList();
}

}  // namespace vt_test
