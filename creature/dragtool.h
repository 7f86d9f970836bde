// The creature drag tool: while the dish runs, the player grabs a body part
// of a creature, or an item, with the mouse and pulls it through the water.
// The tool decides what is grabbed, pulls it every update with a force
// proportional to the distance from the cursor, shows an open hand while the
// cursor is near the player creature and a closed hand while it holds
// something, and draws the pull beam: a jittering chain of short thick lines
// from the mouse to the grabbed body, refreshed every 50 ms of scaled time.
// Dragging is allowed only while the level flag "can_drag" is on.
//
// The game screen owns one tool, names itself as the tool's screen (which
// answers the player creature), updates the tool once per update after the
// dish and draws it once per frame.
//
// A grabbed body may be destroyed while it is held (a part cut off, eaten or
// decomposed, an item that dies). The tool therefore never keeps the body
// itself: it holds the part or the item weakly and asks it for its body
// every time, and lets go as soon as the owner has died or left the dish, so
// nothing ever touches a freed body.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_Branch;
class c_Creature;
class c_DishEngine;
class c_DrawLayer;
class c_Image2;
class c_Item;
class c_Timer;
class c_ZelCanvas;

// What the tool needs of the game screen that owns it.
class c_DragToolScreen {
public:
    virtual ~c_DragToolScreen() = default;
    // The player's creature, or null.
    virtual c_Creature* p_PlayerCreature() = 0;
    // Makes the creature the player's (the camera follows it).
    virtual void p_SetPlayerCreature(c_Creature* creature) = 0;
};

class c_PullBeam : public c_Object {
public:
    static constexpr int32_t m_REFRESH_MS = 50;
    // Length of one link of the chain, and the jitter radius.
    static constexpr float m_LINK = 22.0f;
    static constexpr float m_JITTER = 8.0f;

    // The body the beam ends at; set and cleared by the drag tool, which
    // checks that the body still lives before every use.
    b2Body* m_target = nullptr;
    Ref<c_Timer> m_timer;
    // The chain from the mouse toward the target, in layer "main" coordinates.
    std::vector<c_Vector2> m_points;

    static Ref<c_PullBeam> m_new();
    c_PullBeam();
    // Sets the target; the points come one refresh period later.
    void p_Activate3(b2Body* body);
    void p_Deactivate2();
    // Without a target the points empty; otherwise the refresh timer runs
    // by speed × the frame time and rebuilds the points when it fires.
    void p_Update14(c_ZelCanvas* canvas, float speed);
    // New jittered points from the mouse toward the target.
    void p_UpdateBeamPoints2(c_ZelCanvas* canvas);
    // The same from a given mouse position in layer "main" coordinates.
    void p_BuildPoints(const c_Vector2& mouse);
    void p_DrawBeam(c_DrawLayer& layer);
};

class c_CreatureDragTool : public c_Object {
public:
    // A press this near a player part (octagonal distance) grabs it.
    static constexpr float m_REACH = 60.0f;
    // Pull per pixel of distance between cursor and body.
    static constexpr float m_PULL = 500.0f;
    // The hand images' hot spot.
    static constexpr float m_HAND_OFFSET = 12.0f;
    static constexpr const char* m_HAND_CLOSED = "gfx/controls/cursor_pullcreature_closed.png";
    static constexpr const char* m_HAND_OPEN = "gfx/controls/cursor_pullcreature_open.png";

    bool m_hovering = false;
    Ref<c_PullBeam> m_beam = c_PullBeam::m_new();
    Ref<c_Image2> m_closedHand;
    Ref<c_Image2> m_openHand;
    // The screen that owns the tool; null means there is no game window.
    c_DragToolScreen* m_screen = nullptr;
    // The cursor in layer "main" at the last update.
    c_Vector2 m_cursor;

    static Ref<c_CreatureDragTool> m_new();
    c_CreatureDragTool();

    // Once per update: grab, pull, release.
    void p_Update16(c_DishEngine* dish, c_ZelCanvas* canvas);
    // Once per frame: the hand on "hud", the beam on "main_back".
    void p_Draw5(c_ZelCanvas* canvas);

    // The grabbed body while its owner lives in the dish, else null (and
    // the grab is let go).
    b2Body* p_GrabbedBody();
    bool p_HasGrab() { return p_GrabbedBody() != nullptr; }
    void p_Grab(c_Branch* part);
    void p_Grab(c_Item* item);
    void p_Release();

    // 0.43066406 × min(|dx|, |dy|) + 0.98339844 × max(|dx|, |dy|).
    static float m_OctagonalDistance(float dx, float dy);

private:
    WeakRef<c_Branch> m_grabbedPart;
    WeakRef<c_Item> m_grabbedItem;
    // The dish of the grab: a grab counts only while its owner is still
    // one of that dish's parts or items.
    WeakRef<c_DishEngine> m_dish;
};
