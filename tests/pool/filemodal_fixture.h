// The file dialog driven by keys and clicks without a window: a headless
// canvas, the panel pictures standing in as missing, a temporary save folder
// and helpers that type, press keys and click where the dialog's widgets are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data.h"
#include "gui/eggmodal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "pool/creatureserver.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "pool/playersaveload.h"
#include "scene2d/asset.h"
#include "shell/options.h"
#include "tests/gui/gui_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/save_sandbox.h"

namespace vt_test {

// The panel pictures load into GL images; without a window they stand in
// as missing pictures.
const char* const kPictures[] = {"gfx/unsheeted/menupanels/save_panel.png",
                                 "gfx/unsheeted/menupanels/save_panel_bar.png",
                                 "gfx/unsheeted/menupanels/icon_refresh.png", "gfx/menus/icon_trash.png"};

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
    // A press and its release delivered before one update (a touchpad tap,
    // a slow frame), and the update after.
    void tapAt(float x, float y) {
        move(x, y);
        updateDialog();
        press();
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

    void typeText(const std::string& text) {
        for (char ch : text) {
            bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
            updateDialog();
        }
    }
    // The names the list holds, in order, joined by ",".
    std::string listed() const {
        std::string out;
        for (const auto& row : dialog_->m_selector->m_list->m_entries) out += (out.empty() ? "" : ",") + row->m_tag;
        return out;
    }
    // Clicks the shown row of the name where the list put it.
    void clickRow(const std::string& name) {
        Ref<c_ZelGuiLabel> row = dialog_->m_selector->p_ShownRow(name);
        ASSERT_TRUE(row) << name << " is not shown";
        ASSERT_TRUE(row->m_shown) << name << " is not on the open page";
        clickAt(row->m_position->p_x() + 8, row->m_position->p_y() + row->m_size->p_y() / 2);
    }
    void clickCentre(float x, float y) { clickAt(500 + x, 400 + y); }
    // Clicks the middle of an element once it has faded in.
    void clickElement(const Ref<c_ZelGuiElement>& e) {
        for (int i = 0; i < 60 && e->m_fade < 1 - e->m_fadeMargin; ++i) updateDialog();
        Ref<c_Vector2> at = e->p_GetDrawPos();
        clickAt(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
    }

    std::unique_ptr<vt_test::TempSaveFolder> folder_;
    Ref<c_FileModal> dialog_;

private:
    std::string savedFontPath_;
    std::vector<std::string> standIns_;
};

}  // namespace vt_test
