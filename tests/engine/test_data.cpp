// Data paths and file access: the scheme mapping, data paths from bare
// names, the checked join for names from files, text decoding by byte-order
// mark, whole-file reads, image decoding to RGBA, and the desktop programs
// run with argument vectors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app.h"
#include "engine/data.h"
#include "tests/support/param_names.h"

namespace {

// Checks the engine's file layer, from pure path strings up to the outside programs it starts.
// Tables of input and expected result drive the path, join and text functions, and the file and
// image cases read small fixtures from the source tree. The program cases point PATH at a
// temporary folder of shell scripts that record their arguments. kFixtures ends in a slash, so a
// file name is appended to it directly.
const std::string kFixtures = std::string(VT_SOURCE_DIR) + "/tests/engine/fixtures/";

struct PathCase {
    std::string in;
    std::string out;
};

TEST(DataPaths, FixDataPathMakesBareRelativePathsDataPaths) {
    // A path is left alone when it starts with "/" or "./", or when its first slash directly
    // follows a colon, as in "C:/x". In "a/b:/c" the first slash is at index 1 and the one after
    // the colon at index 4, so the name counts as bare and gets the prefix.
    const PathCase cases[] = {
        {"gfx/a.png", "mardovan://data/gfx/a.png"},
        {"a.png", "mardovan://data/a.png"},
        {"./gfx/a.png", "./gfx/a.png"},
        {"/tmp/a.png", "/tmp/a.png"},
        {"mardovan://data/gfx/a.png", "mardovan://data/gfx/a.png"},
        {"mardovan://internal/shot.bmp", "mardovan://internal/shot.bmp"},
        {"C:/x", "C:/x"},
        // The first "/" is not the one after the colon: no scheme.
        {"a/b:/c", "mardovan://data/a/b:/c"},
        {"", "mardovan://data/"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(bb_data_FixDataPath(c.in), c.out) << c.in;
}

TEST(DataPaths, SchemesMapIntoTheApplicationFolder) {
    // An empty result means that the path has the scheme but names no known folder. The folder
    // name has to match up to its slash, so "datax" is not taken for "data". Paths without the
    // scheme pass through unchanged, relative ones included.
    const PathCase cases[] = {
        {"mardovan://data/sfx/click.wav", "/app/data/sfx/click.wav"},
        {"mardovan://internal/shot.bmp", "/app/internal/shot.bmp"},
        {"mardovan://external/x.txt", "/app/external/x.txt"},
        {"mardovan://datax/sfx/click.wav", ""},
        {"mardovan:foo", ""},
        {"mardovan://", ""},
        {"gfx/a.png", "gfx/a.png"},
        {"/tmp/a.png", "/tmp/a.png"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(bb_data_MapPath(c.in, "/app", "/app/internal"), c.out) << c.in;
}

TEST(DataPaths, ApplicationFolderFromTheExecutablePath) {
    // The last component is dropped and "/./" steps are folded away; in a macOS bundle the sibling
    // Resources folder is taken. An executable directly under the root gives "", which still works
    // as a prefix: "" + "/data/a.png" stays absolute.
    const PathCase cases[] = {
        {"/usr/games/vellamartesk", "/usr/games"},
        {"/a/./b/./vellamartesk", "/a/b"},
        {"/x/Name.app/Contents/MacOS/vellamartesk", "/x/Name.app/Contents/Resources"},
        {"/vellamartesk", ""},
        {"vellamartesk", ""},
    };
    for (const PathCase& c : cases) EXPECT_EQ(bb_data_AppFolderFromExePath(c.in), c.out) << c.in;
}

TEST(DataPaths, DataFolderIsBesideTheExecutable) {
    char real[PATH_MAX];
    // Both folders go through realpath, since links or dots can spell one folder in two ways. A
    // failed call must stop the test, because the buffer would hold no string to compare.
    ASSERT_NE(::realpath(VT_BINARY_DIR "/bin", real), nullptr);
    char app[PATH_MAX];
    ASSERT_NE(::realpath(bb_data_AppFolder().c_str(), app), nullptr);
    EXPECT_STREQ(app, real);
    EXPECT_EQ(bb_data_PathToFilePath("mardovan://data/gfx/a.png"), bb_data_AppFolder() + "/data/gfx/a.png");
    struct stat st {};
    EXPECT_EQ(::stat(bb_data_PathToFilePath("mardovan://data/").c_str(), &st), 0);
}

TEST(DataPaths, JoinCheckedKeepsNamesInsideTheirFolder) {
    struct JoinCase {
        std::string folder, name, out;
    };
    // An empty out means refused. ".." is refused as a whole component, with slash and backslash
    // both as separators, so "a..b.mc" and "..." pass while "reef/.." does not, even though it
    // only leads back to the folder. The name with a zero byte needs its length given, or the
    // literal would end at "a".
    const JoinCase cases[] = {
        {"/save/creatures", "eel.json", "/save/creatures/eel.json"},
        {"/save/creatures/", "eel.json", "/save/creatures/eel.json"},
        {"levels", "reef/level.mc", "levels/reef/level.mc"},
        {"levels", "a..b.mc", "levels/a..b.mc"},
        {"levels", "...", "levels/..."},
        {"levels", "./a.mc", "levels/./a.mc"},
        // No folder: the name stays relative, never "/" + name.
        {"", "eel.json", "eel.json"},
        {"", "reef/level.mc", "reef/level.mc"},
        // Refused.
        {"levels", "", ""},
        {"levels", "..", ""},
        {"levels", "../secret", ""},
        {"levels", "reef/../../secret", ""},
        {"levels", "reef/..", ""},
        {"levels", "reef\\..\\..\\secret", ""},
        {"levels", "/etc/passwd", ""},
        {"levels", "\\server\\share", ""},
        {"levels", "mardovan://data/x", ""},
        {"levels", std::string("a\0b", 3), ""},
    };
    ::testing::internal::CaptureStdout();
    for (const JoinCase& c : cases) EXPECT_EQ(bb_data_JoinChecked(c.folder, c.name), c.out) << c.name;
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("| ERROR: refused file name '../secret'"), std::string::npos) << log;
}

// Text decoding.

struct DecodeCase {
    const char* name;
    // UTF-16 text contains zero bytes, so such rows build the string with an explicit length.
    std::string bytes;
    std::string text;  // UTF-8
};

// Printed in failure messages and test listings.
inline void PrintTo(const DecodeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

class TextDecoding : public ::testing::TestWithParam<DecodeCase> {};

// A byte-order mark decides first and is removed. Text without one is kept if it is valid UTF-8;
// otherwise each byte becomes the character with that number.
TEST_P(TextDecoding, DecodesByTheStartOfTheBytes) { EXPECT_EQ(bb_data_DecodeText(GetParam().bytes), GetParam().text); }

// In the pair row the little-endian units are D83D and DC1F: 0x10000 + (0x3D << 10) + 0x1F is
// 0x1F41F, in UTF-8 F0 9F 90 9F. A lone half becomes U+FFFD and decoding goes on with the next
// unit. In "cut_short" E4 becomes C3 A4 and B8 becomes C2 B8. Literals are split before "A" and
// "B" because a hex escape would take those letters as further digits.
INSTANTIATE_TEST_SUITE_P(
    Marks, TextDecoding,
    ::testing::Values(DecodeCase{"ascii", "key\tvalue\n", "key\tvalue\n"},
                      DecodeCase{"utf8", "caf\xC3\xA9 \xE4\xB8\xAD", "caf\xC3\xA9 \xE4\xB8\xAD"},
                      DecodeCase{"utf8_mark", "\xEF\xBB\xBFhi", "hi"},
                      DecodeCase{"utf8_four_bytes", "fish \xF0\x9F\x90\x9F", "fish \xF0\x9F\x90\x9F"},
                      DecodeCase{"utf16be",
                                 std::string("\xFE\xFF\x00"
                                             "A\x00\xE9\x4E\x2D",
                                             8),
                                 "A\xC3\xA9\xE4\xB8\xAD"},
                      DecodeCase{"utf16le",
                                 std::string("\xFF\xFE"
                                             "A\x00\xE9\x00",
                                             6),
                                 "A\xC3\xA9"},
                      DecodeCase{"utf16_odd_byte_ignored",
                                 std::string("\xFF\xFE"
                                             "A\x00"
                                             "B",
                                             5),
                                 "A"},
                      DecodeCase{"utf16_mark_only", "\xFF\xFE", ""},
                      DecodeCase{"utf16_surrogate_pair", std::string("\xFF\xFE\x3D\xD8\x1F\xDC", 6),
                                 "\xF0\x9F\x90\x9F"},
                      DecodeCase{"utf16_lone_surrogate",
                                 std::string("\xFF\xFE\x3D\xD8"
                                             "A\x00",
                                             6),
                                 "\xEF\xBF\xBD"
                                 "A"},
                      // Not UTF-8: every byte one character.
                      DecodeCase{"latin1", "caf\xE9 cr\xE8me", "caf\xC3\xA9 cr\xC3\xA8me"},
                      DecodeCase{"cut_short", "ok\xE4\xB8", "ok\xC3\xA4\xC2\xB8"},
                      DecodeCase{"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                      DecodeCase{"encoded_surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
                      DecodeCase{"mark_then_latin1", "\xEF\xBB\xBF\xE9", "\xC3\xA9"}, DecodeCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole files.

TEST(DataFiles, LoadStringDecodesFiles) {
    EXPECT_EQ(bb_data_LoadString(kFixtures + "utf16le.txt"), "Tesk \xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(bb_data_LoadString(kFixtures + "latin1.txt"), "Caf\xC3\xA9 cr\xC3\xA8me");
    // A missing file reads as empty text, the same result as an existing empty file, so this value
    // cannot tell them apart.
    EXPECT_EQ(bb_data_LoadString(kFixtures + "missing.txt"), "");
    EXPECT_EQ(bb_data_LoadString("mardovan://datax/whatever.txt"), "");
    EXPECT_EQ(bb_data_OpenFile("mardovan://datax/whatever.txt", "rb"), nullptr);
}

TEST(DataFiles, LoadStringReadsPastTheBlockSize) {
    std::string path = ::testing::TempDir() + "vt_big.txt";
    std::string text;
    // This makes 28890 bytes: 3000 lines of 6 fixed characters plus 10890 digits. Read in blocks
    // of 4096, that is seven full blocks and a last one of 218.
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_GT(text.size(), 3 * 4096u);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(bb_data_LoadString(path), text);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(bb_data_LoadData(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    EXPECT_EQ(bb_data_LoadString(path), "");
    ::unlink(path.c_str());
}

TEST(DataFiles, LoadDataFailsForMissingFiles) {
    std::vector<uint8_t> bytes{1, 2};
    EXPECT_FALSE(bb_data_LoadData(kFixtures + "missing.bin", bytes));
    EXPECT_EQ(bytes.size(), 2u);
}

TEST(DataFiles, AppLoadStringTakesBareNamesFromTheDataFolder) {
    // A bare name is a data path; an absolute one is used as it is.
    EXPECT_EQ(bb_app_LoadString(kFixtures + "latin1.txt"), "Caf\xC3\xA9 cr\xC3\xA8me");
    EXPECT_EQ(bb_app_LoadString("no/such/file/in/data.txt"), "");
}

// Images.

struct ImageCase {
    const char* file;
    // components is the channel count stored in the file, while rgba is the widened result and so
    // has width * height * 4 entries.
    int32_t width, height, components;
    std::vector<uint8_t> rgba;
};

// Printed in failure messages and test listings.
inline void PrintTo(const ImageCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.file); }

class ImageLoading : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageLoading, DecodesToRgba) {
    const ImageCase& c = GetParam();
    std::vector<uint8_t> raw;
    int32_t w = 0, h = 0, comp = 0;
    ASSERT_TRUE(LoadImageData(kFixtures + c.file, raw, w, h, comp));
    EXPECT_EQ(comp, c.components);
    EXPECT_EQ(raw.size(), static_cast<size_t>(w * h * comp));

    std::vector<uint8_t> buffer;
    int32_t info[2] = {0, 0};
    // The same file is now widened to four bytes a pixel. Grey is repeated into red, green and
    // blue, and a missing alpha becomes 255: the grey and alpha pair 10, 20 gives 10, 10, 10, 20.
    ASSERT_TRUE(HostLoadImageData(buffer, kFixtures + c.file, info));
    EXPECT_EQ(info[0], c.width);
    EXPECT_EQ(info[1], c.height);
    EXPECT_EQ(buffer, c.rgba);
}

INSTANTIATE_TEST_SUITE_P(Components, ImageLoading,
                         ::testing::Values(ImageCase{"grey_2x1.png", 2, 1, 1, {10, 10, 10, 255, 200, 200, 200, 255}},
                                           ImageCase{
                                               "greyalpha_2x1.png", 2, 1, 2, {10, 10, 10, 20, 200, 200, 200, 255}},
                                           ImageCase{"rgb_1x2.png", 1, 2, 3, {1, 2, 3, 255, 4, 5, 6, 255}},
                                           ImageCase{"rgba_1x1.png", 1, 1, 4, {9, 8, 7, 6}}),
                         vt_test::NameOf(&ImageCase::file));

TEST(ImageLoadingFailures, BadFilesAndFullBuffersGiveNothing) {
    std::vector<uint8_t> buffer;
    int32_t info[2] = {-1, -1};
    EXPECT_FALSE(HostLoadImageData(buffer, kFixtures + "broken.png", info));
    EXPECT_FALSE(HostLoadImageData(buffer, kFixtures + "missing.png", info));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(info[0], -1);

    // A buffer that already holds something is refused although the file is good, and its content
    // stays as it was.
    std::vector<uint8_t> full{42};
    EXPECT_FALSE(HostLoadImageData(full, kFixtures + "rgba_1x1.png", info));
    EXPECT_EQ(full, std::vector<uint8_t>{42});

    // Room for the width only.
    int32_t widthOnly[1] = {0};
    std::vector<uint8_t> one;
    EXPECT_TRUE(HostLoadImageData(one, kFixtures + "rgb_1x2.png", widthOnly));
    EXPECT_EQ(widthOnly[0], 1);
}

// Desktop programs.

class DesktopPrograms : public ::testing::Test {
protected:
    std::string dir;
    std::string oldPath;

    // PATH is set to the temporary folder alone, so programs installed on the machine are not
    // found there. The environment belongs to the whole test process, so TearDown has to put it
    // back.
    void SetUp() override {
        char tmpl[] = "/tmp/vt_fakebinXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const char* p = std::getenv("PATH");
        oldPath = p ? p : "";
        ::setenv("PATH", dir.c_str(), 1);
        ::setenv("VT_FAKE_ARGS", (dir + "/args").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        ::unsetenv("VT_FAKE_ARGS");
        // This has to come after PATH is restored, because the shell finds rm through it.
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // A stand-in program that records its arguments one per line.
    void fakeProgram(const std::string& name, const std::string& printed, int status) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VT_FAKE_ARGS.tmp\"\n"
                            << "/bin/mv \"$VT_FAKE_ARGS.tmp\" \"$VT_FAKE_ARGS\"\n"
                            << "printf '%s' '" << printed << "'\nexit " << status << "\n";
        ::chmod(path.c_str(), 0755);
    }
    std::string args() {
        std::ifstream f(dir + "/args");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(DesktopPrograms, FolderChooserPassesTitleAndFolderAsPlainArguments) {
    fakeProgram("zenity", "/picked/folder\n", 0);
    // A shell would run the $(...) and backtick parts and use up the quotes. Passed as one
    // argument, the title has to reach the record letter for letter.
    const std::string title = "Pick $(touch " + dir + "/pwned); `id` \"x\"";
    EXPECT_EQ(hostRequestDir(title, "/start"), "/picked/folder");
    EXPECT_EQ(args(), "--file-selection\n--directory\n--title=" + title + "\n--filename=/start/\n");
    EXPECT_NE(::access((dir + "/pwned").c_str(), F_OK), 0);
}

TEST_F(DesktopPrograms, FolderChooserCancelledGivesNothing) {
    fakeProgram("zenity", "", 1);
    EXPECT_EQ(hostRequestDir("", ""), "");
    // An empty title or folder leaves its option out altogether instead of passing an empty value.
    EXPECT_EQ(args(), "--file-selection\n--directory\n");
}

TEST_F(DesktopPrograms, WithoutTheDialogProgramTheChooserLogsAndGivesNothing) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(hostRequestDir("Recordings", "/tmp"), "");
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("| ERROR: no folder chooser"), std::string::npos) << log;
}

TEST_F(DesktopPrograms, OpenUrlRunsTheOpenerWithTheAddressAsOneArgument) {
    fakeProgram("xdg-open", "", 0);
    const std::string url = "https://example.org/a?b=1&c=$(id)";
    // True says only that the opener was started, so the loop polls for up to 500 * 10 ms = 5 s.
    // If no record comes, args() is empty and the last check fails.
    ASSERT_TRUE(bb_data_OpenUrl(url));
    // The opener runs on its own; wait for its record.
    for (int i = 0; i < 500 && ::access((dir + "/args").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(args(), url + "\n");
}

TEST_F(DesktopPrograms, OpenUrlRefusesOptionsAndReportsAMissingOpener) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(bb_data_OpenUrl("--help"));
    EXPECT_FALSE(bb_data_OpenUrl(""));
    EXPECT_FALSE(bb_data_OpenUrl("https://example.org/"));  // no xdg-open on PATH
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("xdg-open"), std::string::npos) << log;
}

}  // namespace
