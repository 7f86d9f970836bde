/*
 * Shows the brain's ganglia as hexagonal icons on a ring, each with a miniature, plus an add icon
 * while there is room. p_MakeIcons builds the icons and registers their shapes in m_widgets, which
 * p_Update2 feeds with input and p_Draw5 draws. Presses go through p_PressIcon, which switches,
 * adds or destroys ganglia and rebuilds the icons when their number may have changed. Icons of a
 * replaced brain are dropped first and built anew in a later update.
 */
#include "editors/braintoolganglia.h"

#include "editors/brainrenderer.h"
#include "editors/circuitwindow.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

using bb_braintool::leftDown;
using bb_braintool::leftHeldOrTapped;
using bb_braintool::rightHeldOrTapped;

namespace {

const std::string kGanglionSound = "sfx/ui/brain_open.ogg";

}  // namespace

// Builds one icon from two hexagons, the outline 12 units larger than the button so that it shows
// as a rim. A null ganglion makes the smaller grey add icon with a plus sign; the rest of the menu
// tells the two kinds apart by that null. Both shapes join the widgets list passed in.
Ref<c_GanglionIcon> c_GanglionIcon::m_new(const Ref<c_Ganglion>& ganglion, const c_Vector2& position,
                                          t_GuiList* widgets) {
    auto icon = bb_New<c_GanglionIcon>();
    icon->m_ganglion = ganglion;
    icon->m_position = c_Vector2::m_new2(position.p_x(), position.p_y());
    const float outer = ganglion ? 84.0f : 72.0f, inner = ganglion ? 72.0f : 60.0f;
    icon->m_outline =
        c_ZelGuiShape::m_new(position.p_x(), position.p_y(), outer, outer, c_ZelGuiShape::m_POLYGON, widgets);
    icon->m_outline->m_centered = true;
    icon->m_outline->m_sides = 6;
    icon->m_outline->m_color->p_Set17(*bb_globals_GUI_SALMON);
    icon->m_outline->p_Hide();
    icon->m_button =
        c_ZelGuiShape::m_new(position.p_x(), position.p_y(), inner, inner, c_ZelGuiShape::m_POLYGON, widgets);
    icon->m_button->m_centered = true;
    icon->m_button->m_sides = 6;
    // Placed, hit and drawn in the brain view's coordinates.
    icon->m_outline->m_layerName = c_CircuitWindow::m_BRAIN_LAYER;
    icon->m_button->m_layerName = c_CircuitWindow::m_BRAIN_LAYER;
    icon->m_button->m_color->p_Set17(*bb_globals_GUI_CLOUD);
    icon->m_button->p_AddButton(true, false);
    icon->m_button->m_button->m_sfxHover = nullptr;
    icon->m_button->m_button->m_sfxPress = c_Asset::m_sfx(kGanglionSound);
    icon->m_button->m_button->m_rightButton = true;
    icon->m_button->m_button->m_hitScale = 0.8f;
    if (!ganglion) {
        icon->m_outline->m_color->p_Set15(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
        icon->m_button->m_color->p_Set15(64 / 255.0f, 79 / 255.0f, 100 / 255.0f, 1);
        auto plus = c_ZelGuiLabel::m_new("+", "devarorav_bold", 0, 0, nullptr);
        plus->m_color->p_Set15(201 / 255.0f, 201 / 255.0f, 201 / 255.0f, 1);
        icon->m_button->p_AddTextLabel(plus);
    }
    return icon;
}

// Walks the hexagon at distance 8 in steps of two tiles, three places to a side, stepping over the
// corners. It starts at (6, 2, -8), then (4, 4, -8) and (2, 6, -8); the next step would land on
// the corner (0, 8, -8), so it turns there and goes on to (-2, 8, -6). The three coordinates
// always sum to zero. After 18 places the walk is back at its start, so a larger n repeats
// positions.
std::vector<Ref<c_Vector3>> c_BrainGangliaMenu::m_RingPositions(int32_t n) {
    static const int32_t dirs[6][3] = {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}, {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}};
    std::vector<Ref<c_Vector3>> out;
    int32_t d = 3;
    int32_t p[3] = {m_RING_DISTANCE + 2 * dirs[3][0], 2 * dirs[3][1], -m_RING_DISTANCE + 2 * dirs[3][2]};
    for (int32_t made = 1; made <= n; ++made) {
        out.push_back(c_Vector3::m_new2(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
        for (int32_t k = 0; k < 3; ++k) p[k] += 2 * dirs[d][k];
        if (made % 3 == 0) {
            d = (d + 1) % 6;
            for (int32_t k = 0; k < 3; ++k) p[k] += 2 * dirs[d][k];
        }
    }
    return out;
}

// Both lists go together: the shapes in m_widgets would otherwise still be drawn and take presses
// without an icon behind them.
void c_BrainGangliaMenu::p_ClearIcons() {
    m_icons.clear();
    m_widgets.clear();
}

void c_BrainGangliaMenu::p_MakeIcons() {
    p_ClearIcons();
    Ref<c_Brain> brain = p_brain();
    if (!brain) return;
    const int32_t count = static_cast<int32_t>(brain->m_ganglia.size());
    // One place more than there are ganglia, so that ring[count] is free for the add icon.
    std::vector<Ref<c_Vector3>> ring = m_RingPositions(count + 1);
    for (int32_t i = 0; i < count; ++i)
        m_icons.push_back(
            c_GanglionIcon::m_new(brain->m_ganglia[i], *c_Ganglion::m_TilePixelPosition(*ring[i]), &m_widgets));
    // At 14 ganglia the add icon still shows, at 15 it does not, so this menu adds up to 15, which
    // fits the ring's 18 places.
    if (static_cast<int32_t>(m_icons.size()) <= m_MAX_ICONS_FOR_ADD && c_CircuitWindow::m_CanEditBrain()) {
        auto add = c_GanglionIcon::m_new(nullptr, *c_Ganglion::m_TilePixelPosition(*ring[count]), &m_widgets);
        if (leftDown()) {
            add->m_outline->p_Hide();
            add->m_button->p_Hide();
        }
        add->m_outline->m_shown = true;
        add->m_button->m_shown = true;
        m_icons.push_back(add);
    }
    p_UpdateHighlighting2(true);
}

// Outlines the current ganglion's icon and keeps the add icon's outline on. Without instant the
// new outline is only flagged as shown and the old one stays; the instant call that ends p_Update2
// then hides the old one.
void c_BrainGangliaMenu::p_UpdateHighlighting2(bool instant) {
    Ref<c_Brain> brain = p_brain();
    for (const Ref<c_GanglionIcon>& icon : m_icons) {
        if (!icon->m_ganglion) {
            icon->m_outline->m_shown = true;
            icon->m_outline->m_fade = 1.0f;
        } else if (brain && icon->m_ganglion == brain->m_currentGanglion) {
            if (!icon->m_outline->m_shown) {
                if (instant) icon->m_outline->p_Show();
                else icon->m_outline->m_shown = true;
            }
        } else if (icon->m_outline->m_shown && instant) {
            icon->m_outline->p_Hide();
        }
    }
}

Ref<c_GanglionIcon> c_BrainGangliaMenu::p_HoveredGanglionIcon() const {
    for (const Ref<c_GanglionIcon>& icon : m_icons)
        if (icon->m_ganglion && icon->m_button->m_button && icon->m_button->m_button->m_hover) return icon;
    return nullptr;
}

void c_BrainGangliaMenu::p_PressIcon(const Ref<c_GanglionIcon>& icon, bool right) {
    Ref<c_Brain> brain = p_brain();
    if (!brain || !icon) return;
    if (right) {
        // A right press on the add icon does nothing, as it has no ganglion. The icons are rebuilt
        // only when the brain really destroyed one.
        if (icon->m_ganglion && brain->p_DestroyGanglion(icon->m_ganglion, false)) {
            p_MakeIcons();
            m_editor->m_changed = true;
        }
        return;
    }
    // Switching the view is no edit, so m_changed stays as it was.
    if (icon->m_ganglion) {
        icon->m_ganglion->p_ClearTileHighlights();
        brain->p_SetCurrentGanglion(icon->m_ganglion);
        p_UpdateHighlighting2(false);
        return;
    }
    if (Ref<c_Ganglion> made = brain->p_AddNewGanglion()) {
        made->p_ClearTileHighlights();
        brain->p_SetCurrentGanglion(made);
    }
    m_editor->p_ClearSelectedBits();
    p_MakeIcons();
    m_editor->m_changed = true;
}

void c_BrainGangliaMenu::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_Brain> brain = p_brain();
    // The first icon stands for all of them, since they are built together from one brain.
    if (!m_icons.empty() && m_icons.front()->m_ganglion && m_icons.front()->m_ganglion->p_brain() != brain) {
        p_ClearIcons();
        return;
    }
    if (m_icons.empty()) p_MakeIcons();
    c_ZelGui::m_UpdateGuiList(canvas, m_widgets);
    // A press can rebuild m_icons in the middle of the loop; the copy keeps the iteration valid
    // and the pressed icon alive.
    const std::vector<Ref<c_GanglionIcon>> icons = m_icons;
    for (const Ref<c_GanglionIcon>& icon : icons) {
        c_ZelGuiButton* b = icon->m_button->m_button.get();
        if (b && b->m_pressed) {
            // Right is tested first, so with both buttons down the press counts as a deletion.
            if (rightHeldOrTapped()) p_PressIcon(icon, true);
            else if (leftHeldOrTapped()) p_PressIcon(icon, false);
        }
        // A busy cursor keeps the delete tool from taking a right press on an icon as one on the
        // brain.
        if (b && b->m_hover) c_Cursor::m_SetBusy();
    }
    p_UpdateHighlighting2(true);
}

void c_BrainGangliaMenu::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    c_BrainTool::p_Draw5(canvas);
    if (!canvas) return;
    c_ZelGui::m_DrawGuiList(canvas, m_widgets, c_CircuitWindow::m_BRAIN_LAYER);
    Ref<c_DrawLayer> layer = canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER);
    // The miniatures come after the widgets so that they lie on top of the buttons. The add icon
    // has no ganglion to draw.
    for (const Ref<c_GanglionIcon>& icon : m_icons)
        if (icon->m_ganglion)
            c_BrainRenderer::m_DrawBrain(layer, icon->m_ganglion, *icon->m_position, m_MINIATURE_SCALE, 0, true);
}
