#include "scene2d/particle.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/particleemitter.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

int32_t bb_particle_Time() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_time : 0; }

float bb_particle_Delta() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_delta : 0.0f; }

float bb_particle_Tween() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_tween : 1.0f; }

// ---------------------------------------------------------------- values

Ref<c_ZelParticleValues> c_ZelParticleValues::m_new() { return bb_New<c_ZelParticleValues>(); }

void c_ZelParticleValues::p_Update6(float speed) { p_Step(speed, bb_particle_Delta(), bb_particle_Tween()); }

void c_ZelParticleValues::p_Step(float speed, float delta, float tween) {
    m_life = bb_maths_Trunc(static_cast<float>(m_life) - delta * speed);
    const float step = speed * tween;
    m_step = step;
    // Position moves with the velocity from before this update's acceleration.
    m_pos.p_Add12(m_vel.p_x() * step, m_vel.p_y() * step);
    m_vel.p_Add12(m_acc.p_x() * step, m_acc.p_y() * step);
    for (int axis = 0; axis < 2; ++axis) {
        const float limit = m_velLimit.m_v[axis];
        if (limit != 0.0f) {
            float& v = m_vel.m_v[axis];
            if (v < -limit) v = -limit;
            if (v > limit) v = limit;
        }
    }
    m_rotation += m_spin * step;
    m_spin += m_spinAcc * step;
    m_scale += m_scaleSpeed * step;
    m_alpha += m_alphaSpeed * step;
    if (m_alpha < m_alphaLimits.p_lo()) m_alpha = m_alphaLimits.p_lo();
    if (m_alpha > m_alphaLimits.p_hi()) m_alpha = m_alphaLimits.p_hi();
}

// ---------------------------------------------------------------- variations

Ref<c_ZelParticleValueVariations> c_ZelParticleValueVariations::m_new() {
    auto v = bb_New<c_ZelParticleValueVariations>();
    for (int axis = 0; axis < 2; ++axis) {
        v->m_pos[axis] = c_Vector2::m_new();
        v->m_vel[axis] = c_Vector2::m_new();
        v->m_acc[axis] = c_Vector2::m_new();
    }
    return v;
}

namespace {

float draw(const Ref<c_Vector2>& range) { return bb_random_Rnd2(range->p_lo(), range->p_hi()); }

}  // namespace

void c_ZelParticleValueVariations::p_Reroll(c_ZelParticleValues& values) const {
    values.m_life = bb_maths_Trunc(draw(m_life));
    for (int axis = 0; axis < 2; ++axis) {
        values.m_pos.m_v[axis] += draw(m_pos[axis]);
        values.m_vel.m_v[axis] = draw(m_vel[axis]);
        values.m_acc.m_v[axis] = draw(m_acc[axis]);
    }
    values.m_rotation = draw(m_rotation);
    values.m_spin = draw(m_spin);
    values.m_spinAcc = draw(m_spinAcc);
    values.m_scale = draw(m_scale);
    values.m_scaleSpeed = draw(m_scaleSpeed);
    values.m_alpha = draw(m_alpha);
    values.m_alphaSpeed = draw(m_alphaSpeed);
}

// ---------------------------------------------------------------- pool

Ref<c_Pool> c_Pool::m_new(int32_t n) {
    auto pool = bb_New<c_Pool>();
    pool->m_freeList.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) pool->m_freeList.push_back(c_ZelParticle::m_new());
    return pool;
}

Ref<c_ZelParticle> c_Pool::p_Allocate() {
    Ref<c_ZelParticle> particle;
    if (m_freeList.empty()) {
        particle = c_ZelParticle::m_new();
    } else {
        particle = m_freeList.back();
        m_freeList.pop_back();
    }
    if (m_HasOnPoolAllocate == 0) {
        m_HasOnPoolAllocate = dynamic_cast<c_IOnPoolAllocate*>(particle.get()) ? 1 : 2;
    }
    if (m_HasOnPoolAllocate == 1) {
        if (auto* hook = dynamic_cast<c_IOnPoolAllocate*>(particle.get())) hook->p_OnPoolAllocate();
    }
    return particle;
}

void c_Pool::p_Free2(const Ref<c_ZelParticle>& particle) {
    if (!particle) return;
    if (m_HasOnPoolFree == 0) {
        m_HasOnPoolFree = dynamic_cast<c_IOnPoolFree*>(particle.get()) ? 1 : 2;
    }
    if (m_HasOnPoolFree == 1) {
        if (auto* hook = dynamic_cast<c_IOnPoolFree*>(particle.get())) hook->p_OnPoolFree();
    }
    m_freeList.push_back(particle);
}

// ---------------------------------------------------------------- sprites

namespace {

// Puts a copy back into the state the reader gave it: what drawing a
// particle changes (its place, alpha, layer and highlight, and its
// children's) and whatever else a node keeps by value, node by node along
// the template, which has the same shape.
void resetNode(c_ZelSprite& copy, const c_ZelSprite& original) {
    copy.m_transform = original.m_transform;
    for (int i = 0; i < 3; ++i) {
        copy.m_color->m_rgb->m_v[i] = original.m_color->m_rgb->m_v[i];
        copy.m_tint->m_rgb->m_v[i] = original.m_tint->m_rgb->m_v[i];
    }
    copy.m_color->m_alpha = original.m_color->m_alpha;
    copy.m_tint->m_alpha = original.m_tint->m_alpha;
    copy.m_offset->p_Copy(*original.m_offset);
    copy.m_layer = original.m_layer;
    copy.m_blend = original.m_blend;
    copy.m_flipX = original.m_flipX;
    copy.m_flipY = original.m_flipY;
    copy.m_alwaysDraw = original.m_alwaysDraw;
    copy.m_childrenShareLayer = original.m_childrenShareLayer;
    copy.m_highlighted = original.m_highlighted;
    copy.m_lastUpdateTime = original.m_lastUpdateTime;
    copy.m_removed = original.m_removed;
    const size_t n = std::min(copy.m_children.size(), original.m_children.size());
    for (size_t i = 0; i < n; ++i) {
        if (copy.m_children[i] && original.m_children[i]) resetNode(*copy.m_children[i], *original.m_children[i]);
    }
}

// Whether a behaviour was attached anywhere in the tree: its state is then
// the behaviour's, not the template's.
bool hasBehaviors(const c_ZelSprite& sprite) {
    if (!sprite.m_behaviors.empty()) return true;
    for (const Ref<c_ZelSprite>& child : sprite.m_children)
        if (child && hasBehaviors(*child)) return true;
    return false;
}

}  // namespace

Ref<c_ParticleSprites> c_ParticleSprites::m_For(const std::string& key) {
    // Held by the emitters and particles that use them; an entry whose list
    // is gone is dropped when the next list is made.
    static std::map<std::string, WeakRef<c_ParticleSprites>> lists;
    auto at = lists.find(key);
    if (at != lists.end()) {
        if (Ref<c_ParticleSprites> list = at->second.lock()) return list;
    }
    std::erase_if(lists, [](const auto& entry) { return entry.second.expired(); });
    auto list = bb_New<c_ParticleSprites>();
    list->m_key = key;
    list->m_json = bb_json_ParseObject(key);
    if (list->m_json) list->m_template = c_ZelSprite::m_JsonToSprite(list->m_json, nullptr);
    lists[key] = list;
    return list;
}

Ref<c_ZelSprite> c_ParticleSprites::p_Take() {
    if (!m_template) return nullptr;
    if (m_free.empty()) return c_ZelSprite::m_JsonToSprite(m_json, nullptr);
    Ref<c_ZelSprite> sprite = std::move(m_free.back());
    m_free.pop_back();
    resetNode(*sprite, *m_template);
    return sprite;
}

void c_ParticleSprites::p_Give(Ref<c_ZelSprite> sprite) {
    if (!sprite || hasBehaviors(*sprite)) return;
    m_free.push_back(std::move(sprite));
}

// ---------------------------------------------------------------- particle

Ref<c_Pool> c_ZelParticle::m_ParticlePool = c_Pool::m_new(100);

Ref<c_ZelParticle> c_ZelParticle::m_new() { return bb_New<c_ZelParticle>(); }

Ref<c_ZelParticle> c_ZelParticle::m_Allocate() {
    Ref<c_ZelParticle> particle = m_ParticlePool->p_Allocate();
    particle->m_inPool = false;
    particle->m_dead = false;
    particle->m_spawnTime = bb_particle_Time();
    return particle;
}

void c_ZelParticle::p_Update6(float speed) {
    m_values->p_Update6(speed);
    if (m_values->m_life < 1) m_dead = true;
}

namespace {

// Whether the sprite's own on-screen test, which it makes after the draw's
// translation, rotation and scale, surely fails. The test maps the sprite's
// test point with the drawing matrix's diagonal and widens the screen by the
// margin times the matrix's first entry; both entries are at most the
// scale times the sum of the layer matrix's absolute entries of their row,
// whatever the rotation, which bounds the mapped point and the margin
// without the rotation's cosine and sine. The slack covers the rounding, so
// a particle near the edge goes on to the exact test.
bool surelyOffscreen(const c_ZelSprite& sprite, const c_DrawLayer& layer, const c_ZelCanvas& canvas) {
    const float x = sprite.m_transform[0] + sprite.m_offset->p_x();
    const float y = sprite.m_transform[1] + sprite.m_offset->p_y();
    const float tx = x * layer.m__ix + y * layer.m__jx + layer.m__tx + canvas.m_position->p_x();
    const float ty = x * layer.m__iy + y * layer.m__jy + layer.m__ty + canvas.m_position->p_y();
    const float scale = std::fabs(sprite.m_transform[3]);
    const float reachX = scale * (std::fabs(layer.m__ix) + std::fabs(layer.m__jx));
    const float reachY = scale * (std::fabs(layer.m__iy) + std::fabs(layer.m__jy));
    float cx = 0.0f, cy = 0.0f;
    if (sprite.m_type == c_ZelSprite::m_POLY) {
        if (const auto* poly = dynamic_cast<const c_PolySprite*>(&sprite)) {
            cx = std::fabs(poly->m_centerX);
            cy = std::fabs(poly->m_centerY);
        }
    }
    const float margin = reachX * std::max({sprite.m_size->p_x(), sprite.m_size->p_y(), 200.0f});
    const float spreadX = reachX * cx + margin, spreadY = reachY * cy + margin;
    const float slackX = 1.0f + 1e-4f * (std::fabs(tx) + spreadX);
    const float slackY = 1.0f + 1e-4f * (std::fabs(ty) + spreadY);
    return tx + spreadX + slackX < 0.0f || tx - spreadX - slackX > canvas.m_size->p_x() ||
           ty + spreadY + slackY < 0.0f || ty - spreadY - slackY > canvas.m_size->p_y();
}

}  // namespace

void c_ZelParticle::p_Render2() {
    if (!m_sprite) return;
    const c_ZelParticleValues& v = *m_values;
    const int32_t age = bb_particle_Time() - m_spawnTime;
    float f = 1.0f;
    if (age < v.m_fadeIn && v.m_fadeIn > 0) {
        f = static_cast<float>(age) / static_cast<float>(v.m_fadeIn);
    } else if (v.m_life < v.m_fadeOut && v.m_fadeOut > 0) {
        f = static_cast<float>(v.m_life) / static_cast<float>(v.m_fadeOut);
    }
    f = std::clamp(f, 0.0f, 1.0f);
    c_ZelSprite& sprite = *m_sprite;
    sprite.m_color->m_alpha = f * v.m_alpha;
    sprite.m_transform = {v.m_pos.p_x(), v.m_pos.p_y(), v.m_rotation, v.m_scale};
    // What the sprite's draw would skip anyway is let go here: the layer's
    // and node's reasons to draw regardless are asked first, as the draw
    // does, and a line keeps its own test.
    const Ref<c_DrawLayer> layer = sprite.m_layer.lock();
    if (!layer) return;
    if (!layer->m_screenFixed && !layer->m_static && !sprite.m_alwaysDraw && sprite.m_type != c_ZelSprite::m_LINE &&
        sprite.m_parent.expired()) {
        const Ref<c_ZelCanvas> canvas = layer->m_canvas.lock();
        if (canvas && surelyOffscreen(sprite, *layer, *canvas)) {
            // The draw advances the node's behaviours whether or not it is
            // on screen.
            sprite.p_Update();
            return;
        }
    }
    sprite.p_Draw6(layer, true);
}

// ---------------------------------------------------------------- manager

Ref<c_ZelParticleManager> c_ZelParticleManager::m_new() { return bb_New<c_ZelParticleManager>(); }

void c_ZelParticleManager::m_Retire(c_ZelParticle& particle) {
    if (!particle.m_inPool) c_ZelParticle::m_ParticlePool->p_Free2(bb_Self(&particle));
    particle.m_inPool = true;
    particle.m_dead = false;
}

void c_ZelParticleManager::p_Update() {
    // Indexes, not iterators: a burst may register further emitters.
    m_deadEmitters.clear();
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        Ref<c_ZelParticleEmitter> emitter = m_emitters[i];
        emitter->p_Update6(m_speed);
        if (emitter->m_dead) m_deadEmitters.push_back(emitter);
    }
    for (const Ref<c_ZelParticleEmitter>& emitter : m_deadEmitters) {
        auto at = std::find(m_emitters.begin(), m_emitters.end(), emitter);
        if (at != m_emitters.end()) m_emitters.erase(at);
    }
    m_deadEmitters.clear();

    // The frame clock is read once for all; each particle steps with the
    // same numbers it would read itself.
    const float delta = bb_particle_Delta(), tween = bb_particle_Tween();
    bool died = false;
    for (const Ref<c_ZelParticle>& particle : m_particles) {
        c_ZelParticleValues& values = *particle->m_values;
        values.p_Step(m_speed, delta, tween);
        if (values.m_life <= 0) particle->m_dead = true;
        // Back to the pool in spawn order, then out of the live list in one
        // sweep: a burst of deaths costs one pass, not one search each.
        if (particle->m_dead) {
            m_Retire(*particle);
            died = true;
        }
    }
    if (died) std::erase_if(m_particles, [](const Ref<c_ZelParticle>& p) { return p->m_inPool; });
}

void c_ZelParticleManager::p_Render2() {
    // Hold each particle while it draws: a sprite behaviour may spawn, and
    // a spawn at the bound retires the oldest particle.
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Ref<c_ZelParticle> particle = m_particles[i];
        particle->p_Render2();
    }
}

void c_ZelParticleManager::p_AddEmitter(const Ref<c_ZelParticleEmitter>& emitter) {
    if (!emitter) return;
    if (std::find(m_emitters.begin(), m_emitters.end(), emitter) == m_emitters.end()) m_emitters.push_back(emitter);
}

void c_ZelParticleManager::p_AddParticle(const Ref<c_ZelParticle>& particle) {
    if (!particle) return;
    if (static_cast<int32_t>(m_particles.size()) >= m_MaxParticles) {
        if (!m_full) {
            m_full = true;
            bb_printlog_PrintLog("ERROR: more than " + bb_text_FromInt(m_MaxParticles) +
                                 " live particles; the oldest are retired early");
        }
        // The oldest is the first: it goes without moving the others.
        Ref<c_ZelParticle> oldest = std::move(m_particles.front());
        m_particles.pop_front();
        m_Retire(*oldest);
    }
    m_particles.push_back(particle);
}

void c_ZelParticleManager::p_RemoveParticle(const Ref<c_ZelParticle>& given) {
    if (!given) return;
    // The caller's reference may be the list's own slot, which the erase
    // below overwrites.
    Ref<c_ZelParticle> particle = given;
    m_Retire(*particle);
    auto at = std::find(m_particles.begin(), m_particles.end(), particle);
    if (at != m_particles.end()) m_particles.erase(at);
}
