// The room editor on the application's ways out of the game: Ctrl+Q and the
// window's close keep a room the player left unsaved, and the next editor
// offers it. A quit that cannot keep it asks first; an end signal's does
// not, and the log says what was lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/linecontroller.h"
#include "editors/mapeditwindow.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "pool/filemodal.h"
#include "scene2d/cursor.h"
#include "screens/mainmenuwindow.h"
#include "tests/app/app_fixture.h"
#include "tests/app/quit_question.h"
#include "tests/support/end_signals.h"
#include "tests/support/no_pictures.h"
#include "tests/support/param_names.h"
#include "tests/support/room_editor_pictures.h"
#include "tests/support/save_sandbox.h"

namespace {

namespace fs = std::filesystem;

// Updates the editor's loading takes at most.
constexpr int kEditorLoadingUpdates = 100;

class RoomEditorApp;

struct QuitRoad {
    const char* name;
    std::function<void(RoomEditorApp&)> quit;
};
void PrintTo(const QuitRoad& c, std::ostream* os) { *os << c.name; }

class RoomEditorApp : public HeadlessApp {
public:
    // One update's key press with Ctrl held, read by the application's
    // keys (Ctrl+Q among them).
    void pressWithCtrl(int32_t key) { press({key}, true); }
    c_Quorvelind& application() { return *app; }

protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        pictures_ = std::make_unique<vt_test::NoPictures>(vt_test::MapEditPictures());
        c_Cursor::m_Make();
        app->m_mainMenu = c_MainMenuWindow::m_new();
        app->m_mainMenu->p_InitMain2(headlessCanvas());
        app->m_currentMode = app->m_mainMenu;
        c_GameMode::m_canvasMaker = headlessCanvas;
    }
    void TearDown() override {
        if (bb_mapeditwindows_mapedit) bb_mapeditwindows_mapedit->p_Cleanup();
        bb_mapeditwindows_mapedit.reset();
        c_GameMode::m_canvasMaker = nullptr;
        c_Cursor::m_main.reset();
        pictures_.reset();
        HeadlessApp::TearDown();
    }
    static Ref<c_ZelCanvas> headlessCanvas() {
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        return canvas;
    }
    // The map editor started as the menu starts it, loaded and updated once.
    Ref<c_MapEditWindow> openEditor() {
        app->p_NewMapEditor();
        Ref<c_MapEditWindow> editor = bb_mapeditwindows_mapedit;
        for (int i = 0; i < kEditorLoadingUpdates && !editor->m_loaded; ++i) editor->p_UpdateLoading();
        EXPECT_TRUE(editor->m_loaded);
        update(*editor);
        return editor;
    }
    static void update(c_MapEditWindow& editor) {
        c_Cursor::m_Update();
        editor.p_UpdateMain();
        bb_input_device->p_EndUpdate();
    }
    std::unique_ptr<vt_test::NoPictures> pictures_;
};

class RoomEditorQuit : public RoomEditorApp, public testing::WithParamInterface<QuitRoad> {};

TEST_P(RoomEditorQuit, KeepsTheUnsavedRoomAndTheNextEditorOffersIt) {
    Ref<c_MapEditWindow> editor = openEditor();
    ASSERT_EQ(app->m_currentMode, editor);
    // X flips the walls: a change of the room, not saved.
    bb_input_device->p_KeyEvent(kHostEventKeyDown, c_MapEditWindow::m_KEY_X);
    update(*editor);
    bb_input_device->p_KeyEvent(kHostEventKeyUp, c_MapEditWindow::m_KEY_X);
    update(*editor);
    const std::string room = c_RoomGeneratorJson::m_ToString(*editor->m_roomModel);
    EXPECT_EXIT(GetParam().quit(*this), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(vt_test::ReadFile(c_MapEditWindow::m_KeptRoomPath()) == room) << "the room is kept";
    editor->p_Cleanup();
    Ref<c_MapEditWindow> next = openEditor();
    ASSERT_EQ(next->m_currentModal, next->m_confirmModal);
    EXPECT_EQ(next->m_confirmModal->m_questionLabel->m_text, c_MapEditWindow::m_KEPT_QUESTION);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoomEditorQuit,
                         testing::Values(QuitRoad{"CtrlQ", [](RoomEditorApp& t) { t.pressWithCtrl('Q'); }},
                                         QuitRoad{"WindowClose",
                                                  [](RoomEditorApp& t) { t.application().p_OnClose(); }}),
                         [](const testing::TestParamInfo<QuitRoad>& info) { return std::string(info.param.name); });

// The editor as the running game updates it: the application's whole
// update (the editor, the application's keys, the answer to its question).
class RoomEditorRunning : public RoomEditorApp {
public:
    void SetUp() override {
        RoomEditorApp::SetUp();
        app->m_lineController = c_LineController::m_new();
        app->m_initialized = true;
    }
    void step() {
        app->p_OnUpdate();
        bb_input_device->p_EndUpdate();
    }
    void key(int32_t code, bool down) { bb_input_device->p_KeyEvent(down ? kHostEventKeyDown : kHostEventKeyUp, code); }
    // X flips the walls: an edit of the room.
    void edit() {
        key(c_MapEditWindow::m_KEY_X, true);
        step();
        key(c_MapEditWindow::m_KEY_X, false);
        step();
    }
    // Ctrl+Q in one update, or the window's close as the host delivers it.
    void ctrlQ() {
        key(kKeyControl, true);
        key('Q', true);
        step();
        key('Q', false);
        key(kKeyControl, false);
    }
    void windowClose() {
        Ref<c_GameDelegate> delegate = c_GameDelegate::m_new();
        delegate->m_input = bb_input_device;
        bb_app__app = app;
        delegate->KeyEvent(kHostEventKeyDown, kHostKeyClose);
        delegate->KeyEvent(kHostEventKeyUp, kHostKeyClose);
        bb_app__app = nullptr;
    }
    // The kept room's file cannot be written, as on a full or read-only
    // disc: a folder stands in its place.
    static void blockKeptRoom() { fs::create_directories(c_MapEditWindow::m_KeptRoomPath()); }
    static void unblockKeptRoom() { fs::remove_all(c_MapEditWindow::m_KeptRoomPath()); }
};

// The ways out that ask, each answered one way.
struct NotKeptCase {
    const char* name;
    void (RoomEditorRunning::*quit)();
    bool yes;
};
void PrintTo(const NotKeptCase& c, std::ostream* os) { *os << c.name; }

const NotKeptCase kNotKeptCases[] = {
    {"CtrlQThenNo", &RoomEditorRunning::ctrlQ, false},
    {"CtrlQThenYes", &RoomEditorRunning::ctrlQ, true},
    {"WindowCloseThenNo", &RoomEditorRunning::windowClose, false},
    {"WindowCloseThenYes", &RoomEditorRunning::windowClose, true},
};

class RoomEditorQuitNotKept : public RoomEditorRunning, public testing::WithParamInterface<NotKeptCase> {};

// The game does not end: it says the unsaved room could not be kept and
// asks. No: the editor goes on with the room, and once the file can be
// written the next quit keeps it. Yes: the game ends, the log saying the
// room is lost.
TEST_P(RoomEditorQuitNotKept, AsksWhetherToQuitAnyway) {
    const NotKeptCase& c = GetParam();
    Ref<c_MapEditWindow> editor = openEditor();
    edit();
    const std::string room = c_RoomGeneratorJson::m_ToString(*editor->m_roomModel);
    blockKeptRoom();
    takeLog();
    ASSERT_NO_FATAL_FAILURE(vt_test::ExpectTheGameGoesOn([&] {
        (this->*c.quit)();
        step();
    }));
    ASSERT_EQ(vt_test::QuitQuestionAsked(*app, *editor),
              c_Quorvelind::m_QuitQuestion(c_MapEditWindow::m_KEPT_ROOM_WHAT));
    EXPECT_EQ(c_Quorvelind::m_QuitQuestion(c_MapEditWindow::m_KEPT_ROOM_WHAT),
              "The unsaved room could not be kept. Quit anyway?");
    if (c.yes) {
        EXPECT_EXIT(vt_test::AnswerQuitQuestion(*app, true, [this] { step(); }), testing::ExitedWithCode(0), "");
        EXPECT_NE(takeLog().find("ERROR: the unsaved room could not be kept and is lost: the player quit anyway"),
                  std::string::npos);
        return;
    }
    vt_test::AnswerQuitQuestion(*app, false, [this] { step(); });
    EXPECT_EQ(app->m_currentMode, editor);
    EXPECT_EQ(editor->m_currentModal, nullptr);
    EXPECT_TRUE(c_RoomGeneratorJson::m_ToString(*editor->m_roomModel) == room) << "the room stays in the editor";
    unblockKeptRoom();
    EXPECT_EXIT((this->*c.quit)(), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(vt_test::ReadFile(c_MapEditWindow::m_KeptRoomPath()) == room) << "the room is kept";
}

INSTANTIATE_TEST_SUITE_P(Roads, RoomEditorQuitNotKept, testing::ValuesIn(kNotKeptCases),
                         vt_test::NameOf(&NotKeptCase::name));

// Asked over the save dialog, a no gives the editor its dialog back.
TEST_F(RoomEditorRunning, ANoGivesBackTheDialogTheQuestionCovered) {
    Ref<c_MapEditWindow> editor = openEditor();
    edit();
    blockKeptRoom();
    key(kKeyControl, true);
    key(c_MapEditWindow::m_KEY_S, true);
    step();
    key(c_MapEditWindow::m_KEY_S, false);
    key(kKeyControl, false);
    ASSERT_EQ(editor->m_currentModal, editor->m_fileDialog);
    ASSERT_NO_FATAL_FAILURE(vt_test::ExpectTheGameGoesOn([&] {
        ctrlQ();
        step();
    }));
    ASSERT_NE(vt_test::QuitQuestionAsked(*app, *editor), "");
    vt_test::AnswerQuitQuestion(*app, false, [this] { step(); });
    EXPECT_EQ(editor->m_currentModal, editor->m_fileDialog);
    EXPECT_TRUE(editor->m_fileDialog->m_active);
}

// An end signal's quit asks nobody (there may be nobody to answer): the
// game ends, and the log says the room is lost.
class RoomEditorSignalNotKept : public RoomEditorRunning, public testing::WithParamInterface<vt_test::EndSignalCase> {};

TEST_P(RoomEditorSignalNotKept, EndsAndTheLogSaysWhatWasLost) {
    openEditor();
    edit();
    blockKeptRoom();
    vt_test::ExpectASignalsQuitToEndUnasked((root / "child.log").string(), GetParam(),
                                            c_MapEditWindow::m_KEPT_ROOM_WHAT, [this] { windowClose(); });
}

INSTANTIATE_TEST_SUITE_P(Signals, RoomEditorSignalNotKept, testing::ValuesIn(vt_test::kEndSignalCases),
                         vt_test::NameOf(&vt_test::EndSignalCase::name));

}  // namespace
