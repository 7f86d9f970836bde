// The pictures the room editor loads as it is made. Headless tests cannot
// load pictures, so these count as missing there (tests/support/no_pictures.h).
#pragma once

#include <string>
#include <vector>

#include "editors/mapeditwindow.h"
#include "gui/eggmodal.h"
#include "pool/filemodalpanels.h"

namespace vt_test {

inline std::vector<std::string> MapEditPictures() {
    std::vector<std::string> paths = {c_EggModal::m_PANEL_PICTURE, c_EggModal::m_BAR_PICTURE,
                                      c_FileModalSelector::m_REFRESH_ICON};
    for (const char* name :
         {"icon_walls", "icon_walls_open", "icon_walls_closed", "icon_points", "icon_markers", "icon_currents",
          "icon_creatures", "icon_objects", "icon_hamburger", "icon_trash", "icon_save", "icon_play", "icon_home",
          "icon_undo", "icon_redo", "icon_resize_het", "icon_resize_wid", "icon_scripts"})
        paths.push_back(c_MapEditWindow::m_MENU_FOLDER + name + ".png");
    return paths;
}

}  // namespace vt_test
