// The harpoon: a motor organ whose part shoots off its parent part when the
// brain's fire cell rises above −45 mV, flies on a slack elastic rope for
// three seconds, grabs what it strikes and reels it in, and docks again once
// within 10 pixels of its base. Three member cells of its relay neuron's
// bundle are its commands and its feeling: "Release" (member 1) drops what
// it holds, "Latched" (member 2) has its sensory channels opened while
// something is held, "Fire" (member 3) fires a docked, reloaded harpoon.
//
// States: docked (welded to the base, a sensor of almost no weight, deaf to
// contacts), in flight (solid, listening; the rope pulls after three
// seconds) and grabbing (a stiff spring to the struck body; the rope pulls
// at once). The rope, the grab and the dock weld are joints of the world:
// when one dies with its bodies the physics engine tells the harpoon, which
// forgets it. Its timers count simulated time.
#pragma once

#include <box2d/box2d.h>

#include <string>

#include "creature/organ.h"
#include "creature/organtween.h"
#include "creature/physicsengine.h"

class c_Biobit;
class c_JointSprite;
class c_Timer;
class c_ZelColor;

class c_OrganHarpoon : public c_Organ, public c_JointOwner {
public:
    static inline const std::string m_SCRIPT = "soma_harpoon_base.mc";
    static constexpr int32_t m_FLIGHT_MS = 3000;
    static constexpr int32_t m_RELOAD_MS = 1250;
    static constexpr float m_SLACK_PULL = 0.05f;  // rope frequency in Hz while slack
    static constexpr float m_REEL_PULL = 4.0f;    // while reeling in
    static constexpr float m_COMMAND_MV = -45.0f;
    static constexpr float m_HOME_DISTANCE = 10.0f;
    static constexpr float m_IMPULSE = 50000.0f;  // times the harpoon's mass
    // The fastest a body moves in the pixel world: the library's translation
    // limit per step of 1/60 s.
    static constexpr float m_MAX_LAUNCH_SPEED = b2_maxTranslation * 60.0f;
    static constexpr float m_DOCKED_DENSITY = 0.001f;
    static constexpr float m_GRABBING_DENSITY = 0.5f;

    Ref<c_Timer> m_flightTimer;
    Ref<c_Timer> m_reloadTimer;
    b2Joint* m_rope = nullptr;
    // The parts belong to the creature; a part that is dropped is seen gone.
    WeakRef<c_Branch> m_harpoonPart;
    WeakRef<c_Branch> m_basePart;
    bool m_baseKnown = false;  // a base part was found once
    Ref<c_JointSprite> m_ropeSprite;
    b2Joint* m_grabJoint = nullptr;
    bool m_fired = true;  // so that the first update docks
    b2Joint* m_dockWeld = nullptr;
    float m_ropePull = m_SLACK_PULL;
    float m_ropeLength = 0.0f;  // the rope's slack length, from its making
    Ref<c_ZelColor> m_restingColor;
    WeakRef<c_Biobit> m_fireCell;
    WeakRef<c_Biobit> m_latchedCell;
    WeakRef<c_Biobit> m_releaseCell;

    c_OrganHarpoon() {
        m_hasNeuron = true;
        m_listensToContacts = true;
        m_neuronScript = m_SCRIPT;
    }
    ~c_OrganHarpoon() override;

    void p_CreateNeuron(float angleDegrees) override;
    // Also names the members of a neuron found again in a loaded brain,
    // whose cell scripts give them the member cell type's own name.
    void p_InitializeSelf() override;
    void p_InitializeHarpoon();
    void p_UpdateSelf() override;
    void p_FireHarpoon();
    void p_OnTouch(b2Fixture*, c_Branch*, b2Fixture* otherFixture, c_Branch* otherPart) override;
    void p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture* otherFixture, c_Item* item) override;
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture* otherFixture) override;
    void p_TouchedSomething3(b2Fixture* fixture);
    void p_LetGo();
    void p_ReturnHarpoonToBase();
    void p_SetRopePullStrength(float pull);
    void p_ResetSelf() override;
    void p_JointGone(b2Joint* joint) override;

    bool p_Docked() const { return !m_fired; }
    bool p_Grabbing() const { return m_grabJoint != nullptr; }

private:
    // The release, latched and fire cells of the neuron's bundle get their
    // names and pictures.
    void p_NameMembers();
    c_Branch* p_LivePart(const WeakRef<c_Branch>& part) const;
    void p_SetHarpoonFixtures(bool sensor, float density);
    void p_ColourHarpoon(const c_ZelColor& colour);
    Ref<c_PhysicsEngine> p_EngineRef();
    WeakRef<c_PhysicsEngine> m_engine;
    c_OrganStepClock m_stepClock;
};
