/*
 * Turns timer steps or direct calls into particles. Each spawn takes a particle from p_Spawn,
 * gives it a sprite, rolls its values from the emitter's ranges, lets the kind adjust them in
 * p_PostSpawn, adds the emitter's velocity and hands the particle to a manager. The kinds differ
 * in the ranges they write and in the accelerations they derive from the rolled values. Ranges
 * stay in the emitter between spawns, so a later setup call replaces just those it names.
 */
#include "scene2d/particleemitter.h"
#include "core/angles.h"

#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "geom/maths.h"
#include "scene2d/drawlayer.h"
#include "scene2d/functions.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"

// ---------------------------------------------------------------- base

void c_ZelParticleEmitter::p_Init14(const Ref<c_ZelSprite>& sprite, const Ref<c_DrawLayer>& layer, int32_t life,
                                    int32_t interval) {
    m_spriteJson = c_ZelSprite::m_SpriteToJson(sprite);
    if (!m_spriteJson) bb_printlog_PrintLog("ERROR: particle emitter without a sprite; its particles are not drawn");
    m_layer = layer;
    m_interval = interval;
    // Starting with a full countdown puts the first automatic burst one interval after setup, not
    // in the first update.
    m_countdown = interval;
    m_life = life;
    // This discards ranges set before p_Init14, so a kind's special setup, such as p_SetToStream,
    // has to come after it. The burst range is a separate member and is not reset here.
    m_variations = c_ZelParticleValueVariations::m_new();
    p_SetupVariation(1.0f);
}

void c_ZelParticleEmitter::p_SetManager(const Ref<c_ZelParticleManager>& manager) {
    // A default manager whose game mode has ended is replaced by the next
    // one registered; spawns without a manager would otherwise go nowhere.
    if (manager && m_mainManager.expired()) m_mainManager = manager;
    // Null is accepted: p_Spawn then falls back on the shared main manager.
    m_manager = manager;
    if (manager) {
        manager->p_AddEmitter(bb_Self(this));
    }
}

void c_ZelParticleEmitter::p_Update6(float speed) {
    if (m_dead || !m_active) return;
    const float delta = bb_particle_Delta();
    // The countdown is a whole number, so the fraction is lost at each update: 100 less a step of
    // 16.6 leaves 83.
    m_countdown = bb_maths_Trunc(static_cast<float>(m_countdown) - delta * speed);
    if (m_countdown <= 0) {
        // Adding the interval instead of resetting carries the overshoot over: with an interval of
        // 100, a countdown of -20 becomes 80. There is one burst per update at most; after a very
        // long step the countdown stays negative and the next updates burst too.
        m_countdown += m_interval;
        p_Burst();
    }
    // Life is counted after the burst, so the update that ends the emitter can still spawn. A life
    // of 0 or less skips this block and never runs out.
    if (m_life > 0) {
        m_life = bb_maths_Trunc(static_cast<float>(m_life) - speed * delta);
        if (m_life <= 0) m_dead = true;
    }
}

std::vector<Ref<c_ZelParticle>> c_ZelParticleEmitter::p_SpawnBurst() {
    // Both ends are cut to whole numbers before the draw: dust at strength 1 has the range 1.0 to
    // 1.5, which becomes 1 to 1.
    const int32_t n = bb_functions_Rand(bb_maths_Trunc(m_burst->p_lo()), bb_maths_Trunc(m_burst->p_hi()));
    std::vector<Ref<c_ZelParticle>> out;
    // A negative count cast to size_t would be a huge reservation, hence the test; the loop simply
    // does not run for it.
    if (n > 0) out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(p_Spawn());
    return out;
}

void c_ZelParticleEmitter::p_Burst() {
    const int32_t n = bb_functions_Rand(bb_maths_Trunc(m_burst->p_lo()), bb_maths_Trunc(m_burst->p_hi()));
    for (int32_t i = 0; i < n; ++i) p_Spawn();
}

std::vector<Ref<c_ZelParticle>> c_ZelParticleEmitter::p_SpawnBurst2(const c_Vector2& point) {
    // The emitter itself moves to the point, so later automatic bursts start there as well.
    m_position->p_Copy(point);
    return p_SpawnBurst();
}

Ref<c_ZelParticle> c_ZelParticleEmitter::p_Spawn2(const c_Vector2& point) {
    m_position->p_Copy(point);
    return p_Spawn();
}

namespace {

// An image sprite is kept when the template shows the same image: loading
// an image is the expensive part of reading a template.
bool keepsSprite(const Ref<c_ZelSprite>& sprite, const Ref<c_JsonObject>& json) {
    // The cast gives null for a missing sprite and for one of another kind, and both are replaced.
    // Beyond that the image name alone decides; other template fields are not compared.
    auto* graphic = dynamic_cast<c_GraphicSprite*>(sprite.get());
    if (!graphic || !json) return false;
    Ref<c_JsonValue> gfx = json->p_Get("gfx");
    return gfx && gfx->p_IsString() && gfx->p_StringValue() == graphic->m_graphicName;
}

// Whether a "layer" anywhere in the JSON names a choice of layers.
bool choosesLayer(const c_JsonValue& value, int32_t depth) {
    // Nesting beyond the limit counts as a choice. That is the cautious answer: the template is
    // then read at each spawn instead of being shared from a list.
    if (depth > bb_json_MaxDepth) return true;
    if (const auto* object = dynamic_cast<const c_JsonObject*>(&value)) {
        for (const std::string& key : object->p_Keys()) {
            Ref<c_JsonValue> member = object->p_Get(key);
            if (!member) continue;
            if (key == "layer" && member->p_IsString() && member->p_StringValue().find(',') != std::string::npos)
                return true;
            if (choosesLayer(*member, depth + 1)) return true;
        }
    } else if (const auto* array = dynamic_cast<const c_JsonArray*>(&value)) {
        for (int32_t i = 0; i < array->p_Length(); ++i) {
            Ref<c_JsonValue> element = array->p_Get(i);
            if (element && choosesLayer(*element, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace

void c_ZelParticleEmitter::p_FindSpriteList() {
    // The objects are compared by identity, not content, which is why an in-place change needs the
    // flag cleared. The flag also tells "not looked up yet" from "looked up with no template",
    // since both pointers are null in either case.
    if (m_spriteListFound && m_spriteListJson == m_spriteJson) return;
    m_spriteListFound = true;
    m_spriteListJson = m_spriteJson;
    m_spriteList = nullptr;
    m_readsAtEverySpawn = false;
    if (!m_spriteJson) return;
    if (choosesLayer(*m_spriteJson, 0)) {
        m_readsAtEverySpawn = true;
        return;
    }
    m_spriteList = c_ParticleSprites::m_For(m_spriteJson->p_ToJsonText());
}

void c_ZelParticleEmitter::p_GiveSprite(c_ZelParticle& particle) {
    p_FindSpriteList();
    // A kept sprite keeps its m_spriteSource too, so a later spawn can still return it to the list
    // it came from.
    if (keepsSprite(particle.m_sprite, m_spriteJson)) return;
    Ref<c_ZelSprite> previous = std::move(particle.m_sprite);
    Ref<c_ParticleSprites> previousSource = std::move(particle.m_spriteSource);
    if (m_readsAtEverySpawn) {
        // A sprite read here gets no source, so when it is replaced it is released instead of
        // going back to a list.
        particle.m_sprite = c_ZelSprite::m_JsonToSprite(m_spriteJson, nullptr);
    } else if (m_spriteList) {
        // Taken before the previous sprite goes back, so a particle never
        // gets again the sprite it had.
        particle.m_sprite = m_spriteList->p_Take();
        if (particle.m_sprite) particle.m_spriteSource = m_spriteList;
    }
    if (previous && previousSource) previousSource->p_Give(std::move(previous));
}

Ref<c_ZelParticle> c_ZelParticleEmitter::p_Spawn() {
    Ref<c_ZelParticle> particle = c_ZelParticle::m_Allocate();

    p_GiveSprite(*particle);
    // Set at every spawn, because a kept or listed sprite may still carry the layer of an earlier
    // use.
    if (particle->m_sprite) particle->m_sprite->m_layer = m_layer;

    c_ZelParticleValues& values = *particle->m_values;
    values.m_pos.p_Copy(*m_position);
    p_Ranges().p_Reroll(values);
    p_PostSpawn(particle);
    // Added after p_PostSpawn so that the braking computed there cancels the particle's own rolled
    // velocity and leaves the inherited motion alone.
    values.m_vel.p_Add14(*m_velocity);

    Ref<c_ZelParticleManager> manager = m_manager.lock();
    if (!manager) manager = m_mainManager.lock();
    if (!manager) {
        bb_printlog_PrintLog("ERROR: tried to emit particle at " + m_position->p_ToString2(true) +
                             " but manager is null!");
        // The particle is complete and still returned, but no manager has been given it.
        return particle;
    }
    manager->p_AddParticle(particle);
    return particle;
}

c_ZelParticleValueVariations& c_ZelParticleEmitter::p_Ranges() {
    if (!m_variations) m_variations = c_ZelParticleValueVariations::m_new();
    return *m_variations;
}

void c_ZelParticleEmitter::p_PostSpawn(const Ref<c_ZelParticle>& particle) { (void)particle; }

// ---------------------------------------------------------------- presets

void bb_particlefactories_ApplyFactoryPreset(c_ZelParticleEmitter& emitter, int32_t preset, float strength) {
    if (preset != 0) return;
    c_ZelParticleValueVariations& v = emitter.p_Ranges();
    const float s = strength;
    v.m_life->p_Set11(400.0f * s, 900.0f * s);
    v.m_rotation->p_Set11(0.0f, 359.0f);
    v.m_spin->p_Set11(-2.0f, 2.0f);
    v.m_vel[0]->p_Set11(-s / 4.0f, s / 4.0f);
    v.m_vel[1]->p_Set11(-s / 4.0f, s / 4.0f);
}

namespace {

// (cos, sin) of an angle in degrees, times speed, in single precision.
c_Vector2 direction(float angle, float speed) {
    // Angle 0 gives (speed, 0) and 90 gives (0, speed), apart from rounding.
    const float rad = angle * bb_angles_D2R;
    return c_Vector2(std::cos(rad) * speed, std::sin(rad) * speed);
}

}  // namespace

void c_EmitterDust::p_SetupVariation(float strength) {
    // The preset runs first because the lines below overwrite its life and spin; its rotation and
    // velocity ranges remain in force.
    bb_particlefactories_ApplyFactoryPreset(*this, 0, strength);
    c_ZelParticleValueVariations& v = p_Ranges();
    const float s = strength;
    v.m_life->p_Set11(400.0f * s, 800.0f * s);
    v.m_scale->p_Set11(0.08f * s, 0.12f * s);
    v.m_scaleSpeed->p_Set11(-0.006f, -0.004f);
    v.m_spin->p_Set11(-10.0f, -7.0f);
    // Equal ends make a fixed value. It opposes the negative spin: a spin of -9 reaches zero after
    // 100 time units.
    v.m_spinAcc->p_Set11(0.09f, 0.09f);
    m_burst->p_Set11(s, 1.5f * s);
}

void c_EmitterDust::p_PostSpawn(const Ref<c_ZelParticle>& particle) {
    c_ZelParticleValues& v = *particle->m_values;
    const float life = static_cast<float>(v.m_life);
    // This acceleration brings the rolled velocity to zero after a fifth of the life's number in
    // time units: life 500 and velocity 0.25 give -0.0025, which takes 100 units. Life must not be
    // zero, so the strength has to be positive.
    v.m_acc.p_Set11(-v.m_vel.p_x() / (life * 0.2f), -v.m_vel.p_y() / (life * 0.2f));
    v.m_fadeOut = 350;
}

void c_EmitterBubbles::p_SetupVariation(float strength) {
    // The doubled strength widens the velocity to ±0.5 at strength 1. The preset's life, rotation
    // and spin are replaced below.
    bb_particlefactories_ApplyFactoryPreset(*this, 0, 2.0f * strength);
    c_ZelParticleValueVariations& v = p_Ranges();
    v.m_rotation->p_Set11(0.0f, 0.0f);
    v.m_spin->p_Set11(0.0f, 0.0f);
    v.m_life->p_Set11(3000.0f, 9000.0f);
    v.m_alpha->p_Set11(0.3f, 0.3f);
    v.m_scale->p_Set11(0.06f, 0.1f);
    m_burst->p_Set11(6.0f * strength, 12.0f * strength);
}

void c_EmitterBubbles::p_PostSpawn(const Ref<c_ZelParticle>& particle) {
    c_ZelParticleValues& v = *particle->m_values;
    const float life = static_cast<float>(v.m_life);
    const float t = life * 0.01f;
    // Sideways motion is cancelled after life / 20 time units. Vertically, life 4000 gives t = 40,
    // and a vertical velocity of 0 gives 5 / 1600 * -5, about -0.0156; negative y is upwards. A
    // velocity below -5 would turn the sign round.
    v.m_acc.p_Set11(v.m_vel.p_x() / life * -20.0f, (v.m_vel.p_y() + 5.0f) / (t * t) * -5.0f);
}

void c_EmitterBubbles::p_SetToStream(float angle, float speed, float strength) {
    c_ZelParticleValueVariations& v = p_Ranges();
    const c_Vector2 d = direction(angle, speed);
    // Each axis gets its own range of 70 to 130 percent, so both speed and direction can vary: a
    // component of 10 gives 7 to 13.
    v.m_vel[0]->p_Set11(0.7f * d.p_x(), 1.3f * d.p_x());
    v.m_vel[1]->p_Set11(0.7f * d.p_y(), 1.3f * d.p_y());
    v.m_rotation->p_Set11(-angle, -angle);
    v.m_life->p_Set11(500.0f, 1500.0f);
    // Adding 0.5 before the floor rounds to the nearest whole number. Strength 1 gives 7 to 12,
    // and strength 0 still gives 3 to 6.
    m_burst->p_Set11(static_cast<float>(bb_maths_Trunc(std::floor(4.0f * strength + 0.5f)) + 3),
                     static_cast<float>(bb_maths_Trunc(std::floor(6.0f * strength + 0.5f)) + 6));
    m_interval = 10;
}

void c_EmitterBubbles::p_SetToDrifting() {
    c_ZelParticleValueVariations& v = p_Ranges();
    v.m_vel[0]->p_Set11(-0.1f, 0.1f);
    v.m_vel[1]->p_Set11(-0.4f, -0.1f);
    m_burst->p_Set11(1.0f, 3.0f);
    v.m_acc[1]->p_Set11(-0.008f, -0.008f);
}

void c_EmitterBubbleStream::p_PostSpawn(const Ref<c_ZelParticle>& particle) {
    c_ZelParticleValues& v = *particle->m_values;
    const float life = static_cast<float>(v.m_life);
    // Both axes brake in the same proportion, so the bubble stays on its line: life 1000 and
    // velocity 4 give -0.1, a stop after 40 time units. The lift of the base kind is left out.
    v.m_acc.p_Set11(v.m_vel.p_x() / life * -25.0f, v.m_vel.p_y() / life * -25.0f);
}

void c_EmitterBubbleStream::p_SetToStream(float angle, float speed, float strength) {
    c_EmitterBubbles::p_SetToStream(angle, speed, strength);
}

void c_EmitterSpeedworm::p_SetupVariation(float strength) {
    (void)strength;
    // Just the look is set here; life, velocity and burst for a current come from
    // p_SetupVariationForCurrent.
    p_Ranges().m_scale->p_Set11(0.4f, 1.0f);
    p_Ranges().m_alpha->p_Set11(0.2f, 0.3f);
}

void c_EmitterSpeedworm::p_SetupVariationForCurrent(float spread, float angle, float speed, float life) {
    c_ZelParticleValueVariations& v = p_Ranges();
    v.m_pos[0]->p_Set11(-0.8f * spread, 0.8f * spread);
    v.m_pos[1]->p_Set11(-0.8f * spread, 0.8f * spread);
    const c_Vector2 d = direction(angle, speed);
    v.m_vel[0]->p_Set11(d.p_x(), d.p_x());
    v.m_vel[1]->p_Set11(d.p_y(), d.p_y());
    v.m_rotation->p_Set11(-angle, -angle);
    // Drawn once per call, not per particle. With r1 at most 1 and r2 at least 1, a positive life
    // keeps its range in order: 0.97 and 1.02 turn 1000 into 970 to 1020.
    const float r1 = bb_random_Rnd2(0.95f, 1.0f);
    const float r2 = bb_random_Rnd2(1.0f, 1.05f);
    v.m_life->p_Set11(r1 * life, r2 * life);
    m_burst->p_Set11(1.0f, 3.0f);
}

void c_EmitterText::p_SetupVariation(float strength) {
    (void)strength;
    c_ZelParticleValueVariations& v = p_Ranges();
    v.m_life->p_Set11(3000.0f, 3000.0f);
    v.m_vel[1]->p_Set11(-0.8f, -0.8f);
    v.m_rotation->p_Set11(0.0f, 0.0f);
    v.m_spin->p_Set11(0.0f, 0.0f);
    m_burst->p_Set11(1.0f, 1.0f);
}

void c_EmitterText::p_PostSpawn(const Ref<c_ZelParticle>& particle) {
    c_ZelParticleValues& v = *particle->m_values;
    // Only the sideways part is braked, to zero after a tenth of the life, 300 time units; the
    // rise keeps its speed.
    v.m_acc.p_x2(v.m_vel.p_x() / static_cast<float>(v.m_life) * -10.0f);
}

void c_EmitterZaps::p_SetupVariation(float strength) {
    // The shared preset is not used. Strength scales life and size, while the scatter speed and
    // the number of sparks stay the same.
    c_ZelParticleValueVariations& v = p_Ranges();
    const float s = strength;
    v.m_life->p_Set11(100.0f * s, 250.0f * s);
    v.m_alpha->p_Set11(0.6f, 0.8f);
    v.m_rotation->p_Set11(0.0f, 359.0f);
    v.m_spin->p_Set11(-2.0f, 2.0f);
    v.m_scale->p_Set11(0.15f * s, 0.3f * s);
    v.m_vel[0]->p_Set11(-4.5f, 4.5f);
    v.m_vel[1]->p_Set11(-4.5f, 4.5f);
    m_burst->p_Set11(13.0f, 19.0f);
}
