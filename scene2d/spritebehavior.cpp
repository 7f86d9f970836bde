/*
 * Animates sprite nodes through small behaviours that change position, scale, colour or drawing
 * points a little at each update. A node binds a behaviour, runs its p_Init and then calls
 * p_Update, which lets the subclass act before moving the shared phase and its sine on for the
 * next tick. Settings and progress live in named parameters, in m_speed and in scratch values. A
 * behaviour ends by renaming itself, which makes the node drop it and attach its follow-ups. Shape
 * effects change the polygon's drawing points and keep its base points as the reference to return
 * to.
 */
#include "scene2d/spritebehavior.h"
#include "core/angles.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "geom/maths.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"

namespace {

constexpr float kD2R = bb_angles_D2R;
// The name c_ZelSprite::p_Update looks for after each update to recognise a finished behaviour.
const char* const kEnded = "null";

// Without a main clock the three helpers return 0, so movements multiplied by the tween stand
// still.
int32_t clockTime() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_time : 0; }
float clockDelta() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_delta : 0.0f; }
float clockTween() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_tween : 0.0f; }

// A point given in the parent's frame, seen from the node's unrotated frame:
// (px, py) minus the node's position, turned by the angle in degrees.
void toNodeFrame(const c_ZelSprite& node, float px, float py, float angleDeg, float& lx, float& ly) {
    // With the node at 10, 0 and an angle of 90, the point 10, 5 has the difference 0, 5 and
    // becomes 5, 0. The node's scale is not undone.
    const float a = angleDeg * kD2R;
    const float dx = px - node.p_x(), dy = py - node.p_y();
    const float c = std::cos(a), s = std::sin(a);
    lx = dx * c + dy * s;
    ly = dy * c - dx * s;
}

}  // namespace

// ---------------------------------------------------------------- base

c_SpriteBehavior::c_SpriteBehavior() : m_phase(std::floor(360.0f * bb_random_Rnd())) {}

float c_SpriteBehavior::p_Param(const std::string& key) const {
    // A missing key reads as 0, which is why the set-up methods ask p_HasParam before filling in a
    // default.
    auto it = m_params.find(key);
    return it == m_params.end() ? 0.0f : it->second;
}

void c_SpriteBehavior::p_BindSprite(c_ZelSprite* sprite) {
    // Cleared first so that no typed pointer of an earlier node survives: a behaviour moved from a
    // circle to a polygon would otherwise still find the circle.
    p_ClearSprite();
    m_sprite = sprite;
    if (!sprite) return;
    // At most one typed pointer is set. The cast gives null when m_type does not match the real
    // class, and code that needs that kind then skips the node.
    switch (sprite->m_type) {
    case c_ZelSprite::m_POLY: m_polySprite = dynamic_cast<c_PolySprite*>(sprite); break;
    case c_ZelSprite::m_CIRCLE: m_circleSprite = dynamic_cast<c_CircleSprite*>(sprite); break;
    case c_ZelSprite::m_LINE: m_lineSprite = dynamic_cast<c_LineSprite*>(sprite); break;
    case c_ZelSprite::m_GRAPHIC: m_graphicSprite = dynamic_cast<c_GraphicSprite*>(sprite); break;
    case c_ZelSprite::m_TEXT: m_textSprite = dynamic_cast<c_TextSprite*>(sprite); break;
    default: break;
    }
}

void c_SpriteBehavior::p_ClearSprite() {
    m_sprite = nullptr;
    m_lineSprite = nullptr;
    m_circleSprite = nullptr;
    m_polySprite = nullptr;
    m_graphicSprite = nullptr;
    m_textSprite = nullptr;
}

void c_SpriteBehavior::p_Update() {
    // The subclass runs first and so sees the wave of the previous tick. The phase starts at a
    // random whole degree, which keeps nodes with the same behaviour from moving in step.
    p_UpdateClass();
    const int32_t t = clockTime();
    if (t != m_lastTime) {
        // Advanced only when the clock has moved since the last call. Delta 16, speed 16 and tween
        // 1 add 16 * 16 * 0.01 = 2.56 degrees.
        m_phase = std::fmod(clockDelta() * m_speed * 0.01f * clockTween() + m_phase, 360.0f);
        m_wave = std::sin(m_phase * kD2R);
    }
    m_lastTime = t;
}

// ---------------------------------------------------------------- factory

Ref<c_SpriteBehavior> c_CustomSpriteBehavior::m_Create(const std::string& name) {
    Ref<c_SpriteBehavior> b;
    if (name == "growfrom") b = c_SpriteBehaviorGrowFrom::m_new();
    else if (name == "shrinkto") b = c_SpriteBehaviorShrinkTo::m_new();
    else if (name == "heartbeat") b = c_SpriteBehaviorHeartbeat::m_new();
    else if (name == "kelpdrift") b = c_SpriteBehaviorKelpdrift::m_new();
    else if (name == "bubble") b = c_SpriteBehaviorBubble::m_new();
    else if (name == "bubblewiggle") b = c_SpriteBehaviorBubblewiggle::m_new();
    else if (name == "ephemeral") b = c_SpriteBehaviorEphemeral::m_new();
    else if (name == "tint") b = c_SpriteBehaviorTint::m_new();
    else if (name == "scale") b = c_SpriteBehaviorScale::m_new();
    else if (name == "delay") b = c_SpriteBehaviorDelay::m_new();
    else if (name == "faedrift") b = c_SpriteBehaviorFaedrift::m_new();
    else if (name == "faecircle") b = c_SpriteBehaviorFaecircle::m_new();
    else if (name == "pointdrift") b = c_SpriteBehaviorPointdrift::m_new();
    else if (name == "burrcreatures") b = c_SpriteBehaviorBurrcreatures::m_new();
    else if (name == "smoothburr") b = c_SpriteBehaviorSmoothburr::m_new();
    else if (name == "lightdrift") b = c_SpriteBehaviorLightdrift::m_new();
    else if (name == "spinrandom" || name == "spinleft" || name == "spinright") b = c_SpriteBehaviorSpin::m_new();
    // The name is more than a label: p_RemoveBehavior matches it, and the three spin names share
    // one class that chooses its action by it. An unknown name leaves the result null.
    if (b) b->m_name = name;
    return b;
}

void c_CustomSpriteBehavior::m_CreateFromLoadedList(const Ref<c_ZelSprite>& sprite) {
    if (!sprite) return;
    // Copied: a behaviour's set-up may not change the list we walk.
    const std::vector<std::string> names = sprite->m_loadedBehaviorNames;
    for (const std::string& name : names) {
        // Names the factory does not know are skipped without a message.
        if (Ref<c_SpriteBehavior> b = m_Create(name)) sprite->p_SetBehavior(b);
    }
}

// ---------------------------------------------------------------- growfrom

void c_SpriteBehaviorGrowFrom::p_Init() {
    if (!m_sprite) return;
    float lx = 0, ly = 0;
    // The start point is given in the parent's frame. A polygon has all its drawing points
    // gathered there, while m_points keeps the full shape to grow into; a circle starts there
    // almost at zero scale.
    toNodeFrame(*m_sprite, p_Param("fromx"), p_Param("fromy"), p_Param("fromangle"), lx, ly);
    if (!p_HasParam("speed")) p_SetParam("speed", 1.0f);
    if (m_polySprite) {
        std::vector<float>& d = m_polySprite->m_drawPoints;
        for (size_t i = 0; i + 1 < d.size(); i += 2) {
            d[i] = lx;
            d[i + 1] = ly;
        }
    } else if (m_circleSprite) {
        m_circleSprite->m_offset->p_Set11(lx, ly);
        m_circleSprite->p_SetScale(0.001f);
    }
}

void c_SpriteBehaviorGrowFrom::p_UpdateClass() {
    if (!m_sprite) return;
    const float k = clockTween();
    const float s = p_Param("speed");
    // This update still uses the old speed; the raised one counts from the next. From the default
    // 1 at tween 1, f runs 0.25, 0.3, 0.35 and reaches 1 after about 15 updates, when the
    // remaining points snap into place.
    p_SetParam("speed", s + 0.2f * k);
    const float f = s * 0.25f;
    if (m_polySprite) {
        std::vector<float>& draw = m_polySprite->m_drawPoints;
        const std::vector<float>& base = m_polySprite->m_points;
        // Clearing the lowest bit keeps whole x, y pairs: 7 floats count as 6. An empty shape ends
        // at once, so follow-ups are not held up.
        const size_t n = std::min(draw.size(), base.size()) & ~size_t(1);
        if (n == 0) {
            m_name = kEnded;
            return;
        }
        bool allInPlace = true;
        for (size_t i = 0; i < n; i += 2) {
            const float gx = draw[i] - base[i], gy = draw[i + 1] - base[i + 1];
            const float d = bb_maths_DistanceApproximate(gx, gy);
            // Measured before the point moves, so the end is noticed in the update after the last
            // point has come within 0.2.
            if (d > 0.2f) allInPlace = false;
            if (d < 2.0f) {
                if (f >= 1.0f) {
                    draw[i] = base[i];
                    draw[i + 1] = base[i + 1];
                } else {
                    // Near its place a point closes a share of the gap: a gap of 1 with f 0.25 and
                    // tween 1 shrinks to 0.75. Larger f is caught above, where it would overshoot.
                    draw[i] = std::fabs(gx) < 0.0001f ? base[i] : draw[i] - f * gx * k;
                    draw[i + 1] = std::fabs(gy) < 0.0001f ? base[i + 1] : draw[i + 1] - f * gy * k;
                }
            } else {
                // Far points move by a tenth of their base height plus the speed, so a base y of
                // 50 at speed 1 gives 6. The cap at the distance keeps the step from passing the
                // goal.
                const float step = std::min(d, std::fabs(base[i + 1]) * 0.1f + s);
                const float a = std::atan2(gy, gx);
                // The sine of the angle plus a quarter turn is its cosine, so the same
                // approximation serves both axes.
                draw[i] -= bb_maths_SinRApproximate(a + 1.5707964f) * step;
                draw[i + 1] -= bb_maths_SinRApproximate(a) * step;
            }
        }
        if (allInPlace) {
            // The leftover gaps of up to 0.2 are removed, so the shape ends exactly on its base
            // points.
            std::copy(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(n), draw.begin());
            m_name = kEnded;
        }
    } else if (m_circleSprite) {
        c_ZelSprite& node = *m_circleSprite;
        node.m_offset->p_TweenTo(0.0f, 0.0f, f, k);
        const float sc = node.p_scale();
        node.p_SetScale((f >= 1.0f || std::fabs(sc - 1.0f) < 0.0001f) ? 1.0f : sc - f * (sc - 1.0f) * k);
        // Scale and offset must both be close before the circle snaps to its final state; either
        // may arrive first.
        if (node.p_scale() >= 0.95f && bb_maths_DistanceApproximate2(*node.m_offset) <= 0.2f) {
            node.m_offset->p_Set11(0.0f, 0.0f);
            node.p_SetScale(1.0f);
            m_name = kEnded;
        }
    }
}

// ---------------------------------------------------------------- shrinkto

void c_SpriteBehaviorShrinkTo::p_Init() {
    if (!m_sprite) return;
    float tx = 0, ty = 0;
    toNodeFrame(*m_sprite, p_Param("tox"), p_Param("toy"), p_Param("fromangle"), tx, ty);
    p_SetParam("targetx", tx);
    p_SetParam("targety", ty);
    // The rate grows with the distance to the target: 30, 10 gives 40 * 0.5 * 0.2 + 0.2 = 4.2. A
    // speed set by the caller multiplies this and is then replaced by the result.
    float rate = (std::fabs(ty) + std::fabs(tx)) * 0.5f * 0.2f + 0.2f;
    if (p_HasParam("speed")) rate *= p_Param("speed");
    p_SetParam("speed", rate);
}

void c_SpriteBehaviorShrinkTo::p_UpdateClass() {
    if (!m_sprite) return;
    const float k = clockTween();
    const float s = p_Param("speed");
    const float tx = p_Param("targetx"), ty = p_Param("targety");
    if (m_polySprite) {
        std::vector<float>& draw = m_polySprite->m_drawPoints;
        const size_t n = draw.size() & ~size_t(1);
        if (n == 0) {
            m_name = kEnded;
            return;
        }
        const float f = s * 0.25f;
        bool allThere = true;
        for (size_t i = 0; i < n; i += 2) {
            const float gx = draw[i] - tx, gy = draw[i + 1] - ty;
            const float d = bb_maths_DistanceApproximate(gx, gy);
            if (d > 0.2f) allThere = false;
            // From 5 units outward a point moves at a constant step, cut to the distance left;
            // closer in it eases by a share of the gap, or lands at once when f reaches 1.
            if (d >= 5.0f) {
                const float step = std::min(d, s);
                const float a = std::atan2(gy, gx);
                draw[i] -= std::cos(a) * step;
                draw[i + 1] -= std::sin(a) * step;
            } else if (f >= 1.0f) {
                draw[i] = tx;
                draw[i + 1] = ty;
            } else {
                draw[i] = std::fabs(gx) < 0.0001f ? tx : draw[i] - f * gx * k;
                draw[i + 1] = std::fabs(gy) < 0.0001f ? ty : draw[i + 1] - f * gy * k;
            }
        }
        if (allThere) {
            for (size_t i = 0; i < n; i += 2) {
                draw[i] = tx;
                draw[i + 1] = ty;
            }
            m_name = kEnded;
        }
    } else if (m_circleSprite) {
        c_ZelSprite& node = *m_circleSprite;
        const float sc = node.p_scale();
        // The scale goes down to 0.001 rather than 0. At a rate of 1 or more it gets there in one
        // update, while the offset still travels at half the rate, so the end test below waits for
        // both.
        node.p_SetScale((s >= 1.0f || std::fabs(sc - 0.001f) < 0.0001f) ? 0.001f : sc - (sc - 0.001f) * s * k);
        node.m_offset->p_TweenTo(tx, ty, s * 0.5f, k);
        const float d = bb_maths_DistanceApproximate(node.m_offset->p_x() - tx, node.m_offset->p_y() - ty);
        if (d <= 0.2f && node.p_scale() <= 0.05f) {
            node.m_offset->p_Set11(tx, ty);
            node.p_SetScale(0.001f);
            m_name = kEnded;
        }
    }
}

// ---------------------------------------------------------------- pulses and drifts

void c_SpriteBehaviorHeartbeat::p_Init() {
    m_speed = 16.0f;
    p_SetParam("beatsize", 0.2f);
}

void c_SpriteBehaviorHeartbeat::p_UpdateClass() {
    if (!m_sprite) return;
    // The cube makes a short beat with a long rest: a wave of 0 gives the peak 0.2 + 0.8 = 1, a
    // wave of 0.5 gives 0.125 * 0.2 + 0.8 = 0.825. The scale is set outright, so any other scale
    // of the node is lost.
    const float q = 1.0f - std::fabs(m_wave);
    m_sprite->p_SetScale(q * q * q * p_Param("beatsize") + 0.8f);
}

void c_SpriteBehaviorKelpdrift::p_Init() {
    m_speed = bb_random_Rnd2(1.0f, 3.0f);
    bb_random_Rnd();
}

void c_SpriteBehaviorKelpdrift::p_UpdateClass() {
    if (!m_polySprite) return;
    // A black tint darkens the polygon with the sway: its weight is 0.15 at a wave of 1 and 0 from
    // -0.5 downward. The rotation is replaced, staying within 3 degrees either way.
    m_polySprite->m_tint->p_Set15(0.0f, 0.0f, 0.0f, std::max(0.0f, (0.5f + m_wave) * 0.1f));
    m_polySprite->p_SetRotate(3.0f * m_wave);
}

void c_SpriteBehaviorBubble::p_UpdateClass() {
    if (!m_sprite) return;
    c_ZelSprite& node = *m_sprite;
    // A speed of exactly 1 means none has been picked yet. Smaller nodes rise faster: scale 0.5
    // gives 2.5 * 2 = 5, scale 2 or more gives 2.
    if (m_speed == 1.0f) m_speed = std::max(1.0f, 3.0f - node.p_scale()) * 2.0f;
    node.m_transform[0] += m_wave * 0.05f;
    node.m_transform[1] -= m_speed / 30.0f;
    if (node.m_color->m_alpha > 0.05f) {
        node.m_color->m_alpha -= 0.005f;
    } else {
        node.m_color->m_alpha = 0.0f;
        // Back to the unpicked mark, so a node made visible again takes a speed from its scale at
        // that time.
        m_speed = 1.0f;
    }
}

void c_SpriteBehaviorBubblewiggle::p_UpdateClass() {
    if (!m_sprite) return;
    c_ZelSprite& node = *m_sprite;
    if (m_speed == 1.0f) m_speed = std::max(1.0f, 3.0f - node.p_scale()) * 20.0f;
    node.m_transform[0] += m_wave * 0.08f;
    // Alpha is only read here; once something else has faded the node this far, the next update
    // picks a new speed.
    if (node.m_color->m_alpha <= 0.06f) m_speed = 1.0f;
}

void c_SpriteBehaviorEphemeral::p_UpdateClass() {
    if (!m_sprite) return;
    float& alpha = m_sprite->m_color->m_alpha;
    // A node at alpha 1 is gone after four updates: 0.75, 0.5, 0.25, 0.
    alpha = alpha > 0.25f ? alpha - 0.25f : 0.0f;
}

// ---------------------------------------------------------------- tint, scale, delay

void c_SpriteBehaviorTint::p_Init() {
    if (!p_HasParam("speed")) p_SetParam("speed", 0.01f);
    for (const char* key : {"r", "g", "b"}) {
        if (!p_HasParam(key)) p_SetParam(key, 0.1f);
    }
    // Reset without asking, so attaching the behaviour again fades the tint in from nothing.
    p_SetParam("alpha", 0.0f);
}

void c_SpriteBehaviorTint::p_UpdateClass() {
    if (!m_sprite) return;
    const float k = clockTween();
    const float a = p_Param("alpha"), s = p_Param("speed");
    // Closes a share of the gap to 1: from 0 at the default speed and tween 1 it goes to 0.01,
    // then 0.0199. It comes within 0.05 after about 300 updates and is then set to the full tint.
    const float next = (s >= 1.0f || std::fabs(a - 1.0f) < 0.0001f) ? 1.0f : a - (a - 1.0f) * s * k;
    p_SetParam("alpha", next);
    c_ZelColor& tint = *m_sprite->m_tint;
    tint.p_r2(bb_maths_Constrain(p_Param("r"), 0.0f, 1.0f));
    tint.p_g2(bb_maths_Constrain(p_Param("g"), 0.0f, 1.0f));
    tint.p_b2(bb_maths_Constrain(p_Param("b"), 0.0f, 1.0f));
    if (next >= 0.0f) tint.m_alpha = next;
    if (std::fabs(1.0f - next) < 0.05f) {
        tint.m_alpha = 1.0f;
        m_name = kEnded;
    }
}

void c_SpriteBehaviorScale::p_Init() {
    if (!p_HasParam("speed")) p_SetParam("speed", 0.01f);
    if (!p_HasParam("target")) p_SetParam("target", 1.1f);
}

void c_SpriteBehaviorScale::p_UpdateClass() {
    if (!m_sprite) return;
    const float k = clockTween();
    const float s = m_sprite->p_scale(), target = p_Param("target"), r = p_Param("speed");
    const float next = (r >= 1.0f || std::fabs(s - target) < 0.0001f) ? target : s - (s - target) * r * k;
    m_sprite->p_SetScale(next);
    // The last 0.05 is jumped, so a target that near to the present scale ends in the first
    // update. From 1 to the default 1.1 takes about 70 updates at tween 1.
    if (std::fabs(next - target) < 0.05f) {
        m_sprite->p_SetScale(target);
        m_name = kEnded;
    }
}

void c_SpriteBehaviorDelay::p_Init() {
    if (!p_HasParam("delay")) p_SetParam("delay", 1000.0f);
    // The count starts from "delay" unless the caller set "time" itself;
    // without this every delay would end in its first update.
    if (!p_HasParam("time")) p_SetParam("time", p_Param("delay"));
    p_SetParam("lasttime", static_cast<float>(clockTime()));
}

void c_SpriteBehaviorDelay::p_UpdateClass() {
    const int32_t t = clockTime();
    // Counts clock time, not updates: with 1000 left and a clock going from 5000 to 5016, 984
    // remain. No node is needed for this.
    const int32_t elapsed = bb_maths_Trunc(static_cast<float>(t) - p_Param("lasttime"));
    const float left = static_cast<float>(bb_maths_Trunc(p_Param("time") - static_cast<float>(elapsed)));
    p_SetParam("time", left);
    p_SetParam("lasttime", static_cast<float>(t));
    if (left <= 0.0f) m_name = kEnded;
}

// ---------------------------------------------------------------- fae lights

void c_SpriteBehaviorFaedrift::p_UpdateClass() {
    if (!m_sprite) return;
    // As with the bubbles, a speed of 1 means the random values are still to be picked; they then
    // stay for the life of the behaviour.
    if (m_speed == 1.0f) {
        m_speed = bb_random_Rnd2(1.0f, 6.0f);
        m_scratch[0] = bb_random_Rnd2(0.8f, 2.0f);
        m_scratch[1] = bb_random_Rnd2(0.4f, 0.7f);
    }
    m_sprite->m_transform[0] += m_wave * m_scratch[0];
    m_sprite->m_transform[1] += m_wave * m_scratch[1];
}

void c_SpriteBehaviorFaecircle::p_UpdateClass() {
    if (!m_sprite) return;
    if (m_speed == 1.0f) {
        m_speed = bb_random_Rnd2(15.0f, 20.0f);
        for (int i = 0; i < 2; ++i) {
            const float magnitude = bb_random_Rnd2(0.5f, 0.8f);
            // Each axis gets its own size and sign, but both follow the same wave, so the node
            // swings along a slanted line.
            const float sign = std::floor(2.0f * bb_random_Rnd()) > 0.0f ? 1.0f : -1.0f;
            m_scratch[i] = magnitude * sign;
        }
    }
    m_sprite->m_transform[0] += m_wave * m_scratch[0];
    m_sprite->m_transform[1] += m_wave * m_scratch[1];
}

void c_SpriteBehaviorPointdrift::p_UpdateClass() {}

// ---------------------------------------------------------------- burrows

void c_SpriteBehaviorBurrcreatures::p_UpdateClass() {
    if (!m_sprite) return;
    // Drawn anew at each update, which makes the phase advance unevenly.
    m_speed = bb_random_Rnd2(0.5f, 2.5f);
    if (!m_polySprite) return;
    std::vector<float>& draw = m_polySprite->m_drawPoints;
    const std::vector<float>& base = m_polySprite->m_points;
    const size_t n = std::min(draw.size(), base.size()) & ~size_t(1);
    for (size_t i = 0; i < n; i += 2) {
        const float dx = base[i] - draw[i], dy = base[i + 1] - draw[i + 1];
        draw[i] += dx * 0.1f;
        draw[i + 1] += dy * 0.1f;
        // A point is thrown up to 20 units per axis only when it is nearly home on both axes and
        // the phase is below 150 degrees; for the rest of the turn the shape settles.
        if (std::fabs(dx) < 0.1f && std::fabs(dy) < 0.1f && m_phase < 150.0f) {
            draw[i] += bb_random_Rnd2(-20.0f, 20.0f);
            draw[i + 1] += bb_random_Rnd2(-20.0f, 20.0f);
        }
    }
    m_polySprite->m_transform[0] += m_wave * 0.1f;
    m_polySprite->m_transform[1] += m_wave * 0.1f;
}

void c_SpriteBehaviorSmoothburr::p_UpdateClass() {
    if (!m_polySprite) return;
    std::vector<float>& draw = m_polySprite->m_drawPoints;
    const std::vector<float>& base = m_polySprite->m_points;
    const size_t n = std::min(draw.size(), base.size()) & ~size_t(1);
    // Shapes of fewer than five points are left as they are.
    if (n < 10) return;
    if (m_speed < 20.0f) m_speed = bb_random_Rnd2(40.0f, 45.0f);
    const float cx = m_polySprite->m_centerX, cy = m_polySprite->m_centerY;
    const float turn = m_phase / 360.0f;
    for (size_t i = 0; i < n; i += 2) {
        // The two halves of the outline run in step: of 16 floats, entries 2 and 10 both give
        // 0.125 and become active once a quarter of the turn has passed.
        const float h = std::fmod(static_cast<float>(i) / static_cast<float>(n), 0.5f);
        const bool active = turn >= 2.0f * h;
        const float dx = base[i] - draw[i], dy = base[i + 1] - draw[i + 1];
        if (active && draw[i] == base[i] && draw[i + 1] == base[i + 1]) {
            const float factor = static_cast<float>(bb_maths_Trunc(0.4f * bb_random_Rnd() + 0.1f + 0.9f));
            // Pushes the point outward from the centre: with factor 1, a base x of 30 and a centre
            // x of 10 give 50. The later updates bring it back by a tenth of the gap each.
            draw[i] -= (cx - base[i]) * factor;
            draw[i + 1] -= (cy - base[i + 1]) * factor;
        } else if (!active && (std::fabs(dx) <= 1.0f || std::fabs(dy) <= 1.0f)) {
            // Landing exactly on the base matters, because the push above tests for equality;
            // without it the point would not be pushed in the next turn.
            draw[i] = base[i];
            draw[i + 1] = base[i + 1];
        }
        if (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f) {
            draw[i] += dx * 0.1f;
            draw[i + 1] += dy * 0.1f;
        }
    }
}

// ---------------------------------------------------------------- light shafts and spin

void c_SpriteBehaviorLightdrift::p_Init() {
    if (!m_polySprite) return;
    m_speed = bb_random_Rnd2(0.6f, 0.9f);
    m_polySprite->m_transform[0] += std::floor(bb_random_Rnd2(-300.0f, 300.0f));
    std::vector<float>& draw = m_polySprite->m_drawPoints;
    const float x0 = draw.size() >= 2 ? draw[0] : 0.0f;
    const float x1 = draw.size() >= 4 ? draw[2] : 0.0f;
    // Vertices other than 0 and 3 slide sideways by the same amount. With x 0 and 100 for the
    // first two and a random factor of 0.5, c is -50 and the second moves to 150. Only the drawing
    // points change.
    const float c = (x0 - x1) * bb_random_Rnd2(0.4f, 0.9f);
    for (size_t v = 0; 2 * v + 1 < draw.size(); ++v) {
        if (v != 0 && v != 3) draw[2 * v] -= c;
    }
}

void c_SpriteBehaviorLightdrift::p_UpdateClass() {
    if (!m_sprite) return;
    // The node updates before it reads these two fields in p_Draw6, so they already hold for the
    // first draw.
    m_sprite->m_blend = 2;
    m_sprite->m_alwaysDraw = true;
    m_sprite->m_transform[0] += m_wave * 0.9f;
}

void c_SpriteBehaviorSpin::p_UpdateClass() {
    if (!m_sprite) return;
    if (m_name == "spinrandom") {
        // Picks the direction once by renaming itself, with a speed between 0.05 and 0.15 degrees
        // per update; turning begins at the next update. From then on p_RemoveBehavior finds it
        // only under the new name.
        m_name = std::floor(2.0f * bb_random_Rnd()) == 1.0f ? "spinleft" : "spinright";
        m_speed = (bb_random_Rnd() + 0.5f) / 10.0f;
    } else if (m_name == "spinleft") {
        m_sprite->m_transform[2] += m_speed;
    } else if (m_name == "spinright") {
        m_sprite->m_transform[2] -= m_speed;
    }
}
