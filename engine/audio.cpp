/*
 * Plays decoded samples through OpenAL, giving each mixer channel its own source when it is first
 * needed. Loading turns a file into a HostSample with one buffer; playing binds that buffer to the
 * channel's source and keeps a reference to the sample. Dropped samples cannot delete their
 * buffers directly, since a source may still hold them, so they queue the names for
 * FlushDiscarded, which runs before each load and play. A device sequence number ties every sample
 * to the device it was made under. The bb_audio functions forward to the current device and do
 * nothing audible without one.
 */
#include "engine/audio.h"

#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/app.h"
#include "engine/audio_decode.h"
#include "engine/data.h"

Ref<HostAudio> bb_audio_device;

namespace {

// Buffers of dropped samples, deleted by the next flush. Never destroyed:
// samples held by other modules' statics may be dropped during the exit.
std::vector<ALuint>& discarded() {
    static auto* list = new std::vector<ALuint>;
    return *list;
}
// Counts devices made so far; a sample remembers the one its buffer belongs to,
// so a sample that outlives its device never hands a stale name to the next.
int32_t g_deviceSeq = 0;

// The host makes the device when the game starts and pauses it around a
// suspension (which never happens on the desktop).
[[maybe_unused]] const bool g_hooked = [] {
    // Runs during static initialisation. The hooks struct has constant defaults, so it is already
    // initialised and no later initialiser wipes these entries. The new device is both stored
    // globally and returned, so the game delegate shares ownership.
    bb_app_deviceHooks.createAudio = [] {
        bb_audio_device = bb_New<HostAudio>();
        return bb_audio_device;
    };
    bb_app_deviceHooks.suspendAudio = [](HostAudio& a) { a.Suspend(); };
    bb_app_deviceHooks.resumeAudio = [](HostAudio& a) { a.Resume(); };
    return true;
}();

// Guards the channel array: 0 to 32 pass, while -1 or 33 is logged and refused. Private helpers
// index without checking, so public methods must call this first.
bool validChannel(int32_t channel) {
    if (channel >= 0 && channel < HostAudio::kChannels) return true;
    bb_printlog_PrintLog("ERROR: no mixer channel " + bb_text_FromInt(channel));
    return false;
}

}  // namespace

// ---------------------------------------------------------------- HostSample

HostSample::HostSample() : m_deviceSeq(g_deviceSeq) {}

HostSample::~HostSample() { Discard(); }

void HostSample::Discard() {
    // A buffer is queued just while the device it came from is still current; otherwise its number
    // could name an unrelated buffer of a newer device. Zeroing it afterwards makes a second
    // Discard harmless.
    if (buffer != 0 && HostAudio::audio && m_deviceSeq == g_deviceSeq) discarded().push_back(buffer);
    buffer = 0;
}

// ----------------------------------------------------------------- HostAudio

HostAudio::HostAudio() {
    audio = this;
    // Raised before any sample can be made on this device, so they all carry its number. Names
    // left over from an earlier device are cleared with it.
    ++g_deviceSeq;
    discarded().clear();
    // The system's default device is tried first, then two named ones. If all fail, the object
    // still exists with a null context, and the later calls check for that.
    device = alcOpenDevice(nullptr);
    if (!device) device = alcOpenDevice("Generic Hardware");
    if (!device) device = alcOpenDevice("Generic Software");
    if (!device) {
        bb_printlog_PrintLog("OpenAl error: alcOpenDevice failed");
    } else {
        context = alcCreateContext(device, nullptr);
        if (!context) {
            bb_printlog_PrintLog("OpenAl error: alcCreateContext failed");
        } else if (!alcMakeContextCurrent(context)) {
            bb_printlog_PrintLog("OpenAl error: alcMakeContextCurrent failed");
        }
    }
    if (context) {
        // No attenuation: the pan position is a direction only.
        alDistanceModel(AL_NONE);
        // Claims the music source before sound channels can use up the supply; AL_Source does not
        // take it away later.
        AL_Source(kMusicChannel);
    }
}

HostAudio::~HostAudio() {
    // From here on dropped samples hand nothing back: their buffers go with
    // the context.
    if (audio == this) audio = nullptr;
    // Samples that outlive this device no longer match the sequence number, so their destructors
    // queue nothing.
    ++g_deviceSeq;
    if (context) {
        for (HostChannel& ch : channels) {
            if (ch.source != 0) {
                // OpenAL refuses to delete a buffer that is attached to a source, so sources are
                // stopped, detached and deleted before the queued buffers.
                alSourceStop(ch.source);
                alSourcei(ch.source, AL_BUFFER, 0);
                alDeleteSources(1, &ch.source);
            }
            ch.sample.reset();
        }
        for (ALuint b : discarded()) alDeleteBuffers(1, &b);
        // The context must not be current when destroyed, and the device can be closed only once
        // its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    discarded().clear();
    if (device) alcCloseDevice(device);
}

ALuint HostAudio::AL_Source(int32_t channel) {
    HostChannel& ch = channels[channel];
    if (ch.source != 0 || !context) return ch.source;
    // Clears any older error, so the check below speaks for alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() == AL_NO_ERROR && source != 0) {
        ch.source = source;
        return source;
    }
    // Out of sources: take the one of a stopped sound channel (never music's).
    for (int32_t c = 0; c < kMusicChannel; ++c) {
        // ChannelState also settles sounds that have played out, so they count as stopped; paused
        // channels are passed over. If channel 5 needs a source, 0 is playing and 1 is stopped, 5
        // takes the source of 1, and 1 asks for a new one when next used. Gain, pitch and position
        // belong to the source and move with it.
        if (c == channel || channels[c].source == 0 || ChannelState(c) != 0) continue;
        ch.source = channels[c].source;
        channels[c].source = 0;
        return ch.source;
    }
    return 0;
}

bool HostAudio::SourceFinished(int32_t channel) {
    ALuint source = channels[channel].source;
    if (source == 0 || !context) return true;
    // Starts as stopped, so a query that fails to write a value reads as finished. A source that
    // was never played counts as finished too.
    ALint st = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &st);
    return st == AL_STOPPED || st == AL_INITIAL;
}

void HostAudio::Suspend() {
    if (!context) return;
    for (HostChannel& ch : channels) {
        // The state stays 1 while the device is suspended. That is how Resume tells these channels
        // from those paused by PauseChannel, which hold 2 and must remain silent.
        if (ch.state != 1 || ch.source == 0) continue;
        ALint st = 0;
        alGetSourcei(ch.source, AL_SOURCE_STATE, &st);
        if (st == AL_PLAYING) alSourcePause(ch.source);
    }
}

void HostAudio::Resume() {
    if (!context) return;
    for (HostChannel& ch : channels) {
        if (ch.state != 1 || ch.source == 0) continue;
        ALint st = 0;
        alGetSourcei(ch.source, AL_SOURCE_STATE, &st);
        // Restarts just paused sources: alSourcePlay on one that had already ended would play the
        // sound again from its beginning.
        if (st == AL_PAUSED) alSourcePlay(ch.source);
    }
}

Ref<HostSample> HostAudio::LoadSample(const std::string& path) {
    FlushDiscarded();
    Ref<HostSample> sample = bb_New<HostSample>();
    // Null means the file could not be decoded. A sample whose buffer could not be made is still
    // returned and plays silence.
    if (!LoadSample__UNSAFE__(sample.get(), path)) return nullptr;
    return sample;
}

bool HostAudio::LoadSample__UNSAFE__(HostSample* sample, const std::string& path) {
    HostAudioData d;
    if (!bb_audio_LoadAudioData(path, d)) return false;
    ALenum format = 0;
    // Here d.format is the number of bytes per sample value, so 1 selects the 8-bit layouts and 2
    // the 16-bit ones. Other combinations keep format 0 and are logged.
    if (d.format == 1 && d.channels == 1) format = AL_FORMAT_MONO8;
    else if (d.format == 1 && d.channels == 2) format = AL_FORMAT_STEREO8;
    else if (d.format == 2 && d.channels == 1) format = AL_FORMAT_MONO16;
    else if (d.format == 2 && d.channels == 2) format = AL_FORMAT_STEREO16;
    else
        bb_printlog_PrintLog("sound '" + path + "' has " + bb_text_FromInt(d.channels) + " channels of " +
                             bb_text_FromInt(d.format * 8) + " bits; it will play silence");
    // From here on the load counts as successful even without sound output, so callers get a
    // usable sample with buffer 0.
    if (!context) return true;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return true;
    // An unplayable layout leaves the buffer empty, so the sample plays silence.
    if (format != 0) alBufferData(buffer, format, d.data.data(), ALsizei(d.data.size()), ALsizei(d.hertz));
    alGetError();
    sample->buffer = buffer;
    return true;
}

int32_t HostAudio::PlaySample(const Ref<HostSample>& sample, int32_t channel, int32_t flags) {
    if (!validChannel(channel)) return -1;
    FlushDiscarded();
    ALuint source = AL_Source(channel);
    if (source == 0) return -1;
    // OpenAL rejects a buffer change on a playing or paused source, so the source is stopped
    // first. A null sample binds buffer 0, which plays nothing.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(sample ? sample->buffer : 0));
    alSourcei(source, AL_LOOPING, flags != 0 ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    HostChannel& ch = channels[channel];
    // Replaces the reference to the previous sample after the source has let go of its buffer. If
    // this was the last reference, the buffer is queued and can be deleted at the next flush.
    ch.sample = sample;
    ch.flags = flags;
    ch.state = 1;
    return 0;
}

void HostAudio::StopChannel(int32_t channel) {
    if (!validChannel(channel)) return;
    HostChannel& ch = channels[channel];
    if (ch.state == 0) return;
    // The source and sample stay with the channel for later use, but state 0 lets AL_Source give
    // the source to another channel.
    if (ch.source != 0 && context) alSourceStop(ch.source);
    ch.state = 0;
}

void HostAudio::PauseChannel(int32_t channel) {
    if (!validChannel(channel)) return;
    HostChannel& ch = channels[channel];
    if (ch.state != 1) return;
    // A sound that has already ended becomes stopped instead of paused; resuming it would
    // otherwise start it over.
    if (SourceFinished(channel)) {
        ch.state = 0;
        return;
    }
    alSourcePause(ch.source);
    ch.state = 2;
}

void HostAudio::ResumeChannel(int32_t channel) {
    if (!validChannel(channel)) return;
    HostChannel& ch = channels[channel];
    if (ch.state != 2) return;
    // Playing a paused source continues from where it was halted.
    if (ch.source != 0 && context) alSourcePlay(ch.source);
    ch.state = 1;
}

int32_t HostAudio::ChannelState(int32_t channel) {
    if (!validChannel(channel)) return 0;
    HostChannel& ch = channels[channel];
    // The end of a sound is noticed when somebody asks, not when it happens, so code should call
    // this instead of reading the state field. A looping source does not finish by itself and
    // stays at 1.
    if (ch.state == 1 && SourceFinished(channel)) ch.state = 0;
    return ch.state;
}

void HostAudio::SetVolume(int32_t channel, float volume) {
    if (!validChannel(channel)) return;
    // Makes a source if the channel has none, so volume, pan and rate can be set before the first
    // play. PlaySample does not reset them.
    ALuint source = AL_Source(channel);
    if (source != 0) alSourcef(source, AL_GAIN, volume);
}

void HostAudio::SetPan(int32_t channel, float pan) {
    if (!validChannel(channel)) return;
    ALuint source = AL_Source(channel);
    // Pan is an angle in radians on a unit circle around the listener. 0 gives (0, 0, -1),
    // straight ahead, and half of pi gives about (1, 0, 0), fully right.
    if (source != 0) alSource3f(source, AL_POSITION, std::sin(pan), 0.0f, -std::cos(pan));
}

void HostAudio::SetRate(int32_t channel, float rate) {
    if (!validChannel(channel)) return;
    ALuint source = AL_Source(channel);
    if (source != 0) alSourcef(source, AL_PITCH, rate);
}

int32_t HostAudio::PlayMusic(const std::string& path, int32_t flags) {
    // The old music ends even when the new file fails to load, in which case the result is -1 and
    // the channel is silent.
    StopMusic();
    Ref<HostSample> sample = LoadSample(path);
    if (!sample) return -1;
    PlaySample(sample, kMusicChannel, flags);
    return 0;
}

void HostAudio::StopMusic() { StopChannel(kMusicChannel); }

void HostAudio::PauseMusic() { PauseChannel(kMusicChannel); }

void HostAudio::ResumeMusic() { ResumeChannel(kMusicChannel); }

int32_t HostAudio::MusicState() { return ChannelState(kMusicChannel); }

void HostAudio::SetMusicVolume(float volume) { SetVolume(kMusicChannel, volume); }

void HostAudio::FlushDiscarded() {
    std::vector<ALuint>& list = discarded();
    if (list.empty() || !context) return;
    for (int32_t c = 0; c < kChannels; ++c) {
        HostChannel& ch = channels[c];
        // Unbinds sounds that have played out on channels not yet marked stopped, because an
        // attached buffer cannot be deleted. Sounds still playing or paused keep theirs.
        if (ch.state != 0 && ch.source != 0 && SourceFinished(c)) alSourcei(ch.source, AL_BUFFER, 0);
    }
    std::vector<ALuint> kept;
    for (ALuint b : list) {
        // Cleared for each buffer, so one failure is not blamed on the next. With 7 and 8 queued
        // and 7 still attached, 8 is deleted and 7 remains for another try.
        alGetError();
        alDeleteBuffers(1, &b);
        // Still attached to a source: try again at the next flush.
        if (alGetError() != AL_NO_ERROR) kept.push_back(b);
    }
    list.swap(kept);
}

// ------------------------------------------------------------------- c_Sound

Ref<c_Sound> c_Sound::m_new(const Ref<HostSample>& sample) {
    Ref<c_Sound> s = bb_New<c_Sound>();
    s->m_sample = sample;
    return s;
}

// ------------------------------------------------------------------ bb_audio

Ref<c_Sound> bb_audio_LoadSound(const std::string& path) {
    if (!bb_audio_device) return nullptr;
    Ref<HostSample> sample = bb_audio_device->LoadSample(bb_data_FixDataPath(path));
    if (!sample) return nullptr;
    return c_Sound::m_new(sample);
}

int32_t bb_audio_PlaySound(const Ref<c_Sound>& sound, int32_t channel, int32_t flags) {
    // Having nothing to play gives 0, the same as success; -1 comes from the device when the
    // channel is invalid or has no source.
    if (!sound || !sound->m_sample || !bb_audio_device) return 0;
    return bb_audio_device->PlaySample(sound->m_sample, channel, flags);
}

void bb_audio_StopChannel(int32_t channel) {
    if (bb_audio_device) bb_audio_device->StopChannel(channel);
}

void bb_audio_PauseChannel(int32_t channel) {
    if (bb_audio_device) bb_audio_device->PauseChannel(channel);
}

void bb_audio_ResumeChannel(int32_t channel) {
    if (bb_audio_device) bb_audio_device->ResumeChannel(channel);
}

int32_t bb_audio_ChannelState(int32_t channel) { return bb_audio_device ? bb_audio_device->ChannelState(channel) : 0; }

void bb_audio_SetChannelVolume(int32_t channel, float volume) {
    if (bb_audio_device) bb_audio_device->SetVolume(channel, volume);
}

void bb_audio_SetMusicVolume(float volume) {
    if (bb_audio_device) bb_audio_device->SetMusicVolume(volume);
}

int32_t bb_audio_PlayMusic(const std::string& path, int32_t flags) {
    // Unlike bb_audio_PlaySound, a missing device is reported here as -1, the same result as a
    // failed load.
    if (!bb_audio_device) return -1;
    return bb_audio_device->PlayMusic(bb_data_FixDataPath(path), flags);
}
