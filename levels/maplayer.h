// One picture of the world map with the level dots placed on it: the world
// layer and every submap. A layer makes its dots by making a level for every
// listed level script, only to run its setinfo entry (one per loading step).
//
// Loading, one step per p_UpdateLoading: step 0 makes one listed level per
// call, the last path first (so the dots stand in the reverse order of the
// list) and stays until the list is empty; step 1 runs one step of every
// unfinished submap of its dots per call (all side by side) and stays while
// any ran; step 2 sets m_done. N listed levels without submaps take N + 3
// calls.
//
// Submaps nest: a submap knows the level paths of the dots it hangs from
// (m_chain). A listed level already on that chain is refused with a line
// (it would open its own submap again, forever), and so is a submap deeper
// than m_MAX_DEPTH (left empty and done), so every map finishes loading.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_ZelGuiGraphic;
class c_ZelCanvas;
class c_DrawLayer;
class c_LevelDot;
class c_Level;

// What making one listed level gives the layer: the level (kept by the
// layer, as its dot holds it weakly; may be null) and the dot its setinfo
// run made and initialised (null when it made none).
struct c_MadeLevel {
    Ref<c_Level> m_level;
    Ref<c_LevelDot> m_dot;
};

class c_MapLayer : public c_Object {
public:
    static inline const std::string m_PICTURE_FOLDER = "gfx/unsheeted/map/";
    // The deepest a submap may sit below the world layer (which is 0).
    static constexpr int32_t m_MAX_DEPTH = 8;

    // The one seam to the level object: makes the level of a listed script
    // path (a path below the "levels" folder, as the index lists it) and runs
    // its setinfo entry, which makes the level's dot and calls its p_Init.
    // The level code installs c_Level::m_new(path) here; tests and
    // benchmarks install a stand-in that makes a dot from a table. Without a
    // maker a listed level is skipped with an error line.
    static inline std::function<c_MadeLevel(const std::string& path)> m_levelMaker;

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
    // 0 for the world layer, one more for each submap below it.
    int32_t m_depth = 0;
    // The level paths of the dots this submap hangs from, outermost first.
    std::vector<std::string> m_chain;

    static Ref<c_MapLayer> m_new(const std::string& fileName);

    void p_UpdateLoading();
    void p_Update4(const Ref<c_ZelCanvas>& canvas, bool active);
    void p_Draw4(const Ref<c_DrawLayer>& layer);

    // The picture's size at scale 1 ((0, 0) when it could not be loaded).
    c_Vector2 p_NaturalSize() const;
    // The picture's scale, and its drawn size with it.
    float p_Scale() const;
    void p_SetScale(float scale);
    float p_Alpha() const;
    void p_SetAlpha(float alpha);
    // Shows or hides (at once) every dot.
    void p_ShowDots(bool shown);
    // This layer and every submap below its dots, each once, nearest first.
    std::vector<Ref<c_MapLayer>> p_AllLayers();

private:
    void p_MakeNextLevel();
};
