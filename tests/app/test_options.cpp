#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/applysettings.h"
#include "core/playernotice.h"
#include "core/printlog.h"
#include "engine/app.h"
#include "gui/zelguielement.h"
#include "scene2d/timekeeper.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A store with the defaults in a save folder of its own; the log goes to the
// console only and is swallowed.
class Settings : public testing::Test {
protected:
    fs::path root;
    std::string savedPath;

    void SetUp() override {
        root = fs::temp_directory_path() / ("vt_options_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        savedPath = bb_globals_PATH_SAVE;
        bb_globals_PATH_SAVE = root.string() + "/";
        testing::internal::CaptureStdout();
        bb_applysettings_Install();
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        c_Options::m_main.reset();
        bb_globals_PATH_SAVE = savedPath;
        bb_globals_framerate = 60;
        fs::remove_all(root);
    }
    // Loads a settings file with the given text into a fresh store with the
    // defaults, returning what the log received.
    std::string load(const std::string& text) {
        writeAll(root / "settings.csv", text);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        c_Options::m_LoadFromFile();
        std::string log = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return log;
    }
};

}  // namespace

TEST_F(Settings, DefaultsAreWrittenInKeyOrderWithEveryKey) {
    ASSERT_TRUE(c_Options::m_SaveToFile());
    std::string text = readAll(root / "settings.csv");
    // Without a desktop the resolution defaults to 1024 by 768. The pool's
    // key stays empty: the built-in key is read in its place and never
    // written to the file.
    EXPECT_EQ(text,
              "autosave_creatures\ttrue\ncreature\t\ndeveloper_keys\tfalse\nenable_map_editor\tfalse\nenable_"
              "recorder\tfalse\n"
              "enable_shaders\tfalse\nframerate\t60.0\nfullscreen\tfalse\nhalf_resolution\tfalse\n"
              "open_patterns_on_start\ttrue\npool\tteskinals\npool_ca_file\t\npool_contact\tpool@vellamartesk.net\n"
              "pool_host\tstorage.googleapis.com\npool_key\t\npool_suffix\t.pool.vellamartesk.net\n"
              "print_to_log\ttrue\nresolution_x\t1024.0\n"
              "resolution_y\t768.0\nshow_keyboard_controls\ttrue\ntrans_pride\tfalse\nversion\t0.7.16\n"
              "volume_music\t0.5\nvolume_sound\t0.5\n");
}

TEST_F(Settings, FileLinesUnderTheVersionRule) {
    struct Case {
        const char* file;
        const char* key;
        const char* want;
        const char* logPart;
    } cases[] = {
        // Keys are lower-cased, boolean words too, and CR LF is read as LF.
        {"version\t0.7.16\r\nFullScreen\tTRUE\r\n", "fullscreen", "true",
         "Loading settings (created with version '0.7.16')"},
        // Other values keep their case: a creature's file name is case-sensitive.
        {"version\t0.7.16\ncreature\tMyFish\n", "creature", "MyFish", "Loading settings"},
        // An empty value and a line without a tab are skipped.
        {"version\t0.7.16\ncreature\t\nbroken line\n", "creature", "", "Loading settings"},
        // A skipped empty value leaves a non-empty default as it was.
        {"version\t0.7.16\npool\t\n", "pool", "teskinals", "Loading settings"},
        // A different patch is accepted and kept.
        {"version\t0.7.9\nframerate\t30.0\n", "version", "0.7.9", "created with version '0.7.9'"},
        // Fields after the second are ignored; unknown keys are stored.
        {"version\t0.7.16\nmy_own\tvalue\textra\n", "my_own", "value", "Loading settings"},
        // Another minor version: the defaults stay.
        {"version\t0.6.3\nframerate\t30.0\n", "framerate", "60.0",
         "GAME UPDATE DETECTED: from '0.6.3' >>> to >>> '0.7.16'"},
        {"version\t1.7.16\nframerate\t30.0\n", "framerate", "60.0", "GAME UPDATE DETECTED: from '1.7.16'"},
        // A newer minor version is no more trusted than an older one.
        {"version\t0.8.0\nframerate\t30.0\n", "framerate", "60.0", "GAME UPDATE DETECTED: from '0.8.0'"},
        // No version at all: rejected as "unknown".
        {"framerate\t30.0\n", "framerate", "60.0", "GAME UPDATE DETECTED: from 'unknown'"},
        {"version\t0.7\nframerate\t30.0\n", "framerate", "30.0", "created with version '0.7'"},
    };
    for (const Case& c : cases) {
        std::string log = load(c.file);
        EXPECT_EQ(c_Options::m_CheckString(c.key), c.want) << c.file;
        EXPECT_NE(log.find(c.logPart), std::string::npos) << c.file << "\nlog:\n" << log;
    }
}

TEST_F(Settings, RejectedFileStaysUntilTheNextSaveWritesTheCurrentVersion) {
    load("version\t0.6.3\nframerate\t30.0\n");
    EXPECT_EQ(readAll(root / "settings.csv"), "version\t0.6.3\nframerate\t30.0\n");
    c_Options::m_SaveToFile();
    std::string text = readAll(root / "settings.csv");
    EXPECT_NE(text.find("version\t0.7.16\n"), std::string::npos);
    EXPECT_NE(text.find("framerate\t60.0\n"), std::string::npos);
}

TEST_F(Settings, MissingOrEmptyFileLeavesTheDefaults) {
    EXPECT_FALSE(c_Options::m_LoadFromFile());
    writeAll(root / "settings.csv", "");
    EXPECT_FALSE(c_Options::m_LoadFromFile());
    EXPECT_EQ(c_Options::m_CheckString("pool"), "teskinals");
}

TEST_F(Settings, ValuesKeepTheirCaseAcrossARestart) {
    c_Options::m_Set2("creature", "MyFish", true);
    EXPECT_NE(readAll(root / "settings.csv").find("creature\tMyFish\n"), std::string::npos);
    c_Options::m_Init();
    c_Options::m_ResetToDefault();
    c_Options::m_LoadFromFile();
    EXPECT_EQ(c_Options::m_CheckString("creature"), "MyFish");
}

TEST_F(Settings, ValuesThatWouldInjectAnotherKeyAreRefused) {
    for (const char* bad : {"fish\tversion", "fish\nversion\t9.9.9", "fish\r"}) {
        c_Options::m_Set2("creature", "ok", false);
        c_Options::m_Set2("creature", bad, true);
        EXPECT_EQ(c_Options::m_CheckString("creature"), "ok") << bad;
    }
    c_Options::m_Set2("bad\nkey", "x", false);
    EXPECT_EQ(c_Options::m_CheckString("bad\nkey"), "");
    c_Options::m_SaveToFile();
    load(readAll(root / "settings.csv"));
    EXPECT_EQ(c_Options::m_CheckString("version"), "0.7.16");
    EXPECT_EQ(c_Options::m_CheckString("creature"), "ok");
}

TEST_F(Settings, ReadingValues) {
    struct Case {
        const char* value;
        bool check;
        float number;
    } cases[] = {
        {"true", true, 0}, {"True", false, 0},       {"TRUE", false, 0},       {"60.0", false, 60},
        {"abc", false, 0}, {"12.5kg", false, 12.5f}, {"  -3e2x", false, -300}, {"", false, 0},
    };
    for (const Case& c : cases) {
        c_Options::m_Set2("probe", c.value, false);
        EXPECT_EQ(c_Options::m_Check("probe"), c.check) << c.value;
        EXPECT_FLOAT_EQ(c_Options::m_CheckFloat("probe"), c.number) << c.value;
    }
    EXPECT_FALSE(c_Options::m_Check("missing"));
    EXPECT_EQ(c_Options::m_CheckFloat("missing"), 0);
    EXPECT_EQ(c_Options::m_CheckString("missing"), "");
}

TEST_F(Settings, KeysIgnoreCaseAndNumbersUseSeventeenDigits) {
    c_Options::m_Set3("Volume_Music", 0.3f, false);
    EXPECT_EQ(c_Options::m_CheckString("VOLUME_MUSIC"), "0.30000001192092896");
    c_Options::m_Set4("Resolution_X", 1920, false);
    EXPECT_EQ(c_Options::m_CheckString("resolution_x"), "1920.0");
    c_Options::m_Set("FullScreen", true, false);
    EXPECT_TRUE(c_Options::m_Check("fullscreen"));
}

TEST_F(Settings, NothingIsWrittenIntoAMissingFolder) {
    bb_globals_PATH_SAVE = (root / "nowhere").string() + "/";
    EXPECT_FALSE(c_Options::m_SaveToFile());
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

TEST_F(Settings, WithoutASaveFolderNothingIsWrittenIntoTheWorkingFolder) {
    const fs::path work = root / "work";
    fs::create_directories(work);
    const fs::path before = fs::current_path();
    fs::current_path(work);
    bb_globals_PATH_SAVE = "";
    const bool saved = c_Options::m_SaveToFile();
    c_Options::m_Set2("creature", "MyFish", true);
    c_Options::m_Set("fullscreen", true, true);
    c_Options::m_Set4("framerate", 30, true);
    fs::current_path(before);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(fs::is_empty(work));
}

// Settings the next start would not read back as they are (the whole file
// thrown away for its version, a value read another way) never replace the
// file saved before: the save fails, they are kept beside it, the log says
// why and the player is told once.
struct UnreadableCase {
    const char* name;
    std::function<void()> spoil;
    const char* reason;  // in the log
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class SettingsUnreadable : public Settings, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(SettingsUnreadable, KeepTheFileSavedBeforeAndAreToldOnce) {
    ASSERT_TRUE(c_Options::m_SaveToFile());
    const std::string saved = readAll(root / "settings.csv");
    bb_playernotice_Reset();
    GetParam().spoil();
    EXPECT_FALSE(c_Options::m_SaveToFile());
    EXPECT_FALSE(c_Options::m_SaveToFile());
    const std::string log = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(readAll(root / "settings.csv"), saved);
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log;
    EXPECT_NE(told[0].find("The settings file was not kept"), std::string::npos) << told[0];
    EXPECT_NE(log.find(GetParam().reason), std::string::npos) << log;
    // The refused settings wait beside the file, once for the two saves of
    // the same text; no temporary file is left behind.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u) << log;
    const std::string refused = readAll(root / "settings.refused.1.csv");
    EXPECT_FALSE(refused.empty()) << log;
    EXPECT_NE(refused, saved) << "the copy is the refused settings";
    bb_playernotice_Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsUnreadable,
    testing::Values(UnreadableCase{"NoVersion", [] { c_Options::m_main->m_values.erase("version"); },
                                   "the file's version 'unknown' is not one this game reads"},
                    UnreadableCase{"AnotherMinorVersion", [] { c_Options::m_Set2("version", "0.6.3", false); },
                                   "the file's version '0.6.3' is not one this game reads"},
                    UnreadableCase{"ATruthInCapitals", [] { c_Options::m_Set2("probe", "TRUE", false); },
                                   "the setting 'probe' would read back as 'true', not 'TRUE'"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// A settings file that cannot be written (a folder stands where it goes):
// every save fails, the player is told once.
TEST_F(Settings, ASaveThatCannotBeWrittenIsToldOnce) {
    fs::create_directories(root / "settings.csv" / "in the way");
    bb_playernotice_Reset();
    EXPECT_FALSE(c_Options::m_SaveToFile());
    c_Options::m_Set("fullscreen", false, true);
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("The settings file was not kept"), std::string::npos) << told[0];
    bb_playernotice_Reset();
}

TEST_F(Settings, FrameRateInForceIsClampedToWhatTheLoopRuns) {
    c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
    struct Case {
        const char* stored;
        int32_t want;
    } cases[] = {
        {"30.0", 30}, {"45.9", 45}, {"60.0", 60},  {"0", 60},   {"-5", 60},
        {"abc", 60},  {"5", 10},    {"1000", 240}, {"nan", 60}, {"inf", 60},
    };
    for (const Case& c : cases) {
        c_Options::m_Set2("framerate", c.stored, false);
        EXPECT_EQ(bb_globals_framerate, c.want) << c.stored;
        EXPECT_EQ(bb_app_UpdateRate(), c.want) << c.stored;
        EXPECT_EQ(c_TimeKeeper::m_main->m_framerate, c.want) << c.stored;
    }
    c_TimeKeeper::m_main.reset();
}

TEST_F(Settings, FileLoggingOnceStoppedStaysOff) {
    c_PrintLogger::m_main = c_PrintLogger::m_new();
    c_Options::m_Set("print_to_log", true, false);
    EXPECT_TRUE(c_PrintLogger::m_main->m_toFile);
    c_Options::m_Set("print_to_log", false, false);
    EXPECT_FALSE(c_PrintLogger::m_main->m_toFile);
    c_Options::m_Set("print_to_log", true, false);
    EXPECT_FALSE(c_PrintLogger::m_main->m_toFile);
    c_PrintLogger::m_main.reset();
}

TEST_F(Settings, VolumesReachEveryGroup) {
    c_SoundGroup::m_groupList.clear();
    bb_globals_InitSoundGroups();
    c_Options::m_Set3("volume_sound", 0.25f, false);
    for (const auto& [name, group] : c_SoundGroup::m_groupList) EXPECT_FLOAT_EQ(group->m_volume, 0.25f) << name;
    c_SoundGroup::m_groupList.clear();
}

TEST_F(Settings, TransPrideTurnsTheSalmonsPinkForTheRun) {
    const c_Vector3 highlight = *bb_globals_GUI_HIGHLIGHT_SALMON;
    const float r = bb_globals_GUI_SALMON->p_r(), g = bb_globals_GUI_SALMON->p_g(), b = bb_globals_GUI_SALMON->p_b();
    const float alpha = bb_globals_GUI_SALMON->m_alpha;
    c_Options::m_Set("trans_pride", true, false);
    EXPECT_TRUE(c_ZelGui::m_TRANS_PRIDE_EASTER_EGG);
    c_Options::m_Set("trans_pride", false, false);
    EXPECT_FALSE(c_ZelGui::m_TRANS_PRIDE_EASTER_EGG);
    EXPECT_FLOAT_EQ(bb_globals_GUI_SALMON->p_r(), 247.0f / 255.0f);
    EXPECT_FLOAT_EQ(bb_globals_GUI_SALMON->p_g(), 168.0f / 255.0f);
    EXPECT_FLOAT_EQ(bb_globals_GUI_SALMON->p_b(), 184.0f / 255.0f);
    EXPECT_FLOAT_EQ(bb_globals_GUI_SALMON->m_alpha, alpha);
    EXPECT_FLOAT_EQ(bb_globals_GUI_HIGHLIGHT_SALMON->m_v[1], 168.0f / 255.0f);
    // The palette is shared by every test of this executable.
    *bb_globals_GUI_HIGHLIGHT_SALMON = highlight;
    bb_globals_GUI_SALMON->p_r2(r);
    bb_globals_GUI_SALMON->p_g2(g);
    bb_globals_GUI_SALMON->p_b2(b);
}
