// The checked whole-file write: a player's file is read back by the game's
// own reader before it replaces the old one, and what was not kept is logged
// and told to the player once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/playernotice.h"
#include "core/wholefile.h"
#include "tests/support/child_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld = "old contents";
const std::string kWhat = "the test's notes";
const std::string kRefusal = "line 1 is not a note";
// How far a file may grow on the full disc a child process plays.
constexpr size_t kFullDiscBytes = 1024;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t filesIn(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// A reader that takes text starting with "note" and says why it refuses any
// other; it records the bytes it was given and how often it was asked.
struct NoteReader {
    std::string seen;
    int calls = 0;
    c_WholeFileCheck Check() {
        return {kWhat, [this](std::string_view bytes) -> std::string {
                    ++calls;
                    seen = std::string(bytes);
                    return bytes.rfind("note", 0) == 0 ? "" : kRefusal;
                }};
    }
};

class CheckedWrite : public testing::Test {
protected:
    void SetUp() override {
        bb_playernotice_Reset();
        dir = vt_test::ScratchFolder("checked_write");
        path = (dir / "notes.txt").string();
        ASSERT_TRUE(bb_wholefile_Write(path, kOld));
    }
    void TearDown() override { bb_playernotice_Reset(); }
    fs::path dir;
    std::string path;
    NoteReader reader;
};

}  // namespace

TEST_F(CheckedWrite, WhatTheReaderTakesReplacesTheFileAndTellsNothing) {
    EXPECT_EQ(bb_wholefile_WriteChecked(path, "note: kept", reader.Check()), c_WholeFileResult::m_WRITTEN);
    EXPECT_EQ(readAll(path), "note: kept");
    EXPECT_EQ(reader.seen, "note: kept") << "the reader is given the bytes read back from the disc";
    EXPECT_TRUE(bb_playernotice_Take().empty());
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST_F(CheckedWrite, WhatTheReaderRefusesKeepsTheOldFileAndIsToldOnce) {
    vt_test::LogCapture log;
    EXPECT_EQ(bb_wholefile_WriteChecked(path, "garbage", reader.Check()), c_WholeFileResult::m_REFUSED);
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_FALSE(fs::exists(path + ".part" + std::to_string(::getpid())))
        << "the refused temporary file was left behind";
    // The same refusal again: the player was told already.
    EXPECT_EQ(bb_wholefile_WriteChecked(path, "garbage again", reader.Check()), c_WholeFileResult::m_REFUSED);
    const auto told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("The test's notes was not kept"), std::string::npos) << told[0];
    EXPECT_EQ(log.Count(kRefusal), 2) << "each refusal logs the reader's reason";
    EXPECT_EQ(log.Count("ERROR: "), 2);
}

TEST_F(CheckedWrite, AWriteThatWentWellLetsTheNextFailureBeToldAgain) {
    vt_test::LogCapture log;
    ASSERT_EQ(bb_wholefile_WriteChecked(path, "bad", reader.Check()), c_WholeFileResult::m_REFUSED);
    ASSERT_EQ(bb_wholefile_WriteChecked(path, "note", reader.Check()), c_WholeFileResult::m_WRITTEN);
    ASSERT_EQ(bb_wholefile_WriteChecked(path, "bad", reader.Check()), c_WholeFileResult::m_REFUSED);
    EXPECT_EQ(bb_playernotice_Take().size(), 2u);
    EXPECT_EQ(readAll(path), "note");
}

// Ways a file cannot be written, one each. Nothing of such a write reaches
// the reader: a cut-short file read back would be taken for a refusal and
// kept aside on a disc that is full.
struct UnwritableCase {
    const char* name;
    // The target in the scratch folder, after making it unwritable.
    std::function<fs::path(const fs::path& dir)> target;
    // Written in a child process whose files may not grow past
    // kFullDiscBytes.
    bool fullDisc;
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

const std::string kLongNote = "note" + std::string(size_t(1) << 16, 'x');

const UnwritableCase kUnwritable[] = {
    {"ItsFolderIsMissing", [](const fs::path& dir) { return dir / "missing" / "x.txt"; }, false},
    {"AFolderStandsInItsPlace",
     [](const fs::path& dir) {
         fs::create_directories(dir / "folder");
         return dir / "folder";
     },
     false},
    {"TheDiscIsFull", [](const fs::path& dir) { return dir / "notes.txt"; }, true},
};

class CannotBeWritten : public CheckedWrite, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(CannotBeWritten, AFileThatCannotBeWrittenIsToldAndNeverReadBack) {
    const UnwritableCase& c = GetParam();
    const fs::path target = c.target(dir);
    const std::string before = fs::is_regular_file(target) ? readAll(target) : "";
    // Twice, as an autosave tries again: told and logged once.
    const auto attempt = [&]() -> std::string {
        for (int i = 0; i < 2; ++i)
            if (bb_wholefile_WriteChecked(target.string(), kLongNote, reader.Check()) !=
                c_WholeFileResult::m_NOT_WRITTEN)
                return "a write that failed was not reported as not written";
        if (reader.calls != 0) return "the reader was given bytes of a failed write";
        if (bb_playernotice_Take().size() != 1) return "not told exactly once";
        return "";
    };
    std::string logged;
    if (c.fullDisc) {
        const std::string childLog = (dir / "child.log").string();
        const int status = vt_test::RunWithFileSizeLimit(kFullDiscBytes, childLog, [&] {
            const std::string fault = attempt();
            std::printf("%s\n", fault.c_str());
            return fault.empty() ? 0 : 1;
        });
        logged = readAll(childLog);
        fs::remove(childLog);
        EXPECT_EQ(status, 0) << logged;
    } else {
        vt_test::LogCapture log;
        EXPECT_EQ(attempt(), "");
        logged = log.Text();
    }
    size_t lines = 0;
    for (size_t at = logged.find("ERROR: could not write " + kWhat); at != std::string::npos;
         at = logged.find("ERROR: could not write " + kWhat, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << logged;
    EXPECT_EQ(logged.find(".refused."), std::string::npos) << "nothing is kept aside\n" << logged;
    if (fs::is_regular_file(target)) {
        EXPECT_EQ(readAll(target), before);
    }
    for (const auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".refused."), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Ways, CannotBeWritten, testing::ValuesIn(kUnwritable), vt_test::NameOf(&UnwritableCase::name));

// A folder that fails every write (an autosave tries four times a second)
// says so once in the log until a write of the file goes well again.
TEST_F(CheckedWrite, AWriteFailingAgainIsLoggedOnceUntilOneGoesWell) {
    const fs::path target = dir / "blocked.txt";
    const std::string line = "ERROR: could not write " + kWhat;
    fs::create_directories(target);  // a folder stands where the file goes
    {
        vt_test::LogCapture log;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bb_wholefile_WriteChecked(target.string(), "note", reader.Check()),
                      c_WholeFileResult::m_NOT_WRITTEN);
        EXPECT_EQ(log.Count(line), 1);
    }
    fs::remove(target);
    vt_test::LogCapture log;
    ASSERT_EQ(bb_wholefile_WriteChecked(target.string(), "note", reader.Check()), c_WholeFileResult::m_WRITTEN);
    fs::remove(target);
    fs::create_directories(target);
    EXPECT_EQ(bb_wholefile_WriteChecked(target.string(), "note", reader.Check()), c_WholeFileResult::m_NOT_WRITTEN);
    EXPECT_EQ(log.Count(line), 1) << "a failure after a write that went well is logged again";
    EXPECT_EQ(bb_playernotice_Take().size(), 2u);
}

// A full disc, played by a child process whose files may not grow past a
// small limit: the write fails before the reader is asked, the old file stays.
TEST_F(CheckedWrite, AWriteCutShortKeepsTheOldFile) {
    const std::string content = "note" + std::string(size_t(1) << 20, 'x');
    const int status = vt_test::RunWithFileSizeLimit(kFullDiscBytes, "/dev/null", [&] {
        return bb_wholefile_WriteChecked(path, content, reader.Check()) == c_WholeFileResult::m_NOT_WRITTEN ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "a cut-short write was not reported as not written";
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_EQ(filesIn(dir), 1u);
}

// ------------------------------------------------------------ links

namespace {

// A file that is a symbolic link stays one: the write lands in the file its
// chain of links ends in, with the temporary file and a refused text's copy
// beside that file. A chain that ends nowhere a file can be written fails as
// any unwritable file does, and nothing changes.
struct LinkCase {
    const char* name;
    // Makes "notes.txt" in here a link; the file it ends in.
    std::function<fs::path(const fs::path& here, const fs::path& there)> link;
    bool written;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinks[] = {
    {"ToAFileInAnotherFolder",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink(there / "kept.txt", here / "notes.txt");
         return there / "kept.txt";
     },
     true},
    {"RelativeToItsOwnFolder",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink(fs::relative(there / "kept.txt", here), here / "notes.txt");
         return there / "kept.txt";
     },
     true},
    {"AChainOfTwo",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink("kept.txt", there / "middle.txt");
         fs::create_symlink(there / "middle.txt", here / "notes.txt");
         return there / "kept.txt";
     },
     true},
    {"ToAFileNotThereYet",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink(there / "new.txt", here / "notes.txt");
         return there / "new.txt";
     },
     true},
    {"IntoAMissingFolder",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink(there / "gone" / "kept.txt", here / "notes.txt");
         return there / "gone" / "kept.txt";
     },
     false},
    {"BelowAFile",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink(there / "kept.txt" / "inside.txt", here / "notes.txt");
         return there / "kept.txt" / "inside.txt";
     },
     false},
    {"ToAFolder",
     [](const fs::path& here, const fs::path& there) {
         fs::create_symlink(there, here / "notes.txt");
         return there;
     },
     false},
    {"ToItself",
     [](const fs::path& here, const fs::path&) {
         fs::create_symlink("notes.txt", here / "notes.txt");
         return here / "notes.txt";
     },
     false},
};

// Names of the regular files in a folder (no links), sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir))
        if (fs::is_regular_file(e.symlink_status(ec))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ThroughALink : public CheckedWrite, public testing::WithParamInterface<LinkCase> {};

}  // namespace

TEST_P(ThroughALink, TheLinkStaysAndTheFileItEndsInGetsTheText) {
    const LinkCase& c = GetParam();
    const fs::path here = dir / "here", there = dir / "there";
    fs::create_directories(here);
    fs::create_directories(there);
    std::ofstream(there / "kept.txt", std::ios::binary) << kOld;
    const fs::path target = c.link(here, there);
    const fs::path link = here / "notes.txt";
    const fs::path pointsTo = fs::read_symlink(link);
    const std::vector<std::string> before = namesIn(there);
    const c_WholeFileResult wanted = c.written ? c_WholeFileResult::m_WRITTEN : c_WholeFileResult::m_NOT_WRITTEN;
    bool written = !c.written;
    c_WholeFileResult checked = c_WholeFileResult::m_REFUSED, refused = c_WholeFileResult::m_WRITTEN;
    std::string logged;
    {
        vt_test::LogCapture log;
        written = bb_wholefile_Write(link.string(), "note 1");
        checked = bb_wholefile_WriteChecked(link.string(), "note 2", reader.Check());
        // A refused text is kept beside the file it would have replaced.
        if (c.written) refused = bb_wholefile_WriteChecked(link.string(), "refused", reader.Check());
        logged = log.Text();
    }
    EXPECT_EQ(written, c.written) << logged;
    EXPECT_EQ(checked, wanted) << logged;
    if (c.written) {
        EXPECT_EQ(refused, c_WholeFileResult::m_REFUSED) << logged;
        EXPECT_EQ(readAll(target), "note 2");
        EXPECT_EQ(readAll(target.parent_path() / (target.stem().string() + ".refused.1.txt")), "refused");
    } else {
        EXPECT_EQ(namesIn(there), before);
        EXPECT_EQ(readAll(there / "kept.txt"), kOld);
    }
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    EXPECT_TRUE(namesIn(here).empty()) << "a temporary file or a copy beside the link";
}

INSTANTIATE_TEST_SUITE_P(Links, ThroughALink, testing::ValuesIn(kLinks), vt_test::NameOf(&LinkCase::name));

// ------------------------------------------------------------ kept aside

namespace {

// What the player made and the reader refuses.
const std::string kRefused = "garbage, the player's newest work";

// A refused text is kept beside its file, one case for each kind of folder
// it lands in.
struct AsideCase {
    const char* name;
    const char* file;  // the file written
    // Makes the folder as the case finds it.
    std::function<void(const fs::path& dir)> before;
    int refusals;        // how often the same text is refused
    const char* copy;    // where it is kept, "" for nowhere
    const char* gone;    // a copy the keeping deletes, "" for none
    size_t copiesAfter;  // regular files named as copies afterwards
};
void PrintTo(const AsideCase& c, std::ostream* os) { *os << c.name; }

void nothingBefore(const fs::path&) {}

const AsideCase kAside[] = {
    {"AnAutosaveLikeName", "autosaved_creature.json", nothingBefore, 1, "autosaved_creature.refused.1.json", "", 1},
    {"ARoomLeftUnsaved", "unsaved_room.json", nothingBefore, 1, "unsaved_room.refused.1.json", "", 1},
    {"ANameWithoutExtension", "notes", nothingBefore, 1, "notes.refused.1", "", 1},
    {"TenCopiesAlready", "notes.txt",
     [](const fs::path& dir) {
         for (int n = 1; n <= bb_wholefile_MaxKeptAside; ++n)
             std::ofstream(dir / ("notes.refused." + std::to_string(n) + ".txt"), std::ios::binary) << "copy " << n;
     },
     1, "notes.refused.11.txt", "notes.refused.1.txt", size_t(bb_wholefile_MaxKeptAside)},
    {"TheSameTextRefusedAgain", "notes.txt", nothingBefore, 3, "notes.refused.1.txt", "", 1},
    {"NoCopyCanBeWritten", "notes.txt",
     [](const fs::path& dir) { fs::create_directories(dir / "notes.refused.1.txt"); }, 1, "", "", 0},
};

size_t copiesIn(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.is_regular_file() && e.path().filename().string().find(".refused.") != std::string::npos;
    return n;
}

class KeptAside : public CheckedWrite, public testing::WithParamInterface<AsideCase> {};

}  // namespace

TEST_P(KeptAside, TheRefusedTextWaitsBesideItsFileAndThePlayerIsToldWhere) {
    const AsideCase& c = GetParam();
    const fs::path target = dir / c.file;
    ASSERT_TRUE(bb_wholefile_Write(target.string(), kOld));
    c.before(dir);
    vt_test::LogCapture log;
    for (int i = 0; i < c.refusals; ++i)
        EXPECT_EQ(bb_wholefile_WriteChecked(target.string(), kRefused, reader.Check()), c_WholeFileResult::m_REFUSED);
    EXPECT_EQ(readAll(target), kOld) << "the old file stays";
    EXPECT_EQ(copiesIn(dir), c.copiesAfter) << log.Text();
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    const std::string copy = c.copy;
    if (copy.empty()) {
        EXPECT_NE(told[0].find("no copy of it could be kept"), std::string::npos) << told[0];
        EXPECT_EQ(log.Count("no copy of it could be kept either"), 2 * c.refusals) << "the log and the told line";
    } else {
        EXPECT_EQ(readAll(dir / copy), kRefused) << "the same bytes";
        EXPECT_NE(told[0].find("'" + copy + "'"), std::string::npos) << told[0];
        EXPECT_EQ(log.Count("its text is kept in '" + (dir / copy).string() + "'"), c.refusals) << log.Text();
    }
    if (*c.gone) {
        EXPECT_FALSE(fs::exists(dir / c.gone));
        EXPECT_EQ(log.Count("deleted the refused file '" + (dir / c.gone).string() + "'"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, KeptAside, testing::ValuesIn(kAside), vt_test::NameOf(&AsideCase::name));

// ------------------------------------------------------------ moved aside

namespace {

// A file the game cannot even read is moved aside by a rename, numbered as
// the copies of refused texts are.
struct MoveCase {
    const char* name;
    std::function<void(const fs::path& dir)> before;  // the folder as the case finds it
    const char* moved;                                // the name it gets, "" for none
    const char* gone;                                 // a copy the move deletes, "" for none
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

const MoveCase kMoves[] = {
    {"TheFirst", nothingBefore, "unsaved_room.refused.1.json", ""},
    {"AfterACopyOfARefusedText",
     [](const fs::path& dir) {
         ASSERT_FALSE(bb_wholefile_KeepAside((dir / "unsaved_room.json").string(), "a refused room").empty());
     },
     "unsaved_room.refused.2.json", ""},
    {"TenCopiesAlready",
     [](const fs::path& dir) {
         for (int n = 1; n <= bb_wholefile_MaxKeptAside; ++n)
             std::ofstream(dir / ("unsaved_room.refused." + std::to_string(n) + ".json")) << "copy " << n;
     },
     "unsaved_room.refused.11.json", "unsaved_room.refused.1.json"},
    {"NothingToMove", [](const fs::path& dir) { fs::remove(dir / "unsaved_room.json"); }, "", ""},
};

class MovedAside : public CheckedWrite, public testing::WithParamInterface<MoveCase> {};

}  // namespace

TEST_P(MovedAside, KeepsTheFileAsItIsUnderTheNextNumber) {
    const MoveCase& c = GetParam();
    const fs::path file = dir / "unsaved_room.json";
    const std::string unreadable = std::string("\xff\xfe not even text") + char(0);
    ASSERT_TRUE(bb_wholefile_Write(file.string(), unreadable));
    c.before(dir);
    const std::string moved = bb_wholefile_MoveAside(file.string(), "unsaved room");
    if (!*c.moved) {
        EXPECT_EQ(moved, "");
        return;
    }
    EXPECT_EQ(moved, (dir / c.moved).string());
    EXPECT_FALSE(fs::exists(file)) << "moved, not copied";
    EXPECT_EQ(readAll(dir / c.moved), unreadable) << "the same bytes";
    if (*c.gone) {
        EXPECT_FALSE(fs::exists(dir / c.gone));
    }
    EXPECT_LE(copiesIn(dir), size_t(bb_wholefile_MaxKeptAside));
}

INSTANTIATE_TEST_SUITE_P(Folders, MovedAside, testing::ValuesIn(kMoves), vt_test::NameOf(&MoveCase::name));

// The names of the copies kept aside are told apart from every other name,
// whatever file they were kept beside.
struct CopyNameCase {
    const char* name;
    const char* file;
    bool copy;
};
void PrintTo(const CopyNameCase& c, std::ostream* os) { *os << c.name; }

const CopyNameCase kCopyNames[] = {
    {"ACreaturesCopy", "jetter.refused.1.json", true},
    {"ASettingsCopy", "settings.refused.12.csv", true},
    {"ACopyWithoutExtension", "notes.refused.3", true},
    {"ACopyOfACopy", "jetter.refused.1.refused.2.json", true},
    {"TheStartsCopyOfTheAutosave", "autosaved_creature.start.refused.1.json", true},
    {"ACreature", "jetter.json", false},
    {"ACreatureNamedRefused", "refused.json", false},
    {"NoStem", ".refused.1.json", false},
    {"NoNumber", "jetter.refused.json", false},
    {"NumberZero", "jetter.refused.0.json", false},
    {"LeadingZero", "jetter.refused.01.json", false},
    {"NotANumber", "jetter.refused.one.json", false},
    {"TwoExtensions", "jetter.refused.1.json.bak", false},
    {"NineteenDigits", "jetter.refused.1234567890123456789.json", false},
    {"TheMarkInsideAName", "my.refused.friend.json", false},
};

class AsideCopyName : public testing::TestWithParam<CopyNameCase> {};

TEST_P(AsideCopyName, IsToldApart) {
    EXPECT_EQ(bb_wholefile_IsAsideCopy(GetParam().file), GetParam().copy) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Names, AsideCopyName, testing::ValuesIn(kCopyNames), vt_test::NameOf(&CopyNameCase::name));

// ------------------------------------------------------------ folder sync

// A folder the game may write into but not open for reading cannot be
// synced: the file is in place all the same, so the write went well, and
// the log says it once.
TEST_F(CheckedWrite, AFolderThatCannotBeSyncedHoldsTheFileWrittenAndSaysSoOnce) {
    const fs::path unreadable = dir / "unreadable";
    fs::create_directories(unreadable);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(unreadable.c_str(), vt_test::kNobody, vt_test::kNobody), 0);
    }
    ASSERT_EQ(::chmod(unreadable.c_str(), 0300), 0);
    const fs::path target = unreadable / "notes.txt";
    const std::string childLog = (dir / "child.log").string();
    const int status = vt_test::RunUnprivileged(childLog, [&] {
        for (const char* text : {"note 1", "note 2"})
            if (bb_wholefile_WriteChecked(target.string(), text, reader.Check()) != c_WholeFileResult::m_WRITTEN)
                return 1;
        return bb_playernotice_Take().empty() ? 0 : 2;
    });
    const std::string logged = readAll(childLog);
    EXPECT_EQ(status, 0) << "1: not reported as written, 2: told the player\n" << logged;
    ASSERT_EQ(::chmod(unreadable.c_str(), 0700), 0);
    EXPECT_EQ(readAll(target), "note 2");
    size_t lines = 0;
    for (size_t at = logged.find("could not be synced"); at != std::string::npos;
         at = logged.find("could not be synced", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// A file moved aside is renamed as a write's temporary file is: its folder
// is synced after, and one that cannot be synced says so once.
TEST_F(CheckedWrite, AFileMovedAsideInAFolderThatCannotBeSyncedSaysSo) {
    const fs::path unreadable = dir / "unsyncable";
    fs::create_directories(unreadable);
    const fs::path room = unreadable / "unsaved_room.json";
    std::ofstream(room, std::ios::binary) << "a room the reader refuses";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(unreadable.c_str(), vt_test::kNobody, vt_test::kNobody), 0);
        ASSERT_EQ(::chown(room.c_str(), vt_test::kNobody, vt_test::kNobody), 0);
    }
    ASSERT_EQ(::chmod(unreadable.c_str(), 0300), 0);
    const std::string childLog = (dir / "child.log").string();
    const int status = vt_test::RunUnprivileged(
        childLog, [&] { return bb_wholefile_MoveAside(room.string(), "unsaved room").empty() ? 1 : 0; });
    const std::string logged = readAll(childLog);
    EXPECT_EQ(status, 0) << "not moved\n" << logged;
    ASSERT_EQ(::chmod(unreadable.c_str(), 0700), 0);
    EXPECT_EQ(readAll(unreadable / "unsaved_room.refused.1.json"), "a room the reader refuses");
    EXPECT_NE(logged.find("could not be synced after 'unsaved_room.refused.1.json' was moved into it"),
              std::string::npos)
        << logged;
}

// ------------------------------------------------------------ left temporaries

namespace {

// The id of a process that ran and was reaped: no process has it now.
pid_t deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

enum class Kind { m_FILE, m_FOLDER, m_LINK };

// A file, folder or link at a path below the save folder, named from a
// dead process's id and this one's.
struct LeftCase {
    const char* name;
    std::function<std::string(pid_t dead, pid_t own)> path;
    Kind kind;
};
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

std::string part(pid_t pid) { return ".part" + std::to_string(pid); }

class LeftTemporaries : public testing::Test {
protected:
    void SetUp() override {
        save = vt_test::ScratchFolder("left_temporaries");
        dead = deadPid();
        ASSERT_GT(dead, 0);
    }
    // Makes what the case names beside a file of the player's.
    fs::path Make(const LeftCase& c) {
        const fs::path made = save / c.path(dead, ::getpid());
        fs::create_directories(made.parent_path());
        std::ofstream(made.parent_path() / "keep.txt") << "the player's";
        switch (c.kind) {
        case Kind::m_FILE: std::ofstream(made) << "half a file"; break;
        case Kind::m_FOLDER: fs::create_directories(made); break;
        case Kind::m_LINK:
            std::ofstream(save / "target.txt") << "linked";
            fs::create_symlink(save / "target.txt", made);
            break;
        }
        return made;
    }
    fs::path save;
    pid_t dead = 0;
};

class LeftTemporaryGoes : public LeftTemporaries, public testing::WithParamInterface<LeftCase> {};
class NoLeftTemporaryStays : public LeftTemporaries, public testing::WithParamInterface<LeftCase> {};

const LeftCase kGoes[] = {
    {"InTheSaveFolderItself", [](pid_t dead, pid_t) { return "settings.csv" + part(dead); }, Kind::m_FILE},
    {"InLogs", [](pid_t dead, pid_t) { return "logs/autosaved_creature.json" + part(dead); }, Kind::m_FILE},
    {"InCreatures", [](pid_t dead, pid_t) { return "creatures/bob.txt" + part(dead); }, Kind::m_FILE},
    {"InALevelFolder", [](pid_t dead, pid_t) { return "levels/reef/map.json" + part(dead); }, Kind::m_FILE},
    {"InRecordings", [](pid_t dead, pid_t) { return "recordings/screenshot.bmp" + part(dead); }, Kind::m_FILE},
};

const LeftCase kStays[] = {
    {"OfThisGame", [](pid_t, pid_t own) { return "settings.csv" + part(own); }, Kind::m_FILE},
    {"OfTheFirstProcess", [](pid_t, pid_t) { return "settings.csv" + part(1); }, Kind::m_FILE},
    {"Partial", [](pid_t, pid_t) { return std::string("logs/x.partial"); }, Kind::m_FILE},
    {"DigitsThenALetter", [](pid_t dead, pid_t) { return "logs/x" + part(dead) + "a"; }, Kind::m_FILE},
    {"NoDigits", [](pid_t, pid_t) { return std::string("logs/x.part"); }, Kind::m_FILE},
    {"Zero", [](pid_t, pid_t) { return std::string("logs/x.part0"); }, Kind::m_FILE},
    {"ALeadingZero", [](pid_t dead, pid_t) { return "logs/x.part0" + std::to_string(dead); }, Kind::m_FILE},
    {"TenDigits", [](pid_t, pid_t) { return std::string("logs/x.part1000000000"); }, Kind::m_FILE},
    {"AFolder", [](pid_t dead, pid_t) { return "levels/x" + part(dead); }, Kind::m_FOLDER},
    {"ALink", [](pid_t dead, pid_t) { return "logs/x" + part(dead); }, Kind::m_LINK},
};

}  // namespace

TEST_P(LeftTemporaryGoes, AtTheNextStartWithALogLine) {
    const fs::path made = Make(GetParam());
    vt_test::LogCapture log;
    EXPECT_EQ(bb_wholefile_RemoveLeftTemporaries(save.string() + "/"), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_EQ(readAll(made.parent_path() / "keep.txt"), "the player's");
    EXPECT_EQ(log.Count("removed '" + (save / "").string()), 1) << log.Text();
    EXPECT_EQ(log.Count(made.filename().string() + "'"), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST_P(NoLeftTemporaryStays, AsItWas) {
    const fs::path made = Make(GetParam());
    vt_test::LogCapture log;
    EXPECT_EQ(bb_wholefile_RemoveLeftTemporaries(save.string() + "/"), 0);
    EXPECT_TRUE(fs::exists(fs::symlink_status(made)));
    EXPECT_EQ(readAll(made.parent_path() / "keep.txt"), "the player's");
    EXPECT_EQ(log.Count("remove"), 0) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Folders, LeftTemporaryGoes, testing::ValuesIn(kGoes), vt_test::NameOf(&LeftCase::name));
INSTANTIATE_TEST_SUITE_P(Names, NoLeftTemporaryStays, testing::ValuesIn(kStays), vt_test::NameOf(&LeftCase::name));

// ------------------------------------------------------------ the job off the main thread

namespace {

// A reader in two halves: its first half (on the job's worker) refuses
// text that does not start with "note" and hands the rest on; its judgement
// (on the polling thread) refuses a note with "bad" in it. Each half
// counts its calls and whether any ran on the polling thread.
const std::string kJudgedBad = "the note is a bad one";

struct SplitReader {
    std::thread::id polling = std::this_thread::get_id();
    std::atomic<int> prepares{0}, preparesHere{0};
    int judges = 0, judgesElsewhere = 0;

    c_WholeFileReader Reader() {
        return {kWhat,
                [this](std::string_view bytes, const std::atomic<bool>&) {
                    ++prepares;
                    if (std::this_thread::get_id() == polling) ++preparesHere;
                    if (bytes.rfind("note", 0) != 0) return c_WholeFilePrepared{nullptr, kRefusal, ""};
                    return c_WholeFilePrepared{c_JsonString::m_new(std::string(bytes)), "", ""};
                },
                [this](const c_WholeFilePrepared& prepared) -> std::string {
                    ++judges;
                    if (std::this_thread::get_id() != polling) ++judgesElsewhere;
                    if (!prepared.m_refusal.empty()) return prepared.m_refusal;
                    const auto note = std::dynamic_pointer_cast<c_JsonString>(prepared.m_value);
                    return note && note->m_value.find("bad") == std::string::npos ? "" : kJudgedBad;
                }};
    }
};

// How the owner of a job sees it to its end: polls once per update with the
// worker waited for by its progress between them, a wait (the quit), or an
// abandon once the worker's file work is done (the level's end, which then
// empties the file).
enum class Road { m_POLLS, m_WAIT, m_ABANDON };

struct JobCase {
    const char* name;
    // The target in the scratch folder, whose "notes.txt" holds kOld.
    std::function<fs::path(const fs::path& dir)> target;
    const char* content;
    Road road;
    c_WholeFileResult result;
    const char* fileAfter;  // the target's bytes afterwards, nullptr when it is no file
    int prepares, judges;
    size_t told;         // lines told to the player
    const char* reason;  // in the logged refusal, "" for none
    bool keptAside;
};
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

fs::path notesIn(const fs::path& dir) { return dir / "notes.txt"; }

const JobCase kJobs[] = {
    {"Accepted", notesIn, "note: kept", Road::m_POLLS, c_WholeFileResult::m_WRITTEN, "note: kept", 1, 1, 0, "", false},
    {"RefusedByItsFirstHalf", notesIn, "garbage", Road::m_POLLS, c_WholeFileResult::m_REFUSED, "old contents", 1, 1, 1,
     "line 1 is not a note", true},
    {"RefusedByItsJudgement", notesIn, "note: bad", Road::m_POLLS, c_WholeFileResult::m_REFUSED, "old contents", 1, 1,
     1, "the note is a bad one", true},
    // The temporary file's name is a link to a device that keeps nothing.
    {"BytesReadBackDiffer",
     [](const fs::path& dir) {
         fs::create_symlink("/dev/null", notesIn(dir).string() + ".part" + std::to_string(::getpid()));
         return notesIn(dir);
     },
     "note: lost", Road::m_POLLS, c_WholeFileResult::m_REFUSED, "old contents", 0, 0, 1,
     "the bytes read back differ from the bytes written", true},
    {"AFolderInItsPlace",
     [](const fs::path& dir) {
         fs::create_directories(dir / "folder");
         return dir / "folder";
     },
     "note", Road::m_POLLS, c_WholeFileResult::m_NOT_WRITTEN, nullptr, 0, 0, 1, "", false},
    {"ItsFolderIsMissing", [](const fs::path& dir) { return dir / "missing" / "notes.txt"; }, "note", Road::m_POLLS,
     c_WholeFileResult::m_NOT_WRITTEN, nullptr, 0, 0, 1, "", false},
    {"WaitedForAtTheQuit", notesIn, "note: kept", Road::m_WAIT, c_WholeFileResult::m_WRITTEN, "note: kept", 1, 1, 0, "",
     false},
    // Abandoned with its file work done, then the file emptied: nothing of
    // the job lands over the emptied file, nor is anything reported.
    {"AbandonedWhileRunning", notesIn, "note: late", Road::m_ABANDON, c_WholeFileResult::m_NOT_WRITTEN, "", 1, 0, 0, "",
     false},
};

class OffTheMainThread : public CheckedWrite, public testing::WithParamInterface<JobCase> {};

}  // namespace

TEST_P(OffTheMainThread, TheJobsHalvesRunWhereTheyBelongAndEndAsTheCheckedWriteDoes) {
    constexpr int kPollsAJobTakes = 100;
    const JobCase& c = GetParam();
    const fs::path target = c.target(dir);
    SplitReader split;
    vt_test::LogCapture log;
    std::unique_ptr<c_WholeFileJob> job = c_WholeFileJob::m_Start(target.string(), c.content, split.Reader());
    std::optional<c_WholeFileResult> result;
    switch (c.road) {
    case Road::m_POLLS:
        for (int i = 0; i < kPollsAJobTakes && !result; ++i) {
            job->p_WaitForWorker();
            result = job->p_Poll();
        }
        break;
    case Road::m_WAIT: result = job->p_Wait(); break;
    case Road::m_ABANDON:
        job->p_WaitForWorker();
        job->p_Abandon();
        EXPECT_TRUE(job->p_Finished());
        ASSERT_TRUE(bb_wholefile_Write(target.string(), ""));
        result = job->p_Poll();
        break;
    }
    ASSERT_TRUE(result.has_value()) << "the job did not end within " << kPollsAJobTakes << " polls";
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(job->p_Poll(), c.result) << "a finished job keeps its result";
    if (c.fileAfter) {
        EXPECT_EQ(readAll(target), c.fileAfter);
    } else {
        EXPECT_FALSE(fs::is_regular_file(target));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".part" + std::to_string(::getpid()))))
        << "the temporary file was left behind";
    EXPECT_EQ(split.prepares.load(), c.prepares);
    EXPECT_EQ(split.judges, c.judges);
    EXPECT_EQ(split.preparesHere.load(), 0) << "the first half ran on the polling thread";
    EXPECT_EQ(split.judgesElsewhere, 0) << "the judgement ran off the polling thread";
    EXPECT_EQ(bb_playernotice_Take().size(), c.told);
    if (*c.reason) {
        EXPECT_EQ(log.Count(c.reason), 1) << log.Text();
    }
    EXPECT_EQ(copiesIn(dir), c.keptAside ? 1u : 0u) << log.Text();
    if (c.road == Road::m_ABANDON) {
        EXPECT_EQ(log.Text(), "") << "an abandoned job reports nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, OffTheMainThread, testing::ValuesIn(kJobs), vt_test::NameOf(&JobCase::name));

// The parse a worker runs logs nothing and gives its reason instead; it
// gives up once told to stop.
TEST(QuietParse, GivesTheReasonInsteadOfALogLineAndStopsWhenTold) {
    vt_test::LogCapture log;
    std::string reason;
    EXPECT_EQ(bb_json_ParseArrayQuiet("[[1],[2", &reason), nullptr);
    EXPECT_NE(reason.find("at byte"), std::string::npos) << reason;
    EXPECT_EQ(bb_json_ParseArrayQuiet("{\"a\":1}", &reason), nullptr);
    EXPECT_EQ(reason, "not an array at the top of the text");
    ASSERT_NE(bb_json_ParseArrayQuiet("[[1],[2]]", &reason), nullptr);
    EXPECT_EQ(reason, "");
    const std::atomic<bool> stop{true};
    EXPECT_EQ(bb_json_ParseArrayQuiet("[[1],[2]]", &reason, &stop), nullptr);
    EXPECT_EQ(reason, "stopped");
    EXPECT_EQ(log.Text(), "");
}
