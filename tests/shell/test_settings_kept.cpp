// A settings file the game will not take (another major or minor version, no
// version line) is kept beside it, byte for byte, before the defaults are
// written; one it cannot read at all is never written over. Either is told
// to the player; the defaults run meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/playernotice.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_sandbox.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using vt_test::ReadFile;
using vt_test::WriteFile;

const std::string kSettings = "settings.csv";
const std::string kDefaultVersionLine = "version\t0.7.16\n";
const std::string kDefaultFramerateLine = "framerate\t60.0\n";
// The log line of a file the version rule turns down.
const std::string kUpdateLine = "GAME UPDATE DETECTED: from '";
// A file of another version that turns the room editor on.
const std::string kOldFile = "version\t0.6.3\nframerate\t30.0\nenable_map_editor\ttrue\n";
const std::string kOldVersion = "0.6.3";
const std::string kOldCopy = "settings.0.6.3.csv";
const std::string kOldCopySecond = "settings.0.6.3 (2).csv";
// What a file that could not be read is told with.
const std::string kReadNotice = "could not be read";
const std::string kKeepNotice = "could not be kept beside";
// A refused file larger than the disc a child process may fill; the
// defaults are smaller, so only the copy runs out of room.
constexpr size_t kCopyDiscBytes = 1024;
constexpr size_t kLargeFileBytes = 3000;
const std::string kLargeOldFile = "version\t0.6.3\ncreature\t" + std::string(kLargeFileBytes, 'x') + "\n";

// A store with the defaults in a save folder of its own, no applier; the log
// goes to the console and is captured per test.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        bb_playernotice_Reset();
        savedApplier_ = c_Options::m_applier;
        c_Options::m_applier = nullptr;
        fresh();
    }
    void TearDown() override {
        c_Options::m_openForRead = savedOpen_;
        c_Options::m_applier = savedApplier_;
        c_Options::m_main.reset();
        bb_playernotice_Reset();
    }
    // A fresh store with the defaults, as start-up makes it.
    static void fresh() {
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
    }
    // Start-up with the settings file as it is: the defaults, then the file.
    static bool start() {
        fresh();
        return c_Options::m_LoadFromFile();
    }
    // What the log receives while f runs (a test's own failures are
    // printed outside it).
    static std::string logged(const std::function<void()>& f) {
        vt_test::LogCapture log;
        f();
        return log.Text();
    }
    fs::path at(const std::string& name) const { return folder_ / name; }
    // The names, sorted as files() gives them.
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // The regular files of the save folder itself.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_.Root()))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    vt_test::TempSaveFolder folder_{"settings_kept"};
    c_Options::Applier savedApplier_ = nullptr;
    int (*savedOpen_)(const char*) = c_Options::m_openForRead;
};

// ---------------------------------------------------------------- another version

struct RefusedCase {
    const char* name;
    std::string bytes;
    std::string keptAs;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SettingsRefused : public SettingsFile, public testing::WithParamInterface<RefusedCase> {};

TEST_P(SettingsRefused, AreKeptBesideWithTheSameBytesBeforeTheDefaultsAreWritten) {
    const RefusedCase& c = GetParam();
    WriteFile(at(kSettings), c.bytes);
    bool loaded = false;
    const std::string log = logged([&] { loaded = start(); });
    EXPECT_TRUE(loaded);
    EXPECT_NE(log.find(kUpdateLine), std::string::npos) << log;
    // None of the file is used, and it is still there as it was.
    EXPECT_EQ(c_Options::m_CheckString("framerate"), "60.0");
    EXPECT_FALSE(c_Options::m_Check("enable_map_editor"));
    EXPECT_EQ(ReadFile(at(kSettings)), c.bytes);
    EXPECT_EQ(ReadFile(at(c.keptAs)), c.bytes) << "not kept as '" << c.keptAs << "'";

    bool saved = false;
    logged([&] { saved = c_Options::m_SaveToFile(); });
    EXPECT_TRUE(saved);
    const std::string written = ReadFile(at(kSettings));
    EXPECT_NE(written.find(kDefaultVersionLine), std::string::npos) << written;
    EXPECT_NE(written.find(kDefaultFramerateLine), std::string::npos) << written;
    EXPECT_EQ(ReadFile(at(c.keptAs)), c.bytes);
    EXPECT_EQ(files(), sorted({c.keptAs, kSettings}));
    EXPECT_TRUE(bb_playernotice_Take().empty());
    // The next start takes the defaults written and keeps nothing more.
    logged([&] { loaded = start(); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(c_Options::m_CheckString("version"), "0.7.16");
    EXPECT_EQ(files(), sorted({c.keptAs, kSettings}));
}

// A UTF-16 file with its byte-order mark, as a text editor may save it.
std::string utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char ch : ascii) {
        out += ch;
        out += '\0';
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRefused,
    testing::Values(
        RefusedCase{"AnotherMinorVersion", kOldFile, kOldCopy},
        RefusedCase{"AnotherMajorVersion", "version\t1.7.16\nframerate\t30.0\nenable_map_editor\ttrue\n",
                    "settings.1.7.16.csv"},
        RefusedCase{"NoVersionLine", "framerate\t30.0\nenable_map_editor\ttrue\n", "settings.unversioned.csv"},
        // The version names no folder and holds no space in the name.
        RefusedCase{"AVersionLineWithGarbage", "version\t../../x y\tz\nframerate\t30.0\n", "settings..._.._x_y.csv"},
        RefusedCase{"AVersionLongerThanANameTakes", "version\t0.6." + std::string(200, '7') + "\nframerate\t30.0\n",
                    "settings.0.6." + std::string(c_Options::m_MAX_LABEL_CHARS - 4, '7') + ".csv"},
        // The copy keeps the bytes, not the text they decode to.
        RefusedCase{"AnotherVersionInUtf16", utf16(kOldFile), kOldCopy}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a copy there already

struct PresentCase {
    const char* name;
    // What stands at the first name before the start.
    std::function<void(const fs::path& first)> put;
    std::string keptAs;
};
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class SettingsCopyPresent : public SettingsFile, public testing::WithParamInterface<PresentCase> {};

TEST_P(SettingsCopyPresent, IsNeverWrittenOverWithOtherBytes) {
    const PresentCase& c = GetParam();
    WriteFile(at(kSettings), kOldFile);
    c.put(at(kOldCopy));
    std::map<std::string, std::string> before;
    for (const std::string& name : files())
        if (name != kSettings) before[name] = ReadFile(at(name));
    bool saved = false;
    logged([&] {
        start();
        saved = c_Options::m_SaveToFile();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile(at(c.keptAs)), kOldFile);
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(at(name)), bytes) << name;
    // No file but the copy comes to those there before.
    std::set<std::string> want{kSettings, c.keptAs};
    for (const auto& [name, bytes] : before) want.insert(name);
    EXPECT_EQ(files(), std::vector<std::string>(want.begin(), want.end()));
    EXPECT_NE(ReadFile(at(kSettings)).find(kDefaultVersionLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Present, SettingsCopyPresent,
    testing::Values(
        // Kept by an earlier start: no second copy.
        PresentCase{"TheSameBytes", [](const fs::path& first) { WriteFile(first, kOldFile); }, kOldCopy},
        PresentCase{"OtherBytes", [](const fs::path& first) { WriteFile(first, "version\t0.6.3\nmine\tyes\n"); },
                    kOldCopySecond},
        PresentCase{"AFolder", [](const fs::path& first) { fs::create_directories(first / "inside"); }, kOldCopySecond},
        PresentCase{"TwoCopiesOfOtherBytes",
                    [](const fs::path& first) {
                        WriteFile(first, "a");
                        WriteFile(first.parent_path() / kOldCopySecond, "b");
                    },
                    "settings.0.6.3 (3).csv"}),
    [](const testing::TestParamInfo<PresentCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- no copy can be written

// Every check runs in a child process (a full disc is one whose files may
// not grow); each bit of the exit status is one check that failed.
struct NoCopyCase {
    const char* name;
    size_t discBytes;
    std::string bytes;
    std::function<void(const vt_test::TempSaveFolder&)> put;
};
void PrintTo(const NoCopyCase& c, std::ostream* os) { *os << c.name; }

class SettingsNoCopy : public SettingsFile, public testing::WithParamInterface<NoCopyCase> {};

TEST_P(SettingsNoCopy, LeaveTheFileAsItIsAndAreToldOnce) {
    const NoCopyCase& c = GetParam();
    WriteFile(at(kSettings), c.bytes);
    c.put(folder_);
    const std::vector<std::string> before = files();
    const fs::path log = folder_ / "logs/child.txt";
    const int status = vt_test::RunWithFileSizeLimit(c.discBytes, log.string(), [&] {
        int failed = 0;
        start();
        if (c_Options::m_SaveToFile()) failed |= 1;
        c_Options::m_Set("fullscreen", true, true);
        if (c_Options::m_SaveToFile()) failed |= 2;
        const std::vector<std::string> told = bb_playernotice_Take();
        if (told.size() != 1 || told[0].find(kKeepNotice) == std::string::npos) failed |= 4;
        return failed;
    });
    EXPECT_EQ(status, 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(at(kSettings)), c.bytes);
    EXPECT_EQ(files(), before) << "a copy or a temporary file was left";
    EXPECT_NE(ReadFile(log).find("ERROR: could not keep the settings file"), std::string::npos) << ReadFile(log);
}

INSTANTIATE_TEST_SUITE_P(Copies, SettingsNoCopy,
                         testing::Values(NoCopyCase{"TheDiscIsFull", kCopyDiscBytes, kLargeOldFile,
                                                    [](const vt_test::TempSaveFolder&) {}},
                                         NoCopyCase{"EveryNameIsTaken", size_t(1) << 30, kOldFile,
                                                    [](const vt_test::TempSaveFolder& folder) {
                                                        for (int32_t n = 1; n <= c_Options::m_MAX_KEPT_COPIES; ++n)
                                                            WriteFile(folder / c_Options::m_KeptName(kOldVersion, n),
                                                                      "other");
                                                    }}),
                         [](const testing::TestParamInfo<NoCopyCase>& info) { return std::string(info.param.name); });

// A copy that could not be written at the start is written by a later save
// once there is room, and only then do the defaults go over the file.
TEST_F(SettingsFile, ACopyThatFailedIsWrittenByALaterSaveWithRoom) {
    WriteFile(at(kSettings), kLargeOldFile);
    const fs::path log = folder_ / "logs/child.txt";
    const int status = vt_test::RunWithFileSizeLimit(kCopyDiscBytes, log.string(), [&] {
        int failed = 0;
        start();
        if (c_Options::m_SaveToFile()) failed |= 1;
        vt_test::LiftFileSizeLimit();
        if (!c_Options::m_SaveToFile()) failed |= 2;
        return failed;
    });
    EXPECT_EQ(status, 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(at(kOldCopy)), kLargeOldFile);
    EXPECT_NE(ReadFile(at(kSettings)).find(kDefaultVersionLine), std::string::npos);
}

// ---------------------------------------------------------------- unreadable

struct UnreadableSettingsCase {
    const char* name;
    // Spoils the good settings file saved before; false to skip the case.
    std::function<bool(const fs::path& file)> spoil;
};
void PrintTo(const UnreadableSettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsUnreadableFile : public SettingsFile, public testing::WithParamInterface<UnreadableSettingsCase> {};

TEST_P(SettingsUnreadableFile, RunOnTheDefaultsAndAreNeverWrittenOver) {
    const std::string good = kDefaultVersionLine + "framerate\t30.0\nenable_map_editor\ttrue\n";
    WriteFile(at(kSettings), good);
    if (!GetParam().spoil(at(kSettings))) GTEST_SKIP() << "permissions do not bite for this user";
    const bool folder = fs::is_directory(at(kSettings));
    const bool pipe = fs::is_fifo(at(kSettings));
    // A start that waits on the pipe is let go, and fails, after a bound.
    std::optional<vt_test::FifoWatch> watch;
    if (pipe) watch.emplace(at(kSettings));
    bool loaded = true, saved = true, savedAgain = true;
    const std::string log = logged([&] {
        loaded = start();
        saved = c_Options::m_SaveToFile();
        c_Options::m_Set("enable_map_editor", true, true);
        savedAgain = c_Options::m_SaveToFile();
    });
    if (watch) {
        EXPECT_FALSE(watch->Stop()) << "the start waited for a writer of the pipe";
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(c_Options::m_CheckString("framerate"), "60.0");
    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedAgain);
    // Left as it was: the same bytes, the same folder or the same pipe.
    c_Options::m_openForRead = savedOpen_;
    fs::permissions(at(kSettings), fs::perms::owner_all);
    if (folder) EXPECT_TRUE(fs::is_regular_file(at(kSettings) / "inside"));
    else if (pipe) EXPECT_TRUE(fs::is_fifo(at(kSettings)));
    else EXPECT_EQ(ReadFile(at(kSettings)), good);
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log;
    EXPECT_NE(told[0].find(kReadNotice), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(at(kSettings).string()), std::string::npos) << told[0];
    EXPECT_EQ(files().size(), folder || pipe ? 0u : 1u) << "a temporary file or a copy was left";
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsUnreadableFile,
                         testing::Values(UnreadableSettingsCase{"AFolderInItsPlace",
                                                                [](const fs::path& file) {
                                                                    fs::remove(file);
                                                                    WriteFile(file / "inside", "x");
                                                                    return true;
                                                                }},
                                         UnreadableSettingsCase{"APipeInItsPlace",
                                                                [](const fs::path& file) {
                                                                    fs::remove(file);
                                                                    return vt_test::MakeFifo(file);
                                                                }},
                                         UnreadableSettingsCase{"APermissionRefused",
                                                                [](const fs::path& file) {
                                                                    if (::geteuid() == 0) return false;
                                                                    fs::permissions(file, fs::perms::none);
                                                                    return true;
                                                                }},
                                         UnreadableSettingsCase{"AFailingDisc",
                                                                [](const fs::path&) {
                                                                    c_Options::m_openForRead = [](const char*) {
                                                                        errno = EIO;
                                                                        return -1;
                                                                    };
                                                                    return true;
                                                                }}),
                         [](const testing::TestParamInfo<UnreadableSettingsCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- a linked file

// A player who keeps the settings elsewhere makes settings.csv a symbolic
// link: the save writes the file the link ends in, and the link stays. A
// link that ends nowhere a file can be written fails as any file that
// cannot be written: told, and nothing else changes.
struct LinkedCase {
    const char* name;
    // Makes settings.csv in the save folder a link; the file it ends in.
    std::function<fs::path(const fs::path& saveFolder, const fs::path& elsewhere)> link;
    bool written;
};
void PrintTo(const LinkedCase& c, std::ostream* os) { *os << c.name; }

// The names in a folder a write left behind: its temporary files.
std::vector<std::string> temporariesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".part") != std::string::npos) names.push_back(e.path().string());
    return names;
}

class SettingsLinked : public SettingsFile, public testing::WithParamInterface<LinkedCase> {};

TEST_P(SettingsLinked, WriteTheFileTheLinkEndsInAndTheLinkStays) {
    const LinkedCase& c = GetParam();
    const fs::path elsewhere = vt_test::ScratchFolder("settings_elsewhere");
    const fs::path target = c.link(folder_.Root(), elsewhere);
    const fs::path link = fs::read_symlink(at(kSettings));
    if (c.written) WriteFile(target, kDefaultVersionLine + "framerate\t30.0\n");
    bool saved = !c.written;
    const std::string log = logged([&] {
        start();
        c_Options::m_Set("enable_map_editor", true, false);
        saved = c_Options::m_SaveToFile();
    });
    EXPECT_EQ(saved, c.written) << log;
    EXPECT_TRUE(fs::is_symlink(at(kSettings))) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(at(kSettings)), link);
    const std::vector<std::string> told = bb_playernotice_Take();
    if (c.written) {
        const std::string text = ReadFile(target);
        EXPECT_NE(text.find("framerate\t30.0\n"), std::string::npos) << text;
        EXPECT_NE(text.find("enable_map_editor\ttrue\n"), std::string::npos) << text;
        EXPECT_TRUE(told.empty()) << log;
        EXPECT_TRUE(temporariesIn(target.parent_path()).empty());
    } else {
        EXPECT_FALSE(fs::exists(target));
        ASSERT_EQ(told.size(), 1u) << log;
        EXPECT_NE(told[0].find("could not be written"), std::string::npos) << told[0];
    }
    EXPECT_TRUE(temporariesIn(folder_.Root()).empty());
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsLinked,
                         testing::Values(LinkedCase{"ToAFileElsewhere",
                                                    [](const fs::path& save, const fs::path& elsewhere) {
                                                        fs::create_symlink(elsewhere / kSettings, save / kSettings);
                                                        return elsewhere / kSettings;
                                                    },
                                                    true},
                                         LinkedCase{"RelativeToItsFolder",
                                                    [](const fs::path& save, const fs::path&) {
                                                        fs::create_directories(save / "mine");
                                                        fs::create_symlink("mine/my_settings.csv", save / kSettings);
                                                        return save / "mine/my_settings.csv";
                                                    },
                                                    true},
                                         LinkedCase{"AChainOfLinks",
                                                    [](const fs::path& save, const fs::path& elsewhere) {
                                                        fs::create_symlink(elsewhere / kSettings, save / "chain.csv");
                                                        fs::create_symlink("chain.csv", save / kSettings);
                                                        return elsewhere / kSettings;
                                                    },
                                                    true},
                                         LinkedCase{"IntoAMissingFolder",
                                                    [](const fs::path& save, const fs::path& elsewhere) {
                                                        fs::create_symlink(elsewhere / "gone" / kSettings,
                                                                           save / kSettings);
                                                        return elsewhere / "gone" / kSettings;
                                                    },
                                                    false},
                                         LinkedCase{"BelowAFile",
                                                    [](const fs::path& save, const fs::path& elsewhere) {
                                                        WriteFile(elsewhere / "a_file", "not a folder");
                                                        fs::create_symlink(elsewhere / "a_file" / kSettings,
                                                                           save / kSettings);
                                                        return elsewhere / "a_file" / kSettings;
                                                    },
                                                    false}),
                         [](const testing::TestParamInfo<LinkedCase>& info) { return std::string(info.param.name); });

}  // namespace
