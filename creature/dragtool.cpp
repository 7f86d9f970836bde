/*
 * Turns the mouse into a grab, a pulling force and a drawn beam. p_Update16 samples the cursor,
 * drops a grab that no longer holds, picks a new body on a press, then either releases or pulls,
 * and last advances the beam. p_Draw5 runs afterwards and shows what that update left behind. The
 * held body is reached through p_GrabbedBody, which checks the weak references against the dish
 * again at each call, while the beam keeps a raw pointer that is valid only as long as that check
 * still agrees with it.
 */
#include "creature/dragtool.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

constexpr float kD2R = 3.14159265358979323846f / 180.0f;

// Takes the colour as 0xRRGGBB and ignores the bits above: 0xFF8000 gives 1.0, about 0.502 and
// 0.0.
void setPacked(c_DrawLayer& layer, int32_t rgb) {
    layer.p_SetColor(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f);
}

}  // namespace

// ---------------------------------------------------------------- beam

Ref<c_PullBeam> c_PullBeam::m_new() { return bb_New<c_PullBeam>(); }

c_PullBeam::c_PullBeam() { m_timer = c_Timer::m_Create2(m_REFRESH_MS, true); }

// With a 50 ms period the remaining time is 50 × 0.01 = 0.5, truncated to 0, so the timer is
// marked as fired at once. A longer period, say 300 ms, would leave 3 ms instead.
void c_PullBeam::p_Activate3(b2Body* body) {
    m_target = body;
    m_timer->m_remaining = bb_maths_Trunc(float(m_timer->m_duration) * 0.01f);
    if (m_timer->m_remaining <= 0) m_timer->m_fired = true;
}

// The points stay until the next p_Update14 empties them; p_DrawBeam tests the target first, so
// they aren't drawn meanwhile.
void c_PullBeam::p_Deactivate2() { m_target = nullptr; }

void c_PullBeam::p_Update14(c_ZelCanvas* canvas, float speed) {
    if (!m_target) {
        m_points.clear();
        return;
    }
    const float delta = c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_delta : 0.0f;
    // Fractions are dropped at each call: speed 0.5 with a delta of 17 gives 8, not 8.5. A
    // negative product counts as 0, so the timer never runs backwards.
    const int32_t ms = std::max(0, bb_maths_Trunc(speed * delta));
    if (m_timer->p_Tick(ms)) p_UpdateBeamPoints2(canvas);
}

void c_PullBeam::p_UpdateBeamPoints2(c_ZelCanvas* canvas) {
    if (!canvas || !canvas->p_GetLayer("main")) return;
    p_BuildPoints(*canvas->p_CursorPos2("main"));
}

// The first point is the mouse itself, followed by one point for each whole link that fits the
// distance. At 100 pixels, 100 / 22 truncates to 4, so the chain has five points; below 22 pixels
// it has only the mouse.
void c_PullBeam::p_BuildPoints(const c_Vector2& mouse) {
    m_points.clear();
    if (!m_target) return;
    const b2Vec2 t = m_target->GetPosition();
    const float dx = mouse.p_x() - t.x, dy = mouse.p_y() - t.y;
    const float theta = std::atan2(dy, dx);
    m_points.emplace_back(mouse.p_x(), mouse.p_y());
    const float length = std::sqrt(dx * dx + dy * dy);
    // A NaN or infinite distance can't be turned into a link count, so the chain stops at the
    // mouse point.
    if (!std::isfinite(length)) return;
    const int32_t n = bb_maths_Trunc(length / m_LINK);
    if (n < 1) return;
    // theta points from the target to the mouse; half a turn more makes the chain run from the
    // mouse to the target.
    const float back = theta + 180.0f * kD2R;
    float bx = mouse.p_x(), by = mouse.p_y();
    for (int32_t i = 0; i < n; ++i) {
        const float r1 = bb_random_Rnd(), r2 = bb_random_Rnd(), r3 = bb_random_Rnd();
        // For r1 between 0 and 1 a link is 17.6 to 26.4 pixels long. bx and by stay on the
        // straight line and the jitter is added only to the stored point, so sideways offsets
        // don't build up along the chain.
        const float step = m_LINK * (0.8f + 0.4f * r1);
        bx += step * std::cos(back);
        by += step * std::sin(back);
        const float radius = m_JITTER * r2;
        const float angle = float(bb_maths_Trunc(359.0f * r3)) * kD2R;
        m_points.emplace_back(bx + radius * std::cos(angle), by + radius * std::sin(angle));
    }
}

void c_PullBeam::p_DrawBeam(c_DrawLayer& layer) {
    if (m_points.empty() || !m_target) return;
    setPacked(layer, bb_globals_GUI_TRANS_BLUE);
    const bool pride = c_Options::m_main && c_Options::m_Check("trans_pride");
    const size_t count = m_points.size();
    for (size_t i = 1; i < count; ++i) {
        if (pride) {
            const size_t k = i - 1;
            // The links repeat blue, pink, white, pink: k = 0 is blue, 1 pink, 2 white, 3 pink and
            // 4 blue again.
            if (k % 2 == 1) {
                setPacked(layer, bb_globals_GUI_TRANS_PINK);
            } else if (k % 4 == 0) {
                setPacked(layer, bb_globals_GUI_TRANS_BLUE);
            } else {
                setPacked(layer, bb_globals_GUI_TRANS_WHITE);
            }
        }
        const c_Vector2& a = m_points[i - 1];
        const c_Vector2& b = m_points[i];
        // The beam thickens toward the body: with five points the links are 2.8, 3.6, 4.4 and 5.2
        // wide, and the closing line below is 6.
        c_NoodleShape::m_DrawThickLine(layer, a.p_x(), a.p_y(), b.p_x(), b.p_y(), float(i) / float(count) * 4.0f + 2.0f,
                                       false);
    }
    const c_Vector2& last = m_points.back();
    // The closing line uses the body's position at drawing time, so the beam stays attached while
    // the body moves between two rebuilds.
    const b2Vec2 t = m_target->GetPosition();
    c_NoodleShape::m_DrawThickLine(layer, last.p_x(), last.p_y(), t.x, t.y, 6.0f, false);
}

// ---------------------------------------------------------------- tool

Ref<c_CreatureDragTool> c_CreatureDragTool::m_new() { return bb_New<c_CreatureDragTool>(); }

// The hands load with the first drawing, which has a GL context.
c_CreatureDragTool::c_CreatureDragTool() = default;

float c_CreatureDragTool::m_OctagonalDistance(float dx, float dy) {
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    return 0.43066406f * std::min(ax, ay) + 0.98339844f * std::max(ax, ay);
}

// More than a getter: when the owner fails a check, the call itself lets go and switches the beam
// off. Callers must therefore expect the grab to change here.
b2Body* c_CreatureDragTool::p_GrabbedBody() {
    Ref<c_DishEngine> dish = m_dish.lock();
    if (Ref<c_Branch> part = m_grabbedPart.lock()) {
        // Still one of the dish's parts, with its body.
        if (dish && !part->m_destroyed && part->m_body && dish->p_BranchOfBody(part->m_body) == part.get())
            return part->m_body;
    } else if (Ref<c_Item> item = m_grabbedItem.lock()) {
        if (dish && !item->m_dead && item->m_body && item->m_dish == dish.get() &&
            std::find(dish->m_items.begin(), dish->m_items.end(), item) != dish->m_items.end())
            return item->m_body;
    }
    // Once the owner has been freed both weak references are expired, and the beam's target is the
    // only remaining sign that something was held.
    if (!m_grabbedPart.expired() || !m_grabbedItem.expired() || m_beam->m_target) p_Release();
    m_grabbedPart.reset();
    m_grabbedItem.reset();
    return nullptr;
}

// Clearing the item first keeps at most one kind of owner set, which p_GrabbedBody relies on since
// it looks at the part before the item. The part must already be owned by a Ref for
// shared_from_this to work. The beam isn't started here; p_Update16 does that.
void c_CreatureDragTool::p_Grab(c_Branch* part) {
    if (!part) return;
    m_grabbedItem.reset();
    m_grabbedPart = std::static_pointer_cast<c_Branch>(part->shared_from_this());
}

void c_CreatureDragTool::p_Grab(c_Item* item) {
    if (!item) return;
    m_grabbedPart.reset();
    m_grabbedItem = std::static_pointer_cast<c_Item>(item->shared_from_this());
}

void c_CreatureDragTool::p_Release() {
    m_grabbedPart.reset();
    m_grabbedItem.reset();
    m_beam->p_Deactivate2();
}

void c_CreatureDragTool::p_Update16(c_DishEngine* dish, c_ZelCanvas* canvas) {
    if (!dish) return;
    m_hovering = false;
    if (canvas && canvas->p_GetLayer("main")) m_cursor = *canvas->p_CursorPos2("main");
    // A grab from another dish is no grab here.
    if (m_dish.lock().get() != dish) p_Release();
    m_dish = std::static_pointer_cast<c_DishEngine>(dish->shared_from_this());
    // Lets go of an owner that died since the last update.
    p_GrabbedBody();
    if (!dish->m_live || !m_screen) {
        m_beam->p_Deactivate2();
        return;
    }
    const bool canDrag = bb_levelflags_IsEnabled(c_LevelFlag::m_CAN_DRAG);
    c_InputButton& left = c_Cursor::m_left();
    if (canDrag && !c_Cursor::m_IsBusy()) {
        c_Branch* candidate = nullptr;
        if (c_Creature* player = m_screen->p_PlayerCreature()) {
            // Starting at the reach and comparing with a strict less-than picks the nearest part
            // inside it; on a tie the earlier part stays.
            float best = m_REACH;
            for (const Ref<c_Branch>& b : player->m_branches) {
                if (!b || b->m_destroyed || !b->m_body) continue;
                const b2Vec2 p = b->m_body->GetPosition();
                const float d = m_OctagonalDistance(m_cursor.p_x() - p.x, m_cursor.p_y() - p.y);
                if (d < best) {
                    best = d;
                    candidate = b.get();
                    m_hovering = true;
                }
            }
        }
        // Each hit replaces the one before, so a part under the cursor wins over an item, and the
        // last part hit wins over earlier ones. The nearby candidate is used only if nothing is
        // held after both searches.
        if (left.p_WentDown()) {
            const b2Vec2 point(m_cursor.p_x(), m_cursor.p_y());
            for (const Ref<c_Item>& item : dish->m_items)
                if (item && !item->m_dead && item->m_body && item->p_PositionIsWithin2(m_cursor)) p_Grab(item.get());
            // Read once before the loop, so a change of player creature can't alter the answer for
            // later hits.
            const bool following = dish->m_camera && !dish->m_camera->m_follow.empty();
            // Loops over a copy, which keeps the iteration valid and the creatures alive even if
            // p_SetPlayerCreature leads to a change in the dish's list.
            const std::vector<Ref<c_Creature>> creatures = dish->m_creatures;
            for (const Ref<c_Creature>& c : creatures)
                for (const Ref<c_Branch>& b : c->m_branches) {
                    if (!b || b->m_destroyed || !b->m_body || !b->m_body->GetFixtureList()) continue;
                    if (!b->p_PositionIsWithin(point, false)) continue;
                    p_Grab(b.get());
                    if (following) m_screen->p_SetPlayerCreature(c.get());
                }
            if (!p_GrabbedBody() && m_hovering && candidate) p_Grab(candidate);
            if (b2Body* body = p_GrabbedBody()) m_beam->p_Activate3(body);
        }
    }
    // A tap's release follows its own grab in the same update: a click on a
    // part, never a pull. A button let go and pressed again keeps the new grab.
    if (left.m_released || left.p_Tapped()) {
        p_Release();
    } else if (b2Body* body = p_GrabbedBody(); body && canDrag) {
        const b2Vec2 at = body->GetWorldCenter();
        const b2Vec2 cursor(m_cursor.p_x(), m_cursor.p_y());
        // Grows linearly and has no upper limit: a cursor 10 pixels to the right gives a force of
        // 5000 to the right. The distance is measured from the body's origin, but the point of
        // application is its centre of mass.
        const b2Vec2 force = m_PULL * (cursor - body->GetPosition());
        if (dish->m_physics) {
            dish->m_physics->p_ApplyForce(body, force, &at);
            dish->m_physics->m_debugForces.push_back(c_DebugForce::m_new(cursor, body->GetPosition(), true));
        }
        if (dish->m_camera) dish->m_camera->m_mouseDrag = false;
    }
    // Also runs after a release, when the missing target makes it empty the points.
    m_beam->p_Update14(canvas, dish->p_TimeModifier());
}

void c_CreatureDragTool::p_Draw5(c_ZelCanvas* canvas) {
    if (!canvas) return;
    // The beam never draws to a body that went since the update.
    if (m_beam->m_target && p_GrabbedBody() != m_beam->m_target) m_beam->p_Deactivate2();
    if (const Ref<c_DrawLayer> hud = canvas->p_GetLayer("hud")) {
        hud->p_SetColor(1.0f, 1.0f, 1.0f);
        hud->p_SetAlpha(1.0f);
        if (!m_closedHand) m_closedHand = c_Asset::m_gfx(m_HAND_CLOSED);
        if (!m_openHand) m_openHand = c_Asset::m_gfx(m_HAND_OPEN);
        // Holding takes precedence over hovering; with neither, no hand is drawn.
        const Ref<c_Image2> hand = p_GrabbedBody() ? m_closedHand : (m_hovering ? m_openHand : nullptr);
        if (hand) {
            const c_Vector2& mouse = c_Cursor::m_Position();
            hud->p_DrawImage4(hand, mouse.p_x() - m_HAND_OFFSET, mouse.p_y() - m_HAND_OFFSET);
        }
    }
    if (const Ref<c_DrawLayer> back = canvas->p_GetLayer("main_back")) m_beam->p_DrawBeam(*back);
}
