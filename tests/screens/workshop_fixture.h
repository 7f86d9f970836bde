// The workshop of a game screen with stand-in editors: a game screen on a
// level of the save folder (see game_screen_fixture.h) whose workshop gets
// its body editor, brain editor, core button and innervation line from a
// stand-in maker. The stand-in editors load in as many updates as a test
// says, raise their change mark in the update after a test asked for an
// edit (as an editor raises it for its own edits), and count what the
// workshop asks of them. Helpers press keys, hold modifiers, move, press
// and release the mouse and turn the wheel for one update each.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "creature/levelflags.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguislider.h"
#include "screens/navimenu.h"
#include "screens/teskwindow.h"
#include "screens/undostack.h"
#include "screens/workshopeditors.h"
#include "tests/screens/game_screen_fixture.h"

namespace vt_test {

// What both stand-in editors share.
template <class Interface>
class StubEditor : public c_Object, public Interface {
public:
    int32_t loadSteps = 1;
    int32_t loadCalls = 0;
    bool focused = false;
    bool changed = false;
    // Edits the editor makes in its next update.
    int32_t edits = 0;
    int32_t updates = 0;
    int32_t clears = 0;
    int32_t focusLosses = 0;

    bool p_Focused() override { return focused; }
    void p_SetFocused(bool f) override { focused = f; }
    bool p_Changed() override { return changed; }
    bool p_Loaded() override { return loadCalls >= loadSteps; }
    void p_UpdateLoading() override { ++loadCalls; }
    void p_Update2(const Ref<c_ZelCanvas>&) override {
        ++updates;
        changed = edits > 0;
        edits = 0;
    }
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
    void p_ClearTools() override { ++clears; }
    void p_LoseFocus() override { ++focusLosses; }
    c_LevelPointerPlace p_PointerPlace(const std::string&) override { return c_LevelPointerPlace::m_None(); }
};

class StubBody : public StubEditor<c_WorkshopBodyEditor> {
public:
    bool symmetry = false;
    int32_t limbTools = 0;
    c_WorkshopHover hovered;

    bool p_CanEditBody() override { return bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_LIMBS); }
    bool p_EndOpenEdit() override { return false; }
    Ref<c_JsonArray> p_FileWhileCarrying() override { return nullptr; }
    Ref<c_JsonArray> p_TakeCarriedBack() override { return nullptr; }
    void p_ActivateLimbTool() override { ++limbTools; }
    bool p_Symmetry() override { return symmetry; }
    void p_ToggleSymmetry() override { symmetry = !symmetry; }
    float p_CategoryBarWidth() override { return 0; }
    std::string p_CategoryName() override { return "n/a"; }
    const c_WorkshopHover& p_Hovered() override { return hovered; }
};

class StubBrain : public StubEditor<c_WorkshopBrainEditor> {
public:
    bool paintTool = false;
    bool detailPanel = false;

    bool p_CanEditBrain() override { return bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_BRAIN); }
    void p_OpenPaintTool() override { paintTool = true; }
    bool p_PaletteOpen() override { return paintTool; }
    bool p_IsDetailPanelOpen() override { return detailPanel; }
    int32_t p_PaletteRightIcons() override { return 0; }
    float p_PaletteDrawX() override { return 0; }
    float p_PaletteWidth() override { return 0; }
    float p_BrainButtonBarWidth() override { return 0; }
    std::string p_PaintType() override { return ""; }
    c_LevelPointerPlace p_BrainButtonPlace() override { return c_LevelPointerPlace::m_None(); }
};

class StubCoreButton : public c_Object, public c_WorkshopCoreButton {
public:
    // "body" or "brain": the editor the button last heard has the focus.
    std::string focus;

    void p_UpdateControls2(c_TeskWindow&, const Ref<c_ZelCanvas>&) override {}
    void p_FocusOnBody() override { focus = "body"; }
    void p_FocusOnBrain() override { focus = "brain"; }
    c_LevelPointerPlace p_PointerPlace() override { return c_LevelPointerPlace::m_None(); }
};

class StubLine : public c_Object, public c_WorkshopLine {
public:
    int32_t updates = 0;
    bool brainFocused = false;

    void p_UpdateLine(c_Creature*, const c_WorkshopHover&, bool focused, const Ref<c_ZelCanvas>&) override {
        ++updates;
        brainFocused = focused;
    }
    void p_DrawLine3(const Ref<c_DrawLayer>&) override {}
};

class StubParts : public c_WorkshopParts {
public:
    int32_t bodyLoadSteps = 1;
    int32_t brainLoadSteps = 1;

    Ref<c_WorkshopCoreButton> p_MakeCoreButton(t_GuiList*) override { return bb_New<StubCoreButton>(); }
    Ref<c_WorkshopLine> p_MakeInnervationLine() override { return bb_New<StubLine>(); }
    Ref<c_WorkshopBodyEditor> p_MakeBodyEditor(c_TeskWindow*) override {
        auto body = bb_New<StubBody>();
        body->loadSteps = bodyLoadSteps;
        return body;
    }
    Ref<c_WorkshopBrainEditor> p_MakeBrainEditor(c_TeskWindow*) override {
        auto brain = bb_New<StubBrain>();
        brain->loadSteps = brainLoadSteps;
        return brain;
    }
};

class WorkshopTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        parts = std::make_shared<StubParts>();
        c_WorkshopParts::m_installed = parts;
    }
    void TearDown() override {
        c_WorkshopParts::m_installed.reset();
        c_Key::m_ClearFocus();
        GameScreenTest::TearDown();
    }

    // A loaded game screen on a level of the flags given (setinfo text).
    void open(const std::string& setinfo = "") {
        writeLevel("shop", setinfo);
        start("shop");
        ASSERT_TRUE(game->m_loaded);
        takeLog();
    }
    c_TeskWindow& shop() const { return *game->m_workshop; }
    c_NaviMenu& nav() const { return *game->m_workshop->m_navigation; }
    StubBody& body() const { return static_cast<StubBody&>(*game->m_workshop->m_bodyEditor); }
    StubBrain& brain() const { return static_cast<StubBrain&>(*game->m_workshop->m_brainEditor); }
    StubCoreButton& core() const { return static_cast<StubCoreButton&>(*game->m_workshop->m_coreButton); }
    StubLine& line() const { return static_cast<StubLine&>(*game->m_workshop->m_innervationLine); }
    c_UndoStack& stack() const { return *game->m_workshop->m_undoStack; }
    void disable(const std::string& flag) { game->m_level->m_flags->p_Disable(flag); }

    // One update: the keys hit in it, the keys held through it, the mouse
    // as the helpers below left it.
    void step(std::initializer_list<int32_t> hits = {}, std::initializer_list<int32_t> held = {}) {
        for (int32_t k : held) bb_input_device->m_keyDown[k] = true;
        for (int32_t k : hits) bb_input_device->p_PutKeyHit(k);
        c_Cursor::m_Update();
        game->p_UpdateMain();
        bb_input_device->p_EndUpdate();
        for (int32_t k : held) bb_input_device->m_keyDown[k] = false;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void moveTo(float x, float y) { bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, 0); }
    void moveTo(const Ref<c_ZelGuiElement>& e) {
        const Ref<c_Vector2> at = e->p_GetDrawPos();
        moveTo(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
    }
    // The button goes down (1 left, 2 right) at the mouse in the next update.
    void down(int32_t button = 1) { bb_input_device->p_MouseEvent(kHostEventMouseDown, button - 1, mx(), my(), 0); }
    void up(int32_t button = 1) { bb_input_device->p_MouseEvent(kHostEventMouseUp, button - 1, mx(), my(), 0); }
    // Down in one update, up in the next, over the element.
    void click(const Ref<c_ZelGuiElement>& e) {
        moveTo(e);
        down();
        step();
        up();
        step();
    }
    void wheel(float amount) { bb_input_device->m_mouseZ = amount; }
    static float mx() { return bb_input_device->m_mouseX; }
    static float my() { return bb_input_device->m_mouseY; }

    std::shared_ptr<StubParts> parts;
};

}  // namespace vt_test
