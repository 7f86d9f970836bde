/*
 * Steers the view of a canvas: it gathers key, mouse, wheel and followed-body input into separate
 * offsets and a wanted zoom, then eases the canvas camera towards their sum. The update runs in a
 * fixed order: input first, then dropping followed bodies that are gone or dead, then tracking,
 * then applying to the canvas. Tracking pulls an anchor towards the box around the followed bodies
 * and nearby attractors, while the pan, grab, lean and focus offsets are added on top only when
 * applied. The visible area measured at the end of one update is what the automatic zoom of the
 * next one compares against.
 */
#include "creature/camera.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "engine/input.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

namespace {

bool keyDown(int32_t key) { return c_Key::m_Down(key, "") != 0; }

// The mouse grab clears its start point to the origin, so this test tells whether a grab is under
// way.
bool isOrigin(const c_Vector2& v) { return std::fabs(v.p_x()) < 1e-6f && std::fabs(v.p_y()) < 1e-6f; }

}  // namespace

// ---------------------------------------------------------------- attractor

Ref<c_CameraAttractor> c_CameraAttractor::m_new(const c_Vector2& position, int32_t durationMs) {
    auto a = bb_New<c_CameraAttractor>();
    a->m_position = c_Vector2::m_new4(position);
    a->m_timer = c_Timer::m_Create2(durationMs, false);
    return a;
}

void c_CameraAttractor::p_Update() {
    if (!m_active) return;
    if (m_timer->p_Tick(-1)) m_active = false;
}

// Calling this again while active restarts the full duration, so an attractor that stays in reach
// does not run out. A duration of zero or less marks the timer as fired from the start.
void c_CameraAttractor::p_Activate() {
    m_active = true;
    m_timer->m_remaining = m_timer->m_duration;
    m_timer->m_fired = m_timer->m_duration <= 0;
}

// ---------------------------------------------------------------- camera

Ref<c_Camera> c_Camera::m_new(const Ref<c_ZelCanvas>& canvas, c_DishEngine* dish) {
    auto c = bb_New<c_Camera>();
    c->m_canvas = canvas;
    c->m_dish = dish;
    return c;
}

// Replaces the whole follow list. With a null body the list ends up empty, tracking is skipped,
// and the anchor stays where it last was.
void c_Camera::p_SetCameraFollow(b2Body* body) {
    m_follow.clear();
    if (body) m_follow.push_back(body);
}

c_Branch* c_Camera::p_BranchOf(const b2Body* body) const {
    if (!m_dish || !body) return nullptr;
    return m_dish->p_BranchOfBody(body);
}

// The first followed body that has a branch decides the answer; bodies without one are passed
// over.
c_Creature* c_Camera::p_CameraFollowingCreature() const {
    for (b2Body* b : m_follow)
        if (c_Branch* branch = p_BranchOf(b)) return branch->m_creature;
    return nullptr;
}

// Clears only the accumulated pan; the anchor, the zoom and a grab in progress are kept.
void c_Camera::p_ResetCamera() { m_pan->p_Set11(0.0f, 0.0f); }

void c_Camera::p_AddAttractor(const Ref<c_CameraAttractor>& attractor) {
    if (attractor) m_attractors.push_back(attractor);
}

// Null points are skipped, and with no points left the box is zero in place and size. For example,
// (2, 5) and (-1, 7) give the position (-1, 5) and the size 3 by 2.
void c_Camera::m_UpdateTrackingBox(c_Box& box, const std::vector<Ref<c_Vector2>>& points) {
    // A true bounding box: the first point starts it, whatever its place (a
    // point at the origin is a point like any other).
    box.p_Set15(0.0f, 0.0f, 0.0f, 0.0f);
    bool started = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Ref<c_Vector2>& p : points) {
        if (!p) continue;
        if (!started) {
            x0 = x1 = p->p_x();
            y0 = y1 = p->p_y();
            started = true;
            continue;
        }
        x0 = std::min(x0, p->p_x());
        y0 = std::min(y0, p->p_y());
        x1 = std::max(x1, p->p_x());
        y1 = std::max(y1, p->p_y());
    }
    if (started) box.p_Set15(x0, y0, x1 - x0, y1 - y0);
}

void c_Camera::p_UpdateKeyboardPan(float tw) {
    const float step = m_panSpeed * tw;
    // Shift or Control suspends panning, so that combinations such as Shift+C do not also move the
    // view.
    if (!keyDown(kKeyShift) && !keyDown(kKeyControl) && !m_noKeyPan) {
        // The pan is added to the canvas camera as an offset that shifts the layer, so A raises x:
        // the scene slides right and the view goes left.
        if (keyDown('A')) m_pan->p_x2(m_pan->p_x() + step);
        if (keyDown('D')) m_pan->p_x2(m_pan->p_x() - step);
        if (keyDown('W')) m_pan->p_y2(m_pan->p_y() + step);
        if (keyDown('S')) m_pan->p_y2(m_pan->p_y() - step);
    }
    // The block lasts for one update; whoever wants it must set it again before the next.
    m_noKeyPan = false;
}

void c_Camera::p_UpdateMouseGrab(c_ZelCanvas& canvas) {
    c_InputButton& left = c_Cursor::m_left();
    if (m_mouseDrag) {
        const c_Vector2& cursor = c_Cursor::m_Position();
        // A press while the cursor is busy records no start, so holding the button afterwards does
        // not drag.
        if (left.m_hit && !c_Cursor::m_IsBusy()) {
            m_dragStart->p_Copy(*canvas.p_CursorPos2("main"));
            m_dragScreenStart->p_Copy(cursor);
        }
        const Ref<c_DrawLayer> main = canvas.p_GetLayer("main");
        if (main && left.m_down && !isOrigin(*m_dragStart)) {
            // The grab is the cursor's way on the screen since the press, as
            // the camera offset that moves the layer that far: the grabbed
            // point stays under the cursor. Measured between positions in
            // the layer it would also take in the camera's own motion since
            // the press (following, zooming, leaning), which the grab then
            // adds again: a still press would carry the view away.
            const Ref<c_Vector2> way = canvas.p_ScreenSizeToLayer(
                c_Vector2(cursor.p_x() - m_dragScreenStart->p_x(), cursor.p_y() - m_dragScreenStart->p_y()), main);
            const c_Vector2 v(way->p_x() * main->m_zoom / main->m_parallax->p_x(),
                              way->p_y() * main->m_zoom / main->m_parallax->p_y());
            // The offset is the whole way since the press, not a step, so it is replaced rather
            // than added. A change larger than the limit is ignored and the last accepted offset
            // stays.
            if (bb_maths_DistanceApproximate3(v, *m_dragOffset) <= m_MAX_GRAB_JUMP) m_dragOffset->p_Copy(v);
        }
    }
    // Ending the grab, by release or by dragging being switched off, moves its offset into the
    // pan. The sum of the two is unchanged, so the view does not jump.
    if (left.m_released || !m_mouseDrag) {
        m_pan->p_Add14(*m_dragOffset);
        m_dragOffset->p_Set11(0.0f, 0.0f);
        m_dragStart->p_Set11(0.0f, 0.0f);
        m_dragScreenStart->p_Set11(0.0f, 0.0f);
    }
    m_mouseDrag = true;
}

// Must run before p_UpdateFollowing, which reads the position of followed bodies directly.
void c_Camera::p_DropGoneBodies() {
    if (m_follow.empty()) return;
    // A followed body may have been destroyed with its part: only bodies
    // still in the dish's world are read.
    const b2World* world = m_dish && m_dish->m_physics ? m_dish->m_physics->m_world.get() : nullptr;
    // Compares addresses only and never reads through the followed pointer, which may dangle.
    // Without a world it finds nothing, so the whole list is dropped.
    auto inWorld = [world](const b2Body* body) {
        if (world)
            for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
                if (b == body) return true;
        return false;
    };
    m_unfollow.clear();
    for (b2Body* b : m_follow) {
        if (!inWorld(b)) {
            m_unfollow.push_back(b);
            continue;
        }
        // A body without a branch stays followed as long as it is in the world.
        if (c_Branch* branch = p_BranchOf(b); branch && !branch->p_IsAlive()) m_unfollow.push_back(b);
    }
    // Removal waits until the loop over the follow list is done, since erasing inside it would
    // invalidate its iterators.
    for (b2Body* b : m_unfollow) m_follow.erase(std::remove(m_follow.begin(), m_follow.end(), b), m_follow.end());
    m_unfollow.clear();
}

void c_Camera::p_UpdateZoomInput(c_ZelCanvas& canvas, float tw) {
    const float step = m_zoomSpeed * tw;
    if (keyDown(kKeyPadMinus)) m_zoom += m_zoomSpeed * 0.5f;
    if (keyDown(kKeyPadPlus)) m_zoom -= m_zoomSpeed * 0.5f;
    // -1 means no zoom has been chosen yet, so the canvas's current camera distance becomes the
    // starting value.
    if (m_zoom == -1.0f) m_zoom = canvas.m_cameraDist;
    if (m_wheelZoom) {
        const int32_t wheel = c_Cursor::m_GetScroll();
        // Only the wheel's direction counts, not how far it turned; a positive scroll shortens the
        // camera distance.
        const float sign = wheel > 0 ? 1.0f : (wheel < 0 ? -1.0f : 0.0f);
        m_zoom -= step * sign;
    }
    m_wheelZoom = true;
}

void c_Camera::p_UpdateFollowing() {
    std::vector<Ref<c_Vector2>> points;
    for (b2Body* b : m_follow) {
        c_Branch* branch = p_BranchOf(b);
        if (branch && branch->m_creature) {
            points.push_back(branch->m_creature->p_GetCenterOfMass());
        } else {
            const b2Vec2 p = b->GetPosition();
            points.push_back(c_Vector2::m_new2(p.x, p.y));
        }
    }
    m_UpdateTrackingBox(*m_trackBox, points);

    // Reach is measured from the box of the followed points alone, so one attractor cannot bring
    // another into range.
    const Ref<c_Box> reach = m_trackBox->p_Copy2();
    reach->p_Grow3(m_ATTRACTOR_REACH);
    bool added = false;
    for (const Ref<c_CameraAttractor>& a : m_attractors) {
        if (bb_maths_IsWithinBox2(*a->m_position, *reach->m_pos, *reach->m_size, 0.0f)) a->p_Activate();
        // An attractor that has left the reach still pulls the view until its timer ends.
        if (a->m_active) {
            points.push_back(a->m_position->p_Copy2());
            added = true;
        }
    }
    if (added) m_UpdateTrackingBox(*m_trackBox, points);

    const Ref<c_Vector2> centre = m_trackBox->p_center();
    // Covers a quarter of the remaining distance per update: from 0 towards 100 the anchor goes to
    // 25, then 43.75.
    m_anchor->p_x2(m_anchor->p_x() - (m_anchor->p_x() - centre->p_x()) * 0.25f);
    m_anchor->p_y2(m_anchor->p_y() - (m_anchor->p_y() - centre->p_y()) * 0.25f);

    // Zooms out when the box with the inner margin does not fit the screen, and in when even the
    // one with the outer margin fits. If only the inner one fits, the zoom rests, which keeps it
    // from swinging back and forth.
    if (m_follow.size() >= 2) {
        m_zoomOuterBox->p_Copy3(*m_trackBox);
        m_zoomOuterBox->p_Grow3(m_ZOOM_OUTER_MARGIN);
        m_zoomInnerBox->p_Copy3(*m_trackBox);
        m_zoomInnerBox->p_Grow3(m_ZOOM_INNER_MARGIN);
        if (!m_screenBox->p_Contains7(*m_zoomInnerBox)) {
            m_zoom += m_AUTO_ZOOM_STEP;
        } else if (m_screenBox->p_Contains7(*m_zoomOuterBox)) {
            m_zoom -= m_AUTO_ZOOM_STEP;
        }
    }
}

void c_Camera::p_Update() {
    Ref<c_ZelCanvas> canvas = m_canvas.lock();
    const float tw = c_TimeKeeper::m_Tween();
    for (const Ref<c_CameraAttractor>& a : m_attractors) a->p_Update();
    p_UpdateKeyboardPan(tw);
    if (canvas) p_UpdateMouseGrab(*canvas);
    p_DropGoneBodies();
    m_mouseOffset->p_Set11(0.0f, 0.0f);
    if (m_mouseLean && canvas) {
        const c_Vector2& cursor = c_Cursor::m_Position();
        // Zero with the cursor at the centre. On a canvas 800 wide, a cursor at x 700 gives -300,
        // which shifts the scene left and leans the view towards the cursor.
        m_mouseOffset->p_Set11(canvas->m_size->p_x() * 0.5f - cursor.p_x(),
                               canvas->m_size->p_y() * 0.5f - cursor.p_y());
    }
    if (canvas) p_UpdateZoomInput(*canvas, tw);
    if (!m_follow.empty() && m_followOn) p_UpdateFollowing();
    m_followOn = true;
    if (keyDown(kKeyShift) && keyDown('C'))
        bb_printlog_PrintLog("CAMERA     zoom " + bb_text_FromFloat(m_zoom) + "    anchor " +
                             m_anchor->p_ToString2(false) + "    player " + m_pan->p_ToString2(false) + "    grab " +
                             m_dragOffset->p_ToString2(false) + "    mouse " + m_mouseOffset->p_ToString2(false) +
                             "    focus " + m_focus->p_ToString2(false));
    p_ApplyToCanvas();
}

void c_Camera::p_UpdateScreenBox() {
    Ref<c_ZelCanvas> canvas = m_canvas.lock();
    if (!canvas || !canvas->p_GetLayer("main")) return;
    // The layer matrices follow the camera only once recomputed.
    canvas->p_ResetCanvas();
    const Ref<c_DrawLayer> main = canvas->p_GetLayer("main");
    const Ref<c_Vector2> size = canvas->p_ScreenSizeToLayer(*canvas->m_size, main);
    const Ref<c_Vector2> pos = canvas->p_ScreenToLayer(c_Vector2(0.0f, 0.0f), main);
    m_screenBox->p_Set25(*pos, *size);
}

void c_Camera::p_ApplyToCanvas() {
    Ref<c_ZelCanvas> canvas = m_canvas.lock();
    if (!canvas || !canvas->p_GetLayer("main")) return;
    // Kept because p_CenterOn2 moves the canvas camera straight to the anchor; the easing below
    // has to start from the old place.
    const c_Vector2 previous(canvas->m_camera->p_x(), canvas->m_camera->p_y());
    canvas->p_CenterOn2(*m_anchor, "main");
    canvas->m_camera->p_Add14(*m_pan).p_Add14(*m_dragOffset).p_Add14(*m_mouseOffset).p_Add14(*m_focus);
    // The focus offset counts for one update and must be set again to last.
    m_focus->p_Set11(0.0f, 0.0f);
    const float e = c_TimeKeeper::m_Tween() * m_EASE;
    // A jump skips the easing of the position once; the camera distance still eases.
    if (m_jump) {
        m_jump = false;
    } else {
        const c_Vector2 target(canvas->m_camera->p_x(), canvas->m_camera->p_y());
        canvas->m_camera->p_Copy(previous);
        canvas->m_camera->p_TweenTo(target.p_x(), target.p_y(), e, 1.0f);
    }
    m_zoom = std::min(std::max(m_zoom, m_MIN_ZOOM), m_maxZoom);
    // The live offset is added after the clamp and not stored in the zoom, so it does not build up
    // and the distance may pass the zoom limits by that much.
    const float zoomTarget = m_zoom + ((m_dish && m_dish->m_live) ? m_LIVE_ZOOM_OFFSET : 0.0f);
    canvas->m_cameraDist += (zoomTarget - canvas->m_cameraDist) * e;
    // Comes last so that the box reflects the camera position and distance just set.
    p_UpdateScreenBox();
}
