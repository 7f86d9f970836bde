/*
 * Three sensing organs that turn something about their part into open ion channels in their relay
 * neuron. Touch counts down after a contact, sight casts a fan of rays and grades its stimulus by
 * how near the hits are, and orientation spreads the part's heading over the members of the
 * neuron's bundle. The updates do the sensing; the draw methods of touch and sight read the state
 * left behind, the touch counter or the ray fractions and stimulus, and move their sprites to the
 * part.
 */
#include "creature/organsense.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/json.h"
#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/item.h"
#include "creature/organtween.h"
#include "geom/maths.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "scene2d/asset.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"

// ---------------------------------------------------------------- touch

void c_OrganTouch::p_InitializeSelf() {
    m_touchedColor = c_ZelColor::m_new(1.0f, 0.7607843f, 0.011764706f, 0.1f);
    m_idleColor = c_ZelColor::m_new(0.5f, 0.5f, 0.5f, 0.0f);
    const Ref<c_SVG> svg = c_Asset::m_svg(m_TOUCHED_DRAWING, 0.5f, 0.5f);
    // Without the drawing m_sprites stays empty and the organ draws nothing, but it still senses.
    if (!svg) {
        bb_printlog_PrintLog("ERROR: no drawing for the touch organ: " + m_TOUCHED_DRAWING);
        return;
    }
    // A small ring on the part and a wide halo that fades in while touched.
    for (const float scale : {0.65f, 1.65f})
        for (const Ref<c_PolySprite>& sp : bb_sprites_MakeSpriteStackFromSVG(svg, "", scale)) {
            sp->m_alwaysDraw = true;
            // A sprite needs a colour object of its own, since p_DrawSelf changes the colours in
            // place.
            sp->m_color = c_ZelColor::m_new3(*m_idleColor);
            m_sprites.push_back(sp);
        }
}

void c_OrganTouch::p_OnAddBranch(c_Branch* part) {
    if (!m_intangible || !part || !part->m_body) return;
    // A sensor fixture reports contacts but does not collide. This covers the fixtures the body
    // has now, so m_intangible must be set before the part is added.
    for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(true);
}

void c_OrganTouch::p_UpdateSelf() {
    // The counter is the number of updates the feeling still lasts: at 3, the channels are opened
    // in this update and the next two.
    if (m_touchCounter <= 0) return;
    --m_touchCounter;
    p_OpenSensoryIonChannels();
}

void c_OrganTouch::p_DrawSelf(const Ref<c_DrawLayer>&) {
    if (m_organBranches.empty() || !m_idleColor) return;
    c_Branch* part = m_organBranches.back();
    const bool alive = part && part->p_IsAlive();
    const bool touched = m_touchCounter != 0;
    const float tween = bb_organtween_Tween();
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        c_ZelSprite& sp = *m_sprites[i];
        if (!alive) {
            sp.m_color->m_alpha = 0.0f;
            continue;
        }
        if (touched) sp.m_color->p_TweenTo3(*m_touchedColor, 0.3f, tween);
        else sp.m_color->p_TweenTo3(*m_idleColor, 0.05f, tween);
        // The first two sprites keep the faint tweened alpha. From the third on, alpha is eased on
        // its own toward 1, rising fast (0.4) and fading slowly (0.05).
        if (i >= 2) {
            float& a = sp.m_color->m_alpha;
            if (touched) a = bb_organtween_Ease(a, 1.0f, 0.4f, tween);
            else a = bb_organtween_Ease(a, 0.0f, 0.05f, tween);
        }
        const b2Vec2 p = part->m_body->GetPosition();
        sp.p_SetTranslate(p.x, p.y);
        sp.p_SetRotate(-bb_branches_Wrap360(part->m_body->GetAngle() / bb_angles_D2R));
    }
}

void c_OrganTouch::p_SetFromJson(const c_JsonObject& json) { m_intangible = json.p_GetBool("intangible", false); }

void c_OrganTouch::p_AddToJson(c_JsonObject& json) const {
    // Written only when true, which matches the reader's default of false.
    if (m_intangible) json.p_SetBool("intangible", true);
}

// ---------------------------------------------------------------- sight

float c_EyeRayCastCallback::p_Callback3(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) {
    // For the physics library −1 means: pass through this fixture and go on with the ray
    // unchanged.
    constexpr float ignore = -1.0f;
    if (!fixture || fixture->IsSensor()) return ignore;
    b2Body* body = fixture->GetBody();
    if (body->GetUserData().pointer == 0) {
        // Walls and terrain count as rock.
        if (!m_seesRocks) return ignore;
    } else if (c_Branch* part = m_organ ? m_organ->p_BranchOfBody(body) : nullptr) {
        // The creature's own parts do not block its view.
        if (part->m_creature == m_ownCreature) return ignore;
        if (!m_seesBiology) return ignore;
    } else if (c_Item* item = c_Item::m_FromBody(body)) {
        const int32_t t = item->m_type;
        if (t >= k_ITEM_ROCK && t <= k_ITEM_EGG) {
            if (!m_seesBiology) return ignore;
        } else if (!m_seesRocks) {
            return ignore;
        }
    } else if (!m_seesRocks) {
        return ignore;
    }
    // Fixtures arrive in no fixed order. Returning the fraction cuts the ray there, so after a hit
    // at 0.6 only something nearer, say at 0.3, can replace it.
    if (fraction <= m_closestFraction) {
        m_closestFraction = fraction;
        m_closestFixture = fixture;
        return fraction;
    }
    return m_closestFraction;
}

void c_OrganSight::p_SetRayAngles() {
    const int32_t n = std::max(0, m_rayCount);
    m_rayEnds.assign(static_cast<size_t>(n), b2Vec2(0.0f, 0.0f));
    m_rayFractions.assign(static_cast<size_t>(n), 1.0f);
    m_rayAngles.assign(static_cast<size_t>(n), 0.0f);
    // Five rays over an arc of 60 get −24, −12, 0, 12 and 24 degrees; four get −30, −15, 0 and 15.
    // An even count therefore leans to the negative side, but one ray always looks straight ahead.
    const int32_t half = n / 2;
    for (int32_t i = 0; i < n; ++i)
        m_rayAngles[static_cast<size_t>(i)] = static_cast<float>(i - half) / static_cast<float>(n) * m_arc;
}

void c_OrganSight::p_InitializeSelf() {
    p_SetRayAngles();
    m_cone = c_PolySprite::m_new();
    // Room for x and y of the ray ends plus the eye, all zero and without triangles until the
    // first draw.
    m_cone->p_Init6(std::vector<float>(static_cast<size_t>(2 * (std::max(0, m_rayCount) + 1)), 0.0f), {});
    m_cone->m_alwaysDraw = true;
    m_seeingColor = c_ZelColor::m_new(1.0f, 0.7607843f, 0.011764706f, 0.25f);
    m_idleColor = c_ZelColor::m_new(0.5f, 0.5f, 0.5f, 0.25f);
    m_cone->m_color = c_ZelColor::m_new3(*m_idleColor);
    m_sprites.push_back(m_cone);
}

void c_OrganSight::p_UpdateSpritesFromOptions() {
    const float arc = p_GetSliderVMValue("arc", 60.0f);
    // The angles are rebuilt only on a change, because p_SetRayAngles also wipes the ray ends and
    // fractions. A NaN would differ from m_arc every time, hence the finite test.
    if (std::isfinite(arc) && arc != m_arc) {
        m_arc = arc;
        p_SetRayAngles();
    }
    if (!m_seeingColor) return;
    const std::string sees = p_GetVariantVMValue("sees", "all");
    if (sees == "all") m_seeingColor->p_Set15(1.0f, 0.7607843f, 0.011764706f);
    else if (sees == "rock") m_seeingColor->p_Set15(1.0f, 0.36078432f, 0.019607844f);
    else if (sees == "biology") m_seeingColor->p_Set15(0.5882353f, 1.0f, 0.019607844f);
}

float c_OrganSight::p_RayLength() const { return p_GetSliderVMValue("range", 1.0f) * m_baseRange; }

void c_OrganSight::p_UpdateSelf() {
    const float length = p_RayLength();
    const std::string touchy = p_GetVariantVMValue("touchy", "normal");
    const float gain = touchy == "high" ? 4.0f : touchy == "low" ? 1.0f : 2.0f;
    const std::string sees = p_GetVariantVMValue("sees", "all");
    // Must come before the rays are cast: a new arc replaces the ray arrays the loop below fills.
    p_UpdateSpritesFromOptions();

    c_Branch* part = m_organBranches.empty() ? nullptr : m_organBranches.front();
    c_PhysicsEngine* engine = p_engine();
    b2World* world = part && part->m_body ? part->m_body->GetWorld() : (engine ? engine->m_world.get() : nullptr);
    if (part && part->p_IsAlive() && m_rayCount > 0 && world) {
        const b2Vec2 start = part->m_body->GetPosition();
        const float bodyAngle = bb_branches_Wrap360(part->m_body->GetAngle() / bb_angles_D2R);
        // A ray under a pixel (a range of 0 or less from a damaged file)
        // would be a ray cast of no length, which the library refuses.
        const bool cast = std::isfinite(length) && length >= m_MIN_RAY && bb_physics_IsFinite(start);
        for (size_t i = 0; i < m_rayAngles.size(); ++i) {
            const float a = (m_rayAngles[i] + bodyAngle) * bb_angles_D2R;
            const b2Vec2 end = start + (cast ? length : 0.0f) * b2Vec2(std::cos(a), std::sin(a));
            m_rayEnds[i] = end;
            m_rayFractions[i] = 1.0f;
            if (!cast) continue;
            // A new callback for each ray, so that no ray starts with the nearest hit of the one
            // before.
            c_EyeRayCastCallback callback;
            callback.m_seesBiology = sees != "rock";
            callback.m_seesRocks = sees != "biology";
            callback.m_ownCreature = part->m_creature;
            callback.m_organ = this;
            world->RayCast(&callback, start, end);
            if (callback.m_closestFixture) {
                m_rayFractions[i] = callback.m_closestFraction;
                // With five rays all hitting halfway at gain 1, an update adds 2.5 and then
                // divides by five: the stimulus goes 0.5, 0.6, 0.62 and settles at 0.625.
                m_stimulus += (1.0f - callback.m_closestFraction) * gain;
            }
        }
    }
    // The stimulus is carried from update to update and divided down, so it
    // settles for a steady view and decays when the eye sees nothing.
    if (m_rayCount > 0) m_stimulus = std::clamp(m_stimulus / static_cast<float>(m_rayCount), 0.0f, 1.0f);
    // The clamp lets a NaN through, and as the stimulus is carried over it would otherwise stay
    // for good.
    if (!std::isfinite(m_stimulus)) m_stimulus = 0.0f;
    p_OpenSensoryIonChannelsGraded(m_stimulus);
}

void c_OrganSight::p_DrawSelf(const Ref<c_DrawLayer>&) {
    if (!m_cone) return;
    c_Branch* part = m_organBranches.empty() ? nullptr : m_organBranches.front();
    // The cone is also hidden when the parent part is gone, although p_UpdateSelf goes on sensing
    // without it.
    if (!part || !part->p_IsAlive() || !part->m_parent || !part->m_parent->p_IsAlive()) {
        m_cone->m_color->m_alpha = 0.0f;
        return;
    }
    const Ref<c_Vector3> mix = c_Vector3::m_WeightedAverage(*m_idleColor->m_rgb, *m_seeingColor->m_rgb, m_stimulus);
    const Ref<c_ZelColor> target = c_ZelColor::m_new2(*mix);
    target->m_alpha = m_idleColor->m_alpha + (m_seeingColor->m_alpha - m_idleColor->m_alpha) * m_stimulus;
    m_cone->m_color->p_TweenTo3(*target, 0.075f, bb_organtween_Tween());
    // Alpha is set outright, so a cone hidden by the return above is back at once while its colour
    // still blends.
    m_cone->m_color->m_alpha = target->m_alpha;
    p_UpdateSpritesFromOptions();

    const b2Vec2 p = part->m_body->GetPosition();
    const float bodyAngle = bb_branches_Wrap360(part->m_body->GetAngle() / bb_angles_D2R);
    const float range = p_RayLength();
    const size_t n = m_rayAngles.size();
    std::vector<float> points;
    points.reserve(2 * (n + 1));
    for (size_t i = 0; i < n; ++i) {
        const float a = (m_rayAngles[i] + bodyAngle) * bb_angles_D2R;
        float reach = m_rayFractions[i] * range;
        // A reach of zero or no number is drawn at full range; if the range itself is not finite
        // the point falls on the eye, so no NaN gets into the sprite.
        if (reach == 0.0f || !std::isfinite(reach)) reach = range;
        if (!std::isfinite(reach)) reach = 0.0f;
        points.push_back(p.x + std::cos(a) * reach);
        points.push_back(p.y + std::sin(a) * reach);
    }
    points.push_back(p.x);
    points.push_back(p.y);
    // The triangles depend only on the number of rays, so later draws replace just the points. The
    // flag is needed because the empty cone from p_InitializeSelf already has the right number of
    // points.
    if (!m_coneBuilt || m_cone->m_points.size() != points.size()) {
        // A fan from the eye: triangles (eye, ray i, ray i + 1).
        std::vector<int32_t> indices;
        // The eye is the last point. Three rays give the triangles (3, 0, 1) and (3, 1, 2); a
        // single ray gives none.
        const int32_t apex = static_cast<int32_t>(n);
        for (int32_t i = 0; i + 1 < apex; ++i) {
            indices.push_back(apex);
            indices.push_back(i);
            indices.push_back(i + 1);
        }
        m_cone->p_SetScale(1.0f);
        m_cone->p_Init6(points, indices);
        m_coneBuilt = true;
    } else {
        m_cone->m_points = points;
        m_cone->m_drawPoints = points;
        m_cone->p_UpdateSize();
    }
}

// ---------------------------------------------------------------- orientation

void c_OrganOrientation::p_CreateNeuron(float angleDegrees) {
    const bool had = m_neuron != nullptr;
    c_Organ::p_CreateNeuron(angleDegrees);
    // Only a neuron made by this call gets the member pictures; one that was there before is left
    // as it is.
    if (had || !m_neuron) return;
    const c_Bundle* bundle = m_neuron->m_bundle.get();
    if (!bundle || bundle->p_GetBaseBit() != m_neuron.get()) {
        bb_printlog_PrintLog("ERROR: orientation cell isn't base of a bundle!");
        return;
    }
    for (size_t i = 1; i < bundle->m_members.size(); ++i) {
        c_Biobit* member = bundle->m_members[i];
        if (!member) continue;
        member->m_graphic = m_MEMBER_GRAPHIC;
        member->m_hasCustomGraphic = true;
    }
}

float c_OrganOrientation::p_GetSensorAngle() const {
    const c_Branch* part = m_organBranches.empty() ? nullptr : m_organBranches.front();
    if (!part || !part->m_body) return -1.0f;
    return -bb_branches_Wrap360(part->m_body->GetAngle() / bb_angles_D2R);
}

void c_OrganOrientation::p_UpdateSelf() {
    // −1 stands for a reference not yet taken. Taking 300 off makes the starting pose read as 300
    // degrees: with six direction members, 60 degrees apart, the one at i = 5 is then fully
    // stimulated.
    if (m_referenceAngle == -1.0f) m_referenceAngle = p_GetSensorAngle() - 300.0f;
    if (!m_neuron || !m_neuron->m_bundle) return;
    // The members are copied: opening channels never changes the bundle,
    // but the list is the brain's.
    const t_BiobitPtrList members = m_neuron->m_bundle->m_members;
    const int32_t n = static_cast<int32_t>(members.size());
    // A bundle with no member besides the first has no directions, and the division below would be
    // by zero.
    if (n <= 1) {
        m_memberStimuli.clear();
        return;
    }
    const float s = p_GetSensorAngle();
    const int32_t step = 360 / (n - 1);
    // Six directions give a step of 60 and a width of 39. A member gets 1 when the heading is on
    // it, 0.5 at 19.5 degrees off and 0 from 39, so a heading halfway between two, 30 from both,
    // still stirs both.
    const float width = 0.5f * static_cast<float>(step) * 1.3f;
    m_memberStimuli.assign(static_cast<size_t>(n - 1), 0.0f);
    for (int32_t i = 0; i <= n - 2; ++i) {
        c_Biobit* member = members[static_cast<size_t>(i + 1)];
        // A dead or absent member keeps its slot at 0, so entry i still belongs to member i + 1.
        if (!member || member->m_dead) continue;
        const float d = bb_maths_AngleDifference(s - m_referenceAngle, static_cast<float>(i * step));
        const float stimulus = bb_maths_ThreePartInterpolate(std::fabs(d), 0.0f, 0.5f * width, width, 1.0f, 0.5f, 0.0f);
        m_memberStimuli[static_cast<size_t>(i)] = stimulus;
        p_OpenSensoryIonChannelsGraded(stimulus, member);
    }
}
