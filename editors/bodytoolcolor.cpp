/*
 * Paints body parts and places lights from three bars of icons, which are built once and then read
 * on every update. Each update first refreshes the widgets, then turns presses into mode, colour
 * and size, then settles which light group is chosen, and only then, if the tool is active, paints
 * or places at the mouse and its mirror point. Painting gathers a whole stroke behind one flag
 * before the change mark is raised, while lights are checked against the limits before the first
 * one is made. Both modes share the chosen colour but keep separate sizes.
 */
#include "editors/bodytoolcolor.h"

#include <algorithm>
#include <cmath>

#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/photophore.h"
#include "creature/relay.h"
#include "editors/bodywindow.h"
#include "geom/maths.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "gui/zelguitooltip.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "shell/globals.h"

namespace {

const std::string kColorWorld = "main";
const std::string kColorHud = "hud";
constexpr float kBarSize = 60;
constexpr float kSwatchSize = 48;
// The row number is the colour index used by the swatches and the cursor. White has to stay in row
// 10, because p_MakeGui lays the rainbow picture over the swatch at m_RAINBOW. A missing row would
// still compile and come out as black.
constexpr float kPalette[c_BodyToolColor::m_COLORS][3] = {{0.8f, 194 / 255.0f, 168 / 255.0f},
                                                          {77 / 255.0f, 77 / 255.0f, 77 / 255.0f},
                                                          {173 / 255.0f, 44 / 255.0f, 23 / 255.0f},
                                                          {1.0f, 88 / 255.0f, 88 / 255.0f},
                                                          {251 / 255.0f, 123 / 255.0f, 13 / 255.0f},
                                                          {237 / 255.0f, 214 / 255.0f, 117 / 255.0f},
                                                          {91 / 255.0f, 162 / 255.0f, 37 / 255.0f},
                                                          {44 / 255.0f, 177 / 255.0f, 143 / 255.0f},
                                                          {34 / 255.0f, 91 / 255.0f, 188 / 255.0f},
                                                          {135 / 255.0f, 44 / 255.0f, 147 / 255.0f},
                                                          {1.0f, 1.0f, 1.0f}};
const char* const kBrushTitles[c_BodyToolColor::m_BRUSHES] = {"Small brush", "Medium brush", "Large brush"};

// Without a main cursor this answers false and does not ask c_Cursor further.
bool colorCursorBusy() { return c_Cursor::m_main && c_Cursor::m_IsBusy(); }

// A null element or one without a button counts as not pressed, so callers may pass the result of
// a lookup unchecked.
bool pressed(const Ref<c_ZelGuiElement>& e) { return e && e->m_button && e->m_button->m_pressed; }

void hideNow(c_ZelGuiElement& e) { e.p_Hide(); }

// Compares by identity: two lights with equal values are still different items.
template <typename T>
bool contains(const std::vector<Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
}

}  // namespace

Ref<c_BodyToolColor> c_BodyToolColor::m_new(c_BodyWindow* editor) {
    auto tool = bb_New<c_BodyToolColor>();
    tool->m_editor = editor;
    return tool;
}

float c_BodyToolColor::m_BrushSize(int32_t index) {
    // The cast keeps this from being an integer division, which would give 0 for the first two
    // brushes. Index 1 gives x = 2/3 and a radius of 10 * 4/9, about 4.44.
    const float x = static_cast<float>(index + 1) / m_BRUSHES;
    return 10 * x * x;
}

void c_BodyToolColor::p_Init() {
    m_name = "color";
    // The colours must exist before the bars, since p_MakeGui dereferences m_colors for every
    // swatch.
    p_MakeColors();
    p_MakeGui();
}

void c_BodyToolColor::p_Clear() {
    m_open = false;
    // The parts already carry the new colour when a stroke is cut short, for example by a change
    // of tool, so the edit is still reported here. The flag is reset afterwards so that the same
    // stroke is not reported again when the button comes up.
    if (m_strokeChanged) p_MadeChange();
    m_strokeChanged = false;
}

void c_BodyToolColor::p_CreatureReplaced() {
    m_strokeChanged = false;
    m_selectedPhotophore = nullptr;
}

void c_BodyToolColor::p_MakeColors() {
    for (int32_t i = 0; i < m_COLORS; ++i)
        m_colors[i] = c_ZelColor::m_new(kPalette[i][0], kPalette[i][1], kPalette[i][2], 1);
}

void c_BodyToolColor::p_MakeGui() {
    const c_Vector3& salmon = *bb_globals_GUI_HIGHLIGHT_SALMON;
    const Ref<c_Sound> open = c_Asset::m_sfx(c_BodyWindow::m_OPEN_SOUND);

    // The tool bar comes first because the colour and brush bars are parented to it.
    m_toolMenu = c_ZelGuiMenubar::m_new(0, 0, kBarSize, kBarSize, &m_guiList);
    m_toolMenu->m_iconSize = c_Vector2::m_new2(kBarSize, kBarSize);
    m_toolMenu->m_color->p_Set19(*bb_globals_GUI_GREY_DARK);
    m_toolMenu->m_iconShape = 1;
    m_toolMenu->m_selectionColor = c_ZelColor::m_new(salmon.p_x(), salmon.p_y(), salmon.p_z(), 0.7f);
    m_toolMenu->m_tooltipWidth = 230;
    m_toolMenu->m_delayDraw = true;
    const struct {
        const char* key;
        const char* path;
        const char* title;
    } modes[] = {{"paint", "gfx/menus/icon_paintbrush", "Paintbrush"},
                 {"lights", "gfx/menus/icon_lights", "Bioluminescence"}};
    for (const auto& m : modes) {
        auto icon = c_ZelGuiGraphic::m_new(m.path, 0, 0, 1, nullptr);
        m_toolMenu->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_LEFT, m.title, "");
        if (icon->m_button) icon->m_button->m_sfxPress = open;
        icon->m_tag = m.key;
        // The keys "paint" and "lights" are looked up again in p_UpdateMenu4. A key that differs
        // there would find a null entry, and its icon would never react.
        m_icons[m.key] = icon;
    }
    m_toolMenu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);

    m_colorMenu = c_ZelGuiMenubar::m_new(0, 0, kBarSize, kBarSize, &m_guiList);
    m_colorMenu->p_SetParent(m_toolMenu, -1, 1, 0);
    m_colorMenu->m_iconSize = c_Vector2::m_new2(kSwatchSize, kSwatchSize);
    m_colorMenu->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    m_colorMenu->m_selectionColor->p_Set17(*bb_globals_GUI_SALMON);
    // The colour bar, like the brush bar below, starts hidden and is shown by p_UpdateMenu4 once a
    // mode is open.
    hideNow(*m_colorMenu);
    for (int32_t i = 0; i < m_COLORS; ++i) {
        auto swatch = c_ZelGuiShape::m_new(0, 0, kSwatchSize, kSwatchSize, c_ZelGuiShape::m_OVAL, nullptr);
        swatch->m_color->p_Set17(*m_colors[i]);
        // The tag carries the colour index as text. p_UpdateMenu4 reads it back with std::stoi,
        // which throws on anything that is not a number.
        swatch->m_tag = std::to_string(i);
        m_colorMenu->p_AddIcon(swatch, c_ZelGuiMenubar::m_ALIGN_LEFT, "", "");
        if (i == m_RAINBOW) {
            auto rainbow = c_ZelGuiGraphic::m_new("gfx/menus/icon_rainbow", 0, 0, 1, &m_guiList);
            rainbow->p_SetParent(swatch, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
            rainbow->m_centered = true;
        }
    }
    m_colorMenu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);

    m_brushMenu = c_ZelGuiMenubar::m_new(0, 0, 100, kBarSize, &m_guiList);
    m_brushMenu->p_SetParent(m_toolMenu, 0, 1, 0);
    m_brushMenu->m_color->p_Set19(*bb_globals_GUI_GREY_DARK);
    m_brushMenu->m_selectionColor = c_ZelColor::m_new(salmon.p_x(), salmon.p_y(), salmon.p_z(), 1);
    m_brushMenu->m_iconShape = 1;
    m_brushMenu->m_spacing = 4;
    m_brushMenu->m_iconSize = c_Vector2::m_new2(kBarSize, kBarSize);
    m_brushMenu->m_tooltipWidth = 120;
    if (m_brushMenu->m_button) m_brushMenu->m_button->m_sfxHover = nullptr;
    hideNow(*m_brushMenu);
    for (int32_t k = 1; k <= m_BRUSHES; ++k) {
        auto icon = c_ZelGuiShape::m_new(0, 0, kBarSize, kBarSize, c_ZelGuiShape::m_OVAL, nullptr);
        // The icon itself is invisible and serves as the area to press; the ring and the dot
        // parented to it are what the player sees.
        icon->m_color->m_alpha = 0;
        m_brushMenu->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_RIGHT, kBrushTitles[k - 1], "");
        // The dots measure 14.4, 28.8 and 43.2 across, so even the largest fits inside the ring of
        // 48. They grow evenly, whereas the real brush radius grows with the square.
        const float outer = 0.8f * kBarSize, dot = static_cast<float>(k) / 3 * 0.72f * kBarSize;
        auto ring = c_ZelGuiShape::m_new(0, 0, outer, outer, c_ZelGuiShape::m_OVAL, &m_guiList);
        ring->p_SetParent(icon, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        ring->m_centered = true;
        ring->m_color->p_Set15(0.01f, 0.01f, 0.01f);
        auto inner = c_ZelGuiShape::m_new(0, 0, dot, dot, c_ZelGuiShape::m_OVAL, &m_guiList);
        inner->p_SetParent(icon, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        inner->m_centered = true;
        inner->m_color->p_Set15(0.6f, 0.6f, 0.6f);
    }
    m_brushMenu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_RIGHT);
}

// A second press on the icon of the open mode folds the bars away but leaves the tool active, so
// it goes on painting or placing with the last choices.
void c_BodyToolColor::p_ChooseMode(int32_t mode) {
    if (p_IsActiveTool() && m_mode == mode && m_open) {
        p_Clear();
        return;
    }
    // Activating a tool clears every tool, this one included, and p_Clear closes the bars. m_open
    // must therefore be set after this call, or the bars would stay shut.
    if (m_editor) m_editor->p_SetActiveTool(this);
    m_mode = mode;
    m_open = true;
}

void c_BodyToolColor::p_UpdateMenu4(const Ref<c_ZelCanvas>&) {
    const bool barEnabled = m_editor && m_editor->m_categoryBar && m_editor->m_categoryBar->m_shown;
    const bool decoration = m_editor && m_editor->m_category == 3 && !m_editor->p_live();
    // Outside the decoration category the bars are only hidden. m_open keeps its value, so they
    // return as they were if the tool is still active.
    if (!barEnabled || !decoration) {
        m_toolMenu->m_shown = false;
        m_colorMenu->m_shown = false;
        m_brushMenu->m_shown = false;
        return;
    }
    m_toolMenu->m_shown = true;
    if (pressed(m_icons["paint"])) p_ChooseMode(m_MODE_PAINT);
    if (pressed(m_icons["lights"])) p_ChooseMode(m_MODE_LIGHTS);
    // The selection is worked out afresh on each update, so the icon loses its mark as soon as
    // another tool takes over. In that case the bars close too.
    m_toolMenu->m_selected = nullptr;
    if (p_IsActiveTool()) m_toolMenu->m_selected = m_icons[m_mode == m_MODE_PAINT ? "paint" : "lights"];
    else m_open = false;
    m_colorMenu->m_shown = m_open;
    m_brushMenu->m_shown = m_open;
    if (!m_open) return;
    for (const Ref<c_ZelGuiElement>& swatch : m_colorMenu->m_icons)
        if (pressed(swatch)) m_colorIndex = std::stoi(swatch->m_tag);
    m_colorMenu->m_selected = m_colorMenu->p_GetIconByIndex(m_colorIndex);
    // One bar serves both modes: the position of the pressed icon becomes the paint brush index or
    // the light size index, and switching modes brings back the other's own choice.
    for (int32_t i = 0; i < m_BRUSHES; ++i) {
        if (!pressed(m_brushMenu->p_GetIconByIndex(i))) continue;
        if (m_mode == m_MODE_PAINT) m_paintBrushIndex = i;
        else m_lightSizeIndex = i;
    }
    m_brushMenu->m_selected =
        m_brushMenu->p_GetIconByIndex(m_mode == m_MODE_PAINT ? m_paintBrushIndex : m_lightSizeIndex);
    // Refreshed while the bars are open, this replaces the field's starting value of 10: the
    // default index 1 gives about 4.44.
    if (m_mode == m_MODE_PAINT) m_brushSize = m_BrushSize(m_paintBrushIndex);
}

void c_BodyToolColor::p_SelectLight(const c_ZelLight* light) {
    c_Creature* creature = p_creature();
    if (!creature) return;
    // A light that belongs to no photophore of the creature leaves the current selection as it is.
    for (const Ref<c_Photophore>& ph : creature->m_photophores)
        if (contains(ph->m_lights, light)) {
            m_selectedPhotophore = ph;
            return;
        }
}

void c_BodyToolColor::p_UpdateLightSelection() {
    c_Creature* creature = p_creature();
    if (!creature || !m_editor || !c_Cursor::m_main) return;
    // The tool holds a strong reference, so a dead photophore would otherwise stay selected and
    // new lights would join it.
    if (m_selectedPhotophore && m_selectedPhotophore->m_dead) m_selectedPhotophore = nullptr;
    const c_WorkshopHover& hover = m_editor->m_hovered;
    // Hovering one light highlights its whole group, which shows the player what a click would
    // select.
    for (const Ref<c_Photophore>& ph : creature->m_photophores) {
        const bool hovered = std::any_of(ph->m_lights.begin(), ph->m_lights.end(),
                                         [&](const Ref<c_ZelLight>& l) { return contains(hover.m_lights, l.get()); });
        if (hovered)
            for (const Ref<c_ZelLight>& l : ph->m_lights) l->m_highlight = true;
    }
    const bool leftClick = c_Cursor::m_left().p_WentDown();
    if (leftClick && !hover.m_lights.empty()) p_SelectLight(hover.m_lights.front().get());
    // A press of either button with no part under the mouse clears the selection, unless the
    // cursor is busy. Returning here also skips the selection mark below.
    if (hover.m_branches.empty() && !colorCursorBusy() && (leftClick || c_Cursor::m_right().p_WentDown())) {
        m_selectedPhotophore = nullptr;
        return;
    }
    if (m_selectedPhotophore)
        for (const Ref<c_ZelLight>& l : m_selectedPhotophore->m_lights) l->m_selected = true;
}

void c_BodyToolColor::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // The order matters: the widgets are updated before p_UpdateMenu4 reads their pressed state,
    // and the light selection is settled before p_UpdateToolLights decides which group a new light
    // joins.
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
    p_UpdateMenu4(canvas);
    p_UpdateLightSelection();
    if (!p_IsActiveTool()) return;
    // The left button paints while dragged, so the camera must not pan with the same movement.
    p_HoldCamera();
    if (m_mode == m_MODE_PAINT) p_UpdateToolColors(canvas);
    else p_UpdateToolLights(canvas);
}

void c_BodyToolColor::p_UpdateToolColors(const Ref<c_ZelCanvas>& canvas) {
    c_Creature* creature = p_creature();
    if (!creature || !m_editor || !c_Cursor::m_main) return;
    const c_InputButton& left = c_Cursor::m_left();
    // A tap paints as one update of a held stroke does.
    if (left.p_HeldOrTapped()) {
        const std::vector<c_Vector2> points = m_editor->p_GetMouseSymmetryPoints(canvas, kColorWorld);
        const c_ZelColor& colour = *m_colors[m_colorIndex];
        for (const Ref<c_Branch>& b : creature->m_branches) {
            const Ref<c_Vector2> size = b->p_GetSize();
            const Ref<c_Vector2> centre = b->p_GetPosition();
            for (const c_Vector2& p : points) {
                // The distance to the centre is a cheap first test, and the closest edge point is
                // sought only for parts near enough to matter. With a part of 20 by 8 and a brush
                // of 4.44 the bound is 24.44: a point 30 away keeps d = 30 and is rejected below,
                // while one 22 away is measured again from the edge.
                float d = bb_maths_DistanceApproximate3(*centre, p);
                if (d <= std::max(size->p_x(), size->p_y()) + m_brushSize)
                    d = bb_maths_DistanceApproximate3(p, *b->p_GetClosestEdgePoint(p, nullptr, 0));
                if (d >= m_brushSize) continue;
                // Only a call that reports a change counts, so holding the brush over a part that
                // already has the colour makes neither a sound nor an edit.
                if (b->p_SetColor5(colour)) {
                    m_strokeChanged = true;
                    m_editor->p_PlaySound(m_editor->m_placeSound, true);
                }
                // One point in reach is enough for this part; its mirror point need not be tried.
                break;
            }
        }
    }
    // One stroke is one edit, raised as the button comes up.
    if (!left.m_down && m_strokeChanged) {
        m_strokeChanged = false;
        p_MadeChange();
    }
}

void c_BodyToolColor::p_UpdateToolLights(const Ref<c_ZelCanvas>& canvas) {
    c_Creature* creature = p_creature();
    if (!creature || !m_editor || !c_Cursor::m_main) return;
    const c_WorkshopHover& hover = m_editor->m_hovered;
    // One press places lights once, however long it is held. A press on an existing light places
    // nothing, since p_UpdateLightSelection has already used it to select that light's group.
    if (!c_Cursor::m_left().p_WentDown() || colorCursorBusy() || !hover.m_lights.empty()) return;
    const std::string script = m_LIGHT_SCRIPTS[std::clamp(m_lightSizeIndex, 0, m_BRUSHES - 1)];
    const std::vector<c_Vector2> points = m_editor->p_GetMouseSymmetryPoints(canvas, kColorWorld);
    // The part under the mouse and the one under its mirror image, if any.
    std::vector<std::pair<c_Vector2, c_Branch*>> places;
    for (size_t n = 0; n < points.size(); ++n) {
        const c_Vector2& point = points[n];
        c_Branch* branch = nullptr;
        // The first point is the mouse itself and needs a hovered part, or the whole click is
        // dropped. A mirror point takes the first part in the list that contains it and is simply
        // left out when there is none.
        if (n == 0) {
            if (hover.m_branches.empty()) return;
            branch = hover.m_branches.front().get();
        } else {
            for (const Ref<c_Branch>& b : creature->m_branches)
                if (b->p_PositionIsWithin(b2Vec2(point.p_x(), point.p_y()), false)) {
                    branch = b.get();
                    break;
                }
            if (!branch) continue;
        }
        places.emplace_back(point, branch);
    }
    // Both lights or neither: the click is refused whole when either would
    // take the creature past what its file may hold.
    if (const std::string past = p_PastLimits(*creature, places); !past.empty()) {
        m_editor->p_ShowMessage(past);
        return;
    }
    for (const auto& [point, branch] : places) {
        const Ref<c_Vector2> at = branch->p_GetPosition();
        Ref<c_ZelLight> light = c_ZelLight::m_Create(script);
        if (!light) continue;
        // The light is stored relative to its part: with the part at (100, 50) and the click at
        // (103, 46) the offset is (3, -4).
        light->p_SetPos(c_Vector2(point.p_x() - at->p_x(), point.p_y() - at->p_y()), branch->p_GetAngle());
        light->m_bulb = true;
        light->m_color = c_ZelColor::m_new3(*m_colors[m_colorIndex]);
        branch->m_lights.push_back(light);
        // Without a selection the first light founds a photophore, which becomes the selection at
        // once. The mirrored light of this click and the lights of later clicks then join it.
        if (m_selectedPhotophore) m_selectedPhotophore->m_lights.push_back(light);
        else m_selectedPhotophore = creature->p_AddPhotophore({light});
        m_editor->p_PlaySound(m_editor->m_placeSound, true);
        // Raised inside the loop, so a click for which no light could be created leaves no change
        // mark.
        p_MadeChange();
    }
}

std::string c_BodyToolColor::p_PastLimits(c_Creature& creature,
                                          const std::vector<std::pair<c_Vector2, c_Branch*>>& places) const {
    std::map<const c_Branch*, int32_t> lights;
    // The count for a part starts from the lights it has and is seeded only once, so two places on
    // the same part add up. With 4 lights on it, the first place is tested with 4 and the second
    // with 5.
    for (const auto& place : places) {
        int32_t& n =
            lights.try_emplace(place.second, static_cast<int32_t>(place.second->m_lights.size())).first->second;
        if (std::string past = c_CreatureFile::m_PastLightLimit(n); !past.empty()) return past;
        ++n;
    }
    // The click's first light begins a group of its own unless one is
    // chosen; the second joins it.
    c_CreatureFileTally added;
    if (!m_selectedPhotophore && !places.empty()) added.m_photophores = 1;
    const std::string past = c_CreatureFile::m_PastLimits(c_CreatureFile::m_Tally(creature), added);
    // A click that joins an existing group needs no new neuron, so the brain is not asked for
    // room.
    if (!past.empty() || added.m_photophores == 0) return past;
    // The new group's neuron needs a tile of the brain.
    return c_Relay::m_PastBrainRoom(creature.m_brain.get(), {c_Photophore::m_NEURON_SCRIPT});
}

void c_BodyToolColor::p_Draw5(const Ref<c_ZelCanvas>& canvas) { c_ZelGui::m_DrawGuiList(canvas, m_guiList, kColorHud); }

void c_BodyToolColor::p_DrawCursor(const Ref<c_ZelCanvas>& canvas, int32_t x, int32_t y, bool) {
    Ref<c_DrawLayer> hud = canvas ? canvas->p_GetLayer(kColorHud) : nullptr;
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kColorWorld) : nullptr;
    if (!hud || !main || colorCursorBusy()) return;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const c_ZelColor& colour = *m_colors[m_colorIndex];
    const bool paint = m_mode == m_MODE_PAINT;
    // The brush radius is in world units and is converted to screen size, so the circle keeps
    // showing the real reach as the view zooms. A light's cursor has a fixed radius of 4.
    const float g = paint ? canvas->p_LayerSizeToScreen(c_Vector2(m_brushSize, m_brushSize), main)->p_x() : 4;
    hud->p_SetColor2(colour.p_r(), colour.p_g(), colour.p_b(), colour.m_alpha);
    hud->p_DrawCircle(fx, fy, g);
    hud->p_DrawCircle(fx, fy, g / 3);
    const c_Vector3& grey = *bb_globals_GUI_GREY_MID;
    hud->p_SetColor2(grey.p_x(), grey.p_y(), grey.p_z(), 1);
    if (paint) c_NoodleShape::m_DrawArcOutline(*hud, fx - 0.5f, fy - 0.5f, g, g, 0, 360, 32, 4);
    else c_NoodleShape::m_DrawArcOutline(*hud, fx - 0.5f, fy - 0.5f, g, g, 90, 450, 16, 4);
}
