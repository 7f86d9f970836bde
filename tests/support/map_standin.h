// A stand-in for the level object on the world map. The map makes its dots
// through c_MapLayer::m_levelMaker; this one makes each dot from a table of
// what the level's setinfo entry would have set (name, description,
// coordinates, icon, flags, submap), without any script, and counts what it
// made. Pictures cannot be loaded without GL: GivePicture gives a layer a
// picture size instead.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/zelguigraphic.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "scene2d/spritekinds.h"

namespace vt_test {

// The picture every stand-in submap is made with (never loaded).
inline const std::string kStandinSubmapPicture = "standin_submap.png";

struct StandinLevel {
    std::string name;
    std::string desc = {};
    float x = 0, y = 0;
    std::string icon = {};
    bool locked = false;
    bool highlighted = false;
    bool scenic = false;
    bool zoomsOut = false;
    // With levels, the dot owns a submap listing them.
    std::vector<std::string> submapLevels = {};
};

// Gives a layer's picture a size, as a loaded picture of that size would.
inline void GivePicture(c_MapLayer& layer, float w, float h) {
    auto sprite = bb_New<c_GraphicSprite>();
    sprite->m_size->p_Set11(w, h);
    layer.m_image->p_SetImage(sprite);
    layer.p_SetScale(layer.p_Scale());
}

class StandinLevels {
public:
    std::map<std::string, StandinLevel> table;
    // How often each path was made.
    std::map<std::string, int> made;
    // The picture size of every submap made (0 by 0: none).
    float submapW = 0, submapH = 0;

    StandinLevels() {
        c_MapLayer::m_levelMaker = [this](const std::string& path) { return Make(path); };
    }
    ~StandinLevels() { c_MapLayer::m_levelMaker = nullptr; }
    StandinLevels(const StandinLevels&) = delete;
    StandinLevels& operator=(const StandinLevels&) = delete;

    c_MadeLevel Make(const std::string& path) {
        ++made[path];
        auto it = table.find(path);
        if (it == table.end()) return {};
        const StandinLevel& level = it->second;
        auto dot = c_LevelDot::m_new(nullptr);
        dot->m_name = level.name;
        dot->m_description = level.desc;
        dot->m_mapCoords.p_Set11(level.x, level.y);
        if (!level.icon.empty()) dot->m_iconFile = level.icon;
        dot->m_lockedAtStart = level.locked;
        dot->m_highlightedAtStart = level.highlighted;
        dot->m_scenic = level.scenic;
        dot->m_zoomsOut = level.zoomsOut;
        if (!level.submapLevels.empty()) {
            dot->m_submap = c_MapLayer::m_new(kStandinSubmapPicture);
            dot->m_submap->m_levelList = level.submapLevels;
            if (submapW > 0 && submapH > 0) GivePicture(*dot->m_submap, submapW, submapH);
        }
        dot->p_Init();
        return {nullptr, dot};
    }
};

}  // namespace vt_test
