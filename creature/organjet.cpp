/*
 * Each update turns the relay neuron's voltage into an activation, lets m_contraction follow it by
 * a twentieth of the gap, and uses that change as thrust. The thrust is queued as a force on the
 * organ's live parts, while the bubble emitter and the sprites show the squeeze. Setup may leave
 * m_bubbles null, so its users test for it and the jet still pushes without bubbles.
 */
#include "creature/organjet.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "scene2d/asset.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/zelcanvas.h"

c_OrganJet::~c_OrganJet() {
    // The particle manager would keep a finished jet's emitter for ever.
    if (m_bubbles) m_bubbles->p_Kill();
}

float c_OrganJet::p_JetActivation() const {
    if (!m_neuron) return 0.0f;
    const float v = m_neuron->m_voltage;
    // With the range −50 to 10 mV, −20 mV gives 30 / 60 = 0.5. Testing the low end first means the
    // division is reached only when hi is above lo, so it never divides by zero.
    const float lo = m_activationRange->p_x(), hi = m_activationRange->p_y();
    if (!std::isfinite(v) || v <= lo) return 0.0f;
    if (v < hi) return bb_maths_Roundf((v - lo) / (hi - lo), 4);
    return 1.0f;
}

void c_OrganJet::p_InitializeSelf() {
    const Ref<c_SVG> svg = c_Asset::m_svg(m_BUBBLE_DRAWING, 0.5f, 0.5f);
    const std::vector<Ref<c_PolySprite>> sprites =
        svg ? bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f) : std::vector<Ref<c_PolySprite>>{};
    if (sprites.empty()) {
        bb_printlog_PrintLog("ERROR: no drawing for the jet's bubbles: " + m_BUBBLE_DRAWING);
        return;
    }
    m_bubbles = c_EmitterBubbleStream::m_new2();
    m_bubbles->p_Init14(sprites.front(), nullptr, -1, 100);
    m_bubbles->m_active = false;
    if (m_dish && m_dish->m_particleManager) m_bubbles->p_SetManager(m_dish->m_particleManager);
}

// m_bubbles stays set, so the destructor calls p_Kill on the same emitter again.
void c_OrganJet::p_DestroySelf() {
    if (m_bubbles) m_bubbles->p_Kill();
}

void c_OrganJet::p_UpdateSelf() {
    const float activation = p_JetActivation();
    // From rest to full activation the first change is 0.05 and the thrust 5 * 0.05 * 100000 =
    // 25000; the next change is 0.0475. The push ends once the gap is down to 0.06. The same
    // change in relaxing gives −7500.
    const float change = (activation - m_contraction) * 0.05f;
    m_contraction += change;
    float thrust = std::fabs(change) > m_MIN_CHANGE ? m_force * change * 100000.0f : 0.0f;
    if (change < 0.0f) thrust *= 0.3f;
    m_lastThrust = thrust;
    c_PhysicsEngine* engine = p_engine();
    const float k = 1.0f - m_contraction;
    for (c_Branch* part : m_organBranches) {
        if (!part || !part->m_body || part->m_destroyed) continue;
        b2Body* body = part->m_body;
        const float bodyAngle = bb_branches_Wrap360(body->GetAngle() / bb_angles_D2R);
        // At a body angle of 0 a squeeze pushes toward −x; a negative thrust turns the force round
        // without another case.
        const float push = (bodyAngle + 180.0f) * bb_angles_D2R;
        const b2Vec2 position = body->GetPosition();
        if (thrust != 0.0f) {
            const b2Vec2 force = thrust * b2Vec2(std::cos(push), std::sin(push));
            part->m_pendingForces.push_back(force);
            if (engine && engine->m_recordDebugForces)
                engine->m_debugForces.push_back(c_DebugForce::m_new(position + 0.025f * force, position, true));
        }
        if (m_bubbles) {
            // Relaxing makes the thrust negative, so bubbles flow only during a squeeze.
            if (thrust > 0.1f) {
                const float along = bodyAngle * bb_angles_D2R;
                m_bubbles->p_SetToStream(bodyAngle, 2.0f * change, std::min(change, 0.05f) * 250.0f);
                m_bubbles->m_position->p_Set11(position.x + 8.0f * std::cos(along),
                                               position.y + 8.0f * std::sin(along));
                const b2Vec2 v = body->GetLinearVelocity();
                m_bubbles->m_velocity->p_Set11(v.x * 0.02f, v.y * 0.02f);
                if (m_dish && m_dish->m_canvas) m_bubbles->m_layer = m_dish->m_canvas->p_GetLayer("main");
                m_bubbles->m_active = true;
            } else {
                m_bubbles->m_active = false;
            }
        }
        // The jet pales and shrinks as it squeezes.
        for (const Ref<c_ZelSprite>& sp : part->m_bodySprites) {
            if (!sp) continue;
            // At a contraction of 0.4, k is 0.6: grey 0.6, alpha 0.8 and scale 0.6.
            const float grey = std::clamp(k, 0.0f, 1.0f);
            sp->m_color->p_Set15(grey, grey, grey);
            const float alpha = 0.5f * k + 0.5f;
            if (alpha >= 0.0f) sp->m_color->m_alpha = alpha;
            sp->p_SetScale(k);
        }
    }
}
