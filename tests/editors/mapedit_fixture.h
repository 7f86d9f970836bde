// The room editor without the application: a temporary save folder, a
// keyboard and mouse the test presses, a frame clock at 30 updates a second,
// a canvas without a renderer, a stand-in for the application that records
// what the editor asks of it, and a fixed seed. The editor is made and
// loaded as the application does it; its camera is settled on the first
// room, so a room point and its screen point stay one pair.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "core/json.h"
#include "core/random.h"
#include "creature/camera.h"
#include "creature/dishengine.h"
#include "editors/mapeditwindow.h"
#include "editors/maptool.h"
#include "engine/app.h"
#include "engine/input.h"
#include "gui/eggmodal.h"
#include "gui/gamemode.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitextbox.h"
#include "levels/liveroom.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/undostack.h"
#include "shell/options.h"
#include "tests/support/no_pictures.h"
#include "tests/support/room_editor_pictures.h"
#include "tests/support/save_sandbox.h"

namespace vt_test {

// What the application would answer; records the modes pushed and the
// levels started.
class EditorHost : public c_GameModeHost {
public:
    std::vector<Ref<c_GameMode>> pushed;
    std::vector<std::string> started;

    bool p_HostInitialized() override { return true; }
    Ref<c_GameMode> p_HostCurrentMode() override { return nullptr; }
    void p_HostDrawSubtitles(const Ref<c_DrawLayer>&) override {}
    void p_HostResetLines() override {}
    void p_HostReturnedToMainMenu() override {}
    void p_HostNewGame(const std::string& levelPath) override { started.push_back(levelPath); }
    void p_HostNewMapEditor() override {}
    bool p_HostWasStarted(const std::string&) override { return false; }
    void p_HostForgetStarted() override {}
    bool p_HostHasModeToReturnTo() override { return !pushed.empty(); }
    void p_HostPushMode(const Ref<c_GameMode>& mode) override { pushed.push_back(mode); }
    void p_HostFadeOutLine() override {}
    void p_HostQuit() override {}
};

// The helpers are public so that tables of cases can drive the editor.
class MapEditTest : public testing::Test {
public:
    static constexpr int32_t kSeed = 4242;
    // Updates a widget shown now needs to fade in far enough to be clicked.
    static constexpr int kFadeIn = 15;
    static inline EditorHost* host_ = nullptr;

    // Set before the editor is made (SetUp of a derived fixture).
    c_Vector2 firstRoom{24.0f, 24.0f};

    void SetUp() override {
        testing::internal::CaptureStdout();
        savedSeed_ = bb_random_Seed;
        bb_random_Seed = kSeed;
        folder = std::make_unique<TempSaveFolder>("mapedit");
        // Each test starts as a fresh game does: no creature file read by an
        // earlier test holds the key of a cell or channel script, which would
        // refuse another shipped creature's text under that key.
        c_BiobitScriptInterface::m_scriptMap.reset();
        c_BiobitScriptInterface::m_fileHashMap.reset();
        c_IonChannelScriptInterface::m_scriptMap.reset();
        c_IonChannelScriptInterface::m_fileHashMap.reset();
        bb_app__desktopMode = c_DisplayMode::m_new(1920, 1080);
        bb_app__devWidth = 1024;
        bb_app__devHeight = 768;
        bb_input_device = bb_New<c_InputDevice>();
        c_Key::m_Make();
        c_Cursor::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_delta = 1000.0f / 30.0f;
        c_TimeKeeper::m_main->m_tween = 1.0f;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        host = std::make_unique<EditorHost>();
        host_ = host.get();
        c_GameMode::m_host = [] { return static_cast<c_GameModeHost*>(host_); };
    }
    void TearDown() override {
        if (editor) editor->p_Cleanup();
        editor.reset();
        bb_mapeditwindows_mapedit.reset();
        c_GameMode::m_host = nullptr;
        host_ = nullptr;
        host.reset();
        c_Cursor::m_main.reset();
        c_Key::m_main.reset();
        bb_input_device.reset();
        c_Options::m_main.reset();
        c_TimeKeeper::m_main.reset();
        bb_app__desktopMode.reset();
        bb_app__devWidth = 0;
        bb_app__devHeight = 0;
        c_Asset::m_ClearTXT("");
        folder.reset();
        bb_random_Seed = savedSeed_;
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
    }

    std::string takeLog() {
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }

    // The editor made and loaded as the application does it, its first
    // room of the given size, and one update run.
    Ref<c_MapEditWindow> open() {
        editor = c_MapEditWindow::m_new();
        bb_mapeditwindows_mapedit = editor;
        editor->m_defaultRoomSize = firstRoom;
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        editor->p_InitMain2(canvas);
        for (int i = 0; i < 100 && !editor->m_loaded; ++i) editor->p_UpdateLoading();
        EXPECT_TRUE(editor->m_loaded);
        settle();
        step();
        return editor;
    }
    // The camera where it will stay: at its zoom now, not easing to it.
    void settle() {
        if (editor->m_dish && editor->m_dish->m_camera)
            editor->m_canvas->m_cameraDist = editor->m_dish->m_camera->m_zoom;
    }

    // One update: the mouse read, the editor's update, the keys' hits gone.
    void step() {
        c_Cursor::m_Update();
        editor->p_UpdateMain();
        bb_input_device->p_EndUpdate();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void down(int32_t key) { bb_input_device->p_KeyEvent(kHostEventKeyDown, key); }
    void up(int32_t key) { bb_input_device->p_KeyEvent(kHostEventKeyUp, key); }
    // One update in which the keys are hit (with the modifiers held).
    void keys(std::initializer_list<int32_t> hit, std::initializer_list<int32_t> held = {}) {
        for (int32_t k : held) down(k);
        for (int32_t k : hit) down(k);
        step();
        for (int32_t k : hit) up(k);
        for (int32_t k : held) up(k);
    }
    // Typed characters, each with its key hit, in one update.
    void type(const std::string& text) {
        for (char c : text) {
            down(std::toupper(static_cast<unsigned char>(c)));
            bb_input_device->p_KeyEvent(kHostEventKeyChar, c);
        }
        step();
        for (char c : text) up(std::toupper(static_cast<unsigned char>(c)));
    }

    // The screen point of a room point (the layer "main").
    c_Vector2 screenOf(const c_Vector2& room) const {
        Ref<c_Vector2> s = editor->m_canvas->p_LayerToScreen(room, editor->m_canvas->p_GetLayer("main"));
        return c_Vector2(s->p_x(), s->p_y());
    }
    void mouseAtScreen(const c_Vector2& at) {
        bb_input_device->m_mouseX = at.p_x();
        bb_input_device->m_mouseY = at.p_y();
    }
    void mouseAt(const c_Vector2& room) { mouseAtScreen(screenOf(room)); }
    // The centre of a widget on the screen.
    static c_Vector2 centreOf(const Ref<c_ZelGuiElement>& element) {
        Ref<c_Vector2> at = element->p_GetDrawPos();
        return c_Vector2(at->p_x() + element->m_size->p_x() * 0.5f, at->p_y() + element->m_size->p_y() * 0.5f);
    }
    // A press of the button (1 left, 2 right) in one update and its release
    // in the next, with the keys held meanwhile.
    void click(int32_t button = kHostKeyLmb, std::initializer_list<int32_t> held = {}) {
        for (int32_t k : held) down(k);
        down(button);
        step();
        up(button);
        step();
        for (int32_t k : held) up(k);
    }
    void clickRoom(const c_Vector2& room, int32_t button = kHostKeyLmb) {
        mouseAt(room);
        step();
        click(button);
    }
    // Hovers a widget for an update, then clicks it.
    void clickWidget(const Ref<c_ZelGuiElement>& element) {
        mouseAtScreen(centreOf(element));
        step();
        click();
    }
    Ref<c_ZelGuiElement> icon(const std::string& key) { return editor->m_iconsByKey[key]; }
    void chooseTool(int32_t key) { keys({key}); }

    std::string roomJson() const { return c_RoomGeneratorJson::m_ToString(*editor->m_roomModel); }
    // An inner cell near the room's centre.
    Ref<c_VoronoiPolygon> innerCell(float fx = 0.5f, float fy = 0.5f) const {
        c_Room* room = editor->p_room();
        const c_Vector2 want(room->m_size.p_x() * 50 * fx, room->m_size.p_y() * 50 * fy);
        Ref<c_VoronoiPolygon> best;
        float bestD = 1e9f;
        for (const auto& c : editor->m_roomModel->m_cells) {
            if (c->m_border) continue;
            const float dx = c->m_site.p_x() - want.p_x(), dy = c->m_site.p_y() - want.p_y();
            if (dx * dx + dy * dy < bestD) {
                bestD = dx * dx + dy * dy;
                best = c;
            }
        }
        return best;
    }

    std::unique_ptr<TempSaveFolder> folder;
    std::unique_ptr<EditorHost> host;
    Ref<c_MapEditWindow> editor;
    NoPictures pictures_{MapEditPictures()};

private:
    int32_t savedSeed_ = 0;
};

}  // namespace vt_test
