// The animated title scene behind the main menu: a sky band with a sunset
// and five drifting clouds, an island with its shadow on the water, two
// shades, and the logo (the emblem, an egg and the creature inside it) over
// the title lettering. The emblem swings through half a turn and back once
// every 50 seconds while the egg rolls inside it; the logo is also a button,
// which the menu reads as "play".
//
// Every widget is an image of gfx/unsheeted/islandanim/ (the sky is a plain
// band); the scene keeps them in its own list, in drawing order, and is
// updated and drawn by the main menu on its "hud" layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gui/zelguielement.h"

class c_ZelCanvas;
class c_DrawLayer;
class c_ZelGuiGraphic;
class c_ZelGuiShape;
class c_Timer;

class c_MainMenuAnim : public c_Object {
public:
    static inline const std::string m_FOLDER = "gfx/unsheeted/islandanim/";
    static constexpr int32_t m_CLOUD_COUNT = 5;
    // One swing of the logo there and back.
    static constexpr int32_t m_CYCLE_MS = 50000;
    // Screens at least this high show the logo at full size, lower ones at
    // half size.
    static constexpr int32_t m_FULL_LOGO_HEIGHT = 1000;

    Ref<c_ZelGuiGraphic> m_logo;
    Ref<c_ZelGuiGraphic> m_title;
    float m_skyHeightRatio = 0.2f;
    t_GuiList m_elements;
    Ref<c_ZelGuiShape> m_sky;
    Ref<c_ZelGuiGraphic> m_island;
    // The island image's width when the scene was built (0: no image).
    float m_islandWidth = 0;
    float m_islandWidthRatio = 0.92f;
    float m_islandScale = 1;
    Ref<c_ZelGuiGraphic> m_shadeTop;
    Ref<c_ZelGuiGraphic> m_shadeBottom;
    Ref<c_ZelGuiGraphic> m_sunset;
    std::array<Ref<c_ZelGuiGraphic>, m_CLOUD_COUNT> m_clouds;
    Ref<c_ZelGuiGraphic> m_islandShadow;
    Ref<c_Timer> m_cycleTimer;
    float m_logoScale = 1;
    Ref<c_ZelGuiGraphic> m_logoEgg;
    Ref<c_ZelGuiGraphic> m_logoCreature;
    // The cycle's angle in degrees and the logo's turn of the last update.
    float m_phase = 0;
    float m_swing = 0;

    static Ref<c_MainMenuAnim> m_new();
    // 0.5 below m_FULL_LOGO_HEIGHT pixels, else 1.
    static float m_LogoScaleFor(int32_t screenHeight);

    // Builds the scene for the current device size.
    void p_Init();
    // Animates the scene, then updates its widgets.
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    // Draws the scene into the layer, with the extra pass of the pride look.
    void p_Draw4(const Ref<c_DrawLayer>& layer);

    // The island scale the device width asks for; 1 without an island image.
    float p_WantedIslandScale() const;

private:
    Ref<c_ZelGuiGraphic> p_MakeGraphic(const std::string& name, float scale);
    void p_RescaleIslandShadow();
};
