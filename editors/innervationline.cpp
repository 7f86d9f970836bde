/*
 * Searches in each update for the one pair of screen points that joins a body part to its neuron's
 * tile, and draws a gold line with a black edge between them. The three loops of p_UpdateLine,
 * over branches, muscles and photophores, write the same two ends, so a later match replaces an
 * earlier one. On the way they can change the brain's current ganglion and raise highlight flags
 * on tiles, motor units and lights. The line's alpha hands the result to p_DrawLine3, where 0
 * means there is nothing to draw.
 */
#include "editors/innervationline.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "geom/timer.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "shell/globals.h"

namespace {

const std::string kLineWorldLayer = "main";
const std::string kLineBrainLayer = "brainhud";

template <typename T>
bool lineListed(const std::vector<Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
}

// The tile of a living neuron and the ganglion it lies in; a neuron without
// either has no place in the brain view.
struct NeuronPlace {
    c_HexTile* tile = nullptr;
    Ref<c_Ganglion> ganglion;
};

// The tile is filled in only when a ganglion was found, so callers test place.tile alone and may
// then use place.ganglion without another check.
NeuronPlace linePlaceOf(const Ref<c_Biobit>& neuron) {
    NeuronPlace place;
    if (!neuron || neuron->m_dead || !neuron->m_tile) return place;
    place.ganglion = neuron->m_tile->p_ganglion();
    if (place.ganglion) place.tile = neuron->m_tile.get();
    return place;
}

bool lineCursorFree() { return !c_Cursor::m_main || c_Cursor::m_main->m_busy <= 0; }

}  // namespace

Ref<c_InnervationLine> c_InnervationLine::m_Create() {
    auto line = bb_New<c_InnervationLine>();
    line->p_Init10(c_Vector2::m_new2(0, 0), c_Vector2::m_new2(0, 0), m_START_THICKNESS);
    line->m_color->m_alpha = 0;
    return line;
}

void c_InnervationLine::p_UpdateLine(c_Creature* creature, const c_WorkshopHover& hovered, bool brainFocused,
                                     const Ref<c_ZelCanvas>& canvas) {
    // Cleared before anything can return, so a dead core or a lost brain focus leaves no line from
    // the update before.
    m_color->m_alpha = 0;
    if (!creature || !creature->p_IsCoreAlive() || !canvas) return;
    Ref<c_DrawLayer> main = canvas->p_GetLayer(kLineWorldLayer);
    Ref<c_DrawLayer> brainHud = canvas->p_GetLayer(kLineBrainLayer);
    Ref<c_Brain> brain = creature->m_brain;
    if (brainFocused && main && brainHud && brain) {
        const bool free = lineCursorFree();
        Ref<c_Vector2> bodyEnd, brainEnd;
        // Clears the ganglion's highlights before making it current. The loops therefore keep the
        // result in their local lit or found and set the tile's flag again after this call.
        auto turnTo = [&brain](const Ref<c_Ganglion>& g) {
            g->p_ClearTileHighlights();
            brain->m_currentGanglion = g;
        };
        auto tileOnScreen = [&](const c_HexTile& tile) {
            return canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*tile.m_position), brainHud);
        };

        for (const Ref<c_Branch>& part : creature->m_branches) {
            if (!part->p_IsAlive() || part->m_killed || !part->m_organ) continue;
            NeuronPlace place = linePlaceOf(part->m_organ->m_neuron);
            if (!place.tile) continue;
            bool lit = place.tile->m_highlighted;
            if (free && lineListed(hovered.m_branches, part.get())) {
                turnTo(place.ganglion);
                lit = true;
            }
            // After turnTo the two ganglia are the same, so this drops only tiles that were lit in
            // a ganglion not on view.
            if (!lit || place.ganglion != brain->m_currentGanglion) continue;
            // The tint's alpha swings around one half: a rotator value of 0.5 gives 0.5 + 0.2 *
            // 0.5 = 0.6.
            const float pulse = 0.5f + 0.2f * c_Rotator::m_medium;
            for (const Ref<c_ZelSprite>& sprite : part->m_bodySprites) sprite->m_tint->p_Set15(1, 1, 1, pulse);
            place.tile->m_highlighted = true;
            bodyEnd = canvas->p_LayerToScreen(*part->p_GetPosition(), main);
            brainEnd = tileOnScreen(*place.tile);
        }

        for (const Ref<c_Muscle>& muscle : creature->m_muscles) {
            NeuronPlace place = linePlaceOf(muscle->m_neuron);
            if (!place.tile) continue;
            bool lit = place.tile->m_highlighted;
            if (free && lineListed(hovered.m_muscles, muscle.get())) {
                turnTo(place.ganglion);
                lit = true;
            }
            if (!lit) continue;
            // The units light up before the ganglion is compared, so a muscle can glow without
            // getting a line.
            for (const Ref<c_MotorUnit>& unit : muscle->m_units)
                if (unit->m_sprite) unit->m_sprite->m_highlighted = true;
            if (place.ganglion != brain->m_currentGanglion || muscle->m_units.empty()) continue;
            place.tile->m_highlighted = true;
            const b2Vec2 centre = muscle->m_units.front()->p_GetCenter();
            bodyEnd = canvas->p_LayerToScreen(c_Vector2(centre.x, centre.y), main);
            brainEnd = tileOnScreen(*place.tile);
        }

        for (const Ref<c_Photophore>& photophore : creature->m_photophores) {
            if (photophore->m_dead || photophore->m_lights.empty()) continue;
            NeuronPlace place = linePlaceOf(photophore->m_neuron);
            if (!place.tile) continue;
            // The first light stands in when only the neuron's tile is lit; a hovered light
            // replaces it below.
            c_ZelLight* chosen = photophore->m_lights.front().get();
            bool found = false;
            if (place.tile->m_highlighted) {
                for (const Ref<c_ZelLight>& light : photophore->m_lights) light->m_highlight = true;
                found = true;
            }
            for (const Ref<c_ZelLight>& light : photophore->m_lights) {
                if (!lineListed(hovered.m_lights, light.get())) continue;
                // A busy cursor still counts the light as found but turns no ganglion, so the line
                // then needs the right ganglion to be current already.
                if (free) turnTo(place.ganglion);
                chosen = light.get();
                found = true;
            }
            if (!found || place.ganglion != brain->m_currentGanglion) continue;
            place.tile->m_highlighted = true;
            Ref<c_Vector2> lightAt;
            // The light has only an offset, so the branch that carries it must be found to get a
            // world position. If no branch lists it, lightAt stays null and no line is made.
            for (const Ref<c_Branch>& part : creature->m_branches) {
                if (!lineListed(part->m_lights, chosen)) continue;
                lightAt = part->p_GetPosition();
                const Ref<c_Vector2> offset = chosen->p_GetOffset(nullptr, part->p_GetAngle(), creature->m_size);
                lightAt->p_Set11(lightAt->p_x() + offset->p_x(), lightAt->p_y() + offset->p_y());
                if (c_Key::m_main && c_Key::m_Down(m_KEY_LOG_LIGHT, "") > 0)
                    bb_printlog_PrintLog(bb_text_FromFloat(lightAt->p_x()) + ", " + bb_text_FromFloat(lightAt->p_y()));
            }
            if (!lightAt) continue;
            bodyEnd = canvas->p_LayerToScreen(*lightAt, main);
            brainEnd = tileOnScreen(*place.tile);
        }

        if (bodyEnd && brainEnd) {
            m_PullEndsIn(*bodyEnd, *brainEnd);
            m_color->m_alpha = 1;
            p_SetPoints(bodyEnd, brainEnd);
        }
    }
    p_Update();
}

// Ends at (100, 0) and (0, 0) are 100 apart at angle 0, so they move to (88, 0) and (12, 0). At 24
// or less they stay put, because two pulls of 12 would make them meet or cross.
void c_InnervationLine::m_PullEndsIn(c_Vector2& bodyEnd, c_Vector2& brainEnd) {
    const float dx = bodyEnd.p_x() - brainEnd.p_x(), dy = bodyEnd.p_y() - brainEnd.p_y();
    if (std::sqrt(dx * dx + dy * dy) <= m_PULL_IN_FROM) return;
    const float a = std::atan2(dy, dx);
    const float cx = std::cos(a) * m_PULL_IN, cy = std::sin(a) * m_PULL_IN;
    bodyEnd.p_Set11(bodyEnd.p_x() - cx, bodyEnd.p_y() - cy);
    brainEnd.p_Set11(brainEnd.p_x() + cx, brainEnd.p_y() + cy);
}

void c_InnervationLine::p_DrawLine3(const Ref<c_DrawLayer>& layer) {
    if (m_color->m_alpha <= 0 || !layer) return;
    // The wide black stroke has to come first: the gold one, 3 of its 6 thick, covers the middle
    // and leaves 1.5 of black on either side.
    m_color->p_Set17(*bb_globals_GUI_BLACK);
    m_thickness = m_OUTLINE_THICKNESS;
    p_Draw6(layer, true);
    m_color->p_Set17(*bb_globals_GUI_GOLD);
    m_thickness = m_GOLD_THICKNESS;
    p_Draw6(layer, true);
}
