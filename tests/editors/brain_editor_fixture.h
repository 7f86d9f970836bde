// The brain editor without a window: an editor made without a workshop on a
// small brain of the shipped cell scripts, a recording canvas with the
// layers the editor draws on, the fake input device of the GUI tests and a
// counted "gui" sound group.
//
// The brain: ganglion 0 holds soma A at (-2, 0, 2) with one axon piece at
// (-1, 0, 1) and soma B at (2, 0, -2); ganglion 1 holds soma C at (0, 5, -5)
// whose axon runs through (0, 6, -6) to the loose end on its first corner
// slot. Ganglion 0 is the current one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/biobitgenerator.h"
#include "creature/levelflags.h"
#include "editors/brainrenderer.h"
#include "editors/braintoolablate.h"
#include "editors/braintoolconnect.h"
#include "editors/braintooldelete.h"
#include "editors/braintoolganglia.h"
#include "editors/braintoollabel.h"
#include "editors/braintoollooseends.h"
#include "editors/braintoolmodify.h"
#include "editors/braintoolmove.h"
#include "editors/braintoolpaint.h"
#include "editors/braintoolselect.h"
#include "editors/braintoolstimulate.h"
#include "editors/circuitwindow.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/soundgroup.h"
#include "tests/content/content_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/no_pictures.h"
#include "tests/support/workshop_pictures.h"

namespace vt_test {

inline const std::string kSomaScript = "soma_default.mc";
inline const std::string kAxonScript = "neurite_axon.mc";

class BrainEditorTest : public testing::Test {
protected:
    void SetUp() override {
        content_test::ResetCaches();
        c_BrainRenderer::m_Reset();
        savedDevice_ = bb_input_device;
        savedCursor_ = c_Cursor::m_main;
        savedKey_ = c_Key::m_main;
        savedKeeper_ = c_TimeKeeper::m_main;
        bb_input_device = bb_New<c_InputDevice>();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_SoundGroup::m_AddGroup(c_CircuitWindow::m_SOUND_GROUP, 0, 31);
        flags_ = c_LevelFlags::m_new();
        c_LevelFlags::m_SetCurrent(flags_);

        canvas_ = bb_New<c_ZelCanvas>();
        canvas_->p_InitZelCanvas();
        canvas_->p_SetSize(1000, 800);
        for (const char* name : {"main", "brainhud", "brainfx", "hud", "tooltips"})
            if (!canvas_->p_GetLayer(name)) canvas_->p_AddDrawLayer(name, 45, false, 1);
        for (const char* name : {"brainhud", "brainfx", "hud", "tooltips"})
            canvas_->p_GetLayer(name)->m_screenFixed = true;

        brain_ = c_Brain::m_new();
        g0_ = brain_->m_currentGanglion;
        a_ = Soma(g0_, -2, 0);
        a1_ = Grow(kAxonScript, a_, Tile(g0_, -1, 0));
        b_ = Soma(g0_, 2, 0);
        g1_ = brain_->p_AddNewGanglion();
        c_ = Soma(g1_, 0, 5);
        c1_ = Grow(kAxonScript, c_, Tile(g1_, 0, 6));
        end_ = Grow(kAxonScript, c1_, g1_->m_cornerSlots[0]);
        brain_->p_SetCurrentGanglion(g0_);

        editor_ = c_CircuitWindow::m_new(nullptr);
        editor_->m_ownBrain = brain_;
        editor_->m_focused = true;
        editor_->p_LoadAll();
        click_ = c_Sound::m_new(nullptr);
        editor_->m_clickSound = click_;
        editor_->m_clickHighSound = click_;
    }
    void TearDown() override {
        editor_.reset();
        brain_.reset();
        c_LevelFlags::m_SetCurrent(nullptr);
        c_SoundGroup::m_groupList.erase(c_CircuitWindow::m_SOUND_GROUP);
        bb_input_device = savedDevice_;
        c_Cursor::m_main = savedCursor_;
        c_Key::m_main = savedKey_;
        c_TimeKeeper::m_main = savedKeeper_;
        content_test::ResetCaches();
    }

    static Ref<c_HexTile> Tile(const Ref<c_Ganglion>& g, int32_t x, int32_t y) {
        return g->p_TileAtCoord2(x, y, -x - y);
    }
    Ref<c_Biobit> Soma(const Ref<c_Ganglion>& g, int32_t x, int32_t y, const std::string& type = kSomaScript) {
        return c_BiobitGenerator::m_Get(type)->p_MakeBiobit(brain_, Tile(g, x, y), nullptr, nullptr);
    }
    Ref<c_Biobit> Grow(const std::string& type, const Ref<c_Biobit>& parent, const Ref<c_HexTile>& tile) {
        return c_BiobitGenerator::m_Get(type)->p_MakeBiobit(brain_, tile, parent, nullptr);
    }

    // The editor's hover as its mouse-over finds it.
    void Hover(const Ref<c_HexTile>& tile) {
        editor_->m_hoverTile = tile.get();
        editor_->m_hoverBit = nullptr;
        if (tile && !tile->m_biobits.empty() && !tile->m_biobits.front()->m_hidden)
            editor_->m_hoverBit = tile->m_biobits.front();
    }
    // Input of one update, as the host delivers it.
    void Key(int32_t code, bool down) { bb_input_device->p_KeyEvent(down ? kHostEventKeyDown : kHostEventKeyUp, code); }
    void Mouse(int32_t button, bool down) {
        bb_input_device->p_MouseEvent(down ? kHostEventMouseDown : kHostEventMouseUp, button, mx_, my_, 0);
    }
    void Wheel(float steps) {
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, mx_, my_, bb_input_device->m_mouseZ + steps);
    }
    void MoveMouse(float x, float y) {
        mx_ = x;
        my_ = y;
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, bb_input_device->m_mouseZ);
    }
    // One update of the work given: the cursor service first, then the
    // device forgets this update's hits. Sounds on "gui" are counted.
    template <class F>
    void Update(F&& work) {
        c_Cursor::m_Update();
        editor_->m_changed = false;
        work();
        bb_input_device->p_EndUpdate();
        auto& group = *c_SoundGroup::m_groupList[c_CircuitWindow::m_SOUND_GROUP];
        clicks_ += static_cast<int>(group.m_channelSounds.size());
        group.m_channelSounds.clear();
    }
    // One update of a tool over the hovered tile.
    void UpdateTool(c_BrainTool& tool, const Ref<c_HexTile>& over) {
        Update([&] {
            Hover(over);
            tool.p_Update2(canvas_);
        });
    }
    int32_t ChildCount(const c_Biobit& b) const {
        int32_t n = 0;
        for (const c_Biobit* c : b.m_connections) n += c->m_somaDistance > b.m_somaDistance;
        return n;
    }

    NoPictures pictures_{BrainEditorPictures()};
    Ref<c_LevelFlags> flags_;
    Ref<c_ZelCanvas> canvas_;
    Ref<c_Brain> brain_;
    Ref<c_Ganglion> g0_, g1_;
    Ref<c_Biobit> a_, a1_, b_, c_, c1_, end_;
    Ref<c_CircuitWindow> editor_;
    Ref<c_Sound> click_;
    int clicks_ = 0;
    float mx_ = 0, my_ = 0;

private:
    Ref<c_InputDevice> savedDevice_;
    Ref<c_Cursor> savedCursor_;
    Ref<c_Key> savedKey_;
    Ref<c_TimeKeeper> savedKeeper_;
};

}  // namespace vt_test
