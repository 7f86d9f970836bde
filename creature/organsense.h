// The sensing organs: touch, sight and orientation. Each turns something of
// the world into brain activity only by opening the sensory channels of its
// relay neuron (or of the cells of its bundle); their settings are options of
// that neuron's cell script, read on every update.
//
// - Touch opens every sensory channel while its parts touch anything solid,
//   and once more on the first update after the touch ended.
// - Sight casts a fan of rays from its part and opens a share of its channels
//   that grows with how much of the fan is blocked, filtered by what the eye
//   is set to see ("sees": all, rock, biology). It never sees its own
//   creature. Rays shorter than a pixel are not cast.
// - Orientation compares its part's direction with the direction it had at
//   the organ's first update and excites the one cell of its bundle whose
//   direction matches the turn (its neighbours less).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "creature/organ.h"

class c_PolySprite;
class c_ZelColor;

class c_OrganTouch : public c_Organ {
public:
    static inline const std::string m_SCRIPT = "soma_sensory.mc";
    static inline const std::string m_TOUCHED_DRAWING = "gfx/effects/touched.svg";

    bool m_intangible = false;  // the parts become sensors: they pass through and still feel
    Ref<c_ZelColor> m_touchedColor;
    Ref<c_ZelColor> m_idleColor;
    int32_t m_touchCounter = 0;  // 2 at a touch, counted down by each update

    c_OrganTouch() {
        m_hasNeuron = true;
        m_listensToContacts = true;
        m_neuronScript = m_SCRIPT;
    }

    void p_InitializeSelf() override;
    void p_OnAddBranch(c_Branch* part) override;
    void p_OnTouch(b2Fixture*, c_Branch*, b2Fixture*, c_Branch*) override { p_TouchedSomething2(); }
    void p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture*, c_Item*) override { p_TouchedSomething2(); }
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) override { p_TouchedSomething2(); }
    void p_TouchedSomething2() { m_touchCounter = 2; }
    void p_UpdateSelf() override;
    void p_DrawSelf(const Ref<c_DrawLayer>& layer) override;
    void p_SetFromJson(const c_JsonObject& json) override;
    void p_AddToJson(c_JsonObject& json) const override;
};

// What one eye ray meets: called for every fixture on the ray, keeps the
// closest one the eye may see and clips the ray there.
class c_EyeRayCastCallback : public b2RayCastCallback {
public:
    bool m_seesBiology = true;
    bool m_seesRocks = true;
    const c_Creature* m_ownCreature = nullptr;
    const c_Organ* m_organ = nullptr;  // finds the parts of the dish's creatures
    b2Fixture* m_closestFixture = nullptr;
    float m_closestFraction = 1.0f;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        return p_Callback3(fixture, point, normal, fraction);
    }
    float p_Callback3(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction);
};

class c_OrganSight : public c_Organ {
public:
    static inline const std::string m_SCRIPT = "soma_sensory_eye.mc";
    static constexpr float m_BASE_RANGE = 150.0f;
    // A ray shorter than this (pixels) is not cast.
    static constexpr float m_MIN_RAY = 1.0f;

    int32_t m_rayCount = 5;
    std::vector<b2Vec2> m_rayEnds;
    std::vector<float> m_rayFractions;
    std::vector<float> m_rayAngles;  // degrees relative to the part
    float m_arc = 50.0f;
    Ref<c_PolySprite> m_cone;
    Ref<c_ZelColor> m_seeingColor;
    Ref<c_ZelColor> m_idleColor;
    float m_baseRange = m_BASE_RANGE;
    float m_stimulus = 0.0f;
    bool m_coneBuilt = false;

    c_OrganSight() {
        m_hasNeuron = true;
        m_neuronScript = m_SCRIPT;
    }

    void p_SetRayAngles();
    void p_InitializeSelf() override;
    void p_UpdateSpritesFromOptions();
    void p_UpdateSelf() override;
    void p_DrawSelf(const Ref<c_DrawLayer>& layer) override;
    // The "range" option times the base range, in pixels.
    float p_RayLength() const;
};

class c_OrganOrientation : public c_Organ {
public:
    static inline const std::string m_SCRIPT = "soma_orientation_base.mc";
    static inline const std::string m_MEMBER_GRAPHIC = "cell_sensory_hex.svg";

    float m_referenceAngle = -1.0f;  // set at the first update, never saved
    // The stimulus each direction cell got at the last update (member 1 first).
    std::vector<float> m_memberStimuli;

    c_OrganOrientation() {
        m_hasNeuron = true;
        m_neuronScript = m_SCRIPT;
    }

    void p_CreateNeuron(float angleDegrees) override;
    // The negated direction of the first part in degrees (from [0, 360)); -1
    // without a part.
    float p_GetSensorAngle() const;
    void p_UpdateSelf() override;
};
