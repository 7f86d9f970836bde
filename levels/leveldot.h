// A level's entry on a world-map layer: an icon drawn in three breathing
// layers (or its locked drawing), a tooltip with the level's name and
// description, an alert badge while highlighted. The level's setinfo entry
// makes the dot and fills it (level properties and generation commands);
// p_Init then builds its elements. A click on an unlocked dot plays its
// level, opens the submap it owns or closes the submap it sits on.
//
// The icon is "gfx/unsheeted/map/" + the icon file, a drawing with the layers
// "bottom", "middle" and "top"; its locked look is the same name with
// "_off.svg". A name that would leave that folder, a drawing that is missing
// or one that lacks a layer is replaced by the compass (logged).
#pragma once

#include <string>
#include <vector>

#include "geom/vector.h"
#include "gui/zelguielement.h"

class c_Level;
class c_MapLayer;
class c_ZelGuiSVG;
class c_ZelGuiGraphic;
class c_ZelGuiTooltip;
class c_ZelGuiButton;

class c_LevelDot : public c_ZelGuiElement {
public:
    static inline const std::string m_ICON_FOLDER = "gfx/unsheeted/map/";
    static inline const std::string m_DEFAULT_ICON = "map_icon_compass.svg";
    static inline const std::string m_ALERT_IMAGE = "gfx/unsheeted/map/alert.png";
    // The layers of an icon drawing, bottom first; the bottom one carries
    // the icon button.
    static inline const char* const m_ICON_LAYERS[3] = {"bottom", "middle", "top"};
    // The drawing scale of a locked icon, and of a resting unlocked one.
    static constexpr float m_RESTING_SCALE = 0.85f;

    // The level that made the dot (held weakly: the level holds its dot).
    WeakRef<c_Level> m_level;
    bool m_lockedAtStart = false;
    bool m_unlocked = true;
    bool m_highlightedAtStart = false;
    bool m_highlighted = false;
    std::string m_iconFile = m_DEFAULT_ICON;
    std::vector<Ref<c_ZelGuiSVG>> m_iconLayers;
    std::vector<Ref<c_ZelGuiSVG>> m_lockedIconLayers;
    Ref<c_ZelGuiGraphic> m_alertBadge;
    Ref<c_ZelGuiTooltip> m_tooltip;
    std::string m_description;
    Ref<c_MapLayer> m_submap;
    bool m_zoomsOut = false;
    // In units of half the layer picture's size, from its centre.
    c_Vector2 m_mapCoords;
    std::string m_name;
    bool m_scenic = false;
    // Names of the levels to unlock when this level is completed.
    std::vector<std::string> m_unlockList;
    // The level script path the dot was made from (an entry of its layer's
    // list); the path a click plays. Set by the layer that made the dot.
    std::string m_levelPath;

    static Ref<c_LevelDot> m_new(const Ref<c_Level>& level);

    // Builds the icon layers, locked layers, badge and tooltip after the
    // level's setinfo run.
    void p_Init();
    // Places the dot on the layer's picture (its parent becomes the image).
    void p_AddToMap(c_MapLayer& layer);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
    // Starts the dot's level through the map's host (c_MapWindow::m_host).
    void p_PlayLevel();
    // Asks the main menu's map to zoom into the dot's submap.
    void p_OpenSubmap();
    // The button of the bottom icon layer; null before p_Init.
    Ref<c_ZelGuiButton> p_iconbutton();

    // Where a dot with map coordinates coords, a name and description of
    // nameAndDescLength characters stands on a picture of width w and
    // height h, relative to the picture's centre. Without coordinates (both
    // 0) the place follows from the length alone; a place that is not a
    // finite number (a picture of size 0, a length whose power overflows)
    // is the centre.
    static c_Vector2 m_Placement(const c_Vector2& coords, int32_t nameAndDescLength, float w, float h);
    // The drawing scale of icon layer i (0 bottom) for a base scale and the
    // rotator's wave: base + 0.4 × wave × (0.2, -0.2, 0.7 for i = 0, 1, 2;
    // 0 beyond).
    static float m_BreathingScale(int32_t layer, float base, float wave);
    // The path of the icon drawing to use for an icon file name: folder +
    // name when that drawing has all three layers, else the compass. With
    // locked, the "_off" drawing of the same name (else the compass's).
    static std::string m_IconPath(const std::string& iconFile, bool locked);
};
