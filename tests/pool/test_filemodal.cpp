// The save and load dialog driven by keys and clicks without a window: Enter
// in SAVE and LOAD, Tab, Escape and cancel, the toggle held on LOAD in a
// forced load whose Escape asks to leave, and the overwrite question.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "gui/eggmodal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "pool/filemodal.h"
#include "scene2d/asset.h"
#include "tests/gui/gui_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/save_sandbox.h"

namespace {

// The panel pictures load into GL images; without a window they stand in
// as missing pictures.
const char* const kPictures[] = {"gfx/unsheeted/menupanels/save_panel.png",
                                 "gfx/unsheeted/menupanels/save_panel_bar.png"};

class FileDialog : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        for (const char* p : kPictures)
            if (c_Asset::m_gfxMap.emplace(p, nullptr).second) standIns_.push_back(p);
        vt_test::LogCapture quiet;
        folder_ = std::make_unique<vt_test::TempSaveFolder>("filemodal");
        dialog_ = c_FileModal::m_new();
    }
    void TearDown() override {
        dialog_.reset();
        folder_.reset();
        for (const std::string& p : standIns_) c_Asset::m_gfxMap.erase(p);
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    void updateDialog() {
        c_Cursor::m_Update();
        dialog_->p_Update2(canvas_);
        bb_input_device->p_EndUpdate();
    }
    void key(int32_t code) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        updateDialog();
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    // A click, and the update that reads it.
    void clickAt(float x, float y) {
        move(x, y);
        updateDialog();
        press();
        updateDialog();
        release();
        updateDialog();
        updateDialog();
    }
    // "save=bob" and the like, or "open" while the dialog is up.
    std::string outcome() const {
        if (dialog_->m_active) return "open";
        std::string out;
        if (dialog_->m_results)
            for (const auto& [k, v] : *dialog_->m_results) out += (out.empty() ? "" : ";") + k + "=" + v;
        return out;
    }

    std::unique_ptr<vt_test::TempSaveFolder> folder_;
    Ref<c_FileModal> dialog_;

private:
    std::string savedFontPath_;
    std::vector<std::string> standIns_;
};

struct DialogCase {
    const char* name;
    bool forced;
    // "file:NAME" puts NAME.json into the save folder's creatures, "type:T"
    // types T; "tab", "enter", "esc"; "yes" and "no" click the question's
    // buttons, "cancel" the cancel button.
    const char* script;
    const char* outcome;   // the results, "" closed without any, "open"
    const char* question;  // the question shown at the end, "" none
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class FileDialogKeys : public FileDialog, public testing::WithParamInterface<DialogCase> {};

TEST_P(FileDialogKeys, AnswerThroughTheResults) {
    const DialogCase& c = GetParam();
    vt_test::LogCapture log;
    dialog_->p_Open2("creatures/", "", c.forced, ".json", 0);
    updateDialog();
    std::stringstream script(c.script);
    for (std::string op; script >> op;) {
        if (op.rfind("file:", 0) == 0) {
            vt_test::WriteFile(*folder_ / ("creatures/" + op.substr(5) + ".json"), "[]");
        } else if (op.rfind("type:", 0) == 0) {
            for (char ch : op.substr(5)) {
                bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
                updateDialog();
            }
        } else if (op == "tab") {
            key(kKeyTab);
        } else if (op == "enter") {
            key(kKeyEnter);
        } else if (op == "esc") {
            key(kKeyEscape);
        } else if (op == "yes") {
            clickAt(355, 400);  // the question's YES button on the 1000 by 800 device
        } else if (op == "no") {
            clickAt(645, 400);
        } else if (op == "cancel") {
            clickAt(500 + c_EggModal::m_PAIR_X, 400 + c_EggModal::m_BUTTON_Y);
        }
    }
    EXPECT_EQ(outcome(), c.outcome);
    EXPECT_EQ(dialog_->m_confirm->m_active ? dialog_->m_confirm->m_questionLabel->m_text : "", c.question);
    EXPECT_EQ(log.Count("opening file window for folder 'creatures/' and extension '.json'"), 1);
    if (!dialog_->m_active) {
        EXPECT_EQ(dialog_->m_textBox->m_text, "") << "the name box is emptied on closing";
    }
}

const DialogCase kDialogCases[] = {
    {"EnterSaves", false, "type:bob enter", "save=bob", ""},
    {"TabThenEnterLoads", false, "tab type:bob enter", "load=bob", ""},
    {"TabTwiceSavesAgain", false, "tab tab type:bob enter", "save=bob", ""},
    {"EnterWithoutANameDoesNothing", false, "enter", "open", ""},
    {"EscapeClosesWithoutAName", false, "type:bob esc", "", ""},
    {"CancelClosesWithoutAName", false, "type:bob cancel", "", ""},
    {"ForcedLoadTabStaysOnLoad", true, "tab type:jetter enter", "load=jetter", ""},
    {"ForcedLoadEscapeAsksToLeave", true, "type:jetter esc", "open", "Return to the main menu?"},
    {"ForcedLoadLeavingAnsweredYes", true, "esc yes", "exit=yes", ""},
    {"ForcedLoadEscapeTwiceStays", true, "esc esc", "open", ""},
    {"ForcedLoadCancelClickIsNothing", true, "type:jetter cancel", "open", ""},
    {"SavingOverAFileAsks", false, "file:bob type:bob enter", "open", "Overwrite 'bob' on disc?"},
    {"OverwriteAnsweredYesSaves", false, "file:bob type:bob enter yes", "save=bob", ""},
    {"OverwriteAnsweredNoStaysOpen", false, "file:bob type:bob enter no", "open", ""},
    {"OverwriteEscapeIsNo", false, "file:bob type:bob enter esc", "open", ""},
    {"LoadingAnExistingFileDoesNotAsk", false, "file:bob tab type:bob enter", "load=bob", ""},
    {"ANewNameIsNotAsked", false, "file:bob type:bobby enter", "save=bobby", ""},
};

INSTANTIATE_TEST_SUITE_P(Script, FileDialogKeys, testing::ValuesIn(kDialogCases), vt_test::NameOf(&DialogCase::name));

TEST_F(FileDialog, OpensWithTheDefaultNameAndAForcedLoadHasNoCancelButton) {
    vt_test::LogCapture log;
    dialog_->p_Open2("creatures/", "jetter", true, ".json", 2);
    updateDialog();
    EXPECT_EQ(dialog_->m_textBox->m_text, "jetter");
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_LOAD);
    EXPECT_FALSE(dialog_->m_closeButton->m_shown);
    EXPECT_EQ(dialog_->m_source, 2);
    key(kKeyEnter);
    EXPECT_EQ(outcome(), "load=jetter");
    // Opened again normally: the cancel button is back and the toggle free.
    dialog_->p_Open2("creatures/", "", false, ".json", 0);
    updateDialog();
    EXPECT_TRUE(dialog_->m_closeButton->m_shown);
    key(kKeyTab);
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_SAVE);
}

}  // namespace
