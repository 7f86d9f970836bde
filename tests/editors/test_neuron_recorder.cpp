// The activity recorder and its file, in a temporary save folder: names,
// the header and data lines, exclusive creation, hostile names, a folder
// that cannot be written, a file that cannot take all its lines, a folder
// removed while recording, the timer and the 30 second stop.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "creature/branch.h"
#include "creature/limb.h"
#include "editors/neuronrecorder.h"
#include "gui/zelguilabel.h"
#include "neuro/cellnames.h"
#include "shell/options.h"
#include "tests/editors/brain_editor_fixture.h"
#include "tests/support/save_sandbox.h"

namespace {

namespace fs = std::filesystem;
using vt_test::BrainEditorTest;
using vt_test::ReadFile;

// The clock starts away from zero so that the first "0.0" in a file proves times count from the
// start of the recording, not from the clock's own zero.
constexpr int32_t kStartMs = 5000;

// Fixture with a recorder panel aimed at a temporary folder and two named neurons, a_ and b_. A
// test selects neurons, calls p_Open4 to make the file name, p_Record to create the file, feeds
// samples, then calls p_Stop before reading the file back.
class Recorder : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        savedOptions_ = c_Options::m_main;
        // The options object is shared by the whole program, so these tests run on a fresh one and
        // TearDown puts the old one back.
        c_Options::m_main = nullptr;
        c_Options::m_Init();
        // With this setting off the panel's update hides the strip and ends a recording, as the
        // RecorderHidden tests show, so it has to be on here.
        c_Options::m_Set(c_NeuronRecordingPanel::m_SETTING, true, false);
        a_->m_name = "alpha";
        b_->m_name = "be";
        rec_ = editor_->m_recordingPanel;
        // Recording plays a loop in the sound group, so the panel is given a sound the fixture
        // already has.
        rec_->m_loopSound = click_;
        rec_->p_SetTargetDir(folder_.Root().string() + "/recordings");
        c_TimeKeeper::m_main->m_time = kStartMs;
        c_TimeKeeper::m_main->m_delta = 30;
    }
    void TearDown() override {
        // The fixture's own reference to the panel is dropped before the base class takes the
        // editor down, and the options come back last, when the fixture no longer uses the panel.
        rec_.reset();
        BrainEditorTest::TearDown();
        c_Options::m_main = savedOptions_;
    }
    // The recorder joins a neuron's cut name and the cell name of its soma with a dash. Callers
    // pass the name already cut and cleaned, so an expected value shows the cleaning rule openly.
    static std::string Label(const Ref<c_Biobit>& bit, const std::string& start) {
        return start + "-" + c_CellNameData::m_Get(bit->m_cell->p_GetSoma()->m_id);
    }
    fs::path Path(const std::string& name) const { return folder_ / ("recordings/" + name); }
    // An update of the recording at the clock's time with these samples.
    void Step(int32_t ms, std::vector<float> first, std::vector<float> second) {
        // The delta is the gap since the previous call, so times must rise from one Step to the
        // next. The recorder spreads an update's samples over that delta: 20 ms with two samples
        // puts them 10 ms apart.
        c_TimeKeeper::m_main->m_delta = static_cast<float>(ms - c_TimeKeeper::m_main->m_time);
        c_TimeKeeper::m_main->m_time = ms;
        a_->m_voltageHistory = std::move(first);
        b_->m_voltageHistory = std::move(second);
        // This goes straight to the recording step and bypasses the panel's update, so neither the
        // timer nor the 30 second stop plays a part in tests that use Step.
        rec_->p_UpdateRecording();
    }
    // Builds a limb with one part for the panel to track. The panel keeps only a weak reference to
    // the part, so both objects are held in the fixture; otherwise the part would be gone as soon
    // as the returned reference was dropped.
    Ref<c_Branch> Limb(const std::string& name) {
        limb_ = c_Limb::m_new();
        limb_->m_name = name;
        part_ = c_Branch::m_new();
        part_->m_limb = limb_;
        limb_->m_parts = {part_.get()};
        return part_;
    }

    vt_test::TempSaveFolder folder_{"recorder"};
    Ref<c_NeuronRecordingPanel> rec_;
    Ref<c_Limb> limb_;
    Ref<c_Branch> part_;
    Ref<c_Options> savedOptions_;
};

// The limb's name is cut to its first four characters, so "Flipper, left" gives "Flip" in both the
// file name and the headers, and its comma never reaches either.
TEST_F(Recorder, TwoNeuronsAndALimbWriteFiveFieldsALineEachFollowedByAComma) {
    editor_->m_selectedBits = {a_, b_};
    rec_->m_trackedPart = Limb("Flipper, left");
    rec_->p_Open4();
    const std::string stem = Label(a_, "alpha") + "_" + Label(b_, "be") + "_Flip_";
    ASSERT_EQ(rec_->m_fileName, stem + "1.csv");
    rec_->p_Record();
    ASSERT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_RECORDING);
    // 30 ms since the last update and three samples: 10 ms apart, from 5000.
    Step(kStartMs + 30, {-70.0f, 0.016f, 0.5f}, {-65.5f, -65.0f, -64.0f});
    rec_->p_Stop();
    // Times are single precision seconds written out as doubles, which is why 10 ms appears as
    // 0.0099999997764825821 and a sample of 0.016 as 0.016000000759959221. Both velocities are 0.0
    // because the new part has not moved.
    EXPECT_EQ(ReadFile(Path(stem + "1.csv")), "time (sec)," + Label(a_, "alpha") + " (mv)," + Label(b_, "be") +
                                                  " (mv),Flip linear velocity,Flip angular velocity,\n"
                                                  "0.0,-70.0,-65.5,0.0,0.0,\n"
                                                  "0.0099999997764825821,0.016000000759959221,-65.0,0.0,0.0,\n"
                                                  "0.019999999552965164,0.5,-64.0,0.0,0.0,\n");
    EXPECT_EQ(rec_->m_stream, nullptr);
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
}

TEST_F(Recorder, WithoutALimbThereAreNoVelocityColumnsAndAShortNeuronRepeatsItsLastValue) {
    editor_->m_selectedBits = {a_, b_};
    rec_->p_Open4();
    rec_->p_Record();
    // The first neuron decides how many lines an update gives. It has two samples and the second
    // has one, so the second line repeats -60.0.
    Step(kStartMs + 20, {-70.0f, -69.0f}, {-60.0f});
    // A neuron killed meanwhile keeps its last value too.
    b_->m_dead = true;
    // One sample over 20 ms starts where the last update ended, at 0.02 s. The -1.0 of the dead
    // neuron must not appear; its column stays at -60.0.
    Step(kStartMs + 40, {-68.0f}, {-1.0f});
    // Alive again, so that in the next update the first neuron's empty history is the only reason
    // for writing nothing; the -2.0 must not show up in the file.
    b_->m_dead = false;
    // An update in which the first neuron gathered nothing writes nothing.
    Step(kStartMs + 60, {}, {-2.0f});
    rec_->p_Stop();
    const std::string stem = Label(a_, "alpha") + "_" + Label(b_, "be") + "_";
    EXPECT_EQ(ReadFile(Path(stem + "1.csv")), "time (sec)," + Label(a_, "alpha") + " (mv)," + Label(b_, "be") +
                                                  " (mv),\n"
                                                  "0.0,-70.0,-60.0,\n"
                                                  "0.0099999997764825821,-69.0,-60.0,\n"
                                                  "0.019999999552965164,-68.0,-60.0,\n");
}

// The number in a name is the first one free, and it is settled again when the file is created,
// because entries can appear after the name was shown.
TEST_F(Recorder, RecordingTwiceGivesTheNextNumberAndNeverTouchesAnExistingEntry) {
    editor_->m_selectedBits = {a_};
    const std::string stem = Label(a_, "alpha") + "_";
    rec_->p_Open4();
    rec_->p_Record();
    rec_->p_Stop();
    // The first recording left number 1 in the folder, so naming again gives 2.
    rec_->p_GenerateFileName();
    EXPECT_EQ(rec_->m_fileName, stem + "2.csv");

    // Names taken between naming and creating: a file and a link to a file
    // outside; both stay as they were and the next free number is used.
    vt_test::WriteFile(Path(stem + "2.csv"), "keep me");
    vt_test::WriteFile(folder_ / "outside.txt", "outside");
    // Creation has to fail on the link itself. If it followed the link, the recording would go
    // into outside.txt, beyond the recordings folder.
    fs::create_symlink(folder_ / "outside.txt", Path(stem + "3.csv"));
    rec_->p_Record();
    ASSERT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_RECORDING);
    EXPECT_EQ(rec_->m_fileName, stem + "4.csv");
    rec_->p_Stop();
    EXPECT_EQ(ReadFile(Path(stem + "2.csv")), "keep me");
    EXPECT_EQ(ReadFile(folder_ / "outside.txt"), "outside");
    // No update ran between start and stop, so the file holds the header alone.
    EXPECT_EQ(ReadFile(Path(stem + "4.csv")), "time (sec)," + Label(a_, "alpha") + " (mv),\n");
}

// One neuron name and what becomes of it in the two places it is used. The file name and the
// header have different rules, so each has its own expected start.
struct HostileCase {
    const char* name;
    std::string neuron;
    std::string fileStart;
    std::string csvStart;
};

// GoogleTest finds this function by the type of its argument and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class RecorderNames : public Recorder, public testing::WithParamInterface<HostileCase> {};

// Reads the file back through the name the panel reports, then counts files: one in the recordings
// folder and none directly in the save folder, where a name with ".." left in it could have put
// one.
TEST_P(RecorderNames, ANameStaysInsideTheFolderAndOutOfTheHeadersSyntax) {
    const HostileCase& c = GetParam();
    a_->m_name = c.neuron;
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    EXPECT_EQ(rec_->m_fileName, Label(a_, c.fileStart) + "_1.csv");
    rec_->p_Record();
    rec_->p_Stop();
    EXPECT_EQ(ReadFile(Path(rec_->m_fileName)), "time (sec)," + Label(a_, c.csvStart) + " (mv),\n");
    EXPECT_EQ(folder_.FilesIn("recordings"), 1);
    EXPECT_EQ(folder_.FilesIn(""), 0);
}

// Both uses take the first five characters. In a file name whatever is not a plain letter or digit
// becomes an underscore, so "../../x" is cut to "../.." and gives five of them. The header only
// loses commas and line ends: "a,\r\nb" becomes "ab". The accented case is five characters in
// seven bytes, so it shows that the cut counts characters, and that one accented letter gives one
// underscore.
INSTANTIATE_TEST_SUITE_P(Recorder, RecorderNames,
                         testing::Values(HostileCase{"UpTheTree", "../../x", "_____", "../.."},
                                         HostileCase{"CommaAndLineEnds", "a,\r\nbcd", "a___b", "ab"},
                                         HostileCase{"Spaces", "a b c", "a_b_c", "a b c"},
                                         HostileCase{"Accents", "\xc3\xa9t\xc3\xa9s!", "_t_s_", "\xc3\xa9t\xc3\xa9s!"},
                                         HostileCase{"Short", "ok", "ok", "ok"}),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// The recorder does not create a missing target folder. The start fails, the path is logged, and
// the panel goes back to its open state with the file box showing instead of the timer.
TEST_F(Recorder, AFolderThatCannotBeWrittenLeavesTheRecorderOpenWithNothingWritten) {
    editor_->m_selectedBits = {a_};
    rec_->p_SetTargetDir(folder_.Root().string() + "/missing");
    rec_->p_Open4();
    vt_test::LogCapture log;
    rec_->p_Record();
    // The name is read after p_Record because starting a recording can move on to another number.
    const std::string path = folder_.Root().string() + "/missing/" + rec_->m_fileName;
    EXPECT_NE(log.Text().find("ERROR in creating file '" + path + "'"), std::string::npos) << log.Text();
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
    EXPECT_EQ(rec_->m_stream, nullptr);
    EXPECT_TRUE(rec_->m_fileBox->m_shown);
    EXPECT_FALSE(rec_->m_timerBox->m_shown);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// The file is created, then its stream will not open or its header will not
// go in: the start fails as a failed creation and the file goes again.
struct StartFailure {
    const char* name;
    // Takes the place of the panel's own way of turning the descriptor of the newly created file
    // into a stream.
    std::FILE* (*open)(int fd);
};
void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.name; }

class RecorderStartFails : public Recorder, public testing::WithParamInterface<StartFailure> {
protected:
    void TearDown() override {
        // The hook is static and outlives the test, so without this the tests that follow would
        // open their streams through the failing function.
        c_NeuronRecordingPanel::m_openStream = saved_;
        Recorder::TearDown();
    }
    // Taken when the fixture is constructed, before a test body can replace the hook.
    decltype(c_NeuronRecordingPanel::m_openStream) saved_ = c_NeuronRecordingPanel::m_openStream;
};

// A start that fails after creation must undo the creation as well, so besides the log line and
// the state this checks that the folder is empty again.
TEST_P(RecorderStartFails, LeavesNoFileAndTheRecorderOpen) {
    c_NeuronRecordingPanel::m_openStream = GetParam().open;
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    vt_test::LogCapture log;
    rec_->p_Record();
    const std::string path = (folder_ / "recordings" / rec_->m_fileName).string();
    EXPECT_NE(log.Text().find("ERROR in creating file '" + path + "'"), std::string::npos) << log.Text();
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
    EXPECT_EQ(rec_->m_stream, nullptr);
    EXPECT_TRUE(rec_->m_fileBox->m_shown);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(folder_.FilesIn("recordings"), 0);
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderStartFails,
                         testing::Values(StartFailure{"StreamWillNotOpen", [](int) -> std::FILE* { return nullptr; }},
                                         // A stream whose every write fails for want of room.
                                         StartFailure{"HeaderWillNotGoIn",
                                                      [](int fd) {
                                                          ::close(fd);
                                                          // Opening /dev/full succeeds and the writes to it
                                                          // fail with ENOSPC, but stdio buffers them, so the
                                                          // failure shows only once the header is flushed. The
                                                          // descriptor handed in is closed first because the
                                                          // new stream does not own it.
                                                          return std::fopen("/dev/full", "w");
                                                      }}),
                         [](const testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

// The counterpart of the lost and failed recordings below: with nothing going wrong the panel says
// "Saved" and the log has no error.
TEST_F(Recorder, AWholeRecordingSaysSaved) {
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    rec_->p_Record();
    const std::string name = rec_->m_fileName;
    vt_test::LogCapture log;
    Step(kStartMs + 30, {-70.0f, -69.0f}, {});
    rec_->p_Stop();
    EXPECT_EQ(rec_->m_shownText, "Saved '" + name + "'");
    EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
}

// The recording's folder (or its file alone) removed while it runs: the
// lines go on into a file no folder holds, and the stop says the recording
// was lost, never "Saved".
struct LostCase {
    // The remove function does the damage between start and stop, and the reason text must appear
    // both on the panel and in the log.
    const char* name;
    void (*remove)(const fs::path& file);
    const char* why;
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class RecorderLost : public Recorder, public testing::WithParamInterface<LostCase> {};

// Writing to a file that has been unlinked raises no error, and neither does closing it, so the
// loss can only be found by looking at the path again. In the replaced case a file does exist
// under that name, so checking for existence alone would not be enough.
TEST_P(RecorderLost, SaysTheRecordingWasLost) {
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    rec_->p_Record();
    ASSERT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_RECORDING);
    const std::string name = rec_->m_fileName;
    GetParam().remove(Path(name));
    vt_test::LogCapture log;
    Step(kStartMs + 30, {-70.0f, -69.0f}, {});
    rec_->p_Stop();
    EXPECT_EQ(rec_->m_shownText, "Recording '" + name + "' was lost: " + GetParam().why + ".");
    EXPECT_EQ(log.Text().find("Saved '"), std::string::npos) << log.Text();
    // The loss must be logged once, not again for each step of the stop.
    EXPECT_EQ(vt_test::CountLinesWith(log.Text(),
                                      "ERROR: the recording '" + Path(name).string() + "' was lost: " + GetParam().why),
              1)
        << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderLost,
                         testing::Values(LostCase{"TheFolderRemoved",
                                                  [](const fs::path& file) { fs::remove_all(file.parent_path()); },
                                                  "its folder was removed while recording"},
                                         LostCase{"TheFileRemoved", [](const fs::path& file) { fs::remove(file); },
                                                  "its file was removed or replaced while recording"},
                                         LostCase{"TheFileReplaced",
                                                  [](const fs::path& file) {
                                                      // Removing first matters: writing over the file in
                                                      // place would leave the same file under the name,
                                                      // while this puts a different one there.
                                                      fs::remove(file);
                                                      vt_test::WriteFile(file, "another file");
                                                  },
                                                  "its file was removed or replaced while recording"}),
                         [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

// A disc that takes so many bytes past the header and then no more, or one
// whose file will not close: the recorder's own file is written through, so
// what fitted is there to see.
struct FailingDisc {
    // The descriptor of the file the recorder created; it is filled in when the stream is opened.
    int fd = -1;
    // Bytes the disc still takes, counted from the start of the file, so the header uses it up
    // too.
    size_t room = 0;
    // The errno that closing fails with, or 0 for a close that succeeds.
    int closeError = 0;
};
// The stream hook receives only a descriptor, so the case's limits reach it through this object. A
// test must set it before it starts recording.
FailingDisc failingDisc;

// Wraps the descriptor in a custom stream with fopencookie. Writes go on to the real file until
// the room is used up, and closing can be made to fail after the file itself has been closed.
std::FILE* openOnFailingDisc(int fd) {
    failingDisc.fd = fd;
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
        auto& disc = *static_cast<FailingDisc*>(cookie);
        // Only what still fits is written. With 10 bytes of room and 11 to write, 10 reach the
        // file and the count returned is one short.
        const ssize_t wrote = ::write(disc.fd, bytes, std::min(size, disc.room));
        if (wrote < 0) return -1;
        disc.room -= static_cast<size_t>(wrote);
        // A short count tells stdio that the write failed, and errno carries the reason on to the
        // log message.
        if (static_cast<size_t>(wrote) < size) errno = ENOSPC;
        return wrote;
    };
    io.close = [](void* cookie) -> int {
        auto& disc = *static_cast<FailingDisc*>(cookie);
        ::close(disc.fd);
        // The real descriptor is closed by now in either case, so a reported failure costs none of
        // the bytes already written.
        if (disc.closeError == 0) return 0;
        errno = disc.closeError;
        return -1;
    };
    return ::fopencookie(&failingDisc, "w", io);
}

// How much fits after the header, how the close ends, and the error expected in the log.
struct WriteFailure {
    const char* name;
    size_t roomPastHeader;
    int closeError;
    int why;  // the errno whose text the log gives
};
void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class RecorderWriteFails : public Recorder, public testing::WithParamInterface<WriteFailure> {
protected:
    void TearDown() override {
        // Puts the normal way of opening a stream back for the tests that follow, as the start
        // failure tests do.
        c_NeuronRecordingPanel::m_openStream = saved_;
        Recorder::TearDown();
    }
    decltype(c_NeuronRecordingPanel::m_openStream) saved_ = c_NeuronRecordingPanel::m_openStream;
};

// As the player meets it: the recording runs through the panel's updates and
// stops by the record button; the display never says "Saved".
TEST_P(RecorderWriteFails, SaysTheFileCouldNotBeWrittenFullyAndKeepsWhatReachedIt) {
    const WriteFailure& c = GetParam();
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    // Asked for after p_Open4 and before p_Record, because its length sets the room: the header
    // has to fit, or the start itself would fail and no recording would run.
    const std::string header = rec_->p_HeaderLine();
    failingDisc = FailingDisc{-1, header.size() + c.roomPastHeader, c.closeError};
    c_NeuronRecordingPanel::m_openStream = &openOnFailingDisc;
    rec_->p_Record();
    ASSERT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_RECORDING);
    const std::string name = rec_->m_fileName;
    vt_test::LogCapture log;
    // Three updates of three samples each, so there are nine lines to write, far more than 10
    // bytes can hold.
    for (int32_t ms = kStartMs + 30; ms <= kStartMs + 90; ms += 30) {
        c_TimeKeeper::m_main->m_delta = 30;
        c_TimeKeeper::m_main->m_time = ms;
        a_->m_voltageHistory = {-70.0f, -69.0f, -68.0f};
        Update([&] { rec_->p_Update2(canvas_); });
    }
    // The recorder may already have ended the recording when a write failed. With the close error
    // each write succeeds, and the failure comes only with the stop.
    if (rec_->m_recorderState == c_NeuronRecordingPanel::m_RECORDING) rec_->p_Stop();
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
    EXPECT_EQ(rec_->m_stream, nullptr);
    EXPECT_EQ(rec_->m_shownText, "Recording '" + name + "' could not be written fully; the log says why");
    EXPECT_EQ(log.Text().find("Saved '"), std::string::npos) << log.Text();
    EXPECT_EQ(vt_test::CountLinesWith(log.Text(), "ERROR: the recording '" + Path(name).string() +
                                                      "' could not be written fully: " + std::strerror(c.why)),
              1)
        << log.Text();
    // Unlike a failed start, a failed recording keeps its file. What is there must begin with the
    // whole header; rfind with position 0 is a test for a prefix.
    const std::string kept = ReadFile(Path(name));
    EXPECT_EQ(kept.rfind(header, 0), 0u) << "what reached the disc is gone: " << kept;
}

// Ten bytes hold the first line "0.0,-70.0," but not its line end, so the disc fills within the
// first update. SIZE_MAX / 2 means room without limit, halved so that adding the header's size
// cannot wrap around.
INSTANTIATE_TEST_SUITE_P(Recorder, RecorderWriteFails,
                         testing::Values(WriteFailure{"TheDiscFillsDuringTheRecording", 10, 0, ENOSPC},
                                         WriteFailure{"TheFileWillNotClose", SIZE_MAX / 2, EIO, EIO}),
                         [](const testing::TestParamInfo<WriteFailure>& info) { return std::string(info.param.name); });

// Sets the recording state by hand with no stream behind it. The update has to notice this, log it
// and fall back to the open state instead of writing.
TEST_F(Recorder, AnUpdateWithoutAnOpenFileIsLoggedAndStops) {
    rec_->m_recorderState = c_NeuronRecordingPanel::m_RECORDING;
    vt_test::LogCapture log;
    rec_->p_UpdateRecording();
    EXPECT_NE(log.Text().find(c_NeuronRecordingPanel::m_APPEND_ERROR), std::string::npos);
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
}

TEST_F(Recorder, TheTimerCountsSecondsWithTwoDigits) {
    // Milliseconds are cut to whole seconds, not rounded: 9999 is still "0:09" and 29999 is still
    // "0:29".
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "0:00"}, {999, "0:00"}, {9999, "0:09"}, {10000, "0:10"}, {29999, "0:29"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(c_NeuronRecordingPanel::m_TimerText(ms), text) << ms;
}

// The limit is checked after the update's samples are written, so the update that reaches 30000 ms
// still adds its line before the file is closed.
TEST_F(Recorder, ThePanelStopsAtThirtySecondsAfterThatUpdatesLines) {
    editor_->m_selectedBits = {a_, b_};
    rec_->p_Open4();
    rec_->p_Record();
    auto updatePanel = [&](int32_t ms) {
        // Only the time is set here, as the delta stays at the 30 ms from SetUp. One sample is
        // therefore stamped 30 ms before the clock: at 30000 ms into the recording its line reads
        // 29.97 s, in single precision.
        c_TimeKeeper::m_main->m_time = ms;
        a_->m_voltageHistory = {-70.0f};
        b_->m_voltageHistory = {-71.0f};
        Update([&] { rec_->p_Update2(canvas_); });
    };
    updatePanel(kStartMs + 29999);
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_RECORDING);
    EXPECT_EQ(rec_->m_timerLabel->m_text, "0:29");
    updatePanel(kStartMs + 30000);
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
    EXPECT_EQ(rec_->m_stream, nullptr);
    const std::string text = ReadFile(Path(rec_->m_fileName));
    // The leading line end makes the comparison cover two complete lines, and its last byte shows
    // that nothing follows them.
    const std::string tail = "\n29.968999862670898,-70.0,-71.0,\n29.969999313354492,-70.0,-71.0,\n";
    // The sizes are unsigned, so for a text shorter than the tail the subtraction below would wrap
    // around.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// The two ways the strip goes away: its setting is switched off, or no neuron is selected any
// more.
struct HideCase {
    const char* name;
    bool settingOn;
    bool selected;
};

void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class RecorderHidden : public Recorder, public testing::WithParamInterface<HideCase> {};

// Hiding ends in the closed state, whereas a stop leaves the recorder open.
TEST_P(RecorderHidden, HidingTheStripEndsARunningRecordingWithItsFileClosed) {
    const HideCase& c = GetParam();
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    rec_->p_Record();
    ASSERT_NE(rec_->m_stream, nullptr);
    c_Options::m_Set(c_NeuronRecordingPanel::m_SETTING, c.settingOn, false);
    if (!c.selected) editor_->m_selectedBits.clear();
    // A sample is waiting, but the update that hides the strip must not write it: the file read
    // below holds only its header.
    a_->m_voltageHistory = {-70.0f};
    Update([&] { rec_->p_Update2(canvas_); });
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_CLOSED);
    EXPECT_EQ(rec_->m_stream, nullptr);
    EXPECT_FALSE(rec_->m_shown);
    EXPECT_FALSE(rec_->m_fileBox->m_shown);
    EXPECT_EQ(ReadFile(Path(Label(a_, "alpha") + "_1.csv")), "time (sec)," + Label(a_, "alpha") + " (mv),\n");
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderHidden,
                         testing::Values(HideCase{"SettingOff", false, true}, HideCase{"NothingSelected", true, false}),
                         [](const testing::TestParamInfo<HideCase>& info) { return std::string(info.param.name); });

// The name made at opening keeps "Fin", while the header, made later when the recording starts,
// has no velocity columns.
TEST_F(Recorder, ARightPressForgetsTheLimbOnlyAfterTheNameIsMade) {
    editor_->m_selectedBits = {a_};
    rec_->m_trackedPart = Limb("Fin");
    rec_->p_Open4();
    Mouse(1, true);
    Update([&] { rec_->p_Update2(canvas_); });
    Mouse(1, false);
    EXPECT_EQ(rec_->m_fileName, Label(a_, "alpha") + "_Fin_1.csv");
    // The fixture still holds the part, so a null here means the panel let go of it, not that the
    // part was destroyed.
    EXPECT_EQ(rec_->m_trackedPart.lock(), nullptr);
    rec_->p_Record();
    rec_->p_Stop();
    EXPECT_EQ(ReadFile(Path(rec_->m_fileName)), "time (sec)," + Label(a_, "alpha") + " (mv),\n");
}

// Through the brain editor's update, as the player clicks: a right press on
// the record button stops the recording, and the button keeps that press
// from the brain, so the selection and the open recorder stay.
TEST_F(Recorder, ARightPressOnTheRecordButtonStopsTheRecordingAndKeepsTheSelection) {
    auto frame = [&] { Update([&] { editor_->p_Update2(canvas_); }); };
    // Press and release each get an update of their own, so the editor sees both changes of the
    // button.
    auto clickButton = [&](int32_t button) {
        Mouse(button, true);
        frame();
        Mouse(button, false);
        frame();
    };
    editor_->p_SelectBit(a_.get());
    // The strip fades in before its buttons take presses.
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_TRUE(rec_->m_shown);
    const Ref<c_Vector2> at = rec_->m_recordButton->p_GetDrawPos();
    // The middle of the button, so the clicks land on it whatever its size.
    MoveMouse(at->p_x() + rec_->m_recordButton->m_size->p_x() / 2, at->p_y() + rec_->m_recordButton->m_size->p_y() / 2);
    frame();
    // The first left click opens the recorder and the second starts the recording.
    clickButton(0);
    ASSERT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN);
    clickButton(0);
    ASSERT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_RECORDING);
    const std::string name = rec_->m_fileName;
    clickButton(1);
    // One more update, so that a closing or a deselection delayed by a frame would show in the
    // checks below.
    frame();
    EXPECT_EQ(rec_->m_recorderState, c_NeuronRecordingPanel::m_OPEN) << "stopped, not closed";
    EXPECT_EQ(rec_->m_stream, nullptr);
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u);
    EXPECT_EQ(editor_->m_selectedBits.front(), a_);
    EXPECT_TRUE(rec_->m_shown);
    EXPECT_EQ(ReadFile(Path(name)).rfind("time (sec),", 0), 0u);
}

// Channels in the group are shared with other sounds, so a stop has to end its own channel and
// leave the rest of the group playing.
TEST_F(Recorder, StoppingEndsOnlyTheTapeLoopItStarted) {
    editor_->m_selectedBits = {a_};
    rec_->p_Open4();
    auto& group = *c_SoundGroup::m_groupList[c_CircuitWindow::m_SOUND_GROUP];
    // Emptied first, so the only entries are the two sounds this test starts.
    group.m_channelSounds.clear();
    auto other = c_Sound::m_new(nullptr);
    const int32_t otherChannel = c_SoundGroup::m_Play(other, c_CircuitWindow::m_SOUND_GROUP, 1, true, false);
    rec_->p_Record();
    // Read while the recording runs, to know which channel the stop has to free.
    const int32_t loop = rec_->m_loopChannel;
    ASSERT_GE(loop, 0);
    rec_->p_Stop();
    EXPECT_EQ(group.m_channelSounds.count(loop), 0u);
    ASSERT_EQ(group.m_channelSounds.count(otherChannel), 1u);
    EXPECT_EQ(group.m_channelSounds[otherChannel], other);
}

TEST_F(Recorder, AChosenFolderIsStoredWithSlashesAndACancelledChoiceKeepsTheOld) {
    // Static because the lambda below captures nothing and can still reach it.
    static std::string answer;
    auto saved = c_NeuronRecordingPanel::m_requestDir;
    c_NeuronRecordingPanel::m_requestDir = [](const std::string&, const std::string&) { return answer; };
    struct Case {
        std::string chosen, stored;
    };
    const std::string before = rec_->m_targetDir;
    // The cases run in order on one panel. Backslashes become slashes and a missing final slash is
    // added, but one already there is not doubled. The empty answer stands for a cancelled choice,
    // so its expected value is what the case before it stored.
    for (const Case& c : {Case{"C:\\data\\rec", "C:/data/rec/"}, Case{"/tmp/x/", "/tmp/x/"}, Case{"", "/tmp/x/"}}) {
        answer = c.chosen;
        rec_->p_OpenFileRequester();
        EXPECT_EQ(rec_->m_targetDir, c.stored) << c.chosen;
    }
    EXPECT_NE(before, rec_->m_targetDir);
    // The hook is static, so the normal folder request has to be restored for later tests.
    c_NeuronRecordingPanel::m_requestDir = saved;
}

}  // namespace
