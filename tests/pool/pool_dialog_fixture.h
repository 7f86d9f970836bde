// The pool's dialogs driven by keys and clicks without a window, against
// the HTTPS stub or the fake pool client: the GUI test's input device,
// cursor and canvas (1000 by 800), the dialog panels' pictures standing in
// as missing, the pool settings pointing at a stub, a real pool client with
// the game's own transfer limits, and everything logged kept (shown when a test fails;
// the key never reaches it).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/eggmodal.h"
#include "gui/modal.h"
#include "pool/creatureserver.h"
#include "pool/filemodalpanels.h"
#include "pool/httpclient.h"
#include "scene2d/asset.h"
#include "shell/options.h"
#include "tests/gui/gui_util.h"
#include "tests/support/pool_stub.h"

namespace vt_test {

class PoolDialogTest : public guitest::GuiTest {
protected:
    static inline const std::string kPool = "pooltest";
    static std::string Bucket(const std::string& pool) { return pool + kPoolTestSuffix; }

    void SetUp() override {
        GuiTest::SetUp();
        testing::internal::CaptureStdout();
        capturing_ = true;
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        for (const std::string& p :
             {std::string("gfx/unsheeted/menupanels/save_panel.png"),
              std::string("gfx/unsheeted/menupanels/save_panel_bar.png"), std::string("gfx/menus/icon_trash"),
              std::string("gfx/menus/icon_trash.png"), c_FileModalSelector::m_REFRESH_ICON})
            if (c_Asset::m_gfxMap.emplace(p, nullptr).second) standIns_.push_back(p);
        c_Options::m_Init();
        c_Options::m_Set2(c_Options::m_POOL, c_Options::m_DEFAULT_POOL, false);
        c_Options::m_Set2(c_Options::m_POOL_KEY, kPoolTestKey, false);
        c_Options::m_Set2(c_Options::m_POOL_SUFFIX, kPoolTestSuffix, false);
        if (PoolStubMissing().empty())
            c_Options::m_Set2(c_Options::m_POOL_CA_FILE, PoolStubCerts::Get().ca.string(), false);
        c_HttpRequest::m_RestoreLimits();
        savedServer_ = c_CreatureServer::m_main;
        c_CreatureServer::m_Initialize();
    }
    void TearDown() override {
        bb_httpclient_AbortAll();
        EXPECT_EQ(bb_httpclient_InFlight(), 0);
        c_CreatureServer::m_main = savedServer_;
        c_HttpRequest::m_RestoreLimits();
        c_Options::m_main.reset();
        stub.reset();
        for (const std::string& p : standIns_) c_Asset::m_gfxMap.erase(p);
        c_ZelCanvas::m_fontPath = savedFontPath_;
        if (capturing_) {
            const std::string log = Log();
            testing::internal::GetCapturedStdout();
            capturing_ = false;
            EXPECT_EQ(log.find(kPoolTestKey), std::string::npos) << "the key reached the log";
            if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
        }
        GuiTest::TearDown();
    }

    // Starts the stub with the test pool and the public pool (and any others
    // of the options) and points the host setting at it; false where the
    // stub cannot run (PoolStubMissing says why; the test skips) or did not
    // start (a failure).
    bool StartStub(PoolStub::Options options = PoolStub::Options()) {
        if (!PoolStubMissing().empty()) return false;
        options.buckets.push_back(Bucket(kPool));
        options.buckets.push_back(Bucket(c_Options::m_DEFAULT_POOL));
        stub = std::make_unique<PoolStub>();
        const std::string why = stub->Start(options);
        EXPECT_EQ(why, "");
        c_Options::m_Set2(c_Options::m_POOL_HOST, stub->Host(), false);
        return why.empty();
    }
    size_t StubRequests() const { return stub ? stub->Entries("request").size() : 0; }

    // One update of a modal: the cursor, the finished transfers, the modal,
    // then the device forgets its hits.
    void UpdateModal(c_Modal& modal) {
        c_Cursor::m_Update();
        c_CreatureServer::m_Update();
        modal.p_Update2(canvas_);
        bb_input_device->p_EndUpdate();
    }
    void Key(c_Modal& modal, int32_t code) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        UpdateModal(modal);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    void Type(c_Modal& modal, const std::string& text) {
        for (char ch : text) {
            bb_input_device->p_KeyEvent(kHostEventKeyChar, static_cast<unsigned char>(ch));
            UpdateModal(modal);
        }
    }
    // A press and release at a point of the 1000 by 800 device, and the
    // update that reads them.
    void ClickAt(c_Modal& modal, float x, float y) {
        move(x, y);
        UpdateModal(modal);
        press();
        UpdateModal(modal);
        release();
        UpdateModal(modal);
        UpdateModal(modal);
    }
    // Updates (no frame time passing) until done holds; false after seconds.
    bool UpdateUntil(c_Modal& modal, const std::function<bool()>& done, int seconds = kPoolStubWaitSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            UpdateModal(modal);
        }
        return true;
    }
    // "open", or the results as "key=value;..." ("" closed with none).
    static std::string Outcome(const c_Modal& modal) {
        if (modal.m_active) return "open";
        std::string out;
        if (modal.m_results)
            for (const auto& [k, v] : *modal.m_results) out += (out.empty() ? "" : ";") + k + "=" + v;
        return out;
    }
    const std::string& Log() {
        if (capturing_) {
            log_ += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
        }
        return log_;
    }

    std::unique_ptr<PoolStub> stub;

private:
    bool capturing_ = false;
    std::string log_;
    std::string savedFontPath_;
    std::vector<std::string> standIns_;
    Ref<c_CreatureServer> savedServer_;
};

}  // namespace vt_test
