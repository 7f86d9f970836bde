/*
 * Checks where the game keeps its user data and how it gets there: choosing the save path from the
 * home folder, the password entry or a fallback, creating the folder tree, and replacing a file
 * whole or not at all. Version parsing and vector conversion are checked beside these. The path
 * and file tests work in a scratch folder named after the process id, and those that change the
 * environment or the working directory put it back, since both belong to the whole process.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/wholefile.h"
#include "shell/globals.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

// How far a file may grow on the full disc a child process plays.
constexpr size_t kFullDiscBytes = 1024;

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets or clears an environment variable for one test and puts it back.
class EnvVar {
public:
    // A null value unsets the variable. The old value is copied into a string because the pointer
    // from getenv may not survive the setenv that follows.
    EnvVar(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
        else unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    // Tells a variable that was unset from one that was empty, so the destructor restores the
    // right one of the two.
    bool m_had = false;
};

// The root folder is removed but not created before a test, so a test that needs it to exist makes
// it itself. The global save path is cleared afterwards so that it does not name a deleted folder.
class SaveFolder : public testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("vt_save_" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override {
        fs::remove_all(root);
        bb_globals_PATH_SAVE = "";
    }
};

}  // namespace

TEST_F(SaveFolder, FirstStartCreatesTheFolderItsParentsAndFourSubFolders) {
    // None of these folders exists yet, not even the root, so the call has to create the whole
    // chain.
    const std::string save = (root / "home" / "Documents" / "VellamarTesk").string() + "/";
    testing::internal::CaptureStdout();
    bb_globals_InitializeSavePathAt(save);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "|  %%% saving user data to : " + save + "\n");
    EXPECT_EQ(bb_globals_PATH_SAVE, save);
    for (const char* sub : {"levels", "logs", "recordings", "creatures"})
        EXPECT_TRUE(fs::is_directory(save + sub)) << sub;
    // A second start finds everything and changes nothing.
    std::ofstream(save + "logs/keep.txt") << "kept";
    testing::internal::CaptureStdout();
    bb_globals_InitializeSavePathAt(save);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readAll(save + "logs/keep.txt"), "kept");
}

TEST_F(SaveFolder, FileNamedLikeASubFolderIsLeftAlone) {
    const std::string save = root.string() + "/";
    fs::create_directories(root);
    std::ofstream(root / "levels") << "not a folder";
    testing::internal::CaptureStdout();
    bb_globals_InitializeSavePathAt(save);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::is_regular_file(root / "levels"));
    EXPECT_EQ(readAll(root / "levels"), "not a folder");
    EXPECT_TRUE(fs::is_directory(root / "logs"));
}

// A home counts only if it is an absolute path: "anna" is passed over for "/home/bert", and "bert"
// alone leads to the fallback. The slash before Documents is added only where missing, so
// "/home/anna" and "/home/anna/" give the same path.
TEST_F(SaveFolder, HomeComesFirstThenThePasswordEntryThenBesideTheGame) {
    struct Case {
        const char* name;
        const char* home;
        const char* passwdHome;
        const char* expected;  // null: the fallback beside the game
    } cases[] = {
        {"home", "/home/anna", "/home/bert", "/home/anna/Documents/VellamarTesk/"},
        {"home with slash", "/home/anna/", "", "/home/anna/Documents/VellamarTesk/"},
        {"home unset", nullptr, "/home/bert", "/home/bert/Documents/VellamarTesk/"},
        {"home empty", "", "/home/bert", "/home/bert/Documents/VellamarTesk/"},
        {"home relative", "anna", "/home/bert", "/home/bert/Documents/VellamarTesk/"},
        {"no home at all", nullptr, "", nullptr},
        {"relative passwd home", "", "bert", nullptr},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        std::string path = bb_globals_ChooseSavePathFrom(c.home, c.passwdHome);
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.expected) {
            EXPECT_EQ(path, c.expected) << c.name;
            EXPECT_EQ(log, "") << c.name;
        } else {
            // The folder name has 16 characters and the two slashes make 18. Only this end is
            // compared, because what comes before it depends on the working directory.
            EXPECT_EQ(path.substr(path.size() - 18), "/VellamarTeskData/") << c.name << ": " << path;
            EXPECT_NE(log.find(path), std::string::npos) << c.name << ": the fallback is logged";
        }
    }
}

TEST_F(SaveFolder, HomeDecidesOverThePasswordEntryAndUserIsIgnored) {
    EnvVar user("USER", "root");
    // The folder h is never created: choosing a path does not require it to exist.
    EnvVar home("HOME", (root / "h").c_str());
    EXPECT_EQ(bb_globals_ChooseSavePath(), (root / "h").string() + "/Documents/VellamarTesk/");
}

TEST_F(SaveFolder, WithoutHomeThePasswordEntryOfTheRunningUserDecides) {
    struct passwd* pw = getpwuid(getuid());
    if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/')
        GTEST_SKIP() << "the running user has no home in the password database";
    // Copied before the call under test, because getpwuid returns static storage that another
    // lookup may overwrite.
    std::string expected = pw->pw_dir;
    if (expected.back() != '/') expected += '/';
    // No account should have this name, so a lookup by USER instead of by user id would miss the
    // expected home.
    EnvVar user("USER", "no_such_user_vt_4711");
    EnvVar home("HOME", nullptr);
    EXPECT_EQ(bb_globals_ChooseSavePath(), expected + "Documents/VellamarTesk/");
}

TEST_F(SaveFolder, FallbackResolvesThreeFoldersUpFromTheWorkingDirectory) {
    fs::path deep = root / "a" / "b" / "c";
    fs::create_directories(deep);
    // Has to exist before fs::canonical is called on it below, which fails for a missing path.
    fs::create_directories(root / "VellamarTeskData");
    fs::path old = fs::current_path();
    fs::current_path(deep);
    testing::internal::CaptureStdout();
    std::string path = bb_globals_ChooseSavePathFrom(nullptr, "");
    testing::internal::GetCapturedStdout();
    // Restored before the check, so that a failure cannot leave later tests in a folder that
    // TearDown removes.
    fs::current_path(old);
    EXPECT_EQ(path, fs::canonical(root / "VellamarTeskData").string() + "/");
}

// Going up from "/" stays at "/", so the climb of three folders has nowhere to go. The result must
// still be absolute and end in the data folder.
TEST_F(SaveFolder, FallbackIsNeverTheRoot) {
    fs::path old = fs::current_path();
    fs::current_path("/");
    testing::internal::CaptureStdout();
    std::string path = bb_globals_ChooseSavePathFrom(nullptr, "");
    testing::internal::GetCapturedStdout();
    fs::current_path(old);
    EXPECT_NE(path, "/");
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.size() - 18), "/VellamarTeskData/") << path;
}

// Each part is read as far as its leading number goes: "10beta" gives 10 and "x" gives 0. Missing
// parts are 0, and a fourth part is dropped, so " 4.-5.6.7" gives 4, -5 and 6.
TEST(SaveVersion, ReadsThreeWholeNumbers) {
    struct Case {
        const char* text;
        std::vector<int32_t> values;
    } cases[] = {
        {"0.7.16", {0, 7, 16}}, {"1.2.x", {1, 2, 0}},      {"3", {3, 0, 0}},
        {"", {0, 0, 0}},        {" 4.-5.6.7", {4, -5, 6}}, {"2.10beta.3", {2, 10, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(bb_globals_GetVersionValues(c.text), c.values) << c.text;
}

TEST_F(SaveFolder, WholeFileWriteReplacesOrLeavesTheOldFile) {
    fs::create_directories(root);
    const std::string path = (root / "settings.csv").string();
    ASSERT_TRUE(bb_wholefile_Write(path, "old contents"));
    ASSERT_TRUE(bb_wholefile_Write(path, "new"));
    EXPECT_EQ(readAll(path), "new");
    ASSERT_TRUE(bb_wholefile_Write(path, ""));
    EXPECT_EQ(readAll(path), "");
    // A target that cannot be replaced (a folder) fails and leaves no temporary file.
    fs::create_directories(root / "folder");
    EXPECT_FALSE(bb_wholefile_Write((root / "folder").string(), "x"));
    // The write does not create a missing parent folder; it fails.
    EXPECT_FALSE(bb_wholefile_Write((root / "missing" / "x.txt").string(), "x"));
    size_t files = 0;
    for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
    // The one file is settings.csv. This also shows that the empty write above left a file there,
    // which readAll alone could not tell.
    EXPECT_EQ(files, 1u);
}

// A full disc, played by a child process whose files may not grow past a
// small limit (with the signal that limit raises ignored, so writes fail
// instead). The content is once held in the stream's buffer (the failure
// shows at the flush) and once far larger (it shows at the write).
TEST_F(SaveFolder, WholeFileWriteCutShortFailsAndKeepsTheOldFile) {
    fs::create_directories(root);
    const std::string path = (root / "creature.json").string();
    for (size_t size : {size_t(3000), size_t(1) << 20}) {
        // Runs in the parent, outside the size limit, so each size starts from the same complete
        // old file.
        ASSERT_TRUE(bb_wholefile_Write(path, "old contents"));
        const std::string content(size, 'x');
        // The child reports 1 if the write claims success, so the status of 0 expected below means
        // that it noticed the failure. Both sizes, 3000 and 1048576 bytes, are above the limit of
        // 1024.
        const int status = vt_test::RunWithFileSizeLimit(kFullDiscBytes, "/dev/null",
                                                         [&] { return bb_wholefile_Write(path, content) ? 1 : 0; });
        EXPECT_EQ(status, 0) << size << " bytes: a cut-short write was taken for success";
        EXPECT_EQ(readAll(path), "old contents") << size;
        size_t files = 0;
        for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
        EXPECT_EQ(files, 1u) << size << " bytes: the temporary file was left behind";
    }
}

// Null converts to null in both directions. Otherwise the result is a separate object with the
// same two numbers, so changing the copy leaves the source as it was.
TEST(SaveGlobals, VectorConversionsCopyAndKeepNull) {
    EXPECT_EQ(bb_globals_b2ToVector2(nullptr), nullptr);
    EXPECT_EQ(bb_globals_b2FromVector2(nullptr), nullptr);
    Ref<c_Vector2> v = c_Vector2::m_new2(1.5f, -2.0f);
    Ref<c_b2Vec2> b = bb_globals_b2FromVector2(v);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->x, 1.5f);
    EXPECT_FLOAT_EQ(b->y, -2.0f);
    Ref<c_Vector2> back = bb_globals_b2ToVector2(b);
    ASSERT_TRUE(back);
    EXPECT_NE(back, v);  // a new object
    EXPECT_FLOAT_EQ(back->p_x(), 1.5f);
    EXPECT_FLOAT_EQ(back->p_y(), -2.0f);
    EXPECT_FLOAT_EQ(bb_globals_TIME_MOD_LIMIT->p_x(), 0.0f);
    EXPECT_FLOAT_EQ(bb_globals_TIME_MOD_LIMIT->p_y(), 4.0f);
}
