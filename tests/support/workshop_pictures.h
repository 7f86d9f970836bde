// The pictures a game screen's workshop loads as it is made: the menubars'
// icons, the manual panels, the controls sheet, the dialogs' panels, and the
// body editor's palette (its icons and every shipped limb's icon).
// Headless tests cannot load pictures; entered as failed loads (NoPictures)
// they are never tried.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "gui/eggmodal.h"
#include "pool/filemodalpanels.h"
#include "scene2d/asset.h"
#include "screens/instructionmanual.h"

namespace vt_test {

// The brain editor's tabs, icons, cursors, marks and spark, the neuron
// panel's buttons, channel marks and option icons, the property panels'
// close cross, and the activity recorder's icons.
inline std::vector<std::string> BrainEditorPictures() {
    std::vector<std::string> paths = {"gfx/menus/icon_brain.png", "gfx/effects/spark.png", "gfx/menus/icon_edit.png"};
    for (const char* name :
         {"ui_tab_base", "ui_tab_selected", "ui_tab_disabled", "icon_stimulate", "icon_connect", "icon_move",
          "icon_move_big", "icon_select", "icon_ablate", "opto_blue", "opto_yellow", "graph_expand", "graph_contract",
          "channel_open", "channel_closed", "channel_locked", "channel_disabled"})
        paths.push_back("gfx/brain/" + std::string(name) + ".png");
    for (const char* name : {"icon_axon", "icon_dendrite", "icon_excite", "icon_inhibit", "icon_modulate"})
        paths.push_back("gfx/brain/" + std::string(name) + ".png");
    for (const char* name : {"icon_record", "icon_play", "icon_stop_square", "icon_folder"})
        paths.push_back("gfx/menus/" + std::string(name) + ".png");
    paths.push_back(c_DraggablePanel::m_CLOSE_ICON);
    return paths;
}

inline std::vector<std::string> WorkshopPictures() {
    std::vector<std::string> paths;
    for (const char* icon : {"play", "stop", "clock", "undo", "redo", "symmetry", "hamburger", "save", "trash", "book",
                             "controls", "gear", "home", "arrow", "close"})
        paths.push_back("gfx/menus/icon_" + std::string(icon) + ".png");
    for (const char* icon : {"parts", "items", "senses", "aesthetics", "muscles", "paintbrush", "lights", "rainbow"})
        paths.push_back("gfx/menus/icon_" + std::string(icon) + ".png");
    const std::filesystem::path limbs = std::filesystem::path(VT_SOURCE_DIR) / "data" / "limbs";
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(limbs, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 9 && name.compare(name.size() - 9, 9, "_icon.png") == 0)
            paths.push_back("limbs/" + std::filesystem::relative(it->path(), limbs).generic_string());
    }
    paths.push_back(c_ControlCheatsheet::m_PICTURE + ".png");
    paths.push_back(c_EggModal::m_PANEL_PICTURE);
    paths.push_back(c_EggModal::m_BAR_PICTURE);
    paths.push_back(c_FileModalSelector::m_REFRESH_ICON);
    for (const std::string& path : BrainEditorPictures()) paths.push_back(path);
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
