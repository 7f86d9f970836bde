// The audio device on OpenAL Soft's null backend: everything plays, nothing
// is heard, so these run on machines without a sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio.h"
#include "wav_builder.h"

namespace {

// Runs the audio device through play, pause, stop, suspend, volume and load calls, and compares
// the state the engine keeps for a channel with what OpenAL reports for the source under it. Each
// fixture test gets a fresh directory with two tones and a new device in the global
// bb_audio_device, which TearDown empties again. The state numbers used throughout are 0 for
// stopped, 1 for playing and 2 for paused. PlaySample takes the sample, the channel and a flag,
// where 1 loops and 0 plays once. The last test stands outside the fixture because it needs the
// global to be empty.
class AudioDevice : public testing::Test {
protected:
    std::filesystem::path dir;
    std::string toneLong, toneShort;

    void SetUp() override {
        // Has to come before the device is made, since OpenAL Soft reads its driver list when it
        // starts. The final 1 replaces a value already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        dir = freshTempDir("audiodevice");
        toneLong = (dir / "long.wav").string();
        toneShort = (dir / "short.wav").string();
        // One second of sound: 400 bytes last 50 ms, so 8000 last 1000 ms.
        writeBytes(toneLong, makeWav({.dataBytes = 8000}));
        writeBytes(toneShort, makeWav({.dataBytes = 400}));  // 50 ms
        bb_audio_device = bb_New<HostAudio>();
        // A fatal failure here makes gtest skip the test body, so no test goes on with a device
        // that has no context.
        ASSERT_NE(bb_audio_device->context, nullptr);
    }
    void TearDown() override {
        bb_audio_device.reset();
        std::filesystem::remove_all(dir);
    }
    HostAudio& audio() { return *bb_audio_device; }
};

// Waits until the mixer has played a short sample to its end.
bool waitForStop(HostAudio& a, int32_t channel) {
    // The mixer runs in real time on its own thread, so this polls. 500 tries of 10 ms give up
    // after about 5 s, a hundred times the short tone, and a stuck channel returns false where an
    // open loop would hang.
    for (int i = 0; i < 500; ++i) {
        if (a.ChannelState(channel) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST_F(AudioDevice, ChannelStatesFollowPlayPauseResumeStop) {
    Ref<HostSample> s = audio().LoadSample(toneLong);
    ASSERT_TRUE(s);
    EXPECT_NE(s->buffer, 0u);
    const int32_t ch = 3;
    EXPECT_EQ(audio().ChannelState(ch), 0);
    audio().ResumeChannel(ch);  // nothing paused: stays stopped
    EXPECT_EQ(audio().ChannelState(ch), 0);
    // Looped, so the one-second tone cannot run out and read as stopped halfway through the
    // checks.
    EXPECT_EQ(audio().PlaySample(s, ch, 1), 0);
    EXPECT_EQ(audio().ChannelState(ch), 1);
    audio().ResumeChannel(ch);  // not paused: no change
    EXPECT_EQ(audio().ChannelState(ch), 1);
    audio().PauseChannel(ch);
    EXPECT_EQ(audio().ChannelState(ch), 2);
    // Asks OpenAL directly, because a state number alone would not show that the source really
    // paused.
    ALint st = 0;
    alGetSourcei(audio().channels[ch].source, AL_SOURCE_STATE, &st);
    EXPECT_EQ(st, AL_PAUSED);
    audio().ResumeChannel(ch);
    EXPECT_EQ(audio().ChannelState(ch), 1);
    audio().PauseChannel(ch);
    audio().StopChannel(ch);  // a paused channel stops too
    EXPECT_EQ(audio().ChannelState(ch), 0);
    // Pausing a stopped channel must not turn it into a paused one, or a later resume would have
    // something to restart.
    audio().PauseChannel(ch);
    EXPECT_EQ(audio().ChannelState(ch), 0);
}

TEST_F(AudioDevice, SuspendPausesPlayingChannelsAndResumeRestartsThem) {
    Ref<HostSample> s = audio().LoadSample(toneLong);
    ASSERT_EQ(audio().PlaySample(s, 0, 1), 0);
    ASSERT_EQ(audio().PlaySample(s, 1, 1), 0);
    audio().PauseChannel(1);  // paused by the game: Resume leaves it paused
    audio().Suspend();
    // Reads the source itself, since during a suspend it differs on purpose from the channel's own
    // state.
    auto alState = [&](int32_t ch) {
        ALint st = 0;
        alGetSourcei(audio().channels[ch].source, AL_SOURCE_STATE, &st);
        return st;
    };
    EXPECT_EQ(alState(0), AL_PAUSED);
    // The channel still counts as playing while its source is paused. Channel 1 holds 2 instead,
    // and after Resume only channel 0 may sound again.
    EXPECT_EQ(audio().channels[0].state, 1);
    audio().Resume();
    EXPECT_EQ(alState(0), AL_PLAYING);
    EXPECT_EQ(alState(1), AL_PAUSED);
    EXPECT_EQ(audio().ChannelState(1), 2);
}

TEST_F(AudioDevice, FinishedSampleReadsStoppedAndPausingLeavesItStopped) {
    Ref<HostSample> s = audio().LoadSample(toneShort);
    ASSERT_TRUE(s);
    ASSERT_EQ(audio().PlaySample(s, 0, 0), 0);
    ASSERT_TRUE(waitForStop(audio(), 0));
    audio().PauseChannel(0);
    EXPECT_EQ(audio().ChannelState(0), 0);
    // Checks the stored field as well as the answer of ChannelState: a pause after the natural end
    // must not leave a 2 behind.
    EXPECT_EQ(audio().channels[0].state, 0);
}

TEST_F(AudioDevice, LoopingSampleKeepsPlayingPastItsLength) {
    Ref<HostSample> s = audio().LoadSample(toneShort);
    // The wait that follows is what proves the loop, as a sample played once would also read 1
    // right after its start.
    ASSERT_EQ(audio().PlaySample(s, 1, 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // four times its length
    EXPECT_EQ(audio().ChannelState(1), 1);
}

TEST_F(AudioDevice, PlayingOnABusyChannelRestartsItWithTheNewSample) {
    Ref<HostSample> a = audio().LoadSample(toneLong);
    Ref<HostSample> b = audio().LoadSample(toneShort);
    ASSERT_EQ(audio().PlaySample(a, 4, 1), 0);
    ASSERT_EQ(audio().PlaySample(b, 4, 0), 0);
    EXPECT_EQ(audio().channels[4].sample, b);
    // The first sample looped and the second does not, so the old loop flag must not survive the
    // restart.
    EXPECT_EQ(audio().channels[4].flags, 0);
    ALint buffer = 0;
    alGetSourcei(audio().channels[4].source, AL_BUFFER, &buffer);
    // The source must have been given the new buffer too; the channel's record alone could be
    // right while the old tone kept playing.
    EXPECT_EQ(ALuint(buffer), b->buffer);
}

TEST_F(AudioDevice, ChannelOutsideTheMixerIsRefusedWithALoggedLine) {
    Ref<HostSample> s = audio().LoadSample(toneLong);
    testing::internal::CaptureStdout();
    EXPECT_EQ(audio().PlaySample(s, 33, 0), -1);
    EXPECT_EQ(audio().PlaySample(s, -1, 0), -1);
    audio().StopChannel(99);
    audio().PauseChannel(-5);
    audio().SetVolume(1000, 0.5f);
    // A channel that does not exist reads as stopped, so callers get a normal state number and no
    // error value.
    EXPECT_EQ(audio().ChannelState(40), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no mixer channel 33"), std::string::npos) << out;
    EXPECT_NE(out.find("no mixer channel -1"), std::string::npos) << out;
}

TEST_F(AudioDevice, DroppedSampleBufferIsDeletedOnceNoSourceHoldsIt) {
    Ref<HostSample> a = audio().LoadSample(toneLong);
    // Keeps the OpenAL name, because the sample that owns it is dropped below and the name is then
    // the only way to ask about the buffer.
    const ALuint bufferA = a->buffer;
    ASSERT_EQ(audio().PlaySample(a, 2, 1), 0);
    a.reset();  // the channel still holds it
    Ref<HostSample> b = audio().LoadSample(toneShort);
    // OpenAL refuses to delete a buffer that a source still uses, so this load, made while channel
    // 2 plays it, must leave it in place.
    EXPECT_TRUE(alIsBuffer(bufferA));
    ASSERT_EQ(audio().PlaySample(b, 2, 1), 0);  // the channel lets go of a
    // Loading flushes first (a missing file makes no buffer that could
    // reuse the deleted name).
    EXPECT_FALSE(audio().LoadSample((dir / "missing.wav").string()));
    EXPECT_FALSE(alIsBuffer(bufferA));
    EXPECT_TRUE(alIsBuffer(b->buffer));
}

TEST_F(AudioDevice, MissingOrUnknownFilesGiveNoSound) {
    // The bytes are a proper WAV, so only the file's ending can be the reason it is refused.
    writeBytes(dir / "notes.txt", makeWav({}));
    writeBytes(dir / "deep.wav", makeWav({.bits = 24, .dataBytes = 600}));
    EXPECT_FALSE(bb_audio_LoadSound((dir / "missing.wav").string()));
    EXPECT_FALSE(bb_audio_LoadSound((dir / "notes.txt").string()));
    // Loads, but the mixer has no 24-bit format: a sample of silence, and a
    // logged line that says so.
    testing::internal::CaptureStdout();
    Ref<c_Sound> deep = bb_audio_LoadSound((dir / "deep.wav").string());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("deep.wav' has 1 channels of 24 bits; it will play silence"), std::string::npos) << out;
    ASSERT_TRUE(deep);
    ASSERT_TRUE(deep->m_sample);
    // Starts at -1 so that a query that fails and writes nothing is not taken for the expected
    // empty buffer.
    ALint size = -1;
    alGetBufferi(deep->m_sample->buffer, AL_SIZE, &size);
    EXPECT_EQ(size, 0);
    // A null sound is quietly accepted: the result is 0, not the -1 of a failed play.
    EXPECT_EQ(bb_audio_PlaySound(nullptr, 0, 0), 0);
}

TEST_F(AudioDevice, MusicLoopsOnItsOwnChannel) {
    const std::string music = std::string(VT_SOURCE_DIR) + "/data/sfx/Uluru_underwater.ogg";
    EXPECT_EQ(bb_audio_PlayMusic(music, 1), 0);
    EXPECT_EQ(audio().MusicState(), 1);
    EXPECT_EQ(audio().channels[HostAudio::kMusicChannel].flags, 1);
    // Music volume goes to the source of the music channel, which is read back below.
    bb_audio_SetMusicVolume(0.25f);
    ALfloat gain = 0;
    alGetSourcef(audio().channels[HostAudio::kMusicChannel].source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    audio().PauseMusic();
    EXPECT_EQ(audio().MusicState(), 2);
    audio().ResumeMusic();
    EXPECT_EQ(audio().MusicState(), 1);
    // A track that cannot load stops the old one and reports -1.
    EXPECT_EQ(bb_audio_PlayMusic((dir / "missing.ogg").string(), 1), -1);
    EXPECT_EQ(audio().MusicState(), 0);
}

TEST_F(AudioDevice, ChannelVolumeIsTheSourceGain) {
    bb_audio_SetChannelVolume(5, 0.3f);
    ALfloat gain = 0;
    // Nothing has been played on channel 5, yet it must already own a source; 0 is no source name,
    // and the gain below could not be read from it.
    ASSERT_NE(audio().channels[5].source, 0u);
    alGetSourcef(audio().channels[5].source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.3f);
}

TEST(AudioModule, WithoutADeviceEveryCallIsQuiet) {
    // Holds only if each earlier test in the process has emptied the global, as the fixture's
    // TearDown does.
    ASSERT_FALSE(bb_audio_device);
    EXPECT_FALSE(bb_audio_LoadSound("sfx/ui/click_hover.ogg"));
    // Without a device starting music reports -1, while asking for a state still gives 0 and the
    // calls that return nothing just return.
    EXPECT_EQ(bb_audio_PlayMusic("sfx/Uluru_underwater.ogg", 1), -1);
    EXPECT_EQ(bb_audio_ChannelState(3), 0);
    bb_audio_StopChannel(3);
    bb_audio_SetChannelVolume(3, 1);
}
