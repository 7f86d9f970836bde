// The room editor's level folders: the save dialog's answer, "map.json" and
// the first save's "level.mc", loads that keep the room, refused names and
// failed writes.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <set>

#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "mapedit_fixture.h"
#include "pool/filemodal.h"

using vt_test::MapEditTest;
using vt_test::ReadFile;
using vt_test::WriteFile;

namespace fs = std::filesystem;

namespace {

// Every file and folder below a root, by relative path.
std::set<std::string> treeOf(const fs::path& root) {
    std::set<std::string> out;
    std::error_code ec;
    // A root that does not exist sets ec and yields the end iterator, so the loop is skipped and
    // the set stays empty instead of an exception being thrown.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        out.insert(fs::relative(it->path(), root).string());
    // The set holds paths, folders included, but no contents. A test that cares whether a file was
    // rewritten has to read the file as well.
    return out;
}

TEST_F(MapEditTest, TheFirstSaveMakesTheFolderWithItsLevelScriptAndTheRoom) {
    open();
    // Drops what opening logged, so the search at the end sees the lines of this save alone.
    takeLog();
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    ASSERT_EQ(editor->m_currentModal, editor->m_fileDialog);
    // The dialog being up and the editor waiting for its answer are two separate states: the
    // pending flag must be set here and be cleared again once Enter has delivered the name.
    ASSERT_TRUE(editor->m_fileDialogPending);
    EXPECT_EQ(editor->m_fileDialog->m_folder, "levels/");
    EXPECT_EQ(editor->m_fileDialog->m_extension, "/");
    EXPECT_EQ(editor->m_fileDialog->m_source, 2);
    EXPECT_EQ(editor->m_fileDialog->m_textBox->m_maxChars, c_MapEditWindow::m_FOLDER_CHARS);
    type("testroom");
    step();
    keys({kKeyEnter});
    EXPECT_FALSE(editor->m_fileDialogPending);
    EXPECT_TRUE(editor->m_saved);
    EXPECT_EQ(editor->m_levelFolder, "testroom");
    const fs::path dir = *folder / "levels/testroom";
    EXPECT_EQ(ReadFile(dir / "map.json"), roomJson());
    const std::string script = ReadFile(dir / "level.mc");
    // The folder name reaches the script through the template's placeholder with its first letter
    // raised: "testroom" is saved as the folder "testroom" but becomes the level name "Testroom".
    EXPECT_NE(script.find("level.name = \"Testroom\";"), std::string::npos) << script;
    EXPECT_EQ(script.find("%TEMPLATE_NAME%"), std::string::npos);
    // The script names the room without its extension, so "map" here and the file name "map.json"
    // have to change together.
    EXPECT_NE(script.find("level.load_room(\"map\");"), std::string::npos);
    EXPECT_NE(script.find("level.set_start(\"start\");"), std::string::npos);
    const std::string log = takeLog();
    EXPECT_NE(log.find("MAP EDIT COMMAND: save this: 'testroom/map.json'"), std::string::npos) << log;
}

TEST_F(MapEditTest, ASecondSaveRewritesTheRoomAndKeepsTheEditedLevelScript) {
    open();
    // Handing the result map straight to the editor skips the dialog and its overwrite question.
    // The key is the action and the value the bare folder name, without "levels/" or a file name.
    editor->p_HandleFileResults({{"save", "testroom"}});
    const fs::path dir = *folder / "levels/testroom";
    WriteFile(dir / "level.mc", "// edited by hand\n");
    // X flips the walls, which makes the second room differ from the first. Without it an
    // unchanged map.json could not be told from a rewritten one; the "enclosed":false check below
    // rests on this flip.
    keys({c_MapEditWindow::m_KEY_X});
    editor->p_HandleFileResults({{"save", "testroom"}});
    EXPECT_EQ(ReadFile(dir / "level.mc"), "// edited by hand\n");
    EXPECT_EQ(ReadFile(dir / "map.json"), roomJson());
    EXPECT_NE(ReadFile(dir / "map.json").find("\"enclosed\":false"), std::string::npos);
}

// Whether level.mc is written depends on level.mc itself being absent, not on the folder being
// new: here the folder and an old map.json are already there, the room is replaced and the script
// is added with "half" turned into "Half".
TEST_F(MapEditTest, AFolderWithoutItsLevelScriptGetsOneAtTheNextSave) {
    open();
    WriteFile(*folder / "levels/half/map.json", "old");
    editor->p_HandleFileResults({{"save", "half"}});
    EXPECT_NE(ReadFile(*folder / "levels/half/level.mc").find("\"Half\""), std::string::npos);
    EXPECT_EQ(ReadFile(*folder / "levels/half/map.json"), roomJson());
}

struct NameCase {
    const char* name;
    std::string folderName;
};

// GoogleTest finds this overload by the type's namespace and uses it to print the parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class MapEditRefusedNames : public MapEditTest, public testing::WithParamInterface<NameCase> {};

// Each name goes through both saving and loading, and both must stop before the editor logs a
// command. The room, the folder name and the whole save tree are compared with their state before.
TEST_P(MapEditRefusedNames, WriteNothingAnywhereAndSayWhy) {
    open();
    const std::set<std::string> before = treeOf(folder->Root());
    const std::string room = roomJson();
    takeLog();
    editor->p_HandleFileResults({{"save", GetParam().folderName}});
    // The outcome of the save is copied before the load runs, because a load can change both
    // members: loading a folder without a room, for example, sets m_levelFolder and clears
    // m_saved.
    const bool saved = editor->m_saved;
    const std::string savedFolder = editor->m_levelFolder;
    editor->p_HandleFileResults({{"load", GetParam().folderName}});
    const std::string log = takeLog();
    EXPECT_FALSE(saved);
    EXPECT_EQ(savedFolder, "");
    EXPECT_EQ(editor->m_levelFolder, "");
    EXPECT_EQ(roomJson(), room);
    // The tree is taken from the root and not from "levels/", since a name such as "../x" would
    // put its files outside that folder.
    EXPECT_EQ(treeOf(folder->Root()), before);
    EXPECT_NE(log.find("ROOM EDITOR: Not saved: "), std::string::npos) << log;
    EXPECT_NE(log.find("ROOM EDITOR: Not loaded: "), std::string::npos) << log;
    EXPECT_EQ(log.find("MAP EDIT COMMAND"), std::string::npos) << log;
}

// Each case breaks the naming rules in one way. The 33 letters are one more than the longest name
// taken, which is 32, and ".x" and "a..b" stand against "x." and "a.b-c_9", which are accepted in
// the edge test further down.
INSTANTIATE_TEST_SUITE_P(Names, MapEditRefusedNames,
                         testing::Values(NameCase{"ParentFolder", "../x"}, NameCase{"NestedFolder", "a/b"},
                                         NameCase{"Quote", "x'y"}, NameCase{"LeadingDot", ".x"}, NameCase{"Empty", ""},
                                         NameCase{"Chars33", std::string(33, 'a')}, NameCase{"Capital", "Room"},
                                         NameCase{"Blank", "a b"}, NameCase{"DoubleDot", "a..b"},
                                         NameCase{"Backslash", "a\\b"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A room saved under the folder name of a level of the game would hide
// that level on the world map (the save folder's copy is read first): the
// name typed into the save dialog is refused with a message.
class MapEditShippedNames : public MapEditTest, public testing::WithParamInterface<const char*> {};

// These names are well formed, so the refusal comes from the check against the game's levels and
// not from the character rules. The name is typed into the dialog to cover the whole way from the
// keys to the message.
TEST_P(MapEditShippedNames, AreRefusedForSavingWithAMessage) {
    open();
    const std::set<std::string> before = treeOf(folder->Root());
    takeLog();
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    ASSERT_EQ(editor->m_currentModal, editor->m_fileDialog);
    type(GetParam());
    step();
    keys({kKeyEnter});
    const std::string log = takeLog();
    EXPECT_FALSE(editor->m_saved);
    EXPECT_EQ(editor->m_levelFolder, "");
    EXPECT_EQ(treeOf(folder->Root()), before);
    EXPECT_NE(log.find(std::string("ROOM EDITOR: Not saved: '") + GetParam() + "' is the name of a level of the game"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("MAP EDIT COMMAND"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Levels, MapEditShippedNames,
                         testing::Values("shallows", "race", "abyss", "tutorials", "scripts.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter's
                             // test name, so "scripts.txt" has to become "scripts_txt".
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(MapEditTest, NamesAtTheEdgeOfTheRulesAreTaken) {
    open();
    // The accepted side of each limit: exactly 32 characters, then a name with a single dot, a
    // dash, an underscore and a digit, then a dot at the end. A leading dot or two dots in a row
    // would be refused.
    for (const std::string& name : {std::string(32, 'z'), std::string("a.b-c_9"), std::string("x.")}) {
        editor->p_HandleFileResults({{"save", name}});
        EXPECT_EQ(editor->m_levelFolder, name);
        EXPECT_TRUE(fs::is_regular_file(*folder / ("levels/" + name + "/map.json"))) << name;
    }
}

TEST_F(MapEditTest, TheNameSplicedIntoTheLevelScriptIsEscapedForItsString) {
    // The name holds a double quote, a single quote, a backslash and a line break, each of which
    // would end or break a script string if it were copied in as it is. The placeholder appears
    // twice to show that every occurrence is replaced.
    const std::string script =
        c_MapEditWindow::m_LevelScriptFor("a = \"%TEMPLATE_NAME%\"; b = \"%TEMPLATE_NAME%\";", "say \"hi\" o'k\\\n");
    // Traced: the words are capitalised after a blank, so "say" gives "Say" and "o'k" gives "O'k",
    // while "hi" stays small behind its quote. Then each quote and the backslash gain a backslash,
    // and the line break becomes the two characters \n.
    EXPECT_EQ(script, "a = \"Say \\\"hi\\\" O\\'k\\\\\\n\"; b = \"Say \\\"hi\\\" O\\'k\\\\\\n\";");
    EXPECT_EQ(c_MapEditWindow::m_LevelScriptFor("no placeholder", "x"), "no placeholder");
    // Two placeholders with nothing between them must both be replaced, so the search has to go on
    // right behind the inserted text.
    EXPECT_EQ(c_MapEditWindow::m_LevelScriptFor("%TEMPLATE_NAME%%TEMPLATE_NAME%", "two words"), "Two WordsTwo Words");
}

TEST_F(MapEditTest, LoadingAFolderWithoutItsRoomKeepsTheRoomAndProposesTheFolder) {
    open();
    fs::create_directories(*folder / "levels/empty");
    const std::string room = roomJson();
    // The mark is set by hand so that finding it cleared afterwards proves the load did it; a room
    // that was never saved would have passed without any work by the load.
    editor->m_saved = true;
    takeLog();
    editor->p_HandleFileResults({{"load", "empty"}});
    step();
    EXPECT_EQ(roomJson(), room);
    // A missing room is not treated like a refused name: the folder is remembered, so the next
    // save can propose it, though the room on screen does not belong to it and therefore counts as
    // unsaved.
    EXPECT_EQ(editor->m_levelFolder, "empty");
    EXPECT_FALSE(editor->m_saved);
    const std::string log = takeLog();
    EXPECT_NE(log.find("MAP EDIT COMMAND: load this: 'empty/map.json'"), std::string::npos);
    EXPECT_NE(log.find("ROOM EDITOR: No room in 'empty'"), std::string::npos) << log;
}

TEST_F(MapEditTest, ARefusedRoomFileKeepsTheRoomAndSaysSo) {
    open();
    // The text is well-formed JSON, so it is the content of the room that is refused and not the
    // syntax.
    WriteFile(*folder / "levels/bad/map.json", "[{\"wid\":\"wide\"}]");
    const std::string room = roomJson();
    takeLog();
    editor->p_HandleFileResults({{"load", "bad"}});
    EXPECT_EQ(roomJson(), room);
    EXPECT_FALSE(editor->m_saved);
    EXPECT_NE(takeLog().find("ROOM EDITOR: The room of 'bad' is refused"), std::string::npos);
}

TEST_F(MapEditTest, ALoadedRoomEqualsItsFileStaysSavedAndIsOneUndoStep) {
    open();
    // The marker makes the saved room differ from a fresh one. Tests that expect test play to be
    // possible place "start" before they save.
    editor->m_roomModel->p_SetMarker("start", innerCell()->m_site);
    editor->p_HandleFileResults({{"save", "kept"}});
    const std::string saved = roomJson();
    // Another room, then the folder's room again.
    keys({c_MapEditWindow::m_KEY_X});
    step();
    ASSERT_NE(roomJson(), saved);
    ASSERT_FALSE(editor->m_saved);
    // Counted after the step that took in the wall flip, so the one extra entry expected later can
    // come from the load alone.
    const int32_t steps = editor->m_undo->p_Count();
    // Stands in for a player's answer: with the pending flag set and a result map in the dialog,
    // the next update collects the answer the same way as after a real choice.
    editor->m_fileDialogPending = true;
    editor->m_fileDialog->m_results = bb_New<t_ResultMap>(t_ResultMap{{"load", "kept"}});
    step();
    // Over the unsaved room the load asks first.
    ASSERT_EQ(editor->m_currentModal, editor->m_confirmModal);
    clickWidget(editor->m_confirmModal->m_yesButton);
    step();
    EXPECT_EQ(roomJson(), saved);
    EXPECT_EQ(editor->m_undo->p_Count(), steps + 1);
    // A changed room loses its saved mark in the update after the change. This further update
    // shows that the loaded room is not mistaken for such a change.
    step();
    EXPECT_TRUE(editor->m_saved);
    EXPECT_TRUE(editor->p_CanTestPlay());
}

TEST_F(MapEditTest, AWriteThatFailsLeavesTheMarksAndShowsAMessage) {
    open();
    // A file where the level folder would be: nothing can be written into it.
    WriteFile(*folder / "levels/blocked", "a file");
    takeLog();
    editor->p_HandleFileResults({{"save", "blocked"}});
    EXPECT_FALSE(editor->m_saved);
    // The folder name is taken over when the save succeeds. If it were set before the write, the
    // editor would point at a folder that holds no room.
    EXPECT_EQ(editor->m_levelFolder, "");
    EXPECT_EQ(ReadFile(*folder / "levels/blocked"), "a file");
    EXPECT_NE(takeLog().find("ROOM EDITOR: Could not save the room into 'blocked'."), std::string::npos);
}

TEST_F(MapEditTest, ACancelledDialogOnlyEndsTheWait) {
    open();
    const std::string room = roomJson();
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    keys({kKeyEscape});
    EXPECT_FALSE(editor->m_fileDialogPending);
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_EQ(roomJson(), room);
    // Holds both when "levels" is empty and when it was never created, as treeOf returns an empty
    // set for a missing root.
    EXPECT_TRUE(treeOf(*folder / "levels").empty());
}

}  // namespace

namespace {

// Every name the editor saves under is one the dialog lists and loads, a
// name with a dot too: the level folders are the folders of "levels/".
class MapEditFolderNames : public MapEditTest, public testing::WithParamInterface<const char*> {};

TEST_P(MapEditFolderNames, SavedThroughTheDialogLoadThroughItAgain) {
    const std::string name = GetParam();
    open();
    editor->m_roomModel->p_SetMarker("saved", innerCell()->m_site);
    // The marker was put straight into the model, past the editor's tools, so the editor is told
    // of the change here and takes it in during the next update.
    editor->p_MarkChanged();
    step();
    const std::string saved = roomJson();
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    type(name);
    step();
    keys({kKeyEnter});
    steps(2);
    ASSERT_EQ(editor->m_levelFolder, name);
    // Comparing inside ASSERT_TRUE keeps a failure short; ASSERT_EQ would print both room texts in
    // full.
    ASSERT_TRUE(ReadFile(*folder / ("levels/" + name + "/map.json")) == saved);
    // Another room, then the folder's room through the dialog in LOAD.
    keys({c_MapEditWindow::m_KEY_X});
    step();
    ASSERT_NE(roomJson(), saved);
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    // Tab turns the open save dialog into the load dialog. The folder just saved is expected in
    // the text box already, which is why Enter follows without typing a name.
    keys({kKeyTab});
    ASSERT_EQ(editor->m_fileDialog->m_state, c_FileModal::m_STATE_LOAD);
    EXPECT_EQ(editor->m_fileDialog->m_textBox->m_text, name) << "the folder is proposed";
    EXPECT_TRUE(editor->m_fileDialog->m_selector->p_ShownRow(name)) << "the folder is listed";
    keys({kKeyEnter});
    steps(2);
    // Over the unsaved room the load asks first.
    ASSERT_EQ(editor->m_currentModal, editor->m_confirmModal);
    EXPECT_EQ(editor->m_confirmModal->m_questionLabel->m_text, c_MapEditWindow::m_UnsavedLoadQuestion(name));
    clickWidget(editor->m_confirmModal->m_yesButton);
    step();
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_TRUE(roomJson() == saved) << "the folder's room is loaded";
}

INSTANTIATE_TEST_SUITE_P(Names, MapEditFolderNames, testing::Values("plain", "with.dot", "x.", "v1.2-b_3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Replaces everything but letters and digits, so "v1.2-b_3" becomes
                             // "v1_2_b_3". The cast is needed because std::isalnum is undefined
                             // for negative char values. New names must stay distinct after this
                             // step, as GoogleTest rejects duplicates.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace

namespace {

// Saving into a level folder that exists, by its name typed into the save
// dialog: the dialog asks once, nothing is written before the answer, a yes
// writes the room and a no keeps the folder's room. Long names are listed
// by their ends, so their rows are found by the whole name typed.
const std::string kLongFolder20 = "tidepool-wanderer-20";
// Exactly 32 characters, the longest name the editor takes, so one more letter here would turn the
// overwrite cases into refusals.
const std::string kLongFolder32 = "longfin-glider-of-the-deep-reef1";
const std::string kShortFolder = "reef";
constexpr const char* kHandScript = "// edited by hand\n";

struct SaveOverCase {
    const char* name;
    std::string folderName;
    bool yes;
};

void PrintTo(const SaveOverCase& c, std::ostream* os) { *os << c.name; }

class MapEditSaveOver : public MapEditTest, public testing::WithParamInterface<SaveOverCase> {};

// The folder is written to disc directly, without the editor, and the editor's own room is then
// changed. That gives two different texts, so map.json shows afterwards which of the two won.
TEST_P(MapEditSaveOver, AsksOnceAndWritesOnlyOnYes) {
    const SaveOverCase& c = GetParam();
    open();
    const std::string folderRoom = roomJson();
    const fs::path dir = *folder / ("levels/" + c.folderName);
    WriteFile(dir / "map.json", folderRoom);
    WriteFile(dir / "level.mc", kHandScript);
    keys({c_MapEditWindow::m_KEY_X});
    step();
    const std::string room = roomJson();
    ASSERT_NE(room, folderRoom);
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    ASSERT_EQ(editor->m_currentModal, editor->m_fileDialog);
    // This is the file dialog's own question, not the editor's m_confirmModal, which asks about
    // unsaved rooms.
    const Ref<c_ConfirmModal> question = editor->m_fileDialog->m_confirm;
    int asked = 0;
    bool up = false;
    // Counts the moments the question opens, not the updates it stays open: seen as closed, open,
    // open it counts 1, and seen as closed, open, closed, open it counts 2. It has to run after
    // each action, since a question that opens and closes between two looks goes unnoticed.
    const auto look = [&] {
        if (question->m_active && !up) ++asked;
        up = question->m_active;
    };
    type(c.folderName);
    look();
    step();
    look();
    keys({kKeyEnter});
    look();
    step();
    look();
    ASSERT_EQ(asked, 1) << "the overwrite question";
    EXPECT_EQ(question->m_questionLabel->m_text, "Overwrite '" + c.folderName + "' on disc?");
    EXPECT_TRUE(ReadFile(dir / "map.json") == folderRoom) << "nothing is written before the answer";
    clickWidget(c.yes ? question->m_yesButton : question->m_noButton);
    look();
    steps(2);
    look();
    if (!c.yes) {
        // The dialog stays for another name; Escape leaves it.
        EXPECT_EQ(editor->m_currentModal, editor->m_fileDialog);
        keys({kKeyEscape});
        look();
        steps(2);
        look();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_TRUE(ReadFile(dir / "map.json") == (c.yes ? room : folderRoom));
    EXPECT_EQ(ReadFile(dir / "level.mc"), kHandScript);
    EXPECT_EQ(editor->m_saved, c.yes);
    // After a no the name is still empty, because the editor neither saved nor loaded the folder;
    // the test made it.
    EXPECT_EQ(editor->m_levelFolder, c.yes ? c.folderName : "");
}

INSTANTIATE_TEST_SUITE_P(LongNames, MapEditSaveOver,
                         testing::Values(SaveOverCase{"TwentyCharactersYes", kLongFolder20, true},
                                         SaveOverCase{"TwentyCharactersNo", kLongFolder20, false},
                                         SaveOverCase{"ThirtyTwoCharactersYes", kLongFolder32, true},
                                         SaveOverCase{"ThirtyTwoCharactersNo", kLongFolder32, false}),
                         [](const testing::TestParamInfo<SaveOverCase>& info) { return std::string(info.param.name); });

// The same steps with a name listed whole.
INSTANTIATE_TEST_SUITE_P(ShortName, MapEditSaveOver,
                         testing::Values(SaveOverCase{"Yes", kShortFolder, true},
                                         SaveOverCase{"No", kShortFolder, false}),
                         [](const testing::TestParamInfo<SaveOverCase>& info) { return std::string(info.param.name); });

// A save whose files cannot all be written or read back: the message says
// what the disc holds, and nothing of the save is left half-written. A
// folder stands where a file should go, or the level template is one the
// level script host does not compile.
struct SaveFaultCase {
    const char* name;
    // Puts the fault in place; the level folder may exist afterwards.
    std::function<void(const fs::path& dir)> put;
    // Searched for as a part of the log behind "ROOM EDITOR: ", so a case may give just the start
    // of the message.
    const char* message;
    // Where a refused text is kept, below the save folder; "" none.
    const char* keptAs = "";
};

void PrintTo(const SaveFaultCase& c, std::ostream* os) { *os << c.name; }

class MapEditSaveFaults : public MapEditTest, public testing::WithParamInterface<SaveFaultCase> {
protected:
    void TearDown() override {
        // The refused-script case puts its broken template into the static asset map, which
        // outlives the fixture. Clearing it here, where it also happens after a failed assertion,
        // keeps that template from reaching the tests that follow.
        c_Asset::m_ClearTXT(c_MapEditWindow::m_TEMPLATE);
        MapEditTest::TearDown();
    }
};

constexpr const char* kFaultFolder = "faulty";
// A folder's room as an earlier save left it.
constexpr const char* kEarlierRoom = "earlier room";

TEST_P(MapEditSaveFaults, LeaveTheFolderAsItWasAndSaySo) {
    open();
    const fs::path dir = *folder / "levels" / kFaultFolder;
    GetParam().put(dir);
    // Taken after the fault is in place, so the folders that cause it belong to the expected tree.
    const std::set<std::string> before = treeOf(folder->Root());
    // Empty when map.json is missing or is itself a folder, as in the room fault; the comparison
    // at the end is then skipped.
    const std::string mapBefore = fs::is_regular_file(dir / "map.json") ? ReadFile(dir / "map.json") : "";
    takeLog();
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    type(kFaultFolder);
    step();
    keys({kKeyEnter});
    if (editor->m_fileDialog->m_confirm->m_active) {
        // The folder is listed: the overwrite question first.
        clickWidget(editor->m_fileDialog->m_confirm->m_yesButton);
    }
    steps(2);
    const std::string log = takeLog();
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_NE(log.find("MAP EDIT COMMAND: save this: '" + std::string(kFaultFolder) + "/map.json'"), std::string::npos);
    EXPECT_NE(log.find(std::string("ROOM EDITOR: ") + GetParam().message), std::string::npos) << log;
    EXPECT_FALSE(editor->m_saved);
    EXPECT_EQ(editor->m_levelFolder, "");
    std::set<std::string> expected = before;
    // Only the refused text, kept for the player out of the folder made for
    // it (which would pass for a room): no level script the game would read.
    if (*GetParam().keptAs) expected.insert(GetParam().keptAs);
    // Folders count too: a level folder made for the failed save has to be gone again, and so does
    // a level.mc written before the room failed. The logs folder must exist beforehand, as
    // creating it would add an entry that is not expected.
    EXPECT_EQ(treeOf(folder->Root()), expected) << "nothing of the save is left";
    if (!mapBefore.empty()) {
        EXPECT_EQ(ReadFile(dir / "map.json"), mapBefore) << "the folder's room as it was";
    }
}

const SaveFaultCase kSaveFaults[] = {
    {"LevelScriptWriteFails",
     [](const fs::path& dir) {
         // Gives the failed save something to lose: the new room must not be left in map.json when
         // the script beside it cannot be written.
         WriteFile(dir / "map.json", kEarlierRoom);
         // A folder under the file's name makes opening it for writing fail without touching
         // permissions.
         fs::create_directories(dir / "level.mc");
     },
     "Could not save the room into 'faulty'. Its level.mc could not be written."},
    {"RoomWriteFails", [](const fs::path& dir) { fs::create_directories(dir / "map.json"); },
     "Could not save the room into 'faulty'."},
    {"LevelScriptRefused",
     [](const fs::path&) { c_Asset::m_txtMap[c_MapEditWindow::m_TEMPLATE] = "var setinfo = func( {\n"; },
     "Not saved: the game could not read back the level script made for 'faulty'; its text is kept as "
     "'faulty.level.refused.1.mc' in the logs folder",
     "logs/faulty.level.refused.1.mc"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MapEditSaveFaults, testing::ValuesIn(kSaveFaults),
                         [](const testing::TestParamInfo<SaveFaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
