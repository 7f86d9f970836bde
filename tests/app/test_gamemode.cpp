/*
 * Checks how a game mode sets up its canvas layers, fades out and ends, shares its update with a
 * modal dialog and draws its screen fades, and how a confirm dialog hands out answers. The mode
 * tests share a fixture that fills the global device size, time keeper and application object
 * before initialising one mode. Tests then drive p_UpdateMain by hand, each call standing for a
 * 100 ms frame, and read counters kept by small subclasses. Standard output is captured throughout
 * those tests, so log lines can be compared too.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/linecontroller.h"
#include "app/quorvelind.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "gui/gamemode.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

namespace {

// A mode that counts what the base calls.
class CountingMode : public c_GameMode {
public:
    int inits = 0, updates = 0, cleanups = 0, draws = 0;
    void p_Init() override { ++inits; }
    void p_Update() override { ++updates; }
    void p_Cleanup() override { ++cleanups; }
    void p_Draw3() override { ++draws; }
};

// A dialog that closes itself in its update when told to.
class ClosingModal : public c_Modal {
public:
    bool closeNow = false;
    int resets = 0;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override {
        c_Modal::p_Update2(canvas);
        // The base update runs first, so the dialog is still active during it and closes only
        // afterwards, within the same call.
        if (closeNow) p_Deactivate(nullptr);
    }
    // Counts the call without running the base reset, so a test sees that activation asked for a
    // reset but not the base's effects.
    void p_Reset() override { ++resets; }
};

// A mode on a canvas without GL, a frame clock advancing 100 ms per update,
// an 800 by 600 device and an application object holding a line controller.
class GameModes : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the counters start at zero. The mode
    // exists before SetUp runs, but is initialised only at the end of it, once the globals are in
    // place.
    Ref<CountingMode> mode = bb_New<CountingMode>();
    void SetUp() override {
        testing::internal::CaptureStdout();
        bb_app__devWidth = 800;
        bb_app__devHeight = 600;
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        // With this fixed step a 300 ms fade takes three updates to run out.
        c_TimeKeeper::m_main->m_delta = 100;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        bb_vellamartesk_mainapp = bb_New<c_Quorvelind>();
        bb_vellamartesk_mainapp->m_lineController = c_LineController::m_new();
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        mode->p_InitMain2(canvas);
    }
    void TearDown() override {
        // Ends the capture that SetUp or the last takeLog started. The text goes to stderr only
        // when the test failed, which keeps passing runs quiet.
        log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
        bb_vellamartesk_mainapp.reset();
        c_TimeKeeper::m_main.reset();
        bb_app__devWidth = 0;
        bb_app__devHeight = 0;
    }
    // Returns what was printed since the last call and starts a new capture at once, because
    // TearDown expects one to be running. Calling it and ignoring the result discards earlier
    // output.
    std::string takeLog() {
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    std::string log;
};

}  // namespace

TEST_F(GameModes, EveryModeHasTheEighteenLayers) {
    struct Want {
        const char* name;
        int32_t priority;
        bool isStatic;
        float zoom;
        bool screenFixed;
    } want[] = {
        {"bgcolor", -100, true, 1, true},
        {"static_back", -3, true, 20, false},
        {"main_back", -2, false, 20, false},
        {"main", 0, false, 20, false},
        {"static", 1, true, 20, false},
        {"static_front", 2, true, 20, false},
        {"main_front", 3, false, 20, false},
        {"static_forefront", 4, true, 20, false},
        {"main_forefront", 5, false, 20, false},
        {"debug", 10, false, 20, false},
        {"edit_spiderweb", 41, false, 1, false},
        {"edit_main", 42, false, 1, false},
        {"brainhud", 45, false, 1, true},
        {"brainfx", 46, false, 1, true},
        {"hud", 50, false, 1, true},
        {"draggable_panel", 53, false, 1, true},
        {"tooltips", 55, false, 1, true},
        {"hudmodal", 60, false, 1, true},
    };
    // The count backs up the lookups by name below: a layer added without a row in the table fails
    // here.
    EXPECT_EQ(mode->m_canvas->m_layers.size(), std::size(want));
    for (const Want& w : want) {
        Ref<c_DrawLayer> layer = mode->m_canvas->p_GetLayer(w.name);
        // Stops the test on a missing layer, since the checks after it dereference the pointer.
        ASSERT_TRUE(layer) << w.name;
        EXPECT_EQ(layer->m_priority, w.priority) << w.name;
        EXPECT_EQ(layer->m_static, w.isStatic) << w.name;
        EXPECT_FLOAT_EQ(layer->m_zoom, w.zoom) << w.name;
        EXPECT_EQ(layer->m_screenFixed, w.screenFixed) << w.name;
    }
    EXPECT_EQ(mode->inits, 1);
    EXPECT_TRUE(mode->m_confirmModal);
    EXPECT_FLOAT_EQ(mode->m_canvas->m_size->p_x(), 800);
}

TEST_F(GameModes, AModeEndsOnce300MillisecondsAfterTheFirstRequest) {
    // Seeded so that the empty list checked at the end shows that ending the mode cleared it.
    bb_vellamartesk_mainapp->m_lineController->m_playedIds = {"said"};
    // No fade runs after set-up.
    EXPECT_TRUE(mode->m_fadeToBlack->m_fired);
    EXPECT_TRUE(mode->m_fadeFromBlack->m_fired);
    mode->m_endRequested = true;
    mode->p_UpdateMain();  // starts the 300 ms fade
    for (int i = 0; i < 2; ++i) {
        mode->m_endRequested = true;  // asking again does not restart it
        mode->p_UpdateMain();
        EXPECT_TRUE(mode->m_active) << i;
    }
    takeLog();
    // The first update only starts the fade; the two in the loop bring it from 300 to 100 ms, and
    // this fourth one reaches zero and ends the mode.
    mode->p_UpdateMain();
    EXPECT_FALSE(mode->m_active);
    EXPECT_EQ(mode->cleanups, 1);
    EXPECT_EQ(mode->updates, 4) << "the mode keeps updating while it fades out";
    EXPECT_NE(takeLog().find("~~~~~ ending game mode ~~~~~~"), std::string::npos);
    EXPECT_TRUE(bb_vellamartesk_mainapp->m_lineController->m_playedIds.empty());
    // Shown again, it fades in from black.
    EXPECT_FALSE(mode->m_fadeFromBlack->m_fired);
    // The full 300 ms remain, so the update that ends the mode rearms this timer without using up
    // any of it.
    EXPECT_EQ(mode->m_fadeFromBlack->m_remaining, 300);
}

TEST_F(GameModes, ADialogRunsBeforeTheModeAndPausesItUnlessTold) {
    struct Case {
        bool pauses;
        bool closes;
        int wantUpdates;
        bool stillCurrent;
    } cases[] = {
        {true, false, 0, true},
        {false, false, 1, true},
        {true, true, 1, false},  // a dialog that closes lets the mode run in the same update
    };
    for (const Case& c : cases) {
        // Each case gets its own mode and canvas, so update counts and the current dialog don't
        // carry over.
        auto m = bb_New<CountingMode>();
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        m->p_InitMain2(canvas);
        m->m_modalPausesMode = c.pauses;
        auto dialog = bb_New<ClosingModal>();
        m->p_ActivateModal(dialog);
        // Set after activation, so the dialog is still current when the update begins and closes
        // in the middle of it.
        dialog->closeNow = c.closes;
        m->p_UpdateMain();
        EXPECT_EQ(m->updates, c.wantUpdates) << c.pauses << c.closes;
        EXPECT_EQ(m->m_currentModal != nullptr, c.stillCurrent) << c.pauses << c.closes;
    }
}

TEST_F(GameModes, ActivatingADialogClearsItsAnswerAndShowsItsBackdrop) {
    auto dialog = bb_New<ClosingModal>();
    dialog->p_AddDarkenedScreen();
    // Hidden and given an old answer beforehand, so the checks below prove that activation changes
    // both.
    dialog->m_darkenedScreen->m_shown = false;
    dialog->m_results = bb_New<t_ResultMap>(t_ResultMap{{"exit", "yes"}});
    takeLog();
    mode->p_ActivateModal(dialog);
    EXPECT_EQ(mode->m_currentModal, dialog);
    EXPECT_TRUE(dialog->m_active);
    EXPECT_FALSE(dialog->p_HasResults());
    EXPECT_TRUE(dialog->m_darkenedScreen->m_shown);
    EXPECT_EQ(dialog->resets, 1);
    EXPECT_EQ(takeLog(), "| ~ activating modal ~ \n");
}

TEST_F(GameModes, FadesCoverTheDeviceWhateverTheCanvasSize) {
    // Made smaller than the 800 by 600 device, so a quad sized from the canvas would fail the
    // corner checks.
    mode->m_canvas->p_SetSize(300, 200);
    Ref<c_DrawLayer> hud = mode->m_canvas->p_GetLayer("hud");
    hud->p_Reset();
    mode->p_DrawScreenFades(hud);
    EXPECT_EQ(hud->p_VertexCount(), 0) << "no fade runs";
    mode->m_fadeToBlack->m_remaining = 75;  // a quarter left: alpha 0.75
    // An unfired timer counts as running, so clearing the flag is what makes the fade draw. Its
    // alpha is 1 - 75/300 = 0.75.
    mode->m_fadeToBlack->m_fired = false;
    mode->p_DrawScreenFades(hud);
    ASSERT_EQ(hud->p_VertexCount(), 4);
    EXPECT_FLOAT_EQ(hud->p_VertexAt(0).x, 0);
    EXPECT_FLOAT_EQ(hud->p_VertexAt(0).y, 0);
    EXPECT_FLOAT_EQ(hud->p_VertexAt(2).x, 800);
    EXPECT_FLOAT_EQ(hud->p_VertexAt(2).y, 600);
    std::vector<float> colour(4);
    hud->p_GetColor(colour);
    EXPECT_EQ(colour, (std::vector<float>{0, 0, 0, 0.75f}));
    // Fading in draws first, with the opposite alpha.
    mode->m_fadeFromBlack->m_remaining = 75;
    // Fading in uses the remaining share directly: 75/300 = 0.25.
    mode->m_fadeFromBlack->m_fired = false;
    hud->p_Reset();
    // Turns the other fade off, so the colour read below can come only from the fade from black.
    mode->m_fadeToBlack->m_fired = true;
    mode->p_DrawScreenFades(hud);
    hud->p_GetColor(colour);
    EXPECT_EQ(colour, (std::vector<float>{0, 0, 0, 0.25f}));
}

TEST(ConfirmDialog, AnswersAreConsumedOnce) {
    testing::internal::CaptureStdout();
    auto dialog = c_ConfirmModal::m_new();
    testing::internal::GetCapturedStdout();
    struct Case {
        bool yes;
        const char* askedKey;
        bool want;
        bool left;
    } cases[] = {{true, "exit", true, false}, {false, "exit", false, false}, {true, "other", false, true}};
    for (const Case& c : cases) {
        dialog->p_Ask("Leave?", "exit", false)->p_Activate();
        EXPECT_EQ(dialog->m_questionLabel->m_text, "Leave?");
        dialog->p_Answer(c.yes);
        EXPECT_FALSE(dialog->m_active);
        // A "no" is stored as a result too, so p_HasResult tells it apart from no answer, while
        // p_GetAnswer gives false for both.
        EXPECT_TRUE(dialog->p_HasResult("exit"));
        EXPECT_EQ(dialog->p_GetAnswer(c.askedKey), c.want);
        EXPECT_EQ(dialog->p_HasResult("exit"), c.left);
        // Once an answer has been consumed, reading it again must give false. The row whose answer
        // was left is exempt through c.left.
        EXPECT_FALSE(dialog->p_GetAnswer("exit") && !c.left);
    }
}
