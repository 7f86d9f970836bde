// Dialogs without a window: the confirm dialog answered by its buttons and
// its answer consumed once, the framed dialog's pieces where they belong on
// a 1024 by 768 device, its greyed-out enter button, and the draggable
// panel kept on the canvas, closed by its button and busy under the mouse.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gui/eggmodal.h"
#include "gui/modal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui_util.h"
#include "shell/globals.h"
#include "tests/support/gl_window.h"

namespace {

// Fixture that updates one dialog directly and not through a list. The font path is static, so it
// is saved before the test and put back after it.
class Dialog : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
    }
    void TearDown() override {
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    // One update of a dialog as the game mode runs it.
    void updateDialog(c_Modal& dialog) {
        // The cursor is brought up to date first, so the dialog works with the mouse of this
        // update. The input device ends its update last, after the dialog has read the input.
        c_Cursor::m_Update();
        dialog.p_Update2(canvas_);
        bb_input_device->p_EndUpdate();
    }
    // Three updates: one with the mouse in place, one with the button down and one with it up
    // again. The dialog need not be active, so the same helper also checks that a closed dialog
    // ignores a click.
    void clickAt(c_Modal& dialog, float x, float y) {
        move(x, y);
        updateDialog(dialog);
        press();
        updateDialog(dialog);
        release();
        updateDialog(dialog);
    }
    // Takes the edges of the box, not its size: x 367 to 657 stands for a width of 290.
    static void expectBox(c_ZelGuiElement& e, float x0, float x1, float y0, float y1) {
        Ref<c_Vector2> at = e.p_GetDrawPos();
        EXPECT_FLOAT_EQ(at->p_x(), x0);
        EXPECT_FLOAT_EQ(at->p_x() + e.m_size->p_x(), x1);
        EXPECT_FLOAT_EQ(at->p_y(), y0);
        EXPECT_FLOAT_EQ(at->p_y() + e.m_size->p_y(), y1);
    }
    std::string savedFontPath_;
};

struct AnswerCase {
    const char* name;
    // Both cases aim at the middle of a button: (230 + 480) / 2 = 355 for YES and (520 + 770) / 2
    // = 645 for NO.
    float x, y;  // where the click lands on the 1000 by 800 device
    bool answer;
};

class ConfirmByButton : public Dialog, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfirmByButton, AClickAnswersOnceAndTheAnswerIsConsumed) {
    const AnswerCase& c = GetParam();
    auto dialog = c_ConfirmModal::m_new();
    // p_Ask returns the dialog, so activation can be chained. The key given here names the
    // question, and the last argument is the answer that Escape gives.
    dialog->p_Ask("Quit?", "exit", false)->p_Activate();
    EXPECT_EQ(dialog->m_questionLabel->m_text, "Quit?");
    clickAt(*dialog, c.x, c.y);
    EXPECT_FALSE(dialog->m_active);
    EXPECT_TRUE(dialog->p_HasResult("exit"));
    // Asking under the wrong key must not consume the answer, so several callers can poll one
    // dialog.
    EXPECT_FALSE(dialog->p_GetAnswer("other")) << "another key answers false";
    EXPECT_TRUE(dialog->p_HasResult("exit")) << "and leaves the answer";
    EXPECT_EQ(dialog->p_GetAnswer("exit"), c.answer);
    EXPECT_FALSE(dialog->p_HasResults()) << "consumed";
    // A consumed answer reads false, as do a NO and a wrong key. A caller who must tell a NO from
    // no answer has to ask p_HasResult first.
    EXPECT_FALSE(dialog->p_GetAnswer("exit"));
}

// The YES button spans x 230..480 and the NO button 520..770, both y 350..450.
INSTANTIATE_TEST_SUITE_P(Buttons, ConfirmByButton,
                         testing::Values(AnswerCase{"Yes", 355, 400, true}, AnswerCase{"No", 645, 400, false}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(Dialog, AClickBetweenTheButtonsOrWhileInactiveAnswersNothing) {
    auto dialog = c_ConfirmModal::m_new();
    dialog->p_Ask("Quit?", "exit", false)->p_Activate();
    // x 500 lies in the gap between 480, where YES ends, and 520, where NO begins.
    clickAt(*dialog, 500, 400);
    EXPECT_TRUE(dialog->m_active);
    dialog->p_Deactivate(nullptr);
    EXPECT_FALSE(dialog->p_HasResults()) << "closed without an answer";
    // This is the middle of YES, which would answer at once if the dialog were still active.
    clickAt(*dialog, 355, 400);
    EXPECT_FALSE(dialog->p_HasResults());
}

TEST_F(Dialog, EscapeGivesTheEscapeAnswer) {
    auto dialog = c_ConfirmModal::m_new();
    // The Escape answer is true here because p_GetAnswer also gives false when there is no answer,
    // so a false would prove nothing.
    dialog->p_Ask("Delete?", "delete", true)->p_Activate();
    bb_input_device->p_KeyEvent(kHostEventKeyDown, c_Modal::m_KEY_ESCAPE);
    updateDialog(*dialog);
    EXPECT_TRUE(dialog->p_GetAnswer("delete"));
}

// Pictures load into GL images, so the framed dialogs and the panel need a
// GL context (and so a display).
class WindowPanels : public Dialog {
protected:
    // One window serves all the tests of a suite. If none could be made, window_ is null and SetUp
    // skips every test.
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(64, 64, "dialog panels", false); }
    static void TearDownTestSuite() { vt_test::DestroyGLWindow(window_); }
    void SetUp() override {
        // The base runs before the skip because GoogleTest still calls TearDown for a test skipped
        // in SetUp, and TearDown puts back the font path saved here.
        Dialog::SetUp();
        if (!window_) GTEST_SKIP() << "no GL context";
    }
    static inline GLFWwindow* window_ = nullptr;
};

TEST_F(WindowPanels, FramedDialogPiecesSitAroundTheScreenCentre) {
    // The device size is set before any dialog is built, and the figures below follow from its
    // centre, (512, 384).
    bb_app__devWidth = 1024;
    bb_app__devHeight = 768;
    auto dialog = c_EggModal::m_new();
    dialog->p_AddDarkenedScreen();
    dialog->p_CreateEggPanelGraphic();
    dialog->p_CreateTextbox(20);
    dialog->p_CreateEnterCancelButtons("SAVE", "CANCEL");
    dialog->p_CreateDeleteButton();
    auto closing = c_EggModal::m_new();
    // The darkened screen has to exist before a close button can be made; the end of this test
    // shows the refusal.
    closing->p_AddDarkenedScreen();
    closing->p_CreateCloseButton("CLOSE");
    ASSERT_TRUE(closing->m_closeButton);
    // A close button on its own is centred: (367 + 657) / 2 = 512.
    expectBox(*closing->m_closeButton, 367, 657, 514, 560);
    expectBox(*dialog->m_enterButton, 180, 470, 514, 560);
    // The cancel button is kept in m_closeButton. Enter and cancel sit 187 either side of the
    // centre, at 325 and 699, and 153 below it, at 384 + 153 = 537.
    expectBox(*dialog->m_closeButton, 554, 844, 514, 560);
    // The delete button is a square of 46 centred on 512, between the other two.
    expectBox(*dialog->m_deleteButton, 489, 535, 514, 560);
    Ref<c_Vector2> box = dialog->m_textBox->p_pos();
    EXPECT_FLOAT_EQ(box->p_x(), 512);
    EXPECT_FLOAT_EQ(box->p_y(), 384 + 94);
    ASSERT_TRUE(dialog->m_panelGraphic->m_sprite);
    EXPECT_GT(dialog->m_panelGraphic->m_size->p_x(), 0) << "the panel picture loads from the data folder";
    EXPECT_GT(dialog->m_textBar->m_size->p_x(), 0);
    ASSERT_TRUE(dialog->m_deleteButton->m_icon);
    EXPECT_GT(dialog->m_deleteButton->m_icon->m_size->p_x(), 0);
    // The bar draws under the box: it comes first in the list.
    auto bar = std::find(dialog->m_guiList.begin(), dialog->m_guiList.end(), dialog->m_textBar);
    auto boxAt = std::find(dialog->m_guiList.begin(), dialog->m_guiList.end(), dialog->m_textBox);
    EXPECT_LT(std::distance(dialog->m_guiList.begin(), bar), std::distance(dialog->m_guiList.begin(), boxAt));

    auto noScreen = c_EggModal::m_new();
    // The capture only keeps what the refused call prints out of the test output; the text is not
    // checked.
    testing::internal::CaptureStdout();
    noScreen->p_CreateCloseButton("CLOSE");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(noScreen->m_closeButton) << "no close button without the darkened screen";
}

TEST_F(WindowPanels, GreyedEnterButtonReportsNoPressUntilActivated) {
    auto dialog = c_EggModal::m_new();
    dialog->p_AddDarkenedScreen();
    dialog->p_CreateEnterCancelButtons("SAVE", "CANCEL");
    dialog->p_Activate();
    dialog->p_InactivateEnterButton();
    // No update has run since the button was greyed, so the call itself must have set the colours.
    EXPECT_FLOAT_EQ(dialog->m_enterButton->m_color->p_r(), bb_globals_GUI_GREY_DARK->p_x());
    EXPECT_FLOAT_EQ(dialog->m_enterButton->m_label->m_color->p_g(), bb_globals_GUI_GREY_MID->p_y());
    // The enter button's centre: (500 - 187, 400 + 153).
    bool pressedSeen = false, clickedSeen = false;
    move(313, 553);
    updateDialog(*dialog);
    press();
    updateDialog(*dialog);
    // The flags are gathered after each update, since one that is set in one update may be gone by
    // the next.
    pressedSeen |= dialog->m_enterButton->m_button->m_pressed;
    release();
    updateDialog(*dialog);
    clickedSeen |= dialog->m_enterButton->m_button->m_clicked || dialog->m_enterButton->m_button->m_released;
    EXPECT_FALSE(pressedSeen);
    EXPECT_FALSE(clickedSeen);
    dialog->p_ActivateEnterButton();
    EXPECT_FLOAT_EQ(dialog->m_enterButton->m_color->p_r(), bb_globals_GUI_GOLD->p_r());
    // The mouse has not moved since the greyed press, so the same spot now gives a press and only
    // the activation can have made the difference.
    press();
    updateDialog(*dialog);
    EXPECT_TRUE(dialog->m_enterButton->m_button->m_pressed);
    release();
    updateDialog(*dialog);
}

TEST_F(WindowPanels, TheDialogTextBoxTakesLowerCaseLettersDigitsMinusAndPeriod) {
    auto dialog = c_EggModal::m_new();
    dialog->p_AddDarkenedScreen();
    dialog->p_CreateTextbox(20);
    dialog->p_Activate();
    // Capitals are lowered, not refused, while the exclamation mark and the slash are dropped. No
    // click comes first: the box takes typing as soon as the dialog is active.
    for (char c : std::string("My-Egg.2!/")) {
        bb_input_device->p_KeyEvent(kHostEventKeyChar, c);
        updateDialog(*dialog);
    }
    EXPECT_EQ(dialog->m_textBox->m_text, "my-egg.2");
    EXPECT_TRUE(dialog->m_textBox->m_showClearButton);
}

class WindowDraggablePanel : public WindowPanels {
protected:
    void SetUp() override {
        WindowPanels::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to check for
        // it before it builds a panel that needs the GL context.
        if (IsSkipped()) return;
        // The element itself is the title bar, 240 by 30 at (300, 200). The page is a separate
        // element below it.
        panel_ = c_DraggablePanel::m_new(300, 200, 240, 30, c_ZelGuiShape::m_RECT, &list_);
        panel_->p_Init18("Patterns", "icon_patterns.png", 1);
        panel_->p_CreatePlainPage(200);
    }
    // Drags the bar from its middle by (dx, dy) over several updates.
    void drag(float dx, float dy) {
        Ref<c_Vector2> at = panel_->p_GetDrawPos();
        // The bar is grabbed 60 from its left end, clear of the close button that fills its last
        // 30 pixels. The place is read afresh, so one drag can follow another.
        move(at->p_x() + 60, at->p_y() + 15);
        update(list_);
        press();
        update(list_);
        for (int i = 1; i <= 4; ++i) {
            // mx_ and my_ hold the last mouse place, so the four quarter steps add up to the full
            // distance, with the panel following in between.
            move(mx_ + dx / 4, my_ + dy / 4);
            update(list_);
        }
        release();
        update(list_);
    }
    t_GuiList list_;
    Ref<c_DraggablePanel> panel_;
};

TEST_F(WindowDraggablePanel, FollowsTheMouseByItsBar) {
    drag(100, 50);
    EXPECT_FLOAT_EQ(panel_->m_position->p_x(), 400);
    EXPECT_FLOAT_EQ(panel_->m_position->p_y(), 250);
    Ref<c_Vector2> page = panel_->m_page->p_GetDrawPos();
    EXPECT_FLOAT_EQ(page->p_x(), 400) << "the page hangs under the bar";
    EXPECT_FLOAT_EQ(page->p_y(), 280);
}

TEST_F(WindowDraggablePanel, StaysOnTheCanvas) {
    // The mouse would carry the bar to 300 - 2000 = -1700, and the panel stops at 60 - 240 = -180.
    drag(-2000, 0);
    EXPECT_FLOAT_EQ(panel_->m_position->p_x(), 60 - 240) << "60 pixels of the bar stay at the left";
    drag(0, 3000);
    EXPECT_FLOAT_EQ(panel_->m_position->p_y(), 800 - 60 - 30) << "the bar's bottom 60 above the canvas bottom";
    // Both axes are limited in one drag. At the right it is the bar's left end that stays 60
    // inside, at 940, and at the top the bar stops at y 60.
    drag(3000, -3000);
    EXPECT_FLOAT_EQ(panel_->m_position->p_x(), 1000 - 60);
    EXPECT_FLOAT_EQ(panel_->m_position->p_y(), 60);
}

TEST_F(WindowDraggablePanel, CloseButtonHidesItWithAFadeAndTheContentsFadeToo) {
    ASSERT_TRUE(panel_->m_closeButton);
    Ref<c_Vector2> at = panel_->m_closeButton->p_GetDrawPos();
    EXPECT_FLOAT_EQ(at->p_x(), 300 + 240 - 30) << "the close button fills the bar's right end";
    move(at->p_x() + 15, at->p_y() + 15);
    update(list_);
    press();
    update(list_);
    // The update of the press already hides the panel, without waiting for the release.
    EXPECT_FALSE(panel_->m_shown);
    release();
    update(list_);
    update(list_);
    // Hiding only starts the fade, so after two more updates it has to be below 1.
    EXPECT_LT(panel_->m_fade, 1);
    EXPECT_LE(panel_->m_page->p_GetFade(), panel_->m_fade);
}

TEST_F(WindowDraggablePanel, TheCursorIsBusyOverTheBarAndThePage) {
    struct Row {
        float x, y;
        bool busy;
    };
    // The first row is on the bar, which covers y 200 to 230, the second on the page below it. The
    // last is off the panel and checks that the busy state is dropped again.
    const Row rows[] = {{350, 215, true}, {350, 300, true}, {100, 100, false}};
    for (const Row& r : rows) {
        move(r.x, r.y);
        update(list_);
        // The second update runs with the mouse at rest, so the answer does not belong to the move
        // itself.
        update(list_);
        EXPECT_EQ(c_Cursor::m_IsBusy(), r.busy) << r.x << "," << r.y;
    }
}

}  // namespace
