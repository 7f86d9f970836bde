// Helpers of the GUI tests: a headless canvas (records, never reaches GL), a
// fake cursor driven through the real input device's event entry points, a
// frame clock at tween factor 1, and a sound group whose plays are counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/host.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguielement.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/soundgroup.h"

namespace guitest {

// A bare element: an element that draws a rectangle over its box.
class BoxElement : public c_ZelGuiElement {
public:
    static Ref<BoxElement> m_new(float x, float y, float w, float h) {
        auto e = bb_New<BoxElement>();
        e->p_SetPosition2(x, y);
        e->m_size->p_Set11(w, h);
        return e;
    }
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override {
        p_ApplyColor2(layer);
        Ref<c_Vector2> at = p_GetDrawPos();
        layer->p_DrawRect(at->p_x(), at->p_y(), m_size->p_x(), m_size->p_y());
    }
};

// Input device, cursor, frame clock, device size and the button sounds of
// one test, put back afterwards.
class GuiTest : public testing::Test {
protected:
    void SetUp() override {
        savedDevice_ = bb_input_device;
        savedCursor_ = c_Cursor::m_main;
        savedKey_ = c_Key::m_main;
        savedKeeper_ = c_TimeKeeper::m_main;
        savedW_ = bb_app__devWidth;
        savedH_ = bb_app__devHeight;
        savedGroup_ = c_ZelGuiButton::m_SFXGROUP;
        savedHover_ = c_ZelGuiButton::m_sfx_mouseover_global;
        savedPress_ = c_ZelGuiButton::m_sfx_pressed_global;

        bb_input_device = bb_New<c_InputDevice>();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        bb_app__devWidth = 1000;
        bb_app__devHeight = 800;
        c_SoundGroup::m_AddGroup("guitest", 0, 31);
        c_ZelGuiButton::m_SFXGROUP = "guitest";
        hover_ = c_Sound::m_new(nullptr);
        press_ = c_Sound::m_new(nullptr);
        c_ZelGuiButton::m_sfx_mouseover_global = hover_;
        c_ZelGuiButton::m_sfx_pressed_global = press_;
        c_ZelGui::m_ClearDelayedMediaList();

        canvas_ = bb_New<c_ZelCanvas>();
        canvas_->p_InitZelCanvas();
        canvas_->p_SetSize(1000, 800);
    }
    void TearDown() override {
        c_ZelGui::m_ClearDelayedMediaList();
        c_SoundGroup::m_groupList.erase("guitest");
        c_ZelGuiButton::m_SFXGROUP = savedGroup_;
        c_ZelGuiButton::m_sfx_mouseover_global = savedHover_;
        c_ZelGuiButton::m_sfx_pressed_global = savedPress_;
        bb_app__devWidth = savedW_;
        bb_app__devHeight = savedH_;
        bb_input_device = savedDevice_;
        c_Cursor::m_main = savedCursor_;
        c_Key::m_main = savedKey_;
        c_TimeKeeper::m_main = savedKeeper_;
    }

    // The fake cursor: events as the window system delivers them.
    void move(float x, float y) {
        mx_ = x;
        my_ = y;
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, bb_input_device->m_mouseZ);
    }
    void press(int32_t button = 0) { bb_input_device->p_MouseEvent(kHostEventMouseDown, button, mx_, my_, 0); }
    void release(int32_t button = 0) { bb_input_device->p_MouseEvent(kHostEventMouseUp, button, mx_, my_, 0); }

    // One update: the cursor service, the list, then the device forgets its
    // hits. The sounds asked for in it are counted.
    void update(const t_GuiList& list) {
        c_Cursor::m_Update();
        c_ZelGui::m_UpdateGuiList(canvas_, list);
        bb_input_device->p_EndUpdate();
        countSounds();
    }
    void countSounds() {
        auto& group = *c_SoundGroup::m_groupList["guitest"];
        for (const auto& [channel, sound] : group.m_channelSounds) {
            hoverSounds_ += sound == hover_;
            pressSounds_ += sound == press_;
        }
        group.m_channelSounds.clear();
    }

    Ref<c_ZelCanvas> canvas_;
    Ref<c_Sound> hover_, press_;
    int32_t hoverSounds_ = 0, pressSounds_ = 0;
    float mx_ = 0, my_ = 0;

private:
    Ref<c_InputDevice> savedDevice_;
    Ref<c_Cursor> savedCursor_;
    Ref<c_Key> savedKey_;
    Ref<c_TimeKeeper> savedKeeper_;
    int32_t savedW_ = 0, savedH_ = 0;
    std::string savedGroup_;
    Ref<c_Sound> savedHover_, savedPress_;
};

}  // namespace guitest
