// The workshop with the editors of this folder installed, on the game screen
// of a level with every flag at its default ("edit_limbs" on), without the
// application. The player creature is the blank one (its core) until a test
// latches shipped limbs onto it; the mouse is moved and pressed as the
// window system delivers it, and one update runs the cursor service and the
// game screen as the application does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/generatormanager.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/limb.h"
#include "creature/limbtypes.h"
#include "editors/bodywindow.h"
#include "editors/corebutton.h"
#include "editors/innervationline.h"
#include "editors/workshopparts.h"
#include "engine/input.h"
#include "scene2d/drawlayer.h"
#include "screens/teskwindow.h"
#include "tests/screens/game_screen_fixture.h"
#include "tests/support/shipped_limbs.h"

namespace vt_test {

class EditorTest : public GameScreenTest {
protected:
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
    static constexpr int kSettleUpdates = 100;

    void SetUp() override {
        GameScreenTest::SetUp();
        c_EditorParts::m_Install();
        // The shipped limb types, loaded as start-up loads them, fill the
        // palette.
        limbs_ = std::make_unique<ShippedLimbs>();
        beforeStart();
        const std::string shipped = shippedLevel();
        if (shipped.empty()) writeLevel("edit", "");
        start(shipped.empty() ? "edit" : shipped);
        ASSERT_TRUE(game->m_loaded);
        game->m_canvas->p_SetSize(1024, 768);
        workshop = game->m_workshop.get();
        ASSERT_NE(workshop, nullptr);
        ASSERT_TRUE(workshop->m_loaded);
        ASSERT_NE(game->m_playerCreature, nullptr);
        // The camera eases onto the creature; the tests start once it is there.
        steps(kSettleUpdates);
    }
    void TearDown() override {
        GameScreenTest::TearDown();
        c_WorkshopParts::m_installed.reset();
        limbs_.reset();
        cells_.reset();
    }

    // The cell palette holds the shipped cell types, loaded as start-up
    // loads them (called from beforeStart); the palette before them comes
    // back at the test's end.
    void loadShippedCells() { cells_ = std::make_unique<vt_test::ShippedCells>(); }

    // What a test adds before the screen loads (the palette is filled then).
    virtual void beforeStart() {}
    // The folder of a shipped level to play instead of the level with every
    // flag at its default; "" for that one.
    virtual std::string shippedLevel() { return ""; }

    c_Creature& creature() { return *game->m_playerCreature; }
    c_BodyWindow& body() { return *std::static_pointer_cast<c_BodyWindow>(workshop->m_bodyEditor); }
    c_CoreButton& coreButton() { return *std::static_pointer_cast<c_CoreButton>(workshop->m_coreButton); }
    c_InnervationLine& line() { return *std::static_pointer_cast<c_InnervationLine>(workshop->m_innervationLine); }
    Ref<c_DrawLayer> layer(const std::string& name) { return game->m_canvas->p_GetLayer(name); }

    // A shipped limb latched onto the part (the core when null) at (x, y)
    // from the creature's position, without the grow-in; its root part.
    c_Branch* latch(const std::string& type, float x, float y, float angle, c_Branch* target = nullptr) {
        Ref<c_LimbGenerator> generator = c_LimbGenerator::m_Get(type);
        EXPECT_NE(generator, nullptr) << type;
        if (!generator) return nullptr;
        Ref<c_Limb> limb = generator->p_MakeLimb(game->m_dish.get(), 1.0f, -creature().m_id);
        const Ref<c_Vector2> centre = creature().p_GetPosition();
        const c_Vector2 at(centre->p_x() + x, centre->p_y() + y);
        limb->p_SetPositionAndAngle2(&at, angle);
        c_Branch* root = limb->m_parts.front();
        limb->p_LatchToCreature(&creature(), target ? target : creature().m_core, false);
        return root;
    }

    // The screen point of a point of the world layer.
    c_Vector2 screenOf(const c_Vector2& world) {
        Ref<c_Vector2> s = game->m_canvas->p_LayerToScreen(world, layer("main"));
        return c_Vector2(s->p_x(), s->p_y());
    }
    void moveToWorld(float x, float y) {
        const c_Vector2 s = screenOf(c_Vector2(x, y));
        move(s.p_x(), s.p_y());
    }
    void move(float x, float y) {
        mx_ = x;
        my_ = y;
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, bb_input_device->m_mouseZ);
    }
    void press(int32_t button = kLeft) { bb_input_device->p_MouseEvent(kHostEventMouseDown, button, mx_, my_, 0); }
    void release(int32_t button = kLeft) { bb_input_device->p_MouseEvent(kHostEventMouseUp, button, mx_, my_, 0); }
    void hitKey(int32_t code) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    void holdKey(int32_t code, bool down) {
        bb_input_device->p_KeyEvent(down ? kHostEventKeyDown : kHostEventKeyUp, code);
    }
    // One update as the application runs it.
    void step() {
        c_Cursor::m_Update();
        game->p_UpdateMain();
        bb_input_device->p_EndUpdate();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void click(int32_t button = kLeft) {
        press(button);
        step();
        release(button);
        step();
    }
    // The pointer moved to a point of the world, an update, then a click.
    void clickAtWorld(const c_Vector2& at) {
        moveToWorld(at.p_x(), at.p_y());
        step();
        click();
    }
    c_Vector2 coreAt() { return *creature().p_GetPosition(); }

    c_TeskWindow* workshop = nullptr;
    float mx_ = 0, my_ = 0;

private:
    std::unique_ptr<ShippedLimbs> limbs_;
    std::unique_ptr<vt_test::ShippedCells> cells_;
};

}  // namespace vt_test
