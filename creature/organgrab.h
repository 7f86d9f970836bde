// The sucker grips whatever it touches with a short stiff spring while its
// relay neuron is excited, lets the brain feel the grip, and lets go when
// the neuron falls silent.
#pragma once

#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "geom/vector.h"

class c_Timer;
class c_ZelColor;

class c_OrganSucker : public c_Organ, public c_JointOwner {
public:
    static constexpr int32_t m_COOLDOWN_MS = 500;
    static constexpr int32_t m_HOLD_MS = 500;
    // The sucker listens for something to grip above this voltage...
    static constexpr float m_LISTEN_MV = -70.0f;
    // ...and, once the hold time is up, lets go below this one.
    static constexpr float m_LET_GO_MV = -50.0f;
    static constexpr float m_SPRING_HZ = 16.0f;
    static constexpr float m_SPRING_LENGTH = 1.0f;
    static constexpr float m_SPRING_DAMPING = 2.0f;
    static constexpr float m_GRIP_SCALE = 1.6f;
    static constexpr float m_EASE_RATE = 0.5f;

    Ref<c_Timer> m_cooldownTimer;
    Ref<c_Timer> m_holdTimer;
    Ref<c_ZelColor> m_gripColor;
    Ref<c_ZelColor> m_restingColor;
    b2Joint* m_gripJoint = nullptr;

    c_OrganSucker();
    ~c_OrganSucker() override;
    void p_InitializeSelf() override;
    void p_AddBranch(c_Branch* part) override;
    void p_OnTouch(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Branch* otherPart) override;
    void p_OnTouch2(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Item* item) override;
    void p_OnTouch3(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture) override;
    void p_TouchedSomething3(b2Fixture* fixture, const c_Vector2& v);
    void p_UpdateSelf() override;
    void p_LetGo();
    void p_ResetSelf() override;
    void p_DestroySelf() override {}
    c_Branch* p_sucker() const { return m_organBranches.empty() ? nullptr : m_organBranches.front(); }
    bool p_Gripping() const { return m_gripJoint != nullptr; }
    // The grip joint died with a body: forget it.
    void p_JointGone(b2Joint* joint) override;

private:
    c_PhysicsEngine* m_ownerOf = nullptr;  // the engine that tells us of dying joints
    void p_Register();
};
