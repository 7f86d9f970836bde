// A labelled button in the real host loop, driven through the real input
// device by X events from xdotool: it fades in, lights up under the mouse,
// and one press and release of the mouse button report exactly one click and
// ask for the press sound once. Needs a display.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/host.h"
#include "engine/startup.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/soundgroup.h"
#include "tests/support/step_script.h"
#include "tests/support/windowing.h"
#include "tests/support/xdotool.h"

namespace {

// What one update saw.
struct Seen {
    bool hover, held, pressed, released, clicked;
    float fade;
    int pressSounds;
};

// An application with one button in the middle of the screen that runs a
// script of steps, one call per update.
class ButtonApp : public c_App {
public:
    using Step = std::function<bool(ButtonApp&)>;  // true when done
    std::vector<Step> steps;
    std::vector<Seen> log;
    // Red, green, blue at the probe points after each render.
    std::vector<std::vector<int>> bodyPixels;
    std::vector<int> labelBrightest;
    size_t step = 0;
    int stepUpdates = 0;
    bool timedOut = false;

    Ref<c_ZelCanvas> canvas;
    t_GuiList list;
    Ref<c_ZelGuiShape> button;
    Ref<c_Sound> pressSound;

    // The button's box on the 1024 by 768 window.
    static constexpr int kLeft = 412, kTop = 354, kW = 200, kH = 60;
    // A point on the body away from the label.
    static constexpr int kProbeX = kLeft + 12, kProbeY = kTop + 10;

    void p_OnCreate() override {
        bb_app_SetUpdateRate(60);
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_SoundGroup::m_AddGroup("buttons", 0, 3);
        c_ZelGuiButton::m_SFXGROUP = "buttons";
        c_ZelGuiButton::m_sfx_mouseover_global = bb_audio_LoadSound("mardovan://data/sfx/ui/click_hover.ogg");
        pressSound = c_ZelGuiButton::m_sfx_pressed_global =
            bb_audio_LoadSound("mardovan://data/sfx/ui/click_select.ogg");

        canvas = c_ZelCanvas::m_new();
        button = c_ZelGuiShape::m_new(-kW / 2, -kH / 2, kW, kH, c_ZelGuiShape::m_RECT, &list);
        button->p_SetSnap(6, 6, 0);
        button->m_color->p_Set15(0.1f, 0.2f, 0.6f);
        button->m_fade = 0;  // shown, so it fades in
        button->p_AddButton(true, false);
        auto label = c_ZelGuiLabel::m_new("PRESS ME", "devarorav_bold", 0, 0, nullptr);
        button->p_AddTextLabel(label);
    }

    void p_OnUpdate() override {
        c_Cursor::m_Update();
        c_ZelGui::m_UpdateGuiList(canvas, list);
        const c_ZelGuiButton& b = *button->m_button;
        int presses = 0;
        auto& group = *c_SoundGroup::m_groupList["buttons"];
        for (const auto& [channel, sound] : group.m_channelSounds) presses += sound == pressSound;
        group.m_channelSounds.clear();
        log.push_back({b.m_hover, b.m_held, b.m_pressed, b.m_released, b.m_clicked, button->m_fade, presses});

        vt_test::RunStep(*this);
    }

    void p_OnRender() override {
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0, 1);
        c_ZelGui::m_DrawGuiList(canvas, list, "hud");
        canvas->p_EndDraw();
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        canvas->p_ReadPixels(kLeft, bb_app_FramebufferHeight() - kTop - kH, kW, kH, px);
        auto at = [&](int x, int y) {
            const size_t i = (size_t(kH - 1 - (y - kTop)) * kW + size_t(x - kLeft)) * 4;
            return std::vector<int>{px[i], px[i + 1], px[i + 2]};
        };
        bodyPixels.push_back(at(kProbeX, kProbeY));
        int brightest = 0;
        for (int y = kTop + 15; y < kTop + kH - 15; ++y)
            for (int x = kLeft + 40; x < kLeft + kW - 40; ++x) brightest = std::max(brightest, at(x, y)[0]);
        labelBrightest.push_back(brightest);
    }

    const Seen& last() const { return log.back(); }
};

ButtonApp::Step waitUpdates(int n) {
    return [n](ButtonApp& app) { return app.stepUpdates >= n; };
}
ButtonApp::Step act(std::function<void()> f) {
    return [f](ButtonApp&) {
        f();
        return true;
    };
}
ButtonApp::Step until(std::function<bool(const Seen&)> pred) {
    return [pred](ButtonApp& app) { return pred(app.last()); };
}

}  // namespace

TEST(WindowGuiButton, FadesInLightsUpUnderTheMouseAndClicksOncePerPressAndRelease) {
    // The renderer and the mixer come with the host, as in the game.
    [[maybe_unused]] volatile const void* linked[] = {&bb_graphics_device, &bb_audio_device};
    glfwSetErrorCallback(onGlfwError);
    ASSERT_TRUE(vt_test::StartWindowing()) << "this test needs a display";
    hostInit();
    bb_app__game = nullptr;
    auto host = std::make_unique<HostMardovanGame>();
    hostInit();
    auto app = bb_New<ButtonApp>();
    app->m_new();

    size_t shownAt = 0, hoverFrom = 0;
    app->steps = {
        act([] { vt_test::PointAt(5, 5); }),  // away from the button
        until([](const Seen& s) { return s.fade == 1; }),
        waitUpdates(3),
        [&](ButtonApp& a) {
            shownAt = a.bodyPixels.size() - 1;
            vt_test::PointAt(ButtonApp::kProbeX, ButtonApp::kProbeY);
            return true;
        },
        until([](const Seen& s) { return s.hover; }),
        [&](ButtonApp& a) {
            hoverFrom = a.bodyPixels.size();
            return true;
        },
        // Twenty pictures under the mouse: a busy machine renders fewer
        // frames than it updates, and the pictures are what is read below.
        [&](ButtonApp& a) { return a.bodyPixels.size() >= hoverFrom + 20; },
        act([] {
            vt_test::Xdotool({"mousedown", "1"});
        }),
        until([](const Seen& s) { return s.held; }),
        waitUpdates(5),
        act([] {
            vt_test::Xdotool({"mouseup", "1"});
        }),
        until([](const Seen& s) { return !s.held; }),
        waitUpdates(10),
    };
    host->Run();
    EXPECT_FALSE(app->timedOut) << "stuck at step " << app->step;

    // Fading in: from black to the body colour, over several updates.
    ASSERT_GT(app->log.size(), 12u);
    EXPECT_EQ(app->log.front().fade, 0.4f) << "the first update's fade";
    int fadeUpdates = 0;
    while (fadeUpdates < int(app->log.size()) && app->log[size_t(fadeUpdates)].fade < 1) ++fadeUpdates;
    EXPECT_EQ(fadeUpdates + 1, 11) << "fully shown at the eleventh update";
    ASSERT_GT(app->bodyPixels.size(), hoverFrom);
    EXPECT_LE(app->bodyPixels.front()[2], 10) << "invisible at first";
    const std::vector<int> shown = app->bodyPixels[shownAt];
    EXPECT_NEAR(shown[0], 26, 3);
    EXPECT_NEAR(shown[1], 51, 3);
    EXPECT_NEAR(shown[2], 153, 3);
    EXPECT_GT(app->labelBrightest[shownAt], 200) << "the label's text shows on the body";

    // Under the mouse the body lights up toward white.
    const std::vector<int> lit = app->bodyPixels[hoverFrom + 18];
    EXPECT_GT(lit[0], shown[0] + 60) << lit[0];
    EXPECT_GT(lit[1], shown[1] + 60) << lit[1];

    // One press and release: one press, one click, one press sound.
    int pressed = 0, clicked = 0, released = 0, sounds = 0;
    bool clickedOnRelease = false;
    for (const Seen& s : app->log) {
        pressed += s.pressed;
        clicked += s.clicked;
        released += s.released;
        sounds += s.pressSounds;
        if (s.released) clickedOnRelease = s.clicked;
    }
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(clicked, 1);
    ASSERT_TRUE(app->pressSound) << "the press sound loads from the data folder";
    EXPECT_EQ(sounds, 1);
    EXPECT_TRUE(clickedOnRelease) << "the click comes in the update of the release";

    c_ZelGuiButton::m_sfx_mouseover_global = c_ZelGuiButton::m_sfx_pressed_global = nullptr;
    c_ZelGuiButton::m_SFXGROUP = "";
    c_SoundGroup::m_groupList.erase("buttons");
    app.reset();
    host.reset();
    glfwTerminate();
    hostInit();
    bb_app__game = nullptr;
}
