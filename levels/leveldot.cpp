/*
 * Builds one world-map icon, places it on its layer's picture, animates it and turns a press into
 * a level start or a change of submap. p_Init reads the fields the setinfo run has filled, so it
 * must come after that run and before the first draw; p_AddToMap then gives the dot its parent and
 * position. From then on p_Update2 chooses scales, tooltip and badge and acts on presses, and
 * p_DrawElement draws the set of layers that fits m_unlocked. Hover and press come from the single
 * button on the bottom unlocked layer, which is why that layer is updated even for a locked dot.
 * Map-wide actions go through c_MapWindow's m_current and m_host, and either may be absent.
 */
#include "levels/leveldot.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/functions.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

constexpr const char* kLockedSuffix = "_off.svg";
constexpr int32_t kTooltipWidth = 240;
constexpr float kHoveredScale = 1.19f;
constexpr float kHighlightedScale = 1.02f;
constexpr float kIconHitScale = 2.5f;
constexpr int32_t kBadgeMargin = 6;

// The colour of the tooltip lines that say a click zooms.
Ref<c_ZelColor> zoomLineColour() { return c_ZelColor::m_new(0.64f, 0.79f, 0.94f, 1); }

// A drawing that has every layer a map icon is drawn from.
bool hasIconLayers(const std::string& file) {
    Ref<c_SVG> svg = c_Asset::m_svg(file, 0.5f, 0.5f);
    if (!svg) return false;
    for (const char* layer : c_LevelDot::m_ICON_LAYERS) {
        if (!svg->m_drawings.count(layer)) return false;
    }
    return true;
}

void hide(const Ref<c_ZelGuiElement>& element) {
    if (element) element->p_Hide();
}

}  // namespace

Ref<c_LevelDot> c_LevelDot::m_new(const Ref<c_Level>& level) {
    auto dot = bb_New<c_LevelDot>();
    dot->m_level = level;
    return dot;
}

std::string c_LevelDot::m_IconPath(const std::string& iconFile, bool locked) {
    // The fallback follows the same suffix rule as a named icon, so a locked dot falls back to
    // map_icon_compass_off.svg and an unlocked one to map_icon_compass.svg.
    const std::string fallback =
        bb_functions_StripExt(m_ICON_FOLDER + m_DEFAULT_ICON) + (locked ? kLockedSuffix : ".svg");
    // The name comes from a level script: it may not leave the map folder.
    const std::string joined = bb_data_JoinChecked(m_ICON_FOLDER, iconFile);
    if (joined.empty()) return fallback;
    // The extension is replaced, not appended: "lab.svg" becomes "lab_off.svg" in the map folder
    // when locked, and "lab" without an extension becomes "lab.svg" when not.
    const std::string path = bb_functions_StripExt(joined) + (locked ? kLockedSuffix : ".svg");
    // The compass path is returned without a look at its layers, so the compass is not reported as
    // standing in for itself.
    if (path == fallback || hasIconLayers(path)) return path;
    bb_printlog_PrintError(true, "map icon '" + path + "' is missing or lacks one of the layers bottom, middle, top; " +
                                     "the compass stands in");
    return fallback;
}

c_Vector2 c_LevelDot::m_Placement(const c_Vector2& coords, int32_t nameAndDescLength, float w, float h) {
    float x = 0, y = 0;
    // Both coordinates at 0 mean that none were given; one of them other than 0 is enough to use
    // the pair. On an 800 by 600 picture (0.5, -1) gives (200, -300), the middle of the top or
    // bottom edge moved halfway sideways.
    if (coords.p_x() != 0 || coords.p_y() != 0) {
        x = coords.p_x() * w / 2;
        y = coords.p_y() * h / 2;
    } else {
        // A fixed place that depends only on the length, in single precision
        // as it always was.
        const auto n = static_cast<int64_t>(nameAndDescLength);
        // The remainder lies within the picture and taking off half the size makes it relative to
        // the centre. Length 0 on a 100 by 100 picture gives 2^7 = 128, so x = 28 - 50 = -22, and
        // 4^7 = 16384, so y = 84 - 50 = 34. The differing offsets 2 and 4 keep x and y from being
        // tied to the same power.
        x = std::fmod(std::pow(static_cast<float>(n + 2), 7.0f), w) - w / 2;
        y = std::fmod(std::pow(static_cast<float>(n + 4), 7.0f), h) - h / 2;
    }
    // A picture of size 0 leaves no remainder and an overflowing power none
    // either: such a dot stands at the centre instead of nowhere.
    if (!std::isfinite(x) || !std::isfinite(y)) return c_Vector2(0, 0);
    return c_Vector2(x, y);
}

float c_LevelDot::m_BreathingScale(int32_t layer, float base, float wave) {
    static constexpr float kBreath[3] = {0.2f, -0.2f, 0.7f};
    // A layer index outside the table keeps the base scale. With base 0.85 and wave 1 the bottom
    // layer gets 0.93, the middle 0.77 and the top 1.13, so the middle one shrinks while the
    // others grow.
    const float e = layer >= 0 && layer < 3 ? kBreath[layer] : 0.0f;
    return base + 0.4f * wave * e;
}

void c_LevelDot::p_Init() {
    // The start flags stay as the script set them; the live copies are what updating and drawing
    // read, and p_Update2 may clear m_highlighted.
    m_unlocked = !m_lockedAtStart;
    m_highlighted = m_highlightedAtStart;
    const Ref<c_ZelGuiElement> self = bb_Self<c_ZelGuiElement>(this);

    // The icon: three layers of one drawing, the bottom one the button.
    auto makeLayers = [&](const std::string& path, bool withButton) {
        std::vector<Ref<c_ZelGuiSVG>> layers;
        for (const char* name : m_ICON_LAYERS) {
            auto svg = c_ZelGuiSVG::m_new(path, name, 0, 0, 1.0f, nullptr);
            svg->m_centered = true;
            // The list is empty just for the bottom layer, which hangs from the dot and may carry
            // the button. The other layers hang from the bottom one, so they follow it.
            if (layers.empty()) {
                svg->p_SetParent(self, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
                if (withButton) {
                    auto button = c_ZelGuiButton::m_new();
                    button->m_hitScale = kIconHitScale;
                    button->m_highlight = true;
                    button->m_highlightShape = c_ZelGuiButton::m_HIGHLIGHT_OVAL;
                    svg->p_SetButton(button);
                }
            } else {
                svg->p_SetParent(layers.front(), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
            }
            layers.push_back(svg);
        }
        return layers;
    };
    m_iconLayers = makeLayers(m_IconPath(m_iconFile, false), true);
    m_lockedIconLayers = makeLayers(m_IconPath(m_iconFile, true), false);

    m_alertBadge = c_ZelGuiGraphic::m_new(m_ALERT_IMAGE, 0, 0, 1, nullptr);
    m_alertBadge->m_centered = true;
    m_alertBadge->p_SetParent(self, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_BEFORE2, kBadgeMargin);
    // The badge gets a button of its own, so that a press on it can count as a press on the icon
    // in p_Update2.
    m_alertBadge->p_AddButton(false, false);
    m_alertBadge->p_Hide();

    // The tooltip hangs from the locked bottom layer, which lies exactly
    // under the icon and is never scaled by hovering.
    m_tooltip = c_ZelGuiTooltip::m_new(m_lockedIconLayers.front(), kTooltipWidth, nullptr);
    m_tooltip->m_layerName = "tooltips";
    Ref<c_ZelGuiLabel> title = m_tooltip->p_AddTitle(m_name);
    // Widens the tooltip when the title needs more room, with 20 to spare: a title 230 wide makes
    // a tooltip of 240 grow to 250, while a title of 100 leaves it at 240.
    m_tooltip->m_size->p_x2(std::max(m_tooltip->m_size->p_x(), title->m_size->p_x() + 20));
    m_tooltip->p_AddDesc(m_description, nullptr);
    // m_submap and m_zoomsOut are read once here, so they must be set before p_Init for their hint
    // line to appear.
    if (m_submap) m_tooltip->p_AddDesc("[ click to zoom in ]", zoomLineColour());
    if (m_zoomsOut) m_tooltip->p_AddDesc("[ click to zoom out ]", zoomLineColour());
}

void c_LevelDot::p_AddToMap(c_MapLayer& layer) {
    const float w = layer.m_image->m_size->p_x(), h = layer.m_image->m_size->p_y();
    // Without map coordinates the place depends on this sum, so editing the name or description
    // moves such a dot unless the total length stays the same.
    const int32_t n = bb_text_Length(m_description) + bb_text_Length(m_name);
    const c_Vector2 at = m_Placement(m_mapCoords, n, w, h);
    p_SetParent(layer.m_image, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    p_SetPosition3(at);
}

Ref<c_ZelGuiButton> c_LevelDot::p_iconbutton() {
    return m_iconLayers.empty() ? nullptr : m_iconLayers.front()->m_button;
}

void c_LevelDot::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiElement::p_Update2(canvas);
    const Ref<c_ZelGuiButton> icon = p_iconbutton();
    const Ref<c_ZelGuiLabel> title = m_tooltip ? m_tooltip->p_GetTitleLabel() : nullptr;
    if (icon) {
        if (m_unlocked && !m_scenic) {
            icon->m_highlight = true;
        } else {
            icon->m_highlight = false;
            if (m_scenic) {
                // A scenic dot only explains itself: it is never pressed.
                icon->m_passive = true;
                if (title) title->m_color->p_Set17(*bb_globals_GUI_GREEN_CALORIE);
            }
        }
    }
    if ((m_zoomsOut || m_submap) && title) title->m_color->p_Set17(*bb_globals_GUI_GREEN_CALORIE);
    // The badge is hidden at the start of an update and shown again below just for an unlocked,
    // highlighted dot whose hover look does not take precedence.
    hide(m_alertBadge);
    // The highlight ends once the host reports the level as started; without a host it stays.
    if (m_highlighted && c_MapWindow::m_host && c_MapWindow::m_host->p_WasStarted(m_levelPath)) m_highlighted = false;

    if (m_unlocked) {
        float base = m_RESTING_SCALE;
        if (icon && icon->m_hover && !m_scenic) {
            base = kHoveredScale;
            if (c_Options::m_main && c_Options::m_Check("trans_pride")) {
                icon->m_highlightColor->p_SetHSL(c_Rotator::m_mediumPlus, 1.0f, 0.75f);
            }
        } else if (m_highlighted && m_alertBadge) {
            m_alertBadge->p_Show();
            m_alertBadge->m_offset->p_Set11(0, 2 * c_Rotator::m_medium);
            base = kHighlightedScale;
        }
        for (size_t i = 0; i < m_iconLayers.size(); ++i) {
            if (m_iconLayers[i]->m_sprite) {
                m_iconLayers[i]->m_sprite->p_SetScale(
                    m_BreathingScale(static_cast<int32_t>(i), base, c_Rotator::m_mediumPlus));
            }
        }
    } else {
        for (const auto& layer : m_lockedIconLayers) {
            if (layer->m_sprite) layer->m_sprite->p_SetScale(m_RESTING_SCALE);
        }
    }

    // Also while locked, so hovering still shows the tooltip.
    for (const auto& layer : m_iconLayers) layer->p_Update2(canvas);
    for (const auto& layer : m_lockedIconLayers) layer->p_Update2(canvas);
    if (m_tooltip) {
        // Read after the icon layers have been updated, and independent of m_unlocked, so a locked
        // dot can still explain itself.
        m_tooltip->m_shown = icon && icon->m_hover;
        m_tooltip->p_Update2(canvas);
    }
    if (m_alertBadge) m_alertBadge->p_Update2(canvas);

    const bool badgePressed =
        m_alertBadge && m_alertBadge->m_shown && m_alertBadge->m_button && m_alertBadge->m_button->m_pressed;
    // A locked dot ignores presses. The badge's press counts just while the badge is shown, so a
    // state left in its hidden button cannot start anything.
    if (!m_unlocked || !((icon && icon->m_pressed) || badgePressed)) return;
    // Zooming out is tested first, so a dot with both m_zoomsOut and a submap closes the current
    // submap. When the map window is gone the press does nothing.
    if (m_zoomsOut) {
        if (Ref<c_MapWindow> map = c_MapWindow::m_current.lock()) map->p_DeactivateSubMap();
    } else if (m_submap) {
        p_OpenSubmap();
    } else {
        p_PlayLevel();
    }
}

void c_LevelDot::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (m_unlocked) {
        for (const auto& icon : m_iconLayers) icon->p_Draw4(layer);
        if (m_highlighted && m_alertBadge) m_alertBadge->p_Draw4(layer);
    } else {
        for (const auto& icon : m_lockedIconLayers) icon->p_Draw4(layer);
    }
    if (!m_tooltip) return;
    const Ref<c_ZelGuiButton> icon = p_iconbutton();
    m_tooltip->m_shown = icon && icon->m_hover;
    const Ref<c_ZelCanvas> canvas = layer ? layer->m_canvas.lock() : nullptr;
    // The tooltip goes to the canvas's "tooltips" layer; without a canvas or that layer it is
    // drawn on the dot's own layer instead.
    const Ref<c_DrawLayer> tips = canvas ? canvas->p_GetLayer("tooltips") : nullptr;
    m_tooltip->p_Draw4(tips ? tips : layer);
}

void c_LevelDot::p_PlayLevel() {
    hide(m_tooltip);
    if (c_MapWindow::m_host) {
        c_MapWindow::m_host->p_NewGame(m_levelPath);
    } else {
        bb_printlog_PrintLog("map: nothing starts levels here; '" + m_levelPath + "' stays on the map");
    }
}

void c_LevelDot::p_OpenSubmap() {
    // The dot passes itself, so the map can read the submap and its place from it.
    if (Ref<c_MapWindow> map = c_MapWindow::m_current.lock()) map->p_ActivateSubmap(*this);
}
