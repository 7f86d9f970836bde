// Ambient sounds: channels handed out near the camera, shared by sounds of
// one sample, faded with distance, given back. A mixer that records what it
// is told stands in for the real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "creature/ambientsound.h"
#include "creature/camera.h"
#include "dish_util.h"
#include "engine/audio.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

using vt_test::FrameClock;

namespace {

// Keeps the last volume set for each channel and the order of the stops, and plays nothing. A
// channel that was never given a volume reads as 0 through the map's operator[], so a missing
// SetVolume fails the comparison.
class RecordingAudio : public HostAudio {
public:
    std::map<int32_t, float> volume;
    std::vector<int32_t> stopped;
    void StopChannel(int32_t channel) override { stopped.push_back(channel); }
    void SetVolume(int32_t channel, float v) override { volume[channel] = v; }
    int32_t PlaySample(const Ref<HostSample>&, int32_t, int32_t) override { return 0; }
    int32_t ChannelState(int32_t) override { return 1; }
};

// Member order matters: frames comes first, so the clock runs before the camera and controller are
// made and is undone after they are gone. The camera likewise outlives ctl, which is handed its
// plain pointer.
struct AmbientSounds : testing::Test {
    FrameClock frames{1000, 60};  // tween 0.5
    Ref<RecordingAudio> audio;
    Ref<c_Camera> camera = c_Camera::m_new(nullptr);
    Ref<c_EnviroSoundController> ctl = c_EnviroSoundController::m_new();
    // Taken while the fixture is constructed, before SetUp puts its own store in m_main.
    Ref<c_Options> savedOptions = c_Options::m_main;

    void SetUp() override {
        // OpenAL Soft reads this when it opens a device, so it has to be set before any audio
        // object exists; the tests then need no sound hardware.
        setenv("ALSOFT_DRIVERS", "null", 1);
        audio = bb_New<RecordingAudio>();
        bb_audio_device = audio;
        c_SoundGroup::m_groupList.clear();
        // Both ends count: 12 to 18 gives seven channels.
        c_SoundGroup::m_AddGroup("environment", 12, 18);
        c_Options::m_main = bb_New<c_Options>();  // the store alone, without its file
        // Halves every volume the mixer is told, hence the 0.5 factor in the expected volumes.
        c_Options::m_main->m_values["volume_sound"] = "0.5";
        camera->m_screenBox->p_Set15(0, 0, 800, 600);  // the corner is the origin
        ctl->m_camera = camera.get();
    }
    // Groups, device and options are process-wide and would otherwise leak into the next test.
    void TearDown() override {
        c_SoundGroup::m_groupList.clear();
        bb_audio_device.reset();
        c_Options::m_main = savedOptions;
    }
    // Calls given the same sample end up on one channel; a fresh c_Sound for each call keeps them
    // apart.
    Ref<c_EnviroSound> Add(const Ref<c_Sound>& sample, float x, float y = 0) {
        return ctl->p_AddNew(sample, c_Vector2::m_new2(x, y), 450.0f);
    }
    // The clock moves before the controller runs, because the fade step is scaled by the frame's
    // tween.
    void Update(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frames.Advance(16);
            ctl->p_Update();
        }
    }
};

struct ProximityCase {
    std::string name;
    float distance;
    float proximity;
};

void PrintTo(const ProximityCase& c, std::ostream* os) { *os << c.name; }

class AmbientProximity : public testing::TestWithParam<ProximityCase> {};

TEST_P(AmbientProximity, FullUpToTwoThirdsOfTheRangeThenFallingToNothing) {
    c_EnviroSound s;
    s.m_range = 450.0f;
    EXPECT_FLOAT_EQ(s.p_ProximityAt(GetParam().distance), GetParam().proximity);
}

// The falling rows lie on a line from 1 at 297 (0.66 of the range) to 0 at 450: (450 - 360) / 153
// = 0.5882 and (450 - 400) / 153 = 0.3268.
INSTANTIATE_TEST_SUITE_P(Table, AmbientProximity,
                         testing::Values(ProximityCase{"atTheCamera", 0, 1}, ProximityCase{"full", 297, 1},
                                         ProximityCase{"fourFifths", 360, 0.5882f},
                                         ProximityCase{"fourHundred", 400, 0.3268f},
                                         ProximityCase{"atTheRange", 450, 0}, ProximityCase{"beyond", 500, 0}),
                         [](const testing::TestParamInfo<ProximityCase>& i) { return i.param.name; });

// Distance 0 would otherwise count as full proximity; with no positive range the answer must be 0,
// and a NaN from dividing by the range would fail here too.
TEST(AmbientProximityEdge, ARangeOfZeroIsNeverNear) {
    c_EnviroSound s;
    s.m_range = 0.0f;
    EXPECT_FLOAT_EQ(s.p_ProximityAt(0.0f), 0.0f);
    s.m_range = -5.0f;
    EXPECT_FLOAT_EQ(s.p_ProximityAt(0.0f), 0.0f);
}

TEST_F(AmbientSounds, ASoundGetsAChannelOnlyWithinItsRange) {
    Ref<c_Sound> water = c_Sound::m_new(nullptr);
    // 500 along the axis measures about 491.7, still beyond 450.
    auto far = Add(water, 500);
    Update();
    EXPECT_EQ(far->m_channel, -1);
    far->m_position->p_Set11(400, 0);  // the position is shared with its maker
    Update();
    EXPECT_EQ(far->m_channel, 12);
    // Octagonal distance: 1007/1024 of 400 along an axis.
    const float expected = far->p_ProximityAt(400.0f * 1007.0f / 1024.0f);
    EXPECT_FLOAT_EQ(far->m_proximity, expected);
    EXPECT_FLOAT_EQ(far->m_fade, 0.05f);  // 0.1 × tween 0.5 of the way in
    EXPECT_FLOAT_EQ(audio->volume[12], expected * 0.05f * 0.5f);
    Update(300);
    EXPECT_FLOAT_EQ(far->m_fade, 1.0f);  // snapped at the end
}

TEST_F(AmbientSounds, SoundsOfOneSampleShareAChannelAtTheLouderVolume) {
    Ref<c_Sound> water = c_Sound::m_new(nullptr);
    auto a = Add(water, 100);
    auto b = Add(water, 400);
    // Long enough for both fades to reach 1, so only proximity and the 0.5 option remain in the
    // volume. The louder sound sets it; the two are not added up.
    Update(300);
    EXPECT_EQ(a->m_channel, 12);
    EXPECT_EQ(b->m_channel, 12);
    EXPECT_EQ(ctl->m_channels.size(), 1u);
    EXPECT_FLOAT_EQ(audio->volume[12], 1.0f * 0.5f);
    // 420 measures about 413, proximity 0.24, against 0.37 for b at about 393.
    a->m_position->p_Set11(420, 0);  // now b is the louder one
    Update();
    EXPECT_FLOAT_EQ(audio->volume[12], b->m_proximity * 0.5f);
    EXPECT_GT(b->m_proximity, a->m_proximity);
}

TEST_F(AmbientSounds, WithEveryEnvironmentChannelBusyFurtherSoundsWait) {
    std::vector<Ref<c_EnviroSound>> sounds;
    // Eight different samples, so none can share, and all are near enough for full proximity;
    // channels go out in the order of adding.
    for (int i = 0; i < 8; ++i) sounds.push_back(Add(c_Sound::m_new(nullptr), float(i)));
    Update();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sounds[size_t(i)]->m_channel, 12 + i);
    EXPECT_EQ(sounds[7]->m_channel, -1);
    Update();
    EXPECT_EQ(sounds[7]->m_channel, -1);  // tried again, still full
}

TEST_F(AmbientSounds, TheLastSoundToLeaveAChannelStopsIt) {
    Ref<c_Sound> water = c_Sound::m_new(nullptr);
    auto a = Add(water, 10);
    auto b = Add(water, 20);
    Update();
    ASSERT_EQ(a->m_channel, 12);
    audio->stopped.clear();  // starting a sample stops its channel first
    ctl->p_RelenquishSoundChannel(a);
    EXPECT_EQ(a->m_channel, -1);
    EXPECT_TRUE(audio->stopped.empty());  // b still plays on it
    ctl->p_RelenquishSoundChannel(b);
    EXPECT_EQ(audio->stopped, std::vector<int32_t>{12});
    EXPECT_TRUE(ctl->m_channels.empty());
}

TEST_F(AmbientSounds, OutOfRangeUnwantedOrDeadSoundsGiveUpTheirChannels) {
    auto moving = Add(c_Sound::m_new(nullptr), 10);
    auto unwanted = Add(c_Sound::m_new(nullptr), 10);
    auto dying = Add(c_Sound::m_new(nullptr), 10);
    // Lets the fades rise first, so that the single update below cannot finish the unwanted
    // sound's fade out.
    Update(100);
    ASSERT_EQ(ctl->m_channels.size(), 3u);
    // 470 measures about 462. Leaving the range frees the channel in the same update, with no fade
    // out.
    moving->m_position->p_Set11(470, 0);  // past its range: proximity 0
    dying->m_dead = true;
    unwanted->m_wanted = false;
    Update();
    EXPECT_EQ(moving->m_channel, -1);
    EXPECT_EQ(dying->m_channel, -1);
    EXPECT_EQ(ctl->m_sounds.size(), 2u);  // the dead one left the list
    EXPECT_NE(unwanted->m_channel, -1);   // still fading out
    Update(100);
    EXPECT_EQ(unwanted->m_channel, -1);
    EXPECT_LT(unwanted->m_fade, 0.05f);
}

TEST_F(AmbientSounds, ClearAllReleasesEveryChannelAndKeepsTheSounds) {
    for (int i = 0; i < 3; ++i) Add(c_Sound::m_new(nullptr), float(i));
    Update();
    // Drops the stops made while the samples were started, leaving only those of p_ClearAll.
    audio->stopped.clear();
    ctl->p_ClearAll();
    EXPECT_TRUE(ctl->m_channels.empty());
    EXPECT_EQ(audio->stopped.size(), 3u);
    EXPECT_EQ(ctl->m_sounds.size(), 3u);
    for (const auto& s : ctl->m_sounds) EXPECT_EQ(s->m_channel, -1);
}

}  // namespace
