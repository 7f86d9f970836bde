// Sound effects never address mixer channels directly: every effect is
// started in a named group, which owns a fixed range of channels, applies its
// volume and remembers what it started on each of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_Sound;

class c_SoundGroup : public c_Object {
public:
    std::string m_name;
    int32_t m_firstChannel = 0;
    int32_t m_lastChannel = 0;
    float m_volume = 1.0f;
    // The sound last started on each channel; a channel without an entry is free.
    std::map<int32_t, Ref<c_Sound>> m_channelSounds;

    static inline std::map<std::string, Ref<c_SoundGroup>> m_groupList;

    // first is clamped to 0..32; a negative last means the first channel only,
    // otherwise last is raised to at least first and clamped to 32.
    static Ref<c_SoundGroup> m_new(const std::string& name, int32_t first, int32_t last);
    static void m_AddGroup(const std::string& name, int32_t first, int32_t last);

    // Starts a sound on a free channel of the group (or, with steal, on its
    // first channel); the channel, or -1 for a null sound, a full group
    // without steal, or a group that does not exist.
    static int32_t m_Play(const Ref<c_Sound>& sound, const std::string& group, float volume, bool loop, bool steal);
    static int32_t m_Play2(const std::string& path, const std::string& group, float volume, bool loop, bool steal);
    // Volume of sounds started later in the named group; a name that is no
    // group (such as "") sets every group.
    static void m_SetVolume(float volume, const std::string& group);
    // Stops the named group's channels; a name that is no group stops all.
    static void m_Stop(const std::string& group);
    // The group's channels in ascending order; empty for an unknown name.
    static std::vector<int32_t> m_GetChannels(const std::string& group);
    // Once per update: frees the channels whose sound has ended.
    static void m_Update();

private:
    void p_StartOn(int32_t channel, const Ref<c_Sound>& sound, float volume, bool loop);
};
