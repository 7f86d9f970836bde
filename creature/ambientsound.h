// Ambient sounds: looping sounds fixed at points of the dish (the sections of
// water currents make them) that play only near the camera, share one mixer
// channel when several instances of the same sample are near, and fade in
// and out.
//
// The controller hands out the channels of the "environment" sound group.
// Distances are measured from the top-left corner of the camera's visible
// area (not its centre), with the octagonal approximation instead of a square
// root. The loudest sound on a channel sets the channel's volume, so the many
// sections of one current use one channel.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_Camera;
class c_Sound;

class c_EnviroSound : public c_Object {
public:
    Ref<c_Sound> m_sound;
    // Shared with the maker, so the sound follows that vector.
    Ref<c_Vector2> m_position;
    float m_range = 450.0f;
    int32_t m_channel = -1;  // -1: not playing
    bool m_dead = false;     // dropped at the next update
    bool m_wanted = true;    // should play when in range
    float m_proximity = 0.0f;
    float m_fade = 0.0f;
    float m_volume = 1.0f;

    static Ref<c_EnviroSound> m_new() { return bb_New<c_EnviroSound>(); }
    // Distance from the camera's visible corner; 0 without a camera.
    float p_FindDistToCamera(const c_Camera* camera) const;
    // 1 up to 0.66 of the range, falling to 0 at the range, to 4 decimals;
    // 0 for a range that is not positive.
    float p_ProximityAt(float distance) const;
};

class c_EnviroSoundController : public c_Object {
public:
    static constexpr const char* m_GROUP = "environment";

    std::vector<Ref<c_EnviroSound>> m_sounds;
    // The sounds on each mixer channel, in the order they joined it.
    std::map<int32_t, std::vector<Ref<c_EnviroSound>>> m_channels;
    std::vector<Ref<c_EnviroSound>> m_removed;
    // The camera of the dish that owns the controller (and outlives it).
    const c_Camera* m_camera = nullptr;

    static Ref<c_EnviroSoundController> m_new() { return bb_New<c_EnviroSoundController>(); }

    // A new sound at the shared position, appended to the sounds.
    Ref<c_EnviroSound> p_AddNew(const Ref<c_Sound>& sound, const Ref<c_Vector2>& position, float range = 450.0f);
    // The sound takes the channel and is wanted; it joins the end of that
    // channel's list.
    void p_AssignSoundToChannel(const Ref<c_EnviroSound>& sound, int32_t channel);
    // The sound leaves its channel; the last one to leave stops the channel.
    void p_RelenquishSoundChannel(const Ref<c_EnviroSound>& sound);
    // Once per update, last in the dish's update.
    void p_Update();
    // Every sound gives up its channel (the sounds stay).
    void p_ClearAll();
};
