// The room editor on the application's ways out of the game: Ctrl+Q and the
// window's close keep a room the player left unsaved, and the next editor
// offers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editors/mapeditwindow.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "scene2d/cursor.h"
#include "screens/mainmenuwindow.h"
#include "tests/app/app_fixture.h"
#include "tests/support/no_pictures.h"
#include "tests/support/room_editor_pictures.h"
#include "tests/support/save_sandbox.h"

namespace {

namespace fs = std::filesystem;

// Updates the editor's loading takes at most.
constexpr int kEditorLoadingUpdates = 100;

class RoomEditorQuit;

struct QuitRoad {
    const char* name;
    std::function<void(RoomEditorQuit&)> quit;
};
void PrintTo(const QuitRoad& c, std::ostream* os) { *os << c.name; }

class RoomEditorQuit : public HeadlessApp, public testing::WithParamInterface<QuitRoad> {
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
                         testing::Values(QuitRoad{"CtrlQ", [](RoomEditorQuit& t) { t.pressWithCtrl('Q'); }},
                                         QuitRoad{"WindowClose",
                                                  [](RoomEditorQuit& t) { t.application().p_OnClose(); }}),
                         [](const testing::TestParamInfo<QuitRoad>& info) { return std::string(info.param.name); });

}  // namespace
