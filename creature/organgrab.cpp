/*
 * Holds a sucker to whatever it touches by a single spring joint, with timers and the neuron's
 * voltage deciding when it may grip and release. The three touch handlers lead to
 * p_TouchedSomething3, which makes the joint, and p_UpdateSelf switches listening on or off, ends
 * the grip through p_LetGo and eases the sprites between their two looks. The engine owns the
 * joint, so the sucker registers as a joint owner to hear when it goes.
 */
#include "creature/organgrab.h"

#include <cmath>

#include "creature/branch.h"
#include "creature/item.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "scene2d/sprite.h"
#include "scene2d/timekeeper.h"

namespace {

// Closes a share rate * t of the gap: from 0 toward 1 at rate 0.5 and t = 1 the value goes to 0.5,
// then 0.75. The snap below 0.0001 ends the approach, which would otherwise keep creeping.
float ease(float value, float target, float rate, float t) {
    value += (value - target) * -rate * t;
    if (std::fabs(value - target) < 0.0001f) value = target;
    return value;
}

float voltageOf(const c_Organ& organ) { return organ.m_neuron ? organ.m_neuron->m_voltage : c_Biobit::m_REST_VOLTAGE; }

}  // namespace

c_OrganSucker::c_OrganSucker() {
    m_hasNeuron = true;
    m_listensToContacts = true;
    // Creates the timers that p_UpdateSelf and p_LetGo use without a null check. A later call
    // keeps them and only forgets the resting colour.
    p_InitializeSelf();
}

c_OrganSucker::~c_OrganSucker() {
    // The engine must not keep a pointer to a destroyed sucker.
    if (m_ownerOf) m_ownerOf->p_RemoveJointOwner(this);
}

void c_OrganSucker::p_InitializeSelf() {
    if (!m_cooldownTimer) {
        m_cooldownTimer = c_Timer::m_Create2(m_COOLDOWN_MS, false);
        m_holdTimer = c_Timer::m_Create2(m_HOLD_MS, false);
        m_gripColor = c_ZelColor::m_new(0.38431373f, 0.5764706f, 0.80784315f);
    }
    m_restingColor = nullptr;
}

void c_OrganSucker::p_Register() {
    c_PhysicsEngine* engine = p_engine();
    // Registers once per engine. If the dish's engine has changed, the old registration is
    // withdrawn before the new one is made.
    if (engine == m_ownerOf) return;
    if (m_ownerOf) m_ownerOf->p_RemoveJointOwner(this);
    m_ownerOf = engine;
    if (engine) engine->p_AddJointOwner(this);
}

void c_OrganSucker::p_AddBranch(c_Branch* part) {
    c_Organ::p_AddBranch(part);
    if (part && part->m_body)
        for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(true);
}

void c_OrganSucker::p_OnTouch(b2Fixture*, c_Branch* ownPart, b2Fixture* otherFixture, c_Branch* otherPart) {
    if (!ownPart || !otherPart || !ownPart->m_body || !otherPart->m_body) return;
    const b2Vec2 d = otherPart->m_body->GetPosition() - ownPart->m_body->GetPosition();
    p_TouchedSomething3(otherFixture, c_Vector2(d.x, d.y));
}

void c_OrganSucker::p_OnTouch2(b2Fixture*, c_Branch* ownPart, b2Fixture* otherFixture, c_Item* item) {
    if (!ownPart || !item || !ownPart->m_body || !item->m_body) return;
    const b2Vec2 d = item->m_body->GetPosition() - ownPart->m_body->GetPosition();
    p_TouchedSomething3(otherFixture, c_Vector2(d.x, d.y));
}

void c_OrganSucker::p_OnTouch3(b2Fixture*, c_Branch* ownPart, b2Fixture* otherFixture) {
    if (!ownPart || !ownPart->m_body) return;
    const b2Vec2 p = ownPart->m_body->GetPosition();
    p_TouchedSomething3(otherFixture, c_Vector2(p.x, p.y));
}

void c_OrganSucker::p_TouchedSomething3(b2Fixture* fixture, const c_Vector2& v) {
    // One grip at a time: further contacts are ignored until the joint is gone.
    if (m_gripJoint || !fixture) return;
    c_Branch* own = p_sucker();
    c_PhysicsEngine* engine = p_engine();
    if (!own || !own->m_body || !engine) return;
    // Registration comes before the joint is made, so its loss can be reported from the start.
    p_Register();
    m_gripJoint = engine->p_SpringBodies(own->m_body, fixture->GetBody(), nullptr, &v, m_SPRING_HZ, m_SPRING_LENGTH,
                                         m_SPRING_DAMPING);
    m_holdTimer->p_Reset2(1.0f, true);
}

void c_OrganSucker::p_UpdateSelf() {
    m_cooldownTimer->p_Tick(-1);
    const bool cooled = m_cooldownTimer->m_remaining <= 0;
    // The two thresholds overlap: at -60 mV a cooled sucker listens and grips, then releases once
    // the hold time is up because -60 is below -50. To keep its grip beyond that, the neuron must
    // stay at -50 mV or above.
    m_listensToContacts = cooled && !m_gripJoint && voltageOf(*this) > m_LISTEN_MV;
    if (m_gripJoint) {
        m_holdTimer->p_Tick(-1);
        p_OpenSensoryIonChannels();
        if (m_holdTimer->m_remaining <= 0 && voltageOf(*this) < m_LET_GO_MV) p_LetGo();
    }
    const float t = c_TimeKeeper::m_Tween();
    for (c_Branch* part : m_organBranches) {
        if (!part) continue;
        for (const Ref<c_ZelSprite>& sp : part->m_bodySprites) {
            if (!sp || !sp->m_color) continue;
            // The resting colour is taken once, from the first sprite found, before any easing
            // changes it. The other sprites return to the same colour.
            if (!m_restingColor)
                m_restingColor =
                    c_ZelColor::m_new(sp->m_color->p_r(), sp->m_color->p_g(), sp->m_color->p_b(), sp->m_color->m_alpha);
            const c_ZelColor& target = m_gripJoint ? *m_gripColor : *m_restingColor;
            c_ZelColor& c = *sp->m_color;
            c.p_r2(ease(c.p_r(), target.p_r(), m_EASE_RATE, t));
            c.p_g2(ease(c.p_g(), target.p_g(), m_EASE_RATE, t));
            c.p_b2(ease(c.p_b(), target.p_b(), m_EASE_RATE, t));
            // Eases this transform entry toward 1.6 while gripping: from 1 with t = 1 it goes to
            // 1.3, then 1.45.
            sp->m_transform[3] = ease(sp->m_transform[3], m_gripJoint ? m_GRIP_SCALE : 1.0f, m_EASE_RATE, t);
        }
    }
}

void c_OrganSucker::p_LetGo() {
    if (m_gripJoint) {
        b2Joint* j = m_gripJoint;
        // The member is cleared before the joint is destroyed, so it does not point to a dead
        // joint while the engine works.
        m_gripJoint = nullptr;
        if (c_PhysicsEngine* engine = p_engine()) engine->p_DestroyJoint(j);
        // The joint kept the two bodies from colliding, which ended their
        // contact; the library finds it again only when a proxy moves, so a
        // sucker resting on its rock would never feel it again.
        if (c_Branch* own = p_sucker(); own && own->m_body)
            for (b2Fixture* f = own->m_body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
    // The cooldown restarts even if nothing was gripped, so a reset also delays the next grip.
    m_cooldownTimer->p_Reset2(1.0f, true);
}

void c_OrganSucker::p_ResetSelf() {
    p_LetGo();
    m_restingColor = nullptr;
}

void c_OrganSucker::p_JointGone(b2Joint* joint) {
    if (joint && joint == m_gripJoint) m_gripJoint = nullptr;
}
