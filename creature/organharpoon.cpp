/*
 * Runs a harpoon on a rope through its states: docked, in flight, reeling in and holding a catch.
 * p_UpdateSelf drives them, taking fire and release commands from cells of the neuron's bundle and
 * passing the feel of a catch to another. p_FireHarpoon breaks the dock weld, a touch makes the
 * grab joint and cuts the flight short, and p_ReturnHarpoonToBase welds the harpoon on again.
 * Parts, cells and engine are held weakly and must be locked before use, while the joints are raw
 * pointers that p_JointGone clears.
 */
#include "creature/organharpoon.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "scene2d/fixturesprite.h"

namespace {

// The index is a position in the bundle's member list. Rows 1 to 3 must agree with the positions
// p_InitializeHarpoon reads its release, latched and fire cells from.
struct MemberRow {
    size_t index;
    const char* label;
    const char* graphic;
};
// Members of the relay neuron's bundle that the harpoon names and draws.
constexpr MemberRow k_MEMBERS[] = {
    {1, "Release", "cell_organ_harpoon_release.svg"},
    {2, "Latched", "cell_organ_harpoon_latched.svg"},
    {3, "Fire", "cell_organ_harpoon_fire.svg"},
};

void restart(c_Timer& t) {
    t.m_remaining = t.m_duration;
    t.m_fired = t.m_remaining <= 0;
}

// Ends a timer early: the reload timer at initialisation, so the first shot need not wait, and the
// flight timer on a catch, so reeling begins.
void expire(c_Timer& t) {
    t.m_remaining = 0;
    t.m_fired = true;
}

// Turns the bundle's plain pointer into a shared reference that a weak one can be made from. The
// cell must already be owned by a shared pointer, or shared_from_this throws.
Ref<c_Biobit> holdBiobit(c_Biobit* b) {
    if (!b) return nullptr;
    return std::static_pointer_cast<c_Biobit>(b->shared_from_this());
}

// A cell that is gone, dead or has a voltage that is no number counts as silent, so it cannot fire
// or release the harpoon.
bool above(const WeakRef<c_Biobit>& cell, float mv) {
    const Ref<c_Biobit> b = cell.lock();
    return b && !b->m_dead && std::isfinite(b->m_voltage) && b->m_voltage > mv;
}

}  // namespace

c_OrganHarpoon::~c_OrganHarpoon() {
    if (Ref<c_PhysicsEngine> e = m_engine.lock()) e->p_RemoveJointOwner(this);
}

Ref<c_PhysicsEngine> c_OrganHarpoon::p_EngineRef() {
    Ref<c_PhysicsEngine> e = m_engine.lock();
    // The engine is found on first need, and again if the earlier one has gone; registration
    // happens only at that moment, so repeated calls do not register twice.
    if (!e && m_dish && m_dish->m_physics) {
        e = m_dish->m_physics;
        m_engine = e;
        e->p_AddJointOwner(this);
    }
    return e;
}

c_Branch* c_OrganHarpoon::p_LivePart(const WeakRef<c_Branch>& part) const {
    const Ref<c_Branch> b = part.lock();
    // The result is a plain pointer and does not keep the part alive; use it only within the
    // current step and look it up again later.
    return b && !b->m_destroyed && b->m_body ? b.get() : nullptr;
}

void c_OrganHarpoon::p_CreateNeuron(float angleDegrees) {
    const bool had = m_neuron != nullptr;
    c_Organ::p_CreateNeuron(angleDegrees);
    // The members are named only when this call made the neuron, not when one was already there.
    if (had || !m_neuron) return;
    const c_Bundle* bundle = m_neuron->m_bundle.get();
    if (!bundle || bundle->p_GetBaseBit() != m_neuron.get()) {
        bb_printlog_PrintLog("ERROR: harpoon cell isn't base of a bundle!");
        return;
    }
    p_NameMembers();
}

void c_OrganHarpoon::p_NameMembers() {
    const c_Bundle* bundle = m_neuron ? m_neuron->m_bundle.get() : nullptr;
    if (!bundle || bundle->p_GetBaseBit() != m_neuron.get()) return;
    for (const MemberRow& row : k_MEMBERS) {
        // A bundle with fewer members gets the names that fit, and the missing ones are skipped.
        if (row.index >= bundle->m_members.size() || !bundle->m_members[row.index]) continue;
        c_Biobit& member = *bundle->m_members[row.index];
        member.m_name = row.label;
        member.m_graphic = row.graphic;
        member.m_hasCustomGraphic = true;
    }
}

void c_OrganHarpoon::p_InitializeSelf() {
    m_flightTimer = c_Timer::m_Create2(m_FLIGHT_MS, false);
    m_reloadTimer = c_Timer::m_Create2(m_RELOAD_MS, false);
    expire(*m_reloadTimer);
    p_NameMembers();
}

// Called by p_UpdateSelf for as long as there is no rope, so it must bear repetition. It takes the
// organ's first part as the harpoon and that part's parent as the base, and makes a new rope if
// the old one was lost.
void c_OrganHarpoon::p_InitializeHarpoon() {
    c_Branch* harpoon = m_organBranches.empty() ? nullptr : m_organBranches.front();
    c_Branch* base = harpoon ? harpoon->m_parent : nullptr;
    if (harpoon) m_harpoonPart = std::static_pointer_cast<c_Branch>(harpoon->shared_from_this());
    if (base) {
        m_basePart = std::static_pointer_cast<c_Branch>(base->shared_from_this());
        m_baseKnown = true;
        Ref<c_PhysicsEngine> engine = p_EngineRef();
        if (!m_rope && engine && harpoon->m_body && base->m_body) {
            m_rope = engine->p_SpringBodies(harpoon->m_body, base->m_body, nullptr, nullptr, m_SLACK_PULL, 0.0f, 0.5f);
            if (m_rope) {
                // The length at creation is kept as the slack length, which p_SetRopePullStrength
                // puts back after reeling.
                m_ropeLength = static_cast<b2DistanceJoint*>(m_rope)->GetLength();
                if (!m_ropeSprite) {
                    m_ropeSprite = c_JointSprite::m_new();
                    m_ropeSprite->m_thickness = 1.0f;
                    m_ropeSprite->m_color->p_Set15(0.7f, 0.6f, 0.25f);
                    m_sprites.push_back(m_ropeSprite);
                }
                // The sprite is made once and tied to each new rope, so a replaced rope does not
                // add a second sprite.
                m_ropeSprite->p_InitJoint(m_rope);
            }
        }
        harpoon->m_invulnerable = true;
        // Does nothing unless m_fired is set, so repeated calls leave a docked harpoon and its
        // weld alone.
        p_ReturnHarpoonToBase();
    } else {
        bb_printlog_PrintLog("ERROR: Could not find harpoon's parent");
    }
    const c_Bundle* bundle = m_neuron ? m_neuron->m_bundle.get() : nullptr;
    // Four members are needed because positions 1 to 3 are read. If one of the cells has expired,
    // all three are fetched again.
    if (bundle && bundle->p_GetBaseBit() == m_neuron.get() && bundle->m_members.size() >= 4 &&
        (m_releaseCell.expired() || m_latchedCell.expired() || m_fireCell.expired())) {
        m_releaseCell = holdBiobit(bundle->m_members[1]);
        m_latchedCell = holdBiobit(bundle->m_members[2]);
        m_fireCell = holdBiobit(bundle->m_members[3]);
    }
}

void c_OrganHarpoon::p_UpdateSelf() {
    const int32_t elapsed = m_stepClock.p_Elapsed(m_dish);
    if (!m_rope) p_InitializeHarpoon();
    const Ref<c_Branch> baseRef = m_basePart.lock();
    const Ref<c_Branch> harpoonRef = m_harpoonPart.lock();
    if (!m_baseKnown || !harpoonRef || m_fireCell.expired() || m_latchedCell.expired() || m_releaseCell.expired())
        return;
    // A base that went (dropped by its creature, or destroyed) takes the
    // harpoon with it.
    if (!baseRef || baseRef->m_destroyed) {
        if (!harpoonRef->m_destroyed) harpoonRef->p_Destroy();
        return;
    }
    c_Branch* harpoon = harpoonRef.get();
    c_Branch* base = baseRef.get();
    if (!harpoon->m_body || !base->m_body) return;
    // The reload runs on in flight as well as at the dock, since docking also waits for it.
    m_reloadTimer->p_Tick(elapsed);
    if (m_fired) {
        m_listensToContacts = true;
        m_flightTimer->p_Tick(elapsed);
        bool home = false;
        if (m_flightTimer->m_fired) {
            p_SetRopePullStrength(m_REEL_PULL);
            // Being near is not enough: the harpoon starts at its base, so without the flight and
            // reload timers it would dock again right after the shot.
            home = b2Distance(harpoon->m_body->GetPosition(), base->m_body->GetPosition()) < m_HOME_DISTANCE &&
                   m_reloadTimer->m_fired;
        } else {
            p_SetRopePullStrength(m_SLACK_PULL);
        }
        if (m_grabJoint) {
            if (Ref<c_Biobit> latched = m_latchedCell.lock()) p_OpenSensoryIonChannels(latched.get());
            // After a release the harpoon is still fired and its flight timer still expired, so
            // the rope goes on reeling it in empty.
            if (above(m_releaseCell, m_COMMAND_MV)) p_LetGo();
            if (home) {
                // The grab must end first, because p_ReturnHarpoonToBase refuses while a grab
                // joint exists. If the release cell has just ended it, this second call does
                // nothing.
                p_LetGo();
                p_ReturnHarpoonToBase();
            }
        } else if (home) {
            p_ReturnHarpoonToBase();
        }
    }
    // Tested anew instead of as an else, so a harpoon that docked just above stops listening in
    // the same update. Docking restarted the reload timer, so p_FireHarpoon still waits for it.
    if (!m_fired) {
        m_listensToContacts = false;
        if (above(m_fireCell, m_COMMAND_MV)) p_FireHarpoon();
    }
}

void c_OrganHarpoon::p_FireHarpoon() {
    c_Branch* harpoon = p_LivePart(m_harpoonPart);
    c_Branch* base = p_LivePart(m_basePart);
    if (!harpoon || !base || !m_reloadTimer || !m_reloadTimer->m_fired || m_fired) return;
    Ref<c_PhysicsEngine> engine = p_EngineRef();
    // The weld must go before the impulse, or the harpoon would stay fixed to its base.
    if (m_dockWeld && engine) engine->p_DestroyJoint(m_dockWeld);
    m_dockWeld = nullptr;
    b2Body* body = harpoon->m_body;
    // The barb flies with the part's own weight: at the docked weight of
    // 0.001 the water's drag stops it within a pixel.
    p_SetHarpoonFixtures(false, harpoon->m_density);
    // The body's angle grows without limit as it turns, so it is wrapped to one turn in degrees
    // and taken back to radians for the sine and cosine.
    const float a = bb_branches_Wrap360(body->GetAngle() / bb_angles_D2R) * bb_angles_D2R;
    // The kick would give the barb m × 50000 / m px/s, but the world moves
    // no body faster than its per-step translation limit, and the water's
    // drag on a body that fast reverses it at once. So the barb leaves at the
    // fastest speed the world carries, and the base takes the same impulse.
    const float speed = std::min(m_IMPULSE, m_MAX_LAUNCH_SPEED);
    // The mass is read after the flight density is set, so it cancels out: mass 2 and speed 100
    // give an impulse of 200, which changes the velocity by 100.
    const b2Vec2 impulse = body->GetMass() * speed * b2Vec2(std::cos(a), std::sin(a));
    const b2Vec2 at = body->GetPosition();
    // An impulse that is no number would spoil the velocity of both bodies, so the kick is left
    // out, though the harpoon still counts as fired.
    if (bb_physics_IsFinite(impulse)) {
        body->ApplyLinearImpulse(impulse, at, true);
        if (harpoon->m_parent && harpoon->m_parent->m_body)
            harpoon->m_parent->m_body->ApplyLinearImpulse(-impulse, at, true);
    }
    m_fired = true;
    restart(*m_flightTimer);
    restart(*m_reloadTimer);
}

void c_OrganHarpoon::p_OnTouch(b2Fixture*, c_Branch*, b2Fixture* otherFixture, c_Branch*) {
    p_TouchedSomething3(otherFixture);
}

void c_OrganHarpoon::p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture* otherFixture, c_Item*) {
    p_TouchedSomething3(otherFixture);
}

void c_OrganHarpoon::p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture* otherFixture) { p_TouchedSomething3(otherFixture); }

void c_OrganHarpoon::p_TouchedSomething3(b2Fixture* fixture) {
    if (m_grabJoint || !fixture) return;
    c_Branch* harpoon = p_LivePart(m_harpoonPart);
    Ref<c_PhysicsEngine> engine = p_EngineRef();
    if (!harpoon || !engine) return;
    b2Body* struck = fixture->GetBody();
    // The grab holds the struck body where the harpoon met it: the harpoon's
    // place in the struck body's own frame.
    const b2Vec2 local = struck->GetLocalPoint(harpoon->m_body->GetPosition());
    const c_Vector2 anchor(local.x, local.y);
    m_grabJoint = engine->p_SpringBodies(harpoon->m_body, struck, nullptr, &anchor, 120.0f, 0.1f, 1.0f);
    // If no joint could be made, the harpoon flies on unchanged and a later touch can try again.
    if (!m_grabJoint) return;
    // Restarting the reload keeps a catch made close to the base from being docked, and so
    // dropped, at once.
    restart(*m_reloadTimer);
    // As a sensor the harpoon no longer pushes against the body it holds.
    p_SetHarpoonFixtures(true, m_GRABBING_DENSITY);
    // The colour is copied before the tint goes on, and only once, so later catches cannot store
    // the red as the resting colour.
    if (!m_restingColor && !harpoon->m_bodySprites.empty() && harpoon->m_bodySprites.front())
        m_restingColor = c_ZelColor::m_new3(*harpoon->m_bodySprites.front()->m_color);
    p_ColourHarpoon(*c_ZelColor::m_new(0.55f, 0.15f, 0.15f));
    // With the flight over, the next p_UpdateSelf starts reeling.
    expire(*m_flightTimer);
}

void c_OrganHarpoon::p_LetGo() {
    if (!m_grabJoint) return;
    b2Joint* j = m_grabJoint;
    // Cleared before the joint is destroyed, so p_JointGone finds nothing left to forget.
    m_grabJoint = nullptr;
    if (Ref<c_PhysicsEngine> engine = p_EngineRef()) engine->p_DestroyJoint(j);
}

void c_OrganHarpoon::p_ReturnHarpoonToBase() {
    c_Branch* harpoon = p_LivePart(m_harpoonPart);
    c_Branch* base = p_LivePart(m_basePart);
    if (!harpoon || !base || m_grabJoint || !m_fired) return;
    Ref<c_PhysicsEngine> engine = p_EngineRef();
    if (!engine) return;
    // Position, angle and both velocities are matched before welding, so the weld joins bodies
    // that already lie and move together and has no gap to pull shut.
    harpoon->m_body->SetTransform(base->m_body->GetPosition(), base->m_body->GetAngle());
    harpoon->m_body->SetLinearVelocity(base->m_body->GetLinearVelocity());
    harpoon->m_body->SetAngularVelocity(base->m_body->GetAngularVelocity());
    if (m_dockWeld) engine->p_DestroyJoint(m_dockWeld);
    m_dockWeld = engine->p_WeldBodies(harpoon->m_body, base->m_body);
    p_SetHarpoonFixtures(true, m_DOCKED_DENSITY);
    if (m_rope) m_ropePull = m_SLACK_PULL;
    if (m_restingColor) p_ColourHarpoon(*m_restingColor);
    m_fired = false;
    // The wait for the next shot is counted from docking, not from the last shot.
    if (m_reloadTimer) restart(*m_reloadTimer);
}

void c_OrganHarpoon::p_SetRopePullStrength(float pull) {
    m_ropePull = pull;
    if (!m_rope) return;
    auto* rope = static_cast<b2DistanceJoint*>(m_rope);
    float stiffness = 0.0f, damping = 0.0f;
    // Converts a frequency in hertz and a damping ratio into Box2D's stiffness and damping, using
    // the masses of both bodies. p_UpdateSelf repeats this while the harpoon is out, so the rope
    // follows the mass changes made by a catch.
    b2LinearStiffness(stiffness, damping, pull, 0.5f, rope->GetBodyA(), rope->GetBodyB());
    rope->SetStiffness(stiffness);
    rope->SetDamping(damping);
    // Reeling in pulls the harpoon all the way home; a rope that only
    // sprang back to its slack length would leave a harpoon drawn apart from
    // its base hanging outside the docking distance for ever.
    rope->SetLength(pull > m_SLACK_PULL ? 0.0f : m_ropeLength);
}

void c_OrganHarpoon::p_ResetSelf() {
    // The order matters: the return to base is refused while something is still held.
    p_LetGo();
    p_ReturnHarpoonToBase();
}

void c_OrganHarpoon::p_JointGone(b2Joint* joint) {
    // Box2D destroys a body's joints along with it. Forgetting the rope also makes the next
    // p_UpdateSelf call p_InitializeHarpoon for a new one.
    if (joint == m_rope) m_rope = nullptr;
    if (joint == m_grabJoint) m_grabJoint = nullptr;
    if (joint == m_dockWeld) m_dockWeld = nullptr;
}

void c_OrganHarpoon::p_SetHarpoonFixtures(bool sensor, float density) {
    c_Branch* harpoon = p_LivePart(m_harpoonPart);
    if (!harpoon) return;
    for (b2Fixture* f = harpoon->m_body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetSensor(sensor);
        // A negative density changes only the sensor flag and leaves the mass as it is. Otherwise
        // the reset after the loop is needed to bring the new density into the body's mass.
        if (density >= 0.0f) f->SetDensity(density);
    }
    if (density >= 0.0f) harpoon->m_body->ResetMassData();
}

void c_OrganHarpoon::p_ColourHarpoon(const c_ZelColor& colour) {
    c_Branch* harpoon = p_LivePart(m_harpoonPart);
    if (!harpoon) return;
    for (const Ref<c_ZelSprite>& sp : harpoon->m_bodySprites)
        if (sp) sp->m_color->p_Set17(colour);
}
