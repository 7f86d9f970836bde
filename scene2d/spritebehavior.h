// Sprite behaviours: small named animations attached to one node of the
// sprite tree (a growth from a point, a pulse, a drift, a fade to a tint, a
// spin). A behaviour has a phase angle stepped by the frame clock, named
// float parameters its creator fills before attaching, and follow-ups that
// the node attaches when the behaviour ends by naming itself "null".
//
// c_CustomSpriteBehavior::m_Create makes one of the seventeen kinds by its
// exact name; sprite JSON ("behav"), tile definitions and game code all go
// through it. Every kind draws from the program-wide random generator in a
// fixed order (rooms and replays rely on that order).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_ZelSprite;
class c_PolySprite;
class c_CircleSprite;
class c_LineSprite;
class c_GraphicSprite;
class c_TextSprite;

class c_SpriteBehavior : public c_Object {
public:
    int32_t m_lastTime = 0;
    // Degrees in 0 <= phase < 360; a random whole number when made.
    float m_phase = 0.0f;
    float m_speed = 1.0f;
    // sin(phase), recomputed with every phase step.
    float m_wave = 0.0f;
    // "null" means the behaviour has ended.
    std::string m_name;
    std::vector<Ref<c_SpriteBehavior>> m_followUps;
    // The node animated, and the same node viewed as its kind (only the
    // view matching the node's type is set). The node owns its behaviours,
    // so these never outlive it: a node clears them when it drops one.
    c_ZelSprite* m_sprite = nullptr;
    c_LineSprite* m_lineSprite = nullptr;
    c_CircleSprite* m_circleSprite = nullptr;
    c_PolySprite* m_polySprite = nullptr;
    c_GraphicSprite* m_graphicSprite = nullptr;
    c_TextSprite* m_textSprite = nullptr;
    // A missing name reads as 0 (p_Param).
    std::map<std::string, float> m_params;
    std::array<float, 8> m_scratch = {};

    c_SpriteBehavior();
    ~c_SpriteBehavior() override = default;

    // Runs the kind's work, then steps the phase once per frame clock tick.
    void p_Update();
    virtual void p_UpdateClass() = 0;
    virtual void p_Init() {}

    float p_Param(const std::string& key) const;
    bool p_HasParam(const std::string& key) const { return m_params.count(key) != 0; }
    void p_SetParam(const std::string& key, float value) { m_params[key] = value; }

    // Used by the node when it attaches and drops the behaviour.
    void p_BindSprite(c_ZelSprite* sprite);
    void p_ClearSprite();
};

class c_CustomSpriteBehavior : public c_Object {
public:
    // A new behaviour of the kind named exactly so, or null.
    static Ref<c_SpriteBehavior> m_Create(const std::string& name);
    // Makes and attaches a behaviour for every loaded name of the node.
    static void m_CreateFromLoadedList(const Ref<c_ZelSprite>& sprite);
};

#define VT_SPRITE_BEHAVIOR_KIND(NAME, INIT)                 \
    class NAME : public c_SpriteBehavior {                  \
    public:                                                 \
        static Ref<NAME> m_new() { return bb_New<NAME>(); } \
        void p_UpdateClass() override;                      \
        INIT                                                \
    };

VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorGrowFrom, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorShrinkTo, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorHeartbeat, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorKelpdrift, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorBubble, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorBubblewiggle, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorEphemeral, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorTint, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorScale, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorDelay, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorFaedrift, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorFaecircle, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorPointdrift, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorBurrcreatures, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorSmoothburr, )
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorLightdrift, void p_Init() override;)
VT_SPRITE_BEHAVIOR_KIND(c_SpriteBehaviorSpin, )

#undef VT_SPRITE_BEHAVIOR_KIND
