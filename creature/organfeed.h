// The feeding organs: the mouth bites living parts of other creatures and
// eats dead parts and items into calories; the tooth damages the parts of
// other creatures it hits fast enough. Neither has a relay neuron.
#pragma once

#include "creature/organ.h"
#include "geom/vector.h"

class c_EmitterText;
class c_Sound;
class c_SoundMenu;

class c_OrganMouth : public c_Organ {
public:
    static inline const std::string m_EAT_SOUNDS[2] = {"sfx/creatures/eat_1.ogg", "sfx/creatures/eat_2.ogg"};
    static constexpr float m_BITE = 2.5f;
    // Gib bursts grow with the meal up to this many calories.
    static constexpr float m_GIB_CAP = 30.0f;

    Ref<c_SoundMenu> m_eatSounds;
    float m_biteDamage = m_BITE;  // 0 for "eatveggie"
    // Floats "+N" over what was eaten; made at initialisation.
    Ref<c_EmitterText> m_textEmitter;
    bool m_hidden = true;
    bool m_eatsBranches = true;  // "carni"
    bool m_eatsItems = true;     // "herbi"

    c_OrganMouth();
    void p_InitializeSelf() override;
    void p_DestroySelf() override;
    void p_OnAddBranch(c_Branch* part) override;
    void p_Update() override;
    void p_OnTouch(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Branch* otherPart) override;
    void p_OnTouch2(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Item* item) override;
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) override {}
    void p_Eat(c_Branch* part);
    void p_Eat2(c_Item* item);
    void p_EmitGibParticles2(const c_Vector2& position, float amount);
    void p_Damage(c_Branch* part, float amount);
    void p_SetFromJson(const c_JsonObject& json) override;
    void p_AddToJson(c_JsonObject& json) const override;
};

class c_OrganTooth : public c_Organ {
public:
    // Below this speed relative to the core (pixels per second) a tooth does nothing.
    static constexpr float m_MIN_SPEED = 3.0f;
    // Damage counts per this many pixels per second.
    static constexpr float m_SPEED_UNIT = 30.0f;
    float m_damage = 2.5f;

    c_OrganTooth() { m_listensToContacts = true; }
    void p_OnAddBranch(c_Branch* part) override;
    void p_OnTouch(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Branch* otherPart) override;
    void p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture*, c_Item*) override {}
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) override {}
    void p_Damage(c_Branch* part, float amount);
    // "damage" is read with default 0: a tooth saved without one never harms.
    void p_SetFromJson(const c_JsonObject& json) override;
    void p_AddToJson(c_JsonObject& json) const override;
};
