// One picture of the world map with the level dots placed on it: the world
// layer and every submap. A layer makes its dots by making a level for every
// listed level script, only to run its setinfo entry (one per loading step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_ZelGuiGraphic;
class c_ZelCanvas;
class c_DrawLayer;
class c_LevelDot;
class c_Level;

class c_MapLayer : public c_Object {
public:
    // "gfx/unsheeted/map/" + file name, centred on the screen.
    Ref<c_ZelGuiGraphic> m_image;
    // Level script paths still to be made (the last is made first).
    std::vector<std::string> m_levelList;
    int32_t m_loadingStep = 0;
    std::vector<Ref<c_LevelDot>> m_dots;
    // The levels that made the dots, kept with them (a dot holds its level
    // weakly).
    std::vector<Ref<c_Level>> m_levels;
    bool m_done = false;
    // For a submap: where the dot it was opened from stands.
    c_Vector2 m_targetPosition;

    static Ref<c_MapLayer> m_new(const std::string& fileName);

    void p_UpdateLoading();
    void p_Update4(const Ref<c_ZelCanvas>& canvas, bool active);
    void p_Draw4(const Ref<c_DrawLayer>& layer);
};
