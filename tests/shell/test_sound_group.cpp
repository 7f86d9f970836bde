/*
 * These tests check how sounds are handed out to mixer channels through named groups, and how a
 * sound list picks one of its entries at random. Playing records the sound in its group under the
 * channel it got, and that record stays until an update finds the channel stopped. One fixture
 * works on this bookkeeping without a device, while the other adds a real device to check gains,
 * states and samples. The groups, the device and the sound cache are global, so they are reset
 * around the tests that use them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/random.h"
#include "engine/audio.h"
#include "scene2d/asset.h"
#include "shell/globals.h"
#include "shell/soundgroup.h"
#include "shell/soundmenu.h"

namespace {

// The six groups, no mixer: channels stay taken until an update finds them
// stopped, which without a device is the next update.
class SoundGroups : public testing::Test {
protected:
    Ref<c_Sound> silent = c_Sound::m_new(nullptr);  // occupies a channel, plays nothing
    void SetUp() override {
        // Which channels are taken is recorded inside the groups, so fresh ones are needed for a
        // test to start with every channel free and with the original ranges.
        c_SoundGroup::m_groupList.clear();
        bb_globals_InitSoundGroups();
    }
    void TearDown() override {
        c_SoundGroup::m_groupList.clear();
        bb_audio_device.reset();
        // The cache also remembers loads that failed for want of a device, so it must not carry
        // over into a test that has one.
        c_Asset::m_sfxMap.clear();
    }
    // at() throws for an unknown name, where operator[] would insert an empty entry and change the
    // list under test.
    c_SoundGroup& group(const std::string& name) { return *c_SoundGroup::m_groupList.at(name); }
};

// The same with OpenAL Soft's null backend, so sounds really play.
class SoundGroupsPlaying : public SoundGroups {
protected:
    Ref<c_Sound> loop;
    void SetUp() override {
        SoundGroups::SetUp();
        // This has to come before the device is created, because OpenAL Soft chooses its backend
        // when it initialises.
        setenv("ALSOFT_DRIVERS", "null", 1);
        bb_audio_device = bb_New<HostAudio>();
        testing::internal::CaptureStdout();
        loop = c_Asset::m_sfx("sfx/ui/click_select.ogg");
        testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use loop
        // without checking it.
        ASSERT_TRUE(loop && loop->m_sample);
    }
    static float gain(int32_t channel) {
        // A gain is never negative, so -1 coming back means the query failed.
        ALfloat g = -1;
        alGetSourcef(bb_audio_device->channels[channel].source, AL_GAIN, &g);
        return g;
    }
};

}  // namespace

// The first channel is clamped to 0..32, then the last to first..32. So 40,-1 becomes 32,32, and
// 6,3 becomes 6,6: a reversed range shrinks to one channel.
TEST(SoundGroupRanges, ClampingOfTheChannelRange) {
    struct Case {
        int32_t first, last, wantFirst, wantLast;
    } cases[] = {
        {40, -1, 32, 32}, {6, 3, 6, 6}, {-2, 4, 0, 4}, {6, 11, 6, 11}, {5, 50, 5, 32}, {3, -7, 3, 3},
    };
    for (const Case& c : cases) {
        Ref<c_SoundGroup> g = c_SoundGroup::m_new("g", c.first, c.last);
        EXPECT_EQ(g->m_firstChannel, c.wantFirst) << c.first << "," << c.last;
        EXPECT_EQ(g->m_lastChannel, c.wantLast) << c.first << "," << c.last;
        EXPECT_FLOAT_EQ(g->m_volume, 1.0f);
    }
}

TEST_F(SoundGroups, TheSixGroupsOwnTheirChannels) {
    struct Case {
        const char* name;
        std::vector<int32_t> channels;
    } cases[] = {
        {"buttons", {0, 1}},
        {"gui", {2, 3}},
        {"brain", {4}},
        {"lines", {5}},
        {"biology", {6, 7, 8, 9, 10, 11}},
        {"environment", {12, 13, 14, 15, 16, 17, 18}},
        {"nothing", {}},
    };
    // Both ends of a range belong to the group, the ranges do not overlap, and an unknown name
    // gives an empty list.
    for (const Case& c : cases) EXPECT_EQ(c_SoundGroup::m_GetChannels(c.name), c.channels) << c.name;
    c_SoundGroup::m_AddGroup("gui", 20, 21);  // replaces the group of that name
    EXPECT_EQ(c_SoundGroup::m_GetChannels("gui"), (std::vector<int32_t>{20, 21}));
}

TEST_F(SoundGroups, FullGroupStealsItsFirstChannelOrRefuses) {
    EXPECT_EQ(c_SoundGroup::m_Play(silent, "buttons", 1, false, false), 0);
    EXPECT_EQ(c_SoundGroup::m_Play(silent, "buttons", 1, false, false), 1);
    // Both channels are taken and the last argument, which allows stealing, is false, so the call
    // answers -1.
    EXPECT_EQ(c_SoundGroup::m_Play(silent, "buttons", 1, false, false), -1);
    Ref<c_Sound> other = c_Sound::m_new(nullptr);
    EXPECT_EQ(c_SoundGroup::m_Play(other, "buttons", 1, false, true), 0);
    EXPECT_EQ(group("buttons").m_channelSounds.at(0), other);
    // Another group is not touched.
    EXPECT_EQ(c_SoundGroup::m_Play(silent, "gui", 1, false, false), 2);
    // The next update frees what no longer plays.
    c_SoundGroup::m_Update();
    EXPECT_TRUE(group("buttons").m_channelSounds.empty());
    EXPECT_EQ(c_SoundGroup::m_Play(silent, "buttons", 1, false, false), 0);
}

TEST_F(SoundGroups, NullSoundOrUnknownGroupIsRefused) {
    // Stealing is allowed here and the group is empty, so only the null sound can be the reason
    // for the refusal.
    EXPECT_EQ(c_SoundGroup::m_Play(nullptr, "buttons", 1, false, true), -1);
    EXPECT_TRUE(group("buttons").m_channelSounds.empty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(c_SoundGroup::m_Play(silent, "choir", 1, false, true), -1);
    EXPECT_EQ(c_SoundGroup::m_Play2("sfx/no_such.ogg", "buttons", 1, false, true), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("| ERROR: no sound group 'choir'\n"), std::string::npos) << out;
}

TEST_F(SoundGroups, VolumeOfOneGroupOrOfAll) {
    c_SoundGroup::m_SetVolume(0.3f, "gui");
    EXPECT_FLOAT_EQ(group("gui").m_volume, 0.3f);
    EXPECT_FLOAT_EQ(group("lines").m_volume, 1.0f);
    c_SoundGroup::m_SetVolume(0.5f, "");
    for (auto& [name, g] : c_SoundGroup::m_groupList) EXPECT_FLOAT_EQ(g->m_volume, 0.5f) << name;
    // Unlike playing, setting the volume does not refuse an unknown name but applies to all
    // groups, so 0.1 replaces the 0.5 everywhere.
    c_SoundGroup::m_SetVolume(0.1f, "no such group");
    for (auto& [name, g] : c_SoundGroup::m_groupList) EXPECT_FLOAT_EQ(g->m_volume, 0.1f) << name;
}

TEST_F(SoundGroupsPlaying, LoopedSoundKeepsItsChannelUntilStopped) {
    int32_t ch = c_SoundGroup::m_Play(loop, "biology", 1, true, false);
    ASSERT_EQ(ch, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // past the sample's length
    c_SoundGroup::m_Update();
    EXPECT_EQ(group("biology").m_channelSounds.count(6), 1u);
    // Channel 6 is still held by the loop, so the next free one in 6..11 is 7.
    EXPECT_EQ(c_SoundGroup::m_Play(loop, "biology", 1, false, false), 7);
    bb_audio_PauseChannel(6);  // a paused channel stays taken
    c_SoundGroup::m_Update();
    EXPECT_EQ(group("biology").m_channelSounds.count(6), 1u);
    c_SoundGroup::m_Stop("biology");
    EXPECT_EQ(group("biology").m_channelSounds.count(6), 1u);  // until the next update
    c_SoundGroup::m_Update();
    // The stop reached both the paused loop on 6 and the unlooped sound on 7.
    EXPECT_TRUE(group("biology").m_channelSounds.empty());
}

TEST_F(SoundGroupsPlaying, StoppingOneGroupOrAll) {
    // Each group starts on its first channel, giving 0, 2, 4, 5, 6 and 12. The sounds loop so that
    // none can end by itself before the states are read.
    for (const char* g : {"buttons", "gui", "brain", "lines", "biology", "environment"})
        ASSERT_GE(c_SoundGroup::m_Play(loop, g, 1, true, false), 0) << g;
    c_SoundGroup::m_Stop("lines");
    for (int32_t c : {0, 2, 4, 6, 12}) EXPECT_EQ(bb_audio_ChannelState(c), 1) << c;
    EXPECT_EQ(bb_audio_ChannelState(5), 0);
    // An unknown name stops every group, as it sets the volume of every group.
    c_SoundGroup::m_Stop("no such group");
    for (int32_t c = 0; c <= 18; ++c) EXPECT_EQ(bb_audio_ChannelState(c), 0) << c;
}

TEST_F(SoundGroupsPlaying, GroupVolumeAppliesToSoundsStartedLater) {
    c_SoundGroup::m_SetVolume(0.5f, "gui");
    ASSERT_EQ(c_SoundGroup::m_Play(loop, "gui", 0.8f, true, false), 2);
    // The gain is the sound's own volume times the group's at the moment of starting: 0.8 * 0.5 =
    // 0.4.
    EXPECT_FLOAT_EQ(gain(2), 0.4f);
    c_SoundGroup::m_SetVolume(0.3f, "gui");
    EXPECT_FLOAT_EQ(gain(2), 0.4f);  // the running sound is unchanged
    ASSERT_EQ(c_SoundGroup::m_Play(loop, "gui", 1.0f, true, false), 3);
    EXPECT_FLOAT_EQ(gain(3), 0.3f);
}

TEST_F(SoundGroupsPlaying, StealingCutsTheSoundOnTheFirstChannel) {
    Ref<c_Sound> other;
    testing::internal::CaptureStdout();
    other = c_Asset::m_sfx("sfx/ui/click_hover.ogg");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(c_SoundGroup::m_Play(loop, "buttons", 1, true, false), 0);
    ASSERT_EQ(c_SoundGroup::m_Play(loop, "buttons", 1, true, false), 1);
    ASSERT_EQ(c_SoundGroup::m_Play(other, "buttons", 1, false, true), 0);
    EXPECT_EQ(bb_audio_device->channels[0].sample, other->m_sample);
    // The new sound was started unlooped, so nothing of the replaced loop's settings may remain on
    // the channel.
    EXPECT_EQ(bb_audio_device->channels[0].flags, 0);
    EXPECT_EQ(bb_audio_device->channels[1].sample, loop->m_sample);
}

TEST(SoundList, EmptyListGivesNullWithoutARandomNumber) {
    Ref<c_SoundMenu> menu = c_SoundMenu::m_new();
    // The seed changes with a draw, so an equal seed afterwards shows that none was made.
    int32_t seed = bb_random_Seed;
    EXPECT_FALSE(menu->p_Get4());
    EXPECT_EQ(bb_random_Seed, seed);
}

TEST(SoundList, PicksOneOfItsSoundsWithOneDrawPerCall) {
    c_Asset::m_sfxMap.clear();
    Ref<c_SoundMenu> menu = c_SoundMenu::m_new();
    testing::internal::CaptureStdout();
    // The second argument decides whether the sound is loaded at once or only when it is picked,
    // which shows in the cache counts below.
    menu->p_Add41("sfx/creatures/eat_1.ogg", true);  // no device: cached as a failed load
    menu->p_Add41("sfx/creatures/eat_2.ogg", false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c_Asset::m_sfxMap.count("sfx/creatures/eat_1.ogg"), 1u);
    EXPECT_EQ(c_Asset::m_sfxMap.count("sfx/creatures/eat_2.ogg"), 0u);
    // The index is the whole part of Rnd() times the count.
    bb_random_Seed = 99;
    // This takes the same number that p_Get4 will draw, since the seed is set back to 99 before
    // the call.
    float u = bb_random_Rnd();
    bb_random_Seed = 99;
    testing::internal::CaptureStdout();
    menu->p_Get4();
    testing::internal::GetCapturedStdout();
    // With two sounds, a draw of 0.3 gives 0.6 and index 0, while 0.7 gives 1.4 and index 1.
    const char* picked = u * 2 < 1 ? "sfx/creatures/eat_1.ogg" : "sfx/creatures/eat_2.ogg";
    EXPECT_EQ(c_Asset::m_sfxMap.count(picked), 1u);
    bb_random_Seed = 99;
    bb_random_Rnd();
    // This is the seed after exactly one draw from 99, so p_Get4 must leave the same value if it
    // draws once.
    int32_t afterOne = bb_random_Seed;
    bb_random_Seed = 99;
    testing::internal::CaptureStdout();
    menu->p_Get4();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bb_random_Seed, afterOne);
    // No fixture cleans up here, so the test itself drops the failed loads it left in the shared
    // cache.
    c_Asset::m_sfxMap.clear();
}
