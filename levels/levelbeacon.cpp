/*
 * Runs a capture beacon: a stack of pulsing circles in the room that shoots out beams, one for
 * each creature it is told to catch. A beam eases its tip towards the creature, holds it for a
 * timed capture while its sprites swell, turn gold and shrink, kills it, and then draws the tip
 * back to the beacon. p_Update15 moves a beam between these phases through m_holding, m_capturing
 * and m_hasTip, testing the creature again through p_Held because something else may remove it
 * first. Drawing reads the points, width and glow that the last update left.
 */
#include "levels/levelbeacon.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/noodleshape.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "shell/globals.h"
#include "shell/soundgroup.h"

namespace {

// Pi / 180. Multiplying turns degrees into radians, dividing turns radians into degrees; both are
// used below.
constexpr float kDegToRad = 0.017453292f;

// The look of a beacon, innermost first: radius, alpha (a negative value
// multiplies the gold's own alpha by its magnitude), ring width (0: a disc),
// ring segments, white.
struct BeaconCircle {
    float radius, alpha, ring;
    int32_t segments;
    bool white;
};
// The table is sized by m_SPRITES, the same bound p_MakeSprite2 loops to, so a row added or
// removed here needs that constant changed with it.
constexpr BeaconCircle kCircles[c_LevelBeacon::m_SPRITES] = {
    {10, -1.0f, 0, 20, false},    {20, 0.5f, 0, 20, false},     {5, 1.0f, 0, 20, true},
    {25, -1.0f, 0.5f, 20, false}, {100, -0.9f, 1.1f, 6, false}, {200, -0.7f, 3.0f, 6, false},
    {400, -0.5f, 6.0f, 6, false}, {410, -0.9f, 1.1f, 6, false}};
// Heartbeats of neighbouring circles are this many degrees apart.
constexpr float kBeatPhaseStep = 15.0f;
constexpr float kBeatSpeed = 3.0f;

// The gold's capture look: grow, turn gold, shrink away.
constexpr float kSwellTarget = 3.0f, kSwellSpeed = 0.15f;
constexpr float kGold[3] = {0.91f, 0.67f, 0.19f};
constexpr float kTintSpeed = 0.3f;
constexpr float kShrinkTarget = 0.01f, kShrinkSpeed = 0.25f;

// Guards the beam against NaN and infinite positions, which would otherwise spread into the tip
// and stay there through every later tween.
bool finite(const c_Vector2& v) { return std::isfinite(v.p_x()) && std::isfinite(v.p_y()); }

// Whole milliseconds of a step, never negative (a negative tick would count
// the frame time instead) and never past what a timer holds.
int32_t wholeMs(float ms) {
    // Written as a negated comparison so that NaN ends up here as well.
    if (!(ms > 0.0f)) return 0;
    // The fraction is dropped, so 16.7 gives 16. The cap of 1.0e9 keeps the conversion within
    // int32_t, whose largest value is about 2.1e9.
    return static_cast<int32_t>(std::fmin(ms, 1.0e9f));
}

void playSound(const Ref<c_Sound>& sound) {
    c_SoundGroup::m_Play(sound, c_BeaconBeam::m_SOUND_GROUP, c_BeaconBeam::m_SOUND_VOLUME, false, true);
}

// Draws the light at a place with an alpha (a negative one keeps its own),
// then gives it its own alpha back.
void drawLight(c_ZelLight& light, const Ref<c_DrawLayer>& layer, const c_Vector2& at, float scale, float alpha) {
    if (!layer) return;
    light.p_CheckInit();
    // One light object serves several draws in a frame, each with its own alpha, so a changed
    // value must not leak into the next draw.
    const float own = light.m_color->m_alpha;
    if (alpha >= 0.0f) light.m_color->m_alpha = alpha;
    light.p_Draw(layer, at, 0.0f, scale);
    light.m_color->m_alpha = own;
}

Ref<c_SpriteBehavior> behaviour(const std::string& name, std::initializer_list<std::pair<const char*, float>> params) {
    // Each call makes a new behaviour, so sprites do not share one. The result can be null, in
    // which case the parameters are skipped.
    Ref<c_SpriteBehavior> b = c_CustomSpriteBehavior::m_Create(name);
    if (b)
        for (const auto& [key, value] : params) b->p_SetParam(key, value);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- beam

Ref<c_BeaconBeam> c_BeaconBeam::m_new(const Ref<c_Creature>& creature) {
    auto beam = bb_New<c_BeaconBeam>();
    beam->m_captureSound = c_Asset::m_sfx(m_CAPTURE_SOUND);
    beam->m_killSound = c_Asset::m_sfx(m_KILL_SOUND);
    beam->m_pointTimer = c_Timer::m_Create2(m_POINT_MS, true);
    beam->m_captureTimer = c_Timer::m_Create2(m_CAPTURE_MS, false);
    playSound(beam->m_captureSound);
    beam->m_creature = creature;
    // Kept apart from m_creature, which is weak and can empty by itself. Holding with no creature
    // to be found is how p_Update15 notices that the creature was lost.
    beam->m_holding = creature != nullptr;
    beam->m_light = c_ZelLight::m_Create(c_LevelBeacon::m_LIGHT_SCRIPT);
    return beam;
}

// Gives the creature only while it can still be captured: not released, not dead, with at least
// one undestroyed part that has a body, and still listed in the dish.
Ref<c_Creature> c_BeaconBeam::p_Held(const c_DishEngine* dish) const {
    if (!m_holding) return nullptr;
    Ref<c_Creature> creature = m_creature.lock();
    if (!creature || creature->m_dead) return nullptr;
    const bool hasPart = std::any_of(creature->m_branches.begin(), creature->m_branches.end(),
                                     [](const Ref<c_Branch>& b) { return b && b->m_body && !b->m_destroyed; });
    if (!hasPart) return nullptr;
    // A null dish skips this test; the animation and the drawing call it that way.
    if (dish && std::find(dish->m_creatures.begin(), dish->m_creatures.end(), creature) == dish->m_creatures.end())
        return nullptr;
    return creature;
}

// Lets go of the creature but keeps the tip, the width and the points, so the beam stays visible
// and can be drawn back.
void c_BeaconBeam::p_Release() {
    m_creature.reset();
    m_holding = false;
    m_capturing = false;
    m_glow = 0.0f;
}

void c_BeaconBeam::p_End() {
    // Ending goes further than releasing: without a tip there is nothing left to retract or draw.
    p_Release();
    m_hasTip = false;
    m_points.clear();
}

void c_BeaconBeam::p_Update15(const c_Vector2& beaconPosition, float timeModifier, const c_DishEngine* dish) {
    // A negative, NaN or infinite modifier counts as 0, which makes both the tween step and the
    // milliseconds below 0, so time stands still for the beam.
    const float m = std::isfinite(timeModifier) && timeModifier > 0.0f ? timeModifier : 0.0f;
    const float t = c_TimeKeeper::m_Tween() * m;
    const int32_t d = wholeMs(c_TimeKeeper::m_FrameMs() * m);
    if (!finite(beaconPosition)) {
        p_End();
        return;
    }
    Ref<c_Creature> creature = p_Held(dish);
    // Gone some other way: no kill of our own, the beam goes home.
    if (m_holding && !creature) p_Release();
    if (creature) {
        const Ref<c_Vector2> at = creature->p_GetPosition();
        if (!finite(*at)) {
            p_End();
            return;
        }
        // On its first update the beam starts from the beacon itself.
        if (!m_hasTip) {
            m_tip = beaconPosition;
            m_hasTip = true;
        }
        m_tip.p_TweenTo(at->p_x(), at->p_y(), t * m_REACH_EASE, 1.0f);
        if (m_capturing) {
            m_width = bb_maths_TweenTo(m_width, 3.0f, 0.3f * t, 1.0f);
            // The glow follows half a sine wave over the capture: 0 at the start, 1 halfway, back
            // to 0 at the end. With a duration of 1000 and 250 remaining, progress is 0.75 and the
            // glow is sin(135°), about 0.71. A duration of 0 would divide by zero and gives no
            // glow.
            m_glow = m_captureTimer->m_duration != 0
                         ? std::sin((1.0f - static_cast<float>(m_captureTimer->m_remaining) /
                                                static_cast<float>(m_captureTimer->m_duration)) *
                                    180.0f * kDegToRad)
                         : 0.0f;
            if (m_captureTimer->p_Tick(d)) {
                playSound(m_killSound);
                // The local reference keeps the creature alive through this call. p_Release leaves
                // the tip in place, so the following updates take the retracting branch.
                creature->p_Die();
                p_Release();
            }
        } else {
            m_width = bb_maths_TweenTo(m_width, 1.5f, 0.4f * t, 1.0f);
            // Measured after the tip has moved, so a beam can take hold in the same update in
            // which it arrives.
            if (bb_maths_DistanceApproximate3(m_tip, *at) < m_CATCH_DISTANCE) {
                m_capturing = true;
                p_CatchCreatureAnimation();
                // The capture starts from its full length at the moment of contact, however long
                // the tip was on its way.
                m_captureTimer->m_remaining = m_captureTimer->m_duration;
                m_captureTimer->m_fired = false;
            }
        }
    } else {
        // Nothing is held and no tip is out, so there is nothing to draw back.
        if (!m_hasTip) {
            m_points.clear();
            return;
        }
        m_tip.p_TweenTo(beaconPosition.p_x(), beaconPosition.p_y(), t * m_RETRACT_EASE, 1.0f);
        m_width = bb_maths_TweenTo(m_width, 0.5f, 0.2f * t, 1.0f);
        // The easing only approaches the beacon, so being close enough counts as home and ends the
        // beam.
        if (bb_maths_DistanceApproximate3(m_tip, beaconPosition) < m_HOME_DISTANCE) {
            p_End();
            return;
        }
    }
    // The tip is tested again because the tween itself may have given a value that is not finite.
    if (!m_hasTip || !finite(m_tip)) {
        p_End();
        return;
    }
    // The jagged line is remade only when this timer fires, after the tip has moved. In between it
    // keeps its shape, and p_DrawBeam joins its last point to the current tip.
    if (m_pointTimer->p_Tick(d)) p_UpdateBeamPoints(beaconPosition);
}

void c_BeaconBeam::p_CatchCreatureAnimation() {
    Ref<c_Creature> creature = p_Held(nullptr);
    if (!creature) return;
    // Nothing in the beam undoes what is changed from here on; the creature is expected to die
    // when the capture ends.
    creature->m_hideBrain = true;
    for (const Ref<c_Branch>& part : creature->m_branches) {
        if (!part) continue;
        for (const Ref<c_ZelSprite>& sprite : part->m_bodySprites) {
            if (!sprite) continue;
            Ref<c_SpriteBehavior> swell = behaviour("scale", {{"target", kSwellTarget}, {"speed", kSwellSpeed}});
            Ref<c_SpriteBehavior> tint =
                behaviour("tint", {{"r", kGold[0]}, {"g", kGold[1]}, {"b", kGold[2]}, {"speed", kTintSpeed}});
            Ref<c_SpriteBehavior> shrink = behaviour("scale", {{"target", kShrinkTarget}, {"speed", kShrinkSpeed}});
            sprite->p_SetBehavior(swell);
            sprite->p_SetBehavior(tint);
            // Swelling and tinting are set together, while shrinking is queued behind the swell.
            // Setting both scale behaviours at once would have them pull the same sprite towards 3
            // and 0.01.
            if (swell && shrink) swell->m_followUps.push_back(shrink);
        }
        part->m_lights.clear();
    }
    for (const Ref<c_Muscle>& muscle : creature->m_muscles) {
        if (!muscle) continue;
        for (const Ref<c_MotorUnit>& unit : muscle->m_units) {
            if (!unit || !unit->m_sprite) continue;
            // Muscles get no animation: the unit's sprite and its direct children are simply made
            // transparent.
            unit->m_sprite->m_color->m_alpha = 0.0f;
            for (const Ref<c_ZelSprite>& child : unit->m_sprite->m_children)
                if (child) child->m_color->m_alpha = 0.0f;
        }
    }
}

void c_BeaconBeam::p_UpdateBeamPoints(const c_Vector2& beaconPosition) {
    m_points.clear();
    const float dx = beaconPosition.p_x() - m_tip.p_x(), dy = beaconPosition.p_y() - m_tip.p_y();
    // The angle points from the tip to the beacon, so 180 degrees are added below to walk the
    // other way. With the beacon at (100, 0) and the tip at (0, 0), the angle is 0 and the steps
    // go towards negative x.
    const float angle = std::atan2(dy, dx) / kDegToRad;
    c_Vector2 base(beaconPosition.p_x(), beaconPosition.p_y());
    m_points.push_back(base);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(length)) return;
    // One point per whole spacing: a beam 3.5 spacings long gets three besides the beacon's own.
    // The cap leaves room for that first point and is applied before the cast, so a huge length
    // cannot overflow the integer.
    const int32_t n = static_cast<int32_t>(std::fmin(length / m_POINT_SPACING, static_cast<float>(m_MAX_POINTS - 1)));
    const float back = (angle + 180.0f) * kDegToRad;
    for (int32_t i = 0; i < n; ++i) {
        // With bb_random_Rnd() between 0 and 1, a step is 0.8 to 1.2 spacings long.
        const float step = (bb_random_Rnd() * 0.4f - 0.2f) * m_POINT_SPACING + m_POINT_SPACING;
        const float jitter = bb_random_Rnd() * 8.0f;
        const float jitterAngle = std::floor(bb_random_Rnd() * 359.0f) * kDegToRad;
        // The base stays on the straight line and only the stored point is moved off it, by up to
        // 8, so the wobble does not add up along the beam.
        base = c_Vector2(base.p_x() + std::cos(back) * step, base.p_y() + std::sin(back) * step);
        m_points.emplace_back(base.p_x() + jitter * std::cos(jitterAngle), base.p_y() + jitter * std::sin(jitterAngle));
    }
}

void c_BeaconBeam::p_DrawBeam(const Ref<c_DrawLayer>& layer, const Ref<c_DrawLayer>& front) {
    if (!m_hasTip || !layer) return;
    const size_t n = m_points.size();
    if (n > 0) {
        if (bb_globals_GUI_GOLD) layer->p_ApplyColor(*bb_globals_GUI_GOLD);
        for (size_t i = 1; i < n; ++i) {
            // The beam thickens away from the beacon: with 10 points the first segment is 5 wide
            // and the ninth 13, leading up to the 14 of the last stretch to the tip.
            const float width = static_cast<float>(i) / static_cast<float>(n) * 10.0f + 4.0f;
            c_NoodleShape::m_DrawThickLine(*layer, m_points[i - 1].p_x(), m_points[i - 1].p_y(), m_points[i].p_x(),
                                           m_points[i].p_y(), width, true);
        }
        c_NoodleShape::m_DrawThickLine(*layer, m_points[n - 1].p_x(), m_points[n - 1].p_y(), m_tip.p_x(), m_tip.p_y(),
                                       14.0f, true);
        Ref<c_Creature> creature = p_Held(nullptr);
        // The strands start four points from the end. Without this test, n - 4 would wrap round
        // for a shorter beam, as size_t has no negative values; with n = 4 the start is the beacon
        // itself.
        if (creature && n > 3) {
            const c_Vector2& from = m_points[n - 4];
            for (const Ref<c_Branch>& part : creature->m_branches) {
                if (!part || !part->m_body) continue;
                const float s = part->m_bodySprites.empty() || !part->m_bodySprites.front()
                                    ? 1.0f
                                    : part->m_bodySprites.front()->p_scale();
                // A swollen sprite counts as 1, so a strand is at most 10 wide.
                const float e = std::fmin(s, 1.0f);
                const b2Vec2 body = part->m_body->GetPosition();
                c_Vector2 target(body.x, body.y);
                // As a part shrinks, its strand's end slides from the body to the tip. At a scale
                // of 0.25 the target is three quarters tip and one quarter body, and the strand is
                // 2.5 wide.
                if (s < 1.0f)
                    target = c_Vector2(m_tip.p_x() * (1.0f - e) + body.x * e, m_tip.p_y() * (1.0f - e) + body.y * e);
                layer->p_SetAlpha(m_glow * 0.5f);
                c_NoodleShape::m_DrawThickLine(*layer, from.p_x(), from.p_y(), target.p_x(), target.p_y(), e * 10.0f,
                                               true);
                if (m_light) drawLight(*m_light, front, target, 1.0f, m_glow * 0.5f);
            }
        }
    }
    if (!m_light) return;
    // A brighter end light for a thicker beam: one draw per whole step of
    // the width, the last one as bright as the step's fraction.
    const float scale = m_width + 0.25f;
    const int32_t steps = static_cast<int32_t>(std::ceil(std::fmax(m_width, 0.0f)));
    for (int32_t b = 0; b <= steps; ++b) {
        // For a width of 2.4 the loop runs from 0 to 3: three draws at full alpha and a last one
        // at 0.4. A width of 0 still gives one full draw.
        const float alpha = static_cast<float>(b) <= m_width ? 1.0f : m_width - static_cast<float>(b) + 1.0f;
        drawLight(*m_light, front, m_tip, scale, alpha);
    }
}

// ---------------------------------------------------------------- beacon

Ref<c_LevelBeacon> c_LevelBeacon::m_new(const std::string& name, const c_Vector2& position,
                                        const Ref<c_DishEngine>& dish) {
    auto beacon = bb_New<c_LevelBeacon>();
    beacon->m_dish = dish;
    beacon->m_name = name;
    beacon->m_position = c_Vector2(position.p_x(), position.p_y());
    // Needs m_position, which the circles are built around, so it comes after that is set.
    beacon->p_MakeSprite2();
    beacon->m_attractor = c_CameraAttractor::m_new(beacon->m_position, m_ATTRACTOR_MS);
    // The attractor is made in any case, but it takes effect on a camera only if the dish has one.
    if (dish && dish->m_camera) dish->m_camera->m_attractors.push_back(beacon->m_attractor);
    beacon->m_light = c_ZelLight::m_Create(m_LIGHT_SCRIPT);
    return beacon;
}

Ref<c_LevelBeacon> c_LevelBeacon::m_GetFromList(const std::string& name, const std::vector<Ref<c_LevelBeacon>>& list) {
    const std::string key = bb_text_ToLower(name);
    // Names match without regard to case, and the earliest beacon wins if two share a name.
    for (const Ref<c_LevelBeacon>& beacon : list)
        if (beacon && bb_text_ToLower(beacon->m_name) == key) return beacon;
    return nullptr;
}

void c_LevelBeacon::p_MakeSprite2() {
    m_sprites.clear();
    const Ref<c_ZelColor> gold = bb_globals_GUI_GOLD ? bb_globals_GUI_GOLD : c_ZelColor::m_new(1, 1, 1);
    for (int32_t i = 0; i < m_SPRITES; ++i) {
        const BeaconCircle& c = kCircles[i];
        auto sprite = c_CircleSprite::m_new();
        sprite->p_Init11(m_position, c.radius);
        if (c.white) {
            sprite->m_color->p_Set15(1.0f, 1.0f, 1.0f, c.alpha);
        } else {
            sprite->m_color->p_Set17(*gold);
            // With a gold alpha of 0.8, a table value of -0.9 gives 0.72, while a positive 0.5 is
            // taken as it is.
            sprite->m_color->m_alpha = c.alpha < 0.0f ? gold->m_alpha * -c.alpha : c.alpha;
        }
        if (c.ring > 0.0f) sprite->p_SetRing(c.ring, c.segments, 0.0f);
        if (Ref<c_SpriteBehavior> beat = c_CustomSpriteBehavior::m_Create("heartbeat")) {
            sprite->p_SetBehavior(beat);
            // The phase grows outwards, from 0 for the first circle to 105 degrees for the eighth,
            // so the beat runs through the stack as a wave.
            beat->m_phase = static_cast<float>(i) * kBeatPhaseStep;
            beat->m_speed = kBeatSpeed;
        }
        sprite->m_layerName = m_SPRITE_LAYER;
        m_sprites.push_back(sprite);
    }
}

void c_LevelBeacon::p_CatchCreature(const Ref<c_Creature>& creature) {
    if (!creature) return;
    // A creature already held by one of this beacon's beams gets no second one. A beam that has
    // let go and is on its way back does not count.
    for (const Ref<c_BeaconBeam>& beam : m_beams)
        if (beam->m_holding && beam->m_creature.lock() == creature) return;
    m_beams.push_back(c_BeaconBeam::m_new(creature));
}

void c_LevelBeacon::p_Update() {
    Ref<c_DishEngine> dish = m_dish.lock();
    // Once the dish is gone the modifier is 0, so the beams stand still.
    const float m = dish ? dish->p_TimeModifier() : 0.0f;
    // A beam may end another's creature (its kill), so every beam runs
    // before the finished ones are dropped.
    for (const Ref<c_BeaconBeam>& beam : std::vector<Ref<c_BeaconBeam>>(m_beams))
        beam->p_Update15(m_position, m, dish.get());
    m_beams.erase(std::remove_if(m_beams.begin(), m_beams.end(),
                                 [](const Ref<c_BeaconBeam>& beam) { return beam->p_Finished(); }),
                  m_beams.end());
}

void c_LevelBeacon::p_Draw3() {
    Ref<c_DishEngine> dish = m_dish.lock();
    Ref<c_ZelCanvas> canvas = dish ? dish->m_canvas : nullptr;
    if (!canvas) return;
    Ref<c_DrawLayer> back = canvas->p_GetLayer(m_SPRITE_LAYER);
    Ref<c_DrawLayer> front = canvas->p_GetLayer(m_LIGHT_LAYER);
    // Beams go on the layer of the circles and their lights on the light layer. The circles
    // themselves are not drawn here.
    for (const Ref<c_BeaconBeam>& beam : m_beams) beam->p_DrawBeam(back, front);
    if (m_light) drawLight(*m_light, front, m_position, 0.75f, -1.0f);
}
