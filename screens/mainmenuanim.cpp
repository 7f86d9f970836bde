#include "screens/mainmenuanim.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/text.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguishape.h"
#include "scene2d/drawlayer.h"
#include "scene2d/spritekinds.h"
#include "shell/options.h"

namespace {

constexpr float kSkyR = 70.0f / 255, kSkyG = 54.0f / 255, kSkyB = 52.0f / 255;
// The logo shrinks to this after any change of the screen width.
constexpr float kSmallLogo = 0.5f;
// How far down the shadow hangs under the island, in its own heights.
constexpr float kShadowDrop = 0.45f;
// Gap between the logo's bottom edge and the centre of the lettering.
constexpr int32_t kTitleGap = 60;
// Additive drawing, as the pride look's clouds and egg glow use.
constexpr int32_t kBlendAdd = 2;
constexpr int32_t kBlendAlpha = 1;

void setBlend(const Ref<c_ZelGuiGraphic>& g, int32_t blend) {
    if (g && g->m_sprite) g->m_sprite->m_blend = blend;
}

float heightOf(const Ref<c_ZelGuiGraphic>& g) { return g ? g->m_size->p_y() : 0; }

}  // namespace

Ref<c_MainMenuAnim> c_MainMenuAnim::m_new() { return bb_New<c_MainMenuAnim>(); }

float c_MainMenuAnim::m_LogoScaleFor(int32_t screenHeight) {
    const float whole = static_cast<float>(screenHeight / m_FULL_LOGO_HEIGHT);
    return std::clamp(whole, kSmallLogo, 1.0f);
}

Ref<c_ZelGuiGraphic> c_MainMenuAnim::p_MakeGraphic(const std::string& name, float scale) {
    auto g = c_ZelGuiGraphic::m_new(m_FOLDER + name + ".png", 0, 0, scale, nullptr);
    g->m_centered = true;
    return g;
}

float c_MainMenuAnim::p_WantedIslandScale() const {
    // An island picture without width (missing) gives no scale to aim for.
    if (m_islandWidth <= 0) return 1;
    return static_cast<float>(bb_app_DeviceWidth()) * m_islandWidthRatio / m_islandWidth;
}

void c_MainMenuAnim::p_RescaleIslandShadow() {
    m_islandShadow->p_Resize3(m_islandScale);
    m_islandShadow->p_SetPosition2(0, heightOf(m_islandShadow) * kShadowDrop);
}

void c_MainMenuAnim::p_Init() {
    const Ref<c_ZelGuiElement> none;
    m_elements.clear();

    m_sky = c_ZelGuiShape::m_new(0, 0, static_cast<float>(bb_app_DeviceWidth()),
                                 static_cast<float>(bb_app_DeviceHeight()) * m_skyHeightRatio, c_ZelGuiShape::m_RECT,
                                 &m_elements);
    m_sky->m_widthFromScreen = true;
    m_sky->m_heightFromScreen = true;
    m_sky->m_screenRatio->p_Set11(1, m_skyHeightRatio);
    m_sky->m_color->p_Set15(kSkyR, kSkyG, kSkyB, 1);

    m_island = p_MakeGraphic("island", 1);
    m_island->p_SetParent(m_sky, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, 0);
    m_islandWidth = m_island->m_size->p_x();
    m_islandScale = p_WantedIslandScale();
    m_island->p_Resize3(m_islandScale);

    m_shadeTop = p_MakeGraphic("shade_top", 1);
    m_shadeTop->m_centered = false;
    m_shadeTop->p_SetParent(m_sky, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, 0);
    m_elements.push_back(m_shadeTop);

    m_shadeBottom = p_MakeGraphic("shade_bottom", 1);
    m_shadeBottom->m_centered = false;
    m_shadeBottom->p_SetParent(none, bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    m_shadeBottom->m_snapRatio->p_Set11(0, 1);
    m_shadeBottom->p_SetPosition2(0, -heightOf(m_shadeBottom));
    m_elements.push_back(m_shadeBottom);

    m_sunset = p_MakeGraphic("sunset", m_islandScale);
    m_sunset->p_SetParent(m_sky, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, 0);
    m_sunset->p_SetPosition2(0, -heightOf(m_sunset) / 2);
    m_elements.push_back(m_sunset);

    m_elements.push_back(m_island);

    for (int32_t i = 0; i < m_CLOUD_COUNT; ++i) {
        Ref<c_ZelGuiGraphic> cloud = p_MakeGraphic("clouds_0" + bb_text_FromInt(i), m_islandScale);
        cloud->p_SetParent(m_sky, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        cloud->p_SetPosition2(0, heightOf(cloud) * 0.05f * static_cast<float>(i - 2));
        m_clouds[static_cast<size_t>(i)] = cloud;
        m_elements.push_back(cloud);
    }

    m_islandShadow = p_MakeGraphic("island_shadow", m_islandScale);
    m_islandShadow->p_SetParent(m_island, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    m_islandShadow->p_SetPosition2(0, heightOf(m_islandShadow) * kShadowDrop);
    m_elements.push_back(m_islandShadow);

    // The cycle starts a quarter before its end: the logo is turned over and
    // rights itself in the first seconds.
    m_cycleTimer = c_Timer::m_Create2(m_CYCLE_MS, true);
    m_cycleTimer->m_remaining = m_CYCLE_MS / 4;
    m_logoScale = m_LogoScaleFor(bb_app_DeviceHeight());

    m_logo = p_MakeGraphic("logo_vellamar", m_logoScale);
    m_logo->p_SetParent(none, bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    m_logo->m_snapRatio->p_Set11(0.5f, 0.35f);
    m_logo->p_AddButton(false, false);
    m_elements.push_back(m_logo);

    m_logoEgg = p_MakeGraphic("logo_egg", m_logoScale);
    m_logoEgg->p_SetParent(m_logo, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    m_elements.push_back(m_logoEgg);

    m_logoCreature = p_MakeGraphic("logo_creature", m_logoScale);
    m_logoCreature->p_SetParent(m_logoEgg, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    m_logoCreature->p_SetPosition2(7, 7);
    m_elements.push_back(m_logoCreature);

    m_title = p_MakeGraphic("title", m_logoScale);
    m_title->p_SetParent(m_logo, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, kTitleGap);
    m_elements.push_back(m_title);
}

void c_MainMenuAnim::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_logo) return;
    // 1. A new screen width rescales the island group and shrinks the logo.
    const float wanted = p_WantedIslandScale();
    if (wanted != m_islandScale) {
        m_islandScale = wanted;
        m_island->p_Resize3(m_islandScale);
        m_sunset->p_Resize3(m_islandScale);
        for (const auto& cloud : m_clouds) cloud->p_Resize3(m_islandScale);
        m_logoScale = kSmallLogo;
        for (const auto& g : {m_logo, m_logoEgg, m_logoCreature, m_title}) g->p_Resize3(kSmallLogo);
        p_RescaleIslandShadow();
    }

    // 2. The clouds drift on the slow waves.
    const float slug = c_Rotator::m_slug, slow = c_Rotator::m_slow;
    const float drift[m_CLOUD_COUNT] = {5 * slow, 12 * slug + 5 * slow, 9 * slug * slug - 2 * slow,
                                        4 * slow * slow - 12 * slug, -5 * slug};
    for (size_t i = 0; i < m_clouds.size(); ++i) {
        m_clouds[i]->m_color->p_Set15(1, 1, 1);
        setBlend(m_clouds[i], kBlendAlpha);
        m_clouds[i]->m_offset->p_x2(2.5f * drift[i]);
    }

    // 3. The shadow breathes and bobs.
    m_islandShadow->p_Resize3(m_island->m_scale + 0.03f * c_Rotator::m_slowPlus);
    m_islandShadow->m_offset->p_y2(3 * slow);

    // 4.
    m_island->m_color->p_Set15(1, 1, 1);
    m_sunset->m_color->p_Set15(1, 1, 1);
    m_sunset->m_tint->m_alpha = 0;

    // 5.-7. The swing of the cycle: o is 0 while the logo stands upright
    // and 1 while it is upside down.
    m_cycleTimer->p_Tick(-1);
    m_phase = m_cycleTimer->p_tween() * 360;
    m_swing = std::sin(m_phase * bb_angles_D2R) * 180;
    m_logo->p_SetRotation(m_swing);
    const float o = (1 - std::cos(m_swing * bb_angles_D2R)) * 0.5f;

    // 8.-10. The egg rolls to the low side of the emblem and grows there.
    m_logoEgg->p_SetPosition2(0, heightOf(m_logoEgg) * (0.76f * o - 0.42f));
    m_logo->p_SetPosition2(0, heightOf(m_logo) * 0.15f * o);
    m_logoEgg->p_Resize3(m_logo->m_scale - 0.09f + 0.09f * o);
    m_logoCreature->p_Resize3(m_logoEgg->m_scale + 0.025f * slow);
    m_logoCreature->p_SetRotation(2 * c_Rotator::m_medium);

    // 11. The lettering breathes with the integral of the slowest wave.
    m_title->p_Resize3(m_title->m_scale + 0.0001f * slug);

    // 12.
    if (c_Options::m_Check("trans_pride")) {
        for (size_t i = 0; i < m_clouds.size(); ++i) {
            const float shift = std::sin(static_cast<float>(i) * 0.25f * m_phase * bb_angles_D2R);
            m_clouds[i]->m_color->p_Set15(1, 0.5f, 0.5f);
            m_clouds[i]->m_color->p_ShiftHSL(shift, 0, 0);
            setBlend(m_clouds[i], kBlendAdd);
        }
        m_sunset->m_tint->p_Set15(1, 0, 0.8f, std::clamp(std::sin(m_phase * bb_angles_D2R), 0.0f, 1.0f));
    }

    // 13.
    c_ZelGui::m_UpdateGuiList(canvas, m_elements);
}

void c_MainMenuAnim::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    for (const auto& e : std::vector<Ref<c_ZelGuiElement>>(m_elements.begin(), m_elements.end())) e->p_Draw4(layer);
    if (!m_logoEgg || !c_Options::m_Check("trans_pride")) return;
    // The egg glows once more in pink, and the creature stays on top of it.
    setBlend(m_logoEgg, kBlendAdd);
    m_logoEgg->m_color->p_Set15(1, 0, 0.9f);
    m_logoEgg->p_Draw4(layer);
    m_logoEgg->m_color->p_Set15(1, 1, 1);
    setBlend(m_logoEgg, kBlendAlpha);
    m_logoCreature->p_Draw4(layer);
}
