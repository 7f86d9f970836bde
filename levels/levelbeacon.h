// Capture beacons: a named, pulsing gold target a level places in its room
// ("add_beacon"). Scripts measure distances to it and let it catch a
// creature ("beacon_capture"): a jagged gold beam reaches out from the
// beacon; once its tip touches the creature, the creature swells, turns gold
// and shrinks away, and 1.7 seconds of simulated time later it dies. The
// beam then pulls back into the beacon and is dropped.
//
// A beam holds its creature weakly. A creature that dies some other way,
// loses its parts or leaves the dish ends the capture without the kill sound
// or a second death, and the beam retracts. A position that is not finite
// ends the beam at once. Everything runs at the dish's time modifier: a
// paused dish freezes the beams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_CameraAttractor;
class c_CircleSprite;
class c_Creature;
class c_DishEngine;
class c_DrawLayer;
class c_Sound;
class c_Timer;
class c_ZelLight;
class c_ZelSprite;

class c_BeaconBeam : public c_Object {
public:
    static inline const std::string m_CAPTURE_SOUND = "sfx/environmental/beacon_capture_1.ogg";
    static inline const std::string m_KILL_SOUND = "sfx/environmental/beacon_capture_2.ogg";
    static inline const std::string m_SOUND_GROUP = "gui";
    static constexpr float m_SOUND_VOLUME = 0.5f;
    static constexpr int32_t m_POINT_MS = 50;
    static constexpr int32_t m_CAPTURE_MS = 1700;
    // The tip catches a creature closer than this (octagonal distance).
    static constexpr float m_CATCH_DISTANCE = 10.0f;
    // A retracting tip is home closer than this to the beacon.
    static constexpr float m_HOME_DISTANCE = 2.0f;
    static constexpr float m_REACH_EASE = 0.3f;
    static constexpr float m_RETRACT_EASE = 0.25f;
    // About one jagged point every this many pixels, at most m_MAX_POINTS.
    static constexpr float m_POINT_SPACING = 22.0f;
    static constexpr int32_t m_MAX_POINTS = 1000;

    // Weak: the dish owns the creature. m_holding says whether the beam
    // still means to catch it.
    WeakRef<c_Creature> m_creature;
    bool m_holding = false;
    Ref<c_Sound> m_captureSound;
    Ref<c_Sound> m_killSound;
    Ref<c_Timer> m_pointTimer;
    Ref<c_Timer> m_captureTimer;
    Ref<c_ZelLight> m_light;
    // The moving end; unset before the first update and once retracted.
    bool m_hasTip = false;
    c_Vector2 m_tip;
    bool m_capturing = false;
    float m_width = 1.0f;
    float m_glow = 0.0f;
    // From the beacon toward the tip.
    std::vector<c_Vector2> m_points;

    // A beam at the creature, its capture sound played.
    static Ref<c_BeaconBeam> m_new(const Ref<c_Creature>& creature);
    // The creature while the beam holds it and it is still there to catch:
    // alive, with parts, in the dish; null otherwise.
    Ref<c_Creature> p_Held(const c_DishEngine* dish) const;
    // One update at the dish's time modifier; the beam is finished when
    // it has no tip afterwards.
    void p_Update15(const c_Vector2& beaconPosition, float timeModifier, const c_DishEngine* dish);
    bool p_Finished() const { return !m_hasTip; }
    void p_CatchCreatureAnimation();
    void p_UpdateBeamPoints(const c_Vector2& beaconPosition);
    void p_DrawBeam(const Ref<c_DrawLayer>& layer, const Ref<c_DrawLayer>& front);

private:
    // Lets go of the creature without killing it.
    void p_Release();
    void p_End();
};

class c_LevelBeacon : public c_Object {
public:
    static inline const std::string m_LIGHT_SCRIPT = "capturegold.mc";
    static inline const std::string m_SPRITE_LAYER = "main_back";
    static inline const std::string m_LIGHT_LAYER = "main_front";
    static constexpr int32_t m_ATTRACTOR_MS = 2500;
    static constexpr int32_t m_SPRITES = 8;

    std::string m_name;
    WeakRef<c_DishEngine> m_dish;
    c_Vector2 m_position;
    std::vector<Ref<c_ZelSprite>> m_sprites;
    Ref<c_CameraAttractor> m_attractor;
    Ref<c_ZelLight> m_light;
    std::vector<Ref<c_BeaconBeam>> m_beams;

    // The beacon at a copy of the position, with its look, its camera
    // attractor (added to the dish's camera) and its light.
    static Ref<c_LevelBeacon> m_new(const std::string& name, const c_Vector2& position, const Ref<c_DishEngine>& dish);
    // The first beacon of that name, ignoring case; null when none.
    static Ref<c_LevelBeacon> m_GetFromList(const std::string& name, const std::vector<Ref<c_LevelBeacon>>& list);
    // A beam at the creature unless one already holds it.
    void p_CatchCreature(const Ref<c_Creature>& creature);
    void p_Update();
    // The beams and the light; the level draws the sprites on their layers.
    void p_Draw3();
    void p_MakeSprite2();
};
