// Particles: short-lived decorative sprites (bubbles, dust, sparks, floating
// text, current streaks) emitted in bursts.
//
// An emitter (c_ZelParticleEmitter, particleemitter.h) keeps a sprite as a
// JSON template and random ranges (c_ZelParticleValueVariations). Each
// particle (c_ZelParticle) is a pooled object with a sprite made from that
// template and its own kinematic values (c_ZelParticleValues), rolled from
// the ranges when it is spawned. A manager (c_ZelParticleManager) owns
// emitters and live particles; the game mode that owns the manager calls
// p_Update once per update and p_Render2 once per frame. Every step is
// scaled by the manager's speed factor.
//
// A dead particle goes back to the class-wide pool with its sprite and
// values and is handed out again by the next spawn, so bursts allocate
// nothing once the pool is warm; the pool keeps every particle given back.
// Fields a spawn does not roll (velocity limit, alpha limits, fade lengths)
// carry over from a particle's previous use. The sprites are pooled too, by
// template (c_ParticleSprites): a spawn takes a copy of the template and
// gives the particle's previous sprite back to the template it was made
// from.
//
// Ownership: a manager owns its emitters and live particles; an emitter
// refers back to its manager and to its draw layer without owning them, so
// everything a game mode made is freed when the mode ends.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_DrawLayer;
class c_JsonObject;
class c_ZelParticle;
class c_ZelParticleEmitter;
class c_ZelSprite;

// Two numbers held in place in the particle's values. It reads and writes
// like the shared vectors elsewhere (`->p_x()`, `->p_Set11(...)`), so the
// values' users read the same way, but it is no object of its own.
class c_ParticleVector {
public:
    // Index 0 is x, 1 is y.
    float m_v[2] = {0.0f, 0.0f};

    c_ParticleVector() = default;
    c_ParticleVector(float x, float y) : m_v{x, y} {}

    c_ParticleVector* operator->() { return this; }
    const c_ParticleVector* operator->() const { return this; }

    float p_x() const { return m_v[0]; }
    float p_y() const { return m_v[1]; }
    void p_x2(float v) { m_v[0] = v; }
    void p_y2(float v) { m_v[1] = v; }
    // The names of x and y when the pair is a range: low end, high end.
    float p_lo() const { return m_v[0]; }
    float p_hi() const { return m_v[1]; }
    void p_Set11(float x, float y) {
        m_v[0] = x;
        m_v[1] = y;
    }
    void p_Add12(float x, float y) {
        m_v[0] += x;
        m_v[1] += y;
    }
    void p_Copy(const c_Vector2& v) { p_Set11(v.p_x(), v.p_y()); }
    void p_Add14(const c_Vector2& v) { p_Add12(v.p_x(), v.p_y()); }
};

// The kinematic state of one particle, plain numbers in one object.
class c_ZelParticleValues : public c_Object {
public:
    c_ParticleVector m_pos;
    c_ParticleVector m_vel;
    c_ParticleVector m_acc;
    // Remaining life in milliseconds.
    int32_t m_life = 500;
    // Degrees; spin is degrees per step.
    float m_rotation = 0.0f;
    float m_spin = 0.0f;
    float m_spinAcc = 0.0f;
    float m_scale = 1.0f;
    float m_scaleSpeed = 0.0f;
    float m_alpha = 1.0f;
    float m_alphaSpeed = 0.0f;
    // The step factor (speed × tween) of the last update.
    float m_step = 0.0f;
    // Per-axis bound of the velocity; 0 leaves that axis unbounded.
    c_ParticleVector m_velLimit;
    // Low and high bound of the alpha.
    c_ParticleVector m_alphaLimits{0.0f, 1.0f};
    // Lengths in ms of the fade at the start and at the end of the life.
    int32_t m_fadeIn = 250;
    int32_t m_fadeOut = 250;

    static Ref<c_ZelParticleValues> m_new();

    // One update of the frame clock, every step scaled by speed.
    void p_Update6(float speed);
    // The same with the frame clock's delta and tween given, as the manager
    // reads them once for all its particles.
    void p_Step(float speed, float delta, float tween);
};

// The random ranges a particle's values are rolled from; every range is a
// vector (low, high).
class c_ZelParticleValueVariations : public c_Object {
public:
    Ref<c_Vector2> m_life = c_Vector2::m_new2(-250.0f, 250.0f);
    // Index 0 is the x axis, 1 the y axis.
    std::array<Ref<c_Vector2>, 2> m_pos;
    std::array<Ref<c_Vector2>, 2> m_vel;
    std::array<Ref<c_Vector2>, 2> m_acc;
    Ref<c_Vector2> m_rotation = c_Vector2::m_new();
    Ref<c_Vector2> m_spin = c_Vector2::m_new();
    Ref<c_Vector2> m_spinAcc = c_Vector2::m_new();
    Ref<c_Vector2> m_scale = c_Vector2::m_new2(1.0f, 1.0f);
    Ref<c_Vector2> m_scaleSpeed = c_Vector2::m_new();
    Ref<c_Vector2> m_alpha = c_Vector2::m_new2(1.0f, 1.0f);
    Ref<c_Vector2> m_alphaSpeed = c_Vector2::m_new();

    // Every axis range set to (0, 0).
    static Ref<c_ZelParticleValueVariations> m_new();

    // Rolls the values from the ranges: 14 draws of the program-wide
    // generator in a fixed order (life; pos, vel, acc of x, then of y;
    // rotation, spin, spin acceleration, scale, scale speed, alpha; alpha
    // speed). The position is moved by its draw, everything else is set.
    void p_Reroll(c_ZelParticleValues& values) const;
};

// Element types of a pool may implement these to hear of being handed out
// or taken back. Particles implement neither.
class c_IOnPoolAllocate {
public:
    virtual ~c_IOnPoolAllocate() = default;
    virtual void p_OnPoolAllocate() = 0;
};

class c_IOnPoolFree {
public:
    virtual ~c_IOnPoolFree() = default;
    virtual void p_OnPoolFree() = 0;
};

// Free particles ready for reuse. Unbounded: it keeps every particle it was
// ever given back.
class c_Pool : public c_Object {
public:
    std::vector<Ref<c_ZelParticle>> m_freeList;

    // Whether the element type implements the hooks: 0 not yet checked,
    // 1 yes, 2 no.
    static inline int32_t m_HasOnPoolAllocate = 0;
    static inline int32_t m_HasOnPoolFree = 0;

    // A pool holding n new particles.
    static Ref<c_Pool> m_new(int32_t n);

    // The most recently freed particle, or a new one when none is free; it
    // keeps whatever sprite and values it had.
    Ref<c_ZelParticle> p_Allocate();
    void p_Free2(const Ref<c_ZelParticle>& particle);
};

// The sprites of one template: the template, read once from its JSON
// through the checked sprite reader and never drawn, and the copies that
// particles gave back. Emitters whose templates print the same share one
// (c_ParticleSprites::m_For), so a particle spawned by one jet and then by
// another finds its sprites where the last one left them.
class c_ParticleSprites : public c_Object {
public:
    // The template's JSON as printed: the key of the shared list.
    std::string m_key;
    // Read from m_key, so a change made later to the emitter's JSON object
    // cannot reach the copies.
    Ref<c_JsonObject> m_json;
    // Null when the reader refused the JSON: particles are then not drawn.
    Ref<c_ZelSprite> m_template;
    std::vector<Ref<c_ZelSprite>> m_free;

    // The list of the template that prints as key, made (and its template
    // read) when no emitter or particle holds one.
    static Ref<c_ParticleSprites> m_For(const std::string& key);

    // A copy of the template as the reader makes it: one given back, put
    // back into the template's state, or a new one read from the JSON when
    // none is free. Null when there is no template.
    Ref<c_ZelSprite> p_Take();
    // Keeps the sprite for a later spawn; one a behaviour was attached to is
    // let go, as its state is the behaviour's.
    void p_Give(Ref<c_ZelSprite> sprite);
};

class c_ZelParticle : public c_Object {
public:
    bool m_inPool = true;
    bool m_dead = false;
    // Frame-clock time of the last spawn.
    int32_t m_spawnTime = 0;
    // A copy of the emitter's template made at spawn; null until then, and
    // null when the template could not be read.
    Ref<c_ZelSprite> m_sprite;
    // Where the sprite goes back at the next spawn; null for a sprite of no
    // list.
    Ref<c_ParticleSprites> m_spriteSource;
    Ref<c_ZelParticleValues> m_values = c_ZelParticleValues::m_new();

    // The pool every emitter draws from, 100 particles at start-up.
    static Ref<c_Pool> m_ParticlePool;

    static Ref<c_ZelParticle> m_new();
    // A particle out of the pool, marked live and stamped with the current
    // frame time.
    static Ref<c_ZelParticle> m_Allocate();

    // Updates the values and marks the particle dead when its life is over.
    void p_Update6(float speed);
    // Draws the sprite into its own layer with the fade and the values'
    // transform applied; nothing without a sprite or a layer. A particle
    // that is surely off screen is let go before any of the drawing's
    // transform work; what is drawn and culled is exactly what the sprite's
    // own on-screen test gives.
    void p_Render2();
    // Remaining life in ms.
    int32_t p_time() const { return m_values->m_life; }
};

class c_ZelParticleManager : public c_Object {
public:
    // Most live particles one manager keeps. A spawn beyond it retires the
    // oldest live particle, so a runaway emitter cannot use up memory.
    static constexpr int32_t m_MaxParticles = 10000;

    // Live particles in spawn order, which is the drawing order. A deque, so
    // the oldest is retired at the bound without moving the others.
    std::deque<Ref<c_ZelParticle>> m_particles;
    std::vector<Ref<c_ZelParticleEmitter>> m_emitters;
    float m_speed = 1.0f;
    std::vector<Ref<c_ZelParticleEmitter>> m_deadEmitters;
    // The bound was reached (logged once per manager).
    bool m_full = false;

    static Ref<c_ZelParticleManager> m_new();

    // One update: every emitter, then every particle; dead ones are removed
    // after each pass.
    void p_Update();
    void p_Render2();
    // Appends the emitter unless it is already listed.
    void p_AddEmitter(const Ref<c_ZelParticleEmitter>& emitter);
    void p_AddParticle(const Ref<c_ZelParticle>& particle);
    // Takes the particle out of the live list and gives it back to the pool.
    void p_RemoveParticle(const Ref<c_ZelParticle>& particle);

private:
    // Back to the pool, unless it is there already.
    static void m_Retire(c_ZelParticle& particle);
};

// The frame clock's time, delta and tween, or 0, 0, 1 before the clock
// exists.
int32_t bb_particle_Time();
float bb_particle_Delta();
float bb_particle_Tween();
