// The pictures the main menu loads as it is made and loaded: the title
// scene's images, the options dialog's panel, the world map and the alert
// badge of its level dots (which every level's dot makes). Headless tests cannot load
// pictures at all; entered as failed loads (NoPictures) they are never
// tried, and the menu is made as it would be with those files missing.
#pragma once

#include <string>
#include <vector>

#include "gui/eggmodal.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "screens/mainmenuanim.h"

namespace vt_test {

inline std::vector<std::string> MenuPictures() {
    std::vector<std::string> paths;
    for (const char* name :
         {"logo_vellamar", "title", "island", "shade_top", "shade_bottom", "sunset", "clouds_00", "clouds_01",
          "clouds_02", "clouds_03", "clouds_04", "island_shadow", "logo_egg", "logo_creature"}) {
        paths.push_back(c_MainMenuAnim::m_FOLDER + name + ".png");
    }
    paths.push_back(c_EggModal::m_PANEL_PICTURE);
    paths.push_back(c_MapLayer::m_PICTURE_FOLDER + c_MapWindow::m_WORLD_PICTURE);
    paths.push_back(c_LevelDot::m_ALERT_IMAGE);
    return paths;
}

}  // namespace vt_test
