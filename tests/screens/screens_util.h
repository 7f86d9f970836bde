// Helpers of the screen tests: a headless stage for menus and panels (a
// 1024 by 768 device, an input device the test presses keys and the mouse
// on, the frame clock at tween factor 1 and time standing still, the
// oscillators at rest, settings with their defaults in a temporary save
// folder, the menu's pictures and the panels' icons counted as missing), a
// canvas without GL, and pictures of a given size for the title scene.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/displaymode.h"
#include "engine/image2.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguielement.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/options.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/no_pictures.h"
#include "tests/support/save_sandbox.h"

namespace vt_test {

// The icons and pictures of the manual panels and the controls sheet.
inline std::vector<std::string> PanelPictures() {
    return {"gfx/menus/icon_book.png", "gfx/menus/icon_controls.png", "gfx/menus/icon_arrow.png",
            "gfx/menus/icon_close.png", "gfx/unsheeted/menupanels/cheatsheet.png"};
}

// Pictures of given sizes in the image cache (no GL needed to read a size),
// taken out again when this goes.
class SizedPictures {
public:
    explicit SizedPictures(const std::map<std::string, std::pair<int, int>>& sizes) {
        for (const auto& [path, size] : sizes) {
            auto image = bb_New<c_Image2>();
            image->m__width = size.first;
            image->m__height = size.second;
            saved_[path] = c_Asset::m_gfxMap.count(path) ? c_Asset::m_gfxMap[path] : nullptr;
            had_[path] = c_Asset::m_gfxMap.count(path) > 0;
            c_Asset::m_gfxMap[path] = image;
        }
    }
    ~SizedPictures() {
        for (const auto& [path, image] : saved_) {
            if (had_[path]) c_Asset::m_gfxMap[path] = image;
            else c_Asset::m_gfxMap.erase(path);
        }
    }
    SizedPictures(const SizedPictures&) = delete;
    SizedPictures& operator=(const SizedPictures&) = delete;

private:
    std::map<std::string, Ref<c_Image2>> saved_;
    std::map<std::string, bool> had_;
};

class ScreenStage : public testing::Test {
protected:
    static constexpr int32_t kW = 1024, kH = 768;

    void SetUp() override {
        savedW_ = bb_app__devWidth;
        savedH_ = bb_app__devHeight;
        bb_app__devWidth = kW;
        bb_app__devHeight = kH;
        bb_app__desktopMode = c_DisplayMode::m_new(1920, 1080);
        bb_input_device = bb_New<c_InputDevice>();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_ZelGuiButton::m_SFXGROUP.clear();
        c_Rotator::m_slug = c_Rotator::m_slow = c_Rotator::m_medium = 0;
        c_Rotator::m_slugPlus = c_Rotator::m_slowPlus = c_Rotator::m_mediumPlus = 0;
        save_ = std::make_unique<TempSaveFolder>("screens");
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        pictures_ = std::make_unique<NoPictures>(MenuPictures());
        panelPictures_ = std::make_unique<NoPictures>(PanelPictures());
        canvas_ = HeadlessCanvas();
    }
    void TearDown() override {
        canvas_.reset();
        panelPictures_.reset();
        pictures_.reset();
        c_Options::m_main.reset();
        save_.reset();
        c_Cursor::m_main.reset();
        c_Key::m_main.reset();
        c_TimeKeeper::m_main.reset();
        bb_input_device.reset();
        bb_app__desktopMode.reset();
        bb_app__devWidth = savedW_;
        bb_app__devHeight = savedH_;
    }

    static Ref<c_ZelCanvas> HeadlessCanvas() {
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        canvas->p_SetSize(bb_app_DeviceWidth(), bb_app_DeviceHeight());
        return canvas;
    }

    // Input of the next update.
    void Move(float x, float y) { bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, 0); }
    void Down(float x, float y) { bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, x, y, 0); }
    void Up(float x, float y) { bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, x, y, 0); }
    void Wheel(float steps) {
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, bb_input_device->m_mouseX, bb_input_device->m_mouseY,
                                      bb_input_device->m_mouseZ + steps);
    }
    // A key as the window delivers it: down with its character, then up.
    void Key(int32_t code, int32_t character = 0) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        if (character) bb_input_device->p_KeyEvent(kHostEventKeyChar, character);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    // The middle of an element as it is laid out now.
    static c_Vector2 Middle(const Ref<c_ZelGuiElement>& e) {
        Ref<c_Vector2> at = e->p_GetDrawPos();
        return c_Vector2(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
    }

    std::unique_ptr<TempSaveFolder> save_;
    Ref<c_ZelCanvas> canvas_;

private:
    std::unique_ptr<NoPictures> pictures_;
    std::unique_ptr<NoPictures> panelPictures_;
    int32_t savedW_ = 0, savedH_ = 0;
};

}  // namespace vt_test
