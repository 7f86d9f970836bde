/*
 * Plays looping sounds by their distance from the camera, several of them sharing a mixer channel
 * when their sample is the same. Each update first drops dead sounds, then finds channels for
 * wanted sounds in range, then works out fade and proximity and sets each channel's volume, and
 * last releases the sounds that are done. The release reads the fade and proximity just computed,
 * so it has to stay after the volume pass.
 */
#include "creature/ambientsound.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "creature/camera.h"
#include "engine/audio.h"
#include "geom/maths.h"
#include "scene2d/timekeeper.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

namespace {

// The share of the gap to the target closed per update at a tween of 1: a fade from 0 to 1 goes
// 0.1, 0.19, 0.271. Such a curve only creeps up on its target, which is why kFadeSnap ends it.
constexpr float kFadeRate = 0.1f;
constexpr float kFadeSnap = 0.0001f;
// A sound no longer wanted gives up its channel once faded below this.
constexpr float kFadeRelease = 0.05f;

// The setting "volume_sound"; silent while no settings store exists.
float soundVolume() {
    if (!c_Options::m_main) return 0.0f;
    const float v = c_Options::m_CheckFloat("volume_sound");
    return std::isfinite(v) ? v : 0.0f;
}

// Two sounds without a c_Sound never match, while different c_Sound objects match when they hold
// the same non-null sample.
bool sameSample(const c_EnviroSound& a, const c_EnviroSound& b) {
    if (a.m_sound == b.m_sound) return a.m_sound != nullptr;
    return a.m_sound && b.m_sound && a.m_sound->m_sample && a.m_sound->m_sample == b.m_sound->m_sample;
}

}  // namespace

float c_EnviroSound::p_FindDistToCamera(const c_Camera* camera) const {
    if (!camera || !m_position) return 0.0f;
    return bb_maths_DistanceApproximate3(*camera->m_screenBox->m_pos, *m_position);
}

float c_EnviroSound::p_ProximityAt(float distance) const {
    // A range of 0 would divide by zero; such a sound is never near.
    if (!(m_range > 0.0f)) return 0.0f;
    // With the default range of 450 the fall starts at a distance of 297.
    return bb_maths_ThreePartInterpolate(distance / m_range, 0.0f, 0.66f, 1.0f, 1.0f, 1.0f, 0.0f);
}

Ref<c_EnviroSound> c_EnviroSoundController::p_AddNew(const Ref<c_Sound>& sound, const Ref<c_Vector2>& position,
                                                     float range) {
    auto s = c_EnviroSound::m_new();
    s->m_sound = sound;
    s->m_position = position ? position : c_Vector2::m_new();
    s->m_range = range;
    m_sounds.push_back(s);
    return s;
}

// Expects a sound that is on no channel, as p_Update ensures: it is not taken out of an earlier
// channel's list here.
void c_EnviroSoundController::p_AssignSoundToChannel(const Ref<c_EnviroSound>& sound, int32_t channel) {
    if (!sound || channel < 0) return;
    sound->m_channel = channel;
    sound->m_wanted = true;
    m_channels[channel].push_back(sound);
}

void c_EnviroSoundController::p_RelenquishSoundChannel(const Ref<c_EnviroSound>& sound) {
    if (!sound) return;
    auto it = m_channels.find(sound->m_channel);
    if (it != m_channels.end()) {
        std::vector<Ref<c_EnviroSound>>& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), sound), list.end());
        if (list.empty()) {
            bb_audio_StopChannel(it->first);
            m_channels.erase(it);
        }
    }
    sound->m_channel = -1;
}

void c_EnviroSoundController::p_Update() {
    // A dead sound leaves m_sounds here, but its channel's list still holds it until the release
    // at the end of this update.
    m_sounds.erase(
        std::remove_if(m_sounds.begin(), m_sounds.end(), [](const Ref<c_EnviroSound>& s) { return !s || s->m_dead; }),
        m_sounds.end());

    for (const Ref<c_EnviroSound>& s : m_sounds) {
        if (s->m_channel != -1 || !s->m_wanted) continue;
        if (s->p_FindDistToCamera(m_camera) > s->m_range) continue;
        int32_t channel = -1;
        for (const auto& [c, list] : m_channels) {
            for (const Ref<c_EnviroSound>& other : list)
                if (sameSample(*other, *s)) {
                    channel = c;
                    break;
                }
            if (channel != -1) break;
        }
        // A result of -1 leaves the sound without a channel, and the next update tries again.
        if (channel == -1) channel = c_SoundGroup::m_Play(s->m_sound, m_GROUP, 1.0f, true, false);
        if (channel != -1) p_AssignSoundToChannel(s, channel);
    }

    const float tw = c_TimeKeeper::m_Tween();
    const float master = soundVolume();
    for (const auto& [channel, list] : m_channels) {
        float loudest = 0.0f;
        for (const Ref<c_EnviroSound>& s : list) {
            s->m_proximity = s->p_ProximityAt(s->p_FindDistToCamera(m_camera));
            const float target = s->m_wanted ? 1.0f : 0.0f;
            s->m_fade += (target - s->m_fade) * kFadeRate * tw;
            if (std::fabs(target - s->m_fade) < kFadeSnap) s->m_fade = target;
            loudest = std::max(loudest, s->m_volume * s->m_proximity * s->m_fade);
        }
        bb_audio_SetChannelVolume(channel, loudest * master);
    }

    // Collected first and released afterwards, because a release erases from the very lists and
    // map walked here.
    m_removed.clear();
    for (const auto& [channel, list] : m_channels)
        for (const Ref<c_EnviroSound>& s : list)
            if ((!s->m_wanted && s->m_fade < kFadeRelease) || s->m_proximity <= 0.0f || s->m_dead)
                m_removed.push_back(s);
    for (const Ref<c_EnviroSound>& s : m_removed) p_RelenquishSoundChannel(s);
    m_removed.clear();
}

// m_wanted is left alone, so a later p_Update gives near sounds a channel again.
void c_EnviroSoundController::p_ClearAll() {
    m_removed.clear();
    for (const auto& [channel, list] : m_channels)
        for (const Ref<c_EnviroSound>& s : list) m_removed.push_back(s);
    for (const Ref<c_EnviroSound>& s : m_removed) p_RelenquishSoundChannel(s);
    m_removed.clear();
}
