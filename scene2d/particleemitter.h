// Particle emitters and their preset kinds.
//
// c_ZelParticleEmitter spawns pooled particles (particle.h) at its position,
// each with a sprite built from the emitter's JSON template and values
// rolled from its variation ranges. It bursts by itself every `interval` ms
// while `active`, or only when its owner calls p_SpawnBurst / p_Spawn.
//
// Making one: construct a kind with m_new2(), call p_Init14(sprite, layer,
// life, interval) (life −1: lives until killed), then p_SetManager(manager).
// An owner that bursts on demand may call p_SetupVariation(strength) again
// before each burst so the ranges follow the strength of the event.
//
// The template is sprite JSON (spritejson.h). It may come from files that
// players exchange, so it goes through the checked sprite reader; a template
// the reader refuses gives particles that move but are not drawn. It is read
// once (c_ParticleSprites) and particles get copies of what the reader made.
// A new JSON object put into m_spriteJson is seen at the next spawn; an
// owner that changes the object in place calls p_TemplateChanged.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "scene2d/particle.h"

class c_DrawLayer;
class c_JsonObject;
class c_ZelSprite;

class c_ZelParticleEmitter : public c_Object {
public:
    // Added to every new particle's velocity (lets particles inherit a
    // body's motion).
    Ref<c_Vector2> m_velocity = c_Vector2::m_new();
    Ref<c_Vector2> m_position = c_Vector2::m_new();
    // Range of the number of particles per burst.
    Ref<c_Vector2> m_burst = c_Vector2::m_new2(1.0f, 1.0f);
    Ref<c_JsonObject> m_spriteJson;
    // The layer the particles draw into; owned by its canvas.
    WeakRef<c_DrawLayer> m_layer;
    Ref<c_ZelParticleValueVariations> m_variations;
    WeakRef<c_ZelParticleManager> m_manager;
    bool m_dead = false;
    int32_t m_interval = 100;
    int32_t m_countdown = 0;
    // Remaining life in ms; 0 or less lives until killed.
    int32_t m_life = 1;
    bool m_active = true;

    // The manager of spawns whose emitter has none: the first manager
    // registered that is still alive. When the game mode owning it ends, the
    // next manager registered takes its place, so later spawns are shown.
    static inline WeakRef<c_ZelParticleManager> m_mainManager;

    // Template from the sprite, layer, life and burst interval; then the
    // kind's ranges for strength 1.
    void p_Init14(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life, int32_t interval);
    void p_SetManager(const Ref<c_ZelParticleManager>& manager);
    // The JSON object in m_spriteJson was changed in place: the next spawn
    // reads it again.
    void p_TemplateChanged() { m_spriteListFound = false; }
    // Automatic bursts and life; nothing while dead or not active.
    void p_Update6(float speed);
    std::vector<Ref<c_ZelParticle>> p_SpawnBurst();
    std::vector<Ref<c_ZelParticle>> p_SpawnBurst2(const c_Vector2& point);
    Ref<c_ZelParticle> p_Spawn();
    Ref<c_ZelParticle> p_Spawn2(const c_Vector2& point);
    void p_Kill() { m_dead = true; }

    // Fills the variations and the burst range for a strength.
    virtual void p_SetupVariation(float strength) = 0;
    // Adjusts a particle after its values were rolled, before the emitter's
    // velocity is added.
    virtual void p_PostSpawn(const Ref<c_ZelParticle>& particle);

    // The variations, made first when the emitter was never set up.
    c_ZelParticleValueVariations& p_Ranges();

private:
    // The sprites of the template read from m_spriteListJson, the JSON object
    // that was in m_spriteJson at the last spawn; null with no template.
    Ref<c_ParticleSprites> m_spriteList;
    Ref<c_JsonObject> m_spriteListJson;
    bool m_spriteListFound = false;
    // The template names a choice of layers ("a,b"), which the reader makes
    // with a draw of the random generator at every reading: such a template
    // is read at every spawn, as the draws belong to the generator's
    // sequence.
    bool m_readsAtEverySpawn = false;

    // Finds the list of m_spriteJson when it is not the one last used.
    void p_FindSpriteList();
    // A burst that keeps no list of what it spawned.
    void p_Burst();
    // The particle's sprite for this spawn.
    void p_GiveSprite(c_ZelParticle& particle);

protected:
    // Makes a kind: m_new2 leaves the defaults, m_new also runs p_Init14.
    template <class T>
    static Ref<T> m_Make(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                         int32_t interval) {
        auto emitter = bb_New<T>();
        emitter->p_Init14(sprite, layer, life, interval);
        return emitter;
    }
};

// Shared base setting of the dust and bubble kinds. Preset 0 (the only one)
// sets life (400s, 900s), rotation (0, 359), spin (−2, 2) and both velocity
// ranges to ±s/4; any other preset number changes nothing.
void bb_particlefactories_ApplyFactoryPreset(c_ZelParticleEmitter& emitter, int32_t preset, float strength);

// Dust and gibs: a puff that slows to a stop, spins down and shrinks.
class c_EmitterDust : public c_ZelParticleEmitter {
public:
    static Ref<c_EmitterDust> m_new(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                    int32_t interval) {
        return m_Make<c_EmitterDust>(sprite, layer, life, interval);
    }
    static Ref<c_EmitterDust> m_new2() { return bb_New<c_EmitterDust>(); }
    void p_SetupVariation(float strength) override;
    void p_PostSpawn(const Ref<c_ZelParticle>& particle) override;
};

// Bubbles: a spray that slows sideways and rises.
class c_EmitterBubbles : public c_ZelParticleEmitter {
public:
    static Ref<c_EmitterBubbles> m_new(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                       int32_t interval) {
        return m_Make<c_EmitterBubbles>(sprite, layer, life, interval);
    }
    static Ref<c_EmitterBubbles> m_new2() { return bb_New<c_EmitterBubbles>(); }
    void p_SetupVariation(float strength) override;
    void p_PostSpawn(const Ref<c_ZelParticle>& particle) override;
    // A directed stream: angle in degrees, speed in units per step.
    virtual void p_SetToStream(float angle, float speed, float strength);
    // A few slow bubbles drifting upwards.
    void p_SetToDrifting();
};

// The jet's stream: bubbles that slow to a stop along their direction.
class c_EmitterBubbleStream : public c_EmitterBubbles {
public:
    static Ref<c_EmitterBubbleStream> m_new(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                            int32_t interval) {
        return m_Make<c_EmitterBubbleStream>(sprite, layer, life, interval);
    }
    static Ref<c_EmitterBubbleStream> m_new2() { return bb_New<c_EmitterBubbleStream>(); }
    void p_PostSpawn(const Ref<c_ZelParticle>& particle) override;
    void p_SetToStream(float angle, float speed, float strength) override;
};

// Streaks that show the flow of a water current.
class c_EmitterSpeedworm : public c_ZelParticleEmitter {
public:
    static Ref<c_EmitterSpeedworm> m_new(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                         int32_t interval) {
        return m_Make<c_EmitterSpeedworm>(sprite, layer, life, interval);
    }
    static Ref<c_EmitterSpeedworm> m_new2() { return bb_New<c_EmitterSpeedworm>(); }
    void p_SetupVariation(float strength) override;
    // Streaks spread around the point, moving with the current's exact
    // velocity; the life range is fixed now with a small random spread.
    void p_SetupVariationForCurrent(float spread, float angle, float speed, float life);
};

// Floating text that rises for three seconds.
class c_EmitterText : public c_ZelParticleEmitter {
public:
    static Ref<c_EmitterText> m_new(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                    int32_t interval) {
        return m_Make<c_EmitterText>(sprite, layer, life, interval);
    }
    static Ref<c_EmitterText> m_new2() { return bb_New<c_EmitterText>(); }
    void p_SetupVariation(float strength) override;
    void p_PostSpawn(const Ref<c_ZelParticle>& particle) override;
};

// Sparks of the stimulator: a quick scatter in every direction.
class c_EmitterZaps : public c_ZelParticleEmitter {
public:
    static Ref<c_EmitterZaps> m_new(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                    int32_t interval) {
        return m_Make<c_EmitterZaps>(sprite, layer, life, interval);
    }
    static Ref<c_EmitterZaps> m_new2() { return bb_New<c_EmitterZaps>(); }
    void p_SetupVariation(float strength) override;
};
