// Audio tests that need OpenAL Soft configured before it first starts, so each
// runs the device in a child copy of this test program with its own
// environment: the wave-file backend recording what plays, a machine with no
// usable device, and a mixer with very few sources.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "engine/audio.h"
#include "tests/support/child_test.h"
#include "wav_builder.h"

extern char** environ;

namespace {

const char* kModeVar = "VT_AUDIO_CHILD";
const char* kDirVar = "VT_AUDIO_DIR";

// Runs AudioChild.Run in a new process with extra environment variables;
// returns its exit status and fills out with its standard output.
int runChild(const std::map<std::string, std::string>& env, std::string& out, const std::filesystem::path& dir) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        std::string key = v.substr(0, v.find('='));
        const bool share = std::find(std::begin(vt_test::kShareVariables), std::end(vt_test::kShareVariables), key) !=
                           std::end(vt_test::kShareVariables);
        if (!env.count(key) && !share) vars.push_back(v);
    }
    for (auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=AudioChild.Run";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    std::string log = (dir / "child.log").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeConf(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The 16-bit samples of the "data" chunk of a WAV the wave backend wrote.
std::vector<int16_t> recordedSamples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = uint32_t(uint8_t(b[pos + 4])) | uint32_t(uint8_t(b[pos + 5])) << 8 |
                        uint32_t(uint8_t(b[pos + 6])) << 16 | uint32_t(uint8_t(b[pos + 7])) << 24;
        if (b.compare(pos, 4, "data") == 0) {
            // The writer fixes the size when it closes; trust the file's end.
            size_t end = b.size();
            for (size_t i = pos + 8; i + 1 < end; i += 2)
                out.push_back(int16_t(uint16_t(uint8_t(b[i])) | uint16_t(uint8_t(b[i + 1])) << 8));
            return out;
        }
        pos += 8 + size;
    }
    return out;
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- what the child does, by mode

void childWave(const std::filesystem::path& dir) {
    bb_audio_device = bb_New<HostAudio>();
    HostAudio& a = *bb_audio_device;
    ASSERT_NE(a.context, nullptr);
    Ref<c_Sound> wav = bb_audio_LoadSound((dir / "tone.wav").string());
    Ref<c_Sound> ogg = bb_audio_LoadSound(std::string(VT_SOURCE_DIR) + "/data/sfx/ui/TAPE_LOOP_02.ogg");
    ASSERT_TRUE(wav && ogg);
    EXPECT_EQ(bb_audio_PlaySound(wav, 0, 1), 0);
    EXPECT_EQ(bb_audio_PlaySound(ogg, 1, 1), 0);
    EXPECT_EQ(bb_audio_PlayMusic(std::string(VT_SOURCE_DIR) + "/data/sfx/Uluru_underwater.ogg", 1), 0);
    sleepMs(500);
    EXPECT_EQ(a.ChannelState(0), 1);
    EXPECT_EQ(a.ChannelState(1), 1);
    EXPECT_EQ(a.MusicState(), 1);
    // Everything quiet for the rest of the recording.
    a.StopChannel(0);
    a.PauseChannel(1);
    a.StopMusic();
    sleepMs(500);
    EXPECT_EQ(a.ChannelState(1), 2);
    bb_audio_device.reset();  // closes the recording
}

void childNoDevice(const std::filesystem::path& dir) {
    testing::internal::CaptureStdout();
    bb_audio_device = bb_New<HostAudio>();
    std::string out = testing::internal::GetCapturedStdout();
    HostAudio& a = *bb_audio_device;
    EXPECT_EQ(a.device, nullptr);
    EXPECT_NE(out.find("| OpenAl error: alcOpenDevice failed"), std::string::npos) << out;
    // The game still runs: sounds load, nothing plays, nothing crashes.
    Ref<c_Sound> s = bb_audio_LoadSound((dir / "tone.wav").string());
    ASSERT_TRUE(s);
    EXPECT_EQ(bb_audio_PlaySound(s, 0, 1), -1);
    EXPECT_EQ(bb_audio_ChannelState(0), 0);
    bb_audio_PauseChannel(0);
    bb_audio_SetChannelVolume(0, 0.5f);
    EXPECT_EQ(bb_audio_PlayMusic(std::string(VT_SOURCE_DIR) + "/data/sfx/Uluru_underwater.ogg", 1), 0);
    EXPECT_EQ(a.MusicState(), 0);
    bb_audio_device.reset();
}

void childFewSources(const std::filesystem::path& dir) {
    bb_audio_device = bb_New<HostAudio>();
    HostAudio& a = *bb_audio_device;
    ASSERT_NE(a.context, nullptr);
    Ref<HostSample> s = a.LoadSample((dir / "tone.wav").string());
    ASSERT_TRUE(s);
    // Three sources: the music channel holds one from the start.
    EXPECT_EQ(a.PlaySample(s, 0, 1), 0);
    EXPECT_EQ(a.PlaySample(s, 1, 1), 0);
    EXPECT_EQ(a.PlaySample(s, 2, 1), -1);  // none left and nobody stopped
    a.StopChannel(0);
    const ALuint taken = a.channels[0].source;
    EXPECT_EQ(a.PlaySample(s, 2, 1), 0);  // takes the stopped channel's source
    EXPECT_EQ(a.channels[2].source, taken);
    EXPECT_EQ(a.channels[0].source, 0u);
    EXPECT_EQ(a.ChannelState(2), 1);
    a.StopMusic();
    EXPECT_EQ(a.PlaySample(s, 3, 1), -1);  // the music channel never gives its source
    bb_audio_device.reset();
}

class AudioProcess : public testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = freshTempDir("audioprocess");
        writeBytes(dir / "tone.wav", makeWav({.channels = 2, .rate = 22050, .bits = 16, .dataBytes = 22050 * 4}));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST(AudioChild, Run) {
    const char* mode = std::getenv(kModeVar);
    if (!mode) GTEST_SKIP() << "runs only as the child of an AudioProcess test";
    std::filesystem::path dir = std::getenv(kDirVar);
    std::string m = mode;
    if (m == "wave") childWave(dir);
    else if (m == "nodevice") childNoDevice(dir);
    else if (m == "fewsources") childFewSources(dir);
    else FAIL() << "unknown mode " << m;
}

TEST_F(AudioProcess, WaveBackendRecordsTheSoundsAndTheMusic) {
    const std::filesystem::path rec = dir / "out.wav";
    writeConf(dir / "alsoft.conf",
              "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=22050\n"
              "[wave]\nfile=" +
                  rec.string() + "\n");
    std::string out;
    int rc = runChild({{kModeVar, "wave"},
                       {kDirVar, dir.string()},
                       {"ALSOFT_CONF", (dir / "alsoft.conf").string()},
                       {"ALSOFT_DRIVERS", "wave"}},
                      out, dir);
    ASSERT_EQ(rc, 0) << out;
    std::vector<int16_t> s = recordedSamples(rec);
    ASSERT_GT(s.size(), size_t(22050 / 2)) << "recording too short";
    EXPECT_GT(peak(s, 0, s.size() / 2), 3000);
    // After everything was stopped or paused, the tail of the file is silent.
    EXPECT_LT(peak(s, s.size() - 22050 / 20, s.size()), 64);
}

TEST_F(AudioProcess, NoSoundDeviceLeavesTheGameRunningSilently) {
    std::string out;
    writeConf(dir / "alsoft.conf", "[general]\ndrivers=nosuchbackend\n");
    int rc = runChild({{kModeVar, "nodevice"},
                       {kDirVar, dir.string()},
                       {"ALSOFT_CONF", (dir / "alsoft.conf").string()},
                       {"ALSOFT_DRIVERS", "nosuchbackend"}},
                      out, dir);
    EXPECT_EQ(rc, 0) << out;
}

TEST_F(AudioProcess, ChannelWithoutASourceTakesOneFromAStoppedChannel) {
    std::string out;
    writeConf(dir / "alsoft.conf", "[general]\ndrivers=null\nsources=3\n");
    int rc = runChild({{kModeVar, "fewsources"},
                       {kDirVar, dir.string()},
                       {"ALSOFT_CONF", (dir / "alsoft.conf").string()},
                       {"ALSOFT_DRIVERS", "null"}},
                      out, dir);
    EXPECT_EQ(rc, 0) << out;
}
