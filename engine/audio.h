// The audio device: whole, in-memory samples played on 33 mixer channels
// through OpenAL (sound channels 0 to 31, music channel 32). Sound groups
// own ranges of the sound channels; the asset cache loads sounds; music is a
// sample like any other, decoded whole and looped on channel 32.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

// One loaded sample: an OpenAL buffer. Dropping the last reference hands the
// buffer to the discard list; it is deleted at the next flush, once no source
// plays it any more.
class HostSample : public c_Object {
public:
    ALuint buffer = 0;

    HostSample();
    ~HostSample() override;
    void Discard();

private:
    int32_t m_deviceSeq;  // the device the buffer belongs to
};

struct HostChannel {
    ALuint source = 0;       // made when first needed
    Ref<HostSample> sample;  // the sample last played (kept alive while it plays)
    int32_t flags = 0;       // flags of the last play; non-zero loops
    int32_t state = 0;       // 0 stopped, 1 playing, 2 paused
};

class HostAudio : public c_Object {
public:
    static constexpr int32_t kChannels = 33;
    static constexpr int32_t kMusicChannel = 32;

    static inline HostAudio* audio = nullptr;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    HostChannel channels[kChannels];

    HostAudio();
    ~HostAudio() override;

    virtual void Suspend();
    virtual void Resume();
    // Loads a sound file at a host path ("mardovan://data/..." or a file path);
    // null when the file is missing, of another kind, or malformed.
    virtual Ref<HostSample> LoadSample(const std::string& path);
    virtual bool LoadSample__UNSAFE__(HostSample* sample, const std::string& path);
    // 0, or -1 when the channel has no source and none could be freed.
    virtual int32_t PlaySample(const Ref<HostSample>& sample, int32_t channel, int32_t flags);
    virtual void StopChannel(int32_t channel);
    virtual void PauseChannel(int32_t channel);
    virtual void ResumeChannel(int32_t channel);
    virtual int32_t ChannelState(int32_t channel);
    virtual void SetVolume(int32_t channel, float volume);
    virtual void SetPan(int32_t channel, float pan);
    virtual void SetRate(int32_t channel, float rate);
    virtual int32_t PlayMusic(const std::string& path, int32_t flags);
    virtual void StopMusic();
    virtual void PauseMusic();
    virtual void ResumeMusic();
    virtual int32_t MusicState();
    virtual void SetMusicVolume(float volume);

    // Deletes the buffers of dropped samples that no source holds any more.
    void FlushDiscarded();

private:
    ALuint AL_Source(int32_t channel);
    bool SourceFinished(int32_t channel);
};

// A sound the game plays: a handle of one loaded sample.
class c_Sound : public c_Object {
public:
    Ref<HostSample> m_sample;

    static Ref<c_Sound> m_new(const Ref<HostSample>& sample);
};

// The device made by the host at start (StartGame); null before.
extern Ref<HostAudio> bb_audio_device;

Ref<c_Sound> bb_audio_LoadSound(const std::string& path);
int32_t bb_audio_PlaySound(const Ref<c_Sound>& sound, int32_t channel, int32_t flags);
void bb_audio_StopChannel(int32_t channel);
void bb_audio_PauseChannel(int32_t channel);
void bb_audio_ResumeChannel(int32_t channel);
int32_t bb_audio_ChannelState(int32_t channel);
void bb_audio_SetChannelVolume(int32_t channel, float volume);
void bb_audio_SetMusicVolume(float volume);
int32_t bb_audio_PlayMusic(const std::string& path, int32_t flags);
