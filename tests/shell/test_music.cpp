#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio.h"
#include "shell/music.h"

namespace {

class MusicChanger : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        bb_audio_device.reset();
    }
    static void reset() {
        c_MusicManager::m_toPlay = "";
        c_MusicManager::m_currentPlay = "";
        c_MusicManager::m_fade = 0;
    }
    // Updates until the waiting track has started; the number of updates.
    static int updatesUntilStarted() {
        testing::internal::CaptureStdout();
        int n = 0;
        while (!c_MusicManager::m_toPlay.empty() && n < 1000) {
            c_MusicManager::m_Update();
            ++n;
        }
        testing::internal::GetCapturedStdout();
        return n;
    }
};

}  // namespace

TEST_F(MusicChanger, FirstTrackStartsOnTheUpdateAfterTheRequest) {
    testing::internal::CaptureStdout();
    c_MusicManager::m_Play("sfx/Uluru_underwater.ogg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| playing music file : 'sfx/Uluru_underwater.ogg'\n");
    EXPECT_EQ(c_MusicManager::m_toPlay, "sfx/Uluru_underwater.ogg");
    EXPECT_EQ(c_MusicManager::m_currentPlay, "");
    EXPECT_EQ(updatesUntilStarted(), 1);
    EXPECT_EQ(c_MusicManager::m_currentPlay, "sfx/Uluru_underwater.ogg");
}

TEST_F(MusicChanger, SettledChangeWaitsUntilTheLevelHasFallen) {
    c_MusicManager::m_fade = 1;
    c_MusicManager::m_Update();
    EXPECT_FLOAT_EQ(c_MusicManager::m_fade, 1.0f);
    testing::internal::CaptureStdout();
    c_MusicManager::m_Play("b.ogg");
    testing::internal::GetCapturedStdout();
    // The 88th update takes the level below 0.0001 (0.9 to the 88th power);
    // the one after it starts the track.
    EXPECT_EQ(updatesUntilStarted(), 89);
    EXPECT_EQ(c_MusicManager::m_currentPlay, "b.ogg");
    EXPECT_FLOAT_EQ(c_MusicManager::m_fade, 0.0f);
    // With nothing waiting the level climbs a tenth of the way to 1 per update.
    c_MusicManager::m_Update();
    EXPECT_FLOAT_EQ(c_MusicManager::m_fade, 0.1f);
    c_MusicManager::m_Update();
    EXPECT_FLOAT_EQ(c_MusicManager::m_fade, 0.19f);
}

TEST_F(MusicChanger, PlayingTrackAndSecondRequestsAreIgnored) {
    testing::internal::CaptureStdout();
    c_MusicManager::m_Play("a.ogg");
    c_MusicManager::m_Update();
    c_MusicManager::m_Play("a.ogg");  // the track that plays
    EXPECT_EQ(c_MusicManager::m_toPlay, "");
    c_MusicManager::m_Play("b.ogg");
    c_MusicManager::m_Play("c.ogg");  // the first request wins
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c_MusicManager::m_toPlay, "b.ogg");
    EXPECT_EQ(out, "| playing music file : 'a.ogg'\n| playing music file : 'b.ogg'\n");
}

TEST_F(MusicChanger, StartsTheTrackLoopedOnTheMusicChannel) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    bb_audio_device = bb_New<HostAudio>();
    testing::internal::CaptureStdout();
    c_MusicManager::m_Play("sfx/Uluru_underwater.ogg");
    c_MusicManager::m_Update();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bb_audio_device->MusicState(), 1);
    EXPECT_EQ(bb_audio_device->channels[HostAudio::kMusicChannel].flags, 1);
    // A track that fails to load silences the music but still counts as current.
    testing::internal::CaptureStdout();
    c_MusicManager::m_Play("sfx/no_such_music.ogg");
    testing::internal::GetCapturedStdout();
    updatesUntilStarted();
    EXPECT_EQ(bb_audio_device->MusicState(), 0);
    EXPECT_EQ(c_MusicManager::m_currentPlay, "sfx/no_such_music.ogg");
}
