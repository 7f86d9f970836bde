// A level's entry on a world-map layer: an icon drawn in three breathing
// layers (or its locked drawing), a tooltip with the level's name and
// description, an alert badge while highlighted. The level's setinfo entry
// makes the dot and fills it (level properties and generation commands);
// p_Init then builds its elements. A click on an unlocked dot plays its
// level, opens the submap it owns or closes the submap it sits on.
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
    // The level that made the dot (held weakly: the level holds its dot).
    WeakRef<c_Level> m_level;
    bool m_lockedAtStart = false;
    bool m_unlocked = true;
    bool m_highlightedAtStart = false;
    bool m_highlighted = false;
    std::string m_iconFile = "map_icon_compass.svg";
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

    static Ref<c_LevelDot> m_new(const Ref<c_Level>& level);

    // Builds the icon layers, locked layers, badge and tooltip after the
    // level's setinfo run.
    void p_Init();
    void p_AddToMap(c_MapLayer& layer);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
    void p_PlayLevel();
    void p_OpenSubmap();
    Ref<c_ZelGuiButton> p_iconbutton();
};
