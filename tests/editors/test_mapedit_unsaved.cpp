// What the room editor keeps of the player's room: a save of a room the
// game's room reader refuses is no save, an undo or redo onto a step of the
// history that cannot be read leaves the history as it was, and a room left
// unsaved (a yes to the leave question, a quit) is kept and offered when the
// editor opens next, while a saved room is left with the plain question.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "core/playernotice.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "gui/zelguitextbox.h"
#include "levels/roomrecords.h"
#include "mapedit_fixture.h"
#include "pool/filemodal.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using vt_test::MapEditTest;
using vt_test::ReadFile;
using vt_test::WriteFile;

constexpr const char* kNotReadBack = "ROOM EDITOR: Not saved: the game could not read the room back";
constexpr const char* kStepNotRead = "This step of the history could not be read back";
// A cell left of the room's left side, where the reader takes no site.
constexpr float kOutsideX = -20.0f;

// The room text with the first cell's site moved left of the room.
std::string withACellOutside(const std::string& room) {
    return std::regex_replace(room, std::regex(R"re("x":[0-9]+)re"), "\"x\":" + std::to_string(int(kOutsideX)),
                              std::regex_constants::format_first_only);
}

// One thing each that a room model may hold and the room reader refuses.
struct SpoiltRoomCase {
    const char* name;
    std::function<void(MapEditTest&)> spoil;
};
void PrintTo(const SpoiltRoomCase& c, std::ostream* os) { *os << c.name; }

const SpoiltRoomCase kSpoiltRooms[] = {
    {"CellLeftOfTheRoom",
     [](MapEditTest& t) {
         Ref<c_VoronoiPolygon> cell = t.innerCell();
         cell->m_site.p_Set11(kOutsideX, cell->m_site.p_y());
     }},
    {"CellBelowTheRoom",
     [](MapEditTest& t) {
         Ref<c_VoronoiPolygon> cell = t.innerCell();
         cell->m_site.p_Set11(cell->m_site.p_x(), t.editor->p_room()->m_size.p_y() * c_MapEditWindow::m_TILE + 40);
     }},
    {"MarkerFarOutside",
     [](MapEditTest& t) { t.editor->m_roomModel->p_SetMarker("far", c_Vector2(2.0f * kRoomCoordinateLimit, 0)); }},
    {"WiderThanTheReaderTakes",
     [](MapEditTest& t) { t.editor->m_roomModel->m_box->m_size->p_x2(c_RoomGeneratorJson::m_maxTiles + 1); }},
};

class MapEditSpoiltRooms : public MapEditTest, public testing::WithParamInterface<SpoiltRoomCase> {};

// Where a refused room's text is kept: not in the folder made for it, which
// goes again, but in the save folder's "logs/" under the folder's name.
const std::string kRefusedRoom = "spoilt.map.refused.1.json";

TEST_P(MapEditSpoiltRooms, AreNotSavedAndTheTestIconStaysOff) {
    open();
    editor->m_roomModel->p_SetMarker(c_MapEditWindow::m_START_MARKER, innerCell()->m_site);
    GetParam().spoil(*this);
    editor->p_MarkChanged();
    steps(2);
    bb_playernotice_Reset();
    takeLog();
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    ASSERT_EQ(editor->m_currentModal, editor->m_fileDialog);
    type("spoilt");
    step();
    keys({kKeyEnter});
    steps(2);
    const std::string log = takeLog();
    EXPECT_NE(log.find("MAP EDIT COMMAND: save this: 'spoilt/map.json'"), std::string::npos) << log;
    EXPECT_NE(log.find(kNotReadBack), std::string::npos) << log;
    EXPECT_FALSE(editor->m_saved);
    EXPECT_EQ(editor->m_levelFolder, "");
    // No folder is left to pass for a room: the refused room waits in the
    // logs folder, and the line says where.
    EXPECT_FALSE(fs::exists(*folder / "levels/spoilt")) << "the folder made for the room went again";
    EXPECT_EQ(ReadFile(*folder / "logs" / kRefusedRoom), roomJson());
    EXPECT_NE(log.find("; its text is kept as '" + kRefusedRoom + "' in the logs folder"), std::string::npos) << log;
    const Ref<c_ZelGuiElement> test = icon(c_MapEditWindow::m_ICON_TEST);
    EXPECT_FALSE(test->m_button->m_enabled);
    EXPECT_FLOAT_EQ(test->m_color->m_alpha, c_MapEditWindow::m_ALPHA_TEST_OFF);
    EXPECT_FALSE(bb_playernotice_Take().empty()) << "the player is told on screen";
    bb_playernotice_Reset();
}

INSTANTIATE_TEST_SUITE_P(Rooms, MapEditSpoiltRooms, testing::ValuesIn(kSpoiltRooms),
                         [](const testing::TestParamInfo<SpoiltRoomCase>& info) {
                             return std::string(info.param.name);
                         });

// Undo (Ctrl+Z) and redo (Ctrl+Shift+Z) onto a step the reader refuses.
struct UnreadableStepCase {
    const char* name;
    bool redo;
};
void PrintTo(const UnreadableStepCase& c, std::ostream* os) { *os << c.name; }

class MapEditUnreadableSteps : public MapEditTest, public testing::WithParamInterface<UnreadableStepCase> {};

TEST_P(MapEditUnreadableSteps, KeepTheHistoryAndTheNextEditIsRecorded) {
    open();
    const Ref<c_JsonArray> unreadable = bb_json_ParseArray(withACellOutside(roomJson()));
    ASSERT_TRUE(unreadable);
    ASSERT_EQ(c_RoomGeneratorJson::m_CreateFromArray(unreadable.get()), nullptr);
    if (GetParam().redo) {
        // The walls flipped, then the unreadable step as the newest, and an
        // undo back to the flipped walls: the unreadable step is the redo.
        keys({c_MapEditWindow::m_KEY_X});
        step();
        editor->m_undo->p_AddStep(unreadable, true);
        keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl});
        step();
        ASSERT_EQ(editor->m_undo->m_cursor, 1);
    } else {
        editor->m_undo->p_AddStep(unreadable, true);
        keys({c_MapEditWindow::m_KEY_X});
        step();
    }
    const std::string room = roomJson();
    const std::deque<std::string> history = editor->m_undo->m_snapshots;
    const int32_t cursor = editor->m_undo->m_cursor;
    takeLog();
    if (GetParam().redo) {
        keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl, kKeyShift});
    } else {
        keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl});
    }
    step();
    EXPECT_NE(takeLog().find(kStepNotRead), std::string::npos);
    EXPECT_TRUE(roomJson() == room) << "the room stays";
    EXPECT_TRUE(editor->m_undo->m_snapshots == history) << "the history stays";
    EXPECT_EQ(editor->m_undo->m_cursor, cursor);
    EXPECT_FALSE(editor->m_undo->m_skipNextStep);
    // The next edit is a step of its own.
    keys({c_MapEditWindow::m_KEY_X});
    step();
    ASSERT_NE(roomJson(), room);
    EXPECT_EQ(editor->m_undo->m_cursor, 0);
    EXPECT_TRUE(editor->m_undo->m_snapshots.front() == roomJson()) << "the newest step is the room";
}

INSTANTIATE_TEST_SUITE_P(Moves, MapEditUnreadableSteps,
                         testing::Values(UnreadableStepCase{"Undo", false}, UnreadableStepCase{"Redo", true}),
                         [](const testing::TestParamInfo<UnreadableStepCase>& info) {
                             return std::string(info.param.name);
                         });

// The editor, left or quit, and opened again.
class MapEditKeptRoom : public MapEditTest {
public:
    fs::path keptPath() const { return c_MapEditWindow::m_KeptRoomPath(); }
    std::string question() const { return editor->m_confirmModal->m_questionLabel->m_text; }
    bool asking() const { return editor->m_currentModal == editor->m_confirmModal && editor->m_confirmModal->m_active; }
    void answer(bool yes) {
        clickWidget(yes ? editor->m_confirmModal->m_yesButton : editor->m_confirmModal->m_noButton);
        step();
    }
    // The editor made again, as the next visit of the player makes it.
    void reopen() {
        editor->p_Cleanup();
        open();
    }
    // The edits of one update: the walls flipped.
    void edit() {
        keys({c_MapEditWindow::m_KEY_X});
        step();
    }
};

// How the player leaves the editor; the question it asked ("" when none).
struct LeaveRoad {
    const char* name;
    std::function<std::string(MapEditKeptRoom&)> leave;
};
void PrintTo(const LeaveRoad& c, std::ostream* os) { *os << c.name; }

std::string yesToTheQuestion(MapEditKeptRoom& t) {
    EXPECT_TRUE(t.asking());
    const std::string asked = t.question();
    t.answer(true);
    EXPECT_TRUE(t.editor->m_endRequested);
    return asked;
}

const LeaveRoad kLeaveRoads[] = {
    {"EscapeThenYes",
     [](MapEditKeptRoom& t) {
         t.keys({kKeyEscape});
         return yesToTheQuestion(t);
     }},
    {"HomeIconThenYes",
     [](MapEditKeptRoom& t) {
         t.clickWidget(t.icon(c_MapEditWindow::m_ICON_HAMBURGER));
         t.steps(MapEditTest::kFadeIn);
         t.clickWidget(t.icon(c_MapEditWindow::m_ICON_HOME));
         return yesToTheQuestion(t);
     }},
    // What the application calls on every way out of the game (Ctrl+Q, the
    // window's close, the menu's exit).
    {"Quit",
     [](MapEditKeptRoom& t) {
         t.editor->p_BeforeQuit();
         return std::string();
     }},
};

class MapEditLeaveRoads : public MapEditKeptRoom, public testing::WithParamInterface<LeaveRoad> {};

TEST_P(MapEditLeaveRoads, KeepAnUnsavedRoomForTheNextEditorAndNothingOnceItIsSaved) {
    open();
    edit();
    const std::string room = roomJson();
    std::string asked = GetParam().leave(*this);
    if (!asked.empty()) {
        EXPECT_EQ(asked, c_MapEditWindow::m_UNSAVED_EXIT_QUESTION);
    }
    EXPECT_TRUE(ReadFile(keptPath()) == room) << "the room is kept";
    reopen();
    ASSERT_TRUE(asking());
    EXPECT_EQ(question(), c_MapEditWindow::m_KEPT_QUESTION);
    answer(true);
    EXPECT_TRUE(roomJson() == room) << "the room is taken back";
    EXPECT_FALSE(editor->m_saved);
    // Saved, the room leaves with the plain question and nothing kept.
    editor->p_HandleFileResults({{"save", "testroom"}});
    step();
    const int logsBefore = folder->FilesIn("logs");
    asked = GetParam().leave(*this);
    if (!asked.empty()) {
        EXPECT_EQ(asked, c_MapEditWindow::m_EXIT_QUESTION);
    }
    EXPECT_FALSE(fs::exists(keptPath()));
    EXPECT_LT(folder->FilesIn("logs"), logsBefore);
    reopen();
    EXPECT_EQ(editor->m_currentModal, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Roads, MapEditLeaveRoads, testing::ValuesIn(kLeaveRoads),
                         [](const testing::TestParamInfo<LeaveRoad>& info) { return std::string(info.param.name); });

// The kept room's offer: taken, left, answered by Escape, or still open
// when the game quits.
struct OfferCase {
    const char* name;
    std::function<void(MapEditKeptRoom&)> answer;
    bool taken;
    bool fileStays;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

const OfferCase kOffers[] = {
    {"Yes", [](MapEditKeptRoom& t) { t.answer(true); }, true, true},
    {"No", [](MapEditKeptRoom& t) { t.answer(false); }, false, false},
    // Escape takes it: nothing is lost by a key that only meant to close.
    {"Escape", [](MapEditKeptRoom& t) { t.keys({kKeyEscape}); }, true, true},
    {"QuitWhileAsked", [](MapEditKeptRoom& t) { t.editor->p_BeforeQuit(); }, false, true},
};

class MapEditOffers : public MapEditKeptRoom, public testing::WithParamInterface<OfferCase> {};

TEST_P(MapEditOffers, TakeOrLeaveTheKeptRoom) {
    open();
    edit();
    const std::string kept = roomJson();
    WriteFile(keptPath(), kept);
    reopen();
    const std::string fresh = roomJson();
    ASSERT_NE(fresh, kept);
    ASSERT_TRUE(asking());
    GetParam().answer(*this);
    step();
    EXPECT_TRUE(roomJson() == (GetParam().taken ? kept : fresh)) << (GetParam().taken ? "taken" : "a room of its own");
    EXPECT_EQ(fs::exists(keptPath()), GetParam().fileStays);
    if (GetParam().fileStays) {
        EXPECT_TRUE(ReadFile(keptPath()) == kept) << "the kept room as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, MapEditOffers, testing::ValuesIn(kOffers),
                         [](const testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// A kept room the editor cannot take, one fault each: set aside, with a
// message, and the editor opens on a room of its own.
struct KeptFaultCase {
    const char* name;
    std::function<void(const fs::path& kept, const std::string& goodRoom)> put;
};
void PrintTo(const KeptFaultCase& c, std::ostream* os) { *os << c.name; }

const KeptFaultCase kKeptFaults[] = {
    {"NotJson", [](const fs::path& kept, const std::string&) { WriteFile(kept, "[{\"wid\":24,"); }},
    {"CellOutsideTheRoom",
     [](const fs::path& kept, const std::string& room) { WriteFile(kept, withACellOutside(room)); }},
    {"AFolder", [](const fs::path& kept, const std::string&) { fs::create_directories(kept / "inside"); }},
};

class MapEditKeptFaults : public MapEditKeptRoom, public testing::WithParamInterface<KeptFaultCase> {};

TEST_P(MapEditKeptFaults, AreSetAsideWithAMessage) {
    open();
    const std::string room = roomJson();
    GetParam().put(keptPath(), room);
    const bool folderKept = fs::is_directory(keptPath());
    const std::string text = folderKept ? "" : ReadFile(keptPath());
    takeLog();
    reopen();
    EXPECT_EQ(editor->m_currentModal, nullptr) << "nothing is offered";
    EXPECT_FALSE(fs::exists(keptPath()));
    const fs::path aside = keptPath().parent_path() / (c_MapEditWindow::m_KEPT_ROOM_ASIDE_STEM + "1.json");
    EXPECT_TRUE(fs::exists(aside));
    if (!folderKept) {
        EXPECT_EQ(ReadFile(aside), text);
    }
    EXPECT_NE(takeLog().find("ROOM EDITOR: The room kept from last time could not be read"), std::string::npos);
    // A room left unsaved now is kept again in its place.
    edit();
    editor->p_BeforeQuit();
    EXPECT_TRUE(ReadFile(keptPath()) == roomJson()) << "the room is kept";
}

INSTANTIATE_TEST_SUITE_P(Faults, MapEditKeptFaults, testing::ValuesIn(kKeptFaults),
                         [](const testing::TestParamInfo<KeptFaultCase>& info) {
                             return std::string(info.param.name);
                         });

// The unsaved room is kept in the background a short pause after the last
// edit, as the workshop keeps its creature, with no leave or quit: the edit
// itself writes nothing, nor does an update before the pause has passed.
// So a game killed then (SIGKILL: no quit, no clean-up runs) loses nothing,
// and its next editor offers the room.
class MapEditKeptInTheBackground : public MapEditKeptRoom {
public:
    static constexpr int32_t kEditAt = 1000;
    // Updates a keep takes at most once the pause has passed.
    static constexpr int kUpdatesAKeepTakes = 100;

    static void at(int32_t ms) { c_TimeKeeper::m_main->m_time = ms; }
    // Updates until the kept room's write has ended, waiting for its worker
    // by its progress.
    void keepThrough() {
        step();
        for (int i = 0; i < kUpdatesAKeepTakes && editor->m_keptRoom.p_Running(); ++i) {
            editor->m_keptRoom.p_WaitForWorker();
            step();
        }
        ASSERT_FALSE(editor->m_keptRoom.p_Running()) << "the keep did not end within " << kUpdatesAKeepTakes;
    }
    // The walls flipped at kEditAt, then the updates up to the pause's end.
    std::string editAndPause() {
        at(kEditAt);
        edit();
        const std::string room = roomJson();
        EXPECT_FALSE(fs::exists(keptPath())) << "the edit writes nothing";
        at(kEditAt + c_BackgroundKeep::m_PAUSE_MS - 1);
        keepThrough();
        EXPECT_FALSE(fs::exists(keptPath())) << "nothing before the pause has passed";
        at(kEditAt + c_BackgroundKeep::m_PAUSE_MS);
        keepThrough();
        return room;
    }
};

TEST_F(MapEditKeptInTheBackground, APauseAfterTheLastEdit) {
    open();
    const std::string room = editAndPause();
    EXPECT_TRUE(ReadFile(keptPath()) == room) << "the room is kept while the editor runs";
    EXPECT_EQ(folder->FilesIn("logs"), 1) << "no temporary file is left behind";
}

TEST_F(MapEditKeptInTheBackground, KilledAfterThePauseTheNextEditorOffersTheRoom) {
    open();
    const fs::path edited = folder->Root() / "edited_room.json";
    const int status = vt_test::RunInChild((folder->Root() / "child.log").string(), [] { return true; },
                                           [&] {
                                               WriteFile(edited, editAndPause());
                                               ::kill(::getpid(), SIGKILL);
                                               return 0;
                                           });
    ASSERT_EQ(status, -1) << "the game was killed";
    ASSERT_TRUE(fs::exists(edited));
    reopen();
    ASSERT_TRUE(asking()) << "the kept room is offered";
    EXPECT_EQ(question(), c_MapEditWindow::m_KEPT_QUESTION);
    answer(true);
    EXPECT_TRUE(roomJson() == ReadFile(edited)) << "the room edited before the kill";
}

}  // namespace

namespace {

// A folder's room loaded through the save dialog (Ctrl+S, Tab to LOAD, the
// name typed, Enter) over the room in the editor.
class MapEditLoadOver : public MapEditKeptRoom {
public:
    static constexpr const char* kFolderName = "there";
    fs::path folderRoomPath() const { return *folder / "levels" / kFolderName / "map.json"; }
    void loadThroughTheDialog() {
        keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
        ASSERT_EQ(editor->m_currentModal, editor->m_fileDialog);
        keys({kKeyTab});
        ASSERT_EQ(editor->m_fileDialog->m_textBox->m_text, "");
        type(kFolderName);
        step();
        keys({kKeyEnter});
        steps(2);
    }
    // A marker added: an edit the walls key cannot undo by itself.
    void markRoom() {
        editor->m_roomModel->p_SetMarker("mark", innerCell()->m_site);
        editor->p_MarkChanged();
        step();
    }
    void expectLoadQuestion() {
        ASSERT_TRUE(asking()) << "the load asks first";
        EXPECT_EQ(question(), c_MapEditWindow::m_UnsavedLoadQuestion(kFolderName));
    }
};

// Over a room the player edited and did not save: a yes loads the folder's
// room, which is then saved (the plain leave question, nothing kept); a no
// or Escape keeps the room as it was, unsaved (the leave question says so
// and keeps it).
struct LoadAnswerCase {
    const char* name;
    std::function<void(MapEditKeptRoom&)> answer;
    bool loads;
};
void PrintTo(const LoadAnswerCase& c, std::ostream* os) { *os << c.name; }

const LoadAnswerCase kLoadAnswers[] = {
    {"Yes", [](MapEditKeptRoom& t) { t.answer(true); }, true},
    {"No", [](MapEditKeptRoom& t) { t.answer(false); }, false},
    {"Escape",
     [](MapEditKeptRoom& t) {
         t.keys({kKeyEscape});
         t.step();
     },
     false},
};

class MapEditLoadAnswers : public MapEditLoadOver, public testing::WithParamInterface<LoadAnswerCase> {};

TEST_P(MapEditLoadAnswers, OverAnUnsavedRoomAskFirst) {
    const LoadAnswerCase& c = GetParam();
    open();
    edit();
    const std::string folderRoom = roomJson();
    WriteFile(folderRoomPath(), folderRoom);
    markRoom();
    const std::string edited = roomJson();
    ASSERT_TRUE(editor->p_HasUnsavedRoom());
    loadThroughTheDialog();
    expectLoadQuestion();
    EXPECT_TRUE(roomJson() == edited) << "nothing is loaded before the answer";
    c.answer(*this);
    step();
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_TRUE(roomJson() == (c.loads ? folderRoom : edited));
    EXPECT_EQ(editor->p_HasUnsavedRoom(), !c.loads);
    EXPECT_EQ(editor->m_saved, c.loads);
    EXPECT_EQ(editor->m_levelFolder, c.loads ? kFolderName : "");
    keys({kKeyEscape});
    ASSERT_TRUE(asking());
    EXPECT_EQ(question(), c.loads ? c_MapEditWindow::m_EXIT_QUESTION : c_MapEditWindow::m_UNSAVED_EXIT_QUESTION);
    answer(true);
    EXPECT_EQ(fs::exists(keptPath()), !c.loads);
    if (!c.loads) {
        EXPECT_TRUE(ReadFile(keptPath()) == edited) << "the room is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, MapEditLoadAnswers, testing::ValuesIn(kLoadAnswers),
                         [](const testing::TestParamInfo<LoadAnswerCase>& info) {
                             return std::string(info.param.name);
                         });

// Over a room that is saved the load does not ask.
TEST_F(MapEditLoadOver, OverASavedRoomLoadsWithoutAsking) {
    open();
    edit();
    const std::string folderRoom = roomJson();
    WriteFile(folderRoomPath(), folderRoom);
    editor->p_HandleFileResults({{"save", "mine"}});
    step();
    ASSERT_FALSE(editor->p_HasUnsavedRoom());
    editor->m_levelFolder.clear();
    loadThroughTheDialog();
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_TRUE(roomJson() == folderRoom);
}

// Over the room taken back from the kept file: the load asks, and after a
// yes the kept file stays until the loaded room is saved or the player
// answers the leave question to leave.
struct TakenBackCase {
    const char* name;
    bool loads;
    // What the player does after the answer.
    std::function<void(MapEditKeptRoom&)> then;
    bool fileStays;
};
void PrintTo(const TakenBackCase& c, std::ostream* os) { *os << c.name; }

const TakenBackCase kTakenBack[] = {
    {"NoKeepsTheRoomAndItsFile", false, [](MapEditKeptRoom&) {}, true},
    {"YesThenTheLeaveQuestionAnsweredNo", true,
     [](MapEditKeptRoom& t) {
         t.keys({kKeyEscape});
         ASSERT_TRUE(t.asking());
         t.answer(false);
     },
     true},
    {"YesThenTheLeaveQuestionAnsweredYes", true,
     [](MapEditKeptRoom& t) {
         t.keys({kKeyEscape});
         ASSERT_TRUE(t.asking());
         t.answer(true);
         EXPECT_TRUE(t.editor->m_endRequested);
     },
     false},
    {"YesThenSavedAndQuit", true,
     [](MapEditKeptRoom& t) {
         t.editor->p_HandleFileResults({{"save", "saved"}});
         t.step();
         t.editor->p_BeforeQuit();
     },
     false},
};

class MapEditLoadOverTakenBack : public MapEditLoadOver, public testing::WithParamInterface<TakenBackCase> {};

TEST_P(MapEditLoadOverTakenBack, AsksAndKeepsTheFileUntilSavedOrLeft) {
    const TakenBackCase& c = GetParam();
    open();
    edit();
    const std::string kept = roomJson();
    WriteFile(keptPath(), kept);
    reopen();
    const std::string folderRoom = roomJson();
    WriteFile(folderRoomPath(), folderRoom);
    ASSERT_TRUE(asking());
    answer(true);
    ASSERT_TRUE(roomJson() == kept) << "the room is taken back";
    loadThroughTheDialog();
    expectLoadQuestion();
    answer(c.loads);
    step();
    EXPECT_TRUE(roomJson() == (c.loads ? folderRoom : kept));
    EXPECT_TRUE(ReadFile(keptPath()) == kept) << "the kept file stays after the answer";
    c.then(*this);
    EXPECT_EQ(fs::exists(keptPath()), c.fileStays);
    if (c.fileStays) {
        EXPECT_TRUE(ReadFile(keptPath()) == kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, MapEditLoadOverTakenBack, testing::ValuesIn(kTakenBack),
                         [](const testing::TestParamInfo<TakenBackCase>& info) {
                             return std::string(info.param.name);
                         });

// The room taken back, then a clean room in the editor that is neither
// saved nor left by an answer, and the game quits: the kept file stays and
// the next editor offers the room again.
struct CleanAgainCase {
    const char* name;
    std::function<void(MapEditLoadOver&)> makeClean;
};
void PrintTo(const CleanAgainCase& c, std::ostream* os) { *os << c.name; }

const CleanAgainCase kCleanAgain[] = {
    {"AFolderLoadedOverIt",
     [](MapEditLoadOver& t) {
         t.loadThroughTheDialog();
         t.expectLoadQuestion();
         t.answer(true);
     }},
    {"UndoneToTheFirstRoom",
     [](MapEditLoadOver& t) {
         t.keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl});
         t.step();
     }},
};

class MapEditTakenBackHeld : public MapEditLoadOver, public testing::WithParamInterface<CleanAgainCase> {
protected:
    // The room kept from last time taken back, then a clean room in the
    // editor the case's way; the kept room's text.
    std::string takeBackThenClean() {
        open();
        edit();
        const std::string kept = roomJson();
        WriteFile(keptPath(), kept);
        reopen();
        WriteFile(folderRoomPath(), roomJson());
        answer(true);
        EXPECT_TRUE(roomJson() == kept);
        GetParam().makeClean(*this);
        step();
        EXPECT_FALSE(editor->p_HasUnsavedRoom());
        return kept;
    }
};

TEST_P(MapEditTakenBackHeld, ByItsFileWhenTheGameQuits) {
    const std::string kept = takeBackThenClean();
    if (HasFailure()) return;
    editor->p_BeforeQuit();
    EXPECT_TRUE(ReadFile(keptPath()) == kept) << "the kept file stays";
    reopen();
    ASSERT_TRUE(asking());
    EXPECT_EQ(question(), c_MapEditWindow::m_KEPT_QUESTION);
}

// Left through the leave question instead: the question says the room
// taken back will be lost; no keeps its file, yes lets it go.
TEST_P(MapEditTakenBackHeld, UntilTheLeaveQuestionSaysItWillBeLost) {
    const std::string kept = takeBackThenClean();
    if (HasFailure()) return;
    keys({kKeyEscape});
    ASSERT_TRUE(asking());
    EXPECT_EQ(question(), c_MapEditWindow::m_TAKEN_BACK_EXIT_QUESTION);
    answer(false);
    EXPECT_FALSE(editor->m_endRequested);
    EXPECT_TRUE(ReadFile(keptPath()) == kept) << "no keeps the kept file";
    keys({kKeyEscape});
    ASSERT_TRUE(asking());
    answer(true);
    EXPECT_TRUE(editor->m_endRequested);
    EXPECT_FALSE(fs::exists(keptPath())) << "the answer said the room would be lost";
}

INSTANTIATE_TEST_SUITE_P(Rooms, MapEditTakenBackHeld, testing::ValuesIn(kCleanAgain),
                         [](const testing::TestParamInfo<CleanAgainCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
