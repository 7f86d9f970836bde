/*
 * Plays sounds through named groups held in one static map, each with its own channel range. A
 * channel is taken while its group's m_channelSounds has an entry for it: p_StartOn writes the
 * entry and m_Update erases it once the channel's state is below 1. Without regular m_Update calls
 * a group fills up, and then refuses sounds or, with steal, reuses its first channel.
 */
#include "shell/soundgroup.h"

#include <algorithm>

#include "core/printlog.h"
#include "engine/audio.h"
#include "scene2d/asset.h"

Ref<c_SoundGroup> c_SoundGroup::m_new(const std::string& name, int32_t first, int32_t last) {
    Ref<c_SoundGroup> g = bb_New<c_SoundGroup>();
    g->m_name = name;
    g->m_firstChannel = std::clamp(first, 0, 32);
    // Both ends are inclusive: 4 and -1 give channel 4 alone, 10 and 5 give 10 alone, 30 and 40
    // give 30 to 32.
    g->m_lastChannel = last < 0 ? g->m_firstChannel : std::clamp(last, g->m_firstChannel, 32);
    return g;
}

void c_SoundGroup::m_AddGroup(const std::string& name, int32_t first, int32_t last) {
    m_groupList[name] = m_new(name, first, last);
}

void c_SoundGroup::p_StartOn(int32_t channel, const Ref<c_Sound>& sound, float volume, bool loop) {
    bb_audio_StopChannel(channel);
    // The group's volume is multiplied in only at the start: 0.5 in a group at 0.5 plays at 0.25.
    bb_audio_SetChannelVolume(channel, volume * m_volume);
    // The entry is made even without a sample, so the channel stays taken until m_Update finds it
    // idle.
    m_channelSounds[channel] = sound;
    if (sound->m_sample) bb_audio_PlaySound(sound, channel, loop ? 1 : 0);
}

int32_t c_SoundGroup::m_Play(const Ref<c_Sound>& sound, const std::string& group, float volume, bool loop, bool steal) {
    if (!sound) return -1;
    auto it = m_groupList.find(group);
    if (it == m_groupList.end()) {
        bb_printlog_PrintLog("ERROR: no sound group '" + group + "'");
        return -1;
    }
    c_SoundGroup& g = *it->second;
    for (int32_t c = g.m_firstChannel; c <= g.m_lastChannel; ++c) {
        if (g.m_channelSounds.count(c)) continue;
        g.p_StartOn(c, sound, volume, loop);
        return c;
    }
    if (!steal) return -1;
    g.p_StartOn(g.m_firstChannel, sound, volume, loop);
    return g.m_firstChannel;
}

int32_t c_SoundGroup::m_Play2(const std::string& path, const std::string& group, float volume, bool loop, bool steal) {
    return m_Play(c_Asset::m_sfx(path), group, volume, loop, steal);
}

void c_SoundGroup::m_SetVolume(float volume, const std::string& group) {
    auto it = m_groupList.find(group);
    if (it != m_groupList.end()) {
        it->second->m_volume = volume;
        return;
    }
    for (auto& [name, g] : m_groupList) g->m_volume = volume;
}

void c_SoundGroup::m_Stop(const std::string& group) {
    auto stopAll = [](const c_SoundGroup& g) {
        // The entries stay in m_channelSounds, so m_Play still sees these channels as taken until
        // m_Update runs.
        for (int32_t c = g.m_firstChannel; c <= g.m_lastChannel; ++c) bb_audio_StopChannel(c);
    };
    auto it = m_groupList.find(group);
    if (it != m_groupList.end()) {
        stopAll(*it->second);
        return;
    }
    for (auto& [name, g] : m_groupList) stopAll(*g);
}

std::vector<int32_t> c_SoundGroup::m_GetChannels(const std::string& group) {
    std::vector<int32_t> out;
    auto it = m_groupList.find(group);
    if (it == m_groupList.end()) return out;
    for (int32_t c = it->second->m_firstChannel; c <= it->second->m_lastChannel; ++c) out.push_back(c);
    return out;
}

void c_SoundGroup::m_Update() {
    for (auto& [name, g] : m_groupList) {
        for (auto it = g->m_channelSounds.begin(); it != g->m_channelSounds.end();) {
            int32_t c = it->first;
            if (bb_audio_ChannelState(c) < 1) {
                // The channel number was copied to c beforehand, because erase invalidates the old
                // iterator and returns the next.
                it = g->m_channelSounds.erase(it);
                bb_audio_StopChannel(c);
            } else {
                ++it;
            }
        }
    }
}
