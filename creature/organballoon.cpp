/*
 * Turns the neuron's voltage into a target from 0 to 2, which drives the parts' buoyancy directly
 * and their look through an eased inflation.
 */
#include "creature/organballoon.h"

#include <algorithm>
#include <cmath>

#include "creature/branch.h"
#include "creature/organtween.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "scene2d/sprite.h"

float c_OrganBalloon::p_Target() const {
    // A missing neuron, or a voltage that is no number, reads as empty.
    if (!m_neuron || !std::isfinite(m_neuron->m_voltage)) return 0.0f;
    return bb_maths_ThreePartInterpolate(m_neuron->m_voltage, m_emptyVoltage, m_normalVoltage, m_fullVoltage, 0.0f,
                                         1.0f, 2.0f);
}

void c_OrganBalloon::p_UpdateSelf() {
    m_target = p_Target();
    m_inflation = bb_organtween_Ease(m_inflation, m_target, 0.1f, bb_organtween_Tween());
    float slider = p_GetSliderVMValue("bouyancy", 1.0f);
    // A slider value that is no number would otherwise spread into the buoyancy of the parts.
    if (!std::isfinite(slider)) slider = 1.0f;
    // Centres the look on the normal state: inflation 2 gives e = 0.3, so scale 1.3, grey 0.8 and
    // alpha 0.7, while inflation 0 gives scale 0.7, grey 0.2 and alpha 1.
    const float e = (m_inflation - 1.0f) * 0.3f;
    for (c_Branch* part : m_organBranches) {
        if (!part || part->m_destroyed) continue;
        // The target, not the eased inflation: the lift changes at once.
        part->m_buoyancy = m_buoyancyFactor * m_target * slider;
        for (const Ref<c_ZelSprite>& sp : part->m_bodySprites) {
            if (!sp) continue;
            const float grey = std::clamp(e + 0.5f, 0.0f, 1.0f);
            sp->m_color->p_Set15(grey, grey, grey);
            sp->m_color->m_alpha = e > 0.3f ? 0.7f : 1.0f - std::max(e, 0.0f);
            sp->p_SetScale(e + 1.0f);
        }
    }
}
