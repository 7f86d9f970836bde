// The dish camera: once per update it decides where the canvas layer "main"
// looks and how far away it is. It follows a set of bodies (normally the
// player creature), is pulled towards camera attractors that levels place,
// pans with the keyboard, is grabbed with the mouse, leans towards the mouse,
// zooms with the keypad and the wheel, and zooms itself out and in to keep
// several followed bodies on screen.
//
// The one-update flags (m_noKeyPan, m_wheelZoom, m_mouseDrag, m_followOn) go
// back to their default where they are used, so another part of the game
// turns a behaviour off for one update by setting the flag just before the
// camera runs (the body editor turns mouse grabbing off while it drags a
// limb).
//
// Followed bodies are physics bodies that may die under the camera: every
// update drops the bodies that are no longer in the dish's world, and those of
// body parts that are no longer alive, before anything reads them.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_Branch;
class c_Creature;
class c_DishEngine;
class c_Timer;
class c_ZelCanvas;

// A point that draws the camera for a while once the tracked bodies come
// near it.
class c_CameraAttractor : public c_Object {
public:
    Ref<c_Vector2> m_position;
    Ref<c_Timer> m_timer;
    bool m_active = false;

    // A copy of the position; a one-shot timer of the duration.
    static Ref<c_CameraAttractor> m_new(const c_Vector2& position, int32_t durationMs);
    // While active: ticks the timer by the frame time; inactive when it runs out.
    void p_Update();
    // Active, with the timer's full duration ahead.
    void p_Activate();
};

class c_Camera : public c_Object {
public:
    // How far around the tracked things an attractor starts to pull.
    static constexpr float m_ATTRACTOR_REACH = 550.0f;
    // Auto zoom: the screen should hold the tracking box grown by this...
    static constexpr float m_ZOOM_INNER_MARGIN = 90.0f;
    // ...and zooms back in once it holds the box grown by this.
    static constexpr float m_ZOOM_OUTER_MARGIN = 170.0f;
    static constexpr float m_AUTO_ZOOM_STEP = 0.07f;
    static constexpr float m_MIN_ZOOM = 0.5f;
    // Extra distance while the dish is live.
    static constexpr float m_LIVE_ZOOM_OFFSET = 3.5f;
    // Fraction of the way the canvas eases per update at tween 1.
    static constexpr float m_EASE = 0.15f;
    // A grab whose offset would jump further than this at once is ignored.
    static constexpr float m_MAX_GRAB_JUMP = 10000.0f;

    std::vector<b2Body*> m_follow;
    Ref<c_Vector2> m_pan = c_Vector2::m_new();
    float m_maxZoom = 20.0f;
    std::vector<Ref<c_CameraAttractor>> m_attractors;
    // The canvas whose camera is driven; owned by the game mode, which
    // outlives its dish.
    WeakRef<c_ZelCanvas> m_canvas;
    float m_zoom = -1.0f;
    Ref<c_Vector2> m_anchor = c_Vector2::m_new();
    bool m_noKeyPan = false;
    bool m_mouseLean = true;
    Ref<c_Vector2> m_focus = c_Vector2::m_new();
    bool m_wheelZoom = true;
    float m_panSpeed = 250.0f;
    bool m_mouseDrag = true;
    // Where a grab of the view began, in layer "main" ((0, 0): no grab) and
    // on the screen: the grab follows the cursor's movement on the screen,
    // so the camera's own motion meanwhile (following, zooming, leaning)
    // grabs nothing.
    Ref<c_Vector2> m_dragStart = c_Vector2::m_new();
    Ref<c_Vector2> m_dragScreenStart = c_Vector2::m_new();
    Ref<c_Vector2> m_dragOffset = c_Vector2::m_new();
    std::vector<b2Body*> m_unfollow;
    Ref<c_Vector2> m_mouseOffset = c_Vector2::m_new();
    float m_zoomSpeed = 1.0f;
    bool m_followOn = true;
    Ref<c_Box> m_trackBox = c_Box::m_new3();
    Ref<c_Box> m_zoomOuterBox = c_Box::m_new3();
    Ref<c_Box> m_zoomInnerBox = c_Box::m_new3();
    Ref<c_Box> m_screenBox = c_Box::m_new3();
    bool m_jump = true;

    // The dish that owns the camera (it finds body parts and the world).
    c_DishEngine* m_dish = nullptr;

    static Ref<c_Camera> m_new(const Ref<c_ZelCanvas>& canvas, c_DishEngine* dish = nullptr);

    // Once per update, before the creatures move.
    void p_Update();
    // Follows only this body (none for null).
    void p_SetCameraFollow(b2Body* body);
    // The creature of the first followed body that is a body part, or null.
    c_Creature* p_CameraFollowingCreature() const;
    void p_ResetCamera();
    void p_AddAttractor(const Ref<c_CameraAttractor>& attractor);

    // The box around the points (empty for none).
    static void m_UpdateTrackingBox(c_Box& box, const std::vector<Ref<c_Vector2>>& points);
    // The visible part of layer "main".
    void p_UpdateScreenBox();
    // Writes position and zoom into the canvas.
    void p_ApplyToCanvas();

private:
    void p_UpdateKeyboardPan(float tween);
    void p_UpdateMouseGrab(c_ZelCanvas& canvas);
    void p_DropGoneBodies();
    void p_UpdateZoomInput(c_ZelCanvas& canvas, float tween);
    void p_UpdateFollowing();
    c_Branch* p_BranchOf(const b2Body* body) const;
};
